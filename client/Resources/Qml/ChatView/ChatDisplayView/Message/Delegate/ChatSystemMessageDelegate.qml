import QtQuick 2.12

Item {
    width: parent ? parent.width : 250
    height: notice.implicitHeight + 10 + 10

    Rectangle {
        objectName: "systemBubble"
        y: 5
        anchors.horizontalCenter: parent.horizontalCenter
        radius: 4
        color: "#80000000"
        width: notice.implicitWidth + 18
        height: notice.implicitHeight + 10

        Text {
            id: notice
            objectName: "messageText"
            anchors.centerIn: parent
            text: model.message
            textFormat: Text.RichText
            color: "#ff4f4f"
            font.pixelSize: 12
            wrapMode: Text.NoWrap
        }
    }
}
