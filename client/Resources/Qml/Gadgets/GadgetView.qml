import QtQuick 2.12

// The frame of every tool window: the tool's content bottom-left, the owner's close button
// top-right, and the opening, closing and shaking animations.
Item {
    id: root

    property bool $owner: false
    property bool $hovered: false
    property bool $observer: false

    readonly property int padding: 10
    property real shakeOffset: 0
    property bool closing: false
    default property alias content: holder.data

    signal aboutToShow()
    signal aboutToClose()
    signal aboutToDestroy()

    width: holder.width + closeButton.width + 2 * padding
    height: holder.height + closeButton.height + 2 * padding

    function show() {
        closeAnimation.stop()
        hideAnimation.stop()
        root.closing = false
        root.aboutToShow()
        openAnimation.restart()
    }

    function close() {
        openAnimation.stop()
        if (root.$owner && !root.$observer)
            closeAnimation.restart()
        else
            hideAnimation.restart()
    }

    function shake() {
        shakeAnimation.stop()
        root.shakeOffset = 10
        shakeAnimation.start()
        shakeStop.restart()
    }

    Item {
        id: holder
        x: root.padding + root.shakeOffset
        y: root.padding + closeButton.height
        width: childrenRect.width
        height: childrenRect.height
        scale: 0
        opacity: 0
        transform: Translate {
            // Without shaders the genie is played as a slide toward the same corner.
            x: genie.softwareFallback ? genie.shrink * (genie.targetX - holder.width / 2) : 0
            y: genie.softwareFallback ? genie.shrink * (genie.targetY - holder.height / 2) : 0
        }
    }

    ShaderEffectSource {
        id: genieSource
        sourceItem: holder
        hideSource: genie.visible
        visible: false
    }

    // Bends the content and pulls it into the top-right corner, the rows nearest the corner
    // first.
    ShaderEffect {
        id: genie
        readonly property bool softwareFallback: GraphicsInfo.api === GraphicsInfo.Software
                                                 && root.closing
        property real bend: 0
        property real shrink: 0
        readonly property real targetX: root.width * 1.05 - holder.x
        readonly property real targetY: -root.height * 0.05 - holder.y
        property point target: Qt.point(targetX, targetY)
        property variant source: genieSource
        x: holder.x
        y: holder.y
        width: holder.width
        height: holder.height
        visible: root.closing && GraphicsInfo.api !== GraphicsInfo.Software
        mesh: GridMesh { resolution: Qt.size(12, 12) }
        vertexShader: "
            uniform highp mat4 qt_Matrix;
            uniform highp float bend;
            uniform highp float shrink;
            uniform highp vec2 target;
            attribute highp vec4 qt_Vertex;
            attribute highp vec2 qt_MultiTexCoord0;
            varying highp vec2 qt_TexCoord0;
            void main() {
                qt_TexCoord0 = qt_MultiTexCoord0;
                highp vec4 pos = qt_Vertex;
                highp float lag = qt_MultiTexCoord0.y;
                highp float pull = clamp(shrink * 2.0 - lag, 0.0, 1.0);
                highp float side = bend * 0.35 * (1.0 - lag);
                pos.x = mix(pos.x, target.x, max(pull, side));
                pos.y = mix(pos.y, target.y, pull);
                gl_Position = qt_Matrix * pos;
            }"
    }

    Image {
        id: closeButton
        x: root.padding + holder.width
        y: root.padding
        width: 24
        height: 24
        visible: root.$owner
        opacity: (root.$hovered || root.closing) ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        source: closeArea.pressed ? "Image/CloseButtonPressed.png"
                                  : closeArea.containsMouse ? "Image/CloseButtonHovered.png"
                                                            : "Image/CloseButton.png"
        MouseArea {
            id: closeArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: root.aboutToClose()
        }
    }

    ParallelAnimation {
        id: openAnimation
        NumberAnimation { target: holder; property: "scale"; from: 0; to: 1; duration: 500; easing.type: Easing.OutBack }
        NumberAnimation { target: holder; property: "opacity"; from: 0; to: 1; duration: 500; easing.type: Easing.OutBack }
    }

    SequentialAnimation {
        id: closeAnimation
        ScriptAction { script: root.closing = true }
        ParallelAnimation {
            NumberAnimation { target: genie; property: "bend"; from: 0; to: 1; duration: 300; easing.type: Easing.InOutSine }
            NumberAnimation { target: genie; property: "shrink"; from: 0; to: 1; duration: 300; easing.type: Easing.InOutSine }
            NumberAnimation { target: holder; property: "scale"; to: genie.softwareFallback ? 0 : 1; duration: 300; easing.type: Easing.InOutSine }
        }
        ParallelAnimation {
            NumberAnimation { target: closeButton; property: "scale"; from: 1; to: 0; duration: 200; easing.type: Easing.OutQuad }
            NumberAnimation { target: closeButton; property: "opacity"; from: 1; to: 0; duration: 200; easing.type: Easing.OutQuad }
        }
        ScriptAction { script: root.aboutToDestroy() }
    }

    SequentialAnimation {
        id: hideAnimation
        ParallelAnimation {
            NumberAnimation { target: holder; property: "scale"; to: 0; duration: 500; easing.type: Easing.InBack }
            NumberAnimation { target: holder; property: "opacity"; to: 0; duration: 500; easing.type: Easing.InBack }
        }
        ScriptAction { script: root.aboutToDestroy() }
    }

    SpringAnimation {
        id: shakeAnimation
        target: root
        property: "shakeOffset"
        from: 10
        to: 0
        spring: 5
        mass: 5
        damping: 0.2
    }

    Timer {
        id: shakeStop
        interval: 1000
        onTriggered: {
            shakeAnimation.stop()
            root.shakeOffset = 0
        }
    }
}
