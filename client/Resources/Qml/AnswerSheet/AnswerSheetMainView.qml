import QtQuick 2.12
import QtQuick.Controls 2.12
import "../Gadgets"

// The teacher's control panel of the answer sheet. The host writes `page` and `action`
// (0 idle, 1 answering, 2 checking) and fills the list through userListModel.insertUser.
Item {
    id: root

    property int page: -1
    property int action: 0

    readonly property bool running: action !== 0

    width: background.width
    height: background.height

    onPageChanged: userListView.currentIndex = page

    Image {
        id: background
        source: "../../Image/AnswerSheet/Box.png"
    }

    GadgetDragArea {
        objectName: "drag"
        anchors.fill: parent
    }

    AnswerSheetButton {
        objectName: "closeButton"
        x: 116
        y: 12
        picture: "CloseButton"
        visible: root.action !== 1
    }

    Image {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 34
        source: "../../Image/AnswerSheet/" + (root.action === 1 ? "PeekPaperIcon.png"
                                              : root.action === 2 ? "CheckPaperIcon.png"
                                                                  : "DefaultPaperIcon.png")
    }

    Text {
        textFormat: Text.PlainText
        anchors.horizontalCenter: parent.horizontalCenter
        y: 109
        font.pixelSize: 14
        color: "#7F899A"
        text: root.action === 1 ? "正在答题" : root.action === 2 ? "正在查阅" : "答题纸"
    }

    AnswerSheetButton {
        objectName: "startButton"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 144
        picture: "StartButton"
        visible: root.action === 0
    }

    AnswerSheetButton {
        objectName: "checkButton"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 144
        picture: "CheckButton"
        visible: root.action === 1
    }

    AnswerSheetButton {
        objectName: "finishButton"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 144
        picture: "FinishButton"
        visible: root.action === 2
    }

    Text {
        textFormat: Text.PlainText
        x: 23
        y: 213
        font.pixelSize: 12
        color: "#7F899A"
        text: "人员列表"
    }

    Rectangle {
        id: listBox
        x: 17
        y: 240
        width: 110
        height: 357
        radius: 6
        color: "#F7F8F9"
        border.color: "#EEF1F5"
        border.width: 1

        ListView {
            id: userListView
            objectName: "userListView"

            signal userChanged(int page)

            anchors.fill: parent
            anchors.topMargin: 10
            anchors.leftMargin: 6
            // Rows are 94 wide; the scroll bar runs in the box's right margin.
            anchors.rightMargin: 10
            anchors.bottomMargin: 10
            clip: true
            spacing: 4
            currentIndex: -1
            boundsBehavior: Flickable.StopAtBounds
            highlightFollowsCurrentItem: false
            // A list filled again keeps the row of the page shown.
            onCountChanged: currentIndex = root.page

            model: ListModel {
                objectName: "userListModel"

                function insertUser(name) {
                    append({ "name": name })
                }
            }

            highlight: Rectangle {
                width: 94
                height: 26
                radius: 4
                color: "#3381FF"
                visible: userListView.currentIndex >= 0
                y: userListView.currentItem ? userListView.currentItem.y : 0
                Behavior on y {
                    NumberAnimation { duration: 250; easing.type: Easing.OutQuad }
                }
            }

            delegate: Item {
                id: row

                readonly property bool current: ListView.isCurrentItem

                width: 94
                height: 26

                Rectangle {
                    anchors.fill: parent
                    radius: 4
                    color: "#E5E5E5"
                    visible: !row.current && rowArea.containsMouse && root.running
                }

                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    font.pixelSize: 14
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    color: !root.running ? "#7F899A" : row.current ? "#FFFFFF" : "#2E3D4B"
                    text: model.name
                }

                MouseArea {
                    id: rowArea
                    anchors.fill: parent
                    hoverEnabled: true
                    enabled: root.running
                    cursorShape: root.running ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: {
                        // Moving the current row applies the list's pending changes:
                        // a list filled again meanwhile releases this row, and the
                        // names it sees are gone after that. The choice still counts.
                        const view = userListView
                        const row = index
                        view.currentIndex = row
                        view.userChanged(row)
                    }
                }
            }

            ScrollBar.vertical: ScrollBar {
                id: scrollBar
                parent: listBox
                x: listBox.width - width - 3
                y: userListView.y
                height: userListView.height
                width: 6
                padding: 0
                policy: userListView.contentHeight > userListView.height ? ScrollBar.AlwaysOn
                                                                          : ScrollBar.AlwaysOff
                contentItem: Rectangle {
                    implicitWidth: 6
                    radius: 3
                    color: scrollBar.pressed || scrollBar.hovered ? "#CCCCCC" : "#E5E5E5"
                }
            }
        }
    }
}
