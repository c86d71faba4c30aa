/*
 * Follows each classroom upload from the queue until the service has processed it, then announces
 * it with dragFileUploadDone. A cloud path enters m_uploading in addFile, moves to m_checking when
 * its upload finishes, and is asked about on each timer tick until it is processed or its
 * questions run out. Screenshots first wait in m_pending until their folder is created or found by
 * listing. The window closes once both m_uploading and m_checking are empty.
 */
#include "ClassRoomUploadWidget.h"

#include "FileSystemUploadTableModel.h"
#include "UploadFileInfoItem.h"

#include "Common/ToastWidget.h"
#include "Http/FileSystem/FileSystemHttpHelper.h"
#include "Http/Global/HttpErrorCode.h"

#include "Base/Locale.h"

#include <QFileInfo>
#include <QStringList>
#include <QTimer>

namespace LS {
namespace {

constexpr int kTickMs = 1000;
// A file is asked about at most this many times.
constexpr int kMaxQuestions = 5;
constexpr int kErrorToastMs = 3000;
constexpr int kHandlingToastMs = 1500;
constexpr unsigned int kUploadProcessed = 2;

QString netErrorText()
{
    return Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_NET_ERROR"));
}

} // namespace

ClassRoomUploadWidget::ClassRoomUploadWidget(QWidget *parent) : FileSystemUploadWidget(parent)
{
    m_http = new FileSystemHttpHelper(this);
    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);

    // The queue model is shared with other upload windows, so its signals also report files this
    // window never added; the slots filter by m_uploading and m_checking.
    FileSystemUploadTableModel *model = FileSystemUploadTableModel::getModelInstance();
    connect(m_http, &FileSystemHttpHelper::fetchFileReply, this,
            &ClassRoomUploadWidget::slotDropFileInfo);
    connect(model, &FileSystemUploadTableModel::oneTaskFinished, this,
            &ClassRoomUploadWidget::slotOneFinished);
    // The base closes at once when the queue is done; this window still follows its files.
    disconnect(model, &FileSystemUploadTableModel::allTaskFinished, this, nullptr);
    // Must come after the disconnect above, which removes every connection from this signal to
    // this object and would take this one along.
    connect(model, &FileSystemUploadTableModel::allTaskFinished, this,
            &ClassRoomUploadWidget::slotAllTaskFinished);
    connect(model, &FileSystemUploadTableModel::oneTaskRemoved, this,
            &ClassRoomUploadWidget::slotTaskRemoved);
    connect(m_timer, &QTimer::timeout, this, &ClassRoomUploadWidget::slotTimeout);
    connect(m_http, &FileSystemHttpHelper::createDirReply, this,
            &ClassRoomUploadWidget::slotCreateDirReply);
    // A network error leaves no answer to wait for, so the waiting screenshots are dropped;
    // otherwise the queue would stay non-empty and no later screenshot would send a request.
    connect(m_http, &FileSystemHttpHelper::createDirNetError, this,
            [this] { dropPending(netErrorText()); });
    connect(m_http, &FileSystemHttpHelper::cdReply, this, &ClassRoomUploadWidget::slotFolderListed);
    connect(m_http, &FileSystemHttpHelper::cdNetError, this,
            [this] { dropPending(netErrorText()); });
}

ClassRoomUploadWidget::~ClassRoomUploadWidget()
{
    m_timer->stop();
}

// The path is built to equal the item's cloud path, by which it is found again later: "/shots/"
// and "C:/tmp/a.png" give "/shots/a.png". The folder must therefore end in a slash.
void ClassRoomUploadWidget::addFile(const QString &folder, const QString &localPath)
{
    FileSystemUploadWidget::addFile(folder, localPath);
    // A file the queue did not take (gone meanwhile) would be waited for in vain.
    const QString cloudPath = folder + QFileInfo(localPath).fileName();
    if (FileSystemUploadTableModel::getModelInstance()->hasItem(cloudPath))
        m_uploading.insert(cloudPath);
}

void ClassRoomUploadWidget::addFilesForScreenShot(const QString &folder,
                                                  const QStringList &localPaths)
{
    if (localPaths.isEmpty())
        return;
    // One request at a time: later screenshots wait for the same answer.
    if (m_pending.isEmpty())
        m_http->createDir(folder);
    for (const QString &path : localPaths)
        m_pending.enqueue(qMakePair(folder, path));
}

// An empty queue means nobody waits for this answer any more, so it is ignored. On success every
// waiting screenshot is uploaded, including those added after the request.
void ClassRoomUploadWidget::slotCreateDirReply(QSharedPointer<FSCreateDirResponse> resp)
{
    if (m_pending.isEmpty())
        return;
    if (resp && resp->code == 0) {
        uploadPending();
        return;
    }
    // Refused, most likely because an earlier class made the folder already.
    const int code = resp ? resp->code : -1;
    // Kept because the listing decides first: if it succeeds, this text is never shown, and if it
    // fails, the user sees why creation was refused. A missing answer counts as code -1.
    m_createRefusal = HttpErrorCode::GetErrorCodeDetail(code, resp ? resp->msg : QString());
    m_http->cd_pc(m_pending.head().first, false);
}

void ClassRoomUploadWidget::slotFolderListed(QSharedPointer<FSCDResponse> resp)
{
    if (resp && resp->code == 0)
        uploadPending();
    else
        dropPending(m_createRefusal);
}

void ClassRoomUploadWidget::uploadPending()
{
    // Each entry leaves the queue before it is uploaded; the emptied queue lets the next
    // screenshot send a new folder request.
    while (!m_pending.isEmpty()) {
        const QPair<QString, QString> entry = m_pending.dequeue();
        addFile(entry.first, entry.second);
    }
}

void ClassRoomUploadWidget::dropPending(const QString &reason)
{
    if (m_pending.isEmpty())
        return;
    m_pending.clear();
    QWidget *over = parentWidget() ? parentWidget() : this;
    ToastWidget::Display(over, reason, kErrorToastMs);
}

// Moves the file from uploading to checking with no questions asked yet. The removal succeeds only
// for files of this window, so others are not followed.
void ClassRoomUploadWidget::slotOneFinished(const UploadFileInfoItem *item)
{
    if (item && m_uploading.remove(item->getCloudPath()))
        m_checking.insert(item->getCloudPath(), 0);
    // Uploads of other windows start it too; its first tick then closes this one.
    if (!m_timer->isActive())
        m_timer->start();
}

// Each tick asks once about every file being checked. A file starts at 0, is asked about on five
// ticks as its count goes from 1 to 5, and is given up on the sixth.
void ClassRoomUploadWidget::slotTimeout()
{
    if (m_checking.isEmpty() && m_uploading.isEmpty()) {
        stopAndClose();
        return;
    }
    for (auto it = m_checking.begin(); it != m_checking.end();) {
        if (it.value() < kMaxQuestions) {
            ++it.value();
            m_http->fetchFile(it.key());
            ++it;
            continue;
        }
        // erase returns the next entry, so the loop must not advance the iterator itself here.
        it = m_checking.erase(it);
        if (m_checking.isEmpty() && m_uploading.isEmpty()) {
            stopAndClose();
            return;
        }
    }
}

void ClassRoomUploadWidget::slotDropFileInfo(QSharedPointer<FSGetFileResponse> fileResp)
{
    if (!fileResp)
        return;
    // An error, like the unprocessed state below, leaves the file in m_checking, so the next tick
    // asks again until the limit is reached.
    if (fileResp->code != 0) {
        QWidget *over = parentWidget() ? parentWidget() : this;
        ToastWidget::Display(over, HttpErrorCode::GetErrorCodeDetail(fileResp->code, QString()),
                             kErrorToastMs);
        return;
    }
    if (fileResp->file.upload_status != kUploadProcessed) {
        ToastWidget::Display(
            this, Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_HANDLING_TIP")),
            kHandlingToastMs);
        return;
    }
    hide();
    // Several questions about one file may be answered. Only the first processed answer finds the
    // path here, so the file is handed on once.
    if (m_checking.remove(fileResp->file.filepath))
        emit dragFileUploadDone(fileResp->file);
}

// The queue being done is not enough to close: files still being checked keep the window alive,
// and slotTimeout closes it later.
void ClassRoomUploadWidget::slotAllTaskFinished()
{
    if (!m_uploading.isEmpty() || !m_checking.isEmpty())
        return;
    stopAndClose();
}

// The path can be in either collection, depending on how far the file got. Removing it from both
// stops the questions and lets the window close.
void ClassRoomUploadWidget::slotTaskRemoved(QString netPath)
{
    m_uploading.remove(netPath);
    m_checking.remove(netPath);
}

void ClassRoomUploadWidget::stopAndClose()
{
    m_timer->stop();
    close();
}

} // namespace LS
