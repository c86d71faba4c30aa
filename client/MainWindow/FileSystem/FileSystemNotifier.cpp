#include "FileSystemNotifier.h"

#include "WebSocket/Job/WebSocketJobDispatcher.h"

namespace LS {

FileSystemNotifier::FileSystemNotifier(QObject *parent) : QObject(parent)
{
    connect(WebSocketJobDispatcher::getInstance(), &WebSocketJobDispatcher::fileSysNotify, this,
            &FileSystemNotifier::parseMsgData);
}

// The file status record and its signal arrive with the cloud drive.
void FileSystemNotifier::parseMsgData(int, QString) {}

} // namespace LS
