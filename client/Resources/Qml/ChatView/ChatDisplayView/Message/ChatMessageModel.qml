import QtQuick 2.12

ListModel {
}
