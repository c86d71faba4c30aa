#pragma once

#include "Common/QmlWidget.h"

namespace LS {

// The message list of the classroom chat. Its enums are visible to the chat's
// Qt Quick files through the type the application object registers.
class ChatDisplayView : public QmlWidget
{
    Q_OBJECT
public:
    enum ChatMessageType {
        MyChatMessage = 1,
        PeerChatMessage = 2,
        SystemChatMessage = 3,
    };
    Q_ENUM(ChatMessageType)

    enum ChatIdentityType {
        StudentIdentity = 1,
        TeacherIdentity = 2,
        AssistantIdentity = 3,
    };
    Q_ENUM(ChatIdentityType)

    explicit ChatDisplayView(QWidget *parent = nullptr);

    // Adds one line of `uid` (-1 for the client's own notices) to the end of the list.
    void insertMessage(int uid, ChatMessageType type, const QString &text);
    // The chat text as the list shows it: everything escaped, line breaks kept and the
    // codes of emotions 1 to 48 as their pictures.
    QString parseChatMessage(const QString &text) const;
    void refresh();
    void clearMessages();
};

} // namespace LS
