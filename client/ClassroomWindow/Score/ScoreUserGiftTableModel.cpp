/*
 * Presents the students in the room as a flat table over items it doesn't own. Items come in
 * through setModelData or appendOne and are watched from then on; their signals later add, remove
 * or repaint rows. addRow and removeRow change m_rows silently, so their callers wrap them in a
 * model reset. userCountChanged follows appendOne and later changes to the rows, while
 * setModelData doesn't emit it.
 */
#include "ScoreUserGiftTableModel.h"

#include "ScoreUserGiftInfoItem.h"

#include "UserConfig.h"

#include <QColor>
#include <QUrl>

#include <algorithm>

namespace LS {

ScoreUserGiftTableModel::ScoreUserGiftTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void ScoreUserGiftTableModel::setModelData(const QVector<const ScoreUserGiftInfoItem *> &items)
{
    beginResetModel();
    m_rows.clear();
    for (const ScoreUserGiftInfoItem *item : items) {
        if (!item)
            continue;
        if (item->inClass())
            addRow(item);
        // Absent students are watched too, or the table would not learn that they came in.
        watch(item);
    }
    endResetModel();
}

void ScoreUserGiftTableModel::appendOne(const ScoreUserGiftInfoItem *item)
{
    if (!item)
        return;
    beginResetModel();
    addRow(item);
    watch(item);
    endResetModel();
    emit userCountChanged(m_rows.size());
}

// Each item is heard once, however often it is handed in; a destroyed item leaves the
// table before anything could paint it.
void ScoreUserGiftTableModel::watch(const ScoreUserGiftInfoItem *item)
{
    if (m_watched.contains(item))
        return;
    m_watched.insert(item);
    connect(item, &ScoreUserGiftInfoItem::itemStateChanged, this,
            [this, item] { onItemStateChanged(item); });
    connect(item, &ScoreUserGiftInfoItem::inClassStateChanged, this,
            [this, item] { onItemInClassChanged(item); });
    // By the time destroyed is emitted only the QObject part of the item is left, so the pointer
    // may be compared but info() must not be called. Dropping it from m_watched lets a later item
    // at the same address be watched.
    connect(item, &QObject::destroyed, this, [this, item] {
        m_watched.remove(item);
        if (!m_rows.contains(item))
            return;
        beginResetModel();
        m_rows.removeAll(item);
        endResetModel();
        emit userCountChanged(m_rows.size());
    });
}

// Rows run by uid, so a student coming back finds the place he had.
void ScoreUserGiftTableModel::addRow(const ScoreUserGiftInfoItem *item)
{
    if (m_rows.contains(item))
        return;
    // The search relies on m_rows being sorted already. With uids 3, 7 and 12, adding 9 finds the
    // place of 12 and goes in before it.
    const auto at =
        std::upper_bound(m_rows.begin(), m_rows.end(), item,
                         [](const ScoreUserGiftInfoItem *a, const ScoreUserGiftInfoItem *b) {
                             return a->info().uid < b->info().uid;
                         });
    m_rows.insert(at, item);
}

void ScoreUserGiftTableModel::removeRow(const ScoreUserGiftInfoItem *item)
{
    m_rows.removeAll(item);
}

void ScoreUserGiftTableModel::onItemStateChanged(const ScoreUserGiftInfoItem *item)
{
    if (!m_rows.contains(item))
        return;
    // The check above means there is at least one row, so the last index is valid; the state
    // column is announced as a whole without looking up the row.
    emit dataChanged(index(0, StateColumn), index(m_rows.size() - 1, StateColumn));
}

// The item's own flag decides, whatever the signal said when it was queued.
void ScoreUserGiftTableModel::onItemInClassChanged(const ScoreUserGiftInfoItem *item)
{
    // The view asks for avatars on modelReset, so a reset also gets a newcomer's picture
    // requested; row insert signals alone would not do that.
    beginResetModel();
    if (item->inClass())
        addRow(item);
    else
        removeRow(item);
    endResetModel();
    emit userCountChanged(m_rows.size());
}

QList<QString> ScoreUserGiftTableModel::getAllAvatarUrl() const
{
    QList<QString> urls;
    for (const ScoreUserGiftInfoItem *item : m_rows)
        urls.append(item->info().photo_url);
    return urls;
}

// In row order. The dialog hands out the score cards by this list, so who is in the table decides
// who gets one.
QVector<uint> ScoreUserGiftTableModel::getAllUid() const
{
    QVector<uint> uids;
    for (const ScoreUserGiftInfoItem *item : m_rows)
        uids.append(item->info().uid);
    return uids;
}

QVariant ScoreUserGiftTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= ColumnCount)
        return QVariant();
    const ScoreUserGiftInfoItem *item = m_rows[index.row()];
    const int column = index.column();
    // The avatar path and the uid are answered for any column, the button's text and enabled flag
    // only for StateColumn.
    switch (role) {
    case Qt::DisplayRole:
        return column == NameColumn ? QVariant(item->info().mem_name) : QVariant();
    case Qt::TextAlignmentRole:
        return column == NameColumn ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter)) : QVariant();
    case Qt::ForegroundRole:
        return column == NameColumn ? QVariant(QColor(46, 61, 75)) : QVariant();
    case AvatarFileRole: {
        // Named after the whole address, as the avatar downloader stores it.
        const QString &url = item->info().photo_url;
        const QString path = url.isEmpty() ? QString() : UserConfig::UrlToLocalPath(QUrl(url));
        return path.isEmpty() ? QVariant() : QVariant(path);
    }
    case StateTextRole:
        return column == StateColumn ? QVariant(item->getDisplayName()) : QVariant();
    case RemindEnabledRole:
        return column == StateColumn ? QVariant(item->getBtnEnabled()) : QVariant();
    case UidRole:
        return item->info().uid;
    default:
        return QVariant();
    }
}

int ScoreUserGiftTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_rows.size();
}

int ScoreUserGiftTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QModelIndex ScoreUserGiftTableModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= ColumnCount)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex ScoreUserGiftTableModel::parent(const QModelIndex &child) const
{
    Q_UNUSED(child)
    return QModelIndex();
}

} // namespace LS
