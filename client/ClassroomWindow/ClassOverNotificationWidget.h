#pragma once

#include <QFrame>
#include <QPointer>

class QGraphicsOpacityEffect;
class QLabel;
class QTimer;

namespace LS {

class ClassroomWindow;
class CustomAroundShadowEffect;

// The teacher's small countdown to the end of the class, in the classroom window's top
// right corner. It fades in, counts down once a second and closes (and deletes itself)
// at its last second or when the classroom rebuilds.
class ClassOverNotificationWidget : public QFrame
{
    Q_OBJECT
public:
    ClassOverNotificationWidget(int remainingSecs, ClassroomWindow *window);
    ~ClassOverNotificationWidget() override;

    int remainingSecs() const { return m_remainingSecs; }

public slots:
    void onTimeout();
    void onEnetrFullScreen();
    void onLeaveFullScreen();
    void onPrepareRebuild();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void initUI(int remainingSecs);
    void initTimer();
    void initEffect();
    void moveToNormalModePosition();
    void updateCountDown(int remainingSecs);

    QPointer<ClassroomWindow> m_window;
    int m_remainingSecs = 0;
    QTimer *m_timer = nullptr;
    QLabel *m_countdown = nullptr;
    CustomAroundShadowEffect *m_shadow = nullptr;
    QPointer<QGraphicsOpacityEffect> m_opacity;
};

} // namespace LS
