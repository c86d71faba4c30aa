import QtQuick 2.12

Item {
    id: root
    width: 300
    height: 100
    property bool softwareRendering: helper.sw

    Item {
        objectName: "_tooltip_"
        x: 10
        y: 20
        width: 120
        height: 30
        property string tooltip: "first tip"
        signal tooltipAboutToShow()
        signal tooltipAboutToHide()
    }

    Row {
        x: 150
        y: 50
        Item {
            objectName: "_tooltip_"
            width: 40
            height: 20
            property string tooltip: "second tip"
            signal tooltipAboutToShow()
            signal tooltipAboutToHide()
        }
    }

    Rectangle {
        x: 200
        y: 0
        width: 20
        height: 20
        color: "#00ff00"
    }
}
