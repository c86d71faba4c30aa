#include "../StallMeter.h"
#include "ClassroomWindow/Board/BoardDrawingPool.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardInkCache.h"
#include "ClassroomWindow/Board/BoardMouseIndicator.h"
#include "ClassroomWindow/Board/BoardPlainWritingUnit.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardSmoothWritingUnit.h"
#include "ClassroomWindow/Board/BoardStrokePicture.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Board/BoardWritingCanvas.h"
#include "ClassroomWindow/Board/BoardWritingData.h"
#include "ClassroomWindow/Board/BoardWritingIndicator.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Board/BoardWritingShelf.h"
#include "ClassroomWindow/Board/GraphEvent.h"
#include "ClassroomWindow/Board/LayerBoardView.h"
#include "ClassroomWindow/Board/PenEvent.h"
#include "ClassroomWindow/Board/PlainBoardView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "Common/UsableProcessors.h"
#include "GraphEventBytes.h"
#include "ShownBoard.h"

#include <QDir>
#include <QGraphicsSceneMouseEvent>
#include <QMap>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include <sched.h>

using namespace LS;
using GraphBytes::Write;

Q_DECLARE_METATYPE(QPainterPath)

namespace {

const quint32 kWriter = 42;
const quint32 kOtherWriter = 43;
const short kBoard = 5;

// Hands the bytes to the manager as the classroom does with a live event.
void dispatch(quint32 uid, const QByteArray &bytes)
{
    const QByteArray event = toBoardGraphEvent(uid, bytes);
    if (!event.isNull())
        BoardViewManager::getInstance()->dispatchGraphEvent(
            reinterpret_cast<const GraphEvent *>(event.constData()), event.size());
}

BoardWritingLayer *layerOf(BoardView *view)
{
    return view->getScene()->getWritingLayer();
}

BoardAbstractWritingUnit *unitOf(BoardView *view, quint32 unit, quint32 writer)
{
    return layerOf(view)->getUnit(quint64(unit) << 32 | writer);
}

// The path a stroke of these scene points has in the writing layer.
QPainterPath expectedPath(BoardView *view, bool smooth, const QVector<QLineF> &segments)
{
    BoardWritingLayer *layer = layerOf(view);
    QPainterPath path;
    for (const QLineF &segment : segments) {
        const QPointF first = layer->transformToScaled(segment.p1());
        const QPointF second = layer->transformToScaled(segment.p2());
        if (smooth) {
            if (path.isEmpty())
                path.moveTo(first);
            path.quadTo(first, (first + second) / 2);
        } else {
            path.moveTo(first);
            path.lineTo(second);
        }
    }
    return path;
}

Write segment(quint32 unit, qint32 x1, qint32 y1, qint32 x2, qint32 y2)
{
    Write write;
    write.board = kBoard;
    write.unit = unit;
    write.x1 = x1;
    write.y1 = y1;
    write.x2 = x2;
    write.y2 = y2;
    return write;
}

// A spiral in scene coordinates, one segment per step.
QLineF spiralSegment(const QPointF &centre, int step)
{
    const auto at = [&](int i) {
        const double a = i * 0.15;
        return centre + QPointF(std::cos(a) * 30 * a, std::sin(a) * 25 * a);
    };
    return QLineF(at(step), at(step + 1));
}

// A piece of one of the writer's strokes, its points still to be set.
BoardWritingData strokePiece(quint8 flags, double width, BoardColor color, quint32 unit)
{
    BoardWritingData data;
    data.flags = flags;
    data.width = width;
    data.color = castToColor(color);
    data.unitId = unit;
    data.userId = kWriter;
    return data;
}

// `down`: where the left button went down, for a drag's rubber band.
void sendMouse(QGraphicsScene *scene,
               QEvent::Type type,
               const QPointF &last,
               const QPointF &pos,
               QWidget *widget = nullptr,
               const QPointF &down = QPointF())
{
    QGraphicsSceneMouseEvent event(type);
    event.setWidget(widget);
    event.setButtonDownScenePos(Qt::LeftButton, down);
    event.setButton(Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    event.setScenePos(pos);
    event.setLastScenePos(last);
    QCoreApplication::sendEvent(scene, &event);
}

// What a paint draws itself in the program.
const qint64 kFrameShare = BoardDrawingPool::frameShare();

// Adds up the areas a widget repaints while it lives.
struct PaintWatch : QObject
{
    PaintWatch(QWidget *widget, QRegion &region) : m_region(region)
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
    QRegion &m_region;
};

} // namespace

// Strokes on one client: graph events read and routed to their boards, held and replayed,
// the room's recorded strokes applied, and the writing layer with its units and canvas.
class tst_BoardWriting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void standardPoints_data();
    void standardPoints();
    void writeEventsAreDrawn_data();
    void writeEventsAreDrawn();
    void segmentsGrowOneStroke();
    void erasedStrokesStayErased();
    void pointerEvents();
    void shortEventsAreDropped_data();
    void shortEventsAreDropped();
    void heldEventsWaitForTheBoard();
    void heldEventsOfTheWhiteboardWaitForItsLayout();
    void snapshotRestoresStrokes();

    void unitGeometry();
    void canvasDrawsTheLiveStroke();
    void localMouseStroke();
    void mouseStrokeEndsWhereReleased_data();
    void mouseStrokeEndsWhereReleased();
    void penStrokesAndHover();
    void eraserTakesOnlyEditableStrokes();
    void strokePicturesForTheRecogniser();
    void grabStrokes();
    void strokePictureMatchesTheWholePath_data();
    void strokePictureMatchesTheWholePath();
    void penWidthAppliesToNewPieces_data();
    void penWidthAppliesToNewPieces();
    void growingStrokeRepaintsOnlyItsNewPiece_data();
    void growingStrokeRepaintsOnlyItsNewPiece();
    void scribbleRedrawsOnlyItsLastPart_data();
    void scribbleRedrawsOnlyItsLastPart();
    void pagesLookTheSameAfterTurns();
    void repaintOverTheBudget();
    void finishedStrokesJoinTheInk_data();
    void finishedStrokesJoinTheInk();
    void inkFollowsTheOrderOfLastSegments_data();
    void inkFollowsTheOrderOfLastSegments();
    void strokesLieWhereTheyCame_data();
    void strokesLieWhereTheyCame();
    void largeStrokesPaintFromTheInk();
    void strokeDrawnTileByTile_data();
    void strokeDrawnTileByTile();
    void longClassKeepsTheLayersChildrenFew();
    void toolsReachLongSettledStrokes();
    void processorsGivenToThePictures_data();
    void processorsGivenToThePictures();
    void longOwnStrokeGoesOnAsANewOne_data();
    void longOwnStrokeGoesOnAsANewOne();
    void strokeTakesBoundedSegments();
    void segmentsKeepLittleMemory_data();
    void segmentsKeepLittleMemory();
    void pieceBeyondWhatAPictureHoldsIsDrawn_data();
    void pieceBeyondWhatAPictureHoldsIsDrawn();
    void helpersHandOverInAnyOrder_data();
    void helpersHandOverInAnyOrder();
    void tilesDrawnTogetherRepaintOnlyThemselves();
    void lastTileDrawnRepaintsAtOnce();
    void strokesOnTopCostTheirOwnPieces_data();
    void strokesOnTopCostTheirOwnPieces();

private:
    std::unique_ptr<LayerBoardView> readyView(short id = kBoard);
    std::unique_ptr<LayerBoardView>
    viewWithTilesHeld(const std::function<void(BoardWritingLayer *)> &write, int tiles);
};

void tst_BoardWriting::initTestCase()
{
    qRegisterMetaType<BoardWritingData>();
    qRegisterMetaType<QPainterPath>();
    // The style sheet only: the scene's tests loaded the texts.
    QFile css(QStringLiteral(":/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
}

void tst_BoardWriting::init()
{
    // The standard space maps onto a 960 x 540 canvas: 20 units per pixel.
    SetLocalViewSize(960, 540);
    // A paint draws everything itself here, so that its pictures and tiles can be looked at
    // as it leaves them; what the helpers draw beyond a frame's share is tested on its own.
    BoardDrawingPool::setFrameShare(std::numeric_limits<int>::max());
}

void tst_BoardWriting::cleanup()
{
    QVERIFY(QTest::qWaitFor([] { return BoardDrawingPool::pending() == 0; }, 30000));
    BoardDrawingPool::setFrameShare(kFrameShare);
    BoardViewManager::getInstance()->reset();
    BoardViewManager::getInstance()->setAction(BoardActionNone);
    BoardGlobalData::getInstance()->reset();
    SetLocalViewSize(0, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::unique_ptr<LayerBoardView> tst_BoardWriting::readyView(short id)
{
    auto view = std::make_unique<LayerBoardView>(nullptr);
    view->resize(960, 540);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    view->setId(id);
    view->setPages(3);
    QCoreApplication::processEvents(); // the writing layer's deferred set-up
    return view;
}

void tst_BoardWriting::standardPoints_data()
{
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<QPoint>("sent");
    QTest::addColumn<QPointF>("read");
    // 20 standard units to the pixel both ways; truncated toward zero.
    QTest::newRow("inside the page")
        << QPointF(100.07, 50.04) << QPoint(2001, 1000) << QPointF(100.05, 50);
    QTest::newRow("both negative: unconverted")
        << QPointF(-5.7, -7.2) << QPoint(-5, -7) << QPointF(-5, -7);
    QTest::newRow("one negative: converted")
        << QPointF(-5.7, 3.0) << QPoint(-114, 60) << QPointF(-5.7, 3.0);
    QTest::newRow("show the pointer") << QPointF(-1, -1) << QPoint(-1, -1) << QPointF(-1, -1);
    QTest::newRow("far beyond the range") << QPointF(1e12, 1e300) << QPoint(INT_MAX, INT_MAX)
                                          << QPointF(INT_MAX / 20.0, INT_MAX / 20.0);
}

void tst_BoardWriting::standardPoints()
{
    QFETCH(QPointF, offset);
    QFETCH(QPoint, sent);
    QFETCH(QPointF, read);
    qint32 x = 0;
    qint32 y = 0;
    encodeStandardPoint(offset, x, y);
    QCOMPARE(QPoint(x, y), sent);
    QCOMPARE(decodeStandardPoint(x, y), read);
}

void tst_BoardWriting::writeEventsAreDrawn_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ink");
    QTest::addColumn<bool>("smooth");
    QTest::addColumn<double>("width");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");

    Write mouse = segment(7, 2000, 1000, 4000, 3000);
    mouse.page = 1;
    mouse.color = 1;
    mouse.width = 3;
    QTest::newRow("mouse: smooth, width code 3 is 8 px, on page 1")
        << mouse.bytes() << true << true << 8.0 << castToColor(1) << QPointF(100, 590)
        << QPointF(200, 690);

    Write pen = segment(7, 2000, 1000, 4000, 3000);
    pen.flags = 0x01;
    pen.width = 50;
    QTest::newRow("pen: plain, pressure byte 50 is 4.0")
        << pen.bytes() << true << false << 4.0 << castToColor(2) << QPointF(100, 50)
        << QPointF(200, 150);

    Write old = segment(7, 2000, 1000, 4000, 3000);
    old.version = 1;
    old.flags = 0;
    QTest::newRow("version 1: no width, drawn 2.0 wide")
        << old.bytes() << true << false << 2.0 << castToColor(2) << QPointF(100, 50)
        << QPointF(200, 150);

    Write newer = old;
    newer.version = 3;
    newer.width = 4;
    QTest::newRow("a later version is read as version 2")
        << newer.bytes() << true << false << 14.0 << castToColor(2) << QPointF(100, 50)
        << QPointF(200, 150);

    Write unknown = segment(7, 2000, 1000, 4000, 3000);
    unknown.color = 9;
    unknown.width = 7;
    QTest::newRow("unknown colour is black, unknown width code drawn 2.0")
        << unknown.bytes() << true << true << 2.0 << QColor(Qt::black) << QPointF(100, 50)
        << QPointF(200, 150);

    // Another client's numbers: a colour of no code, a point at the end of 32 bits.
    Write extreme = segment(7, INT_MIN, INT_MIN, 2000, 1000);
    extreme.color = 255;
    QTest::newRow("colour code 255 is black, a point held to the bound")
        << extreme.bytes() << true << true << 4.0 << QColor(Qt::black) << QPointF(-131072, -131072)
        << QPointF(100, 50);

    const Write negative = segment(7, -5, -7, 2000, 1000);
    QTest::newRow("both negative: unconverted")
        << negative.bytes() << true << true << 4.0 << castToColor(2) << QPointF(-5, -7)
        << QPointF(100, 50);

    const Write oneNegative = segment(7, -5, 3000, 2000, 1000);
    QTest::newRow("one negative: converted")
        << oneNegative.bytes() << true << true << 4.0 << castToColor(2) << QPointF(-0.25, 150)
        << QPointF(100, 50);

    Write hover = segment(7, 2000, 1000, 4000, 3000);
    hover.flags = 0x03;
    QTest::newRow("hover: no ink, the marker moves")
        << hover.bytes() << false << false << 0.0 << QColor() << QPointF(100, 50)
        << QPointF(200, 150);
}

void tst_BoardWriting::writeEventsAreDrawn()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ink);
    QFETCH(bool, smooth);
    QFETCH(double, width);
    QFETCH(QColor, color);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    auto view = readyView();
    QVERIFY(view);
    dispatch(kWriter, bytes);

    BoardAbstractWritingUnit *unit = unitOf(view.get(), 7, kWriter);
    BoardWritingIndicator *marker = view->getScene()->getWritingIndicator(kWriter);
    QVERIFY(marker);
    QVERIFY(marker->isVisible());
    QCOMPARE(marker->pos(), to);
    if (!ink) {
        QVERIFY(!unit);
        QCOMPARE(layerOf(view.get())->getUnitCount(), 0);
        return;
    }
    QVERIFY(unit);
    QVERIFY(unit->isVisible());
    QCOMPARE(qobject_cast<BoardSmoothWritingUnit *>(unit) != nullptr, smooth);
    QCOMPARE(unit->getPenWidth(), width);
    QCOMPARE(unit->getPenColor(), color);
    QCOMPARE(unit->outline(), expectedPath(view.get(), smooth, {QLineF(from, to)}));
    // Somebody else's stroke is not the local student's to erase.
    QVERIFY(!unit->isEditable());
}

void tst_BoardWriting::segmentsGrowOneStroke()
{
    auto view = readyView();
    QVERIFY(view);
    Write first = segment(3, 2000, 2000, 4000, 2000);
    Write second = segment(3, 4000, 2000, 4000, 4000);
    second.width = 4; // the whole stroke takes the latest width
    Write otherWriter = segment(3, 0, 0, 2000, 2000);
    dispatch(kWriter, first.bytes());
    dispatch(kWriter, second.bytes());
    dispatch(kOtherWriter, otherWriter.bytes());

    QCOMPARE(layerOf(view.get())->getUnitCount(), 2);
    BoardAbstractWritingUnit *unit = unitOf(view.get(), 3, kWriter);
    QVERIFY(unit);
    QCOMPARE(unit->getPenWidth(), 14.0);
    QCOMPARE(
        unit->outline(),
        expectedPath(view.get(), true, {QLineF(100, 100, 200, 100), QLineF(200, 100, 200, 200)}));
    QCOMPARE(unit->getUniqueId(), quint64(3) << 32 | kWriter);
    // Its rectangle is the outline grown by half the pen.
    QCOMPARE(unit->rect(), unit->outline().boundingRect().adjusted(-7, -7, 7, 7));
    QVERIFY(unitOf(view.get(), 3, kOtherWriter));
}

void tst_BoardWriting::erasedStrokesStayErased()
{
    auto view = readyView();
    QVERIFY(view);
    QSignalSpy announced(layerOf(view.get()), &BoardWritingLayer::erased);
    dispatch(kWriter, segment(4, 0, 0, 2000, 2000).bytes());
    QPointer<BoardAbstractWritingUnit> unit = unitOf(view.get(), 4, kWriter);
    QVERIFY(unit);
    dispatch(kWriter, GraphBytes::erase(kBoard, 4, kWriter));
    QVERIFY(!unitOf(view.get(), 4, kWriter));
    QVERIFY(!unit->scene());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!unit);
    // A segment that comes after the erasure, and every later one, is dropped.
    dispatch(kWriter, segment(4, 2000, 2000, 4000, 4000).bytes());
    QCOMPARE(layerOf(view.get())->getUnitCount(), 0);
    // Removing what is not there answers false and records nothing; a remote erasure
    // is never announced.
    QVERIFY(!layerOf(view.get())->removeUnit(quint64(9) << 32 | kWriter));
    dispatch(kWriter, segment(9, 0, 0, 2000, 2000).bytes());
    QVERIFY(unitOf(view.get(), 9, kWriter));
    layerOf(view.get())->erase(quint64(77) << 32 | kWriter);
    QCOMPARE(announced.count(), 0);
}

void tst_BoardWriting::pointerEvents()
{
    // The receiver's canvas is 1280 x 720; the sender pointed at the middle of its own.
    SetLocalViewSize(1280, 720);
    auto view = std::make_unique<LayerBoardView>(nullptr);
    view->resize(1280, 720);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    view->setId(kBoard);
    view->setPages(1);
    BoardMouseIndicator *marker = view->getScene()->getMouseIndicator();
    QVERIFY(!marker->isVisible());
    dispatch(kWriter, GraphBytes::pointer(kBoard, 0, -1, -1));
    QVERIFY(marker->isVisible());
    dispatch(kWriter, GraphBytes::pointer(kBoard, 0, -2, -2));
    QVERIFY(!marker->isVisible());
    dispatch(kWriter, GraphBytes::pointer(kBoard, 0, 9600, 5400));
    QVERIFY(marker->isVisible());
    // (640, 360) in the scene is (960, 540) in the 1920-wide layer; the picture is centred.
    QCOMPARE(marker->pos(), QPointF(960 - 16, 540 - 16));
}

void tst_BoardWriting::shortEventsAreDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("kept");
    Write v1;
    v1.version = 1;
    Write v2;
    QTest::newRow("pointer of 13 bytes") << GraphBytes::pointer(kBoard, 0, 1, 1).left(13) << false;
    QTest::newRow("pointer of 14 bytes") << GraphBytes::pointer(kBoard, 0, 1, 1) << true;
    QTest::newRow("erase of 11 bytes") << GraphBytes::erase(kBoard, 1, 2).left(11) << false;
    QTest::newRow("erase of 12 bytes") << GraphBytes::erase(kBoard, 1, 2) << true;
    // Bytes after the stroke's id do not pass for the sender.
    QTest::newRow("erase of 16 bytes")
        << GraphBytes::erase(kBoard, 1, 2) + QByteArray("\x07\x00\x00\x00", 4) << true;
    QTest::newRow("write v1 of 27 bytes") << v1.bytes().left(27) << false;
    QTest::newRow("write v1 of 28 bytes") << v1.bytes() << true;
    QTest::newRow("write v2 of 29 bytes") << v2.bytes().left(29) << false;
    QTest::newRow("write v2 of 30 bytes") << v2.bytes() << true;
    QTest::newRow("write of one byte") << QByteArray(1, char(11)) << false;
    QTest::newRow("empty") << QByteArray() << false;
    // Nothing is copied from an event of version 0: it becomes the empty record.
    QTest::newRow("write v0 of 2 bytes") << QByteArray("\x0b\x00", 2) << true;
}

void tst_BoardWriting::shortEventsAreDropped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, kept);
    if (!kept) {
        // A writer's malformed events are logged the first time only: each row's is another.
        static quint32 writer = kWriter + 1000;
        ++writer;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("dropped")));
        QVERIFY(toBoardGraphEvent(writer, bytes).isNull());
        QVERIFY(toBoardGraphEvent(writer, bytes).isNull());
        return;
    }
    const QByteArray event = toBoardGraphEvent(kWriter, bytes);
    QVERIFY(!event.isNull());
    // The board's form of a write event is 34 bytes ending with the writer, that of an erase
    // event 16 ending with its sender.
    if (bytes.at(0) == 11) {
        QCOMPARE(event.size(), 34);
        QCOMPARE(GraphBytes::get<quint32>(event, 30), kWriter);
        QCOMPARE(event.mid(2, 26), bytes.mid(2, 26).leftJustified(26, '\0'));
        const int version = bytes.at(1);
        QCOMPARE(int(event.at(1)), version == 0 ? 2 : version);
    } else if (bytes.at(0) == 12) {
        QCOMPARE(event.size(), 16);
        QCOMPARE(event.left(12), bytes.left(12));
        QCOMPARE(GraphBytes::get<quint32>(event, 12), kWriter);
    } else {
        QCOMPARE(event, bytes);
    }

    // The manager and the board check again: a short event reaches nothing.
    auto view = std::make_unique<LayerBoardView>(nullptr);
    view->setId(kBoard);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("dropped")));
    BoardViewManager::getInstance()->dispatchGraphEvent(
        reinterpret_cast<const GraphEvent *>(event.constData()), graphEventLength(event.at(0)) - 1);
    QVERIFY(!BoardViewManager::getInstance()->hasPendingGraphEvents(kBoard));
}

void tst_BoardWriting::heldEventsWaitForTheBoard()
{
    BoardViewManager *manager = BoardViewManager::getInstance();
    LayerBoardView view(nullptr);
    view.resize(960, 540);
    view.setId(kBoard);
    QVERIFY(!view.isReady());
    dispatch(kWriter, segment(1, 0, 0, 2000, 0).bytes());
    dispatch(kWriter, segment(2, 0, 2000, 2000, 2000).bytes());
    dispatch(kOtherWriter, segment(3, 0, 4000, 2000, 4000).bytes());
    dispatch(kWriter, segment(1, 2000, 0, 4000, 0).bytes());
    dispatch(kWriter, GraphBytes::erase(kBoard, 2, kWriter));
    dispatch(kWriter, GraphBytes::pointer(kBoard, 0, 9600, 5400));
    // A board that is ready takes its own events at once.
    auto other = readyView(kBoard + 1);
    QVERIFY(other);
    Write elsewhere = segment(1, 0, 0, 2000, 0);
    elsewhere.board = kBoard + 1;
    dispatch(kWriter, elsewhere.bytes());
    QVERIFY(unitOf(other.get(), 1, kWriter));
    QVERIFY(!manager->hasPendingGraphEvents(kBoard + 1));
    QVERIFY(manager->hasPendingGraphEvents(kBoard));
    QCOMPARE(layerOf(&view)->getUnitCount(), 0);

    view.setPages(3);
    QVERIFY(!manager->hasPendingGraphEvents(kBoard));
    BoardWritingLayer *layer = layerOf(&view);
    QCOMPARE(layer->getUnitCount(), 2);
    QVERIFY(!unitOf(&view, 2, kWriter));
    QCOMPARE(unitOf(&view, 1, kWriter)->outline(),
             expectedPath(&view, true, {QLineF(0, 0, 100, 0), QLineF(100, 0, 200, 0)}));
    // In the order their last segments came, and without markers or the pointer.
    const QVector<BoardAbstractWritingUnit *> drawn = layer->getUnits();
    QVERIFY(drawn == QVector<BoardAbstractWritingUnit *>(
                         {unitOf(&view, 3, kOtherWriter), unitOf(&view, 1, kWriter)}));
    QVERIFY(!view.getScene()->getWritingIndicator(kWriter));
    QVERIFY(!view.getScene()->getMouseIndicator()->isVisible());

    // An erasure alone is dropped when the board becomes ready.
    LayerBoardView lonely(nullptr);
    lonely.resize(960, 540);
    lonely.setId(kBoard + 2);
    Write target = segment(5, 0, 0, 2000, 0);
    target.board = kBoard + 2;
    dispatch(kWriter, GraphBytes::erase(kBoard + 2, 5, kWriter));
    QVERIFY(manager->hasPendingGraphEvents(kBoard + 2));
    lonely.setPages(1);
    QVERIFY(!manager->hasPendingGraphEvents(kBoard + 2));
    dispatch(kWriter, target.bytes());
    QVERIFY(unitOf(&lonely, 5, kWriter));

    // A second view under an id takes the first one's place; only it replays.
    LayerBoardView first(nullptr);
    LayerBoardView second(nullptr);
    first.setId(kBoard + 3);
    second.setId(kBoard + 3);
    Write replaced = segment(6, 0, 0, 2000, 0);
    replaced.board = kBoard + 3;
    dispatch(kWriter, replaced.bytes());
    first.setPages(1);
    QVERIFY(manager->hasPendingGraphEvents(kBoard + 3));
    second.setPages(1);
    QVERIFY(!manager->hasPendingGraphEvents(kBoard + 3));
    QVERIFY(!unitOf(&first, 6, kWriter));
    QVERIFY(unitOf(&second, 6, kWriter));
}

void tst_BoardWriting::heldEventsOfTheWhiteboardWaitForItsLayout()
{
    // Strokes that arrive before the whiteboard is laid out wait for its layout, when its
    // pages have their height and its layers their scale: they land where the same segment
    // drawn afterwards does.
    dispatch(kWriter, segment(1, 0, 0, 2000, 0).bytes());
    QVERIFY(BoardViewManager::getInstance()->hasPendingGraphEvents(kBoard));
    PlainBoardView board(nullptr);
    board.resize(960, 540);
    board.setId(kBoard);
    QVERIFY(BoardViewManager::getInstance()->hasPendingGraphEvents(kBoard));
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    QVERIFY(!BoardViewManager::getInstance()->hasPendingGraphEvents(kBoard));
    dispatch(kWriter, segment(2, 0, 0, 2000, 0).bytes());
    QVERIFY(unitOf(&board, 1, kWriter) && unitOf(&board, 2, kWriter));
    QCOMPARE(unitOf(&board, 1, kWriter)->outline(), unitOf(&board, 2, kWriter)->outline());
}

void tst_BoardWriting::snapshotRestoresStrokes()
{
    BoardGlobalData *global = BoardGlobalData::getInstance();
    const int self = global->getUserId();
    auto view = readyView();
    QVERIFY(view);
    LayerBoardView later(nullptr);
    later.resize(960, 540);
    later.setId(kBoard + 1);

    // As the bridge gathers it: each writer's newest event first.
    QMultiMap<int, QByteArray> map;
    const auto record = [&](int uid, const QByteArray &bytes) { map.insert(uid, bytes); };
    record(self, segment(5, 0, 0, 2000, 0).bytes());
    record(self, segment(12, 0, 2000, 2000, 2000).bytes());
    record(self, segment(9, 0, 4000, 2000, 4000).bytes());
    Write old = segment(1, 0, 0, 2000, 2000);
    old.version = 1;
    record(int(kWriter), old.bytes());
    record(int(kWriter), segment(2, 0, 0, 2000, 0).bytes());
    record(int(kWriter), segment(2, 2000, 0, 4000, 0).bytes());
    record(int(kWriter), GraphBytes::erase(kBoard, 1, kWriter));
    Write elsewhere = segment(3, 0, 0, 2000, 0);
    elsewhere.board = kBoard + 1;
    record(int(kOtherWriter), elsewhere.bytes());
    record(int(kOtherWriter), segment(4, 0, 0, 2000, 0).bytes());
    record(int(kOtherWriter), GraphBytes::pointer(kBoard, 0, 5, 5));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("dropped")));
    record(int(kOtherWriter), segment(5, 0, 0, 2000, 0).bytes().left(29));

    BoardViewManager::getInstance()->synchronizeGraphEvent(GraphSnapshot::fromMap(map));
    QTRY_VERIFY_WITH_TIMEOUT(!BoardViewManager::getInstance()->isSynchronizing(), 20000);
    // The next local stroke continues after the highest one in the room.
    QCOMPARE(global->newUnitId(), 13u);

    BoardWritingLayer *layer = layerOf(view.get());
    QCOMPARE(layer->getUnitCount(), 5);
    QVERIFY(!unitOf(view.get(), 1, kWriter));
    QVERIFY(!unitOf(view.get(), 5, kOtherWriter));
    QCOMPARE(unitOf(view.get(), 2, kWriter)->outline(),
             expectedPath(view.get(), true, {QLineF(0, 0, 100, 0), QLineF(100, 0, 200, 0)}));
    // Writers in descending order of uid, each one's strokes in the order drawn.
    const QVector<BoardAbstractWritingUnit *> drawn = layer->getUnits();
    const QVector<BoardAbstractWritingUnit *> expected = {
        unitOf(view.get(), 4, kOtherWriter), unitOf(view.get(), 2, kWriter),
        unitOf(view.get(), 5, self), unitOf(view.get(), 12, self), unitOf(view.get(), 9, self)};
    QVERIFY(drawn == expected);
    QVERIFY(!view->getScene()->getWritingIndicator(kWriter));

    // The board that was not ready gets its stroke when it is.
    QCOMPARE(layerOf(&later)->getUnitCount(), 0);
    later.setPages(1);
    QVERIFY(unitOf(&later, 3, kOtherWriter));
}

void tst_BoardWriting::unitGeometry()
{
    auto view = readyView();
    QVERIFY(view);
    BoardWritingLayer *layer = layerOf(view.get());
    auto *smooth = new BoardSmoothWritingUnit(6, Qt::red, 1, kWriter, layer);
    QVERIFY(!smooth->isVisible()); // until its layer shows it
    smooth->addPoints(QPointF(0, 0), QPointF(10, 0));
    smooth->addPoints(QPointF(10, 0), QPointF(20, 10));
    QPainterPath expected(QPointF(0, 0));
    expected.quadTo(QPointF(0, 0), QPointF(5, 0));
    expected.quadTo(QPointF(10, 0), QPointF(15, 5));
    QCOMPARE(smooth->outline(), expected);
    QCOMPARE(smooth->rect(), expected.boundingRect().adjusted(-3, -3, 3, 3));
    smooth->setPenWidth(10);
    QCOMPARE(smooth->rect(), expected.boundingRect().adjusted(-5, -5, 5, 5));

    auto *plain = new BoardPlainWritingUnit(2, Qt::blue, 2, kWriter, layer);
    plain->addPoints(QPointF(0, 0), QPointF(10, 0));
    plain->addPoints(QPointF(10, 0), QPointF(10, 10));
    QCOMPARE(plain->outline().elementCount(), 4);
    QCOMPARE(QPointF(plain->outline().elementAt(3)), QPointF(10, 10));
    QCOMPARE(plain->shape(), plain->outline());
}

void tst_BoardWriting::canvasDrawsTheLiveStroke()
{
    auto view = readyView();
    QVERIFY(view);
    BoardWritingLayer *layer = layerOf(view.get());
    BoardWritingCanvas *canvas = layer->getCanvas();
    QVERIFY(canvas);
    QCOMPARE(BoardWritingCanvas::scalingFactor(), 1); // offscreen: device pixel ratio 1
    QCOMPARE(canvas->getSize(), QSizeF(960, 540));
    QVERIFY(canvas->zValue() >= 10000);
    // 4 pixels of a 1920-wide view on a 960-wide canvas.
    QCOMPARE(canvas->getPen().widthF(), 2.0);
    QCOMPARE(canvas->getPen().color(), castToColor(BoardColorBlue));
    BoardGlobalData::getInstance()->setWritingColor(castToColor(BoardColorRed));
    QCOMPARE(canvas->getPen().color(), castToColor(BoardColorRed));
    view->setPage(1);
    QCOMPARE(canvas->getOffset(), QPointF(0, 540));

    QSignalSpy ready(canvas, &BoardWritingCanvas::pathReady);
    canvas->clear();
    QCOMPARE(ready.count(), 0); // nothing to hand over

    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setScenePos(QPointF(100, 600));
    canvas->handleMousePressEvent(&press);
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    move.setLastScenePos(QPointF(100, 600));
    move.setScenePos(QPointF(100, 600));
    canvas->handleMouseMoveEvent(&move);
    QCOMPARE(canvas->getCurrentPath().elementCount(), 1); // no movement, nothing added
    move.setScenePos(QPointF(300, 700));
    canvas->handleMouseMoveEvent(&move);
    QPainterPath expected(layer->transformToScaled(QPointF(100, 600)));
    expected.quadTo(layer->transformToScaled(QPointF(100, 600)),
                    layer->transformToScaled(QPointF(200, 650)));
    QCOMPARE(canvas->getCurrentPath(), expected);
    // Ink in the picture, in the canvas's own coordinates (scrolled by 540).
    const QImage *picture = canvas->getPicture();
    QVERIFY(picture);
    QVERIFY(picture->pixelColor(150, 85).alpha() > 100);

    // The same size keeps the ink; a new one starts afresh.
    canvas->setSize(QSizeF(960, 540));
    QVERIFY(canvas->getPicture()->pixelColor(150, 85).alpha() > 100);
    canvas->clear();
    QCOMPARE(ready.count(), 1);
    QCOMPARE(ready.first().at(0).value<QPainterPath>(), expected);
    QVERIFY(canvas->getCurrentPath().isEmpty());
    QCOMPARE(canvas->getPicture()->pixelColor(150, 85).alpha(), 0);
    canvas->clear();
    QCOMPARE(ready.count(), 1);
}

void tst_BoardWriting::localMouseStroke()
{
    auto view = readyView();
    QVERIFY(view);
    view->setAction(BoardActionPen);
    BoardScene *scene = view->getScene();
    BoardWritingLayer *layer = layerOf(view.get());
    QSignalSpy writes(scene, &BoardScene::writingWrited);
    sendMouse(scene, QEvent::GraphicsSceneMousePress, QPointF(100, 100), QPointF(100, 100));
    BoardAbstractWritingUnit *unit = layer->getActiveUnit();
    QVERIFY(unit);
    QVERIFY(!unit->isVisible()); // until it has its outline
    sendMouse(scene, QEvent::GraphicsSceneMouseMove, QPointF(100, 100), QPointF(150, 120));
    sendMouse(scene, QEvent::GraphicsSceneMouseMove, QPointF(150, 120), QPointF(150, 120));
    QCOMPARE(writes.count(), 2); // every move is sent, one of no length too
    QCOMPARE(layer->getActivePath(), layer->getCanvas()->getCurrentPath());
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, QPointF(150, 120), QPointF(150, 120));
    QVERIFY(!layer->getActiveUnit());
    QVERIFY(unit->isVisible());
    QVERIFY(!unit->outline().isEmpty());
    QVERIFY(unit->isEditable()); // the writer's own
    QCOMPARE(layer->getUnitCount(), 1);

    // Erasing it announces the erasure once.
    QSignalSpy erased(scene, &BoardScene::writingErased);
    unit->processRemoving();
    QCOMPARE(erased.count(), 1);
    QCOMPARE(erased.first().at(0).toLongLong(), qlonglong(unit->getUniqueId()));
    QCOMPARE(layer->getUnitCount(), 0);

    // Leaving the pen tool mid-stroke still gives the stroke its outline.
    sendMouse(scene, QEvent::GraphicsSceneMousePress, QPointF(300, 300), QPointF(300, 300));
    unit = layer->getActiveUnit();
    sendMouse(scene, QEvent::GraphicsSceneMouseMove, QPointF(300, 300), QPointF(400, 300));
    view->setAction(BoardActionSelect);
    QVERIFY(unit->isVisible());
    QVERIFY(!layer->getActiveUnit());
    QVERIFY(!layer->getCanvas()->isVisible());
}

void tst_BoardWriting::mouseStrokeEndsWhereReleased_data()
{
    QTest::addColumn<QPolygonF>("samples");
    QTest::addColumn<QPointF>("release");
    QTest::addColumn<bool>("leaveTool");
    QTest::addColumn<QPointF>("end");
    // The last move goes to (300, 160).
    const QPolygonF inside(
        QVector<QPointF>{QPointF(100, 100), QPointF(180, 150), QPointF(300, 160)});
    QTest::newRow("released where it last moved")
        << inside << QPointF(300, 160) << false << QPointF(300, 160);
    QTest::newRow("released further on")
        << inside << QPointF(330, 200) << false << QPointF(330, 200);
    // Kept 10 pixels inside the 960 x 540 board, as the moves are.
    QTest::newRow("released outside the board")
        << inside << QPointF(1200, -40) << false << QPointF(950, 10);
    QTest::newRow("pen tool left mid-stroke") << inside << QPointF() << true << QPointF(300, 160);
    // Past the corner both ends of a move are held at the same place; the stroke goes on from
    // there when it comes back.
    const QPolygonF beyondCorner(QVector<QPointF>{QPointF(100, 100), QPointF(180, 150),
                                                  QPointF(1200, -40), QPointF(1300, -80),
                                                  QPointF(700, 300)});
    QTest::newRow("dragged past the board's corner and back")
        << beyondCorner << QPointF(700, 300) << false << QPointF(700, 300);
}

void tst_BoardWriting::mouseStrokeEndsWhereReleased()
{
    QFETCH(QPolygonF, samples);
    QFETCH(QPointF, release);
    QFETCH(bool, leaveTool);
    QFETCH(QPointF, end);
    auto view = readyView();
    QVERIFY(view);
    auto receiver = readyView(kBoard + 1);
    QVERIFY(receiver);
    view->setAction(BoardActionPen);
    BoardScene *scene = view->getScene();
    BoardWritingLayer *layer = layerOf(view.get());
    QSignalSpy writes(scene, &BoardScene::writingWrited);
    QWidget *viewport = view->viewport();
    sendMouse(scene, QEvent::GraphicsSceneMousePress, samples[0], samples[0], viewport);
    BoardAbstractWritingUnit *stroke = layer->getActiveUnit();
    QVERIFY(stroke);
    for (int i = 1; i < samples.size(); ++i)
        sendMouse(scene, QEvent::GraphicsSceneMouseMove, samples[i - 1], samples[i], viewport);
    if (leaveTool)
        view->setAction(BoardActionSelect);
    else
        sendMouse(scene, QEvent::GraphicsSceneMouseRelease, samples.last(), release, viewport);

    const QPainterPath outline = stroke->outline();
    QCOMPARE(QPointF(outline.elementAt(outline.elementCount() - 1)), layer->transformToScaled(end));
    const BoardWritingData last = writes.last().at(0).value<BoardWritingData>();
    QCOMPARE(last.point1, end);
    QCOMPARE(last.point2, end);
    // Another board drawing the segments that were sent draws this very stroke.
    for (const QList<QVariant> &write : qAsConst(writes))
        layerOf(receiver.get())->addData(write.at(0).value<BoardWritingData>());
    BoardAbstractWritingUnit *drawn = layerOf(receiver.get())->getUnit(stroke->getUniqueId());
    QVERIFY(drawn);
    QCOMPARE(drawn->outline(), outline);
}

void tst_BoardWriting::penStrokesAndHover()
{
    auto view = readyView();
    QVERIFY(view);
    view->setAction(BoardActionPen);
    BoardScene *scene = view->getScene();
    BoardWritingLayer *layer = layerOf(view.get());
    QSignalSpy writes(scene, &BoardScene::writingWrited);

    const PenEvent hover(PenEvent::Hovering, QPointF(10, 20), QPointF(12, 24), 0, 1.5);
    view->handlePenEvent(&hover);
    QCOMPARE(writes.count(), 1);
    QCOMPARE(layer->getUnitCount(), 0);

    const PenEvent down(PenEvent::Down, QPointF(100, 100), QPointF(100, 100));
    view->handlePenEvent(&down);
    BoardAbstractWritingUnit *stroke = layer->getActiveUnit();
    QVERIFY(qobject_cast<BoardPlainWritingUnit *>(stroke));
    QVERIFY(stroke->isVisible());
    QCOMPARE(writes.count(), 1); // down sends nothing
    const PenEvent again(PenEvent::Down, QPointF(200, 200), QPointF(200, 200));
    view->handlePenEvent(&again);
    QCOMPARE(layer->getActiveUnit(), stroke);
    QCOMPARE(layer->getUnitCount(), 1);

    // Mouse input during a pen stroke is ignored.
    sendMouse(scene, QEvent::GraphicsSceneMousePress, QPointF(300, 300), QPointF(300, 300));
    sendMouse(scene, QEvent::GraphicsSceneMouseMove, QPointF(300, 300), QPointF(350, 300));
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, QPointF(350, 300), QPointF(350, 300));
    QCOMPARE(layer->getActiveUnit(), stroke);
    QCOMPARE(writes.count(), 1);

    // A sample of width 0 draws a cosmetic line here; the others draw 2.0.
    const PenEvent thin(PenEvent::Writing, QPointF(100, 100), QPointF(110, 100), 10, 0.0);
    view->handlePenEvent(&thin);
    QCOMPARE(stroke->getPenWidth(), 0.0);
    QCOMPARE(writes.last().at(0).value<BoardWritingData>().width, 0.0);
    const PenEvent thick(PenEvent::Writing, QPointF(110, 100), QPointF(120, 100), 10, 2.0);
    view->handlePenEvent(&thick);
    QCOMPARE(stroke->getPenWidth(), 2.0 * castToStandard(4));
    QCOMPARE(stroke->outline(),
             expectedPath(view.get(), false,
                          {QLineF(100, 100, 100, 100), QLineF(100, 100, 110, 100),
                           QLineF(110, 100, 120, 100)}));
    const PenEvent up(PenEvent::Up, QPointF(120, 100), QPointF(120, 100));
    view->handlePenEvent(&up);
    QVERIFY(!layer->getActiveUnit());
    QVERIFY(!layer->hasRecognizer()); // a student who may not write on the board
}

void tst_BoardWriting::eraserTakesOnlyEditableStrokes()
{
    auto view = readyView();
    QVERIFY(view);
    BoardWritingLayer *layer = layerOf(view.get());
    const quint32 self = quint32(BoardGlobalData::getInstance()->getUserId());
    Write mine = segment(1, 2000, 2000, 4000, 2000);
    Write theirs = segment(2, 2000, 2000, 4000, 2000);
    dispatch(self, mine.bytes());
    dispatch(kWriter, theirs.bytes());
    QSignalSpy erased(layer, &BoardWritingLayer::erased);
    layer->erase(QPointF(140, 90)); // the square reaches the segment at y = 100
    QCOMPARE(erased.count(), 1);
    QCOMPARE(erased.first().at(0).toLongLong(), qlonglong(quint64(1) << 32 | self));
    QVERIFY(unitOf(view.get(), 2, kWriter));
    layer->erase(QPointF(140, 40)); // misses
    QCOMPARE(erased.count(), 1);
}

void tst_BoardWriting::strokePicturesForTheRecogniser()
{
    // A developer's "AI.txt" beside the program names the folders; the desktop is a
    // temporary one.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    QFile list(QCoreApplication::applicationDirPath() + QStringLiteral("/AI.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("circles\nlines\n");
    list.close();
    const auto restore = qScopeGuard([&] {
        list.remove();
        qputenv("HOME", realHome);
    });
    BoardGlobalData *global = BoardGlobalData::getInstance();
    QCOMPARE(global->getAITestDirectoryList(), QStringList({"circles", "lines"}));
    global->setAITestDirectory(QStringLiteral("lines"));

    auto view = readyView();
    QVERIFY(view);
    const PenEvent down(PenEvent::Down, QPointF(100, 100), QPointF(100, 100));
    const PenEvent sample(PenEvent::Writing, QPointF(100, 100), QPointF(150, 120), 10, 1.0);
    const PenEvent up(PenEvent::Up, QPointF(150, 120), QPointF(150, 120));
    view->handlePenEvent(&down);
    view->handlePenEvent(&sample);
    view->handlePenEvent(&up);

    const QDir folder(home.path() + QStringLiteral("/Desktop/Veltro/lines"));
    const QStringList saved = folder.entryList({QStringLiteral("*.png")}, QDir::Files);
    QCOMPARE(saved.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{13}\\.png$")).match(saved.first()).hasMatch());
    // The stroke's bounds (in the layer, twice the scene) with 25 free units around.
    const QImage picture(folder.filePath(saved.first()));
    QCOMPARE(picture.size(), QSize(100 + 50, 40 + 50));
    QCOMPARE(picture.pixelColor(0, 0).alpha(), 0);
    QVERIFY(picture.pixelColor(75, 45).alpha() > 100);
}

void tst_BoardWriting::grabStrokes()
{
    auto view = std::make_unique<PlainBoardView>(nullptr);
    view->resize(960, 540);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    view->setId(kBoard);
    // A spiral of a remote pen, a smooth wave of a remote mouse, and a local stroke.
    for (int i = 0; i < 60; ++i) {
        const double a = i * 0.2;
        const double b = (i + 1) * 0.2;
        Write pen =
            segment(1, qint32(4000 + std::cos(a) * 100 * a), qint32(5000 + std::sin(a) * 180 * a),
                    qint32(4000 + std::cos(b) * 100 * b), qint32(5000 + std::sin(b) * 180 * b));
        pen.flags = 0x01;
        pen.width = 60;
        pen.color = 1;
        dispatch(kWriter, pen.bytes());
        Write wave = segment(2, 9000 + i * 120, qint32(5000 + std::sin(a) * 1500),
                             9000 + (i + 1) * 120, qint32(5000 + std::sin(b) * 1500));
        wave.width = 3;
        wave.color = 4;
        dispatch(kOtherWriter, wave.bytes());
    }
    view->setAction(BoardActionPen);
    BoardScene *scene = view->getScene();
    sendMouse(scene, QEvent::GraphicsSceneMousePress, QPointF(100, 400), QPointF(100, 400));
    QPointF last(100, 400);
    for (int i = 1; i <= 20; ++i) {
        const QPointF next(100 + i * 12, 400 - std::sin(i * 0.3) * 60);
        sendMouse(scene, QEvent::GraphicsSceneMouseMove, last, next);
        last = next;
    }
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, last, last);
    QTest::qWait(50);

    const QImage image = view->grab().toImage();
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/board-strokes.png")));
    // Red ink near the spiral's centre (standard (4000, 5000) is (200, 250) here).
    bool red = false;
    for (int x = 180; x < 260 && !red; ++x) {
        for (int y = 200; y < 300 && !red; ++y) {
            const QColor c = image.pixelColor(x, y);
            red = c.red() > 200 && c.green() < 120;
        }
    }
    QVERIFY(red);
    // The writers' names are shown beside their latest segments.
    QVERIFY(scene->getWritingIndicator(kWriter)->isVisible());
}

void tst_BoardWriting::strokePictureMatchesTheWholePath_data()
{
    QTest::addColumn<quint8>("flags");
    QTest::addColumn<bool>("widens");
    QTest::addColumn<bool>("pressure");
    QTest::addColumn<bool>("whiteboard");
    QTest::newRow("mouse stroke") << quint8(BoardWritingData::Smooth) << false << false << false;
    QTest::newRow("pen stroke") << quint8(BoardWritingData::PenWidth) << false << false << false;
    // The pieces from there on take the new width.
    QTest::newRow("mouse stroke widened at the end")
        << quint8(BoardWritingData::Smooth) << true << false << false;
    // A smart pen's width follows the pressure, piece by piece.
    QTest::newRow("pen stroke of changing width")
        << quint8(BoardWritingData::PenWidth) << false << true << false;
    QTest::newRow("on the grey whiteboard")
        << quint8(BoardWritingData::Smooth) << false << false << true;
}

void tst_BoardWriting::strokePictureMatchesTheWholePath()
{
    QFETCH(quint8, flags);
    QFETCH(bool, widens);
    QFETCH(bool, pressure);
    QFETCH(bool, whiteboard);
    std::unique_ptr<BoardView> view;
    if (whiteboard) {
        view = std::make_unique<PlainBoardView>(nullptr);
        view->resize(960, 540);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->setId(kBoard);
    } else {
        view = readyView();
    }
    QVERIFY(view);
    BoardWritingLayer *layer = layerOf(view.get());
    BoardWritingData data = strokePiece(flags, 6, BoardColorGreen, 1);
    const QImage empty = view->grab().toImage();
    // Painted every few pieces as they arrive, so the picture grows piece by piece.
    for (int i = 0; i < 60; ++i) {
        const QLineF segment = spiralSegment(QPointF(480, 270), i);
        data.point1 = segment.p1();
        data.point2 = segment.p2();
        if (widens && i == 50)
            data.width = 10;
        if (pressure)
            data.width = 5 + 4 * std::sin(i * 0.7);
        layer->addData(data);
        if (i % 3 == 0)
            view->grab();
    }
    const QImage pieces = view->grab().toImage();
    QVERIFY(BoardStrokePicture::usedBytes() > 0);

    // Without pictures the whole path is stroked at once.
    const qint64 budget = BoardStrokePicture::budget();
    BoardStrokePicture::setBudget(0);
    const QImage whole = view->grab().toImage();
    BoardStrokePicture::setBudget(budget);
    QCOMPARE(BoardStrokePicture::usedBytes(), 0);
    QVERIFY(Test::largestDifference(whole, empty) > 100); // the spiral is there
    // Piece by piece, afresh from the whole path, or straight: the same, rounding aside.
    QVERIFY(Test::largestDifference(pieces, whole) <= 2);
    QVERIFY(Test::largestDifference(view->grab().toImage(), whole) <= 2);
}

void tst_BoardWriting::growingStrokeRepaintsOnlyItsNewPiece_data()
{
    QTest::addColumn<quint8>("flags");
    QTest::addColumn<double>("lastWidth");
    QTest::newRow("mouse stroke") << quint8(BoardWritingData::Smooth) << 4.0;
    // Pressing harder widens the new piece only.
    QTest::newRow("pen pressed harder") << quint8(BoardWritingData::PenWidth) << 7.0;
    QTest::newRow("pen pressed lighter") << quint8(BoardWritingData::PenWidth) << 2.0;
}

void tst_BoardWriting::growingStrokeRepaintsOnlyItsNewPiece()
{
    QFETCH(quint8, flags);
    QFETCH(double, lastWidth);
    auto view = readyView();
    QVERIFY(view);
    BoardWritingLayer *layer = layerOf(view.get());
    BoardWritingData data = strokePiece(flags, 4, BoardColorRed, 1);
    for (int i = 0; i < 60; ++i) {
        const QLineF segment = spiralSegment(QPointF(480, 270), i);
        data.point1 = segment.p1();
        data.point2 = segment.p2();
        layer->addData(data);
    }
    QTest::qWait(50);
    QRegion repainted;
    PaintWatch watch(view->viewport(), repainted);
    // A short turn inwards, inside what the stroke covers already.
    data.point1 = data.point2;
    data.point2 = data.point1 + (QPointF(480, 270) - data.point1) / 8;
    data.width = lastWidth;
    layer->addData(data);
    QTRY_VERIFY(!repainted.isEmpty());
    const QRect stroke =
        view->mapFromScene(layer->mapToScene(unitOf(view.get(), 1, kWriter)->rect()))
            .boundingRect();
    QVERIFY2(repainted.boundingRect().width() * 4 < stroke.width(),
             qPrintable(QStringLiteral("repainted %1 of %2 pixels across")
                            .arg(repainted.boundingRect().width())
                            .arg(stroke.width())));
}

void tst_BoardWriting::scribbleRedrawsOnlyItsLastPart_data()
{
    QTest::addColumn<quint8>("flags");
    QTest::newRow("mouse stroke") << quint8(BoardWritingData::Smooth);
    QTest::newRow("pen stroke of changing width") << quint8(BoardWritingData::PenWidth);
}

// A stroke scribbled back and forth over one short line, far longer than one part of the
// pieces a picture strokes at once: each paint of its new pieces draws those and the pieces of
// the part they join, not every piece under them, and the picture looks as the whole path does.
void tst_BoardWriting::scribbleRedrawsOnlyItsLastPart()
{
    QFETCH(quint8, flags);
    auto view = readyView();
    QVERIFY(view);
    BoardWritingLayer *layer = layerOf(view.get());
    BoardWritingData data = strokePiece(flags, 4, BoardColorGreen, 1);
    const auto at = [](int i) {
        const int across = i / 25 % 2 ? 24 - i % 25 : i % 25;
        return QPointF(420 + across * 4, 250 + i / 25 % 3);
    };
    const int segments = 1500;
    const int perPaint = 25;
    quint64 addedLate = 0;
    for (int i = 0; i < segments; ++i) {
        data.point1 = at(i);
        data.point2 = at(i + 1);
        if (flags & BoardWritingData::PenWidth)
            data.width = 3 + i % 4;
        layer->addData(data);
        if (i % perPaint != perPaint - 1)
            continue;
        const quint64 before = BoardStrokePicture::piecesAdded();
        view->grab();
        if (i >= segments / 2)
            addedLate += BoardStrokePicture::piecesAdded() - before;
    }
    const quint64 paints = segments / 2 / perPaint;
    // A part is 128 pieces; once whole, a part is drawn once more, into the whole parts.
    QVERIFY2(addedLate / paints <= 2 * 128 + perPaint,
             qPrintable(QStringLiteral("%1 pieces drawn a paint").arg(addedLate / paints)));
    const QImage pieces = view->grab().toImage();
    const qint64 budget = BoardStrokePicture::budget();
    BoardStrokePicture::setBudget(0);
    const QImage whole = view->grab().toImage();
    BoardStrokePicture::setBudget(budget);
    QVERIFY(Test::largestDifference(pieces, whole) <= 2);
}

void tst_BoardWriting::pagesLookTheSameAfterTurns()
{
    auto view = readyView();
    QVERIFY(view);
    BoardWritingLayer *layer = layerOf(view.get());
    BoardWritingData data = strokePiece(BoardWritingData::Smooth, 4, BoardColorBlue, 0);
    // Twelve waves on each of the first two pages: enough for their pictures to be drawn
    // side by side before the paint.
    for (int page = 0; page < 2; ++page) {
        for (int line = 0; line < 12; ++line) {
            data.unitId = quint32(page * 100 + line + 1);
            for (int i = 0; i < 40; ++i) {
                const auto at = [&](int k) {
                    return QPointF(60 + page * 30 + k * 20,
                                   page * 540 + 40 + line * 40 + std::sin(k * 0.5) * 15);
                };
                data.point1 = at(i);
                data.point2 = at(i + 1);
                layer->addData(data);
            }
        }
    }
    const QImage first = view->grab().toImage();
    const qint64 onePage = BoardStrokePicture::usedBytes();
    QVERIFY(onePage > 0);
    const qint64 budget = BoardStrokePicture::budget();
    const auto restore = qScopeGuard([budget] { BoardStrokePicture::setBudget(budget); });
    // The same as stroking every path in the paint.
    BoardStrokePicture::setBudget(0);
    QVERIFY(Test::largestDifference(view->grab().toImage(), first) <= 2);
    BoardStrokePicture::setBudget(budget);
    QCOMPARE(view->grab().toImage(), first);
    view->setPage(1);
    const QImage second = view->grab().toImage();
    QVERIFY(second != first);
    // Both pages' pictures are kept: going back draws nothing afresh.
    const qint64 twoPages = BoardStrokePicture::usedBytes();
    QVERIFY(twoPages > onePage);
    view->setPage(0);
    QCOMPARE(view->grab().toImage(), first);
    QCOMPARE(BoardStrokePicture::usedBytes(), twoPages);

    // Room for about one page: the page left gives its pictures up, nothing looks different.
    BoardStrokePicture::setBudget(onePage * 3 / 2);
    view->setPage(1);
    QCOMPARE(view->grab().toImage(), second);
    QVERIFY(BoardStrokePicture::usedBytes() <= onePage * 3 / 2);
    view->setPage(0);
    QCOMPARE(view->grab().toImage(), first);
    QVERIFY(BoardStrokePicture::usedBytes() <= onePage * 3 / 2);
}

void tst_BoardWriting::pieceBeyondWhatAPictureHoldsIsDrawn_data()
{
    QTest::addColumn<bool>("grows");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    // As a negative standard point from the room decodes: far out, but the piece crosses
    // the board.
    QTest::newRow("piece added to a picture")
        << true << QPointF(-2.1e9, -2.1e9) << QPointF(1e8, 1e8);
    // The same on a board scaled up: beyond what an int holds at both ends.
    QTest::newRow("first piece") << false << QPointF(-4.2e9, -4.2e9) << QPointF(4.2e9, 4.2e9);
}

// A stroke with a piece so far out that a picture's rectangle around it would overflow its
// integer sides is drawn as it is, that piece included.
void tst_BoardWriting::pieceBeyondWhatAPictureHoldsIsDrawn()
{
    QFETCH(bool, grows);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QImage board(200, 200, QImage::Format_ARGB32_Premultiplied);
    const QPen pen(QBrush(Qt::black), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    BoardStrokePicture picture;
    QPainterPath outline;
    const auto paint = [&] {
        board.fill(Qt::transparent);
        QPainter painter(&board);
        painter.setRenderHint(QPainter::Antialiasing);
        picture.paint(&painter, outline, pen);
    };
    if (grows) {
        outline.moveTo(10, 10);
        outline.lineTo(20, 10);
        paint();
        QVERIFY(picture.hasPixels());
        QVERIFY(qAlpha(board.pixel(15, 10)) > 200);
    }
    outline.moveTo(from);
    outline.lineTo(to);
    paint();
    if (grows)
        QVERIFY(qAlpha(board.pixel(15, 10)) > 200);
    QVERIFY2(qAlpha(board.pixel(100, 100)) > 200, "the far piece is missing");
    QVERIFY(qAlpha(board.pixel(150, 150)) > 200);
}

void tst_BoardWriting::penWidthAppliesToNewPieces_data()
{
    QTest::addColumn<quint8>("flags");
    QTest::newRow("pen stroke") << quint8(BoardWritingData::PenWidth);
    QTest::newRow("mouse stroke") << quint8(BoardWritingData::Smooth);
}

// A stroke whose second half is pressed harder: its first half keeps its thin line.
void tst_BoardWriting::penWidthAppliesToNewPieces()
{
    QFETCH(quint8, flags);
    auto view = readyView();
    QVERIFY(view);
    const QImage empty = view->grab().toImage();
    // Layer units: the layer is twice the 960-wide view.
    BoardWritingData data = strokePiece(flags, 2, BoardColorBlack, 1);
    for (int i = 0; i < 20; ++i) {
        data.point1 = QPointF(100 + i * 20, 270);
        data.point2 = QPointF(120 + i * 20, 270);
        if (i == 10)
            data.width = 16;
        layerOf(view.get())->addData(data);
    }
    const QImage image = view->grab().toImage();
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/board-stroke-widths-%1.png")
                           .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'))));
    const auto inkAcross = [&](int x) {
        int rows = 0;
        for (int y = 240; y < 300; ++y)
            rows += Test::largestDifference(image.copy(x, y, 1, 1), empty.copy(x, y, 1, 1)) > 100;
        return rows;
    };
    QVERIFY2(inkAcross(200) <= 3, qPrintable(QString::number(inkAcross(200))));
    QVERIFY2(inkAcross(400) >= 7, qPrintable(QString::number(inkAcross(400))));
}

// Thirty strokes as wide as the page whose pictures need twice the budget: each paint keeps
// the pictures that fit and draws the other strokes as they are, so the page looks the same
// and no picture is drawn again at the next paint.
void tst_BoardWriting::repaintOverTheBudget()
{
    auto view = readyView();
    QVERIFY(view);
    BoardWritingLayer *layer = layerOf(view.get());
    BoardWritingData data = strokePiece(BoardWritingData::Smooth, 6, BoardColorBlue, 0);
    for (int line = 0; line < 30; ++line) {
        data.unitId = quint32(line + 1);
        const auto at = [&](int k) {
            return QPointF(40 + k * 30, 540 + std::sin(k * 0.5 + line) * (200 + line * 10));
        };
        for (int i = 0; i < 60; ++i) {
            data.point1 = at(i);
            data.point2 = at(i + 1);
            layer->addData(data);
        }
    }
    const QImage kept = view->grab().toImage();
    const qint64 all = BoardStrokePicture::usedBytes();
    QVERIFY(all > 0);
    const qint64 budget = BoardStrokePicture::budget();
    const auto restore = qScopeGuard([budget] { BoardStrokePicture::setBudget(budget); });
    BoardStrokePicture::setBudget(0);
    const QImage drawn = view->grab().toImage();
    QVERIFY(Test::largestDifference(kept, drawn) <= 2);

    BoardStrokePicture::setBudget(all / 2);
    for (int paint = 0; paint < 3; ++paint) {
        const quint64 before = BoardStrokePicture::drawnWhole();
        QVERIFY(Test::largestDifference(view->grab().toImage(), drawn) <= 2);
        QVERIFY(BoardStrokePicture::usedBytes() <= all / 2);
        QVERIFY(BoardStrokePicture::usedBytes() > all / 4);
        if (paint > 0)
            QCOMPARE(BoardStrokePicture::drawnWhole(), before);
    }
}

namespace {

// A wave across the page at `row`, as `unit` of `writer`, from segment `from` to `to`.
void writeWave(BoardWritingLayer *layer,
               quint32 writer,
               quint32 unit,
               BoardColor color,
               double row,
               int from,
               int to,
               bool recorded = false,
               quint64 firstPlace = 0)
{
    BoardWritingData data = strokePiece(BoardWritingData::Smooth, 8, color, unit);
    data.userId = writer;
    const auto at = [&](int k) { return QPointF(60 + k * 14, row + std::sin(k * 0.4) * 40); };
    for (int i = from; i < to; ++i) {
        data.point1 = at(i);
        data.point2 = at(i + 1);
        data.place = firstPlace == 0 ? 0 : firstPlace + quint64(i - from);
        layer->addData(data, recorded);
    }
}

// Strokes settle in slices of the interface thread once their writers pause: on a busy
// machine a page of them takes a while, which is no fault.
bool allFinished(BoardWritingLayer *layer)
{
    return QTest::qWaitFor([layer] { return layer->getWritingCount() == 0; }, 30000);
}

} // namespace

void tst_BoardWriting::finishedStrokesJoinTheInk_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("none") << "";
    QTest::newRow("the middle stroke erased") << "erase";
    QTest::newRow("the first stroke written on again") << "write on";
    QTest::newRow("the middle stroke selected") << "select";
    QTest::newRow("the middle stroke marked for the eraser") << "mark";
}

// Strokes left alone join the layer's ink and look as they did on their own, and a change to
// one of them afterwards shows as on a board whose strokes were never finished.
void tst_BoardWriting::finishedStrokesJoinTheInk()
{
    QFETCH(QString, change);
    auto view = readyView();
    auto reference = readyView(kBoard + 1);
    QVERIFY(view && reference);
    BoardWritingLayer *layer = layerOf(view.get());
    BoardWritingLayer *other = layerOf(reference.get());
    const QVector<BoardColor> colors{BoardColorRed, BoardColorBlue, BoardColorGreen};
    for (quint32 unit = 1; unit <= 3; ++unit) {
        writeWave(layer, kWriter, unit, colors[int(unit) - 1], unit * 150, 0, 40);
        if (!(change == "erase" && unit == 2))
            writeWave(other, kWriter, unit, colors[int(unit) - 1], unit * 150, 0,
                      change == "write on" && unit == 1 ? 60 : 40);
    }
    const QImage onTheirOwn = view->grab().toImage();
    QVERIFY(allFinished(layer));
    QCOMPARE(layer->getInk().count(), 3);
    QVERIFY(unitOf(view.get(), 2, kWriter)->isBaked());
    const QImage inked = view->grab().toImage();
    QVERIFY(Test::largestDifference(inked, onTheirOwn) <= 2);
    // Later paints copy the ink.
    const quint64 drawn = BoardInkCache::tilesDrawn();
    const quint64 pictures = BoardStrokePicture::drawnWhole();
    QCOMPARE(view->grab().toImage(), inked);
    QCOMPARE(BoardInkCache::tilesDrawn(), drawn);
    QCOMPARE(BoardStrokePicture::drawnWhole(), pictures);

    BoardAbstractWritingUnit *middle = unitOf(view.get(), 2, kWriter);
    if (change == "erase") {
        QVERIFY(layer->removeUnit(middle->getUniqueId()));
    } else if (change == "write on") {
        writeWave(layer, kWriter, 1, BoardColorRed, 150, 40, 60);
        QVERIFY(!unitOf(view.get(), 1, kWriter)->isBaked());
    } else if (change == "select") {
        middle->setSelected(true);
        unitOf(reference.get(), 2, kWriter)->setSelected(true);
    } else if (change == "mark") {
        middle->setRemoved(true);
        unitOf(reference.get(), 2, kWriter)->setRemoved(true);
    }
    QVERIFY(Test::largestDifference(view->grab().toImage(), reference->grab().toImage()) <= 2);
    // And once finished again.
    QVERIFY(allFinished(layer));
    QVERIFY(Test::largestDifference(view->grab().toImage(), reference->grab().toImage()) <= 2);
}

void tst_BoardWriting::inkFollowsTheOrderOfLastSegments_data()
{
    QTest::addColumn<bool>("writtenOnAgain");
    QTest::addColumn<bool>("markedAndLeft");
    QTest::newRow("two writers' strokes overlapping") << false << false;
    QTest::newRow("the first one written on after the second") << true << false;
    QTest::newRow("both marked for the eraser and left, the second first") << false << true;
}

// Two writers' strokes overlap, their segments interleaved as the room delivers them: a board
// that draws them live and one that draws them from the room's record show the same ink.
void tst_BoardWriting::inkFollowsTheOrderOfLastSegments()
{
    QFETCH(bool, writtenOnAgain);
    QFETCH(bool, markedAndLeft);
    auto live = readyView();
    auto rebuilt = readyView(kBoard + 1);
    QVERIFY(live && rebuilt);
    const auto write = [&](bool recorded) {
        BoardWritingLayer *layer = layerOf((recorded ? rebuilt : live).get());
        for (int i = 0; i < 40; i += 4) {
            writeWave(layer, kWriter, 1, BoardColorRed, 250, i, i + 4, recorded);
            // The second runs over the first's ink, a little later.
            writeWave(layer, kOtherWriter, 1, BoardColorBlue, 254, i, i + 5, recorded);
        }
        if (writtenOnAgain) {
            if (!recorded)
                QTest::qWait(BoardWritingLayer::kSettleMs + 100);
            writeWave(layer, kWriter, 1, BoardColorRed, 250, 40, 50, recorded);
        }
        QVERIFY(allFinished(layer));
    };
    write(false);
    write(true);
    if (markedAndLeft) {
        // As an eraser's band does on its way over them and off again: each goes back to
        // its place, whatever the order they are left in.
        BoardAbstractWritingUnit *first = unitOf(live.get(), 1, kWriter);
        BoardAbstractWritingUnit *second = unitOf(live.get(), 1, kOtherWriter);
        first->setRemoved(true);
        second->setRemoved(true);
        QCOMPARE(layerOf(live.get())->getInk().count(), 0);
        second->setRemoved(false);
        first->setRemoved(false);
        QVERIFY(allFinished(layerOf(live.get())));
    }
    QCOMPARE(layerOf(live.get())->getInk().count(), 2);
    QVERIFY(Test::largestDifference(live->grab().toImage(), rebuilt->grab().toImage()) <= 2);
}

void tst_BoardWriting::strokesLieWhereTheyCame_data()
{
    // The order the live board is told the pieces in: a the first stroke's first ten
    // segments, b the other stroke's, c the first one's last five. They came in the room's
    // line in the order abc, or ab alone.
    QTest::addColumn<QString>("told");
    QTest::newRow("in their order") << "abc";
    QTest::newRow("the later stroke first") << "ba";
    QTest::newRow("the later stroke between the first one's pieces") << "bac";
    QTest::newRow("the first one's end before the other") << "acb";
}

// Strokes told out of the order in which they came in the room's line, as a member with
// little waiting is told before another's backlog, lie where they came, while drawn on their
// own and in the ink: as on a board told them in order.
void tst_BoardWriting::strokesLieWhereTheyCame()
{
    QFETCH(QString, told);
    auto live = readyView();
    auto inOrder = readyView(kBoard + 1);
    QVERIFY(live && inOrder);
    const auto tell = [](BoardWritingLayer *layer, QChar piece) {
        // Places as the line gives them: 1-10, 11-20, 21-25.
        if (piece == QLatin1Char('a'))
            writeWave(layer, kWriter, 1, BoardColorRed, 250, 0, 10, false, 1);
        else if (piece == QLatin1Char('b'))
            writeWave(layer, kOtherWriter, 1, BoardColorBlue, 254, 0, 10, false, 11);
        else
            writeWave(layer, kWriter, 1, BoardColorRed, 250, 10, 15, false, 21);
    };
    QString ordered = told;
    std::sort(ordered.begin(), ordered.end());
    for (QChar piece : told)
        tell(layerOf(live.get()), piece);
    for (QChar piece : qAsConst(ordered))
        tell(layerOf(inOrder.get()), piece);
    QVERIFY(layerOf(live.get())->getWritingCount() > 0);
    QVERIFY(Test::largestDifference(live->grab().toImage(), inOrder->grab().toImage()) <= 2);
    QVERIFY(allFinished(layerOf(live.get())));
    QVERIFY(allFinished(layerOf(inOrder.get())));
    QCOMPARE(layerOf(live.get())->getInk().count(), 2);
    QVERIFY(Test::largestDifference(live->grab().toImage(), inOrder->grab().toImage()) <= 2);
}

// Page-wide strokes whose pictures would need many times their budget: once finished, the
// board keeps no picture of them, and a full repaint copies the ink instead of drawing them.
void tst_BoardWriting::largeStrokesPaintFromTheInk()
{
    auto view = readyView();
    QVERIFY(view);
    BoardWritingLayer *layer = layerOf(view.get());
    const qint64 budget = BoardStrokePicture::budget();
    const auto restore = qScopeGuard([budget] { BoardStrokePicture::setBudget(budget); });
    BoardStrokePicture::setBudget(8 << 20);
    BoardWritingData data = strokePiece(BoardWritingData::Smooth, 6, BoardColorBlue, 0);
    for (quint32 line = 1; line <= 300; ++line) {
        data.unitId = line;
        const auto at = [&](int k) {
            return QPointF(20 + k * 20, 270 + std::sin(k * 0.3 + line) * (100 + line % 150));
        };
        for (int i = 0; i < 45; ++i) {
            data.point1 = at(i);
            data.point2 = at(i + 1);
            layer->addData(data);
        }
        if (line % 30 == 0)
            view->grab();
    }
    const QImage onTheirOwn = view->grab().toImage();
    QVERIFY(allFinished(layer));
    QCOMPARE(BoardStrokePicture::usedBytes(), 0);
    const QImage inked = view->grab().toImage();
    QVERIFY(Test::largestDifference(inked, onTheirOwn) <= 2);
    const quint64 drawn = BoardInkCache::tilesDrawn();
    for (int paint = 0; paint < 3; ++paint)
        QCOMPARE(view->grab().toImage(), inked);
    QCOMPARE(BoardInkCache::tilesDrawn(), drawn);
    QCOMPARE(BoardStrokePicture::usedBytes(), 0);
}

// A long class's strokes: the scene sorts an item's children again whenever one is added and
// goes over them all on each paint and each change of one, so the layer's own children stay
// few. The strokes keep the order they came in, on screen too.
void tst_BoardWriting::longClassKeepsTheLayersChildrenFew()
{
    auto view = readyView();
    QVERIFY(view);
    BoardWritingLayer *layer = layerOf(view.get());
    const int count = 2000;
    BoardWritingData data = strokePiece(BoardWritingData::Smooth, 6, BoardColorBlue, 0);
    for (int i = 1; i <= count; ++i) {
        // Every stroke crosses the middle of the board; the last is red.
        data.unitId = quint32(i);
        data.color = castToColor(i == count ? BoardColorRed : BoardColorBlue);
        data.point1 = QPointF(100 + i % 300, 100);
        data.point2 = QPointF(860 - i % 300, 440);
        layer->addData(data);
    }
    QVERIFY2(layer->childItems().size() < 20,
             qPrintable(QString::number(layer->childItems().size())));
    QVector<BoardAbstractWritingUnit *> strokes = layer->getUnits();
    QCOMPARE(strokes.size(), count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(strokes.at(i)->getUnitId(), quint32(i + 1));
    const QPoint middle = view->mapFromScene(QPointF(480, 270));
    const QColor red = castToColor(BoardColorRed);
    QCOMPARE(view->grab().toImage().pixelColor(middle).rgb(), red.rgb());
    QVERIFY(allFinished(layer));
    QCOMPARE(view->grab().toImage().pixelColor(middle).rgb(), red.rgb());

    // The first stroke, long settled on the bottom shelf, goes; the others keep their order.
    QVERIFY(layer->removeUnit(quint64(1) << 32 | kWriter));
    strokes = layer->getUnits();
    QCOMPARE(strokes.size(), count - 1);
    QCOMPARE(strokes.first()->getUnitId(), 2u);
    QCOMPARE(strokes.last()->getUnitId(), quint32(count));
}

// Strokes left alone long ago are kept out of the scene's walks (each paint and hit test
// would otherwise go over every stroke of a long class), yet every tool still finds them: the
// eraser's square, its band and the select tool's band.
void tst_BoardWriting::toolsReachLongSettledStrokes()
{
    auto view = readyView();
    QVERIFY(view);
    BoardScene *scene = view->getScene();
    BoardWritingLayer *layer = layerOf(view.get());
    const quint32 self = quint32(BoardGlobalData::getInstance()->getUserId());
    // Six hundred of the user's own short strokes in rows, a few shelves' worth.
    const int count = 600;
    BoardWritingData data = strokePiece(BoardWritingData::Smooth, 4, BoardColorBlue, 0);
    data.userId = self;
    const auto start = [](int i) { return QPointF(40 + (i % 30) * 30, 40 + (i / 30) * 22); };
    for (int i = 0; i < count; ++i) {
        data.unitId = quint32(i + 1);
        data.point1 = start(i);
        data.point2 = start(i) + QPointF(12, 0);
        layer->addData(data);
    }
    QVERIFY(allFinished(layer));
    // Those of strokes in the ink: the shelf of strokes drawn on their own is empty by now.
    const auto shelves = [layer] {
        QList<BoardWritingShelf *> found;
        for (QGraphicsItem *child : layer->childItems()) {
            auto *shelf = dynamic_cast<BoardWritingShelf *>(child);
            if (shelf && !shelf->childItems().isEmpty())
                found << shelf;
        }
        return found;
    };
    const auto allSettled = [&] {
        const QList<BoardWritingShelf *> all = shelves();
        return !all.isEmpty() &&
               std::all_of(all.begin(), all.end(), [](auto *shelf) { return shelf->isSettled(); });
    };
    QVERIFY(QTest::qWaitFor(allSettled, 5000));
    const auto stroke = [&](int i) { return layer->getUnit(quint64(i + 1) << 32 | self); };
    const auto onStroke = [&](int i) { return start(i) + QPointF(6, 0); };

    // The pen's eraser square.
    QSignalSpy erased(layer, &BoardWritingLayer::erased);
    layer->erase(onStroke(0) - QPointF(12, 12));
    QCOMPARE(erased.count(), 1);
    QVERIFY(!stroke(0));

    // A drag with the left button held since `from`.
    const auto drag = [scene](const QPointF &from, const QPointF &to) {
        sendMouse(scene, QEvent::GraphicsSceneMousePress, from, from, nullptr, from);
        if (to != from)
            sendMouse(scene, QEvent::GraphicsSceneMouseMove, from, to, nullptr, from);
        sendMouse(scene, QEvent::GraphicsSceneMouseRelease, to, to, nullptr, from);
    };

    // The eraser's band over two strokes of the first row.
    view->setAction(BoardActionEraser);
    QVERIFY(QTest::qWaitFor(allSettled, 5000));
    drag(onStroke(2) - QPointF(0, 3), onStroke(3) + QPointF(0, 3));
    QCOMPARE(erased.count(), 3);
    QVERIFY(!stroke(2) && !stroke(3));
    QVERIFY(stroke(1) && stroke(4));

    // The select tool's band over a row's first three.
    view->setAction(BoardActionSelect);
    QVERIFY(QTest::qWaitFor(allSettled, 5000));
    const QImage unframed = view->grab().toImage();
    drag(start(540) - QPointF(8, 8), start(542) + QPointF(20, 8));
    QCOMPARE(scene->selectedItems().size(), 3);
    QVERIFY(stroke(540)->isSelected() && stroke(541)->isSelected() && stroke(542)->isSelected());

    // What is selected is drawn with its frame.
    const QImage framed = view->grab().toImage();
    const QPoint corner = view->mapFromScene(stroke(541)->sceneBoundingRect().topLeft());
    QVERIFY(framed.pixelColor(corner) != unframed.pixelColor(corner));
}

void tst_BoardWriting::strokeDrawnTileByTile_data()
{
    QTest::addColumn<QPen>("pen");
    QTest::addColumn<bool>("pressure");
    const QColor ink(0x33, 0x81, 0xFF);
    QTest::newRow("round") << QPen(ink, 18, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin) << false;
    QTest::newRow("changing width")
        << QPen(ink, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin) << true;
    QTest::newRow("mitred corners")
        << QPen(ink, 18, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin) << false;
    QTest::newRow("no width") << QPen(ink, 0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin) << false;
    QPen devicePixels(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    devicePixels.setCosmetic(true);
    QTest::newRow("device pixels") << devicePixels << false;
}

// The ink draws a tile from the pieces of each stroke that reach into it: tile by tile, a
// stroke that zigzags over many tiles looks as it does drawn whole.
void tst_BoardWriting::strokeDrawnTileByTile()
{
    QFETCH(QPen, pen);
    QFETCH(bool, pressure);
    QPainterPath outline(QPointF(40, 60));
    BoardStrokePicture::Widths widths;
    if (pressure)
        widths.append({0, 6});
    for (int i = 1; i <= 40; ++i) {
        const QPointF to(40 + i * 33, i % 2 ? 940 : 60 + i * 7);
        if (i % 3 == 0)
            outline.cubicTo(outline.currentPosition() + QPointF(30, 0), to - QPointF(0, 40), to);
        else
            outline.lineTo(to);
        if (pressure)
            widths.append({outline.elementCount() - (i % 3 == 0 ? 3 : 1), 4.0 + (i * 7) % 23});
    }
    // Half a layer unit to a device pixel, the board shifted as a scrolled view shifts it.
    const QTransform key(0.5, 0, 0, 0.5, 13, -7);
    const QSize size(720, 480);
    const auto image = [&size] {
        QImage made(size, QImage::Format_ARGB32_Premultiplied);
        made.fill(Qt::transparent);
        return made;
    };
    QImage whole = image();
    {
        QPainter painter(&whole);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(key);
        BoardStrokePicture::drawStroke(painter, outline, pen, widths);
    }
    QImage tiled = image();
    const int tile = 96;
    for (int y = 0; y < size.height(); y += tile) {
        for (int x = 0; x < size.width(); x += tile) {
            const QRect pixels(x, y, tile, tile);
            QPainter painter(&tiled);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setClipRect(pixels);
            painter.setTransform(key);
            BoardStrokePicture::drawStrokeIn(
                painter, outline, pen, widths,
                key.inverted().mapRect(QRectF(pixels.adjusted(-2, -2, 2, 2))));
        }
    }
    QVERIFY(Test::largestDifference(whole, image()) > 100);
    QVERIFY(Test::largestDifference(tiled, whole) <= 2);
}

void tst_BoardWriting::processorsGivenToThePictures_data()
{
    QTest::addColumn<QByteArray>("cpuMax");
    QTest::addColumn<int>("processors");
    QTest::newRow("no quota") << QByteArray("max 100000\n") << 0;
    QTest::newRow("two") << QByteArray("200000 100000\n") << 2;
    QTest::newRow("one and a half") << QByteArray("150000 100000") << 1;
    QTest::newRow("a tenth still one") << QByteArray("10000 100000") << 1;
    QTest::newRow("unreadable") << QByteArray("lots") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
}

// The helpers that draw the board's pictures are as many as the processors the process may
// use, not as the machine has: pinned to one processor, it counts one.
void tst_BoardWriting::processorsGivenToThePictures()
{
    QFETCH(QByteArray, cpuMax);
    QFETCH(int, processors);
    QCOMPARE(processorsOfQuota(cpuMax), processors);

    cpu_set_t given;
    QCOMPARE(sched_getaffinity(0, sizeof(given), &given), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    QCOMPARE(sched_setaffinity(0, sizeof(one), &one), 0);
    const int pinned = usableProcessors();
    QCOMPARE(sched_setaffinity(0, sizeof(given), &given), 0);
    QCOMPARE(pinned, 1);
    QVERIFY(usableProcessors() <= CPU_COUNT(&given));
}

void tst_BoardWriting::longOwnStrokeGoesOnAsANewOne_data()
{
    QTest::addColumn<bool>("mouse");
    QTest::newRow("mouse stroke") << true;
    QTest::newRow("pen stroke") << false;
}

// A stroke drawn on for longer than the others take any stroke is sent as two, the second
// going on from where the first ended; every board draws both whole.
void tst_BoardWriting::longOwnStrokeGoesOnAsANewOne()
{
    QFETCH(bool, mouse);
    auto view = readyView();
    QVERIFY(view);
    auto receiver = readyView(kBoard + 1);
    QVERIFY(receiver);
    view->setAction(BoardActionPen);
    BoardScene *scene = view->getScene();
    BoardWritingLayer *layer = layerOf(view.get());
    QSignalSpy writes(scene, &BoardScene::writingWrited);
    // Rows of a scribble, back and forth.
    const auto at = [](int i) {
        const int row = i / 100;
        const int column = row % 2 ? 99 - i % 100 : i % 100;
        return QPointF(100 + column * 4, 100 + (row % 60) * 5);
    };
    const int samples = BoardAbstractWritingUnit::kMaxSentSegments + 100;
    if (mouse) {
        sendMouse(scene, QEvent::GraphicsSceneMousePress, at(0), at(0));
        for (int i = 1; i <= samples; ++i)
            sendMouse(scene, QEvent::GraphicsSceneMouseMove, at(i - 1), at(i));
        sendMouse(scene, QEvent::GraphicsSceneMouseRelease, at(samples), at(samples));
    } else {
        const PenEvent down(PenEvent::Down, at(0), at(0));
        view->handlePenEvent(&down);
        for (int i = 1; i <= samples; ++i) {
            const PenEvent sample(PenEvent::Writing, at(i - 1), at(i), 10, 1.0);
            view->handlePenEvent(&sample);
        }
        const PenEvent up(PenEvent::Up, at(samples), at(samples));
        view->handlePenEvent(&up);
    }

    QMap<quint32, QVector<BoardWritingData>> strokes;
    for (const QList<QVariant> &write : qAsConst(writes)) {
        const BoardWritingData segment = write.at(0).value<BoardWritingData>();
        strokes[segment.unitId].append(segment);
    }
    QCOMPARE(strokes.size(), 2);
    const QVector<BoardWritingData> first = strokes.first();
    const QVector<BoardWritingData> second = strokes.last();
    QVERIFY(first.size() <= BoardAbstractWritingUnit::kMaxSentSegments);
    QVERIFY(second.size() <= BoardAbstractWritingUnit::kMaxSentSegments);
    QVERIFY(first.size() + second.size() >= samples);
    QCOMPARE(second.first().point1, first.last().point2);
    QCOMPARE(second.last().point2, at(samples));

    for (const QList<QVariant> &write : qAsConst(writes))
        layerOf(receiver.get())->addData(write.at(0).value<BoardWritingData>());
    for (auto stroke = strokes.cbegin(); stroke != strokes.cend(); ++stroke) {
        const quint64 id = quint64(stroke.key()) << 32 | stroke->first().userId;
        BoardAbstractWritingUnit *here = layer->getUnit(id);
        BoardAbstractWritingUnit *there = layerOf(receiver.get())->getUnit(id);
        QVERIFY(here && here->isVisible());
        QVERIFY(there);
        QCOMPARE(there->getSegmentCount(), stroke->size());
        // The pen's first sample draws here only.
        if (mouse)
            QCOMPARE(there->outline(), here->outline());
    }
}

namespace {

// Counts the log lines that contain a text.
class LogCounter
{
public:
    explicit LogCounter(const QString &text)
    {
        s_text = text;
        s_count = 0;
        s_previous = qInstallMessageHandler(&LogCounter::handle);
    }
    ~LogCounter() { qInstallMessageHandler(s_previous); }
    LogCounter(const LogCounter &) = delete;
    LogCounter &operator=(const LogCounter &) = delete;
    int count() const { return s_count; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (message.contains(s_text))
            ++s_count;
        s_previous(type, context, message);
    }
    static QString s_text;
    static int s_count;
    static QtMessageHandler s_previous;
};

QString LogCounter::s_text;
int LogCounter::s_count = 0;
QtMessageHandler LogCounter::s_previous = nullptr;

} // namespace

// Another's stroke takes segments up to its bound and drops the rest with one log line;
// the writer's next stroke is drawn as usual.
void tst_BoardWriting::strokeTakesBoundedSegments()
{
    auto view = readyView();
    QVERIFY(view);
    BoardWritingLayer *layer = layerOf(view.get());
    const LogCounter dropped(QStringLiteral("segments: its further segments are dropped"));
    BoardWritingData data = strokePiece(BoardWritingData::PenWidth, 3, BoardColorRed, 1);
    const int sent = BoardAbstractWritingUnit::kMaxSegments + 500;
    for (int i = 0; i < sent; ++i) {
        data.point1 = QPointF(100 + i % 200, 100 + i % 150);
        data.point2 = QPointF(101 + i % 200, 101 + i % 150);
        data.width = 2 + i % 5;
        layer->addData(data);
    }
    QCOMPARE(unitOf(view.get(), 1, kWriter)->getSegmentCount(),
             BoardAbstractWritingUnit::kMaxSegments);
    QCOMPARE(dropped.count(), 1);
    data.unitId = 2;
    layer->addData(data);
    QCOMPARE(unitOf(view.get(), 2, kWriter)->getSegmentCount(), 1);
    QCOMPARE(dropped.count(), 1);
}

void tst_BoardWriting::segmentsKeepLittleMemory_data()
{
    QTest::addColumn<quint8>("flags");
    QTest::newRow("mouse strokes") << quint8(BoardWritingData::Smooth);
    QTest::newRow("pen strokes of changing width") << quint8(BoardWritingData::PenWidth);
}

// A segment travels as 30 bytes; a finished stroke keeps little more of it than its points,
// the pictures and tiles it is shown from aside.
void tst_BoardWriting::segmentsKeepLittleMemory()
{
    QFETCH(quint8, flags);
    auto view = readyView();
    QVERIFY(view);
    BoardWritingLayer *layer = layerOf(view.get());
    view->grab();
    const int strokes = 20;
    const int segments = 2000;
    const auto shownFrom = [] {
        return BoardStrokePicture::usedBytes() + BoardInkCache::usedBytes();
    };
    const qint64 before = Test::heapInUse() - shownFrom();
    BoardWritingData data = strokePiece(flags, 3, BoardColorRed, 0);
    for (int s = 0; s < strokes; ++s) {
        data.unitId = quint32(s + 1);
        for (int i = 0; i < segments; ++i) {
            const QLineF segment = spiralSegment(QPointF(480, 270), i % 90);
            data.point1 = segment.p1();
            data.point2 = segment.p2();
            if (flags & BoardWritingData::PenWidth)
                data.width = 2 + (i % 7) * 0.5;
            layer->addData(data);
            // Painted as they come.
            if (i % 100 == 0)
                view->grab();
        }
    }
    view->grab();
    const qint64 kept = Test::heapInUse() - shownFrom() - before;
    const qint64 perSegment = kept / (strokes * segments);
    QVERIFY2(perSegment <= 200, qPrintable(QStringLiteral("%1 bytes a segment").arg(perSegment)));
}

QObject *createBoardWritingTest()
{
    return new tst_BoardWriting;
}

void tst_BoardWriting::helpersHandOverInAnyOrder_data()
{
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<QString>("meanwhile");
    for (const bool recorded : {false, true}) {
        const QString drawn =
            recorded ? QStringLiteral("tiles of the ink") : QStringLiteral("pictures of strokes");
        for (const char *meanwhile :
             {"the board goes", "a new size", "strokes erased", "strokes grow", "a page turned"})
            QTest::newRow(qPrintable(drawn + QStringLiteral(", ") + QLatin1String(meanwhile)))
                << recorded << QString::fromLatin1(meanwhile);
    }
}

// What a paint leaves to the helpers comes back after the board changed in the meantime: it
// went, took a new size, lost strokes, had strokes grow or turned its page. Nothing is handed
// to what is gone, and once everything is drawn the board looks as one drawn whole at once.
void tst_BoardWriting::helpersHandOverInAnyOrder()
{
    QFETCH(bool, recorded);
    QFETCH(QString, meanwhile);
    const QVector<BoardColor> colors{BoardColorRed, BoardColorBlue, BoardColorGreen};
    const auto draw = [&](BoardWritingLayer *layer, int from, int to) {
        for (quint32 unit = 1; unit <= 12; ++unit)
            writeWave(layer, kWriter, unit, colors[int(unit % 3)], 30 + unit * 36, from, to,
                      recorded);
    };
    const auto change = [&](LayerBoardView *view) {
        if (meanwhile == QLatin1String("a new size")) {
            view->resize(1280, 720);
        } else if (meanwhile == QLatin1String("strokes erased")) {
            for (quint32 unit = 1; unit <= 12; unit += 2)
                QVERIFY(layerOf(view)->removeUnit(quint64(unit) << 32 | kWriter));
        } else if (meanwhile == QLatin1String("strokes grow")) {
            draw(layerOf(view), 40, 60);
        } else if (meanwhile == QLatin1String("a page turned")) {
            view->setPage(1);
            view->setPage(0);
        }
    };
    // Everything is drawn by the helpers.
    BoardDrawingPool::setFrameShare(0);
    auto view = readyView();
    QVERIFY(view);
    draw(layerOf(view.get()), 0, 40);
    BoardDrawingPool::holdDeliveries(true);
    auto release = qScopeGuard([] { BoardDrawingPool::holdDeliveries(false); });
    view->grab();
    QVERIFY(BoardDrawingPool::pending() > 0);
    BoardDrawingPool::waitForHelpers();
    if (meanwhile == QLatin1String("the board goes"))
        view.reset();
    else
        change(view.get());
    release.dismiss();
    BoardDrawingPool::holdDeliveries(false);
    if (!view) {
        // Its strokes go a slice at a time, each withdrawing what it left to the helpers.
        QTRY_COMPARE(BoardDrawingPool::pending(), 0);
        return;
    }
    const QImage shown = Test::drawnGrab(view.get());
    QVERIFY(!shown.isNull());

    // The same board drawn whole by its paint.
    BoardDrawingPool::setFrameShare(std::numeric_limits<int>::max());
    auto reference = readyView(kBoard + 1);
    QVERIFY(reference);
    draw(layerOf(reference.get()), 0, 40);
    change(reference.get());
    QVERIFY(Test::largestDifference(shown, Test::drawnGrab(reference.get())) <= 2);
}

// Tiles the helpers hand over together repaint their own areas in the view, not the rectangle
// around them: the board between them stays as it is.
// A view whose strokes' tiles the helpers have drawn after its first paint, their images held
// until BoardDrawingPool::holdDeliveries(false); null, the test failed, when there were fewer
// than `tiles`.
std::unique_ptr<LayerBoardView>
tst_BoardWriting::viewWithTilesHeld(const std::function<void(BoardWritingLayer *)> &write,
                                    int tiles)
{
    BoardDrawingPool::setFrameShare(0);
    auto view = readyView();
    if (!view)
        return nullptr;
    write(layerOf(view.get()));
    BoardDrawingPool::holdDeliveries(true);
    view->grab();
    if (BoardDrawingPool::pending() < tiles) {
        BoardDrawingPool::holdDeliveries(false);
        QTest::qFail("fewer tiles left to the helpers", __FILE__, __LINE__);
        return nullptr;
    }
    BoardDrawingPool::waitForHelpers();
    return view;
}

void tst_BoardWriting::tilesDrawnTogetherRepaintOnlyThemselves()
{
    // A stroke at the top left of the view and one at its bottom right, on tiles apart.
    auto view = viewWithTilesHeld(
        [](BoardWritingLayer *layer) {
            writeWave(layer, kWriter, 1, BoardColorRed, 40, 0, 4, true);
            writeWave(layer, kWriter, 2, BoardColorBlue, 450, 55, 60, true);
        },
        2);
    QVERIFY(view);
    auto release = qScopeGuard([] { BoardDrawingPool::holdDeliveries(false); });
    // Whatever else was to be repainted is.
    QCoreApplication::processEvents();
    QRegion repainted;
    PaintWatch watch(view->viewport(), repainted);
    release.dismiss();
    BoardDrawingPool::holdDeliveries(false);
    QTRY_VERIFY(repainted.contains(QPoint(80, 40)) && repainted.contains(QPoint(870, 450)));
    QVERIFY2(!repainted.contains(QPoint(480, 270)),
             qPrintable(QStringLiteral("repainted %1 rectangles around %2, %3 %4 x %5")
                            .arg(repainted.rectCount())
                            .arg(repainted.boundingRect().x())
                            .arg(repainted.boundingRect().y())
                            .arg(repainted.boundingRect().width())
                            .arg(repainted.boundingRect().height())));
}

// The last tile the helpers hand over completes what the view shows: it is repainted at once,
// not at the end of the frame.
void tst_BoardWriting::lastTileDrawnRepaintsAtOnce()
{
    auto view = viewWithTilesHeld(
        [](BoardWritingLayer *layer) {
            writeWave(layer, kWriter, 1, BoardColorRed, 40, 0, 4, true);
        },
        1);
    QVERIFY(view);
    auto release = qScopeGuard([] { BoardDrawingPool::holdDeliveries(false); });
    // Longer than a frame since anything was repainted.
    QTest::qWait(50);
    QRegion repainted;
    PaintWatch watch(view->viewport(), repainted);
    release.dismiss();
    BoardDrawingPool::holdDeliveries(false);
    QCOMPARE(BoardDrawingPool::pending(), 0);
    // The repaint asked for, without waiting for the frame's end.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY2(repainted.contains(QPoint(80, 40)),
             qPrintable(QStringLiteral("repainted %1 rectangles").arg(repainted.rectCount())));
}

void tst_BoardWriting::strokesOnTopCostTheirOwnPieces_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("each once the tile is drawn") << false;
    QTest::newRow("while the helpers draw the tile") << true;
}

// Finished strokes that join the ink one over the other, where the helpers draw it, cost them
// their own pieces, not those of every stroke beneath them again, and lie in the tiles in their
// order, also when they come while the helpers are drawing the tile.
void tst_BoardWriting::strokesOnTopCostTheirOwnPieces()
{
    QFETCH(bool, held);
    const quint32 strokes = 16;
    const QVector<BoardColor> colors{BoardColorRed, BoardColorBlue, BoardColorGreen};
    // Each over the same tiles, the last one's colour on top.
    const auto write = [&](BoardWritingLayer *layer, quint32 unit) {
        writeWave(layer, kWriter, unit, colors[int(unit % 3)], 100, 0, 40, true);
    };
    BoardDrawingPool::setFrameShare(0);
    auto view = readyView();
    QVERIFY(view);
    BoardWritingLayer *layer = layerOf(view.get());
    const quint64 start = BoardInkCache::piecesDrawn();
    write(layer, 1);
    QVERIFY(!Test::drawnGrab(view.get()).isNull());
    const quint64 first = BoardInkCache::piecesDrawn() - start;
    QVERIFY(first > 0);
    BoardDrawingPool::holdDeliveries(held);
    auto release = qScopeGuard([] { BoardDrawingPool::holdDeliveries(false); });
    for (quint32 unit = 2; unit <= strokes; ++unit) {
        write(layer, unit);
        if (held)
            view->grab();
        else
            QVERIFY(!Test::drawnGrab(view.get()).isNull());
    }
    release.dismiss();
    BoardDrawingPool::holdDeliveries(false);
    const QImage shown = Test::drawnGrab(view.get());
    QVERIFY(!shown.isNull());
    QCOMPARE(layer->getInk().count(), int(strokes));
    const quint64 drawn = BoardInkCache::piecesDrawn() - start - first;
    QVERIFY2(drawn <= (strokes - 1) * first,
             qPrintable(QStringLiteral("%1 pieces drawn for %2 strokes of %3 each")
                            .arg(drawn)
                            .arg(strokes - 1)
                            .arg(first)));

    BoardDrawingPool::setFrameShare(std::numeric_limits<int>::max());
    auto reference = readyView(kBoard + 1);
    QVERIFY(reference);
    for (quint32 unit = 1; unit <= strokes; ++unit)
        write(layerOf(reference.get()), unit);
    QVERIFY(Test::largestDifference(shown, Test::drawnGrab(reference.get())) <= 2);
}

#include "tst_boardwriting.moc"
