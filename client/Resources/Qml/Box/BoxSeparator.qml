import QtQuick 2.12

// A thin double rule between the groups of a box.
Column {
    Rectangle {
        width: 70
        height: 1
        color: "#E5E5E5"
    }
    Rectangle {
        width: 70
        height: 1
        color: "#EEF1F5"
    }
}
