/*
 * Turns chat lines into HTML and hands them to the Quick list that shows them. insertMessage()
 * looks up the sender's name and identity, runs the text through parseChatMessage() and calls the
 * list item found by its object name. Without a root or list the line is dropped, not queued.
 */
#include "ChatDisplayView.h"

#include "Helper.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

namespace LS {

namespace {

constexpr int kFirstEmotion = 1;
constexpr int kLastEmotion = 48;

// Relative to the user-line delegate, the folder of the emotion pictures.
const char kEmotionFolder[] = "../../../../../Emotion/";

} // namespace

ChatDisplayView::ChatDisplayView(QWidget *parent)
    : QmlWidget(QStringLiteral("ChatView/ChatDisplayView/ChatDisplayView.qml"), parent)
{
}

QString ChatDisplayView::parseChatMessage(const QString &text) const
{
    // Quotes are escaped too: nothing a peer types can become markup or an attribute.
    QString html = text.toHtmlEscaped();
    // toHtmlEscaped() leaves single quotes alone, and the img tag below puts its source in them.
    html.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    // This has to follow the escaping, which would otherwise turn the new tags into visible text.
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    // Matches 1 to 99 without a leading zero; the range check below narrows that to the emotions
    // that exist.
    static const QRegularExpression code(QStringLiteral("\\[:([1-9][0-9]?):\\]"));
    QString out;
    int from = 0;
    QRegularExpressionMatchIterator it = code.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const int number = match.captured(1).toInt();
        // `from` stays put, so a code out of range is copied later as plain text: "a[:5:]b[:60:]"
        // becomes "a", picture 5 and "b[:60:]".
        if (number < kFirstEmotion || number > kLastEmotion)
            continue;
        out += html.midRef(from, match.capturedStart() - from);
        out +=
            QStringLiteral("<img src='%1%2.png'>").arg(QLatin1String(kEmotionFolder)).arg(number);
        from = match.capturedEnd();
    }
    out += html.midRef(from);
    return out;
}

void ChatDisplayView::insertMessage(int uid, ChatMessageType type, const QString &text)
{
    const QString name = Helper::getUserName(uid);
    const QString message = parseChatMessage(text);
    const int identity = Helper::getUserIdentity(uid);
    QQuickItem *root = rootObject();
    if (!root)
        return;
    QObject *list = root->findChild<QObject *>(QStringLiteral("chatMessageView"));
    if (!list)
        return;
    // Functions written in QML take their arguments as QVariant, so each value is wrapped, the
    // enum as an int.
    QMetaObject::invokeMethod(list, "insertMessage", Q_ARG(QVariant, uid),
                              Q_ARG(QVariant, int(type)), Q_ARG(QVariant, name),
                              Q_ARG(QVariant, message), Q_ARG(QVariant, identity));
}

void ChatDisplayView::clearMessages()
{
    QQuickItem *root = rootObject();
    QObject *list = root ? root->findChild<QObject *>(QStringLiteral("chatMessageView")) : nullptr;
    if (list)
        QMetaObject::invokeMethod(list, "clearMessages");
}

void ChatDisplayView::refresh()
{
    update();
    if (QQuickWindow *window = quickWindow())
        window->update();
}

} // namespace LS
