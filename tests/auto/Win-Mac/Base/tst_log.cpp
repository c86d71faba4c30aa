#include "Base/InstallSettings.h"
#include "Base/log/Log.h"
#include "Base/log/LogUploadRecord.h"
#include "LogTestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace LS;
using namespace LogTestSupport;

class tst_Log : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensFileAndStartsUploader();
    void retention();
    void lineFormat_data();
    void lineFormat();
    void debugLinesNotWritten();
    void textInAnyScript();
    void libraryComplaintOncePerRun();
    void expectedComplaintExplained();
    void longParamOutputIsCut();
    void recordsAfterLogin();
    void rollsOverAtSizeLimit();
    void crashSwitchesToDirectWrites();
    void otherThreadsLoseNoLine();
    void linesLoggedAtExit();

private:
    QStringList logFiles() const;
    QString currentFile() const;
    QString readCurrent() const;
    QList<QVariantList> rows() const;

    QString m_firstFile;
};

namespace {
const QString kTime = QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}");

// Threads that log numbered lines "<tag> <thread> <n>" until stopped.
class Writers
{
public:
    explicit Writers(const QString &tag, int count = 4) : m_done(size_t(count))
    {
        for (int t = 0; t < count; ++t) {
            m_threads.emplace_back([this, tag, t] {
                for (int n = 0; !m_stop; ++n) {
                    Log::GetInstance()->LogMsg(LOG_LEVEL_INFO,
                                               QStringLiteral("%1 %2 %3").arg(tag).arg(t).arg(n));
                    m_done[size_t(t)] = n + 1;
                }
            });
        }
    }
    ~Writers() { stop(); }
    // Lines per thread whose call has returned.
    std::vector<int> done() const { return {m_done.begin(), m_done.end()}; }
    void stop()
    {
        m_stop = true;
        for (std::thread &thread : m_threads) {
            if (thread.joinable())
                thread.join();
        }
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::atomic<int>> m_done;
    std::vector<std::thread> m_threads;
};

// The written part of a log file: a full file stands in sparse, zeros after its lines.
QByteArray writtenPart(const QString &path)
{
    QFile file(path);
    QByteArray out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    while (!file.atEnd()) {
        const QByteArray block = file.read(1 << 20);
        const int zero = block.indexOf('\0');
        out += block.left(zero < 0 ? block.size() : zero);
        if (zero >= 0)
            break;
    }
    return out;
}
} // namespace

QStringList tst_Log::logFiles() const
{
    return QDir(LogDir()).entryList({QStringLiteral("Classroom_*.txt")}, QDir::Files, QDir::Name);
}

QString tst_Log::currentFile() const
{
    const QStringList files = logFiles();
    return files.isEmpty() ? QString() : LogDir() + QLatin1Char('/') + files.last();
}

QString tst_Log::readCurrent() const
{
    QFile file(currentFile());
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

QList<QVariantList> tst_Log::rows() const
{
    QList<QVariantList> out;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(LogDir() + QStringLiteral("/upload_info"));
        if (db.open()) {
            QSqlQuery query(QStringLiteral("select logType, filePath, flag, v1, userPhoneNum "
                                           "from LogUploadRecord_v2 order by id"),
                            db);
            while (query.next())
                out.append({query.value(0), query.value(1), query.value(2), query.value(3),
                            query.value(4)});
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return out;
}

void tst_Log::initTestCase()
{
    MakeAgedFile(LogDir() + QStringLiteral("/Classroom_0_old.txt"), 8);
    MakeAgedFile(LogDir() + QStringLiteral("/Classroom_0_week.txt"), 7);
    MakeAgedFile(LogDir() + QStringLiteral("/dump.dmp"), 8);
    MakeAgedFile(LogDir() + QStringLiteral("/notes.log"), 30);
    MakeAgedFile(LogDir() + QStringLiteral("/sub/Classroom_0_old.txt"), 30);
    MakeAgedFile(DataDir() + QStringLiteral("/crash/marlo_classroom_2026-01-01.crash"), 0);
    MakeAgedFile(DataDir() + QStringLiteral("/crash/other_app_2026-01-01.crash"), 0);
    // An update has rewritten the bundle's version, not this program.
    const QString resources =
        qEnvironmentVariable("LS_TEST_SCRATCH") + QStringLiteral("/Resources");
    QDir().mkpath(resources);
    QFile version(resources + QStringLiteral("/version"));
    QVERIFY(version.open(QIODevice::WriteOnly));
    version.write("2.0.2.21\n");
    version.close();
    InstallSettings::SetResourcesDir(resources);

    Log *log = Log::GetInstance();
    log->KeepEarlyLines();
    qInfo("said before the log opened");
    qDebug("chatter before the log opened");
    log->SetKey(QStringLiteral("Classroom"));
    QVERIFY(log->Init());
    m_firstFile = currentFile();
}

void tst_Log::cleanupTestCase()
{
    Log::GetInstance()->UnInit();
    // The finished log is ready for upload.
    for (const QVariantList &row : rows()) {
        if (row[1].toString() == currentFile())
            QCOMPARE(row[2].toInt(), 1);
    }
    // Once closed, the log hands warnings to the handler that was there before it (here the
    // test's, elsewhere the terminal) and drops information and debug lines.
    const QString before = readCurrent();
    QTest::ignoreMessage(QtWarningMsg, "after the log was closed");
    qWarning("after the log was closed");
    qInfo("chatter after the log was closed");
    QCOMPARE(readCurrent(), before);
}

void tst_Log::opensFileAndStartsUploader()
{
    QVERIFY(
        QRegularExpression(
            QStringLiteral("^Classroom_\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d{3}\\.txt$"))
            .match(QFileInfo(m_firstFile).fileName())
            .hasMatch());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(UploaderMark()), 5000);
    // The first line gives the version built in and, as it differs, the bundle's.
    QTRY_VERIFY_WITH_TIMEOUT(
        QRegularExpression(
            QLatin1Char('^') + kTime +
            QStringLiteral(
                "\\[INFO\\]:File:\\(Win-Mac/Base/log/Log.cpp\\) Line:\\(\\d+\\)   version: "
                "2\\.0\\.2\\.20 +\\w+ +\\d+ \\d{4}  /  \\d\\d:\\d\\d:\\d\\d  bundle version: "
                "\"2\\.0\\.2\\.21\"\\r\\n"))
            .match(readCurrent())
            .hasMatch(),
        5000);
    // Starting is no failure: nothing of it is an error.
    QVERIFY(QRegularExpression(QStringLiteral("\\[INFO\\]:[^\\n]*CreateConnections"))
                .match(readCurrent())
                .hasMatch());
    // What was said before the file opened follows the log's first lines; debug lines never
    // reach the file.
    QVERIFY(
        QRegularExpression(QStringLiteral("^%1\\[INFO\\]:[^\\n]* version:[^\\n]*\\n"
                                          "%1\\[INFO\\]:[^\\n]*CreateConnections[^\\n]*\\n"
                                          "%1\\[INFO\\]:[^\\n]*said before the log opened\\r\\n")
                               .arg(kTime))
            .match(readCurrent())
            .hasMatch());
    QVERIFY(!readCurrent().contains(QStringLiteral("chatter before the log opened")));
    QVERIFY(!readCurrent().contains(QStringLiteral("[ERROR]")));
    // Held while written, so that another client of this user leaves its record alone.
    QVERIFY(LogUploadRecord::IsBeingWritten(m_firstFile));

    // Logs and their upload records stay with the user who wrote them.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    for (const QString &path : QStringList{LogDir(), m_firstFile, LogDir() + "/upload_info"})
        QVERIFY2((QFile::permissions(path) & others) == 0, qPrintable(path));
}

void tst_Log::retention()
{
    const QDir dir(LogDir());
    QVERIFY(!dir.exists(QStringLiteral("Classroom_0_old.txt")));
    QVERIFY(!dir.exists(QStringLiteral("dump.dmp")));
    QVERIFY(dir.exists(QStringLiteral("Classroom_0_week.txt")));
    QVERIFY(dir.exists(QStringLiteral("notes.log")));
    QVERIFY(dir.exists(QStringLiteral("sub/Classroom_0_old.txt")));
}

void tst_Log::lineFormat_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("tag");
    QTest::newRow("info") << int(QtInfoMsg) << QStringLiteral("[INFO]");
    QTest::newRow("warning") << int(QtWarningMsg) << QStringLiteral("[WARNING]");
    QTest::newRow("critical") << int(QtCriticalMsg) << QStringLiteral("[ERROR]");
}

void tst_Log::lineFormat()
{
    QFETCH(int, type);
    QFETCH(QString, tag);
    const QString text = QStringLiteral("format %1 ünïcode").arg(type);
    const QMessageLogContext context("src/Room.cpp", 42, "void f()", "default");
    qt_message_output(QtMsgType(type), context, text);
    const QString expected = QStringLiteral("(^|\\n)") + kTime + QRegularExpression::escape(tag) +
                             QStringLiteral(":File:\\(src/Room.cpp\\) Line:\\(42\\)  ") +
                             QRegularExpression::escape(text) + QStringLiteral("\\r\\n");
    QTRY_VERIFY_WITH_TIMEOUT(QRegularExpression(expected).match(readCurrent()).hasMatch(), 5000);

    // No source location, and a level without a tag.
    outputMessage(QtMsgType(type), QMessageLogContext(), QStringLiteral("bare %1").arg(type));
    Log::GetInstance()->LogMsg(LogLevel(9), QStringLiteral("untagged %1").arg(type));
    QTRY_VERIFY_WITH_TIMEOUT(readCurrent().contains(QStringLiteral("untagged %1").arg(type)), 5000);
    const QString content = readCurrent();
    // Qt's own messages carry no location: none is made up for them.
    QVERIFY(content.contains(tag + QStringLiteral(":bare %1\r\n").arg(type)));
    QVERIFY(!content.contains(QStringLiteral("File:()")));
    QVERIFY(QRegularExpression(QStringLiteral("\\n") + kTime +
                               QStringLiteral(":untagged %1\\r\\n").arg(type))
                .match(content)
                .hasMatch());
}

void tst_Log::debugLinesNotWritten()
{
    qDebug("a debug line");
    Log::GetInstance()->LogMsg(LOG_LEVEL_DEBUG, QStringLiteral("another debug line"));
    qInfo("the info after it");
    QTRY_VERIFY_WITH_TIMEOUT(readCurrent().contains(QStringLiteral("the info after it")), 5000);
    QVERIFY(!readCurrent().contains(QStringLiteral("debug line")));
}

// Lines are UTF-8 whatever the script; a lone surrogate half becomes the replacement character.
void tst_Log::textInAnyScript()
{
    const QString text = QStringLiteral("名字 ünï 😀 end") + QChar(0xD800) + QStringLiteral("!");
    qInfo().noquote() << text;
    QTRY_VERIFY_WITH_TIMEOUT(readCurrent().contains(QStringLiteral("名字 ünï 😀 end")), 5000);
    QVERIFY(readCurrent().contains(QStringLiteral("名字 ünï 😀 end") +
                                   QChar(QChar::ReplacementCharacter) + QStringLiteral("!\r\n")));
}

// A library that says the same at every attempt is heard once a run; the client's own lines
// with that beginning, which carry their location, are all written.
void tst_Log::libraryComplaintOncePerRun()
{
    Log::GetInstance()->WriteOncePerRun(QStringLiteral("SoundService:"));
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const QString text = QStringLiteral("SoundService: no server, attempt %1").arg(attempt);
        qt_message_output(QtWarningMsg, QMessageLogContext(), text);
        qt_message_output(QtWarningMsg, QMessageLogContext("src/Own.cpp", 7, "f", "default"),
                          QStringLiteral("SoundService: own line %1").arg(attempt));
    }
    qt_message_output(QtWarningMsg, QMessageLogContext(), QStringLiteral("Another: complaint"));
    QTRY_VERIFY_WITH_TIMEOUT(readCurrent().contains(QStringLiteral("Another: complaint")), 5000);
    const QString content = readCurrent();
    QCOMPARE(content.count(QStringLiteral("SoundService: no server")), 1);
    QVERIFY(content.contains(QStringLiteral("[WARNING]:SoundService: no server, attempt 1")));
    QCOMPARE(content.count(QStringLiteral("SoundService: own line")), 3);
}

// A library's complaint about a state the program expects (no sound server) is written once,
// as information, behind words that say what it means.
void tst_Log::expectedComplaintExplained()
{
    Log::GetInstance()->WriteOncePerRun(QStringLiteral("Warning: \"Failed to connect: "),
                                        QStringLiteral("Sound is off: no sound server"));
    const QString complaint = QStringLiteral("Warning: \"Failed to connect: Connection refused\"");
    for (int attempt = 1; attempt <= 3; ++attempt)
        qt_message_output(QtWarningMsg, QMessageLogContext(), complaint);
    qt_message_output(QtWarningMsg, QMessageLogContext(), QStringLiteral("Other: complaint"));
    QTRY_VERIFY_WITH_TIMEOUT(readCurrent().contains(QStringLiteral("Other: complaint")), 5000);
    const QString content = readCurrent();
    QCOMPARE(content.count(QStringLiteral("Failed to connect")), 1);
    QVERIFY(content.contains(QStringLiteral("[INFO]:Sound is off: no sound server (") + complaint +
                             QStringLiteral(")")));
}

void tst_Log::longParamOutputIsCut()
{
    const QByteArray big(5000, 'x');
    Log::GetInstance()->LogMsgWithParam(LOG_LEVEL_INFO, "%s|%d", big.constData(), 7);
    Log::GetInstance()->LogMsgWithParam(LOG_LEVEL_INFO, "short %s %d", "param", 12);
    QTRY_VERIFY_WITH_TIMEOUT(readCurrent().contains(QStringLiteral("short param 12")), 5000);
    const QString content = readCurrent();
    QVERIFY(content.contains(QString(4095, QLatin1Char('x')) + QStringLiteral("\r\n")));
    QVERIFY(!content.contains(QString(4096, QLatin1Char('x'))));
}

void tst_Log::recordsAfterLogin()
{
    Log *log = Log::GetInstance();
    log->SetUserInfo(77, QStringLiteral("13800000000"), QStringLiteral("Nick"));
    log->SetOrderId(QStringLiteral("course-1"));
    const QList<QVariantList> all = rows();
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0][0].toString(), QStringLiteral("16"));
    QVERIFY(
        all[0][1].toString().endsWith(QStringLiteral("/crash/marlo_classroom_2026-01-01.crash")));
    QCOMPARE(all[0][2].toInt(), 1);
    QCOMPARE(all[1][0].toString(), QStringLiteral("15"));
    QCOMPARE(all[1][1].toString(), m_firstFile);
    QCOMPARE(all[1][2].toInt(), 0);
    QCOMPARE(all[1][3].toString(), QStringLiteral("course-1"));
    QCOMPARE(all[1][4].toString(), QStringLiteral("13800000000"));
}

void tst_Log::rollsOverAtSizeLimit()
{
    const auto head = [this] {
        QFile file(m_firstFile);
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.read(1 << 20));
    };
    // Let the writer go idle first: it counts what it writes on top of the size it
    // finds, and a sparse file grown behind its back stands in for a full log.
    qInfo("before the limit");
    QTRY_VERIFY_WITH_TIMEOUT(head().contains(QStringLiteral("before the limit")), 5000);
    QVERIFY(QFile::resize(m_firstFile, Log::MAX_FILE_SIZE - 1));
    qInfo("just below the limit");
    QTRY_VERIFY_WITH_TIMEOUT(head().contains(QStringLiteral("just below the limit")), 5000);
    QCOMPARE(QFileInfo(m_firstFile).size(), Log::MAX_FILE_SIZE - 1);
    QVERIFY(!Log::GetInstance()->IsMaxFileSize());
    QCOMPARE(logFiles().size(), 2); // the current one and the 7-day-old one

    QVERIFY(QFile::resize(m_firstFile, Log::MAX_FILE_SIZE));
    QVERIFY(Log::GetInstance()->IsMaxFileSize());
    qInfo("first line of the next file");
    QTRY_COMPARE_WITH_TIMEOUT(logFiles().size(), 3, 5000);
    QVERIFY(currentFile() != m_firstFile);
    QTRY_VERIFY_WITH_TIMEOUT(readCurrent().contains(QStringLiteral("first line of the next file")),
                             5000);
    // Nothing of the full file is thrown away.
    QCOMPARE(QFileInfo(m_firstFile).size(), Log::MAX_FILE_SIZE);
    QVERIFY(!Log::GetInstance()->IsMaxFileSize());
    QVERIFY(!LogUploadRecord::IsBeingWritten(m_firstFile));
    QVERIFY(LogUploadRecord::IsBeingWritten(currentFile()));

    // The full file is ready for upload and the new one is recorded in its place.
    QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 3, 5000);
    const QList<QVariantList> all = rows();
    QCOMPARE(all[1][1].toString(), m_firstFile);
    QCOMPARE(all[1][2].toInt(), 1);
    QCOMPARE(all[2][1].toString(), currentFile());
    QCOMPARE(all[2][2].toInt(), 0);
    QCOMPARE(all[2][3].toString(), QStringLiteral("course-1"));
}

void tst_Log::crashSwitchesToDirectWrites()
{
    // A crash reported on another thread holds that thread until the GUI thread has
    // noted it; from then on each line is on disk when the call returns.
    std::thread crashing([] { CrashHandlerCb(std::string(), std::string("/dumps/1.dmp")); });
    QTRY_VERIFY_WITH_TIMEOUT(
        readCurrent().contains(QStringLiteral("!!!Crash happens, file: \"/dumps/1.dmp\"")), 5000);
    crashing.join();
    qWarning("written at once");
    QVERIFY(readCurrent().contains(QStringLiteral("written at once\r\n")));
}

void tst_Log::otherThreadsLoseNoLine()
{
    Log *log = Log::GetInstance();
    log->SetSync(false);

    // Roll-overs while other threads log: a new file takes over without a gap.
    {
        Writers roll(QStringLiteral("roll"));
        for (int round = 0; round < 5; ++round) {
            const QString full = currentFile();
            QVERIFY(QFile::resize(full, Log::MAX_FILE_SIZE));
            QTRY_VERIFY_WITH_TIMEOUT(currentFile() != full, 5000);
            QTest::qWait(5); // file names tell milliseconds apart
        }
    }
    // Stops while other threads log, with the writer thread and with direct writes:
    // every line logged before the stop is in that run's file, and no later one
    // goes missing in between.
    struct Run
    {
        QString tag;
        QString file;
        std::vector<int> before;
    };
    QVector<Run> runs;
    for (int round = 0; round < 10; ++round) {
        log->SetSync(round % 2 == 1);
        Run run{QStringLiteral("stop%1").arg(round), currentFile(), {}};
        Writers writers(run.tag);
        QTRY_VERIFY_WITH_TIMEOUT(writers.done()[0] > 200, 5000);
        run.before = writers.done();
        log->UnInit();
        writers.stop();
        runs.append(run);
        QTest::qWait(5);
        QVERIFY(log->Init());
    }
    log->SetSync(false);

    QHash<QString, QByteArray> contents;
    for (const QString &name : logFiles())
        contents.insert(name, writtenPart(LogDir() + QLatin1Char('/') + name));
    const auto numbers = [&contents](const QString &tag, int thread, const QString &only) {
        QSet<int> found;
        const QRegularExpression line(QStringLiteral(":%1 %2 (\\d+)\r\n").arg(tag).arg(thread));
        for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
            auto match = line.globalMatch(QString::fromUtf8(it.value()));
            while (match.hasNext()) {
                const int n = match.next().captured(1).toInt();
                if (!only.isEmpty() && LogDir() + QLatin1Char('/') + it.key() != only)
                    found.insert(-1 - n); // in another run's file
                else
                    found.insert(n);
            }
        }
        return found;
    };
    const auto isPrefix = [](const QSet<int> &found, int atLeast) {
        for (int n = 0; n < found.size(); ++n) {
            if (!found.contains(n))
                return false;
        }
        return found.size() >= atLeast;
    };
    for (int t = 0; t < 4; ++t)
        QVERIFY2(isPrefix(numbers(QStringLiteral("roll"), t, QString()), 1),
                 qPrintable(QString::number(t)));
    for (const Run &run : qAsConst(runs)) {
        for (int t = 0; t < 4; ++t) {
            QVERIFY2(isPrefix(numbers(run.tag, t, run.file), run.before[size_t(t)]),
                     qPrintable(run.tag + QLatin1Char(' ') + QString::number(t)));
        }
    }
}

namespace {

const char kExitChild[] = "LS_TEST_LOG_EXIT_CHILD";

// Logs as it is destroyed, as the statics of a program do that a library ends with exit().
struct LogsWhenDestroyed
{
    // Longer than any line before it, so that the line's buffer grows.
    ~LogsWhenDestroyed() { qWarning() << QString(4096, QLatin1Char('w')); }
};

// The child of linesLoggedAtExit: a line makes this thread's buffers, then exit() destroys them
// before the statics, one of which logs.
[[noreturn]] void exitWhileStaticsLog(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Log::GetInstance()->KeepEarlyLines();
    static LogsWhenDestroyed last;
    qInfo("a line before the end");
    std::exit(0);
}

} // namespace

// A program ended by exit() (the display's library does so when the display goes) still logs
// from the destructors of its statics, after its thread's own line buffers are destroyed.
void tst_Log::linesLoggedAtExit()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kExitChild), QStringLiteral("1"));
    // The C library fills what is freed and keeps no freed block aside for reuse, so that a
    // line formatted into a buffer already destroyed brings the child down.
    environment.insert(QStringLiteral("GLIBC_TUNABLES"),
                       QStringLiteral("glibc.malloc.tcache_count=0:glibc.malloc.perturb=165"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kExitChild))
        exitWhileStaticsLog(argc, argv);
    QCoreApplication app(argc, argv);
    tst_Log test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_log.moc"
