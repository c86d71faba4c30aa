#pragma once

#include "Common/Zone/RoomUser.h"
#include "ZontraTypes.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

namespace LS {

using UserInfo = Zontra::UserInfo;

// The rows of the user list: every student and staff member in the room, staff first,
// narrowed by the search text. A click on a state cell asks the real-time layer for the
// change; the row follows only when the layer reports the new state.
class UserListItemModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        NameColumn = 0,
        StageColumn = 1,
        AuthorizeColumn = 2,
        MicColumn = 3,
        ChatColumn = 4,
        KickColumn = 5
    };

    explicit UserListItemModel(QObject *parent = nullptr);

    void SetState(uint uid, UserStateBit bit, bool set);
    void SetFilter(const QString &filter);
    void Clear();
    void Refresh();
    void OnItemClicked(const QModelIndex &index);
    bool IsItemClickable(const QModelIndex &index) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // The display role carries the address of the row's record for the delegate.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant
    headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

public slots:
    void OnUserAdd(UserInfo user_info);
    void OnUserLeave(UserInfo user_info);
    void OnUserMicStateChange(uint uid, bool set);
    void OnUserStageStateChange(uint uid, bool set);
    void OnUserChatStateChange(uint uid, bool set);
    void OnUserKickStateChange(uint uid, bool set);
    void OnUserAuthStateChange(uint uid, bool set);

private:
    const UserInfo *RowAt(int row) const;
    QVector<UserInfo> FilteredMembers() const;
    bool ApplyInsertOrRemove(const QVector<UserInfo> &rows);
    void EmitChangedRows(const QVector<UserInfo> &before);

    QStringList m_headers;
    QVector<UserInfo> m_members;
    QVector<UserInfo> m_rows;
    QString m_filter;
};

} // namespace LS
