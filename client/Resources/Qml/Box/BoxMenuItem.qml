import QtQuick 2.12

// A line of text in a menu box.
Rectangle {
    id: item
    property alias text: label.text
    signal clicked()

    width: 80
    height: 20
    radius: 2
    color: area.pressed ? "#DCE7FA" : area.containsMouse ? "#EEF1F5" : "transparent"

    Text {
        id: label
        textFormat: Text.PlainText
        x: 4
        anchors.verticalCenter: parent.verticalCenter
        font.pixelSize: 12
        color: area.containsMouse ? "#3381FF" : "#2E3D4B"
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: item.clicked()
    }
}
