#pragma once

#include <QMap>
#include <QObject>
#include <QVector>

namespace Zontra {
struct UserInfo;
}

namespace LS {

class ScoreUserGiftInfoItem;
struct GetGiftItemNotifyResp;
struct GetUserGiftInfoResponse;
struct UserGiftInfo;

// The class's students with their gift states, by uid, and whether each is in the room.
// The teacher's controller feeds it with the service's replies and the score pushes.
class ScoreUserGiftInfoManager : public QObject
{
    Q_OBJECT

public:
    explicit ScoreUserGiftInfoManager(QObject *parent = nullptr);

    void setData(const GetUserGiftInfoResponse &resp);
    QVector<const ScoreUserGiftInfoItem *> getAllItems() const;
    ScoreUserGiftInfoItem *item(uint uid) const { return m_items.value(uid); }
    bool isNobodyChoosed() const;
    // Students in class without a gift, in uid order.
    QVector<uint> getAllNeedDistributeTips() const;

public slots:
    void onOpenRewardFinished();
    void onRemindChoiceFinished(uint uid);
    void onStudentChooseGiftFinished(const LS::UserGiftInfo &info);
    void onUserGetGiftItem(const LS::GetGiftItemNotifyResp &resp);
    void onUIDWaitRemindResponse(uint uid);
    void onUIDRemindNetError(uint uid);
    void onUserAdded(const Zontra::UserInfo &info);
    void onUserLeaved(const Zontra::UserInfo &info);

private:
    QMap<uint, ScoreUserGiftInfoItem *> m_items;
};

} // namespace LS
