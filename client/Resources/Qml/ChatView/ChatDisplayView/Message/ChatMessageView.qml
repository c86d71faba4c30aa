import QtQuick 2.13
import Classroom 1.0

ListView {
    id: view
    property bool newMessage: false

    model: ChatMessageModel {}
    delegate: ChatMessageDelegate {}
    boundsBehavior: Flickable.StopAtBounds

    // Whether the last row is in view. The list's own atYEnd relies on an estimated
    // content height while rows of different heights are out of view.
    function atEnd() {
        if (count === 0)
            return true
        var last = itemAtIndex(count - 1)
        return last !== null && last.y + last.height <= contentY + height + 1
    }

    // The first pass stops at the end of the estimated extent; with the rows near the end
    // made, the second reaches the real one.
    function scrollToEnd() {
        positionViewAtEnd()
        positionViewAtEnd()
    }

    function insertMessage(id, type, name, message, identity) {
        // Whether the reader was at the end, before the new row changes the extent.
        var follow = atEnd() || type !== ChatDisplayView.PeerChatMessage
        model.append({"id": id, "type": type, "name": name, "message": message,
                      "identity": identity})
        if (follow)
            scrollToEnd()
        else
            newMessage = true
    }

    function clearMessages() {
        model.clear()
        newMessage = false
    }

    onContentYChanged: {
        if (newMessage && atEnd())
            newMessage = false
    }

    Image {
        id: newMessageButton
        objectName: "newMessageButton"
        parent: view
        width: 69
        height: 22
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        opacity: view.newMessage ? 1 : 0
        visible: opacity > 0
        source: buttonArea.pressed ? "qrc:/Image/ChatView/NewMessageButtonPressed.png"
                : buttonArea.containsMouse ? "qrc:/Image/ChatView/NewMessageButtonHovered.png"
                : "qrc:/Image/ChatView/NewMessageButton.png"

        Behavior on opacity {
            NumberAnimation { duration: 250 }
        }

        MouseArea {
            id: buttonArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: view.scrollToEnd()
        }
    }
}
