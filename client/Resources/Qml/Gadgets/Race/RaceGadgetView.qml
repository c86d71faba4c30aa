import QtQuick 2.12
import ".."

GadgetView {
    id: root

    property int $raceWinnerId: 0
    property string $raceWinnerName: ""
    property int $raceTotalTime: 5
    property int $racePrepareTime: 3
    property int $raceTotalPeople: 0
    property int $raceCurrentPeople: 0

    function increaseCurrentPeople() {
        root.$raceCurrentPeople += 1
    }

    Item {
        id: main
        objectName: "main"
        width: button.width
        height: button.height

        // "first" until the race moves: the start view for the owner, the count-in for others.
        property string view: "first"
        readonly property string shownView: view === "first" ? (root.$owner ? "start" : "prepare")
                                                              : view
        readonly property bool interactive: loader.item ? loader.item.interactive : false
        readonly property bool buttonEnabled: loader.item ? loader.item.buttonEnabled : true

        signal raceChosen()
        signal raceStarted()
        signal raceFinished()
        signal buttonClicked()

        function startRacing() {
            main.view = root.$owner ? "prepare" : "process"
        }

        function finishRacing() {
            main.view = "finish"
        }

        function restartRacing() {
            root.$raceWinnerId = 0
            root.$raceWinnerName = ""
            root.$raceTotalPeople = 0
            root.$raceCurrentPeople = 0
            main.view = "start"
        }

        function triggerButtonClick() {
            if (main.interactive)
                main.buttonClicked()
        }

        // The count-in leads the owner into the race and the others to their race button.
        function prepareDone() {
            main.view = root.$owner ? "process" : "start"
        }

        onButtonClicked: {
            if (loader.item)
                loader.item.clicked()
        }

        Image {
            id: button
            readonly property bool live: main.interactive && main.buttonEnabled
            source: !main.buttonEnabled ? "Image/CircleButtonPressed.png"
                                        : live && drag.pressed ? "Image/CircleButtonPressed.png"
                                                               : live && drag.hovered ? "Image/CircleButtonHovered.png"
                                                                                      : "Image/CircleButton.png"
        }

        Loader {
            id: loader
            anchors.fill: button
            source: {
                switch (main.shownView) {
                case "start": return "RaceStartView.qml"
                case "prepare": return "RacePrepareView.qml"
                case "process": return "RaceProcessView.qml"
                default: return "RaceFinishView.qml"
                }
            }
            onLoaded: {
                item.main = main
                item.race = root
            }
        }

        GadgetDragArea {
            id: drag
            objectName: "drag"
            anchors.fill: parent
            cursorShape: button.live ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }
}
