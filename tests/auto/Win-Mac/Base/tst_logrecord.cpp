/*
 * Tests the database of log files waiting for upload against real files and a real database file.
 * init() gives each test a new database and a reset store, so no user or order id carries over,
 * and cleanup() closes it again. The tests create files with makeFile(), add and change rows
 * through m_store, and read the result back with records(). Flag 0 stands for a log that may still
 * be written and flag 1 for one that is ready.
 */
#include "Base/log/LogUploadRecord.h"

#include <QMap>
#include <QTest>

#include <memory>

using namespace LS;
using Record = LogUploadRecord::UploadRecord;

class tst_LogRecord : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void createsDatabaseInLogFolder();
    void addLogFileBeforeAndAfterLogin();
    void operationsActOnEveryRowOfPath_data();
    void operationsActOnEveryRowOfPath();
    void orderIdGoesIntoLaterRecords();
    void checkUploadRecordMarksWritingRowsReady();
    void checkUploadRecordLeavesLogsStillWritten();

private:
    QString makeFile(const QString &name);
    QVector<Record> records();

    // Lives as long as the test object, so tests share this folder and a repeated name such as
    // a.txt overwrites the earlier file.
    QTemporaryDir m_files;
    LogUploadRecord m_store;
};

// Runs before each test function and each data row. The old database goes first, while cleanup()
// has left it closed; Init() comes last, after the key, environment and version that new rows
// carry.
void tst_LogRecord::init()
{
    QFile::remove(LogUploadRecord::DatabasePath());
    m_store = LogUploadRecord();
    m_store.SetKey(QStringLiteral("Classroom"));
    m_store.SetEnv(QStringLiteral("PD"));
    m_store.SetVersion(QStringLiteral("2.0.2.20"));
    QVERIFY(m_store.Init());
}

void tst_LogRecord::cleanup()
{
    m_store.UnInit();
}

QString tst_LogRecord::makeFile(const QString &name)
{
    QFile file(m_files.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write("line\r\n");
    return file.fileName();
}

// A failed read is just logged here; callers notice it through the row count they compare.
QVector<Record> tst_LogRecord::records()
{
    QVector<Record> out;
    if (!m_store.GetRecord(out))
        qWarning("GetRecord failed");
    return out;
}

void tst_LogRecord::createsDatabaseInLogFolder()
{
    QVERIFY(LogUploadRecord::DatabasePath().endsWith(QStringLiteral("/log/upload_info")));
    QVERIFY(QFileInfo::exists(LogUploadRecord::DatabasePath()));
    QVector<Record> empty;
    // Init() alone creates the file, and reading a database without rows succeeds with an empty
    // list.
    QVERIFY(m_store.GetRecord(empty));
    QVERIFY(empty.isEmpty());
}

void tst_LogRecord::addLogFileBeforeAndAfterLogin()
{
    const QString log = makeFile(QStringLiteral("Classroom_1.txt"));
    const QString crash = makeFile(QStringLiteral("marlo_classroom_1.crash"));

    // Before a login the client's log is refused; a crash report gets a stand-in phone.
    QVERIFY(!m_store.AddLogFile(log, LogUploadRecord::LOG_TYPE_CLIENT_LOG, 0));
    QVERIFY(records().isEmpty());
    QVERIFY(m_store.AddLogFile(crash, LogUploadRecord::LOG_TYPE_CRASH, 1));
    QVERIFY(m_store.AddLogFile(log, LogUploadRecord::LOG_TYPE_CLIENT_LOG, 0));

    m_store.SetUserInfo({4242, QStringLiteral("13800000000"), QStringLiteral("Ann \"A\"")});
    // The path is already recorded, but adding it again makes a third row instead of changing the
    // second.
    QVERIFY(m_store.AddLogFile(log, LogUploadRecord::LOG_TYPE_CLIENT_LOG, 0));

    const QVector<Record> rows = records();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].logType, QStringLiteral("16"));
    QCOMPARE(rows[0].userPhoneNum, QStringLiteral("88888888"));
    QCOMPARE(rows[0].flag, 1);
    QCOMPARE(rows[1].userPhoneNum, QStringLiteral("88888888"));
    // The user's name keeps its double quotes, and v1 stays empty because no order id has been set
    // yet.
    const Record &r = rows[2];
    QCOMPARE(r.logType, QStringLiteral("15"));
    QCOMPARE(r.platform, QStringLiteral("MAC"));
    QCOMPARE(r.key, QStringLiteral("Classroom"));
    QCOMPARE(r.v1, QString());
    QCOMPARE(r.v2, QStringLiteral("PD"));
    QCOMPARE(r.uid, QStringLiteral("4242"));
    QCOMPARE(r.userName, QStringLiteral("Ann \"A\""));
    QCOMPARE(r.userPhoneNum, QStringLiteral("13800000000"));
    QCOMPARE(r.system, QSysInfo::prettyProductName());
    QCOMPARE(r.version, QStringLiteral("2.0.2.20"));
    QCOMPARE(r.model, QSysInfo::currentCpuArchitecture());
    QCOMPARE(r.filePath, log);
    QCOMPARE(r.flag, 0);
    bool ok = false;
    const qint64 created = r.createTime.toLongLong(&ok);
    QVERIFY(ok);
    // The creation time is text holding whole seconds. Either the fixed value or a time within 600
    // seconds of now passes.
    QVERIFY(created == 4294967295LL || qAbs(created - QDateTime::currentSecsSinceEpoch()) < 600);
}

// The names hold characters that have a meaning in SQL, so a path pasted into a statement would
// break it or match the wrong rows.
void tst_LogRecord::operationsActOnEveryRowOfPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("Classroom_2.txt");
    QTest::newRow("double quote") << QStringLiteral("Class\"room\".txt");
    QTest::newRow("single quote and sql")
        << QStringLiteral("x'; drop table LogUploadRecord_v2; --.txt");
}

void tst_LogRecord::operationsActOnEveryRowOfPath()
{
    QFETCH(QString, name);
    const QString path = makeFile(name);
    const QString other = makeFile(QStringLiteral("other.txt"));
    m_store.SetUserInfo({1, QStringLiteral("139"), QStringLiteral("n")});
    // Two rows share one path and a third has another, so an update that stops at the first match
    // or ignores the path shows up.
    QVERIFY(m_store.AddLogFile(path, 15, 0));
    QVERIFY(m_store.AddLogFile(path, 15, 0));
    QVERIFY(m_store.AddLogFile(other, 15, 0));

    // Both kinds of quote are in the order id, as it must come back unchanged too.
    const QString orderId = QStringLiteral("course \"7\" ' or 1=1");
    QVERIFY(m_store.UpdateRecordFlag(path, 1));
    QVERIFY(m_store.UpdateRecordOrderId(path, orderId));
    QVector<Record> rows = records();
    QCOMPARE(rows.size(), 3);
    for (const Record &row : qAsConst(rows)) {
        // The two rows of path have flag 1 and the order id; the row of other keeps flag 0 and an
        // empty v1.
        const bool mine = row.filePath == path;
        QCOMPARE(row.flag, mine ? 1 : 0);
        QCOMPARE(row.v1, mine ? orderId : QString());
    }

    // One call removes both rows of path, which takes the count from 3 to 1.
    QVERIFY(m_store.DeleteRecord(path));
    rows = records();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].filePath, other);
    // A path without rows is no failure.
    QVERIFY(m_store.UpdateRecordFlag(path, 1));
    QVERIFY(m_store.DeleteRecord(path));
}

void tst_LogRecord::orderIdGoesIntoLaterRecords()
{
    m_store.SetUserInfo({1, QStringLiteral("139"), QStringLiteral("n")});
    const QString first = makeFile(QStringLiteral("a.txt"));
    QVERIFY(m_store.AddLogFile(first, 15, 0));
    // Besides changing the row of a.txt, this makes the store remember C100, so b.crash gets it
    // when added afterwards without an update of its own.
    QVERIFY(m_store.UpdateRecordOrderId(first, QStringLiteral("C100")));
    QVERIFY(m_store.AddLogFile(makeFile(QStringLiteral("b.crash")), 16, 1));
    const QVector<Record> rows = records();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].v1, QStringLiteral("C100"));
    QCOMPARE(rows[1].v1, QStringLiteral("C100"));
}

void tst_LogRecord::checkUploadRecordMarksWritingRowsReady()
{
    m_store.SetUserInfo({1, QStringLiteral("139"), QStringLiteral("n")});
    QVERIFY(m_store.AddLogFile(makeFile(QStringLiteral("a.txt")), 15, 0));
    QVERIFY(m_store.AddLogFile(makeFile(QStringLiteral("b.txt")), 15, 1));
    // Nothing holds either file, so a.txt goes from 0 to 1 and b.txt, ready already, stays at 1.
    m_store.CheckUploadRecord();
    for (const Record &row : records())
        QCOMPARE(row.flag, 1);
}

// A second client of the same user starting beside a running one: the running one's log is
// still written and must not be sent in part.
void tst_LogRecord::checkUploadRecordLeavesLogsStillWritten()
{
    m_store.SetUserInfo({1, QStringLiteral("139"), QStringLiteral("n")});
    const QString running = makeFile(QStringLiteral("running.txt"));
    const QString ended = makeFile(QStringLiteral("ended.txt"));
    QVERIFY(m_store.AddLogFile(running, 15, 0));
    QVERIFY(m_store.AddLogFile(ended, 15, 0));
    // Held by pointer so that the test can close the file midway, as the end of the writing
    // program would.
    auto writer = std::make_unique<QFile>(running);
    QVERIFY(writer->open(QIODevice::Append));
    // The hold belongs to this open handle, so the file must be open first and stay open during
    // the check.
    QVERIFY(LogUploadRecord::HoldWhileWriting(writer->handle()));

    m_store.CheckUploadRecord();
    QMap<QString, int> flags;
    for (const Record &row : records())
        flags[row.filePath] = row.flag;
    // Both rows started at 0: the held file keeps its flag while the other becomes ready.
    QCOMPARE(flags.value(running), 0);
    QCOMPARE(flags.value(ended), 1);

    // The hold goes with the writer's file, however the writer ends.
    writer.reset();
    // With the file closed, the same check now turns the remaining 0 into 1.
    m_store.CheckUploadRecord();
    for (const Record &row : records())
        QCOMPARE(row.flag, 1);
}

QTEST_GUILESS_MAIN(tst_LogRecord)
#include "tst_logrecord.moc"
