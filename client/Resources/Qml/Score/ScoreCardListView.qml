import QtQuick 2.12

// A row of face-down score cards; a click turns a card over and shows its score.
Rectangle {
    id: root
    objectName: "cardListView"
    width: 571
    height: 220
    color: "#f8f8f8"
    radius: 10

    // Every card has been turned over.
    property bool flipFinished: false
    property int flippedCount: 0

    signal cardClicked()
    signal signalCardFlipped(int score)

    function insertItem(score) {
        cardListModel.append({ "score": Number(score) })
    }

    ListModel {
        id: cardListModel
        objectName: "ScoreCardListModel"
    }

    Row {
        id: cardRow
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -12
        spacing: 10
        // Many cards shrink to fit the row.
        scale: Math.min(1, (root.width - 20) / Math.max(1, implicitWidth))

        Repeater {
            model: cardListModel
            delegate: flipCardDelegate
        }
    }

    Component {
        id: flipCardDelegate

        Item {
            width: 104
            height: 145

            Flipable {
                id: flipable
                anchors.fill: parent
                property bool flipped: false
                property bool reported: false

                front: Image {
                    anchors.fill: parent
                    source: "../../Image/Score/card_front.png"
                }
                back: Image {
                    anchors.fill: parent
                    source: "../../Image/Score/card_back.png"

                    Text {
                        textFormat: Text.PlainText
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 24
                        text: "获得积分"
                        color: "#C17046"
                        font.pixelSize: 12
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 56
                        text: model.score
                        color: "#C17046"
                        font.pixelSize: 15
                        font.bold: true
                    }
                }

                transform: Rotation {
                    id: rotation
                    origin.x: flipable.width / 2
                    origin.y: flipable.height / 2
                    axis.x: 0
                    axis.y: 1
                    axis.z: 0
                    angle: 0
                }

                states: State {
                    name: "back"
                    when: flipable.flipped
                    PropertyChanges { target: rotation; angle: 180 }
                }

                transitions: Transition {
                    NumberAnimation { target: rotation; property: "angle"; duration: 150; loops: 3 }
                    // A card counts as turned once its animation has ended.
                    onRunningChanged: {
                        if (running || !flipable.flipped || flipable.reported)
                            return
                        flipable.reported = true
                        root.flippedCount += 1
                        root.flipFinished = root.flippedCount >= cardListModel.count
                        root.signalCardFlipped(model.score)
                    }
                }
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                enabled: !flipable.flipped
                onClicked: {
                    root.cardClicked()
                    flipable.flipped = true
                }
            }
        }
    }

    Text {
        textFormat: Text.PlainText
        anchors.horizontalCenter: parent.horizontalCenter
        y: 187
        text: "恭喜你获得" + cardListModel.count + "张奖卡"
        color: "#2E3D4B"
        font.pixelSize: 14
    }
}
