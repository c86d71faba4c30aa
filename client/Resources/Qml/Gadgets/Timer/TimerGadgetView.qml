import QtQuick 2.12
import LS.TimerGadget 1.0
import ".."

GadgetView {
    id: root

    Column {
        id: main
        objectName: "main"
        spacing: -5

        // The last started duration, to which the owner's restart returns.
        property int $clockTime: 0
        property int $clockStatus: TimerGadget.Default

        function setClockStatus(status) {
            main.$clockStatus = status
            if (status === TimerGadget.Finished)
                indicator.flash()
        }

        function restart() {
            box.setValue(main.$clockTime)
            indicator.reset()
            main.setClockStatus(TimerGadget.Default)
        }

        TimeBox {
            id: box
            objectName: "box"
            editable: root.$owner && !root.$observer && main.$clockStatus === TimerGadget.Default

            onCountDownStarted: {
                if (root.$owner)
                    main.$clockTime = box.currentTime
                indicator.reset()
                main.setClockStatus(TimerGadget.Running)
            }
            onCountDownFinished: main.setClockStatus(TimerGadget.Finished)

            Indicator {
                id: indicator
                objectName: "indicator"
                x: 152
                y: 14
            }
        }

        FunctionButton {
            id: buttons
            objectName: "buttons"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.$owner
            opacity: root.$hovered ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
            kind: main.$clockStatus === TimerGadget.Finished ? "restart"
                  : main.$clockStatus === TimerGadget.Default && box.currentTime !== 0 ? "start"
                  : ""
            onRestartButtonClicked: main.restart()
        }
    }
}
