import QtQuick 2.12

// The owner's "start" button, or the others' race button, which pulses until pressed.
Item {
    id: view
    property Item race
    property Item main
    property bool interactive: true
    readonly property bool buttonEnabled: true
    readonly property bool owner: race ? race.$owner : false

    function clicked() {
        view.interactive = false
        main.raceStarted()
    }

    RaceText {
        id: label
        anchors.centerIn: parent
        text: view.owner ? "开始抢答" : "抢答"
        font.pixelSize: 20
        color: "#1AA5FF"

        SequentialAnimation on scale {
            running: !view.owner
            loops: Animation.Infinite
            NumberAnimation { from: 1; to: 1.2; duration: 500; easing.type: Easing.OutQuad }
            NumberAnimation { from: 1.2; to: 1; duration: 500; easing.type: Easing.OutQuad }
        }
    }
}
