#include "WebEngineJsContext.h"

#include "Common/JsLiteral.h"

#include <QWebEnginePage>

namespace LS {

WebEngineJsContext::WebEngineJsContext(QObject *parent) : QObject(parent) {}

void WebEngineJsContext::sendMsg(QWebEnginePage *page, const QString &msg)
{
    if (!page)
        return;
    page->runJavaScript(QStringLiteral("recvMessage(%1);").arg(JsStringLiteral(msg)));
}

void WebEngineJsContext::onMsg(const QVariant &msg)
{
    if (msg.userType() == QMetaType::QString) {
        emit recvdMsg(msg.toString());
        return;
    }
    const QJsonValue value = QJsonValue::fromVariant(msg);
    if (!value.isUndefined())
        emit recvdJsonMsg(value);
}

} // namespace LS
