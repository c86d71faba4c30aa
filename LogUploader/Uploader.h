#pragma once

#include "Base/log/LogUploadRecord.h"

#include <QObject>

#include <map>
#include <string>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace LS {

void callback(const char *file, int percent, void *user);

// Sends the files of the log-upload records through the upload library, every
// 5 s, and quits once no record is left while the client is away.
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
    void FinishRecord(const QString &path, bool uploaded);

    LogUploadRecord m_record;
    QTimer *m_timer = nullptr;
};

} // namespace LS
