import QtQuick 2.12

// Shows participants' names: never markup.
Text {
    textFormat: Text.PlainText
    font.family: "微软雅黑"
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
