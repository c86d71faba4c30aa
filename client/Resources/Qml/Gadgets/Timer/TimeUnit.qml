import QtQuick 2.12

// One digit of mm:ss with its own range. The owner changes it by hand with the buttons
// that appear over it; a change rolls the new digit in.
Item {
    id: unit
    width: 28
    height: 78

    property int maximum: 9
    property int value: 0
    property bool editable: false
    readonly property bool rolling: roll.running

    // Sets the digit without rolling.
    function set(digit) {
        roll.complete()
        unit.value = digit
        current.y = 5
        old.opacity = 0
    }

    // Raises or lowers the digit by one with a roll; true when it wrapped around.
    function step(up) {
        var previous = unit.value
        var wrapped = false
        if (up) {
            wrapped = unit.value >= unit.maximum
            unit.value = wrapped ? 0 : unit.value + 1
        } else {
            wrapped = unit.value <= 0
            unit.value = wrapped ? unit.maximum : unit.value - 1
        }
        old.digit = previous
        roll.from = up ? 5 + 58 : 5 - 58
        roll.restart()
        return wrapped
    }

    function click(up) {
        if (!roll.running)
            unit.step(up)
    }

    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true

        Rectangle {
            id: field
            y: 16
            width: 28
            height: 46
            radius: 5
            color: hover.containsMouse && unit.editable ? "#eaeaea" : "#ffffff"
            clip: true

            Image {
                id: old
                property int digit: 0
                x: 3
                y: 5
                opacity: 0
                source: "Image/Number" + digit + ".png"
            }
            Item {
                id: current
                x: 3
                y: 5
                width: 22
                height: 35
                Image { x: 0; y: 0; source: "Image/Shadow" + unit.value + ".png" }
                Image { source: "Image/Number" + unit.value + ".png" }
            }
        }

        Image {
            visible: unit.editable && hover.containsMouse
            y: 0
            source: upArea.pressed ? "Image/UpButtonPressed.png"
                                   : upArea.containsMouse ? "Image/UpButtonHovered.png"
                                                          : "Image/UpButton.png"
            MouseArea {
                id: upArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: unit.click(true)
            }
        }

        Image {
            visible: unit.editable && hover.containsMouse
            y: 62
            source: downArea.pressed ? "Image/DownButtonPressed.png"
                                     : downArea.containsMouse ? "Image/DownButtonHovered.png"
                                                              : "Image/DownButton.png"
            MouseArea {
                id: downArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: unit.click(false)
            }
        }
    }

    ParallelAnimation {
        id: roll
        property real from: 63
        NumberAnimation { target: current; property: "y"; from: roll.from; to: 5; duration: 350; easing.type: Easing.InOutCirc }
        NumberAnimation { target: old; property: "opacity"; from: 1; to: 0; duration: 350; easing.type: Easing.InOutCirc }
    }
}
