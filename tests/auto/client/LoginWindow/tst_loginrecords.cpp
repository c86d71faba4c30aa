// The login records, the password transform, and the two settings stores on a
// temporary application-data folder.

#include "GlobalConfig.h"
#include "LoginWindow/LoginData.h"
#include "LoginWindow/LoginResponse.h"
#include "LoginWindow/LoginVerifyData.h"
#include "LoginWindow/PasswordEncoder.h"
#include "LoginWindow/TerminalTypeDef.h"
#include "UserConfig.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace LS;

// Checks the records, the password transform and the settings stores through real files below the
// application-data folder. Qt Test runs the private slots in declaration order, with each _data
// slot feeding rows to the slot of the same name, and that order matters. initTestCase plants a
// cache entry before dataCacheCheck asks for GlobalConfig, and loginEntries and plainEntries read
// defaults before they write, so the folder must start without earlier values. GlobalConfig keeps
// its values from one slot to the next, while cleanup ends the UserConfig object after each.
class tst_LoginRecords : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void populate_data();
    void populate();
    void populateVerify();
    void encrypt_data();
    void encrypt();

    void dataCacheCheck();
    void loginEntries();
    void plainEntries();

    void userFolders();
    void configureKeepsAccount();
    void unsafeAccount();
    void urlToLocalPath_data();
    void urlToLocalPath();
    void addressesWithOneFileNameKeepTwoFiles();
    void userIni();

private:
    // Gives the path without creating the folder; initTestCase makes it.
    QString appData() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    // Holds the plain file that the planted cache entry names. As a member it lives as long as the
    // test object, so the file still exists when GlobalConfig reads the entry.
    QTemporaryDir m_notAFolder;
};

// Writes a cache folder entry whose path exists but is a plain file. It has to be in the ini
// before a test function first asks for GlobalConfig; dataCacheCheck then looks at what became of
// it.
void tst_LoginRecords::initTestCase()
{
    // A cache folder that is no usable folder any more is replaced at the next start.
    QVERIFY(m_notAFolder.isValid());
    QFile file(m_notAFolder.filePath(QStringLiteral("file")));
    // Opening for writing creates the file; its content does not matter, so it stays empty.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QDir().mkpath(appData()));
    QSettings ini(appData() + QStringLiteral("/userdata.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("DATACACHEDIR/DATACACHEDIR"), file.fileName());
    ini.sync();
}

// Runs after each test function and each data row. UserConfig::Create returns the present object
// while there is one, so a user left over here would give the next test the wrong account. It also
// runs when no user exists, as after populate().
void tst_LoginRecords::cleanup()
{
    UserConfig::Destroy();
}

// The expected column holds the 32 hex digits of an MD5 digest for a typed password, and the
// unchanged input where alreadyEncoded is true.
void tst_LoginRecords::populate_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("alreadyEncoded");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty is still hashed")
        << QString() << false << QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
    QTest::newRow("typed") << QStringLiteral("abc123") << false
                           << QStringLiteral("e99a18c428cb38d5f260853678922e03");
    // Latin-1 bytes: "é" is one byte 0xE9, and what Latin-1 lacks becomes "?".
    QTest::newRow("latin-1 byte")
        << QStringLiteral("\u00e9") << false
        << QString::fromLatin1(
               QCryptographicHash::hash(QByteArray("\xe9"), QCryptographicHash::Md5).toHex());
    QTest::newRow("outside latin-1")
        << QStringLiteral("\u5bc6\u7801") << false
        << QString::fromLatin1(QCryptographicHash::hash("??", QCryptographicHash::Md5).toHex());
    // The text has a character outside Latin-1, so this row would also notice a password that
    // skipped the hash but still went through the Latin-1 conversion.
    QTest::newRow("already encoded")
        << QStringLiteral("Srv+Form/\u5bc6==") << true << QStringLiteral("Srv+Form/\u5bc6==");
    // The flag decides before emptiness does: an empty password marked as encoded stays empty
    // instead of becoming a digest.
    QTest::newRow("already encoded empty") << QString() << true << QString();
}

// Version and terminal type are expected in each row, so populate() must set them whatever the
// password is.
void tst_LoginRecords::populate()
{
    QFETCH(QString, password);
    QFETCH(bool, alreadyEncoded);
    QFETCH(QString, expected);

    LoginData data;
    LoginData &same = data.populate(QStringLiteral("13800000001"), password, alreadyEncoded);
    // Comparing addresses shows that populate() returns the object itself and not a copy, which
    // lets a caller chain on it.
    QCOMPARE(&same, &data);
    QCOMPARE(data.account, QStringLiteral("13800000001"));
    QCOMPARE(data.password, expected);
    QCOMPARE(data.version, QStringLiteral("2.0.2.20"));
    QCOMPARE(data.terminalType, 70u);
}

// A code login carries no password: the field stays empty and the code travels in a field of its
// own.
void tst_LoginRecords::populateVerify()
{
    LoginVerifyData data;
    data.populate(QStringLiteral("13800000001"), QStringLiteral("0427"));
    QCOMPARE(data.account, QStringLiteral("13800000001"));
    QVERIFY(data.password.isEmpty());
    QCOMPARE(data.version, QStringLiteral("2.0.2.20"));
    QCOMPARE(data.terminalType, 70u);
    // The code is text. As a number, 0427 would lose its leading zero and become 427.
    QCOMPARE(data.code, QStringLiteral("0427"));
    QCOMPARE(TerminalTypeDef::getLoginTerminalType(), 70);
}

// The rows vary the length of the key against the length of the data, since the result must be as
// long as the data in each case.
void tst_LoginRecords::encrypt_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("empty key") << QByteArray() << QByteArray("secret");
    QTest::newRow("empty data") << QByteArray("13800000001") << QByteArray();
    QTest::newRow("key longer") << QByteArray("13800000001") << QByteArray("pw");
    // One key byte stands against 22 bytes of data, so the key has to serve for more bytes than it
    // has.
    QTest::newRow("data longer") << QByteArray("1") << QByteArray("a much longer password");
    QTest::newRow("same bytes") << QByteArray("abc") << QByteArray("abc");
    // The data is 8 bytes: three for each of the two characters, then a zero byte and an x. A
    // transform that stopped at the zero byte would return 6 and fail the size check.
    QTest::newRow("utf-8") << QStringLiteral("\u8d26\u53f7").toUtf8()
                           << QStringLiteral("\u5bc6\u7801\0x").toUtf8();
}

// The transform is its own inverse: a second call with the same key gives the data back. Callers
// can therefore use encrypt() both to store a password and to read it.
void tst_LoginRecords::encrypt()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, data);

    const QByteArray once = PasswordEncoder::encrypt(key, data);
    // With an empty key or empty data the result is empty, so the round trip cannot be asked for:
    // "secret" under an empty key is gone after the first call.
    if (key.isEmpty() || data.isEmpty()) {
        QVERIFY(once.isEmpty());
        return;
    }
    QCOMPARE(once.size(), data.size());
    QCOMPARE(PasswordEncoder::encrypt(key, once), data);
    // The row where key and data are the same bytes makes no claim that the output differs from
    // the input.
    if (data != key)
        QVERIFY(once != data);
}

// The planted entry named a plain file, so GlobalConfig must have fallen back to the
// application-data folder.
void tst_LoginRecords::dataCacheCheck()
{
    GlobalConfig *config = GlobalConfig::GetInstance();
    const QString expected = appData() + QLatin1Char('/');
    QCOMPARE(config->GetDataCacheDir(), expected);
    QVERIFY(QFileInfo(expected).isDir());
    // The data folder already ends in a slash and the media path adds another, so a data folder
    // /d/ gives /d//Medias. The comparison is on text, so the double slash has to be there.
    QCOMPARE(config->GetMediaCacheDir(), expected + QStringLiteral("/Medias"));
    // Asking for the media path does not create the folder; a caller that writes there cannot
    // count on it.
    QVERIFY(!QFileInfo::exists(expected + QStringLiteral("/Medias")));
}

// The three variables start with values that are not defaults. With nothing stored yet,
// GetUserLoginInfo must still overwrite each of them, so a caller never keeps a stale account,
// password or mode.
void tst_LoginRecords::loginEntries()
{
    GlobalConfig *config = GlobalConfig::GetInstance();
    QString account = QStringLiteral("x");
    QByteArray pwd("x");
    int flag = 9;
    config->GetUserLoginInfo(account, pwd, flag);
    QVERIFY(account.isEmpty());
    QVERIFY(pwd.isEmpty());
    QCOMPARE(flag, 0);

    // Only the account: the file holds no password and mode 0, at once on disk.
    config->SetUserLoginInfo(QStringLiteral("13800000001"), QByteArray(), 0);
    const QSettings disk(appData() + QStringLiteral("/userdata.ini"), QSettings::IniFormat);
    QCOMPARE(disk.value(QStringLiteral("user_info/account")).toString(),
             QStringLiteral("13800000001"));
    QCOMPARE(disk.value(QStringLiteral("user_info/flag")).toInt(), 0);
    // A missing key also reads as an empty array, so this holds whether the store leaves the entry
    // out or writes it empty.
    QVERIFY(disk.value(QStringLiteral("user_info/pwd")).toByteArray().isEmpty());
    config->GetUserLoginInfo(account, pwd, flag);
    QCOMPARE(account, QStringLiteral("13800000001"));
    QVERIFY(pwd.isEmpty());
    QCOMPARE(flag, 0);
}

// Reads three defaults before the first setter runs, then writes each entry and reads it back.
// Moving a setter above the first checks would break them.
void tst_LoginRecords::plainEntries()
{
    GlobalConfig *config = GlobalConfig::GetInstance();
    QCOMPARE(config->GetDevsDetectedFlag(), 0);
    QCOMPARE(config->IsFaceBeautyEnabled(), false);
    QCOMPARE(config->GetHighestSuperSwine(), 0);

    config->setNickNameInfo(QStringLiteral("\u5c0f\u660e"));
    config->setAvatarInfo(QStringLiteral("abc"));
    config->SetSelectMic(QStringLiteral("mic"));
    config->SetSelectSpeaker(QStringLiteral("spk"));
    config->SetSelectCamera(QStringLiteral("cam"));
    // The flag is a number and not a yes or no: 3 must come back as 3.
    config->SetDevsDetectedFlag(3);
    config->SetUploadOpenHistory(QStringLiteral("/home/x"));
    config->SetEnableFaceBeauty(true);
    config->SetEnableFaceMirror(true);
    config->SetAutoGLEnable(true);
    config->SetHighDpiScalingEnable(true);
    config->SetHighestSuperSwine(4711);

    QCOMPARE(config->getNickNameInfo(), QStringLiteral("\u5c0f\u660e"));
    QCOMPARE(config->getAvatarInfo(), QStringLiteral("abc"));
    QCOMPARE(config->GetSelectMic(), QStringLiteral("mic"));
    QCOMPARE(config->GetSelectSpeaker(), QStringLiteral("spk"));
    QCOMPARE(config->GetSelectCamera(), QStringLiteral("cam"));
    QCOMPARE(config->GetDevsDetectedFlag(), 3);
    // The getter's name repeats Open, unlike its setter; the two work on the same entry.
    QCOMPARE(config->GetUploadOpenOpenHistory(), QStringLiteral("/home/x"));
    QVERIFY(config->IsFaceBeautyEnabled());
    QVERIFY(config->IsFaceMirrorEnabled());
    QVERIFY(config->IsAutoGLEnabled());
    QVERIFY(config->IsHighDpiScalingEnabled());
    QCOMPARE(config->GetHighestSuperSwine(), 4711);

    // The flushing setters are on disk at once, under their groups.
    const QSettings disk(appData() + QStringLiteral("/userdata.ini"), QSettings::IniFormat);
    // The part before the slash is the group and the part after it the key, and both carry the
    // same name. These names are the stored format: changing one would lose the values users
    // already have.
    QCOMPARE(disk.value(QStringLiteral("FACE_MIRROR/FACE_MIRROR")).toBool(), true);
    QCOMPARE(disk.value(QStringLiteral("AUTO_OPENGL_V4/AUTO_OPENGL_V4")).toBool(), true);
    QCOMPARE(disk.value(QStringLiteral("HIGH_DPI_SCALING/HIGH_DPI_SCALING")).toBool(), true);
}

// Create() builds the one shared user object and its folders; Get() returns it until Destroy().
void tst_LoginRecords::userFolders()
{
    QCOMPARE(UserConfig::Get(), nullptr);
    UserConfig *user = UserConfig::Create(QStringLiteral("13800000001"));
    QCOMPARE(UserConfig::Get(), user);
    // A second Create() ignores its account and returns the object for 13800000001. Switching
    // users takes a Destroy() first.
    QCOMPARE(UserConfig::Create(QStringLiteral("other")), user);

    const QString base = appData() + QStringLiteral("/13800000001");
    QCOMPARE(user->GetUserConfigDir(), base);
    // The courseware folder is the one path here with a trailing slash. Code that appends a file
    // name must add the separator itself for the other three.
    QCOMPARE(user->GetCWSaveDir(), appData() + QStringLiteral("/13800000001/coursewares/"));
    QCOMPARE(user->GetReplayFileSaveDir(), appData() + QStringLiteral("/13800000001/replays"));
    QCOMPARE(user->GetTempDataSaveDir(), appData() + QStringLiteral("/13800000001/temp"));
    for (const QString &dir : {user->GetUserConfigDir(), user->GetCWSaveDir(),
                               user->GetReplayFileSaveDir(), user->GetTempDataSaveDir()})
        QVERIFY2(QFileInfo(dir).isDir(), qPrintable(dir));

    UserConfig::Destroy();
    QCOMPARE(UserConfig::Get(), nullptr);
}

// Configure() fills a present user object from the response but keeps the account it was created
// with, here ending in 01 although the response says 02. Without a user object it creates one and
// takes the account from phoneno.
void tst_LoginRecords::configureKeepsAccount()
{
    LoginResponse response;
    response.code = 0;
    response.uid = 42;
    response.phoneno = QStringLiteral("13800000002");
    response.token = QStringLiteral("tok");
    response.photo_url = QStringLiteral("http://127.0.0.1/avatar_1.png");
    response.nick_name = QStringLiteral("nick");
    response.biz_role = 3;
    response.biz_type = 4;
    response.monitor = 1;

    UserConfig::Create(QStringLiteral("13800000001"));
    UserConfig *user = UserConfig::Configure(response);
    QCOMPARE(user->GetAccount(), QStringLiteral("13800000001"));
    QVERIFY(user->GetUserConfigDir().endsWith(QStringLiteral("/13800000001")));
    QCOMPARE(user->GetUid(), 42u);
    QCOMPARE(user->GetToken(), QStringLiteral("tok"));
    QCOMPARE(user->GetPhotoUrl(), response.photo_url);
    QCOMPARE(user->GetNickName(), QStringLiteral("nick"));
    QCOMPARE(int(user->GetBizRole()), 3);
    QCOMPARE(user->GetBizType(), 4);
    QCOMPARE(user->GetMonitorRole(), 1);

    // Removes the first user so that the next Configure() has to create its own.
    UserConfig::Destroy();
    QCOMPARE(UserConfig::Configure(response)->GetAccount(), QStringLiteral("13800000002"));
}

void tst_LoginRecords::unsafeAccount()
{
    // An account from the service names one folder below the data folder, never another place.
    UserConfig *user = UserConfig::Create(QStringLiteral("../../x/.."));
    // The account itself is kept as it came; the folder name derived from it is what differs.
    QCOMPARE(user->GetAccount(), QStringLiteral("../../x/.."));
    // absolutePath() leaves out the last path component, so this compares what comes before the
    // user folder's name with the data folder.
    QCOMPARE(QFileInfo(user->GetUserConfigDir()).absolutePath(), QDir(appData()).absolutePath());
    QCOMPARE(QFileInfo(user->GetTempDataSaveDir()).absoluteDir().absolutePath(),
             QFileInfo(user->GetUserConfigDir()).absoluteFilePath());
    // Without this, the next Create() would return the user above and the second account would go
    // untested.
    UserConfig::Destroy();
    user = UserConfig::Create(QStringLiteral(".."));
    QCOMPARE(QFileInfo(user->GetUserConfigDir()).absolutePath(), QDir(appData()).absolutePath());
}

// The suffix column is what must follow the hash in the file name. It is empty where the address
// has no suffix or one that is not kept.
void tst_LoginRecords::urlToLocalPath_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("plain") << QStringLiteral("http://127.0.0.1/a/b.png") << QStringLiteral(".png");
    // The query after the question mark is not part of the file name, so the suffix is .pdf and
    // not .pdf?x=1.
    QTest::newRow("escaped") << QStringLiteral("http://127.0.0.1/a/%E8%AF%BE%20ware.pdf?x=1")
                             << QStringLiteral(".pdf");
    // %2F decodes to a slash, so the decoded name reads ../../evil.sh. Of that, just .sh may reach
    // the local name.
    QTest::newRow("escaped slash")
        << QStringLiteral("http://127.0.0.1/a/..%2F..%2Fevil.sh") << QStringLiteral(".sh");
    QTest::newRow("escaped backslash")
        << QStringLiteral("http://127.0.0.1/a/..%5C..%5Cevil.sh") << QStringLiteral(".sh");
    QTest::newRow("dot dot") << QStringLiteral("http://127.0.0.1/a/%2E%2E") << QString();
    QTest::newRow("no suffix") << QStringLiteral("http://127.0.0.1/photo") << QString();
    QTest::newRow("long suffix") << QStringLiteral("http://127.0.0.1/a.verylongsuffix")
                                 << QString();
    // A suffix with an unsuitable character is dropped whole, not shortened to .pn.
    QTest::newRow("suffix with a dash") << QStringLiteral("http://127.0.0.1/a.pn-g") << QString();
    QTest::newRow("CJK suffix") << QStringLiteral("http://127.0.0.1/a.%E5%9B%BE") << QString();
}

// One file per whole address, inside the temp folder; the URL's suffix stays when it is plain.
void tst_LoginRecords::urlToLocalPath()
{
    QFETCH(QString, url);
    QFETCH(QString, suffix);

    QVERIFY(UserConfig::UrlToLocalPath(QUrl(url)).isEmpty()); // nobody logged in
    UserConfig *user = UserConfig::Create(QStringLiteral("13800000001"));
    // An invalid address gives an empty path even with a user present, so callers have to check
    // for an empty result.
    QVERIFY(UserConfig::UrlToLocalPath(QUrl()).isEmpty());
    const QString path = UserConfig::UrlToLocalPath(QUrl(url));
    const QString folder = user->GetTempDataSaveDir() + QLatin1Char('/');
    QVERIFY2(path.startsWith(folder), qPrintable(path));
    // The suffix is escaped so that its dot matches a dot alone. For the first row the pattern is
    // 64 hex digits, then \.png, then the end; with an empty suffix nothing may follow the digits.
    const QRegularExpression name(QStringLiteral("^[0-9a-f]{64}") +
                                  QRegularExpression::escape(suffix) + QLatin1Char('$'));
    QVERIFY2(name.match(path.mid(folder.size())).hasMatch(), qPrintable(path));
    QCOMPARE(QFileInfo(path).absolutePath(), QDir(user->GetTempDataSaveDir()).absolutePath());
    // The same address gives the same path again, so a file saved earlier can be found by its
    // address.
    QCOMPARE(UserConfig::UrlToLocalPath(QUrl(url)), path);
}

// The four addresses share the name b.png but differ in folder, host or query. The set drops
// duplicates, so two equal paths would leave 3 entries instead of 4.
void tst_LoginRecords::addressesWithOneFileNameKeepTwoFiles()
{
    // Without a user each path would be empty and the set would hold one entry.
    UserConfig::Create(QStringLiteral("13800000001"));
    const QStringList urls{
        QStringLiteral("http://127.0.0.1/a/b.png"), QStringLiteral("http://127.0.0.1/c/b.png"),
        QStringLiteral("http://127.0.0.2/a/b.png"), QStringLiteral("http://127.0.0.1/a/b.png?v=2")};
    QSet<QString> paths;
    for (const QString &url : urls)
        paths.insert(UserConfig::UrlToLocalPath(QUrl(url)));
    QCOMPARE(paths.size(), urls.size());
}

// Values are saved as text and read as numbers, so "17" comes back as 17. A key never saved reads
// as 0, which a caller cannot tell from a stored 0.
void tst_LoginRecords::userIni()
{
    UserConfig *user = UserConfig::Create(QStringLiteral("13800000001"));
    QVERIFY(user->GetUserIniDir().endsWith(QStringLiteral("/13800000001/configIni")));
    QCOMPARE(user->GetIniConfig(QStringLiteral("k")), 0);
    user->SaveIniConfig(QStringLiteral("k"), QStringLiteral("17"));
    QCOMPARE(user->GetIniConfig(QStringLiteral("k")), 17);
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_LoginRecords)
#include "tst_loginrecords.moc"
