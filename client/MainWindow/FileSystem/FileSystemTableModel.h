#pragma once

#include "MainWindow/FileSystem/Notifier/FileStatusInfo.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVector>

namespace LS {

class FileItem;
class FileSystemHttpHelper;
class FileSystemNotifier;
struct FSCDResponse;

// One cloud-drive folder as a seven-column table: asks the service for the folder's
// listing, keeps the user's ticks and the name filter, and follows the files'
// transcoding through the drive's push notices.
class FileSystemTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        ColumnCheck = 0,
        ColumnName = 1,
        ColumnStatus = 2,
        ColumnStatusMark = 3,
        ColumnSize = 4,
        ColumnCreateTime = 5,
        ColumnOperation = 6,
        ColumnCount = 7,
    };
    enum Role {
        CheckedRole = Qt::UserRole, // column 0; column 1: is a folder
        ElidedRole = Qt::UserRole + 1,
        TransStatusRole = Qt::UserRole + 2,
        UploadStatusRole = Qt::UserRole + 3,
        TransResultCodeRole = Qt::UserRole + 4,
        PublicRole = Qt::UserRole + 5,
        IconRole = 456,
        NameRole = 457,
        PrivateFolderRole = 458,
    };

    explicit FileSystemTableModel(QObject *parent = nullptr);
    ~FileSystemTableModel() override;

    // Deletes every record; callers open the model reset around it.
    void clear();
    // Forgets the folder with its rows and filter, and the listings still on their way:
    // the next account must see nothing of it.
    void closeFolder();

    // Ask for a folder's listing; false, with nothing sent, for an empty path or a
    // row that is not a folder.
    bool reset(const QString &path, bool isPublic);
    bool enterPath(const QString &path, bool isPublic);
    bool enterPath(const QModelIndex &index);

    FileItem *getFile(int row);
    // The listed record of the item's path takes over the item's service fields.
    void updateItem(FileItem *item);
    // Puts the rows in listing order; the table calls it after every reset.
    void sortByTime();

    void setFilter(const QString &text);
    QString currentFilter() const;
    void setElidedTextWidth(int width);
    bool isCurrentDirPublic() const;
    QString currentPath() const { return m_currentPath; }

    int operableItemCount() const;
    int getSelectedItemCount();
    void getSelectedItems(QVector<const FileItem *> &out);
    void onCheckAllStateChanged(int state);

    // The row under the mouse, set by the table as the mouse moves; -1 for none.
    void setHoverRow(int row) { m_hoverRow = row; }
    int hoverRow() const { return m_hoverRow; }

    QModelIndex
    index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant
    headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void pathChanged(QString curPath, bool bPublic);
    void netError();
    void beginCdDir();
    void filterChanged(QString text);

private slots:
    void slotCdReply(QSharedPointer<LS::FSCDResponse> resp);
    void slotFileStatusUpdated(LS::FileStatusInfo info);
    void slotCDNetError(int code, QString msg);

private:
    void makeClient();
    FileItem *itemAt(const QModelIndex &index) const;
    void applyFilter();
    void requestListing(const QString &path, bool isPublic);

    QString m_currentPath;
    bool m_currentPublic = false;
    QList<FileItem *> m_allItems;
    QList<FileItem *> m_shownItems;
    QString m_filter;
    int m_hoverRow = -1;
    int m_elideWidth = 230;
    FileSystemHttpHelper *m_http = nullptr;
    FileSystemNotifier *m_notifier = nullptr;
};

} // namespace LS
