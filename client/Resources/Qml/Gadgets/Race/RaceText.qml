import QtQuick 2.12

Text {
    font.family: "微软雅黑"
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
