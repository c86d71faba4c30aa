import QtQuick 2.12

// The result: the winner's name, or nobody. The owner confirms it with a click.
Item {
    id: view
    property Item race
    property Item main
    readonly property bool owner: race ? race.$owner : false
    readonly property string winner: race ? race.$raceWinnerName : ""
    property bool pressed: false
    readonly property bool interactive: owner && !pressed
    readonly property bool buttonEnabled: owner || winner !== ""

    function clicked() {
        view.pressed = true
        main.raceChosen()
    }

    RaceText {
        id: name
        visible: view.winner !== ""
        anchors.centerIn: parent
        width: Math.min(implicitWidth, 80)
        text: view.winner
        elide: Text.ElideRight
        font.pixelSize: 20
        color: "#1AA5FF"
    }

    SequentialAnimation {
        running: view.winner !== ""
        NumberAnimation { target: name; property: "scale"; from: 1; to: 1.2; duration: 250 }
        NumberAnimation { target: name; property: "scale"; from: 1.2; to: 1; duration: 200 }
    }

    Column {
        visible: view.winner === ""
        anchors.centerIn: parent
        RaceText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "无人抢答"
            font.pixelSize: 20
            color: view.owner ? "#1AA5FF" : "#7F899A"
        }
        RaceText {
            visible: view.owner
            anchors.horizontalCenter: parent.horizontalCenter
            text: "重新开始"
            font.pixelSize: 14
            color: "#7F899A"
        }
    }
}
