/*
 * Looks for the message prefix anywhere in the decoded address of a request, not just at its
 * start; what follows is the message, and requests without it pass.
 */
#include "PPTUrlInterceptor.h"

#include <QUrl>

namespace LS {
namespace {
const QLatin1String kPrefix("kwp_ppt://");
}

PPTUrlInterceptor::PPTUrlInterceptor(QObject *parent) : QWebEngineUrlRequestInterceptor(parent) {}

void PPTUrlInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QByteArray encoded = info.requestUrl().toEncoded(QUrl::FullyEncoded);
    const QString text = QUrl::fromPercentEncoding(encoded);
    const int at = text.indexOf(kPrefix);
    if (at < 0)
        return;
    info.block(true);
    emit signal_urlRequest(text.mid(at + kPrefix.size()));
}

} // namespace LS
