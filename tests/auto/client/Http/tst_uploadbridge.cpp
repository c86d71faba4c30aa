// The cloud-drive upload bridge against the local file store: creation only after
// login, the headers of an upload, progress arriving on the GUI thread, refusals.

#include "Common/FileSystemUploader.h"
#include "MainWindow/FileSystem/Upload/UploadFileInfoItem.h"
#include "UserConfig.h"

#include "Base/InstallSettings.h"

#include "FileStore.h"
#include "LocalService.h"
#include "LocalServiceThread.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using LS::FileSystemUploader;
using LS::Test::FileStore;
using LS::Test::RecordedRequest;

namespace {

// The file store and the client's hosts.ini both receive this one constant, so the two ends work
// from the same key.
const char kTokenKey[] = "00112233445566778899aabbccddeeff0f1e2d3c4b5a69788796a5b4c3d2e1f0";
const char kAccount[] = "13900000042";

// True when the file opens and the whole array is written; a short write or -1 differs from
// data.size(). The QFile closes on return, so the content is on disk before the client looks for
// it.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

// Qt Test runs the slots in declaration order, and the order matters: noInstanceBeforeLogin
// creates the user config that the later tests need to get an uploader. Run alone, they stop at
// their first QVERIFY(uploader).
class tst_UploadBridge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void noInstanceBeforeLogin();
    void uploadHeadersAndProgress();
    void refusedUploads_data();
    void refusedUploads();

private:
    QTemporaryDir m_dir;
    LS::Test::LocalServiceThread m_server;
    QScopedPointer<FileStore> m_store;
};

void tst_UploadBridge::initTestCase()
{
    // Routes are registered before the server thread starts. upload.json has to come after the
    // start, since it contains the base URL of the running server.
    m_store.reset(new FileStore(m_dir.filePath(QStringLiteral("store")), kTokenKey));
    LS::Test::registerFileStoreRoutes(*m_server.service(), *m_store);
    QVERIFY(m_server.startAndWait() != 0);

    const QString resources = m_dir.filePath(QStringLiteral("Resources"));
    QVERIFY(QDir().mkpath(resources));
    QVERIFY(writeFile(resources + QStringLiteral("/hosts.ini"),
                      QByteArray("UPLOAD_TOKEN_KEY=") + kTokenKey + '\n'));
    QVERIFY(writeFile(resources + QStringLiteral("/upload.json"),
                      FileStore::uploadJson(m_server.baseUrl(), QStringLiteral("pd"))));
    LS::InstallSettings::SetResourcesDir(resources);
}

void tst_UploadBridge::cleanupTestCase()
{
    // The uploader goes first, while the server it talks to is still running.
    FileSystemUploader::Destroy();
    m_server.stopAndWait();
}

void tst_UploadBridge::noInstanceBeforeLogin()
{
    // An ignored message covers one occurrence, and Qt Test fails if it does not arrive. Two
    // failing attempts therefore need two registrations.
    QTest::ignoreMessage(QtCriticalMsg, "init upload sdk failed, user config not created");
    QVERIFY(!FileSystemUploader::getInstance());
    QTest::ignoreMessage(QtCriticalMsg, "init upload sdk failed, user config not created");
    QVERIFY(!FileSystemUploader::Create());

    // This config is left in place as the login for the tests that follow. Its account and uid
    // 4242 come back in the upload headers.
    LS::UserConfig *user = LS::UserConfig::Create(QString::fromLatin1(kAccount));
    user->SetUid(4242);
    FileSystemUploader *uploader = FileSystemUploader::getInstance();
    QVERIFY(uploader);
    QCOMPARE(FileSystemUploader::getInstance(), uploader);
    // The library keeps its database in the user's own folder.
    QVERIFY(QFileInfo::exists(user->GetUserConfigDir() + QStringLiteral("/upload.db")));
}

void tst_UploadBridge::uploadHeadersAndProgress()
{
    FileSystemUploader *uploader = FileSystemUploader::getInstance();
    QVERIFY(uploader);
    QByteArray content(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    // i * 7 alone repeats every 256 bytes. Adding i / 251 stretches that to 251 * 256 = 64256
    // bytes, so blocks stored in the wrong order are likely to show: byte 0 is 0, byte 256 is 1.
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7 + i / 251);
    const QString local = m_dir.filePath(QStringLiteral("Lesson 1.pdf"));
    QVERIFY(writeFile(local, content));
    LS::UploadFileInfoItem item(local, QStringLiteral("/课程/a/Lesson 1.pdf"), content.size());
    // The pre-check's hash: the library stores no other bytes than those it names.
    const QByteArray md5 = QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex();
    item.setMd5(QString::fromLatin1(md5));

    QList<int> percents;
    bool allOnGuiThread = true;
    // With this as context object, a signal from another thread is queued to the test's thread.
    // allOnGuiThread stays false once a single call arrives elsewhere.
    connect(uploader, &FileSystemUploader::signal_fileUploadProgress, this,
            [&](const QString &path, int percent) {
                allOnGuiThread &= QThread::currentThread() == thread();
                if (path == local)
                    percents.append(percent);
            });
    QVERIFY(uploader->uploadFile("4242", &item));
    // The true result above only means the upload was accepted. Completion is seen through
    // progress, and this wait runs the event loop that delivers it. The isEmpty() test guards
    // last().
    QTRY_VERIFY_WITH_TIMEOUT(!percents.isEmpty() && percents.last() == 100, 30000);
    QVERIFY(allOnGuiThread);

    // The key is the cloud path with slashes turned into underscores; the space and the Chinese
    // characters stay.
    const QString fileKey = QStringLiteral("_课程_a_Lesson 1.pdf");
    QFile stored(m_store->storedFile(fileKey));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), content);

    // Without this flag the loop would pass even if no /try_upload request had been recorded.
    bool headersSeen = false;
    const QList<RecordedRequest> requests = m_server.service()->requests();
    for (const RecordedRequest &request : requests) {
        if (request.path != QLatin1String("/try_upload"))
            continue;
        headersSeen = true;
        const QList<QPair<QByteArray, QByteArray>> expected = {
            {"X-Key-Biz", "lessOra"},
            {"X-Key-Uid", "4242"},
            {"X-Key-Filekey", fileKey.toUtf8()},
            {"X-File-Type", "7"},
            {"Forward-Service-Name", "veltro_netdisk_pd"},
            {"X-Marlo-Uid", "4242"},
            {"X-Marlo-Md5", md5},
            {"X-Marlo-Filepath", QStringLiteral("/课程/a/Lesson 1.pdf").toUtf8()},
            {"X-Marlo-Filesize", QByteArray::number(content.size())},
            {"X-Status-Notify", "1"},
            {"X-Key-Telephone", kAccount},
        };
        for (const auto &header : expected)
            QCOMPARE(request.header(header.first), header.second);
    }
    QVERIFY(headersSeen);
}

void tst_UploadBridge::refusedUploads_data()
{
    QTest::addColumn<QString>("localPath");
    QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("nothing-here.pdf"));
    QTest::newRow("empty path") << QString();
}

void tst_UploadBridge::refusedUploads()
{
    QFETCH(QString, localPath);
    FileSystemUploader *uploader = FileSystemUploader::getInstance();
    QVERIFY(uploader);
    // The size of 10 is merely claimed; no such file exists. The refusal is the immediate return
    // value, so there is no signal to wait for.
    LS::UploadFileInfoItem item(localPath, QStringLiteral("/x.pdf"), 10);
    QVERIFY(!uploader->uploadFile("4242", &item));
}

QTEST_GUILESS_MAIN(tst_UploadBridge)
#include "tst_uploadbridge.moc"
