import QtQuick 2.12

// The board's four default colours as swatches; the current one is ringed in blue.
Row {
    id: group
    spacing: 2
    property var colors: ["#EC3450", "#1D1E20", "#48BD32", "#A429CA"]
    property color defaultValue: "#EC3450"
    property color current: defaultValue
    signal chosen(color value)

    function restore() {
        current = defaultValue
    }

    Repeater {
        model: group.colors
        Rectangle {
            objectName: "Color" + modelData
            width: 18
            height: 18
            radius: 4
            color: Qt.colorEqual(group.current, modelData) ? "#3381FF"
                                                            : area.containsMouse ? "#EEF1F5"
                                                                                 : "transparent"
            Rectangle {
                anchors.centerIn: parent
                width: 12
                height: 12
                radius: 2
                color: modelData
                border.width: 1
                border.color: "#FFFFFF"
            }

            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    group.current = modelData
                    group.chosen(group.current)
                }
            }
        }
    }
}
