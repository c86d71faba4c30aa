import QtQuick 2.12

Item {
    width: 50
    height: 50
    // Two lookups of names that do not exist: two warnings while loading.
    property int first: missingFirst.width
    property int second: missingSecond.height
}
