import QtQuick 2.12

// The frame of every toolbar box: a white panel around the box's content with an
// arrow pointing at the box's button, above the panel when the box opens below the
// button, right of it otherwise.
Item {
    id: root
    property bool $minimal: false
    property bool $vertical: false
    default property alias content: holder.data
    signal reseted()

    // Every group of the box returns to its default on reseted().
    function reset() {
        reseted()
    }

    // The arrow picture points right: its width is its length.
    readonly property int arrowLength: arrow.implicitWidth
    width: $vertical ? panel.width : panel.width + arrowLength - 1
    height: $vertical ? panel.height + arrowLength - 2 : panel.height

    Rectangle {
        id: panel
        y: root.$vertical ? root.arrowLength - 2 : 0
        width: holder.width + 14
        height: holder.height + 14
        color: "#FFFFFF"
        radius: 7
        border.width: 1
        border.color: "#E5E5E5"

        Item {
            id: holder
            x: 7
            y: 7
            // Whole pixels, so the widget hosting the scene has the scene's size.
            width: Math.ceil(childrenRect.width)
            height: Math.ceil(childrenRect.height)
        }
    }

    Image {
        id: arrow
        source: "qrc:/Image/Color/NewArrow.png"
        rotation: root.$vertical ? -90 : 0
        // Turned about its centre, so the centre is what is placed.
        x: root.$vertical ? (root.width - width) / 2 : panel.width - 1
        y: root.$vertical ? (width - height) / 2 : (panel.height - height) / 2
    }
}
