/*
 * Two lists are kept in step here: m_members holds the room, and m_rows holds the part that passes
 * the search text and that the view sees. A change is made in m_members or the filter and shown by
 * Refresh, which builds the new rows and picks the narrowest notice for the view: changed rows,
 * one insert or removal, or a reset. Clicks go the other way, to ZoneFrameWrapper, and leave both
 * lists alone. Row numbers from the view belong to m_rows and must not be used on m_members.
 */
#include "UserListItemModel.h"

#include "Base/Locale.h"
#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "Common/Zone/RoomUser.h"
#include "Common/Zone/ZoneFrameWrapper.h"

#include <QBrush>
#include <QColor>
#include <QHash>

namespace LS {

namespace {

constexpr int kAlignCentre = Qt::AlignHCenter | Qt::AlignVCenter;

const QColor &textColour()
{
    static const QColor colour(0x2e, 0x3d, 0x4b);
    return colour;
}

// Decides whether a row is repainted. A field that a cell draws has to be compared here, or its
// change stays off the screen.
bool sameRecord(const UserInfo &a, const UserInfo &b)
{
    return a.uid == b.uid && a.state == b.state && a.role == b.role && a.name == b.name;
}

// Order counts: uids 1, 2 and 2, 1 are different, because Refresh takes true to mean that no row
// has moved.
bool sameUids(const QVector<UserInfo> &a, const QVector<UserInfo> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i).uid != b.at(i).uid)
            return false;
    }
    return true;
}

// Outside a class there is no seat manager to ask; its microphones are closed then.
bool roomMicOpen()
{
    // IsCreated is asked first, so GetInstance is reached only when a manager exists.
    return PeerViewManager::IsCreated() && PeerViewManager::GetInstance()->roomMicOpenState();
}

} // namespace

UserListItemModel::UserListItemModel(QObject *parent) : QAbstractTableModel(parent)
{
    // The keys stand in the order of the Column enum, and their number is the column count.
    // IDS_MIC is the fourth key and so heads MicColumn, which is 3; a new column needs its place
    // in both.
    Locale *locale = Locale::GetInstance();
    for (const char *key : {"IDS_STUDENT_NAME", "IDS_ON_OFF_STAGE", "IDS_AUTHORIZE", "IDS_MIC",
                            "IDS_TEXT_CHAT", "IDS_MOVE_OUT"})
        m_headers << locale->GetStringFromID(QLatin1String(key));
}

const UserInfo *UserListItemModel::RowAt(int row) const
{
    // The pointer leads into m_rows and holds only until Refresh replaces that vector.
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

void UserListItemModel::OnUserAdd(UserInfo user_info)
{
    if (!IsStudent(user_info.role) && !IsStaff(user_info.role))
        return;
    // A known uid is overwritten where it stands, which keeps uids unique. SetState and
    // OnUserLeave rely on that when they stop at the first match.
    for (UserInfo &member : m_members) {
        if (member.uid == user_info.uid) {
            member = user_info;
            Refresh();
            return;
        }
    }
    // The newest staff member goes to the very top: with staff 1 and student 2 listed, staff 3
    // gives 3, 1, 2, while student 4 would give 1, 2, 4.
    if (IsStaff(user_info.role))
        m_members.prepend(user_info);
    else
        m_members.append(user_info);
    Refresh();
}

void UserListItemModel::OnUserLeave(UserInfo user_info)
{
    for (int i = 0; i < m_members.size(); ++i) {
        if (m_members.at(i).uid == user_info.uid) {
            m_members.remove(i);
            break;
        }
    }
    Refresh();
}

void UserListItemModel::OnUserMicStateChange(uint uid, bool set)
{
    SetState(uid, UserStateBit::Mic, set);
    Refresh();
}

void UserListItemModel::OnUserStageStateChange(uint uid, bool set)
{
    SetState(uid, UserStateBit::Stage, set);
    Refresh();
}

void UserListItemModel::OnUserChatStateChange(uint uid, bool set)
{
    SetState(uid, UserStateBit::Chat, set);
    Refresh();
}

void UserListItemModel::OnUserKickStateChange(uint uid, bool set)
{
    SetState(uid, UserStateBit::Kicked, set);
    Refresh();
}

void UserListItemModel::OnUserAuthStateChange(uint uid, bool set)
{
    SetState(uid, UserStateBit::Board, set);
    Refresh();
}

void UserListItemModel::SetState(uint uid, UserStateBit bit, bool set)
{
    // With an empty filter m_rows shares its storage with m_members. Looping by non-const
    // reference detaches m_members first, so m_rows keeps the old bits that Refresh compares
    // against. An unknown uid changes nothing.
    for (UserInfo &member : m_members) {
        if (member.uid != uid)
            continue;
        // Only the given bit moves: for a bit of value 4, state 1 becomes 5 when set and 1 again
        // when cleared.
        if (set)
            member.state |= quint32(bit);
        else
            member.state &= ~quint32(bit);
        return;
    }
}

void UserListItemModel::SetFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    Refresh();
}

void UserListItemModel::Clear()
{
    m_members.clear();
    m_filter.clear();
    Refresh();
}

QVector<UserInfo> UserListItemModel::FilteredMembers() const
{
    if (m_filter.isEmpty())
        return m_members;
    // The members' order (staff first) holds for the matches too.
    QVector<UserInfo> rows;
    for (const UserInfo &member : m_members) {
        // Any part of the name may match, and case counts: "an" finds "Jan" but not "Ann".
        if (QString::fromStdString(member.name).contains(m_filter, Qt::CaseSensitive))
            rows.append(member);
    }
    return rows;
}

// Most changes touch one member, so the view is told just that: a changed row repaints
// alone, and a join or a leave keeps the scroll position and the pointer's cell.
void UserListItemModel::Refresh()
{
    const QVector<UserInfo> rows = FilteredMembers();
    // This copy shares storage, so it is cheap, and it keeps the old records for comparison once
    // m_rows has been replaced.
    const QVector<UserInfo> before = m_rows;
    if (sameUids(rows, m_rows)) {
        m_rows = rows;
        EmitChangedRows(before);
        return;
    }
    if (ApplyInsertOrRemove(rows)) {
        EmitChangedRows(before);
        return;
    }
    // Reached when the lists differ by more than one row or in their order, as when a search
    // narrows ten rows to three.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

bool UserListItemModel::ApplyInsertOrRemove(const QVector<UserInfo> &rows)
{
    const int growth = rows.size() - m_rows.size();
    if (growth != 1 && growth != -1)
        return false;
    const QVector<UserInfo> &longer = growth > 0 ? rows : m_rows;
    const QVector<UserInfo> &shorter = growth > 0 ? m_rows : rows;
    // Finds the first place where the lists part. Going from uids 1, 2, 3 to 1, 5, 2, 3, the loop
    // stops at 1, the row of the newcomer. If no place differs, it stops at the end of the shorter
    // list, which is the last row of the longer one.
    int at = 0;
    while (at < shorter.size() && shorter.at(at).uid == longer.at(at).uid)
        ++at;
    // The rest must match one place further on, here 2 with 2 and 3 with 3. A mismatch returns
    // before m_rows is touched, so Refresh can still do a full reset.
    for (int i = at; i < shorter.size(); ++i) {
        if (shorter.at(i).uid != longer.at(i + 1).uid)
            return false;
    }
    if (growth > 0) {
        // Qt needs the row count to change between the begin and end calls, so m_rows is replaced
        // exactly there.
        beginInsertRows(QModelIndex(), at, at);
        m_rows = rows;
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), at, at);
        m_rows = rows;
        endRemoveRows();
    }
    return true;
}

void UserListItemModel::EmitChangedRows(const QVector<UserInfo> &before)
{
    // Old records are looked up by uid because an insert or removal shifts rows: uid 7 may have
    // moved from row 2 to row 3 and must be compared with itself. A newcomer is not found and is
    // skipped, since the insert has already announced it.
    QHash<uint32_t, int> was;
    for (int i = 0; i < before.size(); ++i)
        was.insert(before.at(i).uid, i);
    for (int row = 0; row < m_rows.size(); ++row) {
        const auto it = was.constFind(m_rows.at(row).uid);
        if (it != was.constEnd() && !sameRecord(before.at(it.value()), m_rows.at(row)))
            emit dataChanged(index(row, 0), index(row, m_headers.size() - 1));
    }
}

bool UserListItemModel::IsItemClickable(const QModelIndex &index) const
{
    const UserInfo *row = index.isValid() ? RowAt(index.row()) : nullptr;
    if (!row)
        return false;
    switch (index.column()) {
    case StageColumn:
        return true;
    case AuthorizeColumn:
    case MicColumn:
        // A staff member who is off stage can be clicked only in the stage cell; once on stage,
        // the authorize and microphone cells act too. Students can be clicked in every cell but
        // the name.
        return HasStateBit(row->state, UserStateBit::Stage) || IsStudent(row->role);
    case ChatColumn:
    case KickColumn:
        return IsStudent(row->role);
    default:
        return false;
    }
}

void UserListItemModel::OnItemClicked(const QModelIndex &index)
{
    const UserInfo *row = index.isValid() ? RowAt(index.row()) : nullptr;
    if (!row)
        return;
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    // The values are copied out before the bridge is called, so nothing below depends on the row
    // pointer outliving a Refresh.
    const uint uid = row->uid;
    const uint32_t state = row->state;
    switch (index.column()) {
    case StageColumn:
        // Going on stage hands over the room's microphone state as the third argument, while
        // leaving it passes true.
        if (HasStateBit(state, UserStateBit::Stage))
            bridge->SetUserStageState(uid, false, true);
        else
            bridge->SetUserStageState(uid, true, roomMicOpen());
        break;
    case AuthorizeColumn:
        bridge->SetUserAuthorizeState(uid, !HasStateBit(state, UserStateBit::Board));
        break;
    case MicColumn:
        bridge->SetUserMicState(uid, !HasStateBit(state, UserStateBit::Mic));
        break;
    case ChatColumn:
        bridge->SetUserSpeakState(uid, !HasStateBit(state, UserStateBit::Chat));
        break;
    case KickColumn:
        bridge->KickOutUser(uid);
        break;
    default:
        break;
    }
}

int UserListItemModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent must give zero.
    return parent.isValid() ? 0 : m_rows.size();
}

int UserListItemModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QVariant UserListItemModel::data(const QModelIndex &index, int role) const
{
    const UserInfo *row = index.isValid() ? RowAt(index.row()) : nullptr;
    if (!row)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // Every column of a row gives the same address, packed as a qint64; the reader has to
        // unpack it as that type and must not keep it past the next Refresh.
        return QVariant::fromValue(qint64(reinterpret_cast<quintptr>(row)));
    case Qt::TextAlignmentRole:
        return kAlignCentre;
    case Qt::ForegroundRole:
        return QBrush(textColour());
    default:
        return QVariant();
    }
}

QVariant UserListItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_headers.size()) {
        switch (role) {
        case Qt::DisplayRole:
            return m_headers.at(section);
        case Qt::TextAlignmentRole:
            return kAlignCentre;
        case Qt::ForegroundRole:
            return QBrush(textColour());
        default:
            break;
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags UserListItemModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index);
}

} // namespace LS
