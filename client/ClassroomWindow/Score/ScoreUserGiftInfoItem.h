#pragma once

#include "Http/Gadget/ScoreRecords.h"

#include <QObject>

namespace LS {

// One student's gift and where the student stands in choosing it, for the teacher's
// gift table.
class ScoreUserGiftInfoItem : public QObject
{
    Q_OBJECT

public:
    enum ItemState {
        ItemNone = 0,          // nobody had a gift when the table was filled
        ItemHasGift = 1,       // chosen
        ItemWaitRemind = 2,    // a reminder is on its way
        ItemRemindable = 3,    // no gift while the reward runs
        ItemChoosing = 4,      // asked to choose
        ItemMaxPeriodGift = 5, // received the last stage's gift
    };
    Q_ENUM(ItemState)

    enum InClassState { InClass = 0, NotInClass = 1 };

    ScoreUserGiftInfoItem(const UserGiftInfo &info, QObject *parent);

    const UserGiftInfo &info() const { return m_info; }
    void setGiftName(const QString &name);
    void clearGift();

    void setState(ItemState state);
    ItemState itemState() const { return m_state; }
    void setInClassState(InClassState state);
    bool inClass() const { return m_inClass; }

    bool hasGift() const { return !m_info.gift_name.isEmpty(); }
    // The text of the table's state column.
    QString getDisplayName() const;
    // The remind button is pressable.
    bool getBtnEnabled() const;

signals:
    void itemStateChanged();
    void inClassStateChanged(bool inClass);

private:
    UserGiftInfo m_info;
    ItemState m_state = ItemNone;
    bool m_inClass = false;
};

} // namespace LS
