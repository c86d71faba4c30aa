/*
 * Tests UpdateUtility in three areas: ordering version strings, reading update and hotfix JSON,
 * and starting or waking the main client. The first two check results against fixed inputs, many
 * of them in tables of rows. The last works with real processes: a shell script in a temporary
 * folder plays the client to be started, and a helper program plays one that is already running
 * and takes messages. Before the first test, TMPDIR is pointed at a folder owned by the test
 * object, and the child processes inherit it.
 */
#include "Base/AppChannel.h"
#include "Base/AppIdentity.h"
#include "Base/InstanceMark.h"
#include "Base/update/UpdateUtility.h"

#include <QProcess>
#include <QSharedMemory>
#include <QTest>

using namespace LS;

class tst_UpdateUtility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void compareVersion_data();
    void compareVersion();
    void parseUpdateInfo();
    void parseUpdateInfoRejects_data();
    void parseUpdateInfoRejects();
    void parseHotfixInfo_data();
    void parseHotfixInfo();
    void startMainProcStartsClient_data();
    void startMainProcStartsClient();
    void startMainProcShowsRunningClient();

private:
    // A member, not a local of initTestCase, because the folder is deleted with this object and
    // TMPDIR names it for the whole run.
    QTemporaryDir m_tmp;
};

void tst_UpdateUtility::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
}

void tst_UpdateUtility::compareVersion_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("expected");
    QTest::newRow("equal") << "2.0.2.20"
                           << "2.0.2.20" << 0;
    QTest::newRow("last part newer") << "2.0.2.21"
                                     << "2.0.2.20" << 1;
    // As text "2.0.10" would sort before "2.0.9", since '1' is less than '9'; as numbers 10 beats
    // 9.
    QTest::newRow("numeric, not textual") << "2.0.10"
                                          << "2.0.9" << 1;
    QTest::newRow("fewer parts but newer") << "3.0"
                                           << "2.0.2.20" << 1;
    // The missing fourth part counts as 0, and 0 is below 20.
    QTest::newRow("fewer parts but older") << "2.0.2"
                                           << "2.0.2.20" << -1;
    QTest::newRow("missing part is 0") << "2.0.2"
                                       << "2.0.2.0" << 0;
    QTest::newRow("white space and line break") << " 2.0.2.21\r\n"
                                                << "2.0.2.20" << 1;
    QTest::newRow("empty and 0") << ""
                                 << "0" << 0;
    QTest::newRow("empty and 1") << ""
                                 << "1" << -1;
    // "2a" is not read as 2: the whole part becomes 0, which makes the two sides equal.
    QTest::newRow("letters count as 0") << "2.0.2a"
                                        << "2.0.0" << 0;
    QTest::newRow("empty middle part") << "2..1"
                                       << "2.0.1" << 0;
}

void tst_UpdateUtility::compareVersion()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, expected);
    QCOMPARE(UpdateUtility::CompareVersion(left, right), expected);
    // Swapping the sides must flip the sign, so each row also covers its mirror case; 0 stays 0.
    QCOMPARE(UpdateUtility::CompareVersion(right, left), -expected);
}

void tst_UpdateUtility::parseUpdateInfo()
{
    const QByteArray json = R"({
        "latestVer": "2.0.3.1", "installer": "http://h/full.dmg", "extra": 1,
        "patches": [
            {"version": "A", "date": "2021-03-01", "installer": "i", "diffPatch": "d.zip",
             "diffPatchSize": "123456789012", "totalPatch": "t.zip", "totalPatchSize": 42,
             "md5File": "m", "configUrl": "c", "updateLog": "fixes", "forceUpdate": true,
             "totalUpdate": false},
            {"version": "B"},
            "not an object"
        ]})";
    UpdateInfo info;
    info.patches.append(UpdateEntry{}); // entries are added to what the list held
    QVERIFY(UpdateUtility::ParseUpdateInfo(json, info));
    QCOMPARE(info.latestVersion, QStringLiteral("2.0.3.1"));
    QCOMPARE(info.installer, QStringLiteral("http://h/full.dmg"));
    // One entry held before plus three array elements make 4, so the plain string yields an entry
    // too instead of being skipped. B stands before A, the reverse of their order in the JSON.
    QCOMPARE(info.patches.size(), 4);
    QCOMPARE(info.patches[0].version, QString());
    QCOMPARE(info.patches[1].version, QStringLiteral("B"));
    // Keys missing from an entry leave 0 and false rather than failing the parse.
    QCOMPARE(info.patches[1].diffPatchSize, 0ull);
    QCOMPARE(info.patches[1].forceUpdate, false);
    const UpdateEntry &a = info.patches[2];
    QCOMPARE(a.version, QStringLiteral("A"));
    QCOMPARE(a.date, QStringLiteral("2021-03-01"));
    QCOMPARE(a.installer, QStringLiteral("i"));
    QCOMPARE(a.diffPatch, QStringLiteral("d.zip"));
    // The size came as a JSON string and needs more than 32 bits; totalPatchSize came as a number.
    // Both forms are accepted.
    QCOMPARE(a.diffPatchSize, 123456789012ull);
    QCOMPARE(a.totalPatch, QStringLiteral("t.zip"));
    QCOMPARE(a.totalPatchSize, 42ull);
    QCOMPARE(a.md5File, QStringLiteral("m"));
    QCOMPARE(a.configUrl, QStringLiteral("c"));
    QCOMPARE(a.updateLog, QStringLiteral("fixes"));
    QCOMPARE(a.forceUpdate, true);
    QCOMPARE(a.totalUpdate, false);

    // A document without "patches" is still valid and gives an empty list.
    UpdateInfo bare;
    QVERIFY(UpdateUtility::ParseUpdateInfo(R"({"latestVer": "1.0"})", bare));
    QVERIFY(bare.patches.isEmpty());
}

void tst_UpdateUtility::parseUpdateInfoRejects_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("broken") << QByteArray(R"({"latestVer": )");
    QTest::newRow("array") << QByteArray(R"(["latestVer"])");
    QTest::newRow("empty") << QByteArray();
}

void tst_UpdateUtility::parseUpdateInfoRejects()
{
    QFETCH(QByteArray, json);
    UpdateInfo info;
    info.latestVersion = QStringLiteral("kept");
    QVERIFY(!UpdateUtility::ParseUpdateInfo(json, info));
    // A rejected text must leave what the caller already had untouched.
    QCOMPARE(info.latestVersion, QStringLiteral("kept"));
    HotfixInfo hotfix;
    QVERIFY(!UpdateUtility::ParseHotfixInfo(json, hotfix));
}

void tst_UpdateUtility::parseHotfixInfo_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("files");
    // Left without its closing brace so that each row can add its own file list and close the
    // object.
    const QByteArray head =
        R"({"target_version": "2.0.2.20", "package_url": "u", "package_md5": "m")";
    QTest::newRow("files")
        << head + R"(, "file_info": [{"file_name": "a", "file_md5": "1"}, {"file_name": "b"}]})"
        << true << 2;
    QTest::newRow("empty file list") << head + R"(, "file_info": []})" << false << 0;
    QTest::newRow("no file list") << head + "}" << false << 0;
}

void tst_UpdateUtility::parseHotfixInfo()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, result);
    QFETCH(int, files);
    HotfixInfo info;
    QCOMPARE(UpdateUtility::ParseHotfixInfo(json, info), result);
    // Checked in the failing rows too: the head's fields are filled in even when the result is
    // false, so only the return value tells that no files came.
    QCOMPARE(info.targetVersion, QStringLiteral("2.0.2.20"));
    QCOMPARE(info.packageUrl, QStringLiteral("u"));
    QCOMPARE(info.packageMd5, QStringLiteral("m"));
    QCOMPARE(info.files.size(), files);
    // Guards the indexing below, as two of the rows leave the list empty.
    if (files) {
        QCOMPARE(info.files[0].fileName, QStringLiteral("a"));
        QCOMPARE(info.files[0].fileMd5, QStringLiteral("1"));
        // An entry without "file_md5" is kept, with an empty sum.
        QCOMPARE(info.files[1].fileMd5, QString());
    }
}

void tst_UpdateUtility::startMainProcStartsClient_data()
{
    QTest::addColumn<bool>("clientMarked");
    QTest::newRow("no client runs") << false;
    // The client marks itself as running but takes no messages.
    QTest::newRow("a client runs") << true;
}

// Both rows expect a start: a mark alone does not hold StartMainProc back when nobody takes its
// message.
void tst_UpdateUtility::startMainProcStartsClient()
{
    QFETCH(bool, clientMarked);
    // Declared outside the condition so that the mark lasts until the test ends.
    QSharedMemory clientMark{InstanceMark::UserKey(QLatin1String(MAIN_APP_IDENTIFIER))};
    if (clientMarked)
        QVERIFY(InstanceMark::Hold(clientMark));
    // A stand-in client that notes its arguments and working folder.
    QTemporaryDir bundle;
    const QString out = bundle.filePath(QStringLiteral("started"));
    QFile client(bundle.filePath(QLatin1String(MAIN_RPOC_EXE)));
    QVERIFY(client.open(QIODevice::WriteOnly));
    // Writes one line: argument count, first argument, working folder.
    client.write("#!/bin/sh\necho \"$# $1 $(pwd)\" > '" + QFile::encodeName(out) + "'\n");
    client.close();
    // A newly created file is not executable, and the start would fail without this.
    client.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    UpdateUtility::StartMainProc(bundle.path() + QLatin1Char('/'));
    // Waits for content, not mere existence: the shell creates the file before echo writes to it.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(out).size() > 0, 5000);
    QFile result(out);
    QVERIFY(result.open(QIODevice::ReadOnly));
    // The path is made canonical because a working folder read back from the system has its
    // symbolic links resolved, and the temporary folder may lie behind one, as on macOS.
    QCOMPARE(QString::fromUtf8(result.readAll()).trimmed(),
             QStringLiteral("1 noCheckUpdate=1 ") + QDir(bundle.path()).canonicalPath());
}

void tst_UpdateUtility::startMainProcShowsRunningClient()
{
    QProcess holder;
    holder.start(QStringLiteral(LS_INSTANCE_HELPER),
                 {QStringLiteral("hold"), QLatin1String(MAIN_APP_IDENTIFIER)});
    QVERIFY(holder.waitForReadyRead(5000));
    // The helper must report ready first; otherwise StartMainProc could run before there is a
    // client to find.
    QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));

    QTemporaryDir empty; // nothing to start there
    UpdateUtility::StartMainProc(empty.path() + QLatin1Char('/'));
    QVERIFY(holder.waitForReadyRead(5000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("message:app_show"));
    // Ended by message so that its mark goes with it.
    QVERIFY(
        AppChannel::SendAppMsg(QLatin1String(MAIN_APP_IDENTIFIER), QLatin1String(APP_EXIT_MSG)));
    // Waits for the helper to end by itself, since the QProcess destructor would kill one still
    // running.
    QVERIFY(holder.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(tst_UpdateUtility)
#include "tst_updateutility.moc"
