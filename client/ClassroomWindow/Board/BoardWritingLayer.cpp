#include "BoardWritingLayer.h"

#include "ClassroomWindow/Board/BoardGlobal.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardObjectLayer.h"
#include "ClassroomWindow/Board/BoardPlainWritingUnit.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardShapeFactory.h"
#include "ClassroomWindow/Board/BoardShapeObject.h"
#include "ClassroomWindow/Board/BoardSmoothWritingUnit.h"
#include "ClassroomWindow/Board/BoardStickerObject.h"
#include "ClassroomWindow/Board/BoardView.h"
#include "ClassroomWindow/Board/BoardWritingCanvas.h"
#include "ClassroomWindow/Board/BoardWritingData.h"
#include "ClassroomWindow/Board/BoardWritingShelf.h"
#include "ClassroomWindow/Board/PenEvent.h"
#include "ClassroomWindow/Canvas/Recognizer/Recognizer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QStandardPaths>
#include <QStyleOptionGraphicsItem>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace LS {
namespace {

const int kRecognitionDelayMs = 300;
// Longer while strokes are captured, so that one can rest without it being replaced.
const int kCaptureRecognitionDelayMs = 1000;
const qreal kEraserSize = 25;
const double kDefaultRemoteWidth = 2.0;
const double kPenStrokeWidth = 2.0;
const qreal kCanvasZ = 10000;
const int kCaptureMargin = 25;
// The longest finished strokes join the ink at a time, so that a rebuild that draws
// thousands at once does not hold up the interface.
const int kSettleSliceMs = 4;
const int kSettleBatch = 32;
// The longest strokes of a board let go are deleted at a time.
const int kDeleteSliceMs = 4;
// The strokes a shelf holds.
const int kShelfStrokes = 256;
// A 60 Hz frame: tiles drawn by the helpers within it show together.
const int kFrameMs = 16;
// Shelves opened for the scene's hit tests settle again once they have not been looked at
// for this long: an eraser or a rubber band goes on over the same strokes.
const int kLookMs = 1000;
// A stroke's place in the ink: the place of its last segment in the room's line, shifted to
// leave room for the strokes written here before the next segment comes.
const int kPlaceShift = 16;

QString captureBaseFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) +
           QStringLiteral("/Veltro/");
}

} // namespace

BoardWritingLayer::BoardWritingLayer(BoardScene *scene) : BoardLayer(true, scene)
{
    // The layer paints the finished strokes itself, in the area a paint exposes.
    setFlag(ItemHasNoContents, false);
    setFlag(ItemUsesExtendedStyleOption);
    m_clock.start();
    m_settleTimer.setSingleShot(true);
    connect(&m_settleTimer, &QTimer::timeout, this, &BoardWritingLayer::settleStrokes);
    m_shelfTimer.setSingleShot(true);
    connect(&m_shelfTimer, &QTimer::timeout, this, &BoardWritingLayer::settleShelves);
    // Tiles the helpers drew show at the next frame: those drawn within one are repainted
    // together, each view repainting each tile's own area. The item's update() would unite
    // them into one rectangle, repainting what lies between them as well.
    m_drawnTimer.setSingleShot(true);
    m_drawnTimer.setInterval(kFrameMs);
    connect(&m_drawnTimer, &QTimer::timeout, this, &BoardWritingLayer::repaintDrawn);
    m_ink.setOnDrawn([this](const QRectF &area) {
        m_drawnAreas.append(mapRectToScene(area));
        // The last of the tiles asked for completes what the view shows: repainted at once,
        // unless tiles were repainted within the frame.
        if (!m_ink.isDrawingAhead() && m_clock.elapsed() - m_drawnRepaintMs >= kFrameMs) {
            m_drawnTimer.stop();
            repaintDrawn();
        } else if (!m_drawnTimer.isActive()) {
            m_drawnTimer.start();
        }
    });
    createRecognizer();
    // Asked once the scene and its view are complete.
    QTimer::singleShot(0, this, [this] {
        BoardView *view = getBoardView();
        if (!view)
            return;
        if (view->isReady())
            createCanvas();
        else
            connect(view, &BoardView::ready, this, &BoardWritingLayer::createCanvas);
    });
}

BoardWritingLayer::~BoardWritingLayer()
{
    destroyRecognizer();
    layersLetGo().remove(this);
}

QSet<BoardWritingLayer *> &BoardWritingLayer::layersLetGo()
{
    static QSet<BoardWritingLayer *> layers;
    return layers;
}

void BoardWritingLayer::letGo(BoardWritingLayer *layer)
{
    if (!layer)
        return;
    // Nothing of the board is drawn or written any more.
    layer->m_settleTimer.stop();
    layer->m_shelfTimer.stop();
    layer->m_openShelves.clear();
    layer->destroyRecognizer();
    // The canvas at once: the pen's settings reach it through the layer.
    delete layer->m_canvas;
    layer->m_canvas = nullptr;
    layer->m_penStroke = nullptr;
    layer->m_mouseStroke = nullptr;
    layer->m_shelf = nullptr;
    layer->m_ownShelf = nullptr;
    layer->m_liveTop = nullptr;
    layer->m_unstacked.clear();
    // Each shelf's strokes before the shelf.
    const QList<QGraphicsItem *> children = layer->childItems();
    for (QGraphicsItem *child : children) {
        if (dynamic_cast<BoardWritingShelf *>(child))
            layer->m_leftToDelete << child->childItems();
        layer->m_leftToDelete << child;
    }
    if (QCoreApplication::closingDown() || !QCoreApplication::instance()) {
        delete layer;
        return;
    }
    static const bool flushedAtTheEnd = [] {
        qAddPostRoutine([] {
            const QSet<BoardWritingLayer *> left = layersLetGo();
            qDeleteAll(left);
        });
        return true;
    }();
    Q_UNUSED(flushedAtTheEnd)
    layersLetGo().insert(layer);
    QTimer::singleShot(0, layer, &BoardWritingLayer::deleteSomeStrokes);
}

void BoardWritingLayer::deleteSomeStrokes()
{
    QElapsedTimer slice;
    slice.start();
    // In the order they were made, each the first of its shelf's items, and each shelf once
    // it is empty: taking one out costs nothing to look for.
    while (!m_leftToDelete.isEmpty() && slice.elapsed() < kDeleteSliceMs) {
        for (int i = 0; i < kSettleBatch && !m_leftToDelete.isEmpty(); ++i)
            delete m_leftToDelete.takeFirst();
    }
    if (m_leftToDelete.isEmpty())
        deleteLater();
    else
        QTimer::singleShot(0, this, &BoardWritingLayer::deleteSomeStrokes);
}

void BoardWritingLayer::createRecognizer()
{
    if (m_recognitionTimer || m_recognizer)
        return;
    BoardGlobalData *global = BoardGlobalData::getInstance();
    if (!global->isTeacher(-1) && !global->isAllAuthorized(-1))
        return;
    m_recognitionTimer = new QTimer;
    m_recognitionTimer->setSingleShot(true);
    m_recognitionTimer->setInterval(global->isAITestAvailable() ? kCaptureRecognitionDelayMs
                                                                : kRecognitionDelayMs);
    connect(m_recognitionTimer, &QTimer::timeout, this, &BoardWritingLayer::createRecognizedObject);
    m_recognizer = new Recognizer;
}

void BoardWritingLayer::destroyRecognizer()
{
    delete m_recognitionTimer;
    m_recognitionTimer = nullptr;
    delete m_recognizer;
    m_recognizer = nullptr;
}

void BoardWritingLayer::setAllOperable(bool operable)
{
    if (operable)
        createRecognizer();
    else
        destroyRecognizer();
}

bool BoardWritingLayer::isRecognitionScheduled() const
{
    return m_recognitionTimer && m_recognitionTimer->isActive();
}

void BoardWritingLayer::restartRecognition()
{
    if (!m_recognitionTimer)
        return;
    m_recognitionTimer->stop();
    m_recognitionTimer->start();
}

void BoardWritingLayer::stopRecognition()
{
    if (m_recognitionTimer)
        m_recognitionTimer->stop();
}

void BoardWritingLayer::prepare()
{
    m_prepared = true;
    if (m_canvas)
        m_canvas->show();
}

void BoardWritingLayer::unprepare()
{
    m_prepared = false;
    // A stroke cut short by the change of tool ends on its last sample.
    endMouseStroke(m_lastMouseSample);
    // Hiding hands a stroke in progress to its unit first.
    if (m_canvas)
        m_canvas->hide();
    m_penStroke = nullptr;
    m_mouseStroke = nullptr;
}

void BoardWritingLayer::fit()
{
    BoardLayer::fit();
    if (!m_canvas)
        return;
    if (BoardView *view = getBoardView())
        m_canvas->setSize(view->getViewportSize());
    BoardGlobalData *global = BoardGlobalData::getInstance();
    m_canvas->setPenWidth(global->getWritingWidth());
    m_canvas->setPenColor(global->getWritingColor());
}

void BoardWritingLayer::createCanvas()
{
    // A board that reports ready again keeps its canvas.
    BoardView *view = getBoardView();
    if (m_canvas || !view)
        return;
    BoardGlobalData *global = BoardGlobalData::getInstance();
    m_canvas = new BoardWritingCanvas(this);
    m_canvas->setSize(view->getViewportSize());
    m_canvas->setZValue(kCanvasZ);
    m_canvas->setOffset(QPointF(0, view->getVerticalScrollBarPosition()));
    m_canvas->setPenWidth(global->getWritingWidth());
    m_canvas->setPenColor(global->getWritingColor());
    m_canvas->show();
    connect(m_canvas, &BoardWritingCanvas::pathReady, this,
            &BoardWritingLayer::buildSmoothWritingUnit);
    connect(global, &BoardGlobalData::writingWidthChanged, m_canvas,
            [this] { m_canvas->setPenWidth(BoardGlobalData::getInstance()->getWritingWidth()); });
    connect(global, &BoardGlobalData::writingColorChanged, m_canvas,
            [this] { m_canvas->setPenColor(BoardGlobalData::getInstance()->getWritingColor()); });
    connect(view, &BoardView::yOffsetChanged, m_canvas,
            [this](int y) { m_canvas->setOffset(QPointF(0, y)); });
}

void BoardWritingLayer::buildSmoothWritingUnit(const QPainterPath &path)
{
    if (!m_mouseStroke)
        return;
    m_mouseStroke->setPath(path);
    m_mouseStroke->show();
}

void BoardWritingLayer::addData(const BoardWritingData &data, bool recorded)
{
    const QScopedValueRollback<bool> asRecorded(m_recorded, recorded);
    const QScopedValueRollback<quint64> atPlace(m_place, data.place);
    const unsigned long long key = quint64(data.unitId) << 32 | data.userId;
    if (m_erasedIds.contains({key}))
        return;
    const double width = data.width == 0 ? kDefaultRemoteWidth : data.width;
    BoardAbstractWritingUnit *unit = m_units.value({key});
    const bool created = !unit;
    if (created) {
        if (data.flags & BoardWritingData::Smooth)
            unit = new BoardSmoothWritingUnit(width, data.color, data.unitId, data.userId, this);
        else
            unit = new BoardPlainWritingUnit(width, data.color, data.unitId, data.userId, this);
        m_units.insert({key}, unit);
        standOnItsOwn(unit);
    } else if (!unit->acceptsSegment()) {
        return;
    }
    // The segment's piece takes its width.
    unit->setPenWidth(width);
    unit->addPoints(transformToScaled(data.point1), transformToScaled(data.point2));
    if (created)
        unit->show();
}

void BoardWritingLayer::shelve(BoardAbstractWritingUnit *stroke)
{
    leaveTop(stroke);
    if (!m_shelf || m_shelved >= kShelfStrokes) {
        m_shelf = new BoardWritingShelf(this);
        m_shelved = 0;
    }
    m_shelf->unsettle();
    m_openShelves.insert(m_shelf);
    stroke->setParentItem(m_shelf);
    ++m_shelved;
}

void BoardWritingLayer::standOnItsOwn(BoardAbstractWritingUnit *stroke)
{
    if (!m_ownShelf) {
        // Over the shelves of strokes in the ink, which draw only the frames of selected ones.
        m_ownShelf = new BoardWritingShelf(this);
        m_ownShelf->setZValue(1);
    }
    stroke->setParentItem(m_ownShelf);
}

void BoardWritingLayer::unsettleShelfOf(BoardAbstractWritingUnit *stroke)
{
    auto *shelf = dynamic_cast<BoardWritingShelf *>(stroke->parentItem());
    // The strokes drawn on their own never settle.
    if (!shelf || shelf == m_ownShelf)
        return;
    shelf->unsettle();
    m_openShelves.insert(shelf);
}

void BoardWritingLayer::lookAt(const QRectF &sceneArea)
{
    // A point's area still meets the strokes around it.
    const QRectF area = mapRectFromScene(sceneArea).adjusted(-1, -1, 1, 1);
    const qint64 now = m_clock.elapsed();
    bool opened = false;
    const QList<QGraphicsItem *> children = childItems();
    for (QGraphicsItem *child : children) {
        auto *shelf = dynamic_cast<BoardWritingShelf *>(child);
        if (shelf && shelf->isSettled() && shelf->strokesArea().intersects(area)) {
            shelf->unsettle();
            shelf->setLookedAt(now);
            m_openShelves.insert(shelf);
            opened = true;
        }
    }
    if (opened)
        m_shelfTimer.start(kLookMs);
}

void BoardWritingLayer::strokeSelected(BoardAbstractWritingUnit *stroke, bool selected)
{
    if (!stroke || stroke->getLayer() != this)
        return;
    if (selected) {
        unsettleShelfOf(stroke);
    } else if (!m_shelfTimer.isActive()) {
        m_shelfTimer.start(kSettleMs);
    }
}

void BoardWritingLayer::repaintDrawn()
{
    const QVector<QRectF> areas = std::move(m_drawnAreas);
    m_drawnAreas.clear();
    m_drawnRepaintMs = m_clock.elapsed();
    QGraphicsScene *board = scene();
    if (!board)
        return;
    for (QGraphicsView *view : board->views()) {
        const QTransform toView = view->viewportTransform();
        for (const QRectF &area : areas) {
            // Antialiased edges reach beyond the area, as the view allows for its items.
            view->viewport()->update(toView.mapRect(area).toAlignedRect().adjusted(-2, -2, 2, 2));
        }
    }
}

void BoardWritingLayer::settleShelves()
{
    const qint64 now = m_clock.elapsed();
    for (auto it = m_openShelves.begin(); it != m_openShelves.end();) {
        BoardWritingShelf *shelf = *it;
        const qint64 sinceLook = now - shelf->lookedAt();
        if (sinceLook < kLookMs) {
            if (!m_shelfTimer.isActive())
                m_shelfTimer.start(int(kLookMs - sinceLook));
            ++it;
            continue;
        }
        QRectF area;
        bool settles = true;
        const QList<QGraphicsItem *> strokes = shelf->childItems();
        for (QGraphicsItem *item : strokes) {
            auto *stroke = dynamic_cast<BoardAbstractWritingUnit *>(item);
            if (!stroke || !stroke->isBaked() || stroke->isSelected()) {
                settles = false;
                break;
            }
            area |= stroke->mapRectToParent(stroke->boundingRect());
        }
        if (!settles) {
            ++it;
            continue;
        }
        shelf->settle(area);
        it = m_openShelves.erase(it);
    }
}

QVector<BoardAbstractWritingUnit *> BoardWritingLayer::getUnits() const
{
    QVector<BoardAbstractWritingUnit *> strokes;
    strokes.reserve(m_units.size());
    const QList<QGraphicsItem *> children = childItems();
    for (QGraphicsItem *child : children) {
        if (!dynamic_cast<BoardWritingShelf *>(child))
            continue;
        const QList<QGraphicsItem *> shelved = child->childItems();
        for (QGraphicsItem *item : shelved) {
            if (auto *stroke = dynamic_cast<BoardAbstractWritingUnit *>(item))
                strokes.append(stroke);
        }
    }
    std::stable_sort(strokes.begin(), strokes.end(),
                     [](const BoardAbstractWritingUnit *a, const BoardAbstractWritingUnit *b) {
                         return a->getInkOrder() < b->getInkOrder();
                     });
    return strokes;
}

BoardAbstractWritingUnit *BoardWritingLayer::takeUnit(unsigned long long uniqueId)
{
    BoardAbstractWritingUnit *unit = m_units.take({uniqueId});
    if (!unit)
        return nullptr;
    forgetWriting(unit);
    unbake(unit);
    leaveTop(unit);
    unit->destroy();
    m_erasedIds.insert({uniqueId});
    if (unit == m_penStroke) {
        m_penStroke = nullptr;
    } else if (unit == m_mouseStroke) {
        m_mouseStroke = nullptr;
        if (m_canvas)
            m_canvas->clear();
    }
    return unit;
}

void BoardWritingLayer::erase(unsigned long long uniqueId)
{
    if (takeUnit(uniqueId))
        emit erased(static_cast<qlonglong>(uniqueId));
}

bool BoardWritingLayer::removeUnit(unsigned long long uniqueId)
{
    return takeUnit(uniqueId) != nullptr;
}

void BoardWritingLayer::erase(const QPointF &position)
{
    QGraphicsScene *boardScene = scene();
    if (!boardScene)
        return;
    const QRectF square(position, QSizeF(kEraserSize, kEraserSize));
    lookAt(square);
    const QList<QGraphicsItem *> found = boardScene->items(square, Qt::IntersectsItemShape);
    QList<unsigned long long> hit;
    for (QGraphicsItem *item : found) {
        auto *unit = dynamic_cast<BoardAbstractWritingUnit *>(item);
        if (unit && unit->getLayer() == this && unit->isEditable())
            hit.append(unit->getUniqueId());
    }
    for (unsigned long long uniqueId : qAsConst(hit))
        erase(uniqueId);
}

quint64 BoardWritingLayer::inkOrderOf(const BoardAbstractWritingUnit *stroke)
{
    // A segment from the room lies where it came in the room's line, whenever it is drawn;
    // a stroke written here, or one whose place is not known, on top of everything so far,
    // and stays there while it is the last one changed.
    quint64 order = 0;
    if (m_place != 0)
        order = qMax(m_place << kPlaceShift, stroke->m_inkOrder);
    else if (stroke->m_inkOrder != 0 && stroke->m_inkOrder == m_topOrder)
        order = m_topOrder;
    else
        order = m_topOrder + 1;
    m_topOrder = qMax(m_topOrder, order);
    return order;
}

void BoardWritingLayer::strokeChanged(BoardAbstractWritingUnit *stroke)
{
    // A stroke taken off the layer has left the scene.
    if (!stroke || stroke->getLayer() != this || !stroke->scene())
        return;
    unbake(stroke);
    const Writing writing{stroke, m_recorded ? 0 : m_clock.elapsed() + kSettleMs};
    setInkOrder(stroke, inkOrderOf(stroke));
    // Changed last before as well, as a stroke is at each of its segments that come in a
    // row: it keeps its turn to settle.
    if (stroke->m_changeOrder != 0 && stroke->m_changeOrder == m_changes) {
        m_writing.rbegin()->second = writing;
        scheduleSettling();
        return;
    }
    const quint64 order = ++m_changes;
    // Moved to the end of the order, without allocating, as it is at every segment.
    auto node = m_writing.extract(stroke->m_changeOrder);
    if (node) {
        node.key() = order;
        node.mapped() = writing;
        m_writing.insert(std::move(node));
    } else {
        m_writing.emplace(order, writing);
    }
    stroke->m_changeOrder = order;
    scheduleSettling();
}

void BoardWritingLayer::setInkOrder(BoardAbstractWritingUnit *stroke, quint64 order)
{
    if (stroke->m_inkOrder == order)
        return;
    stroke->m_inkOrder = order;
    // Drawn on its own, it stands among the others drawn so by its z, for each change of which
    // the scene repaints it whole and sorts them again. So only the topmost one's z may lag
    // behind its order: the segments of the stroke being written, one after the other, repaint
    // only their pieces. The others' z, and the topmost one's when another changes, follow
    // their order once before the next paint (stackStrokes), however often they change.
    if (stroke == m_liveTop)
        return;
    if (m_liveTop)
        unstack(m_liveTop);
    unstack(stroke);
    if (!m_liveTop || order > m_liveTop->m_inkOrder)
        m_liveTop = stroke;
}

void BoardWritingLayer::unstack(BoardAbstractWritingUnit *stroke)
{
    if (stroke->m_unstacked)
        return;
    stroke->m_unstacked = true;
    m_unstacked.insert(stroke);
}

void BoardWritingLayer::leaveTop(BoardAbstractWritingUnit *stroke)
{
    if (stroke == m_liveTop)
        m_liveTop = nullptr;
    if (stroke->m_unstacked) {
        stroke->m_unstacked = false;
        m_unstacked.remove(stroke);
    }
    stroke->setZValue(qreal(stroke->m_inkOrder));
}

void BoardWritingLayer::stackStrokes()
{
    for (BoardAbstractWritingUnit *stroke : qAsConst(m_unstacked)) {
        stroke->m_unstacked = false;
        stroke->setZValue(qreal(stroke->m_inkOrder));
    }
    m_unstacked.clear();
}

void BoardWritingLayer::strokeShownAnew(BoardAbstractWritingUnit *stroke)
{
    if (!stroke || stroke->getLayer() != this || !stroke->scene())
        return;
    if (!isBakeable(stroke)) {
        unbake(stroke);
        return;
    }
    if (stroke->isBaked() || stroke->m_changeOrder != 0)
        return;
    if (stroke->m_inkOrder == 0) {
        strokeChanged(stroke);
        return;
    }
    // Shown as it was (marked for the eraser and no longer, hidden and shown): its ink is
    // unchanged, so it goes back to its place among the strokes, beneath those changed since,
    // at the next settling, with whatever else comes back at once.
    const quint64 turn = ++m_changes;
    m_writing.emplace(turn, Writing{stroke, m_clock.elapsed()});
    stroke->m_changeOrder = turn;
    m_settleTimer.stop();
    scheduleSettling();
}

void BoardWritingLayer::unbake(BoardAbstractWritingUnit *stroke)
{
    if (!stroke->isBaked())
        return;
    // The ink drawn there changes; the stroke repaints itself, standing on the layer again
    // among the others drawn on their own.
    unsettleShelfOf(stroke);
    const QRectF changed = m_ink.remove(stroke);
    if (!changed.isEmpty())
        update(changed);
    stroke->setBaked(false);
    standOnItsOwn(stroke);
    // It comes back by its order among those drawn on their own, the topmost one's included.
    if (m_liveTop)
        unstack(m_liveTop);
}

void BoardWritingLayer::forgetWriting(BoardAbstractWritingUnit *stroke)
{
    if (stroke->m_changeOrder == 0)
        return;
    m_writing.erase(stroke->m_changeOrder);
    stroke->m_changeOrder = 0;
}

bool BoardWritingLayer::isBakeable(const BoardAbstractWritingUnit *stroke) const
{
    // A stroke being drawn here, hidden, or marked for the eraser stays on its own.
    return stroke != m_penStroke && stroke != m_mouseStroke && stroke->isVisible() &&
           stroke->scene() && stroke->opacity() == 1.0;
}

void BoardWritingLayer::scheduleSettling()
{
    if (m_writing.empty() || m_settleTimer.isActive())
        return;
    qint64 due = std::numeric_limits<qint64>::max();
    for (const auto &writing : m_writing)
        due = qMin(due, writing.second.dueMs);
    m_settleTimer.start(int(qBound<qint64>(0, due - m_clock.elapsed(), kSettleMs)));
}

void BoardWritingLayer::settleStrokes()
{
    settleDueBy(m_clock.elapsed());
}

void BoardWritingLayer::settleRecordedStrokes()
{
    settleDueBy(0);
}

void BoardWritingLayer::settleDueBy(qint64 dueMs)
{
    QElapsedTimer slice;
    slice.start();
    const qint64 now = m_clock.elapsed();
    bool settled = false;
    auto it = m_writing.begin();
    while (it != m_writing.end() && slice.elapsed() < kSettleSliceMs) {
        QVector<BoardAbstractWritingUnit *> finished;
        while (it != m_writing.end() && finished.size() < kSettleBatch) {
            BoardAbstractWritingUnit *stroke = it->second.stroke;
            if (it->second.dueMs > dueMs) {
                ++it;
                continue;
            }
            // A stroke whose picture the helpers still draw joins in its turn all the same:
            // later, it would go beneath the strokes after it, and the ink would draw their
            // area again, all its strokes with it.
            if (stroke == m_penStroke || stroke == m_mouseStroke) {
                // Written on here: due again later.
                it->second.dueMs = now + kSettleMs;
                ++it;
                continue;
            }
            stroke->m_changeOrder = 0;
            it = m_writing.erase(it);
            settled = true;
            if (isBakeable(stroke))
                finished.append(stroke);
        }
        const QRectF later = m_ink.add(finished);
        for (BoardAbstractWritingUnit *stroke : qAsConst(finished)) {
            stroke->setBaked(true);
            shelve(stroke);
        }
        if (!later.isEmpty())
            update(later);
    }
    if (settled || !m_settleTimer.isActive()) {
        m_settleTimer.stop();
        scheduleSettling();
    }
    if (settled)
        settleShelves();
}

void BoardWritingLayer::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    if (painter && option)
        m_ink.paint(painter, option->exposedRect);
}

void BoardWritingLayer::drawAheadFor(QPainter *painter, const QRegion &exposed)
{
    if (!painter || !isVisible() || m_ink.count() == 0)
        return;
    // The area the layer's paint is given: the exposed rectangles in the layer's coordinates,
    // within its bounds.
    const QTransform world = sceneTransform() * painter->transform();
    const QTransform toLayer = world.inverted();
    QRectF area;
    for (const QRect &rect : exposed)
        area |= toLayer.mapRect(QRectF(rect));
    area &= boundingRect();
    if (area.isEmpty())
        return;
    painter->save();
    painter->setTransform(world);
    m_ink.drawAheadFor(painter, area);
    painter->restore();
}

BoardAbstractWritingUnit *BoardWritingLayer::getActiveUnit() const
{
    if (m_penStroke)
        return m_penStroke;
    return m_mouseStroke;
}

QPainterPath BoardWritingLayer::getActivePath() const
{
    BoardAbstractWritingUnit *unit = nullptr;
    QPainterPath path;
    activeStroke(unit, path);
    return path;
}

bool BoardWritingLayer::activeStroke(BoardAbstractWritingUnit *&unit, QPainterPath &path) const
{
    if (m_penStroke) {
        unit = m_penStroke;
        path = m_penStroke->outline();
        return true;
    }
    if (m_mouseStroke && m_canvas) {
        unit = m_mouseStroke;
        path = m_canvas->getCurrentPath();
        return true;
    }
    return false;
}

void BoardWritingLayer::handlePenEvent(const PenEvent *event)
{
    if (!event)
        return;
    BoardGlobalData *global = BoardGlobalData::getInstance();
    const QPointF first = transformToScaled(event->getPoint1());
    const QPointF second = transformToScaled(event->getPoint2());
    BoardWritingData data;
    data.userId = static_cast<quint32>(global->getUserId());
    data.point1 = event->getPoint1();
    data.point2 = event->getPoint2();
    data.width = event->getWidth() * castToStandard(global->getWritingWidth());
    switch (event->getAction()) {
    case PenEvent::Down:
        if (m_penStroke || global->isUnitIdBaseAwaited())
            return;
        startPenStroke(global->getWritingColor());
        m_penStroke->addPoints(first, second);
        m_penStroke->show();
        return;
    case PenEvent::Writing: {
        if (!m_penStroke)
            return;
        // A stroke longer than the others take goes on as a new one.
        const bool continued = m_sentSegments >= BoardAbstractWritingUnit::kMaxSentSegments;
        if (continued)
            startPenStroke(m_penStroke->getPenColor());
        m_penStroke->setPenWidth(data.width);
        m_penStroke->setPenColorAlpha(event->getPressure());
        m_penStroke->addPoints(first, second);
        if (continued)
            m_penStroke->show();
        data.flags = BoardWritingData::PenWidth;
        data.color = m_penStroke->getPenColor();
        data.unitId = m_penStroke->getUnitId();
        ++m_sentSegments;
        emit writed(data);
        if (event->getDistance() > 1)
            restartRecognition();
        return;
    }
    case PenEvent::Hovering:
        data.flags = BoardWritingData::PenWidth | BoardWritingData::Hover;
        data.color = global->getWritingColor();
        data.unitId = 0;
        emit writed(data);
        return;
    case PenEvent::Up:
        if (!m_penStroke)
            return;
        outputWritingImage();
        m_penStroke = nullptr;
        stopRecognition();
        return;
    }
}

void BoardWritingLayer::handleMousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // A pen stroke takes precedence over the mouse. Until the room's strokes are in, a new
    // one could take an id this user already has there.
    BoardGlobalData *global = BoardGlobalData::getInstance();
    if (m_penStroke || m_mouseStroke || global->isUnitIdBaseAwaited())
        return;
    if (m_canvas)
        m_canvas->handleMousePressEvent(event);
    startMouseStroke(global->getWritingWidth(), global->getWritingColor());
}

void BoardWritingLayer::startPenStroke(const QColor &color)
{
    BoardGlobalData *global = BoardGlobalData::getInstance();
    m_penStroke = new BoardPlainWritingUnit(kPenStrokeWidth, color, global->newUnitId(),
                                            static_cast<quint32>(global->getUserId()), this);
    m_units.insert({m_penStroke->getUniqueId()}, m_penStroke);
    standOnItsOwn(m_penStroke);
    m_sentSegments = 0;
}

void BoardWritingLayer::startMouseStroke(double width, const QColor &color)
{
    BoardGlobalData *global = BoardGlobalData::getInstance();
    m_mouseStroke = new BoardSmoothWritingUnit(width, color, global->newUnitId(),
                                               static_cast<quint32>(global->getUserId()), this);
    m_units.insert({m_mouseStroke->getUniqueId()}, m_mouseStroke);
    standOnItsOwn(m_mouseStroke);
    m_mouseStrokeSent = false;
    m_sentSegments = 0;
}

void BoardWritingLayer::continueMouseStroke()
{
    const QPointF from = m_lastMouseSample;
    endMouseStroke(from);
    // Clearing the canvas hands the path so far to the stroke.
    if (m_canvas) {
        m_canvas->clear();
        m_canvas->startAt(from);
    }
    startMouseStroke(m_mouseStroke->getPenWidth(), m_mouseStroke->getPenColor());
}

void BoardWritingLayer::handleMouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_penStroke || !m_mouseStroke || !event)
        return;
    // A stroke longer than the others take goes on as a new one; this segment and the
    // ones that end a stroke must fit.
    if (m_sentSegments + 3 > BoardAbstractWritingUnit::kMaxSentSegments)
        continueMouseStroke();
    if (m_canvas)
        m_canvas->handleMouseMoveEvent(event);
    writeMouseSegment(event->lastScenePos(), event->scenePos());
    restartRecognition();
}

void BoardWritingLayer::handleMouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_penStroke || !m_mouseStroke)
        return;
    // Moves are kept inside the board; so is the point where the stroke ends.
    if (event)
        endMouseStroke(trimScenePosition(event->widget(), event->scenePos()));
    outputWritingImage();
    // Clearing the canvas hands the finished path to the stroke.
    if (m_canvas)
        m_canvas->handleMouseReleaseEvent(event);
    m_mouseStroke = nullptr;
    stopRecognition();
}

void BoardWritingLayer::writeMouseSegment(const QPointF &first, const QPointF &second)
{
    BoardWritingData data;
    data.flags = BoardWritingData::Smooth;
    data.width = m_mouseStroke->getPenWidth();
    data.color = m_mouseStroke->getPenColor();
    data.unitId = m_mouseStroke->getUnitId();
    data.userId = m_mouseStroke->getUserId();
    data.point1 = first;
    data.point2 = second;
    m_lastMouseSample = second;
    m_mouseStrokeSent = true;
    ++m_sentSegments;
    emit writed(data);
}

void BoardWritingLayer::endMouseStroke(const QPointF &end)
{
    // A press without a move sent nothing, so there is nothing to end.
    if (!m_mouseStroke || !m_mouseStrokeSent)
        return;
    const QVector<QLineF> ending = BoardSmoothWritingUnit::endingSegments(m_lastMouseSample, end);
    for (const QLineF &segment : ending) {
        if (m_canvas)
            m_canvas->addSegment(segment.p1(), segment.p2());
        writeMouseSegment(segment.p1(), segment.p2());
    }
    m_mouseStrokeSent = false;
}

void BoardWritingLayer::createRecognizedObject()
{
    BoardAbstractWritingUnit *unit = nullptr;
    QPainterPath path;
    if (!m_recognizer || !activeStroke(unit, path) || path.isEmpty())
        return;
    const RecognizerResult result = m_recognizer->recognize(path);
    if (result.type == -1)
        return;
    if (!replaceActiveStroke(result))
        qInfo() << "stroke" << unit->getUnitId() << "kept: recogniser answered kind" << result.type;
}

bool BoardWritingLayer::replaceActiveStroke(const RecognizerResult &result)
{
    BoardAbstractWritingUnit *unit = nullptr;
    QPainterPath path;
    BoardScene *boardScene = getBoardScene();
    if (!boardScene || !activeStroke(unit, path))
        return false;
    BoardStandardObject *object = createObjectFor(result, unit, path);
    if (!object)
        return false;
    if (auto *sticker = qobject_cast<BoardStickerObject *>(object))
        boardScene->addStickerElement(sticker);
    else
        boardScene->addShapeElement(static_cast<BoardShapeObject *>(object));
    // The others remove the stroke; the object travels as its own record.
    erase(unit->getUniqueId());
    return true;
}

BoardStandardObject *BoardWritingLayer::createObjectFor(const RecognizerResult &result,
                                                        const BoardAbstractWritingUnit *unit,
                                                        const QPainterPath &path)
{
    BoardObjectLayer *objects = getBoardScene()->getObjectLayer();
    BoardStandardObject *object = nullptr;
    BoardShapeObject *shape = nullptr;
    BoardStickerObject *sticker = nullptr;
    if (result.type > 99) {
        const int stickerType = result.type - 100;
        if (stickerType < BoardStickerObject::Star || stickerType > BoardStickerObject::Cloud)
            return nullptr;
        object = sticker =
            new BoardStickerObject(static_cast<BoardStickerObject::StickerType>(stickerType),
                                   unit->getPenColor(), objects);
    } else {
        // Recognised kinds only: triangles and diamonds come back as closed polylines.
        switch (result.type) {
        case BoardShapeLine:
        case BoardShapeArrow:
        case BoardShapeCircle:
        case BoardShapeRectangle:
        case BoardShapeClosedPolyline:
        case BoardShapeOpenPolyline:
            object = shape = BoardShapeFactory::createShapeOfKind(result.type, objects);
            break;
        default:
            return nullptr;
        }
    }
    BoardGlobalData *global = BoardGlobalData::getInstance();
    const quint16 id = global->newObjectId();
    if (id == 0) {
        delete object;
        return nullptr;
    }
    object->setObjectId(id);
    object->setCreatorId(static_cast<quint32>(global->getUserId()));
    if (sticker) {
        const QRectF bounds = path.boundingRect();
        sticker->setPos(bounds.topLeft());
        sticker->setSize(transformFromScaled(bounds.size()));
    } else {
        shape->setBorderProperties(int(unit->getPenWidth()), 1, unit->getPenColor());
        shape->setPoints(result.vertices);
    }
    return object;
}

void BoardWritingLayer::outputWritingImage()
{
    BoardGlobalData *global = BoardGlobalData::getInstance();
    if (!global->isAITestAvailable())
        return;
    BoardAbstractWritingUnit *unit = nullptr;
    QPainterPath path;
    if (!activeStroke(unit, path))
        return;
    const QRectF bounds = path.boundingRect();
    QImage picture(qRound(bounds.width() + 2 * kCaptureMargin),
                   qRound(bounds.height() + 2 * kCaptureMargin),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(unit->getPen());
        painter.drawPath(path.translated(kCaptureMargin - bounds.x(), kCaptureMargin - bounds.y()));
    }
    const QString folder = captureBaseFolder() + global->getAITestDirectory() + QLatin1Char('/');
    if (!QDir().mkpath(folder))
        return;
    // Written whole or not at all.
    QSaveFile file(folder + QStringLiteral("%1.png").arg(QDateTime::currentMSecsSinceEpoch()));
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "png") || !file.commit())
        qWarning() << "stroke picture not saved in" << folder;
}

} // namespace LS
