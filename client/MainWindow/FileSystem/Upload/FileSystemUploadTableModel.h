#pragma once

#include "UploadFileInfoItem.h"

#include "Common/FileSystemUploader.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

namespace LS {

class FileSystemHttpHelper;
struct FSUploadFileResponse;

// The one upload queue of the client, newest first: checks each file, asks the service
// whether it is wanted, hands it to the uploader and follows its progress.
class FileSystemUploadTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Option { Complete = 0, Delete = 1, Retry = 2 };
    enum Role { ProgressRole = Qt::UserRole, DoneRole = Qt::UserRole, OptionRole = 257 };
    enum Column {
        ColumnMargin = 0,
        ColumnName = 1,
        ColumnProgress = 2,
        ColumnRatio = 3,
        ColumnState = 4,
        ColumnButton = 5,
        ColumnCount = 6,
    };

    // Made on first use. It lives until destroyModelInstance, which the program calls while
    // the application object still exists: views that still show it let go of it then.
    static FileSystemUploadTableModel *getModelInstance();
    static void destroyModelInstance();
    ~FileSystemUploadTableModel() override;

    void pushFront(const QString &uploadDir, const QString &localPath);
    void addItemAndPrepareUpload(const QString &uploadDir, const QString &localPath);
    QList<UploadFileInfoItem *>::iterator findItemByNetPath(const QString &cloudPath);
    bool hasItem(const QString &cloudPath) const;
    void ensureNeedUpload(UploadFileInfoItem *item);

    // Follows the uploader of the account logged in, and puts back the rows of the uploads an
    // earlier run left unfinished: each goes through its pre-check again and then goes on
    // where it stopped, or ends with the row saying why. Uploads that another client of the
    // account sends show too, following it; once it lets go of one unfinished this client takes
    // it over, and once it ends one the pre-check tells whether the file is stored.
    void takeUpWaitingUploads();

    void remove(int row);
    // Stops every upload of the queue and removes every row: the queue is the logged-in
    // account's.
    void cancelAll();
    void retry(int row);
    bool checkIfAllFinished() const;
    void setItemProgress(UploadFileInfoItem *item, int ratio);
    // Hands a valid item to the uploader; false when it was not taken.
    static bool startUpload(const UploadFileInfoItem *item);
    QString getRatioMsg(const UploadFileInfoItem *item) const;

    const UploadFileInfoItem *item(int row) const;

    QModelIndex
    index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    void allTaskFinished();
    void oneTaskFinished(const LS::UploadFileInfoItem *item);
    void oneTaskRemoved(QString fileNetPath);

protected slots:
    void updateProgressByLocalPath(QString filePath, int ratio);
    // The uploader gave up on a file for now: the row offers to try again.
    void onUploadFailed(QString filePath);
    // The file changed while it was sent; the uploader dropped it.
    void onUploadChanged(QString filePath);
    // A pre-check answer, for the item that request was sent for.
    void onUploadFileReply(LS::FileSystemHttpHelper *request,
                           QSharedPointer<LS::FSUploadFileResponse> resp);
    void onUploadFileNetError(LS::FileSystemHttpHelper *request);

private:
    explicit FileSystemUploadTableModel(QObject *parent = nullptr);

    // A pre-check: first the file's hash, then the request, sent once the hash is in.
    struct PreCheck
    {
        quint64 id = 0;
        FileSystemHttpHelper *request = nullptr;
    };
    // md5 is empty when the file could not be hashed as it was.
    void sendPreCheck(quint64 id, const QString &md5, const UploadFileInfoItem::Stamp &stamp);
    // Ends the row with that error, or with the file's own state when the file went or
    // changed; an upload of it in flight ends too.
    void fail(UploadFileInfoItem *item, UploadFileInfoItem::UploadFileErr err);
    // The queued item whose pre-check this request is; null when it went or was asked
    // again meanwhile. The request is released either way.
    UploadFileInfoItem *takePreCheck(FileSystemHttpHelper *request);
    void dropPreCheck(UploadFileInfoItem *item);
    // Follows the progress of that uploader, once, and takes up its waiting uploads; false when
    // there is none.
    bool connectUploader(FileSystemUploader *uploader);
    void restoreWaiting(FileSystemUploader *uploader);
    // The rows of uploads sent elsewhere, after what the uploader now lists.
    void followElsewhere(const QList<FileSystemUploader::WaitingUpload> &waiting);
    // An item put back from an earlier run whose upload waits in the library: it goes with
    // the item, unless the item is handed over.
    void dropWaiting(UploadFileInfoItem *item);
    void notifyRows(int firstColumn, int lastColumn);

    // The library knows an upload by its local path only: one item per path is handed
    // over at a time, the others wait for it to end.
    void handOver(UploadFileInfoItem *item);
    void endFlight(UploadFileInfoItem *item);
    void startHeld(const QString &localPath);
    UploadFileInfoItem *inFlight(const QString &localPath) const;

    QList<UploadFileInfoItem *> m_items;
    QHash<UploadFileInfoItem *, PreCheck> m_preChecks;
    quint64 m_lastPreCheck = 0;
    QHash<QString, UploadFileInfoItem *> m_inFlight;
    QList<UploadFileInfoItem *> m_held;
    QList<UploadFileInfoItem *> m_waiting;
    QPointer<FileSystemUploader> m_progressSource;
};

} // namespace LS

Q_DECLARE_METATYPE(const LS::UploadFileInfoItem *)
