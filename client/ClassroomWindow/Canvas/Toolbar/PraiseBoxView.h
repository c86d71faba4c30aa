#pragma once

#include "ClassroomWindow/Canvas/Toolbar/BoxView.h"

namespace LS {

// The teacher's praise menu: award cards and the praise ranking.
class PraiseBoxView : public BoxView
{
    Q_OBJECT

public:
    PraiseBoxView(QWidget *anchor, QWidget *parent);

    void setPraiseCardButtonVisible(bool visible);
    void setPraiseListButtonVisible(bool visible);

signals:
    void praiseCardButtonClicked();
    void praiseListButtonClicked();
};

} // namespace LS
