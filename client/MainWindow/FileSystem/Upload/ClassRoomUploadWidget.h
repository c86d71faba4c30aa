#pragma once

#include "FileSystemUploadWidget.h"

#include "Http/FileSystem/FileSystemRecords.h"

#include <QMap>
#include <QPair>
#include <QQueue>
#include <QSet>
#include <QSharedPointer>
#include <QString>

class QTimer;

namespace LS {

class FileSystemHttpHelper;
class UploadFileInfoItem;

// The upload list of a classroom. Screenshots go into a folder of their own, created
// first; every file this window uploads is followed on the service until it is
// processed, and then handed to the canvas.
class ClassRoomUploadWidget : public FileSystemUploadWidget
{
    Q_OBJECT
public:
    explicit ClassRoomUploadWidget(QWidget *parent = nullptr);
    ~ClassRoomUploadWidget() override;

    void addFile(const QString &folder, const QString &localPath) override;
    // Uploads into `folder` (ending in "/") once it exists on the service. Screenshots
    // never fall back to the cloud root: without their folder they are not uploaded.
    void addFilesForScreenShot(const QString &folder, const QStringList &localPaths);

    // Cloud paths still uploading, and those being asked about with their question count.
    QSet<QString> uploadingPaths() const { return m_uploading; }
    QMap<QString, int> checkingPaths() const { return m_checking; }
    int pendingCount() const { return m_pending.size(); }
    QTimer *timer() const { return m_timer; }

signals:
    void dragFileUploadDone(LS::FSFileResponse resp);

private slots:
    void slotOneFinished(const LS::UploadFileInfoItem *item);
    void slotAllTaskFinished();
    void slotTaskRemoved(QString netPath);
    void slotTimeout();
    void slotDropFileInfo(QSharedPointer<LS::FSGetFileResponse> fileResp);
    void slotCreateDirReply(QSharedPointer<LS::FSCreateDirResponse> resp);

private:
    // A refused folder may exist already: the answer to listing it decides.
    void slotFolderListed(QSharedPointer<LS::FSCDResponse> resp);
    void uploadPending();
    void dropPending(const QString &reason);
    void stopAndClose();

    QQueue<QPair<QString, QString>> m_pending;
    QSet<QString> m_uploading;
    QMap<QString, int> m_checking;
    FileSystemHttpHelper *m_http = nullptr;
    QTimer *m_timer = nullptr;
    // The refusal of the folder, shown when listing finds no folder either.
    QString m_createRefusal;
};

} // namespace LS
