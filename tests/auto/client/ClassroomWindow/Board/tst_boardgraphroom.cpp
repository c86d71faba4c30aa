#include "CapturedWarnings.h"
#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardMouseIndicator.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Board/BoardWritingIndicator.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Board/GraphEvent.h"
#include "ClassroomWindow/Board/LayerBoardView.h"
#include "ClassroomWindow/Board/PenEvent.h"
#include "ClassroomWindow/Board/PlainBoardView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "GraphEventBytes.h"
#include "IZoneFrame.h"
#include "ShownBoard.h"
#include "StallMeter.h"
#include "ZontraTestControl.h"
#include "tst_boardroom.h"

#include <QDir>
#include <QEventLoop>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace LS;
using GraphBytes::get;
using GraphBytes::Write;
using Zontra::Test::Participant;

namespace {

const uint32_t kStudent = 20001;
const uint32_t kOtherStudent = 20002;
const short kBoard = 1;

std::string wire(const QByteArray &bytes)
{
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QByteArray bytesOf(const Participant::Event &event)
{
    return QByteArray(event.data.data(), int(event.data.size()));
}

BoardWritingLayer *layerOf(BoardView *view)
{
    return view->getScene()->getWritingLayer();
}

BoardAbstractWritingUnit *unitOf(BoardView *view, quint32 unit, quint32 writer)
{
    return layerOf(view)->getUnit(quint64(unit) << 32 | writer);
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

// A stroke of `segments` pieces across the page, one row per stroke.
void drawStroke(Participant &writer, quint32 unit, int row, int segments = 3)
{
    for (int i = 0; i < segments; ++i) {
        const qint32 y = 1000 + row * 600;
        writer.sendGraph(true, wire(segment(unit, 1000 + i * 800, y, 1800 + i * 800, y).bytes()));
    }
}

// Draws with the mouse on the view, as a person does.
void drawWithMouse(QWidget *view, const QVector<QPoint> &points)
{
    QWindow *window = view->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, points.first());
    for (int i = 1; i < points.size(); ++i)
        QTest::mouseMove(window, points.at(i));
    QTest::mouseRelease(window, Qt::LeftButton, {}, points.last());
}

// The units of the layer in the order they were drawn.
QList<quint64> strokeOrder(BoardView *view)
{
    QList<quint64> order;
    const QVector<BoardAbstractWritingUnit *> strokes = layerOf(view)->getUnits();
    for (const BoardAbstractWritingUnit *unit : strokes)
        order.append(unit->getUniqueId());
    return order;
}

quint64 uniqueId(quint32 unit, quint32 writer)
{
    return quint64(unit) << 32 | writer;
}

// Runs the event loop as the client's own does (a test wait would sleep between its
// rounds and hold the events back) until the condition holds; false after `ms`.
bool runEventLoopUntil(const std::function<bool()> &condition, int ms)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    check.start(5);
    loop.exec();
    return condition();
}

// Every stroke on the board with its outline.
QMap<quint64, QPainterPath> strokesOf(BoardView *view)
{
    QMap<quint64, QPainterPath> strokes;
    const QVector<BoardAbstractWritingUnit *> units = layerOf(view)->getUnits();
    for (const BoardAbstractWritingUnit *unit : units)
        strokes.insert(unit->getUniqueId(), unit->outline());
    return strokes;
}

// Who erases a stroke: its writer, or the teacher (the client under test) with its eraser.
struct Erasure
{
    bool byTheTeacher = false;
    bool otherWriter = false;
    quint32 unit = 0;
};

} // namespace

Q_DECLARE_METATYPE(QVector<Erasure>)

void tst_BoardRoom::routeGraphEvents()
{
    delete m_graphReceiver;
    m_graphReceiver = new QObject;
    BoardViewManager *manager = BoardViewManager::getInstance();
    connect(m_room.bridge(), &ZoneFrameWrapper::signal_on_graph_data, m_graphReceiver,
            [manager](uint uid, const QByteArray &data) {
                const QByteArray event = toBoardGraphEvent(uid, data);
                if (!event.isNull())
                    manager->dispatchGraphEvent(
                        reinterpret_cast<const GraphEvent *>(event.constData()), event.size());
            });
    connect(m_room.bridge(), &ZoneFrameWrapper::signal_on_graph_sync_data, m_graphReceiver,
            [manager](const GraphSnapshot &snapshot) { manager->synchronizeGraphEvent(snapshot); });
}

void tst_BoardRoom::localStrokesReachTheRoom()
{
    routeGraphEvents();
    Participant &student = m_room.participant(kStudent, 6, "小明");
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    const quint32 self = m_room.uid();
    BoardViewManager::getInstance()->setAction(BoardActionPen);
    drawWithMouse(view.get(), {{100, 100}, {150, 120}});
    // The move, then the piece that ends the stroke on its release point.
    QVERIFY(m_room.waitFor([&] { return student.eventsOf("graph_data").size() == 2; }));
    const QByteArray ending = bytesOf(student.eventsOf("graph_data").back());
    for (int at : {12, 20})
        QCOMPARE(get<qint32>(ending, at), 3000);
    for (int at : {16, 24})
        QCOMPARE(get<qint32>(ending, at), 2400);

    // 20 standard units to the pixel both ways; width 4 px is code 2.
    const Participant::Event received = student.eventsOf("graph_data").front();
    QCOMPARE(received.a, self);
    const QByteArray write = bytesOf(received);
    QCOMPARE(write.size(), 30);
    QCOMPARE(get<quint8>(write, 0), quint8(11));
    QCOMPARE(get<quint8>(write, 1), quint8(2));
    QCOMPARE(get<qint16>(write, 2), kBoard);
    QCOMPARE(get<quint8>(write, 4), quint8(0x04));
    QCOMPARE(get<quint16>(write, 5), quint16(0));
    QCOMPARE(get<quint8>(write, 7), quint8(BoardColorBlue));
    QCOMPARE(get<quint32>(write, 8), 1u);
    QCOMPARE(get<qint32>(write, 12), 2000);
    QCOMPARE(get<qint32>(write, 16), 2000);
    QCOMPARE(get<qint32>(write, 20), 3000);
    QCOMPARE(get<qint32>(write, 24), 2400);
    QCOMPARE(get<qint8>(write, 28), qint8(2));
    QCOMPARE(get<quint8>(write, 29), quint8(0));
    // Reliable: the room records it for later arrivals.
    auto log = m_room.graphLog();
    QCOMPARE(log.size(), size_t(2));
    QCOMPARE(log.front().first, self);
    QCOMPARE(QByteArray::fromStdString(log.front().second), write);
    BoardAbstractWritingUnit *stroke = unitOf(view.get(), 1, self);
    QVERIFY(stroke && stroke->isVisible());

    // A pen sample: pressure width, unreliable never; a scrolled board sends its page.
    view->setBoardPosition(540);
    const PenEvent down(PenEvent::Down, QPointF(200, 200), QPointF(200, 200));
    const PenEvent sample(PenEvent::Writing, QPointF(200, 200), QPointF(210, 200), 30, 1.0);
    const PenEvent up(PenEvent::Up, QPointF(210, 200), QPointF(210, 200));
    view->handlePenEvent(&down);
    view->handlePenEvent(&sample);
    view->handlePenEvent(&up);
    QVERIFY(m_room.waitFor([&] { return student.eventsOf("graph_data").size() == 3; }));
    const QByteArray pen = bytesOf(student.eventsOf("graph_data").back());
    QCOMPARE(get<quint8>(pen, 4), quint8(0x01));
    QCOMPARE(get<quint16>(pen, 5), quint16(1));
    QCOMPARE(get<quint32>(pen, 8), 2u);
    QCOMPARE(get<qint32>(pen, 12), 4000);
    QCOMPARE(get<qint32>(pen, 16), 4000);
    QCOMPARE(get<qint32>(pen, 20), 4200);
    QCOMPARE(get<qint8>(pen, 28), qint8(25)); // 1.0 times width code 2, 12.5 steps each
    view->setBoardPosition(0);

    // The pointer: shown, moved and hidden, none of it recorded.
    BoardViewManager::getInstance()->setAction(BoardActionPointer);
    QTest::mouseMove(view->viewport(), QPoint(480, 270));
    QVERIFY(m_room.waitFor([&] { return student.eventsOf("graph_data").size() == 5; }));
    BoardViewManager::getInstance()->setAction(BoardActionSelect);
    QVERIFY(m_room.waitFor([&] { return student.eventsOf("graph_data").size() == 6; }));
    const auto events = student.eventsOf("graph_data");
    QCOMPARE(bytesOf(events.at(3)), GraphBytes::pointer(kBoard, 0, -1, -1));
    QCOMPARE(bytesOf(events.at(4)), GraphBytes::pointer(kBoard, 0, 9600, 5400));
    QCOMPARE(bytesOf(events.at(5)), GraphBytes::pointer(kBoard, 0, -2, -2));
    QCOMPARE(m_room.graphLog().size(), size_t(3));

    // Erasing the first stroke tells everybody, and the room remembers it.
    stroke->processRemoving();
    QVERIFY(m_room.waitFor([&] { return student.eventsOf("graph_data").size() == 7; }));
    QCOMPARE(bytesOf(student.eventsOf("graph_data").back()), GraphBytes::erase(kBoard, 1, self));
    QCOMPARE(m_room.graphLog().size(), size_t(4));
}

void tst_BoardRoom::participantsDrawLocally()
{
    routeGraphEvents();
    Participant &student = m_room.participant(kStudent, 6, "小明");
    Participant &other = m_room.participant(kOtherStudent, 6, "小红");
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    // A wave drawn with the mouse, a pen stroke, and a stroke drawn and erased again.
    for (int i = 0; i < 12; ++i) {
        Write wave = segment(1, 2000 + i * 600, 3000 + (i % 2) * 1200, 2600 + i * 600,
                             3000 + ((i + 1) % 2) * 1200);
        wave.color = BoardColorGreen;
        wave.width = 3;
        student.sendGraph(true, wire(wave.bytes()));
    }
    for (int i = 0; i < 8; ++i) {
        Write pen = segment(7, 4000 + i * 500, 7000 + i * 200, 4500 + i * 500, 7200 + i * 200);
        pen.flags = 0x01;
        pen.width = 60;
        pen.color = BoardColorRed;
        other.sendGraph(true, wire(pen.bytes()));
    }
    drawStroke(other, 8, 10);
    other.sendGraph(true, wire(GraphBytes::erase(kBoard, 8, kOtherStudent)));
    student.sendGraph(false, wire(GraphBytes::pointer(kBoard, 0, 14400, 2700)));
    QVERIFY(m_room.waitFor([&] { return view->getScene()->getMouseIndicator()->isVisible(); }));

    BoardAbstractWritingUnit *wave = unitOf(view.get(), 1, kStudent);
    BoardAbstractWritingUnit *pen = unitOf(view.get(), 7, kOtherStudent);
    QVERIFY(wave && wave->isVisible());
    QVERIFY(pen && pen->isVisible());
    QVERIFY(!unitOf(view.get(), 8, kOtherStudent));
    QCOMPARE(wave->getPenColor(), castToColor(BoardColorGreen));
    QCOMPARE(pen->getPenWidth(), 4.8);
    // The teacher may erase what students wrote.
    QVERIFY(wave->isEditable());
    // Each writer's marker carries the name from the room and sits on the last segment.
    BoardWritingIndicator *marker = view->getScene()->getWritingIndicator(kStudent);
    QVERIFY(marker && marker->isVisible());
    QCOMPARE(marker->getName(), QStringLiteral("小明"));
    QCOMPARE(marker->pos(), QPointF(460, 150));
    QCOMPARE(view->getScene()->getWritingIndicator(kOtherStudent)->getName(),
             QStringLiteral("小红"));
    // The pointer at (720, 135) of the 1920-wide layer's half-size view.
    QCOMPARE(view->getScene()->getMouseIndicator()->pos(), QPointF(1440 - 16, 270 - 16));

    const QImage image = view->grab().toImage();
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/board-room-strokes.png")));
    // Green ink along the wave (its first piece runs from (100, 150) towards (130, 210)).
    bool green = false;
    for (int x = 100; x < 140 && !green; ++x) {
        for (int y = 150; y < 215 && !green; ++y) {
            const QColor c = image.pixelColor(x, y);
            green = c.green() > 150 && c.red() < 120 && c.blue() < 120;
        }
    }
    QVERIFY(green);
}

void tst_BoardRoom::heldEventsInTheRoom()
{
    routeGraphEvents();
    Participant &student = m_room.participant(kStudent, 6, "小明");
    SetLocalViewSize(960, 540);
    LayerBoardView layer(nullptr);
    layer.resize(960, 540);
    layer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&layer));
    layer.setId(kBoard);
    drawStroke(student, 1, 0);
    drawStroke(student, 2, 1);
    drawStroke(student, 3, 2);
    student.sendGraph(true, wire(GraphBytes::erase(kBoard, 2, kStudent)));
    student.sendGraph(false, wire(GraphBytes::pointer(kBoard, 0, 9600, 5400)));
    m_room.settle();
    QVERIFY(BoardViewManager::getInstance()->hasPendingGraphEvents(kBoard));
    QCOMPARE(layerOf(&layer)->getUnitCount(), 0);

    layer.setPages(2);
    QCOMPARE(strokeOrder(&layer), QList<quint64>({uniqueId(1, kStudent), uniqueId(3, kStudent)}));
    QVERIFY(!BoardViewManager::getInstance()->hasPendingGraphEvents(kBoard));
    QVERIFY(!layer.getScene()->getMouseIndicator()->isVisible());
    QVERIFY(!layer.getScene()->getWritingIndicator(kStudent));
}

void tst_BoardRoom::lateJoinerRestoresEveryStroke()
{
    routeGraphEvents();
    const quint32 self = m_room.uid();
    {
        // Earlier in the class the client drew three strokes.
        auto view = Test::shownBoard(kBoard);
        QVERIFY(view);
        BoardViewManager::getInstance()->setAction(BoardActionPen);
        for (int i = 0; i < 3; ++i)
            drawWithMouse(view.get(), {{100, 100 + i * 40}, {200, 100 + i * 40}});
        QCOMPARE(layerOf(view.get())->getUnitCount(), 3);
    }
    m_room.frame()->leave_room();
    BoardViewManager::getInstance()->reset();
    BoardGlobalData::getInstance()->reset();

    // While it is away the students draw; one stroke is erased again.
    Participant &student = m_room.participant(kStudent, 6, "小明");
    Participant &other = m_room.participant(kOtherStudent, 6, "小红");
    drawStroke(student, 1, 0);
    drawStroke(other, 1, 1);
    drawStroke(student, 2, 2);
    drawStroke(other, 2, 3);
    other.sendGraph(true, wire(GraphBytes::erase(kBoard, 1, kOtherStudent)));
    drawStroke(student, 3, 4, 5);
    m_room.settle();

    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    QVERIFY(m_room.enter(9));
    // In the order the class drew them, as those who were there see them.
    QCOMPARE(strokeOrder(view.get()),
             QList<quint64>({uniqueId(1, self), uniqueId(2, self), uniqueId(3, self),
                             uniqueId(1, kStudent), uniqueId(2, kStudent),
                             uniqueId(2, kOtherStudent), uniqueId(3, kStudent)}));
    // Every segment is back.
    QCOMPARE(unitOf(view.get(), 3, kStudent)->outline().elementCount(), 1 + 5 * 3);
    QVERIFY(!view->getScene()->getWritingIndicator(kStudent));

    // The next local stroke continues after the client's last one.
    BoardViewManager::getInstance()->setAction(BoardActionPen);
    drawWithMouse(view.get(), {{300, 300}, {400, 320}});
    QVERIFY(unitOf(view.get(), 4, self));
    QVERIFY(m_room.waitFor([&] {
        const auto events = student.eventsOf("graph_data");
        return !events.empty() && get<quint32>(bytesOf(events.back()), 8) == 4u;
    }));
}

void tst_BoardRoom::reconnectRestoresEveryStroke()
{
    routeGraphEvents();
    const quint32 self = m_room.uid();
    Participant &student = m_room.participant(kStudent, 6, "小明");
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    drawStroke(student, 1, 0);
    BoardViewManager::getInstance()->setAction(BoardActionPen);
    drawWithMouse(view.get(), {{100, 300}, {200, 300}, {300, 320}});
    QVERIFY(m_room.waitFor([&] { return unitOf(view.get(), 1, kStudent) != nullptr; }));
    // The stroke's later pieces are on their way too; they must not reach the rebuilt board.
    m_room.settle();

    // The connection drops; the canvas rebuilds its boards while the student goes on.
    m_room.frame()->leave_room();
    BoardViewManager::getInstance()->reset();
    view.reset();
    view = Test::shownBoard(kBoard);
    QVERIFY(view);
    drawStroke(student, 2, 1);
    drawStroke(student, 3, 2);
    student.sendGraph(true, wire(GraphBytes::erase(kBoard, 1, kStudent)));
    m_room.settle();
    QCOMPARE(layerOf(view.get())->getUnitCount(), 0);

    QVERIFY(m_room.enter(9));
    QCOMPARE(strokeOrder(view.get()),
             QList<quint64>({uniqueId(1, self), uniqueId(2, kStudent), uniqueId(3, kStudent)}));
    // Two moves and the piece that ends the stroke.
    QCOMPARE(unitOf(view.get(), 1, self)->outline().elementCount(), 1 + 3 * 3);
    QCOMPARE(BoardGlobalData::getInstance()->newUnitId(), 2u);
    // Live again.
    drawStroke(student, 4, 3);
    QVERIFY(m_room.waitFor([&] { return unitOf(view.get(), 4, kStudent) != nullptr; }));
}

// A participant sends one stroke far longer than any client sends: the board takes what a
// stroke may hold and drops the rest, the interface keeps answering, the heap stays small,
// and the teacher goes on drawing for the others.
void tst_BoardRoom::longStrokeFromAParticipant()
{
    routeGraphEvents();
    Participant &student = m_room.participant(kStudent, 6, "小明");
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    const int sent = 100000;
    const qint64 before = Test::heapInUse();
    Test::StallMeter meter;
    // Back and forth over a small square, at a pace a network could carry; not kept in the
    // room's record, so that the heap tells what the client keeps.
    std::thread writer([&] {
        for (int i = 0; i < sent; ++i) {
            const qint32 x = 4000 + (i % 50) * 40;
            const qint32 y = 4000 + (i / 50 % 50) * 40;
            student.sendGraph(false, wire(segment(1, x, y, x + 40, y + 30).bytes()));
            if (i % 100 == 99)
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        // Behind the stroke: the pointer shows once all of it was handled. The member's rate
        // bound refused the stroke's excess as it came; the pointer comes within it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Test::RoomFixture::sendPointer(student, kBoard, 9600, 5400);
    });
    const bool handled =
        m_room.waitFor([&] { return view->getScene()->getMouseIndicator()->isVisible(); }, 60000);
    writer.join();
    QVERIFY(handled);
    const qint64 stall = meter.longestStallMs();
    QVERIFY2(stall < Test::stallBudgetMs(), qPrintable(QStringLiteral("stalled %1 ms").arg(stall)));
    BoardAbstractWritingUnit *stroke = unitOf(view.get(), 1, kStudent);
    QVERIFY(stroke);
    QCOMPARE(stroke->getSegmentCount(), BoardAbstractWritingUnit::kMaxSegments);
    const qint64 kept = Test::heapInUse() - before;
    QVERIFY2(kept < 4 << 20, qPrintable(QStringLiteral("%1 bytes kept").arg(kept)));

    // The teacher's own stroke still reaches the room.
    Participant &listener = m_room.participant(kOtherStudent, 6, "小红");
    BoardViewManager::getInstance()->setAction(BoardActionPen);
    drawWithMouse(view.get(), {{100, 100}, {150, 120}, {200, 160}});
    QVERIFY(m_room.waitFor([&] { return listener.eventsOf("graph_data").size() == 3; }));
    QCOMPARE(layerOf(view.get())->getUnitCount(), 2);
}

void tst_BoardRoom::restingStrokeIsRecognised()
{
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    BoardWritingLayer *layer = layerOf(view.get());
    QVERIFY(layer->hasRecognizer()); // the teacher's board
    BoardViewManager::getInstance()->setAction(BoardActionPen);

    // Pen samples restart the wait only when they move by more than one unit.
    const PenEvent down(PenEvent::Down, QPointF(100, 100), QPointF(100, 100));
    const PenEvent still(PenEvent::Writing, QPointF(100, 100), QPointF(101, 100), 30, 1.0);
    const PenEvent moved(PenEvent::Writing, QPointF(101, 100), QPointF(102.01, 100), 30, 1.0);
    const PenEvent up(PenEvent::Up, QPointF(102, 100), QPointF(102, 100));
    view->handlePenEvent(&down);
    view->handlePenEvent(&still);
    QVERIFY(!layer->isRecognitionScheduled());
    view->handlePenEvent(&moved);
    QVERIFY(layer->isRecognitionScheduled());
    view->handlePenEvent(&up);
    QVERIFY(!layer->isRecognitionScheduled());

    // A mouse stroke released at once stays a stroke.
    QWindow *window = view->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(100, 200));
    QTest::mouseMove(window, QPoint(300, 200));
    QVERIFY(layer->isRecognitionScheduled());
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(300, 200));
    QVERIFY(!layer->isRecognitionScheduled());

    // Without operating rights the recogniser goes.
    view->setAllOperable(false);
    QVERIFY(!layer->hasRecognizer());
    view->setAllOperable(true);
    QVERIFY(layer->hasRecognizer());
}

void tst_BoardRoom::rebuildShowsTheSameBoard_data()
{
    QTest::addColumn<QVector<Erasure>>("erasures");
    QVector<Erasure> everything;
    QVector<Erasure> most;
    for (quint32 unit = 1; unit <= 5; ++unit) {
        everything << Erasure{false, false, unit} << Erasure{true, true, unit};
        if (unit != 4)
            most << Erasure{true, false, unit};
        if (unit != 1)
            most << Erasure{false, true, unit};
    }
    QTest::newRow("nothing erased") << QVector<Erasure>();
    QTest::newRow("writers erase their own strokes")
        << QVector<Erasure>{{false, false, 1}, {false, false, 3}, {false, true, 2}};
    QTest::newRow("the teacher erases students' strokes")
        << QVector<Erasure>{{true, false, 2}, {true, true, 5}};
    QTest::newRow("most strokes erased") << most;
    QTest::newRow("every stroke erased") << everything;
}

void tst_BoardRoom::rebuildShowsTheSameBoard()
{
    QFETCH(QVector<Erasure>, erasures);
    routeGraphEvents();
    Participant &student = m_room.participant(kStudent, 6, "小明");
    Participant &other = m_room.participant(kOtherStudent, 6, "小红");
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    // Ten strokes, one per row.
    for (quint32 unit = 1; unit <= 5; ++unit) {
        drawStroke(student, unit, int(unit) - 1);
        drawStroke(other, unit, int(unit) + 4);
    }
    QVERIFY(m_room.waitFor([&] {
        return unitOf(view.get(), 5, kStudent) && unitOf(view.get(), 5, kOtherStudent) &&
               unitOf(view.get(), 5, kOtherStudent)->outline().elementCount() == 1 + 3 * 3;
    }));
    for (const Erasure &erasure : erasures) {
        const quint32 writer = erasure.otherWriter ? kOtherStudent : kStudent;
        if (erasure.byTheTeacher)
            unitOf(view.get(), erasure.unit, writer)->processRemoving();
        else
            (erasure.otherWriter ? other : student)
                .sendGraph(true, wire(GraphBytes::erase(kBoard, erasure.unit, writer)));
    }
    QVERIFY(m_room.waitFor(
        [&] { return layerOf(view.get())->getUnitCount() == 10 - erasures.size(); }));
    m_room.settle();
    const QMap<quint64, QPainterPath> before = strokesOf(view.get());

    // The connection drops and comes back: the board is built anew from the room's record.
    m_room.frame()->leave_room();
    BoardViewManager::getInstance()->reset();
    view.reset();
    view = Test::shownBoard(kBoard);
    QVERIFY(view);
    QVERIFY(m_room.enter(9));
    QCOMPARE(strokesOf(view.get()), before);
    const QString name =
        QString::fromLatin1(QTest::currentDataTag())
            .replace(QRegularExpression(QStringLiteral("[^a-z]+")), QStringLiteral("-"));
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(view->grab().save(QStringLiteral(LS_GRAB_DIR "/board-rebuilt-") + name +
                              QStringLiteral(".png")));
}

void tst_BoardRoom::floodForABoardThatNeverOpens()
{
    routeGraphEvents();
    const short nowhere = 77;
    const int rounds = 3;
    const int perRound = 200000;
    const int segments = 49;
    Participant &flooder = m_room.participant(kOtherStudent, 6, "小红");
    auto view = Test::shownBoard(kBoard);
    QVERIFY(view);
    Test::CapturedWarnings warnings;
    m_room.settle();
    // The flood stands for what one member sends over a long time: at the room's own pace its
    // rate bound would refuse most of it as it arrives. It also arrives as a long time's records
    // reach a client that keeps up: the member's whole allowance at a time, each piece once the
    // line has taken the one before. Sent at once, it would leave the client a whole share
    // behind the member, and the client would refuse the member's further events, as many as
    // the threads' pace makes.
    std::atomic<qint64> rateClock{0};
    m_room.bridge()->SetRateClock([&rateClock] { return rateClock += 1000; });
    const auto realClock = qScopeGuard([this] { m_room.bridge()->SetRateClock({}); });
    const qint64 before = Test::heapInUse();
    Test::StallMeter meter;

    // Strokes of 49 segments for a board id no window has, each followed by an erasure of
    // a stroke nobody wrote, sent unreliably (the room keeps nothing) from the flooder's
    // own thread; then a stroke on the open board tells that the round has arrived.
    ZoneFrameWrapper *bridge = m_room.bridge();
    const int piece = RoomIntake::kRates[RoomIntake::GraphEvent].atOnce;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    int sent = 0;
    const auto send = [&](const QByteArray &bytes) {
        if (sent > 0 && sent % piece == 0) {
            Zontra::Test::drain();
            while (bridge->roomEventsWaiting() > 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        flooder.sendGraph(false, wire(bytes));
        ++sent;
    };
    quint32 unit = 1;
    for (int round = 0; round < rounds; ++round) {
        const quint32 marker = 1000000 + quint32(round);
        std::thread sender([&] {
            sent = 0;
            for (; sent < perRound; ++unit) {
                for (int i = 0; i < segments && sent < perRound; ++i) {
                    Write write = segment(unit, 1000 + i * 100, 1000, 1100 + i * 100, 1000);
                    write.board = nowhere;
                    send(write.bytes());
                }
                if (sent < perRound)
                    send(GraphBytes::erase(nowhere, unit + 5000000, kOtherStudent));
            }
            send(segment(marker, 0, 1000, 800, 1000).bytes());
        });
        const bool arrived =
            runEventLoopUntil([&] { return unitOf(view.get(), marker, kOtherStudent); }, 300000);
        sender.join();
        QVERIFY(arrived);
    }
    const qint64 longest = meter.longestStallMs();
    const qint64 grown = Test::heapInUse() - before;
    QVERIFY2(longest < Test::stallBudgetMs(100),
             qPrintable(QStringLiteral("stalled %1 ms").arg(longest)));
    // What is held for the board stays within its bound.
    QVERIFY2(grown < 8 << 20, qPrintable(QStringLiteral("%1 bytes more").arg(grown)));
    QVERIFY(BoardViewManager::getInstance()->hasPendingGraphEvents(nowhere));
    QCOMPARE(warnings.matching(QStringLiteral("dropped")), QStringList());
    QCOMPARE(warnings.matching(QStringLiteral("refused")), QStringList());

    // The class goes on: a student's stroke shows, the teacher's reaches the room.
    Participant &student = m_room.participant(kStudent, 6, "小明");
    drawStroke(student, 1, 0);
    QVERIFY(m_room.waitFor([&] { return unitOf(view.get(), 1, kStudent) != nullptr; }));
    BoardViewManager::getInstance()->setAction(BoardActionPen);
    drawWithMouse(view.get(), {{100, 300}, {200, 300}});
    QVERIFY(m_room.waitFor([&] { return !student.eventsOf("graph_data").empty(); }));

    // Leaving tells once how many were dropped.
    BoardViewManager::getInstance()->reset();
    const int held = BoardViewManager::kHeldEventsPerBoard;
    QCOMPARE(warnings.matching(QStringLiteral("dropped")),
             QStringList(QStringLiteral("%1 graph events for board %2 dropped beyond %3 held")
                             .arg(rounds * perRound - held)
                             .arg(nowhere)
                             .arg(held)));
}
