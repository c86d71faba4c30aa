import QtQuick 2.12

// Pen width and colour.
BoxView {
    id: root
    signal widthChosen(int width)
    signal colorChosen(color color)

    onReseted: {
        widths.restore()
        colors.restore()
    }

    Column {
        spacing: 8

        ImageButtonGroup {
            id: widths
            anchors.horizontalCenter: parent.horizontalCenter
            columns: 4
            spacing: 2
            defaultValue: 4
            model: [{ value: 2, prefix: "Width1Button" }, { value: 4, prefix: "Width2Button" },
                    { value: 8, prefix: "Width3Button" }, { value: 14, prefix: "Width4Button" }]
            onChosen: root.widthChosen(value)
        }
        BoxSeparator {
            anchors.horizontalCenter: parent.horizontalCenter
        }
        ColorGroup {
            id: colors
            anchors.horizontalCenter: parent.horizontalCenter
            onChosen: root.colorChosen(value)
        }
    }
}
