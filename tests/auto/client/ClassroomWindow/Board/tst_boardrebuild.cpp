#include "CapturedWarnings.h"
#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Board/GraphEvent.h"
#include "ClassroomWindow/Board/LayerBoardView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "GraphEventBytes.h"
#include "ShownBoard.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QtEndian>

#include <functional>
#include <memory>

using namespace LS;
using GraphBytes::Write;
using LS::Test::shownStrokes;

namespace {

const quint32 kWriter = 42;
const quint32 kOtherWriter = 43;
const short kBoard = 6;
// Enough segments that drawing them takes several slices, fewer than a board may hold.
const int kFillerStrokes = 900;
const int kFillerSegments = 50;
const quint32 kFirstFiller = 100;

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

QByteArray segment(quint32 unit, int index, int row, short board = kBoard)
{
    Write write;
    write.board = board;
    write.unit = unit;
    write.x1 = 400 + index * 200;
    write.x2 = write.x1 + 200;
    write.y1 = write.y2 = 400 + row * 40;
    return write.bytes();
}

QPainterPath expectedPath(BoardView *view, quint32 unit, int segments, int row)
{
    BoardWritingLayer *layer = layerOf(view);
    QPainterPath path;
    for (int i = 0; i < segments; ++i) {
        const QPointF first =
            layer->transformToScaled(QPointF((400 + i * 200) / 20.0, (400 + row * 40) / 20.0));
        const QPointF second =
            layer->transformToScaled(QPointF((600 + i * 200) / 20.0, (400 + row * 40) / 20.0));
        if (path.isEmpty())
            path.moveTo(first);
        path.quadTo(first, (first + second) / 2);
    }
    Q_UNUSED(unit)
    return path;
}

// The room's record as the bridge gathers it, each writer's newest event first: stroke 1
// of three segments, the filler strokes, stroke 2, and the other writer's stroke 7, which
// its writer erased.
QMultiMap<int, QByteArray> recordedRoom()
{
    QMultiMap<int, QByteArray> map;
    const auto record = [&](quint32 uid, const QByteArray &bytes) { map.insert(int(uid), bytes); };
    for (int i = 0; i < 3; ++i)
        record(kWriter, segment(1, i, 0));
    for (int s = 0; s < kFillerStrokes; ++s) {
        for (int i = 0; i < kFillerSegments; ++i)
            record(kWriter, segment(kFirstFiller + quint32(s), i, 3 + s % 20));
    }
    for (int i = 0; i < 3; ++i)
        record(kWriter, segment(2, i, 1));
    record(kOtherWriter, segment(7, 0, 2));
    record(kOtherWriter, GraphBytes::erase(kBoard, 7, kOtherWriter));
    return map;
}

// Every stroke on the board, in the order drawn.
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

// Runs `act` once, on the GUI thread between two slices of drawing, once the board shows
// part of the snapshot.
class MidwayHook : public QObject
{
public:
    MidwayHook(BoardView *view, std::function<void()> act) : m_view(view), m_act(std::move(act))
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const int drawn = layerOf(m_view)->getUnitCount();
            if (drawn == 0 || !BoardViewManager::getInstance()->isSynchronizing())
                return;
            m_timer.stop();
            drawnBefore = drawn;
            m_act();
        });
        m_timer.start();
    }
    int drawnBefore = 0;

private:
    BoardView *m_view;
    std::function<void()> m_act;
    QTimer m_timer;
};

// One event of a class as the room delivers it, and who sent it.
struct Step
{
    quint32 sender = 0;
    QByteArray bytes;
};
using Script = QVector<Step>;

Step stroke(quint32 writer, quint32 unit, int index, bool hover = false)
{
    Write write;
    write.board = kBoard;
    write.unit = unit;
    write.x1 = 400 + index * 200;
    write.x2 = write.x1 + 200;
    write.y1 = write.y2 = 400 + int(unit % 20) * 40;
    if (hover)
        write.flags = 0x02;
    return {writer, write.bytes()};
}

Step erasure(quint32 sender, quint32 unit, quint32 writer, short board = kBoard)
{
    return {sender, GraphBytes::erase(board, unit, writer)};
}

QStringList strokeNames(const QStringList &shown)
{
    QStringList names;
    for (const QString &stroke : shown)
        names << stroke.section(QLatin1Char(':'), 0, 0);
    return names;
}

} // namespace

Q_DECLARE_METATYPE(Script)

// How the room's record is put back on the boards: read away from the interface thread,
// drawn a slice at a time, with the live events that come meanwhile kept behind it, and
// what waits for a board bounded.
class tst_BoardRebuild : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void liveEventsStayBehindTheSnapshot_data();
    void liveEventsStayBehindTheSnapshot();
    void leavingOrClosingDuringTheRebuild_data();
    void leavingOrClosingDuringTheRebuild();
    void heldEventsAreBounded();
    void idsWithoutABoardShareOneBound();
    void liveHeldAndRebuiltAgree_data();
    void liveHeldAndRebuiltAgree();
    void floodsCostOnlyTheFlooder_data();
    void floodsCostOnlyTheFlooder();
    void recordBoundedInEvents_data();
    void recordBoundedInEvents();

private:
    std::unique_ptr<LayerBoardView> readyView(short id = kBoard);
};

void tst_BoardRebuild::init()
{
    SetLocalViewSize(960, 540);
}

void tst_BoardRebuild::cleanup()
{
    BoardViewManager::getInstance()->reset();
    BoardGlobalData::getInstance()->reset();
    SetLocalViewSize(0, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::unique_ptr<LayerBoardView> tst_BoardRebuild::readyView(short id)
{
    auto view = std::make_unique<LayerBoardView>(nullptr);
    view->resize(960, 540);
    view->setId(id);
    view->setPages(3);
    QCoreApplication::processEvents(); // the writing layer's deferred set-up
    return view;
}

void tst_BoardRebuild::liveEventsStayBehindTheSnapshot_data()
{
    QTest::addColumn<bool>("whileDrawn");
    QTest::newRow("events come while the snapshot is read") << false;
    QTest::newRow("events come while it is drawn") << true;
}

void tst_BoardRebuild::liveEventsStayBehindTheSnapshot()
{
    QFETCH(bool, whileDrawn);
    BoardViewManager *manager = BoardViewManager::getInstance();
    auto view = readyView();
    QVERIFY(view);
    const QMultiMap<int, QByteArray> room = recordedRoom();
    // Stroke 1 goes on, stroke 2 and a filler are erased, the other writer starts stroke 8.
    const auto live = [&] {
        dispatch(kWriter, segment(1, 3, 0));
        dispatch(kWriter, GraphBytes::erase(kBoard, 2, kWriter));
        dispatch(kWriter, GraphBytes::erase(kBoard, kFirstFiller + 5, kWriter));
        dispatch(kOtherWriter, segment(8, 0, 2));
        dispatch(kOtherWriter, segment(8, 1, 2));
    };
    QSignalSpy synchronized(manager, &BoardViewManager::synchronized);
    manager->synchronizeGraphEvent(GraphSnapshot::fromMap(room));
    QVERIFY(manager->isSynchronizing());
    std::unique_ptr<MidwayHook> hook;
    if (whileDrawn) {
        hook = std::make_unique<MidwayHook>(view.get(), live);
    } else {
        // Nothing is drawn before the interface thread comes back to its loop.
        QCOMPARE(layerOf(view.get())->getUnitCount(), 0);
        live();
    }
    QVERIFY(synchronized.wait(60000));
    QCOMPARE(synchronized.count(), 1);
    QVERIFY(!manager->isSynchronizing());
    if (hook) {
        QVERIFY(hook->drawnBefore > 0);
        QVERIFY(hook->drawnBefore < kFillerStrokes);
    }

    // The snapshot's strokes in their order, the live stroke after them.
    QList<quint64> expected = {uniqueId(1, kWriter)};
    for (int s = 0; s < kFillerStrokes; ++s) {
        if (s != 5)
            expected.append(uniqueId(kFirstFiller + quint32(s), kWriter));
    }
    expected.append(uniqueId(8, kOtherWriter));
    QCOMPARE(strokeOrder(view.get()), expected);
    // Stroke 1's live segment follows its recorded ones.
    QCOMPARE(unitOf(view.get(), 1, kWriter)->outline(), expectedPath(view.get(), 1, 4, 0));
    QCOMPARE(unitOf(view.get(), 8, kOtherWriter)->outline(), expectedPath(view.get(), 8, 2, 2));
    QCOMPARE(unitOf(view.get(), kFirstFiller, kWriter)->outline(),
             expectedPath(view.get(), kFirstFiller, kFillerSegments, 3));
    QVERIFY(!manager->hasPendingGraphEvents(kBoard));

    // Live again: straight onto the board.
    dispatch(kWriter, segment(9, 0, 5));
    QVERIFY(unitOf(view.get(), 9, kWriter));
}

void tst_BoardRebuild::leavingOrClosingDuringTheRebuild_data()
{
    QTest::addColumn<bool>("whileDrawn");
    QTest::addColumn<bool>("closeTheBoard");
    QTest::newRow("leaving while the snapshot is read") << false << false;
    QTest::newRow("leaving while it is drawn") << true << false;
    QTest::newRow("the board closes while the snapshot is read") << false << true;
    QTest::newRow("the board closes while it is drawn") << true << true;
}

void tst_BoardRebuild::leavingOrClosingDuringTheRebuild()
{
    QFETCH(bool, whileDrawn);
    QFETCH(bool, closeTheBoard);
    BoardViewManager *manager = BoardViewManager::getInstance();
    auto view = readyView();
    QVERIFY(view);
    QMultiMap<int, QByteArray> room = recordedRoom();
    QSignalSpy synchronized(manager, &BoardViewManager::synchronized);
    int drawnOnTheOldBoard = 0;
    const auto leaveOrClose = [&] {
        drawnOnTheOldBoard = layerOf(view.get())->getUnitCount();
        if (closeTheBoard)
            view.reset();
        else
            manager->reset();
    };
    manager->synchronizeGraphEvent(GraphSnapshot::fromMap(room));
    std::unique_ptr<MidwayHook> hook;
    if (whileDrawn) {
        hook = std::make_unique<MidwayHook>(view.get(), leaveOrClose);
        QTRY_VERIFY_WITH_TIMEOUT(!view || !manager->isSynchronizing(), 60000);
        QVERIFY(hook->drawnBefore > 0);
    } else {
        leaveOrClose();
    }

    if (!closeTheBoard) {
        // The reader lets go of the room's record when it is done; what it posted then
        // must reach nobody.
        QTRY_VERIFY_WITH_TIMEOUT(room.isDetached(), 60000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QVERIFY(!manager->isSynchronizing());
        QCOMPARE(layerOf(view.get())->getUnitCount(), drawnOnTheOldBoard);
        auto next = readyView();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCOMPARE(layerOf(next.get())->getUnitCount(), 0);
        QVERIFY(!manager->hasPendingGraphEvents(kBoard));
        QCOMPARE(synchronized.count(), 0);
        return;
    }
    // The rest waits for a board under the id, and a new one shows it.
    QTRY_COMPARE_WITH_TIMEOUT(synchronized.count(), 1, 60000);
    QVERIFY(manager->hasPendingGraphEvents(kBoard));
    auto reopened = readyView();
    QTRY_VERIFY_WITH_TIMEOUT(!manager->hasPendingGraphEvents(kBoard), 60000);
    const int expected = 1 + kFillerStrokes + 1;
    QVERIFY(layerOf(reopened.get())->getUnitCount() >= expected - drawnOnTheOldBoard);
    QVERIFY(unitOf(reopened.get(), 2, kWriter));
}

void tst_BoardRebuild::heldEventsAreBounded()
{
    const int bound = BoardViewManager::kHeldEventsPerBoard;
    const int segments = 10;
    BoardViewManager *manager = BoardViewManager::getInstance();
    LayerBoardView view(nullptr);
    view.resize(960, 540);
    view.setId(kBoard);
    QVERIFY(!view.isReady());
    Test::CapturedWarnings warnings;

    // Strokes of ten segments, two of them erased early by their writer; an erasure
    // waits too, to suppress what may still come of its stroke.
    quint32 unit = 1;
    const auto stroke = [&] {
        for (int i = 0; i < segments; ++i)
            dispatch(kWriter, segment(unit, i, int(unit % 20)));
        ++unit;
    };
    for (int s = 0; s < 10; ++s)
        stroke();
    dispatch(kWriter, GraphBytes::erase(kBoard, 2, kWriter));
    dispatch(kWriter, GraphBytes::erase(kBoard, 3, kWriter));
    int kept = 8 * segments + 2;
    while (unit <= quint32(bound / segments + 500))
        stroke();
    const quint32 lastWhole = 10 + quint32((bound - kept) / segments);
    const int cut = (bound - kept) % segments;
    int dropped = int(unit - 11) * segments - (bound - kept);
    QCOMPARE(warnings.matching(QStringLiteral("dropped")), QStringList());

    // Erasing most of what is held makes room for as many segments again.
    const quint32 firstErased = 20;
    const quint32 erasedEnd = 3000;
    for (quint32 erased = firstErased; erased < erasedEnd; ++erased)
        dispatch(kWriter, GraphBytes::erase(kBoard, erased, kWriter));
    const int erasedStrokes = int(erasedEnd - firstErased);
    const int room = erasedStrokes * (segments - 1);
    const quint32 lateFirst = unit;
    const int lateStrokes = room / segments + 30;
    for (int s = 0; s < lateStrokes; ++s)
        stroke();
    dropped += lateStrokes * segments - room;
    const quint32 lateLast = lateFirst + quint32(room / segments) - 1;
    const int lateCut = room % segments;

    view.setPages(2);
    QTRY_VERIFY_WITH_TIMEOUT(!manager->hasPendingGraphEvents(kBoard), 120000);
    // What was kept, in order: whole strokes up to the bound, the one it cut, nothing
    // erased, and after the erasures as many segments as they freed.
    QVERIFY(!unitOf(&view, 2, kWriter) && !unitOf(&view, 3, kWriter));
    QVERIFY(unitOf(&view, 1, kWriter) && unitOf(&view, firstErased - 1, kWriter));
    QVERIFY(!unitOf(&view, firstErased, kWriter) && !unitOf(&view, erasedEnd - 1, kWriter));
    QVERIFY(unitOf(&view, erasedEnd, kWriter));
    QCOMPARE(unitOf(&view, lastWhole, kWriter)->outline(),
             expectedPath(&view, lastWhole, segments, int(lastWhole % 20)));
    if (cut > 0)
        QCOMPARE(unitOf(&view, lastWhole + 1, kWriter)->outline(),
                 expectedPath(&view, lastWhole + 1, cut, int((lastWhole + 1) % 20)));
    QVERIFY(!unitOf(&view, lastWhole + 2, kWriter));
    QCOMPARE(unitOf(&view, lateLast, kWriter)->outline(),
             expectedPath(&view, lateLast, segments, int(lateLast % 20)));
    QCOMPARE(unitOf(&view, lateLast + 1, kWriter) != nullptr, lateCut > 0);
    QVERIFY(!unitOf(&view, lateLast + 2, kWriter));
    QCOMPARE(layerOf(&view)->getUnitCount(), 8 + int(lastWhole - 10) + (cut > 0 ? 1 : 0) -
                                                 erasedStrokes + int(lateLast - lateFirst + 1) +
                                                 (lateCut > 0 ? 1 : 0));
    // One line for all that was dropped, giving the count.
    QCOMPARE(warnings.matching(QStringLiteral("dropped")),
             QStringList(QStringLiteral("%1 graph events for board %2 dropped beyond %3 held")
                             .arg(dropped)
                             .arg(kBoard)
                             .arg(bound)));
}

void tst_BoardRebuild::idsWithoutABoardShareOneBound()
{
    const int perBoard = BoardViewManager::kHeldEventsPerBoard;
    const int fullIds = BoardViewManager::kHeldEvents / perBoard;
    BoardViewManager *manager = BoardViewManager::getInstance();
    // The class's board, not ready yet.
    LayerBoardView view(nullptr);
    view.resize(960, 540);
    view.setId(kBoard);
    Test::CapturedWarnings warnings;

    // Ids no board has, each sent as much as one board holds, one id more than they may
    // hold together.
    const short firstId = 100;
    for (short id = firstId; id <= firstId + fullIds; ++id) {
        for (int i = 0; i < perBoard; ++i)
            dispatch(kWriter, segment(quint32(i / 10 + 1), i % 10, 0, id));
    }
    for (short id = firstId; id < firstId + fullIds; ++id)
        QVERIFY(manager->hasPendingGraphEvents(id));
    QVERIFY(!manager->hasPendingGraphEvents(firstId + fullIds));

    // The class's board keeps its strokes all the same.
    for (int i = 0; i < 3; ++i)
        dispatch(kWriter, segment(1, i, 0));
    view.setPages(1);
    QTRY_VERIFY(!manager->hasPendingGraphEvents(kBoard));
    QCOMPARE(unitOf(&view, 1, kWriter)->outline(), expectedPath(&view, 1, 3, 0));

    manager->reset();
    QCOMPARE(warnings.matching(QStringLiteral("dropped")),
             QStringList(QStringLiteral("%1 graph events dropped beyond %2 held for %3 board ids "
                                        "without a board")
                             .arg(perBoard)
                             .arg(BoardViewManager::kHeldEvents)
                             .arg(BoardViewManager::kHeldBoards)));
}

void tst_BoardRebuild::liveHeldAndRebuiltAgree_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QStringList>("expected");
    const quint32 a = kWriter;
    const quint32 b = kOtherWriter;
    const QString first = QStringLiteral("1 of %1").arg(a);
    QTest::newRow("an erasure before any of its stroke")
        << Script{erasure(a, 1, a), stroke(a, 1, 0), stroke(a, 1, 1)} << QStringList{first};
    QTest::newRow("an erasure between the segments of its stroke")
        << Script{stroke(a, 1, 0), erasure(a, 1, a), stroke(a, 1, 1), stroke(a, 2, 0)}
        << QStringList{QStringLiteral("2 of %1").arg(a)};
    QTest::newRow("an erasure on another board")
        << Script{stroke(a, 1, 0), erasure(a, 1, a, kBoard + 1)} << QStringList{first};
    QTest::newRow("the pen hovering before an erasure, writing after it")
        << Script{stroke(a, 1, 0, true), erasure(a, 1, a), stroke(a, 1, 1)} << QStringList{first};
    QTest::newRow("strokes overlapping in the order drawn")
        << Script{stroke(a, 1, 0), stroke(b, 2, 0), stroke(a, 3, 0), stroke(b, 2, 1)}
        << QStringList{first, QStringLiteral("2 of %1").arg(b), QStringLiteral("3 of %1").arg(a)};
}

// The same events end the same way on a board that takes them as they come, on one that
// holds them until it is ready, and in the room's record that a rebuild reads.
void tst_BoardRebuild::liveHeldAndRebuiltAgree()
{
    QFETCH(Script, script);
    QFETCH(QStringList, expected);
    BoardViewManager *manager = BoardViewManager::getInstance();
    const auto play = [&script] {
        for (const Step &step : qAsConst(script))
            dispatch(step.sender, step.bytes);
    };

    QStringList live;
    {
        auto view = readyView();
        play();
        live = shownStrokes(view.get());
    }
    manager->reset();

    QStringList held;
    {
        LayerBoardView view(nullptr);
        view.resize(960, 540);
        view.setId(kBoard);
        QCoreApplication::processEvents();
        play();
        view.setPages(3);
        QTRY_VERIFY(!manager->hasPendingGraphEvents(kBoard));
        held = shownStrokes(&view);
    }
    manager->reset();

    QStringList rebuilt;
    {
        auto view = readyView();
        GraphSnapshot record;
        for (const Step &step : qAsConst(script))
            record.append(qint32(step.sender), step.bytes.constData(), step.bytes.size());
        record.finish();
        QSignalSpy synchronized(manager, &BoardViewManager::synchronized);
        manager->synchronizeGraphEvent(record);
        QVERIFY(synchronized.wait(20000));
        rebuilt = shownStrokes(view.get());
    }

    QCOMPARE(strokeNames(live), expected);
    QCOMPARE(held, live);
    QCOMPARE(rebuilt, live);
}

void tst_BoardRebuild::floodsCostOnlyTheFlooder_data()
{
    QTest::addColumn<bool>("rebuilding");
    QTest::addColumn<short>("flooded");
    QTest::newRow("behind the record, for a board no window has") << true << short(999);
    QTest::newRow("behind the record, on the class's board") << true << kBoard;
    QTest::newRow("held for the class's board before it is ready") << false << kBoard;
}

// A member who sends more than a board may hold loses its excess; a pupil's stroke and a
// co-teacher's erasure that come after it still count.
void tst_BoardRebuild::floodsCostOnlyTheFlooder()
{
    QFETCH(bool, rebuilding);
    QFETCH(short, flooded);
    const quint32 pupil = kWriter;
    const quint32 coTeacher = kOtherWriter;
    const quint32 flooder = 77;
    const int flood = 80000;
    const int bound = BoardViewManager::kHeldEventsPerBoard;
    BoardViewManager *manager = BoardViewManager::getInstance();
    std::unique_ptr<LayerBoardView> view;
    if (rebuilding) {
        view = readyView();
    } else {
        view = std::make_unique<LayerBoardView>(nullptr);
        view->resize(960, 540);
        view->setId(kBoard);
        QCoreApplication::processEvents();
    }
    Test::CapturedWarnings warnings;
    QSignalSpy synchronized(manager, &BoardViewManager::synchronized);
    if (rebuilding) {
        // The pupil's stroke is in the record; the rest comes while it is read.
        GraphSnapshot record;
        for (int i = 0; i < 3; ++i) {
            const QByteArray bytes = segment(1, i, 0);
            record.append(qint32(pupil), bytes.constData(), bytes.size());
        }
        record.finish();
        manager->synchronizeGraphEvent(record);
    } else {
        for (int i = 0; i < 3; ++i)
            dispatch(pupil, segment(1, i, 0));
    }
    for (int i = 0; i < flood; ++i)
        dispatch(flooder, segment(quint32(100 + i / 10), i % 10, 2 + i / 10 % 15, flooded));
    dispatch(coTeacher, GraphBytes::erase(kBoard, 1, pupil));
    for (int i = 0; i < 3; ++i)
        dispatch(pupil, segment(2, i, 1));

    if (rebuilding) {
        QVERIFY(synchronized.wait(120000));
    } else {
        view->setPages(3);
        QTRY_VERIFY_WITH_TIMEOUT(!manager->hasPendingGraphEvents(kBoard), 120000);
    }
    QVERIFY(!unitOf(view.get(), 1, pupil));
    QVERIFY(unitOf(view.get(), 2, pupil));
    QCOMPARE(unitOf(view.get(), 2, pupil)->outline(), expectedPath(view.get(), 2, 3, 1));
    if (flooded == kBoard) {
        QVERIFY(unitOf(view.get(), 100, flooder));
        QVERIFY(unitOf(view.get(), quint32(100 + bound / 10 - 1), flooder));
        QVERIFY(!unitOf(view.get(), quint32(100 + bound / 10), flooder));
    }
    manager->reset();
    QCOMPARE(warnings.matching(QStringLiteral("dropped")),
             QStringList(QStringLiteral("%1 graph events for board %2 dropped beyond %3 held")
                             .arg(flood - bound)
                             .arg(flooded)
                             .arg(bound)));
}

void tst_BoardRebuild::recordBoundedInEvents_data()
{
    const int bound = GraphSnapshot::kMaxEvents;
    QTest::addColumn<int>("flood");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("floodKept");
    QTest::newRow("at the bound") << bound << 0 << 4 << bound;
    QTest::newRow("one over it") << bound + 1 << 0 << 4 << bound;
    QTest::newRow("events of no bytes count") << bound + 5 << 0 << 0 << bound;
    QTest::newRow("another writer after a flood") << bound << 1000 << 4 << bound - 1000;
    QTest::newRow("another writer after a longer flood")
        << bound + bound / 4 << 1000 << 4 << bound - 1000;
}

// The room's record keeps at most so many events; over it the newest of the writer with the
// most go, and one line says so. Another writer's events stay.
void tst_BoardRebuild::recordBoundedInEvents()
{
    QFETCH(int, flood);
    QFETCH(int, after);
    QFETCH(int, length);
    QFETCH(int, floodKept);
    const qint32 flooder = 77;
    const qint32 other = qint32(kWriter);
    Test::CapturedWarnings warnings;
    GraphSnapshot record;
    const auto append = [&record, length](qint32 uid, quint32 index) {
        char bytes[4];
        qToLittleEndian(index, bytes);
        record.append(uid, bytes, length);
    };
    for (int i = 0; i < flood; ++i)
        append(flooder, quint32(i));
    for (int i = 0; i < after; ++i)
        append(other, quint32(i));
    record.finish();

    QCOMPARE(record.size(), floodKept + after);
    QCOMPARE(record.dropped(), qint64(flood - floodKept));
    // The flooder keeps its oldest events, the other writer all of its own, in their order.
    for (int i = 0; i < record.size(); ++i) {
        const bool flooding = i < floodKept;
        QCOMPARE(record.uid(i), flooding ? flooder : other);
        QCOMPARE(record.length(i), length);
        if (length == 4) {
            const auto index = qFromLittleEndian<quint32>(record.data(i));
            if (index != quint32(flooding ? i : i - floodKept))
                QFAIL(qPrintable(QStringLiteral("event %1 is %2").arg(i).arg(index)));
        }
    }
    const QStringList expected =
        flood == floodKept ? QStringList()
                           : QStringList(QStringLiteral("%1 recorded graph events beyond %2 "
                                                        "dropped: each writer keeps its oldest "
                                                        "%3 at most")
                                             .arg(flood - floodKept)
                                             .arg(GraphSnapshot::kMaxEvents)
                                             .arg(floodKept));
    QCOMPARE(warnings.matching(QStringLiteral("recorded graph events")), expected);

    // What an event keeps of its bytes: all that the boards read.
    GraphSnapshot longEvent;
    const QByteArray bytes(GraphSnapshot::kMaxEventBytes + 40, 'x');
    longEvent.append(other, bytes.constData(), bytes.size());
    longEvent.finish();
    QCOMPARE(QByteArray(longEvent.data(0), longEvent.length(0)),
             bytes.left(GraphSnapshot::kMaxEventBytes));
    QCOMPARE(warnings.matching(QStringLiteral("bytes cut")),
             QStringList(QStringLiteral("1 recorded graph events longer than %1 bytes cut")
                             .arg(GraphSnapshot::kMaxEventBytes)));
}

QObject *createBoardRebuildTest()
{
    return new tst_BoardRebuild;
}

#include "tst_boardrebuild.moc"
