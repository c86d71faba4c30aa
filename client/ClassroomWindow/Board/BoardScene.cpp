/*
 * Holds a board's layers and routes input between them. Mouse presses go to the tool chosen by
 * setAction(), which can name a current handler that receives the moves and the release; media
 * objects and the select tool also get the scene's own handling. Scrolling compares the objects in
 * view with the earlier set, so that content is held for visible objects and given up for others.
 * Objects made here get an id before elementAdded() announces them. Uploads are tracked in a table
 * shared by the scenes, and remote strokes are decoded into view positions.
 */
#include "BoardScene.h"

#include "ClassroomWindow/Board/BoardBoundingBox.h"
#include "ClassroomWindow/Board/BoardBoundingLayer.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardIndicatorLayer.h"
#include "ClassroomWindow/Board/BoardMouseIndicator.h"
#include "ClassroomWindow/Board/BoardObjectLayer.h"
#include "ClassroomWindow/Board/BoardPenIndicator.h"
#include "ClassroomWindow/Board/BoardSelectionIndicator.h"
#include "ClassroomWindow/Board/BoardShapeFactory.h"
#include "ClassroomWindow/Board/BoardShapeObject.h"
#include "ClassroomWindow/Board/BoardStickerObject.h"
#include "ClassroomWindow/Board/BoardTextItem.h"
#include "ClassroomWindow/Board/BoardTextObject.h"
#include "ClassroomWindow/Board/BoardToolBar.h"
#include "ClassroomWindow/Board/BoardView.h"
#include "ClassroomWindow/Board/BoardWritingIndicator.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Board/GraphEvent.h"
#include "ClassroomWindow/Board/New/BoardMultimediaLayer.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardAudioMediaObject.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardVideoMediaObject.h"
#include "ClassroomWindow/Board/Object/Dynamic/Picture/BoardPictureObject.h"
#include "ClassroomWindow/Board/PenEvent.h"

#include <QGraphicsSceneHelpEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QKeyEvent>
#include <QToolTip>

#include <algorithm>

namespace LS {
namespace {

// Higher values are drawn on top: strokes over objects, media over strokes and indicators, frames
// over the rest.
const qreal kObjectLayerZ = 101;
const qreal kWritingLayerZ = 102;
const qreal kIndicatorLayerZ = 103;
const qreal kMultimediaLayerZ = 104;
const qreal kBoundingLayerZ = 200;
// The pointer picture is centred on the pointed position.
const QPointF kPointerHotSpot(16, 16);
// A frame of the fastest screens in common use: a mouse reports many more positions than any
// screen shows.
const int kPointerFrameMs = 16;

} // namespace

// Shared by all scenes, with ids from one counter, so an id alone finds the object, whichever
// board it is on.
QHash<int, BoardScene::PendingUpload> BoardScene::m_pendingUploadNotifierObjectHash;
int BoardScene::m_pendingUploadNotifierIdSeed = 0;

BoardScene::BoardScene(QObject *parent) : QGraphicsScene(parent)
{
    // An explicit rectangle: the scene does not grow with its items; the view sizes it.
    setSceneRect(0, 0, -1, -1);
    // Adding and moving items stays cheap without an index, but each lookup by position goes over
    // the items one by one.
    setItemIndexMethod(NoIndex);

    m_objectLayer = new BoardObjectLayer(this);
    m_objectLayer->setZValue(kObjectLayerZ);
    m_writingLayer = new BoardWritingLayer(this);
    m_writingLayer->setZValue(kWritingLayerZ);
    m_boundingLayer = new BoardBoundingLayer(this);
    m_boundingLayer->setZValue(kBoundingLayerZ);
    m_indicatorLayer = new BoardIndicatorLayer(this);
    m_indicatorLayer->setZValue(kIndicatorLayerZ);
    m_multimediaLayer = new BoardMultimediaLayer(this);
    m_multimediaLayer->setZValue(kMultimediaLayerZ);
    m_allLayers = {m_objectLayer, m_writingLayer, m_indicatorLayer, m_multimediaLayer,
                   m_boundingLayer};
    // The indicator layer is left out, so fit() does not reach it.
    m_scaledLayers = {m_objectLayer, m_writingLayer, m_multimediaLayer, m_boundingLayer};

    m_penIndicator = new BoardPenIndicator(m_indicatorLayer);
    m_penIndicator->setPos(0, 0);
    m_penIndicator->hide();
    // In the bounding layer rather than the indicator layer, so that it lies above media too.
    m_mouseIndicator = new BoardMouseIndicator(m_boundingLayer);
    m_mouseIndicator->setPos(0, 0);
    m_mouseIndicator->hide();

    // Connected after the layer lists are filled and the first rectangle is set, so building the
    // scene does not call fit().
    connect(this, &QGraphicsScene::sceneRectChanged, this, &BoardScene::fit);
    if (BoardView *view = getView())
        connect(view, &BoardView::yOffsetChanged, this, &BoardScene::onViewportChanged);
    connect(m_writingLayer, &BoardWritingLayer::erased, this, &BoardScene::writingErased);
    connect(m_writingLayer, &BoardWritingLayer::writed, this, &BoardScene::writingWrited);
    m_pointerFrame.setSingleShot(true);
    m_pointerFrame.setTimerType(Qt::PreciseTimer);
    m_pointerFrame.setInterval(kPointerFrameMs);
    connect(&m_pointerFrame, &QTimer::timeout, this, &BoardScene::sendPendingPointer);
}

BoardScene::~BoardScene()
{
    // The strokes of a long class, tens of thousands, take long to free: they go a slice at a
    // time once the board is gone.
    removeItem(m_writingLayer);
    // The base destructor deletes the items still in the scene; the layer has left it by now and
    // is handed over here instead.
    BoardWritingLayer::letGo(m_writingLayer);
}

BoardView *BoardScene::getView() const
{
    return qobject_cast<BoardView *>(parent());
}

void BoardScene::setSceneRect(const QRectF &rect)
{
    // Qt takes a null rectangle as no rectangle and would grow the scene with its items; a size of
    // (-1, -1) is not null, so it avoids that.
    QGraphicsScene::setSceneRect(rect.isNull() ? QRectF(0, 0, -1, -1) : rect);
}

void BoardScene::setSceneRect(qreal x, qreal y, qreal width, qreal height)
{
    setSceneRect(QRectF(x, y, width, height));
}

// Leaves the old tool and enters the new one. Selection and focus go first, and m_action changes
// last, so directly connected slots of pointerShow() and pointerHide() still run under the old
// tool. A change between two tools keeps the current handler; BoardActionNone drops it.
void BoardScene::setAction(BoardAction action)
{
    const BoardAction old = m_action;
    clean();
    if (action == BoardActionPointer && old != BoardActionPointer) {
        emit pointerShow();
    } else if (old == BoardActionPointer && action != BoardActionPointer) {
        // A position sent after the hide would show the pointer again.
        m_pointerPending = false;
        m_pointerFrame.stop();
        emit pointerHide();
    }
    // Checked on its own, so that a direct change between pointer and pen also prepares
    // or releases the writing layer.
    if (action == BoardActionPen && old != BoardActionPen)
        m_writingLayer->prepare();
    else if (old == BoardActionPen && action != BoardActionPen)
        m_writingLayer->unprepare();
    if (action == BoardActionNone)
        setCurrentMouseHandler(nullptr);
    m_action = action;
}

void BoardScene::fit()
{
    for (BoardLayer *layer : qAsConst(m_scaledLayers))
        layer->fit();
}

void BoardScene::clean()
{
    clearFocus();
    clearSelection();
    setFocusItem(nullptr);
}

void BoardScene::activate()
{
    m_multimediaLayer->activate();
}

void BoardScene::setAllOperable(bool operable)
{
    for (BoardLayer *layer : qAsConst(m_allLayers))
        layer->setAllOperable(operable);
}

void BoardScene::setPenOperable(bool operable)
{
    for (BoardLayer *layer : qAsConst(m_allLayers))
        layer->setPenOperable(operable);
}

QRectF BoardScene::viewportRect() const
{
    const BoardView *view = getView();
    return view ? QRectF(view->getViewportRect()) : QRectF();
}

bool BoardScene::tracksInView(const BoardLayerObject *object) const
{
    // Strokes hold no content to give up: their layer draws the finished ones, whatever
    // their number, and a board may hold tens of thousands.
    return object && object->isSqueezable() && object->getLayer() != m_writingLayer;
}

// Compares the objects now in view with those of the last call. If A and B were in view and now B
// and C are, C gets unsqueeze(), A gets squeeze() and B is left alone. Hidden objects count as out
// of view.
void BoardScene::onViewportChanged()
{
    const QRectF visible = viewportRect();
    QHash<BoardLayerObject *, QPointer<BoardLayerObject>> inView;
    // Rectangles only: an exact test of every object's shape on each scroll costs more
    // than holding the content of an object that just misses the view.
    for (BoardLayer *layer : qAsConst(m_allLayers)) {
        if (layer == m_writingLayer)
            continue;
        const QList<QGraphicsItem *> children = layer->childItems();
        for (QGraphicsItem *item : children) {
            auto *object = dynamic_cast<BoardLayerObject *>(item);
            if (tracksInView(object) && object->isVisible() &&
                object->sceneBoundingRect().intersects(visible))
                inView.insert(object, object);
        }
    }
    for (auto it = inView.cbegin(); it != inView.cend(); ++it) {
        // The value is checked, not the key: a deleted object leaves a null value, and a new
        // object at the same address must still count as newly in view.
        if (!m_inViewObjects.value(it.key()) && it.value())
            it.value()->unsqueeze();
    }
    for (auto it = m_inViewObjects.cbegin(); it != m_inViewObjects.cend(); ++it) {
        if (!inView.contains(it.key()) && it.value())
            it.value()->squeeze();
    }
    m_inViewObjects = inView;
}

// Puts one object among those in view without waiting for a scroll. A rectangle that starts at (0,
// 0) is moved to the object's position: 100 x 50 at (300, 400) becomes (300, 400, 100, 50) in
// layer coordinates. An empty rectangle passes the test, so an object without a size gets its
// content at once; the next onViewportChanged() checks it again.
void BoardScene::addSqueezableObject(BoardLayerObject *object)
{
    if (!tracksInView(object) || m_inViewObjects.value(object))
        return;
    QRect area = object->rect().toRect();
    if (area.topLeft() == QPoint(0, 0))
        area.moveTopLeft(object->pos().toPoint());
    if (!area.isEmpty() && !area.intersects(object->transformToScaled(viewportRect()).toRect()))
        return;
    object->unsqueeze();
    m_inViewObjects.insert(object, object);
}

void BoardScene::squeeze()
{
    clean();
    for (BoardLayer *layer : qAsConst(m_allLayers))
        layer->squeeze();
    // The set stays, so that unsqueeze() restores exactly these objects.
    for (const QPointer<BoardLayerObject> &object : qAsConst(m_inViewObjects)) {
        if (object)
            object->squeeze();
    }
}

void BoardScene::unsqueeze()
{
    for (BoardLayer *layer : qAsConst(m_allLayers))
        layer->unsqueeze();
    for (const QPointer<BoardLayerObject> &object : qAsConst(m_inViewObjects)) {
        if (object)
            object->unsqueeze();
    }
}

void BoardScene::addElement(BoardStandardObject *element)
{
    emit elementAdded(element);
}

void BoardScene::addShapeElement(BoardShapeObject *element)
{
    // The scene's listeners hear of the element before its own created() goes out.
    emit elementAdded(element);
    emit element->created();
}

void BoardScene::addStickerElement(BoardStickerObject *element)
{
    emit elementAdded(element);
    emit element->created();
}

// Gives a new object its id and the local user as creator. An id of 0 means none could be had; the
// object then stays unannounced and the callers delete it.
bool BoardScene::claimObjectId(BoardStandardObject *object)
{
    BoardGlobalData *global = BoardGlobalData::getInstance();
    const quint16 id = global->newObjectId();
    if (id == 0)
        return false;
    object->setObjectId(id);
    object->setCreatorId(static_cast<quint32>(global->getUserId()));
    return true;
}

// Returns -1 on failure, 0 for a picture from the web, for which no upload is registered, and
// otherwise the notifier id that updateLocalPicture() takes.
int BoardScene::addPicture(const QString &path)
{
    auto *picture = new BoardPictureObject(m_objectLayer);
    if (!claimObjectId(picture)) {
        delete picture;
        return -1;
    }
    if (BoardView *view = getView())
        picture->setPos(m_objectLayer->transformToScaled(QPointF(view->getViewportOffset())));
    clean();
    emit elementAdded(picture);
    picture->show();
    if (path.startsWith(QLatin1String("http"))) {
        picture->loadCloudPicture(path);
        return 0;
    }
    picture->loadLocalPicture(path);
    return registerUploadNotifier(picture);
}

// Files the object under a fresh id, starting at 1, until its upload is reported or the object
// leaves through destroy(). An object that is no IBoardUploadNotifier gets -1.
int BoardScene::registerUploadNotifier(BoardStandardObject *object)
{
    auto *notifier = dynamic_cast<IBoardUploadNotifier *>(object);
    if (!notifier)
        return -1;
    const int id = ++m_pendingUploadNotifierIdSeed;
    notifier->setNotifierId(id);
    m_pendingUploadNotifierObjectHash.insert(id, {object, notifier});
    // Removed from the board (by anyone): its upload no longer reaches it.
    connect(object, &BoardObject::destroyed, object, [id] { dropUploadNotifier(id); });
    return id;
}

void BoardScene::dropUploadNotifier(int notifierId)
{
    m_pendingUploadNotifierObjectHash.remove(notifierId);
}

bool BoardScene::isUploadPending(int notifierId)
{
    return m_pendingUploadNotifierObjectHash.value(notifierId).object;
}

void BoardScene::updateLocalPicture(int notifierId, const QString &path)
{
    // Taking the entry out means that an id works once; an unknown id yields no object and does
    // nothing. An object that has left its scene is passed over.
    const PendingUpload pending = m_pendingUploadNotifierObjectHash.take(notifierId);
    if (pending.object && pending.object->scene())
        pending.notifier->updateLocalPicture(path);
}

void BoardScene::addMultimedia(BoardMultimedia kind, const QString &path, const QString &name)
{
    BoardMediaObject *object = nullptr;
    if (kind == BoardMultimediaVideo)
        object = new BoardVideoMediaObject(m_multimediaLayer);
    else if (kind == BoardMultimediaAudio)
        object = new BoardAudioMediaObject(m_multimediaLayer);
    if (!object)
        return;
    if (!claimObjectId(object)) {
        delete object;
        return;
    }
    clean();
    object->show();
    object->center();
    // Path and name are set before elementAdded(), so its listeners find them; created() comes
    // last, when the object is already selected.
    object->setPath(path);
    object->setName(name);
    emit elementAdded(object);
    object->setSelected(true);
    emit object->created();
}

void BoardScene::prepareUploadingSnapshot(QString icon)
{
    // Works as a slot of a video object's signal, since the video is found through sender(); with
    // any other sender it does nothing.
    auto *video = qobject_cast<BoardVideoMediaObject *>(sender());
    if (!video)
        return;
    const int id = registerUploadNotifier(video);
    if (BoardView *view = getView())
        emit view->snapshotToBeUploaded(id, icon);
}

void BoardScene::removeElement(BoardStandardObject *element)
{
    if (element)
        element->remove();
}

void BoardScene::showPointer()
{
    if (!m_mouseIndicator->isVisible())
        m_mouseIndicator->show();
}

void BoardScene::hidePointer()
{
    if (m_mouseIndicator->isVisible())
        m_mouseIndicator->hide();
}

void BoardScene::movePointer(const QPointF &position)
{
    // A position that maps to (100, 80) puts the picture's corner at (84, 64), so that the hot
    // spot lies on it.
    m_mouseIndicator->setPos(m_boundingLayer->transformToScaled(position) - kPointerHotSpot);
}

// Tells whether a standard object, a toolbar or a frame lies at the position. items() gives the
// candidates and, except for toolbars, contains() settles each. The parent is tried as well
// because some objects show themselves through a child item, as the rectangle and polygon shapes
// do.
bool BoardScene::isStandardObject(const QPointF &position) const
{
    const auto holds = [&](const QGraphicsItem *item) {
        return item->contains(item->mapFromScene(position));
    };
    const QList<QGraphicsItem *> found =
        items(position, Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (QGraphicsItem *item : found) {
        if (dynamic_cast<BoardStandardObject *>(item) && holds(item))
            return true;
        QGraphicsItem *parent = item->parentItem();
        if (parent && dynamic_cast<BoardStandardObject *>(parent) && holds(parent))
            return true;
        if (dynamic_cast<BoardToolBar *>(item))
            return true;
        if (dynamic_cast<BoardBoundingBox *>(item) && holds(item))
            return true;
    }
    return false;
}

bool BoardScene::isMultimediaObject(const QPointF &position) const
{
    const auto isMedia = [](QGraphicsItem *item) {
        return dynamic_cast<BoardMediaObject *>(item) != nullptr;
    };
    const QList<QGraphicsItem *> found = items(position);
    for (QGraphicsItem *item : found) {
        if (isMedia(item) || (item->parentItem() && isMedia(item->parentItem())))
            return true;
    }
    return false;
}

bool BoardScene::isObjectUnderSelect(const QPointF &position)
{
    if (isStandardObject(position) || isMultimediaObject(position))
        return true;
    // The scene's own press goes through the items under the pixel pressed (the views show
    // the scene unscaled), and the first selectable one takes it.
    const QRectF pixel = pixelAt(position);
    // The writing layer must be told of the area before items() looks, as for a press, so that
    // strokes are found too.
    lookAt(pixel);
    const QList<QGraphicsItem *> found = items(pixel, Qt::IntersectsItemShape);
    return std::any_of(found.cbegin(), found.cend(), [](const QGraphicsItem *item) {
        return item->flags().testFlag(QGraphicsItem::ItemIsSelectable);
    });
}

QRectF BoardScene::pixelAt(const QPointF &position)
{
    return QRectF(position, QSizeF(1, 1));
}

void BoardScene::lookAt(const QRectF &area)
{
    if (m_writingLayer)
        m_writingLayer->lookAt(area);
}

// Gives the handler of the running drag, or null once it is deleted or has left this scene. A
// handler that is a QObject but no graphics item is checked for deletion only.
IBoardMouseEventHandler *BoardScene::getCurrentMouseHandler() const
{
    if (!m_currentMouseHandlerGuard)
        return nullptr;
    // An item that left the board (a shape removed during its drag) gets nothing more.
    auto *item = qobject_cast<QGraphicsObject *>(m_currentMouseHandlerGuard.data());
    return item && item->scene() != this ? nullptr : m_currentMouseHandler;
}

void BoardScene::setCurrentMouseHandler(IBoardMouseEventHandler *handler)
{
    m_currentMouseHandler = handler;
    // The guard notices deletion, which the plain interface pointer cannot; a handler that is no
    // QObject leaves it null and is never called.
    m_currentMouseHandlerGuard = dynamic_cast<QObject *>(handler);
}

QRectF BoardScene::getSelectionBoundingRect() const
{
    QRectF bounds;
    const QList<QGraphicsItem *> selected = selectedItems();
    for (const QGraphicsItem *item : selected)
        bounds = bounds.united(QRectF(item->pos(), item->boundingRect().size()));
    return bounds.isNull() ? QRectF(0, 0, 0, 0) : bounds;
}

void BoardScene::handlePenEvent(const PenEvent *event)
{
    if (!event)
        return;
    // The writing layer gets every event, the pen picture only those whose isUsing() is true.
    m_writingLayer->handlePenEvent(event);
    if (event->isUsing())
        m_penIndicator->handlePenEvent(event);
}

// Draws a segment written by a participant and, with showIndicator, moves that participant's
// marker to its end. Points arrive as a page and a place on it, and the view turns them into
// positions. A hovering pen adds no ink but still moves the marker.
void BoardScene::handleWritingWriteEvent(const GraphWritingWriteEvent *event,
                                         bool showIndicator,
                                         quint64 place)
{
    BoardView *view = getView();
    if (!view || !event)
        return;
    const auto toPosition = [&](qint32 x, qint32 y) {
        const QPointF decoded = decodeStandardPoint(x, y);
        BoardOffset offset;
        offset.page = static_cast<short>(event->page);
        offset.x = decoded.x();
        offset.y = decoded.y();
        return view->convertOffsetToPosition(offset);
    };
    const quint8 flags = event->flags;
    const QPointF from = toPosition(event->x1, event->y1);
    const QPointF to = toPosition(event->x2, event->y2);
    const int color = event->color;
    if (!(flags & BoardWritingData::Hover) && m_writingLayer) {
        BoardWritingData data;
        data.flags = flags;
        const qint8 width = event->width;
        data.width = (flags & BoardWritingData::PenWidth) ? penDataWidthToReal(width)
                                                          : castFromStandard(width);
        data.color = castToColor(color);
        data.unitId = event->unitId;
        data.userId = event->userId;
        data.point1 = from;
        data.point2 = to;
        data.place = place;
        // A held or recorded segment's stroke is finished as far as this board knows.
        m_writingLayer->addData(data, !showIndicator);
    }
    if (!showIndicator)
        return;
    const int userId = static_cast<int>(event->userId);
    BoardWritingIndicator *marker = m_writingIndicators.value(userId);
    if (!marker) {
        marker = new BoardWritingIndicator(userId, m_indicatorLayer);
        m_writingIndicators.insert(userId, marker);
    }
    marker->refresh(static_cast<BoardColor>(color), to);
}

void BoardScene::handleWritingEraseEvent(const GraphWritingEraseEvent *event, bool)
{
    if (event && m_writingLayer)
        m_writingLayer->removeUnit(static_cast<quint64>(event->uniqueId));
}

// With the select tool the scene's own handling runs first, for any button, so the selection is up
// to date before the tool acts. A press on media gets that handling with any tool, once, and never
// reaches the tool. Otherwise a left press lets pressWithTool() choose the handler, which then
// gets the same press.
void BoardScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    m_dragging = false;
    // The scene's own handling looks for what lies under the pointer, strokes too.
    const auto pressByDefault = [this, event] {
        lookAt(pixelAt(event->scenePos()));
        QGraphicsScene::mousePressEvent(event);
    };
    const bool handledByDefault = m_action == BoardActionSelect;
    if (handledByDefault)
        pressByDefault();
    if (isMultimediaObject(event->scenePos())) {
        if (!handledByDefault)
            pressByDefault();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    pressWithTool(event);
    if (IBoardMouseEventHandler *handler = getCurrentMouseHandler())
        handler->handleMousePressEvent(event);
}

void BoardScene::pressWithTool(QGraphicsSceneMouseEvent *event)
{
    switch (m_action) {
    case BoardActionSelect:
        // On an object, the scene's own handling has already taken the press; elsewhere a
        // selection starts in the bounding layer.
        if (!isStandardObject(event->scenePos()))
            setCurrentMouseHandler(m_boundingLayer->createAdjustSelection());
        break;
    case BoardActionEraser:
        setCurrentMouseHandler(m_boundingLayer->createRemoveSelection());
        break;
    case BoardActionText: {
        clearSelection();
        // A click beside the text being edited only ends its editing.
        auto *edited = dynamic_cast<BoardTextItem *>(focusItem());
        if (edited && edited->isEditing()) {
            setFocusItem(nullptr);
            break;
        }
        auto *text = new BoardTextObject(m_objectLayer);
        if (!claimObjectId(text)) {
            delete text;
            break;
        }
        emit elementAdded(text);
        // The text gets this press directly and is not made the current handler, so the moves and
        // the release are not passed to it from here.
        text->handleMousePressEvent(event);
        break;
    }
    case BoardActionShape: {
        BoardShapeObject *shape = BoardShapeFactory::createShape(m_objectLayer);
        if (shape && !claimObjectId(shape)) {
            delete shape;
            shape = nullptr;
        }
        if (shape)
            emit elementAdded(shape);
        // Without a shape this clears the handler, and the drag draws nothing.
        setCurrentMouseHandler(shape);
        break;
    }
    case BoardActionPen:
        setCurrentMouseHandler(m_writingLayer);
        break;
    default:
        break;
    }
}

void BoardScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if ((event->buttons() & Qt::LeftButton) && grabberMovesSelection())
        m_dragging = true;
    QGraphicsScene::mouseMoveEvent(event);
    if (m_action == BoardActionPointer)
        movePointerAtFrame(event->scenePos());
    if (IBoardMouseEventHandler *handler = getCurrentMouseHandler())
        handler->handleMouseMoveEvent(trimMouseEvent(event));
}

// Sends at most one pointer position per 16 ms frame and keeps the latest. With moves at 0, 5 and
// 10 ms, the first goes out at once, the second is replaced, and the third goes out at 16 ms
// through sendPendingPointer().
void BoardScene::movePointerAtFrame(const QPointF &position)
{
    if (m_pointerFrame.isActive()) {
        m_pendingPointer = position;
        m_pointerPending = true;
        return;
    }
    emit pointerMove(position);
    m_pointerFrame.start();
}

void BoardScene::sendPendingPointer()
{
    // The timer is not started again, so the next move after a pause goes out at once.
    if (!m_pointerPending)
        return;
    m_pointerPending = false;
    emit pointerMove(m_pendingPointer);
    m_pointerFrame.start();
}

bool BoardScene::grabberMovesSelection() const
{
    const QGraphicsItem *grabber = mouseGrabberItem();
    if (!grabber)
        return false;
    // A frame resizes its object only by a handle.
    if (const auto *box = dynamic_cast<const BoardBoundingBox *>(grabber))
        return box->isAdjusting();
    // A text being edited holds the pointer to select its characters, and moves nothing.
    return grabber->flags() & QGraphicsItem::ItemIsMovable;
}

void BoardScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    if (IBoardMouseEventHandler *handler = getCurrentMouseHandler()) {
        // Cleared before the handler runs, so that nothing it does on release finds it still
        // current.
        setCurrentMouseHandler(nullptr);
        handler->handleMouseReleaseEvent(event);
    }
    // After the scene and the handler have finished the move, the object layer announces the
    // selected objects with modified().
    if (m_action == BoardActionSelect)
        m_objectLayer->handleMouseReleaseEvent(event);
}

void BoardScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_action == BoardActionSelect)
        QGraphicsScene::mouseDoubleClickEvent(event);
}

void BoardScene::keyReleaseEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape: {
        if (m_action != BoardActionShape)
            return;
        // The shape being drawn is dropped.
        IBoardMouseEventHandler *unfinished = getCurrentMouseHandler();
        // The handler is let go before the shape is destroyed, so that no later move or release
        // reaches it.
        setCurrentMouseHandler(nullptr);
        if (auto *shape = dynamic_cast<BoardObject *>(unfinished))
            shape->destroy();
        break;
    }
    case Qt::Key_Delete:
    case Qt::Key_Backspace: {
        const QList<QGraphicsItem *> selected = selectedItems();
        for (QGraphicsItem *item : selected) {
            auto *object = dynamic_cast<BoardLayerObject *>(item);
            if (!object)
                continue;
            object->processRemoving();
            auto *notifier = dynamic_cast<IBoardUploadNotifier *>(item);
            // processRemoving() may leave the object on the board, and then its upload must still
            // find it; the entry goes only when the object has left the scene.
            if (notifier && !object->scene())
                dropUploadNotifier(notifier->getNotifierId());
        }
        break;
    }
    default:
        break;
    }
    QGraphicsScene::keyReleaseEvent(event);
}

void BoardScene::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    // Scrolling is the view's business.
    event->ignore();
}

void BoardScene::helpEvent(QGraphicsSceneHelpEvent *event)
{
    const QList<QGraphicsItem *> found =
        items(event->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (QGraphicsItem *item : found) {
        // Layers and frames are passed over, so that the tip of an item beneath them can be found.
        if (dynamic_cast<BoardLayer *>(item) || dynamic_cast<BoardBoundingBox *>(item))
            continue;
        const QString tip = item->toolTip();
        // An item without a tip hides the tips of those below it.
        if (tip.isEmpty())
            break;
        QToolTip::showText(event->screenPos(), tip, event->widget());
    }
}

} // namespace LS
