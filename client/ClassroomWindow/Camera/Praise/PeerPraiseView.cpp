/*
 * Shows one user's praise count over a seat and handles praise in two directions. praise() checks
 * the quota, tells the room and posts to the course service, but leaves the number on screen
 * alone. That number moves in setPraised(), which plays the effect and, one second later, adds the
 * praises gathered meanwhile. The two paths meet in m_busy, raised by a click and lowered by that
 * timer, by a refusal or by a network error. Quota and given count are file-level values common to
 * all views.
 */
#include "PeerPraiseView.h"

#include "Base/Locale.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/LottieView.h"
#include "Common/Media/SoundEffect.h"
#include "Common/ToastWidget.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Course/CourseHttpHelper.h"

#include <QDebug>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QTimer>
#include <QUrl>

namespace LS {

namespace {

// Both start at zero, and 0 >= 0 counts as exceeded, so praise() sends nothing until a quota has
// been set.
int g_totalPraiseCount = 0;
int g_currentPraiseCount = 0;

constexpr int kCountDelayMs = 1000;
constexpr int kExceededToastMs = 3000;

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

PeerPraiseView::PeerPraiseView(int uid, QWidget *seat)
    : QWidget(seat), m_praiseId(uid), m_icon(new QLabel(this)), m_countLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("PraiseView"));
    m_icon->setObjectName(QStringLiteral("PraiseIcon"));
    m_icon->setFixedSize(16, 16);
    m_icon->hide();
    m_countLabel->setObjectName(QStringLiteral("PraiseLabel"));
    m_countLabel->setFixedSize(50, 16);
    m_countLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *shadow = new QGraphicsDropShadowEffect(m_countLabel);
    shadow->setOffset(1, 1);
    shadow->setBlurRadius(5);
    shadow->setColor(QColor(QStringLiteral("#272727")));
    m_countLabel->setGraphicsEffect(shadow);
    m_countLabel->hide();
}

int PeerPraiseView::getTotalPraiseCount()
{
    return g_totalPraiseCount;
}

void PeerPraiseView::setTotalPraiseCount(int count)
{
    g_totalPraiseCount = count;
}

int PeerPraiseView::getCurrentPraiseCount()
{
    return g_currentPraiseCount;
}

void PeerPraiseView::setCurrentPraiseCount(int count)
{
    g_currentPraiseCount = count;
}

void PeerPraiseView::increaseCurrentPraiseCount()
{
    ++g_currentPraiseCount;
}

void PeerPraiseView::praise()
{
    qInfo() << "praise:" << boolText(m_busy);
    // Drops further clicks while a praise is under way, so one click cannot use up the quota
    // twice.
    if (m_busy)
        return;
    onPraiseButtonClicked();
}

void PeerPraiseView::onPraiseButtonClicked()
{
    qInfo() << "onPraiseButtonClicked";
    m_busy = true;
    // With a quota of 10, the praise is let through at 9 given and refused at 10. The count is
    // only read here, not raised.
    if (g_currentPraiseCount >= g_totalPraiseCount) {
        m_busy = false;
        const QString text = Locale::GetInstance()
                                 ->GetStringFromID(QStringLiteral("IDS_PRAISE_EXCEEDED"))
                                 .arg(g_totalPraiseCount);
        ToastWidget::Display(this, text, kExceededToastMs);
        return;
    }

    auto *client = new CourseHttpHelper(this);
    qInfo() << "onPraiseButtonClicked m_praiseId" << m_praiseId;
    ZoneFrameWrapper::GetInstance()->GivePraise(uint(m_praiseId));
    // A reply only frees the helper. m_busy stays raised until the timer in setPraised() lowers
    // it.
    connect(client, &CourseHttpHelper::givePraiseReply, client, &QObject::deleteLater);
    // No praise will follow a failed request, so the button is released here. With the view as
    // context, the handler does not run once the view is gone.
    connect(client, &CourseHttpHelper::givePraiseNetError, this, [this, client] {
        m_busy = false;
        client->deleteLater();
    });
    GivePraiseRequest request;
    request.uid = m_praiseId;
    if (ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom())
        request.course_id = classroom->GetCourseInfo().course_id;
    client->givePraiseRequest(request);
}

void PeerPraiseView::setPraised()
{
    // Counted before the early return, so a praise arriving during a running animation is added by
    // the timer already started. With 3 shown and three arrivals within the second, the animation
    // plays once and the count goes to 3 + 3 = 6.
    ++m_pending;
    qInfo() << "setPraised";
    if (m_animation)
        return;
    qInfo() << "playPraiseAnimation";
    playPraiseAnimation();
    QTimer::singleShot(kCountDelayMs, this, [this] {
        qInfo() << "onPraiseAnimationFinished";
        setPraiseCount(m_shownCount + m_pending);
        m_busy = false;
        // Only forgets the pointer, so the next praise can start a new animation; the old view is
        // left to its DeleteWhenFinished flag.
        m_animation.clear();
        m_pending = 0;
    });
}

void PeerPraiseView::playPraiseAnimation()
{
    // Created at the first praise and reused afterwards.
    if (!m_sound) {
        m_sound = new SoundEffect(this);
        m_sound->setLoopCount(1);
        m_sound->setSource(QUrl(QStringLiteral("qrc:/sound/Praise.wav")));
    }
    m_sound->play();
    if (m_animation)
        return;
    m_animation = new LottieView(
        QStringLiteral(":/Lottie/PraiseAnimation.json"),
        LottieView::PlayOnce | LottieView::AutoPlay | LottieView::DeleteWhenFinished, this);
    // Lifts this view above its sibling widgets, which could otherwise cover the animation.
    raise();
    qInfo() << "emit animationStarted";
    emit animationStarted();
    m_animation->show();
    m_animation->resize(size());
    connect(m_animation, &LottieView::finished, this, &PeerPraiseView::onPraiseAnimationFinished);
}

void PeerPraiseView::onPraiseAnimationFinished() {}

void PeerPraiseView::setPraiseCount(int count)
{
    // A new view already stands at zero with both labels hidden, so setting zero on it has nothing
    // to do.
    if (count == m_shownCount)
        return;
    m_shownCount = count;
    m_icon->setVisible(count != 0);
    m_countLabel->setVisible(count != 0);
    m_countLabel->setText(Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_MULTIPLY")) +
                          QString::number(count));
}

void PeerPraiseView::resizeEvent(QResizeEvent *event)
{
    m_icon->move(7, 7);
    m_countLabel->move(26, 7);
    // A running animation was sized for the old geometry and is dropped. The timer in setPraised()
    // does not depend on it, so the pending praises are still counted.
    if (m_animation) {
        m_animation->deleteLater();
        m_animation.clear();
    }
    QWidget::resizeEvent(event);
}

} // namespace LS
