import QtQuick 2.12

// A picture button of a box: the picture of its prefix, the "Hovered" one under the
// mouse and the "Pressed" one while pressed or while it shows the current choice.
Image {
    id: button
    property string folder: "qrc:/Image/Shape/"
    property string prefix
    property bool selected: false
    property string tooltip
    signal clicked()
    signal tooltipAboutToShow()
    signal tooltipAboutToHide()

    readonly property string look: (area.pressed || selected) ? "Pressed"
                                                               : area.containsMouse ? "Hovered" : ""
    source: folder + prefix + look + ".png"

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
        onContainsMouseChanged: {
            if (button.tooltip.length === 0)
                return
            if (containsMouse)
                button.tooltipAboutToShow()
            else
                button.tooltipAboutToHide()
        }
    }
}
