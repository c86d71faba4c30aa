/*
 * Follows the conversion of the window's file and turns its outcome into a success or failure
 * signal. A first question either yields the finished conversion at once or leads to
 * startListen(), which chooses between polling and push notices; a network error on that question
 * leads to the notices. Both routes bring their results to reportStatus() in the same
 * FileStatusInfo form. The request helpers and the notifier are created on first use and belong to
 * the listener.
 */
#include "CoursewareFileStatusListener.h"

#include "CoursewareBaseWidget.h"

#include "Http/FileSystem/FileSystemHttpHelper.h"
#include "MainWindow/FileSystem/Notifier/FileSystemNotifier.h"

#include "Base/Locale.h"

#include <QTimer>

namespace LS {
namespace {

// Counted from the reply, not from the request: if an answer takes 1 s, the next question goes out
// 4 s after the last one.
constexpr int kPollIntervalMs = 3000;

enum TransStatus { Converting = 1, Converted = 2, Failed = 3, FailedToo = 4 };

FileStatusInfo StatusOf(const FSGetFileResponse &resp)
{
    FileStatusInfo info;
    info.filepath = resp.file.filepath;
    info.trans_status = int(resp.file.trans_status);
    info.trans_url = resp.file.transurl;
    info.trans_zip_url = resp.file.trans_zip_url;
    return info;
}

} // namespace

CoursewareFileStatusListener::CoursewareFileStatusListener(CoursewareBaseWidget *window)
    : QObject(window), m_window(window), m_pollTimer(new QTimer(this))
{
    // Qt needs the type registered to carry the response through a queued connection.
    qRegisterMetaType<QSharedPointer<LS::FSGetFileResponse>>();
    m_pollTimer->setSingleShot(true);
    connect(m_pollTimer, &QTimer::timeout, this,
            &CoursewareFileStatusListener::pollForFetchPublicFileStatus);
}

QString CoursewareFileStatusListener::netPath() const
{
    // Read from the window at each call, so requests and comparisons use the path the window has
    // at that moment.
    return m_window->GetCoursewareInfo().cw_netpath;
}

bool CoursewareFileStatusListener::hasConvertedUrl() const
{
    return !m_window->GetCoursewareInfo().cw_conv_url.isEmpty();
}

void CoursewareFileStatusListener::attemptListenFileStatus()
{
    fileHttpHelper()->fetchFile(netPath());
}

void CoursewareFileStatusListener::startListen(bool pushOnly)
{
    if (!pushOnly && matchPublicDirNameHeader()) {
        pollForFetchPublicFileStatus();
        return;
    }
    createFileSystemNotifier();
}

// Files of the public folder belong to no account, so no push notice ever reports them.
bool CoursewareFileStatusListener::matchPublicDirNameHeader() const
{
    const QString header =
        Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_PUBLIC_DIR_HEADER"));
    return netPath().startsWith(QLatin1Char('/') + header);
}

FileSystemHttpHelper *CoursewareFileStatusListener::fileHttpHelper()
{
    // Created once, so that repeated attempts do not connect the slots twice. Polling has its own
    // helper because both reply slots would otherwise run for each answer.
    if (!m_attemptClient) {
        m_attemptClient = new FileSystemHttpHelper(this);
        connect(m_attemptClient, &FileSystemHttpHelper::fetchFileReply, this,
                &CoursewareFileStatusListener::onAttemptFetchFileStatusFinished);
        // A question that cannot be asked leaves the push notices to tell.
        connect(m_attemptClient, &FileSystemHttpHelper::fetchFileNetError, this,
                &CoursewareFileStatusListener::createFileSystemNotifier);
    }
    return m_attemptClient;
}

void CoursewareFileStatusListener::onAttemptFetchFileStatusFinished(
    QSharedPointer<FSGetFileResponse> resp)
{
    if (!resp || resp->code != 0)
        return;
    if (resp->file.trans_status == Converted && !hasConvertedUrl()) {
        const FileStatusInfo info = StatusOf(*resp);
        // The window may have moved to another file while the question was under way; an answer
        // for the old path is dropped.
        if (info.filepath == netPath())
            emit fileTransSucceed(info);
        return;
    }
    startListen(false);
}

void CoursewareFileStatusListener::createFileSystemNotifier()
{
    // Reached from startListen() and from each network error of the first question; a second
    // notifier would deliver every notice twice.
    if (m_notifier)
        return;
    m_notifier = new FileSystemNotifier(this);
    connect(m_notifier, &FileSystemNotifier::fileStatusUpdated, this,
            &CoursewareFileStatusListener::onFileStatusUpdated);
}

void CoursewareFileStatusListener::onFileStatusUpdated(FileStatusInfo info)
{
    if (info.filepath != netPath() || info.trans_status == Converting)
        return;
    reportStatus(info);
}

void CoursewareFileStatusListener::pollForFetchPublicFileStatus()
{
    if (!m_pollClient) {
        m_pollClient = new FileSystemHttpHelper(this);
        connect(m_pollClient, &FileSystemHttpHelper::fetchFileReply, this,
                &CoursewareFileStatusListener::onPollFetchPublicFileStatusSucceed);
        connect(m_pollClient, &FileSystemHttpHelper::fetchFileNetError, this,
                &CoursewareFileStatusListener::onPollFetchPublicFileStatusNetError);
    }
    m_pollClient->fetchFile(netPath());
}

void CoursewareFileStatusListener::onPollFetchPublicFileStatusSucceed(
    QSharedPointer<FSGetFileResponse> resp)
{
    if (!resp || resp->code != 0)
        return;
    const FileStatusInfo info = StatusOf(*resp);
    // The path needs no check before asking again, because the next poll reads it anew. A status
    // other than Converting does not restart the timer, which ends the polling.
    if (info.trans_status == Converting) {
        m_pollTimer->start(kPollIntervalMs);
        return;
    }
    if (info.filepath == netPath())
        reportStatus(info);
}

void CoursewareFileStatusListener::onPollFetchPublicFileStatusNetError()
{
    // A network error says nothing about the conversion, so the same question is repeated after
    // the usual wait, with no limit on the number of tries.
    m_pollTimer->start(kPollIntervalMs);
}

void CoursewareFileStatusListener::reportStatus(const FileStatusInfo &info)
{
    switch (info.trans_status) {
    case Converted:
        emit fileTransSucceed(info);
        break;
    case Failed:
    case FailedToo:
        emit fileTransFailed();
        break;
    default:
        break;
    }
}

} // namespace LS
