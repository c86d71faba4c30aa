/*
 * Runs two threads over one mutex-guarded counter on the test's stack, polling an atomic count
 * until both are done, then checks the sleep call against the clock.
 */
#include "su_platform.h"

#include <QTest>

#include <atomic>

namespace {

struct Shared
{
    su_mutex_t mutex = nullptr;
    long counter = 0;
    // Atomic because the test polls it without taking the mutex, which guards only counter.
    std::atomic<int> finished{0};
};

long addMany(void *argument)
{
    Shared *shared = static_cast<Shared *>(argument);
    for (int i = 0; i < 100000; ++i) {
        su_mutex_lock(shared->mutex);
        ++shared->counter;
        su_mutex_unlock(shared->mutex);
    }
    // Comes after the last unlock, so a count of 2 means neither thread will touch counter or the
    // mutex again.
    ++shared->finished;
    return 0;
}

} // namespace

class tst_ZontraPlatform : public QObject
{
    Q_OBJECT

private slots:
    void threadsShareAMutex();
    void clockAndSleep();
};

void tst_ZontraPlatform::threadsShareAMutex()
{
    QCOMPARE(su_platform_init(), 0);
    Shared shared;
    shared.mutex = su_create_mutex();
    QVERIFY(shared.mutex);
    QVERIFY(su_create_thread(nullptr, &addMany, &shared));
    QVERIFY(su_create_thread(nullptr, &addMany, &shared));
    QTRY_COMPARE_WITH_TIMEOUT(shared.finished.load(), 2, 10000);
    // 2 threads x 100000 increments; a lost update would leave less.
    QCOMPARE(shared.counter, 200000L);
    QVERIFY(!su_create_thread(nullptr, nullptr, nullptr));
    su_destroy_mutex(shared.mutex);
    su_platform_uninit();
    su_platform_uninit(); // unbalanced calls are harmless
}

void tst_ZontraPlatform::clockAndSleep()
{
    const int64_t before = su_get_sys_time();
    su_sleep(0, 30000);
    const int64_t slept = su_get_sys_time() - before;
    // Holds only if the clock counts in the same unit as the second argument of su_sleep.
    QVERIFY2(slept >= 30000, qPrintable(QString::number(slept)));
    QVERIFY2(slept < 2000000, qPrintable(QString::number(slept)));
}

QTEST_GUILESS_MAIN(tst_ZontraPlatform)
#include "tst_zontraplatform.moc"
