import QtQuick 2.12

// A grid of picture buttons, one per model entry ({ value, prefix }). The button of
// the current value shows pressed; a click makes its value current and reports it.
Grid {
    id: group
    property var model: []
    property var defaultValue
    property var current: defaultValue
    signal chosen(var value)

    function restore() {
        current = defaultValue
    }

    Repeater {
        model: group.model
        BoxImageButton {
            objectName: modelData.prefix
            prefix: modelData.prefix
            selected: group.current === modelData.value
            onClicked: {
                group.current = modelData.value
                group.chosen(modelData.value)
            }
        }
    }
}
