#include "CapturedWarnings.h"
#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Board/GraphEvent.h"
#include "ClassroomWindow/Board/LayerBoardView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "GraphEventBytes.h"
#include "ShownBoard.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QtEndian>

#include <algorithm>
#include <functional>
#include <limits>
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

// An event of a kind the record does not read: the n-th of its writer.
Step other(quint32 writer, int n)
{
    QByteArray bytes(4, '\0');
    bytes[0] = char(99);
    bytes[2] = char(n);
    return {writer, bytes};
}

// A stroke of `segments` segments.
Script strokeOf(quint32 writer, quint32 unit, int segments)
{
    Script script;
    for (int i = 0; i < segments; ++i)
        script << stroke(writer, unit, i);
    return script;
}

// A long class: a pupil draws two strokes, the teacher erases the first, then draws strokes of
// three segments and erases each once it has drawn two more; its last two strokes stay.
Script longClass(quint32 teacher, quint32 pupil)
{
    Script script = strokeOf(pupil, 1, 2) + strokeOf(pupil, 2, 2);
    script << erasure(teacher, 1, pupil);
    for (quint32 unit = 10; unit < 30; ++unit) {
        script += strokeOf(teacher, unit, 3);
        if (unit >= 12)
            script << erasure(teacher, unit - 2, teacher);
    }
    return script;
}

GraphSnapshot recordOf(const Script &script, GraphSnapshot::Bounds bounds)
{
    GraphSnapshot record(bounds);
    for (const Step &step : script)
        record.append(qint32(step.sender), step.bytes.constData(), step.bytes.size());
    record.finish();
    return record;
}

Script readBack(const GraphSnapshot &record)
{
    Script read;
    for (GraphSnapshot::Reader event(record); event.next();)
        read << Step{quint32(event.uid()), QByteArray(event.data(), event.length())};
    return read;
}

// Empty when both scripts are the same, else where they first differ.
QString firstDifference(const Script &read, const Script &expected)
{
    const auto show = [](const Script &script, int i) {
        return i < script.size() ? QStringLiteral("%1: %2")
                                       .arg(script.at(i).sender)
                                       .arg(QString::fromLatin1(script.at(i).bytes.toHex()))
                                 : QStringLiteral("nothing");
    };
    for (int i = 0; i < std::max(read.size(), expected.size()); ++i) {
        if (i >= read.size() || i >= expected.size() ||
            read.at(i).sender != expected.at(i).sender || read.at(i).bytes != expected.at(i).bytes)
            return QStringLiteral("event %1 of %2 read is %3, not %4")
                .arg(i)
                .arg(read.size())
                .arg(show(read, i), show(expected, i));
    }
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(GraphSnapshot::Bounds)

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
    void recordKeepsTheBoardAsItStands_data();
    void recordKeepsTheBoardAsItStands();
    void recordIsCompactAndExact();
    void fourHourClassRebuildsWhole();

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

    // The snapshot's strokes in their order, the live strokes after them: stroke 1, which
    // went on, and stroke 8.
    QList<quint64> expected;
    for (int s = 0; s < kFillerStrokes; ++s) {
        if (s != 5)
            expected.append(uniqueId(kFirstFiller + quint32(s), kWriter));
    }
    expected.append(uniqueId(1, kWriter));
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
    QTest::addColumn<GraphSnapshot::Bounds>("bounds");
    const quint32 a = kWriter;
    const quint32 b = kOtherWriter;
    const QString first = QStringLiteral("1 of %1").arg(a);
    const GraphSnapshot::Bounds whole = GraphSnapshot::kBounds;
    QTest::newRow("an erasure before any of its stroke")
        << Script{erasure(a, 1, a), stroke(a, 1, 0), stroke(a, 1, 1)} << QStringList{first}
        << whole;
    QTest::newRow("an erasure between the segments of its stroke")
        << Script{stroke(a, 1, 0), erasure(a, 1, a), stroke(a, 1, 1), stroke(a, 2, 0)}
        << QStringList{QStringLiteral("2 of %1").arg(a)} << whole;
    QTest::newRow("an erasure on another board")
        << Script{stroke(a, 1, 0), erasure(a, 1, a, kBoard + 1)} << QStringList{first} << whole;
    QTest::newRow("the pen hovering before an erasure, writing after it")
        << Script{stroke(a, 1, 0, true), erasure(a, 1, a), stroke(a, 1, 1)} << QStringList{first}
        << whole;
    QTest::newRow("strokes overlapping in the order drawn")
        << Script{stroke(a, 1, 0), stroke(b, 2, 0), stroke(a, 3, 0), stroke(b, 2, 1)}
        << QStringList{first, QStringLiteral("3 of %1").arg(a), QStringLiteral("2 of %1").arg(b)}
        << whole;
    // Twice as long as the record keeps: the teacher's oldest strokes and the erasures of them
    // go, its erasure of the pupil's stroke stays.
    QTest::newRow("a long class over the record's bound")
        << longClass(a, b)
        << QStringList{QStringLiteral("2 of %1").arg(b), QStringLiteral("28 of %1").arg(a),
                       QStringLiteral("29 of %1").arg(a)}
        << GraphSnapshot::Bounds{40, whole.bytes};
}

// The same events end the same way on a board that takes them as they come, on one that
// holds them until it is ready, and in the room's record that a rebuild reads.
void tst_BoardRebuild::liveHeldAndRebuiltAgree()
{
    QFETCH(Script, script);
    QFETCH(QStringList, expected);
    QFETCH(GraphSnapshot::Bounds, bounds);
    BoardViewManager *manager = BoardViewManager::getInstance();
    // The first writer teaches: its erasures of the others' strokes count.
    Zontra::UserInfo teacher;
    teacher.uid = kWriter;
    teacher.role = 9;
    emit ZoneFrameWrapper::GetInstance()->signal_on_remote_user_add(teacher);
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
        QSignalSpy synchronized(manager, &BoardViewManager::synchronized);
        manager->synchronizeGraphEvent(recordOf(script, bounds));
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

void tst_BoardRebuild::recordKeepsTheBoardAsItStands_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<int>("bound");
    QTest::addColumn<QList<int>>("kept"); // places in the script
    const quint32 a = kWriter;
    const quint32 b = kOtherWriter;
    const auto others = [](quint32 writer, int from, int count) {
        Script script;
        for (int n = from; n < from + count; ++n)
            script << other(writer, n);
        return script;
    };
    const auto range = [](int from, int to) {
        QList<int> places;
        for (int i = from; i <= to; ++i)
            places << i;
        return places;
    };
    QTest::newRow("under the bound") << others(a, 0, 5) + others(b, 0, 1) << 6 << range(0, 5);
    QTest::newRow("a flooder keeps its newest, another writer all of its own")
        << others(a, 0, 6) + others(b, 0, 2) + others(a, 6, 6) << 10 << range(4, 13);
    QTest::newRow("a stroke cut at the bound goes whole")
        << strokeOf(a, 1, 4) + strokeOf(a, 2, 4) << 6 << range(4, 7);
    QTest::newRow("an older erasure stays while its stroke does")
        << strokeOf(b, 7, 2) + Script{erasure(a, 7, b)} + others(a, 0, 8) << 8
        << QList<int>{0, 1, 2} + range(6, 10);
    QTest::newRow("an erasure of a stroke the record drops goes")
        << strokeOf(a, 1, 2) + Script{erasure(a, 1, a)} + others(a, 0, 6) << 6 << range(3, 8);
    QTest::newRow("an erasure before the ink it names goes")
        << Script{erasure(a, 3, b)} + strokeOf(b, 3, 2) + others(a, 0, 6) << 7
        << QList<int>{1, 2} + range(5, 8);
    QTest::newRow("older erasures fill a share before the newest events")
        << strokeOf(b, 1, 1) + strokeOf(b, 2, 1) + strokeOf(b, 3, 1) + strokeOf(b, 4, 1) +
               Script{erasure(a, 1, b), erasure(a, 2, b), erasure(a, 3, b), erasure(a, 4, b)} +
               others(a, 0, 4)
        << 6 << range(1, 3) + range(5, 7);
}

// Over its bound the record keeps each writer's newest events within an equal share, strokes
// whole, and the erasures that still take a kept stroke away; one line says how much went.
void tst_BoardRebuild::recordKeepsTheBoardAsItStands()
{
    QFETCH(Script, script);
    QFETCH(int, bound);
    QFETCH(QList<int>, kept);
    Test::CapturedWarnings warnings;
    const GraphSnapshot record = recordOf(script, {bound, GraphSnapshot::kBounds.bytes});
    Script expected;
    for (int place : kept)
        expected << script.at(place);
    QCOMPARE(firstDifference(readBack(record), expected), QString());
    QCOMPARE(record.size(), expected.size());
    QCOMPARE(record.dropped(), qint64(script.size() - expected.size()));
    QCOMPARE(warnings.matching(QStringLiteral("recorded graph events dropped")).size(),
             record.dropped() > 0 ? 1 : 0);
}

// The record gives back every event as it came, whatever its bytes, in a fraction of their
// size where segments go on from each other; bytes that do not shrink count against their
// writer's share; what is longer than the boards read is cut.
void tst_BoardRebuild::recordIsCompactAndExact()
{
    QRandomGenerator random(115);
    Script script;
    Write write;
    write.board = kBoard;
    for (int i = 0; i < 20000; ++i) {
        const quint32 writer = 40 + random.bounded(3);
        const int kind = random.bounded(100);
        if (kind < 70) {
            // Mostly on from the last point; now and then far off, at the ends of the range.
            write.x1 = write.x2;
            write.y1 = write.y2;
            const auto near = [&random](qint32 from) {
                return qint32(std::clamp<qint64>(qint64(from) + random.bounded(-300, 300),
                                                 std::numeric_limits<qint32>::min(),
                                                 std::numeric_limits<qint32>::max()));
            };
            const int far = random.bounded(20);
            write.x2 = far == 0   ? std::numeric_limits<qint32>::min()
                       : far == 1 ? std::numeric_limits<qint32>::max()
                                  : near(write.x1);
            write.y2 = near(write.y1);
            write.unit += random.bounded(30) == 0;
            write.version = random.bounded(10) == 0 ? 1 : 2;
            write.width = qint8(random.bounded(3));
            QByteArray bytes = write.bytes();
            // Longer than a write event, or cut short.
            if (random.bounded(30) == 0)
                bytes.append(random.bounded(1, GraphSnapshot::kMaxEventBytes - 29),
                             char(random.bounded(256)));
            else if (random.bounded(30) == 0)
                bytes.truncate(random.bounded(bytes.size()));
            script << Step{writer, bytes};
        } else if (kind < 80) {
            script << erasure(writer, random.bounded(1000), 40 + random.bounded(3));
        } else {
            QByteArray bytes(random.bounded(GraphSnapshot::kMaxEventBytes + 1), '\0');
            for (char &byte : bytes)
                byte = char(random.bounded(256));
            script << Step{writer, bytes};
        }
    }
    QCOMPARE(firstDifference(readBack(recordOf(script, GraphSnapshot::kBounds)), script),
             QString());

    // A long stroke takes a few bytes a segment.
    const int segments = 100000;
    GraphSnapshot strokes;
    for (int i = 0; i < segments; ++i) {
        const Step segment = stroke(kWriter, quint32(1 + i / 1000), i % 1000);
        strokes.append(qint32(kWriter), segment.bytes.constData(), segment.bytes.size());
    }
    strokes.finish();
    QCOMPARE(strokes.size(), segments);
    QVERIFY2(strokes.memory() < 6 * segments, qPrintable(QString::number(strokes.memory())));

    // A writer's incompressible events keep to its share of the bytes; another writer's
    // stroke stays whole.
    Script flood;
    for (int i = 0; i < 2000; ++i) {
        QByteArray bytes(GraphSnapshot::kMaxEventBytes, '\0');
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        flood << Step{kWriter, bytes};
        if (i % 40 == 0)
            flood << stroke(kOtherWriter, 1, i / 40);
    }
    const qint64 bytes = 20000;
    const Script kept = readBack(recordOf(flood, {1000000, bytes}));
    Script floodKept;
    Script strokeKept;
    for (const Step &step : kept)
        (step.sender == kWriter ? floodKept : strokeKept) << step;
    QCOMPARE(strokeKept.size(), 50);
    QVERIFY(floodKept.size() * GraphSnapshot::kMaxEventBytes <= bytes);
    QVERIFY(floodKept.size() > 200);
    QCOMPARE(floodKept.last().bytes, flood.last().bytes);

    Test::CapturedWarnings warnings;
    const QByteArray tooLong(GraphSnapshot::kMaxEventBytes + 40, 'x');
    QCOMPARE(firstDifference(readBack(recordOf({Step{kWriter, tooLong}}, GraphSnapshot::kBounds)),
                             Script{Step{kWriter, tooLong.left(GraphSnapshot::kMaxEventBytes)}}),
             QString());
    QCOMPARE(warnings.matching(QStringLiteral("bytes cut")),
             QStringList(QStringLiteral("1 recorded graph events longer than %1 bytes cut")
                             .arg(GraphSnapshot::kMaxEventBytes)));
}

// The longest class a school runs: four hours, two teachers writing with a pen (240 segments
// a second) for a third of it and 38 pupils 40,000 segments an hour each, every writer erasing
// its strokes as it goes but every two hundredth. The record keeps all of it, and the board
// rebuilt from it shows every stroke that stands.
void tst_BoardRebuild::fourHourClassRebuildsWhole()
{
    const int writers = 40;
    const int teachers = 2;
    const int segmentsPerStroke = 48;
    const int teacherSegments = 240 * 3600 * 4 / 3;
    const int pupilSegments = 40000 * 4;
    const int survivorEvery = 200;
    const int eraseLag = 3;
    std::vector<int> strokes(writers);
    for (int w = 0; w < writers; ++w)
        strokes[size_t(w)] = (w < teachers ? teacherSegments : pupilSegments) / segmentsPerStroke;
    const auto writerOf = [](int w) { return quint32(7000 + w); };
    const auto survives = [](int unit) { return unit % survivorEvery == 0; };

    QElapsedTimer clock;
    clock.start();
    GraphSnapshot record;
    qint64 events = 0;
    GraphWritingWriteEvent segment = {};
    segment.type = GraphEventWrite;
    segment.version = kGraphWriteEventVersion;
    segment.boardId = kBoard;
    segment.flags = 0x04;
    segment.color = 2;
    segment.width = 2;
    const auto append = [&](quint32 writer, const void *bytes, int length) {
        record.append(qint32(writer), static_cast<const char *>(bytes), length);
        ++events;
    };
    // The writers take turns, a stroke at a time.
    for (int unit = 1;; ++unit) {
        bool any = false;
        for (int w = 0; w < writers; ++w) {
            if (unit > strokes[size_t(w)])
                continue;
            any = true;
            segment.unitId = quint32(unit);
            segment.x2 = 200 + (w % 8) * 2400;
            segment.y2 = 200 + (w / 8) * 1800 + (unit % 30) * 50;
            // A pen's segments each have a width of their own.
            segment.flags = w < teachers ? 0x01 : 0x04;
            for (int i = 0; i < segmentsPerStroke; ++i) {
                segment.x1 = segment.x2;
                segment.y1 = segment.y2;
                segment.x2 += 35;
                segment.y2 += (i % 8) - 4;
                segment.width = qint8(w < teachers ? 1 + i % 5 : 2);
                append(writerOf(w), &segment, kGraphWriteEventSize);
            }
            if (unit > eraseLag && !survives(unit - eraseLag)) {
                const QByteArray erase =
                    GraphBytes::erase(kBoard, quint32(unit - eraseLag), writerOf(w));
                append(writerOf(w), erase.constData(), erase.size());
            }
        }
        if (!any)
            break;
    }
    record.finish();
    qInfo("%lld events recorded in %lld ms, kept in %lld MB (%.1f bytes an event)", events,
          clock.elapsed(), record.memory() >> 20, double(record.memory()) / events);
    QCOMPARE(record.dropped(), qint64(0));
    QCOMPARE(qint64(record.size()), events);
    QVERIFY2(record.memory() < GraphSnapshot::kBounds.bytes / 2,
             qPrintable(QString::number(record.memory())));

    BoardViewManager *manager = BoardViewManager::getInstance();
    auto view = readyView();
    QSignalSpy synchronized(manager, &BoardViewManager::synchronized);
    clock.restart();
    manager->synchronizeGraphEvent(record);
    QVERIFY(synchronized.wait(120000));
    qInfo("rebuilt in %lld ms", clock.elapsed());
    int standing = 0;
    for (int w = 0; w < writers; ++w) {
        for (int unit = 1; unit <= strokes[size_t(w)]; ++unit) {
            const bool stands = survives(unit) || unit > strokes[size_t(w)] - eraseLag;
            standing += stands;
            BoardAbstractWritingUnit *shown = unitOf(view.get(), quint32(unit), writerOf(w));
            if (bool(shown) != stands)
                QFAIL(qPrintable(QStringLiteral("stroke %1 of %2 %3")
                                     .arg(unit)
                                     .arg(writerOf(w))
                                     .arg(stands ? "missing" : "shown")));
        }
    }
    QCOMPARE(layerOf(view.get())->getUnitCount(), standing);
}

QObject *createBoardRebuildTest()
{
    return new tst_BoardRebuild;
}

#include "tst_boardrebuild.moc"
