#include "ScriptedReply.h"

namespace LS {
namespace Test {

void ScriptedReply::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &header : headers) {
        if (qstricmp(header.first.constData(), name.constData()) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append(qMakePair(name, value));
}

ScriptedReply ScriptedReply::json(const QByteArray &body, int status)
{
    ScriptedReply reply;
    reply.status = status;
    reply.setHeader("Content-Type", "application/json; charset=utf-8");
    reply.body = body;
    return reply;
}

ScriptedReply ScriptedReply::text(const QByteArray &body, int status)
{
    ScriptedReply reply;
    reply.status = status;
    reply.setHeader("Content-Type", "text/plain; charset=utf-8");
    reply.body = body;
    return reply;
}

} // namespace Test
} // namespace LS
