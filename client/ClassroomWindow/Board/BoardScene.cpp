#include "BoardScene.h"

#include "ClassroomWindow/Board/BoardBoundingLayer.h"
#include "ClassroomWindow/Board/BoardIndicatorLayer.h"
#include "ClassroomWindow/Board/BoardMouseIndicator.h"
#include "ClassroomWindow/Board/BoardObjectLayer.h"
#include "ClassroomWindow/Board/BoardPenIndicator.h"
#include "ClassroomWindow/Board/BoardStandardObject.h"
#include "ClassroomWindow/Board/BoardView.h"
#include "ClassroomWindow/Board/BoardWritingIndicator.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Board/GraphEvent.h"
#include "ClassroomWindow/Board/New/BoardMultimediaLayer.h"
#include "ClassroomWindow/Board/PenEvent.h"

#include <QGraphicsSceneHelpEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QKeyEvent>
#include <QToolTip>

namespace LS {
namespace {

const qreal kObjectLayerZ = 101;
const qreal kWritingLayerZ = 102;
const qreal kIndicatorLayerZ = 103;
const qreal kMultimediaLayerZ = 104;
const qreal kBoundingLayerZ = 200;
// The pointer picture is centred on the pointed position.
const QPointF kPointerHotSpot(16, 16);

} // namespace

BoardScene::BoardScene(QObject *parent) : QGraphicsScene(parent)
{
    // An explicit rectangle: the scene does not grow with its items; the view sizes it.
    setSceneRect(0, 0, -1, -1);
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
    m_scaledLayers = {m_objectLayer, m_writingLayer, m_multimediaLayer, m_boundingLayer};

    m_penIndicator = new BoardPenIndicator(m_indicatorLayer);
    m_penIndicator->setPos(0, 0);
    m_penIndicator->hide();
    m_mouseIndicator = new BoardMouseIndicator(m_boundingLayer);
    m_mouseIndicator->setPos(0, 0);
    m_mouseIndicator->hide();

    connect(this, &QGraphicsScene::sceneRectChanged, this, &BoardScene::fit);
    if (BoardView *view = getView())
        connect(view, &BoardView::yOffsetChanged, this, &BoardScene::onViewportChanged);
    connect(m_writingLayer, &BoardWritingLayer::erased, this, &BoardScene::writingErased);
    connect(m_writingLayer, &BoardWritingLayer::writed, this, &BoardScene::writingWrited);
}

BoardView *BoardScene::getView() const
{
    return qobject_cast<BoardView *>(parent());
}

void BoardScene::setSceneRect(const QRectF &rect)
{
    QGraphicsScene::setSceneRect(rect.isNull() ? QRectF(0, 0, -1, -1) : rect);
}

void BoardScene::setSceneRect(qreal x, qreal y, qreal width, qreal height)
{
    setSceneRect(QRectF(x, y, width, height));
}

void BoardScene::setAction(BoardAction action)
{
    const BoardAction old = m_action;
    clean();
    if (action == BoardActionPointer && old != BoardActionPointer)
        emit pointerShow();
    else if (old == BoardActionPointer && action != BoardActionPointer)
        emit pointerHide();
    // Checked on its own, so that a direct change between pointer and pen also prepares
    // or releases the writing layer.
    if (action == BoardActionPen && old != BoardActionPen)
        m_writingLayer->prepare();
    else if (old == BoardActionPen && action != BoardActionPen)
        m_writingLayer->unprepare();
    if (action == BoardActionNone)
        m_currentMouseHandler = nullptr;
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

void BoardScene::onViewportChanged()
{
    const QRectF visible = viewportRect();
    QHash<BoardLayerObject *, QPointer<BoardLayerObject>> inView;
    const QList<QGraphicsItem *> found = items(visible, Qt::IntersectsItemShape);
    for (QGraphicsItem *item : found) {
        auto *object = dynamic_cast<BoardLayerObject *>(item);
        if (object && object->isSqueezable())
            inView.insert(object, object);
    }
    for (auto it = inView.cbegin(); it != inView.cend(); ++it) {
        if (!m_inViewObjects.value(it.key()) && it.value())
            it.value()->unsqueeze();
    }
    for (auto it = m_inViewObjects.cbegin(); it != m_inViewObjects.cend(); ++it) {
        if (!inView.contains(it.key()) && it.value())
            it.value()->squeeze();
    }
    m_inViewObjects = inView;
}

void BoardScene::addSqueezableObject(BoardLayerObject *object)
{
    if (!object || !object->isSqueezable() || m_inViewObjects.value(object))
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
    m_mouseIndicator->setPos(m_boundingLayer->transformToScaled(position) - kPointerHotSpot);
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
    m_writingLayer->handlePenEvent(event);
    if (event->isUsing())
        m_penIndicator->handlePenEvent(event);
}

void BoardScene::handleWritingWriteEvent(const GraphWritingWriteEvent *event, bool showIndicator)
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
        m_writingLayer->addData(data);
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

void BoardScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_action == BoardActionSelect)
        QGraphicsScene::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    if (m_action == BoardActionPen)
        m_currentMouseHandler = m_writingLayer;
    if (m_currentMouseHandler)
        m_currentMouseHandler->handleMousePressEvent(event);
}

void BoardScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mouseMoveEvent(event);
    if (m_action == BoardActionPointer)
        emit pointerMove(event->scenePos());
    if (m_currentMouseHandler)
        m_currentMouseHandler->handleMouseMoveEvent(trimMouseEvent(event));
}

void BoardScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    if (m_currentMouseHandler) {
        IBoardMouseEventHandler *handler = m_currentMouseHandler;
        m_currentMouseHandler = nullptr;
        handler->handleMouseReleaseEvent(event);
    }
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
    case Qt::Key_Escape:
        if (m_action != BoardActionShape)
            return;
        // The shape being drawn is dropped.
        if (auto *unfinished = dynamic_cast<QObject *>(m_currentMouseHandler))
            unfinished->deleteLater();
        m_currentMouseHandler = nullptr;
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace: {
        const QList<QGraphicsItem *> selected = selectedItems();
        for (QGraphicsItem *item : selected) {
            if (auto *object = dynamic_cast<BoardLayerObject *>(item))
                object->processRemoving();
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
        if (dynamic_cast<BoardLayer *>(item))
            continue;
        const QString tip = item->toolTip();
        if (tip.isEmpty())
            break;
        QToolTip::showText(event->screenPos(), tip, event->widget());
    }
}

} // namespace LS
