// The classroom widgets on the canvas, in a room with scripted participants: notices of
// users entering and leaving, the chat and its unread counter, the hand-up list, the
// praise ranking, the score object, seats and the camera layout record, the screenshot's
// save step, the answer sheet and the group contest.

#include "ChatTestSupport.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Camera/PeerView.h"
#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "ClassroomWindow/Camera/Praise/PraiseRankingWidget.h"
#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"
#include "ClassroomWindow/Canvas/CanvasBGView.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/Canvas/Gadgets/AnswerSheetView.h"
#include "ClassroomWindow/Canvas/Gadgets/PKMainWidget.h"
#include "ClassroomWindow/Canvas/Gadgets/PKObject.h"
#include "ClassroomWindow/Canvas/Gadgets/PKResultWidget.h"
#include "ClassroomWindow/Canvas/HandupView/HandupView.h"
#include "ClassroomWindow/ChatDisplayView.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerCard.h"
#include "ClassroomWindow/MainTabbarView.h"
#include "ClassroomWindow/PublicChatView.h"
#include "ClassroomWindow/Score/ScoreStudentObject.h"
#include "ClassroomWindow/Score/ScoreTeacherObject.h"
#include "ClassroomWindow/Screenshot/OEScreenshot.h"
#include "ClassroomWindow/UserList/RotateStageManager.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Sync/BoardSyncEvent.h"
#include "Common/Sync/CWStateSyncCmd.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/ToastWidget.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "CustomQApplication.h"
#include "Http/Download/DownloadHelper.h"
#include "Http/Gadget/GadgetRecords.h"
#include "IZoneFrame.h"
#include "LocalService.h"
#include "RoomFixture.h"
#include "SkinTestSupport.h"
#include "UserConfig.h"
#include "WebSocket/Job/WebSocketJobDispatcher.h"
#include "ZontraTestControl.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace LS;
using Zontra::Test::Participant;

namespace {

// The room's local user is whoever enter() brings in; these uids belong to scripted participants.
// kRemoteTeacher serves the tests in which the local user is a student and the teacher is somebody
// else.
constexpr uint32_t kStudent = 10002;
constexpr uint32_t kStudent2 = 10004;
constexpr uint32_t kRemoteTeacher = 20009;
// Keys in the room's key-value store. The tests read the record under a key from m_room.store()
// and count the writes to it with operationsOn().
constexpr uint32_t kCameraKey = 0x05000000;
constexpr uint32_t kRankingKey = 0x07000000;

// The text form of a command, as the participants' sendChat() and kvSet() take it.
std::string json(const BaseCmd &command)
{
    return ConvertSyncCmdToJson(&command).toStdString();
}

// A round trip through JSON, so a handler called directly gets an object of the concrete type
// holding just what survives the text form, like the records feedKeys() passes on.
std::shared_ptr<BaseCmd> shared(const BaseCmd &record)
{
    return ConvertJsonToSyncCmd(ConvertSyncCmdToJson(&record));
}

// Collected by searching the canvas's children, so a toast counts for as long as the object
// exists. Tests that go through several steps call clearToasts() in between, or old texts would
// still be in the list.
QStringList toasts(QWidget *canvas)
{
    QStringList texts;
    for (const ToastWidget *toast : canvas->findChildren<ToastWidget *>()) {
        for (const QLabel *label : toast->findChildren<QLabel *>())
            texts << label->text();
    }
    return texts;
}

// Deletes at once instead of with deleteLater(), so the next toasts() starts from nothing.
// findChildren() returns a list of its own, which the deletions do not disturb.
void clearToasts(QWidget *canvas)
{
    qDeleteAll(canvas->findChildren<ToastWidget *>());
}

// The key operations a participant saw on one key: "+" for a set, "-" for a deletion.
QString operationsOn(const Participant &participant, uint32_t key)
{
    // The history is kept rather than the last state: two sets and a deletion read "++-", so a
    // write too many shows even when the stored record ends up the same.
    QString seen;
    for (const Participant::Event &event : participant.eventsOf("kv_op_notify")) {
        // In this event, b carries the key and a the operation.
        if (event.b == key)
            seen += event.a == Zontra::KV_SET ? QLatin1Char('+') : QLatin1Char('-');
    }
    return seen;
}

// Position in standard units, which the canvas turns into pixels with TransformXFromStandard() and
// TransformYFromStandard(). The microphone state keeps its default.
UserCameraStateItem seatEntry(uint32_t uid, int x, int y)
{
    UserCameraStateItem entry;
    entry.uid = qint32(uid);
    entry.x = x;
    entry.y = y;
    entry.width = 320;
    entry.height = 240;
    return entry;
}

} // namespace

// Each test drives one canvas against a room that is started once for the whole run. init() builds
// the canvas, enter() brings the local user in, and scripted participants then act from the other
// side. There is mostly no classroom window, so feedKeys(), applySnapshot() and
// moveOntoCanvasWhenAsked() do its share of the wiring. Results are read from the widgets, the
// room's store and the events the participants saw.
class tst_CanvasWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void enterAndLeaveNotices();
    void chatShowsTheLibrarysSender();
    void handUpReachesTheTeachersList();
    void praiseRankingOpensAndCloses();
    void scoreObjectByRole_data();
    void scoreObjectByRole();
    void teacherWritesTheCameraLayout();
    void studentFollowsTheCameraLayout();
    void teacherSeatUnderUidZero();
    void cameraLayoutBounds_data();
    void cameraLayoutBounds();
    void rotatingStageIntervalBounds_data();
    void rotatingStageIntervalBounds();
    void fullScreenRefusesShotAndShare();
    void screenShotToolOpensLater();
    void screenShotSaveStep_data();
    void screenShotSaveStep();
    void screenShotOnTheAnswerSheet();
    void screenShotLoadsForOthers();
    void answerSheetButton_data();
    void answerSheetButton();
    void answerSheetIdentity_data();
    void answerSheetIdentity();
    void answerSheetSnapshotWithoutAction();
    void answerCardByRole_data();
    void answerCardByRole();
    void contestBounds();
    void contestClosedByTheKeysDeletion();
    void contestRecordsIgnoredInReplay();
    void grabCanvasWidgets();

private:
    // Belongs to m_frame, which init() replaces, so the pointer is good for one test function or
    // data row.
    CanvasView *canvas() const { return m_frame->GetCanvasView(); }
    // False when the room does not let the user in; the tests wrap it in QVERIFY.
    bool enter(int role, uint32_t state = Zontra::USER_CHAT);
    // What the classroom window does once the room's courseware snapshot is in.
    void applySnapshot();
    // The classroom window's part for the key operations these widgets follow.
    void feedKeys();
    // Makes a seat for the uid and registers it with the PeerViewManager. For anyone but the
    // placeholder teacher, add the participant first, since the seat takes its state from the
    // room's user information.
    PeerView *addSeat(uint32_t uid, bool teacherSeat = false);
    // The classroom window's part: a seat asked to move comes onto the canvas.
    void moveOntoCanvasWhenAsked(PeerView *seat, CanvasView *view);
    // Students beyond the two demo ones, all in the room.
    void addStudents(int count);

    // Declared first and so destroyed last, after the widgets below that work with the room.
    Test::RoomFixture m_room;
    std::unique_ptr<CanvasBGView> m_frame;
    // Where the seats stand before they move onto the canvas. It is not shown.
    std::unique_ptr<QWidget> m_strip;
    // Context object of the connections made in feedKeys() and moveOntoCanvasWhenAsked();
    // resetting it cuts them all together.
    std::unique_ptr<QObject> m_feed;
};

// Starting the room is shared by all tests. If it fails here, QTest runs none of the test
// functions.
void tst_CanvasWidgets::initTestCase()
{
    QVERIFY(m_room.start(Test::RoomFixture::FileStore, Test::kDemoTeacher));
    Test::applySkin();
}

// Runs before each test function and again for each data row, so no row sees the canvas of
// another.
void tst_CanvasWidgets::init()
{
    m_frame.reset(new CanvasBGView(ClassModeLive, nullptr));
    // A 1280x720 canvas, with room beside it for the bars of any role.
    m_frame->resize(1280 + 200, 720);
    m_frame->show();
    // Many tests ask isVisible(), which is false for a child as long as its window is not shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    // A course that allows scores, hosted by the demo teacher. scoreObjectByRole() changes the
    // permission before it enters the room.
    CourseInfo course;
    course.course_id = QString::fromLatin1(Test::kDemoLive.id);
    course.host_uid = Test::kDemoTeacher.uid;
    course.can_give_score = 1;
    canvas()->SetCourseInfo(course);
    m_strip.reset(new QWidget);
    m_strip->resize(800, 200);
}

// The order matters: the rotation stops while the room is still there, the key feed is cut before
// the room is left and before the canvas it points to is deleted, and the seat registry goes after
// the widgets that hold seats.
void tst_CanvasWidgets::cleanup()
{
    ZoneFrameWrapper::GetInstance()->StopRotateStage();
    m_feed.reset();
    m_room.leave();
    m_frame.reset();
    m_strip.reset();
    PeerViewManager::Destroy();
    // A ranking window that is a top-level widget of its own would outlive the frame and turn up
    // in the next test.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<PraiseRankingWidget *>(top))
            delete top;
    }
}

void tst_CanvasWidgets::cleanupTestCase()
{
    m_room.stop();
}

// The key feed is connected before entering, so that operations notified during the entry already
// reach the canvas. feedKeys() also creates m_feed, which moveOntoCanvasWhenAsked() needs, so
// tests call that one after enter().
bool tst_CanvasWidgets::enter(int role, uint32_t state)
{
    feedKeys();
    if (!m_room.enter(role, state))
        return false;
    // The canvas is told about the local user by hand. The lambda is called on the spot and just
    // turns the out parameter of get_local_user() into a value.
    canvas()->OnAddLocalUser([&] {
        Zontra::UserInfo self;
        m_room.frame()->get_local_user(self);
        return self;
    }());
    return true;
}

// An empty snapshot: no courseware, only the fact that it has arrived. Tests call it after enter()
// when they need the notices of comings and goings or the main board, number 1.
void tst_CanvasWidgets::applySnapshot()
{
    canvas()->HandleInitCWCmd({}, {}, nullptr);
}

void tst_CanvasWidgets::feedKeys()
{
    // A second call replaces the context object and with it the old connection, so no operation is
    // handled twice.
    m_feed.reset(new QObject);
    // The lambda below keeps this bare pointer. That holds because cleanup() resets m_feed before
    // m_frame.
    CanvasView *view = canvas();
    connect(m_room.bridge(), &ZoneFrameWrapper::signal_on_kv_op_notify, m_feed.get(),
            [view](uint operation, uint key, const QByteArray &data) {
                // Whatever is not a set is treated as a deletion, which carries a key but no
                // record to convert.
                if (operation != Zontra::KV_SET) {
                    view->HandleDeleteKey(key);
                    return;
                }
                // Null for data that is no sync command; such a record is dropped.
                const std::shared_ptr<BaseCmd> record = ConvertJsonToSyncCmd(data);
                if (!record)
                    return;
                // The type decides the handler, which makes the static cast below valid. The
                // ranking handler gets no record, as its key being set is all the news. Answer
                // sheet records are picked by a range of type numbers with both ends included, so
                // a new type numbered in between would be passed on too. Other types are dropped.
                if (record->type == UserCameraStateCmd::kType)
                    view->HandlePeerViewSyncCmd(
                        std::static_pointer_cast<UserCameraStateCmd>(record));
                else if (record->type == PraiseRankingData::kType)
                    view->HandlePraiseRankingState();
                else if (record->type == RotateStageData::kType)
                    view->HandleRotateStageData(record);
                else if (record->type >= AnswerSheetUserCmd::kType &&
                         record->type <= AnswerSheetActionCmd::kType)
                    view->handleAnswerSheetCommand(record);
            });
}

// Waits for the room first, so that a participant added just before is known when its user
// information is read.
PeerView *tst_CanvasWidgets::addSeat(uint32_t uid, bool teacherSeat)
{
    m_room.settle();
    Zontra::UserInfo info;
    m_room.bridge()->GetUserInfo(uid, info);
    // The last two digits of the uid keep the seats apart: 10002 gives 2 and 10004 gives 4.
    auto *seat = new PeerView(teacherSeat, int(uid % 100), 0, m_strip.get());
    seat->SetUserState(info);
    // Uid 0 stands for a teacher who is not known yet. That seat is registered as the default one,
    // not under a uid.
    if (teacherSeat && uid == 0)
        PeerViewManager::GetInstance()->addDefaultTeacherPeerView(seat);
    else
        PeerViewManager::GetInstance()->AddPeerView(uid, seat);
    seat->show();
    return seat;
}

// Following a layout, the seat only asks, with signal_directMove; somebody has to hand the request
// to the canvas. Without this connection a layout record would leave the seat where it is.
void tst_CanvasWidgets::moveOntoCanvasWhenAsked(PeerView *seat, CanvasView *view)
{
    connect(
        seat, &PeerView::signal_directMove, m_feed.get(),
        [view](PeerView *moved, const QRect &rect) { view->onPeerViewDirectMove(moved, rect); });
}

// Uids run from 30001 on, clear of the named participants. A second call in the same room would
// start from the same uids again.
void tst_CanvasWidgets::addStudents(int count)
{
    for (int i = 0; i < count; ++i)
        m_room.participant(30001 + uint32_t(i), 6, "学生" + std::to_string(i + 1));
    m_room.settle();
}

// Three stages: silence before the snapshot, notices after it, silence again in a crowded room.
void tst_CanvasWidgets::enterAndLeaveNotices()
{
    QVERIFY(enter(9));
    CanvasView *view = canvas();

    // Before the courseware snapshot, the room's first users are no news.
    Participant &early = m_room.participant(kStudent, 6, "小明");
    m_room.settle();
    // The absence of a toast proves something only after a late one has had time to appear.
    QTest::qWait(50);
    QVERIFY(toasts(view).isEmpty());

    applySnapshot();
    // Names are set apart for direction in the sentence.
    Participant &late = m_room.participant(kStudent2, 6, "小红");
    QTRY_COMPARE(toasts(view), QStringList{QStringLiteral("\u2068小红\u2069 进入了课堂")});
    const ToastWidget *toast = view->findChild<ToastWidget *>();
    // Centred across the canvas, 10 pixels below its top edge.
    QCOMPARE(toast->x(), (view->width() - toast->width()) / 2);
    QCOMPARE(toast->y(), 10);
    clearToasts(view);
    late.leave();
    QTRY_COMPARE(toasts(view), QStringList{QStringLiteral("\u2068小红\u2069 离开了课堂")});
    clearToasts(view);
    // The entry of this student went unannounced, but the leaving comes after the snapshot and is
    // news.
    early.leave();
    QTRY_COMPARE(toasts(view), QStringList{QStringLiteral("\u2068小明\u2069 离开了课堂")});
    clearToasts(view);

    // With 31 students in the room the comings and goings go unannounced.
    addStudents(31);
    // While the room was filling up, the first of the 31 may still have been announced; those
    // toasts are not what is tested.
    clearToasts(view);
    Participant &crowded = m_room.participant(kStudent, 6, "小明");
    m_room.settle();
    // The 32nd student leaves 31 behind, so the room counts as crowded before and after.
    crowded.leave();
    m_room.settle();
    QTest::qWait(50);
    QVERIFY(toasts(view).isEmpty());
}

// Follows chat lines from a participant through the room to the list, and the counter on the chat
// button beside it.
void tst_CanvasWidgets::chatShowsTheLibrarysSender()
{
    QVERIFY(enter(9));
    Participant &student = m_room.participant(kStudent, 6, "小明");
    m_room.participant(kStudent2, 6, "小红");
    m_room.settle();
    CanvasView *view = canvas();
    PublicChatView *chat = view->GetChatView();
    ChatDisplayView *list = chat->findChild<ChatDisplayView *>();
    QVERIFY(list);
    QLabel *badge = m_frame->findChild<QLabel *>(QStringLiteral("ChatCountLabel"));
    QVERIFY(badge);

    // The text names another student; the line is the sender's.
    ChatEvent line;
    // The sender is kStudent, while the text claims kStudent2. The row's id must come from the
    // sender the room reports, not from the uid in the text.
    line.uid = qint32(kStudent2);
    line.SetMsg(QStringLiteral("老师好"));
    QCOMPARE(student.sendChat(0, json(line)), 0);
    QTRY_COMPARE(Test::chatMessages(list), QStringList{QStringLiteral("老师好")});
    QCOMPARE(Test::chatRows(list).constFirst().value("id").toUInt(), kStudent);
    QVERIFY(badge->isVisibleTo(m_frame.get()));
    QCOMPARE(badge->text(), QStringLiteral("1"));

    // Text that is no sync command, and a command of another type, are dropped.
    QCOMPARE(student.sendChat(0, "{not json"), 0);
    // A well-formed command, so it passes the JSON conversion and has to be turned away by its
    // type.
    HandupCmd other;
    other.uid = qint32(kStudent);
    QCOMPARE(student.sendChat(0, json(other)), 0);
    // Nothing visible marks a dropped line, so the test lets the room settle and waits a little
    // before it counts again.
    m_room.settle();
    QTest::qWait(50);
    QCOMPARE(Test::chatMessages(list).size(), 1);
    QCOMPARE(badge->text(), QStringLiteral("1"));

    // While the chat is open the counter stays.
    view->onBottombarButtonClicked(2);
    QVERIFY(chat->isVisible());
    line.SetMsg(QStringLiteral("第二句"));
    QCOMPARE(student.sendChat(0, json(line)), 0);
    // The second line arrives in the list, yet the counter keeps its 1: opening the chat did not
    // clear it and the new line did not raise it.
    QTRY_COMPARE(Test::chatMessages(list).size(), 2);
    QCOMPARE(badge->text(), QStringLiteral("1"));
}

// The bridge's signal is emitted directly, so the list has reacted by the time emit returns and no
// waiting is needed. The unknown uid comes first, while the list is still hidden, to show that it
// does not open it.
void tst_CanvasWidgets::handUpReachesTheTeachersList()
{
    QVERIFY(enter(9));
    m_room.participant(kStudent, 6, "小明");
    m_room.settle();
    auto *list = canvas()->findChild<HandupView *>();
    QVERIFY(!list->isVisible());
    emit m_room.bridge()->signal_user_handup(99999); // not in the room
    QVERIFY(!list->isVisible());
    emit m_room.bridge()->signal_user_handup(kStudent);
    QVERIFY(list->isVisible());
}

// Watches the ranking's key from a student's side: opening writes it, closing deletes it, and a
// deletion by somebody else closes the window.
void tst_CanvasWidgets::praiseRankingOpensAndCloses()
{
    QVERIFY(enter(9));
    Participant &student = m_room.participant(kStudent, 6, "小明");
    CanvasView *view = canvas();

    // 502 is the ranking's button on the toolbar.
    view->onToolbarButtonClicked(502);
    PraiseRankingWidget *ranking = view->GetPraiseRankingWidget();
    QVERIFY(ranking && ranking->isVisible());
    QTRY_COMPARE(operationsOn(student, kRankingKey), QStringLiteral("+"));
    QCOMPARE(m_room.store().count(kRankingKey), size_t(1));
    // The record coming back does not write it again.
    m_room.settle();
    // The record returns through feedKeys() to HandlePraiseRankingState(). If showing the window
    // from there wrote the key again, each write would cause the next, and the history would grow
    // beyond one "+".
    QTest::qWait(100);
    QCOMPARE(operationsOn(student, kRankingKey), QStringLiteral("+"));

    // The teacher's close button deletes the key.
    emit ranking->closed();
    QTRY_COMPARE(operationsOn(student, kRankingKey), QStringLiteral("+-"));
    QCOMPARE(m_room.store().count(kRankingKey), size_t(0));

    // Someone else's deletion closes the window; it is made once and shown again.
    view->showPraiseRankingWidget();
    // The same object as before: closing hid the window, it did not delete it.
    QCOMPARE(view->GetPraiseRankingWidget(), ranking);
    QTRY_COMPARE(operationsOn(student, kRankingKey), QStringLiteral("+-+"));
    // The deletion comes back through feedKeys() as HandleDeleteKey(), the way it does for any
    // participant's deletion.
    QCOMPARE(student.kvDelete(kRankingKey), 0);
    QTRY_VERIFY(!ranking->isVisible());
}

// The expected class name per role, empty where no score object may exist. The last row is a
// teacher whose course does not allow scores.
void tst_CanvasWidgets::scoreObjectByRole_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("canGiveScore");
    QTest::addColumn<QString>("kind");
    QTest::newRow("student") << 6 << 1 << "LS::ScoreStudentObject";
    QTest::newRow("teacher") << 9 << 1 << "LS::ScoreTeacherObject";
    QTest::newRow("staff") << 12 << 1 << "";
    QTest::newRow("course without scores") << 9 << 0 << "";
}

void tst_CanvasWidgets::scoreObjectByRole()
{
    QFETCH(int, role);
    QFETCH(int, canGiveScore);
    QFETCH(QString, kind);
    // The permission has to be in place before onConnectNotify(), which is when the score object
    // is made.
    CourseInfo course = canvas()->getCourseInfo();
    course.can_give_score = canGiveScore;
    canvas()->SetCourseInfo(course);
    QVERIFY(enter(role));
    CanvasView *view = canvas();
    view->onConnectNotify();
    ScoreBaseObject *score = view->GetScoreObject();
    // Compared by class name, so that one column covers both kinds. Without an object the name is
    // a null QString, which equals the empty text in the table.
    QCOMPARE(score ? QString::fromLatin1(score->metaObject()->className()) : QString(), kind);
    // Once per connection.
    view->createScoreObject();
    // Asking again leaves the existing object in place instead of making a second one.
    QCOMPARE(view->GetScoreObject(), score);
    // Only the teacher gets the contest button.
    QCOMPARE(view->GetPKButton() != nullptr, role == 9);

    // Score cards for a student who has chosen no gift carry no target.
    emit WebSocketJobDispatcher::getInstance()->scoreNotify(
        WebSocketMsgId(121), QStringLiteral(R"({"score_list":[5],"curr_score":5})"));
    const QStringList told{QStringLiteral("你尚未选择礼物，无法获得奖卡")};
    // Only the student in a course with scores is told; in the other rows the message passes
    // without a toast.
    QCOMPARE(toasts(view), role == 6 && canGiveScore ? told : QStringList());
}

// The local teacher owns the layout, so each change on the canvas must reach the room as a write.
// The student's event log shows how many writes there were and the store shows the last one.
void tst_CanvasWidgets::teacherWritesTheCameraLayout()
{
    QVERIFY(enter(9));
    Participant &student =
        m_room.participant(kStudent, 6, "小明", Zontra::USER_CHAT | Zontra::USER_STAGE);
    m_room.participant(kStudent2, 6, "小红", Zontra::USER_CHAT | Zontra::USER_STAGE);
    CanvasView *view = canvas();
    PeerView *first = addSeat(kStudent);
    PeerView *second = addSeat(kStudent2);
    // Set before the seat is taken in, since the first record is expected to carry it.
    first->setLastMicState(1);

    // Taken in: the record lists the seat with its microphone state.
    view->reservePeerView(first, false);
    QCOMPARE(first->parentWidget(), view);
    QCOMPARE(first->size(), PeerView::realPeerViewBigSizeForCanvas());
    QTRY_COMPARE(operationsOn(student, kCameraKey), QStringLiteral("+"));
    // Reads the record as it stands in the store. at() throws when the key is missing, so it is
    // used only after operationsOn() has shown a set.
    auto stored = [&] {
        return std::dynamic_pointer_cast<UserCameraStateCmd>(
            ConvertJsonToSyncCmd(QByteArray::fromStdString(m_room.store().at(kCameraKey))));
    };
    QCOMPARE(stored()->data.size(), 1);
    QCOMPARE(stored()->data[0].uid, qint32(kStudent));
    QCOMPARE(stored()->data[0].state, 1);
    QCOMPARE(stored()->data[0].width, 320);

    // Moved by the teacher: written again, in uid order, without microphone states.
    view->reservePeerView(second, false);
    // move() places the seat and the emitted signal stands for the end of the teacher's drag; it
    // is the signal that makes the canvas write.
    first->move(200, 100);
    emit first->moved(first->pos());
    // One write for each seat taken in and one for the move.
    QTRY_COMPARE(operationsOn(student, kCameraKey), QStringLiteral("+++"));
    QCOMPARE(stored()->data.size(), 2);
    QCOMPARE(stored()->data[0].uid, qint32(kStudent));
    // The seat's microphone state is still 1, but a record written for a move leaves it at 0.
    QCOMPARE(stored()->data[0].state, 0);
    QCOMPARE(stored()->data[0].x, TransformXToStandard(200));
    QCOMPARE(stored()->data[0].y, TransformYToStandard(100));

    // Removing seats rewrites the record; the last one deletes the key.
    view->removePeerView(second);
    QTRY_COMPARE(operationsOn(student, kCameraKey), QStringLiteral("++++"));
    // The seat's own signal this time, where the other seat went through removePeerView(). Both
    // ways end in the same update of the record.
    emit first->removed();
    QTRY_COMPARE(operationsOn(student, kCameraKey), QStringLiteral("++++-"));
    QCOMPARE(m_room.store().count(kCameraKey), size_t(0));
    QVERIFY(view->GetCanvasPeerViews().isEmpty());
    // A removed seat's moves no longer write.
    emit first->moved(first->pos());
    m_room.settle();
    QTest::qWait(50);
    QCOMPARE(operationsOn(student, kCameraKey), QStringLiteral("++++-"));
}

// The opposite direction: a remote teacher writes layouts and the local student's canvas follows.
// Each record travels from the room through feedKeys() to the canvas, which asks the seat to move.
void tst_CanvasWidgets::studentFollowsTheCameraLayout()
{
    QVERIFY(enter(6, Zontra::USER_CHAT | Zontra::USER_STAGE));
    Participant &teacher = m_room.participant(kRemoteTeacher, 9, "王老师");
    m_room.participant(kStudent, 6, "小明", Zontra::USER_CHAT | Zontra::USER_STAGE);
    CanvasView *view = canvas();
    PeerView *seat = addSeat(kStudent);
    moveOntoCanvasWhenAsked(seat, view);

    UserCameraStateCmd layout;
    layout.data = {seatEntry(kStudent, 9600, 5400)};
    QCOMPARE(teacher.kvSet(kCameraKey, json(layout)), 0);
    // First the seat changes parent and mode, then it reaches its place, so the position further
    // down is awaited on its own.
    QTRY_COMPARE(seat->parentWidget(), view);
    QCOMPARE(seat->GetMode(), PeerView::ModeCanvas);
    QCOMPARE(view->GetCanvasPeerViews().keys(), QList<uint>{kStudent});
    QTRY_COMPARE(seat->pos(), QPoint(TransformXFromStandard(9600), TransformYFromStandard(5400)));
    // A student writes nothing.
    QCOMPARE(operationsOn(teacher, kCameraKey), QStringLiteral("+"));

    // An empty layout sends the seat back.
    QCOMPARE(teacher.kvSet(kCameraKey, json(UserCameraStateCmd())), 0);
    QTRY_COMPARE(seat->GetMode(), PeerView::ModeCameraView);
    QTRY_VERIFY(view->GetCanvasPeerViews().isEmpty());

    // Deleting the key raises every seat.
    QCOMPARE(teacher.kvSet(kCameraKey, json(layout)), 0);
    QTRY_COMPARE(view->GetCanvasPeerViews().keys(), QList<uint>{kStudent});
    QCOMPARE(teacher.kvDelete(kCameraKey), 0);
    QTRY_VERIFY(view->GetCanvasPeerViews().isEmpty());
    QTRY_COMPARE(seat->GetMode(), PeerView::ModeCameraView);
    // All four operations are the teacher's own: a layout, an empty one, the layout again and the
    // deletion.
    QCOMPARE(operationsOn(teacher, kCameraKey), QStringLiteral("+++-"));

    // A seat that appears later goes where the last layout put it.
    QCOMPARE(teacher.kvSet(kCameraKey, json(layout)), 0);
    QTRY_COMPARE(view->GetCanvasPeerViews().keys(), QList<uint>{kStudent});
    m_room.participant(kStudent2, 6, "小红", Zontra::USER_CHAT | Zontra::USER_STAGE);
    PeerView *late = addSeat(kStudent2);
    moveOntoCanvasWhenAsked(late, view);
    // The signal for a new seat makes the canvas look it up in the last layout. That one lists
    // kStudent alone, so the new seat stays where it is.
    emit PeerViewManager::GetInstance()->newPeerViewAdded(kStudent2, late);
    QVERIFY(!view->GetCanvasPeerViews().contains(kStudent2)); // not in the layout
    layout.data.append(seatEntry(kStudent2, 1920, 1080));
    QCOMPARE(teacher.kvSet(kCameraKey, json(layout)), 0);
    QTRY_COMPARE(view->GetCanvasPeerViews().keys(), (QList<uint>{kStudent, kStudent2}));
    // Sent back without a new record, so the last layout still lists this seat. Announcing it once
    // more must put it back on the canvas at 1920, 1080, with no further write by the teacher.
    late->raiseToCameraView();
    QTRY_COMPARE(late->GetMode(), PeerView::ModeCameraView);
    QTRY_COMPARE(view->GetCanvasPeerViews().keys(), QList<uint>{kStudent});
    emit PeerViewManager::GetInstance()->newPeerViewAdded(kStudent2, late);
    QTRY_COMPARE(view->GetCanvasPeerViews().keys(), (QList<uint>{kStudent, kStudent2}));
    QTRY_COMPARE(late->pos(), QPoint(TransformXFromStandard(1920), TransformYFromStandard(1080)));
}

// Records at and beyond the limits. Too large or out of place is corrected and the seat still
// placed; a width or height that is not positive makes the entry void.
void tst_CanvasWidgets::cameraLayoutBounds_data()
{
    QTest::addColumn<QRect>("entry"); // position in standard units, size at the reference
    QTest::addColumn<bool>("placed");
    QTest::newRow("40000 wide") << QRect(9600, 5400, 40000, 30000) << true;
    QTest::newRow("past the bottom right") << QRect(19000, 10700, 320, 240) << true;
    QTest::newRow("before the top left") << QRect(-5000, -5000, 320, 240) << true;
    QTest::newRow("no width") << QRect(9600, 5400, 0, 240) << false;
    QTest::newRow("a negative height") << QRect(9600, 5400, 320, -240) << false;
}

void tst_CanvasWidgets::cameraLayoutBounds()
{
    QFETCH(QRect, entry);
    QFETCH(bool, placed);
    QVERIFY(enter(6, Zontra::USER_CHAT | Zontra::USER_STAGE));
    Participant &intruder = m_room.participant(kStudent2, 6, "小红");
    m_room.participant(kStudent, 6, "小明", Zontra::USER_CHAT | Zontra::USER_STAGE);
    CanvasView *view = canvas();
    PeerView *seat = addSeat(kStudent);
    moveOntoCanvasWhenAsked(seat, view);

    // Written by another student rather than the teacher; the bounds do not depend on who wrote
    // the record.
    QCOMPARE(Test::RoomFixture::writeSeatLayout(intruder, kStudent, entry.x(), entry.y(),
                                                entry.width(), entry.height()),
             0);
    // By now the record has been delivered, so a seat that has not moved was refused rather than
    // late.
    m_room.settle();
    if (!placed) {
        QCOMPARE(seat->GetMode(), PeerView::ModeCameraView);
        QVERIFY(view->GetCanvasPeerViews().isEmpty());
        return;
    }
    QTRY_COMPARE(seat->parentWidget(), view);
    // Wholly on the canvas once it has moved there.
    QTRY_VERIFY(view->rect().contains(seat->geometry()));
    // Fitting the seat in must not shrink it to nothing.
    QVERIFY(!seat->size().isEmpty());
}

// Intervals from 12 to 99 seconds are taken, both ends included; 11 and 100 lie just outside.
// Zero, a negative number and a huge one cover the rest.
void tst_CanvasWidgets::rotatingStageIntervalBounds_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("rotates");
    QTest::newRow("3000000") << 3000000 << false;
    QTest::newRow("11") << 11 << false;
    QTest::newRow("100") << 100 << false;
    QTest::newRow("0") << 0 << false;
    QTest::newRow("-12") << -12 << false;
    QTest::newRow("12") << 12 << true;
    QTest::newRow("99") << 99 << true;
}

void tst_CanvasWidgets::rotatingStageIntervalBounds()
{
    QFETCH(int, seconds);
    QFETCH(bool, rotates);
    QVERIFY(enter(9));
    Participant &intruder = m_room.participant(kStudent, 6, "小明");
    QCOMPARE(Test::RoomFixture::writeRotatingStage(intruder, seconds), 0);
    m_room.settle();
    // For a refused interval there may be no manager at all, so a missing one counts as not
    // started. A rotation that did start is stopped in cleanup().
    const auto *manager = m_room.bridge()->findChild<RotateStageManager *>();
    QCOMPARE(manager && manager->IsStarted(), rotates);
    if (rotates)
        QCOMPARE(manager->GetCurrentRotateTime(), seconds);
}

// The teacher's seat can be on the canvas before the teacher's uid is known. When the uid arrives,
// the entry moves from key 0 to that uid and the seat itself stays the same object.
void tst_CanvasWidgets::teacherSeatUnderUidZero()
{
    QVERIFY(enter(6));
    CanvasView *view = canvas();
    PeerView *seat = addSeat(0, true);
    view->reservePeerView(seat, true);
    QCOMPARE(view->GetCanvasPeerViews().keys(), QList<uint>{0});
    emit PeerViewManager::GetInstance()->realTeacherAdded(kRemoteTeacher);
    QCOMPARE(view->GetCanvasPeerViews().keys(), QList<uint>{kRemoteTeacher});
    QCOMPARE(view->GetCanvasPeerViews().value(kRemoteTeacher), seat);
}

// Toolbar buttons 50 and 106, the screenshot and the screen sharing, each answer with a toast and
// do nothing else.
void tst_CanvasWidgets::fullScreenRefusesShotAndShare()
{
    QVERIFY(enter(9));
    Participant &student = m_room.participant(kStudent, 6, "小明");
    CanvasView *view = canvas();
    view->EnterFullScreenMode();
    view->onToolbarButtonClicked(50);
    QCOMPARE(toasts(view), QStringList{QStringLiteral("全屏模式下不支持截屏，请先退出全屏模式")});
    clearToasts(view);
    view->onToolbarButtonClicked(106);
    QCOMPARE(toasts(view),
             QStringList{QStringLiteral("全屏模式下不支持屏幕共享，请先退出全屏模式")});
    // The screenshot tool opens some time after its button is clicked, so checking at once would
    // pass even if it were on its way.
    QTest::qWait(400);
    QVERIFY(m_frame->isVisible());
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<OEScreenshot *>(top));
    m_room.settle();
    // A share that had started would have reached the student as this event.
    QVERIFY(student.eventsOf("vch_start_play").empty());
}

void tst_CanvasWidgets::screenShotToolOpensLater()
{
    QVERIFY(enter(9));
    CanvasView *view = canvas();
    // The tool is a window of its own and not a child of the canvas, so it is looked for among the
    // top-level widgets.
    auto tool = [] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<OEScreenshot *>(top))
                return found;
        }
        // The cast gives both return statements the same type, which the lambda's deduced return
        // type requires.
        return static_cast<OEScreenshot *>(nullptr);
    };
    view->onToolbarButtonClicked(51);
    // Not there when the click returns, only later from the event loop.
    QVERIFY(!tool());
    QTRY_VERIFY(tool());
    // Turns null when the tool is deleted, which is how the test sees that closing it also
    // destroys it.
    QPointer<OEScreenshot> opened(tool());
    QVERIFY(m_frame->isVisible()); // button 51 keeps the classroom in view
    // Hidden by hand, so that a visible frame at the end can only mean that closing the tool
    // brought it back.
    m_frame->hide();
    opened->close();
    QTRY_VERIFY(opened.isNull());
    QVERIFY(m_frame->isVisible());
}

// The limit is 15 logical pixels on each side, while the picture comes in device pixels. At a
// ratio of 2, a width of 28 is refused and 30 by 30 is kept. The ratio is cut to a whole number
// and is at least 1.
void tst_CanvasWidgets::screenShotSaveStep_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("kept");
    const int ratio = qMax(1, int(QGuiApplication::primaryScreen()->devicePixelRatio()));
    QTest::newRow("too narrow") << QSize(14 * ratio, 200) << false;
    QTest::newRow("too low") << QSize(200, 14 * ratio) << false;
    QTest::newRow("smallest") << QSize(15 * ratio, 15 * ratio) << true;
    QTest::newRow("wide") << QSize(640 * ratio, 360 * ratio) << true;
}

void tst_CanvasWidgets::screenShotSaveStep()
{
    QFETCH(QSize, picture);
    QFETCH(bool, kept);
    QVERIFY(enter(9));
    applySnapshot();
    CanvasView *view = canvas();
    // The picture is put on the main board, so that board has to exist first.
    QVERIFY(view->GetCWWidget(1));
    // The room's grant of object ids, which the classroom window passes on.
    BoardGlobalData::getInstance()->setObjectIdBaseLimitValue(100, 199);
    const QDir folder(UserConfig::Get()->GetTempDataSaveDir());
    // The new file's name depends on the time of saving and cannot be foretold. It is found by
    // comparing the folder before and after.
    const QStringList before = folder.entryList({QStringLiteral("截图-*.png")}, QDir::Files);

    QPixmap shot(picture);
    shot.fill(Qt::darkCyan);
    // Called with a ready picture, as if the tool had just delivered it; no screen is captured.
    view->OnScreenShotTaken(shot);

    const QStringList after = folder.entryList({QStringLiteral("截图-*.png")}, QDir::Files);
    if (!kept) {
        QCOMPARE(toasts(view), QStringList{QStringLiteral("截图尺寸太小，请重新截图")});
        QCOMPARE(after, before);
        QVERIFY(view->GetPendingPictures().isEmpty());
        return;
    }
    QCOMPARE(after.size(), before.size() + 1);
    QString name;
    for (const QString &file : after) {
        if (!before.contains(file))
            name = file;
    }
    const QString saved = folder.filePath(name);
    // A failing check returns from the function early; the guard removes the file in that case as
    // well. It keeps its own copy of the path.
    auto removeSaved = qScopeGuard([saved] { QFile::remove(saved); });
    QVERIFY2(QRegularExpression(QStringLiteral("^截图-\\d{4}(-\\d\\d){5}\\.png$"))
                 .match(name)
                 .hasMatch(),
             qPrintable(name));
    const int ratio = qMax(1, int(QGuiApplication::primaryScreen()->devicePixelRatio()));
    // The file is saved in logical pixels: at a ratio of 2, a shot of 1280 by 720 becomes 640 by
    // 360.
    QCOMPARE(QImage(folder.filePath(name)).size(), picture / ratio);
    // On the main board, waiting for its upload.
    const CanvasView::InsertPicInfo pending = view->GetPendingPictures().value(name);
    // value() gives a default entry when the name is not waiting, so the board number also proves
    // that the entry is there.
    QCOMPARE(pending.boardId, 1);
    QVERIFY(pending.picId >= 0);
}

// With an answer sheet open, a screenshot belongs on the sheet's board and not on the main one.
void tst_CanvasWidgets::screenShotOnTheAnswerSheet()
{
    QVERIFY(enter(9));
    m_room.participant(kStudent, 6, "小明");
    m_room.settle();
    applySnapshot();
    BoardGlobalData::getInstance()->setObjectIdBaseLimitValue(100, 199);
    CanvasView *view = canvas();
    // The room runs a sheet: its records show.
    m_room.bridge()->SetRoomAnswerSheetFlag(true);
    m_room.settle();
    AnswerSheetUserCmd user;
    user.id = qint32(kStudent);
    // The sheet's records are handed to the canvas directly, in the order user, then board,
    // without passing through the room's store.
    view->handleAnswerSheetCommand(shared(user));
    AnswerSheetBoardCmd board;
    board.boardId = 1001;
    view->handleAnswerSheetCommand(shared(board));
    QVERIFY(view->GetAnswerSheetView());
    QCOMPARE(view->GetAnswerSheetView()->getBoardId(), 1001);

    QPixmap shot(300, 200);
    shot.fill(Qt::darkYellow);
    view->OnScreenShotTaken(shot);
    const QHash<QString, CanvasView::InsertPicInfo> pending = view->GetPendingPictures();
    QCOMPARE(pending.size(), 1);
    // 1001 is the board the sheet was opened with; the main board would have given 1.
    QCOMPARE(pending.constBegin()->boardId, 1001);
    QVERIFY(pending.constBegin()->picId >= 0);
    QFile::remove(
        QDir(UserConfig::Get()->GetTempDataSaveDir()).filePath(pending.constBegin().key()));
}

// The screenshot goes up to the drive and onto the board; another participant loads it
// from the address the board's record carries.
void tst_CanvasWidgets::screenShotLoadsForOthers()
{
    QVERIFY(enter(9));
    m_room.participant(kStudent, 6, "小明");
    applySnapshot();
    BoardGlobalData::getInstance()->setObjectIdBaseLimitValue(100, 199);
    // The classroom window's part: the room's z-order grants reach the waiting picture.
    QObject grants;
    connect(m_room.bridge(), &ZoneFrameWrapper::signal_on_atomic_id_notify, &grants,
            [](uint type, uint base, uint) {
                // Grants of type 0 are left out; the others give their base to the picture that is
                // waiting for its place.
                if (type != 0)
                    BoardGlobalData::getInstance()->updatePendingZObject(int(base));
            });
    QPixmap shot(320, 180);
    shot.fill(Qt::darkCyan);
    canvas()->OnScreenShotTaken(shot);
    const QHash<QString, CanvasView::InsertPicInfo> pending = canvas()->GetPendingPictures();
    QCOMPARE(pending.size(), 1);
    const QString saved =
        QDir(UserConfig::Get()->GetTempDataSaveDir()).filePath(pending.constBegin().key());
    auto removeSaved = qScopeGuard([saved] { QFile::remove(saved); });

    QString address;
    // The picture's key is not known beforehand, so the whole store is searched until some picture
    // record has a path. Records that do not convert give a null pointer, which the cast passes on
    // as null. The long limit leaves time for the upload.
    QVERIFY(m_room.waitFor(
        [&] {
            for (const auto &entry : m_room.store()) {
                const auto record = ConvertJsonToSyncCmd(QByteArray::fromStdString(entry.second));
                if (const auto *picture = dynamic_cast<const BoardPictureSyncEvent *>(record.get()))
                    address = picture->path;
            }
            return !address.isEmpty();
        },
        30000));

    // Stands for the other side: it has nothing but the address from the record.
    DownloadHelper participant;
    QSignalSpy loaded(&participant, &DownloadHelper::signal_downloadFileSucceed);
    QSignalSpy failed(&participant, &DownloadHelper::signal_downloadFileNetError);
    const QString copy = QDir(UserConfig::Get()->GetTempDataSaveDir()).filePath("loaded.png");
    auto removeCopy = qScopeGuard([copy] { QFile::remove(copy); });
    participant.DownloadFile(address, copy);
    // Ends on success or failure, whichever comes first, so a failed download does not use up the
    // whole time.
    QVERIFY2(m_room.waitFor([&] { return !loaded.isEmpty() || !failed.isEmpty(); }, 10000),
             qPrintable(address));
    QVERIFY2(failed.isEmpty(), qPrintable(address));
    QFile original(saved);
    QFile received(copy);
    QVERIFY(original.open(QIODevice::ReadOnly) && received.open(QIODevice::ReadOnly));
    // Byte for byte the file that was saved here, not merely a picture of the same size.
    QCOMPARE(received.readAll(), original.readAll());
}

// From 1 to 30 students a sheet may open; the rows with a toast name what stands in its way. An
// empty toast means that the sheet opens.
void tst_CanvasWidgets::answerSheetButton_data()
{
    QTest::addColumn<int>("students");
    QTest::addColumn<bool>("videoInFront");
    QTest::addColumn<QString>("toast");
    QTest::newRow("no student") << 0 << false << "暂无学生";
    QTest::newRow("31 students") << 31 << false << "超过30个学生暂不支持";
    QTest::newRow("video in front") << 5 << true << "当前课件不能使用答题纸";
    QTest::newRow("30 students") << 30 << false << "";
}

void tst_CanvasWidgets::answerSheetButton()
{
    QFETCH(int, students);
    QFETCH(bool, videoInFront);
    QFETCH(QString, toast);
    QVERIFY(enter(9));
    addStudents(students);
    CanvasView *view = canvas();
    if (videoInFront) {
        // Puts a video in front of the boards. The test needs its type, not a playing film, so the
        // address leads to the local machine.
        CWMetaSyncCmd meta;
        meta.cw_id = 11;
        meta.cw_zorder = 5;
        meta.cw_type = CW_VIDEO;
        meta.cw_name = QStringLiteral("a.mp4");
        meta.cw_ori_url = QStringLiteral("http://127.0.0.1:1/a.mp4");
        view->HandleCWCmd(shared(meta));
        QCOMPARE(view->GetCurrDisplayWidget()->GetType(), CW_VIDEO);
    }
    view->onToolbarButtonClicked(105);
    // Joined into one text, so that no toast equals the empty expectation and an unexpected second
    // one fails the comparison.
    QCOMPARE(toasts(view).join(QLatin1Char('|')), toast);
    AnswerSheetView *sheet = view->GetAnswerSheetView();
    QCOMPARE(sheet != nullptr, toast.isEmpty());
    if (!sheet)
        return;
    QCOMPARE(sheet->getIdentity(), ASTeacher);
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->size(), view->size());
    // The sheet covers the canvas and the tab bar is hidden for as long as it is open.
    QVERIFY(!view->findChild<MainTabbarView *>()->isVisible());
    // A second click while it is open does nothing.
    view->onToolbarButtonClicked(105);
    QCOMPARE(view->GetAnswerSheetView(), sheet);
    // Its deletion brings the tab bar back.
    delete sheet;
    // The canvas must notice the deletion by itself and not hand out the old pointer.
    QVERIFY(!view->GetAnswerSheetView());
    QVERIFY(view->findChild<MainTabbarView *>()->isVisible());
}

// Whether the local student takes part depends on the list of users written when the sheet began,
// not on being in the room.
void tst_CanvasWidgets::answerSheetIdentity_data()
{
    QTest::addColumn<bool>("listed");
    QTest::addColumn<int>("identity");
    QTest::newRow("student on the sheet") << true << int(ASStudent);
    QTest::newRow("student who came later") << false << int(ASNeither);
}

void tst_CanvasWidgets::answerSheetIdentity()
{
    QFETCH(bool, listed);
    QFETCH(int, identity);
    QVERIFY(enter(6));
    Participant &teacher = m_room.participant(kRemoteTeacher, 9, "王老师");
    m_room.participant(kStudent, 6, "小明");
    m_room.settle();
    CanvasView *view = canvas();

    AnswerSheetUserCmd user;
    // One user is on the sheet in both rows: the local student, or another one who is in the room.
    user.id = qint32(listed ? m_room.uid() : kStudent);
    QCOMPARE(teacher.kvSet(0x08000000, json(user)), 0);
    AnswerSheetBoardCmd board;
    board.boardId = 1001;
    QCOMPARE(teacher.kvSet(0x080003E8, json(board)), 0);
    // The room's flag comes last, after the user and the board. With all three in place the sheet
    // opens, without an action record.
    QCOMPARE(teacher.stateOp(Zontra::STATE_OP_SET_ROOM_BITS, 0, Zontra::ROOM_ANSWER_SHEET), 0);
    QTRY_VERIFY(view->GetAnswerSheetView());
    AnswerSheetView *sheet = view->GetAnswerSheetView();
    QCOMPARE(int(sheet->getIdentity()), identity);
    // The list holds the sheet's users, not the people in the room. The name is looked up in the
    // room, as the record carries just the id here.
    QCOMPARE(view->GetAnswerSheetUsers().size(), 1);
    if (!listed)
        QCOMPARE(view->GetAnswerSheetUsers().constFirst().name, QStringLiteral("小明"));

    // Deleting the action key takes the sheet away and forgets its users.
    QCOMPARE(teacher.kvDelete(0x080003E9), 0);
    QTRY_VERIFY(!view->GetAnswerSheetView());
    QVERIFY(view->GetAnswerSheetUsers().isEmpty());
}

// Two snapshots with the same user and board, first without an action and then with one.
void tst_CanvasWidgets::answerSheetSnapshotWithoutAction()
{
    QVERIFY(enter(9));
    CanvasView *view = canvas();
    AnswerSheetUserCmd user;
    user.id = 424242; // not in the room
    AnswerSheetBoardCmd board;
    board.boardId = 1001;
    view->handleAnswerSheetInitCommand({shared(user)}, shared(board), nullptr);
    // Without the action nothing is restored, and the users that came along are not kept either.
    QVERIFY(!view->GetAnswerSheetView());
    QVERIFY(view->GetAnswerSheetUsers().isEmpty());

    // With the action, in a room that runs a sheet, the sheet comes back; a user who is
    // gone is named "?".
    m_room.bridge()->SetRoomAnswerSheetFlag(true);
    m_room.settle();
    AnswerSheetActionCmd action;
    action.action = 1;
    view->handleAnswerSheetInitCommand({shared(user)}, shared(board), shared(action));
    QVERIFY(view->GetAnswerSheetView());
    QCOMPARE(view->GetAnswerSheetUsers().constFirst().name, QStringLiteral("?"));
    // Action 1 brings the sheet back with the teacher looking at an answer.
    QVERIFY(view->GetAnswerSheetView()->isPeeking());
}

// The expected card class per role; for role 3 there is none.
void tst_CanvasWidgets::answerCardByRole_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("kind");
    QTest::newRow("student") << 6 << "LS::AnswerCardStudent";
    QTest::newRow("staff") << 12 << "LS::AnswerCardAdmin";
    QTest::newRow("teacher") << 9 << "LS::AnswerCardTeacher";
    QTest::newRow("supervisor") << 3 << "";
}

void tst_CanvasWidgets::answerCardByRole()
{
    QFETCH(int, role);
    QFETCH(QString, kind);
    QVERIFY(enter(role));
    CanvasView *view = canvas();
    // A default status is enough here, as the class is chosen by the local user's role.
    view->initAnswerCard(AnswerCardGadgetStatus());
    AnswerCard *card = view->GetAnswerCard();
    QCOMPARE(card ? QString::fromLatin1(card->metaObject()->className()) : QString(), kind);
    // The first status makes the card; later ones leave it alone.
    view->initAnswerCard(AnswerCardGadgetStatus());
    QCOMPARE(view->GetAnswerCard(), card);
    if (!card)
        return;
    delete card;
    // After the card is deleted the canvas reports none, rather than a pointer to the old one.
    QVERIFY(!view->GetAnswerCard());
}

// Covers the button's place and the smallest number of students. One student is too few;
// contestClosedByTheKeysDeletion() starts with two.
void tst_CanvasWidgets::contestBounds()
{
    QVERIFY(enter(9));
    CanvasView *view = canvas();
    view->onConnectNotify();
    QPushButton *button = view->GetPKButton();
    QVERIFY(button);
    QCOMPARE(button->objectName(), QStringLiteral("BottomPKButton"));
    QCOMPARE(button->size(), QSize(44, 44));
    // Placed in the frame, not in the canvas: 3 pixels from the right edge and 10 from the top.
    // With the frame 1480 wide, x is 1480 - 44 - 3 = 1433.
    QCOMPARE(button->pos(), QPoint(m_frame->width() - 44 - 3, 10));

    m_room.participant(kStudent, 6, "小明");
    m_room.settle();
    view->StartupPK();
    QCOMPARE(toasts(view), QStringList{QStringLiteral("学生人数太少，无法开始PK")});
    QVERIFY(!view->GetPKObject());
    clearToasts(view);

    addStudents(29);
    // The first attempt called StartupPK() directly; this one goes through the button. 30 students
    // are in the room now.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(toasts(view).isEmpty());
    QVERIFY(view->GetPKObject());
    QVERIFY(view->GetPKObject()->isPKAvailable());
    // While a contest runs the same button offers to end it, under another object name and tool
    // tip.
    QCOMPARE(button->objectName(), QStringLiteral("BottomPKButtonClose"));
    QCOMPARE(button->toolTip(), QStringLiteral("结束PK"));
    QTRY_COMPARE(m_room.store().count(0x09000000), size_t(1));
}

// A contest can end by the teacher's hand or because its key disappears. Both show the result, but
// the reward request may follow only the first.
void tst_CanvasWidgets::contestClosedByTheKeysDeletion()
{
    QVERIFY(enter(9));
    Participant &student = m_room.participant(kStudent, 6, "小明");
    m_room.participant(kStudent2, 6, "小红");
    m_room.settle();
    // A course whose contests reward the leading team.
    ClassroomWindow classroom;
    CourseInfo course;
    course.course_id = m_room.courseId();
    course.can_give_score = 1;
    classroom.UpdateCourseInfo(course);
    // Counts what the local service has recorded up to now, so the second contest's single request
    // brings the total to 1.
    const auto rewardRequests = [this] {
        int count = 0;
        for (const auto &request : m_room.service()->requests())
            count += request.path == QLatin1String("/api/v1/score/pk_over_give_score") ? 1 : 0;
        return count;
    };
    CanvasView *view = canvas();
    view->onConnectNotify();
    // Starts a contest, waits until its record is stored and praises kStudent, whose team is then
    // ahead. Without a leader there would be nobody to reward.
    const auto startWithALeader = [&] {
        view->StartupPK();
        QVERIFY(view->GetPKObject() && view->GetPKObject()->isPKAvailable());
        QTRY_COMPARE(m_room.store().count(0x09000000), size_t(1));
        emit m_room.bridge()->signal_user_praised(kStudent);
    };
    startWithALeader();

    // Someone else ends it: the result shows, the button waits for it and is reset, and
    // nobody is rewarded for an end the teacher did not make.
    QCOMPARE(Test::RoomFixture::deleteContest(student), 0);
    QTRY_VERIFY(view->findChild<PKResultWidget *>());
    QPushButton *button = view->GetPKButton();
    QVERIFY(!button->isVisible());
    QCOMPARE(button->objectName(), QStringLiteral("BottomPKButton"));
    // Emitted by hand, so the test need not wait for the result to time out.
    emit view->findChild<PKResultWidget *>()->resultTimeout();
    QVERIFY(button->isVisible());
    m_room.settle();
    // A request sent by mistake would take a moment to arrive, so zero is checked after a pause.
    QTest::qWait(300);
    QCOMPARE(rewardRequests(), 0);

    // The teacher's own end of the next contest rewards the leaders.
    delete view->findChild<PKResultWidget *>();
    // The old result widget is gone by now, so the second contest starts without a leftover of the
    // first.
    startWithALeader();
    view->ClosePK();
    QTRY_COMPARE(rewardRequests(), 1);
}

// A canvas in replay mode, made without a frame or room of its own, gets both kinds of contest
// record and must not create a contest from either.
void tst_CanvasWidgets::contestRecordsIgnoredInReplay()
{
    CanvasView replay(ClassModeReplay, nullptr);
    PKMetaSyncCmd meta;
    meta.groups = {PKGroupItem{0, 3}, PKGroupItem{1, 2}};
    replay.HandlePKMetaData(shared(meta));
    replay.HandlePKUserInfoPackageData(0, QByteArray(7, '\0'));
    QVERIFY(!replay.GetPKObject());
    // Also looks for an object that was created but is not reported by the getter.
    QVERIFY(!replay.findChild<PKObject *>());
}

// Saves a picture of the teacher's canvas with a notice, the ranking and the contest button, to be
// looked at by a person. What it checks itself is that the file is written and the button lies
// inside the frame.
void tst_CanvasWidgets::grabCanvasWidgets()
{
    QVERIFY(enter(9));
    applySnapshot();
    CanvasView *view = canvas();
    view->onConnectNotify();
    view->ShowUserInOutMsg(QStringLiteral("小红 进入了课堂"));
    view->onToolbarButtonClicked(502);
    // Gives the widgets time to be laid out and painted before the grab.
    QTest::qWait(300);
    const QImage shot = m_frame->grab().toImage();
    // LS_GRAB_DIR is set by the build and has to be a string literal, because QStringLiteral works
    // on the literal itself.
    const QString dir = QStringLiteral(LS_GRAB_DIR);
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(shot.save(dir + QStringLiteral("/canvaswidgets-teacher.png")));
    const QPushButton *button = view->GetPKButton();
    QVERIFY(m_frame->rect().contains(button->geometry()));
}

// Written out instead of using QTEST_MAIN, which would create a plain QApplication. The value
// returned by qExec() becomes the exit code, so a failed check makes the program fail.
int main(int argc, char **argv)
{
    // Registers the chat's Qt Quick types, as the client's application object does.
    CustomQApplication app(argc, argv);
    tst_CanvasWidgets test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_canvaswidgets.moc"
