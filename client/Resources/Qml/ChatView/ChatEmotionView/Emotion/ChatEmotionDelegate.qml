import QtQuick 2.12

Rectangle {
    id: cell
    property int number: 1
    signal chosen()

    objectName: "emotion" + number
    width: 30
    height: 30
    radius: 3
    color: area.pressed ? "#313131" : area.containsMouse ? "#5a5a5a" : "transparent"

    Image {
        anchors.centerIn: parent
        width: 24
        height: 24
        source: "qrc:/Emotion/" + cell.number + ".png"
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: cell.chosen()
    }
}
