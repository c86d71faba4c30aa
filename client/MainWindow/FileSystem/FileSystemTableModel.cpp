/*
 * Holds the listing of one cloud folder and serves it to the table as rows. A change of folder
 * goes through requestListing to the HTTP helper, and the rows are replaced when slotCdReply gets
 * the answer. m_allItems owns the records, while m_shownItems holds the same pointers for the rows
 * that pass the name filter; row numbers refer to the latter. Both lists must therefore change
 * together and inside a model reset. Status news from the notifier is matched to records by path
 * and updates them in place.
 */
#include "FileSystemTableModel.h"

#include "FileItem.h"
#include "Http/FileSystem/FileSystemHttpHelper.h"
#include "Http/Global/HttpErrorHandler.h"
#include "MainWindow/FileSystem/Notifier/FileSystemNotifier.h"

#include "Base/LocaleText.h"

#include <QBrush>
#include <QColor>
#include <QDebug>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <algorithm>

namespace LS {
namespace {

// Part of the shown name, so it has to be counted both when the name is elided and when ElidedRole
// measures it.
const QString kNamePrefix = QStringLiteral("     ");
const QColor kHighlight(238, 244, 252);
const QColor kDisabledText(198, 202, 207);
const QColor kNameText(46, 61, 75);
const QColor kDetailText(127, 137, 154);
const QColor kFailedText(255, 79, 79);
const QColor kBusyText(26, 165, 255);

// DisplayRole and ElidedRole both measure with these metrics; with different ones, a name could be
// cut while ElidedRole says it fits.
QFontMetrics nameMetrics()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(12);
    return QFontMetrics(font);
}

QString iconPath(const FileItem &item)
{
    switch (item.getFileType()) {
    case FileItem::FILE_TYPE_FOLDER:
        return item.isPublic() ? QStringLiteral(":/Image/Content/Filesystem/icon_shared.png")
                               : QStringLiteral(":/Image/Content/Filesystem/icon_cloud_folder.png");
    case FileItem::FILE_TYPE_DOC:
        return QStringLiteral(":/Image/Content/Filesystem/icon_cloud_word.png");
    case FileItem::FILE_TYPE_PDF:
        return QStringLiteral(":/Image/Content/Filesystem/icon_cloud_pdf.png");
    case FileItem::FILE_TYPE_PPT:
        return QStringLiteral(":/Image/Content/Filesystem/icon_cloud_ppt.png");
    case FileItem::FILE_TYPE_VIDEO:
        return QStringLiteral(":/Image/Content/Filesystem/icon_cloud_video.png");
    case FileItem::FILE_TYPE_AUDIO:
        return QStringLiteral(":/Image/Content/Filesystem/icon_cloud_audio.png");
    case FileItem::FILE_TYPE_IMAGE:
        return QStringLiteral(":/Image/Content/Filesystem/icon_cloud_photo.png");
    case FileItem::FILE_TYPE_HTML:
        return QStringLiteral(":/Image/Content/Filesystem/icon_cloud_html.png");
    default:
        return QStringLiteral(":/Image/Content/Filesystem/icon_cloud_unkown_file.png");
    }
}

QIcon kindIcon(const FileItem &item)
{
    return QIcon(
        QPixmap(iconPath(item)).scaled(22, 22, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// The first match wins. A file of a type that is not courseware is grey in all columns, even while
// it is busy or failed. Failed comes before busy, so transcoding status 3 with upload status 1
// gives the failed colour. An empty QVariant leaves the colour to the view.
QVariant foreground(const FileItem &item, int column)
{
    if (!item.isFolder() && !item.isCoursewareType())
        return kDisabledText;
    switch (column) {
    case FileSystemTableModel::ColumnName:
        return kNameText;
    case FileSystemTableModel::ColumnSize:
    case FileSystemTableModel::ColumnCreateTime:
        return kDetailText;
    case FileSystemTableModel::ColumnStatus:
        if (item.getTransStatus() == 3)
            return kFailedText;
        if (item.getTransStatus() == 1 || item.getUploadStatus() == 1)
            return kBusyText;
        return QVariant();
    default:
        return QVariant();
    }
}

} // namespace

FileSystemTableModel::FileSystemTableModel(QObject *parent)
    : QAbstractTableModel(parent), m_notifier(new FileSystemNotifier(this))
{
    // The reply type must be known to the meta-type system before a queued signal can carry it.
    qRegisterMetaType<QSharedPointer<LS::FSCDResponse>>();
    makeClient();
    connect(m_notifier, &FileSystemNotifier::fileStatusUpdated, this,
            &FileSystemTableModel::slotFileStatusUpdated);
}

// Used by the constructor and by closeFolder. It overwrites m_http without freeing the former
// client, so the caller has to dispose of that first.
void FileSystemTableModel::makeClient()
{
    m_http = new FileSystemHttpHelper(this);
    connect(m_http, &FileSystemHttpHelper::cdReply, this, &FileSystemTableModel::slotCdReply);
    connect(m_http, &FileSystemHttpHelper::cdNetError, this, &FileSystemTableModel::slotCDNetError);
}

FileSystemTableModel::~FileSystemTableModel()
{
    clear();
}

// Deletes the records through m_allItems alone, since m_shownItems holds the same pointers and a
// second pass would free them twice. Outside the destructor it must run between beginResetModel
// and endResetModel, because the views' indexes carry these pointers.
void FileSystemTableModel::clear()
{
    qDeleteAll(m_allItems);
    m_allItems.clear();
    m_shownItems.clear();
}

void FileSystemTableModel::closeFolder()
{
    // A listing still on its way goes with its client.
    disconnect(m_http, nullptr, this, nullptr);
    // Deletion waits for the event loop, so closing the folder from within one of the client's own
    // signals does not destroy the sender during its call.
    m_http->deleteLater();
    makeClient();
    beginResetModel();
    clear();
    m_currentPath.clear();
    m_currentPublic = false;
    m_filter.clear();
    m_hoverRow = -1;
    m_notifier->setCurrentNotifiedPath(QString());
    endResetModel();
}

// True means that a request was sent, not that the folder was opened. The old rows stay until the
// answer arrives.
bool FileSystemTableModel::reset(const QString &path, bool isPublic)
{
    if (path.isEmpty())
        return false;
    requestListing(path, isPublic);
    return true;
}

bool FileSystemTableModel::enterPath(const QString &path, bool isPublic)
{
    // The root is never the public area.
    return reset(path, path == QLatin1String("/") ? false : isPublic);
}

// Enters the folder at a shown row. Files, folders without a path and rows out of range give false
// and send nothing.
bool FileSystemTableModel::enterPath(const QModelIndex &index)
{
    if (index.row() < 0 || index.row() >= rowCount())
        return false;
    const FileItem *item = m_shownItems.at(index.row());
    if (!item->isFolder() || item->getPath().isEmpty())
        return false;
    requestListing(item->getPath(), item->isPublic());
    return true;
}

// The one place where listings are requested. beginCdDir goes out before the request, so listeners
// hear of the start before pathChanged or netError can follow.
void FileSystemTableModel::requestListing(const QString &path, bool isPublic)
{
    emit beginCdDir();
    m_http->cd_pc(path, isPublic);
}

// The pointer stays the model's and is valid until the records are next cleared, so callers should
// not keep it across a listing.
FileItem *FileSystemTableModel::getFile(int row)
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    return m_shownItems.at(row);
}

// Matches by path, so the item passed in may be a different object from the model's own record.
// The model's record is overwritten in place and keeps its address, which leaves m_shownItems
// valid.
void FileSystemTableModel::updateItem(FileItem *item)
{
    if (!item)
        return;
    beginResetModel();
    const auto found = std::find_if(m_allItems.begin(), m_allItems.end(), [item](FileItem *own) {
        return own->getPath() == item->getPath();
    });
    if (found != m_allItems.end())
        (*found)->clone(item);
    endResetModel();
}

// The order of FileItem::operator<, with each record's time taken once rather than at
// every comparison: a folder of thousands of files sorts in a blink.
void FileSystemTableModel::sortByTime()
{
    struct Key
    {
        int group; // public folders, other folders, files
        bool undated;
        qint64 when;
        FileItem *item;
    };
    QVector<Key> keys;
    keys.reserve(m_shownItems.size());
    for (FileItem *item : qAsConst(m_shownItems)) {
        const qint64 minute = item->createMinute();
        const int group = item->isFolder() ? (item->isPublic() ? 0 : 1) : 2;
        const bool undated = minute == FileItem::kNoTime;
        // Undated records share the time 0, so among themselves they fall through to the
        // comparison by name.
        keys.append({group, undated, undated ? 0 : minute, item});
    }
    // Groups come first, then dated before undated, then newest first, then the name. Files at
    // minutes 50 and 40 and one undated file sort as 50, 40, undated, while a folder precedes them
    // whatever its time.
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.undated != b.undated)
            return b.undated;
        if (a.when != b.when)
            return a.when > b.when;
        return a.item->sortByName(*b.item);
    });
    // Puts the same pointers back in a new order. m_allItems keeps its own order, and applyFilter
    // rebuilds the shown rows from that.
    for (int i = 0; i < keys.size(); ++i)
        m_shownItems[i] = keys.at(i).item;
}

// filterChanged follows the end of the reset, so its receivers already see the filtered rows.
void FileSystemTableModel::setFilter(const QString &text)
{
    m_filter = text;
    beginResetModel();
    applyFilter();
    endResetModel();
    emit filterChanged(text);
}

QString FileSystemTableModel::currentFilter() const
{
    return m_filter;
}

// Rebuilds m_shownItems from m_allItems, so it must run inside a model reset. The filter is a
// plain, case-sensitive part of the name: "Rep" finds "Report.pdf" but not "report.pdf". Hidden
// records keep their ticks.
void FileSystemTableModel::applyFilter()
{
    m_shownItems.clear();
    if (m_filter.isEmpty()) {
        m_shownItems = m_allItems;
        return;
    }
    for (FileItem *item : qAsConst(m_allItems)) {
        if (item->getName().contains(m_filter, Qt::CaseSensitive))
            m_shownItems.append(item);
    }
}

void FileSystemTableModel::setElidedTextWidth(int width)
{
    m_elideWidth = width;
}

bool FileSystemTableModel::isCurrentDirPublic() const
{
    return m_currentPublic;
}

// Counts the shown rows that may be ticked, by the same rule onCheckAllStateChanged uses to skip
// public ones.
int FileSystemTableModel::operableItemCount() const
{
    return int(std::count_if(m_shownItems.cbegin(), m_shownItems.cend(),
                             [](const FileItem *item) { return !item->isPublic(); }));
}

// A ticked file that the filter hides is not counted here, but counts again once it is shown.
int FileSystemTableModel::getSelectedItemCount()
{
    return int(std::count_if(m_shownItems.cbegin(), m_shownItems.cend(),
                             [](const FileItem *item) { return item->isChecked(); }));
}

// Appends to out without emptying it first. The pointers stay the model's and end with the next
// listing.
void FileSystemTableModel::getSelectedItems(QVector<const FileItem *> &out)
{
    for (const FileItem *item : qAsConst(m_shownItems)) {
        if (item->isChecked())
            out.append(item);
    }
}

// One change for the whole range: every table on the model recounts its ticks at each
// change, which per row would make ticking a large folder quadratic.
void FileSystemTableModel::onCheckAllStateChanged(int state)
{
    // Qt::Unchecked is 0, so a partially checked box counts as checked.
    const bool checked = state != 0;
    int first = -1;
    int last = -1;
    for (int row = 0; row < m_shownItems.size(); ++row) {
        FileItem *item = m_shownItems.at(row);
        // Rows that already have the wanted state do not widen the range, so a call that changes
        // nothing sends no signal.
        if (item->isPublic() || item->isChecked() == checked)
            continue;
        item->setChecked(checked);
        if (first < 0)
            first = row;
        last = row;
    }
    // The range may span untouched rows: with row 0 public, row 2 already ticked and rows 1 and 3
    // newly ticked, it runs from 1 to 3.
    if (first >= 0)
        emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
}

// The item's pointer travels in the index as internal data. The column is not tested here; itemAt
// does that before data is read.
QModelIndex FileSystemTableModel::index(int row, int column, const QModelIndex &) const
{
    if (row < 0 || row >= rowCount())
        return QModelIndex();
    return createIndex(row, column, m_shownItems.at(row));
}

QModelIndex FileSystemTableModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int FileSystemTableModel::rowCount(const QModelIndex &) const
{
    return m_shownItems.size();
}

int FileSystemTableModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

// The gate for data and setData. It finds the record by row instead of trusting the index's
// internal pointer, so an index kept over a reset cannot lead to a deleted record. Invalid
// indexes, those of another model and those out of range give null.
FileItem *FileSystemTableModel::itemAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.row() >= rowCount() ||
        index.column() < 0 || index.column() >= ColumnCount)
        return nullptr;
    return m_shownItems.at(index.row());
}

QVariant FileSystemTableModel::data(const QModelIndex &index, int role) const
{
    const FileItem *item = itemAt(index);
    if (!item)
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case ColumnName:
            // Cutting in the middle keeps both the start of the name and its extension in view.
            return nameMetrics().elidedText(kNamePrefix + item->getName(), Qt::ElideMiddle,
                                            m_elideWidth);
        case ColumnStatus:
            return item->getFileStatusString();
        case ColumnSize:
            return item->getSizeText();
        case ColumnCreateTime:
            return item->getTimeText();
        default:
            return QVariant();
        }
    case Qt::DecorationRole:
        return column == ColumnName ? QVariant(kindIcon(*item)) : QVariant();
    case Qt::BackgroundRole:
        // Hovered and ticked rows share one background, which covers the whole row because the
        // column plays no part.
        if (index.row() == m_hoverRow || item->isChecked())
            return QBrush(kHighlight);
        return QVariant();
    case Qt::ForegroundRole:
        return foreground(*item, column);
    // The answer depends on the column: the tick in ColumnCheck, but whether the item is a folder
    // in ColumnName. Ticks must therefore be read from ColumnCheck.
    case CheckedRole:
        if (column == ColumnCheck)
            return item->isChecked();
        if (column == ColumnName)
            return item->isFolder();
        return QVariant();
    case ElidedRole:
        if (column != ColumnName)
            return QVariant();
        return nameMetrics().horizontalAdvance(kNamePrefix + item->getName()) > m_elideWidth;
    case TransStatusRole:
        return uint(item->getTransStatus());
    case UploadStatusRole:
        return uint(item->getUploadStatus());
    case TransResultCodeRole:
        return item->transResultCode();
    case PublicRole:
        return item->isPublic();
    case IconRole:
        return kindIcon(*item);
    case NameRole:
        return item->getName();
    // The drag delegate asks for this to tell whether the row under the pointer can take the
    // dragged file.
    case PrivateFolderRole:
        return item->isFolder() && !item->isPublic();
    default:
        return QVariant();
    }
}

// True means that the index has a record, not that something changed. A status written to a column
// other than ColumnStatus, a tick that is already set and an unknown role all return true without
// a signal.
bool FileSystemTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    FileItem *item = itemAt(index);
    if (!item)
        return false;
    switch (role) {
    case UploadStatusRole:
        if (index.column() != ColumnStatus)
            return true;
        item->setUploadStatus(value.toInt());
        break;
    case TransStatusRole:
        if (index.column() != ColumnStatus)
            return true;
        item->setTransStatus(value.toInt());
        break;
    case CheckedRole:
        if (item->isChecked() == value.toBool())
            return true;
        item->setChecked(value.toBool());
        break;
    default:
        return true;
    }
    // Reports the whole row, since a tick alters the background of all its cells and a status
    // alters the mark as well as the text.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    return true;
}

QVariant FileSystemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColumnName:
        return text("IDS_FILE_NAME");
    case ColumnSize:
        return text("IDS_SIZE");
    case ColumnCreateTime:
        return text("IDS_CREATE_TIME");
    // Columns without a title get an empty string; the base class would show the section's number
    // instead.
    default:
        return QString();
    }
}

void FileSystemTableModel::slotCdReply(QSharedPointer<FSCDResponse> resp)
{
    if (!resp)
        return;
    // An error from the service leaves the present rows and folder as they are, unlike a network
    // error, which empties the table.
    if (resp->code != 0) {
        emit netError();
        HttpErrorHandler::handleError(resp->code, nullptr, QString());
        return;
    }
    beginResetModel();
    clear();
    // Without a path in the reply the rows are still replaced, but the current folder and the
    // notifier's path stay as they were.
    if (!resp->cd_dir.isEmpty()) {
        m_currentPath = resp->cd_dir;
        m_currentPublic = resp->is_public;
        m_notifier->setCurrentNotifiedPath(resp->cd_dir);
    }
    // Folders are added before files, and the shown rows take over that order.
    for (const FSDirResponse &dir : qAsConst(resp->dirs))
        m_allItems.append(FileItem::createFileItem(dir));
    for (const FSFileResponse &file : qAsConst(resp->files))
        m_allItems.append(FileItem::createFileItem(file));
    // A new folder shows every entry; the table clears the filter when it enters one.
    m_shownItems = m_allItems;
    endResetModel();
    // Sent after the reset has ended, so receivers can already read the new rows.
    emit pathChanged(m_currentPath, resp->is_public);
}

// Removes the rows but keeps the current path and the filter.
void FileSystemTableModel::slotCDNetError(int, QString)
{
    beginResetModel();
    clear();
    endResetModel();
    emit netError();
}

void FileSystemTableModel::slotFileStatusUpdated(FileStatusInfo info)
{
    // A failed transcoding passes every notifier, so its folder is checked here.
    if (info.trans_status == 3 && FileSystemNotifier::folderOf(info.filepath) != m_currentPath)
        return;
    // Searches all records, not just the shown ones, so a file hidden by the filter has its new
    // status when it comes back.
    const auto found =
        std::find_if(m_allItems.begin(), m_allItems.end(),
                     [&info](const FileItem *item) { return item->getPath() == info.filepath; });
    if (found == m_allItems.end())
        return;
    (*found)->setTransStatus(info.trans_status);
    (*found)->setUploadStatus(info.upload_status);
    (*found)->setTransResultCode(info.trans_result_code);
    // With no rows shown, the last row would be -1 and the indexes invalid, so nothing is
    // reported.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    qInfo() << "update file status suc!";
}

} // namespace LS
