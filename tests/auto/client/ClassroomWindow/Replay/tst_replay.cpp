// Replays of past classes: the store of playback positions and the recording's file in
// the replay folder, the download panels, and the replay window driven by a recording
// that scripted participants made in a room. Ends with pictures of the panels, grabbed
// under Xvfb.

#include "../Board/GraphEventBytes.h"
#include "ChatTestSupport.h"
#include "RoomFixture.h"

#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Board/PlainBoardView.h"
#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"
#include "ClassroomWindow/Canvas/BoardCWView.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "ClassroomWindow/Canvas/MM/MMMaskLayer.h"
#include "ClassroomWindow/ChatCountView.h"
#include "ClassroomWindow/ChatIcon.h"
#include "ClassroomWindow/ChatInputView.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/PublicChatView.h"
#include "ClassroomWindow/Replay/ReplayDownloadFailPanel.h"
#include "ClassroomWindow/Replay/ReplayDownloadPanel.h"
#include "ClassroomWindow/Replay/ReplayRecord.h"
#include "Common/CustomMsgBox.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Common/ToastWidget.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "CustomQApplication.h"
#include "Http/Download/DownloadHelper.h"
#include "LocalService.h"
#include "UserConfig.h"

#include "Base/FileUtility.h"

#include "Base/Locale.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

using namespace LS;
using LS::Test::RoomFixture;
using Zontra::Test::Participant;

namespace {

constexpr qint32 kRecordedBoard = 20;

QString ids(const char *key)
{
    return Locale::GetInstance()->GetStringFromID(QLatin1String(key));
}

QString replayDir()
{
    return UserConfig::Get()->GetReplayFileSaveDir();
}

// The rows of the store's file as another connection reads them.
QHash<QString, int> rowsOnDisk()
{
    QHash<QString, int> rows;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(replayDir() + QStringLiteral("/replay_record"));
        if (db.open()) {
            QSqlQuery query(QStringLiteral("select course_id, pos from replay_record"), db);
            while (query.next())
                rows.insert(query.value(0).toString(), query.value(1).toInt());
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

// The warnings given while one lives.
class Warnings
{
public:
    Warnings()
    {
        all().clear();
        m_previous = qInstallMessageHandler(&Warnings::handle);
    }
    ~Warnings() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return all(); }

private:
    static QStringList &all()
    {
        static QStringList lines;
        return lines;
    }
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg)
            all() << message;
    }
    QtMessageHandler m_previous = nullptr;
};

void clearStore()
{
    QFile::remove(replayDir() + QStringLiteral("/replay_record"));
}

void putRow(const QString &courseId, int pos)
{
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("put"));
        db.setDatabaseName(replayDir() + QStringLiteral("/replay_record"));
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("create table if not exists replay_record(course_id "
                                          "varchar PRIMARY KEY, pos integer)")));
        QVERIFY(query.prepare(QStringLiteral("insert or replace into replay_record values(?, ?)")));
        query.addBindValue(courseId);
        query.addBindValue(pos);
        QVERIFY(query.exec());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("put"));
}

std::string chatJson(uint32_t uid, const QString &text)
{
    ChatEvent event;
    event.uid = qint32(uid);
    event.SetMsg(text);
    return ConvertSyncCmdToJson(&event).toStdString();
}

QStringList toastTexts(QWidget *parent)
{
    QStringList texts;
    for (ToastWidget *toast : parent->findChildren<ToastWidget *>()) {
        if (auto *label = toast->findChild<QLabel *>(QStringLiteral("ToastWidgetLabel")))
            texts << label->text();
    }
    return texts;
}

CustomMsgBox *openBox(QWidget *window)
{
    for (CustomMsgBox *box : window->findChildren<CustomMsgBox *>()) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

MMMaskLayer *maskOf(ClassroomWindow *window)
{
    return window ? window->findChild<MMMaskLayer *>() : nullptr;
}

template<typename Panel> Panel *visiblePanel(ClassroomWindow *window)
{
    Panel *panel = window ? window->findChild<Panel *>() : nullptr;
    return panel && panel->isVisible() ? panel : nullptr;
}

void sendSpace(QWidget *window, bool autoRepeat)
{
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                      autoRepeat);
    QApplication::sendEvent(window, &release);
}

} // namespace

class tst_Replay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void recordStore();
    void recordStoreKeepsOddIdsToTheirRows();
    void recordStoreUnopened();
    void recordingPath_data();
    void recordingPath();

    void cacheCheck_data();
    void cacheCheck();
    void downloadProgress();
    void downloadProgressOfLargeRecordings_data();
    void downloadProgressOfLargeRecordings();
    void downloadFailureAndReload();
    void damagedDownloadFails();
    void nullPlayer();
    void playToTheEnd();
    void recordedCameraRequestLeavesTheCamera();
    void demoRecording();
    void demoReplayShowsEachMoment();
    void seekShowsTheWholeRecord();
    void seekPlaysMoreThanTheLineHolds();
    void resumeAtSavedPosition();
    void failedSeek();
    void closeBeforePlayKeepsRow();
    void oddCourseIdsStayInTheirFolder();
    void spaceTogglesPause();

    void panels();
    void grabPanels();

private:
    // Scripts a short class in its own room (a student joins and says hello, the teacher
    // opens a whiteboard and puts the student on stage, then `more` runs in that room) and
    // saves it as the served recording `name`; a padded recording runs on, silent, to
    // `padToMs`.
    bool makeRecording(const QString &name,
                       int padToMs = 0,
                       const std::function<void(uint32_t room)> &more = {});
    QString contentPath(const QString &name) const;
    QString urlOf(const QString &name) const;
    CourseInfo course(const QString &id, const QString &name, bool withMd5 = true) const;
    ClassroomWindow *openReplay(const CourseInfo &course);
    bool closeReplay();
    int downloadsOf(const QString &name) const;
    bool playing(ClassroomWindow *window, int fromSecond = 0);

    RoomFixture m_room;
    QTemporaryDir m_content;
    uint32_t m_nextRoom = 59001;
};

bool tst_Replay::makeRecording(const QString &name,
                               int padToMs,
                               const std::function<void(uint32_t room)> &more)
{
    const uint32_t room = m_nextRoom++;
    const auto pause = [] { QThread::msleep(150); };
    {
        Participant teacher(room, Test::kDemoTeacher.uid, Zontra::ROLE_TEACHER, "王老师");
        Participant student(room, Test::kDemoStudent.uid, Zontra::ROLE_STUDENT, "小明");
        pause();
        student.sendChat(0, chatJson(Test::kDemoStudent.uid, QStringLiteral("老师好")));
        CWMetaSyncCmd board;
        board.cw_id = kRecordedBoard;
        board.cw_zorder = kRecordedBoard;
        board.cw_type = int(CW_BOARD);
        board.cw_name = QStringLiteral("白板二");
        board.uid = Test::kDemoTeacher.uid;
        teacher.kvSet(SyncKeySpace::CoursewareDescKey(kRecordedBoard),
                      ConvertSyncCmdToJson(&board).toStdString());
        pause();
        teacher.stateOp(Zontra::STATE_OP_SET_USER_BITS, Test::kDemoStudent.uid,
                        Zontra::USER_STAGE | Zontra::USER_CHAT);
        pause();
        if (more) {
            more(room);
            pause();
        }
    }
    const QString path = contentPath(name);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) ||
        !Zontra::Test::saveRecording(room, path.toStdString()))
        return false;
    if (padToMs > 0) {
        // A departure of nobody: it lengthens the recording and plays as nothing.
        QFile file(path);
        if (!file.open(QIODevice::Append))
            return false;
        file.write(QByteArray::number(padToMs) + " leave 99999\n");
    }
    return true;
}

QString tst_Replay::contentPath(const QString &name) const
{
    return m_content.path() + QStringLiteral("/replaytest/") + name;
}

QString tst_Replay::urlOf(const QString &name) const
{
    return m_room.baseUrl() + QStringLiteral("cdn/replaytest/") + name;
}

CourseInfo tst_Replay::course(const QString &id, const QString &name, bool withMd5) const
{
    CourseInfo info;
    info.course_id = id;
    info.room_id = 59000;
    info.course_name = QStringLiteral("分数的初步认识");
    info.isrecord = 1;
    info.recordurl = urlOf(name);
    if (withMd5)
        info.record_md5 = FileUtility::GetFileMd5(contentPath(name));
    return info;
}

ClassroomWindow *tst_Replay::openReplay(const CourseInfo &info)
{
    if (!ClassroomWindow::EnterRoom(info, QString(), true))
        return nullptr;
    return ClassroomWindow::GetCurrentClassroom();
}

bool tst_Replay::closeReplay()
{
    QPointer<ClassroomWindow> window = ClassroomWindow::GetCurrentClassroom();
    if (!window)
        return true;
    window->close();
    return QTest::qWaitFor([&] { return window.isNull(); }, 20000);
}

int tst_Replay::downloadsOf(const QString &name) const
{
    int count = 0;
    const QList<Test::RecordedRequest> requests = m_room.service()->requests();
    for (const Test::RecordedRequest &request : requests)
        count += request.path == QStringLiteral("/cdn/replaytest/") + name ? 1 : 0;
    return count;
}

// The mask is up, playing, and shows at least `fromSecond`.
bool tst_Replay::playing(ClassroomWindow *window, int fromSecond)
{
    return QTest::qWaitFor(
        [&] {
            MMMaskLayer *mask = maskOf(window);
            return mask && mask->isVisible() && mask->GetState() == MMMaskLayer::Playing &&
                   mask->IsControllable() && mask->GetCurrTime() >= fromSecond;
        },
        30000);
}

void tst_Replay::initTestCase()
{
    QVERIFY(m_room.start(RoomFixture::NoExtras, Test::kDemoTeacher));
    QVERIFY(m_content.isValid());
    m_room.service()->addContentRoot(m_content.path());
    QVERIFY(makeRecording(QStringLiteral("short.rec")));
    // The student stays on stage for three seconds before the class empties: time enough for
    // a slow machine to show the seat.
    QVERIFY(makeRecording(QStringLiteral("stage.rec"), 0, [](uint32_t) { QThread::msleep(3000); }));
    // The student stays on stage for a while, so that a busy machine still shows the seat
    // before the class empties.
    QVERIFY(
        makeRecording(QStringLiteral("long.rec"), 130000, [](uint32_t) { QThread::msleep(2000); }));
    QFile junk(contentPath(QStringLiteral("junk.rec")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a recording\n");
    junk.close();
    Zontra::Test::resetRooms();
    // The fixture's login has loaded the texts; the panels need the style sheet too.
    QFile css(QStringLiteral(":/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
}

void tst_Replay::cleanup()
{
    Zontra::Test::setReplaySpeed(1);
    QVERIFY(closeReplay());
}

void tst_Replay::cleanupTestCase()
{
    closeReplay();
    m_room.stop();
}

void tst_Replay::recordStore()
{
    clearStore();
    // The statements are whole: Qt finds no placeholder left without its argument.
    Warnings warnings;
    {
        ReplayRecord store;
        QVERIFY(store.Init());
        QVERIFY(QFileInfo::exists(replayDir() + QStringLiteral("/replay_record")));
        QVERIFY(!store.LoadRecords()); // only before Init
        QVERIFY(store.AddOrUpdateRecord({QStringLiteral("2001003"), 125}));
        QVERIFY(store.AddOrUpdateRecord({QStringLiteral("2001004"), 0}));
        QVERIFY(store.AddOrUpdateRecord({QStringLiteral("2001003"), 130}));
        QVERIFY(!store.AddRecord({QStringLiteral("2001003"), 1})); // the key is taken
        QHash<QString, ReplayRecord::Record> rows;
        QVERIFY(store.GetRecords(rows));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.value(QStringLiteral("2001003")).pos, 130);
        QCOMPARE(rowsOnDisk().value(QStringLiteral("2001003")), 130);
        QVERIFY(store.DeleteRecord(QStringLiteral("2001004")));
    }
    // A second store reads what the first left behind.
    ReplayRecord again;
    QVERIFY(again.Init());
    QHash<QString, ReplayRecord::Record> rows;
    QVERIFY(again.GetRecords(rows));
    QCOMPARE(rows.keys(), QList<QString>{QStringLiteral("2001003")});
    QCOMPARE(rows.value(QStringLiteral("2001003")).pos, 130);
    QCOMPARE(warnings.lines(), QStringList());
}

void tst_Replay::recordStoreKeepsOddIdsToTheirRows()
{
    clearStore();
    const QStringList odd = {QStringLiteral("a\" or \"1\"=\"1"),
                             QStringLiteral("x'); drop table "
                                            "replay_record; --"),
                             QStringLiteral("../2001003"), QStringLiteral("20/01")};
    ReplayRecord store;
    QVERIFY(store.Init());
    QVERIFY(store.AddOrUpdateRecord({QStringLiteral("2001003"), 42}));
    for (const QString &id : odd)
        QVERIFY(store.AddOrUpdateRecord({id, 7}));
    for (const QString &id : odd)
        QVERIFY(store.AddOrUpdateRecord({id, 8}));
    QHash<QString, int> rows = rowsOnDisk();
    QCOMPARE(rows.size(), odd.size() + 1);
    QCOMPARE(rows.value(QStringLiteral("2001003")), 42);
    for (const QString &id : odd)
        QCOMPARE(rows.value(id), 8);
    for (const QString &id : odd)
        QVERIFY(store.DeleteRecord(id));
    rows = rowsOnDisk();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.value(QStringLiteral("2001003")), 42);
}

void tst_Replay::recordStoreUnopened()
{
    // A store whose file cannot be opened answers false and remembers nothing.
    clearStore();
    QVERIFY(QDir().mkpath(replayDir() + QStringLiteral("/replay_record")));
    ReplayRecord store;
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral("^Cann't open replay record database")));
    QVERIFY(!store.Init());
    QVERIFY(!store.IsInitialized());
    QVERIFY(!store.AddOrUpdateRecord({QStringLiteral("2001003"), 1}));
    QVERIFY(!store.DeleteRecord(QStringLiteral("2001003")));
    QHash<QString, ReplayRecord::Record> rows;
    QVERIFY(!store.GetRecords(rows));
    QVERIFY(QDir(replayDir() + QStringLiteral("/replay_record")).removeRecursively());
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("replay_record")));
}

void tst_Replay::recordingPath_data()
{
    QTest::addColumn<QString>("courseId");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain") << "2001003"
                           << "2001003.rec";
    QTest::newRow("parent") << ".."
                            << "__.rec";
    QTest::newRow("up and over") << "../2001004"
                                 << ".._2001004.rec";
    QTest::newRow("absolute") << "/tmp/x"
                              << "_tmp_x.rec";
    QTest::newRow("backslash") << "..\\x"
                               << ".._x.rec";
    QTest::newRow("quotes") << "a\"b'c"
                            << "a\"b'c.rec";
}

void tst_Replay::recordingPath()
{
    QFETCH(QString, courseId);
    QFETCH(QString, fileName);
    const QString path = UserConfig::Get()->GetReplayFilePath(courseId);
    const QFileInfo info(path);
    QCOMPARE(info.fileName(), fileName);
    QCOMPARE(info.absolutePath(), QFileInfo(replayDir()).absoluteFilePath());
}

void tst_Replay::cacheCheck_data()
{
    QTest::addColumn<QByteArray>("cached"); // what lies in the cache before the entry
    QTest::addColumn<bool>("withMd5");
    QTest::addColumn<bool>("downloads");
    QTest::newRow("valid copy opens at once") << QByteArray("recording") << true << false;
    QTest::newRow("no md5: downloaded again") << QByteArray("recording") << false << true;
    QTest::newRow("wrong md5: downloaded again") << QByteArray("stale") << true << true;
    QTest::newRow("nothing cached") << QByteArray() << true << true;
}

void tst_Replay::cacheCheck()
{
    QFETCH(QByteArray, cached);
    QFETCH(bool, withMd5);
    QFETCH(bool, downloads);
    // The long recording: the short one can end before a busy machine sees it play.
    const QString name = QStringLiteral("long.rec");
    const CourseInfo info = course(QStringLiteral("7001"), name, withMd5);
    const QString cachePath = UserConfig::Get()->GetReplayFilePath(info.course_id);
    QFile::remove(cachePath);
    if (cached == "recording")
        QVERIFY(QFile::copy(contentPath(name), cachePath));
    else if (!cached.isEmpty()) {
        QFile stale(cachePath);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(cached);
    }
    const int before = downloadsOf(name);
    // What the library's loading progress showed, looked at as the ready notice arrives
    // (before the window handles it and takes the panels away): a loading panel at 100%
    // for a cached recording; after a download it went to the hidden download panel.
    // The probe's calls are tied to a scope of this function: a notice still queued when
    // the probe ends must not reach the locals it writes.
    bool ready = false;
    bool loadingShown = false;
    auto probe = std::make_unique<QObject>();
    connect(m_room.bridge(), &ZoneFrameWrapper::signal_on_rep_read_notify, probe.get(), [&] {
        ready = true;
        auto *panel = visiblePanel<ReplayDownloadPanel>(ClassroomWindow::GetCurrentClassroom());
        loadingShown =
            panel && panel->Tip() == QStringLiteral("正在加载中") && panel->Progress() == 100;
    });

    ClassroomWindow *window = openReplay(info);
    QVERIFY(window);
    QCOMPARE(window->GetClassMode(), ClassModeReplay);
    QVERIFY(playing(window));
    probe.reset();
    QVERIFY(ready);
    QCOMPARE(downloadsOf(name) > before, downloads);
    QCOMPARE(loadingShown, !downloads);
    QCOMPARE(FileUtility::GetFileMd5(cachePath), FileUtility::GetFileMd5(contentPath(name)));
    QVERIFY(!window->findChild<ReplayDownloadPanel *>());
    QVERIFY(!window->findChild<ReplayDownloadFailPanel *>());
    // The mask covers the window below the title bar.
    const int top = window->getTitleBarSize().height();
    QCOMPARE(maskOf(window)->geometry(), QRect(0, top, window->width(), window->height() - top));
    QVERIFY(closeReplay());
}

void tst_Replay::downloadProgress()
{
    // A download that never ends keeps the panel up while the progress arrives.
    m_room.service()->addRoute(QStringLiteral("GET"), QStringLiteral("/cdn/replaytest/stalled.rec"),
                               [] {
                                   Test::ScriptedReply reply = Test::ScriptedReply::text("x");
                                   reply.stallAfterHeaders = true;
                                   return reply;
                               }());
    CourseInfo info = course(QStringLiteral("7002"), QStringLiteral("short.rec"));
    info.recordurl = urlOf(QStringLiteral("stalled.rec"));
    QFile::remove(UserConfig::Get()->GetReplayFilePath(info.course_id));
    ClassroomWindow *window = openReplay(info);
    QVERIFY(window);
    auto *panel = visiblePanel<ReplayDownloadPanel>(window);
    QVERIFY(panel);
    QCOMPARE(panel->Tip(), QStringLiteral("正在下载回放文件"));
    const int top = window->getTitleBarSize().height();
    QCOMPARE(panel->geometry(), QRect(0, top, window->width(), window->height() - top));

    const QString path = UserConfig::Get()->GetReplayFilePath(info.course_id);
    window->OnDownloadReplayFileProgress(path, 3, 4);
    QCOMPARE(panel->Progress(), 75);
    window->OnDownloadReplayFileProgress(path, 9, 0); // no size known: the bar stays
    QCOMPARE(panel->Progress(), 75);
    // 64-bit arithmetic: a 3 GB recording does not overflow.
    window->OnDownloadReplayFileProgress(path, 3000000000LL, 4000000000LL);
    QCOMPARE(panel->Progress(), 75);
    window->OnDownloadReplayFileProgress(path, 1000000000LL, 4000000000LL);
    QCOMPARE(panel->Progress(), 25);
    // Closing before anything played writes no position.
    QVERIFY(closeReplay());
    QVERIFY(!rowsOnDisk().contains(info.course_id));
    m_room.service()->removeRoute(QStringLiteral("GET"),
                                  QStringLiteral("/cdn/replaytest/stalled.rec"));
}

void tst_Replay::downloadProgressOfLargeRecordings_data()
{
    QTest::addColumn<qint64>("length");
    QTest::newRow("2 GiB") << Q_INT64_C(2147483648);
    QTest::newRow("3 GiB") << Q_INT64_C(3221225472);
    QTest::newRow("4 GiB and 100 bytes") << Q_INT64_C(4294967396);
}

// The service announces a recording of 2 GiB or more and sends its first bytes: the counts
// reach the panel whole, so it shows the share of the real length.
void tst_Replay::downloadProgressOfLargeRecordings()
{
    QFETCH(qint64, length);
    // Each row its own recording, apart from the stalled download of the row before.
    const QString name = QString::number(length) + QStringLiteral(".rec");
    const QString route = QStringLiteral("/cdn/replaytest/") + name;
    Test::ScriptedReply reply = Test::ScriptedReply::text(QByteArray(150, 'x'));
    reply.setHeader("Content-Length", QByteArray::number(length));
    reply.stallAfterBytes = 150;
    m_room.service()->addRoute(QStringLiteral("GET"), route, reply);
    CourseInfo info = course(QString::number(7010 + (length >> 30)), QStringLiteral("short.rec"));
    info.recordurl = urlOf(name);
    QFile::remove(UserConfig::Get()->GetReplayFilePath(info.course_id));
    ClassroomWindow *window = openReplay(info);
    QVERIFY(window);
    auto *downloader = window->findChild<DownloadHelper *>();
    QVERIFY(downloader);
    QSignalSpy progress(downloader, &DownloadHelper::signal_downloadFileProgress);
    QVERIFY(QTest::qWaitFor(
        [&] { return !progress.isEmpty() && progress.last().at(1).toLongLong() == 150; }, 10000));
    QCOMPARE(progress.last().at(2).toLongLong(), length);
    auto *panel = visiblePanel<ReplayDownloadPanel>(window);
    QVERIFY(panel);
    QCOMPARE(panel->Progress(), 0);
    QVERIFY(closeReplay());
    m_room.service()->removeRoute(QStringLiteral("GET"), route);
}

void tst_Replay::downloadFailureAndReload()
{
    const QString name = QStringLiteral("later.rec");
    QFile::remove(contentPath(name));
    CourseInfo info = course(QStringLiteral("7003"), QStringLiteral("short.rec"));
    info.recordurl = urlOf(name);
    QFile::remove(UserConfig::Get()->GetReplayFilePath(info.course_id));
    ClassroomWindow *window = openReplay(info);
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(visiblePanel<ReplayDownloadFailPanel>(window), 30000);
    QVERIFY(!visiblePanel<ReplayDownloadPanel>(window));
    QVERIFY(!maskOf(window)->isVisible());

    // The recording appears; the user reloads.
    QVERIFY(QFile::copy(contentPath(QStringLiteral("short.rec")), contentPath(name)));
    auto *fail = visiblePanel<ReplayDownloadFailPanel>(window);
    fail->findChild<QPushButton *>(QStringLiteral("CommonBtn1"))->click();
    QVERIFY(!fail->isVisible());
    QVERIFY(playing(window));
    QVERIFY(!window->findChild<ReplayDownloadFailPanel *>());
    QVERIFY(closeReplay());
}

void tst_Replay::damagedDownloadFails()
{
    // The served bytes are not what the course's MD5 says: no play, and no damaged copy
    // left in the cache.
    CourseInfo info = course(QStringLiteral("7004"), QStringLiteral("short.rec"));
    info.record_md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString cachePath = UserConfig::Get()->GetReplayFilePath(info.course_id);
    QFile::remove(cachePath);
    ClassroomWindow *window = openReplay(info);
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(visiblePanel<ReplayDownloadFailPanel>(window), 30000);
    QVERIFY(!QFileInfo::exists(cachePath));
    QVERIFY(!maskOf(window)->isVisible());
    QVERIFY(closeReplay());
}

void tst_Replay::nullPlayer()
{
    // The file downloads whole but the library cannot open it.
    const CourseInfo info = course(QStringLiteral("7005"), QStringLiteral("junk.rec"));
    QFile::remove(UserConfig::Get()->GetReplayFilePath(info.course_id));
    m_room.service()->clearRequests();
    QPointer<ClassroomWindow> window = openReplay(info);
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(openBox(window), 30000);
    CustomMsgBox *box = openBox(window);
    QCOMPARE(box->findChild<QLabel *>(QStringLiteral("CustomMsgBoxContentLabel"))->text(),
             QStringLiteral("进入课堂失败"));
    const auto posted = [this] {
        const QList<Test::RecordedRequest> requests = m_room.service()->requests();
        for (const Test::RecordedRequest &request : requests) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            if (body.value(QStringLiteral("EventID")).toInt() == 10019)
                return body.value(QStringLiteral("UID")).toInt() == int(Test::kDemoTeacher.uid);
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(posted(), 20000);
    box->findChild<QPushButton *>(QStringLiteral("CommonBtn1"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 20000);
    QVERIFY(!ClassroomWindow::IsInRoom());
}

void tst_Replay::playToTheEnd()
{
    const CourseInfo info = course(QStringLiteral("7006"), QStringLiteral("stage.rec"));
    putRow(info.course_id, 1);
    ClassroomWindow *window = openReplay(info);
    QVERIFY(window);
    // The recorded class reaches the canvas and the seats as a live one would. Both are looked
    // at while the recording plays, as its events arrive and every few milliseconds: the class
    // empties at its end.
    bool boardShown = false;
    bool studentOnStage = false;
    QObject scope;
    const QPointer<ClassroomWindow> alive = window;
    const auto look = [&] {
        if (!alive)
            return;
        boardShown = boardShown || window->GetCanvasView()->GetCWWidget(kRecordedBoard);
        studentOnStage =
            studentOnStage || window->GetCurrOnStageUsers().contains(Test::kDemoStudent.uid);
    };
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    connect(bridge, &ZoneFrameWrapper::signal_on_kv_op_notify, &scope, look);
    connect(bridge, &ZoneFrameWrapper::signal_on_user_stage_state_change, &scope, look);
    QTimer poll;
    connect(&poll, &QTimer::timeout, &scope, look);
    poll.start(10);
    look();
    QTRY_COMPARE_WITH_TIMEOUT(maskOf(window)->GetState(), MMMaskLayer::Ended, 30000);
    QVERIFY(boardShown);
    QVERIFY(studentOnStage);
    // At the end Space has nothing to pause; ▶ plays the class again from its start.
    sendSpace(window, false);
    QCOMPARE(maskOf(window)->GetState(), MMMaskLayer::Ended);
    auto *play = maskOf(window)->findChild<QPushButton *>(QStringLiteral("MMToolbarPlayBtn"));
    auto *pause = maskOf(window)->findChild<QPushButton *>(QStringLiteral("MMToolbarPauseBtn"));
    QVERIFY(play && pause);
    QVERIFY(!play->isHidden() && pause->isHidden());
    QVERIFY(Test::saveGrab(window->grab().toImage(), QStringLiteral("replay-window-ended.png")));
    // Seen as the library confirms the seek to the start, after the window took it.
    int stateAtStart = -1;
    QImage atStart;
    QSignalSpy ends(bridge, &ZoneFrameWrapper::signal_on_rep_finished_notify);
    connect(bridge, &ZoneFrameWrapper::signal_on_rep_seek_notify, &scope, [&](uint result) {
        if (result != 0)
            return;
        stateAtStart = maskOf(window)->GetState();
        atStart = window->grab().toImage();
    });
    QTest::mouseClick(play, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(stateAtStart, int(MMMaskLayer::Playing), 30000);
    QVERIFY(Test::saveGrab(atStart, QStringLiteral("replay-window-again.png")));
    QVERIFY(ends.wait(30000));
    QTRY_COMPARE_WITH_TIMEOUT(maskOf(window)->GetState(), MMMaskLayer::Ended, 30000);
    QVERIFY(closeReplay());
    QVERIFY(!rowsOnDisk().contains(info.course_id));
}

// A request recorded for the watcher's uid plays back without touching the watcher's
// camera.
void tst_Replay::recordedCameraRequestLeavesTheCamera()
{
    QVERIFY(makeRecording(QStringLiteral("preopen.rec"), 0, [](uint32_t room) {
        Participant assistant(room, 20012, 12, "助教");
        QThread::msleep(150);
        RoomFixture::sendControl(assistant, Test::kDemoTeacher.uid, PreOpenCameraCmd());
        // Still in the class while the request plays back: a sender who may send it.
        QThread::msleep(1000);
    }));
    Zontra::Test::resetRooms();
    Zontra::Test::clearDeviceCalls();
    // The bridge emits on the library's thread; a receiver here gets the messages queued.
    QObject receiver;
    QList<uint> addressees;
    connect(ZoneFrameWrapper::GetInstance(), &ZoneFrameWrapper::signal_on_ctrl_message, &receiver,
            [&addressees](uint, uint to) { addressees << to; });
    ClassroomWindow *window =
        openReplay(course(QStringLiteral("7020"), QStringLiteral("preopen.rec")));
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(addressees.contains(Test::kDemoTeacher.uid), 10000);
    m_room.settle();
    const std::vector<std::string> calls = Zontra::Test::deviceCalls();
    QCOMPARE(std::count(calls.begin(), calls.end(), "pre_open_camera"), 0);
}

// The demo's recorded class, played quickly: writing on the whiteboard, a second whiteboard
// opened, and the first brought back to the front.
void tst_Replay::demoRecording()
{
    CourseInfo info;
    info.course_id = QLatin1String(Test::kDemoPast.id);
    info.room_id = Test::kDemoPast.room;
    info.course_name = QStringLiteral("英语：自然拼读");
    info.isrecord = 1;
    const QString relative = QStringLiteral("replays/%1.rec").arg(Test::kDemoPast.id);
    info.recordurl = m_room.baseUrl() + QStringLiteral("cdn/") + relative;
    info.record_md5 = FileUtility::GetFileMd5(RoomFixture::demoContentDir() + '/' + relative);
    clearStore();
    Zontra::Test::setReplaySpeed(4);
    ClassroomWindow *window = openReplay(info);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    CanvasView *canvas = window->GetCanvasView();
    const auto strokesOn = [canvas](qint32 board) {
        auto *widget = qobject_cast<BoardCWView *>(canvas->GetCWWidget(board));
        PlainBoardView *view = widget ? widget->GetPlainBoard() : nullptr;
        return view ? view->getScene()->getWritingLayer()->getUnitCount() : 0;
    };
    // The second whiteboard is in front for a second of the quickened class: looked at as the
    // room's records arrive and every few milliseconds, since a busy machine may take the
    // first one's return in the same turn as the last stroke.
    bool secondInFront = false;
    QObject scope;
    const auto look = [&] {
        auto *second = canvas->GetCWWidget(11);
        secondInFront = secondInFront || (second && canvas->GetCurrDisplayWidget() == second);
    };
    connect(ZoneFrameWrapper::GetInstance(), &ZoneFrameWrapper::signal_on_kv_op_notify, &scope,
            look);
    QTimer poll;
    connect(&poll, &QTimer::timeout, &scope, look);
    poll.start(10);
    QTRY_COMPARE_WITH_TIMEOUT(strokesOn(1), 6, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(canvas->GetCWWidget(11), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(strokesOn(11), 4, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(canvas->GetCurrDisplayWidget(), canvas->GetCWWidget(1), 20000);
    QVERIFY(secondInFront);
    QTest::qWait(300);
    QVERIFY(Test::saveGrab(window->grab().toImage(), QStringLiteral("replay-demo-class.png")));
    QVERIFY(closeReplay());
}

// The demo's replay shows what the class showed when it showed it: the first whiteboard as
// soon as it is opened, the chat's lines as they were said, and after a seek the classroom
// of that moment, each line once.
void tst_Replay::demoReplayShowsEachMoment()
{
    CourseInfo info;
    info.course_id = QLatin1String(Test::kDemoPast.id);
    info.room_id = Test::kDemoPast.room;
    info.course_name = QStringLiteral("英语：自然拼读");
    info.isrecord = 1;
    const QString relative = QStringLiteral("replays/%1.rec").arg(Test::kDemoPast.id);
    info.recordurl = m_room.baseUrl() + QStringLiteral("cdn/") + relative;
    info.record_md5 = FileUtility::GetFileMd5(RoomFixture::demoContentDir() + '/' + relative);
    clearStore();
    Zontra::Test::setReplaySpeed(4);
    ClassroomWindow *window = openReplay(info);
    QVERIFY(window);
    window->resize(1280, 800);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    CanvasView *canvas = window->GetCanvasView();
    const auto board = [canvas] { return qobject_cast<BoardCWView *>(canvas->GetCWWidget(1)); };
    const auto strokes = [&board] {
        PlainBoardView *view = board() ? board()->GetPlainBoard() : nullptr;
        return view ? view->getScene()->getWritingLayer()->getUnitCount() : 0;
    };
    const auto shown = [&board, canvas] {
        return board() && canvas->GetCurrDisplayWidget() == board() && board()->isVisible();
    };

    // The first whiteboard is there before anything is written on it.
    QTRY_VERIFY_WITH_TIMEOUT(board(), 20000);
    QVERIFY(shown());
    QTRY_VERIFY_WITH_TIMEOUT(strokes() > 0, 20000);
    QVERIFY(shown());

    // The chat: a badge counts the lines said while the panel is closed; a click opens it.
    PublicChatView *chat = canvas->GetChatView();
    auto *icon = window->findChild<ChatIcon *>();
    QVERIFY(chat && icon);
    QVERIFY(icon->isVisible());
    QVERIFY(!chat->isVisible());
    QVERIFY(icon->countView()->count() >= 2);
    QTest::mouseClick(icon->getIcon(), Qt::LeftButton);
    QVERIFY(chat->isVisible());
    QCOMPARE(icon->countView()->count(), 0);
    QTRY_VERIFY(Test::chatMessages(chat->displayView()).size() >= 2);
    const QStringList said = Test::chatMessages(chat->displayView());
    QCOMPARE(said.mid(0, 2),
             (QStringList{QStringLiteral("老师好"), QStringLiteral("同学们好，今天读 cat。")}));
    QVERIFY(chat->inputView()->isHidden());

    // Back to 0:25 and held there: the first whiteboard with what was written on it by then,
    // and the chat as it stood, each line once.
    Zontra::Test::setReplaySpeed(1);
    MMMaskLayer *mask = maskOf(window);
    emit mask->signal_posChanged(25);
    QVERIFY(playing(window, 25));
    sendSpace(window, false);
    QCOMPARE(mask->GetState(), MMMaskLayer::Paused);
    m_room.settle();
    QTRY_VERIFY_WITH_TIMEOUT(shown() && strokes() > 0, 10000);
    QVERIFY(canvas->GetCWWidget(11) == nullptr); // opened later in the class
    const QStringList lines = Test::chatMessages(chat->displayView());
    QCOMPARE(lines.mid(0, 2), said.mid(0, 2));
    QCOMPARE(lines.count(QStringLiteral("老师好")), 1);
    QCOMPARE(QSet<QString>(lines.begin(), lines.end()).size(), lines.size());
    QVERIFY(chat->isVisible());
    QTest::qWait(300);
    QVERIFY(Test::saveGrab(window->grab().toImage(), QStringLiteral("replay-demo-at-25s.png")));
    QVERIFY(closeReplay());
}

// A teacher said 120 lines in a burst: a seek past them plays the record up to there at once,
// and the chat shows every line, as the class saw them. The record is the room's, not a live
// member held to a member's rate.
void tst_Replay::seekShowsTheWholeRecord()
{
    constexpr int kLines = 120;
    QVERIFY(makeRecording(QStringLiteral("chat.rec"), 20000, [](uint32_t room) {
        Participant coTeacher(room, 20009, Zontra::ROLE_TEACHER, "李老师");
        QThread::msleep(150);
        for (int i = 1; i <= kLines; ++i)
            coTeacher.sendChat(0, chatJson(20009, QStringLiteral("第%1句").arg(i)));
        QThread::msleep(150);
    }));
    const CourseInfo info = course(QStringLiteral("7011"), QStringLiteral("chat.rec"));
    clearStore();
    ClassroomWindow *window = openReplay(info);
    QVERIFY(window);
    QVERIFY(playing(window));
    MMMaskLayer *mask = maskOf(window);
    emit mask->signal_posChanged(10);
    QVERIFY(playing(window, 10));
    sendSpace(window, false);
    m_room.settle();
    PublicChatView *chat = window->GetCanvasView()->GetChatView();
    QVERIFY(chat);
    const auto said = [chat] {
        return Test::chatMessages(chat->displayView()).filter(QStringLiteral("句"));
    };
    QTRY_COMPARE_WITH_TIMEOUT(said().size(), kLines, 10000);
    QCOMPARE(said().constLast(), QStringLiteral("第%1句").arg(kLines));
    QVERIFY(closeReplay());
}

// A seek past more of a board's segments than the replay's line holds tells every one of them,
// while the line never holds more than its bound: the replay's reader waits for the window.
void tst_Replay::seekPlaysMoreThanTheLineHolds()
{
    constexpr uint32_t kWriter = 20009;
    constexpr int kSegments = RoomIntake::kReplayLineEvents + 5000;
    QVERIFY(makeRecording(QStringLiteral("segments.rec"), 20000, [](uint32_t room) {
        Participant coTeacher(room, kWriter, Zontra::ROLE_TEACHER, "李老师");
        QThread::msleep(150);
        GraphBytes::Write segment;
        segment.board = kRecordedBoard;
        for (int i = 0; i < kSegments; ++i) {
            segment.unit = quint32(i / 100 + 1);
            segment.x1 = i % 100;
            segment.x2 = segment.x1 + 1;
            coTeacher.sendGraph(true, segment.bytes().toStdString());
        }
        QThread::msleep(150);
    }));
    const CourseInfo info = course(QStringLiteral("7012"), QStringLiteral("segments.rec"));
    clearStore();
    ClassroomWindow *window = openReplay(info);
    QVERIFY(window);
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    int told = 0;
    QObject scope;
    connect(bridge, &ZoneFrameWrapper::signal_on_graph_data, &scope,
            [&](uint sender) { told += sender == kWriter; });
    QVERIFY(playing(window));
    QTRY_COMPARE_WITH_TIMEOUT(told, kSegments, 30000);

    told = 0;
    bridge->takeMostRoomEventsWaiting();
    emit maskOf(window)->signal_posChanged(10);
    // The window is busy a while: the record comes meanwhile.
    QThread::msleep(500);
    QTRY_COMPARE_WITH_TIMEOUT(told, kSegments, 30000);
    QVERIFY(playing(window, 10));
    const int most = bridge->takeMostRoomEventsWaiting();
    QVERIFY2(most <= RoomIntake::kReplayLineEvents, qPrintable(QString::number(most)));
    QVERIFY(closeReplay());
}

void tst_Replay::resumeAtSavedPosition()
{
    const CourseInfo info = course(QStringLiteral("7007"), QStringLiteral("long.rec"));
    clearStore();
    ClassroomWindow *window = openReplay(info);
    QVERIFY(window);
    QVERIFY(playing(window));
    MMMaskLayer *mask = maskOf(window);
    QTRY_VERIFY_WITH_TIMEOUT(window->GetCurrOnStageUsers().contains(Test::kDemoStudent.uid), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(window->GetCanvasView()->GetCWWidget(kRecordedBoard), 20000);
    QPointer<QObject> boardBefore = window->GetCanvasView()->GetCWWidget(kRecordedBoard);
    emit mask->signal_posChanged(125);
    QCOMPARE(mask->GetState(), MMMaskLayer::Loading);
    QVERIFY(!mask->IsControllable());
    QVERIFY(playing(window, 125));
    // The classroom was emptied and played again up to the new position, where the
    // recorded class had ended: the student's seat leaves with it, and the whiteboard
    // is a new window made from the replayed record.
    m_room.settle();
    QTRY_VERIFY_WITH_TIMEOUT(!window->GetCurrOnStageUsers().contains(Test::kDemoStudent.uid), 5000);
    QVERIFY(boardBefore.isNull());
    QVERIFY(window->GetCanvasView()->GetCWWidget(kRecordedBoard));
    QVERIFY(closeReplay());
    const int saved = rowsOnDisk().value(info.course_id);
    QVERIFY2(saved >= 125 && saved < 130, qPrintable(QString::number(saved)));

    // Reopened, it seeks to the saved second while the mask shows loading. Right after
    // the window has handled the ready notice, and before the seek can be confirmed:
    // playing notices do not move the time, and a second seek is dropped (had it been
    // sent, the library would land at 10 s). The probe, connected after the window, runs
    // right after the window's own handling of the notice, which the bridge tells once the
    // window is open.
    bool ready = false;
    MMMaskLayer::PlayStatus stateOnReady = MMMaskLayer::Playing;
    int timeOnReady = -1;
    auto probe = std::make_unique<QObject>();
    window = openReplay(info);
    QVERIFY(window);
    connect(m_room.bridge(), &ZoneFrameWrapper::signal_on_rep_read_notify, probe.get(), [&] {
        ClassroomWindow *current = ClassroomWindow::GetCurrentClassroom();
        ready = true;
        stateOnReady = maskOf(current)->GetState();
        current->OnReplayPlaying(60000);
        timeOnReady = maskOf(current)->GetCurrTime();
        current->ReplaySeek(10);
    });
    mask = maskOf(window);
    QTRY_VERIFY_WITH_TIMEOUT(ready, 30000);
    probe.reset();
    QCOMPARE(stateOnReady, MMMaskLayer::Loading);
    QCOMPARE(timeOnReady, 0);
    QVERIFY(playing(window, saved));
    QTest::qWait(300);
    m_room.settle(); // a stray seek to 10 s would have been confirmed by now
    QVERIFY(mask->GetCurrTime() >= saved);
    // A recording played to its end forgets its place, and a loaded machine can get there
    // before the window closes. Whether it had is read from the window itself just before it
    // closes, with no event handled between: the end's notice is emitted on the library's
    // thread, so a watcher connected here can be too late for a notice already on its way
    // to the window.
    const bool ended = mask->GetState() == MMMaskLayer::Ended;
    QVERIFY(closeReplay());
    if (ended)
        QVERIFY(!rowsOnDisk().contains(info.course_id));
    else
        QVERIFY(rowsOnDisk().value(info.course_id) >= saved);
}

void tst_Replay::failedSeek()
{
    const CourseInfo info = course(QStringLiteral("7008"), QStringLiteral("long.rec"));
    ClassroomWindow *window = openReplay(info);
    QVERIFY(window);
    QVERIFY(playing(window));
    MMMaskLayer *mask = maskOf(window);
    Zontra::Test::failNext(Zontra::Test::ReplaySeek, 7);
    emit mask->signal_posChanged(20);
    QTRY_VERIFY_WITH_TIMEOUT(toastTexts(window).contains(QStringLiteral("加载失败")), 20000);
    QVERIFY(mask->IsControllable());
    QCOMPARE(mask->GetState(), MMMaskLayer::Playing);
    QVERIFY(mask->GetCurrTime() < 20);
    // The next seek goes through.
    emit mask->signal_posChanged(20);
    QVERIFY(playing(window, 20));

    // A failed seek while paused gives the paused mask back.
    sendSpace(window, false);
    QCOMPARE(mask->GetState(), MMMaskLayer::Paused);
    Zontra::Test::failNext(Zontra::Test::ReplaySeek, 7);
    emit mask->signal_posChanged(40);
    QTRY_VERIFY_WITH_TIMEOUT(mask->IsControllable(), 20000);
    QCOMPARE(mask->GetState(), MMMaskLayer::Paused);
    QVERIFY(closeReplay());
}

void tst_Replay::closeBeforePlayKeepsRow()
{
    // Closed while the recording still downloads: the saved position stays.
    clearStore();
    const CourseInfo info = course(QStringLiteral("7009"), QStringLiteral("short.rec"));
    putRow(info.course_id, 42);
    putRow(QStringLiteral("7010"), 7);
    QFile::remove(UserConfig::Get()->GetReplayFilePath(info.course_id));
    ClassroomWindow *window = openReplay(info);
    QVERIFY(window);
    QVERIFY(visiblePanel<ReplayDownloadPanel>(window));
    QVERIFY(closeReplay());
    const QHash<QString, int> rows = rowsOnDisk();
    QCOMPARE(rows.value(info.course_id), 42);
    QCOMPARE(rows.value(QStringLiteral("7010")), 7);
}

void tst_Replay::oddCourseIdsStayInTheirFolder()
{
    clearStore();
    putRow(QStringLiteral("7010"), 7);
    const QString outside = QFileInfo(replayDir()).absolutePath();
    const QStringList ids = {QStringLiteral(".."), QStringLiteral("../7010"),
                             QStringLiteral("a\" or \"1\"=\"1")};
    for (const QString &id : ids) {
        const CourseInfo info = course(id, QStringLiteral("long.rec"));
        ClassroomWindow *window = openReplay(info);
        QVERIFY(window);
        QVERIFY(playing(window, 1));
        QVERIFY(closeReplay());
        QVERIFY(QFileInfo::exists(UserConfig::Get()->GetReplayFilePath(id)));
        QVERIFY(rowsOnDisk().contains(id));
    }
    QCOMPARE(rowsOnDisk().value(QStringLiteral("7010")), 7);
    QCOMPARE(rowsOnDisk().size(), ids.size() + 1);
    const QStringList strays =
        QDir(outside).entryList({QStringLiteral("*.rec")}, QDir::Files | QDir::Hidden);
    QVERIFY2(strays.isEmpty(), qPrintable(strays.join(QLatin1Char(' '))));
}

void tst_Replay::spaceTogglesPause()
{
    const CourseInfo info = course(QStringLiteral("7011"), QStringLiteral("long.rec"));
    ClassroomWindow *window = openReplay(info);
    QVERIFY(window);
    QVERIFY(playing(window));
    MMMaskLayer *mask = maskOf(window);
    sendSpace(window, false);
    QCOMPARE(mask->GetState(), MMMaskLayer::Paused);
    sendSpace(window, true); // held down: nothing
    QCOMPARE(mask->GetState(), MMMaskLayer::Paused);
    QTest::qWait(100);
    m_room.settle(); // notices already on their way
    const int pausedAt = mask->GetCurrTime();
    QTest::qWait(1200);
    QCOMPARE(mask->GetCurrTime(), pausedAt);
    QVERIFY(Test::saveGrab(window->grab().toImage(), QStringLiteral("replay-window-paused.png")));
    sendSpace(window, false);
    QCOMPARE(mask->GetState(), MMMaskLayer::Playing);
    QVERIFY(playing(window, pausedAt + 1));
    QVERIFY(closeReplay());
}

void tst_Replay::panels()
{
    ReplayDownloadPanel panel;
    QCOMPARE(panel.objectName(), QStringLiteral("ReplayDwonloadPanel"));
    QCOMPARE(panel.Tip(), ids("IDS_REPLAY_LOADING"));
    auto *label = panel.findChild<QLabel *>(QStringLiteral("ReplayDwonloadPanelProgressLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("0%"));
    panel.SetProgress(37);
    panel.SetTip(ids("IDS_REPLAY_DOWNLOADING"));
    QCOMPARE(panel.Progress(), 37);
    QCOMPARE(label->text(), QStringLiteral("37%"));
    QCOMPARE(panel.Tip(), QStringLiteral("正在下载回放文件"));

    ReplayDownloadFailPanel fail;
    QSignalSpy reload(&fail, &ReplayDownloadFailPanel::signal_reload);
    auto *button = fail.findChild<QPushButton *>(QStringLiteral("CommonBtn1"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("重新加载"));
    button->click();
    QCOMPARE(reload.count(), 1);
}

void tst_Replay::grabPanels()
{
    // The panels at the size they take over a small replay window: every text drawn whole
    // and inside the panel.
    ReplayDownloadPanel download;
    download.SetTip(ids("IDS_REPLAY_DOWNLOADING"));
    download.SetProgress(64);
    download.resize(960, 540);
    download.show();
    QVERIFY(QTest::qWaitForWindowExposed(&download));
    ReplayDownloadFailPanel fail;
    fail.resize(960, 540);
    fail.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fail));
    for (QWidget *panel : {static_cast<QWidget *>(&download), static_cast<QWidget *>(&fail)}) {
        const QList<QWidget *> children = panel->findChildren<QWidget *>();
        for (QWidget *child : children) {
            QVERIFY2(panel->rect().contains(child->geometry()), qPrintable(child->objectName()));
            if (auto *label = qobject_cast<QLabel *>(child); label && !label->text().isEmpty())
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        }
    }
    QVERIFY(Test::saveGrab(download.grab().toImage(), QStringLiteral("replay-download-panel.png")));
    QVERIFY(Test::saveGrab(fail.grab().toImage(), QStringLiteral("replay-fail-panel.png")));

    // In place: the failure over a replay window, below its title bar.
    CourseInfo info = course(QStringLiteral("7012"), QStringLiteral("short.rec"));
    info.recordurl = urlOf(QStringLiteral("nowhere.rec"));
    ClassroomWindow *window = openReplay(info);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY_WITH_TIMEOUT(visiblePanel<ReplayDownloadFailPanel>(window), 30000);
    QVERIFY(Test::saveGrab(window->grab().toImage(), QStringLiteral("replay-window-failed.png")));
}

int main(int argc, char **argv)
{
    CustomQApplication app(argc, argv);
    tst_Replay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_replay.moc"
