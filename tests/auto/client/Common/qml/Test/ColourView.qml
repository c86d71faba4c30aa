import QtQuick 2.12

Rectangle {
    width: 100
    height: 80
    color: "#00c000"
}
