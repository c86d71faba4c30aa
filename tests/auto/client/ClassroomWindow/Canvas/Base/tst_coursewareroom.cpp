/*
 * Runs courseware windows in a room held with a local service, and checks both what the window
 * does and what another participant receives. The tests enter with role 9 or 6, build a StubWindow
 * on a described file and then let a download, a get_file answer or a push notice decide what
 * follows. The script behind g_script is shared with the service's handler and guarded by its own
 * mutex, while push notices are sent under the demo state's lock. The room and its push channel
 * are started once; cleanup() leaves the room and drops the get_file route, so the next test
 * starts unscripted.
 */
#include "tst_coursewareroom.h"

#include "ClassroomWindow/Board/LayerBoardView.h"
#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"
#include "ClassroomWindow/Canvas/Base/CoursewareFileStatusListener.h"
#include "ClassroomWindow/Canvas/ConvertingPanel.h"
#include "ClassroomWindow/Canvas/DownloadStatusView.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Sync/CWStateSyncCmd.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "DemoState.h"
#include "Http/Download/DownloadHelper.h"
#include "LocalService.h"
#include "MainWindow/FileSystem/Notifier/FileSystemNotifier.h"
#include "ScriptedReply.h"
#include "UserConfig.h"
#include "ZontraTestControl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace LS;
using Zontra::Test::Participant;

namespace {

// cleanup() removes the route by this path, so an answer registered under another path would stay
// behind for the next test.
const QString kGetFile = QStringLiteral("/api/v1/netdisk/get_file");
// Id of the second person in the room, who joins as student or teacher as the test needs. The
// events recorded for this person show what the window really sent.
const uint32_t kParticipant = 20001;
// An upper limit in milliseconds, not a delay: the QTRY macros and their waits end as soon as the
// condition holds.
const int kWaitMs = 8000;

// A courseware kind as thin as possible over a real layer board.
class StubWindow : public CoursewareBaseWidget
{
public:
    StubWindow(const CoursewareInfo &info)
        : CoursewareBaseWidget(ClassModeLive, info, nullptr), board(new LayerBoardView(this))
    {
        // The id is narrowed to short, so a number above 32767 would not survive; the tests use
        // 21, 31 and 41.
        board->setId(short(info.cw_id));
        // Hands the board to the base class through the inherited member, while `board` keeps the
        // concrete type.
        m_boardView = board;
        connect(board, &BoardView::ready, this, &CoursewareBaseWidget::processPendingBoardCommands);
        resize(800, 450);
    }

    // Writes the fixed page 9, so a test can tell this write from one that carries over the room's
    // state, which is at page 5 in raiseWithoutOperatingKeepsTheRoomsState. The counter shows
    // whether the base class came here at all.
    void Sync() override
    {
        ++syncs;
        PDFSyncCommand state;
        state.cw_id = GetId();
        state.cw_zorder = GetZOrder();
        state.page = 9;
        WriteState(state);
    }
    // Only records the path. The list's length tells how many downloads succeeded, and its last
    // entry tells which file name was chosen.
    void OpenFileOnDownloadSucceed(QString path) override { opened << path; }
    // Records the address and still lets the base class do its own handling, so the tests watch
    // the call without replacing what it does.
    void OnCWConverted(QString url) override
    {
        converted << url;
        CoursewareBaseWidget::OnCWConverted(url);
    }

    // These open inherited pointers to the tests, which read the download panel after
    // DownloadFile() and the converting panel after CreateConvertPanel().
    DownloadStatusView *downloadPanel() const { return m_downloadStatusView; }
    DownloadHelper *downloadHelper() const { return m_downloadHelper; }
    ConvertingPanel *convertingPanel() const { return m_convertingPanel; }

    LayerBoardView *board;
    int syncs = 0;
    QStringList opened;
    QStringList converted;
};

// Describes a file by its drive path: "/课件/新课.pptx" gives the name "新课.pptx" and an original
// address ending in that path. The type stays CW_WORD whatever the extension is.
CoursewareInfo documentAt(const QString &netPath, quint16 id = 21)
{
    CoursewareInfo info;
    info.cw_id = id;
    info.cw_zorder = 3;
    info.cw_type = CW_WORD;
    info.cw_netpath = netPath;
    info.cw_name = QFileInfo(netPath).fileName();
    info.cw_ori_url = QStringLiteral("http://127.0.0.1:9/cdn/drive") + netPath;
    info.uid = 10001;
    return info;
}

// The direct answer and the push notice both take the address from here, so a test expects one
// value whichever way it arrived, and two files get different ones through the hash of their
// paths.
QString convertedUrlOf(const QString &path)
{
    return QStringLiteral("http://127.0.0.1:9/converted/%1.pdf").arg(qHash(path));
}

// The operations on one key a participant saw, in order: the JSON of a set, "" for a
// deletion.
QStringList operationsOn(const Participant &participant, uint32_t key)
{
    QStringList operations;
    // In these events `a` is the operation, `b` the key and `data` the record's JSON.
    for (const Participant::Event &event : participant.eventsOf("kv_op_notify")) {
        if (event.b == key)
            operations << (event.a == Zontra::KV_SET ? QString::fromStdString(event.data)
                                                     : QString());
    }
    return operations;
}

// Gives null when the JSON holds another kind of record, so test the pointer before reading from
// it.
template<typename Record> std::shared_ptr<Record> recordOf(const std::string &json)
{
    return std::dynamic_pointer_cast<Record>(ConvertJsonToSyncCmd(QByteArray::fromStdString(json)));
}

// Shared by the test and the service's handler, which both take the lock. `statuses` must hold at
// least one entry, because the handler reads the first without asking; `requests` counts refused
// questions too.
struct GetFileScript
{
    QMutex lock;
    QList<int> statuses;
    int requests = 0;
};

// Null while no script is set. The handler keeps its own shared pointer, so resetting this one
// does not pull the script away from a request still being answered.
std::shared_ptr<GetFileScript> g_script;

} // namespace

void tst_CoursewareRoom::initTestCase()
{
    QVERIFY(m_room.start(Test::RoomFixture::Push));
    QVERIFY(m_room.connectPushChannel());
}

// Qt Test calls this after each test function and data row, also after a failed check. The test's
// window is a local variable and is therefore already gone when the room is left.
void tst_CoursewareRoom::cleanup()
{
    m_room.leave();
    m_room.service()->removeRoute(QStringLiteral("POST"), kGetFile);
    g_script.reset();
}

void tst_CoursewareRoom::cleanupTestCase()
{
    m_room.stop();
}

// Starts a fresh script, so the request count begins at zero for this test.
void tst_CoursewareRoom::scriptGetFile(const QString &path, const QList<int> &statuses)
{
    g_script = std::make_shared<GetFileScript>();
    g_script->statuses = statuses;
    const std::shared_ptr<GetFileScript> script = g_script;
    m_room.service()->addHandler(
        QStringLiteral("POST"), kGetFile, [script, path](const Test::RecordedRequest &) {
            QMutexLocker locker(&script->lock);
            ++script->requests;
            // Entries are taken out until one is left, which is then only read. {1, 1, 2} answers
            // 1, 1, 2 and then 2 for every later question.
            const int status = script->statuses.size() > 1 ? script->statuses.takeFirst()
                                                           : script->statuses.first();
            // A refusal has no file object: an entry of -403 would be answered with code 403.
            if (status < 0)
                return Test::ScriptedReply::json(QByteArray("{\"code\":") +
                                                 QByteArray::number(-status) + ",\"msg\":\"no\"}");
            // The converted address is filled in for status 2 only, so no other answer can hand
            // one over by accident.
            const QJsonObject file{
                {QStringLiteral("filepath"), path},
                {QStringLiteral("trans_status"), status},
                {QStringLiteral("transurl"), status == 2 ? convertedUrlOf(path) : QString()},
                {QStringLiteral("trans_zip_url"), QString()}};
            const QJsonObject reply{{QStringLiteral("code"), 0}, {QStringLiteral("file"), file}};
            return Test::ScriptedReply::json(QJsonDocument(reply).toJson(QJsonDocument::Compact));
        });
}

int tst_CoursewareRoom::getFileRequests() const
{
    if (!g_script)
        return 0;
    QMutexLocker locker(&g_script->lock);
    return g_script->requests;
}

// A conversion notice as the cloud drive's push channel sends it.
void tst_CoursewareRoom::pushStatus(const QString &path, int status)
{
    // Unlike the get_file answer, the notice carries the address whatever the status is. The
    // receiver has to judge by trans_status, which teacherWaitsForPushWhileConverting tries with
    // status 1.
    const QJsonObject notice{{QStringLiteral("filepath"), path},
                             {QStringLiteral("trans_status"), status},
                             {QStringLiteral("upload_status"), 2},
                             {QStringLiteral("trans_result_code"), 0},
                             {QStringLiteral("trans_url"), convertedUrlOf(path)},
                             {QStringLiteral("trans_result_msg"), QString()},
                             {QStringLiteral("trans_zip_url"), QString()}};
    QMutexLocker locker(&m_room.demo()->lock);
    m_room.demo()->push(m_room.uid(), 119, notice);
}

// One window goes through a success, a failure and a retry. `opened` grows to 1, stays there
// during the failure and reaches 2 only through the retry.
void tst_CoursewareRoom::downloadSucceedsAndFails()
{
    QVERIFY(m_room.enter(9));
    StubWindow window(documentAt(QStringLiteral("/欢迎.png")));
    window.show();
    // isVisible() on a child is true only when its ancestors are shown as well, so the panel
    // checks need the window on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString folder = UserConfig::Get()->GetCWSaveDir();

    window.DownloadFile(m_room.baseUrl() + QStringLiteral("cdn/drive/欢迎.png"));
    QVERIFY(window.downloadPanel()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(window.opened, QStringList{folder + QStringLiteral("欢迎.png")},
                              kWaitMs);
    QVERIFY(window.downloadPanel()->isHidden());
    QVERIFY(QFileInfo(folder + QStringLiteral("欢迎.png")).size() > 0);

    // A missing file shows the failure with its retry; the retry asks for the same URL.
    const QString missing = QStringLiteral("/cdn/drive/稍后.png");
    // baseUrl() already ends in a slash, so the path's leading slash is cut off.
    window.DownloadFile(m_room.baseUrl() + missing.mid(1));
    auto *retry = window.downloadPanel()->findChild<QPushButton *>();
    QVERIFY(retry);
    QTRY_VERIFY_WITH_TIMEOUT(retry->isVisible(), kWaitMs);
    QVERIFY(window.downloadPanel()->isVisible());
    QCOMPARE(window.opened.size(), 1);

    QFile served(m_room.service()->contentFile(QStringLiteral("drive/欢迎.png")));
    QVERIFY(served.open(QIODevice::ReadOnly));
    m_room.service()->addRoute(QStringLiteral("GET"), missing,
                               Test::ScriptedReply::text(served.readAll()));
    // The list is emptied before the click, so a request for the missing path found below can only
    // come from the retry.
    m_room.service()->clearRequests();
    retry->click();
    QTRY_COMPARE_WITH_TIMEOUT(window.opened.size(), 2, kWaitMs);
    QCOMPARE(window.opened.last(), folder + QStringLiteral("稍后.png"));
    const QList<Test::RecordedRequest> requests = m_room.service()->requests();
    QVERIFY(std::any_of(requests.begin(), requests.end(),
                        [&](const Test::RecordedRequest &r) { return r.path == missing; }));
    // cleanup() removes just the get_file route, so this one has to go here.
    m_room.service()->removeRoute(QStringLiteral("GET"), missing);
}

void tst_CoursewareRoom::hostileFileNameStaysInTheFolder()
{
    QVERIFY(m_room.enter(9));
    StubWindow window(documentAt(QStringLiteral("/x.png")));
    QString target;
    // Success and network error both report the local path. The chosen name can thus be checked
    // whether or not the service has such a file.
    const auto keep = [&](const QString &path) { target = path; };
    connect(window.downloadHelper(), &DownloadHelper::signal_downloadFileSucceed, &window, keep);
    connect(window.downloadHelper(), &DownloadHelper::signal_downloadFileNetError, &window, keep);

    // The name decodes to "../../x.png": it must not climb out of the courseware folder.
    window.DownloadFile(m_room.baseUrl() + QStringLiteral("cdn/drive/..%2F..%2Fx.png"));
    QTRY_VERIFY_WITH_TIMEOUT(!target.isEmpty(), kWaitMs);
    const QString folder = UserConfig::Get()->GetCWSaveDir();
    // Each slash has become an underscore and the dots have stayed: "../../x.png" gives
    // ".._.._x.png", one plain name inside the folder.
    QCOMPARE(target, folder + QStringLiteral(".._.._x.png"));
    QCOMPARE(QFileInfo(target).absolutePath() + QLatin1Char('/'),
             QDir(folder).absolutePath() + '/');

    // With the old path left in place, the next wait would be over at once.
    target.clear();
    window.DownloadFile(m_room.baseUrl() + QStringLiteral("cdn/drive/%2E%2E"));
    QTRY_VERIFY_WITH_TIMEOUT(!target.isEmpty(), kWaitMs);
    // The name here is ".." alone. Its dots are replaced as well, since a file name of two dots
    // would mean the parent folder.
    QCOMPARE(target, folder + QStringLiteral("__"));
}

void tst_CoursewareRoom::teacherDirectAnswerConverted()
{
    QVERIFY(m_room.enter(9));
    Participant &student = m_room.participant(kParticipant, 6, "小红");
    const QString path = QStringLiteral("/课件/分数练习.docx");
    scriptGetFile(path, {2});
    StubWindow window(documentAt(path));
    window.CreateConvertPanel();
    // isHidden() reads the panel's own flag and so works although the window is never shown in
    // this test.
    QVERIFY(!window.convertingPanel()->isHidden());

    // The converted address reaches the kind and the room's meta record of the window.
    QTRY_COMPARE_WITH_TIMEOUT(window.converted, QStringList{convertedUrlOf(path)}, kWaitMs);
    QVERIFY(window.convertingPanel()->isHidden());
    const uint32_t metaKey = SyncKeySpace::CoursewareDescKey(21);
    // The room must have taken in the write before its store is read; 21 is the id documentAt()
    // gives by default.
    m_room.settle();
    const auto meta = recordOf<CWMetaSyncCmd>(m_room.store().at(metaKey));
    QVERIFY(meta);
    QCOMPARE(meta->cw_id, 21);
    QCOMPARE(meta->cw_conv_url, convertedUrlOf(path));
    QCOMPARE(meta->cw_netpath, path);
    QCOMPARE(meta->cw_type, int(CW_WORD));
    QVERIFY(m_room.waitFor([&] { return operationsOn(student, metaKey).size() == 1; }));
    QCOMPARE(getFileRequests(), 1);

    // After a direct answer nothing more is watched.
    pushStatus(path, 2);
    // The absence of an effect cannot be waited for, so a fixed time is given in which a second
    // conversion would show.
    QTest::qWait(300);
    QCOMPARE(window.converted.size(), 1);
}

void tst_CoursewareRoom::publicFilePollsToTheEnd_data()
{
    // `last` is the third answer of the script. Statuses 3 and 4 must both end as a failure.
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("succeeded");
    QTest::newRow("converted") << 2 << true;
    QTest::newRow("failed 3") << 3 << false;
    QTest::newRow("failed 4") << 4 << false;
}

void tst_CoursewareRoom::publicFilePollsToTheEnd()
{
    QFETCH(int, last);
    QFETCH(bool, succeeded);
    QVERIFY(m_room.enter(9));
    const QString path = QStringLiteral("/公共课件_资源/分数练习.pptx");
    // The direct answer says converting, then the poll finds the end 3 s later.
    scriptGetFile(path, {1, 1, last});
    StubWindow window(documentAt(path));
    bool failed = false;
    window.CreateConvertPanel();
    // The listener is looked up after CreateConvertPanel() and connected before the event loop
    // runs again, so an early failure signal is not missed.
    auto *listener = window.findChild<CoursewareFileStatusListener *>();
    QVERIFY(listener);
    connect(listener, &CoursewareFileStatusListener::fileTransFailed, &window,
            [&] { failed = true; });
    // The timing is checked in steps: two questions within the first second, none during the next
    // two, and the third within another 2.5 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(getFileRequests(), 2, 1000);
    QTest::qWait(2000);
    QCOMPARE(getFileRequests(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(getFileRequests(), 3, 2500);
    QTRY_VERIFY_WITH_TIMEOUT(failed || !window.converted.isEmpty(), 1000);
    QCOMPARE(!window.converted.isEmpty(), succeeded);
    QCOMPARE(failed, !succeeded);
    // After a failure the panel stays up; only a success hides it.
    QCOMPARE(window.convertingPanel()->isHidden(), succeeded);
    // Polling ends with the answer.
    QTest::qWait(3300);
    // The wait before this is a little longer than the 3 s interval, so a poll still running would
    // have raised the count to 4.
    QCOMPARE(getFileRequests(), 3);
}

void tst_CoursewareRoom::teacherWaitsForPushWhileConverting()
{
    QVERIFY(m_room.enter(9));
    const QString path = QStringLiteral("/课件/新课.pptx");
    scriptGetFile(path, {1});
    StubWindow window(documentAt(path));
    window.CreateConvertPanel();
    QTRY_COMPARE_WITH_TIMEOUT(getFileRequests(), 1, 2000);
    // Files of the teacher's own drive are not polled: the push notice tells.
    QTest::qWait(3300);
    QCOMPARE(getFileRequests(), 1);
    // Neither notice may end the wait: the first names another file, and the second says this file
    // is still converting.
    pushStatus(QStringLiteral("/课件/别的.pptx"), 2);
    pushStatus(path, 1);
    QTest::qWait(300);
    QVERIFY(window.converted.isEmpty());
    pushStatus(path, 2);
    QTRY_COMPARE_WITH_TIMEOUT(window.converted, QStringList{convertedUrlOf(path)}, kWaitMs);
}

void tst_CoursewareRoom::studentWaitsForPush()
{
    QVERIFY(m_room.enter(6));
    const QString path = QStringLiteral("/公共课件_资源/课堂规范.docx");
    // The script would answer "converted" at once. The count of 0 at the end shows that the
    // student's client never asked, although the path lies in the public folder that is polled for
    // a teacher.
    scriptGetFile(path, {2});
    StubWindow window(documentAt(path));
    window.CreateConvertPanel();
    QTest::qWait(500);
    QCOMPARE(getFileRequests(), 0);
    // A notice for another file changes nothing; one for this file ends the conversion.
    pushStatus(QStringLiteral("/公共课件_资源/别的.docx"), 2);
    QTest::qWait(300);
    QVERIFY(window.converted.isEmpty());
    QVERIFY(!window.convertingPanel()->isHidden());
    pushStatus(path, 2);
    QTRY_COMPARE_WITH_TIMEOUT(window.converted, QStringList{convertedUrlOf(path)}, kWaitMs);
    QCOMPARE(getFileRequests(), 0);
}

void tst_CoursewareRoom::failedQuestionFallsBackToPush()
{
    QVERIFY(m_room.enter(9));
    const QString path = QStringLiteral("/课件/断线.docx");
    Test::ScriptedReply dropped;
    dropped.dropConnection = true;
    // A dropped connection gives no answer at all, which is different from the refusal codes of
    // scriptGetFile().
    m_room.service()->addRoute(QStringLiteral("POST"), kGetFile, dropped);
    StubWindow window(documentAt(path));
    window.CreateConvertPanel();
    auto *listener = window.findChild<CoursewareFileStatusListener *>();
    QVERIFY(listener);
    bool failed = false;
    connect(listener, &CoursewareFileStatusListener::fileTransFailed, &window,
            [&] { failed = true; });
    // Once the question has failed, the push notices tell: here a failure.
    QTRY_VERIFY_WITH_TIMEOUT(listener->findChild<FileSystemNotifier *>(), kWaitMs);
    // The notice goes out only after the notifier has appeared under the listener, which is the
    // sign that notices are being listened for.
    pushStatus(path, 4);
    QTRY_VERIFY_WITH_TIMEOUT(failed, kWaitMs);
    QVERIFY(window.converted.isEmpty());
    QVERIFY(!window.convertingPanel()->isHidden());
}

void tst_CoursewareRoom::raiseWithoutOperatingKeepsTheRoomsState()
{
    QVERIFY(m_room.enter(6));
    Participant &teacher = m_room.participant(kParticipant, 9, "王老师");
    // A raise takes the number after this maximum: 10 leads to 11 here, and 20 leads to 21 further
    // down.
    SetMaxZOrderId(10);
    CoursewareInfo info = documentAt(QStringLiteral("/课件/第一课.pdf"), 31);
    info.cw_zorder = 4;
    info.operable = false;
    StubWindow window(info);
    // Declared after the window and so destroyed before it, which ends the connection while the
    // window its lambda refers to still exists.
    QObject context;
    connect(m_room.bridge(), &ZoneFrameWrapper::signal_on_kv_op_notify, &context,
            [&](uint operation, uint key, const QByteArray &data) {
                if (operation == Zontra::KV_SET && key == 31)
                    window.HandleSyncCmd(ConvertJsonToSyncCmd(data));
            });

    // The teacher's window is on page 5; the student has scrolled to page 9 locally.
    PDFSyncCommand roomState;
    roomState.cw_id = 31;
    roomState.cw_zorder = 6;
    roomState.page = 5;
    roomState.offset = 120;
    QCOMPARE(teacher.kvSet(31, ConvertSyncCmdToJson(&roomState).toStdString()), 0);
    // The order changing from 4 to 6 is the sign that the window has taken in the teacher's
    // record; a raise before that would have no room state to keep.
    QVERIFY(m_room.waitFor([&] { return window.GetZOrder() == 6; }));
    teacher.clearEvents();
    window.SetTopWidget();
    // Sync() was not called, yet a record went out: it combines the new order 11 with page 5 and
    // offset 120 from the room.
    QCOMPARE(window.syncs, 0);
    QCOMPARE(window.GetZOrder(), quint16(11));
    QVERIFY(m_room.waitFor([&] { return operationsOn(teacher, 31).size() == 1; }));
    const auto state = recordOf<PDFSyncCommand>(operationsOn(teacher, 31).first().toStdString());
    QVERIFY(state);
    QCOMPARE(state->cw_zorder, 11);
    QCOMPARE(state->page, 5);
    QCOMPARE(state->offset, 120);

    // Once allowed to operate, the raise writes the window's own state.
    window.SetOperable(true);
    SetMaxZOrderId(20);
    teacher.clearEvents();
    window.SetTopWidget();
    QCOMPARE(window.syncs, 1);
    QVERIFY(m_room.waitFor([&] { return operationsOn(teacher, 31).size() == 1; }));
    const auto own = recordOf<PDFSyncCommand>(operationsOn(teacher, 31).first().toStdString());
    QCOMPARE(own->page, 9);
    QCOMPARE(own->cw_zorder, 21);
}

void tst_CoursewareRoom::clearKeyDeletesStateAndMeta()
{
    QVERIFY(m_room.enter(9));
    Participant &student = m_room.participant(kParticipant, 6, "小红");
    CoursewareInfo info = documentAt(QStringLiteral("/课件/第一课.pdf"), 41);
    info.operable = true;
    StubWindow window(info);
    const CWMetaSyncCmd meta = window.CWMetaData();
    m_room.bridge()->KVSet(SyncKeySpace::CoursewareDescKey(41), &meta);
    window.Sync();
    // The same record under the key of window 42 stands for a neighbour that ClearKey() on 41 must
    // leave alone.
    m_room.bridge()->KVSet(SyncKeySpace::CoursewareDescKey(42), &meta);
    // Three keys are expected: the state of 41 and the meta records of 41 and 42.
    QVERIFY(m_room.waitFor([&] { return m_room.store().size() >= 3; }));
    student.clearEvents();

    window.ClearKey();
    // Exactly one deletion for each of the two keys, and no write among them, since the events
    // were cleared just before.
    QVERIFY(m_room.waitFor([&] {
        return operationsOn(student, 41) == QStringList{QString()} &&
               operationsOn(student, SyncKeySpace::CoursewareDescKey(41)) == QStringList{QString()};
    }));
    const auto store = m_room.store();
    QCOMPARE(store.count(41), size_t(0));
    QCOMPARE(store.count(SyncKeySpace::CoursewareDescKey(41)), size_t(0));
    QCOMPARE(store.count(SyncKeySpace::CoursewareDescKey(42)), size_t(1));
}

QTEST_MAIN(tst_CoursewareRoom)
