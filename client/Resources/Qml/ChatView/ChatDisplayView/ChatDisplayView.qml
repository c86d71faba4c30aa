import QtQuick 2.12
import QtQuick.Controls 2.12
import ".."
import "Message"

ScrollView {
    id: root
    width: 270
    height: 281
    clip: true

    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    ScrollBar.vertical: ChatScrollBar {
        parent: root
        x: root.width - width
        y: root.topPadding
        height: root.availableHeight
    }

    ChatMessageView {
        objectName: "chatMessageView"
        anchors.fill: parent
    }
}
