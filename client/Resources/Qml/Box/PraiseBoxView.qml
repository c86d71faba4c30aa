import QtQuick 2.12

// The teacher's praise menu.
BoxView {
    id: root
    property bool praiseCardButtonVisible: false
    property bool praiseListButtonVisible: false
    signal praiseCardButtonClicked()
    signal praiseListButtonClicked()

    Column {
        spacing: 4

        BoxMenuItem {
            objectName: "PraiseCardItem"
            text: "发奖卡"
            visible: root.praiseCardButtonVisible
            onClicked: root.praiseCardButtonClicked()
        }
        BoxMenuItem {
            objectName: "PraiseListItem"
            text: "点赞排行"
            visible: root.praiseListButtonVisible
            onClicked: root.praiseListButtonClicked()
        }
    }
}
