import QtQuick 2.12

// Screenshot with the classroom window shown or hidden.
BoxView {
    id: root
    signal screenshotShowWindowButtonClicked()
    signal screenshotHideWindowButtonClicked()

    Column {
        spacing: 4

        BoxMenuItem {
            objectName: "ScreenshotShowWindowItem"
            text: "截图"
            onClicked: root.screenshotShowWindowButtonClicked()
        }
        BoxMenuItem {
            objectName: "ScreenshotHideWindowItem"
            text: "隐藏窗口截图"
            onClicked: root.screenshotHideWindowButtonClicked()
        }
    }
}
