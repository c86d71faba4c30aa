import QtQuick 2.12
import ".."

GadgetView {
    id: root

    Item {
        id: main
        objectName: "main"
        width: button.width
        height: button.height

        property bool playing: false
        property int target: 1
        property int frame: 0

        signal diceClicked()

        function playDice(number) {
            bounce.stop()
            face.scale = 1
            main.target = number
            main.frame = 0
            main.playing = true
            face.source = "Image/Animation1.png"
            frames.restart()
        }

        function modifyDice(number) {
            frames.stop()
            bounce.stop()
            main.playing = false
            face.scale = 1
            face.source = "Image/" + number + ".png"
        }

        Image {
            id: button
            enabled: root.$owner && !main.playing
            source: !enabled ? "Image/CircleButton.png"
                             : drag.pressed ? "Image/CircleButtonPressed.png"
                                            : drag.hovered ? "Image/CircleButtonHovered.png"
                                                           : "Image/CircleButton.png"
        }

        Image {
            id: face
            objectName: "face"
            anchors.centerIn: button
            source: "Image/1.png"
        }

        // Four rounds of the three tumbling pictures, 80 ms each, then the face with a bounce.
        Timer {
            id: frames
            interval: 80
            repeat: true
            onTriggered: {
                main.frame += 1
                if (main.frame < 12) {
                    face.source = "Image/Animation" + (main.frame % 3 + 1) + ".png"
                    return
                }
                stop()
                face.source = "Image/" + main.target + ".png"
                bounce.restart()
            }
        }

        SequentialAnimation {
            id: bounce
            NumberAnimation { target: face; property: "scale"; from: 1; to: 1.2; duration: 200; easing.type: Easing.OutQuad }
            NumberAnimation { target: face; property: "scale"; from: 1.2; to: 1; duration: 150; easing.type: Easing.OutQuad }
            ScriptAction { script: main.playing = false }
        }

        GadgetDragArea {
            id: drag
            objectName: "drag"
            anchors.fill: parent
            cursorShape: button.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: {
                if (root.$owner && button.enabled)
                    main.diceClicked()
            }
        }
    }
}
