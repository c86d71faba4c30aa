/*
 * Shows a board scene in a graphics view and hands pen, sync and graph events on to the scene or
 * to the event handler. The scene rectangle follows the view's size in resizeEvent(), or spans a
 * whole stack of pages in resizePages(). Resizes and shows run inside layOut(), which marks the
 * view as resizing and then emits laidOut(). Each paint first settles the strokes and reports the
 * visible area, then keeps the exposed region for drawBackground() while the base class paints.
 */
#include "BoardView.h"

#include "ClassroomWindow/Board/BoardDrawingPool.h"
#include "ClassroomWindow/Board/BoardEventHandler.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardGlobalResource.h"
#include "ClassroomWindow/Board/BoardObjectLayer.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardStrokePicture.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Board/PenEvent.h"
#include "Common/SharedGLContext.h"

#include <QClipboard>
#include <QGLWidget>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>

namespace LS {
namespace {

const double kDefaultPageRatio = 16.0 / 9.0;

} // namespace

bool BoardView::m_openGLRendering = false;

BoardView::BoardView(bool mousePassThrough, const QColor &background, QWidget *parent)
    : QGraphicsView(parent), m_mousePassThrough(mousePassThrough)
{
    m_scene = new BoardScene(this);
    m_eventHandler = new BoardEventHandler(m_scene, this);
    if (m_openGLRendering) {
        EnsureSharedGLContext();
        // Replaced before anything is set on viewport() below: setViewport() deletes the former
        // viewport, and its attributes and cursor would go with it.
        setViewport(new QGLWidget(this));
    }
    setScene(m_scene);
    setAcceptDrops(false);
    setRenderHint(QPainter::Antialiasing);
    setContextMenuPolicy(Qt::NoContextMenu);
    // With touch events refused, Qt delivers touches as mouse events, so they take the same path
    // as the mouse.
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents, false);
    viewport()->setAttribute(Qt::WA_TouchPadAcceptSingleTouchEvents, false);
    setFrameShape(QFrame::NoFrame);
    if (background == QColor(Qt::transparent)) {
        // What lies beneath the board (courseware, a document) shows through it.
        setStyleSheet(QStringLiteral("QGraphicsView{ border:none; background-color:transparent }"));
    } else {
        // The viewport is opaque: each repaint fills only its own area, once, in the paint,
        // instead of the view beneath it and then the viewport being filled first.
        m_background = background;
        // WA_OpaquePaintEvent promises that the paint covers every pixel; a translucent fill would
        // let stale contents show through.
        m_background.setAlpha(255);
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    }
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &BoardView::yOffsetChanged);
}

BoardView::~BoardView()
{
    // Runs for a view that never got an id as well, so removeBoard() has to accept a view that was
    // not added.
    BoardViewManager::getInstance()->removeBoard(this);
}

// The constructor reads this flag, so it has to be set before a view is created; one that exists
// keeps its viewport.
void BoardView::setOpenGLRendering(bool on)
{
    m_openGLRendering = on;
}

void BoardView::setId(short id)
{
    m_id = id;
    m_eventHandler->setTargetId(id);
    // Registered last, when the id is already in place on both the view and its event handler.
    BoardViewManager::getInstance()->addBoard(this);
}

BoardAction BoardView::getAction() const
{
    return m_scene ? m_scene->getAction() : BoardActionNone;
}

void BoardView::setAction(BoardAction action)
{
    m_scene->setAction(action);
    setCursorFromAction(action);
    // Without tracking, Qt reports mouse moves only while a button is held; the pointer has to
    // follow a hovering mouse too.
    setMouseTracking(action == BoardActionPointer);
    // A pass-through board lets the mouse reach what lies beneath it only while no action is
    // chosen; any other action makes it catch the mouse again.
    if (m_mousePassThrough)
        setAttribute(Qt::WA_TransparentForMouseEvents, action == BoardActionNone);
}

void BoardView::setCursorFromAction(BoardAction action)
{
    BoardGlobalResource *resources = BoardGlobalResource::getInstance();
    QCursor cursor(Qt::ArrowCursor);
    switch (action) {
    case BoardActionSelect:
        cursor = resources->getCursorResource(BoardGlobalResource::MouseSelect, QPoint(0, 0));
        break;
    case BoardActionEraser:
        cursor = resources->getCursorResource(BoardGlobalResource::Eraser, QPoint(0, 16));
        break;
    case BoardActionPointer:
        cursor = resources->getCursorResource(BoardGlobalResource::Pointer, QPoint(16, 16));
        break;
    case BoardActionText:
        cursor = QCursor(Qt::IBeamCursor);
        break;
    case BoardActionShape:
        cursor = QCursor(Qt::CrossCursor);
        break;
    case BoardActionPen: {
        const BoardColor color = castFromColor(BoardGlobalData::getInstance()->getWritingColor());
        BoardGlobalResource::BoardResource pen;
        // `pen` has no initial value and is used only if a resource was found for the colour;
        // otherwise the arrow stays.
        if (BoardGlobalResource::penResource(color, pen))
            cursor = resources->getCursorResource(pen, QPoint(0, 0));
        break;
    }
    default:
        break;
    }
    viewport()->setCursor(cursor);
}

// Changes the scene's rectangle only; the widget keeps its size.
void BoardView::adjustSize(const QSize &size)
{
    m_scene->setSceneRect(0, 0, size.width(), size.height());
}

QRect BoardView::getViewportRect() const
{
    return QRect(getViewportOffset(), getViewportSize());
}

QPoint BoardView::getViewportOffset() const
{
    return QPoint(getHorizontalScrollBarPosition(), getVerticalScrollBarPosition());
}

QSize BoardView::getViewportSize() const
{
    // The whole view's size, including any space that visible scroll bars take from the viewport.
    return size();
}

int BoardView::getHorizontalScrollBarPosition() const
{
    return horizontalScrollBar() ? horizontalScrollBar()->sliderPosition() : 0;
}

int BoardView::getVerticalScrollBarPosition() const
{
    return verticalScrollBar() ? verticalScrollBar()->sliderPosition() : 0;
}

// Negative positions are ignored, while one beyond the end is limited by the scroll bar to its
// range.
void BoardView::setHorizontalScrollBarPosition(int position)
{
    if (position >= 0 && horizontalScrollBar())
        horizontalScrollBar()->setSliderPosition(position);
}

void BoardView::setVerticalScrollBarPosition(int position)
{
    if (position >= 0 && verticalScrollBar())
        verticalScrollBar()->setSliderPosition(position);
}

void BoardView::setScrollBarEnabled(bool) {}

void BoardView::setPageDetail(int count, double ratio)
{
    m_pageCount = count;
    // A ratio of practically zero counts as unset and becomes 16:9. Both values are stored before
    // fit(), so whatever it asks of the view is current.
    m_pageRatio = qAbs(ratio) <= 1e-12 ? kDefaultPageRatio : ratio;
    m_scene->fit();
}

void BoardView::setAllOperable(bool operable)
{
    m_allOperable = operable;
    m_scene->setAllOperable(operable);
    // Disabled scroll bars stop the user only; the setters above still move them from code.
    horizontalScrollBar()->setEnabled(operable);
    verticalScrollBar()->setEnabled(operable);
}

void BoardView::setPenOperable(bool operable)
{
    m_penOperable = operable;
    m_scene->setPenOperable(operable);
}

bool BoardView::isReady() const
{
    return true;
}

void BoardView::activate()
{
    m_scene->activate();
}

void BoardView::squeeze()
{
    m_scene->squeeze();
}

void BoardView::unsqueeze()
{
    m_scene->unsqueeze();
}

int BoardView::addPicture(const QString &path)
{
    setFocus();
    if (!m_scene)
        return -1;
    // Anything that does not start with "http" is read as a local file, and its image replaces
    // what the clipboard held.
    if (!path.startsWith(QLatin1String("http")))
        QGuiApplication::clipboard()->setImage(QImage(path));
    return m_scene->addPicture(path);
}

void BoardView::addMultimedia(BoardMultimedia kind, const QString &path, const QString &name)
{
    setFocus();
    if (m_scene)
        m_scene->addMultimedia(kind, path, name);
}

void BoardView::updateLocalPicture(int notifierId, const QString &path)
{
    if (m_scene)
        BoardScene::updateLocalPicture(notifierId, path);
}

void BoardView::handlePenEvent(const PenEvent *event)
{
    if (!event || !event->isOk())
        return;
    const int dx = getHorizontalScrollBarPosition();
    const int dy = getVerticalScrollBarPosition();
    if (dx == 0 && dy == 0) {
        m_scene->handlePenEvent(event);
        return;
    }
    // The copy lives only until this method returns, so the scene must not keep the pointer.
    // Unscrolled, the caller's event is passed on as it is.
    const PenEvent shifted = event->offseted(dx, dy);
    m_scene->handlePenEvent(&shifted);
}

void BoardView::handleBoardSyncEvent(BoardSyncType type,
                                     unsigned int key,
                                     const BoardSyncEvent *event)
{
    m_eventHandler->handleBoardSyncEvent(type, key, event);
}

void BoardView::handleGraphEvent(const GraphEvent *event, int length, quint64 place)
{
    m_eventHandler->handleGraphEvent(event, length, place);
}

void BoardView::handleWritingWriteEvent(const GraphWritingWriteEvent *event, quint64 place)
{
    m_scene->handleWritingWriteEvent(event, false, place);
}

// Calls can nest, as when resizing the view resizes its viewport. The rollback restores the former
// value instead of clearing it, so m_resizing holds until the outermost call ends. laidOut() is
// emitted while it is still set, once for each call, so a slot may run several times for one
// resize.
template<typename Handle> bool BoardView::layOut(Handle handle)
{
    const QScopedValueRollback<bool> resizing(m_resizing, true);
    const bool handled = handle();
    emit laidOut();
    return handled;
}

bool BoardView::event(QEvent *event)
{
    if (event->type() != QEvent::Resize)
        return QGraphicsView::event(event);
    return layOut([&] { return QGraphicsView::event(event); });
}

bool BoardView::viewportEvent(QEvent *event)
{
    // The viewport's Resize reaches resizeEvent() too, often after the view's own.
    if (event->type() != QEvent::Resize)
        return QGraphicsView::viewportEvent(event);
    // The whole dispatch is wrapped, so a resizeEvent() it reaches, a subclass's override
    // included, has returned before laidOut() is emitted.
    return layOut([&] { return QGraphicsView::viewportEvent(event); });
}

void BoardView::mousePressEvent(QMouseEvent *event)
{
    QGraphicsView::mousePressEvent(event);
    // A board never lets a click through to the widget under it.
    event->accept();
}

void BoardView::mouseReleaseEvent(QMouseEvent *event)
{
    QGraphicsView::mouseReleaseEvent(event);
    event->accept();
}

void BoardView::keyPressEvent(QKeyEvent *event)
{
    // On a board that may not be operated the scene never sees the key; QWidget's handler ignores
    // it, which lets it travel on to the parent widget.
    if (m_allOperable || m_penOperable)
        QGraphicsView::keyPressEvent(event);
    else
        QWidget::keyPressEvent(event);
}

void BoardView::keyReleaseEvent(QKeyEvent *event)
{
    if (m_allOperable || m_penOperable)
        QGraphicsView::keyReleaseEvent(event);
    else
        QWidget::keyReleaseEvent(event);
}

void BoardView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    // A scene as large as the view leaves nothing to scroll. resizePages() calls the base handler
    // directly, so this size does not get in the way of its taller one.
    m_scene->setSceneRect(0, 0, width(), height());
}

void BoardView::showEvent(QShowEvent *event)
{
    // Shown again, the plain view centres itself on its centre at its former size.
    layOut([&] {
        QGraphicsView::showEvent(event);
        return true;
    });
}

void BoardView::paintEvent(QPaintEvent *event)
{
    BoardStrokePicture::beginPaint();
    BoardDrawingPool::beginFrame();
    // The room's strokes join the ink before the paint, which would draw each on its own;
    // those left on their own stand by their order.
    if (BoardWritingLayer *layer = m_scene ? m_scene->getWritingLayer() : nullptr) {
        layer->settleRecordedStrokes();
        layer->stackStrokes();
    }
    // Reported before the base class paints, so that what enters or leaves the visible area is
    // settled for this very frame.
    if (m_scene)
        m_scene->getObjectLayer()->showArea(mapToScene(viewport()->rect()).boundingRect());
    // drawBackground() is given only a rectangle, while the exposed region may be several separate
    // pieces. The member holds it for the length of this paint and then returns to its former
    // value.
    const QScopedValueRollback<QRegion> exposed(m_exposed, event->region());
    QGraphicsView::paintEvent(event);
}

void BoardView::drawBackground(QPainter *painter, const QRectF &rect)
{
    // The ink's tiles still to be drawn go to the helpers first: they draw while the
    // background and what lies beneath the ink are painted.
    if (BoardWritingLayer *layer = m_scene ? m_scene->getWritingLayer() : nullptr)
        layer->drawAheadFor(painter, m_exposed);
    if (!m_background.isValid()) {
        QGraphicsView::drawBackground(painter, rect);
        return;
    }
    // In the viewport's own pixels: the paint's clip keeps the fill to what is repainted.
    painter->save();
    // The painter arrives in scene coordinates, where a scrolled view's corner is not (0, 0). The
    // restore below brings them back for the items painted next.
    painter->resetTransform();
    painter->fillRect(viewport()->rect(), m_background);
    painter->restore();
}

void BoardView::tabletEvent(QTabletEvent *event)
{
    // Ignored: the platform then delivers the tablet as a mouse.
    QWidget::tabletEvent(event);
}

// Page 2 with y 30 and pages 600 high gives y 1230; x is the same on every page.
QPointF BoardView::pagedOffsetToPosition(const BoardOffset &offset, int pageHeight)
{
    return QPointF(offset.x, offset.page * pageHeight + offset.y);
}

// A page of -1 means the one the position falls on: y 1230 with pages 600 high gives page 2 and y
// 30. A given page is kept even if the position lies outside it, so the same y on page 1 gives
// 630. A position slightly above the top, such as -10, is cut to page 0 and keeps its negative y.
BoardOffset BoardView::pagedPositionToOffset(const QPointF &position, int page, int pageHeight)
{
    // Before the first layout the pages have no height: everything is on page 0.
    if (page == -1)
        page = pageHeight > 0 ? static_cast<int>(position.y() / pageHeight) : 0;
    BoardOffset offset;
    offset.page = static_cast<short>(page);
    offset.x = position.x();
    offset.y = position.y() - static_cast<double>(pageHeight) * page;
    return offset;
}

// Keeps the same relative place in the stack across a resize. pageHeight comes in as the old
// height and goes out as the new one: three pages growing from 600 to 800 move a scroll position
// of 900 to 1200.
void BoardView::resizePages(QResizeEvent *event, int pages, int &pageWidth, int &pageHeight)
{
    const qint64 oldHeight = static_cast<qint64>(pages) * pageHeight;
    // Read before the base handler and the new scene rectangle, since either may change the scroll
    // range and with it the position.
    const int oldPosition = getVerticalScrollBarPosition();
    QGraphicsView::resizeEvent(event);
    pageWidth = width();
    pageHeight = height();
    const qint64 newHeight = static_cast<qint64>(pages) * pageHeight;
    // Set before the position is restored: the scroll range follows from this rectangle, and a
    // position beyond the old range would be cut. At the first layout the old height is 0, so
    // there is no place to keep and nothing to divide by.
    m_scene->setSceneRect(0, 0, pageWidth, newHeight);
    // Rounded: cut at every resize, the place would creep upwards.
    if (oldHeight != 0)
        setVerticalScrollBarPosition(int(qRound64(double(oldPosition) * newHeight / oldHeight)));
}

} // namespace LS
