// The cloud drive's upload queue against the local service, its file store and the
// demo drive: the checks of a file, uploads with progress and conversion, rows that
// come and go, and the pre-check's answers in the orders they can arrive.

#include "Common/FileSystemUploader.h"
#include "Http/FileSystem/FileSystemHttpHelper.h"
#include "MainWindow/FileSystem/FileItem.h"
#include "MainWindow/FileSystem/FileSystemTableModel.h"
#include "MainWindow/FileSystem/GlobalFileSystemModel.h"
#include "MainWindow/FileSystem/Upload/FileSystemUploadTableModel.h"
#include "MainWindow/FileSystem/Upload/FileSystemUploadTableView.h"
#include "MainWindow/FileSystem/Upload/FileSystemUploadWidget.h"
#include "MainWindow/FileSystem/Upload/UploadFileInfoItem.h"
#include "MainWindow/MainWindow.h"

#include "LoginWindow/LoginWindow.h"
#include "UserConfig.h"

#include "Base/InstallSettings.h"
#include "Base/ServerConfig.h"

#include "../../../LogUploader/upload/UploadTestSupport.h"
#include "DemoState.h"
#include "FileStore.h"
#include "LocalService.h"
#include "RefusedPort.h"
#include "RoomFixture.h"

#include <QApplication>
#include <QColor>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

using namespace LS;
using LS::Test::FileStore;
using LS::Test::RecordedRequest;
using LS::Test::RoomFixture;
using LS::Test::ScriptedReply;

Q_DECLARE_METATYPE(LS::UploadFileInfoItem::UploadFileErr)

namespace {

constexpr int kWaitMs = 15000;
constexpr qint64 kMiB = 1024 * 1024;
const QString kPreCheck = QStringLiteral("/api/v1/netdisk/upload_file");
const QString kFolder = QString::fromUtf8("/课件/");

QString stateText(FileSystemUploadTableModel *model, int row)
{
    return model->data(model->index(row, FileSystemUploadTableModel::ColumnState)).toString();
}

// The key the file store keeps an upload under.
QString fileKey(QString cloudPath)
{
    return cloudPath.replace(QLatin1Char('/'), QLatin1Char('_'));
}

int optionOf(FileSystemUploadTableModel *model, int row)
{
    return model->data(model->index(row, 0), FileSystemUploadTableModel::OptionRole).toInt();
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_UploadList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void checks_data();
    void checks();
    void stateTexts();
    void uploadsConvertAndFinish();
    void rows();
    void oneFileIntoTwoFolders();
    void heldRowsWhenTheFileGoes();
    void hashedOffTheInterfaceThread();
    void uploaderStartedLater();
    void fileChangesUnderItsUpload_data();
    void fileChangesUnderItsUpload();
    void changedOrGoneBeforeItsTurn_data();
    void changedOrGoneBeforeItsTurn();
    void uploadAfterARestart_data();
    void uploadAfterARestart();
    void uploadSentByAnotherClient_data();
    void uploadSentByAnotherClient();

    // These replace the demo's pre-check with scripted answers for the rest of the run.
    void preCheckAnswers_data();
    void preCheckAnswers();
    void lateAnswers();
    void refusedStart();
    void unreachableStore();
    // Last: it ends the login.
    void logoutForgetsTheAccount();

private:
    // A file of that size; sparse when `fill` is false.
    QString makeFile(const QString &name, qint64 size, bool fill = false);
    int preCheckCount() const;
    // The arguments of a run of the upload library in a process of its own (another client of
    // the account, or an earlier run of this one) that hands the file over as the drive does.
    QStringList driveUploadArguments(const QString &path, const QByteArray &bytes) const;
    FileSystemUploadTableModel *model() const
    {
        return FileSystemUploadTableModel::getModelInstance();
    }

    RoomFixture m_room;
    QTemporaryDir m_dir;
};

void tst_UploadList::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_room.start(RoomFixture::Push | RoomFixture::FileStore));
    QVERIFY(m_room.connectPushChannel());
    // Whatever a test does to a file, the store completes no upload with other bytes than
    // those hashed.
    m_room.fileStore()->setCheckCompletedBytes(true);
    // The queue connects to the uploader when it is first used, after the login.
    QVERIFY(FileSystemUploader::getInstance());
    QCOMPARE(model()->rowCount(), 0);
}

void tst_UploadList::cleanupTestCase()
{
    m_room.stop();
}

void tst_UploadList::cleanup()
{
    m_room.fileStore()->setChunkDelayMs(0);
    for (int guard = 0; model()->rowCount() > 0 && guard < 100; ++guard)
        model()->remove(0);
    QCOMPARE(model()->rowCount(), 0);
    QCOMPARE(m_room.fileStore()->takeCompletedWithOtherBytes(), QStringList());
}

QString tst_UploadList::makeFile(const QString &name, qint64 size, bool fill)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    if (fill) {
        QByteArray bytes(int(size), Qt::Uninitialized);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 131 + name.size() * 7 + i / 4093) & 0xff);
        file.write(bytes);
    } else {
        file.resize(size);
    }
    return path;
}

int tst_UploadList::preCheckCount() const
{
    int count = 0;
    for (const RecordedRequest &request : m_room.service()->requests())
        count += request.path == kPreCheck;
    return count;
}

QStringList tst_UploadList::driveUploadArguments(const QString &path, const QByteArray &bytes) const
{
    const UserConfig *user = UserConfig::Get();
    QScopedPointer<UploadFileInfoItem> item(
        UploadFileInfoItem::createFileInfoItem(QStringLiteral("/"), path));
    if (!user || !item)
        return {};
    item->setMd5(
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
    const std::string uid = std::to_string(user->GetUid());
    QStringList arguments{user->GetUserConfigDir(),
                          m_room.resourcesDir(),
                          InstallSettings::Get()->Value(QStringLiteral("UPLOAD_TOKEN_KEY")),
                          QStringLiteral("file=") + path,
                          QStringLiteral("md5=") + item->getMd5(),
                          QStringLiteral("env=") +
                              ServerConfig::GetInstance()->GetNetDiskUploadEnv()};
    for (const auto &header : FileSystemUploader::uploadHeaders(uid, *item))
        arguments << QString::fromStdString("header=" + header.first + "=" + header.second);
    return arguments;
}

// --- The checks of a file ---

void tst_UploadList::checks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size"); // -1: a folder
    QTest::addColumn<LS::UploadFileInfoItem::UploadFileErr>("error");

    using E = UploadFileInfoItem;
    QTest::newRow("name of 50") << QString(QString(46, QLatin1Char('a')) + ".pdf") << qint64(10)
                                << E::NoError;
    QTest::newRow("name of 51") << QString(QString(47, QLatin1Char('a')) + ".pdf") << qint64(10)
                                << E::NameTooLong;
    QTest::newRow("colon") << "a:b.pdf" << qint64(10) << E::InvalidCharacter;
    QTest::newRow("text file") << "report.txt" << qint64(10) << E::InvalidType;
    QTest::newRow("folder") << QString::fromUtf8("文件夹") << qint64(-1) << E::IsFolder;
    QTest::newRow("empty") << "empty.pdf" << qint64(0) << E::EmptyFile;
    QTest::newRow("deck under 30 MiB") << "deck.pptx" << 30 * kMiB - 1 << E::NoError;
    QTest::newRow("deck of 30 MiB") << "deck30.pptx" << 30 * kMiB << E::SlideDeckExceed30M;
    QTest::newRow("video under 100 MiB") << "clip.mp4" << 100 * kMiB - 1 << E::NoError;
    QTest::newRow("video of 100 MiB") << "clip100.mp4" << 100 * kMiB << E::Exceed100M;
    QTest::newRow("zip of 200 MiB") << "big.zip" << 200 * kMiB << E::SlideDeckExceed30M;
    QTest::newRow("html") << "page.HTML" << qint64(10) << E::NoError;
}

void tst_UploadList::checks()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(LS::UploadFileInfoItem::UploadFileErr, error);

    QString path = m_dir.filePath(name);
    if (size < 0)
        QVERIFY(QDir().mkpath(path));
    else
        path = makeFile(name, size);
    QScopedPointer<UploadFileInfoItem> item(UploadFileInfoItem::createFileInfoItem(kFolder, path));
    QVERIFY(item);
    QCOMPARE(item->getError(), error);
    QCOMPARE(item->isValid(), error == UploadFileInfoItem::NoError);
    QCOMPARE(item->getCloudPath(), kFolder + name);
    QCOMPARE(item->getSize(), size < 0 ? QFileInfo(path).size() : size);
    QFile::remove(path);

    // A file that is not there makes no item.
    QVERIFY(!UploadFileInfoItem::createFileInfoItem(kFolder, path + QStringLiteral(".gone")));
    QVERIFY(!UploadFileInfoItem::createFileInfoItem(kFolder, QString()));
}

void tst_UploadList::stateTexts()
{
    UploadFileInfoItem item(QStringLiteral("/x/a.pdf"), QStringLiteral("/a.pdf"),
                            qint64(12.5 * kMiB));
    QCOMPARE(model()->getRatioMsg(&item), QString::fromUtf8("等待上传"));
    item.setProgress(40);
    QCOMPARE(model()->getRatioMsg(&item), QStringLiteral("5.0/12.5MB"));
    QCOMPARE(item.getRatio(), QStringLiteral("40%"));
    item.setProgress(101);
    QCOMPARE(model()->getRatioMsg(&item), QString());

    const QPair<UploadFileInfoItem::UploadFileErr, const char *> texts[] = {
        {UploadFileInfoItem::Rejected, "上传文件名非法"},
        {UploadFileInfoItem::PreCheckFailed, "网络错误，请重试"},
        {UploadFileInfoItem::SlideDeckExceed30M, "PPT文件不能大于30MB"},
        {UploadFileInfoItem::NoError, ""},
    };
    for (const auto &text : texts) {
        item.setErrAndValid(text.first);
        QCOMPARE(item.errMsg(), QString::fromUtf8(text.second));
    }
    // Only 35 rejects, and only an item without an error.
    item.setRejected(35);
    QCOMPARE(item.getError(), UploadFileInfoItem::Rejected);
    item.setErrAndValid(UploadFileInfoItem::NoError);
    item.setRejected(1);
    QVERIFY(item.isValid());
}

// --- Uploads against the demo drive ---

void tst_UploadList::uploadsConvertAndFinish()
{
    m_room.demo()->setTranscodeDelayMs(6000);
    m_room.fileStore()->setChunkDelayMs(20);
    const QString deck = makeFile(QString::fromUtf8("第二课.pptx"), 3 * kMiB + 11, true);
    const QString doc = makeFile(QString::fromUtf8("讲义.docx"), 2 * kMiB + 5, true);

    FileSystemUploadWidget window;
    QSignalSpy finished(model(), &FileSystemUploadTableModel::oneTaskFinished);
    QSignalSpy allDone(model(), &FileSystemUploadTableModel::allTaskFinished);
    QList<int> progress;
    QObject watching;
    connect(model(), &QAbstractItemModel::dataChanged, &watching, [&] {
        for (int row = 0; row < model()->rowCount(); ++row)
            progress << model()->item(row)->getProgress();
    });
    window.addFiles(kFolder, {deck, doc});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Newest first; both wait for their pre-check.
    QCOMPARE(model()->rowCount(), 2);
    QCOMPARE(model()->item(0)->getLocalPath(), doc);
    QCOMPARE(model()->item(1)->getCloudPath(), kFolder + QString::fromUtf8("第二课.pptx"));
    QCOMPARE(stateText(model(), 0), QString::fromUtf8("等待上传"));
    QCOMPARE(optionOf(model(), 0), int(FileSystemUploadTableModel::Delete));

    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kWaitMs);
    QCOMPARE(allDone.count(), 1);
    QTRY_VERIFY(!window.isVisible());
    QVERIFY(
        std::any_of(progress.cbegin(), progress.cend(), [](int p) { return p > 0 && p < 100; }));
    for (int row = 0; row < 2; ++row) {
        QVERIFY(model()->item(row)->isDone());
        QCOMPARE(optionOf(model(), row), int(FileSystemUploadTableModel::Complete));
        QCOMPARE(model()->data(model()->index(row, FileSystemUploadTableModel::ColumnRatio)),
                 QVariant(QStringLiteral("100%")));
    }
    QCOMPARE(stateText(model(), 0), QStringLiteral("2.0/2.0MB"));

    // Both are entries of the folder, converting until the demo is done with them and
    // says so by push 119, which reaches the rows of the folder shown.
    GlobalFileSystemModel *folder = GlobalFileSystemModel::getInstance();
    QSignalSpy listed(folder, &FileSystemTableModel::pathChanged);
    QVERIFY(folder->enterPath(kFolder, false));
    QTRY_COMPARE_WITH_TIMEOUT(listed.count(), 1, kWaitMs);
    QCOMPARE(folder->currentPath(), kFolder);
    const auto rowOf = [folder](const QString &name) {
        for (int row = 0; row < folder->rowCount(); ++row) {
            if (folder->getFile(row)->getName() == name)
                return row;
        }
        return -1;
    };
    const int deckRow = rowOf(QString::fromUtf8("第二课.pptx"));
    const int docRow = rowOf(QString::fromUtf8("讲义.docx"));
    QVERIFY(deckRow >= 0 && docRow >= 0);
    for (int row : {deckRow, docRow})
        QCOMPARE(folder->data(folder->index(row, 2)).toString(), QString::fromUtf8("文件转码中"));
    QTRY_VERIFY_WITH_TIMEOUT(folder->getFile(deckRow)->getTransStatus() == 2 &&
                                 folder->getFile(docRow)->getTransStatus() == 2,
                             kWaitMs);
    QCOMPARE(folder->data(folder->index(deckRow, 2)).toString(), QString());
}

void tst_UploadList::rows()
{
    m_room.fileStore()->setChunkDelayMs(30);
    const QString lesson = makeFile(QString::fromUtf8("第三课.pdf"), 2 * kMiB, true);
    const int asked = preCheckCount();

    // The same file twice while it is on its way: one row, one pre-check.
    model()->pushFront(kFolder, lesson);
    const UploadFileInfoItem *first = model()->item(0);
    model()->pushFront(kFolder, lesson);
    QCOMPARE(model()->rowCount(), 1);
    QCOMPARE(model()->item(0), first);
    QTRY_VERIFY_WITH_TIMEOUT(model()->item(0)->isDone(), kWaitMs);
    QCOMPARE(preCheckCount(), asked + 1);

    // Again once done: checked and asked about anew; the drive holds it now.
    QSignalSpy finished(model(), &FileSystemUploadTableModel::oneTaskFinished);
    model()->pushFront(kFolder, lesson);
    QCOMPARE(model()->rowCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWaitMs);
    QCOMPARE(preCheckCount(), asked + 2);

    // A failed row goes with a notice of its cloud path; the last failed row ends the
    // list, which closes the window.
    FileSystemUploadWidget window;
    window.show();
    model()->pushFront(kFolder, makeFile(QStringLiteral("report.txt"), 10));
    QCOMPARE(model()->rowCount(), 2);
    QCOMPARE(optionOf(model(), 0), int(FileSystemUploadTableModel::Delete));
    QCOMPARE(model()->data(model()->index(0, 4), Qt::ForegroundRole).value<QColor>(),
             QColor(255, 79, 79));
    QVERIFY(!model()->checkIfAllFinished());
    QSignalSpy removed(model(), &FileSystemUploadTableModel::oneTaskRemoved);
    QSignalSpy allDone(model(), &FileSystemUploadTableModel::allTaskFinished);
    model()->remove(0);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().first().toString(), kFolder + QStringLiteral("report.txt"));
    QCOMPARE(allDone.count(), 1);
    QVERIFY(!window.isVisible());

    // A done row goes without a notice; progress for a file no longer listed, or of
    // -1, changes nothing.
    QSignalSpy changed(model(), &QAbstractItemModel::dataChanged);
    model()->remove(0);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(model()->rowCount(), 0);
    emit FileSystemUploader::getInstance()->signal_fileUploadProgress(lesson, 5);
    emit FileSystemUploader::getInstance()->signal_fileUploadProgress(lesson, -1);
    QCOMPARE(changed.count(), 0);

    // Nothing is added for a file that is not there.
    model()->pushFront(kFolder, m_dir.filePath(QStringLiteral("gone.pdf")));
    model()->pushFront(kFolder, QString());
    QCOMPARE(model()->rowCount(), 0);
}

// The library knows a file by its local path alone: the second folder's upload waits
// until the first one ends, and each row hears of its own upload only.
void tst_UploadList::oneFileIntoTwoFolders()
{
    m_room.fileStore()->setChunkDelayMs(40);
    const QString file = makeFile(QString::fromUtf8("两处.pdf"), 2 * kMiB, true);
    const QString second = QString::fromUtf8("/另一处/");
    QSignalSpy finished(model(), &FileSystemUploadTableModel::oneTaskFinished);
    QSignalSpy allDone(model(), &FileSystemUploadTableModel::allTaskFinished);

    model()->pushFront(kFolder, file);
    QTRY_VERIFY_WITH_TIMEOUT(model()->item(0)->getProgress() > 0, kWaitMs);
    model()->pushFront(second, file);
    QCOMPARE(model()->rowCount(), 2);
    QCOMPARE(model()->item(0)->getCloudPath(), second + QString::fromUtf8("两处.pdf"));

    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kWaitMs);
    QCOMPARE(allDone.count(), 1);
    QVERIFY(model()->item(0)->isDone() && model()->item(1)->isDone());
    for (const QString &folder : {kFolder, second}) {
        const QString key = fileKey(folder + QString::fromUtf8("两处.pdf"));
        QVERIFY2(!m_room.fileStore()->storedFile(key).isEmpty(), qPrintable(key));
    }
}

// Two more folders wait for the file's upload, which is stopped after the file went:
// each waiting row then finds the file gone and says so, none waits for ever.
void tst_UploadList::heldRowsWhenTheFileGoes()
{
    m_room.fileStore()->setChunkDelayMs(1000);
    const QString name = QString::fromUtf8("三处.pdf");
    const QString file = makeFile(name, 2 * kMiB, true);
    model()->pushFront(kFolder, file);
    QTRY_VERIFY_WITH_TIMEOUT(model()->item(0)->getProgress() > 0, kWaitMs);
    const int asked = preCheckCount();
    model()->pushFront(QStringLiteral("/second/"), file);
    model()->pushFront(QStringLiteral("/third/"), file);
    QCOMPARE(model()->rowCount(), 3);
    // Both questions asked and their answers taken: both rows wait for the upload.
    QTRY_COMPARE_WITH_TIMEOUT(preCheckCount(), asked + 2, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(model()->findChildren<FileSystemHttpHelper *>().isEmpty(), kWaitMs);
    QVERIFY(!model()->item(2)->isDone());

    QVERIFY(QFile::remove(file));
    model()->remove(2);
    for (int row : {0, 1}) {
        QTRY_VERIFY_WITH_TIMEOUT(!model()->item(row)->isValid(), kWaitMs);
        QCOMPARE(stateText(model(), row), QString::fromUtf8("文件不存在，请重新上传"));
    }
}

// The row is there at once and its question goes when the hash is in; a row removed
// while its file is hashed asks nothing.
void tst_UploadList::hashedOffTheInterfaceThread()
{
    const QString file = makeFile(QString::fromUtf8("散列.pdf"), 4 * kMiB, true);
    const int asked = preCheckCount();
    model()->pushFront(kFolder, file);
    QCOMPARE(model()->rowCount(), 1);
    QVERIFY(model()->item(0)->getMd5().isEmpty());
    model()->remove(0);

    model()->pushFront(kFolder, file);
    QTRY_VERIFY_WITH_TIMEOUT(model()->item(0)->isDone(), kWaitMs);
    QCOMPARE(preCheckCount(), asked + 1);
    QFile content(file);
    QVERIFY(content.open(QIODevice::ReadOnly));
    QCOMPARE(model()->item(0)->getMd5(),
             QString::fromLatin1(
                 QCryptographicHash::hash(content.readAll(), QCryptographicHash::Md5).toHex()));
    QVERIFY(!m_room.fileStore()
                 ->storedFile(fileKey(kFolder + QString::fromUtf8("散列.pdf")))
                 .isEmpty());
}

void tst_UploadList::uploaderStartedLater()
{
    // The upload library starts again after the queue was made: its progress still
    // reaches the rows.
    FileSystemUploader::Destroy();
    model()->pushFront(kFolder, makeFile(QString::fromUtf8("第四课.pdf"), 300 * 1024, true));
    QTRY_VERIFY_WITH_TIMEOUT(model()->item(0)->isDone(), kWaitMs);
    QVERIFY(FileSystemUploader::getInstance());
}

// A file that changes, goes or cannot be named while it is queued or sent: each row ends
// within the transfer's time-outs and says why, and the store completes only the file
// as it was hashed.
void tst_UploadList::fileChangesUnderItsUpload_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("text"); // empty: the upload completes
    QTest::addColumn<int>("option");

    const QString changed = QString::fromUtf8("文件在上传时被修改，请重试");
    const int retry = FileSystemUploadTableModel::Retry;
    const int remove = FileSystemUploadTableModel::Delete;
    QTest::newRow("shrinks while sent") << "shrinks.pdf"
                                        << "shrink" << changed << retry;
    QTest::newRow("grows while sent") << "grows.pdf"
                                      << "grow" << changed << retry;
    QTest::newRow("overwritten, same size") << "overwritten.pdf"
                                            << "overwrite" << changed << retry;
    QTest::newRow("replaced, same size") << "replaced.pdf"
                                         << "replace" << changed << retry;
    QTest::newRow("touched while sent: the bytes are those hashed")
        << "touched.pdf"
        << "touch" << QString() << int(FileSystemUploadTableModel::Complete);
    QTest::newRow("rewritten while sent, time put back")
        << "rewritten.pdf"
        << "rewrite, time back" << changed << retry;
    QTest::newRow("removed while sent: it still reads whole")
        << "removed.pdf"
        << "remove" << QString() << int(FileSystemUploadTableModel::Complete);
    QTest::newRow("removed before it is hashed")
        << "gone.pdf"
        << "remove at once" << QString::fromUtf8("文件不存在，请重新上传") << remove;
    QTest::newRow("line break in the name") << QString::fromUtf8("第一行\n第二行.pdf") << "none"
                                            << QString::fromUtf8("文件名中含有非法字符") << remove;
}

void tst_UploadList::fileChangesUnderItsUpload()
{
    QFETCH(QString, name);
    QFETCH(QString, change);
    QFETCH(QString, text);
    QFETCH(int, option);

    const QString path = makeFile(name, 3 * kMiB, true);
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    const QString key = fileKey(kFolder + name);
    m_room.fileStore()->setChunkDelayMs(200);
    QElapsedTimer clock;
    clock.start();
    model()->pushFront(kFolder, path);
    QCOMPARE(model()->rowCount(), 1);
    const UploadFileInfoItem *item = model()->item(0);
    const auto ended = [item] { return item->isDone() || !item->isValid(); };

    if (change == QLatin1String("remove at once")) {
        QVERIFY(QFile::remove(path));
    } else if (change != QLatin1String("none")) {
        // Some of it is on the store already.
        QTRY_VERIFY_WITH_TIMEOUT(item->getProgress() > 0 || ended(), kWaitMs);
        QVERIFY(!ended());
        QByteArray other = bytes;
        std::reverse(other.begin(), other.end());
        QFile file(path);
        if (change == QLatin1String("shrink")) {
            QVERIFY(file.resize(1024));
        } else if (change == QLatin1String("grow")) {
            QVERIFY(file.open(QIODevice::Append));
            QCOMPARE(file.write(other.left(65536)), qint64(65536));
        } else if (change == QLatin1String("overwrite")) {
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write(other), qint64(other.size()));
        } else if (change == QLatin1String("replace")) {
            QFile next(path + QStringLiteral(".next"));
            QVERIFY(next.open(QIODevice::WriteOnly));
            QCOMPARE(next.write(other), qint64(other.size()));
            next.close();
            QCOMPARE(::rename(qPrintable(next.fileName()), qPrintable(path)), 0);
        } else if (change == QLatin1String("touch")) {
            QVERIFY(UploadTest::touch(path));
        } else if (change == QLatin1String("rewrite, time back")) {
            QVERIFY(UploadTest::rewriteKeepingTime(path, other));
        } else {
            QVERIFY(QFile::remove(path));
        }
    }

    QTRY_VERIFY_WITH_TIMEOUT(ended(), kWaitMs);
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(item->isDone(), text.isEmpty());
    QCOMPARE(stateText(model(), 0), text.isEmpty() ? QStringLiteral("3.0/3.0MB") : text);
    QCOMPARE(optionOf(model(), 0), option);

    // The store holds the file as it was hashed, or nothing under its name; nothing more
    // of it is sent.
    const QString stored = m_room.fileStore()->storedFile(key);
    if (text.isEmpty()) {
        QFile copy(stored);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QVERIFY(copy.readAll() == bytes);
    } else {
        QVERIFY2(stored.isEmpty(), qPrintable(stored));
    }
    const int chunks = m_room.fileStore()->requestCount(FileStore::Chunk);
    QTest::qWait(600);
    QCOMPARE(m_room.fileStore()->requestCount(FileStore::Chunk), chunks);
}

// A file handed to the library while another one is sent, changed or removed before its turn
// comes: its row says so as soon as its turn comes, and the store completes nothing of it.
void tst_UploadList::changedOrGoneBeforeItsTurn_data()
{
    QTest::addColumn<QString>("change");
    // Whether the library has queued the file when it changes, or has it still to take.
    QTest::addColumn<bool>("queued");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("option");
    const QString changed = QString::fromUtf8("文件在上传时被修改，请重试");
    const int retry = FileSystemUploadTableModel::Retry;
    QTest::newRow("grown right after its hand-over") << "grow" << false << changed << retry;
    QTest::newRow("rewritten right after its hand-over") << "rewrite" << false << changed << retry;
    QTest::newRow("removed once queued")
        << "remove" << true << QString::fromUtf8("文件不存在，请重新上传")
        << int(FileSystemUploadTableModel::Delete);
}

void tst_UploadList::changedOrGoneBeforeItsTurn()
{
    QFETCH(QString, change);
    QFETCH(bool, queued);
    QFETCH(QString, text);
    QFETCH(int, option);
    m_room.fileStore()->setChunkDelayMs(300);
    const QString first = makeFile(QStringLiteral("first.pdf"), 8 * kMiB, true);
    model()->pushFront(kFolder, first);
    QTRY_VERIFY_WITH_TIMEOUT(model()->item(0)->getProgress() > 0, kWaitMs);
    const QString name = QStringLiteral("waiting-%1.pdf").arg(change);
    const QString path = makeFile(name, 2 * kMiB, true);
    model()->pushFront(kFolder, path);
    // Asked about and handed over: it waits for the first one.
    QTRY_VERIFY_WITH_TIMEOUT(model()->findChildren<FileSystemHttpHelper *>().isEmpty() &&
                                 !model()->item(0)->getMd5().isEmpty(),
                             kWaitMs);
    const UploadFileInfoItem *item = model()->item(0);
    // The library takes a hand-over between two parts of the upload it runs: two more parts
    // of the first file, and it is queued.
    if (queued) {
        const int handedOverAt = model()->item(1)->getProgress();
        QTRY_VERIFY_WITH_TIMEOUT(model()->item(1)->getProgress() >= handedOverAt + 6, kWaitMs);
    }
    QVERIFY(!model()->item(1)->isDone());
    QCOMPARE(stateText(model(), 0), QString::fromUtf8("等待上传"));

    QByteArray other = contentOf(path);
    std::reverse(other.begin(), other.end());
    QFile file(path);
    if (change == QLatin1String("grow")) {
        QVERIFY(file.open(QIODevice::Append));
        QCOMPARE(file.write(other.left(4096)), qint64(4096));
        file.close();
    } else if (change == QLatin1String("rewrite")) {
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(other), qint64(other.size()));
        file.close();
    } else {
        QVERIFY(QFile::remove(path));
    }
    // Its turn comes when the first one goes.
    QElapsedTimer clock;
    clock.start();
    model()->remove(1);
    QTRY_VERIFY_WITH_TIMEOUT(!item->isValid() || item->isDone(), kWaitMs);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(stateText(model(), 0), text);
    QCOMPARE(optionOf(model(), 0), option);
    QVERIFY(m_room.fileStore()->storedFile(fileKey(kFolder + name)).isEmpty());
}

// A drive upload interrupted when the client ended comes back to the list at the next login:
// its row goes through the pre-check again, which tells the drive where it lands, and it goes
// on where it stopped; a file changed or gone meanwhile ends with its row saying so. Nothing is
// sent before the row is back.
void tst_UploadList::uploadAfterARestart_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("text"); // of the row's end; empty: uploaded
    QTest::newRow("resumed") << QString() << QString();
    QTest::newRow("changed while nothing ran")
        << "rewrite" << QString::fromUtf8("文件在上传时被修改，请重试");
    QTest::newRow("gone while nothing ran")
        << "remove" << QString::fromUtf8("文件不存在，请重新上传");
}

void tst_UploadList::uploadAfterARestart()
{
    QFETCH(QString, change);
    QFETCH(QString, text);
    const QString name = QStringLiteral("restart-%1.pdf").arg(change.isEmpty() ? "kept" : change);
    const QString path = makeFile(name, 3 * kMiB, true);
    const QByteArray bytes = contentOf(path);
    const QString cloudPath = QStringLiteral("/") + name;
    const QString key = fileKey(cloudPath);

    // The run that ends part-way: the same library, the same folders and the same headers.
    const QStringList arguments = driveUploadArguments(path, bytes);
    QVERIFY(!arguments.isEmpty());
    FileSystemUploader::Destroy();
    m_room.fileStore()->setChunkDelayMs(30);
    QProcess killed;
    killed.start(QStringLiteral(UPLOAD_RESUME_HELPER), arguments);
    QVERIFY(killed.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_room.fileStore()->heldBytes(key) > bytes.size() * 2 / 5, kWaitMs);
    killed.kill();
    QVERIFY(killed.waitForFinished());
    QTRY_COMPARE_WITH_TIMEOUT(m_room.service()->connectionCount(), 0, kWaitMs);
    QVERIFY(m_room.fileStore()->storedFile(key).isEmpty());
    const qint64 held = m_room.fileStore()->heldBytes(key);
    m_room.fileStore()->setChunkDelayMs(0);

    QByteArray now = bytes;
    std::reverse(now.begin(), now.end());
    if (change == QLatin1String("rewrite")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(now), qint64(now.size()));
    } else if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(path));
    }
    m_room.service()->clearRequests();

    // The next login: the uploader starts for the account, and the row is back.
    model()->takeUpWaitingUploads();
    QTRY_COMPARE_WITH_TIMEOUT(model()->rowCount(), 1, kWaitMs);
    QCOMPARE(model()->item(0)->getCloudPath(), cloudPath);
    QCOMPARE(model()->item(0)->getLocalPath(), path);
    QTRY_VERIFY_WITH_TIMEOUT(model()->item(0)->isDone() || !model()->item(0)->isValid(), kWaitMs);
    const QList<RecordedRequest> sent = m_room.service()->requests();
    const auto firstOf = [&sent](const QString &route) {
        for (int i = 0; i < sent.size(); ++i) {
            if (sent[i].path == route)
                return i;
        }
        return int(sent.size());
    };
    if (!text.isEmpty()) {
        QCOMPARE(stateText(model(), 0), text);
        QCOMPARE(firstOf(QStringLiteral("/upload")), int(sent.size()));
        QVERIFY(m_room.fileStore()->storedFile(key).isEmpty());
        // The library's upload went with the row's end: nothing of it waits for the next start.
        QTest::qWait(500);
        QVERIFY(FileSystemUploader::getInstance()->waitingUploads().isEmpty());
        for (const RecordedRequest &request : m_room.service()->requests())
            QVERIFY(request.path != QLatin1String("/upload"));
        return;
    }
    QCOMPARE(stateText(model(), 0), QStringLiteral("3.0/3.0MB"));
    QVERIFY(firstOf(kPreCheck) < firstOf(QStringLiteral("/upload")));
    QVERIFY(firstOf(QStringLiteral("/ask_auth")) == int(sent.size()));
    qint64 resent = 0;
    for (const RecordedRequest &request : sent)
        resent += request.path == QLatin1String("/upload") ? request.body.size() : 0;
    QVERIFY2(resent < bytes.size() - held + 2 * 262144, qPrintable(QString::number(resent)));
    QCOMPARE(contentOf(m_room.fileStore()->storedFile(key)), bytes);

    // In its folder.
    GlobalFileSystemModel *folder = GlobalFileSystemModel::getInstance();
    QSignalSpy listed(folder, &FileSystemTableModel::pathChanged);
    QVERIFY(folder->enterPath(QStringLiteral("/"), false));
    QTRY_COMPARE_WITH_TIMEOUT(listed.count(), 1, kWaitMs);
    bool found = false;
    for (int row = 0; row < folder->rowCount(); ++row)
        found = found || folder->getFile(row)->getName() == name;
    QVERIFY(found);
}

void tst_UploadList::uploadSentByAnotherClient_data()
{
    // How the other client's upload ends.
    QTest::addColumn<QString>("end");
    // This client's earlier run was killed, another client of the account took its upload up,
    // and this one starts again while the other sends it.
    QTest::newRow("the other ends it") << "ends";
    // This client starts while another one sends, and that one is killed.
    QTest::newRow("the other is killed") << "killed";
    // The row is removed here while the other sends: it stays away, the other goes on.
    QTest::newRow("removed here") << "removed";
}

// Two clients of one account on one machine: the upload another one sends shows in this one's
// list, following it; when the other goes, this one takes the upload over and ends it.
void tst_UploadList::uploadSentByAnotherClient()
{
    QFETCH(QString, end);
    const QString name = QStringLiteral("elsewhere-%1.pdf").arg(end);
    const QString path = makeFile(name, 3 * kMiB, true);
    const QByteArray bytes = contentOf(path);
    const QString key = fileKey(QStringLiteral("/") + name);
    const QStringList arguments = driveUploadArguments(path, bytes);
    QVERIFY(!arguments.isEmpty());
    // The pre-check of the client that began the upload: the drive then takes the file in.
    FSUploadFileRequest request;
    request.upload_dir = QStringLiteral("/");
    request.filename = name;
    request.md5 =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    request.file_size = unsigned(bytes.size());
    FileSystemHttpHelper preCheck;
    QSignalSpy answered(&preCheck, &FileSystemHttpHelper::uploadFileReply);
    preCheck.uploadFile(request);
    QVERIFY(answered.wait(kWaitMs));
    FileSystemUploader::Destroy();
    const auto restore = qScopeGuard([this] { m_room.fileStore()->setChunkDelayMs(0); });
    m_room.fileStore()->setChunkDelayMs(200);
    QProcess other;
    other.start(QStringLiteral(UPLOAD_RESUME_HELPER), arguments);
    QVERIFY(other.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_room.fileStore()->heldBytes(key) > 0, kWaitMs);
    if (end == QLatin1String("ends")) {
        other.kill();
        QVERIFY(other.waitForFinished());
        const qint64 held = m_room.fileStore()->heldBytes(key);
        other.start(QStringLiteral(UPLOAD_RESUME_HELPER), arguments);
        QVERIFY(other.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_room.fileStore()->heldBytes(key) > held, kWaitMs);
    }

    // This client starts: the row says who sends the file and follows how far it got.
    model()->takeUpWaitingUploads();
    QTRY_COMPARE_WITH_TIMEOUT(model()->rowCount(), 1, kWaitMs);
    QCOMPARE(model()->item(0)->getLocalPath(), path);
    QCOMPARE(stateText(model(), 0), QString::fromUtf8("其他客户端上传中"));
    const int seen = model()->item(0)->getProgress();
    QTRY_VERIFY_WITH_TIMEOUT(model()->item(0)->getProgress() > seen, kWaitMs);
    QVERIFY(!model()->item(0)->isDone());
    const auto sessions = [this] {
        return m_room.fileStore()->requestCount(FileStore::Credential) +
               m_room.fileStore()->requestCount(FileStore::TryUpload);
    };
    const int sessionsBefore = sessions();

    if (end == QLatin1String("removed")) {
        model()->remove(0);
        QCOMPARE(model()->rowCount(), 0);
        QTest::qWait(1200); // past two looks at how far the other got
        QCOMPARE(model()->rowCount(), 0);
        m_room.fileStore()->setChunkDelayMs(0);
        QTRY_COMPARE_WITH_TIMEOUT(other.state(), QProcess::NotRunning, kWaitMs);
        QVERIFY(other.readAllStandardOutput().contains("progress 100"));
        QCOMPARE(contentOf(m_room.fileStore()->storedFile(key)), bytes);
        QCOMPARE(model()->rowCount(), 0);
        QCOMPARE(sessions(), sessionsBefore);
        return;
    }
    if (end == QLatin1String("killed")) {
        other.kill();
        QVERIFY(other.waitForFinished());
    }
    m_room.fileStore()->setChunkDelayMs(0);
    QTRY_VERIFY_WITH_TIMEOUT(model()->item(0)->isDone(), kWaitMs);
    QCOMPARE(model()->item(0)->getProgress(), 100);
    QCOMPARE(stateText(model(), 0), QStringLiteral("3.0/3.0MB"));
    QCOMPARE(contentOf(m_room.fileStore()->storedFile(key)), bytes);
    if (end == QLatin1String("ends")) {
        // The other client's end is its own: this one only asked whether the file is stored,
        // and opened no session of its own.
        QTRY_COMPARE_WITH_TIMEOUT(other.state(), QProcess::NotRunning, kWaitMs);
        QVERIFY(other.readAllStandardOutput().contains("progress 100"));
        QCOMPARE(sessions(), sessionsBefore);
    }
    QVERIFY(FileSystemUploader::getInstance()->waitingUploads().isEmpty());
}

// --- Scripted pre-check answers ---

void tst_UploadList::preCheckAnswers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("done");

    QTest::newRow("0: held already")
        << QByteArray(R"({"code":0,"msg":"ok","file_path":"/elsewhere.pdf"})") << 0
        << int(FileSystemUploadTableModel::Complete) << true;
    QTest::newRow("35: rejected") << QByteArray(R"({"code":35,"msg":"bad name"})") << 6
                                  << int(FileSystemUploadTableModel::Delete) << false;
    QTest::newRow("unreadable") << QByteArray("<html>busy</html>") << 10
                                << int(FileSystemUploadTableModel::Retry) << false;
    QTest::newRow("code as text") << QByteArray(R"({"code":"1","file_path":"/a.pdf"})") << 10
                                  << int(FileSystemUploadTableModel::Retry) << false;
    QTest::newRow("no code") << QByteArray(R"({"msg":"?"})") << 10
                             << int(FileSystemUploadTableModel::Retry) << false;
}

void tst_UploadList::preCheckAnswers()
{
    QFETCH(QByteArray, body);
    QFETCH(int, error);
    QFETCH(int, option);
    QFETCH(bool, done);

    LS::Test::LocalService *service = m_room.service();
    service->addRoute(QStringLiteral("POST"), kPreCheck, ScriptedReply::json(body));
    const int uploadsBefore = m_room.fileStore()->requestCount(FileStore::TryUpload);
    const int asked = preCheckCount();
    model()->pushFront(QStringLiteral("/"), makeFile(QStringLiteral("answer.pdf"), 4096, true));
    QTRY_COMPARE_WITH_TIMEOUT(preCheckCount(), asked + 1, kWaitMs);
    // The answer is matched to its request, whatever path it names.
    const UploadFileInfoItem *item = model()->item(0);
    QTRY_VERIFY_WITH_TIMEOUT(int(item->getError()) == error && item->isDone() == done, kWaitMs);
    QCOMPARE(optionOf(model(), 0), option);
    QCOMPARE(model()->data(model()->index(0, 4), Qt::ForegroundRole).isValid(), error != 0);
    if (error)
        QCOMPARE(stateText(model(), 0), model()->item(0)->errMsg());
    // Nothing reached the file store.
    QTest::qWait(100);
    QCOMPARE(m_room.fileStore()->requestCount(FileStore::TryUpload), uploadsBefore);

    if (option != FileSystemUploadTableModel::Retry)
        return;
    // Retry asks again.
    service->addRoute(QStringLiteral("POST"), kPreCheck,
                      ScriptedReply::json(R"({"code":0,"msg":"ok"})"));
    model()->retry(0);
    QTRY_COMPARE_WITH_TIMEOUT(preCheckCount(), asked + 2, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(model()->item(0)->isDone(), kWaitMs);
    QVERIFY(model()->item(0)->isValid());
}

void tst_UploadList::lateAnswers()
{
    LS::Test::LocalService *service = m_room.service();
    const QString file = makeFile(QStringLiteral("late.pdf"), 4096, true);
    QSignalSpy finished(model(), &FileSystemUploadTableModel::oneTaskFinished);

    // An answer for a row that went meanwhile changes nothing.
    ScriptedReply slow = ScriptedReply::json(R"({"code":0})");
    slow.delayMs = 300;
    service->addRoute(QStringLiteral("POST"), kPreCheck, slow);
    const int asked = preCheckCount();
    model()->pushFront(QStringLiteral("/"), file);
    // The question goes once the file is hashed.
    QTRY_COMPARE_WITH_TIMEOUT(preCheckCount(), asked + 1, kWaitMs);
    model()->remove(0);
    QCOMPARE(model()->rowCount(), 0);
    QTest::qWait(600);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(model()->rowCount(), 0);

    // A retry's answer decides, even when the earlier question is answered after it.
    service->addRoute(QStringLiteral("POST"), kPreCheck, ScriptedReply::json("not json"));
    model()->pushFront(QStringLiteral("/"), file);
    QTRY_COMPARE_WITH_TIMEOUT(optionOf(model(), 0), int(FileSystemUploadTableModel::Retry),
                              kWaitMs);
    ScriptedReply slowRefusal = ScriptedReply::json(R"({"code":35})");
    slowRefusal.delayMs = 500;
    service->addRoute(QStringLiteral("POST"), kPreCheck, slowRefusal);
    model()->retry(0);
    QTRY_COMPARE_WITH_TIMEOUT(preCheckCount(), asked + 3, kWaitMs);
    service->addRoute(QStringLiteral("POST"), kPreCheck, ScriptedReply::json(R"({"code":0})"));
    model()->retry(0);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWaitMs);
    QTest::qWait(700);
    QVERIFY(model()->item(0)->isDone());
    QVERIFY(model()->item(0)->isValid());
    QCOMPARE(optionOf(model(), 0), int(FileSystemUploadTableModel::Complete));
}

void tst_UploadList::refusedStart()
{
    // The file goes between the pre-check and the upload: the row says so instead of
    // waiting for ever.
    const QString file = makeFile(QStringLiteral("vanishing.pdf"), 4096, true);
    m_room.service()->addHandler(QStringLiteral("POST"), kPreCheck,
                                 [file](const RecordedRequest &) {
                                     QFile::remove(file);
                                     return ScriptedReply::json(R"({"code":1,"msg":"upload"})");
                                 });
    QSignalSpy allDone(model(), &FileSystemUploadTableModel::allTaskFinished);
    model()->pushFront(QStringLiteral("/"), file);
    QTRY_VERIFY_WITH_TIMEOUT(!model()->item(0)->isValid(), kWaitMs);
    QCOMPARE(stateText(model(), 0), QString::fromUtf8("文件不存在，请重新上传"));
    QCOMPARE(optionOf(model(), 0), int(FileSystemUploadTableModel::Delete));
    QCOMPARE(allDone.count(), 0);
    // Retrying finds the file gone.
    model()->retry(0);
    QCOMPARE(model()->item(0)->getError(), UploadFileInfoItem::FileMissing);
}

void tst_UploadList::unreachableStore()
{
    // Nothing listens where the upload configuration points: the row ends with a retry
    // instead of waiting for ever, and the retry uploads once the store is back.
    LS::Test::RefusedPort closed;
    QVERIFY(closed.port() != 0);
    QFile config(m_room.resourcesDir() + QStringLiteral("/upload.json"));
    QVERIFY(config.open(QIODevice::ReadOnly));
    const QByteArray reachable = config.readAll();
    config.close();
    const auto restore = qScopeGuard([&config, &reachable] {
        if (config.open(QIODevice::WriteOnly | QIODevice::Truncate))
            config.write(reachable);
        config.close();
        FileSystemUploader::Destroy();
    });
    const QByteArray unreachable = FileStore::uploadJson(
        QStringLiteral("http://127.0.0.1:%1/").arg(closed.port()), QStringLiteral("test"));
    QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(config.write(unreachable), unreachable.size());
    config.close();
    FileSystemUploader::Destroy();
    QVERIFY(FileSystemUploader::getInstance());

    m_room.service()->addRoute(QStringLiteral("POST"), kPreCheck,
                               ScriptedReply::json(R"({"code":1,"msg":"upload"})"));
    QSignalSpy allDone(model(), &FileSystemUploadTableModel::allTaskFinished);
    model()->pushFront(QStringLiteral("/"), makeFile(QStringLiteral("unsent.pdf"), 4096, true));
    QCOMPARE(model()->rowCount(), 1);
    QCOMPARE(stateText(model(), 0), QString::fromUtf8("等待上传"));
    QTRY_COMPARE_WITH_TIMEOUT(optionOf(model(), 0), int(FileSystemUploadTableModel::Retry), 60000);
    QCOMPARE(stateText(model(), 0), QString::fromUtf8("网络错误，请重试"));
    QVERIFY(!model()->item(0)->isDone());
    QCOMPARE(allDone.count(), 0);

    // The library holds the file no more: started on a reachable store it sends nothing.
    QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(config.write(reachable), reachable.size());
    config.close();
    FileSystemUploader::Destroy();
    QVERIFY(FileSystemUploader::getInstance());
    const int credentials = m_room.fileStore()->requestCount(FileStore::Credential);
    QTest::qWait(1000);
    QCOMPARE(m_room.fileStore()->requestCount(FileStore::Credential), credentials);

    model()->retry(0);
    QTRY_VERIFY_WITH_TIMEOUT(model()->item(0)->isDone(), kWaitMs);
    QVERIFY(model()->item(0)->isValid());
    QCOMPARE(m_room.fileStore()->requestCount(FileStore::Credential), credentials + 1);
}

// The client was killed while a file was sent, and starts again. The library finishes the
// upload, or ends it when the file changed meanwhile; the user then adds the file again, as
// after deleting it from the drive: its row ends with the file on the store as it is now.
void tst_UploadList::logoutForgetsTheAccount()
{
    QPointer<MainWindow> window = new MainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    GlobalFileSystemModel *folder = GlobalFileSystemModel::getInstance();
    QTRY_COMPARE_WITH_TIMEOUT(folder->currentPath(), QStringLiteral("/"), kWaitMs);
    QVERIFY(folder->rowCount() > 0);

    // One upload on its way, and the same file for a second folder waiting for it.
    m_room.fileStore()->setChunkDelayMs(300);
    const QString file = makeFile(QStringLiteral("leaving.pdf"), 2 * kMiB, true);
    model()->pushFront(kFolder, file);
    QTRY_VERIFY_WITH_TIMEOUT(model()->item(0)->getProgress() > 0, kWaitMs);
    model()->pushFront(QStringLiteral("/"), file);
    QCOMPARE(model()->rowCount(), 2);

    window->doLogout();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), kWaitMs);
    QVERIFY(!UserConfig::Get());
    QCOMPARE(folder->rowCount(), 0);
    QCOMPARE(folder->currentPath(), QString());
    QCOMPARE(model()->rowCount(), 0);
    const int chunks = m_room.fileStore()->requestCount(FileStore::Chunk);
    QTest::qWait(1000);
    QCOMPARE(m_room.fileStore()->requestCount(FileStore::Chunk), chunks);
    QVERIFY(m_room.fileStore()->storedFile(fileKey(kFolder + "leaving.pdf")).isEmpty());

    // Another account, whose first listing is refused, sees nothing of the first.
    UserConfig *next = UserConfig::Create(QStringLiteral("13800000002"));
    next->SetUid(10002);
    next->SetToken(QStringLiteral("second-token"));
    m_room.service()->addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/netdisk/cd_pc"),
                               ScriptedReply::json(R"({"code":30,"msg":"refused"})"));
    QSignalSpy refused(folder, &FileSystemTableModel::netError);
    folder->cdRootPath();
    QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, kWaitMs);
    QCOMPARE(folder->rowCount(), 0);
    QCOMPARE(folder->currentPath(), QString());
    QCOMPARE(model()->rowCount(), 0);
    // The upload library keeps its records with the account that is logged in.
    QVERIFY(FileSystemUploader::getInstance());
    QVERIFY(QFileInfo::exists(next->GetUserConfigDir() + QStringLiteral("/upload.db")));

    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<LoginWindow *>(widget))
            delete widget;
    }
}

QTEST_MAIN(tst_UploadList)
#include "tst_uploadlist.moc"
