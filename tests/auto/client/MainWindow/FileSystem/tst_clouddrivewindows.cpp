// The cloud drive's small windows against the local service and its file store: the
// classroom's upload window (screenshot folder, following uploads until processed),
// the transcoding-failure notice and the course mate chooser, with pictures of the
// last two in widget-grabs/.

#include "../../Common/SkinTestSupport.h"
#include "MainWindow/FileSystem/FileItem.h"
#include "MainWindow/FileSystem/FileSystemTableModel.h"
#include "MainWindow/FileSystem/FileSystemTableView.h"
#include "MainWindow/FileSystem/FileSystemTransStateMsgBox.h"
#include "MainWindow/FileSystem/FileSystemWidget.h"
#include "MainWindow/FileSystem/Upload/ClassRoomUploadWidget.h"
#include "MainWindow/FileSystem/Upload/FileSystemUploadTableModel.h"
#include "MainWindow/FileSystem/Upload/UploadFileInfoItem.h"
#include "MainWindow/Schedule/CourseMateWidget.h"

#include "ClassroomWindow/Canvas/PPT/CommonLoadingView.h"
#include "Common/FileSystemUploader.h"
#include "Common/ToastWidget.h"
#include "CustomQApplication.h"

#include "../../Common/PlainTextSupport.h"
#include "LocalService.h"
#include "RoomFixture.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>

#include <atomic>
#include <memory>

using namespace LS;
using LS::Test::RecordedRequest;
using LS::Test::RoomFixture;
using LS::Test::ScriptedReply;

namespace {

// Upper bound for the polling waits. The QTRY macros return as soon as their condition holds, so a
// generous value costs time only when a test fails.
constexpr int kWaitMs = 20000;
// Route names are appended directly, so the trailing slash has to stay: kDrive + "cd_pc" gives the
// full path that requestCount compares.
const QString kDrive = QStringLiteral("/api/v1/netdisk/");
// The demo drive has the screenshot folder already; the other one is made by a test.
const QString kShotFolder = QString::fromUtf8("/截图/");
const QString kNewFolder = QString::fromUtf8("/课堂截图/");

// Looks at direct children only: a toast shown on the upload window, itself a child of the canvas,
// is not reported for the canvas. A toast without the named label is skipped.
QStringList toastTexts(const QWidget *widget)
{
    QStringList texts;
    const auto toasts = widget->findChildren<ToastWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (const ToastWidget *toast : toasts) {
        if (const auto *label = toast->findChild<QLabel *>(QStringLiteral("ToastWidgetLabel")))
            texts << label->text();
    }
    return texts;
}

// Deletes at once instead of with deleteLater, so a toastTexts call right afterwards cannot pick
// up old toasts. The chooser needs this because one instance serves all its tests.
void clearToasts(QWidget *widget)
{
    qDeleteAll(widget->findChildren<ToastWidget *>(QString(), Qt::FindDirectChildrenOnly));
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A refusal is an ordinary JSON answer whose code is not 0. An unreachable service is a different
// case, scripted with dropConnection.
QByteArray refusal(int code)
{
    return compact({{"code", code}, {"msg", "refused"}});
}

// One row of a scripted listing. With both defaults of 2 the file is fully uploaded and converted;
// the chooser rows use upload status 1 for an unfinished upload, and transcoding status 1 for
// converting and 3 for failed. The rows fill the fields by position, so their order matters:
// {name, false, 2, 1} is a converted file whose upload is unfinished.
struct Entry
{
    QString name;
    bool folder = false;
    int transStatus = 2;
    int uploadStatus = 2;
};

// Builds the answer to cd_pc. Names are appended straight to `dir`, which therefore has to end
// with a slash. Folders and files go into separate arrays, so their order relative to each other
// survives only in create_time.
QByteArray listing(const QString &dir, const QList<Entry> &entries)
{
    QJsonArray dirs;
    QJsonArray files;
    qint64 time = 1700000000;
    for (const Entry &e : entries) {
        // Each entry is a minute older than the one before: the first gets 1699999940, the second
        // 1699999880. Among files, list order and newest-first order thus agree, and showFolder
        // can expect the first entry in row 0.
        time -= 60;
        if (e.folder) {
            dirs.append(QJsonObject{
                {"dir", QString(dir + e.name + "/")}, {"create_time", time}, {"public", false}});
            continue;
        }
        files.append(QJsonObject{{"filepath", QString(dir + e.name)},
                                 {"fileurl", "http://127.0.0.1:1/f"},
                                 {"create_time", time},
                                 {"file_size", 1572864},
                                 {"trans_status", e.transStatus},
                                 {"upload_status", e.uploadStatus},
                                 {"trans_result_code", 0},
                                 {"public", false}});
    }
    return compact({{"code", 0},
                    {"msg", "ok"},
                    {"cd_dir", dir},
                    {"public", false},
                    {"dirs", dirs},
                    {"files", files}});
}

using LS::Test::drawnWithRealGlyphs;

// Every label inside the frame shows its whole text with real glyphs.
void checkLabels(const QWidget *frame)
{
    const auto labels = frame->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        // isVisible() is true only when the ancestors are shown too, so the frame must be on
        // screen before this check; otherwise all labels are skipped and nothing is tested.
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        // The label may sit several layouts deep, so its corner is mapped into the frame's
        // coordinates before the two rectangles are compared.
        const QRect area(label->mapTo(frame, QPoint(0, 0)), label->size());
        // A failed QVERIFY2 returns from this helper only. The calling test is marked as failed
        // but runs on; the same holds for save and showFolder.
        QVERIFY2(frame->rect().contains(area), qPrintable(label->text()));
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        QVERIFY2(drawnWithRealGlyphs(label, label->text()), qPrintable(label->text()));
    }
}

void save(QWidget *widget, const QString &name)
{
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(widget->grab().toImage().save(QStringLiteral(LS_GRAB_DIR "/") + name));
}

// Counts the closes a widget receives.
class CloseCounter : public QObject
{
public:
    // The counter is a child of the widget it watches and goes with it, so tests create it with
    // new and never delete it.
    explicit CloseCounter(QWidget *widget) : QObject(widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Adds 1 for a close event and 0 for others. Hiding a widget sends no close event, which
        // lets a test tell a window that was merely hidden from one that was closed.
        count += event->type() == QEvent::Close;
        // Returning false passes the event on, so the widget still closes as it would without the
        // counter.
        return false;
    }
};

} // namespace

// Makes Entry usable in addColumn and QFETCH. The macro specialises a Qt template, so it must
// stand at global scope, after the type is complete and outside the anonymous namespace.
Q_DECLARE_METATYPE(Entry)

class tst_CloudDriveWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Qt Test runs the slots in the order declared here, and the order matters: the first tests
    // need the demo drive's own answers for create_dir and cd_pc, which later tests replace. A new
    // test that relies on those answers belongs before screenshotsWithoutFolder.
    void screenshotsShareOneFolderRequest();
    void screenshotsUseAnExistingFolder();
    void droppedFileFollowedUntilProcessed_data();
    void droppedFileFollowedUntilProcessed();
    void anotherWindowsUploadClosesThisOne();
    void vanishedScreenshotNotFollowed();
    // These replace the demo's folder answers for the rest of the run.
    void screenshotsWithoutFolder_data();
    void screenshotsWithoutFolder();

    void notice_data();
    void notice();

    void chooser_data();
    void chooser();
    void chooserReportsTheCourseThatOpenedIt();
    void chooserNameTipIsPlainText();

private:
    QString makeFile(const QString &name);
    int requestCount(const QString &path) const;
    // Requests to `path` made before the first request to `before` (-1: none to `before` yet).
    int requestCountBefore(const QString &path, const QString &before) const;
    int uploadRequests() const;
    // get_file answers upload_status 1 until question `processedAt` (0: never).
    void answerQuestions(int processedAt);
    void showFolder(const QList<Entry> &entries);

    FileSystemUploadTableModel *uploads() const
    {
        return FileSystemUploadTableModel::getModelInstance();
    }

    RoomFixture m_room;
    QTemporaryDir m_dir;
    QWidget *m_canvas = nullptr;
    // The canvas owns the window, so the pointer clears itself when cleanup deletes the canvas.
    QPointer<ClassRoomUploadWidget> m_window;
    // Counts the get_file questions. It is shared because the handler stays registered with the
    // service after the test that installed it, and atomic so that the count stays right whichever
    // thread runs the handler.
    std::shared_ptr<std::atomic<int>> m_questions = std::make_shared<std::atomic<int>>(0);
};

void tst_CloudDriveWindows::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_room.start(RoomFixture::Push | RoomFixture::FileStore));
    QVERIFY(FileSystemUploader::getInstance());
    QFile css(QStringLiteral(":/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    // The skin is applied to the whole application before any window is created, so the sizes,
    // label widths and pictures checked later are those of skinned widgets.
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
    CourseMateWidget::CreateInstance(nullptr);
}

void tst_CloudDriveWindows::cleanupTestCase()
{
    // The chooser holds a drive page that asks the service for listings, so it goes before the
    // service stops.
    CourseMateWidget::DestroyInstance();
    m_room.stop();
}

void tst_CloudDriveWindows::init()
{
    // A plain widget stands for the classroom's canvas.
    m_canvas = new QWidget;
    m_canvas->resize(800, 600);
    m_canvas->show();
    m_window = new ClassRoomUploadWidget(m_canvas);
    // Cleared after the window is built, so the request counts in a test cover only what the test
    // itself sets off. This runs before each data row as well.
    m_room.service()->clearRequests();
}

void tst_CloudDriveWindows::cleanup()
{
    // Rows still on their way cannot be removed.
    QTRY_VERIFY_WITH_TIMEOUT(uploads()->checkIfAllFinished(), kWaitMs);
    // Takes the upload window along. The queue's model is a singleton that outlives both, so its
    // rows are removed separately, when no window is left to react to them.
    delete m_canvas;
    m_canvas = nullptr;
    // Removes from the front until the queue is empty. The guard ends the loop after 100 rounds,
    // should a row refuse to go.
    for (int guard = 0; uploads()->rowCount() > 0 && guard < 100; ++guard)
        uploads()->remove(0);
}

// The name is part of the content, so files with different names also differ in their bytes;
// "shot1.png" gives 9 + 9 + 4096 = 4114 bytes. An existing file of that name is overwritten.
// Returns an empty string when the file cannot be opened.
QString tst_CloudDriveWindows::makeFile(const QString &name)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(QByteArray("%PDF-1.4 ") + name.toUtf8() + QByteArray(4096, 'x'));
    return path;
}

int tst_CloudDriveWindows::requestCount(const QString &path) const
{
    int count = 0;
    for (const RecordedRequest &request : m_room.service()->requests())
        count += request.path == path;
    return count;
}

int tst_CloudDriveWindows::requestCountBefore(const QString &path, const QString &before) const
{
    QStringList order;
    for (const RecordedRequest &request : m_room.service()->requests())
        order << request.path;
    const int end = order.indexOf(before);
    // For create_dir, cd_pc, upload_file, asking for cd_pc before upload_file finds the end at 2
    // and counts 1. The -1 for "not yet" differs from an expected 0, so a polling comparison keeps
    // waiting until the upload request has really come.
    return end < 0 ? -1 : int(order.mid(0, end).count(path));
}

// Adds the drive's pre-check and the file store's own requests. A sum of 0 means that no upload
// got as far as its first question.
int tst_CloudDriveWindows::uploadRequests() const
{
    return requestCount(kDrive + QStringLiteral("upload_file")) +
           requestCount(QStringLiteral("/ask_auth")) + requestCount(QStringLiteral("/try_upload")) +
           requestCount(QStringLiteral("/upload"));
}

void tst_CloudDriveWindows::answerQuestions(int processedAt)
{
    // The counter is shared by all data rows, so each starts again from 0.
    m_questions->store(0);
    // The handler captures this copy of the shared pointer and not the test object, so it depends
    // on no member.
    auto questions = m_questions;
    m_room.service()->addHandler(QStringLiteral("POST"), kDrive + QStringLiteral("get_file"),
                                 [questions, processedAt](const RecordedRequest &request) {
                                     // Counts from 1. With processedAt 3, the first two questions
                                     // are answered with upload_status 1 and the third with 2;
                                     // with 0, `done` stays false however often the window asks.
                                     const int asked = ++*questions;
                                     const QJsonObject body =
                                         QJsonDocument::fromJson(request.body).object();
                                     const bool done = processedAt > 0 && asked >= processedAt;
                                     return ScriptedReply::json(compact(
                                         {{"code", 0},
                                          {"msg", "ok"},
                                          {"file", QJsonObject{{"filepath", body.value("filepath")},
                                                               {"fileurl", "http://127.0.0.1:1/f"},
                                                               {"trans_status", 2},
                                                               {"upload_status", done ? 2 : 1}}}}));
                                 });
}

// --- The classroom's upload window ---

void tst_CloudDriveWindows::screenshotsShareOneFolderRequest()
{
    const QString first = makeFile(QStringLiteral("shot1.png"));
    const QString second = makeFile(QStringLiteral("shot2.png"));
    m_window->addFilesForScreenShot(kNewFolder, {first});
    // No event loop runs between the two calls, so the answer about the folder cannot arrive in
    // between. Both files are therefore pending, and one create_dir has to serve them both.
    m_window->addFilesForScreenShot(kNewFolder, {second});
    QCOMPARE(m_window->pendingCount(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(uploads()->rowCount(), 2, kWaitMs);
    QCOMPARE(requestCount(kDrive + QStringLiteral("create_dir")), 1);
    // The folder was made, so nothing listed it to find it before the files went to the queue
    // (a finished upload may list the folder afterwards).
    QTRY_COMPARE_WITH_TIMEOUT(requestCountBefore(kDrive + QStringLiteral("cd_pc"),
                                                 kDrive + QStringLiteral("upload_file")),
                              0, kWaitMs);
    QCOMPARE(m_window->pendingCount(), 0);
    QStringList cloudPaths;
    for (int row = 0; row < uploads()->rowCount(); ++row)
        cloudPaths << uploads()->item(row)->getCloudPath();
    // The order of the rows in the queue is not what is tested, so the paths are sorted before
    // they are compared.
    cloudPaths.sort();
    QCOMPARE(cloudPaths, QStringList({kNewFolder + "shot1.png", kNewFolder + "shot2.png"}));
    // A file moves from uploading to checking when its upload ends. How far each has come by now
    // depends on timing, so only the sum is fixed.
    QCOMPARE(m_window->uploadingPaths().size() + m_window->checkingPaths().size(), 2);
}

void tst_CloudDriveWindows::screenshotsUseAnExistingFolder()
{
    // Creating a folder that exists is refused; listing it finds it.
    const QString shot = makeFile(QStringLiteral("shot3.png"));
    m_window->addFilesForScreenShot(kShotFolder, {shot});
    QTRY_COMPARE_WITH_TIMEOUT(uploads()->rowCount(), 1, kWaitMs);
    QCOMPARE(uploads()->item(0)->getCloudPath(), kShotFolder + "shot3.png");
    QCOMPARE(requestCount(kDrive + QStringLiteral("create_dir")), 1);
    QTRY_COMPARE_WITH_TIMEOUT(requestCountBefore(kDrive + QStringLiteral("cd_pc"),
                                                 kDrive + QStringLiteral("upload_file")),
                              1, kWaitMs);
    // The refused create_dir is an expected step on this path, so the user must not be told about
    // it.
    QVERIFY(toastTexts(m_canvas).isEmpty());
}

void tst_CloudDriveWindows::screenshotsWithoutFolder_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("toast");
    QTest::newRow("refused, no folder")
        << true << QString::fromUtf8("请输入正确的目录名，目录名不能有特殊字符");
    QTest::newRow("unreachable") << false << QString::fromUtf8("网络错误，请检查网络");
}

void tst_CloudDriveWindows::screenshotsWithoutFolder()
{
    QFETCH(bool, reachable);
    QFETCH(QString, toast);
    ScriptedReply create = ScriptedReply::json(refusal(23));
    // In the unreachable row the connection is dropped, so the refusal body matters only in the
    // other row.
    create.dropConnection = !reachable;
    m_room.service()->addRoute(QStringLiteral("POST"), kDrive + QStringLiteral("create_dir"),
                               create);
    // Listing is refused too. Otherwise the window would find the existing folder, as in
    // screenshotsUseAnExistingFolder, and upload after all.
    m_room.service()->addRoute(QStringLiteral("POST"), kDrive + QStringLiteral("cd_pc"),
                               ScriptedReply::json(refusal(30)));
    const QString shot = makeFile(QStringLiteral("shot4.png"));
    m_window->addFilesForScreenShot(kShotFolder, {shot});
    // Two files wait for the same folder, yet exactly one toast is expected: the failure is
    // reported once for the folder, not once per file.
    m_window->addFilesForScreenShot(kShotFolder, {shot});
    QTRY_COMPARE_WITH_TIMEOUT(toastTexts(m_canvas), QStringList{toast}, kWaitMs);
    QCOMPARE(m_window->pendingCount(), 0);
    // That nothing happens cannot be polled for. The pause gives a wrongly started upload time to
    // show before the zero counts are checked.
    QTest::qWait(300);
    QCOMPARE(uploads()->rowCount(), 0);
    QCOMPARE(uploadRequests(), 0);
    QVERIFY(m_window->uploadingPaths().isEmpty());
}

void tst_CloudDriveWindows::droppedFileFollowedUntilProcessed_data()
{
    QTest::addColumn<int>("processedAt");
    QTest::newRow("third question") << 3;
    QTest::newRow("never") << 0;
}

void tst_CloudDriveWindows::droppedFileFollowedUntilProcessed()
{
    QFETCH(int, processedAt);
    // Installed before the file is added, so that even the first question gets the scripted
    // answer.
    answerQuestions(processedAt);
    const QString name = processedAt ? QStringLiteral("dropped.pdf") : QStringLiteral("slow.pdf");
    const QString cloudPath = QStringLiteral("/") + name;
    QSignalSpy done(m_window.data(), &ClassRoomUploadWidget::dragFileUploadDone);
    auto *closes = new CloseCounter(m_window);
    m_window->addFiles(QStringLiteral("/"), {makeFile(name)});
    m_window->show();
    // The path is listed as soon as addFiles returns, before the event loop has run.
    QCOMPARE(m_window->uploadingPaths(), QSet<QString>{cloudPath});

    // Finished uploads are asked about once a second.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->checkingPaths().keys(), QStringList{cloudPath}, kWaitMs);
    QVERIFY(m_window->timer()->isActive());
    QVERIFY(m_window->uploadingPaths().isEmpty());
    if (processedAt) {
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, kWaitMs);
        QCOMPARE(m_questions->load(), 3);
        QCOMPARE(done.first().first().value<FSFileResponse>().filepath, cloudPath);
        // Success hides the window without a close event. The close comes with the following tick,
        // which also stops the timer; 2500 ms leaves room for two ticks of a second each.
        QVERIFY(!m_window->isVisible());
        QCOMPARE(closes->count, 0);
        QVERIFY(m_window->checkingPaths().isEmpty());
        // The next tick finds nothing left to follow.
        QTRY_COMPARE_WITH_TIMEOUT(closes->count, 1, 2500);
        QVERIFY(!m_window->timer()->isActive());
        QCOMPARE(done.size(), 1);
        return;
    }
    // Five questions, then the sixth tick drops it without a word.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->checkingPaths().isEmpty(), kWaitMs);
    // Giving up also closes the window, but dragFileUploadDone is not emitted, so a listener never
    // hears of a file that was not processed.
    QCOMPARE(m_questions->load(), 5);
    QCOMPARE(closes->count, 1);
    QVERIFY(!m_window->timer()->isActive());
    QCOMPARE(done.size(), 0);
    QVERIFY(toastTexts(m_window).contains(QString::fromUtf8("正在处理，请稍后")));
}

void tst_CloudDriveWindows::anotherWindowsUploadClosesThisOne()
{
    auto *closes = new CloseCounter(m_window);
    m_window->show();
    UploadFileInfoItem other(makeFile(QStringLiteral("other.pdf")), QStringLiteral("/other.pdf"),
                             10);
    // Stands for an upload started elsewhere: the item lives on the stack and was never in this
    // window's lists. The signal starts the timer all the same, and the first tick finds nothing
    // to follow and closes the window.
    emit uploads()->oneTaskFinished(&other);
    QVERIFY(m_window->timer()->isActive());
    QVERIFY(m_window->checkingPaths().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(closes->count, 1, 2500);
    QVERIFY(!m_window->isVisible());
    QVERIFY(!m_window->timer()->isActive());
    QCOMPARE(requestCount(kDrive + QStringLiteral("get_file")), 0);
}

// A screenshot gone before its folder exists never gets a row, so nothing waits for it.
void tst_CloudDriveWindows::vanishedScreenshotNotFollowed()
{
    auto *closes = new CloseCounter(m_window);
    const QString shot = makeFile(QStringLiteral("shot5.png"));
    m_window->addFilesForScreenShot(kShotFolder, {shot});
    // Removed before the event loop runs again, so the file is certainly gone when the answer
    // about the folder is handled.
    QVERIFY(QFile::remove(shot));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->pendingCount(), 0, kWaitMs);
    QCOMPARE(uploads()->rowCount(), 0);
    QVERIFY(m_window->uploadingPaths().isEmpty());

    m_window->show();
    UploadFileInfoItem other(makeFile(QStringLiteral("other2.pdf")), QStringLiteral("/other2.pdf"),
                             10);
    // Another upload's end closes the window at the next tick, which shows that nothing of the
    // vanished screenshot is still being followed.
    emit uploads()->oneTaskFinished(&other);
    QTRY_COMPARE_WITH_TIMEOUT(closes->count, 1, 2500);
    QVERIFY(!m_window->timer()->isActive());
}

// --- The transcoding notice ---

void tst_CloudDriveWindows::notice_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("detail");
    // In these rows the page is what the code has above 1000: 1003 names page 3 and 1005 page 5,
    // while 1000 itself speaks of the whole deck. Code 7 on a PDF gives the general text, and a
    // message from the service replaces all of these.
    QTest::newRow("page by code") << QString::fromUtf8("第一课.pptx") << 1003 << QString()
                                  << QString::fromUtf8("在转码PPT文件第3页内容时导致转码失败!");
    QTest::newRow("deck by code") << QString::fromUtf8("第一课.pptx") << 1000 << QString()
                                  << QString::fromUtf8("PPT文件转码失败！");
    QTest::newRow("other by code")
        << QString::fromUtf8("讲义.pdf") << 7 << QString() << QString::fromUtf8("文件转码失败！");
    QTest::newRow("message wins") << QString::fromUtf8("第一课.pptx") << 1003
                                  << QString::fromUtf8("服务繁忙") << QString::fromUtf8("服务繁忙");
    // 7 characters repeated 8 times plus ".pptx" make 61, well over the 20 from which the test
    // expects a shortened name.
    QTest::newRow("long name") << QString(QString::fromUtf8("很长的课件名称").repeated(8) +
                                          QStringLiteral(".pptx"))
                               << 1005 << QString()
                               << QString::fromUtf8("在转码PPT文件第5页内容时导致转码失败!");
    // A file name and the service's words are their characters, never markup.
    QTest::newRow("markup") << QString::fromUtf8("<b>课</b>.pptx") << 1003
                            << QString::fromUtf8("<img src=\"local.png\">服务繁忙")
                            << QString::fromUtf8("<img src=\"local.png\">服务繁忙");
}

void tst_CloudDriveWindows::notice()
{
    QFETCH(QString, fileName);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, detail);
    QPointer<FileSystemTransStateMsgBox> box =
        new FileSystemTransStateMsgBox(fileName, code, message, m_canvas);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QCOMPARE(box->size(), QSize(420, 420));
    auto *detailLabel = box->findChild<QLabel *>(QStringLiteral("FileSystemTransStateMsgBox_14px"));
    VERIFY_LITERAL(detailLabel, detail);
    auto *headlineLabel =
        box->findChild<QLabel *>(QStringLiteral("FileSystemTransStateMsgBox_16px"));
    const QString headline = headlineLabel->text();
    QVERIFY(headline.startsWith(QLatin1Char('"')));
    QVERIFY(headline.endsWith(QString::fromUtf8("\" 转码失败")));
    // Cuts out what stands between the outer quotes. Searching for the last quote keeps a name
    // whole that contains quotes itself; for "abc" the last quote is at 4, so 3 characters are
    // taken from position 1.
    const QString shown = headline.mid(1, headline.lastIndexOf(QLatin1Char('"')) - 1);
    if (fileName.size() > 20) {
        QVERIFY(shown.contains(QChar(0x2026)));
        // The name is shortened in the middle, so its beginning and its extension both stay
        // readable.
        QVERIFY(shown.startsWith(fileName.left(2)) && shown.endsWith(QStringLiteral(".pptx")));
    } else {
        QCOMPARE(shown, fileName);
        VERIFY_LITERAL(headlineLabel, fileName);
    }
    QCOMPARE(box->findChildren<QLabel *>(QStringLiteral("FileSystemTransStateMsgBox_12px")).size(),
             7);
    QCOMPARE(box->findChild<QLabel *>(QStringLiteral("FileSystemTransStateMsgBox_icon"))->size(),
             QSize(40, 40));
    checkLabels(box);
    if (QByteArray(QTest::currentDataTag()) == "long name")
        save(box, QStringLiteral("transcoding-notice.png"));
    box->close();
    // The box deletes itself after closing, and the guarded pointer turns null once the event loop
    // has done so.
    QTRY_VERIFY(!box);
}

// --- The course mate chooser ---

void tst_CloudDriveWindows::showFolder(const QList<Entry> &entries)
{
    // Replaces the answer to cd_pc until the next call, whichever folder is asked for. `entries`
    // must not be empty, because the wait below looks at the first one.
    m_room.service()->addRoute(QStringLiteral("POST"), kDrive + QStringLiteral("cd_pc"),
                               ScriptedReply::json(listing(QString::fromUtf8("/课件/"), entries)));
    FileSystemTableView *table = CourseMateWidget::GetInstance()->drivePage()->tableView();
    table->update(QString::fromUtf8("/课件/"), false);
    // The same folder listed again: wait for this listing's rows.
    QTRY_VERIFY_WITH_TIMEOUT(table->itemCount() == entries.size() && table->getFile(0) &&
                                 table->getFile(0)->getName() == entries.first().name,
                             kWaitMs);
}

void tst_CloudDriveWindows::chooser_data()
{
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QString>("toast"); // empty: accepted
    QTest::newRow("folder") << Entry{QString::fromUtf8("第二单元"), true} << QString();
    QTest::newRow("unfinished upload")
        << Entry{QString::fromUtf8("讲义.pdf"), false, 2, 1} << QString::fromUtf8("处理中，请稍候");
    QTest::newRow("picture") << Entry{QString::fromUtf8("欢迎.png")}
                             << QString::fromUtf8("图片无法作为主讲课件");
    QTest::newRow("html") << Entry{QString::fromUtf8("网页.html")}
                          << QString::fromUtf8("暂不支持的课件类型");
    QTest::newRow("video failed") << Entry{QString::fromUtf8("视频.mp4"), false, 3}
                                  << QString::fromUtf8("正在转码，请稍后打开");
    QTest::newRow("document failed") << Entry{QString::fromUtf8("分数练习.pptx"), false, 3}
                                     << QString::fromUtf8("转码失败，无法添加");
    // A document still converting may be chosen, while a failed one may not. An unfinished upload
    // is refused even though its transcoding status is 2.
    QTest::newRow("document converting")
        << Entry{QString::fromUtf8("第一课.docx"), false, 1} << QString();
}

void tst_CloudDriveWindows::chooser()
{
    QFETCH(Entry, entry);
    QFETCH(QString, toast);
    CourseMateWidget *chooser = CourseMateWidget::GetInstance();
    chooser->setOwnerCourseId(QStringLiteral("3001101"));
    chooser->show();
    showFolder({entry});
    FileSystemTableView *table = chooser->drivePage()->tableView();
    QCOMPARE(table->itemCount(), 1);
    QSignalSpy selected(chooser, &CourseMateWidget::signal_fileSelected);
    // Toasts and requests left by the previous row and by the listing above are dropped, so what
    // is found afterwards comes from the click alone.
    clearToasts(chooser);
    m_room.service()->clearRequests();

    // The click is emitted directly and handled before emit returns, so the toast or the selection
    // can be checked at once. Only the folder's listing has to be waited for.
    emit table->rowClicked(table->model()->index(0, FileSystemTableModel::ColumnName));
    if (entry.folder) {
        // The table lists the folder; nothing is chosen and the dialog stays.
        QTRY_VERIFY_WITH_TIMEOUT(requestCount(kDrive + QStringLiteral("cd_pc")) == 1, kWaitMs);
        const QJsonObject body =
            QJsonDocument::fromJson(m_room.service()->requests().last().body).object();
        QCOMPARE(body.value("cd_dir").toString(), QString::fromUtf8("/课件/第二单元/"));
    } else if (!toast.isEmpty()) {
        QCOMPARE(toastTexts(chooser), QStringList{toast});
    }
    if (entry.folder || !toast.isEmpty()) {
        QVERIFY(chooser->isVisible());
        QCOMPARE(selected.size(), 0);
        // After a refusal the chooser keeps its course, so the user can pick another file for it.
        // Only an accepted file clears it.
        QCOMPARE(chooser->ownerId(), QStringLiteral("3001101"));
        chooser->close();
        return;
    }
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().at(0).toString(), QStringLiteral("3001101"));
    QCOMPARE(selected.first().at(1).toString(), QString::fromUtf8("/课件/") + entry.name);
    QVERIFY(!chooser->isVisible());
    QVERIFY(chooser->ownerId().isEmpty());
}

void tst_CloudDriveWindows::chooserReportsTheCourseThatOpenedIt()
{
    CourseMateWidget *chooser = CourseMateWidget::GetInstance();
    FileSystemTableView *table = chooser->drivePage()->tableView();
    QSignalSpy selected(chooser, &CourseMateWidget::signal_fileSelected);
    // The same chooser is opened for two courses in turn. Each choice must carry the course set
    // last, not the one from the first opening.
    for (const QString &course : {QStringLiteral("3001101"), QStringLiteral("3001102")}) {
        chooser->setOwnerCourseId(course);
        chooser->Refresh();
        chooser->show();
        showFolder({{QString::fromUtf8("第一课.pdf")}, {QString::fromUtf8("分数练习.pptx")}});
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        QCOMPARE(chooser->size(), QSize(730, 550));
        QCOMPARE(table->columnWidth(FileSystemTableModel::ColumnName), 300);
        QCOMPARE(table->horizontalHeader()->sectionResizeMode(FileSystemTableModel::ColumnSize),
                 QHeaderView::Stretch);
        if (course.endsWith(QLatin1Char('2'))) {
            // The picture is taken in the second pass only, once the loading view is gone and
            // cannot cover the list.
            QTRY_VERIFY_WITH_TIMEOUT(!table->loadingView() || !table->loadingView()->isVisible(),
                                     kWaitMs);
            checkLabels(chooser);
            save(chooser, QStringLiteral("course-mate-chooser.png"));
        }
        emit table->rowClicked(table->model()->index(0, FileSystemTableModel::ColumnName));
        QCOMPARE(selected.last().at(0).toString(), course);
    }
    // One signal for each click: opening the chooser again must not make a choice be reported
    // twice.
    QCOMPARE(selected.size(), 2);
}

// A name from the service that looks like markup is hovered in the picker: its tip shows the
// name as it is instead of loading what the markup names.
void tst_CloudDriveWindows::chooserNameTipIsPlainText()
{
    const Test::PictureProbe picture;
    QVERIFY(picture.isValid());
    const QString name =
        picture.markup() + QString::fromUtf8("<b>第三单元 分数的意义与性质 课堂练习与讲评.pdf");
    CourseMateWidget *chooser = CourseMateWidget::GetInstance();
    chooser->setOwnerCourseId(QStringLiteral("3001101"));
    chooser->show();
    QVERIFY(QTest::qWaitForWindowExposed(chooser));
    showFolder({{name}});
    FileSystemTableView *table = chooser->drivePage()->tableView();
    const QModelIndex index = table->model()->index(0, FileSystemTableModel::ColumnName);
    // The tip is expected for a name that does not fit its column, so the test first makes sure
    // that this one is shortened.
    QVERIFY(index.data(FileSystemTableModel::ElidedRole).toBool());
    emit table->entered(index);
    QTRY_VERIFY_WITH_TIMEOUT(Test::shownToolTip(), kWaitMs);
    VERIFY_LITERAL(Test::shownToolTip(), name);
    // Checked after the tip is on screen, when markup taken as such would have had its chance to
    // open the picture.
    QVERIFY(!picture.opened());
    save(Test::shownToolTip(), QStringLiteral("course-mate-chooser-name-tip.png"));
    QToolTip::hideText();
    chooser->close();
}

int main(int argc, char **argv)
{
    // The client's own application class is used, which is why main is written out here;
    // QTEST_MAIN would create a plain QApplication. It comes before the test object and so
    // outlives the members of the test.
    CustomQApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    tst_CloudDriveWindows test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_clouddrivewindows.moc"
