#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

namespace LS {

// The text as a JavaScript string literal, quotes included: what reaches a page script
// from outside stays one string value whatever characters it holds.
inline QString JsStringLiteral(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace LS
