import QtQuick 2.12

// Kind, line style, border width and colour of new shapes; the minimal form offers
// only kind and style.
BoxView {
    id: root
    signal shapeChosen(int shape)
    signal widthChosen(int width)
    signal styleChosen(int style)
    signal colorChosen(color color)

    onReseted: {
        shapes.restore()
        styles.restore()
        widths.restore()
        colors.restore()
    }

    Column {
        spacing: 8

        ImageButtonGroup {
            id: shapes
            anchors.horizontalCenter: parent.horizontalCenter
            columns: 2
            rowSpacing: 8
            columnSpacing: 13
            defaultValue: 1
            model: [{ value: 1, prefix: "Shape1Button" }, { value: 2, prefix: "Shape2Button" },
                    { value: 3, prefix: "Shape3Button" }, { value: 4, prefix: "Shape4Button" },
                    { value: 5, prefix: "Shape5Button" }, { value: 6, prefix: "Shape6Button" }]
            onChosen: root.shapeChosen(value)
        }
        BoxSeparator {
            anchors.horizontalCenter: parent.horizontalCenter
        }
        ImageButtonGroup {
            id: styles
            anchors.horizontalCenter: parent.horizontalCenter
            columns: 2
            spacing: 6
            defaultValue: 1
            model: [{ value: 1, prefix: "Style1Button" }, { value: 2, prefix: "Style2Button" }]
            onChosen: root.styleChosen(value)
        }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            visible: !root.$minimal

            BoxSeparator {
                anchors.horizontalCenter: parent.horizontalCenter
            }
            ImageButtonGroup {
                id: widths
                anchors.horizontalCenter: parent.horizontalCenter
                columns: 4
                spacing: 2
                defaultValue: 2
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
}
