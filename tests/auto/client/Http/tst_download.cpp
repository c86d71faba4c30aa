// Downloads through the HTTP engine into local files: the temporary file and the
// put-in-place step, the registry shared by owners, the helper's signals, stops and
// the inactivity watchdog.

#include "Http/Download/DownloadHelper.h"
#include "Http/Download/Manager/DownloadTask.h"
#include "Http/Download/Manager/GlobalDownloadManager.h"
#include "Http/Download/Manager/ProcessTemporary.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "UserConfig.h"

#include "LocalService.h"
#include "LocalServiceThread.h"
#include "RefusedPort.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <list>

#include <sched.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

using LS::DownloadHelper;
using LS::DownloadTask;
using LS::GlobalDownloadManager;
using LS::Test::LocalService;
using LS::Test::RecordedRequest;
using LS::Test::ScriptedReply;

namespace {

// Upper limit for one wait, not a delay: the waits return as soon as their condition holds.
constexpr int kWaitMs = 10000;

// Counting numbers instead of one repeated byte, so a lost, doubled or moved chunk changes the
// content. The loop may overshoot and left() trims: size 5 builds "0,1,2," and returns "0,1,2".
QByteArray body(int size)
{
    QByteArray data;
    data.reserve(size);
    for (int i = 0; data.size() < size; ++i)
        data += QByteArray::number(i) + ',';
    return data.left(size);
}

// Sends 2048 bytes every 20 ms, so the size sets how long a transfer lasts: 300000 bytes are 147
// chunks, about 3 seconds, and 2000000 bytes are 977 chunks, nearly 20 seconds.
ScriptedReply slowReply(int size)
{
    ScriptedReply reply = ScriptedReply::text(body(size));
    reply.chunkSize = 2048;
    reply.chunkDelayMs = 20;
    return reply;
}

// A missing file gives the marker, so comparing with the expected content also proves that the
// file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// QVERIFY needs a void function and returns only from this one, so a test whose file could not be
// opened is marked as failed but goes on.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// The temporary files a download left beside its target.
QStringList temporariesOf(const QString &path)
{
    // Matches the target's name, a dot, anything, then "tmp". Folders and hidden entries are
    // listed too, since a leftover may be either; an empty list therefore means that nothing at
    // all was left behind.
    const QFileInfo target(path);
    return target.dir().entryList({target.fileName() + QStringLiteral(".*tmp")},
                                  QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Sets a file's or folder's time stamps that many seconds back.
bool setAge(const QString &path, qint64 seconds)
{
    // Both the access and the modification time are set, in whole seconds.
    const timeval when{time_t(QDateTime::currentSecsSinceEpoch() - seconds), 0};
    const timeval both[2] = {when, when};
    return ::utimes(QFile::encodeName(path).constData(), both) == 0;
}

// Puts every thread of this process on one CPU (or back on the saved set), so that
// a thread woken by another tends to run before its waker goes on.
void pinProcess(cpu_set_t *set)
{
    // Linux lists one folder per thread here, named by its id. Threads started after the listing
    // inherit the CPU set of the thread that creates them, so the ones that matter should be
    // running already.
    const QStringList tids =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &tid : tids)
        sched_setaffinity(tid.toInt(), sizeof(*set), set);
}

// A port that refuses connections until the end of the run.
quint16 refusedPort()
{
    // The static list keeps each port held after the call returns, so nobody else can start
    // listening on it. A list builds its elements in place and never moves them, so RefusedPort
    // needs neither copy nor move.
    static std::list<LS::Test::RefusedPort> held;
    held.emplace_back();
    return held.back().port();
}

} // namespace

// Lets a ScriptedReply be a column of the data table in failureKeepsOldFile_data.
Q_DECLARE_METATYPE(LS::Test::ScriptedReply)

class tst_Download : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void downloadPutsFileInPlace();
    void serverAnsweringAtOnce();
    void failureKeepsOldFile_data();
    void failureKeepsOldFile();
    void unwritableTargetFails();
    void twoHelpersShareOneTransfer();
    void sameHelperTwiceGetsEverySignalTwice();
    void cancelStopsSharedTask();
    void destroyedHelperStopsItsTasks();
    void coverExistingOff();
    void registryByTask();
    void downloadToTempDir_data();
    void downloadToTempDir();
    void inactivityWatchdog();
    void twoProcessesDownloadOnePath();
    void leftoversByOwner_data();
    void leftoversByOwner();
    void otherPidNamespaceKeepsItsFile();

private:
    // The base address ends in a slash, so paths are given without a leading one, whereas the
    // routes are added with it: url("f.bin") reaches the route "/f.bin".
    QString url(const QString &path) const { return m_service.baseUrl() + path; }
    QString target(const QString &name) const { return m_dir.filePath(name); }
    int requestsFor(const QString &path) const;

    // Answers on the test's own thread, so nothing is served while a test blocks without running
    // the event loop. Waits therefore use QSignalSpy::wait or the QTRY macros.
    LocalService m_service;
    // One folder for all slots; each slot uses target names of its own, so an earlier test cannot
    // leave a file in the way.
    QTemporaryDir m_dir;
};

void tst_Download::initTestCase()
{
    QVERIFY(m_service.start());
    LS::GlobalNetworkManager::GetInstance()->startThread();
}

// A transfer the service still holds (the stalled one of the watchdog) ends with the service,
// and the engine hands back its reply before the test ends.
void tst_Download::cleanupTestCase()
{
    m_service.stop();
    LS::GlobalNetworkManager::GetInstance()->exitThread();
    // No event loop runs here any more, so what the engine queued for this thread has to be
    // delivered by hand. Deferred deletions are not part of a plain sendPostedEvents() at this
    // level and are asked for by type, after the other events, which may have requested some of
    // them.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_Download::init()
{
    // Runs before each test and each data row. Clearing the requests makes the counts belong to
    // one test, and dropping the user means that a test needing a login has to create one.
    m_service.clearRoutes();
    m_service.clearRequests();
    LS::UserConfig::Destroy();
}

int tst_Download::requestsFor(const QString &path) const
{
    // Counts by path alone, whatever the method, so a second transfer of the same file cannot go
    // unnoticed.
    int count = 0;
    const QList<RecordedRequest> requests = m_service.requests();
    for (const RecordedRequest &request : requests)
        count += request.path == path ? 1 : 0;
    return count;
}

void tst_Download::downloadPutsFileInPlace()
{
    // Large enough to arrive in 147 chunks, so progress is reported while the target still holds
    // its old content.
    const QByteArray data = body(300000);
    ScriptedReply reply = slowReply(data.size());
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/files/a b.bin"), reply);
    // Somebody is logged in with a token, so the missing user headers checked below are left out
    // on purpose and not for want of a user.
    LS::UserConfig::Create(QStringLiteral("13800000000"))->SetToken(QStringLiteral("secret"));
    const QString path = target(QStringLiteral("a.bin"));
    writeFile(path, "old");

    DownloadHelper helper;
    QSignalSpy succeed(&helper, &DownloadHelper::signal_downloadFileSucceed);
    QSignalSpy progress(&helper, &DownloadHelper::signal_downloadFileProgress);
    // Set once any progress signal finds a temporary file next to the untouched old target; later
    // signals cannot clear it. This proves that the data is not written into the target directly.
    bool tmpSeenWithOldTarget = false;
    connect(&helper, &DownloadHelper::signal_downloadFileProgress, this, [&] {
        tmpSeenWithOldTarget |= !temporariesOf(path).isEmpty() && readFile(path) == "old";
    });
    helper.DownloadFile(url(QStringLiteral("files/a b.bin")), path);

    // wait() returns at the first signal, so the count is checked separately.
    QVERIFY(succeed.wait(kWaitMs));
    QCOMPARE(succeed.size(), 1);
    QCOMPARE(succeed.at(0).at(0).toString(), path);
    QCOMPARE(readFile(path), data);
    QCOMPARE(temporariesOf(path), QStringList());
    QVERIFY(tmpSeenWithOldTarget);
    QVERIFY(!progress.isEmpty());
    // In the last report, received and total both have to equal the full size; a final report that
    // stops short would fail.
    QCOMPARE(progress.last().at(1).toLongLong(), qlonglong(data.size()));
    QCOMPARE(progress.last().at(2).toLongLong(), qlonglong(data.size()));

    // The URL travels encoded; a download carries "Connection: close" and no user headers.
    const RecordedRequest request = m_service.requests().constLast();
    // The address was given with a plain space, and the request line must carry it as %20.
    QCOMPARE(request.rawTarget, QByteArray("/files/a%20b.bin"));
    QList<QByteArray> names;
    for (const auto &header : request.headers)
        names.append(header.first.toLower());
    // Names were lower-cased above because the case of header names has no meaning in HTTP.
    // Exactly two headers of this name are expected.
    QCOMPARE(names.count("connection"), 2);
    QVERIFY(!names.contains("ls-uid"));
    QVERIFY(!names.contains("ls-token"));
    QVERIFY(!GlobalDownloadManager::getInstance()->isRepeatTask(path));
}

void tst_Download::serverAnsweringAtOnce()
{
    // The caller's thread runs only when nothing else can (idle priority, every thread
    // on one CPU), so the server on its own thread answers, and the engine receives the
    // body, before run() has returned. No chunk may be lost then, and no short file
    // reported as success.
    LS::Test::LocalServiceThread server;
    // This server has a thread of its own, unlike m_service, so it can answer while this thread is
    // busy or waiting.
    QVERIFY(server.startAndWait());
    const QByteArray data = body(3000);
    server.service()->addRoute(QStringLiteral("GET"), QStringLiteral("/now.bin"),
                               ScriptedReply::text(data));
    QThread caller;
    QObject anchor; // where the tasks are made, so their timers belong to that thread
    // Moved before the thread starts; a lambda invoked on this object later runs in the caller
    // thread.
    anchor.moveToThread(&caller);
    caller.start(QThread::IdlePriority);
    cpu_set_t saved;
    // Remembered so that the guard below can give the threads their CPUs back.
    sched_getaffinity(0, sizeof(saved), &saved);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the first CPU this process is allowed to use, not simply CPU 0, which a container may
    // have excluded.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    // Called once the engine, the server and the caller thread are all running, so that the
    // listing finds them.
    pinProcess(&one);
    // Also runs when a failed check returns early. Without it the rest of the run would stay on
    // one CPU, and the caller thread would be destroyed while still running.
    const auto restore = qScopeGuard([&] {
        pinProcess(&saved);
        caller.quit();
        caller.wait();
    });

    // The order of the threads is likely but not certain in a single try, so it is repeated, each
    // round with a file of its own.
    constexpr int kRounds = 20;
    // Touched by the handlers on this thread only, as both connections name this object as
    // receiver, so no lock is needed.
    int ended = 0;
    QStringList wrong;
    for (int i = 0; i < kRounds; ++i) {
        const QString path = target(QStringLiteral("now-%1.bin").arg(i));
        DownloadTask *task = nullptr;
        // Blocks until the task is made, so the pointer is set when the call returns.
        QMetaObject::invokeMethod(
            &anchor, [&] { task = new DownloadTask(path, server.baseUrl() + "now.bin"); },
            Qt::BlockingQueuedConnection);
        // A finished signal alone is not enough: the content is compared too, and the entry tells
        // a short file (" short") from a reported error (" failed").
        const auto end = [&](const QString &file, bool ok) {
            ++ended;
            if (!ok || readFile(file) != data)
                wrong.append(file + (ok ? QStringLiteral(" short") : QStringLiteral(" failed")));
        };
        // Both outcomes are connected before run() is invoked, as the answer may arrive before
        // run() has returned.
        connect(task, &DownloadTask::finished, this, [=](const QString &file) { end(file, true); });
        connect(task, &DownloadTask::taskNetError, this,
                [=](const QString &file) { end(file, false); });
        // Queued, because the task lives in the caller thread; this thread goes straight on to the
        // wait.
        QMetaObject::invokeMethod(task, &DownloadTask::run);
        // Each round may end once only: after round 0 the count has to be 1, after round 19 it has
        // to be 20.
        QTRY_COMPARE_WITH_TIMEOUT(ended, i + 1, kWaitMs);
        // Deleted in the thread its timers belong to, and blocking, so the next round starts with
        // the old task gone.
        QMetaObject::invokeMethod(
            task, [task] { delete task; }, Qt::BlockingQueuedConnection);
    }
    // Checked after all rounds, so the message lists every file that went wrong and not just the
    // first.
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char(','))));
}

void tst_Download::failureKeepsOldFile_data()
{
    QTest::addColumn<ScriptedReply>("answer");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("code");

    // The service breaks off before the announced length has been sent.
    ScriptedReply cut = ScriptedReply::text(body(50000));
    cut.truncate = true;
    ScriptedReply partial = ScriptedReply::text(body(1000), 206);
    // The code column holds the HTTP status where a complete answer came, and the transfer's own
    // error number where it did not.
    QTest::newRow("404") << ScriptedReply::text("missing", 404) << false << 404;
    // A success status for a part of a file must not count as success: nothing asked for a range,
    // so these 1000 bytes must not replace the target.
    QTest::newRow("206") << partial << false << 206;
    QTest::newRow("cut short") << cut << false << 18;                    // partial file
    QTest::newRow("refused connection") << ScriptedReply() << true << 7; // could not connect
}

void tst_Download::failureKeepsOldFile()
{
    QFETCH(ScriptedReply, answer);
    QFETCH(bool, refused);
    QFETCH(int, code);

    // Added for the refused row too, but not reached there, since that row's address points to
    // another port.
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/f.bin"), answer);
    const QString path = target(QStringLiteral("kept.bin"));
    writeFile(path, "old content");
    const QString source = refused ? QStringLiteral("http://127.0.0.1:%1/f.bin").arg(refusedPort())
                                   : url(QStringLiteral("f.bin"));

    DownloadHelper helper;
    QSignalSpy failed(&helper, &DownloadHelper::signal_downloadFileNetError);
    QSignalSpy succeed(&helper, &DownloadHelper::signal_downloadFileSucceed);
    helper.DownloadFile(source, path);
    QVERIFY(failed.wait(kWaitMs));
    QCOMPARE(failed.at(0).at(0).toString(), path);
    // The second argument is what tells the causes apart; the text in the third is the same for
    // each row.
    QCOMPARE(failed.at(0).at(1).toInt(), code);
    QCOMPARE(failed.at(0).at(2).toString(), QStringLiteral("task net error"));
    QVERIFY(succeed.isEmpty());
    // The old file has to be intact, and the partial data of the "cut short" row must not remain
    // beside it.
    QCOMPARE(readFile(path), QByteArray("old content"));
    QCOMPARE(temporariesOf(path), QStringList());
}

void tst_Download::unwritableTargetFails()
{
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/f.bin"), ScriptedReply::text("x"));
    // The folders do not exist and are not created for the caller. The server would answer with a
    // good reply, so the failure comes from the local side.
    const QString path = target(QStringLiteral("no/such/folder/f.bin"));

    DownloadHelper helper;
    QSignalSpy failed(&helper, &DownloadHelper::signal_downloadFileNetError);
    QSignalSpy succeed(&helper, &DownloadHelper::signal_downloadFileSucceed);
    helper.DownloadFile(url(QStringLiteral("f.bin")), path);
    QVERIFY(failed.wait(kWaitMs));
    QVERIFY(succeed.isEmpty());
    QCOMPARE(failed.at(0).at(1).toInt(), 23);
    // A failed task has to leave the registry, otherwise later downloads to this path would join a
    // dead one.
    QVERIFY(!GlobalDownloadManager::getInstance()->isRepeatTask(path));
}

void tst_Download::twoHelpersShareOneTransfer()
{
    const QByteArray data = body(200000);
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/one.bin"), slowReply(data.size()));
    // The two replies differ in size and content, so the file on disk shows which address was
    // used.
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/two.bin"), ScriptedReply::text("2"));
    const QString path = target(QStringLiteral("shared.bin"));

    DownloadHelper first;
    DownloadHelper second;
    QSignalSpy firstDone(&first, &DownloadHelper::signal_downloadFileSucceed);
    QSignalSpy secondDone(&second, &DownloadHelper::signal_downloadFileSucceed);
    QSignalSpy secondProgress(&second, &DownloadHelper::signal_downloadFileProgress);
    first.DownloadFile(url(QStringLiteral("one.bin")), path);
    second.DownloadFile(url(QStringLiteral("two.bin")), path); // joins; its URL is not used

    QVERIFY(firstDone.wait(kWaitMs));
    // The second helper's signal may come a moment after the first one's, so it gets its own wait.
    QTRY_COMPARE_WITH_TIMEOUT(secondDone.size(), 1, kWaitMs);
    QCOMPARE(firstDone.size(), 1);
    // A helper that joins gets the progress reports as well, not just the end.
    QVERIFY(!secondProgress.isEmpty());
    QCOMPARE(readFile(path), data);
    QCOMPARE(requestsFor(QStringLiteral("/one.bin")), 1);
    QCOMPARE(requestsFor(QStringLiteral("/two.bin")), 0);
}

void tst_Download::sameHelperTwiceGetsEverySignalTwice()
{
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/twice.bin"), slowReply(20000));
    const QString path = target(QStringLiteral("twice.bin"));

    DownloadHelper helper;
    QSignalSpy done(&helper, &DownloadHelper::signal_downloadFileSucceed);
    // Both calls are made before any event is processed, so the second surely finds the first
    // still registered. It joins that transfer but connects the helper once more, hence two
    // signals for one request.
    helper.DownloadFile(url(QStringLiteral("twice.bin")), path);
    helper.DownloadFile(url(QStringLiteral("twice.bin")), path);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, kWaitMs);
    // Leaves time for a third signal to show up, since the wait above ends as soon as the count is
    // 2.
    QTest::qWait(50);
    QCOMPARE(done.size(), 2);
    QCOMPARE(requestsFor(QStringLiteral("/twice.bin")), 1);
}

void tst_Download::cancelStopsSharedTask()
{
    // Takes nearly 20 seconds in full, so the cancel is sure to strike a running transfer.
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/big.bin"), slowReply(2000000));
    const QString path = target(QStringLiteral("big.bin"));
    writeFile(path, "previous");

    DownloadHelper owner;
    DownloadHelper other;
    QSignalSpy ownerStopped(&owner, &DownloadHelper::signal_downloadFileStopped);
    QSignalSpy otherStopped(&other, &DownloadHelper::signal_downloadFileStopped);
    QSignalSpy progress(&owner, &DownloadHelper::signal_downloadFileProgress);
    owner.DownloadFile(url(QStringLiteral("big.bin")), path);
    other.DownloadFile(url(QStringLiteral("big.bin")), path);
    // Cancel only once data is flowing, so that there is a temporary file to clean up.
    QVERIFY(progress.wait(kWaitMs));

    // Cancelling does not merely detach this helper: it ends the shared task, so the other helper
    // is told as well, although it did not ask for the stop.
    owner.cancel();
    QVERIFY(ownerStopped.wait(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(otherStopped.size(), 1, kWaitMs);
    QCOMPARE(otherStopped.at(0).at(0).toString(), path);
    // The data received so far must be thrown away, leaving the earlier file as it was.
    QCOMPARE(readFile(path), QByteArray("previous"));
    QCOMPARE(temporariesOf(path), QStringList());
    QVERIFY(!GlobalDownloadManager::getInstance()->isRepeatTask(path));
}

void tst_Download::destroyedHelperStopsItsTasks()
{
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/big.bin"), slowReply(2000000));
    const QString path = target(QStringLiteral("gone.bin"));

    // On the heap so that it can be destroyed in the middle of the transfer.
    auto *owner = new DownloadHelper;
    DownloadHelper other;
    QSignalSpy otherStopped(&other, &DownloadHelper::signal_downloadFileStopped);
    QSignalSpy progress(&other, &DownloadHelper::signal_downloadFileProgress);
    owner->DownloadFile(url(QStringLiteral("big.bin")), path);
    other.DownloadFile(url(QStringLiteral("big.bin")), path);
    QVERIFY(progress.wait(kWaitMs));
    // The helper that started the task takes it down with it, and the one that joined hears of it
    // through the stopped signal.
    delete owner;
    QVERIFY(otherStopped.wait(kWaitMs));
    // Nothing was at this path before, so a half-written target would show up here.
    QVERIFY(!QFile::exists(path));
}

void tst_Download::coverExistingOff()
{
    const QString path = target(QStringLiteral("present.bin"));
    writeFile(path, "here");

    DownloadHelper helper;
    // With this off, a file that already exists counts as the result: success is reported without
    // asking the server.
    helper.setCoverExisted(false);
    QSignalSpy done(&helper, &DownloadHelper::signal_downloadFileSucceed);
    helper.DownloadFile(url(QStringLiteral("present.bin")), path);
    QCOMPARE(done.size(), 1); // at once, before any event is processed
    QCOMPARE(done.at(0).at(0).toString(), path);
    QVERIFY(!GlobalDownloadManager::getInstance()->isRepeatTask(path));
    // A request sent by mistake would need the event loop to reach the service, so it gets a
    // chance before the count is checked.
    QTest::qWait(50);
    QCOMPARE(m_service.requests().size(), 0);
    QCOMPARE(readFile(path), QByteArray("here"));
}

void tst_Download::registryByTask()
{
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/t.bin"), slowReply(50000));
    const QString path = target(QStringLiteral("t.bin"));
    GlobalDownloadManager *registry = GlobalDownloadManager::getInstance();

    // Two separate tasks for one path: the registry goes by the path of the target, not by the
    // task object.
    QSharedPointer<DownloadTask> first(new DownloadTask(path, url(QStringLiteral("t.bin"))));
    QSharedPointer<DownloadTask> second(new DownloadTask(path, url(QStringLiteral("t.bin"))));
    QSignalSpy done(first.data(), &DownloadTask::finished);
    QVERIFY(registry->download(first));
    QVERIFY(registry->isRepeatTask(path));
    // While the first is registered, a second task for its path is refused, both by download() and
    // by addDownloadTask().
    QVERIFY(!registry->download(second));
    QVERIFY(!registry->addDownloadTask(second));
    // Asked with an address instead of a task, the registry returns the task already running for
    // the path; the address "other" is not used.
    QCOMPARE(registry->download(url(QStringLiteral("other")), path), first);
    QVERIFY(done.wait(kWaitMs));
    // The path is free again by the time the finished signal has been received.
    QVERIFY(!registry->isRepeatTask(path));
    QCOMPARE(requestsFor(QStringLiteral("/t.bin")), 1);
}

void tst_Download::downloadToTempDir_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QString>("path");
    // An empty name means that no task may be made at all.
    QTest::addColumn<QString>("expectedName");

    // The folder belongs to a user, so without a login there is no place to put the file.
    QTest::newRow("nobody logged in") << false << "pic.png" << QString();
    QTest::newRow("decoded name") << true << "img/a%20b.png"
                                  << "a b.png";
    QTest::newRow("no file name") << true << "img/" << QString();
    // Decodes to "..", which as a file name would point to the parent folder, so it is refused.
    // The check therefore has to look at the decoded name.
    QTest::newRow("dot-dot name") << true << "img/%2E%2E" << QString();
}

void tst_Download::downloadToTempDir()
{
    QFETCH(bool, loggedIn);
    QFETCH(QString, path);
    QFETCH(QString, expectedName);

    // One route for whatever lies under "/img/", so the rows need not add their own.
    m_service.addPrefixRoute(QStringLiteral("GET"), QStringLiteral("/img/"),
                             ScriptedReply::text("png"));
    if (loggedIn)
        LS::UserConfig::Create(QStringLiteral("13800000001"));
    QSharedPointer<DownloadTask> task =
        GlobalDownloadManager::getInstance()->downloadToTempDir(url(path));
    if (expectedName.isEmpty()) {
        QVERIFY(!task);
        return;
    }
    QVERIFY(task);
    // The name is the last part of the address after decoding: "img/a%20b.png" is saved as "a
    // b.png" in the user's temporary folder.
    const QString expected =
        LS::UserConfig::Get()->GetTempDataSaveDir() + QDir::separator() + expectedName;
    QCOMPARE(task->getDownloadFilePath(), expected);
    // Watching this late is enough: the service answers on this thread, so nothing can finish
    // before the wait below runs the event loop.
    QSignalSpy done(task.data(), &DownloadTask::finished);
    QVERIFY(done.wait(kWaitMs));
    QCOMPARE(readFile(expected), QByteArray("png"));
}

void tst_Download::inactivityWatchdog()
{
    ScriptedReply stalled = ScriptedReply::text(body(100000));
    // 30000 of the announced 100000 bytes are sent, then the connection stays open and silent; no
    // network error occurs, so only the watchdog can end it.
    stalled.stallAfterBytes = 30000;
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/stall.bin"), stalled);
    const QString path = target(QStringLiteral("stall.bin"));
    writeFile(path, "before");

    DownloadHelper helper;
    QSignalSpy failed(&helper, &DownloadHelper::signal_downloadFileNetError);
    QSignalSpy progress(&helper, &DownloadHelper::signal_downloadFileProgress);
    QElapsedTimer clock;
    // Started before the request, so the measured time can only be longer than the silence itself.
    clock.start();
    helper.DownloadFile(url(QStringLiteral("stall.bin")), path);
    QVERIFY(progress.wait(kWaitMs));
    // Longer than kWaitMs, which equals the ten seconds of the watchdog and could run out just
    // before the signal.
    QVERIFY(failed.wait(15000));
    // Ten seconds after the last byte, not before, although the engine keeps reporting.
    QVERIFY2(clock.elapsed() >= 9500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(failed.at(0).at(0).toString(), path);
    QCOMPARE(readFile(path), QByteArray("before"));
    QCOMPARE(temporariesOf(path), QStringList());
    QVERIFY(!GlobalDownloadManager::getInstance()->isRepeatTask(path));
}

// Two clients of one bundle fetch the same file at the same time, each in its own process:
// each writes a temporary file of its own, and both end with the whole file in place.
void tst_Download::twoProcessesDownloadOnePath()
{
    const QByteArray data = body(300000);
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/shared.json"),
                       slowReply(data.size()));
    const QString path = target(QStringLiteral("upload.json"));
    writeFile(path, "old");

    DownloadHelper helper;
    QSignalSpy succeed(&helper, &DownloadHelper::signal_downloadFileSucceed);
    QSignalSpy failed(&helper, &DownloadHelper::signal_downloadFileNetError);
    QSignalSpy progress(&helper, &DownloadHelper::signal_downloadFileProgress);
    helper.DownloadFile(url(QStringLiteral("shared.json")), path);
    // From here on this process has a transfer and a temporary file of its own, which the other
    // client has to leave alone.
    QVERIFY(progress.wait(kWaitMs));

    // The other client starts while this one's transfer runs.
    QProcess other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The second copy of this program sees these variables in main and does a single download
    // instead of running the tests.
    environment.insert(QStringLiteral("LS_DOWNLOAD_URL"), url(QStringLiteral("shared.json")));
    environment.insert(QStringLiteral("LS_DOWNLOAD_TO"), path);
    other.setProcessEnvironment(environment);
    other.setProcessChannelMode(QProcess::ForwardedChannels);
    other.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(other.waitForStarted(kWaitMs));
    // After a failed check the child would otherwise still be running when its QProcess is
    // destroyed.
    const auto endOther = qScopeGuard([&] {
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished();
        }
    });
    // The registry lives within one process, so here the second client does send a request, unlike
    // a second helper.
    QTRY_COMPARE_WITH_TIMEOUT(requestsFor(QStringLiteral("/shared.json")), 2, kWaitMs);

    // On a loaded machine this transfer may have ended while the other process started.
    QTRY_VERIFY_WITH_TIMEOUT(!succeed.isEmpty() || !failed.isEmpty(), kWaitMs);
    // value() gives a default on an empty list, where at() would not be allowed, so the message
    // can be built even if nothing has failed.
    QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(1).toString()));
    QCOMPARE(readFile(path), data);
    // The service answers on this thread: waited for with the event loop running.
    QTRY_COMPARE_WITH_TIMEOUT(other.state(), QProcess::NotRunning, kWaitMs);
    QCOMPARE(other.exitStatus(), QProcess::NormalExit);
    QCOMPARE(other.exitCode(), 0);
    // Checked again because the other client has put its own copy in place since; that must be the
    // whole file too.
    QCOMPARE(readFile(path), data);
    QCOMPARE(temporariesOf(path), QStringList());
}

void tst_Download::leftoversByOwner_data()
{
    QTest::addColumn<QString>("owner"); // this host and namespace, another, or none named
    QTest::addColumn<QString>("process");
    QTest::addColumn<bool>("old");
    QTest::addColumn<bool>("folder");
    // True where the leftover must still be there after the next download.
    QTest::addColumn<bool>("stays");

    QTest::newRow("ended here") << "here"
                                << "ended" << false << false << false;
    QTest::newRow("ended here, a folder") << "here"
                                          << "ended" << false << true << false;
    QTest::newRow("running here") << "here"
                                  << "running" << false << false << true;
    // A temporary of this very process may belong to another of its transfers.
    QTest::newRow("this process") << "here"
                                  << "self" << false << true << true;
    // A pid of another machine or PID namespace means nothing here.
    QTest::newRow("elsewhere") << "elsewhere"
                               << "ended" << false << false << true;
    QTest::newRow("no owner named") << "none"
                                    << "ended" << false << false << true;
    // Once a leftover is old enough, it goes even though the pid in its name is in use here.
    QTest::newRow("elsewhere, older than any download") << "elsewhere"
                                                        << "running" << true << true << false;
    QTest::newRow("no owner named, older than any download") << "none"
                                                             << "running" << true << false << false;
}

// The next download of a path removes the temporaries beside it whose process has ended, and
// leaves those of processes that still run, or that it cannot see, to them.
void tst_Download::leftoversByOwner()
{
    QFETCH(QString, owner);
    QFETCH(QString, process);
    QFETCH(bool, old);
    QFETCH(bool, folder);
    QFETCH(bool, stays);

    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/left.bin"),
                       ScriptedReply::text("new"));
    // Each row gets its own target, with the spaces of its name replaced: "this process" becomes
    // "left-this-process".
    const QString path = target(
        QStringLiteral("left-") +
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    qint64 pid = QCoreApplication::applicationPid();
    if (process == QLatin1String("running")) {
        // The parent serves as a process other than this one that is still running.
        pid = ::getppid();
    } else if (process == QLatin1String("ended")) {
        // A real process that has come and gone, so the pid was valid and is now free. The number
        // is read before the wait, as QProcess forgets it when the process ends, and waiting also
        // reaps it, without which the pid would still exist.
        QProcess ended;
        ended.start(QStringLiteral("true"), QStringList());
        QVERIFY(ended.waitForStarted(kWaitMs));
        pid = ended.processId();
        QVERIFY(ended.waitForFinished(kWaitMs));
    }
    QString tag = LS::ProcessTemporary::ownerTag();
    // Changing the first character is sure to give a tag different from this host's while keeping
    // its length: a leading "0" becomes "1", anything else becomes "0".
    tag[0] = tag.at(0) == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    const QString prefix = owner == QLatin1String("here") ? LS::ProcessTemporary::ownerTag() + '-'
                           : owner == QLatin1String("elsewhere") ? tag + '-'
                                                                 : QString();
    // For pid 1234 the name ends in ".<tag>-1234-3.tmp", or in ".1234-3.tmp" when no owner is
    // named.
    const QString left = path + QStringLiteral(".%1%2-3.tmp").arg(prefix).arg(pid);
    // Also ends in ".tmp" next to the target, but carries no pid: a clean-up that went by the
    // ending alone would delete it.
    const QString unrelated = path + QStringLiteral(".zip.tmp");
    writeFile(unrelated, "partial");
    if (folder) {
        // The folder is not empty, so removing it takes a recursive delete.
        QVERIFY(QDir().mkpath(left + QStringLiteral("/sub")));
        writeFile(left + QStringLiteral("/sub/part"), "partial");
    } else {
        writeFile(left, "partial");
    }
    // Done last, since writing into the file or folder would renew its time stamp. The extra hour
    // puts it clearly past the limit.
    if (old)
        QVERIFY(setAge(left, LS::ProcessTemporary::kUnknownOwnerAgeSecs + 3600));

    DownloadHelper helper;
    QSignalSpy succeed(&helper, &DownloadHelper::signal_downloadFileSucceed);
    helper.DownloadFile(url(QStringLiteral("left.bin")), path);
    QVERIFY(succeed.wait(kWaitMs));
    // The clean-up must not get in the way of the download itself.
    QCOMPARE(readFile(path), QByteArray("new"));
    QCOMPARE(QFileInfo::exists(left), stays);
    QCOMPARE(readFile(unrelated), QByteArray("partial"));
}

// A client in another PID namespace (a container sharing the user's data folder) downloads the
// same path meanwhile: its temporary file names a pid that this client cannot see, and its
// download still ends whole.
void tst_Download::otherPidNamespaceKeepsItsFile()
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    // New user and PID namespaces with a forked child; mapping to root allows the write below, and
    // the fresh /proc shows the pids of the new namespace.
    const QStringList namespaces{QStringLiteral("-Upf"), QStringLiteral("--map-root-user"),
                                 QStringLiteral("--mount-proc")};
    // The probe does all the test's own start does but the download: a container may give the
    // namespaces and still keep /proc/sys read-only.
    QProcess probe;
    probe.start(unshare,
                namespaces + QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                         QStringLiteral("echo 400 > /proc/sys/kernel/ns_last_pid")});
    // An empty path means that the tool is not installed. Any other failure of the probe also
    // skips the test, as it says nothing about the downloads.
    if (unshare.isEmpty() || !probe.waitForFinished(kWaitMs) ||
        probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        QSKIP("this machine gives no user and PID namespaces whose next pid can be chosen");
    // The other client's pid in its namespace: one no process has here.
    pid_t unseen = pid_t(readFile(QStringLiteral("/proc/sys/kernel/pid_max")).trimmed().toInt());
    // Walks down from the highest pid until signal 0 reports ESRCH, that is, no such process. A
    // refusal for lack of permission means that the process exists, so the search goes on. An
    // unreadable pid_max turns into 0, ends the loop at once and fails the check below.
    while (--unseen > 300 && !(::kill(unseen, 0) != 0 && errno == ESRCH)) {
    }
    QVERIFY(unseen > 300);

    const QByteArray data = body(300000);
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/ns.json"), slowReply(data.size()));
    const QString path = target(QStringLiteral("ns.json"));
    QProcess other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LS_DOWNLOAD_URL"), url(QStringLiteral("ns.json")));
    environment.insert(QStringLiteral("LS_DOWNLOAD_TO"), path);
    other.setProcessEnvironment(environment);
    other.setProcessChannelMode(QProcess::ForwardedChannels);
    // Its first child gets the pid after the one written.
    other.start(
        unshare,
        namespaces +
            QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                        QStringLiteral("echo $1 > /proc/sys/kernel/ns_last_pid && \"$0\"; exit $?"),
                        QCoreApplication::applicationFilePath(), QString::number(unseen - 1)});
    // For sh -c the first argument after the script is $0, here this program, and the next is $1.
    // With unseen at 32767 the shell writes 32766 and the program it starts becomes 32767. The
    // closing exit passes the program's result on.
    QVERIFY(other.waitForStarted(kWaitMs));
    const auto endOther = qScopeGuard([&] {
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished();
        }
    });
    // The other client's temporary file has to exist before this client starts, or there would be
    // nothing to leave alone.
    QTRY_VERIFY_WITH_TIMEOUT(!temporariesOf(path).isEmpty(), kWaitMs);
    // Confirms that the chosen pid was really given; with another one the test might pass without
    // meeting the case.
    QVERIFY2(temporariesOf(path).constFirst().contains(QString::number(unseen)),
             qPrintable(temporariesOf(path).constFirst()));

    DownloadHelper helper;
    QSignalSpy succeed(&helper, &DownloadHelper::signal_downloadFileSucceed);
    helper.DownloadFile(url(QStringLiteral("ns.json")), path);
    QVERIFY(succeed.wait(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(other.state(), QProcess::NotRunning, kWaitMs);
    // Had its temporary file been removed by this client, the other one could not have put it in
    // place and would report an error.
    QCOMPARE(other.exitCode(), 0);
    QCOMPARE(readFile(path), data);
    QCOMPARE(temporariesOf(path), QStringList());
}

namespace {

// Run as the other client of twoProcessesDownloadOnePath: one download, reported by the
// exit code.
int downloadOnce(const QString &url, const QString &path)
{
    LS::GlobalNetworkManager::GetInstance()->startThread();
    // Failure unless a success signal says otherwise; the parent reads this as the exit code.
    int result = 1;
    {
        // The inner block destroys the helper while the engine is still running; the engine's
        // thread is stopped only after that.
        DownloadHelper helper;
        QObject::connect(&helper, &DownloadHelper::signal_downloadFileSucceed, [&] {
            result = 0;
            QCoreApplication::quit();
        });
        QObject::connect(&helper, &DownloadHelper::signal_downloadFileNetError,
                         [] { QCoreApplication::quit(); });
        helper.DownloadFile(url, path);
        QCoreApplication::exec();
    }
    LS::GlobalNetworkManager::GetInstance()->exitThread();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Decided before a test object is made, so the child runs neither the tests nor a service, and
    // starts no further child.
    if (qEnvironmentVariableIsSet("LS_DOWNLOAD_TO"))
        return downloadOnce(qEnvironmentVariable("LS_DOWNLOAD_URL"),
                            qEnvironmentVariable("LS_DOWNLOAD_TO"));
    // From here on this does what QtTest's own main macros do.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_Download test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_download.moc"
