/*
 * Declares a dialog with one opacity effect and two animations on it, which are kept for reuse.
 * The get methods return the kept animations, while each create call makes a further one, owned by
 * the dialog.
 */
#pragma once

#include "Common/ShadowDlg.h"

class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace LS {

// A dialog that fades in when shown and fades out when closed.
class OpacityAniDlg : public ShadowDlg
{
    Q_OBJECT
public:
    explicit OpacityAniDlg(QWidget *parent = nullptr);

    void setAutoShowAni(bool autoShow) { m_autoShow = autoShow; }
    void startShowAni();
    QPropertyAnimation *getShowOpacityAni();
    QPropertyAnimation *getHideOpacityAni();
    QPropertyAnimation *createShowOpacityAni();
    QPropertyAnimation *createHideOpacityAni();

signals:
    // Also emitted when an animation from createShowOpacityAni finishes.
    void showAniFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPropertyAnimation *createOpacityAni(qreal from, qreal to);

    QGraphicsOpacityEffect *m_opacityEffect = nullptr;
    // Null until its getter is first called.
    QPropertyAnimation *m_showAni = nullptr;
    QPropertyAnimation *m_hideAni = nullptr;
    bool m_autoShow = true;
};

} // namespace LS
