/*
 * Keeps a two-column table of contestants, with nickname and praise count, in step with who is in
 * the room. Rows are added by addGroupMember, and updates find theirs by uid through rowOf. The
 * user signals of ZoneFrameWrapper switch a row's inRoom flag, which views read through
 * InRoomRole. A contestant who leaves keeps the row, name and count.
 */
#include "PKGroupTableModel.h"

#include "Common/Zone/ZoneFrameWrapper.h"

#include <QApplication>
#include <QColor>
#include <QFont>

namespace LS {

PKGroupTableModel::PKGroupTableModel(QObject *parent) : QAbstractTableModel(parent)
{
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    // Passing this as the receiver lets Qt drop both connections when the model is destroyed.
    connect(bridge, &ZoneFrameWrapper::signal_on_remote_user_add, this,
            &PKGroupTableModel::onRemoteUserAdded);
    connect(bridge, &ZoneFrameWrapper::signal_on_del_user, this,
            &PKGroupTableModel::onRemoteUserLeaved);
}

PKGroupTableModel::~PKGroupTableModel() = default;

void PKGroupTableModel::addGroupMember(const QVector<PKUserInfo> &infos)
{
    beginResetModel();
    // New rows go after those already there. A contestant whose name cannot be looked up starts as
    // not in the room, with an empty name that onRemoteUserAdded fills in later.
    for (const PKUserInfo &info : infos) {
        Row row;
        row.info = info;
        row.nickName = getUserNickName(info.uid);
        row.inRoom = !row.nickName.isEmpty();
        m_rows.append(row);
    }
    endResetModel();
}

void PKGroupTableModel::updateUserPraise(const PKUserInfo &info)
{
    // The signals and updates can concern users who are no contestants; rowOf then gives -1 and
    // the call changes nothing.
    const int row = rowOf(info.uid);
    if (row < 0)
        return;
    m_rows[row].info = info;
    emit dataChanged(index(row, 0), index(row, 1));
}

QString PKGroupTableModel::getUserNickName(uint uid) const
{
    Zontra::UserInfo user;
    if (!ZoneFrameWrapper::GetInstance()->GetUserInfo(uid, user))
        return QString();
    return QString::fromStdString(user.name);
}

void PKGroupTableModel::onRemoteUserAdded(const Zontra::UserInfo &user)
{
    const int row = rowOf(user.uid);
    if (row < 0)
        return;
    m_rows[row].inRoom = true;
    // A name that is already known is kept when the user comes back.
    if (m_rows[row].nickName.isEmpty())
        m_rows[row].nickName = QString::fromStdString(user.name);
    allRowsChanged();
}

void PKGroupTableModel::onRemoteUserLeaved(const Zontra::UserInfo &user)
{
    const int row = rowOf(user.uid);
    if (row < 0)
        return;
    m_rows[row].inRoom = false;
    allRowsChanged();
}

int PKGroupTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : m_rows.size();
}

int PKGroupTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant PKGroupTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // The leading spaces indent the name within its cell and are not part of the stored
        // nickname.
        if (index.column() == 0)
            return QString(QStringLiteral("   ") + row.nickName);
        return int(row.info.praiseCount);
    case Qt::FontRole:
        if (index.column() == 0) {
            // A copy of the application font, so the pixel size affects only the name column. The
            // count column returns no font and leaves the choice to the view.
            QFont font = QApplication::font();
            font.setPixelSize(12);
            return font;
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == 1 ? int(Qt::AlignHCenter | Qt::AlignVCenter)
                                   : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        return QColor(Qt::white);
    case InRoomRole:
        return row.inRoom;
    default:
        return QVariant();
    }
}

int PKGroupTableModel::rowOf(uint uid) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).info.uid == uid)
            return i;
    }
    return -1;
}

void PKGroupTableModel::allRowsChanged()
{
    // Needs at least one row, as an empty table has no valid last index. Both callers have found a
    // row before they get here.
    emit dataChanged(index(0, 0), index(m_rows.size() - 1, 1));
}

} // namespace LS
