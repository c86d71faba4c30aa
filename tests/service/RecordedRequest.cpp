/*
 * Looks up recorded headers in any letter case by scanning them in order.
 */
#include "RecordedRequest.h"

namespace LS {
namespace Test {

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        // The first match wins when a header repeats.
        if (qstricmp(h.first.constData(), name.constData()) == 0)
            return h.second;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (qstricmp(h.first.constData(), name.constData()) == 0)
            return true;
    }
    return false;
}

bool headerHasToken(const QByteArray &value, const char *token)
{
    const QList<QByteArray> parts = value.split(',');
    for (const QByteArray &part : parts) {
        // Whole trimmed parts are compared: "keep-alive, Upgrade" lists "upgrade" but not "up".
        if (qstricmp(part.trimmed().constData(), token) == 0)
            return true;
    }
    return false;
}

} // namespace Test
} // namespace LS
