/*
 * Keeps the upload rows and moves each through a chain of steps: hash the file on a pool thread,
 * ask the service about it, hand it to the uploader, follow the reports. Steps find their row
 * again by pre-check id, by request object or by local path, so an answer for a row that has gone
 * is dropped. m_preChecks, m_held, m_waiting and m_inFlight hold bare pointers into m_items, which
 * owns the items; a row must leave all four before it is deleted. Rows with the same local path
 * take turns, and endFlight lets the next one start.
 */
#include "FileSystemUploadTableModel.h"

#include "UploadFileInfoItem.h"

#include "Common/FileSystemUploader.h"
#include "Http/FileSystem/FileSystemHttpHelper.h"
#include "MainWindow/FileSystem/FileItem.h"
#include "UserConfig.h"

#include "Base/FileUtility.h"
#include "Base/Locale.h"

#include <QColor>
#include <QDebug>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QThreadPool>

#include <algorithm>
#include <string>
#include <utility>

namespace LS {
namespace {

constexpr int kNameWidth = 155;
const QColor kFailedText(255, 79, 79);

// Elides in the middle, so that the start of the name and its extension stay readable.
QString elidedName(const QString &localPath)
{
    // The size the table draws its names with.
    QFont font;
    font.setPixelSize(12);
    return QFontMetrics(font).elidedText(QFileInfo(localPath).fileName(), Qt::ElideMiddle,
                                         kNameWidth);
}

// The error is looked at before isDone. Errors other than these two, such as a missing file or a
// rejection, offer no retry: such a row gets Delete unless it is done.
int optionOf(const UploadFileInfoItem &item)
{
    if (item.getError() == UploadFileInfoItem::PreCheckFailed ||
        item.getError() == UploadFileInfoItem::FileChanged)
        return FileSystemUploadTableModel::Retry;
    return item.isDone() ? FileSystemUploadTableModel::Complete
                         : FileSystemUploadTableModel::Delete;
}

FileSystemUploadTableModel *g_instance = nullptr;

} // namespace

FileSystemUploadTableModel *FileSystemUploadTableModel::getModelInstance()
{
    if (!g_instance)
        g_instance = new FileSystemUploadTableModel;
    return g_instance;
}

void FileSystemUploadTableModel::destroyModelInstance()
{
    // The pointer is cleared before the delete runs, so a later getModelInstance makes a new queue
    // instead of returning the old one.
    delete std::exchange(g_instance, nullptr);
}

FileSystemUploadTableModel::FileSystemUploadTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // Queued connections and QVariant can carry these types only once they are registered.
    qRegisterMetaType<const LS::UploadFileInfoItem *>();
    qRegisterMetaType<QSharedPointer<LS::FSUploadFileResponse>>();
    if (!connectUploader(FileSystemUploader::getInstance()))
        qCritical() << "FileSystemHttpHelper::uploadFileReply connect filesystem uploader signal "
                       "failed!";
}

bool FileSystemUploadTableModel::connectUploader(FileSystemUploader *uploader)
{
    // True when this uploader is followed already, false when there is none. The early return also
    // keeps a second call from connecting the signals twice, which would handle each report twice.
    if (!uploader || uploader == m_progressSource)
        return uploader;
    // Progress comes from the upload library's thread; the connection queues it.
    m_progressSource = uploader;
    connect(uploader, &FileSystemUploader::signal_fileUploadFailed, this,
            &FileSystemUploadTableModel::onUploadFailed);
    connect(uploader, &FileSystemUploader::signal_fileUploadChanged, this,
            &FileSystemUploadTableModel::onUploadChanged);
    const bool connected = connect(uploader, &FileSystemUploader::signal_fileUploadProgress, this,
                                   &FileSystemUploadTableModel::updateProgressByLocalPath);
    // The uploader is held weakly as it may be gone when this runs, and the comparison ignores one
    // that has been replaced since.
    connect(uploader, &FileSystemUploader::signal_waitingUploadsChanged, this,
            [this, source = QPointer<FileSystemUploader>(uploader)] {
                if (source && source == m_progressSource)
                    restoreWaiting(source);
            });
    // Not in the middle of whatever asked for the uploader.
    QMetaObject::invokeMethod(
        this,
        [this, source = QPointer<FileSystemUploader>(uploader)] {
            if (source && source == m_progressSource)
                restoreWaiting(source);
        },
        Qt::QueuedConnection);
    return connected;
}

void FileSystemUploadTableModel::takeUpWaitingUploads()
{
    connectUploader(FileSystemUploader::getInstance());
}

// Brings the rows in line with the uploader's list: followElsewhere first updates the rows that
// exist, then uploads without a row get one. Uploads of this client go through the pre-check
// again, while those sent elsewhere are just shown.
void FileSystemUploadTableModel::restoreWaiting(FileSystemUploader *uploader)
{
    const QList<FileSystemUploader::WaitingUpload> waiting = uploader->waitingUploads();
    followElsewhere(waiting);
    const auto rowless = [this](const FileSystemUploader::WaitingUpload &upload) {
        return !hasItem(upload.cloudPath);
    };
    // A reset makes views drop their selection and indexes, so it is spared when there is no row
    // to add.
    if (std::none_of(waiting.cbegin(), waiting.cend(), rowless))
        return;
    beginResetModel();
    for (const FileSystemUploader::WaitingUpload &upload : waiting) {
        // Asked again for each upload, since a row added earlier in this loop may have the same
        // cloud path.
        if (!rowless(upload))
            continue;
        auto *item = new UploadFileInfoItem(upload.localPath, upload.cloudPath, upload.size);
        item->setMd5(upload.md5);
        m_items.prepend(item);
        if (upload.elsewhere) {
            qInfo().noquote() << "upload of" << upload.cloudPath
                              << "is sent by another client, its row follows it:"
                              << upload.localPath;
            item->setSentElsewhere(true);
            // Such a row stays out of m_waiting and gets no pre-check, as this client has nothing
            // to send for it.
            item->setProgress(upload.percent);
            continue;
        }
        qInfo().noquote() << "upload of" << upload.cloudPath
                          << "left unfinished, its row is back:" << upload.localPath;
        // Listed before the check, because dropWaiting cancels the library's upload only for an
        // item found in m_waiting.
        m_waiting.append(item);
        if (item->checkFileError(QFileInfo(upload.localPath)))
            ensureNeedUpload(item);
        else
            dropWaiting(item);
    }
    endResetModel();
}

void FileSystemUploadTableModel::followElsewhere(
    const QList<FileSystemUploader::WaitingUpload> &waiting)
{
    bool moved = false;
    const QList<UploadFileInfoItem *> items = m_items;
    for (UploadFileInfoItem *item : items) {
        if (!item->isSentElsewhere())
            continue;
        // Both paths must match: another upload to the same cloud path from a different local file
        // is not this row's.
        const auto listed = std::find_if(
            waiting.cbegin(), waiting.cend(), [item](const FileSystemUploader::WaitingUpload &u) {
                return u.localPath == item->getLocalPath() && u.cloudPath == item->getCloudPath();
            });
        if (listed != waiting.cend() && listed->elsewhere) {
            // Compared before the new percentage is stored, or the change would go unnoticed. Only
            // the number is set here; ending the row is left to the pre-check that follows once
            // the upload is no longer sent elsewhere.
            moved = moved || item->getProgress() != listed->percent;
            item->setProgress(listed->percent);
            continue;
        }
        moved = true;
        // The other client let go of it unfinished, and it waits here now; or that one ended
        // it, and the pre-check tells whether the file is stored.
        qInfo().noquote() << "upload of" << item->getCloudPath() << "is no longer sent elsewhere"
                          << (listed != waiting.cend() ? "and is taken over" : "");
        item->setSentElsewhere(false);
        if (listed != waiting.cend())
            m_waiting.append(item);
        ensureNeedUpload(item);
    }
    if (moved)
        notifyRows(ColumnProgress, ColumnState);
}

void FileSystemUploadTableModel::dropWaiting(UploadFileInfoItem *item)
{
    // Membership decides whether to cancel. The library cancels by local path, so doing it for a
    // row that is not waiting could stop another row's upload of the same file. A true result from
    // cancelUploadFile means failure.
    if (!m_waiting.removeOne(item))
        return;
    FileSystemUploader *uploader = FileSystemUploader::getInstance();
    if (uploader && uploader->cancelUploadFile(item->getLocalPath()))
        qCritical().noquote() << "cancel upload failed :" << item->getLocalPath();
}

FileSystemUploadTableModel::~FileSystemUploadTableModel()
{
    qDeleteAll(m_items);
}

// Queues a file, or starts an existing row over. The cloud path identifies a row, so two local
// files bound for the same cloud path share one.
void FileSystemUploadTableModel::pushFront(const QString &uploadDir, const QString &localPath)
{
    // No separator is added: "/docs/" and "a.txt" give "/docs/a.txt", so uploadDir has to end with
    // a slash for the lookup to match.
    const QString cloudPath = uploadDir + QFileInfo(localPath).fileName();
    beginResetModel();
    const auto found = findItemByNetPath(cloudPath);
    if (found == m_items.end()) {
        addItemAndPrepareUpload(uploadDir, localPath);
    } else if ((*found)->isDone() || !(*found)->isValid()) {
        // A finished or failed file goes through the checks and the upload again; one on
        // its way is left alone.
        (*found)->restore(localPath);
        ensureNeedUpload(*found);
    }
    endResetModel();
}

// Changes m_items without telling the views; pushFront's reset covers that, and any other caller
// needs one of its own.
void FileSystemUploadTableModel::addItemAndPrepareUpload(const QString &uploadDir,
                                                         const QString &localPath)
{
    UploadFileInfoItem *item = UploadFileInfoItem::createFileInfoItem(uploadDir, localPath);
    if (!item)
        return;
    // Starting before the item is listed is fine: the hash comes back through the event loop,
    // after this function has returned.
    ensureNeedUpload(item);
    // A file that failed its checks is listed too, so that its row tells why.
    m_items.prepend(item);
}

// Gives end() when no row has that path. The iterator holds only until m_items changes.
QList<UploadFileInfoItem *>::iterator
FileSystemUploadTableModel::findItemByNetPath(const QString &cloudPath)
{
    return std::find_if(m_items.begin(), m_items.end(), [&cloudPath](const UploadFileInfoItem *i) {
        return i->getCloudPath() == cloudPath;
    });
}

bool FileSystemUploadTableModel::hasItem(const QString &cloudPath) const
{
    return std::any_of(m_items.cbegin(), m_items.cend(), [&cloudPath](const UploadFileInfoItem *i) {
        return i->getCloudPath() == cloudPath;
    });
}

// Starts the pre-check, whose second half is sendPreCheck. An item that is already invalid is left
// as it is, so a failed row has to be restored before it is passed in again.
void FileSystemUploadTableModel::ensureNeedUpload(UploadFileInfoItem *item)
{
    if (!item || !item->isValid())
        return;
    // Each pre-check answers for the item it was started for; an earlier one is dropped.
    dropPreCheck(item);
    // The answer is matched by this number and not by the item's address, since the item may be
    // deleted while the hash runs and a new one may get the same address.
    const quint64 id = ++m_lastPreCheck;
    // The request stays null while the file is hashed; sendPreCheck fills it in.
    m_preChecks.insert(item, PreCheck{id, nullptr});
    // Hashing a file of up to 100 MiB takes a while: never on the interface thread.
    const QString localPath = item->getLocalPath();
    // The task gets copies of the id and the path and leaves the item alone. The result is queued
    // back to the model's thread, where the rows and m_preChecks are used.
    QThreadPool::globalInstance()->start([this, id, localPath] {
        // Stamped on both sides of the hash: a file changed meanwhile has no hash.
        const UploadFileInfoItem::Stamp stamp = UploadFileInfoItem::stampOf(localPath);
        QString md5 = FileUtility::GetFileMd5(localPath);
        if (UploadFileInfoItem::stampOf(localPath) != stamp)
            md5.clear();
        QMetaObject::invokeMethod(
            this, [this, id, md5, stamp] { sendPreCheck(id, md5, stamp); }, Qt::QueuedConnection);
    });
}

void FileSystemUploadTableModel::sendPreCheck(quint64 id,
                                              const QString &md5,
                                              const UploadFileInfoItem::Stamp &stamp)
{
    const auto found = std::find_if(m_preChecks.begin(), m_preChecks.end(),
                                    [id](const PreCheck &check) { return check.id == id; });
    // The row went, or was asked about again, while its file was hashed.
    if (found == m_preChecks.end())
        return;
    UploadFileInfoItem *item = found.key();
    item->setStamp(stamp);
    // The service is asked about the file as it was picked, or not at all.
    UploadFileInfoItem::UploadFileErr problem = item->checkFileUnchanged();
    // A row put back from an earlier run stands for the bytes hashed then.
    const bool otherBytes = !item->getMd5().isEmpty() && md5 != item->getMd5();
    // An empty hash means the file could not be read or changed while it was read. A size that
    // differs counts as well: an item queued at 10 bytes whose file now has 12 ends as
    // FileChanged.
    if (problem == UploadFileInfoItem::NoError &&
        (md5.isEmpty() || stamp.size != item->getSize() || otherBytes))
        problem = UploadFileInfoItem::FileChanged;
    if (problem != UploadFileInfoItem::NoError) {
        // The iterator is dead after the erase; item is a copy of its key and stays usable.
        m_preChecks.erase(found);
        fail(item, problem);
        return;
    }
    const QString cloudPath = item->getCloudPath();
    const int slash = cloudPath.lastIndexOf(QLatin1Char('/'));
    FSUploadFileRequest request;
    // "/docs/a.txt" splits into "/docs" and "a.txt". "/a.txt" has its slash at 0 and "a.txt" has
    // none (-1); both give the directory "/" and the name "a.txt".
    request.upload_dir = slash <= 0 ? QStringLiteral("/") : cloudPath.left(slash);
    request.filename = cloudPath.mid(slash + 1);
    request.file_size = unsigned(item->getSize());
    request.md5 = md5;
    // startUpload refuses an item without a hash, so it has to be stored before the reply can lead
    // there.
    item->setMd5(md5);

    auto *helper = new FileSystemHttpHelper(this);
    found->request = helper;
    connect(helper, &FileSystemHttpHelper::uploadFileReply, this,
            [this, helper](QSharedPointer<FSUploadFileResponse> resp) {
                onUploadFileReply(helper, resp);
            });
    connect(helper, &FileSystemHttpHelper::uploadFileNetError, this,
            [this, helper] { onUploadFileNetError(helper); });
    // Sent last, once the entry knows its request and both answers are connected, so that no
    // answer arrives unmatched.
    helper->uploadFile(request);
}

UploadFileInfoItem *FileSystemUploadTableModel::takePreCheck(FileSystemHttpHelper *request)
{
    UploadFileInfoItem *item = nullptr;
    for (auto it = m_preChecks.begin(); it != m_preChecks.end(); ++it) {
        if (it->request == request) {
            item = it.key();
            m_preChecks.erase(it);
            break;
        }
    }
    // This runs inside a signal of the request itself, so it must not be deleted on the spot.
    request->deleteLater();
    return item;
}

void FileSystemUploadTableModel::dropPreCheck(UploadFileInfoItem *item)
{
    // With no entry, take returns an empty PreCheck. While the hash is still running there is no
    // request either, and removing the entry is enough: sendPreCheck then finds no such id and
    // stops.
    FileSystemHttpHelper *helper = m_preChecks.take(item).request;
    if (!helper)
        return;
    // The request lives on until the event loop deletes it; disconnected, it can no longer report
    // an answer for this item.
    disconnect(helper, nullptr, this, nullptr);
    helper->deleteLater();
}

// Decides what becomes of the row: code 0 means the service has the file, so the row is finished
// without sending; 35 means it was rejected; any other code starts the upload.
void FileSystemUploadTableModel::onUploadFileReply(FileSystemHttpHelper *request,
                                                   QSharedPointer<FSUploadFileResponse> resp)
{
    UploadFileInfoItem *item = takePreCheck(request);
    qInfo().noquote() << "FileSystemHttpHelper::uploadFileReply, path:" + resp->file_path +
                             " code: " + QString::number(resp->code) + ", msg: " + resp->msg;
    if (!item) {
        qCritical().noquote() << "FileSystemHttpHelper::uploadFileReply, upload item not found,"
                              << resp->file_path;
        return;
    }
    if (resp->code == 0) {
        qInfo().noquote() << "FileSystemHttpHelper::uploadFileReply, upload item already in server,"
                          << item->getCloudPath();
        // The upload kept from an earlier run is no longer needed, so it is cancelled before the
        // row is marked as finished.
        dropWaiting(item);
        setItemProgress(item, 100);
        return;
    }
    if (resp->code == 35) {
        qInfo().noquote() << "FileSystemHttpHelper::uploadFileReply, item rejected, "
                          << item->getCloudPath();
        dropWaiting(item);
        item->setRejected(35);
        notifyRows(ColumnState, ColumnButton);
        return;
    }
    qInfo().noquote() << "FileSystemHttpHelper::uploadFileReply, start upload item, "
                      << item->getCloudPath();
    handOver(item);
}

// Gives the item to the library, or holds it while another upload of the same local path runs. A
// held item comes back here through startHeld.
void FileSystemUploadTableModel::handOver(UploadFileInfoItem *item)
{
    const QString localPath = item->getLocalPath();
    if (inFlight(localPath)) {
        // Handed over now, it would share the running upload's record and headers.
        if (!m_held.contains(item))
            m_held.append(item);
        return;
    }
    if (!startUpload(item)) {
        // Nothing would ever move this row on: say why, or offer to try again.
        fail(item, UploadFileInfoItem::PreCheckFailed);
        return;
    }
    // The library's waiting upload is this hand-over's now.
    m_waiting.removeOne(item);
    // From here on, reports for this path reach this row, and remove knows that there is an upload
    // to cancel.
    m_inFlight.insert(localPath, item);
}

UploadFileInfoItem *FileSystemUploadTableModel::inFlight(const QString &localPath) const
{
    return m_inFlight.value(localPath);
}

// Takes the item out of the held rows and, if it is the one in flight, frees its path for the
// next. It may be called for a row that never got that far.
void FileSystemUploadTableModel::endFlight(UploadFileInfoItem *item)
{
    m_held.removeOne(item);
    const QString localPath = item->getLocalPath();
    // With row A in flight and row B held for the same file, ending B must leave A's entry in
    // place.
    if (inFlight(localPath) != item)
        return;
    m_inFlight.remove(localPath);
    // Queued behind any report the library sent for the upload that ended, so that
    // none of them reaches the next row.
    QMetaObject::invokeMethod(
        this, [this, localPath] { startHeld(localPath); }, Qt::QueuedConnection);
}

void FileSystemUploadTableModel::startHeld(const QString &localPath)
{
    // This call was queued, and another row may have taken the path since; that row's end will
    // call again.
    if (inFlight(localPath))
        return;
    const auto next = std::find_if(m_held.begin(), m_held.end(), [&localPath](auto *held) {
        return held->getLocalPath() == localPath;
    });
    if (next == m_held.end())
        return;
    UploadFileInfoItem *item = *next;
    // Taken out before handOver, which may append to m_held again. Items are held in order of
    // arrival, so the first match has waited longest. If it fails to start, fail queues another
    // startHeld and the next one gets its turn.
    m_held.erase(next);
    handOver(item);
}

void FileSystemUploadTableModel::onUploadFileNetError(FileSystemHttpHelper *request)
{
    if (UploadFileInfoItem *item = takePreCheck(request))
        fail(item, UploadFileInfoItem::PreCheckFailed);
}

// False covers several cases: no item or account, an item that failed a check, a missing hash, a
// file changed since it was hashed, no library, or a library that refuses. handOver turns them all
// into a failed row.
bool FileSystemUploadTableModel::startUpload(const UploadFileInfoItem *item)
{
    const UserConfig *user = UserConfig::Get();
    if (!item || !user)
        return false;
    if (!item->isValid()) {
        qInfo().noquote() << "start upload failed for invaild item :" << item->errMsg();
        return false;
    }
    // The library hashes nothing itself here: it is handed the file that was hashed, or none.
    if (item->getMd5().isEmpty() || item->checkFileUnchanged() != UploadFileInfoItem::NoError)
        return false;
    FileSystemUploader *uploader = FileSystemUploader::getInstance();
    // The library may have started only after the queue was made.
    getModelInstance()->connectUploader(uploader);
    if (uploader && uploader->uploadFile(std::to_string(user->GetUid()), item))
        return true;
    qInfo().noquote() << "uploadFile failed item netPath:" + item->getCloudPath() + ",localPath" +
                             item->getLocalPath();
    return false;
}

void FileSystemUploadTableModel::updateProgressByLocalPath(QString filePath, int ratio)
{
    if (ratio < 0 || filePath.isEmpty())
        return;
    // A report for a path with no row in flight is dropped, such as a late one for a row that was
    // removed.
    if (UploadFileInfoItem *item = inFlight(filePath))
        setItemProgress(item, ratio);
}

void FileSystemUploadTableModel::onUploadFailed(QString filePath)
{
    UploadFileInfoItem *item = inFlight(filePath);
    if (!item)
        return;
    // The library would go on trying in the background, unseen: stop it, so that the
    // row's retry is the one way on.
    FileSystemUploader *uploader = FileSystemUploader::getInstance();
    if (uploader && uploader->cancelUploadFile(filePath))
        qCritical().noquote() << "cancel upload failed :" << filePath;
    qInfo().noquote() << "upload failed item netPath:" + item->getCloudPath() + ",localPath" +
                             filePath;
    // PreCheckFailed stands for a failed upload too, because optionOf turns it into Retry. fail
    // replaces it when the file itself is the cause.
    fail(item, UploadFileInfoItem::PreCheckFailed);
}

void FileSystemUploadTableModel::onUploadChanged(QString filePath)
{
    // The library has dropped the upload already.
    if (UploadFileInfoItem *item = inFlight(filePath))
        fail(item, UploadFileInfoItem::FileChanged);
}

void FileSystemUploadTableModel::fail(UploadFileInfoItem *item,
                                      UploadFileInfoItem::UploadFileErr err)
{
    // A file that went or changed is the cause, whatever step noticed it first.
    const UploadFileInfoItem::UploadFileErr file = item->checkFileUnchanged();
    // A missing file overrides whatever was passed in; a changed one overrides PreCheckFailed
    // alone. A network error for a file deleted meanwhile thus ends as FileMissing, which offers
    // no retry.
    if (file == UploadFileInfoItem::FileMissing ||
        (file == UploadFileInfoItem::FileChanged && err == UploadFileInfoItem::PreCheckFailed))
        err = file;
    qInfo().noquote() << "upload of" << item->getCloudPath() << "failed:" << item->getLocalPath()
                      << int(err);
    item->setErrAndValid(err);
    dropWaiting(item);
    const QString localPath = item->getLocalPath();
    // Only the row in flight may free the path; a row that failed earlier must not end another
    // row's upload.
    if (inFlight(localPath) == item) {
        endFlight(item);
    } else {
        // Rows held behind this one would otherwise wait for an upload that never runs.
        QMetaObject::invokeMethod(
            this, [this, localPath] { startHeld(localPath); }, Qt::QueuedConnection);
    }
    notifyRows(ColumnState, ColumnButton);
}

void FileSystemUploadTableModel::setItemProgress(UploadFileInfoItem *item, int ratio)
{
    // The library may repeat a value. Stopping here keeps a second 100 from announcing the same
    // file as finished twice.
    if (!item || item->getProgress() == ratio)
        return;
    item->setProgress(ratio);
    if (ratio == 100) {
        // Set before checkIfAllFinished, which counts this row as well. The item is not used after
        // oneTaskFinished is emitted, since a receiver may remove rows.
        item->setDone(true);
        endFlight(item);
        emit oneTaskFinished(item);
        if (checkIfAllFinished())
            emit allTaskFinished();
    }
    notifyRows(ColumnProgress, ColumnButton);
}

// Cancels first and removes after: when the library refuses to cancel, the row stays, so a running
// upload keeps its row.
void FileSystemUploadTableModel::remove(int row)
{
    if (row < 0 || row >= m_items.size())
        return;
    UploadFileInfoItem *item = m_items.at(row);
    // Both values are needed after the item is deleted, so they are copied here.
    const bool valid = item->isValid();
    const QString cloudPath = item->getCloudPath();
    // Only the row in flight has an upload in the library; cancelling by path for any
    // other row would stop that one. A row sent elsewhere has one too, which the library
    // follows until this client lets go of it: the other client goes on sending.
    if (valid && (inFlight(item->getLocalPath()) == item || item->isSentElsewhere())) {
        // Without the upload library nothing can be on its way.
        FileSystemUploader *uploader = FileSystemUploader::getInstance();
        if (uploader && uploader->cancelUploadFile(item->getLocalPath())) {
            qCritical().noquote() << "cancel upload failed :" << item->getLocalPath();
            return;
        }
    }
    beginResetModel();
    // Every list that may hold the pointer lets go of it before the delete. endFlight also gets
    // the next row held for this path started.
    dropPreCheck(item);
    dropWaiting(item);
    endFlight(item);
    m_items.removeAt(row);
    delete item;
    endResetModel();
    // Announced for failed rows alone; removing a row that was still valid emits nothing about it.
    if (!valid)
        emit oneTaskRemoved(cloudPath);
    // Removing the one failed row can leave just finished ones. An empty queue counts as finished
    // too, so removing the last row emits this.
    if (checkIfAllFinished())
        emit allTaskFinished();
}

// Unlike remove, a cancel that fails is logged and the row goes anyway, and neither oneTaskRemoved
// nor allTaskFinished is emitted.
void FileSystemUploadTableModel::cancelAll()
{
    // Paths the library is busy with: those in flight and those followed elsewhere. Waiting
    // uploads are cancelled by dropWaiting below.
    QStringList followed = m_inFlight.keys();
    for (const UploadFileInfoItem *item : qAsConst(m_items)) {
        if (item->isSentElsewhere())
            followed << item->getLocalPath();
    }
    FileSystemUploader *uploader = followed.isEmpty() ? nullptr : FileSystemUploader::getInstance();
    for (const QString &localPath : qAsConst(followed)) {
        if (uploader && uploader->cancelUploadFile(localPath))
            qCritical().noquote() << "cancel upload failed :" << localPath;
    }
    beginResetModel();
    for (UploadFileInfoItem *item : qAsConst(m_items)) {
        dropPreCheck(item);
        dropWaiting(item);
    }
    // Cleared directly and not through endFlight, which would start held rows. A startHeld already
    // queued finds m_held empty and does nothing.
    m_inFlight.clear();
    m_held.clear();
    qDeleteAll(m_items);
    m_items.clear();
    endResetModel();
}

void FileSystemUploadTableModel::retry(int row)
{
    if (row < 0 || row >= m_items.size())
        return;
    UploadFileInfoItem *item = m_items.at(row);
    // The row starts over, so its old place among the held rows and any upload waiting in the
    // library are given up before the new pre-check.
    m_held.removeOne(item);
    dropWaiting(item);
    item->restore(item->getLocalPath());
    ensureNeedUpload(item);
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

// A failed row keeps this false until it is removed or retried with success; with no rows it is
// true.
bool FileSystemUploadTableModel::checkIfAllFinished() const
{
    return std::all_of(m_items.cbegin(), m_items.cend(),
                       [](const UploadFileInfoItem *i) { return i->isValid() && i->isDone(); });
}

QString FileSystemUploadTableModel::getRatioMsg(const UploadFileInfoItem *item) const
{
    if (!item)
        return QString();
    const int progress = item->getProgress();
    if (progress < 1)
        return Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_WAIT_UPLOAD"));
    if (progress > 100)
        return QString();
    // "12.5MB" at 40 percent reads 5.0/12.5MB.
    const QString total = FileItem::transFileSizeUnit(item->getSize(), FileItem::FILE_TYPE_OTHER);
    static const QRegularExpression number(QStringLiteral("\\d+\\.\\d+"));
    // A size without a decimal point, such as "512B", has no match and is shown whole, without the
    // part already sent.
    const QRegularExpressionMatch match = number.match(total);
    if (!match.hasMatch())
        return total;
    const float uploaded = float(match.captured().toDouble() * progress * 0.01);
    return QString::asprintf("%.1f", double(uploaded)) + QLatin1Char('/') + match.captured() +
           total.mid(match.capturedEnd());
}

const UploadFileInfoItem *FileSystemUploadTableModel::item(int row) const
{
    return row >= 0 && row < m_items.size() ? m_items.at(row) : nullptr;
}

// Covers all rows, as callers know the item but not its row: with 4 rows, 0 to 3 are reported.
// With none there is no valid index to report.
void FileSystemUploadTableModel::notifyRows(int firstColumn, int lastColumn)
{
    if (!m_items.isEmpty())
        emit dataChanged(index(0, firstColumn), index(m_items.size() - 1, lastColumn));
}

QModelIndex FileSystemUploadTableModel::index(int row, int column, const QModelIndex &) const
{
    if (row < 0 || row >= m_items.size() || column < 0 || column >= ColumnCount)
        return QModelIndex();
    // The item travels along as the internal pointer, but data goes by the row number and does not
    // read it.
    return createIndex(row, column, m_items.at(row));
}

int FileSystemUploadTableModel::rowCount(const QModelIndex &) const
{
    return m_items.size();
}

int FileSystemUploadTableModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant FileSystemUploadTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= m_items.size())
        return QVariant();
    const UploadFileInfoItem *item = m_items.at(index.row());
    // Answered for any column, before the switch. The delegate asks for it both when painting and
    // on a press.
    if (role == OptionRole)
        return optionOf(*item);
    switch (index.column()) {
    case ColumnName:
        return role == Qt::DisplayRole ? QVariant(elidedName(item->getLocalPath())) : QVariant();
    case ColumnProgress:
        return role == ProgressRole ? QVariant(item->getProgress()) : QVariant();
    case ColumnRatio:
        return role == Qt::DisplayRole ? QVariant(item->getRatio()) : QVariant();
    case ColumnState:
        // Comes before errors and progress, so a row sent elsewhere shows this text whatever its
        // percentage.
        if (role == Qt::DisplayRole && item->isSentElsewhere())
            return Locale::GetInstance()->GetStringFromID(
                QStringLiteral("IDS_UPLOADING_ELSEWHERE"));
        if (role == Qt::DisplayRole)
            return item->getError() != UploadFileInfoItem::NoError ? item->errMsg()
                                                                   : getRatioMsg(item);
        if (role == Qt::ForegroundRole && !item->isValid())
            return kFailedText;
        return QVariant();
    case ColumnButton:
        // DoneRole and ProgressRole have the same value; the column decides which of the two is
        // meant.
        return role == DoneRole ? QVariant(item->isDone()) : QVariant();
    default:
        return QVariant();
    }
}

} // namespace LS
