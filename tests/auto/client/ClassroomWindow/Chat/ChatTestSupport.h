#pragma once

// What the chat tests read off the chat's widgets: the rows of the message list, the
// scene items by object name, and pictures written for a person to look at.

#include "ClassroomWindow/ChatDisplayView.h"

#include <QDir>
#include <QImage>
#include <QJSValue>
#include <QQuickItem>
#include <QTest>
#include <QVariantMap>

namespace LS {
namespace Test {

// Types text as a keyboard would, Chinese characters included.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        const Qt::Key key = c.unicode() < 0x80 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

inline QObject *chatMessageView(ChatDisplayView *view)
{
    QQuickItem *root = view ? view->rootObject() : nullptr;
    return root ? root->findChild<QObject *>(QStringLiteral("chatMessageView")) : nullptr;
}

// Every row of the list: id, type, name, message, identity.
inline QList<QVariantMap> chatRows(ChatDisplayView *view)
{
    QList<QVariantMap> rows;
    QObject *list = chatMessageView(view);
    QObject *model = list ? list->property("model").value<QObject *>() : nullptr;
    if (!model)
        return rows;
    const int count = model->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QJSValue row;
        QMetaObject::invokeMethod(model, "get", Q_RETURN_ARG(QJSValue, row), Q_ARG(int, i));
        QVariantMap values;
        for (const char *role : {"id", "type", "name", "message", "identity"})
            values.insert(QLatin1String(role), row.property(QLatin1String(role)).toVariant());
        rows << values;
    }
    return rows;
}

inline QStringList chatMessages(ChatDisplayView *view)
{
    QStringList messages;
    for (const QVariantMap &row : chatRows(view))
        messages << row.value(QStringLiteral("message")).toString();
    return messages;
}

inline QQuickItem *findQuickItem(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findQuickItem(child, name))
            return found;
    }
    return nullptr;
}

// Every visual item of that object name under `item`, in order.
inline QList<QQuickItem *> findQuickItems(QQuickItem *item, const QString &name)
{
    QList<QQuickItem *> found;
    if (!item)
        return found;
    if (item->objectName() == name)
        found << item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        found << findQuickItems(child, name);
    return found;
}

inline bool saveGrab(const QImage &image, const QString &name)
{
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    return image.save(QStringLiteral(LS_GRAB_DIR "/") + name);
}

} // namespace Test
} // namespace LS
