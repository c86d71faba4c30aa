import QtQuick 2.12

// The count-in: one second a number, from the prepare time down to 1.
Item {
    id: view
    property Item race
    property Item main
    readonly property bool interactive: false
    readonly property bool buttonEnabled: true
    property int number: race ? race.$racePrepareTime : 0
    property int rounds: 0

    function clicked() {}

    onRaceChanged: {
        if (!race)
            return
        view.number = race.$racePrepareTime
        view.rounds = race.$racePrepareTime
        if (view.rounds > 0)
            countIn.restart()
        else
            main.prepareDone()
    }

    RaceText {
        id: label
        anchors.centerIn: parent
        text: view.number
        font.pixelSize: 58
        color: "#1AA5FF"
    }

    SequentialAnimation {
        id: countIn
        loops: view.rounds
        ParallelAnimation {
            NumberAnimation { target: label; property: "scale"; from: 1.7; to: 1; duration: 300 }
            NumberAnimation { target: label; property: "opacity"; from: 0.5; to: 1; duration: 300 }
        }
        PauseAnimation { duration: 400 }
        ParallelAnimation {
            NumberAnimation { target: label; property: "scale"; from: 1; to: 0; duration: 300 }
            NumberAnimation { target: label; property: "opacity"; from: 1; to: 0.5; duration: 300 }
        }
        ScriptAction { script: view.number -= 1 }
        onFinished: {
            if (view.number <= 0)
                view.main.prepareDone()
        }
    }
}
