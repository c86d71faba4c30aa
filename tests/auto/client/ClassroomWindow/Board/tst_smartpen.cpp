/*
 * Drives the pen bridge RobotPenMac against a kit controlled through RobotPenTest, and the pen
 * picker BlePenView on its own. RobotPenTest injects pens, states and points, the bridge turns
 * them into listener notices off the GUI thread, and a test flushes the kit before it compares the
 * notices and the recorded kit calls. CanvasStandIn carries the points one step further, as posted
 * events, to a real board. The bridge tests share one engine, so init() brings it back to a known
 * state first, and leftover notices and calls are thrown away before the part under test.
 */
#include "ClassroomWindow/Board/BlePenItem.h"
#include "ClassroomWindow/Board/BlePenView.h"
#include "ClassroomWindow/Board/BoardPenIndicator.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/IRobotPenEngineListener.h"
#include "ClassroomWindow/Board/PenData.h"
#include "ClassroomWindow/Board/PenEvent.h"
#include "ClassroomWindow/Board/PlainBoardView.h"
#include "ClassroomWindow/Board/RobotPenMac.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "Common/MovieLabel.h"
#include "PlainTextSupport.h"
#include "SkinTestSupport.h"

#include "RobotPenTestControl.h"

#include <QApplication>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace LS;

namespace {

// Writes down each notice of the engine, and whether one came on the GUI thread.
class Recorder : public IRobotPenEngineListener
{
public:
    void OnRobotPenFound(const std::string &name) override { add("found " + name); }
    void OnRobotPenConnected(const std::string &name) override { add("connected " + name); }
    void OnRobotPenConnectFailed() override { add(QStringLiteral("failed")); }
    void OnRobotPenDisConnected() override { add(QStringLiteral("disconnected")); }
    void OnRobotPenUpdateProgress(int) override { add(QStringLiteral("progress")); }
    void OnRobotPenDown(int x, int y) override { add(QStringLiteral("down %1 %2").arg(x).arg(y)); }
    void OnRobotPenUp(int x, int y) override { add(QStringLiteral("up %1 %2").arg(x).arg(y)); }
    void OnRobotPenData(const PenData &d) override
    {
        add(QStringLiteral("data %1 %2 %3 %4 %5")
                .arg(d.flags)
                .arg(d.x1)
                .arg(d.y1)
                .arg(d.x2)
                .arg(d.y2));
    }
    void OnRobotPenChanged(DeviceStatus) override { add(QStringLiteral("changed")); }

    QString take()
    {
        // Notices are added on another thread while the test reads them on the GUI thread, hence
        // the lock. Taking also empties the list, so a comparison sees only what came since the
        // last take.
        std::lock_guard<std::mutex> lock(m_mutex);
        const QString all = m_notices.join(QLatin1String(" | "));
        m_notices.clear();
        return all;
    }
    bool sawGuiThread() const { return m_onGuiThread; }

private:
    void add(const std::string &notice) { add(QString::fromStdString(notice)); }
    void add(const QString &notice)
    {
        if (QThread::currentThread() == qApp->thread())
            m_onGuiThread = true;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_notices << notice;
    }

    std::mutex m_mutex;
    QStringList m_notices;
    std::atomic<bool> m_onGuiThread{false};
};

// Hands the engine's samples to a board the way the classroom canvas does: posted as pen
// events, which brings them to the GUI thread, then mapped to the board's pixels.
class CanvasStandIn : public QObject, public IRobotPenEngineListener
{
public:
    // The board is not owned and has to outlive this object, as posted events reach it later.
    explicit CanvasStandIn(BoardView *board) : m_board(board) {}

    void OnRobotPenFound(const std::string &) override {}
    void OnRobotPenConnected(const std::string &) override {}
    void OnRobotPenConnectFailed() override {}
    void OnRobotPenDisConnected() override {}
    void OnRobotPenUpdateProgress(int) override {}
    void OnRobotPenChanged(DeviceStatus) override {}
    void OnRobotPenDown(int, int) override
    {
        // The x and y of down and up are dropped here; the board gets the pen's place from the
        // data events. Posting hands the event over to Qt, which deletes it after delivery.
        QCoreApplication::postEvent(this, new PenEvent(PenEvent::Down, QPointF(), QPointF()));
    }
    void OnRobotPenUp(int, int) override
    {
        QCoreApplication::postEvent(this, new PenEvent(PenEvent::Up, QPointF(), QPointF()));
    }
    void OnRobotPenData(const PenData &d) override
    {
        const auto action = (d.flags & 1) ? PenEvent::Writing : PenEvent::Hovering;
        QCoreApplication::postEvent(this, new PenEvent(action, QPointF(d.x1, d.y1),
                                                       QPointF(d.x2, d.y2), d.pressure, d.width));
    }

    // As they reached the board, and since the last point update; GUI thread only.
    QList<int> actions;
    QElapsedTimer lastSample;

protected:
    void customEvent(QEvent *event) override
    {
        if (event->type() != PenEvent::PenQtEvent)
            return;
        QVERIFY(QThread::currentThread() == qApp->thread());
        const auto *pen = static_cast<PenEvent *>(event);
        actions << pen->getAction();
        if (pen->isUsing())
            lastSample.start();
        // Events for which isUsing() is false are passed on as they are; the others are first
        // scaled from the standard space to the size given to SetLocalViewSize.
        if (!pen->isUsing()) {
            m_board->handlePenEvent(pen);
            return;
        }
        const PenEvent local =
            pen->transformed(TransformXFromStandardReal, TransformYFromStandardReal);
        m_board->handlePenEvent(&local);
    }

private:
    BoardView *m_board;
};

// Coarse timers may fire up to 5 % early.
qint64 coarse(int ms)
{
    return ms * 95 / 100;
}

QString joined(const std::vector<std::string> &lines)
{
    QStringList out;
    for (const auto &line : lines)
        out << QString::fromStdString(line);
    return out.join(QLatin1String(" | "));
}

void saveGrab(QWidget *widget, const QString &name)
{
    // Saving does not create folders, so this comes first. A failed QVERIFY below leaves only this
    // helper: the calling test is marked as failed but runs on.
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(widget->grab().save(QStringLiteral(LS_GRAB_DIR "/") + name));
}

void release(QWidget *widget, Qt::MouseButton button)
{
    QTest::mousePress(widget, button, Qt::NoModifier, QPoint(20, 10));
    QTest::mouseRelease(widget, button, Qt::NoModifier, QPoint(20, 10));
}

bool playing(QWidget *row)
{
    // Searches the whole tree below row, so for a view it could also find the label of a row;
    // pickerSearchState passes a view without rows, where that cannot happen. isVisible() is true
    // only while the window is shown too.
    auto *label = row->findChild<MovieLabel *>();
    return label && label->isVisible() && label->movie()->state() == QMovie::Running;
}

bool connectedMarkShown(QWidget *row)
{
    auto *mark = row->findChild<QLabel *>(QStringLiteral("BlePenItemConnectedLabel"));
    return mark && mark->isVisible();
}

} // namespace

class tst_SmartPen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void setUpCallsInOrder();
    void foundPens();
    void connectByIndex_data();
    void connectByIndex();
    void deviceStates_data();
    void deviceStates();
    void pointStream_data();
    void pointStream();
    void replacedListenerHearsNoMore();
    void samplesReachABoard();

    void pickerRows();
    void pickerSizes_data();
    void pickerSizes();
    void pickerSearchState();
    void pickerClicks();
    void grabPicker();
    void penNamesArePlainText_data();
    void penNamesArePlainText();

private:
    void searchWith(const QStringList &pens);

    RobotPenMac m_engine;
    Recorder m_recorder;
    QString m_setUpCalls;
};

void tst_SmartPen::initTestCase()
{
    Test::applySkin();
    // The bridge sets the kit up on its first use.
    m_engine.StopSearch();
    // The set-up happens once in a run, and init() clears the recorded calls before the first
    // test, so the list has to be kept here for setUpCallsInOrder.
    m_setUpCalls = joined(RobotPenTest::calls());
}

// Drops the connection while cleanup() has left no listener attached, so that notice is not
// recorded; then attaches the recorder and throws away the notices and calls that StopSearch
// leaves. The flushes let queued reports arrive before they are thrown away; without them one
// could turn up in the middle of the next test.
void tst_SmartPen::init()
{
    // Leave the bridge without a connected pen and the kit without queued reports.
    RobotPenTest::dropConnection();
    RobotPenTest::flush();
    RobotPenTest::reset();
    m_engine.SetEventCb(&m_recorder);
    m_engine.StopSearch();
    RobotPenTest::flush();
    m_recorder.take();
    RobotPenTest::clearCalls();
}

void tst_SmartPen::cleanup()
{
    m_engine.SetEventCb(nullptr);
}

// Leaves the engine searching, with the pens listed in the order given, so a pen's place in that
// list is its index for ConnectDev. The found notices and the calls of the search are thrown away,
// and the test sees only what it causes itself.
void tst_SmartPen::searchWith(const QStringList &pens)
{
    for (const QString &pen : pens)
        RobotPenTest::injectPen(pen.toStdString());
    m_engine.SearchDev();
    RobotPenTest::flush();
    m_recorder.take();
    RobotPenTest::clearCalls();
}

void tst_SmartPen::setUpCallsInOrder()
{
    // The scene is set to 19200 by 10800, the standard space in which pointStream expects its
    // positions. The last call comes from the StopSearch in initTestCase and not from the set-up.
    QCOMPARE(m_setUpCalls,
             QStringLiteral("setMACSDKModel:0 | setPenDelegate:delegate | "
                            "setOrigina:0 optimize:1 transform:0 | getDeviceSizeWithDeviceType:2 | "
                            "setSceneSizeWithWidth:19200 andHeight:10800 andIsHorizontal:1 | "
                            "setStrokeWidth:1.2 | setSendOriginalPointWhenIsOptimize:0 | "
                            "stopScanDevice"));
}

void tst_SmartPen::foundPens()
{
    RobotPenTest::injectPen("Pen A");
    m_engine.SearchDev();
    RobotPenTest::injectPen("Pen A"); // seen again: listed once
    RobotPenTest::injectPen("笔 B");
    RobotPenTest::flush();
    QCOMPARE(m_recorder.take(), QStringLiteral("found Pen A | found 笔 B"));
    QVERIFY(!m_recorder.sawGuiThread());

    // GetDevList appends: what the vector held before stays in front, which is why it is cleared
    // before it is used again below.
    std::vector<std::string> names{"kept"};
    m_engine.GetDevList(names);
    QCOMPARE(joined(names), QStringLiteral("kept | Pen A | 笔 B"));

    // A pen that went out of reach and came back keeps its place and connects as the
    // device it is now.
    RobotPenTest::removePen("笔 B");
    RobotPenTest::injectPen("笔 B");
    RobotPenTest::flush();
    QCOMPARE(m_recorder.take(), QString());
    QVERIFY(m_engine.ConnectDev(1));
    RobotPenTest::flush();
    QCOMPARE(m_recorder.take(), QStringLiteral("connected 笔 B"));
    m_engine.Disconnect();
    RobotPenTest::flush();
    m_recorder.take();

    // A new search starts a new list.
    RobotPenTest::removePen("Pen A");
    // Pen A is out of reach now, so only the pen still there is found again; if the old list were
    // kept, Pen A would remain in it.
    m_engine.SearchDev();
    RobotPenTest::flush();
    names.clear();
    m_engine.GetDevList(names);
    QCOMPARE(joined(names), QStringLiteral("笔 B"));
}

void tst_SmartPen::connectByIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("calls");
    QTest::newRow("first") << 0 << true << "connectDevice:P1";
    QTest::newRow("second") << 1 << true << "connectDevice:P2";
    // Refused before the kit hears of it: ConnectDev returns false and no call is recorded. With
    // two pens, 0 and 1 are valid, so -1 and 2 are the nearest wrong indexes.
    QTest::newRow("negative") << -1 << false << "";
    QTest::newRow("past the end") << 2 << false << "";
}

void tst_SmartPen::connectByIndex()
{
    QFETCH(int, index);
    QFETCH(bool, started);
    QFETCH(QString, calls);
    searchWith({"P1", "P2"});
    RobotPenTest::setNextConnectOutcome(RobotPenTest::ConnectOutcome::Fail);
    QCOMPARE(m_engine.ConnectDev(index), started);
    // Only the first call is compared: after a failed connection the bridge starts a scan again,
    // and that call may or may not be recorded by now. For a refused index the list is empty and
    // so is its first part.
    QCOMPARE(joined(RobotPenTest::calls()).section(QLatin1String(" | "), 0, 0), calls);
}

void tst_SmartPen::deviceStates_data()
{
    // The scripts connect, fail, drop and search all call ConnectDev for P1 and go on from there;
    // a number is sent as a bare device state without connecting.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("notices");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<bool>("scanning");
    // Every row ends with the engine's Disconnect, which reaches the kit only while the
    // bridge knows of a connected pen.
    QTest::newRow("2 and 7: connected")
        << "connect"
        << "connected P1 | disconnected"
        << "connectDevice:P1 | stopScanDevice | getConnectDevice | disconnectDevice" << false;
    // The restarted scan reports P1 again; it is listed already.
    QTest::newRow("3: failed, searches again") << "fail"
                                               << "failed"
                                               << "connectDevice:P1 | scanDeviceWithALL:0" << true;
    QTest::newRow("4: dropped") << "drop"
                                << "connected P1 | disconnected"
                                << "connectDevice:P1 | stopScanDevice | getConnectDevice" << false;
    // SearchDev lets go of the pen before it scans, and it starts a new list, so P1 is reported as
    // found again. The closing Disconnect adds no call because the pen is gone by then.
    QTest::newRow("search while connected")
        << "search"
        << "connected P1 | disconnected | found P1"
        << "connectDevice:P1 | stopScanDevice | getConnectDevice | disconnectDevice | "
           "scanDeviceWithALL:0"
        << true;
    // State 8 makes the bridge ask the kit about an update, but the listener hears nothing. The
    // scan started by searchWith is still on.
    QTest::newRow("8: update query") << "8"
                                     << ""
                                     << "getIsNeedUpdate" << true;
    QTest::newRow("other states") << "5"
                                  << ""
                                  << "" << true;
}

void tst_SmartPen::deviceStates()
{
    QFETCH(QString, script);
    QFETCH(QString, notices);
    QFETCH(QString, calls);
    QFETCH(bool, scanning);
    searchWith({"P1"});

    if (script == QLatin1String("fail"))
        RobotPenTest::setNextConnectOutcome(RobotPenTest::ConnectOutcome::Fail);
    bool number = false;
    const int state = script.toInt(&number);
    if (number) {
        RobotPenTest::sendDeviceState(state);
    } else {
        QVERIFY(m_engine.ConnectDev(0));
        // The connection has to be reported to the bridge before it can be dropped or ended by a
        // new search.
        RobotPenTest::flush();
    }
    if (script == QLatin1String("drop"))
        QVERIFY(RobotPenTest::dropConnection());
    if (script == QLatin1String("search"))
        m_engine.SearchDev();
    RobotPenTest::flush();
    QCOMPARE(RobotPenTest::isScanning(), scanning);

    m_engine.Disconnect();
    RobotPenTest::flush();
    QCOMPARE(m_recorder.take(), notices);
    QCOMPARE(joined(RobotPenTest::calls()), calls);
}

void tst_SmartPen::pointStream_data()
{
    // Points as the kit sends them, "touch state:x,y"; the pad is mirrored into the
    // standard space (19200 - x, 10800 - y).
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("notices");
    // 18199 is 19200 - 1001 and 9999 is 10800 - 801. Data notices are segments, so the first
    // position only gives the start and the second one makes the notice.
    QTest::newRow("first point after down only remembered")
        << "1:1001,801 2:1001,801 2:1000,800"
        << "down 18199 9999 | data 1 18199 9999 18200 10000";
    // The move to (999.5, 799.5) is half a unit each way and gives nothing. The next point is a
    // full unit from the first in x, 18201 against 18200, and is reported as a segment from there.
    QTest::newRow("half-unit moves dropped, one unit in x kept")
        << "0:1000,800 0:999.5,799.5 0:999,800"
        << "data 0 18200 10000 18201 10000";
    // After the up at 19110 the next point, 19120, is only remembered; the new segment starts
    // there and does not join the two strokes.
    QTest::newRow("up forgets the position")
        << "2:100,100 2:90,100 3:90,100 2:80,100 2:70,100"
        << "data 1 19100 10700 19110 10700 | up 19110 10700 | data 1 19120 10700 19130 10700";
    // Mirrored, 0.6 and 0.4 become 19199.4 and 10799.6, and the last point becomes 0.5 and 0.5.
    // Rounding would give 10800 for the first y, truncating gives 10799.
    QTest::newRow("down and up truncate") << "1:0.6,0.4 3:19199.5,10799.5"
                                          << "down 19199 10799 | up 0 0";
    // The point at (50, 50) is not even remembered: the segment still starts at (100, 100), which
    // is 19100 10700 when mirrored.
    QTest::newRow("unknown touch state ignored") << "0:100,100 7:50,50 0:100,101"
                                                 << "data 0 19100 10700 19100 10699";
}

void tst_SmartPen::pointStream()
{
    QFETCH(QString, points);
    QFETCH(QString, notices);
    searchWith({"P1"});
    QVERIFY(m_engine.ConnectDev(0));
    RobotPenTest::flush();
    m_recorder.take();

    for (const QString &point : points.split(QLatin1Char(' '))) {
        const int touch = point.section(QLatin1Char(':'), 0, 0).toInt();
        const QString xy = point.section(QLatin1Char(':'), 1);
        QVERIFY(RobotPenTest::sendPoint(touch, xy.section(QLatin1Char(','), 0, 0).toDouble(),
                                        xy.section(QLatin1Char(','), 1).toDouble()));
    }
    RobotPenTest::flush();
    QCOMPARE(m_recorder.take(), notices);
}

// A classroom window that closes replaces the listener: from then on nothing may reach
// it, even while the kit streams points.
void tst_SmartPen::replacedListenerHearsNoMore()
{
    struct Slow : Recorder
    {
        std::atomic<bool> gone{false};
        std::atomic<int> late{0};
        std::atomic<int> heard{0};
        void OnRobotPenData(const PenData &) override
        {
            // The pause keeps a callback running for a while, and gone is read after it. If
            // SetEventCb returned while a callback was still inside, that callback would find gone
            // set and count as late.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (gone)
                ++late;
            ++heard;
        }
    } slow;
    searchWith({"P1"});
    QVERIFY(m_engine.ConnectDev(0));
    m_engine.SetEventCb(&slow);
    // At 2 ms or more each, the points need at least about 2 s, so the listener is replaced well
    // before the last one. Each point is one unit further in x, enough not to be dropped.
    const int points = 1000;
    for (int i = 0; i < points; ++i)
        RobotPenTest::sendPoint(2, 100 + i, 100);
    QTRY_VERIFY(slow.heard > 10);
    m_engine.SetEventCb(nullptr);
    slow.gone = true;
    RobotPenTest::flush();
    QCOMPARE(slow.late.load(), 0);
    // 1000 points make at most 999 notices, as the first is only remembered; fewer than that shows
    // that the stream was cut off.
    QVERIFY(slow.heard < points - 1);
}

void tst_SmartPen::samplesReachABoard()
{
    PlainBoardView board(nullptr);
    board.resize(960, 540);
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    // This size is shared by the whole program and sets the scale of the pen transforms: 19200 by
    // 10800 onto 960 by 540 is a factor of 20. It is set back to 0 at the end.
    SetLocalViewSize(960, 540);
    BoardPenIndicator *indicator = board.getScene()->getPenIndicator();
    QSignalSpy strokes(board.getScene(), &BoardScene::writingWrited);
    CanvasStandIn canvas(&board);
    searchWith({"P1"});
    QVERIFY(m_engine.ConnectDev(0));
    m_engine.SetEventCb(&canvas);

    // Kit (9600, 5400) is the middle of the board: (480, 270) in pixels.
    RobotPenTest::sendPoint(0, 9600, 5400);
    // Only this second point makes an event, hence one action. Mirrored it is (10200, 5800), and
    // divided by 20 that is (510, 290).
    RobotPenTest::sendPoint(0, 9000, 5000);
    RobotPenTest::flush();
    QTRY_COMPARE(canvas.actions.size(), 1);
    QVERIFY(indicator->isVisible());
    QCOMPARE(indicator->pos(), QPointF(510, 290));

    RobotPenTest::sendPoint(1, 9000, 5000);
    RobotPenTest::sendPoint(2, 9000, 5000);
    RobotPenTest::sendPoint(2, 8000, 4000);
    RobotPenTest::sendPoint(2, 7000, 4000);
    RobotPenTest::sendPoint(3, 7000, 4000);
    RobotPenTest::flush();
    QTRY_COMPARE(canvas.actions.size(), 5);
    QCOMPARE(canvas.actions, QList<int>({PenEvent::Hovering, PenEvent::Down, PenEvent::Writing,
                                         PenEvent::Writing, PenEvent::Up}));
    // The last point, (7000, 4000), becomes (12200, 6800) when mirrored and then (610, 340) on the
    // board.
    QCOMPARE(indicator->pos(), QPointF(610, 340));
    QVERIFY(strokes.count() >= 2);

    // The indicator is still shown after a second at rest and then hides by itself. The time since
    // the last point shows that it did not vanish before its delay, less 5 % for the timer.
    QTest::qWait(1000);
    QVERIFY(indicator->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!indicator->isVisible(), 6000);
    QVERIFY(canvas.lastSample.elapsed() >= coarse(BoardPenIndicator::kHideDelayMs));
    // The canvas is a local object, so the engine has to let go of it before it is destroyed.
    m_engine.SetEventCb(nullptr);
    SetLocalViewSize(0, 0);
}

void tst_SmartPen::pickerRows()
{
    BlePenView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.AddItem({QStringLiteral("P0"), BlePenNotConnected});
    view.AddItem({QStringLiteral("P1"), BlePenConnecting});
    view.AddItem({QStringLiteral("P2"), BlePenConnected});
    QCoreApplication::processEvents(); // rows added to a visible list show on the next turn
    QCOMPARE(view.count(), 3);
    // Each pair says whether the movie plays and whether the connected mark shows: connecting has
    // only the movie, connected only the mark, and not connected has neither.
    const bool expected[3][2] = {{false, false}, {true, false}, {false, true}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(view.item(i)->objectName(), QStringLiteral("BlePenItem"));
        QCOMPARE(view.item(i)->size(), QSize(127, 26));
        QCOMPARE(playing(view.item(i)), expected[i][0]);
        QCOMPARE(connectedMarkShown(view.item(i)), expected[i][1]);
    }

    view.UpdateItem(1, {QStringLiteral("新名字"), BlePenConnected});
    QVERIFY(!playing(view.item(1)));
    QVERIFY(connectedMarkShown(view.item(1)));
    QCOMPARE(view.item(1)->findChild<QLabel *>(QStringLiteral("BlePenItemNameLabel"))->text(),
             QStringLiteral("新名字"));
    view.item(1)->SetPenState(BlePenState(7)); // unknown: unchanged
    QVERIFY(connectedMarkShown(view.item(1)));
    view.UpdateItem(3, {QStringLiteral("x"), BlePenConnecting});
    view.UpdateItem(-1, {QStringLiteral("x"), BlePenConnecting});
    view.RemoveItem(3);
    QCOMPARE(view.count(), 3);

    // The pointer lights a row up.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(view.item(0), &enter);
    QVERIFY(view.item(0)->styleSheet().contains(QLatin1String("rgba(255,255,255,0.1)")));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view.item(0), &leave);
    QVERIFY(view.item(0)->styleSheet().contains(QLatin1String("rgba(0,0,0,0)")));

    view.SetData({{QStringLiteral("Q"), BlePenConnecting}});
    QCoreApplication::processEvents();
    QCOMPARE(view.count(), 1);
    QVERIFY(playing(view.item(0)));
    view.Clear();
    QCOMPARE(view.count(), 0);
}

void tst_SmartPen::pickerSizes_data()
{
    // The height is 26 for each row plus 44, but at least 91: one row would need 70 and gets 91,
    // two need 96 and three 122.
    QTest::addColumn<int>("rows");
    QTest::addColumn<QSize>("size");
    QTest::newRow("none") << 0 << QSize(127, 91);
    QTest::newRow("one row: 70 is too low") << 1 << QSize(127, 91);
    QTest::newRow("two rows: 96") << 2 << QSize(127, 96);
    QTest::newRow("three rows") << 3 << QSize(127, 122);
}

void tst_SmartPen::pickerSizes()
{
    QFETCH(int, rows);
    QFETCH(QSize, size);
    BlePenView view;
    for (int i = 0; i < rows; ++i)
        view.AddItem({QStringLiteral("P%1").arg(i), BlePenNotConnected});
    QCOMPARE(view.size(), size);

    // Clearing keeps the size; removing a row resizes.
    view.AddItem({QStringLiteral("extra"), BlePenNotConnected});
    // The view is back at its starting number of rows, so the size has to return as well: a fourth
    // row needs 148, and without it 122 is enough again. With no rows left the height stays at the
    // minimum of 91.
    view.RemoveItem(0);
    QCOMPARE(view.size(), size.expandedTo(QSize(127, 26 * qMax(rows, 1) + 44)));
    const QSize before = view.size();
    view.Clear();
    QCOMPARE(view.size(), before);
}

void tst_SmartPen::pickerSearchState()
{
    BlePenView view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *button = view.findChild<QPushButton *>(QStringLiteral("BlePenViewSearchBtn"));
    QVERIFY(button);
    QCOMPARE(button->size(), QSize(70, 30));
    QCOMPARE(button->text(), QStringLiteral("重新搜索"));
    QVERIFY(!playing(&view));

    view.SetSearchState(true);
    QCOMPARE(button->text(), QStringLiteral("蓝牙搜索中"));
    QVERIFY(!button->isEnabled());
    QVERIFY(playing(&view));

    view.SetSearchState(false);
    QCOMPARE(button->text(), QStringLiteral("重新搜索"));
    QVERIFY(button->isEnabled());
    QVERIFY(!playing(&view));
}

void tst_SmartPen::pickerClicks()
{
    BlePenView view;
    view.SetData({{QStringLiteral("P0"), BlePenNotConnected},
                  {QStringLiteral("P1"), BlePenNotConnected},
                  {QStringLiteral("P2"), BlePenNotConnected}});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy rows(&view, &BlePenView::signal_itemClick);
    QSignalSpy searches(&view, &BlePenView::signal_searchClick);

    BlePenItem *third = view.item(2);
    release(third, Qt::LeftButton);
    release(third, Qt::RightButton);
    view.RemoveItem(0); // the row's index follows its place
    release(third, Qt::LeftButton);
    QCOMPARE(rows.count(), 2);
    QCOMPARE(rows.at(0).at(0).toInt(), 2);
    QCOMPARE(rows.at(1).at(0).toInt(), 1);

    auto *button = view.findChild<QPushButton *>(QStringLiteral("BlePenViewSearchBtn"));
    QTest::mouseClick(button, Qt::LeftButton);
    view.SetSearchState(true);
    QTest::mouseClick(button, Qt::LeftButton); // disabled while searching
    QCOMPARE(searches.count(), 1);
}

void tst_SmartPen::grabPicker()
{
    const QString kLongName = QStringLiteral("讲台的笔 蓝牙版 第二代");
    BlePenView view;
    view.SetData({{QStringLiteral("罗博智能笔 A1"), BlePenNotConnected},
                  {QStringLiteral("Pen T7-2042"), BlePenConnecting},
                  {kLongName, BlePenConnected}});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.size(), QSize(127, 122));
    saveGrab(&view, QStringLiteral("ble-pen-view.png"));

    const QImage image = view.grab().toImage();
    // A dark panel under the rows; the connected mark is green.
    QVERIFY(image.pixelColor(60, 60).alpha() > 150);
    QVERIFY(image.pixelColor(60, 60).lightness() < 60);
    BlePenItem *row = view.item(2);
    auto *mark = row->findChild<QLabel *>(QStringLiteral("BlePenItemConnectedLabel"));
    // The mark's geometry is relative to its row, so the row's position is added to find its pixel
    // in the picture of the view.
    const QColor green = image.pixelColor(mark->geometry().center() + row->pos());
    QVERIFY2(green.green() > green.red() + 60, qPrintable(green.name()));
    // A long name is shortened before the mark, and shown whole as a tip.
    auto *name = row->findChild<QLabel *>(QStringLiteral("BlePenItemNameLabel"));
    QVERIFY(name->text().endsWith(QChar(0x2026)));
    QVERIFY(name->x() + name->fontMetrics().horizontalAdvance(name->text()) < mark->x());
    QCOMPARE(name->toolTip(), kLongName);

    BlePenView searching;
    searching.AddItem({QStringLiteral("罗博智能笔 A1"), BlePenNotConnected});
    searching.SetSearchState(true);
    searching.show();
    QVERIFY(QTest::qWaitForWindowExposed(&searching));
    saveGrab(&searching, QStringLiteral("ble-pen-view-searching.png"));
}

void tst_SmartPen::penNamesArePlainText_data()
{
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("text");
    // This name fits, so it is not shortened and has no tip; the one with a picture is too long
    // and gets one.
    QTest::newRow("markup") << false << QStringLiteral("<b>P1</b>");
    QTest::newRow("markup with a picture, shortened")
        << true << QStringLiteral("讲台的笔 蓝牙版 第二代");
}

// A nearby pen advertises whatever name its owner gave it: the row and its tip show it as it is,
// and nothing it names is loaded.
void tst_SmartPen::penNamesArePlainText()
{
    QFETCH(bool, picture);
    QFETCH(QString, text);
    const LS::Test::PictureProbe probe;
    QVERIFY(probe.isValid());
    const QString name = (picture ? probe.markup() : QString()) + text;
    BlePenView view;
    view.SetData({{name, BlePenNotConnected}});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *label = view.item(0)->findChild<QLabel *>(QStringLiteral("BlePenItemNameLabel"));
    VERIFY_LITERAL(label, name);
    QCOMPARE(label->toolTip().isEmpty(), !picture);
    if (picture) {
        QCOMPARE(LS::Test::toolTipShown(label->toolTip()), name);
        saveGrab(&view, QStringLiteral("ble-pen-view-markup-name.png"));
    }
    // Checked last, after the label and, with a picture, the tip have been gone through; a picture
    // loaded on the way would have been noticed by then.
    QVERIFY(!probe.opened());
}

QObject *createSmartPenTest()
{
    // The class is declared only in this source file; the caller gets a new object without a
    // parent and owns it.
    return new tst_SmartPen;
}

#include "tst_smartpen.moc"
