import QtQuick 2.12

// The teacher's toolbox of classroom tools.
BoxView {
    id: root
    signal answerCardButtonClicked()
    signal clockButtonClicked()
    signal diceButtonClicked()
    signal raceButtonClicked()
    signal answerSheetButtonClicked()
    signal screenShareButtonClicked()

    Grid {
        columns: 3
        spacing: 7

        BoxImageButton {
            objectName: "_tooltip_"
            folder: "qrc:/Image/Main/"
            prefix: "AnswerCardButton"
            tooltip: "答题卡"
            onClicked: root.answerCardButtonClicked()
        }
        BoxImageButton {
            objectName: "_tooltip_"
            folder: "qrc:/Image/Main/"
            prefix: "ClockButton"
            tooltip: "计时器"
            onClicked: root.clockButtonClicked()
        }
        BoxImageButton {
            objectName: "_tooltip_"
            folder: "qrc:/Image/Main/"
            prefix: "DiceButton"
            tooltip: "掷骰子"
            onClicked: root.diceButtonClicked()
        }
        BoxImageButton {
            objectName: "_tooltip_"
            folder: "qrc:/Image/Main/"
            prefix: "RaceButton"
            tooltip: "抢答器"
            onClicked: root.raceButtonClicked()
        }
        BoxImageButton {
            objectName: "_tooltip_"
            folder: "qrc:/Image/Main/"
            prefix: "AnswerSheetButton"
            tooltip: "答题纸"
            onClicked: root.answerSheetButtonClicked()
        }
        BoxImageButton {
            objectName: "_tooltip_"
            folder: "qrc:/Image/Main/"
            prefix: "ScreenShareButton"
            tooltip: "屏幕共享"
            onClicked: root.screenShareButtonClicked()
        }
    }
}
