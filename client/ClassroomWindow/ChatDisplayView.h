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
};

} // namespace LS
