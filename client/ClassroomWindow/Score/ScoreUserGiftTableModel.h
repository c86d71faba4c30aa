/*
 * Declares a read-only table model over gift items that belong to someone else, with custom roles
 * that carry what the delegate needs to paint and to answer clicks. setModelData replaces the
 * rows; after that the model follows the items' signals by itself, and userCountChanged tells
 * listeners the new number of rows.
 */
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QVector>

namespace LS {

class ScoreUserGiftInfoItem;

// The rows of the gift table: the students of the class's gift state who are in the
// room, in uid order. Columns: avatar, name, gift state with the remind button.
class ScoreUserGiftTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The view lists its column widths in this same order; ColumnCount is the number of columns,
    // not a column.
    enum Column { AvatarColumn, NameColumn, StateColumn, ColumnCount };
    enum Role {
        AvatarFileRole = Qt::UserRole + 1,
        StateTextRole = Qt::UserRole + 2,
        RemindEnabledRole = Qt::UserRole + 3,
        UidRole = Qt::UserRole + 4,
    };

    explicit ScoreUserGiftTableModel(QObject *parent = nullptr);

    void setModelData(const QVector<const ScoreUserGiftInfoItem *> &items);
    void appendOne(const ScoreUserGiftInfoItem *item);
    QList<QString> getAllAvatarUrl() const;
    QVector<uint> getAllUid() const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex
    index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;

signals:
    void userCountChanged(int currentCount);

private:
    void onItemStateChanged(const ScoreUserGiftInfoItem *item);
    void onItemInClassChanged(const ScoreUserGiftInfoItem *item);
    void watch(const ScoreUserGiftInfoItem *item);
    void addRow(const ScoreUserGiftInfoItem *item);
    void removeRow(const ScoreUserGiftInfoItem *item);

    // Not owned; sorted by uid, with no item in it twice.
    QVector<const ScoreUserGiftInfoItem *> m_rows;
    // Items already connected, including those outside the room and so not in m_rows.
    QSet<const ScoreUserGiftInfoItem *> m_watched;
};

} // namespace LS
