import QtQuick 2.12

// Size and colour of new text.
BoxView {
    id: root
    signal sizeChosen(int size)
    signal colorChosen(color color)

    onReseted: {
        sizes.restore()
        colors.restore()
    }

    Column {
        spacing: 8

        ImageButtonGroup {
            id: sizes
            anchors.horizontalCenter: parent.horizontalCenter
            columns: 4
            spacing: 2
            defaultValue: 50
            model: [{ value: 40, prefix: "Size1Button" }, { value: 50, prefix: "Size2Button" },
                    { value: 60, prefix: "Size3Button" }, { value: 70, prefix: "Size4Button" }]
            onChosen: root.sizeChosen(value)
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
