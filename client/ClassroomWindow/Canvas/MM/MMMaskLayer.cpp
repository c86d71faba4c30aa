/*
 * Shows the playback state over a player and turns pointer input into signals, without changing
 * the state itself. SetState sets the icons, the loading animation and the toolbar together;
 * clicks on the layer and the toolbar's controls come out as signals, and the owner answers by
 * calling SetState or SetCurrTime. A single-shot timer hides the toolbar, and an event filter ties
 * the key-time tip to the toolbar and its mark. The mark must exist before setReplayKeyTimeTip is
 * called.
 */
#include "MMMaskLayer.h"

#include "Common/MovieLabel.h"
#include "MMToolbarView.h"

#include <QMouseEvent>
#include <QMovie>
#include <QTimer>

namespace LS {
namespace {

const int kToolbarHideMs = 3000;
const int kToolbarBottomGap = 20;
const QSize kKeyTimeTipSize(76, 33);

QLabel *makeLabel(const char *name, const QSize &size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedSize(size);
    label->hide();
    return label;
}

} // namespace

MMMaskLayer::MMMaskLayer(bool withLoopButtons, QWidget *parent) : QFrame(parent)
{
    m_pauseIcon = makeLabel("ReplayMaskLayerPauseIcon", QSize(60, 60), this);
    m_endTip = makeLabel("ReplayMaskLayerEndToast", QSize(150, 50), this);
    m_endTip->setAlignment(Qt::AlignCenter);
    m_loadingBack = makeLabel("ReplayMaskLayerLoadingBackLabel", QSize(60, 60), this);
    // Created after its background label, so it is stacked above it.
    m_loading = new MovieLabel(this);
    m_loading->setFixedSize(48, 48);
    auto *movie =
        new QMovie(QStringLiteral(":/Image/Main/ReloadIcon.gif"), QByteArray(), m_loading);
    movie->setScaledSize(m_loading->size());
    m_loading->setMovie(movie);
    m_loading->hide();

    m_toolbar = new MMToolbarView(withLoopButtons, this);
    // The filter sees the toolbar's Hide event, so the key-time tip goes away with the toolbar
    // when the timer hides it.
    m_toolbar->installEventFilter(this);
    connect(m_toolbar, &MMToolbarView::playButtonClicked, this, &MMMaskLayer::signal_play);
    connect(m_toolbar, &MMToolbarView::pauseButtonClicked, this, &MMMaskLayer::signal_pause);
    connect(m_toolbar, &MMToolbarView::sliderPosChanged, this, &MMMaskLayer::signal_posChanged);
    connect(m_toolbar, &MMToolbarView::loopBtnClicked, this, &MMMaskLayer::signal_loopClicked);
    connect(m_toolbar, &MMToolbarView::notLoopBtnClicked, this,
            &MMMaskLayer::signal_notLoopClicked);

    m_hideTimer = new QTimer(this);
    m_hideTimer->setInterval(kToolbarHideMs);
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer, &QTimer::timeout, m_toolbar, &QWidget::hide);

    // Without tracking, move events come only while a button is held, and mere pointer movement
    // would not bring the toolbar back.
    setMouseTracking(true);

    m_toolbar->setState(MMToolbarView::PlayingState);
    HideLoadingGif();
    m_status = Playing;
}

void MMMaskLayer::SetState(PlayStatus status)
{
    m_status = status;
    // There is no default branch: a status outside the named ones is stored, but the display stays
    // as it was. Loading shows the toolbar as paused, yet a click on the layer does nothing then,
    // since mouseReleaseEvent acts on Paused and Playing alone.
    switch (status) {
    case Playing:
        m_pauseIcon->hide();
        m_endTip->hide();
        m_toolbar->setState(MMToolbarView::PlayingState);
        HideLoadingGif();
        break;
    case Paused:
        m_pauseIcon->show();
        m_endTip->hide();
        m_toolbar->setState(MMToolbarView::PausedState);
        HideLoadingGif();
        break;
    case Loading:
        m_pauseIcon->hide();
        m_endTip->hide();
        m_toolbar->setState(MMToolbarView::PausedState);
        ShowLoadingGif();
        break;
    case Ended:
        m_pauseIcon->hide();
        m_endTip->show();
        m_toolbar->setState(MMToolbarView::StoppedState);
        HideLoadingGif();
        break;
    }
}

void MMMaskLayer::SetControllable(bool controllable)
{
    m_controllable = controllable;
    m_toolbar->setUserControlEnable(controllable);
}

void MMMaskLayer::SetTotalTime(int total)
{
    m_toolbar->setTotalTime(total);
}

void MMMaskLayer::SetCurrTime(int t)
{
    m_toolbar->setCurrentTime(t);
}

int MMMaskLayer::GetCurrTime() const
{
    return m_toolbar->getCurrentTime();
}

void MMMaskLayer::SetEndTip(const QString &tip)
{
    m_endTip->setText(tip);
}

void MMMaskLayer::SetLoopState(bool loop)
{
    m_toolbar->setLoopMode(loop);
}

void MMMaskLayer::ShowLoadingGif()
{
    m_loadingBack->show();
    m_loading->show();
    m_loading->startMovie();
}

void MMMaskLayer::HideLoadingGif()
{
    m_loadingBack->hide();
    m_loading->hide();
    if (QMovie *movie = m_loading->movie())
        movie->stop();
}

void MMMaskLayer::setToolBarKeyTime(int t)
{
    // The toolbar creates its mark on the first accepted time, so the filter can be installed only
    // afterwards; a rejected time may leave no mark at all. Installing the same filter again does
    // not double the events.
    m_toolbar->setKeyTime(t);
    if (QLabel *mark = m_toolbar->keyTimeMark())
        mark->installEventFilter(this);
}

// A null position means that there is no mark yet, and an existing tip is kept. The tip is centred
// over the mark: with the mark at x 200, its left edge is 200 + 2 - 38 = 164. It ends one mark
// height above the mark.
void MMMaskLayer::setReplayKeyTimeTip()
{
    const QPoint p = m_toolbar->keyTimeMarkPosition();
    if (p.isNull() || m_keyTimeTip)
        return;
    const QSize mark = m_toolbar->keyTimeMarkSize();
    m_keyTimeTip = new QLabel(this);
    m_keyTimeTip->setObjectName(QStringLiteral("MMMaskLayerKeyTime"));
    m_keyTimeTip->setFixedSize(kKeyTimeTipSize);
    m_keyTimeTip->move(p.x() + mark.width() / 2 - kKeyTimeTipSize.width() / 2,
                       p.y() - mark.height() - kKeyTimeTipSize.height());
    m_keyTimeTip->hide();
}

bool MMMaskLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_toolbar) {
        if (event->type() == QEvent::Hide && m_keyTimeTip)
            m_keyTimeTip->hide();
    } else if (watched == m_toolbar->keyTimeMark()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Jumps to the stored key time, not to a time computed from the pressed pixel, so the
            // mark's width causes no error.
            emit signal_posChanged(m_toolbar->keyTime());
            break;
        case QEvent::Enter:
            if (m_keyTimeTip)
                m_keyTimeTip->show();
            break;
        case QEvent::Leave:
            if (m_keyTimeTip)
                m_keyTimeTip->hide();
            break;
        default:
            break;
        }
    }
    // The events are only watched; the toolbar and the mark still handle them.
    return false;
}

// Emits the wish and leaves m_status alone; the state changes when the owner calls SetState.
// Releases on the toolbar's bare area do not get here, because the toolbar accepts them.
void MMMaskLayer::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_controllable) {
        if (m_status == Paused)
            emit signal_play();
        else if (m_status == Playing)
            emit signal_pause();
    }
    QFrame::mouseReleaseEvent(event);
}

void MMMaskLayer::mouseMoveEvent(QMouseEvent *event)
{
    if (m_toolbar->isHidden())
        m_toolbar->show();
    // Movement outside the toolbar restarts the full delay. A move inside its rectangle leaves the
    // timer stopped, so the toolbar stays until a later move outside.
    m_hideTimer->stop();
    if (!m_toolbar->geometry().contains(event->pos()))
        m_hideTimer->start(kToolbarHideMs);
    QFrame::mouseMoveEvent(event);
}

void MMMaskLayer::centre(QWidget *child)
{
    child->move((width() - child->width()) / 2, (height() - child->height()) / 2);
}

void MMMaskLayer::resizeEvent(QResizeEvent *event)
{
    centre(m_pauseIcon);
    centre(m_endTip);
    centre(m_loading);
    centre(m_loadingBack);
    // In a layer of 800 by 600 the 40 high toolbar becomes 600 wide and stands at x 100, y 540.
    const int toolbarWidth = 3 * width() / 4;
    m_toolbar->resize(toolbarWidth, m_toolbar->height());
    m_toolbar->move((width() - toolbarWidth) / 2,
                    height() - m_toolbar->height() - kToolbarBottomGap);
    QFrame::resizeEvent(event);
}

void MMMaskLayer::showEvent(QShowEvent *event)
{
    m_toolbar->show();
    m_hideTimer->start(kToolbarHideMs);
    QFrame::showEvent(event);
}

} // namespace LS
