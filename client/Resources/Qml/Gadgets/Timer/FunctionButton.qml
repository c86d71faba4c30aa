import QtQuick 2.12

// The owner's start or restart button below the time box. A change slides the old button up
// out of sight and the new one back in.
Item {
    id: buttons
    width: 60
    height: 20
    clip: true

    property string kind: ""
    property string shownKind: ""

    signal startButtonClicked()
    signal restartButtonClicked()

    Component.onCompleted: shownKind = kind
    onKindChanged: swap.restart()

    Image {
        id: face
        width: 60
        height: 20
        visible: buttons.shownKind !== ""
        readonly property string base: buttons.shownKind === "restart" ? "Image/RestartButton"
                                                                         : "Image/StartButton"
        source: area.pressed ? base + "Pressed.png"
                             : area.containsMouse ? base + "Hovered.png" : base + ".png"
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            enabled: !swap.running && buttons.shownKind !== ""
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                if (buttons.shownKind === "start")
                    buttons.startButtonClicked()
                else if (buttons.shownKind === "restart")
                    buttons.restartButtonClicked()
            }
        }
    }

    SequentialAnimation {
        id: swap
        NumberAnimation { target: face; property: "y"; to: -20; duration: 250 }
        ScriptAction { script: buttons.shownKind = buttons.kind }
        NumberAnimation { target: face; property: "y"; to: 0; duration: 250; easing.type: Easing.OutQuad }
    }
}
