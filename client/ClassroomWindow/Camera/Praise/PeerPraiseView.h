#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

namespace LS {

class LottieView;
class SoundEffect;

// The praise count over a student's seat, the effect of a praise arriving, and the
// teacher's give-praise within the class's quota.
class PeerPraiseView : public QWidget
{
    Q_OBJECT

public:
    PeerPraiseView(int uid, QWidget *seat);

    int praiseId() const { return m_praiseId; }
    // The teacher's give-praise: sends it to the room and reports it to the course
    // service, unless the class's quota is used up.
    void praise();
    // One praise arrived for this user: plays the effect and counts it.
    void setPraised();
    void setPraiseCount(int count);
    int praiseCount() const { return m_shownCount; }

    // Class-wide: the quota and the praises given so far.
    static int getTotalPraiseCount();
    static void setTotalPraiseCount(int count);
    static int getCurrentPraiseCount();
    static void setCurrentPraiseCount(int count);
    static void increaseCurrentPraiseCount();

signals:
    void animationStarted();

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onPraiseButtonClicked();
    void onPraiseAnimationFinished();

private:
    void playPraiseAnimation();

    int m_praiseId;
    bool m_busy = false;
    int m_shownCount = 0;
    int m_pending = 0;
    QLabel *m_icon;
    QLabel *m_countLabel;
    SoundEffect *m_sound = nullptr;
    QPointer<LottieView> m_animation;
};

} // namespace LS
