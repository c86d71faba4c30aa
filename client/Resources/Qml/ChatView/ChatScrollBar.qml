import QtQuick 2.12
import QtQuick.Controls 2.12

// The thin bar of the chat's lists: a 5-pixel handle, lighter while used.
ScrollBar {
    id: bar
    policy: ScrollBar.AsNeeded
    hoverEnabled: true
    padding: 0

    contentItem: Rectangle {
        implicitWidth: 5
        implicitHeight: 5
        radius: 3
        color: bar.pressed || bar.hovered ? "#b1b1b1" : "#7b7b7b"
        opacity: bar.size < 1.0 ? 1 : 0
    }
    background: Item {
        implicitWidth: 5
        implicitHeight: 5
    }
}
