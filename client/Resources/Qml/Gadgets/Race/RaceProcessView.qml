import QtQuick 2.12

// The running race: the owner's ring fills over the race's time and counts the pressers;
// the others see it running.
Item {
    id: view
    property Item race
    property Item main
    readonly property bool interactive: false
    readonly property bool owner: race ? race.$owner : false
    readonly property bool buttonEnabled: owner
    property int step: 0

    function clicked() {}

    onRaceChanged: {
        if (race && race.$owner)
            ring.begin()
    }

    Canvas {
        id: canvas
        visible: view.owner
        anchors.centerIn: parent
        width: 114
        height: 114
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            if (view.step <= 0)
                return
            ctx.lineWidth = 3
            ctx.lineCap = "round"
            ctx.strokeStyle = "#1AA5FF"
            ctx.beginPath()
            var start = -Math.PI / 2
            ctx.arc(width / 2, height / 2, width / 2 - 2, start, start + 2 * Math.PI * view.step / 360, false)
            ctx.stroke()
        }
    }

    Timer {
        id: ring
        interval: Math.max(1, (view.race ? view.race.$raceTotalTime : 0) * 1000 / 360)
        repeat: true
        function begin() {
            view.step = 0
            start()
        }
        onTriggered: {
            view.step += 1
            canvas.requestPaint()
            if (view.step >= 360) {
                stop()
                view.main.raceFinished()
            }
        }
    }

    Column {
        visible: view.owner
        anchors.centerIn: parent
        RaceText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: view.race ? view.race.$raceCurrentPeople + "/" + view.race.$raceTotalPeople : ""
            font.pixelSize: 20
            color: "#1AA5FF"
        }
        RaceText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "抢答中"
            font.pixelSize: 14
            color: "#7F899A"
        }
    }

    RaceText {
        visible: !view.owner
        anchors.centerIn: parent
        text: "抢答中"
        font.pixelSize: 24
        color: "#7F899A"
    }

    Row {
        id: dots
        visible: !view.owner
        y: 96
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        Rectangle { id: dot0; width: 6; height: 6; radius: 3; color: "#7F899A"; opacity: 0 }
        Rectangle { id: dot1; width: 6; height: 6; radius: 3; color: "#7F899A"; opacity: 0 }
        Rectangle { id: dot2; width: 6; height: 6; radius: 3; color: "#7F899A"; opacity: 0 }
    }

    // The dots light one after another, then fade together.
    SequentialAnimation {
        running: !view.owner
        loops: Animation.Infinite
        NumberAnimation { target: dot0; property: "opacity"; to: 1; duration: 500 }
        NumberAnimation { target: dot1; property: "opacity"; to: 1; duration: 500 }
        NumberAnimation { target: dot2; property: "opacity"; to: 1; duration: 500 }
        ParallelAnimation {
            NumberAnimation { target: dot0; property: "opacity"; to: 0; duration: 500 }
            NumberAnimation { target: dot1; property: "opacity"; to: 0; duration: 500 }
            NumberAnimation { target: dot2; property: "opacity"; to: 0; duration: 500 }
        }
    }
}
