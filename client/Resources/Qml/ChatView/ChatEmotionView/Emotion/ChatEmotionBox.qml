import QtQuick 2.12
import QtQuick.Controls 2.12
import "../.."

ScrollView {
    id: box
    clip: true

    signal emotionChosen(int id)

    function reset() {
        flick.contentX = 0
        flick.contentY = 0
    }

    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    ScrollBar.vertical: ChatScrollBar {
        parent: box
        x: box.width - width
        y: box.topPadding
        height: box.availableHeight
    }

    Flickable {
        id: flick
        objectName: "emotionGrid"
        contentWidth: grid.width
        contentHeight: grid.height
        boundsBehavior: Flickable.StopAtBounds

        Grid {
            id: grid
            columns: 6
            rowSpacing: 3
            columnSpacing: 11

            Repeater {
                model: 48
                delegate: ChatEmotionDelegate {
                    number: index + 1
                    onChosen: box.emotionChosen(number)
                }
            }
        }
    }
}
