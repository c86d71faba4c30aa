import QtQuick 2.12
import "Emotion"

// The emotion picker. It grows out of the emotion button below its lower-left corner.
Image {
    id: root
    source: "qrc:/Image/ChatView/ChatEmotionFrame.png"
    width: 264
    height: 153

    property real rootScale: 0.2
    opacity: 0.2

    signal emotionChosen(int id)
    signal showAnimationBegun()
    signal hideAnimationFinished()

    transform: Scale {
        origin.x: 23
        origin.y: 153
        xScale: root.rootScale
        yScale: root.rootScale
    }

    function show() {
        hideAnimation.stop()
        showAnimation.start()
    }

    function hide() {
        showAnimation.stop()
        hideAnimation.start()
    }

    function reset() {
        box.reset()
    }

    SequentialAnimation {
        id: showAnimation
        ScriptAction { script: root.showAnimationBegun() }
        ParallelAnimation {
            NumberAnimation {
                target: root; property: "opacity"; to: 1; duration: 100
                easing.type: Easing.OutQuad
            }
            NumberAnimation {
                target: root; property: "rootScale"; to: 1; duration: 100
                easing.type: Easing.OutQuad
            }
        }
    }

    SequentialAnimation {
        id: hideAnimation
        ParallelAnimation {
            NumberAnimation {
                target: root; property: "opacity"; to: 0.2; duration: 100
                easing.type: Easing.OutQuad
            }
            NumberAnimation {
                target: root; property: "rootScale"; to: 0.2; duration: 100
                easing.type: Easing.OutQuad
            }
        }
        ScriptAction { script: root.hideAnimationFinished() }
    }

    ChatEmotionBox {
        id: box
        anchors.fill: parent
        anchors.topMargin: 13
        anchors.leftMargin: 13
        anchors.rightMargin: 0
        anchors.bottomMargin: 20
        onEmotionChosen: root.emotionChosen(id)
    }
}
