import QtQuick 2.12

// mm:ss on four digits; counts down once a second.
Image {
    id: box
    source: "Image/Box.png"

    property bool editable: false
    readonly property int currentTime: (10 * d1.value + d2.value) * 60 + 10 * d3.value + d4.value

    signal countDownStarted()
    signal countDownFinished()

    function setValue(time) {
        var minutes = Math.floor(time / 60)
        var seconds = time % 60
        d1.set(Math.floor(minutes / 10))
        d2.set(minutes % 10)
        d3.set(Math.floor(seconds / 10))
        d4.set(seconds % 10)
    }

    function startCountingDown() {
        tick.restart()
        box.countDownStarted()
    }

    // Lowers the seconds; a digit that wraps borrows from the one on its left.
    function lower(units, index) {
        if (units[index].step(false) && index > 0)
            lower(units, index - 1)
    }

    Timer {
        id: tick
        interval: 1000
        repeat: true
        onTriggered: {
            if (box.currentTime === 0) {
                stop()
                box.countDownFinished()
                return
            }
            box.lower([d1, d2, d3, d4], 3)
        }
    }

    TimeUnit { id: d1; x: 14; y: 11; maximum: 5; editable: box.editable }
    TimeUnit { id: d2; x: 46; y: 11; maximum: 9; editable: box.editable }
    TimeUnit { id: d3; x: 92; y: 11; maximum: 5; editable: box.editable }
    TimeUnit { id: d4; x: 124; y: 11; maximum: 9; editable: box.editable }
}
