import QtQuick 2.12
import QtGraphicalEffects 1.0

// A carousel of the gifts a student may choose; a click selects a gift and brings it to
// the middle.
Rectangle {
    id: root
    objectName: "scoreChooseGiftView"
    width: 600
    height: 295
    color: "#f8f8f8"
    radius: 10

    // The selected gift's id as text; "-1" while none is selected.
    property string gitemId: "-1"
    property int clickedIndex: -1
    // Effects that need OpenGL are drawn only where it is in use.
    property bool autoGLEnabled: false

    signal selectedItemChanged(string itemId)

    function insertGift(itemId, name, url) {
        giftModel.append({ "itemId": String(itemId), "name": String(name), "url": String(url) })
    }

    function updateImgUrl(itemId, url) {
        for (var i = 0; i < giftModel.count; ++i) {
            if (giftModel.get(i).itemId === String(itemId))
                giftModel.setProperty(i, "url", String(url))
        }
    }

    function select(index) {
        if (index < 0 || index >= giftModel.count)
            return
        pathView.currentIndex = index
        clickedIndex = index
        gitemId = giftModel.get(index).itemId
        selectedItemChanged(gitemId)
    }

    ListModel {
        id: giftModel
        objectName: "ScoreGiftModel"
    }

    PathView {
        id: pathView
        anchors.fill: parent
        model: giftModel
        delegate: giftListDelegate
        pathItemCount: 7
        preferredHighlightBegin: 0.5
        preferredHighlightEnd: 0.5
        highlightRangeMode: PathView.StrictlyEnforceRange
        interactive: false

        path: Path {
            startX: 10
            startY: pathView.height / 2
            PathAttribute { name: "itemAlpha"; value: 0.2 }
            PathAttribute { name: "itemScale"; value: 0.5 }
            PathAttribute { name: "itemZ"; value: 0 }
            PathLine { x: pathView.width / 2; y: pathView.height / 2 }
            PathAttribute { name: "itemAlpha"; value: 1.5 }
            PathAttribute { name: "itemScale"; value: 1.0 }
            PathAttribute { name: "itemZ"; value: 100 }
            PathLine { x: pathView.width - 10; y: pathView.height / 2 }
            PathAttribute { name: "itemAlpha"; value: 0.2 }
            PathAttribute { name: "itemScale"; value: 0.5 }
            PathAttribute { name: "itemZ"; value: 0 }
        }

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.NoButton
            onWheel: {
                if (wheel.angleDelta.y > 0)
                    pathView.decrementCurrentIndex()
                else if (wheel.angleDelta.y < 0)
                    pathView.incrementCurrentIndex()
            }
        }
    }

    Component {
        id: giftListDelegate

        Item {
            id: gift
            width: 180
            height: 250
            scale: PathView.itemScale
            opacity: PathView.itemAlpha
            z: PathView.itemZ
            property bool selected: root.gitemId === model.itemId

            RectangularGlow {
                anchors.fill: card
                visible: root.autoGLEnabled
                glowRadius: 5
                spread: 0.1
                color: "#666666"
                cornerRadius: card.radius + glowRadius
            }

            Rectangle {
                id: card
                anchors.fill: parent
                radius: 6
                color: "white"
                clip: true

                Image {
                    id: picture
                    width: 180
                    height: 180
                    source: model.url
                    fillMode: Image.PreserveAspectCrop
                    layer.enabled: root.autoGLEnabled
                    layer.effect: OpacityMask {
                        maskSource: Rectangle { width: 180; height: 180; radius: 6 }
                    }
                }

                Rectangle {
                    y: 180
                    width: 180
                    height: 70
                    color: "white"

                    Text {
                        id: nameText
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 11
                        width: 164
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: model.name
                        textFormat: Text.PlainText
                        color: "#2e3d4b"
                        font.pixelSize: 14
                    }
                    Image {
                        x: 58
                        width: 19
                        height: 11
                        anchors.verticalCenter: stateText.verticalCenter
                        visible: gift.selected
                        source: "../../Image/Score/selected.png"
                    }
                    Text {
                        textFormat: Text.PlainText
                        id: stateText
                        x: 78
                        y: nameText.y + nameText.height + 9
                        text: gift.selected ? "已选择" : "选择"
                        color: "#3381ff"
                        font.pixelSize: 12
                    }
                }
            }

            Rectangle {
                anchors.fill: card
                visible: gift.selected
                color: "transparent"
                radius: 6
                border.width: 2
                border.color: "#3381ff"
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.select(index)
            }
        }
    }

    Item {
        x: 10
        y: 122
        z: 200
        width: 36
        height: 36
        Image { anchors.centerIn: parent; width: 36; height: 36; source: "../../Image/Score/switch_left.png" }
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: pathView.decrementCurrentIndex()
        }
    }

    Item {
        x: 554
        y: 122
        z: 200
        width: 38
        height: 38
        Image { anchors.centerIn: parent; width: 36; height: 36; source: "../../Image/Score/switch_right.png" }
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: pathView.incrementCurrentIndex()
        }
    }
}
