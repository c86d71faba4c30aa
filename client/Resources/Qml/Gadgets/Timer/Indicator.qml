import QtQuick 2.12

// The red dot that flashes when the time has run out, and stays lit.
Rectangle {
    id: dot
    width: 10
    height: 10
    radius: 5
    color: "#e7122c"
    opacity: 0

    signal shown()
    signal hidden()

    function flash() {
        dot.shown()
        flashing.restart()
    }

    function reset() {
        dot.hidden()
        flashing.stop()
        fadeOut.restart()
    }

    NumberAnimation { id: fadeOut; target: dot; property: "opacity"; to: 0; duration: 250 }

    SequentialAnimation {
        id: flashing
        loops: 1
        SequentialAnimation {
            loops: 2
            NumberAnimation { target: dot; property: "opacity"; to: 1; duration: 400 }
            PauseAnimation { duration: 400 }
            NumberAnimation { target: dot; property: "opacity"; to: 0; duration: 400 }
        }
        NumberAnimation { target: dot; property: "opacity"; to: 1; duration: 400 }
    }
}
