#pragma once

#include "PKUserInfo.h"

#include "ZontraTypes.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

namespace LS {

// The members of one contest team: name and praise count, and whether they are in the
// room now.
class PKGroupTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Data role of the in-room flag.
    static constexpr int InRoomRole = Qt::UserRole + 3;

    explicit PKGroupTableModel(QObject *parent = nullptr);
    ~PKGroupTableModel() override;

    void addGroupMember(const QVector<PKUserInfo> &infos);
    void updateUserPraise(const PKUserInfo &info);
    // The name the room knows the user by; empty when the user is not in the room.
    QString getUserNickName(uint uid) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

public slots:
    void onRemoteUserAdded(const Zontra::UserInfo &user);
    void onRemoteUserLeaved(const Zontra::UserInfo &user);

private:
    struct Row
    {
        PKUserInfo info;
        QString nickName;
        bool inRoom = true;
    };

    int rowOf(uint uid) const;
    void allRowsChanged();

    QVector<Row> m_rows;
};

} // namespace LS
