/*
 * Holds a medium's state and passes changes between the control widget, the playing side and the
 * room. Clicks update the state and the widget, then send played, paused or seeked for the player
 * and mostly changed as well. Received values come in through the setters, which ignore repeats,
 * and the player's reports through update() and setFinished(). Ownership sets the direction of a
 * position: on the user's own object it goes out as modified, on another's it comes in and causes
 * a seek.
 */
#include "BoardMediaObject.h"

#include "ClassroomWindow/Board/BoardView.h"
#include "ClassroomWindow/Board/New/BoardMultimediaLayer.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardMediaWidget.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardVideoMediaObject.h"
#include "Common/CachedDropShadowEffect.h"

#include <QGuiApplication>

namespace LS {

BoardMediaObject::BoardMediaObject(bool squeezable,
                                   BoardMediaWidget *widget,
                                   BoardMultimediaLayer *layer)
    : BoardStandardObject(squeezable, layer), m_widget(widget)
{
    // A medium may have no widget, which is why the uses of m_widget below test it first.
    if (!m_widget)
        return;
    m_widget->setParentItem(this);
    connect(m_widget, &BoardMediaWidget::playButtonClicked, this,
            &BoardMediaObject::onPlayButtonClicked);
    connect(m_widget, &BoardMediaWidget::pauseButtonClicked, this,
            &BoardMediaObject::onPauseButtonClicked);
    connect(m_widget, &BoardMediaWidget::progressSliderDragged, this,
            &BoardMediaObject::onProgressSliderDragged);
    connect(m_widget, &BoardMediaWidget::reloadButtonClicked, this,
            &BoardMediaObject::onReloadButtonClicked);
}

void BoardMediaObject::setPos(int pos)
{
    if (pos == kKeepPos)
        return;
    if (pos == kFinishedPos) {
        // The end is just recorded and shown here; unlike setFinished(), this sends no signal and
        // leaves the playing state alone.
        m_pos = kFinishedPos;
        if (m_widget)
            m_widget->setFinished(true);
        return;
    }
    if (pos == m_pos)
        return;
    m_pos = pos;
    if (isMine())
        emit modified();
    if (m_widget)
        m_widget->setPos(pos);
    // A position from the room makes the layer seek.
    if (!isMine())
        emit seeked();
}

void BoardMediaObject::setTime(int time)
{
    if (time < 0 || time == m_time)
        return;
    m_time = time;
    if (m_widget)
        m_widget->setTime(time);
}

void BoardMediaObject::setLoop(bool loop)
{
    if (loop == m_looping)
        return;
    m_looping = loop;
    if (m_widget)
        m_widget->setLoop(loop);
}

void BoardMediaObject::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    if (m_widget)
        m_widget->setName(name);
}

void BoardMediaObject::setPath(const QString &path)
{
    m_path = path;
}

void BoardMediaObject::setPlay(bool play)
{
    // Signals go out on a real change, but the widget is set every time, so it is brought back in
    // line even when the state already matched.
    if (play != m_playing) {
        m_playing = play;
        if (play)
            emit played();
        else
            emit paused();
    }
    if (m_widget)
        m_widget->setPlay(play);
}

void BoardMediaObject::update(int pos)
{
    // The player reports five times a second in whole seconds; the room hears of a new one.
    const bool moved = pos != m_pos;
    m_pos = pos;
    if (moved && isMine())
        emit modified();
    if (m_widget)
        m_widget->setPos(pos);
}

void BoardMediaObject::setFinished()
{
    m_pos = kFinishedPos;
    // A finished video stays hidden until its player window closes.
    if (!qobject_cast<BoardVideoMediaObject *>(this))
        m_playing = false;
    if (m_widget)
        m_widget->setFinished(true);
    emit modified();
}

void BoardMediaObject::pause()
{
    // Pausing an already paused medium does not send paused again, though changed still goes out.
    if (m_playing) {
        m_playing = false;
        emit paused();
    }
    if (m_widget)
        m_widget->setPlay(false);
    emit changed();
}

void BoardMediaObject::setFailed(bool failed, const QString &tip)
{
    m_failed = failed;
    if (m_widget)
        m_widget->setFailed(failed, tip);
}

void BoardMediaObject::onReloadButtonClicked()
{
    // Hidden first: a reload that fails at once shows it again.
    setFailed(false);
    emit reloaded();
    // A medium that was not playing (a video whose picture could not be taken) plays now.
    if (!m_playing)
        onPlayButtonClicked();
}

void BoardMediaObject::squeeze()
{
    if (!isMine() || !m_playing)
        return;
    // Remembers that squeezing stopped the medium, so that unsqueeze() resumes this one and leaves
    // alone a medium the user had paused.
    m_squeezed = true;
    m_playing = false;
    if (m_widget)
        m_widget->setPlay(false);
    emit paused();
    emit changed();
}

void BoardMediaObject::unsqueeze()
{
    if (!isMine() || !m_squeezed)
        return;
    m_squeezed = false;
    // Resumes along the same path as a click, so the widget, the player and the room are all told.
    onPlayButtonClicked();
}

void BoardMediaObject::objectPositionChanged(const QPointF &position)
{
    BoardStandardObject::objectPositionChanged(position);
    if (isEditable())
        emit modified();
}

void BoardMediaObject::setupDropShadow(double dx, double dy, double blur, const QColor &color)
{
    if (blur == 0)
        return;
    auto *shadow = new CachedDropShadowEffect;
    shadow->setColor(color);
    shadow->setOffset(dx, dy);
    // The radius follows the screen's pixel ratio: a blur of 16 becomes 32 at a ratio of 2.
    shadow->setBlurRadius(qApp->devicePixelRatio() * blur);
    setGraphicsEffect(shadow);
}

void BoardMediaObject::onPlayButtonClicked()
{
    // Playing a finished medium starts it over: the position goes from -1 to 0, and after played a
    // seeked is sent in place of changed.
    const bool restart = m_pos == kFinishedPos;
    if (restart) {
        setPos(0);
        if (!m_widget) {
            m_playing = true;
            emit played();
            emit seeked();
            return;
        }
        m_widget->setFinished(false);
    }
    m_playing = true;
    if (m_widget)
        m_widget->setPlay(true);
    emit played();
    if (restart)
        emit seeked();
    else
        emit changed();
}

void BoardMediaObject::onPauseButtonClicked()
{
    m_playing = false;
    if (m_widget)
        m_widget->setPlay(false);
    emit paused();
    emit changed();
}

void BoardMediaObject::onProgressSliderDragged(int value)
{
    if (!m_playing)
        return;
    // Stored before the signal, because seeked carries no value and a listener has to read the
    // position from the object.
    m_pos = value;
    emit seeked();
}

QPointF BoardMediaObject::clampToView(const QPointF &position) const
{
    BoardView *view = getBoardView();
    if (!view)
        return position;
    QRectF area = transformToScaled(QRectF(view->getViewportRect()));
    const QRectF own = rect();
    // Shrinking the area by the object's size leaves the places allowed for its top left corner.
    // In an area from 0 to 1000, a card 522 wide may have x from 0 to 478, so 600 becomes 478.
    area.setWidth(area.width() - own.width());
    area.setHeight(area.height() - own.height());
    if (area.contains(position))
        return position;
    return QPointF(qMin(area.left() + area.width(), qMax(area.left(), position.x())),
                   qMin(area.top() + area.height(), qMax(area.top(), position.y())));
}

QVariant BoardMediaObject::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Just a selected, editable object that is not being edited is held inside the view; other
    // position changes pass as they are. Qt uses the returned point as the new position.
    if (change == ItemPositionChange && isEditable() && isSelected() && !isEditing())
        return clampToView(value.toPointF());
    return BoardStandardObject::itemChange(change, value);
}

} // namespace LS
