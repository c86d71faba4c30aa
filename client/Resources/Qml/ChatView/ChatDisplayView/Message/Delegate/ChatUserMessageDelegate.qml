import QtQuick 2.12
import Classroom 1.0

// Sizes are bound rather than left to positioners, so a new row has its height at once
// and the list can scroll to its end right after adding it.
Item {
    id: line
    width: parent ? parent.width : 250
    height: bubble.y + bubble.height + 5

    readonly property bool mine: model.type === ChatDisplayView.MyChatMessage
    readonly property bool staff: model.identity === ChatDisplayView.TeacherIdentity
                                  || model.identity === ChatDisplayView.AssistantIdentity

    Item {
        id: header
        y: 5
        width: (badge.visible ? badge.width + 5 : 0) + name.width
        height: Math.max(name.implicitHeight, badge.visible ? badge.height : 0)
        x: line.mine ? line.width - width : 0

        Image {
            id: badge
            objectName: "identityBadge"
            width: 26
            height: 14
            anchors.verticalCenter: parent.verticalCenter
            visible: line.staff
            source: model.identity === ChatDisplayView.TeacherIdentity
                    ? "qrc:/Image/ChatView/TeacherIcon.png"
                    : model.identity === ChatDisplayView.AssistantIdentity
                      ? "qrc:/Image/ChatView/AssistantIcon.png" : ""
        }
        Text {
            id: name
            objectName: "senderName"
            x: badge.visible ? badge.width + 5 : 0
            anchors.verticalCenter: parent.verticalCenter
            text: model.name
            // A name is whatever its owner chose; only the message body is markup.
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 12
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            width: Math.min(implicitWidth, line.width - (line.staff ? 31 : 0))
            color: line.staff ? "#fde839" : "#e8e8e8"
        }
    }

    Rectangle {
        id: bubble
        objectName: "bubble"
        y: header.y + header.height + 4
        radius: 4
        color: line.mine ? "#188fdc" : "#b2000000"
        width: body.width + 8
        height: body.height + 8
        x: line.mine ? line.width - width : 0

        Text {
            id: body
            objectName: "messageText"
            anchors.centerIn: parent
            text: model.message
            textFormat: Text.RichText
            color: "#ffffff"
            font.pixelSize: 12
            // Word boundaries first; a word longer than the bubble still breaks.
            wrapMode: Text.Wrap
            width: Math.min(implicitWidth, 240)
        }
    }
}
