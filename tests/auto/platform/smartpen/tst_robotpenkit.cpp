/*
 * Tests the pen manager by injecting pens, points and states through RobotPenTest and comparing
 * what a recording delegate heard as one joined string. Reports come on a thread of the kit, so a
 * test calls flush() to let queued reports out before it reads them with take(). The manager is
 * one shared object, so init() resets it, installs the recorder and throws away whatever that
 * caused. Two tests put their own delegate in place, to check that replacing it waits for a
 * running report and that a report may call back into the manager.
 */
#include "RobotPenDelegate.h"
#include "RobotPenDevice.h"
#include "RobotPenManager.h"
#include "RobotPenPoint.h"
#include "RobotPenTestControl.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Writes down each report and the thread it came on.
class Recorder : public RobotPenDelegate
{
public:
    void getBufferDevice(const std::shared_ptr<RobotPenDevice> &device) override
    {
        add("found " + device->getName());
        // add() has taken and released m_mutex by now. Holding the lock around both steps would
        // lock a std::mutex twice on one thread.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices.push_back(device);
    }
    void getDeviceState(int state) override { add("state " + std::to_string(state)); }
    // Coordinates are cut to whole numbers, not rounded: an x of 101.7 is written as 101.
    void getOptimizesPointInfo(RobotPenPoint *p) override
    {
        add("point " + std::to_string(p->touchState()) + " " + std::to_string(int(p->optimizeX())) +
            " " + std::to_string(int(p->optimizeY())));
    }
    void getDeviceEvent(int type) override { add("event " + std::to_string(type)); }
    void SyncState(int state) override { add("sync " + std::to_string(state)); }

    // Swaps the list out under the lock, so a report that comes during the call lands either in
    // this result or in the next one, never in both.
    Strings take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Strings out;
        out.swap(m_reports);
        return out;
    }
    // take() does not empty this set: it gathers threads over the recorder's whole life, across
    // tests.
    std::set<std::thread::id> threads()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }
    // The list also grows across tests and keeps the pens alive. Tests therefore use back() for
    // the pen found last.
    std::vector<std::shared_ptr<RobotPenDevice>> devices()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_devices;
    }

private:
    void add(const std::string &report)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reports.push_back(report);
        m_threads.insert(std::this_thread::get_id());
    }

    std::mutex m_mutex;
    Strings m_reports;
    std::set<std::thread::id> m_threads;
    std::vector<std::shared_ptr<RobotPenDevice>> m_devices;
};

// No reports give an empty string, which is how a test states that nothing was heard.
QString joined(const Strings &lines)
{
    QStringList out;
    for (const auto &line : lines)
        out << QString::fromStdString(line);
    return out.join(QLatin1String(" | "));
}

} // namespace

class TestRobotPenKit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scanReportsPensInOrderOnTheKitThread();
    void connectOutcomes_data();
    void connectOutcomes();
    void disconnectAndLoss();
    void pointsNeedAConnectedPen();
    void callLogKeepsValues();
    void replacingTheDelegateWaitsForARunningReport();
    void delegateMayCallTheManagerFromAReport();

private:
    RobotPenManager *manager() const { return RobotPenManager::sharePenManager(); }
    // Lives as long as the test object, so it is still there when cleanup() takes it away from the
    // manager.
    Recorder m_recorder;
};

// The order matters: reset first, then the delegate, then flush() so that reports still queued
// arrive before take() discards them. clearCalls() comes last, so the call log starts empty for
// the test.
void TestRobotPenKit::init()
{
    RobotPenTest::reset();
    manager()->setPenDelegate(&m_recorder);
    RobotPenTest::flush();
    m_recorder.take();
    RobotPenTest::clearCalls();
}

void TestRobotPenKit::cleanup()
{
    manager()->setPenDelegate(nullptr);
}

void TestRobotPenKit::scanReportsPensInOrderOnTheKitThread()
{
    RobotPenTest::injectPen("P1");
    RobotPenTest::injectPen("P2");
    RobotPenTest::flush();
    QCOMPARE(joined(m_recorder.take()), QString()); // nobody scans yet

    // Starting the scan reports the pens injected earlier, P1 and P2. P3 and the second P1 are
    // then reported as they are injected.
    manager()->scanDeviceWithALL(false);
    RobotPenTest::injectPen("P3");
    RobotPenTest::injectPen("P1"); // seen again while scanning
    RobotPenTest::flush();
    QCOMPARE(joined(m_recorder.take()),
             QStringLiteral("found P1 | found P2 | found P3 | found P1"));
    // devices() keeps the pens of earlier tests too, so front() is this test's P1 only as long as
    // no test before this one has found a pen.
    const auto devices = m_recorder.devices();
    QCOMPARE(devices.front(), devices.back()); // one object per pen
    QVERIFY(RobotPenTest::isScanning());

    manager()->stopScanDevice();
    RobotPenTest::injectPen("P4");
    RobotPenTest::flush();
    QCOMPARE(joined(m_recorder.take()), QString());
    QVERIFY(!RobotPenTest::isScanning());

    // One thread id in total, and not the test's own: the recorder would show a second id if a
    // report came straight from the calling thread.
    const auto threads = m_recorder.threads();
    QCOMPARE(threads.size(), size_t(1));
    QVERIFY(*threads.begin() != std::this_thread::get_id());
}

// "reports" is the joined text expected after one connect attempt. "connected" is the name of the
// pen connected afterwards, empty for none.
void TestRobotPenKit::connectOutcomes_data()
{
    QTest::addColumn<bool>("fail");
    QTest::addColumn<bool>("inReach");
    QTest::addColumn<QString>("reports");
    QTest::addColumn<QString>("connected");
    QTest::newRow("succeeds") << false << true << "state 2 | state 7"
                              << "P1";
    QTest::newRow("fails") << true << true << "state 3"
                           << "";
    QTest::newRow("pen gone") << false << false << "state 3"
                              << "";
}

void TestRobotPenKit::connectOutcomes()
{
    QFETCH(bool, fail);
    QFETCH(bool, inReach);
    QFETCH(QString, reports);
    QFETCH(QString, connected);

    RobotPenTest::injectPen("P1");
    manager()->scanDeviceWithALL(false);
    RobotPenTest::flush();
    // The pen object is fetched before removePen(), so the "pen gone" row connects to a pen that
    // was found and has since left.
    const auto pen = m_recorder.devices().back();
    m_recorder.take();
    if (!inReach)
        RobotPenTest::removePen("P1");
    if (fail)
        RobotPenTest::setNextConnectOutcome(RobotPenTest::ConnectOutcome::Fail);

    manager()->connectDevice(pen);
    RobotPenTest::flush();
    QCOMPARE(joined(m_recorder.take()), reports);
    QCOMPARE(QString::fromStdString(RobotPenTest::connectedPen()), connected);
    QCOMPARE(manager()->getConnectDevice() != nullptr, !connected.isEmpty());

    // A chosen failure is used up by one attempt.
    if (inReach) {
        // In the "succeeds" row P1 is already connected here, and connecting again still reports
        // both states. The "pen gone" row is left out, as its pen cannot be reached.
        manager()->connectDevice(pen);
        RobotPenTest::flush();
        QCOMPARE(joined(m_recorder.take()), QStringLiteral("state 2 | state 7"));
    }
}

// Ends a connection in three ways: by request, by a dropped link and by removing the pen. Each
// round must report 2, 7 and then 4, whichever way it ended.
void TestRobotPenKit::disconnectAndLoss()
{
    RobotPenTest::injectPen("P1");
    manager()->scanDeviceWithALL(false);
    RobotPenTest::flush();
    const auto pen = m_recorder.devices().back();

    manager()->disconnectDevice(); // nothing connected: no report
    QVERIFY(!RobotPenTest::dropConnection());
    manager()->connectDevice(pen);
    manager()->disconnectDevice();
    manager()->connectDevice(pen);
    // There is no flush() between connecting and dropping: the connection already counts when
    // connectDevice() returns, only its reports are still on their way.
    QVERIFY(RobotPenTest::dropConnection());
    manager()->connectDevice(pen);
    RobotPenTest::removePen("P1");
    RobotPenTest::flush();
    QCOMPARE(
        joined(m_recorder.take()),
        QStringLiteral("found P1 | state 2 | state 7 | state 4 | state 2 | state 7 | state 4 | "
                       "state 2 | state 7 | state 4"));
    QVERIFY(!manager()->getConnectDevice());
}

void TestRobotPenKit::pointsNeedAConnectedPen()
{
    // With no pen connected the point is refused and leaves no report, so the expected text starts
    // with "found P1".
    QVERIFY(!RobotPenTest::sendPoint(RobotPenPoint::Down, 1, 2));
    RobotPenTest::injectPen("P1");
    manager()->scanDeviceWithALL(false);
    RobotPenTest::flush();
    manager()->connectDevice(m_recorder.devices().back());
    QVERIFY(RobotPenTest::sendPoint(RobotPenPoint::Down, 100, 200));
    QVERIFY(RobotPenTest::sendPoint(RobotPenPoint::Writing, 101.7, 202));
    // States, events and sync values sent by the control arrive with their numbers unchanged, in
    // the order sent.
    RobotPenTest::sendDeviceState(8);
    RobotPenTest::sendDeviceEvent(5);
    RobotPenTest::sendSyncState(3);
    RobotPenTest::flush();
    QCOMPARE(joined(m_recorder.take()),
             QStringLiteral("found P1 | state 2 | state 7 | point 1 100 200 | point 2 101 202 | "
                            "state 8 | event 5 | sync 3"));
}

// The log holds one entry for each call in call order, with booleans as 0 or 1 and a null device
// as "nil".
void TestRobotPenKit::callLogKeepsValues()
{
    manager()->setMACSDKModel(false);
    manager()->setOrigina(false, true, false);
    manager()->getDeviceSizeWithDeviceType(2);
    manager()->setSceneSizeWithWidth(19200, 10800, true);
    manager()->setStrokeWidth(1.2);
    manager()->setSendOriginalPointWhenIsOptimize(false);
    manager()->connectDevice(nullptr);
    QVERIFY(!manager()->getIsNeedUpdate());
    QCOMPARE(joined(RobotPenTest::calls()),
             QStringLiteral("setMACSDKModel:0 | setOrigina:0 optimize:1 transform:0 | "
                            "getDeviceSizeWithDeviceType:2 | "
                            "setSceneSizeWithWidth:19200 andHeight:10800 andIsHorizontal:1 | "
                            "setStrokeWidth:1.2 | setSendOriginalPointWhenIsOptimize:0 | "
                            "connectDevice:nil | getIsNeedUpdate"));
    // Connecting to null is not only logged: it answers with the same state 3 as a failed attempt.
    RobotPenTest::flush();
    QCOMPARE(joined(m_recorder.take()), QStringLiteral("state 3"));
}

// The listener of a closing window must not be called once it has been replaced.
void TestRobotPenKit::replacingTheDelegateWaitsForARunningReport()
{
    struct Slow : RobotPenDelegate
    {
        std::atomic<bool> started{false};
        std::atomic<bool> finished{false};
        void getDeviceState(int) override
        {
            // Set before the sleep, so the test can replace the delegate while this report is
            // still running.
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            finished = true;
        }
    } slow;
    manager()->setPenDelegate(&slow);
    RobotPenTest::sendDeviceState(1);
    RobotPenTest::sendDeviceState(1); // still queued when the delegate goes
    QTRY_VERIFY(slow.started);
    // Must return only after the running report has ended, because slow lives on this stack.
    // finished is already true then, without any wait in the test.
    manager()->setPenDelegate(nullptr);
    QVERIFY(slow.finished);
    // Cleared so that the second queued report would show: if it were still delivered, it would
    // set the flag again during flush().
    slow.finished = false;
    RobotPenTest::flush();
    QVERIFY(!slow.finished);
}

void TestRobotPenKit::delegateMayCallTheManagerFromAReport()
{
    // Calls the manager from inside a report. A manager that held a lock of its own while
    // reporting could block here for good.
    struct Reentrant : RobotPenDelegate
    {
        RobotPenDelegate *next = nullptr;
        void getDeviceState(int state) override
        {
            auto *m = RobotPenManager::sharePenManager();
            m->stopScanDevice();
            m->getConnectDevice();
            // Replacing the delegate from its own report must not wait for that report to end, or
            // it would wait for itself.
            if (state == 4)
                m->setPenDelegate(next);
        }
    } reentrant;
    reentrant.next = &m_recorder;
    manager()->setPenDelegate(&reentrant);
    manager()->scanDeviceWithALL(false);
    RobotPenTest::sendDeviceState(2);
    RobotPenTest::sendDeviceState(4);
    RobotPenTest::sendDeviceState(9);
    RobotPenTest::flush();
    QVERIFY(!RobotPenTest::isScanning());
    // States 2 and 4 go to reentrant, which records nothing. The swap happens during 4, so 9 is
    // the first state the recorder hears.
    QCOMPARE(joined(m_recorder.take()), QStringLiteral("state 9"));
}

// The tests need an event loop but no windows. The .moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestRobotPenKit)
#include "tst_robotpenkit.moc"
