// The cloud drive's file records, its folder model and its push notices: listings
// from the local service's demo drive (or scripted where a listing must hold
// particular entries), notices through an in-process push service.

#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "Http/FileSystem/FileSystemRecords.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "MainWindow/FileSystem/FileItem.h"
#include "MainWindow/FileSystem/FileSystemTableModel.h"
#include "MainWindow/FileSystem/GlobalFileSystemModel.h"
#include "MainWindow/FileSystem/Notifier/FileSystemNotifier.h"
#include "UserConfig.h"
#include "WebSocket/GlobalWebSocketManager.h"
#include "WebSocket/Job/WebSocketJobDispatcher.h"
#include "WebSocket/Listener/WebSocketListener.h"

#include "Base/InstallSettings.h"
#include "Base/Locale.h"

#include "../../../support/OtherThreads.h"
#include "LocalService.h"
#include "PushService.h"
#include "ServiceClientRoutes.h"

#include <QApplication>
#include <QBrush>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace LS;
using LS::Test::LocalService;
using LS::Test::PushService;
using LS::Test::RecordedRequest;
using LS::Test::ScriptedReply;

// The enums serve as column types in the data tables and need a metatype to pass through QFETCH.
Q_DECLARE_METATYPE(LS::CoursewareType)
Q_DECLARE_METATYPE(LS::FileItem::FILE_TYPE)

namespace {

// Upper limit for each single wait. The waits end as soon as their condition holds, so a large
// value costs time only when a test fails.
constexpr int kWaitMs = 10000;
// The listing request goes to this route; tests that need particular entries script its answer.
const QString kCdPc = QStringLiteral("/api/v1/netdisk/cd_pc");
const QString kFailedText = QString::fromUtf8("文件转码失败");
const QString kConvertingText = QString::fromUtf8("文件转码中");

// Two folders (the private one listed first) and three files; two files share a
// minute and one has no creation time.
const QByteArray kWeekListing = R"({"code":0,"msg":"ok","cd_dir":"/Week 1/","public":false,
"dirs":[{"dir":"/Week 1/Notes/","create_time":1700000000,"public":false},
        {"dir":"/Week 1/Shared/","create_time":1690000000,"public":true}],
"files":[{"filepath":"/Week 1/Lesson.pptx","create_time":0,"file_size":1572864,
          "trans_status":1,"upload_status":2,"public":false},
         {"filepath":"/Week 1/xaby.pdf","create_time":1700000010,"file_size":2048,
          "trans_status":2,"upload_status":2,"public":false},
         {"filepath":"/Week 1/xAby.pdf","create_time":1700000000,"file_size":1048576,
          "trans_status":2,"upload_status":2,"public":true}]})";

// Names in row order, so one comparison checks both which rows are shown and how they are sorted.
QStringList names(FileSystemTableModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.getFile(row)->getName();
    return out;
}

// Takes the time as display text rather than as a timestamp, which lets a test feed in texts no
// timestamp would give, such as "soon". The transcoding state is 0 and the upload state 2.
FileItem item(const QString &name, FileItem::FILE_TYPE type, const QString &time, bool isPublic)
{
    return FileItem(name, QStringLiteral("/") + name, QStringLiteral("-"), time, QString(),
                    QString(), 0, 2, type, 0, isPublic);
}

} // namespace

// One local HTTP service and one push service live as long as the test object, and the client's
// network threads talk to them for real. initTestCase() points the client at both and logs a user
// in; init() restores the demo drive before each test. Model tests then ask for a folder through
// waitForListing(), and notice tests send messages through push(). Both helpers return only once
// the client has handled the answer, so the checks after them can be immediate.
class tst_CloudDrive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void suffixKinds_data();
    void suffixKinds();
    void fileKinds_data();
    void fileKinds();
    void sizes_data();
    void sizes();
    void timeTexts();
    void order();
    void orderOfServiceTimes();
    void records();
    void statusAndOpening_data();
    void statusAndOpening();

    void notices_data();
    void notices();
    void noticeRecord();

    void refusesEmptyPaths();
    void demoListing();
    void listingFilterAndTicks();
    void setDataRules();
    void failedTranscodingInCurrentFolder();
    void failures();
    void lastAnswerDecides();
    void tableLook();

private:
    // The request is a member pointer, so the same wait serves reset() and enterPath(), which
    // share a signature.
    void waitForListing(FileSystemTableModel &model,
                        bool (FileSystemTableModel::*request)(const QString &, bool),
                        const QString &path,
                        bool isPublic = false);
    // Sends a push message and returns once the client has handed it to its receivers.
    void push(int msgId, const QByteArray &body);

    LocalService m_service;
    PushService m_push;
    // Holds the hosts.ini written at start and stays until the test object goes, as the client's
    // resources folder points to it.
    QTemporaryDir m_resources;
};

// The order matters: the services start first because their addresses go into the configuration,
// the configuration is written before the client's managers start, and the user exists before the
// web socket is created.
void tst_CloudDrive::initTestCase()
{
    QVERIFY(m_resources.isValid());
    QVERIFY(m_service.start());
    QVERIFY(m_push.start());
    // The same uid is given to the client's user below.
    m_push.setUid(10001);
    // Both hosts come from the service environment, which is read once per process.
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(QDir().mkpath(dataDir));
    QFile config(dataDir + QStringLiteral("/config"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("HTTP_COURSE_SERVICE_HOST = " + m_service.baseUrl().toLatin1() +
                 "\nWS_COURSE_SERVICE_HOST = " + m_push.address().toLatin1() +
                 "\nHTTP_ROOM_SERVICE_HOST = " + m_service.baseUrl().toLatin1() +
                 "\nNETDISK_SERVICE_NAME = disk\nNETDISK_SERVICE_UPLOAD_ENV = test\n");
    config.close();
    // Sends the content base URL to the local service as well, under "cdn/".
    QFile hosts(m_resources.filePath(QStringLiteral("hosts.ini")));
    QVERIFY(hosts.open(QIODevice::WriteOnly));
    hosts.write("CONTENT_BASE_URL=" + m_service.baseUrl().toLatin1() + "cdn/\n");
    hosts.close();
    InstallSettings::SetResourcesDir(m_resources.path());
    Locale::GetInstance()->Init(QStringLiteral(":/Locales/zh-CN.txt"));
    GlobalNetworkManager::GetInstance()->startThread();

    // The web socket connects for this user, so uid and token are set before create().
    UserConfig *user = UserConfig::Create(QStringLiteral("13800000001"));
    user->SetUid(10001);
    user->SetToken(QStringLiteral("demo-token"));

    GlobalWebSocketManager::getInstance()->create();
    // Waits for the client's message 100 to reach the push service and then for the client's own
    // state. Only after both can a test push a notice and expect it to arrive.
    QTRY_VERIFY_WITH_TIMEOUT(!m_push.received(100).isEmpty(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(GlobalWebSocketManager::getInstance()->listener()->status(),
                              WebSocketListener::Connected, kWaitMs);
}

// The engine stops while the application lives, as the program's own end stops it.
void tst_CloudDrive::cleanupTestCase()
{
    GlobalWebSocketManager::getInstance()->destroy();
    GlobalNetworkManager::GetInstance()->exitThread();
}

void tst_CloudDrive::init()
{
    // A fresh demo drive for every test; a test's scripted listing replaces its route.
    m_service.clearRoutes();
    LS::Test::registerServiceClientRoutes(m_service);
    // Tests that count requests see only their own.
    m_service.clearRequests();
}

void tst_CloudDrive::waitForListing(FileSystemTableModel &model,
                                    bool (FileSystemTableModel::*request)(const QString &, bool),
                                    const QString &path,
                                    bool isPublic)
{
    // Spies are attached before the request is made, so a quick answer is counted too.
    QSignalSpy changed(&model, &FileSystemTableModel::pathChanged);
    QSignalSpy failed(&model, &FileSystemTableModel::netError);
    QVERIFY((model.*request)(path, isPublic));
    // Ends on either outcome, so an error shows up at once in the next check instead of as a
    // timeout.
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() + failed.count() > 0, kWaitMs);
    QCOMPARE(failed.count(), 0);
    // The model keeps the service's order until it is sorted. Callers rely on the sorted order
    // when they use fixed row numbers.
    model.sortByTime();
}

void tst_CloudDrive::push(int msgId, const QByteArray &body)
{
    // Watches the dispatcher rather than a receiver, so the wait also ends for a notice that the
    // notifier then drops. A count of 0 in a test thus means "filtered out" and not "not arrived
    // yet".
    QSignalSpy handed(WebSocketJobDispatcher::getInstance(),
                      &WebSocketJobDispatcher::fileSysNotify);
    m_push.sendMessage(quint16(msgId), 2, body);
    QTRY_COMPARE_WITH_TIMEOUT(handed.count(), 1, kWaitMs);
}

// --- Kinds, sizes, times and order of records ---

void tst_CloudDrive::suffixKinds_data()
{
    // Letter case is ignored, but the suffix is otherwise taken as given: a leading dot or a space
    // makes it unknown.
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<LS::CoursewareType>("kind");
    QTest::newRow("pdf") << "pdf" << CW_PDF;
    QTest::newRow("PDF") << "PDF" << CW_PDF;
    QTest::newRow("Pdf") << "Pdf" << CW_PDF;
    QTest::newRow("doc") << "doc" << CW_WORD;
    // A zip counts as slides, since a package is handled like a presentation.
    QTest::newRow("zip") << "zip" << CW_PPT;
    // The two Ogg suffixes part ways: oga is audio, ogg is video.
    QTest::newRow("oga") << "oga" << CW_AUDIO;
    QTest::newRow("ogg") << "ogg" << CW_VIDEO;
    QTest::newRow("html") << "html" << CW_H5;
    QTest::newRow("jpeg") << "jpeg" << CW_IMAGE;
    // Only the four-letter form is known as H5.
    QTest::newRow("htm") << "htm" << CW_UNKNOWN;
    QTest::newRow("gif") << "gif" << CW_UNKNOWN;
    QTest::newRow("empty") << "" << CW_UNKNOWN;
    QTest::newRow("with dot") << ".pdf" << CW_UNKNOWN;
    QTest::newRow("padded") << " pdf" << CW_UNKNOWN;
}

void tst_CloudDrive::suffixKinds()
{
    QFETCH(QString, suffix);
    QFETCH(LS::CoursewareType, kind);
    QCOMPARE(GetCoursewareTypeBySuffix(suffix), kind);
}

// Courseware and transcoded are separate questions: a PDF or a picture is courseware that needs no
// transcoding, while an HTML page has a kind of its own but is neither.
void tst_CloudDrive::fileKinds_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<LS::FileItem::FILE_TYPE>("kind");
    QTest::addColumn<bool>("courseware");
    QTest::addColumn<bool>("transcoded");
    QTest::newRow("upper-case suffix") << "/Lesson.PPTX" << FileItem::FILE_TYPE_PPT << true << true;
    // The text after the last dot decides.
    QTest::newRow("two dots") << "/a.b.pptx" << FileItem::FILE_TYPE_PPT << true << true;
    QTest::newRow("zip package") << "/archive.zip" << FileItem::FILE_TYPE_PPT << true << true;
    QTest::newRow("ogg is video") << "/clip.ogg" << FileItem::FILE_TYPE_VIDEO << true << true;
    QTest::newRow("oga is audio") << "/clip.oga" << FileItem::FILE_TYPE_AUDIO << true << true;
    QTest::newRow("htm") << "/page.htm" << FileItem::FILE_TYPE_OTHER << false << false;
    QTest::newRow("html") << "/page.html" << FileItem::FILE_TYPE_HTML << false << false;
    QTest::newRow("no suffix") << "/README" << FileItem::FILE_TYPE_OTHER << false << false;
    // Only the last part of the path is searched for a suffix, so the folder's ".pdf" does not
    // count.
    QTest::newRow("dot in folder only")
        << "/v1.pdf/README" << FileItem::FILE_TYPE_OTHER << false << false;
    QTest::newRow("doc") << "/w/notes.docx" << FileItem::FILE_TYPE_DOC << true << true;
    QTest::newRow("pdf") << "/w/notes.pdf" << FileItem::FILE_TYPE_PDF << true << false;
    QTest::newRow("picture") << "/w/photo.JPG" << FileItem::FILE_TYPE_IMAGE << true << false;
}

void tst_CloudDrive::fileKinds()
{
    QFETCH(QString, path);
    QFETCH(LS::FileItem::FILE_TYPE, kind);
    QFETCH(bool, courseware);
    QFETCH(bool, transcoded);
    // The kind is asked for twice, from the path alone and from a record made of a service answer,
    // and both must agree.
    QCOMPARE(FileItem::getFileTypeFor(path), kind);
    FSFileResponse file;
    file.filepath = path;
    // createFileItem() returns a new record that the caller owns.
    const std::unique_ptr<FileItem> record(FileItem::createFileItem(file));
    QCOMPARE(record->getFileType(), kind);
    QCOMPARE(record->isCoursewareType(), courseware);
    QCOMPARE(FileItem::isTranscoded(kind), transcoded);
    // The courseware numbering of the same file agrees on both questions.
    const CoursewareType cwType = GetCoursewareTypeBySuffix(QFileInfo(path).suffix());
    QCOMPARE(FileItem::isCoursewareType(cwType), courseware);
    QCOMPARE(FileItem::isTranscoded(cwType), transcoded);
}

// The unit moves up only when the value is more than 1024 of the present unit, not at 1024 itself.
// Kilobytes are cut to whole numbers, while megabytes and gigabytes show a decimal.
void tst_CloudDrive::sizes_data()
{
    QTest::addColumn<qlonglong>("bytes");
    QTest::addColumn<LS::FileItem::FILE_TYPE>("kind");
    QTest::addColumn<QString>("text");
    const auto file = FileItem::FILE_TYPE_PDF;
    // Zero is the one size where the kind makes the texts differ here: "0KB" for a file, "-" for a
    // folder.
    QTest::newRow("empty file") << 0LL << file << "0KB";
    QTest::newRow("empty folder") << 0LL << FileItem::FILE_TYPE_FOLDER << "-";
    // Less than a whole kilobyte is raised to 1, and so is a negative size.
    QTest::newRow("one byte") << 1LL << file << "1.0KB";
    QTest::newRow("negative") << -5LL << file << "1.0KB";
    QTest::newRow("2047") << 2047LL << file << "1.0KB";
    QTest::newRow("2048") << 2048LL << file << "2.0KB";
    // 3071 / 1024 is 2.99, cut to 2 and not rounded to 3.
    QTest::newRow("3071 cut down") << 3071LL << file << "2.0KB";
    QTest::newRow("1 MiB stays KB") << 1048576LL << file << "1024.0KB";
    // 1049600 / 1024 = 1025, the first whole number of kilobytes above the limit, so the unit
    // changes and 1.0009 is shown as "1.0MB".
    QTest::newRow("1 MiB and 1 KiB") << 1049600LL << file << "1.0MB";
    QTest::newRow("1.5 MiB") << 1572864LL << file << "1.5MB";
    QTest::newRow("1 GiB stays MB") << 1073741824LL << file << "1024.0MB";
    // Just under 2 GiB, so the value 1.9999 comes out as "2.0GB": at this step the text is
    // rounded.
    QTest::newRow("2^31 - 1") << 2147483647LL << file << "2.0GB";
    // 2048 GiB is past the limit of the last unit, and the text is empty rather than a number.
    QTest::newRow("past GB") << (2048LL << 30) << file << "";
}

void tst_CloudDrive::sizes()
{
    QFETCH(qlonglong, bytes);
    QFETCH(LS::FileItem::FILE_TYPE, kind);
    QFETCH(QString, text);
    QCOMPARE(FileItem::transFileSizeUnit(bytes, kind), text);
}

void tst_CloudDrive::timeTexts()
{
    // Zero and negative times both mean "no time" and show a dash.
    QCOMPARE(FileItem::getCtimeString(0), QStringLiteral("-"));
    QCOMPARE(FileItem::getCtimeString(-1), QStringLiteral("-"));
    // In the service's time zone (UTC+8), whatever the machine's.
    QCOMPARE(FileItem::getCtimeString(1700000000), QStringLiteral("2023/11/15 06:13"));

    // A folder without a creation time follows the same rule, and isValidCreateTime() tells such a
    // record apart without reading its text.
    FSDirResponse dir;
    dir.dir = QStringLiteral("/Week 1/");
    dir.create_time = 0;
    const std::unique_ptr<FileItem> folder(FileItem::createFileItem(dir));
    QCOMPARE(folder->getTimeText(), QStringLiteral("-"));
    QVERIFY(!folder->isValidCreateTime());
}

// Folders come before files. Among folders the public ones lead, but among files the public flag
// has no weight: "file-old-public" stays behind the newer private files. Then the newer time goes
// first, equal times go by name, and records without a usable time come last.
void tst_CloudDrive::order()
{
    const QString newer = QStringLiteral("2023/11/15 06:13");
    const QString older = QStringLiteral("2023/11/14 06:13");
    const QString noTime = QStringLiteral("-");
    // "-", an empty text and the unreadable "soon" all count as no time, so these three files are
    // ordered by name alone: bad-time, m-undated, z-undated.
    const QVector<FileItem> items = {
        item("file-old-public", FileItem::FILE_TYPE_PDF, older, true),
        item("file-b-same-minute", FileItem::FILE_TYPE_PDF, newer, false),
        item("file-z-undated", FileItem::FILE_TYPE_OTHER, noTime, false),
        item("file-a-same-minute", FileItem::FILE_TYPE_PPT, newer, false),
        item("file-m-undated", FileItem::FILE_TYPE_PDF, QString(), false),
        item("file-bad-time", FileItem::FILE_TYPE_PDF, "soon", false),
        item("folder-new", FileItem::FILE_TYPE_FOLDER, newer, false),
        item("folder-old-public", FileItem::FILE_TYPE_FOLDER, older, true),
        item("folder-undated", FileItem::FILE_TYPE_FOLDER, noTime, false),
        item("folder-old", FileItem::FILE_TYPE_FOLDER, older, false),
    };
    // Sorting pointers leaves the records in place; they point into a vector that does not change.
    QVector<const FileItem *> sorted;
    for (const FileItem &i : items)
        sorted << &i;
    std::sort(sorted.begin(), sorted.end(),
              [](const FileItem *a, const FileItem *b) { return *a < *b; });
    QStringList got;
    for (const FileItem *i : qAsConst(sorted))
        got << i->getName();
    QCOMPARE(got, (QStringList{"folder-old-public", "folder-new", "folder-old", "folder-undated",
                               "file-a-same-minute", "file-b-same-minute", "file-old-public",
                               "file-bad-time", "file-m-undated", "file-z-undated"}));
}

// Records made from the service's times sort as their texts do: by the minute the text
// shows, newest first, then by name; a record without a time last. The folder model's
// sort, the records' own order and records made from the texts alone agree.
void tst_CloudDrive::orderOfServiceTimes()
{
    // 1700000000 is 06:13:20 on the service's clock.
    const QList<QPair<QString, qint64>> files = {
        {"b.pdf", 1700000001},   {"undated.pdf", 0},    {"a.pdf", 1700000038},
        {"z.pdf", 1700000041},   {"c.pdf", 1700000039}, {"older.pdf", 1699999999},
        {"also-undated.pdf", 0},
    };
    const QStringList expected{
        "z.pdf", "a.pdf", "b.pdf", "c.pdf", "older.pdf", "also-undated.pdf", "undated.pdf"};

    // The same seven files in three forms: as the service's JSON for the model, as records made
    // from service answers, and as records built from the display texts.
    QJsonArray listed;
    // Owns the records; the pointer lists sorted below only borrow them.
    std::vector<std::unique_ptr<FileItem>> made;
    QVector<FileItem> fromTexts;
    for (const auto &file : files) {
        FSFileResponse record;
        record.filepath = QStringLiteral("/t/") + file.first;
        record.create_time = file.second;
        made.emplace_back(FileItem::createFileItem(record));
        // Uses the text the service-made record shows, so this record knows the minute but not the
        // seconds.
        fromTexts << item(file.first, FileItem::FILE_TYPE_PDF, made.back()->getTimeText(), false);
        listed.append(QJsonObject{{"filepath", record.filepath}, {"create_time", file.second}});
    }
    // The list is taken by value, so sorting does not disturb the caller's order.
    const auto sortedNames = [](QVector<const FileItem *> records) {
        std::sort(records.begin(), records.end(),
                  [](const FileItem *a, const FileItem *b) { return *a < *b; });
        QStringList out;
        for (const FileItem *record : records)
            out << record->getName();
        return out;
    };
    QVector<const FileItem *> records;
    for (const auto &record : made)
        records << record.get();
    QCOMPARE(sortedNames(records), expected);
    records.clear();
    for (const FileItem &record : fromTexts)
        records << &record;
    QCOMPARE(sortedNames(records), expected);

    // The model gets the files unsorted, and waitForListing() then calls its sortByTime(), the
    // third ordering to be compared.
    m_service.addRoute(QStringLiteral("POST"), kCdPc,
                       ScriptedReply::json(QJsonDocument(QJsonObject{{"code", 0},
                                                                     {"cd_dir", "/t/"},
                                                                     {"dirs", QJsonArray()},
                                                                     {"files", listed}})
                                               .toJson(QJsonDocument::Compact)));
    FileSystemTableModel model;
    waitForListing(model, &FileSystemTableModel::reset, QStringLiteral("/t/"));
    QCOMPARE(names(model), expected);
}

void tst_CloudDrive::records()
{
    // An empty file path makes an empty record.
    const std::unique_ptr<FileItem> empty(FileItem::createFileItem(FSFileResponse()));
    // The kind is "other" and the texts stay empty; not even the "-" for a missing time is filled
    // in.
    QCOMPARE(empty->getFileType(), FileItem::FILE_TYPE_OTHER);
    QVERIFY(empty->getName().isEmpty() && empty->getSizeText().isEmpty() &&
            empty->getTimeText().isEmpty());

    // Every field gets a value of its own, so a mix-up between the URLs or between the status
    // numbers would show.
    FSFileResponse file;
    file.filepath = QString::fromUtf8("/课件/分数练习.pptx");
    file.fileurl = QStringLiteral("http://127.0.0.1/f");
    file.transurl = QStringLiteral("http://127.0.0.1/t");
    file.trans_zip_url = QStringLiteral("http://127.0.0.1/t.zip");
    file.trans_status = 4;
    file.upload_status = 1;
    file.trans_result_code = 12;
    file.file_size = 1203301;
    file.create_time = 1700000000;
    file.is_public = true;
    const std::unique_ptr<FileItem> made(FileItem::createFileItem(file));
    QCOMPARE(made->getName(), QString::fromUtf8("分数练习.pptx"));
    QCOMPARE(made->getPath(), file.filepath);
    QCOMPARE(made->getFileUrl(), file.fileurl);
    QCOMPARE(made->getTransUrl(), file.transurl);
    QCOMPARE(made->getTransZipUrl(), file.trans_zip_url);
    QCOMPARE(made->getTransStatus(), 4);
    QCOMPARE(made->getUploadStatus(), 1);
    QCOMPARE(made->transResultCode(), 12);
    // 1203301 bytes are 1175 whole kilobytes, and 1175 / 1024 = 1.147, shown with one decimal.
    QCOMPARE(made->getSizeText(), QStringLiteral("1.1MB"));
    QCOMPARE(made->getTimeText(), QStringLiteral("2023/11/15 06:13"));
    QVERIFY(made->isPublic() && !made->isChecked() && !made->isFolder());

    FSDirResponse dir;
    dir.dir = QStringLiteral("/Week 1/");
    dir.create_time = 1700000000;
    const std::unique_ptr<FileItem> folder(FileItem::createFileItem(dir));
    // The name is the last folder of the path without its trailing slash, while the path itself
    // keeps it.
    QCOMPARE(folder->getName(), QStringLiteral("Week 1"));
    QCOMPARE(folder->getPath(), dir.dir);
    QCOMPARE(folder->getSizeText(), QStringLiteral("-"));
    QCOMPARE(folder->getFileType(), FileItem::FILE_TYPE_FOLDER);
    // No upload state is set for a folder above, yet it counts as uploaded.
    QVERIFY(folder->isUploadSucceeded() && !folder->isPublic() && !folder->isCoursewareType());

    // clone keeps the target's own check mark and public flag.
    FileItem target = item("old.pdf", FileItem::FILE_TYPE_PDF, QString(), false);
    // Ticked and private, the opposite of the source record on both points, so it shows if clone()
    // takes either one over.
    target.setChecked(true);
    target.clone(made.get());
    QCOMPARE(target.getName(), made->getName());
    QCOMPARE(target.getFileUrl(), made->getFileUrl());
    QCOMPARE(target.getTransStatus(), 4);
    QCOMPARE(target.transResultCode(), 12);
    QVERIFY(target.isChecked());
    QVERIFY(!target.isPublic());
}

// The transcoding states seen here: 1 is converting, 2 done, 3 failed. State 4 reads as converting
// but does not stop the file from being opened.
void tst_CloudDrive::statusAndOpening_data()
{
    QTest::addColumn<LS::FileItem::FILE_TYPE>("kind");
    QTest::addColumn<int>("trans");
    QTest::addColumn<int>("upload");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("cannotOpen");
    const auto video = FileItem::FILE_TYPE_VIDEO;
    QTest::newRow("video converting") << video << 1 << 2 << kConvertingText << true;
    QTest::newRow("video failed") << video << 3 << 2 << kFailedText << true;
    QTest::newRow("video state 4") << video << 4 << 2 << kConvertingText << false;
    QTest::newRow("video done") << video << 2 << 2 << QString() << false;
    QTest::newRow("audio failed") << FileItem::FILE_TYPE_AUDIO << 3 << 2 << kFailedText << true;
    // Slides show the same text as a video in state 1, yet can be opened while they are converted.
    QTest::newRow("slides converting")
        << FileItem::FILE_TYPE_PPT << 1 << 2 << kConvertingText << false;
    // An unfinished upload replaces the "failed" text of state 3, while the file still cannot be
    // opened.
    QTest::newRow("upload in progress wins")
        << video << 3 << 1 << QString::fromUtf8("文件处理中") << true;
}

void tst_CloudDrive::statusAndOpening()
{
    QFETCH(LS::FileItem::FILE_TYPE, kind);
    QFETCH(int, trans);
    QFETCH(int, upload);
    QFETCH(QString, status);
    QFETCH(bool, cannotOpen);
    // Built directly, so the states can be combined freely without a service answer.
    const FileItem record(QStringLiteral("x"), QStringLiteral("/x"), QString(), QString(),
                          QString(), QString(), unsigned(trans), unsigned(upload), kind, 0, false);
    QCOMPARE(record.getFileStatusString(), status);
    QCOMPARE(record.isCannotOpenBeforeTranscoded(), cannotOpen);
    // Only state 2 is a success; state 4 is not, although it lets a video be opened.
    QCOMPARE(record.isTransSucceeded(), trans == 2);
}

// --- Push notices ---

void tst_CloudDrive::notices_data()
{
    // A notice passes when its id is 119 and one of three things holds: no folder is watched, the
    // file lies directly in the watched folder, or its state is 3. A failure is thus reported
    // whichever folder is being watched.
    QTest::addColumn<QString>("watched");
    QTest::addColumn<int>("msgId");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("passes");
    const QByteArray lesson = R"({"filepath":"/Week 1/Lesson.pptx","trans_status":2})";
    const QByteArray other = R"({"filepath":"/Other/Lesson.pptx","trans_status":2})";
    const QByteArray otherFailed = R"({"filepath":"/Other/Lesson.pptx","trans_status":3})";
    QTest::newRow("watched folder") << "/Week 1/" << 119 << lesson << true;
    QTest::newRow("other folder") << "/Week 1/" << 119 << other << false;
    QTest::newRow("other folder, failed") << "/Week 1/" << 119 << otherFailed << true;
    // A file's folder is taken with its trailing slash, so a watched path without one matches
    // nothing.
    QTest::newRow("watched without slash") << "/Week 1" << 119 << lesson << false;
    QTest::newRow("root file") << "/" << 119 << QByteArray(R"({"filepath":"/L.pptx"})") << true;
    QTest::newRow("no watched path") << "" << 119 << other << true;
    // Nothing else stands in the way here, as no folder is watched and the state is a failure. The
    // id alone keeps the notice out.
    QTest::newRow("118 never") << "" << 118 << otherFailed << false;
    // A state sent as text is not read as 3, so this is a plain notice from another folder.
    QTest::newRow("state as string")
        << "/Week 1/" << 119 << QByteArray(R"({"filepath":"/Other/L.pptx","trans_status":"3"})")
        << false;
    // The failure decides by itself; a path is not needed for it.
    QTest::newRow("no path, failed")
        << "/Week 1/" << 119 << QByteArray(R"({"trans_status":3})") << true;
    // A body that cannot be read gives neither a path nor a state. It fails to match a watched
    // folder, but passes when there is none.
    QTest::newRow("not JSON, watched") << "/Week 1/" << 119 << QByteArray("not json") << false;
    QTest::newRow("not JSON, unwatched") << "" << 119 << QByteArray("not json") << true;
}

void tst_CloudDrive::notices()
{
    QFETCH(QString, watched);
    QFETCH(int, msgId);
    QFETCH(QByteArray, body);
    QFETCH(bool, passes);
    // Made before the message is sent. Nothing has to be connected by hand: a notifier listens
    // from its construction.
    FileSystemNotifier notifier;
    notifier.setCurrentNotifiedPath(watched);
    QSignalSpy updated(&notifier, &FileSystemNotifier::fileStatusUpdated);
    push(msgId, body);
    // Needs no wait of its own, since push() returns after the notice has been handed over.
    QCOMPARE(updated.count(), passes ? 1 : 0);
}

void tst_CloudDrive::noticeRecord()
{
    // No watched path is set, so the notice passes whatever folder its file is in.
    FileSystemNotifier notifier;
    QSignalSpy updated(&notifier, &FileSystemNotifier::fileStatusUpdated);
    push(119, QString::fromUtf8(R"({"filepath":"/课件/分数练习.pptx","trans_status":3,
        "upload_status":2,"trans_result_code":1001,"trans_url":"http://127.0.0.1/t",
        "trans_result_msg":"页数过多","trans_zip_url":7})")
                  .toUtf8());
    QCOMPARE(updated.count(), 1);
    // The record travels as the signal's first argument and is unpacked from the spy's variant.
    const auto info = updated.first().first().value<FileStatusInfo>();
    QCOMPARE(info.filepath, QString::fromUtf8("/课件/分数练习.pptx"));
    QCOMPARE(info.trans_status, 3);
    QCOMPARE(info.upload_status, 2);
    QCOMPARE(info.trans_result_code, 1001);
    QCOMPARE(info.trans_url, QStringLiteral("http://127.0.0.1/t"));
    QCOMPARE(info.trans_result_msg, QString::fromUtf8("页数过多"));
    QVERIFY(info.trans_zip_url.isEmpty()); // not a string
}

// --- The folder model ---

void tst_CloudDrive::refusesEmptyPaths()
{
    FileSystemTableModel model;
    // Emitted when a folder change begins, so its count shows that a refused call does not even
    // start.
    QSignalSpy begun(&model, &FileSystemTableModel::beginCdDir);
    QVERIFY(!model.reset(QString(), false));
    QVERIFY(!model.enterPath(QString(), true));
    QCOMPARE(begun.count(), 0);

    // The root is never asked for as the public area.
    waitForListing(model, &FileSystemTableModel::enterPath, QStringLiteral("/"), true);
    QCOMPARE(begun.count(), 1);
    // The request list was emptied in init(), so the single entry is the one for the root.
    const QList<RecordedRequest> sent = m_service.requests();
    QCOMPARE(sent.size(), 1);
    // enterPath() was called with true, yet the body must carry 0: the flag is dropped for the
    // root.
    const QJsonObject body = QJsonDocument::fromJson(sent.first().body).object();
    QCOMPARE(body.value(QStringLiteral("cd_dir")).toString(), QStringLiteral("/"));
    QCOMPARE(body.value(QStringLiteral("public")).toInt(), 0);

    // A file row is not entered.
    int fileRow = -1;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (!model.getFile(row)->isFolder())
            fileRow = row;
    }
    QVERIFY(fileRow >= 0);
    // The call by index refuses a file row and an invalid index alike, and the counts below
    // confirm that no request went out for either.
    QVERIFY(!model.enterPath(model.index(fileRow, 1)));
    QVERIFY(!model.enterPath(QModelIndex()));
    QCOMPARE(begun.count(), 1);
    QCOMPARE(m_service.requests().size(), 1);
}

void tst_CloudDrive::demoListing()
{
    // The one shared instance outlives this test. The spy is therefore used as a running count, 1
    // to 6, over all the folder changes below.
    GlobalFileSystemModel *model = GlobalFileSystemModel::getInstance();
    QCOMPARE(GlobalFileSystemModel::getInstance(), model);
    QSignalSpy changed(model, &FileSystemTableModel::pathChanged);
    model->cdRootPath();
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, kWaitMs);
    QCOMPARE(changed.first(), (QList<QVariant>{QStringLiteral("/"), false}));
    model->sortByTime();
    // The demo root holds the public folder, leading, two private folders and one picture.
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->columnCount(), 7);
    QVERIFY(model->getFile(0)->isFolder() && model->getFile(0)->isPublic());
    QVERIFY(model->getFile(1)->isFolder() && model->getFile(2)->isFolder());
    QCOMPARE(model->getFile(3)->getPath(), QString::fromUtf8("/欢迎.png"));
    QCOMPARE(model->getFile(3)->getFileType(), FileItem::FILE_TYPE_IMAGE);
    // Row 1 is the first private folder after the sort, behind the public one.
    QVERIFY(model->data(model->index(1, 0), FileSystemTableModel::PrivateFolderRole).toBool());

    // Entering a folder row lists that folder.
    int coursewareRow = -1;
    // Looked up by name, as the order of the two private folders is not what this test is about.
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->getFile(row)->getName() == QString::fromUtf8("课件"))
            coursewareRow = row;
    }
    QVERIFY(coursewareRow >= 0);
    // Entering by index takes both the path and the public flag from the row.
    QVERIFY(model->enterPath(model->index(coursewareRow, 1)));
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, kWaitMs);
    // The current path ends in a slash, the form that the matching of notices depends on.
    QCOMPARE(model->currentPath(), QString::fromUtf8("/课件/"));
    QCOMPARE(model->rowCount(), 2);

    // reset() does keep the public flag for the root, unlike enterPath(). This listing is also
    // seen by the outer spy, as change 3, which is why the next wait expects 4.
    waitForListing(*model, &FileSystemTableModel::reset, QStringLiteral("/"), true);
    QVERIFY(model->isCurrentDirPublic());
    QVERIFY(model->rowCount() >= 1);
    // The public folder from the root holds the second demo PDF.
    model->cdRootPath();
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 4, kWaitMs);
    model->sortByTime();
    // Row 0 is the public folder only because of the sort just before.
    QVERIFY(model->enterPath(model->index(0, 1)));
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 5, kWaitMs);
    QVERIFY(model->isCurrentDirPublic());
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->getFile(0)->getName(), QString::fromUtf8("课堂规范.pdf"));
    // Inside a public folder the rows are public themselves, and none of them passes for a private
    // folder.
    for (int row = 0; row < model->rowCount(); ++row) {
        QVERIFY(model->data(model->index(row, 0), FileSystemTableModel::PublicRole).toBool());
        QVERIFY(
            !model->data(model->index(row, 0), FileSystemTableModel::PrivateFolderRole).toBool());
    }
    // Leaves the shared model in the root, and waits so that no answer is still on its way when
    // the test ends.
    model->cdRootPath();
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 6, kWaitMs);
}

void tst_CloudDrive::listingFilterAndTicks()
{
    m_service.addRoute(QStringLiteral("POST"), kCdPc, ScriptedReply::json(kWeekListing));
    FileSystemTableModel model;
    QSignalSpy changed(&model, &FileSystemTableModel::pathChanged);
    // Does not use waitForListing(), because that would sort the rows and hide the service's
    // order, which is checked first.
    QVERIFY(model.reset(QStringLiteral("/Week 1/"), false));
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, kWaitMs);
    QCOMPARE(changed.first(), (QList<QVariant>{QStringLiteral("/Week 1/"), false}));
    // Service order until sorted: folders, then files.
    QCOMPARE(names(model), (QStringList{"Notes", "Shared", "Lesson.pptx", "xaby.pdf", "xAby.pdf"}));
    model.sortByTime();
    // "Shared" is older than "Notes" but public, so it leads. The two PDFs are ten seconds apart
    // within one minute, so the name decides, and "A" sorts before "a". The lesson has no time and
    // comes last.
    QCOMPARE(names(model), (QStringList{"Shared", "Notes", "xAby.pdf", "xaby.pdf", "Lesson.pptx"}));
    QCOMPARE(model.data(model.index(4, 5)).toString(), QStringLiteral("-"));

    // The filter is case-sensitive; an empty one shows every entry again.
    QSignalSpy filtered(&model, &FileSystemTableModel::filterChanged);
    // Matches "xAby.pdf" but not "xaby.pdf".
    model.setFilter(QStringLiteral("Ab"));
    QCOMPARE(names(model), QStringList{"xAby.pdf"});
    QCOMPARE(filtered.count(), 1);
    model.setFilter(QString());
    QCOMPARE(model.rowCount(), 5);

    // A new listing shows every entry although a filter text is stored.
    model.setFilter(QStringLiteral("Ab"));
    // The filter text survives the new listing but is not applied to it: five rows are shown while
    // currentFilter() still returns "Ab".
    QVERIFY(model.reset(QStringLiteral("/Week 1/"), false));
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, kWaitMs);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.currentFilter(), QStringLiteral("Ab"));
    // The row numbers below need the sorted order: 0 Shared, 1 Notes, 2 xAby.pdf, 3 xaby.pdf, 4
    // Lesson.pptx.
    model.sortByTime();

    // Ticking all skips the public rows, and a state of 1 ticks like 2; the rows are
    // announced once, as one range, so that tables recount once.
    QSignalSpy ticked(&model, &QAbstractItemModel::dataChanged);
    model.onCheckAllStateChanged(1);
    QCOMPARE(ticked.count(), 1);
    // The range runs from the first to the last row that changed, 1 to 4, over all seven columns.
    // It covers the public row 2 as well, although that row is not ticked.
    QCOMPARE(ticked.first().at(0).toModelIndex(), model.index(1, 0));
    QCOMPARE(ticked.first().at(1).toModelIndex(), model.index(4, 6));
    // Five rows less the two public ones; with everything ticked, the selected count has to reach
    // the same number.
    QCOMPARE(model.operableItemCount(), 3);
    QCOMPARE(model.getSelectedItemCount(), model.operableItemCount());
    QVector<const FileItem *> selected;
    // Fills the list with pointers to the model's own records, in row order.
    model.getSelectedItems(selected);
    QStringList picked;
    for (const FileItem *i : qAsConst(selected))
        picked << i->getName();
    QCOMPARE(picked, (QStringList{"Notes", "xaby.pdf", "Lesson.pptx"}));
    model.onCheckAllStateChanged(0);
    QCOMPARE(model.getSelectedItemCount(), 0);
    // Clearing the marks is announced once as well, not row by row.
    QCOMPARE(ticked.count(), 2);
}

void tst_CloudDrive::setDataRules()
{
    m_service.addRoute(QStringLiteral("POST"), kCdPc, ScriptedReply::json(kWeekListing));
    FileSystemTableModel model;
    waitForListing(model, &FileSystemTableModel::reset, QStringLiteral("/Week 1/"));
    QSignalSpy changed(&model, &FileSystemTableModel::dataChanged);
    // The lesson has no creation time, so the sort puts it last.
    const int lesson = 4;
    QCOMPARE(model.getFile(lesson)->getName(), QStringLiteral("Lesson.pptx"));

    // Transcoding and upload states change only through the status column.
    QVERIFY(model.setData(model.index(lesson, 1), 3, FileSystemTableModel::TransStatusRole));
    QCOMPARE(model.getFile(lesson)->getTransStatus(), 1);
    QVERIFY(model.setData(model.index(lesson, 2), 3, FileSystemTableModel::TransStatusRole));
    QCOMPARE(model.getFile(lesson)->getTransStatus(), 3);
    QVERIFY(model.setData(model.index(lesson, 2), 1, FileSystemTableModel::UploadStatusRole));
    // The state is stored as unsigned, and any column of the row can be asked for it.
    QCOMPARE(model.data(model.index(lesson, 0), FileSystemTableModel::UploadStatusRole),
             QVariant(1u));
    // Two of the three calls had an effect; the one through column 1 announced nothing.
    QCOMPARE(changed.count(), 2);
    // A change in one cell is announced for the whole row, columns 0 to 6, because the other
    // cells' colours can depend on it.
    QCOMPARE(changed.last().at(0).toModelIndex(), model.index(lesson, 0));
    QCOMPARE(changed.last().at(1).toModelIndex().column(), 6);

    // A check mark set to its present value changes nothing; any column ticks.
    QVERIFY(model.setData(model.index(lesson, 3), false, Qt::UserRole));
    QCOMPARE(changed.count(), 2);
    QVERIFY(model.setData(model.index(lesson, 3), true, Qt::UserRole));
    QCOMPARE(changed.count(), 3);
    QVERIFY(model.data(model.index(lesson, 0), Qt::UserRole).toBool());
    // A role the model does not set is accepted and ignored, without an announcement.
    QVERIFY(model.setData(model.index(lesson, 2), QStringLiteral("x"), Qt::DisplayRole));
    QCOMPARE(changed.count(), 3);

    // Outside the table nothing is set.
    QVERIFY(!model.setData(model.index(5, 0), true, Qt::UserRole));
    QVERIFY(!model.setData(model.index(0, 7), true, Qt::UserRole));
    QVERIFY(!model.setData(QModelIndex(), true, Qt::UserRole));
    QVERIFY(!model.data(model.index(0, 7), FileSystemTableModel::NameRole).isValid());
    QVERIFY(!model.data(model.index(0, -1), FileSystemTableModel::NameRole).isValid());
}

void tst_CloudDrive::failedTranscodingInCurrentFolder()
{
    m_service.addRoute(QStringLiteral("POST"), kCdPc, ScriptedReply::json(kWeekListing));
    FileSystemTableModel model;
    waitForListing(model, &FileSystemTableModel::reset, QStringLiteral("/Week 1/"));
    const int lesson = 4;
    // Attached after the listing, so it counts only what the notices change.
    QSignalSpy changed(&model, &FileSystemTableModel::dataChanged);

    // A failure in another folder passes the notifier but not the model.
    push(119, R"({"filepath":"/Other/Lesson.pptx","trans_status":3})");
    QCOMPARE(changed.count(), 0);
    // The notice is matched to its row by the full path. State, upload state and result code
    // arrive together and are announced once.
    push(119, R"({"filepath":"/Week 1/Lesson.pptx","trans_status":3,"upload_status":2,
                  "trans_result_code":1001})");
    QCOMPARE(changed.count(), 1);
    // Column 2 shows the status text, in red for a failure.
    QCOMPARE(model.data(model.index(lesson, 2)).toString(), kFailedText);
    QCOMPARE(model.data(model.index(lesson, 2), Qt::ForegroundRole).value<QColor>(),
             QColor(255, 79, 79));
    QCOMPARE(model.data(model.index(lesson, 0), FileSystemTableModel::TransResultCodeRole),
             QVariant(1001));
    // A notice for a file that is not listed is ignored.
    push(119, R"({"filepath":"/Week 1/gone.pptx","trans_status":2})");
    QCOMPARE(changed.count(), 1);

    // A folder named without the trailing "/" never matches a notice, failed or not.
    m_service.clearRoutes();
    m_service.addRoute(
        QStringLiteral("POST"), kCdPc,
        ScriptedReply::json(
            QByteArray(kWeekListing).replace(R"("cd_dir":"/Week 1/")", R"("cd_dir":"/Week 1")")));
    waitForListing(model, &FileSystemTableModel::reset, QStringLiteral("/Week 1"));
    // The current path is the one the service answers with.
    QCOMPARE(model.currentPath(), QStringLiteral("/Week 1"));
    // The earlier notices are dropped from the count, so 0 below stands for these two alone.
    changed.clear();
    push(119, R"({"filepath":"/Week 1/xaby.pdf","trans_status":3})");
    push(119, R"({"filepath":"/Week 1/xaby.pdf","trans_status":1})");
    QCOMPARE(changed.count(), 0);

    // The demo drive names its folders with it, as the service does: notices of a
    // sub-folder's files reach its rows.
    m_service.clearRoutes();
    LS::Test::registerServiceClientRoutes(m_service);
    // Asked for without the slash, but the answer brings it, and the current path follows the
    // answer.
    waitForListing(model, &FileSystemTableModel::reset, QString::fromUtf8("/课件"));
    QCOMPARE(model.currentPath(), QString::fromUtf8("/课件/"));
    push(119, QString::fromUtf8(R"({"filepath":"/课件/第一课.pdf","trans_status":1})").toUtf8());
    QCOMPARE(changed.count(), 1);
    // Either row may hold the file, as the order of the two is not fixed by this test.
    QVERIFY(model.getFile(0)->getTransStatus() == 1 || model.getFile(1)->getTransStatus() == 1);
    changed.clear();

    // In the root a notice of a listed file updates its row.
    waitForListing(model, &FileSystemTableModel::reset, QStringLiteral("/"));
    // For a file in the root the folder is "/" itself, the same as the current path.
    push(119, QString::fromUtf8(R"({"filepath":"/欢迎.png","trans_status":1,"upload_status":1})")
                  .toUtf8());
    QCOMPARE(changed.count(), 1);
    // The public folder leads, then the two folders of the user's own.
    const FileItem *picture = model.getFile(3);
    QCOMPARE(picture->getName(), QString::fromUtf8("欢迎.png"));
    QCOMPARE(picture->getTransStatus(), 1);
    QCOMPARE(picture->getUploadStatus(), 1);
}

void tst_CloudDrive::failures()
{
    FileSystemTableModel model;
    // Starts from a good listing, so there are rows and a path to keep or to lose.
    waitForListing(model, &FileSystemTableModel::reset, QStringLiteral("/"));
    QCOMPARE(model.rowCount(), 4);
    QSignalSpy failed(&model, &FileSystemTableModel::netError);
    QSignalSpy changed(&model, &FileSystemTableModel::pathChanged);

    // A service error keeps the rows and the path.
    QVERIFY(model.reset(QStringLiteral("/no such folder"), false));
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kWaitMs);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.currentPath(), QStringLiteral("/"));

    // A transport failure empties the table and keeps the path.
    ScriptedReply dropped;
    dropped.dropConnection = true;
    m_service.addRoute(QStringLiteral("POST"), kCdPc, dropped);
    // Attached only now, so the one reset counted belongs to the dropped connection.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QVERIFY(model.reset(QStringLiteral("/"), false));
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 2, kWaitMs);
    // Without an answer the old rows go, in a single model reset, while the path stays and
    // pathChanged is not emitted.
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.currentPath(), QStringLiteral("/"));
    QCOMPARE(changed.count(), 0);
}

void tst_CloudDrive::lastAnswerDecides()
{
    // The first request is answered after the second: whichever answer comes last
    // decides the rows and the path, and the two always agree.
    m_service.addHandler(QStringLiteral("POST"), kCdPc, [](const RecordedRequest &request) {
        const QString dir = QJsonDocument::fromJson(request.body)
                                .object()
                                .value(QStringLiteral("cd_dir"))
                                .toString();
        const bool slow = dir == QLatin1String("/slow/");
        QJsonArray files;
        for (int i = 0; i < (slow ? 1 : 2); ++i)
            files.append(QJsonObject{{"filepath", QString(dir + QString::number(i) + ".pdf")}});
        ScriptedReply reply = ScriptedReply::json(
            QJsonDocument(QJsonObject{{"code", 0}, {"cd_dir", dir}, {"files", files}})
                .toJson(QJsonDocument::Compact));
        reply.delayMs = slow ? 400 : 0;
        return reply;
    });
    FileSystemTableModel model;
    QSignalSpy changed(&model, &FileSystemTableModel::pathChanged);
    // Both requests are accepted; the second does not cancel the first, and each is expected to
    // bring its own pathChanged.
    QVERIFY(model.reset(QStringLiteral("/slow/"), false));
    QVERIFY(model.reset(QStringLiteral("/fast/"), false));
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, kWaitMs);
    // The test takes the last answer as it comes and does not insist that the slow one is last, so
    // a busy machine cannot break it.
    const QString last = changed.last().first().toString();
    QCOMPARE(model.currentPath(), last);
    QCOMPARE(model.rowCount(), last == QLatin1String("/slow/") ? 1 : 2);
    // The rows must come from the same answer as the path, never a mix of the two.
    QVERIFY(model.getFile(0)->getPath().startsWith(last));
}

void tst_CloudDrive::tableLook()
{
    // Each entry stands for one look: a name too long for its column, a failed audio file, a video
    // in state 4, an unfinished upload, a finished PDF, files without a time, and two kinds that
    // are not courseware.
    const QByteArray listing = QString::fromUtf8(R"({"code":0,"cd_dir":"/","public":false,
"dirs":[{"dir":"/公共课件","create_time":1690000000,"public":true},
        {"dir":"/第一单元","create_time":1700000000,"public":false}],
"files":[
 {"filepath":"/分数的初步认识（第一课时）课堂练习与课后作业讲解.pptx","create_time":1700000000,
  "file_size":1203301,"trans_status":1,"upload_status":2},
 {"filepath":"/朗读.mp3","create_time":1700000000,"file_size":482133,"trans_status":3,
  "upload_status":2},
 {"filepath":"/实验.mp4","create_time":1700000000,"file_size":99482133,"trans_status":4,
  "upload_status":2},
 {"filepath":"/讲义.docx","create_time":1700000000,"file_size":20411,"trans_status":0,
  "upload_status":1},
 {"filepath":"/课堂规范.pdf","create_time":1690000000,"file_size":80123,"trans_status":2,
  "upload_status":2},
 {"filepath":"/欢迎.png","create_time":0,"file_size":20411,"upload_status":2},
 {"filepath":"/page.html","create_time":0,"file_size":1000,"upload_status":2},
 {"filepath":"/notes.txt","create_time":0,"file_size":0,"upload_status":2}]})")
                                   .toUtf8();
    m_service.addRoute(QStringLiteral("POST"), kCdPc, ScriptedReply::json(listing));
    FileSystemTableModel model;
    waitForListing(model, &FileSystemTableModel::reset, QStringLiteral("/"));
    QCOMPARE(model.rowCount(), 10);
    // Finds rows by name, so the checks below do not depend on the sort order. Gives -1 when there
    // is no such row.
    const auto rowOf = [&](const char *name) {
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.getFile(row)->getName() == QString::fromUtf8(name))
                return row;
        }
        return -1;
    };
    // An unset colour comes back as an invalid QColor, which equals none of the colours expected
    // below.
    const auto colour = [&](int row, int column) {
        return model.data(model.index(row, column), Qt::ForegroundRole).value<QColor>();
    };
    const QColor grey(198, 202, 207);
    // These two are not courseware, and so are greyed over the whole row instead of in one cell.
    for (const char *name : {"page.html", "notes.txt"}) {
        for (int column = 0; column < 7; ++column)
            QCOMPARE(colour(rowOf(name), column), grey);
    }
    const int video = rowOf("实验.mp4");
    QCOMPARE(model.data(model.index(video, 2)).toString(), kConvertingText);
    // State 4 shows the converting text but sets no colour for it, so the view's default applies.
    QVERIFY(!model.data(model.index(video, 2), Qt::ForegroundRole).isValid());
    // The blue belongs to the unfinished upload, as this file has upload state 1.
    QCOMPARE(colour(rowOf("讲义.docx"), 2), QColor(26, 165, 255));
    QCOMPARE(colour(video, 1), QColor(46, 61, 75));
    QCOMPARE(colour(video, 4), QColor(127, 137, 154));

    // Hovered and ticked rows get the light background.
    const int audio = rowOf("朗读.mp3");
    // Hovering and ticking are set on different rows, so each must bring the background by itself.
    model.setHoverRow(video);
    model.setData(model.index(audio, 0), true, Qt::UserRole);
    // Goes through all the rows, so a background that spreads to others is noticed too.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QVariant background = model.data(model.index(row, 3), Qt::BackgroundRole);
        QCOMPARE(background.isValid(), row == video || row == audio);
        if (background.isValid())
            QCOMPARE(background.value<QBrush>().color(), QColor(238, 244, 252));
    }

    // Long names are cut in the middle to the elide width, and say so.
    const int slides = rowOf("分数的初步认识（第一课时）课堂练习与课后作业讲解.pptx");
    // The role tells a view that the shown name is shortened, for instance to offer the full one
    // elsewhere.
    QVERIFY(model.data(model.index(slides, 1), FileSystemTableModel::ElidedRole).toBool());
    QVERIFY(model.data(model.index(slides, 1)).toString().contains(QChar(0x2026)));
    QVERIFY(
        !model.data(model.index(rowOf("讲义.docx"), 1), FileSystemTableModel::ElidedRole).toBool());
    // The full name stays available through its role, from any column of the row.
    QCOMPARE(model.data(model.index(slides, 3), FileSystemTableModel::NameRole).toString(),
             model.getFile(slides)->getName());
    // The icon belongs to the name column; the status column next to it has none.
    QVERIFY(!model.data(model.index(slides, 1), Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(!model.data(model.index(slides, 2), Qt::DecorationRole).isValid());
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("文件名"));
    // 129 is Qt::AlignLeft (1) plus Qt::AlignVCenter (128).
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 129);

    // What a person sees of the rows: icons, CJK names, colours.
    QTableView view;
    view.setModel(&model);
    view.setIconSize(QSize(22, 22));
    view.verticalHeader()->hide();
    view.setShowGrid(false);
    // The widths add up to 718, so all seven columns fit into the 740 pixels set below.
    const int widths[] = {24, 260, 110, 24, 90, 170, 40};
    for (int column = 0; column < 7; ++column)
        view.setColumnWidth(column, widths[column]);
    view.resize(740, 360);
    view.show();
    // The picture is taken only after the window system has shown the window.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(QDir().mkpath(QStringLiteral(LS_GRAB_DIR)));
    // The test checks only that the picture could be saved; judging it is left to a person.
    // LS_GRAB_DIR has to be a string literal, since it is joined with the file name at compile
    // time.
    QVERIFY(view.grab().save(QStringLiteral(LS_GRAB_DIR "/clouddrive-model.png")));
}

// QTEST_MAIN_IMPL creates the application and the test object as locals and returns from the
// function it stands in. In a function of its own, both are destroyed before main() goes on, and
// main() can still do something afterwards.
static int runTests(int argc, char **argv)
{
    QTEST_MAIN_IMPL(tst_CloudDrive)
}

int main(int argc, char *argv[])
{
    // The result is kept while the process waits for its remaining threads, so they end before
    // main() returns and static objects are destroyed.
    const int rc = runTests(argc, argv);
    LS::Test::waitUntilOtherThreadsEnd();
    return rc;
}
#include "tst_clouddrive.moc"
