// The rebuild of a long class after a lost connection: the room's record of many strokes,
// most of them erased, comes back while others go on drawing, without stalling the
// interface; the mask lifts when the boards show the record; rebuild after rebuild leaves
// nothing behind; the rebuilt board is the one the class saw live, whoever has left since and
// whoever floods; a record of tens of millions of events costs a bounded share of memory; the
// room's echoes of the client's own board places never move the board back; and a class
// entered again shows its board as it was left.

#include "../Board/ShownBoard.h"
#include "ClassroomEventsSupport.h"
#include "LongClass.h"
#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"
#include "ClassroomWindow/Board/BoardEventHandler.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardView.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Board/BoardWritingData.h"
#include "ClassroomWindow/Board/BoardWritingIndicator.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Board/GraphEvent.h"
#include "ClassroomWindow/Board/New/BoardMultimediaLayer.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardMediaObject.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardMediaWidget.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/Engine/BoardPlayerEngine.h"
#include "ClassroomWindow/Board/PlainBoardView.h"
#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"
#include "ClassroomWindow/Canvas/BoardCWView.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/Media/MediaPlayer.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Sync/BoardSyncEvent.h"
#include "Common/Sync/CWStateSyncCmd.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "CustomQApplication.h"
#include "GlobalConfig.h"
#include "LocalService.h"
#include "RoomFixture.h"
#include "SkinTestSupport.h"
#include "StallMeter.h"

#include "IWBZoneEvent.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QQuickWidget>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <QSignalSpy>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

// Qt's hooks for tools that follow every object's life (declared in a private header).
extern quintptr Q_CORE_EXPORT qtHookData[];

using namespace LS;
using namespace LS::Test;

namespace {

const QByteArray kRoomAnswer = "{\"code\":0,\"data\":\"{\\\"course_id\\\":\\\"2001001\\\","
                               "\\\"role\\\":9}\",\"msg\":\"\",\"success\":1}";

const uint32_t kOtherTeacher = 20009;

// Every live object of the process, counted through Qt's object hooks.
class ObjectCensus
{
public:
    struct Count
    {
        int objects = 0;
        int textures = 0;
        int quickWidgets = 0;
    };

    ObjectCensus()
    {
        s_census = this;
        m_previousAdd = qtHookData[kAddObject];
        m_previousRemove = qtHookData[kRemoveObject];
        qtHookData[kAddObject] = reinterpret_cast<quintptr>(&added);
        qtHookData[kRemoveObject] = reinterpret_cast<quintptr>(&removed);
    }
    ~ObjectCensus()
    {
        qtHookData[kAddObject] = m_previousAdd;
        qtHookData[kRemoveObject] = m_previousRemove;
        s_census = nullptr;
    }

    Count count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Count count;
        count.objects = int(m_live.size());
        for (QObject *object : m_live) {
            const char *name = object->metaObject()->className();
            count.textures += std::strcmp(name, "QSGSoftwarePixmapTexture") == 0;
            count.quickWidgets += object->inherits("QQuickWidget");
        }
        return count;
    }

private:
    static const int kAddObject = 3;
    static const int kRemoveObject = 4;

    static void added(QObject *object)
    {
        std::lock_guard<std::mutex> lock(s_census->m_mutex);
        s_census->m_live.insert(object);
    }
    static void removed(QObject *object)
    {
        std::lock_guard<std::mutex> lock(s_census->m_mutex);
        s_census->m_live.erase(object);
    }

    static ObjectCensus *s_census;
    mutable std::mutex m_mutex;
    std::unordered_set<QObject *> m_live;
    quintptr m_previousAdd = 0;
    quintptr m_previousRemove = 0;
};
ObjectCensus *ObjectCensus::s_census = nullptr;

// Strokes lie in rows by their unit, each segment a step to the right.
int32_t strokeRow(uint32_t unit)
{
    return 1000 + int32_t(unit % 10) * 800;
}

QByteArray strokeSegment(uint32_t unit, int index)
{
    const int32_t x = 2000 + index * 600;
    const int32_t y = strokeRow(unit);
    return writeEvent(unit, x, y, x + 600, y + 200, 0);
}

// A stroke of another colour down across the row of `unit`'s stroke, crossing its second
// segment.
QByteArray crossingSegment(uint32_t unit, int index)
{
    const int32_t y = strokeRow(unit) - 600 + index * 400;
    QByteArray event = writeEvent(unit, 2900, y, 2900, y + 400, 0);
    reinterpret_cast<GraphWritingWriteEvent *>(event.data())->color = BoardColorPurple;
    return event;
}

// A long class in the room's record: each writer draws strokes of kLongStrokeSegments
// segments, the writers taking turns a stroke at a time, and erases each of its strokes three
// strokes later but every two hundredth. Writers are (uid, strokes).
const int kLongStrokeSegments = 48;

bool standsInLongClass(int unit, int strokes)
{
    return unit % 200 == 0 || unit > strokes - 3;
}

// Returns the number of events.
qint64 recordLongClassOf(uint32_t room, const std::vector<std::pair<uint32_t, int>> &writers)
{
    qint64 events = 0;
    GraphWritingWriteEvent segment = {};
    segment.type = GraphEventWrite;
    segment.version = kGraphWriteEventVersion;
    segment.boardId = kBoard;
    segment.flags = 0x04;
    segment.color = 2;
    segment.width = 2;
    int unit = 1;
    size_t writer = 0;
    int next = 0; // the segment to send, or kLongStrokeSegments for the erasure
    bool drawn = false;
    Zontra::Test::presetGraphEvents(room, [&](uint32_t &sender, std::string &event) {
        for (;;) {
            if (writer == writers.size()) {
                if (!drawn)
                    return false;
                drawn = false;
                writer = 0;
                ++unit;
            }
            const uint32_t uid = writers[writer].first;
            const int strokes = writers[writer].second;
            if (unit > strokes || next > kLongStrokeSegments ||
                (next == kLongStrokeSegments && (unit <= 3 || unit % 200 == 3))) {
                ++writer;
                next = 0;
                continue;
            }
            sender = uid;
            drawn = true;
            ++events;
            if (next == kLongStrokeSegments) {
                event = eraseEvent(uint32_t(unit - 3), uid).toStdString();
                ++next;
                return true;
            }
            if (next == 0) {
                segment.x2 = 200 + int32_t(writer % 8) * 2400;
                segment.y2 = 200 + int32_t(writer / 8 % 5) * 1800 + (unit % 30) * 50;
            }
            segment.unitId = uint32_t(unit);
            segment.x1 = segment.x2;
            segment.y1 = segment.y2;
            segment.x2 += 35;
            segment.y2 += next % 8 - 4;
            event.assign(reinterpret_cast<const char *>(&segment), kGraphWriteEventSize);
            ++next;
            return true;
        }
    });
    return events;
}

// The most heap the process held while it lived, sampled from a thread of its own.
class HeapPeak
{
public:
    HeapPeak() : m_base(heapInUse()), m_peak(m_base)
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                const qint64 now = heapInUse();
                if (now > m_peak)
                    m_peak = now;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~HeapPeak()
    {
        m_stop = true;
        m_thread.join();
    }
    // Above the heap when this began.
    qint64 grownBy() const { return m_peak - m_base; }

private:
    const qint64 m_base;
    std::atomic<qint64> m_peak;
    std::atomic_bool m_stop{false};
    std::thread m_thread;
};

} // namespace

class tst_ClassroomRebuild : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void maskLiftsWhenTheBoardsShowTheRecord();
    void emptyRecordAfterALongClassWithoutStall();
    void longClassWithoutStall_data();
    void longClassWithoutStall();
    void rebuildsLeaveNothingBehind();
    void rebuildShowsWhatTheClassSaw_data();
    void rebuildShowsWhatTheClassSaw();
    void floodDuringTheRebuildCostsOnlyTheFlooder();
    void othersHeldEventsNeverCrowdOutAWriter();
    void recordOfTensOfMillionsJoins();
    void longClassKeepsItsNewestStrokes();
    void erasureOverTheRecordsBoundStays();
    void overlongLineTakesTheRoomsState();
    void ownPlaceEchoesNeverMoveTheBoardBack_data();
    void ownPlaceEchoesNeverMoveTheBoardBack();
    void reenteredBoardShowsEveryStroke_data();
    void reenteredBoardShowsEveryStroke();
    void leavingAClassWithClipsNeverWaits();

private:
    // Enters the room as the teacher; the room's record of millions of events takes longer.
    bool openWindow(bool longRecord = false);
    // Loses the connection and waits until the mask is up.
    bool loseConnection();
    // Until the main board's strokes have all joined its ink and the writers' markers are gone.
    bool waitUntilSettled();
    // Whether the band marked the stroke for the eraser and left it unmarked.
    bool dragEraserBandOverStroke(uint32_t unit, uint32_t writer, bool cancelled);

    RoomFixture m_room;
    QPointer<ClassroomWindow> m_window;
};

void tst_ClassroomRebuild::initTestCase()
{
    QVERIFY(m_room.start());
    Test::applySkin();
    m_room.service()->addRoute(QStringLiteral("POST"), QStringLiteral("/connectRoom"),
                               ScriptedReply::json(kRoomAnswer));
}

void tst_ClassroomRebuild::cleanupTestCase()
{
    m_room.stop();
}

void tst_ClassroomRebuild::cleanup()
{
    if (m_window)
        closeWindow(m_window);
    m_room.leave();
}

bool tst_ClassroomRebuild::openWindow(bool longRecord)
{
    m_window = openLiveWindow();
    if (!m_room.enter(9, Zontra::USER_CHAT, kDemoLive, longRecord ? 120000 : 10000))
        return false;
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window) && mainBoard(m_window);
}

bool tst_ClassroomRebuild::loseConnection()
{
    return m_window && Test::loseConnection(m_room, m_window);
}

// Watches the rebuild mask's fades from before the connection is lost: how often each board
// beneath was drawn while the mask faded, and how deep event loops were nested meanwhile
// beyond the test's own.
class FadeWatch : public QObject
{
public:
    explicit FadeWatch(ClassroomWindow *window)
        : m_window(window), m_loopLevel(QThread::currentThread()->loopLevel())
    {
        qApp->installEventFilter(this);
        m_ticks.setInterval(5);
        connect(&m_ticks, &QTimer::timeout, this, [this] {
            deepestLoop = qMax(deepestLoop, QThread::currentThread()->loopLevel() - m_loopLevel);
        });
        m_ticks.start();
    }

    int mostBoardPaints() const
    {
        int most = 0;
        for (int paints : m_boardPaints)
            most = qMax(most, paints);
        return most;
    }
    int deepestLoop = 0;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !m_window || !m_window->rebuildMask() ||
            !m_window->rebuildMask()->isFading())
            return false;
        if (auto *board = qobject_cast<BoardView *>(object->parent()))
            ++m_boardPaints[board];
        return false;
    }

private:
    QPointer<ClassroomWindow> m_window;
    const int m_loopLevel;
    QTimer m_ticks;
    QHash<QObject *, int> m_boardPaints;
};

// An empty record is shown at once: the mask lifts then, not a fixed time after the room's
// keys came. The mask's fades hold nothing up: no event loop of their own, the window beneath
// drawn once for each fade rather than for each of its steps, and no stall.
void tst_ClassroomRebuild::maskLiftsWhenTheBoardsShowTheRecord()
{
    QVERIFY(openWindow());
    m_window->grab();
    FadeWatch fades(m_window);
    StallMeter meter;
    QVERIFY(loseConnection());
    RebuildWatch watch(m_window, m_window->rebuildMask());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->rebuildMask(), 10000);
    QVERIFY(watch.synchronizedMs >= 0);
    QVERIFY(watch.liftingMs >= 0);
    QVERIFY(!watch.stillSynchronizing);
    QVERIFY2(watch.liftingMs - watch.synchronizedMs < 500,
             qPrintable(QStringLiteral("shown at %1 ms, the mask lifts at %2 ms")
                            .arg(watch.synchronizedMs)
                            .arg(watch.liftingMs)));
    // The window drawn again without the mask.
    QTest::qWait(100);
    const qint64 stall = meter.longestStallMs();
    qInfo("an empty rebuild: longest stall %lld ms; a board drawn at most %d times while the "
          "mask faded; event loops nested %d deep",
          stall, fades.mostBoardPaints(), fades.deepestLoop);
    QCOMPARE(fades.deepestLoop, 0);
    // Once for each fade's picture of what lies beneath.
    QVERIFY2(fades.mostBoardPaints() <= 2, qPrintable(QString::number(fades.mostBoardPaints())));
    QVERIFY2(stall <= stallBudgetMs(100),
             qPrintable(QStringLiteral("the interface stalled %1 ms").arg(stall)));
}

// A long class drawn live, none of it in the room's record (its writers send unreliably):
// the board the rebuild replaces holds tens of thousands of strokes, and letting them go
// never holds up the interface.
void tst_ClassroomRebuild::emptyRecordAfterALongClassWithoutStall()
{
    QVERIFY(openWindow());
    BoardWritingLayer *layer = mainBoard(m_window)->getScene()->getWritingLayer();
    const int strokes = 30000;
    BoardWritingData data;
    data.flags = BoardWritingData::Smooth;
    data.width = 2;
    data.color = Qt::red;
    data.userId = kFirstLiveWriter;
    for (int unit = 0; unit < strokes; ++unit) {
        data.unitId = quint32(unit + 1);
        const QPointF start(100 + (unit % 40) * 500, 100 + (unit / 40 % 40) * 250);
        for (int p = 0; p < kPointsPerStroke - 1; ++p) {
            data.point1 = start + QPointF(p * 8, (p % 4) * 20);
            data.point2 = start + QPointF((p + 1) * 8, ((p + 1) % 4) * 20);
            layer->addData(data);
        }
    }
    QCOMPARE(layer->getUnitCount(), strokes);
    QVERIFY(m_room.waitFor([layer] { return layer->getWritingCount() == 0; }, 30000));
    mainBoard(m_window)->grab();
    StallMeter meter;
    QVERIFY(loseConnection());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->rebuildMask(), 20000);
    // Until what the old board left has gone.
    QTest::qWait(2000);
    QCOMPARE(mainBoard(m_window)->getScene()->getWritingLayer()->getUnitCount(), 0);
    const qint64 stall = meter.longestStallMs();
    QVERIFY2(stall <= stallBudgetMs(100),
             qPrintable(QStringLiteral("the interface stalled %1 ms").arg(stall)));
}

void tst_ClassroomRebuild::longClassWithoutStall_data()
{
    QTest::addColumn<bool>("writersRecorded");
    QTest::addColumn<int>("strokes");
    QTest::newRow("the writers' strokes out of the record") << false << kRecordedStrokes;
    QTest::newRow("a longer class, the writers' long strokes in the record")
        << true << kLongerClassStrokes;
}

// Thousands of strokes in the record, most erased, and thirty writers drawing throughout:
// the interface thread never stops answering for long, neither while the record is drawn nor
// once the new board shows it with the writers' strokes going on, and the class sees the board
// only once the record is back on it.
void tst_ClassroomRebuild::longClassWithoutStall()
{
    QFETCH(bool, writersRecorded);
    QFETCH(int, strokes);
    // The writers join first: a member who joins later is sent the whole record.
    LiveWriters writers(kDemoLive.room, writersRecorded);
    recordLongClass(kDemoLive.room, strokes);
    QVERIFY(openWindow());
    QTRY_COMPARE_WITH_TIMEOUT(recordShown(mainBoard(m_window), strokes), QString(), 30000);
    QVERIFY(m_room.waitFor(
        [this, strokes] {
            BoardWritingLayer *layer = mainBoard(m_window)->getScene()->getWritingLayer();
            return layer->getUnitCount() > strokes / kSurvivorEvery;
        },
        5000));
    QVERIFY(loseConnection());
    RebuildWatch watch(m_window, m_window->rebuildMask(), strokes);
    StallMeter meter;
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->rebuildMask(), 60000);
    // The new board's first paints, with the writers' strokes.
    QTest::qWait(1000);
    const qint64 shownStall = meter.longestStallMs();
    qInfo("record here %lld ms and shown %lld ms after the mask went up, the mask lifts at %lld "
          "ms; longest stall %lld ms, %lld ms until a second after",
          watch.arrivedMs, watch.synchronizedMs, watch.liftingMs, watch.longestStallMs, shownStall);
    QCOMPARE(watch.shownWhenLifting, QString());
    QVERIFY(!watch.stillSynchronizing);
    QVERIFY(watch.longestStallMs >= 0);
    QVERIFY2(watch.longestStallMs <= stallBudgetMs(100),
             qPrintable(QStringLiteral("the interface stalled %1 ms").arg(watch.longestStallMs)));
    QVERIFY2(shownStall <= stallBudgetMs(100),
             qPrintable(QStringLiteral("the interface stalled %1 ms").arg(shownStall)));
}

// Ten rebuilds during an answer sheet, whose teacher's panel each rebuild makes anew: the
// views they replace take their Qt Quick scenes with them.
void tst_ClassroomRebuild::rebuildsLeaveNothingBehind()
{
    ObjectCensus census;
    // In the room before the client enters it.
    Zontra::Test::Participant teacher(kDemoLive.room, kOtherTeacher, 9, "李老师");
    // An answer sheet going on: one student's page, its board, answering.
    QCOMPARE(RoomFixture::floodSheetStudents(teacher, 0, 1, kOtherTeacher, 1), 0);
    QCOMPARE(RoomFixture::writeSheetBoard(teacher, 1003), 0);
    QCOMPARE(RoomFixture::writeSheetAction(teacher, 0, 1), 0);
    QCOMPARE(RoomFixture::setSheetRunning(teacher, true), 0);
    QVERIFY(openWindow());
    QTRY_VERIFY_WITH_TIMEOUT(m_window->GetCanvasView()->GetAnswerSheetView(), 5000);
    const auto rebuild = [this] {
        if (!loseConnection())
            return false;
        if (!m_room.waitFor([this] { return m_window && !m_window->rebuildMask(); }, 20000))
            return false;
        // What the old views left to deleteLater goes, and the new ones draw.
        QTest::qWait(200);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    };
    QVERIFY(rebuild());
    const ObjectCensus::Count first = census.count();
    QVERIFY(first.textures > 0);
    ObjectCensus::Count last;
    for (int i = 0; i < 10; ++i) {
        QVERIFY(rebuild());
        last = census.count();
        qInfo("rebuild %d: %d objects, %d textures, %d Qt Quick views, heap %lld KB", i + 2,
              last.objects, last.textures, last.quickWidgets, heapInUse() / 1024);
    }
    QVERIFY2(last.textures <= first.textures,
             qPrintable(QStringLiteral("%1 textures after the second rebuild, %2 after the tenth")
                            .arg(first.textures)
                            .arg(last.textures)));
    QCOMPARE(last.quickWidgets, first.quickWidgets);
    QVERIFY2(last.objects - first.objects < 100,
             qPrintable(QStringLiteral("%1 objects after the second rebuild, %2 after the tenth")
                            .arg(first.objects)
                            .arg(last.objects)));
}

void tst_ClassroomRebuild::rebuildShowsWhatTheClassSaw_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");
    const QString pupil = QString::number(kDemoStudent.uid);
    const QString other = QString::number(kDemoStudent2.uid);
    QTest::newRow("a co-teacher erases a pupil's stroke and leaves")
        << "p+1 p+2 tx1p t-" << QStringList{"2 of " + pupil};
    QTest::newRow("a pupil erases its stroke's id before drawing it")
        << "px1p p+1" << QStringList{"1 of " + pupil};
    QTest::newRow("a co-teacher erases a stroke while it is drawn")
        << "p<1 tx1p p>1 p+2" << QStringList{"2 of " + pupil};
    QTest::newRow("strokes overlap in the order drawn")
        << "p+1 q+1 p+2" << QStringList{"1 of " + pupil, "1 of " + other, "2 of " + pupil};
    QTest::newRow("a pupil's erasure of another's stroke counts nowhere")
        << "p+1 qx1p" << QStringList{"1 of " + pupil};
    QTest::newRow("the eraser's band passes over a stroke and off it again")
        << "p+1 q|1 Bp1" << QStringList{"1 of " + pupil, "1 of " + other};
    QTest::newRow("the eraser's band over a stroke is cancelled by a change of tool")
        << "p+1 q|1 Cp1" << QStringList{"1 of " + pupil, "1 of " + other};
}

// The class does one thing after another, each seen live; the board rebuilt from the room's
// record after a lost connection shows what the class saw, stroke for stroke and pixel for
// pixel. Steps: p and q are pupils, t a co-teacher; "+n" draws stroke n, "<n" its first segment
// and ">n" the rest, "|n" a stroke n of another colour across the row of stroke n, "xnw" erases
// w's stroke n, "-" leaves. "Bwn" is the teacher's eraser band dragged over w's stroke n and
// off it again, "Cwn" the same band cancelled by a change of tool while over the stroke.
void tst_ClassroomRebuild::rebuildShowsWhatTheClassSaw()
{
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    QVERIFY(openWindow());
    using Zontra::Test::Participant;
    std::map<QChar, std::unique_ptr<Participant>> people;
    people[QLatin1Char('p')] =
        std::make_unique<Participant>(kDemoLive.room, kDemoStudent.uid, 6, "小明");
    people[QLatin1Char('q')] =
        std::make_unique<Participant>(kDemoLive.room, kDemoStudent2.uid, 6, "小红");
    people[QLatin1Char('t')] =
        std::make_unique<Participant>(kDemoLive.room, kOtherTeacher, 9, "李老师");
    const auto uidOf = [&people](QChar who) { return people.at(who)->uid(); };
    m_room.settle();
    for (const QString &step : script.split(QLatin1Char(' '))) {
        if (step.at(0) == QLatin1Char('B') || step.at(0) == QLatin1Char('C')) {
            QVERIFY(waitUntilSettled());
            QVERIFY(dragEraserBandOverStroke(step.mid(2, 1).toUInt(), uidOf(step.at(1)),
                                             step.at(0) == QLatin1Char('C')));
            continue;
        }
        Participant &who = *people.at(step.at(0));
        const QChar act = step.at(1);
        const uint32_t unit = step.mid(2, 1).toUInt();
        const auto draw = [&who, unit](int from, int to, auto segment) {
            for (int i = from; i < to; ++i)
                QCOMPARE(who.sendGraph(true, segment(unit, i).toStdString()), 0);
        };
        if (act == QLatin1Char('+'))
            draw(0, 3, strokeSegment);
        else if (act == QLatin1Char('<'))
            draw(0, 1, strokeSegment);
        else if (act == QLatin1Char('>'))
            draw(1, 3, strokeSegment);
        else if (act == QLatin1Char('|'))
            draw(0, 3, crossingSegment);
        else if (act == QLatin1Char('x'))
            QCOMPARE(who.sendGraph(true, eraseEvent(unit, uidOf(step.at(3))).toStdString()), 0);
        else if (act == QLatin1Char('-'))
            who.leave();
        // One by one: each step reaches the board before the next is sent.
        m_room.settle();
        QVERIFY(m_room.waitFor([] { return !BoardViewManager::getInstance()->isSynchronizing(); }));
    }
    const QStringList live = shownStrokes(mainBoard(m_window));
    QStringList names;
    for (const QString &stroke : live)
        names << stroke.section(QLatin1Char(':'), 0, 0);
    QCOMPARE(names, expected);
    QVERIFY(waitUntilSettled());
    const QImage seenLive = drawnGrab(mainBoard(m_window));

    QVERIFY(loseConnection());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->rebuildMask(), 20000);
    QCOMPARE(shownStrokes(mainBoard(m_window)), live);
    QVERIFY(waitUntilSettled());
    const QImage rebuilt = drawnGrab(mainBoard(m_window));
    QCOMPARE(rebuilt.size(), seenLive.size());
    int differing = 0;
    for (int y = 0; y < rebuilt.height(); ++y) {
        for (int x = 0; x < rebuilt.width(); ++x)
            differing += rebuilt.pixel(x, y) != seenLive.pixel(x, y);
    }
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
}

bool tst_ClassroomRebuild::waitUntilSettled()
{
    return m_room.waitFor(
        [this] {
            BoardScene *scene = mainBoard(m_window)->getScene();
            const QList<QGraphicsItem *> items = scene->items();
            const bool marked = std::any_of(items.cbegin(), items.cend(), [](QGraphicsItem *item) {
                return dynamic_cast<BoardWritingIndicator *>(item) && item->isVisible();
            });
            return !marked && scene->getWritingLayer()->getWritingCount() == 0;
        },
        5000);
}

bool tst_ClassroomRebuild::dragEraserBandOverStroke(uint32_t unit, uint32_t writer, bool cancelled)
{
    BoardView *board = mainBoard(m_window);
    QWindow *handle = m_window->windowHandle();
    const auto at = [&](int32_t x, int32_t y) {
        const QPoint onBoard = board->mapFromScene(
            QPointF(TransformXFromStandardReal(x), TransformYFromStandardReal(y)));
        return board->viewport()->mapTo(m_window, onBoard);
    };
    // From above the stroke's first segment down over it, and back above it.
    const int32_t row = strokeRow(unit);
    BoardViewManager *manager = BoardViewManager::getInstance();
    const BoardAction before = manager->getAction();
    manager->setAction(BoardActionEraser);
    QTest::mousePress(handle, Qt::LeftButton, {}, at(2100, row - 400));
    QTest::mouseMove(handle, at(2300, row + 400));
    BoardAbstractWritingUnit *stroke =
        board->getScene()->getWritingLayer()->getUnit(quint64(unit) << 32 | writer);
    const bool marked = stroke && stroke->opacity() < 1;
    if (cancelled)
        manager->setAction(BoardActionPen);
    QTest::mouseMove(handle, at(2150, row - 300));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at(2150, row - 300));
    manager->setAction(before);
    return marked && stroke->opacity() == 1;
}

// While the record is read after a lost connection, a pupil floods a board no window has with
// more segments than may wait for it; a co-teacher's erasure that comes after the flood still
// takes the pupil's stroke away, as it did for those who stayed.
void tst_ClassroomRebuild::floodDuringTheRebuildCostsOnlyTheFlooder()
{
    const int flood = 80000;
    const short nowhere = 999;
    QVERIFY(openWindow());
    Zontra::Test::Participant pupil(kDemoLive.room, kDemoStudent.uid, 6, "小明");
    Zontra::Test::Participant flooder(kDemoLive.room, kDemoStudent2.uid, 6, "小红");
    Zontra::Test::Participant teacher(kDemoLive.room, kOtherTeacher, 9, "李老师");
    for (uint32_t unit : {1u, 2u}) {
        for (int i = 0; i < 3; ++i)
            QCOMPARE(pupil.sendGraph(true, strokeSegment(unit, i).toStdString()), 0);
    }
    m_room.settle();
    QTRY_COMPARE(shownStrokes(mainBoard(m_window)).size(), 2);

    // Sent once the client is back in the room and has its keys, before it reads the graph
    // record: everything reaches the classroom while the record is read.
    QObject hook;
    bool sent = false;
    connect(m_room.bridge(), &ZoneFrameWrapper::signal_on_kv_sync_notify, &hook, [&] {
        if (sent)
            return;
        sent = true;
        for (int i = 0; i < flood; ++i) {
            GraphWritingWriteEvent event = {};
            event.type = GraphEventWrite;
            event.version = kGraphWriteEventVersion;
            event.boardId = nowhere;
            event.unitId = uint32_t(1 + i / 10);
            event.x1 = 100 * (i % 10);
            event.x2 = event.x1 + 100;
            event.width = 2;
            flooder.sendGraph(
                false, std::string(reinterpret_cast<const char *>(&event), kGraphWriteEventSize));
        }
        teacher.sendGraph(true, eraseEvent(1, kDemoStudent.uid).toStdString());
        Zontra::Test::drain();
    });
    QVERIFY(loseConnection());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->rebuildMask(), 120000);
    QVERIFY(sent);
    QTRY_VERIFY_WITH_TIMEOUT(!BoardViewManager::getInstance()->isSynchronizing(), 60000);
    // The erasure may still wait in the line behind the flood, which is told a share a turn.
    m_room.settle();
    QStringList names;
    for (const QString &stroke : shownStrokes(mainBoard(m_window)))
        names << stroke.section(QLatin1Char(':'), 0, 0);
    QCOMPARE(names, QStringList{QStringLiteral("2 of %1").arg(kDemoStudent.uid)});
}

// Twenty-five pupils drew 45,000 segments each on boards whose windows have closed, each
// within what a member may have held; the record is drawn while a co-teacher goes on drawing on
// the main board: every one of the co-teacher's strokes shows.
void tst_ClassroomRebuild::othersHeldEventsNeverCrowdOutAWriter()
{
    const int pupils = 25;
    const int segments = 45000;
    for (int p = 0; p < pupils; ++p) {
        QByteArray segment = strokeSegment(1, 0);
        const qint16 closedBoard = qint16(200 + p);
        std::memcpy(segment.data() + 2, &closedBoard, sizeof(closedBoard));
        Zontra::Test::presetGraphRun(kDemoLive.room, 6000 + uint32_t(p), segment.toStdString(),
                                     uint64_t(segments));
    }
    Zontra::Test::Participant teacher(kDemoLive.room, kOtherTeacher, 9, "李老师");
    std::atomic<bool> drawing{true};
    std::atomic<uint32_t> drawn{0};
    std::thread writer([&] {
        for (uint32_t unit = 1; drawing; ++unit) {
            for (int i = 0; i < 3; ++i)
                teacher.sendGraph(true, strokeSegment(unit, i).toStdString());
            drawn = unit;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    QSignalSpy shown(BoardViewManager::getInstance(), &BoardViewManager::synchronized);
    const bool opened = openWindow();
    const bool synchronized = opened && m_room.waitFor([&] { return !shown.isEmpty(); }, 120000);
    drawing = false;
    writer.join();
    QVERIFY(opened);
    QVERIFY(synchronized);
    m_room.settle();
    QVERIFY(m_room.waitFor([] { return !BoardViewManager::getInstance()->isSynchronizing(); }));
    BoardWritingLayer *layer = mainBoard(m_window)->getScene()->getWritingLayer();
    QStringList missing;
    for (uint32_t unit = 1; unit <= drawn; ++unit) {
        if (!layer->getUnit(quint64(unit) << 32 | kOtherTeacher))
            missing << QString::number(unit);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 of %2 strokes missing: %3")
                                               .arg(missing.size())
                                               .arg(drawn)
                                               .arg(missing.mid(0, 20).join(QLatin1Char(' ')))));
}

// A record of 64 million one-byte events from one member, then a co-teacher's stroke: the
// client enters, shows the stroke, and holds at most a bounded share of the record meanwhile.
void tst_ClassroomRebuild::recordOfTensOfMillionsJoins()
{
    const uint64_t flood = 64000000;
    // The record's table and bytes at its bound, with room for the table's growth.
    const qint64 heapBound = 256 << 20;
    Zontra::Test::presetGraphRun(kDemoLive.room, kRecorder, std::string(1, char(GraphEventWrite)),
                                 flood);
    std::vector<std::pair<uint32_t, std::string>> stroke;
    for (int i = 0; i < 3; ++i)
        stroke.emplace_back(kOtherTeacher, strokeSegment(1, i).toStdString());
    Zontra::Test::presetGraphLog(kDemoLive.room, std::move(stroke));
    QElapsedTimer clock;
    clock.start();
    qint64 grown = 0;
    {
        HeapPeak peak;
        QVERIFY(openWindow(true));
        QTRY_COMPARE_WITH_TIMEOUT(shownStrokes(mainBoard(m_window)).size(), 1, 30000);
        grown = peak.grownBy();
    }
    qInfo("entered in %lld ms, the heap grew by %lld MB at most", clock.elapsed(), grown >> 20);
    QVERIFY(shownStrokes(mainBoard(m_window))
                .first()
                .startsWith(QStringLiteral("1 of %1:").arg(kOtherTeacher)));
    QVERIFY2(grown < heapBound, qPrintable(QStringLiteral("%1 MB").arg(grown >> 20)));
}

// Three hours of class in the room's record: a co-teacher wrote 864,000 segments (a pen's 240 a
// second for an hour) and thirty pupils 120,000 each; then the co-teacher draws twenty strokes
// live. Back from a lost connection, the board shows them as it did live.
void tst_ClassroomRebuild::longClassKeepsItsNewestStrokes()
{
    const int coTeacherStrokes = 864000 / kLongStrokeSegments;
    const int pupilStrokes = 120000 / kLongStrokeSegments;
    const int live = 20;
    Zontra::Test::Participant teacher(kDemoLive.room, kOtherTeacher, 9, "李老师");
    std::vector<std::pair<uint32_t, int>> writers{{kOtherTeacher, coTeacherStrokes}};
    for (uint32_t p = 0; p < 30; ++p)
        writers.emplace_back(6000 + p, pupilStrokes);
    QElapsedTimer clock;
    clock.start();
    const qint64 events = recordLongClassOf(kDemoLive.room, writers);
    qInfo("record of %lld events made in %lld ms; the room keeps it in %zu MB", events,
          clock.elapsed(), Zontra::Test::roomGraphLogCapacity(kDemoLive.room) >> 20);

    qint64 kept = 0;
    QObject probe;
    connect(m_room.bridge(), &ZoneFrameWrapper::signal_on_graph_sync_data, &probe,
            [&kept](const GraphSnapshot &snapshot) { kept = snapshot.memory(); });
    QVERIFY(openWindow(true));
    qInfo("entered; the client keeps the record in %lld MB", kept >> 20);
    for (int s = 0; s < live; ++s) {
        for (int i = 0; i < 3; ++i)
            QCOMPARE(teacher.sendGraph(
                         true, strokeSegment(uint32_t(coTeacherStrokes + 1 + s), i).toStdString()),
                     0);
    }
    const auto shownLive = [this, coTeacherStrokes, live] {
        BoardWritingLayer *layer = mainBoard(m_window)->getScene()->getWritingLayer();
        int shown = 0;
        for (int s = 0; s < live; ++s)
            shown +=
                layer->getUnit(quint64(coTeacherStrokes + 1 + s) << 32 | kOtherTeacher) != nullptr;
        return shown;
    };
    QTRY_COMPARE_WITH_TIMEOUT(shownLive(), live, 10000);

    QVERIFY(loseConnection());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->rebuildMask(), 120000);
    QVERIFY(
        m_room.waitFor([] { return !BoardViewManager::getInstance()->isSynchronizing(); }, 60000));
    QCOMPARE(shownLive(), live);
    BoardWritingLayer *layer = mainBoard(m_window)->getScene()->getWritingLayer();
    for (const auto &writer : writers) {
        for (int unit : {200, writer.second - 3, writer.second}) {
            const bool shown = layer->getUnit(quint64(unit) << 32 | writer.first) != nullptr;
            QVERIFY2(shown == standsInLongClass(unit, writer.second),
                     qPrintable(QStringLiteral("stroke %1 of %2").arg(unit).arg(writer.first)));
        }
    }
}

// A co-teacher erases a pupil's stroke, then sends more than the record keeps of one writer:
// the record keeps the erasure of the stroke it keeps, and the entering client shows what the
// class saw.
void tst_ClassroomRebuild::erasureOverTheRecordsBoundStays()
{
    Zontra::Test::Participant teacher(kDemoLive.room, kOtherTeacher, 9, "李老师");
    const uint32_t pupil = kDemoStudent.uid;
    std::vector<std::pair<uint32_t, std::string>> first;
    for (int i = 0; i < 3; ++i)
        first.emplace_back(pupil, strokeSegment(1, i).toStdString());
    first.emplace_back(kOtherTeacher, eraseEvent(1, pupil).toStdString());
    Zontra::Test::presetGraphLog(kDemoLive.room, std::move(first));
    // Events of a kind the boards do not read, whose bytes take as much room as any.
    std::string filler(GraphSnapshot::kMaxEventBytes, '\x63');
    Zontra::Test::presetGraphRun(kDemoLive.room, kOtherTeacher, filler,
                                 uint64_t(GraphSnapshot::kBounds.bytes / filler.size()) + 1000);
    std::vector<std::pair<uint32_t, std::string>> last;
    for (int i = 0; i < 3; ++i)
        last.emplace_back(pupil, strokeSegment(2, i).toStdString());
    Zontra::Test::presetGraphLog(kDemoLive.room, std::move(last));
    QSignalSpy shown(BoardViewManager::getInstance(), &BoardViewManager::synchronized);
    QVERIFY(openWindow(true));
    QVERIFY(m_room.waitFor([&] { return !shown.isEmpty(); }, 60000));
    QStringList names;
    for (const QString &stroke : shownStrokes(mainBoard(m_window)))
        names << stroke.section(QLatin1Char(':'), 0, 0);
    QCOMPARE(names, QStringList{QStringLiteral("2 of %1").arg(pupil)});
}

// More of the room's key records wait than the line holds for records that name no sender (the
// client was busy, here with writing them): what waits is dropped, the classroom takes the
// room's state again, and ends where the room stands.
void tst_ClassroomRebuild::overlongLineTakesTheRoomsState()
{
    QVERIFY(openWindow());
    Zontra::Test::Participant coTeacher(kDemoLive.room, kOtherTeacher, 9, "李老师");
    m_room.settle();
    auto *window = qobject_cast<BoardCWView *>(m_window->GetCanvasView()->GetCWWidget(1));
    QVERIFY(window);
    QTRY_VERIFY(window->GetPlainBoard()->getPageHeight() > 0);
    QSignalSpy rebuilt(m_window.data(), &ClassroomWindow::signal_prepareRebuild);
    // The records' log lines are not looked at.
    QLoggingCategory::setFilterRules(QStringLiteral("default.info=false"));
    const auto logAgain =
        qScopeGuard([] { QLoggingCategory::setFilterRules(QStringLiteral("default.info=true")); });
    m_room.bridge()->takeMostRoomEventsWaiting();
    const int records = RoomIntake::kLineOtherEvents + 1000;
    MainViewSyncCommand state;
    state.cw_id = 1;
    state.cw_zorder = window->GetZOrder();
    for (int i = 0; i < records; ++i) {
        state.pos = 1000 + i % 1000;
        QCOMPARE(coTeacher.kvSet(SyncKeySpace::CoursewareStateKey(1), wire(state)), 0);
    }
    Zontra::Test::drain();
    const int most = m_room.bridge()->takeMostRoomEventsWaiting();
    QVERIFY2(most <= RoomIntake::kLineOtherEvents + 1, qPrintable(QString::number(most)));
    QTRY_VERIFY_WITH_TIMEOUT(!rebuilt.isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->rebuildMask(), 30000);
    window = qobject_cast<BoardCWView *>(m_window->GetCanvasView()->GetCWWidget(1));
    QVERIFY(window);
    QTRY_COMPARE(window->GetPlainBoard()->getBoardPosition(),
                 TransformYFromStandard(1000 + (records - 1) % 1000));
}

void tst_ClassroomRebuild::ownPlaceEchoesNeverMoveTheBoardBack_data()
{
    QTest::addColumn<int>("coTeacherAfter");
    QTest::newRow("the teacher scrolls four times in a row") << -1;
    QTest::newRow("a co-teacher's place between the teacher's") << 2;
    QTest::newRow("a co-teacher's place after the teacher's") << 4;
}

// The teacher scrolls the main whiteboard four times before the room's echoes of its places
// come back; a co-teacher may write a place of its own in between. The board never goes back
// to a place the teacher has left, and ends where the room's record of it does.
void tst_ClassroomRebuild::ownPlaceEchoesNeverMoveTheBoardBack()
{
    QFETCH(int, coTeacherAfter);
    QVERIFY(openWindow());
    Zontra::Test::Participant coTeacher(kDemoLive.room, kOtherTeacher, 9, "李老师");
    m_room.settle();
    auto *window = qobject_cast<BoardCWView *>(m_window->GetCanvasView()->GetCWWidget(1));
    QVERIFY(window);
    PlainBoardView *board = window->GetPlainBoard();
    QTRY_VERIFY(board->getPageHeight() > 0);
    const int page = board->getPageHeight();
    const QList<int> places = {page / 3, page * 2 / 3, page, page + 1};
    const int theirs = page * 5 / 2;
    const quint32 key = SyncKeySpace::CoursewareStateKey(1);
    const auto writeTheirs = [&] {
        MainViewSyncCommand state;
        state.cw_id = 1;
        state.cw_zorder = window->GetZOrder();
        state.pos = TransformYToStandard(theirs);
        QCOMPARE(coTeacher.kvSet(key, wire(state)), 0);
    };
    for (int i = 0; i < places.size(); ++i) {
        board->setBoardPosition(places.at(i));
        QCOMPARE(board->getBoardPosition(), places.at(i));
        if (i + 1 == coTeacherAfter)
            writeTheirs();
    }
    QList<int> moves;
    QObject probe;
    connect(board, &PlainBoardView::boardPositionChanged, &probe,
            [&moves](int position) { moves << position; });
    if (coTeacherAfter == places.size())
        writeTheirs();
    m_room.settle();
    QTest::qWait(50);
    m_room.settle();

    const bool endsOnTheirs = coTeacherAfter == places.size();
    QCOMPARE(moves, endsOnTheirs ? QList<int>{TransformYFromStandard(TransformYToStandard(theirs))}
                                 : QList<int>());
    const std::shared_ptr<BaseCmd> stored =
        ConvertJsonToSyncCmd(QByteArray::fromStdString(m_room.store().at(key)));
    const auto *room = dynamic_cast<const MainViewSyncCommand *>(stored.get());
    QVERIFY(room);
    QCOMPARE(room->pos, TransformYToStandard(endsOnTheirs ? theirs : places.last()));
    // Where the teacher left it, or at the co-teacher's place brought to this screen.
    QCOMPARE(board->getBoardPosition(),
             endsOnTheirs ? TransformYFromStandard(room->pos) : places.last());
}

void tst_ClassroomRebuild::reenteredBoardShowsEveryStroke_data()
{
    QTest::addColumn<bool>("shownFirst");
    QTest::newRow("the window shows once the room is entered") << false;
    QTest::newRow("the window shows before the room is entered") << true;
}

// The teacher and a co-teacher draw on the main whiteboard, the teacher closes the class and
// enters again: the board shows every stroke at once, as it was before leaving, without a page
// turn or a new stroke.
void tst_ClassroomRebuild::reenteredBoardShowsEveryStroke()
{
    QFETCH(bool, shownFirst);
    QVERIFY(openWindow());
    BoardView *board = mainBoard(m_window);
    Zontra::Test::Participant coTeacher(kDemoLive.room, kOtherTeacher, 9, "李老师");
    const int theirs = 120;
    for (int stroke = 0; stroke < theirs; ++stroke) {
        const int32_t x = 1000 + (stroke % 12) * 1500;
        const int32_t y = 6000 + (stroke / 12) * 800;
        for (int i = 0; i < 3; ++i)
            QCOMPARE(coTeacher.sendGraph(true, writeEvent(uint32_t(stroke + 1), x + i * 400, y,
                                                          x + (i + 1) * 400, y + 300 * (i % 2), 0)
                                                   .toStdString()),
                     0);
    }
    BoardViewManager::getInstance()->setAction(BoardActionPen);
    QWindow *handle = m_window->windowHandle();
    const QPoint origin = board->viewport()->mapTo(m_window, QPoint(0, 0));
    for (int stroke = 0; stroke < 3; ++stroke) {
        const int y = 40 + stroke * 40;
        QTest::mousePress(handle, Qt::LeftButton, {}, origin + QPoint(60, y));
        for (int x = 80; x <= 400; x += 20)
            QTest::mouseMove(handle, origin + QPoint(x, y + (x / 20 % 2) * 15));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, origin + QPoint(400, y));
    }
    m_room.settle();
    BoardWritingLayer *layer = board->getScene()->getWritingLayer();
    QTRY_COMPARE(layer->getUnitCount(), theirs + 3);
    QTRY_COMPARE_WITH_TIMEOUT(layer->getWritingCount(), 0, 5000);
    const QImage before = drawnGrab(board);

    closeWindow(m_window);
    if (shownFirst) {
        m_window = openLiveWindow();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QVERIFY(m_room.enter(9));
        QTRY_VERIFY(mainBoard(m_window));
    } else {
        QVERIFY(openWindow());
    }
    board = mainBoard(m_window);
    QTRY_COMPARE_WITH_TIMEOUT(board->getScene()->getWritingLayer()->getUnitCount(), theirs + 3,
                              10000);
    QTRY_VERIFY_WITH_TIMEOUT(!BoardViewManager::getInstance()->isSynchronizing(), 10000);
    // Long enough for the strokes to join the ink and their shelves to settle.
    QTest::qWait(2 * BoardWritingLayer::kSettleMs);
    const QImage after = drawnGrab(board);
    const QString name = shownFirst ? QStringLiteral("shown-first") : QStringLiteral("entered");
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(before.save(QStringLiteral(LS_GRAB_DIR "/classroom-before-leaving.png")));
    QVERIFY(after.save(QStringLiteral(LS_GRAB_DIR "/classroom-reentered-") + name +
                       QStringLiteral(".png")));
    QCOMPARE(after.size(), before.size());
    // The teacher's own strokes come back from the room's record rounded to its units: their
    // edges may shade a little differently, never a stroke missing or moved.
    int largest = 0;
    int differing = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            const QRgb a = before.pixel(x, y);
            const QRgb b = after.pixel(x, y);
            const int d = qMax(qAbs(qRed(a) - qRed(b)),
                               qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
            largest = qMax(largest, d);
            differing += d > 32;
        }
    }
    QVERIFY2(largest <= 32, qPrintable(QStringLiteral("%1 pixels differ, by up to %2")
                                           .arg(differing)
                                           .arg(largest)));
}

// A class whose main board holds a clip, a damaged clip, a song and a clip whose pipeline never
// answers, each played: the teacher leaves and enters again ten times (five in the instrumented
// build). Leaving never waits on a media pipeline: the window goes at once and the interface
// answers throughout, and at each entry the song plays, though the pipelines of earlier entries
// did not stop.
void tst_ClassroomRebuild::leavingAClassWithClipsNeverWaits()
{
    const QDir cache(GlobalConfig::GetInstance()->GetMediaCacheDir());
    QVERIFY(cache.mkpath(QStringLiteral(".")));
    const QString clip = cache.filePath(QStringLiteral("clip.mp4"));
    const QString song = cache.filePath(QStringLiteral("song.mp3"));
    const QString broken = cache.filePath(QStringLiteral("broken.mp4"));
    QFile::remove(clip);
    QFile::remove(song);
    QVERIFY(QFile::copy(QStringLiteral(LS_TEST_CLIP), clip));
    QVERIFY(QFile::copy(QStringLiteral(LS_TEST_SONG), song));
    QFile noise(broken);
    QVERIFY(noise.open(QIODevice::WriteOnly));
    noise.write(QByteArray(64 * 1024, '\x5a'));
    noise.close();
    // A clip whose pipeline never answers: a pipe whose writer gives the clip's start and then
    // nothing, never closing it.
    const QString stuck = cache.filePath(QStringLiteral("stuck.mp4"));
    QFile::remove(stuck);
    QCOMPARE(::mkfifo(QFile::encodeName(stuck).constData(), 0600), 0);
    const int writer = ::open(QFile::encodeName(stuck).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(writer >= 0);
    QFile clipFile(clip);
    QVERIFY(clipFile.open(QIODevice::ReadOnly));
    const QByteArray start = clipFile.read(8192);
    QCOMPARE(::write(writer, start.constData(), size_t(start.size())), ssize_t(start.size()));

    Zontra::Test::Participant coTeacher(kDemoLive.room, kOtherTeacher, 9, "李老师");
    const auto place = [&](auto record, qint16 id, const QString &url, int x) {
        record.cw_id = 1; // the main board
        record.object_id = id;
        record.creator_id = qint32(kOtherTeacher);
        record.z = 7;
        record.page = 0;
        record.pos_x = x;
        record.pos_y = 2000;
        record.time = 3000;
        record.name = QFileInfo(url).fileName();
        record.url = url;
        return coTeacher.kvSet(SyncKeySpace::BoardObjectKey(id), wire(record));
    };

    // Each entry waits for the pipeline left by the one before to be found out, which takes two
    // seconds: fewer entries in the instrumented build keep the test within half a minute there.
    const int rounds = kInstrumentedSlowdown > 1 ? 5 : 10;
    for (int round = 0; round < rounds; ++round) {
        QVERIFY(openWindow());
        BoardView *board = mainBoard(m_window);
        if (round == 0) {
            // Placed once the class holds its board; later entries find them in its record.
            QCOMPARE(place(BoardVideoSyncEvent(), 200, stuck, 500), 0);
            QCOMPARE(place(BoardVideoSyncEvent(), 201, clip, 4500), 0);
            QCOMPARE(place(BoardVideoSyncEvent(), 202, broken, 8500), 0);
            QCOMPARE(place(BoardAudioSyncEvent(), 203, song, 12500), 0);
        }
        QList<BoardMediaObject *> media;
        for (quint16 id : {200, 201, 202, 203}) {
            QTRY_VERIFY2_WITH_TIMEOUT(
                board->getEventHandler()->getObject(id),
                qPrintable(QStringLiteral("round %1: object %2 of %3")
                               .arg(round)
                               .arg(id)
                               .arg(board->getEventHandler()->getObjectCount())),
                10000);
            media << qobject_cast<BoardMediaObject *>(board->getEventHandler()->getObject(id));
            QVERIFY(media.last());
        }
        // Pressed at different moments of the others' openings from round to round.
        for (BoardMediaObject *medium : qAsConst(media)) {
            emit medium->getWidget()->playButtonClicked();
            QTest::qWait(50 * (round % 4));
        }
        // The song, pressed last, plays: no pipeline of an earlier entry holds it up.
        BoardMultimediaLayer *layer = board->getScene()->getMultimediaLayer();
        QTRY_VERIFY2_WITH_TIMEOUT(layer->getCurrentEngine() &&
                                      layer->getCurrentEngine()->getPlayer()->position() >= 300,
                                  qPrintable(QStringLiteral("round %1").arg(round)), 10000);

        StallMeter meter;
        QElapsedTimer leaving;
        leaving.start();
        closeWindow(m_window);
        const qint64 left = leaving.elapsed();
        const qint64 stall = meter.longestStallMs();
        QVERIFY2(left < 1000 * kInstrumentedSlowdown,
                 qPrintable(QStringLiteral("round %1: leaving took %2 ms").arg(round).arg(left)));
        QVERIFY2(
            stall <= stallBudgetMs(500),
            qPrintable(
                QStringLiteral("round %1: the interface stalled %2 ms").arg(round).arg(stall)));
        // Until the pipeline that does not answer was found out: media opened before that go to
        // the thread it holds.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Media\\] A player did not stop")));
        QTest::qWait(2500);
    }
}

int main(int argc, char **argv)
{
    CustomQApplication app(argc, argv);
    tst_ClassroomRebuild test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_classroomrebuild.moc"
