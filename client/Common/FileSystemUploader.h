#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <map>
#include <string>

namespace LS {

class UploadFileInfoItem;

// The client's bridge to the upload library for cloud-drive files: initialises
// the library for the logged-in user, hands it uploads with their headers,
// cancels them and passes its progress reports on as a signal.
class FileSystemUploader : public QObject
{
    Q_OBJECT
public:
    static FileSystemUploader *getInstance();
    static bool Create();
    static void Destroy();

    bool uploadFile(const std::string &uid, const UploadFileInfoItem *item);
    // The headers a drive file is handed to the upload library with.
    static std::map<std::string, std::string> uploadHeaders(const std::string &uid,
                                                            const UploadFileInfoItem &item);
    bool cancelUploadFile(const QString &localPath);

    // A drive upload an earlier run left unfinished. The library sends nothing of it until it
    // is handed over again (it then goes on where it stopped) or cancelled. Or one that another
    // client of the account sends now (`elsewhere`, `percent` of it sent): it waits so here once
    // that one let go of it unfinished.
    struct WaitingUpload
    {
        QString localPath;
        QString cloudPath;
        QString md5;
        qint64 size = 0;
        bool elsewhere = false;
        int percent = 0;
    };
    QList<WaitingUpload> waitingUploads() const;

    // Called on the library's worker thread; receivers get the signal queued.
    void OnFileUploadProgress(const char *file, int percent, void *user);

signals:
    void signal_fileUploadProgress(QString file_path, int ration);
    // The library failed to send the file several times in a row; it keeps it queued.
    void signal_fileUploadFailed(QString file_path);
    // The file is no longer what was hashed; the library dropped its upload.
    void signal_fileUploadChanged(QString file_path);
    // What waitingUploads gives changed by itself: another client sent an upload further, let
    // go of it or ended it.
    void signal_waitingUploadsChanged();

private:
    FileSystemUploader() = default;
    ~FileSystemUploader() override;

    bool init();
};

} // namespace LS
