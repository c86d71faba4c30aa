#pragma once

#include "Common/Zone/RoomUser.h"
#include "ZontraTypes.h"

#include <QFrame>

class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;
class QTimer;

namespace LS {

class HandupItemAnimations;

// One raised hand in the teacher's hand-up list: the student's name, a hand and a
// button that puts the student on stage. It fades in, stays a while, then asks to
// fade out; the list's animation sequence decides when either actually runs.
class HandupItem : public QFrame
{
    Q_OBJECT

public:
    HandupItem(const Zontra::UserInfo &info, QWidget *parent);

    Zontra::UserInfo GetUserInfo() const { return m_info; }
    // The nominal size the list does its arithmetic with.
    static QSize itemSize();
    QGraphicsOpacityEffect *opacityEffect() const { return m_opacityEffect; }

    void applyShowAnimation();
    void applyHideAnimation();
    // Runs the animation last asked for.
    void startAnimation();
    bool waitForStartHideAnimation() const;
    void SetActionBtnState();

signals:
    void applyStartShow(LS::HandupItem *self);
    void applyStartHide(LS::HandupItem *self);
    void animationFinished(LS::HandupItem *self);

public slots:
    void OnClickSpeak();
    void OnUserStageStateChange(bool set);
    void OnUserMicStateChange(bool set);
    void onShowAnimationFinished();
    void onHideAnimationFinished();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setStateBit(UserStateBit bit, bool set);
    void elideName();

    Zontra::UserInfo m_info;
    QLabel *m_nameLabel;
    QLabel *m_iconLabel;
    QPushButton *m_actionButton;
    QGraphicsOpacityEffect *m_opacityEffect;
    HandupItemAnimations *m_animations;
    QTimer *m_displayTimer;
};

} // namespace LS
