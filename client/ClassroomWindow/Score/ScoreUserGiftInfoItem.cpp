/*
 * Holds one student's gift data and state, and derives the state column's text and the remind
 * button from them; setting the state or the presence emits a signal, changing the gift data does
 * not.
 */
#include "ScoreUserGiftInfoItem.h"

#include "Base/LocaleText.h"

namespace LS {
ScoreUserGiftInfoItem::ScoreUserGiftInfoItem(const UserGiftInfo &info, QObject *parent)
    : QObject(parent), m_info(info)
{
}

void ScoreUserGiftInfoItem::setGiftName(const QString &name)
{
    m_info.gift_name = name;
}

void ScoreUserGiftInfoItem::clearGift()
{
    // hasGift looks only at the name, so clearing it is what makes the student giftless.
    m_info.gift_name.clear();
    m_info.gift_id = 0;
    m_info.gift_url.clear();
}

void ScoreUserGiftInfoItem::setState(ItemState state)
{
    m_state = state;
    emit itemStateChanged();
}

void ScoreUserGiftInfoItem::setInClassState(InClassState state)
{
    // InClass is 0, so the value is compared; converting it to bool would invert it.
    m_inClass = state == InClass;
    emit inClassStateChanged(m_inClass);
}

QString ScoreUserGiftInfoItem::getDisplayName() const
{
    switch (m_state) {
    case ItemNone:
        return text("IDS_NONE_GIFT");
    case ItemHasGift:
        return m_info.gift_name;
    case ItemWaitRemind:
    case ItemRemindable:
        return text("IDS_REMIND_GIFT");
    case ItemChoosing:
        return text("IDS_GIFT_CHOICING");
    case ItemMaxPeriodGift:
        return text("IDS_GET_MAX_PERIOD_GIFT");
    }
    return QString();
}

bool ScoreUserGiftInfoItem::getBtnEnabled() const
{
    // A gift name set without a new state still disables the button.
    return !hasGift() && m_state == ItemRemindable;
}

} // namespace LS
