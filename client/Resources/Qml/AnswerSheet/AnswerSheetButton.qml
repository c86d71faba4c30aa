import QtQuick 2.12

// A button drawn from a picture with "Hovered" and "Pressed" variants.
Image {
    id: button

    property string picture
    signal clicked()

    source: "../../Image/AnswerSheet/" + picture
            + (mouseArea.pressed ? "Pressed" : mouseArea.containsMouse ? "Hovered" : "") + ".png"

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
