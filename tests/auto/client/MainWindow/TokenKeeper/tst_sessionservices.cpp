#include "MainWindow/TokenKeeper/AppStatusListener.h"
#include "MainWindow/TokenKeeper/NetStatusListener.h"

#include "Http/Global/GlobalNetworkManager.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A wall clock the test sets.
class SteppedClockListener : public LS::AppStatusListenerMac
{
public:
    SteppedClockListener() : LS::AppStatusListenerMac(nullptr) {}
    quint32 now = 0;

    void tick(quint32 time)
    {
        now = time;
        QMetaObject::invokeMethod(this, "onTimeout");
    }

protected:
    quint32 currentTime() const override { return now; }
};

void ReportNetwork(LS::GlobalNetworkManager::HttpState state)
{
    emit LS::GlobalNetworkManager::GetInstance()->netWorkStateChanged(state);
}

} // namespace

class tst_SessionServices : public QObject
{
    Q_OBJECT

private slots:
    void wakeFromClockJump_data();
    void wakeFromClockJump();
    void listenerRunsOnceWhenNetworkReturns();
    void listenerForwardsFatalErrors();
};

void tst_SessionServices::wakeFromClockJump_data()
{
    QTest::addColumn<quint32>("first");
    QTest::addColumn<quint32>("second");
    QTest::addColumn<int>("resumes");
    const quint32 base = 1700000000;
    QTest::newRow("normal tick") << base << base + 2 << 0;
    QTest::newRow("forward 180 s") << base << base + 180 << 0;
    QTest::newRow("forward 181 s") << base << base + 181 << 1;
    QTest::newRow("back 1 s") << base << base - 1 << 1;
    QTest::newRow("same second") << base << base << 0;
}

void tst_SessionServices::wakeFromClockJump()
{
    QFETCH(quint32, first);
    QFETCH(quint32, second);
    QFETCH(int, resumes);

    SteppedClockListener listener;
    QSignalSpy spy(&listener, &LS::AppStatusListener::systemResume);
    listener.tick(first); // the first tick only records the time
    QCOMPARE(spy.count(), 0);
    listener.tick(second);
    QCOMPARE(spy.count(), resumes);
}

void tst_SessionServices::listenerRunsOnceWhenNetworkReturns()
{
    int runs = 0;
    LS::NetStatusListener listener([&runs] { ++runs; }, nullptr);

    ReportNetwork(LS::GlobalNetworkManager::NetworkUp);
    QCOMPARE(runs, 0); // not armed

    listener.listen();
    listener.listen();
    ReportNetwork(LS::GlobalNetworkManager::NetworkDown);
    QCOMPARE(runs, 0);
    ReportNetwork(LS::GlobalNetworkManager::NetworkUp);
    QCOMPARE(runs, 1);
    ReportNetwork(LS::GlobalNetworkManager::NetworkUp);
    QCOMPARE(runs, 1);

    // An action that arms the listener again is disarmed after it ran.
    LS::NetStatusListener *self = nullptr;
    int rearmRuns = 0;
    LS::NetStatusListener rearming(
        [&] {
            ++rearmRuns;
            self->listen();
        },
        nullptr);
    self = &rearming;
    rearming.listen();
    ReportNetwork(LS::GlobalNetworkManager::NetworkUp);
    ReportNetwork(LS::GlobalNetworkManager::NetworkUp);
    QCOMPARE(rearmRuns, 1);

    // No action is fine.
    LS::NetStatusListener empty({}, nullptr);
    empty.listen();
    ReportNetwork(LS::GlobalNetworkManager::NetworkUp);
}

void tst_SessionServices::listenerForwardsFatalErrors()
{
    LS::NetStatusListener listener({}, nullptr);
    QSignalSpy spy(&listener, &LS::NetStatusListener::httpFatalErrorOccurred);
    emit LS::GlobalNetworkManager::GetInstance()->httpFatalErrorOccurred();
    QCOMPARE(spy.count(), 1);
}

QTEST_GUILESS_MAIN(tst_SessionServices)

#include "tst_sessionservices.moc"
