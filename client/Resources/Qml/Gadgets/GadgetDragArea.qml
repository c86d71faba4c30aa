import QtQuick 2.12

// Moves its window: reports each move as an offset, the start and the end of a drag, and a
// click; the window decides whether the press moved too far to be one.
Item {
    id: area

    property alias hovered: mouseArea.containsMouse
    property alias pressed: mouseArea.pressed
    property alias cursorShape: mouseArea.cursorShape

    signal dragging(int x, int y)
    signal dragBegun(int x, int y)
    signal dragFinished(int x, int y)
    signal clicked()

    MouseArea {
        id: mouseArea
        property point grab
        anchors.fill: parent
        hoverEnabled: true
        // In scene terms: the content may be scaled or shaken under the pointer.
        onPressed: {
            grab = mapToItem(null, mouse.x, mouse.y)
            area.dragBegun(mouse.x, mouse.y)
        }
        onPositionChanged: {
            if (!mouseArea.pressed)
                return
            var now = mapToItem(null, mouse.x, mouse.y)
            area.dragging(Math.round(now.x - grab.x), Math.round(now.y - grab.y))
        }
        onReleased: area.dragFinished(mouse.x, mouse.y)
        onClicked: area.clicked()
    }
}
