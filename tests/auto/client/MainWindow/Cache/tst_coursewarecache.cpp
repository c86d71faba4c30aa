// The courseware cache against the local service: entries and their paths, cache
// tasks for files and packages, the pre-cache with its order and its pause while a
// class is open, and the in-class lookup with its hits and misses.

#include "ClassroomWindow/Canvas/Base/CoursewareCacheSolver.h"
#include "ClassroomWindow/Canvas/Base/CoursewareInfo.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/ClassroomWindowNotifier.h"
#include "Http/Course/CourseInfo.h"
#include "Http/Course/CourseResponse.h"
#include "Http/Download/Manager/GlobalDownloadManager.h"
#include "Http/Download/Manager/ProcessTemporary.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "MainWindow/Schedule/Cache/CourseCacheQueue.h"
#include "MainWindow/Schedule/Cache/CourseCompressedCacheTask.h"
#include "MainWindow/Schedule/Cache/CoursewareCacheNecessaryInfo.h"
#include "MainWindow/Schedule/Cache/CoursewareCacheTaskFactory.h"
#include "MainWindow/Schedule/Cache/MainCoursewareCacheManager.h"
#include "MainWindow/Schedule/Data/CourseDataHolder.h"
#include "MainWindow/Schedule/Object/CourseInfoObject.h"
#include "UserConfig.h"

#include "../../../support/OtherThreads.h"
#include "LocalService.h"
#include "ZipFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <unistd.h>

using LS::CourseCacheTask;
using LS::CoursewareCacheNecessaryInfo;
using LS::CoursewareCacheSolver;
using LS::Test::LocalService;
using LS::Test::ScriptedReply;

namespace {

// Every wait ends at the event it waits for; the bound only ends a test that went wrong. An
// instrumented build on a loaded machine took over 10 s to unpack the 24 MB package below.
constexpr int kWaitMs = 60000;
// The test process and its child clients create their UserConfig with this same account, so both
// work out the same path for an entry.
const char kAccount[] = "13700000001";
// As the first argument it makes main run runCacheChild instead of the tests; the test program
// starts itself again this way.
const char kCacheChild[] = "-cache-child";

// The digits come out in lower case, the form that the cached paths are compared with.
QString md5Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

// A file that cannot be opened gives "<missing>" and not an empty array, so a comparison tells an
// absent file from an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Creates the parent folders first, because QFile does not. A short write counts as a failure.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The archive is built in a temporary folder that goes away on return, so the bytes are read
// before that. A failed write gives an empty array.
QByteArray zipBytes(const QList<ZipFixture::Entry> &entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.zip"));
    return ZipFixture::write(path, entries) ? readFile(path) : QByteArray();
}

// Stretches a download so that a test can act while it runs. A body of 400000 bytes makes 98
// chunks of 4096, which at 15 ms apiece is about 1.5 s.
ScriptedReply slow(const QByteArray &body)
{
    ScriptedReply reply = ScriptedReply::text(body);
    reply.chunkSize = 4096;
    reply.chunkDelayMs = 15;
    return reply;
}

// The name serves as the course id and as the last part of net_path, from which the cache entry
// takes its name. The time decides the place in the pre-cache queue.
LS::CourseInfo course(const QString &name, const QString &url, qint64 time, quint32 room = 0)
{
    LS::CourseInfo info;
    info.course_id = name;
    info.course_time = time;
    info.room_id = room;
    info.mate.net_path = QStringLiteral("/drive/") + name;
    info.mate.origin_url = url;
    return info;
}

// Asks the class that the cache itself uses, so the tests need not repeat how a path is formed.
QString entryPath(const LS::CourseInfo &info)
{
    return CoursewareCacheNecessaryInfo(info.mate).cachedPath();
}

// What lies beside an entry under the names of work in progress.
QStringList temporariesOf(const QString &path)
{
    // The entry's name becomes part of a wildcard. The finished entry does not match, since the
    // pattern wants a dot and a closing "tmp" after its full name.
    const QFileInfo entry(path);
    return entry.dir().entryList({entry.fileName() + QStringLiteral(".*tmp")},
                                 QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A client is unpacking the entry's package: a folder of work in progress holds something.
bool unpacking(const QString &path)
{
    const QDir folder = QFileInfo(path).dir();
    for (const QString &name : temporariesOf(path)) {
        const QString tree = folder.filePath(name);
        // A plain file does not count, and neither does a folder that is still empty: something
        // must already have been unpacked.
        if (QFileInfo(tree).isDir() && !QDir(tree).isEmpty())
            return true;
    }
    return false;
}

// Enough entries that the unpacking takes a while after the download.
QList<ZipFixture::Entry> manyFiles()
{
    // 3000 entries of 8192 bytes make 24576000 bytes unpacked. The content follows the index, so
    // the last one, d/f2999, is filled with 'j' (2999 % 26 is 9), and a mix-up of files would
    // show.
    QList<ZipFixture::Entry> entries;
    for (int i = 0; i < 3000; ++i)
        entries.append({"d/f" + QByteArray::number(i), QByteArray(8192, char('a' + i % 26)), 0});
    return entries;
}

// The whole body at once: a large package comes quickly.
ScriptedReply fast(const QByteArray &body)
{
    ScriptedReply reply = ScriptedReply::text(body);
    reply.chunkSize = 1 << 20;
    return reply;
}

// A client of its own that fills one entry (see runCacheChild).
void startCacheChild(QProcess &child, const QString &source, const QString &name)
{
    // Errors of the child appear among the test's own, while its standard output stays apart for
    // the parent to read as the child's answer.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The order matters: runCacheChild reads the source address from argument 2 and the entry name
    // from argument 3.
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kCacheChild), source, name});
}

} // namespace

// Lets a MateInfo travel in a QVariant, which the "mate" column of entryFromMate_data needs.
Q_DECLARE_METATYPE(LS::MateInfo)

class tst_CoursewareCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void entryFromMate_data();
    void entryFromMate();
    void entryPathWithoutUser();
    void factoryKinds();
    void packageBecomesFolder();
    void badPackageLeavesNothing();
    void unpackKilledThenNextRun();
    void twoClientsFillOneEntry();
    void leftoversOfEndedClientsGo();
    void renameWithContentMd5();
    void queueOrder();

    void precacheOrder();
    void precachePausesInClassAndResumes();
    void precacheUnblockedAfterForcedLogout();
    void precacheSkipsOpenRoomOnUpdate();

    void solverHits_data();
    void solverHits();
    void solverMisses_data();
    void solverMisses();
    void solverDownloads_data();
    void solverDownloads();
    void solverSecondWindowRefused();
    void solverMd5Path();

private:
    // Callers leave out the leading slash, as in "cw/deck.zip", although the matching route is
    // added as "/cw/deck.zip".
    QString url(const QString &path) const { return m_service.baseUrl() + path; }
    QStringList requestedPaths() const;
    void waitPrecacheIdle();

    // init clears its routes and requests, but not the entries already cached on disk. A test that
    // counts requests therefore needs addresses that no earlier test has fetched.
    LocalService m_service;
};

// What is set up here serves the whole run: the network thread runs until cleanupTestCase, and the
// user decides the cache folder.
void tst_CoursewareCache::initTestCase()
{
    QVERIFY(m_service.start());
    LS::GlobalNetworkManager::GetInstance()->startThread();
    LS::UserConfig::Create(QString::fromLatin1(kAccount));
    LS::MainCoursewareCacheManager::create();
}

// Runs before each test and each data row. The user is created again when missing because
// entryPathWithoutUser destroys it.
void tst_CoursewareCache::init()
{
    if (!LS::UserConfig::Get())
        LS::UserConfig::Create(QString::fromLatin1(kAccount));
    m_service.clearRoutes();
    m_service.clearRequests();
}

// The engine stops while the application lives, as the program's own end stops it.
void tst_CoursewareCache::cleanupTestCase()
{
    LS::GlobalNetworkManager::GetInstance()->exitThread();
}

// Keeps the order in which the service recorded the requests, so a comparison checks the download
// order as well as the set of files.
QStringList tst_CoursewareCache::requestedPaths() const
{
    QStringList paths;
    for (const auto &request : m_service.requests())
        paths.append(request.path);
    return paths;
}

// The rows fix the order of choice: the package when its MD5 is given, else the converted file,
// else the original. The entry's name comes from net_path whichever address wins.
void tst_CoursewareCache::entryFromMate_data()
{
    QTest::addColumn<LS::MateInfo>("mate");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("compressed");

    // The arguments go cloud path, original, converted, package, package MD5. They are read as
    // UTF-8 because one row has an address with Chinese characters.
    const auto mate = [](const char *path, const char *origin, const char *trans, const char *zip,
                         const char *zipMd5) {
        LS::MateInfo m;
        m.net_path = QString::fromUtf8(path);
        m.origin_url = QString::fromUtf8(origin);
        m.trans_url = QString::fromUtf8(trans);
        m.trans_zip_url = QString::fromUtf8(zip);
        m.trans_zip_md5 = QString::fromUtf8(zipMd5);
        return m;
    };
    QTest::newRow("package with its md5")
        << mate("/a/deck.pptx", "http://h/o.pptx", "http://h/t.pdf", "http://h/p.zip", "abc")
        << "http://h/p.zip"
        << "deck.pptx" << true;
    QTest::newRow("package without md5 takes the converted file")
        << mate("/a/deck.pptx", "http://h/o.pptx", "http://h/t.pdf", "http://h/p.zip", "")
        << "http://h/t.pdf"
        << "deck.pptx" << false;
    QTest::newRow("nothing converted takes the original")
        << mate("/a/doc.docx", "http://h/o.docx", "", "http://h/p.zip", "") << "http://h/o.docx"
        << "doc.docx" << false;
    // The MD5 is present, so the package address is still the one chosen, but the ".zip" suffix is
    // compared with its case and the task is a plain download.
    QTest::newRow("upper-case suffix is no package")
        << mate("/a/deck.pptx", "", "", "http://h/P.ZIP", "abc") << "http://h/P.ZIP"
        << "deck.pptx" << false;
    // The last part "lesson%201.pdf" becomes "lesson 1.pdf"; the encoded folder before it plays no
    // part in the name.
    QTest::newRow("encoded cloud name is decoded")
        << mate("/%E8%AF%BE/lesson%201.pdf", "http://h/课 1.pdf", "", "", "") << "http://h/课 1.pdf"
        << "lesson 1.pdf" << false;
    // Without an address the entry is invalid and its key is empty, so the expected path ends
    // right after the underscore.
    QTest::newRow("no address") << mate("/a/x.pdf", "", "", "", "") << ""
                                << "x.pdf" << false;
}

void tst_CoursewareCache::entryFromMate()
{
    QFETCH(LS::MateInfo, mate);
    QFETCH(QString, url);
    QFETCH(QString, name);
    QFETCH(bool, compressed);

    const CoursewareCacheNecessaryInfo entry(mate);
    QCOMPARE(entry.url(), url);
    QCOMPARE(entry.name(), name);
    QCOMPARE(entry.isCompressionTask(), compressed);
    QCOMPARE(entry.checkValid(), !url.isEmpty());
    // The key is the MD5 of the URL with every component percent-encoded.
    const QString md5 = url.isEmpty() ? QString() : md5Hex(QUrl(url).toEncoded(QUrl::FullyEncoded));
    QCOMPARE(entry.md5(), md5);
    QCOMPARE(entry.cachedPath(),
             LS::UserConfig::Get()->GetCWSaveDir() + name + QLatin1Char('_') + md5);

    // The name-and-URL form hashes the URL as given: an encoded URL gives the same key.
    if (!url.isEmpty()) {
        // An encoded URL holds ASCII characters alone, so the conversion from Latin-1 loses
        // nothing.
        const CoursewareCacheNecessaryInfo same(name, QString::fromLatin1(QUrl(url).toEncoded()));
        QCOMPARE(same.cachedPath(), entry.cachedPath());
    }
}

// The cache folder belongs to the user. With no user there is no path, although name and URL are
// valid, and callers have to cope with an empty one.
void tst_CoursewareCache::entryPathWithoutUser()
{
    LS::UserConfig::Destroy();
    const CoursewareCacheNecessaryInfo entry(QStringLiteral("a.pdf"), QStringLiteral("http://h/a"));
    QVERIFY(entry.checkValid());
    QVERIFY(entry.cachedPath().isEmpty());
    QVERIFY(!entry.checkCached());
    QVERIFY(LS::mkUncompressDirPath(QStringLiteral("a.pdf")).isEmpty());
}

void tst_CoursewareCache::factoryKinds()
{
    LS::CoursewareCacheTaskFactory factory;
    // ignoreMessage has to come before the call that logs, and it fails the test if the message
    // does not appear. Here an empty name is refused with a log line and a null task.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("createSharedTask")));
    QVERIFY(!factory.createSharedTask(QString(), QStringLiteral("http://h/a.zip")));
    const auto zip =
        factory.createSharedTask(QStringLiteral("d.pptx"), QStringLiteral("http://h/a.zip"));
    // The kind of task follows the address and not the name: "d.pptx" with an address ending in
    // ".zip" is unpacked.
    QVERIFY(qobject_cast<LS::CourseCompressedCacheTask *>(zip.data()));
    const auto plain =
        factory.createSharedTask(QStringLiteral("d.pdf"), QStringLiteral("http://h/a.pdf"));
    // The null check is needed, since qobject_cast of a null pointer is null too and the second
    // half alone would pass without a task.
    QVERIFY(plain && !qobject_cast<LS::CourseCompressedCacheTask *>(plain.data()));
    QCOMPARE(plain->getDownloadFilePath(), plain->entry().cachedPath());
}

void tst_CoursewareCache::packageBecomesFolder()
{
    // The package mixes forms found in archives: a name with backslashes, which must unpack to
    // res/img/a.png, an explicit folder entry, and entries with and without Unix attributes.
    const QByteArray package = zipBytes({{"index.html", "<html>", 0},
                                         {"res\\img\\a.png", "png", 0},
                                         {"js/", {}, ZipFixture::unixFolder()},
                                         {"js/app.js", "js", ZipFixture::unixFile()}});
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/cw/deck.zip"), slow(package));
    QSharedPointer<CourseCacheTask> task = LS::CoursewareCacheTaskFactory().createSharedTask(
        QStringLiteral("deck.pptx"), url(QStringLiteral("cw/deck.zip")));
    const QString path = task->getDownloadFilePath();
    // The spy is attached before the download starts, so that the signal cannot be missed.
    QSignalSpy finished(task.data(), &LS::DownloadTask::finished);
    QVERIFY(LS::GlobalDownloadManager::getInstance()->download(task));
    QVERIFY(finished.wait(kWaitMs));

    QCOMPARE(finished.at(0).at(0).toString(), path);
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(readFile(path + QStringLiteral("/index.html")), QByteArray("<html>"));
    QCOMPARE(readFile(path + QStringLiteral("/res/img/a.png")), QByteArray("png"));
    QCOMPARE(readFile(path + QStringLiteral("/js/app.js")), QByteArray("js"));
    QCOMPARE(temporariesOf(path), QStringList());
    QVERIFY(task->isCached());
    // The registry may let go of the task only after finished has been emitted, hence the polling
    // instead of a single check.
    QTRY_VERIFY_WITH_TIMEOUT(!LS::GlobalDownloadManager::getInstance()->isRepeatTask(path),
                             kWaitMs);
}

void tst_CoursewareCache::badPackageLeavesNothing()
{
    // The second name climbs out of the target folder. The first is harmless and would unpack
    // well, which shows that one bad entry makes the whole package fail.
    const QByteArray package = zipBytes({{"ok.html", "ok", 0}, {"../../escape.txt", "x", 0}});
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/cw/bad.zip"),
                       ScriptedReply::text(package));
    QSharedPointer<CourseCacheTask> task = LS::CoursewareCacheTaskFactory().createSharedTask(
        QStringLiteral("bad.pptx"), url(QStringLiteral("cw/bad.zip")));
    const QString path = task->getDownloadFilePath();
    QSignalSpy failed(task.data(), &LS::DownloadTask::taskNetError);
    QVERIFY(LS::GlobalDownloadManager::getInstance()->download(task));
    QVERIFY(failed.wait(kWaitMs));

    // A package that fails to unpack is reported through the network error signal, with the code
    // -1 and an empty text.
    QCOMPARE(failed.at(0).at(1).toInt(), -1);
    QVERIFY(failed.at(0).at(2).toString().isEmpty());
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(temporariesOf(path), QStringList());
    const QString cwDir = LS::UserConfig::Get()->GetCWSaveDir();
    // The two places are where "../../escape.txt" leads when it is resolved from the cache folder
    // itself and from a folder directly inside it.
    QVERIFY(!QFileInfo::exists(cwDir + QStringLiteral("../../escape.txt")));
    QVERIFY(!QFileInfo::exists(cwDir + QStringLiteral("../escape.txt")));
}

void tst_CoursewareCache::unpackKilledThenNextRun()
{
    const QList<ZipFixture::Entry> entries = manyFiles();
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/cw/killed.zip"),
                       ScriptedReply::text(zipBytes(entries)));
    const QString name = QStringLiteral("killed.pptx");
    const QString source = url(QStringLiteral("cw/killed.zip"));
    const CoursewareCacheNecessaryInfo entry(name, source);
    const QString path = entry.cachedPath();

    // A client that is stopped hard while it unpacks the package.
    QProcess child;
    startCacheChild(child, source, name);
    QVERIFY(child.waitForStarted());
    // qWaitFor keeps the event loop running, which the service needs in order to send the package
    // to the child.
    QVERIFY(QTest::qWaitFor([&] { return unpacking(path); }, kWaitMs));
    // On Unix this is SIGKILL, so the child gets no chance to clean up and its half-filled folder
    // stays on disk.
    child.kill();
    QVERIFY(child.waitForFinished(kWaitMs));
    // Shows that parent and child mean the same entry. Had the child finished, a second line with
    // the file count would follow and the comparison would fail.
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), path);
    QVERIFY2(unpacking(path), "the unpacking ended before the stop");

    // The next run: nothing counts as cached, and a new download of the entry succeeds
    // and leaves no temporary behind.
    QVERIFY(!entry.checkCached());
    QSharedPointer<CourseCacheTask> task =
        LS::CoursewareCacheTaskFactory().createSharedTask(name, source);
    // The test process acts as the next run here; it has another process id than the client that
    // left the folder.
    QSignalSpy finished(task.data(), &LS::DownloadTask::finished);
    QVERIFY(LS::GlobalDownloadManager::getInstance()->download(task));
    QVERIFY(finished.wait(kWaitMs));
    QVERIFY(entry.checkCached());
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(readFile(path + QStringLiteral("/d/f2999")), entries.last().data);
    // A QDir without a filter also counts "." and "..", so 3000 files give 3002.
    QCOMPARE(QDir(path + QStringLiteral("/d")).count(), uint(entries.size() + 2));
    // The pattern takes in the entry and whatever lies beside it under a longer name, so a single
    // result means that the killed client's folder is gone as well.
    const QStringList left = QDir(LS::UserConfig::Get()->GetCWSaveDir())
                                 .entryList({name + QStringLiteral("*")}, QDir::AllEntries);
    QCOMPARE(left, QStringList{QFileInfo(path).fileName()});
}

// Two clients of one user fill the same entry, the second starting while the first unpacks:
// each ends with the whole tree in place, and nothing of their work is left beside it.
void tst_CoursewareCache::twoClientsFillOneEntry()
{
    const QList<ZipFixture::Entry> entries = manyFiles();
    const QByteArray package = zipBytes(entries);
    // Counts the requests for the package; the handler uses it to tell the first client from the
    // second.
    int served = 0;
    // The second client's copy comes a while later: the first, let go on, ends first.
    m_service.addHandler(QStringLiteral("GET"), QStringLiteral("/cw/shared.zip"),
                         [&served, &package](const LS::Test::RecordedRequest &) {
                             ScriptedReply reply = fast(package);
                             // The first request sees 0 and is answered at once, the second sees 1
                             // and waits 1000 ms.
                             reply.delayMs = served++ == 0 ? 0 : 1000;
                             return reply;
                         });
    const QString name = QStringLiteral("shared.pptx");
    const QString source = url(QStringLiteral("cw/shared.zip"));
    const QString path = CoursewareCacheNecessaryInfo(name, source).cachedPath();

    QProcess first;
    QProcess second;
    // A failed check returns from the function early. Without this guard a child held by SIGSTOP
    // would stay behind; kill ends a stopped process too.
    const auto endChildren = qScopeGuard([&] {
        for (QProcess *child : {&first, &second}) {
            child->kill();
            child->waitForFinished();
        }
    });
    startCacheChild(first, source, name);
    QVERIFY(QTest::qWaitFor([&] { return unpacking(path); }, kWaitMs));
    // The first is held halfway through its unpacking until the second has begun.
    QCOMPARE(::kill(pid_t(first.processId()), SIGSTOP), 0);
    // The signal may have come too late. Work in progress with no finished entry beside it proves
    // that the first client really was caught in the middle.
    QVERIFY2(unpacking(path) && !QFileInfo::exists(path), "the unpacking ended before the hold");
    startCacheChild(second, source, name);
    // The second request shows that the second client has begun. It arrives while the first is
    // held, so the two really overlap.
    QTRY_COMPARE_WITH_TIMEOUT(m_service.requests().size(), 2, kWaitMs);
    QCOMPARE(::kill(pid_t(first.processId()), SIGCONT), 0);
    // The service answers on this thread: waited for with the event loop running.
    for (QProcess *child : {&first, &second}) {
        QTRY_COMPARE_WITH_TIMEOUT(child->state(), QProcess::NotRunning, kWaitMs);
        // runCacheChild returns 0 when the entry is finished, 1 when the download failed and 2
        // when it got no usable arguments.
        QCOMPARE(child->exitCode(), 0);
        const QStringList said = QString::fromUtf8(child->readAllStandardOutput())
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The entry's path, then the files it held when the client was told it is finished.
        QCOMPARE(said, (QStringList{path, QString::number(entries.size())}));
    }
    QCOMPARE(temporariesOf(path), QStringList());
}

// What ended clients left in the cache, also beside entries that nobody fetches again, goes at a
// run's first cache download; what a running client has there stays.
void tst_CoursewareCache::leftoversOfEndedClientsGo()
{
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/cw/next.pdf"),
                       ScriptedReply::text("n"));
    QProcess ended;
    // "true" exits at once, which yields the process id of a client that is no longer running.
    ended.start(QStringLiteral("true"), QStringList());
    QVERIFY(ended.waitForStarted(kWaitMs));
    // Read before the wait, because QProcess reports 0 once the process has ended.
    const qint64 endedPid = ended.processId();
    QVERIFY(ended.waitForFinished(kWaitMs));
    const QString folder = LS::UserConfig::Get()->GetCWSaveDir();
    const QString owner = LS::ProcessTemporary::ownerTag();
    // The made-up names follow the form of real temporaries: entry name, owner tag, process id, a
    // number and ".tmp". The process id decides whether the leftover goes.
    const QString gone =
        folder + QStringLiteral("gone.pptx_0.%1-%2-1.tmp").arg(owner).arg(endedPid);
    // The parent of this test is a process that is running and is neither the test nor the child,
    // so it stands for another live client.
    const QString kept =
        folder + QStringLiteral("kept.pptx_0.%1-%2-1.tmp").arg(owner).arg(::getppid());
    // The one to go is a folder with a file inside, so that removing it has to take the whole
    // tree.
    QVERIFY(writeFile(gone + QStringLiteral("/d/f"), QByteArray(4096, 'x')));
    QVERIFY(writeFile(kept, "x"));

    QProcess next;
    // A fresh process is needed: the clean-up comes with a run's first cache download, and earlier
    // tests may already have used up that of this process.
    startCacheChild(next, url(QStringLiteral("cw/next.pdf")), QStringLiteral("next.pdf"));
    // The service answers on this thread: waited for with the event loop running.
    QTRY_COMPARE_WITH_TIMEOUT(next.state(), QProcess::NotRunning, kWaitMs);
    QCOMPARE(next.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(gone));
    QVERIFY(QFileInfo::exists(kept));
}

void tst_CoursewareCache::renameWithContentMd5()
{
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/cw/r.pdf"),
                       ScriptedReply::text("content"));
    QSharedPointer<CourseCacheTask> task = LS::CoursewareCacheTaskFactory().createSharedTask(
        QStringLiteral("r.pdf"), url(QStringLiteral("cw/r.pdf")));
    const QString entry = task->getDownloadFilePath();
    // Has to be set before the download starts, because the new name is given when the content is
    // complete.
    task->setRenameWithLocalFileMd5();
    QSignalSpy finished(task.data(), &LS::DownloadTask::finished);
    QVERIFY(LS::GlobalDownloadManager::getInstance()->download(task));
    QVERIFY(finished.wait(kWaitMs));

    // The content's MD5 is appended without a separator, so the name ends in an underscore and 64
    // digits: the key of the address, then that of the content.
    const QString renamed = entry + md5Hex("content");
    QCOMPARE(finished.at(0).at(0).toString(), renamed);
    QCOMPARE(readFile(renamed), QByteArray("content"));
    // The file is moved and not copied; nothing stays under the old path.
    QVERIFY(!QFileInfo::exists(entry));
    // The registry finds the task by its new path.
    QTRY_VERIFY_WITH_TIMEOUT(!LS::GlobalDownloadManager::getInstance()->isRepeatTask(entry),
                             kWaitMs);
}

void tst_CoursewareCache::queueOrder()
{
    LS::CoursewareCacheTaskFactory factory;
    // These tasks are only queued and compared, not downloaded, so their address need not exist.
    const auto task = [&factory](const char *name) {
        return factory.createSharedTask(QString::fromLatin1(name),
                                        QStringLiteral("http://h/") + QString::fromLatin1(name));
    };
    LS::CourseCacheQueue queue;
    const auto a = task("a"), b = task("b"), c = task("c"), d = task("d");
    // The number is the course time. The smaller time leaves first, and among equal times the one
    // added last: d and b for 3, then c and a for 5.
    queue.enqueue(5, a);
    queue.enqueue(3, b);
    queue.enqueue(5, c);
    queue.enqueue(3, d);

    // A blocked queue says it is empty and hands out a null task, though it still holds all four.
    // Unblocking brings them back without a new enqueue.
    queue.setBlocked(true);
    QVERIFY(queue.empty());
    QVERIFY(!queue.dequeue());
    queue.setBlocked(false);
    // Tasks are removed by the path of their entry. With c gone, the order left is d, b, a.
    queue.removeIf(c->getDownloadFilePath());

    QList<QSharedPointer<CourseCacheTask>> order;
    while (!queue.empty())
        order.append(queue.dequeue());
    // Compares the shared pointers, so these must be the very tasks that were queued and not equal
    // copies.
    QCOMPARE(order, (QList<QSharedPointer<CourseCacheTask>>{d, b, a}));
}

void tst_CoursewareCache::waitPrecacheIdle()
{
    // The pre-cache has nothing running once no entry path is registered.
    QTest::qWait(50);
}

void tst_CoursewareCache::precacheOrder()
{
    // Each body makes 15 chunks and takes about 0.2 s, so the first download is still running
    // while the other four courses are added.
    m_service.addPrefixRoute(QStringLiteral("GET"), QStringLiteral("/pre/"),
                             slow(QByteArray(60000, 'p')));
    LS::MainCoursewareCacheManager *manager = LS::MainCoursewareCacheManager::getInstance();
    const QList<LS::CourseInfo> courses = {
        course(QStringLiteral("first.pdf"), url(QStringLiteral("pre/first.pdf")), 100),
        course(QStringLiteral("late.pdf"), url(QStringLiteral("pre/late.pdf")), 300),
        course(QStringLiteral("mid1.pdf"), url(QStringLiteral("pre/mid1.pdf")), 200),
        course(QStringLiteral("mid2.pdf"), url(QStringLiteral("pre/mid2.pdf")), 200),
        course(QStringLiteral("early.pdf"), url(QStringLiteral("pre/early.pdf")), 50),
    };
    // The first course starts at once since nothing else runs. The others wait and then go by
    // time: 50, the two with 200 in reverse order of adding, and 300.
    for (const LS::CourseInfo &info : courses)
        manager->download(info);

    // The course with time 300 is the last in line, so once its entry exists the others have had
    // their turn.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(entryPath(courses.at(1))), 20000);
    QCOMPARE(requestedPaths(), (QStringList{"/pre/first.pdf", "/pre/early.pdf", "/pre/mid2.pdf",
                                            "/pre/mid1.pdf", "/pre/late.pdf"}));
    for (const LS::CourseInfo &info : courses)
        QVERIFY(QFileInfo::exists(entryPath(info)));
    // Cached entries are not fetched again.
    manager->download(courses.first());
    QTest::qWait(50);
    QCOMPARE(m_service.requests().size(), 5);
}

void tst_CoursewareCache::precachePausesInClassAndResumes()
{
    // Long enough, at about 1.5 s, for the class to open while the download is under way.
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/pre/big.pdf"),
                       slow(QByteArray(400000, 'b')));
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/pre/next.pdf"),
                       ScriptedReply::text("n"));
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/pre/fails.pdf"),
                       ScriptedReply::text("no", 404));
    LS::MainCoursewareCacheManager *manager = LS::MainCoursewareCacheManager::getInstance();
    LS::ClassroomWindowNotifier *notifier = LS::ClassroomWindowNotifier::getInstance();
    const LS::CourseInfo big =
        course(QStringLiteral("big.pdf"), url(QStringLiteral("pre/big.pdf")), 10);
    const LS::CourseInfo next =
        course(QStringLiteral("next.pdf"), url(QStringLiteral("pre/next.pdf")), 20);
    const LS::CourseInfo fails =
        course(QStringLiteral("fails.pdf"), url(QStringLiteral("pre/fails.pdf")), 5);

    manager->download(big);
    // The class may open only after the request has reached the service; otherwise there would be
    // no running download to stop.
    QTRY_COMPARE_WITH_TIMEOUT(m_service.requests().size(), 1, kWaitMs);
    {
        LS::ClassroomWindow classroom;
        // The test emits the notice itself, since constructing a window is not relied on to
        // announce it.
        emit notifier->currentClassroomWindowChanged(&classroom);
        // New courses only wait while the class is open; the stopped one waits too.
        emit LS::CourseDataHolder::getInstance()->courseAdded(
            QSharedPointer<LS::CourseInfoObject>::create(next));
        manager->download(fails);
        QTest::qWait(300);
        // Still the one request for big.pdf from before the class, so neither new course has
        // started.
        QCOMPARE(m_service.requests().size(), 1);
        // The stopped download leaves neither an entry nor a temporary, which means that it starts
        // from the beginning later.
        QVERIFY(!QFileInfo::exists(entryPath(big)));
        QCOMPARE(temporariesOf(entryPath(big)), QStringList());
        // Sent while the window still exists: the notice resumes the queue, not the end of the
        // window.
        emit notifier->classroomWindowClosed();
    }
    // Earliest first: the failing course, then the stopped one again, then the next one.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(entryPath(next)), 20000);
    // By time the order is 5, 10, 20. The 404 for the first does not hold up the ones behind it,
    // and big.pdf appears twice because it was stopped once.
    QCOMPARE(requestedPaths(),
             (QStringList{"/pre/big.pdf", "/pre/fails.pdf", "/pre/big.pdf", "/pre/next.pdf"}));
    QCOMPARE(readFile(entryPath(big)), QByteArray(400000, 'b'));
    QVERIFY(!QFileInfo::exists(entryPath(fails)));
}

void tst_CoursewareCache::precacheUnblockedAfterForcedLogout()
{
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/pre/after.pdf"),
                       ScriptedReply::text("a"));
    LS::MainCoursewareCacheManager *manager = LS::MainCoursewareCacheManager::getInstance();
    // On the heap, so that it can be deleted without classroomWindowClosed, the notice that
    // resumed the queue in precachePausesInClassAndResumes.
    auto *classroom = new LS::ClassroomWindow;
    emit LS::ClassroomWindowNotifier::getInstance()->currentClassroomWindowChanged(classroom);
    delete classroom; // a forced logout closes the class without a close notice
    LS::MainCoursewareCacheManager::destroy();

    const LS::CourseInfo after =
        course(QStringLiteral("after.pdf"), url(QStringLiteral("pre/after.pdf")), 1);
    manager->download(after);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(entryPath(after)), kWaitMs);
}

void tst_CoursewareCache::precacheSkipsOpenRoomOnUpdate()
{
    m_service.addPrefixRoute(QStringLiteral("GET"), QStringLiteral("/room/"),
                             ScriptedReply::text("r"));
    LS::CourseDataHolder *holder = LS::CourseDataHolder::getInstance();
    // No currentClassroomWindowChanged is emitted here, so the queue is not blocked, and what
    // holds back a course is the comparison of room ids alone.
    LS::ClassroomWindow classroom; // its room id is 0
    const LS::CourseInfo sameRoom =
        course(QStringLiteral("same.pdf"), url(QStringLiteral("room/same.pdf")), 1, 0);
    const LS::CourseInfo otherRoom =
        course(QStringLiteral("other.pdf"), url(QStringLiteral("room/other.pdf")), 1, 77);

    // Both kinds of update for the open room come before the one for room 77. If either were not
    // skipped, its request would show up in the list below.
    emit holder->courseUpdated(QSharedPointer<const LS::CourseInfoObject>::create(sameRoom));
    emit holder->courseMateUpdated(QString(),
                                   QSharedPointer<const LS::CourseInfoObject>::create(sameRoom));
    emit holder->courseUpdated(QSharedPointer<const LS::CourseInfoObject>::create(otherRoom));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(entryPath(otherRoom)), kWaitMs);
    // Gives a request that should not come some time to arrive before the list is checked.
    QTest::qWait(100);
    QCOMPARE(requestedPaths(), QStringList{"/room/other.pdf"});

    // An added course is fetched even for the open room; the room is compared for updates only.
    emit holder->courseAdded(QSharedPointer<LS::CourseInfoObject>::create(sameRoom));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(entryPath(sameRoom)), kWaitMs);
}

void tst_CoursewareCache::solverHits_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("downloadUrl");
    // Each string is appended to the entry's path: an empty one makes the entry itself a file, a
    // trailing slash makes a folder.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("hit");

    // The download URL by kind: package for slide decks, converted file for documents.
    QTest::newRow("pdf file") << int(LS::CW_PDF) << "folder/a.pdf"
                              << "http://h/a.pdf" << QStringList{""} << true;
    QTest::newRow("word document uses the converted file")
        << int(LS::CW_WORD) << "w.docx"
        << "http://h/w-conv.pdf" << QStringList{""} << true;
    QTest::newRow("unpacked deck")
        << int(LS::CW_PPT) << "d.pptx"
        << "http://h/d.zip" << QStringList{"/index.html", "/img/a.png"} << true;
    // A folder with nothing in it still counts as a hit, since there is no empty file to object
    // to.
    QTest::newRow("empty unpacked deck") << int(LS::CW_PPT) << "e.pptx"
                                         << "http://h/e.zip" << QStringList{"/"} << true;
    // A single file of zero bytes, here in a subfolder, turns the whole deck into a miss.
    QTest::newRow("deck with an empty file")
        << int(LS::CW_PPT) << "z.pptx"
        << "http://h/z.zip" << QStringList{"/index.html", "/sub/empty.js"} << false;
    // A deck has to be a folder. A plain file at its path is a miss, whatever it contains.
    QTest::newRow("deck cached as a file") << int(LS::CW_PPT) << "f.pptx"
                                           << "http://h/f.zip" << QStringList{""} << false;
}

void tst_CoursewareCache::solverHits()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QString, downloadUrl);
    QFETCH(QStringList, files);
    QFETCH(bool, hit);

    LS::CoursewareInfo info;
    info.cw_type = LS::CoursewareType(type);
    info.cw_name = name;
    // The address fields differ from each other, so a solver that picked the wrong one for the
    // type would look under another key and miss.
    info.cw_ori_url = QStringLiteral("http://h/original");
    info.cw_conv_url = QStringLiteral("http://h/w-conv.pdf");
    info.cw_package_url = downloadUrl;
    if (type == LS::CW_PDF)
        info.cw_ori_url = downloadUrl;

    // The name is cut to its last part, "folder/a.pdf" to "a.pdf", because the solver is expected
    // to do the same.
    const QString entry =
        CoursewareCacheNecessaryInfo(QFileInfo(name).fileName(), downloadUrl).cachedPath();
    for (const QString &file : files) {
        if (file.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(entry + file));
        else
            QVERIFY(writeFile(entry + file,
                              file.contains(QStringLiteral("empty")) ? QByteArray() : "x"));
    }

    CoursewareCacheSolver solver(&info);
    solver.closeMd5Checking();
    QSignalSpy finished(&solver, &CoursewareCacheSolver::cacheDownloadFinished);
    QSignalSpy missed(&solver, &CoursewareCacheSolver::cacheMiss);
    // Reason 7 stands for content that is in the cache but fails the check of the files.
    if (!hit)
        QTest::ignoreMessage(QtInfoMsg, "cache miss when 7");
    solver.fetchCache();
    // Read without waiting: for a cached entry the answer has to arrive before fetchCache returns.
    QCOMPARE(finished.size(), hit ? 1 : 0);
    QCOMPARE(missed.size(), hit ? 0 : 1);
    if (hit)
        QCOMPARE(finished.at(0).at(0).toString(), entry);
}

// The reason is the number in the log line. With auto-download off a missing or invalid entry
// gives 3; with it on, an entry that cannot be downloaded gives 4.
void tst_CoursewareCache::solverMisses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("autoDownload");
    QTest::addColumn<int>("reason");

    QTest::newRow("not cached, auto-download off") << "n.pdf" << false << 3;
    QTest::newRow("invalid entry, auto-download off") << "" << false << 3;
    QTest::newRow("invalid entry, auto-download on") << "" << true << 4;
}

void tst_CoursewareCache::solverMisses()
{
    QFETCH(QString, name);
    QFETCH(bool, autoDownload);
    QFETCH(int, reason);

    LS::CoursewareInfo info;
    info.cw_type = LS::CW_PDF;
    info.cw_name = name;
    // The address is valid in every row, so in the invalid rows it is the empty name alone that
    // spoils the entry.
    info.cw_ori_url = url(QStringLiteral("cw/never.pdf"));
    CoursewareCacheSolver solver(&info);
    solver.setAutoDownloadCache(autoDownload);
    QSignalSpy missed(&solver, &CoursewareCacheSolver::cacheMiss);
    QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("cache miss when %1").arg(reason)));
    solver.fetchCache();
    QCOMPARE(missed.size(), 1);
    // A download started by mistake would send its request a little later, so the count is taken
    // after a short wait.
    QTest::qWait(50);
    QCOMPARE(m_service.requests().size(), 0);
}

// Covers lookups that find nothing and go on to download. Reason 2 is a failed download; 7 is one
// that arrived but holds an empty file.
void tst_CoursewareCache::solverDownloads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("served");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("reason"); // -1: delivered

    QTest::newRow("file") << "dl.pdf" << int(LS::CW_PDF) << QByteArray("pdf") << 200 << -1;
    QTest::newRow("package") << "dl.pptx" << int(LS::CW_PPT) << zipBytes({{"index.html", "<p>", 0}})
                             << 200 << -1;
    QTest::newRow("download fails") << "gone.pdf" << int(LS::CW_PDF) << QByteArray("x") << 404 << 2;
    QTest::newRow("package with an empty file")
        << "hole.pptx" << int(LS::CW_PPT) << zipBytes({{"a.html", "a", 0}, {"b.css", {}, 0}}) << 200
        << 7;
}

void tst_CoursewareCache::solverDownloads()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QByteArray, served);
    QFETCH(int, status);
    QFETCH(int, reason);

    // A deck "dl.pptx" is served as "/cw/dl.pptx.zip"; the suffix makes the factory choose the
    // task that unpacks.
    const QString path =
        QStringLiteral("/cw/") + name + (type == LS::CW_PPT ? QStringLiteral(".zip") : QString());
    ScriptedReply reply = slow(served);
    reply.status = status;
    m_service.addRoute(QStringLiteral("GET"), path, reply);
    LS::CoursewareInfo info;
    info.cw_type = LS::CoursewareType(type);
    // The folder in front must not reach the cache: the entry below is worked out from the bare
    // name.
    info.cw_name = QStringLiteral("sub/") + name;
    // Both fields get the same address, so one set-up serves documents and decks. mid(1) drops the
    // slash that url() does not expect.
    info.cw_ori_url = info.cw_package_url = url(path.mid(1));

    CoursewareCacheSolver solver(&info);
    solver.closeMd5Checking();
    solver.setAutoDownloadCache(true);
    QSignalSpy started(&solver, &CoursewareCacheSolver::downloadStart);
    QSignalSpy finished(&solver, &CoursewareCacheSolver::cacheDownloadFinished);
    QSignalSpy missed(&solver, &CoursewareCacheSolver::cacheMiss);
    if (reason >= 0)
        QTest::ignoreMessage(QtInfoMsg,
                             qPrintable(QStringLiteral("cache miss when %1").arg(reason)));
    solver.fetchCache();
    // The start is announced from within fetchCache, before any data has come.
    QCOMPARE(started.size(), 1);
    // The sum covers both outcomes, so the wait ends on success and on failure, and the right one
    // is checked afterwards.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size() + missed.size(), 1, kWaitMs);
    const QString entry = CoursewareCacheNecessaryInfo(name, info.cw_ori_url).cachedPath();
    if (reason < 0) {
        QCOMPARE(finished.at(0).at(0).toString(), entry);
        QVERIFY(QFileInfo::exists(entry));
    }

    // Found in the cache the second time, with the same answer.
    CoursewareCacheSolver again(&info);
    QSignalSpy againFinished(&again, &CoursewareCacheSolver::cacheDownloadFinished);
    // The rejected package stays in the cache, so the second lookup finds it and gives reason 7
    // again. The 404 left nothing, and with auto-download not switched on that is reason 3.
    if (reason == 7)
        QTest::ignoreMessage(QtInfoMsg, "cache miss when 7");
    else if (reason >= 0)
        QTest::ignoreMessage(QtInfoMsg, "cache miss when 3");
    again.fetchCache();
    QCOMPARE(againFinished.size(), reason < 0 ? 1 : 0);
}

void tst_CoursewareCache::solverSecondWindowRefused()
{
    // 25 chunks take roughly 0.4 s, so the first solver's download is still running when the
    // second asks for the same entry.
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/cw/twice.pdf"),
                       slow(QByteArray(100000, 't')));
    LS::CoursewareInfo info;
    info.cw_type = LS::CW_PDF;
    info.cw_name = QStringLiteral("twice.pdf");
    info.cw_ori_url = url(QStringLiteral("cw/twice.pdf"));

    CoursewareCacheSolver first(&info);
    CoursewareCacheSolver second(&info);
    first.setAutoDownloadCache(true);
    second.setAutoDownloadCache(true);
    QSignalSpy firstDone(&first, &CoursewareCacheSolver::cacheDownloadFinished);
    QSignalSpy secondMissed(&second, &CoursewareCacheSolver::cacheMiss);
    first.fetchCache();
    QTest::ignoreMessage(QtInfoMsg, "cache miss when 4");
    second.fetchCache();
    // The second solver is refused within the call; it neither waits for the first one's download
    // nor shares its result.
    QCOMPARE(secondMissed.size(), 1);
    QVERIFY(firstDone.wait(kWaitMs));

    // A download that ends with nothing at the entry path.
    QFile::remove(firstDone.at(0).at(0).toString());
    QTest::ignoreMessage(QtInfoMsg, "cache miss when 6");
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("onTaskFinished error")));
    QVERIFY(QMetaObject::invokeMethod(&first, "onTaskFinished",
                                      Q_ARG(QString, firstDone.at(0).at(0).toString())));
}

void tst_CoursewareCache::solverMd5Path()
{
    LS::CoursewareInfo info;
    info.cw_type = LS::CW_PDF;
    info.cw_name = QStringLiteral("md5.pdf");
    info.cw_ori_url = QStringLiteral("http://h/md5.pdf");
    const QString entry = CoursewareCacheNecessaryInfo(info.cw_name, info.cw_ori_url).cachedPath();
    // The content is arbitrary: what counts is that its MD5 differs from the key in the name.
    QVERIFY(writeFile(entry, "whatever"));

    CoursewareCacheSolver solver(&info);
    QSignalSpy finished(&solver, &CoursewareCacheSolver::cacheDownloadFinished);
    QSignalSpy missed(&solver, &CoursewareCacheSolver::cacheMiss);
    // Plays the server's answer by calling the slot directly, with no request sent. invokeMethod
    // returns false when no such slot exists, hence the QVERIFY around each use.
    const auto answer = [&solver](int code) {
        auto resp = QSharedPointer<LS::FetchCoursewareMd5Response>::create();
        resp->code = code;
        return QMetaObject::invokeMethod(
            &solver, "slotFetchMd5Done",
            Q_ARG(QSharedPointer<LS::FetchCoursewareMd5Response>, resp));
    };
    QTest::ignoreMessage(QtInfoMsg, "cache miss when 0");
    // Any code but 0 should count as a failed MD5 request; 5 stands for one here. The network
    // error below ends in the same reason 0.
    QVERIFY(answer(5));
    QTest::ignoreMessage(QtInfoMsg, "cache miss when 0");
    QVERIFY(QMetaObject::invokeMethod(&solver, "slotFetchMd5NetError"));
    // The entry's key is the URL's MD5, which the file's content does not match.
    QTest::ignoreMessage(QtInfoMsg, "cache miss when 5");
    QVERIFY(answer(0));
    // One miss each for the error code, the network error and the mismatch.
    QCOMPARE(missed.size(), 3);
    // The mismatch also removes the cached file, which is why it is written again for the next
    // step.
    QVERIFY(!QFileInfo::exists(entry));

    // With the check off, a cached file is taken as it is.
    QVERIFY(writeFile(entry, "whatever"));
    solver.closeMd5Checking();
    QVERIFY(answer(0));
    QCOMPARE(finished.size(), 1);

    // An entry without a name is invalid after a good answer.
    LS::CoursewareInfo nameless = info;
    nameless.cw_name.clear();
    CoursewareCacheSolver invalid(&nameless);
    auto resp = QSharedPointer<LS::FetchCoursewareMd5Response>::create();
    resp->code = 0;
    QTest::ignoreMessage(QtInfoMsg, "cache miss when 1");
    QVERIFY(QMetaObject::invokeMethod(&invalid, "slotFetchMd5Done",
                                      Q_ARG(QSharedPointer<LS::FetchCoursewareMd5Response>, resp)));
}

// The child: a client that downloads one zipped entry and keeps running until it is
// killed (or the entry is done). It tells the parent the entry's path, and at the end the
// number of files it found there.
static int runCacheChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Argument 0 is the program and 1 the flag, followed by the source address and the entry name,
    // which makes four in all.
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    LS::GlobalNetworkManager::GetInstance()->startThread();
    LS::UserConfig::Create(QString::fromLatin1(kAccount));
    // The factory takes the name first and the address second, the reverse of the order on the
    // command line.
    QSharedPointer<CourseCacheTask> task =
        LS::CoursewareCacheTaskFactory().createSharedTask(args.at(3), args.at(2));
    if (!task)
        return 2;
    // Qt::endl also flushes, so the parent can read the path even when the child is killed later
    // on.
    QTextStream(stdout) << task->getDownloadFilePath() << Qt::endl;
    // Counts at the moment the signal arrives, not afterwards, so a full count proves that the
    // tree was complete when finished was emitted.
    QObject::connect(task.data(), &LS::DownloadTask::finished, &app, [](const QString &path) {
        int files = 0;
        QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++files;
        }
        QTextStream(stdout) << files << Qt::endl;
        QCoreApplication::quit();
    });
    // Without this the child would stay in its event loop after a failed download, and the parent
    // would wait until its time ran out.
    QObject::connect(task.data(), &LS::DownloadTask::taskNetError, &app,
                     [] { QCoreApplication::exit(1); });
    LS::GlobalDownloadManager::getInstance()->download(task);
    const int rc = app.exec();
    // Stops the network thread while the application object still exists, in the same order as
    // cleanupTestCase.
    LS::GlobalNetworkManager::GetInstance()->exitThread();
    return rc;
}

// The macro expands to a whole body of main, with its own application object and return statement.
// Wrapping it in a function lets main go on after the tests.
static int runTests(int argc, char **argv)
{
    QTEST_MAIN_IMPL(tst_CoursewareCache)
}

int main(int argc, char *argv[])
{
    // Decided before Qt Test sees the arguments, since it would reject the flag as an unknown
    // option.
    const bool child = argc > 1 && qstrcmp(argv[1], kCacheChild) == 0;
    const int rc = child ? runCacheChild(argc, argv) : runTests(argc, argv);
    // Both functions have destroyed their application object by now. Waiting here keeps leftover
    // threads from running on while the return from main destroys static objects.
    LS::Test::waitUntilOtherThreadsEnd();
    return rc;
}
#include "tst_coursewarecache.moc"
