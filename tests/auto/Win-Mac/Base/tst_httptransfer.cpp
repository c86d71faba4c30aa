/*
 * Downloads from a scripted local HTTP service into a temporary folder and checks that each
 * transfer ends in one outcome, with either the complete file or no new file on disk. The routes
 * are set up once and shared by the tests, as is the folder. Signal spies are attached before a
 * download starts, and the waits run the event loop that the transfer needs to make progress.
 */
#include "Base/CHttpTransfer.h"

#include "LocalService.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using LS::CHttpTransfer;
using LS::Test::LocalService;
using LS::Test::ScriptedReply;

class tst_HttpTransfer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void download_data();
    void download();
    void failureKeepsOldFile();
    void stopDownload();
    void urlWithoutFileName();

private:
    // Callers pass paths without a leading slash, while the routes are registered with one, so the
    // base address has to end in it.
    QString url(const QString &path) const { return m_service.baseUrl() + path; }
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }

    LocalService m_service;
    QTemporaryDir m_dir;
};

void tst_HttpTransfer::initTestCase()
{
    QVERIFY(m_service.start());
    const QByteArray body(200 * 1024, 'b');
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/files/plain.bin"), ScriptedReply::text(body));
    ScriptedReply gzip = ScriptedReply::text(body);
    // The expected size for this route is that of the plain body, so the download must be unpacked
    // before it is stored.
    gzip.gzip = true;
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/files/gzip.bin"), gzip);
    ScriptedReply redirect;
    redirect.status = 302;
    redirect.redirectTo = QStringLiteral("/files/plain.bin");
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/files/moved.bin"), redirect);
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/files/empty.bin"), ScriptedReply::text(QByteArray()));
    ScriptedReply truncated = ScriptedReply::text(body);
    truncated.truncate = true;
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/files/cut.bin"), truncated);
    ScriptedReply dropped;
    dropped.dropConnection = true;
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/files/dropped.bin"), dropped);
    // Trickles for seconds, so progress shows before the test stops it.
    ScriptedReply stalled = ScriptedReply::text(body);
    stalled.chunkSize = 1024;
    // 200 KiB in pieces of 1024 bytes is 200 pieces, and at 50 ms each the whole body takes about
    // 10 seconds.
    stalled.chunkDelayMs = 50;
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/files/stalled.bin"), stalled);
}

void tst_HttpTransfer::init()
{
    QVERIFY(m_dir.isValid());
}

void tst_HttpTransfer::download_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<qint64>("size");

    QTest::newRow("200") << "files/plain.bin" << true << qint64(200 * 1024);
    QTest::newRow("gzip body") << "files/gzip.bin" << true << qint64(200 * 1024);
    QTest::newRow("redirect") << "files/moved.bin" << true << qint64(200 * 1024);
    QTest::newRow("empty body") << "files/empty.bin" << true << qint64(0);
    // No route is registered for this path. The size of -1 in the failing rows is a filler, since
    // download() compares sizes only after a success.
    QTest::newRow("404") << "files/absent.bin" << false << qint64(-1);
    QTest::newRow("truncated") << "files/cut.bin" << false << qint64(-1);
    QTest::newRow("dropped") << "files/dropped.bin" << false << qint64(-1);
}

void tst_HttpTransfer::download()
{
    QFETCH(QString, path);
    QFETCH(bool, succeeds);
    QFETCH(qint64, size);

    CHttpTransfer transfer(nullptr);
    QSignalSpy done(&transfer, &CHttpTransfer::sig_downloadSucc);
    QSignalSpy failed(&transfer, &CHttpTransfer::sig_downloadFailed);
    QVERIFY(transfer.httpDownload(url(path) + QStringLiteral("?v=1"), folder()));
    // Waits for either signal, so that a wrong outcome shows at once in the checks below instead
    // of running into the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(done.count() + failed.count() > 0, 10000);
    QTest::qWait(50); // nothing may follow the one outcome
    QCOMPARE(done.count() + failed.count(), 1);

    // The file name comes from the path alone; the query does not reach it.
    const QString target = folder() + QUrl(url(path)).fileName();
    if (succeeds) {
        QCOMPARE(done.count(), 1);
        // The name follows the address asked for, not the one redirected to: files/moved.bin is
        // stored as moved.bin although plain.bin supplies the bytes.
        QCOMPARE(done.at(0).at(0).toString(), target);
        QCOMPARE(QFileInfo(target).size(), size);
    } else {
        QCOMPARE(failed.count(), 1);
        QVERIFY(!QFileInfo::exists(target));
    }
    // No temporary file may remain after either outcome. Hidden files are listed too, so a name
    // with a leading dot would not escape the check.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")),
             QStringList());
    QFile::remove(target);
}

// Leaves cut.bin in the shared folder. The "truncated" row of download() needs that name to be
// free, and Qt Test runs the slots in the order they are declared, so this one has to stay after
// it.
void tst_HttpTransfer::failureKeepsOldFile()
{
    const QString target = folder() + QStringLiteral("cut.bin");
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("previous version");
    // Closing flushes the old content before the transfer starts. The later open goes by path
    // again and so reads whatever file stands there by then.
    old.close();

    CHttpTransfer transfer(nullptr);
    QSignalSpy failed(&transfer, &CHttpTransfer::sig_downloadFailed);
    QVERIFY(transfer.httpDownload(url(QStringLiteral("files/cut.bin")), folder()));
    QVERIFY(failed.wait(10000));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("previous version"));
}

void tst_HttpTransfer::stopDownload()
{
    CHttpTransfer transfer(nullptr);
    QSignalSpy failed(&transfer, &CHttpTransfer::sig_downloadFailed);
    QSignalSpy progress(&transfer, &CHttpTransfer::sig_downloadPro);
    QVERIFY(transfer.httpDownload(url(QStringLiteral("files/stalled.bin")), folder()));
    // Stopping only after progress was reported makes sure the transfer is cut off midway, not
    // before it began.
    QVERIFY(progress.wait(10000));
    transfer.stopDownload();
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 5000);
    // A stop is reported as a failure, with the network error code as the signal's first argument.
    QCOMPARE(failed.at(0).at(0).toInt(), int(QNetworkReply::OperationCanceledError));
    QVERIFY(!QFileInfo::exists(folder() + QStringLiteral("stalled.bin")));
}

void tst_HttpTransfer::urlWithoutFileName()
{
    CHttpTransfer transfer(nullptr);
    // The path ends in a slash, so there is no name to store the file under. The refusal comes as
    // the return value, with no signal to wait for.
    QVERIFY(!transfer.httpDownload(url(QStringLiteral("files/")), folder()));
}

QTEST_GUILESS_MAIN(tst_HttpTransfer)
#include "tst_httptransfer.moc"
