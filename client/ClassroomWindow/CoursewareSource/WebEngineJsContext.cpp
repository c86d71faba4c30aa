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
    // Pages send text; a bare number or boolean is read as its text too, so only
    // objects and arrays arrive as JSON values.
    switch (int(msg.userType())) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        emit recvdMsg(msg.toString());
        return;
    default:
        break;
    }
    const QJsonValue value = QJsonValue::fromVariant(msg);
    if (!value.isUndefined())
        emit recvdJsonMsg(value);
}

} // namespace LS
