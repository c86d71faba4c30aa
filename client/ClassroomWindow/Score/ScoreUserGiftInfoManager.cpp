/*
 * Keeps one gift record per student, keyed by uid, and moves it from state to state as replies and
 * room events come in. setData builds the records; the slots look one up by uid and change it, and
 * a uid without a record is ignored. A reminder takes a record from ItemRemindable through
 * ItemWaitRemind to ItemChoosing, or back on a network error, and a choice leads to ItemHasGift.
 */
#include "ScoreUserGiftInfoManager.h"

#include "ScoreUserGiftInfoItem.h"

#include "Common/Zone/RoomUser.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Gadget/ScoreRecords.h"
#include "IZoneFrame.h"

namespace LS {
namespace {

using Item = ScoreUserGiftInfoItem;

// False for a uid the room doesn't know as well as for someone present in another role; the role
// is read only after the lookup succeeded.
bool isStudentInRoom(uint uid)
{
    Zontra::UserInfo user;
    return ZoneFrameWrapper::GetInstance()->GetUserInfo(uid, user) && IsStudent(user.role);
}

} // namespace

ScoreUserGiftInfoManager::ScoreUserGiftInfoManager(QObject *parent) : QObject(parent)
{
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    connect(bridge, &ZoneFrameWrapper::signal_on_remote_user_add, this,
            &ScoreUserGiftInfoManager::onUserAdded);
    connect(bridge, &ZoneFrameWrapper::signal_on_del_user, this,
            &ScoreUserGiftInfoManager::onUserLeaved);
}

void ScoreUserGiftInfoManager::setData(const GetUserGiftInfoResponse &resp)
{
    // Needs a pass of its own, as the state of a student without a gift depends on the whole
    // class: if none of three has a gift_name, all three start as ItemNone, but if one has, the
    // other two start as ItemRemindable.
    bool nobodyChoosed = true;
    for (const UserGiftInfo &info : resp.infos) {
        if (!info.gift_name.isEmpty())
            nobodyChoosed = false;
    }
    for (const UserGiftInfo &info : resp.infos) {
        auto *item = new Item(info, this);
        item->setInClassState(isStudentInRoom(info.uid) ? Item::InClass : Item::NotInClass);
        if (item->hasGift())
            item->setState(info.is_get_max_period_gift ? Item::ItemMaxPeriodGift
                                                       : Item::ItemHasGift);
        else
            item->setState(nobodyChoosed ? Item::ItemNone : Item::ItemRemindable);
        m_items.insert(info.uid, item);
    }
}

QVector<const ScoreUserGiftInfoItem *> ScoreUserGiftInfoManager::getAllItems() const
{
    QVector<const Item *> items;
    items.reserve(m_items.size());
    for (const Item *item : m_items)
        items.append(item);
    return items;
}

bool ScoreUserGiftInfoManager::isNobodyChoosed() const
{
    for (const Item *item : m_items) {
        if (item->hasGift())
            return false;
    }
    return true;
}

QVector<uint> ScoreUserGiftInfoManager::getAllNeedDistributeTips() const
{
    QVector<uint> uids;
    // QMap iterates by ascending key, which gives the uid order. The item's state isn't looked at,
    // so a student already being reminded is listed too.
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it) {
        if (it.value()->inClass() && !it.value()->hasGift())
            uids.append(it.key());
    }
    return uids;
}

void ScoreUserGiftInfoManager::onOpenRewardFinished()
{
    for (Item *item : qAsConst(m_items)) {
        // Rows already past ItemNone, such as ItemRemindable, keep their state.
        if (!item->hasGift() && item->itemState() == Item::ItemNone)
            item->setState(Item::ItemChoosing);
    }
}

void ScoreUserGiftInfoManager::onUIDWaitRemindResponse(uint uid)
{
    if (Item *item = m_items.value(uid))
        item->setState(Item::ItemWaitRemind);
}

void ScoreUserGiftInfoManager::onRemindChoiceFinished(uint uid)
{
    Item *item = m_items.value(uid);
    // A student may choose while the reminder's answer is still on its way; without the state
    // check that late answer would turn ItemHasGift back into ItemChoosing.
    if (item && item->itemState() == Item::ItemWaitRemind)
        item->setState(Item::ItemChoosing);
}

void ScoreUserGiftInfoManager::onUIDRemindNetError(uint uid)
{
    if (Item *item = m_items.value(uid))
        item->setState(Item::ItemRemindable);
}

// The choice counts whatever the row showed before: a reminder still on its way or a
// reward just reached must not hide what the student chose.
void ScoreUserGiftInfoManager::onStudentChooseGiftFinished(const UserGiftInfo &info)
{
    Item *item = m_items.value(info.uid);
    if (!item)
        return;
    item->setGiftName(info.gift_name);
    item->setState(Item::ItemHasGift);
}

void ScoreUserGiftInfoManager::onUserGetGiftItem(const GetGiftItemNotifyResp &resp)
{
    Item *item = m_items.value(resp.uid);
    if (!item)
        return;
    item->clearGift();
    item->setState(resp.is_get_max_period_gift ? Item::ItemMaxPeriodGift : Item::ItemRemindable);
}

void ScoreUserGiftInfoManager::onUserAdded(const Zontra::UserInfo &info)
{
    Item *item = m_items.value(info.uid);
    if (!item)
        return;
    // A student entering while marked as choosing goes back to ItemRemindable, so he can be asked
    // again.
    if (item->itemState() == Item::ItemChoosing)
        item->setState(Item::ItemRemindable);
    if (IsStudent(info.role))
        item->setInClassState(Item::InClass);
}

void ScoreUserGiftInfoManager::onUserLeaved(const Zontra::UserInfo &info)
{
    // The record stays in the map, so gift and state are still there if the student returns.
    if (Item *item = m_items.value(info.uid))
        item->setInClassState(Item::NotInClass);
}

} // namespace LS
