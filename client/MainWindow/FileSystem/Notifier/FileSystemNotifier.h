#pragma once

#include "FileStatusInfo.h"

#include <QObject>
#include <QString>

class QJsonObject;

namespace LS {

// Receives the cloud-drive push notices and passes on the file states that concern
// the watched folder, and every failed transcoding. With no watched folder every
// state passes.
class FileSystemNotifier : public QObject
{
    Q_OBJECT
public:
    explicit FileSystemNotifier(QObject *parent = nullptr);

    // A folder path ending in "/"; the root is "/".
    void setCurrentNotifiedPath(const QString &path);
    QString currentNotifiedPath() const { return m_path; }

    void parseFileStatusInfo(const QJsonObject &object, FileStatusInfo &info);
    bool isCurrentPathNotification(int msgId, const QJsonObject &object);
    QString parseFilePath(const QJsonObject &object);

    // The folder of a file path with a trailing "/": "/" for a file in the root.
    static QString folderOf(const QString &filePath);

public slots:
    void parseMsgData(int msgId, QString data);

signals:
    void fileStatusUpdated(LS::FileStatusInfo info);

private:
    QString m_path;
};

} // namespace LS
