/*
 * Turns push notices from the web socket dispatcher into typed file states. Each notice reaches
 * parseMsgData, which drops other message kinds, fills a FileStatusInfo and emits it if the file
 * lies directly in the watched folder, if no folder is watched, or if its conversion failed.
 */
#include "FileSystemNotifier.h"

#include "WebSocket/Job/WebSocketJobDispatcher.h"
#include "WebSocket/WebSocketDefine.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace LS {
namespace {

// A value of another JSON type than the field's reads as the field's empty value.
int number(const QJsonObject &object, const char *key)
{
    // A quoted "3" gives 0, and so does a fraction such as 1.5, because toInt accepts whole
    // numbers only.
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? value.toInt() : 0;
}

QString text(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

} // namespace

FileSystemNotifier::FileSystemNotifier(QObject *parent) : QObject(parent)
{
    // Registered so that the struct can also travel through queued connections, which copy
    // arguments by their meta type.
    qRegisterMetaType<LS::FileStatusInfo>();
    connect(WebSocketJobDispatcher::getInstance(), &WebSocketJobDispatcher::fileSysNotify, this,
            &FileSystemNotifier::parseMsgData);
}

void FileSystemNotifier::setCurrentNotifiedPath(const QString &path)
{
    m_path = path;
}

void FileSystemNotifier::parseMsgData(int msgId, QString data)
{
    // Text that is not a JSON object yields an empty object, so the fields read as empty or 0.
    const QJsonObject object = QJsonDocument::fromJson(data.toUtf8()).object();
    if (msgId != WS_MsgID_FileStatus_Noti)
        return;
    FileStatusInfo info;
    parseFileStatusInfo(object, info);
    // A failure (status 3) passes whatever folder is watched, so the user hears of it after moving
    // elsewhere.
    if (isCurrentPathNotification(msgId, object) || info.trans_status == 3) {
        emit fileStatusUpdated(info);
        return;
    }
    qInfo().noquote() << "fs notify is not cur path :" << m_path;
}

void FileSystemNotifier::parseFileStatusInfo(const QJsonObject &object, FileStatusInfo &info)
{
    info.filepath = text(object, "filepath");
    info.trans_status = number(object, "trans_status");
    info.upload_status = number(object, "upload_status");
    info.trans_result_code = number(object, "trans_result_code");
    info.trans_url = text(object, "trans_url");
    info.trans_result_msg = text(object, "trans_result_msg");
    info.trans_zip_url = text(object, "trans_zip_url");
}

bool FileSystemNotifier::isCurrentPathNotification(int msgId, const QJsonObject &object)
{
    if (msgId != WS_MsgID_FileStatus_Noti)
        return false;
    // Compares whole folder paths, so with "/a/" watched, "/a/x.doc" matches but "/a/b/x.doc" does
    // not.
    return m_path.isEmpty() || parseFilePath(object) == m_path;
}

QString FileSystemNotifier::parseFilePath(const QJsonObject &object)
{
    const QString path = text(object, "filepath");
    // A missing path stays empty and does not become "/", which would make it look like a file in
    // the root.
    return path.isEmpty() ? QString() : folderOf(path);
}

QString FileSystemNotifier::folderOf(const QString &filePath)
{
    // "/a/x.doc" gives "/a" and then "/a/"; "/x.doc" and a bare "x.doc" both give an empty part
    // and end as "/".
    const int slash = filePath.lastIndexOf(QLatin1Char('/'));
    QString folder = slash < 0 ? QString() : filePath.left(slash);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace LS
