#pragma once

#include "Base/log/LogUploadRecord.h"

#include <QDateTime>
#include <QHash>
#include <QObject>

#include <map>
#include <string>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace LS {

void callback(const char *file, int percent, void *user);

// Sends the files of the log-upload records through the upload library, every
// 5 s, and quits once no record is left. The log a running client writes is sent
// once that client has ended.
class Uploader : public QObject
{
    Q_OBJECT

public:
    Uploader();
    ~Uploader() override;

    bool Start();
    int UploadLogFile(const LogUploadRecord::UploadRecord &record);
    void CheckExitCondition();

    static std::map<std::string, std::string>
    UploadHeaders(const LogUploadRecord::UploadRecord &record);

signals:
    void uploadProgressChanged(QString file_path, int ratio);

public slots:
    void OnUploadFileTimer();
    void OnUploadProgress(const QString &file_path, int ratio);

private:
    // What a file looked like when it was handed to the upload library.
    struct FileStamp
    {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const FileStamp &other) const
        {
            return size == other.size && modified == other.modified;
        }
    };

    bool StartUploads();
    void WaitForConfig();
    void FinishRecord(const QString &path, bool uploaded);

    LogUploadRecord m_record;
    QTimer *m_timer = nullptr;
    QString m_dataDir;
    QString m_configDir;
    // Paths handed over and not yet done: the library has them, unchanged files
    // are not handed over again.
    QHash<QString, FileStamp> m_handedOver;
};

} // namespace LS
