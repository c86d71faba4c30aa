/*
 * Runs the updater program against a local update service and judges it by its effects: its log,
 * the requests it makes, the bundle it leaves and whether the client was started. One temporary
 * folder, service and bundle serve the whole run; init() resets the shared parts before each case
 * and cleanup() ends the programs a case started. A case typically publishes patches, writes the
 * update information, starts the updater and waits for a result line in its log. After an update
 * has succeeded or failed the updater stays open for the user, so those cases wait for output and
 * not for its end.
 */
#include "UpdaterTestBundle.h"

#include "Base/AppChannel.h"
#include "Base/AppIdentity.h"
#include "Base/log/LogUploadRecord.h"
#include "Base/log/ProgramLog.h"
#include "FileStore.h"
#include "LocalService.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace LS;
using Test::PatchEntry;
using Test::ZipEntries;

namespace {

// A program's end is waited for, never timed: the bound only ends a test gone wrong, with room
// for an instrumented build on a loaded machine.
constexpr int kEndMs = 60000;
// Shared by both sides of the log upload: init() writes it to hosts.ini as UPLOAD_TOKEN_KEY, and
// the file store is built with the same value.
const QByteArray kTokenKey = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
// Searched for in the updater's log to learn how an update ended, so both texts must match what
// the program logs, letter for letter.
const QByteArray kSucceeded = "FolimoUpdate::updateResult succ.";
const QByteArray kFailed = "FolimoUpdate::updateResult failed.";
} // namespace

// The updater program in a temporary bundle against the local service. The service
// answers on this thread, so every wait keeps the event loop running.
class tst_UpdaterProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startsClientWithoutUpdate_data();
    void startsClientWithoutUpdate();
    void appliesPatchChainAndScript();
    void failedUpdate_data();
    void failedUpdate();
    void hiddenEntries_data();
    void hiddenEntries();
    void opensFullInstaller();
    void secondUpdaterShowsFirst();
    void stopsRunningLogUploader();

private:
    QProcess *startUpdater(const QStringList &arguments);
    QStringList windowArguments() const;
    bool waitForOutput(QProcess *process, const QByteArray &text, int timeoutMs = 15000);
    // What the updater of process wrote to its log file.
    QByteArray output(QProcess *process) const;
    QStringList updateRequests() const;
    QStringList backupsLeft() const;

    QTemporaryDir m_tmp;
    Test::LocalService m_service;
    std::unique_ptr<Test::UpdaterTestBundle> m_bundle;
    // Owns the started programs until cleanup(), so the plain pointers a case works with stay
    // valid to its end.
    std::vector<std::unique_ptr<QProcess>> m_processes;
    // What each program wrote to its terminal, and the process id it ran with.
    QHash<QProcess *, QByteArray> m_terminal;
    // Kept here because QProcess reports 0 as the id once the program has ended, while output()
    // still needs it to find the log lines.
    QHash<QProcess *, qint64> m_pid;
};

void tst_UpdaterProcess::initTestCase()
{
    // QSignalSpy can record the second argument of QProcess::finished only if its type is
    // registered.
    qRegisterMetaType<QProcess::ExitStatus>();
    QVERIFY(m_tmp.isValid());
    // Marks and local sockets live in the temporary folder: this run has its own.
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    // The programs name themselves so; all then share the application-data folder.
    QCoreApplication::setApplicationName(QStringLiteral("Veltro"));
    QVERIFY(m_service.start());

    m_bundle.reset(new Test::UpdaterTestBundle(m_tmp.path()));
    // install() copies into this folder and does not make it; create() first runs later, in
    // init().
    QVERIFY(QDir().mkpath(m_bundle->programDir()));
    QVERIFY(m_bundle->install(QStringLiteral(LS_UPDATER), QLatin1String(UPDATER_IDENTIFIER)));
    QVERIFY(m_bundle->install(QStringLiteral(LS_STUB_CLIENT), QLatin1String(MAIN_RPOC_EXE)));
    // The prefix matches the base URL that init() writes to hosts.ini, which ends in "update/".
    m_service.addStaticDir(QStringLiteral("/update/"), m_bundle->updateRoot());
    // Child processes inherit the variable: the updater from this test, the client from the
    // updater.
    qputenv("LS_CLIENT_RECORD", QFile::encodeName(m_bundle->clientRecord()));
}

void tst_UpdaterProcess::init()
{
    // Writing hosts.ini for every case also undoes a case that pointed the updater at another
    // host.
    QVERIFY(m_bundle->create(m_service.baseUrl() + QStringLiteral("update/"),
                             "UPLOAD_TOKEN_KEY=" + kTokenKey + "\n"));
    // This takes the platform folder that create() has just made with it, hence the mkpath that
    // follows.
    QVERIFY(QDir(m_bundle->updateRoot()).removeRecursively());
    QVERIFY(QDir().mkpath(m_bundle->platformFolder()));
    // A failed update keeps the archive it downloaded; the next case starts without it.
    QVERIFY(QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                 QStringLiteral("/update"))
                .removeRecursively());
    // A record from an earlier case would otherwise pass for a client start in this one.
    QFile::remove(m_bundle->clientRecord());
    // The newline marks the file as untouched: the patches in these cases store their version
    // without one, so a comparison also tells who wrote the file last.
    QVERIFY(m_bundle->setVersion("2.0.3\n"));
    m_service.clearRequests();
}

void tst_UpdaterProcess::cleanup()
{
    // Programs asked to leave take their marks with them; a killed one leaves its
    // shared-memory segment behind after this run's temporary folder is gone.
    for (const char *id : {UPDATER_IDENTIFIER, UPLOADER_IDENTTIFIER})
        AppChannel::SendAppMsg(QLatin1String(id), QLatin1String(APP_EXIT_MSG));
    for (auto &process : m_processes) {
        // A program gets ten seconds to follow the exit message before it is killed. The second
        // wait lets the killed one end before its QProcess is destroyed.
        if (process->state() != QProcess::NotRunning && !process->waitForFinished(10000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    // The processes go before the terminal output is looked at, since their readyRead handlers
    // write into m_terminal.
    m_processes.clear();
    m_service.clearRoutes();
    // What the programs say goes to their log files, never to the terminal they were started
    // from.
    QByteArray terminal;
    for (const QByteArray &said : qAsConst(m_terminal))
        terminal += said;
    m_terminal.clear();
    m_pid.clear();
    // Checked last: a failing check returns at once, and the containers must be empty by then or
    // the next case would inherit their contents.
    QVERIFY2(terminal.isEmpty(), terminal.constData());
}

// Returns a plain pointer, or null if the program does not start within five seconds. Ownership
// goes to m_processes before that is known, so cleanup() handles a failed start as well.
QProcess *tst_UpdaterProcess::startUpdater(const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    // With the channels merged, text on standard error counts in the terminal check too.
    process->setProcessChannelMode(QProcess::MergedChannels);
    QProcess *raw = process.get();
    connect(raw, &QProcess::readyRead, this, [this, raw] { m_terminal[raw] += raw->readAll(); });
    raw->start(m_bundle->programDir() + QLatin1String(UPDATER_IDENTIFIER), arguments);
    m_processes.push_back(std::move(process));
    if (!raw->waitForStarted(5000))
        return nullptr;
    m_pid.insert(raw, raw->processId());
    return raw;
}

QByteArray tst_UpdaterProcess::output(QProcess *process) const
{
    // Updaters started one after another share a log file, so lines are picked by process id. The
    // brackets belong to the tag: "[47] " does not match a line of process 4711. A line without
    // the tag, such as the second line of a longer message, is left out.
    const QByteArray tag = '[' + QByteArray::number(m_pid.value(process)) + "] ";
    const QByteArray log =
        Test::UpdaterTestBundle::readFile(ProgramLog::FilePath(QLatin1String(UPDATER_IDENTIFIER)));
    QByteArray lines;
    for (const QByteArray &line : log.split('\n')) {
        if (line.contains(tag))
            lines += line + '\n';
    }
    return lines;
}

QStringList tst_UpdaterProcess::windowArguments() const
{
    // appDir has to stay first, because the case with the quoted path replaces the first element.
    return {QStringLiteral("appDir=") + m_bundle->programDir(), QStringLiteral("env=5"),
            QStringLiteral("updateInfoPath=") + m_bundle->updateInfoPath()};
}

bool tst_UpdaterProcess::waitForOutput(QProcess *process, const QByteArray &text, int timeoutMs)
{
    // The log is read again at each poll. Between polls qWaitFor processes events, which the
    // service needs in order to answer the updater.
    return QTest::qWaitFor([&] { return output(process).contains(text); }, timeoutMs);
}

QStringList tst_UpdaterProcess::updateRequests() const
{
    QStringList paths;
    for (const Test::RecordedRequest &request : m_service.requests()) {
        // Keeps the last two parts of the path, so "/update/client/classroom-mac/2.0.4/patch.zip"
        // becomes "2.0.4/patch.zip". Requests outside the update folder, such as those of a log
        // uploader, are dropped.
        if (request.path.startsWith(QLatin1String("/update/")))
            paths.append(request.path.section(QLatin1Char('/'), -2));
    }
    return paths;
}

// What an update moved aside while it copied ("<name>.<seconds>") and left in the bundle.
QStringList tst_UpdaterProcess::backupsLeft() const
{
    // Matches a path ending in a dot and at least nine digits, with an optional second number:
    // "version.1700000000" and "version.1700000000.1" match, while a name ending in "2.0.4" does
    // not.
    const QRegularExpression backup(QStringLiteral("\\.\\d{9,}(\\.\\d+)?$"));
    QStringList found;
    // Hidden entries are listed too, since a patch can replace files whose names start with a dot.
    QDirIterator it(m_bundle->contents(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (backup.match(path).hasMatch())
            found.append(path);
    }
    return found;
}

void tst_UpdaterProcess::startsClientWithoutUpdate_data()
{
    // An empty list means the usual window arguments. "quoted" and "none" are markers that the
    // test turns into real arguments; any other list is passed on as it is.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withPatches");
    QTest::addColumn<QStringList>("clientArguments");

    const QStringList restart{QStringLiteral("noCheckUpdate=1")};
    QTest::newRow("nothing newer") << QStringList() << true << restart;
    QTest::newRow("no entries") << QStringList() << false << restart;
    QTest::newRow("appDir in quotes") << QStringList{QStringLiteral("quoted")} << true << restart;
    // Without appDir the client is still started, but it does not get noCheckUpdate=1.
    QTest::newRow("only updateInfoPath")
        << QStringList{QStringLiteral("updateInfoPath=x")} << true << QStringList();
    QTest::newRow("no arguments") << QStringList{QStringLiteral("none")} << true << QStringList();
}

void tst_UpdaterProcess::startsClientWithoutUpdate()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, withPatches);
    QFETCH(QStringList, clientArguments);

    QList<QJsonObject> entries;
    if (withPatches)
        entries = {PatchEntry(QStringLiteral("2.0.3"), QStringLiteral("p.zip")),
                   PatchEntry(QStringLiteral("2.0.2.20"), QStringLiteral("p.zip"))};
    QVERIFY(m_bundle->writeUpdateInfo(entries));
    if (arguments.isEmpty()) {
        arguments = windowArguments();
    } else if (arguments.first() == QLatin1String("quoted")) {
        arguments = windowArguments();
        // The quotes are part of the argument itself, and the updater has to see past them to
        // reach the same folder as in the plain case.
        arguments.first() = QStringLiteral("appDir=\"%1\"").arg(m_bundle->programDir());
    } else if (arguments.first() == QLatin1String("none")) {
        arguments.clear();
    }

    QProcess *updater = startUpdater(arguments);
    QVERIFY(updater);
    QVERIFY(updater->waitForFinished(kEndMs));
    QCOMPARE(updater->exitStatus(), QProcess::NormalExit);
    QCOMPARE(updater->exitCode(), 0);
    // The client runs as a program of its own, so its record may appear after the updater has
    // ended.
    QTRY_VERIFY_WITH_TIMEOUT(!m_bundle->clientStart().isEmpty(), 5000);
    const QStringList start = m_bundle->clientStart();
    // The first line of the record is the working folder; the arguments follow it.
    QCOMPARE(start.mid(1), clientArguments);
    // QDir compares folders and not spellings, so the slash at the end of programDir() makes no
    // difference.
    if (!clientArguments.isEmpty())
        QCOMPARE(QDir(start.first()), QDir(m_bundle->programDir()));
    QVERIFY(updateRequests().isEmpty());
}

void tst_UpdaterProcess::appliesPatchChainAndScript()
{
    QByteArray md5;
    // An archive for the installed version is on offer as well. Taking it by mistake would succeed
    // and then show up in the request list.
    QVERIFY(m_bundle->publishZip(QStringLiteral("2.0.3"), QStringLiteral("patch_2.0.3.zip"),
                                 {{"Contents/Resources/version", "2.0.3-again"}}));
    // A file of the patch takes the place of a folder of the bundle.
    QVERIFY(QDir().mkpath(m_bundle->resourcesDir() + QStringLiteral("/skin")));
    QVERIFY(Test::UpdaterTestBundle::writeFile(
        m_bundle->resourcesDir() + QStringLiteral("/skin/old.css"), "old"));
    // One entry uses backslashes as separators and must still land in Contents/Resources. WriteZip
    // stores no permissions, yet the tool has to be executable once it is in the bundle.
    QVERIFY(m_bundle->publishZip(QStringLiteral("2.0.4"), QStringLiteral("patch_2.0.4.zip"),
                                 {{"Contents/MacOS/marlo_classroom_tool", "#!/bin/sh\n"},
                                  {"Contents\\Resources\\version", "2.0.4"},
                                  {"Contents/Resources/data/notes.txt", "four"},
                                  {"Contents/Resources/skin", "new skin"}},
                                 &md5));
    // Writes two files that 2.0.4 writes as well, so the final "2.0.5" and "five" show that the
    // older patch went in first.
    QVERIFY(m_bundle->publishZip(
        QStringLiteral("2.0.5"), QStringLiteral("patch_2.0.5.zip"),
        {{"Contents/Resources/version", "2.0.5"}, {"Contents/Resources/data/notes.txt", "five"}}));
    // The script sees the bundle as the last patch left it.
    const QString marker = m_tmp.filePath(QStringLiteral("script-ran"));
    QVERIFY(m_bundle->publish(QStringLiteral("2.0.5"), QStringLiteral("after.sh"),
                              "cat '" + QFile::encodeName(m_bundle->resourcesDir()) +
                                  "/version' > '" + QFile::encodeName(marker) + "'\n"));
    // A patch named with size 0 counts as none: without a script the entry is skipped.
    QJsonObject sizeless = PatchEntry(QStringLiteral("2.0.4.5"), QStringLiteral("ignored.zip"));
    sizeless.insert(QStringLiteral("diffPatchSize"), 0);
    // File order is newest first; "md5File" of 2.0.5 is no MD5 and goes unchecked.
    QVERIFY(m_bundle->writeUpdateInfo(
        {PatchEntry(QStringLiteral("2.0.5"), QStringLiteral("patch_2.0.5.zip"),
                    QStringLiteral("after.sh"), true, QStringLiteral("n/a")),
         sizeless,
         PatchEntry(QStringLiteral("2.0.4"), QStringLiteral("patch_2.0.4.zip"), QString(), false,
                    QString::fromLatin1(md5)),
         PatchEntry(QStringLiteral("2.0.3"), QStringLiteral("patch_2.0.3.zip"))}));

    QProcess *updater = startUpdater(windowArguments());
    QVERIFY(updater);
    QVERIFY2(waitForOutput(updater, kSucceeded), output(updater).constData());
    QCOMPARE(updateRequests(), QStringList({QStringLiteral("2.0.4/patch_2.0.4.zip"),
                                            QStringLiteral("2.0.5/patch_2.0.5.zip"),
                                            QStringLiteral("2.0.5/after.sh")}));
    QCOMPARE(m_bundle->version(), QByteArray("2.0.5"));
    QCOMPARE(Test::UpdaterTestBundle::readFile(m_bundle->resourcesDir() +
                                               QStringLiteral("/data/notes.txt")),
             QByteArray("five"));
    const QFileInfo tool(m_bundle->programDir() + QStringLiteral("marlo_classroom_tool"));
    QVERIFY(tool.isExecutable());
    QCOMPARE(Test::UpdaterTestBundle::readFile(marker), QByteArray("2.0.5"));
    QCOMPARE(Test::UpdaterTestBundle::readFile(m_bundle->resourcesDir() + QStringLiteral("/skin")),
             QByteArray("new skin"));
    QCOMPARE(backupsLeft(), QStringList());
    // The success page waits for the user; the client has not been started yet.
    QVERIFY(m_bundle->clientStart().isEmpty());
    QCOMPARE(updater->state(), QProcess::Running);
    // The first updater must be gone before the next start, because a second one beside it would
    // just bring the first to the front and leave.
    updater->kill();
    QVERIFY(updater->waitForFinished(kEndMs));

    // Started again on the same information, nothing is newer: the client runs.
    QProcess *again = startUpdater(windowArguments());
    QVERIFY(again);
    QVERIFY(again->waitForFinished(kEndMs));
    QCOMPARE(again->exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_bundle->clientStart().mid(1),
                              QStringList{QStringLiteral("noCheckUpdate=1")}, 5000);
}

void tst_UpdaterProcess::failedUpdate_data()
{
    // versionAfter is the raw content of the version file, requests the files fetched up to the
    // failure in their order, and reason a piece of the text the updater logs for it.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QByteArray>("versionAfter");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QByteArray>("reason");

    const QString patch = QStringLiteral("2.0.4/patch.zip");
    const QByteArray unchanged("2.0.3\n");
    QTest::newRow("download fails")
        << "download" << unchanged << QStringList{patch} << QByteArray("slt_DownloadFailed");
    // Patches applied before the failing step stay applied.
    QTest::newRow("script fails") << "script" << QByteArray("2.0.4")
                                  << QStringList{patch, QStringLiteral("2.0.4/fail.sh")}
                                  << QByteArray("update script failed");
    QTest::newRow("md5 mismatch") << "md5" << unchanged << QStringList{patch}
                                  << QByteArray("patch md5 mismatch");
    QTest::newRow("damaged archive")
        << "damaged" << unchanged << QStringList{patch} << QByteArray("unzOpen file failed");
    // Nothing would ever report back for it: the update fails instead of waiting.
    QTest::newRow("script without a file name")
        << "nameless" << QByteArray("2.0.4") << QStringList{patch}
        << QByteArray("no file to download");
    // The base URL names another host, so the local service must not see a request for an update
    // file.
    QTest::newRow("plain http from another host")
        << "untrusted" << unchanged << QStringList() << QByteArray("refusing an update file");
    QTest::newRow("archive leaves the bundle") << "escape" << unchanged << QStringList{patch}
                                               << QByteArray("entry outside the output folder");
    // The version file is copied before the clash is met; it must be put back.
    QTest::newRow("folder where the bundle has a file")
        << "clash" << unchanged << QStringList{patch} << QByteArray("cannot place the folder");
}

void tst_UpdaterProcess::failedUpdate()
{
    QFETCH(QString, failure);
    QFETCH(QByteArray, versionAfter);
    QFETCH(QStringList, requests);
    QFETCH(QByteArray, reason);

    const QString version = QStringLiteral("2.0.4");
    const QString patch = QStringLiteral("patch.zip");
    // Starts as a good patch for 2.0.4. Each failure spoils one thing about the setup, so the
    // logged reason can be tied to it.
    ZipEntries entries{{"Contents/Resources/version", "2.0.4"}};
    QString script;
    QString md5;
    if (failure == QLatin1String("script")) {
        script = QStringLiteral("fail.sh");
        QVERIFY(m_bundle->publish(version, script, "exit 3\n"));
    } else if (failure == QLatin1String("md5")) {
        // Has the form of an MD5, in mixed case, but belongs to another content. A text that is no
        // MD5 would go unchecked, as the patch chain case shows.
        md5 = QStringLiteral("0123456789abcdef0123456789ABCDEF");
    } else if (failure == QLatin1String("nameless")) {
        // Nothing follows the last slash, so there is no name to save the script under. The patch
        // of the same entry is applied before that matters, hence 2.0.4 as the version afterwards.
        script = QStringLiteral("scripts/");
    } else if (failure == QLatin1String("untrusted")) {
        // Rewrites hosts.ini with the other base URL; init() restores the local one before the
        // next case.
        QVERIFY(m_bundle->create(QStringLiteral("http://192.0.2.1/update/")));
    } else if (failure == QLatin1String("escape")) {
        // The leading ".." parts would lead out of the folder the archive is unpacked into.
        entries.append(qMakePair(QByteArray("../../escaped.txt"), QByteArray("outside")));
    } else if (failure == QLatin1String("clash")) {
        // The bundle holds a plain file where the archive brings a folder of the same name. init()
        // does not clear the resources, so the file remains for later cases.
        QVERIFY(Test::UpdaterTestBundle::writeFile(m_bundle->resourcesDir() + QStringLiteral("/zz"),
                                                   "a file"));
        entries.append(qMakePair(QByteArray("Contents/Resources/zz/inner.txt"), QByteArray("x")));
    }
    // "damaged" starts with the ZIP signature but goes on as text, so it downloads well and fails
    // on opening. For "download" no archive is published, which makes the request itself fail.
    if (failure == QLatin1String("damaged"))
        QVERIFY(m_bundle->publish(version, patch, "PK\x03\x04 not really a zip archive"));
    else if (failure != QLatin1String("download"))
        QVERIFY(m_bundle->publishZip(version, patch, entries));
    // The next entry is never reached after a failure.
    QVERIFY(m_bundle->publishZip(QStringLiteral("2.0.5"), patch,
                                 {{"Contents/Resources/version", "2.0.5"}}));
    // The updater works from the end of the list, so 2.0.4 comes first in time. That entry is
    // forced, which lets the update begin without a click.
    QVERIFY(m_bundle->writeUpdateInfo({PatchEntry(QStringLiteral("2.0.5"), patch),
                                       PatchEntry(version, patch, script, true, md5)}));

    QProcess *updater = startUpdater(windowArguments());
    QVERIFY(updater);
    QVERIFY2(waitForOutput(updater, kFailed), output(updater).constData());
    QVERIFY(!output(updater).contains(kSucceeded));
    // Checking the reason keeps a row from passing on some other failure than the one it sets up.
    QVERIFY2(output(updater).contains(reason), output(updater).constData());
    QCOMPARE(m_bundle->version(), versionAfter);
    QCOMPARE(updateRequests(), requests);
    QVERIFY(!QFileInfo::exists(m_tmp.filePath(QStringLiteral("Veltro/../escaped.txt"))));
    QVERIFY(!QFileInfo::exists(m_tmp.filePath(QStringLiteral("escaped.txt"))));
    // Holds for every row: what was moved aside has been put back or removed by the time the
    // failure is reported.
    QCOMPARE(backupsLeft(), QStringList());
    if (failure == QLatin1String("clash")) {
        QCOMPARE(
            Test::UpdaterTestBundle::readFile(m_bundle->resourcesDir() + QStringLiteral("/zz")),
            QByteArray("a file"));
    }
    // The failed page waits for the user; the client is not started.
    QCOMPARE(updater->state(), QProcess::Running);
    QVERIFY(m_bundle->clientStart().isEmpty());
}

void tst_UpdaterProcess::hiddenEntries_data()
{
    QTest::addColumn<bool>("clash");
    QTest::newRow("copied into the bundle") << false;
    // A hidden folder of the patch where the bundle has a file: the whole update fails.
    QTest::newRow("one cannot be copied") << true;
}

void tst_UpdaterProcess::hiddenEntries()
{
    QFETCH(bool, clash);
    // The folder that contains Contents. Paths in an archive are relative to it, so ".bundle-note"
    // ends up right here.
    const QString bundle = QDir(m_bundle->contents() + QStringLiteral("/..")).absolutePath();
    const QStringList left{m_bundle->resourcesDir() + QStringLiteral("/.keep"),
                           m_bundle->resourcesDir() + QStringLiteral("/.cache"),
                           bundle + QStringLiteral("/.bundle-note")};
    // init() leaves these files alone, so copies from an earlier row are removed; otherwise the
    // checks below could be met by old files.
    for (const QString &path : left)
        QFile::remove(path);
    if (clash) {
        // The archive brings ".cache" as a folder, with a file inside, so the plain file put here
        // stands in its way.
        QVERIFY(Test::UpdaterTestBundle::writeFile(
            m_bundle->resourcesDir() + QStringLiteral("/.cache"), "a file"));
    }
    // Hidden files at two depths, in the resources and at the root of the bundle, so both levels
    // of the copy have to pick them up.
    ZipEntries entries{{"Contents/Resources/.keep", "kept"},
                       {".bundle-note", "at the root"},
                       {"Contents/Resources/version", "2.0.4"}};
    if (clash)
        entries.append(qMakePair(QByteArray("Contents/Resources/.cache/inner"), QByteArray("x")));
    QVERIFY(
        m_bundle->publishZip(QStringLiteral("2.0.4"), QStringLiteral("patch_2.0.4.zip"), entries));
    QVERIFY(m_bundle->writeUpdateInfo(
        {PatchEntry(QStringLiteral("2.0.4"), QStringLiteral("patch_2.0.4.zip"), QString(), true)}));

    QProcess *updater = startUpdater(windowArguments());
    QVERIFY(updater);
    QVERIFY2(waitForOutput(updater, clash ? kFailed : kSucceeded), output(updater).constData());
    // The folder the updater downloads and unpacks into. The test finds it because it runs under
    // the same application name.
    const QString patchDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                             QStringLiteral("/update/update_patch");
    // What was unpacked goes whether the update succeeded or not.
    QVERIFY(!QFileInfo::exists(patchDir + QStringLiteral("/patch_2.0.4")));
    QCOMPARE(backupsLeft(), QStringList());
    if (clash) {
        QCOMPARE(m_bundle->version(), QByteArray("2.0.3\n"));
        // Files that are new to the bundle must be absent after the failure, whether or not the
        // copy had reached them before the clash.
        QVERIFY(!QFileInfo::exists(m_bundle->resourcesDir() + QStringLiteral("/.keep")));
        QVERIFY(!QFileInfo::exists(bundle + QStringLiteral("/.bundle-note")));
        QCOMPARE(
            Test::UpdaterTestBundle::readFile(m_bundle->resourcesDir() + QStringLiteral("/.cache")),
            QByteArray("a file"));
        // After a failure the downloaded archive stays; after a success the whole folder is gone,
        // as the last check of this case shows.
        QVERIFY(QFileInfo::exists(patchDir + QStringLiteral("/patch_2.0.4.zip")));
        return;
    }
    QCOMPARE(m_bundle->version(), QByteArray("2.0.4"));
    QCOMPARE(Test::UpdaterTestBundle::readFile(m_bundle->resourcesDir() + QStringLiteral("/.keep")),
             QByteArray("kept"));
    QCOMPARE(Test::UpdaterTestBundle::readFile(bundle + QStringLiteral("/.bundle-note")),
             QByteArray("at the root"));
    QVERIFY(!QFileInfo::exists(patchDir));
}

void tst_UpdaterProcess::opensFullInstaller()
{
    // The system's opener, replaced by one that notes what it was given.
    const QString bin = m_tmp.filePath(QStringLiteral("bin"));
    const QString opened = m_tmp.filePath(QStringLiteral("opened"));
    QVERIFY(QDir().mkpath(bin));
    const QString opener = bin + QStringLiteral("/xdg-open");
    // printf adds no newline, so the file holds the path exactly as the opener received it.
    QVERIFY(Test::UpdaterTestBundle::writeFile(opener, "#!/bin/sh\nprintf %s \"$1\" > '" +
                                                           QFile::encodeName(opened) + "'\n"));
    // A newly written file is not executable, and the search through PATH would pass it over.
    QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(m_bundle->publish(QStringLiteral("2.0.5"), QStringLiteral("Veltro-2.0.5.run"),
                              "installer"));

    // The flag sits on an older entry; the installer comes from the newest one.
    QJsonObject newest = PatchEntry(QStringLiteral("2.0.5"), QStringLiteral("patch.zip"));
    // writeUpdateInfo() also sets an installer name at the top level. The request checked below
    // shows that the name in the entry is the one used.
    newest.insert(QStringLiteral("installer"), QStringLiteral("Veltro-2.0.5.run"));
    QJsonObject full = PatchEntry(QStringLiteral("2.0.4"), QStringLiteral("patch.zip"));
    full.insert(QStringLiteral("totalUpdate"), true);
    QVERIFY(m_bundle->writeUpdateInfo({newest, full}));

    const QByteArray path = qgetenv("PATH");
    // The updater gets its copy of the environment when it starts, so the changed PATH is needed
    // just for that call. It is put back before a check can leave the function.
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    QProcess *updater = startUpdater(windowArguments());
    qputenv("PATH", path);
    QVERIFY(updater);
    // The installer takes over: the window closes and the client is not started.
    // The service answers on this thread: wait with the event loop running.
    QVERIFY2(QTest::qWaitFor([updater] { return updater->state() == QProcess::NotRunning; }, 15000),
             output(updater).constData());
    QCOMPARE(updater->exitCode(), 0);
    // A full update fetches the installer and nothing else: neither entry's patch.zip may be
    // requested.
    QCOMPARE(updateRequests(), QStringList{QStringLiteral("2.0.5/Veltro-2.0.5.run")});
    const QByteArray installer = Test::UpdaterTestBundle::readFile(opened);
    QVERIFY(installer.endsWith("/update/update_patch/Veltro-2.0.5.run"));
    // Follows the path the opener was given, which proves that it leads to the complete download.
    QCOMPARE(Test::UpdaterTestBundle::readFile(QString::fromLocal8Bit(installer)),
             QByteArray("installer"));
    QVERIFY(m_bundle->clientStart().isEmpty());
    QCOMPARE(m_bundle->version(), QByteArray("2.0.3\n"));
}

void tst_UpdaterProcess::secondUpdaterShowsFirst()
{
    QVERIFY(m_bundle->publishZip(QStringLiteral("2.0.4"), QStringLiteral("patch.zip"),
                                 {{"Contents/Resources/version", "2.0.4"}}));
    QVERIFY(m_bundle->writeUpdateInfo(
        {PatchEntry(QStringLiteral("2.0.4"), QStringLiteral("patch.zip"))}));
    QProcess *first = startUpdater(windowArguments());
    QVERIFY(first);
    // Not forced: the first one waits for the user's click.
    QVERIFY2(waitForOutput(first, "find new version"), output(first).constData());

    // Started with the same arguments while the first one waits. It has to notice the other, ask
    // it to show itself and leave with code 0.
    QProcess *second = startUpdater(windowArguments());
    QVERIFY(second);
    QVERIFY(second->waitForFinished(kEndMs));
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(waitForOutput(first, "app_show received", 5000));
    QCOMPARE(first->state(), QProcess::Running);
    // The second start must not set anything off: no download has begun and no client runs.
    QVERIFY(updateRequests().isEmpty());
    QVERIFY(m_bundle->clientStart().isEmpty());
}

void tst_UpdaterProcess::stopsRunningLogUploader()
{
    // A log uploader that stays: the store refuses every upload credential.
    QTemporaryDir storeDir;
    Test::FileStore store(storeDir.path(), kTokenKey);
    // The count is far above what the uploader can ask for during this case, so the refusals do
    // not run out while the updater works.
    store.failNext(Test::FileStore::Credential, Test::FileStore::Refused, 100000);
    Test::registerFileStoreRoutes(m_service, store);
    QVERIFY(Test::UpdaterTestBundle::writeFile(m_bundle->resourcesDir() +
                                                   QStringLiteral("/upload.json"),
                                               Test::FileStore::uploadJson(m_service.baseUrl())));
    QVERIFY(m_bundle->install(QStringLiteral(LS_LOG_UPLOADER), QLatin1String(LOG_UPLOADER_EXE)));
    const QString log = m_tmp.filePath(QStringLiteral("Classroom_2026_12_01_00_00_00_000.txt"));
    QVERIFY(Test::UpdaterTestBundle::writeFile(log, "a log line\r\n"));
    {
        // The block ends the test's own use of the records before the uploader starts and has to
        // find the log file in them.
        LogUploadRecord records;
        records.SetKey(QStringLiteral("Classroom"));
        records.SetEnv(QStringLiteral("PD"));
        records.SetVersion(QStringLiteral("2.0.3"));
        records.SetUserInfo({321, QStringLiteral("13800000000"), QStringLiteral("Nick")});
        QVERIFY(records.Init());
        QVERIFY(records.AddLogFile(log, 15, 1));
        records.UnInit();
    }

    // Set up by hand because startUpdater() runs the updater alone. The output is collected in the
    // same way, so cleanup() checks this program's terminal too. Its process id is not stored, as
    // output() reads only the updater's log.
    auto uploader = std::make_unique<QProcess>();
    uploader->setProcessChannelMode(QProcess::MergedChannels);
    QProcess *uploaderProcess = uploader.get();
    connect(uploaderProcess, &QProcess::readyRead, this,
            [this, uploaderProcess] { m_terminal[uploaderProcess] += uploaderProcess->readAll(); });
    uploader->start(m_bundle->programDir() + QLatin1String(LOG_UPLOADER_EXE), QStringList());
    QVERIFY(uploader->waitForStarted(5000));
    // uploader is empty after the move; from here on the process is reached through
    // uploaderProcess.
    m_processes.push_back(std::move(uploader));
    // A credential request shows that the uploader is past its start and at work, so the updater
    // really has a running program to stop.
    QTRY_VERIFY_WITH_TIMEOUT(store.requestCount(Test::FileStore::Credential) > 0, 10000);
    QVERIFY(AppChannel::IsAppRunning(QLatin1String(UPLOADER_IDENTTIFIER)));

    QVERIFY(m_bundle->publishZip(QStringLiteral("2.0.4"), QStringLiteral("patch.zip"),
                                 {{"Contents/Resources/version", "2.0.4"}}));
    QVERIFY(m_bundle->writeUpdateInfo(
        {PatchEntry(QStringLiteral("2.0.4"), QStringLiteral("patch.zip"), QString(), true)}));
    // Set up before the updater starts, so that an early end of the uploader is recorded as well.
    QSignalSpy finished(uploaderProcess, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    QProcess *updater = startUpdater(windowArguments());
    QVERIFY(updater);
    // The uploader may have ended while startUpdater() was waiting. wait() reports just a later
    // signal, so the count is looked at first.
    QVERIFY(finished.count() || finished.wait(15000));
    // A normal exit with code 0 shows that the uploader left by itself when asked and was not
    // killed.
    QCOMPARE(uploaderProcess->exitStatus(), QProcess::NormalExit);
    QCOMPARE(uploaderProcess->exitCode(), 0);
    QVERIFY2(waitForOutput(updater, kSucceeded), output(updater).constData());
    QCOMPARE(m_bundle->version(), QByteArray("2.0.4"));
}

QTEST_GUILESS_MAIN(tst_UpdaterProcess)
#include "tst_updater_process.moc"
