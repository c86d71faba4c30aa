/*
 * Drives the upload library through its public calls and judges it by return values, by the rows
 * in its SQLite database and by its log files. Each test row gets a new temporary directory that
 * holds configuration, database and logs alike. start() writes the configuration and initialises
 * the library; a worker then queues files and records them in upload_resume, one row per file
 * path. Destroying and starting again in the same directory plays the part of a program restart.
 * The library's state is global to the process, so it is shut down after each row.
 */
#include "UploadTestSupport.h"
#include "upload_sdk.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace UploadTest;

namespace {

// The environment "pd" matches the name that start() passes. logSwitch() finds the "write_log"
// member by its exact spelling, so a changed layout here would quietly leave that test's switch at
// 1.
const QByteArray kConfig = "{\"in_use\":\"pd\",\"write_log\":1,\"pd\":{"
                           "\"caproxy_url\":\"http://127.0.0.1:9/ask_auth\","
                           "\"uploader_url\":\"http://127.0.0.1:9/upload\","
                           "\"fileservice_url\":\"http://127.0.0.1:9\"}}";

using Headers = std::map<std::string, std::string>;

// Lower-case hex, the form in which the md5 column is compared.
QString md5Of(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

} // namespace

// The library's interface and resume database. No token key is set, so every
// transfer fails at its credential step and never reaches the network.
class tst_UploadSdk : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void notInitialised();
    void initFailures_data();
    void initFailures();
    void requestChecks_data();
    void requestChecks();
    void repeatAndChangedContent();
    void cancel();
    void handOverWithHash();
    void recordWrittenWhole();
    void migration_data();
    void migration();
    void resumeChecksRecords();
    void databaseIsPrivate();
    void logSwitch_data();
    void logSwitch();

private:
    bool start(const QByteArray &config = kConfig);
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // The library chooses this file name itself; the tests open the same file to look at its rows
    // or to prepare them.
    QString db() const { return path(QStringLiteral("upload.db")); }

    QScopedPointer<QTemporaryDir> m_dir;
};

void tst_UploadSdk::init()
{
    // Replacing the pointer deletes the previous directory with its contents. By then cleanup()
    // has shut the library down, so nothing still has the database open.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void tst_UploadSdk::cleanup()
{
    // Runs after failed checks too, which leave a test early. Many tests have already called it
    // themselves, so a second call, or one without a successful start, must do no harm.
    destroy_upload_sdk();
}

// Can be called again within a test: the configuration is rewritten, while the database and logs
// of the earlier run stay and are picked up.
bool tst_UploadSdk::start(const QByteArray &config)
{
    writeFile(path(QStringLiteral("upload.json")), config);
    return init_upload_sdk(m_dir->path().toStdString(), m_dir->path().toStdString(), nullptr, "pd");
}

void tst_UploadSdk::notInitialised()
{
    // The path names a file that normally exists, so the -1 speaks of the missing initialisation
    // and not of the file.
    Headers headers{{"X-Key-Biz", "log"}, {"X-Key-Uid", "1"}};
    QCOMPARE(upload_file("/etc/hostname", headers), -1);
    QCOMPARE(cancel_upload("/etc/hostname"), -1);
    // A refused call leaves the caller's table alone, whereas an accepted one empties it, as
    // requestChecks() verifies.
    QCOMPARE(headers.size(), size_t(2));
}

// An empty config means that no file is written at all. An empty errorLine means that the row
// makes no claim about the error log.
void tst_UploadSdk::initFailures_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("errorLine");
    QTest::newRow("no file") << QByteArray() << QString();
    QTest::newRow("not json") << QByteArray("{\"in_use\":") << QString();
    QTest::newRow("no in_use") << QByteArray(R"({"write_log":1,"pd":{}})") << QString();
    QTest::newRow("no write_log") << QByteArray(R"({"in_use":"pd","pd":{}})") << QString();
    QTest::newRow("write_log not a number")
        << QByteArray(R"({"in_use":"pd","write_log":"1","pd":{}})") << QString();
    // The file selects "pd" but describes only "qa".
    QTest::newRow("env missing") << QByteArray(R"({"in_use":"pd","write_log":1,"qa":{}})")
                                 << "config file has no env=pd\n";
    QTest::newRow("env not an object")
        << QByteArray(R"({"in_use":"pd","write_log":1,"pd":"x"})") << "config file is incorrect\n";
    // The third address, fileservice_url, is absent; a section with just two of them is refused.
    QTest::newRow("url missing")
        << QByteArray(
               R"({"in_use":"pd","write_log":1,"pd":{"caproxy_url":"a","uploader_url":"b"}})")
        << "config file is incorrect\n";
}

void tst_UploadSdk::initFailures()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, errorLine);
    if (!config.isEmpty())
        writeFile(path(QStringLiteral("upload.json")), config);
    // No environment is passed here, so the "pd" in the expected error line comes from the file's
    // in_use member.
    QVERIFY(!init_upload_sdk(m_dir->path().toStdString(), m_dir->path().toStdString(), nullptr,
                             nullptr));
    Headers headers{{"X-Key-Biz", "log"}, {"X-Key-Uid", "1"}};
    // A failed start must leave the library as if it had never been started, hence the same -1 as
    // in notInitialised().
    QCOMPARE(upload_file("/etc/hostname", headers), -1);
    destroy_upload_sdk();
    if (!errorLine.isEmpty())
        QCOMPARE(QString::fromUtf8(readFile(path(QStringLiteral("upload_error.log")))), errorLine);
    // The configuration is judged before the database is created, so a bad one leaves no database
    // behind.
    QVERIFY(!QFile::exists(db()));
}

// Three outcomes: 0 for a queued file, -2 for a malformed request and -3 for a file that cannot be
// used. The order id is compared only for 0.
void tst_UploadSdk::requestChecks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("orderId");
    // Names and values alternate in this list; the test puts them together in pairs.
    const QStringList good{QStringLiteral("X-Key-Biz"), QStringLiteral("log"),
                           QStringLiteral("X-Key-Uid"), QStringLiteral("7")};
    // Without an order id header the record gets "0". The next row shows that an order id can take
    // the place of the uid.
    QTest::newRow("biz and uid") << "data.bin" << good << 0 << "0";
    QTest::newRow("biz and order id")
        << "data.bin" << QStringList{"X-Key-Biz", "log", "X-Key-Order-Id", "42"} << 0 << "42";
    QTest::newRow("null path") << QString() << good << -2 << QString();
    QTest::newRow("biz only") << "data.bin" << QStringList{"X-Key-Biz", "log"} << -2 << QString();
    QTest::newRow("no biz") << "data.bin" << QStringList{"X-Key-Uid", "7"} << -2 << QString();
    // A line break inside a header would end its line and let the rest pass as another header.
    QTest::newRow("line feed in value")
        << "data.bin" << (good + QStringList{"X-Extra", "a\nb"}) << -2 << QString();
    QTest::newRow("carriage return in name")
        << "data.bin" << (good + QStringList{"X-Ext\rra", "a"}) << -2 << QString();
    // The file name becomes the X-Key-Filekey header, so the same rule applies to it. No such file
    // exists, yet the result is -2 and not -3: the name is checked before the file.
    QTest::newRow("line feed in file name") << "da\nta.bin" << good << -2 << QString();
    QTest::newRow("missing file") << "missing.bin" << good << -3 << QString();
    QTest::newRow("empty file") << "empty.bin" << good << -3 << QString();
    // Exactly 512 * 1024 * 1024 = 536870912 bytes is already too large.
    QTest::newRow("512 MiB") << "huge.bin" << good << -3 << QString();
    // Refused at once: opened for reading, it would wait for a writer.
    QTest::newRow("named pipe") << "pipe" << good << -3 << QString();
}

void tst_UploadSdk::requestChecks()
{
    QFETCH(QString, file);
    QFETCH(QStringList, headers);
    QFETCH(int, result);
    QVERIFY(start());
    writeFile(path(QStringLiteral("data.bin")), pattern(5000));
    writeFile(path(QStringLiteral("empty.bin")), QByteArray());
    QFile huge(path(QStringLiteral("huge.bin")));
    // Resizing only sets the length; where the file system supports sparse files, hardly any disk
    // space is used.
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(536870912));
    huge.close();
    QCOMPARE(mkfifo(path(QStringLiteral("pipe")).toUtf8().constData(), 0600), 0);

    Headers table;
    for (int i = 0; i + 1 < headers.size(); i += 2)
        table[headers[i].toStdString()] = headers[i + 1].toStdString();
    const QByteArray filePath = path(file).toUtf8();
    // A null name stands for a null pointer, which is different from an empty path.
    QCOMPARE(upload_file(file.isNull() ? nullptr : filePath.constData(), table), result);
    // Shut down before reading, so that the rows are what the library finally left and nothing is
    // writing to them any more.
    destroy_upload_sdk();

    const auto rows = query(db(), QStringLiteral("SELECT file_path, ext_headers, md5, session_id "
                                                 "FROM upload_resume;"));
    if (result != 0) {
        QVERIFY(rows.isEmpty());
        return;
    }
    // Accepting the request takes the headers out of the caller's table; a caller that wants them
    // again has to keep a copy.
    QVERIFY(table.empty());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0], path(file));
    QCOMPARE(rows[0][2], md5Of(pattern(5000)));
    // No session was obtained, since the credential step fails, but the record stays for a later
    // attempt.
    QCOMPARE(rows[0][3], QString());
    const QJsonObject ext = QJsonDocument::fromJson(rows[0][1].toUtf8()).object();
    QTEST(ext.value(QStringLiteral("X-Key-Order-Id")).toString(), "orderId");
    // The key is the bare file name, although file_path holds the whole path. The values checked
    // below were not in the request; the library fills them in.
    QCOMPARE(ext.value(QStringLiteral("X-Key-Filekey")).toString(), file);
    QCOMPARE(ext.value(QStringLiteral("X-Track-Step")).toString(), QStringLiteral("698"));
    QCOMPARE(ext.value(QStringLiteral("Forward-Service-Name")).toString(),
             QStringLiteral("default"));
    QCOMPARE(ext.value(QStringLiteral("X-File-Type")).toString(), QStringLiteral("0"));
    QCOMPARE(ext.value(QStringLiteral("X-Key-Telephone")).toString(), QStringLiteral("0"));
    // Names in ascending byte order.
    QVERIFY(rows[0][1].startsWith(QStringLiteral("{\"Forward-Service-Name\":")));
}

// The file path is the key of the queue, so whatever is sent again for the same path must end in
// one row, never two.
void tst_UploadSdk::repeatAndChangedContent()
{
    QVERIFY(start());
    const QString file = path(QStringLiteral("data.bin"));
    const QByteArray utf8 = file.toUtf8();
    writeFile(file, pattern(5000, 1));
    Headers first{{"X-Key-Biz", "log"}, {"X-Key-Uid", "1"}};
    // Copied before the first call, because that call empties its table.
    Headers repeat = first;
    QCOMPARE(upload_file(utf8.constData(), first), 0);
    QCOMPARE(upload_file(utf8.constData(), repeat), 0);
    const auto sql = QStringLiteral("SELECT ext_headers, md5 FROM upload_resume;");
    // Can be read while the library runs: upload_file returns after its request has been answered,
    // and by then the row is written.
    auto rows = query(db(), sql);
    QCOMPARE(rows.size(), 1);
    QVERIFY(rows[0][0].contains(QStringLiteral("\"X-Key-Biz\":\"log\"")));
    // The same file for another destination: that destination replaces the queued one.
    Headers elsewhere{{"X-Key-Biz", "other"}, {"X-Key-Uid", "2"}};
    QCOMPARE(upload_file(utf8.constData(), elsewhere), 0);
    rows = query(db(), sql);
    QCOMPARE(rows.size(), 1);
    QVERIFY(rows[0][0].contains(QStringLiteral("\"X-Key-Biz\":\"other\"")));

    // A queued file rewritten with its size and modification time as they were is hashed
    // again: its change time moved.
    struct stat before;
    QCOMPARE(stat(utf8.constData(), &before), 0);
    writeFile(file, pattern(5000, 3));
    // Both times go back with nanosecond precision and the size is 5000 bytes as before. The
    // change time cannot be set this way, so it alone gives the rewrite away.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(utimensat(AT_FDCWD, utf8.constData(), times, 0), 0);
    Headers sameStamp{{"X-Key-Biz", "other"}, {"X-Key-Uid", "2"}};
    QCOMPARE(upload_file(utf8.constData(), sameStamp), 0);
    QCOMPARE(query(db(), sql)[0][1], md5Of(pattern(5000, 3)));

    // This time the size differs as well, 6000 bytes instead of 5000, and the row must take the
    // new hash while keeping its destination.
    writeFile(file, pattern(6000, 2));
    Headers changed{{"X-Key-Biz", "other"}, {"X-Key-Uid", "2"}};
    QCOMPARE(upload_file(utf8.constData(), changed), 0);
    rows = query(db(), sql);
    QCOMPARE(rows.size(), 1);
    QVERIFY(rows[0][0].contains(QStringLiteral("\"X-Key-Biz\":\"other\"")));
    QCOMPARE(rows[0][1], md5Of(pattern(6000, 2)));
}

void tst_UploadSdk::cancel()
{
    QVERIFY(start());
    const QByteArray a = path(QStringLiteral("a.bin")).toUtf8();
    const QByteArray b = path(QStringLiteral("b.bin")).toUtf8();
    writeFile(QString::fromUtf8(a), pattern(100, 1));
    writeFile(QString::fromUtf8(b), pattern(100, 2));
    Headers ha{{"X-Key-Biz", "log"}, {"X-Key-Uid", "1"}};
    Headers hb = ha;
    QCOMPARE(upload_file(a.constData(), ha), 0);
    QCOMPARE(upload_file(b.constData(), hb), 0);
    // Cancelling a file that is not queued counts as success and must not touch the two that are.
    QCOMPARE(cancel_upload(path(QStringLiteral("not-queued.bin")).toUtf8().constData()), 0);
    // An empty path is a request like any other: answered, not left waiting.
    QCOMPARE(cancel_upload(""), 0);
    Headers empty{{"X-Key-Biz", "log"}, {"X-Key-Uid", "1"}};
    // An empty path is treated as an unusable file, -3, while the null path below is a malformed
    // request, -2.
    QCOMPARE(upload_file("", empty), -3);
    QCOMPARE(cancel_upload(nullptr), -2);
    QCOMPARE(query(db(), QStringLiteral("SELECT file_path FROM upload_resume;")).size(), 2);
    // Once the call has returned, the row is gone, and only that row: the other file stays queued.
    QCOMPARE(cancel_upload(a.constData()), 0);
    const auto rows = query(db(), QStringLiteral("SELECT file_path FROM upload_resume;"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0], QString::fromUtf8(b));
}

// A caller that has hashed the file does not wait: the worker takes the file as it
// comes, with the caller's hash.
void tst_UploadSdk::handOverWithHash()
{
    QVERIFY(start());
    // Deliberately not the hash of any file here. Finding it in the database proves that the
    // library stored it without hashing the file itself.
    const char given[] = "0123456789abcdef0123456789abcdef";
    const QByteArray a = path(QStringLiteral("a.bin")).toUtf8();
    const QByteArray b = path(QStringLiteral("b.bin")).toUtf8();
    const QByteArray c = path(QStringLiteral("c.bin")).toUtf8();
    writeFile(QString::fromUtf8(a), pattern(100, 1));
    writeFile(QString::fromUtf8(b), pattern(100, 2));
    writeFile(QString::fromUtf8(c), pattern(100, 3));
    const Headers good{{"X-Key-Biz", "log"}, {"X-Key-Uid", "1"}};

    Headers headers = good;
    // A missing file is still reported by the call itself, even though the caller does not wait
    // for the worker.
    QCOMPARE(upload_file_hashed(path(QStringLiteral("missing.bin")).toUtf8().constData(), headers,
                                given),
             -3);
    headers = good;
    // The file exists, so the -2 is about the text, which does not have the form of a hash.
    QCOMPARE(upload_file_hashed(a.constData(), headers, "not a hash"), -2);
    headers = good;
    QCOMPARE(upload_file_hashed(a.constData(), headers, given), 0);
    // Requests are taken in turn: once a waiting caller has its answer, the hand-over
    // before it is queued.
    headers = good;
    QCOMPARE(upload_file(b.constData(), headers), 0);
    // Cancelled at once, before or after the worker took it: it is gone either way.
    headers = good;
    QCOMPARE(upload_file_hashed(c.constData(), headers, given), 0);
    QCOMPARE(cancel_upload(c.constData()), 0);

    const auto rows =
        query(db(), QStringLiteral("SELECT file_path, md5 FROM upload_resume ORDER BY file_path;"));
    // The third file must be absent. The second was given without a hash, so its row holds the one
    // the library computed.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0][0], QString::fromUtf8(a));
    QCOMPARE(rows[0][1], QString::fromLatin1(given));
    QCOMPARE(rows[1][0], QString::fromUtf8(b));
    QCOMPARE(rows[1][1], md5Of(pattern(100, 2)));
}

// A record is written whole or not at all: a failure (or a kill) at its second statement leaves
// no row that a later start would resume without its caller's hash.
void tst_UploadSdk::recordWrittenWhole()
{
    // The first run only creates the tables; the trigger below needs upload_caller_hash to exist.
    QVERIFY(start());
    destroy_upload_sdk();
    // From now on, any insert into the hash table fails and aborts its statement, which imitates a
    // failure halfway through a record.
    query(db(), QStringLiteral("CREATE TRIGGER refuse AFTER INSERT ON upload_caller_hash "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    QVERIFY(start());
    const QByteArray a = path(QStringLiteral("a.bin")).toUtf8();
    const QByteArray b = path(QStringLiteral("b.bin")).toUtf8();
    writeFile(QString::fromUtf8(a), pattern(100, 1));
    writeFile(QString::fromUtf8(b), pattern(100, 2));
    Headers headers{{"X-Key-Biz", "log"}, {"X-Key-Uid", "1"}};
    // Still 0: the caller is not waiting, so the failure that follows in the database cannot reach
    // it.
    QCOMPARE(upload_file_hashed(a.constData(), headers, md5Of(pattern(100, 1)).toLatin1()), 0);
    // Taken after the one before it.
    headers = {{"X-Key-Biz", "log"}, {"X-Key-Uid", "1"}};
    QCOMPARE(upload_file(b.constData(), headers), 0);
    destroy_upload_sdk();
    // Lists the rows without a caller's hash. A half-written record of the first file would show
    // up here next to the second file, which has none by right.
    const auto rows = query(db(), QStringLiteral("SELECT file_path FROM upload_resume WHERE "
                                                 "file_path NOT IN (SELECT file_path FROM "
                                                 "upload_caller_hash);"));
    QCOMPARE(rows, QList<QStringList>{{QString::fromUtf8(b)}});
}

// The layouts differ in their columns: 1.1 has an extra one and no md5, 1.2 has no md5, 1.3 has
// it. In each setup %1 is the file path and %2, where present, the hash.
void tst_UploadSdk::migration_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("sessionKept");
    const QString v11 = QStringLiteral(
        "CREATE TABLE upload_resume(file_path VARCHAR(64) PRIMARY KEY,session_id VARCHAR(32),"
        "token VARCHAR(256),url VARCHAR(128),ext_headers VARCHAR(1024) NOT NULL,"
        "obsolete INT);"
        "INSERT INTO upload_resume VALUES('%1','s','t','http://127.0.0.1:9/upload','{}',5);");
    const QString v12 = QStringLiteral(
        "CREATE TABLE upload_resume(file_path VARCHAR(64) PRIMARY KEY,session_id VARCHAR(32),"
        "token VARCHAR(256),url VARCHAR(128),ext_headers VARCHAR(1024) NOT NULL);"
        "INSERT INTO upload_resume VALUES('%1','s','t','http://127.0.0.1:9/upload','{}');");
    const QString v13 = QStringLiteral(
        "CREATE TABLE upload_resume(file_path VARCHAR(64) PRIMARY KEY,session_id VARCHAR(32),"
        "token VARCHAR(256),url VARCHAR(128),ext_headers VARCHAR(1024) NOT NULL,"
        "md5 VARCHAR(64) NOT NULL);"
        "INSERT INTO upload_resume VALUES('%1','s','t','http://127.0.0.1:9/upload','{}','%2');");
    const QString version =
        QStringLiteral("CREATE TABLE upload_version(major_ver INT NOT NULL,minor_ver INT NOT NULL,"
                       "revis_ver INT NOT NULL);INSERT INTO upload_version VALUES(%1, %2, 0);");
    // Without a version table, even a row in the newest layout is dropped, as is one from 1.0.
    QTest::newRow("no version table") << v13 << false << false;
    QTest::newRow("1.0") << version.arg(1).arg(0) + v12 << false << false;
    // The version numbers are filled in before the table text is joined on; the other way round,
    // they would land in that text's own %1.
    QTest::newRow("1.1") << version.arg(1).arg(1) + v11 << true << true;
    QTest::newRow("1.2") << version.arg(1).arg(2) + v12 << true << true;
    QTest::newRow("1.3") << version.arg(1).arg(3) + v13 << true << true;
    // Putting "%1" in place of %1 leaves the path open for the test to fill in, while %2 becomes
    // "0123", which is not the file's hash. The row is kept, but its session is not.
    QTest::newRow("1.3, file changed since")
        << version.arg(1).arg(3) + v13.arg(QStringLiteral("%1"), QStringLiteral("0123")) << true
        << false;
}

void tst_UploadSdk::migration()
{
    QFETCH(QString, setup);
    QFETCH(bool, kept);
    QFETCH(bool, sessionKept);
    const QString file = path(QStringLiteral("log.txt"));
    writeFile(file, pattern(3000));
    const QString md5 = md5Of(pattern(3000));
    QString sql = setup.arg(file);
    // Only the setups with an md5 column still have a place for the hash at this point; calling
    // arg() without one would make Qt print a warning.
    if (sql.contains(QStringLiteral("%2")))
        sql = sql.arg(md5);
    query(db(), sql);

    QVERIFY(start());
    destroy_upload_sdk();

    const auto version = query(db(), QStringLiteral("SELECT * FROM upload_version;"));
    QCOMPARE(version, (QList<QStringList>{{"1", "3", "0"}}));
    const auto rows = query(db(), QStringLiteral("SELECT file_path, session_id, token, url, "
                                                 "ext_headers, md5 FROM upload_resume;"));
    QCOMPARE(rows.size(), kept ? 1 : 0);
    if (!kept)
        return;
    QCOMPARE(rows[0][0], file);
    QCOMPARE(rows[0][4], QStringLiteral("{}"));
    // The hash is right in every kept row: taken over, computed for the layouts that had none, or
    // renewed where the stored one no longer matched.
    QCOMPARE(rows[0][5], md5);
    QCOMPARE(rows[0][1], sessionKept ? QStringLiteral("s") : QString());
    QCOMPARE(rows[0][3], sessionKept ? QStringLiteral("http://127.0.0.1:9/upload") : QString());
}

// Plants records as an earlier run would have left them and checks which ones a new start keeps,
// resets or deletes.
void tst_UploadSdk::resumeChecksRecords()
{
    QVERIFY(start());
    destroy_upload_sdk();
    const QString good = path(QStringLiteral("good.txt"));
    const QString changed = path(QStringLiteral("changed.txt"));
    const QString escaped = path(QStringLiteral("escaped.txt"));
    const QString raw = path(QStringLiteral("raw.txt"));
    for (const QString &file : {good, changed, escaped, raw})
        writeFile(file, pattern(100));
    const QString md5 = md5Of(pattern(100));
    const QString insert = QStringLiteral(
        "INSERT INTO upload_resume VALUES('%1','s','t','http://127.0.0.1:9/upload','%2','%3');");
    // Five records: one intact, one whose hash no longer fits its file, two with line breaks in a
    // header and one whose file is gone. The break in "escaped" appears only once its JSON is
    // decoded, the one in "raw" is a real control character.
    query(db(), insert.arg(good, QStringLiteral("{}"), md5) +
                    insert.arg(changed, QStringLiteral("{}"), md5Of("old")) +
                    insert.arg(escaped, QStringLiteral(R"({"X-A":"a\nb"})"), md5) +
                    insert.arg(raw, QStringLiteral("{\"X-A\":\"a\rb\"}"), md5) +
                    insert.arg(path(QStringLiteral("gone.txt")), QStringLiteral("{}"), md5));

    QVERIFY(start());
    destroy_upload_sdk();
    const auto rows = query(db(), QStringLiteral("SELECT file_path, session_id, token, url, md5 "
                                                 "FROM upload_resume ORDER BY file_path;"));
    QCOMPARE(rows.size(), 2);
    // The file has changed, so session, token and address are cleared and the new hash is stored:
    // its upload has to begin afresh.
    QCOMPARE(rows[0], (QStringList{changed, QString(), QString(), QString(), md5}));
    // The intact record keeps everything and can carry on with its old session.
    QCOMPARE(rows[1], (QStringList{good, "s", "t", "http://127.0.0.1:9/upload", md5}));
    const QString errors = QString::fromUtf8(readFile(path(QStringLiteral("upload_error.log"))));
    QVERIFY(errors.contains(QStringLiteral("has illegal chars, delete this record.")));
    QVERIFY(errors.contains(QStringLiteral("gone.txt is invalid, delete this record.")));
    // Session and token stay out of the log.
    const QString info = QString::fromUtf8(readFile(path(QStringLiteral("upload_info.log"))));
    QVERIFY(info.contains(QStringLiteral("continue to upload, file_path=") + good +
                          QStringLiteral(", session_id=***, token=***,")));
}

void tst_UploadSdk::databaseIsPrivate()
{
    // A log file left by an earlier run with wider rights is narrowed too.
    writeFile(path(QStringLiteral("upload_error.log")), "old");
    // Others may read the file at first, so the 0600 expected below cannot be there by chance.
    QVERIFY(QFile::setPermissions(path(QStringLiteral("upload_error.log")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QVERIFY(start());
    for (const QString &name : {QStringLiteral("upload.db"), QStringLiteral("upload_info.log"),
                                QStringLiteral("upload_error.log")}) {
        struct stat info;
        QCOMPARE(stat(path(name).toUtf8().constData(), &info), 0);
        // The mask strips the file type bits from the mode; what remains must be read and write
        // for the owner and nothing for anyone else.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
    }
}

// The switch has three settings: 0 writes neither log, 1 writes both and 2 writes errors only.
void tst_UploadSdk::logSwitch_data()
{
    QTest::addColumn<int>("writeLog");
    QTest::addColumn<bool>("info");
    QTest::addColumn<bool>("error");
    QTest::newRow("0") << 0 << false << false;
    QTest::newRow("1") << 1 << true << true;
    QTest::newRow("2") << 2 << false << true;
}

void tst_UploadSdk::logSwitch()
{
    QFETCH(int, writeLog);
    QByteArray config = kConfig;
    config.replace("\"write_log\":1", "\"write_log\":" + QByteArray::number(writeLog));
    QVERIFY(start(config));
    Headers headers{{"X-Key-Biz", "log"}, {"X-Key-Uid", "1"}};
    // Provokes a line for the error log. The line for the info log comes from the start itself,
    // which finds a new database without a version table.
    QCOMPARE(upload_file(path(QStringLiteral("missing")).toUtf8().constData(), headers), -3);
    // Ends the run before the logs are read, so that nothing is added to them in between.
    destroy_upload_sdk();
    const QByteArray infoLog = readFile(path(QStringLiteral("upload_info.log")));
    const QByteArray errorLog = readFile(path(QStringLiteral("upload_error.log")));
    QTEST(infoLog.contains("version table is not exist"), "info");
    QTEST(errorLog.contains("is invalid, return failure."), "error");
}

// Needs no display, as it runs on a QCoreApplication. The class is declared in a source file, so
// the moc output has to be included after it.
QTEST_GUILESS_MAIN(tst_UploadSdk)
#include "tst_uploadsdk.moc"
