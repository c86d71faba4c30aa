import QtQuick 2.12
import Classroom 1.0

Loader {
    id: loader
    x: 10
    width: ListView.view ? ListView.view.width - 20 : 0

    source: model.type === ChatDisplayView.MyChatMessage
            || model.type === ChatDisplayView.PeerChatMessage
            ? "Delegate/ChatUserMessageDelegate.qml"
            : model.type === ChatDisplayView.SystemChatMessage
              ? "Delegate/ChatSystemMessageDelegate.qml" : ""
    transformOrigin: model.type === ChatDisplayView.MyChatMessage ? Item.BottomRight
                     : model.type === ChatDisplayView.PeerChatMessage ? Item.BottomLeft
                     : Item.Center

    ListView.onAdd: ParallelAnimation {
        NumberAnimation {
            target: loader
            property: "scale"
            from: 0
            to: 1
            duration: 250
            easing.type: model.type === ChatDisplayView.SystemChatMessage ? Easing.OutBack
                                                                          : Easing.OutQuad
        }
        NumberAnimation {
            target: loader
            property: "opacity"
            from: 0
            to: 1
            duration: 250
            easing.type: model.type === ChatDisplayView.SystemChatMessage ? Easing.OutBack
                                                                          : Easing.OutQuad
        }
    }
}
