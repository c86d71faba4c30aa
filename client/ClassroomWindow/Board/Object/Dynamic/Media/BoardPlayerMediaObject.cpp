/*
 * Runs the video window on the board: a renderer shows the picture and a control widget lies over
 * it, both kept at the window's size. That size is stored in scaled units and changes through
 * setSize() or a drag of the bounding box; either way applySize() hands it to both children.
 * Maximising by button saves size and position first, and leaving puts them back. Closing takes
 * the object off the board and tells the scene.
 */
#include "BoardPlayerMediaObject.h"

#include "ClassroomWindow/Board/BoardRectangularBoundingBox.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardView.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardPlayerMediaWidget.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/Engine/BoardPlayerRenderer.h"

namespace LS {

const QSizeF BoardPlayerMediaObject::kDefaultSize(1632, 918);
const QSizeF BoardPlayerMediaObject::kMaxSize(1920, 1080);

BoardPlayerMediaObject::BoardPlayerMediaObject(BoardMultimediaLayer *layer)
    : BoardMediaObject(true, new BoardPlayerMediaWidget(nullptr), layer)
{
    m_renderer = new BoardPlayerRenderer(this);
    m_renderer->setStandardSize(QSize(16, 9));
    BoardPlayerMediaWidget *widget = getPlayerWidget();
    // The widget sees the window's mouse events: a click on the video plays or pauses.
    installSceneEventFilter(widget);
    // The controls must stay above the picture, or it would cover them.
    m_renderer->setZValue(0);
    widget->setZValue(1);
    widget->setVisible(false);
    widget->setFocusProxy(this);
    connect(widget, &BoardPlayerMediaWidget::closeButtonClicked, this,
            &BoardPlayerMediaObject::onCloseButtonClicked);
    connect(widget, &BoardPlayerMediaWidget::replyButtonClicked, this,
            &BoardPlayerMediaObject::onReplayButtonClicked);
    connect(widget, &BoardPlayerMediaWidget::enterMaxButtonClicked, this,
            &BoardPlayerMediaObject::onEnterMaxButtonClicked);
    connect(widget, &BoardPlayerMediaWidget::leaveMaxButtonClicked, this,
            &BoardPlayerMediaObject::onLeaveMaxButtonClicked);
}

BoardPlayerMediaWidget *BoardPlayerMediaObject::getPlayerWidget() const
{
    // The cast holds because the constructor always passes a BoardPlayerMediaWidget to the base.
    return static_cast<BoardPlayerMediaWidget *>(getWidget());
}

void BoardPlayerMediaObject::createEvent(bool editable)
{
    BoardPlayerMediaWidget *widget = getPlayerWidget();
    // Whoever may edit the window sees the controls on hovering over it; for others they are
    // visible from the start.
    if (editable) {
        widget->switchToTeacherMode();
        widget->hide();
    } else {
        widget->switchToStudentMode();
        widget->show();
    }
}

QRectF BoardPlayerMediaObject::rect() const
{
    // An invalid size gives an empty rectangle, not one with negative sides.
    return QRectF(QPointF(0, 0), m_size.isValid() ? m_size : QSizeF(0, 0));
}

void BoardPlayerMediaObject::draw(QPainter *) {}

QSizeF BoardPlayerMediaObject::getSize() const
{
    return transformFromScaled(m_size);
}

void BoardPlayerMediaObject::applySize(const QSizeF &size)
{
    m_renderer->resize(size);
    getPlayerWidget()->resize(size);
}

void BoardPlayerMediaObject::setSize(const QSizeF &size, bool scaled)
{
    // The scene has to be told before m_size changes, since the object's bounds depend on it and
    // the scene would otherwise keep outdated ones.
    prepareGeometryChange();
    m_size = scaled ? size : transformToScaled(size);
    applySize(m_size);
    // The first sizing builds the box; later ones fit the existing box to the new size.
    if (BoardBoundingBox *box = getBoundingBox())
        box->synchronize();
    else
        buildBoundingBox();
}

void BoardPlayerMediaObject::switchToDefaultMode()
{
    setSize(kDefaultSize, true);
    center();
}

void BoardPlayerMediaObject::enableScrollBar(bool enabled)
{
    if (BoardView *view = getBoardView())
        view->setScrollBarEnabled(enabled);
}

void BoardPlayerMediaObject::setMax(bool max)
{
    // Switches the mode alone: size and position stay, and nothing is saved for leaving it, unlike
    // in onEnterMaxButtonClicked().
    if (max == m_max)
        return;
    m_max = max;
    setControlable(!max);
    getPlayerWidget()->setMax(max);
    enableScrollBar(!max);
}

void BoardPlayerMediaObject::close()
{
    onCloseButtonClicked();
}

void BoardPlayerMediaObject::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    BoardMediaObject::hoverEnterEvent(event);
    getPlayerWidget()->show();
}

void BoardPlayerMediaObject::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    BoardMediaObject::hoverLeaveEvent(event);
    getPlayerWidget()->hide();
}

BoardBoundingBox *BoardPlayerMediaObject::createBoundingBox()
{
    if (BoardBoundingBox *box = getBoundingBox())
        return box;
    auto *box = new BoardRectangularBoundingBox(BoardRectangularBoundingBox::Four, this);
    box->setMinimumLength(kMinimumLength);
    connect(box, &BoardBoundingBox::resized, this, &BoardPlayerMediaObject::onBoundingBoxResized);
    connect(box, &BoardBoundingBox::resizing, this, &BoardPlayerMediaObject::onBoundingBoxResizing);
    return box;
}

void BoardPlayerMediaObject::onBoundingBoxResized() {}

void BoardPlayerMediaObject::onBoundingBoxResizing()
{
    auto *box = qobject_cast<BoardRectangularBoundingBox *>(getBoundingBox());
    if (!box)
        return;
    prepareGeometryChange();
    // The box leads during a drag, so its size is taken over directly; setSize() would synchronize
    // the box while it is being dragged.
    m_size = box->getRect().size();
    applySize(m_size);
}

void BoardPlayerMediaObject::onCloseButtonClicked()
{
    // Scene and view are looked up before remove(), so the steps after it do not depend on the
    // object still being on the board.
    BoardScene *boardScene = getBoardScene();
    BoardView *view = getBoardView();
    remove();
    // A window closed while maximised had switched the scroll bars off.
    if (view)
        view->setScrollBarEnabled(true);
    if (boardScene)
        emit boardScene->elementRemoved(this);
}

void BoardPlayerMediaObject::onReplayButtonClicked()
{
    // The base class keeps this slot private, so it is called by name. On a finished video it
    // restarts from 0.
    QMetaObject::invokeMethod(this, "onPlayButtonClicked");
}

void BoardPlayerMediaObject::onEnterMaxButtonClicked()
{
    if (!m_max) {
        m_max = true;
        setControlable(false);
        getPlayerWidget()->setMax(true);
        enableScrollBar(false);
    }
    // Saved before setSize() and center() overwrite both values.
    m_savedSize = m_size;
    m_savedPosition = pos();
    setSize(kMaxSize, true);
    center();
    emit modified();
}

void BoardPlayerMediaObject::onLeaveMaxButtonClicked()
{
    if (m_max) {
        m_max = false;
        setControlable(true);
        getPlayerWidget()->setMax(false);
        enableScrollBar(true);
    }
    // Nothing is saved if the window was maximised through setMax(); it then gets the default 1632
    // by 918, centred.
    if (m_savedSize.width() <= 0 || m_savedSize.height() <= 0) {
        setSize(kDefaultSize, true);
        center();
    } else {
        setSize(m_savedSize, true);
        setPosition(m_savedPosition);
    }
    m_savedPosition = QPointF();
    // An empty size marks that nothing is saved, so a later leave cannot restore an outdated
    // place.
    m_savedSize = QSizeF(0, 0);
    emit modified();
}

} // namespace LS
