#pragma once

#include "MainWindow/FileSystem/Notifier/FileStatusInfo.h"

#include <QObject>
#include <QSharedPointer>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace LS {

class CoursewareBaseWidget;
class FileSystemHttpHelper;
class FileSystemNotifier;
struct FSGetFileResponse;

// Finds out when the service has converted the file of a courseware window: by one direct
// question, by the cloud drive's push notices, or, for files of the public folder (which
// send no notices), by asking every 3 s.
class CoursewareFileStatusListener : public QObject
{
    Q_OBJECT
public:
    explicit CoursewareFileStatusListener(CoursewareBaseWidget *window);

    // The teacher asks once first.
    void attemptListenFileStatus();
    // With `pushOnly`, push notices whatever the folder; otherwise public-folder files are
    // polled and others wait for notices.
    void startListen(bool pushOnly);

signals:
    void fileTransSucceed(LS::FileStatusInfo info);
    void fileTransFailed();

private slots:
    void onAttemptFetchFileStatusFinished(QSharedPointer<LS::FSGetFileResponse> resp);
    void onPollFetchPublicFileStatusSucceed(QSharedPointer<LS::FSGetFileResponse> resp);
    void onPollFetchPublicFileStatusNetError();
    void onFileStatusUpdated(LS::FileStatusInfo info);

private:
    bool matchPublicDirNameHeader() const;
    void pollForFetchPublicFileStatus();
    void createFileSystemNotifier();
    FileSystemHttpHelper *fileHttpHelper();
    QString netPath() const;
    bool hasConvertedUrl() const;
    // Reports a final status of the window's file; other statuses say nothing.
    void reportStatus(const FileStatusInfo &info);

    FileSystemHttpHelper *m_attemptClient = nullptr;
    FileSystemNotifier *m_notifier = nullptr;
    CoursewareBaseWidget *const m_window;
    FileSystemHttpHelper *m_pollClient = nullptr;
    QTimer *m_pollTimer = nullptr;
};

} // namespace LS
