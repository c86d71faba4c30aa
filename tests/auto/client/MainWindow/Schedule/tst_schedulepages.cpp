// The main window's schedule pages on the local service: the code boxes of both pages
// (invitation codes, course ids for replays), the trial class from the title bar and
// from the empty list, the tip panels, reloads (the refresh button, the push channel's
// resumed login, a class that ends, the network coming back), and the upcoming-course
// pop-up. Runs under X; the pages and the pop-up are grabbed into widget-grabs/.

#include "../../Common/SkinTestSupport.h"
#include "MainWindow/ContentWidget.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/NavType.h"
#include "MainWindow/Schedule/CourseDesktopWidget.h"
#include "MainWindow/Schedule/CourseDesktopWidgetBtm.h"
#include "MainWindow/Schedule/CourseDesktopWidgetUpper.h"
#include "MainWindow/Schedule/CourseInfoBoxWidget.h"
#include "MainWindow/Schedule/CourseListBaseWidget.h"
#include "MainWindow/Schedule/CourseListFutureWidget.h"
#include "MainWindow/Schedule/CourseTreeContentItemWidget.h"
#include "MainWindow/Schedule/CourseTreeWidget.h"
#include "MainWindow/Schedule/Data/CourseDataHolder.h"
#include "MainWindow/Schedule/Data/CoursePagedDataHolder.h"
#include "MainWindow/Schedule/Object/CourseInfoObject.h"
#include "MainWindow/Schedule/ScheduleEditBox.h"
#include "MainWindow/Schedule/ScheduleViewManager.h"
#include "MainWindow/Schedule/ScheduleViewV2.h"
#include "MainWindow/Schedule/TipPanel.h"
#include "UserConfig.h"

#include "ClassroomWindow/ClassroomLauncher.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/ClassroomWindowNotifier.h"
#include "ClassroomWindow/OurVeltro.h"
#include "Common/CustomEditBox.h"
#include "Common/MovieLabel.h"
#include "Common/RoundImgLabel.h"
#include "Common/TimeCalibrator.h"
#include "Common/ToastWidget.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "WebSocket/Job/WebSocketJobDispatcher.h"

#include "Base/Locale.h"

#include "LocalService.h"
#include "PushService.h"
#include "RoomFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTextLayout>

#include <memory>

using namespace LS;
using LS::Test::RecordedRequest;
using LS::Test::RoomFixture;
using LS::Test::ScriptedReply;

namespace LS {
namespace Test {
// The course routes of the demo, put back after a test scripted some of them.
void registerCourseRoutes(LocalService &service, const std::shared_ptr<DemoState> &state);
} // namespace Test
} // namespace LS

namespace {

// Upper bound for the waits. The QTRY macros and the spies return as soon as their condition
// holds, so a passing run doesn't spend this time, and a failing one gives up after ten seconds.
constexpr int kWaitMs = 10000;
constexpr quint32 kOtherUid = 20002;

// Looks the string up by its id, so the expected texts follow the language the client has loaded
// instead of repeating its wording here.
QString text(const char *id)
{
    return Locale::GetInstance()->GetStringFromID(QLatin1String(id));
}

// Both the scripted routes and the search in the recorded requests build their paths here, so a
// test that scripts a command and then counts it uses the same string.
QString coursePath(const char *command)
{
    return QStringLiteral("/api/v1/course/") + QLatin1String(command);
}

// Uses the calibrated clock, not the system one. Negative hours give past times: -26 yields now
// minus 93600 seconds.
qint64 hoursFromNow(int hours)
{
    return TimeCalibrator::currentDateTime().toSecsSinceEpoch() + hours * 3600;
}

// Room id and invitation code are derived from the course id: "2009030" gives room 60000 + 30 =
// 60030 and code "7" + "09030" = "709030". Two ids with the same last three digits share a room,
// so a test that needs separate rooms must choose its ids accordingly or set room_id itself.
CourseInfo makeCourse(const QString &id, qint64 time, const QString &name)
{
    CourseInfo info;
    info.course_id = id;
    info.room_id = 60000 + id.right(3).toUInt();
    info.course_time = time;
    info.course_name = name;
    info.host_uid = kOtherUid;
    info.host_phone = QStringLiteral("13900000009");
    info.duration = 2700;
    info.invitationCode = QStringLiteral("7") + id.right(5);
    info.teacher.nick_name = QStringLiteral("李老师");
    return info;
}

// The inverse of the client's parsing: course fields go under course_info and the teacher's under
// teacher_info. The same shape serves the upcoming list, the history, the replay answer and the
// pushed course. The casts to qint64 select QJsonValue's integer constructor for the numeric ids.
QJsonObject toJson(const CourseInfo &c)
{
    return {{QStringLiteral("course_info"),
             QJsonObject{{QStringLiteral("course_id"), c.course_id},
                         {QStringLiteral("room_id"), qint64(c.room_id)},
                         {QStringLiteral("course_time"), c.course_time},
                         {QStringLiteral("course_name"), c.course_name},
                         {QStringLiteral("host_uid"), qint64(c.host_uid)},
                         {QStringLiteral("host_phone"), c.host_phone},
                         {QStringLiteral("invitationCode"), c.invitationCode},
                         {QStringLiteral("duration"), c.duration},
                         {QStringLiteral("isrecord"), c.isrecord},
                         {QStringLiteral("recordurl"), c.recordurl},
                         {QStringLiteral("class_type"), c.class_type}}},
            {QStringLiteral("teacher_info"),
             QJsonObject{{QStringLiteral("photo_url"), c.teacher.photo_url},
                         {QStringLiteral("nick_name"), c.teacher.nick_name}}}};
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A delay holds the answer back so that a test can look at the page while the request is still in
// flight. Zero leaves the reply undelayed.
ScriptedReply jsonReply(const QJsonObject &object, int delayMs = 0)
{
    ScriptedReply reply = ScriptedReply::json(compact(object));
    reply.delayMs = delayMs;
    return reply;
}

// The connection drops without an answer, so the client sees a network failure and not an error
// code from the service. The two lead to different toasts in the code box tests.
ScriptedReply droppedReply()
{
    ScriptedReply reply;
    reply.dropConnection = true;
    return reply;
}

// An empty list is still a successful answer, which leads to the empty-schedule panel and not to
// the network error panel.
ScriptedReply courseListReply(const QList<CourseInfo> &courses)
{
    QJsonArray array;
    for (const CourseInfo &course : courses)
        array.append(toJson(course));
    return jsonReply({{QStringLiteral("code"), 0},
                      {QStringLiteral("kind"), 1},
                      {QStringLiteral("course_list"), array}});
}

// Describes everything as a single page: total is the number of courses, and pages is 0 for none
// and 1 otherwise. Keep to ten courses at most, or total and pages would contradict the page size.
ScriptedReply historyReply(const QList<CourseInfo> &courses)
{
    QJsonArray array;
    for (const CourseInfo &course : courses)
        array.append(toJson(course));
    return jsonReply({{QStringLiteral("code"), 0},
                      {QStringLiteral("total"), courses.size()},
                      {QStringLiteral("pages"), courses.isEmpty() ? 0 : 1},
                      {QStringLiteral("page_size"), 10},
                      {QStringLiteral("course_list"), array}});
}

// Looks at direct children only. A page and the course list inside it can both carry toasts, and
// the tests use this to check which of the two a message was shown on.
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

// Deletes at once instead of waiting for the toasts to go by themselves, so the next toastTexts()
// sees only what was shown afterwards. The list from findChildren is a copy, so the deletions
// don't disturb it.
void dropToasts(const QWidget *widget)
{
    const auto toasts = widget->findChildren<ToastWidget *>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(toasts);
}

// A body that isn't a JSON object gives an empty object. Its values then read as empty strings,
// and the comparison in the test fails with a readable message.
QJsonObject bodyOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// deleteLater() normally takes effect only when control returns to an event loop. Sending the
// posted DeferredDelete events by hand, for all receivers, completes those deletions before the
// next line runs.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void pressEnter(QWidget *target)
{
    QTest::keyClick(target, Qt::Key_Return);
}

using LS::Test::drawnWithRealGlyphs;

// The widget lies inside `frame` and its text fits in it.
bool shownWhole(const QWidget *widget, const QString &shown, const QWidget *frame, int inset = 0)
{
    // The widget may be nested several levels below the frame, so its corner is mapped into the
    // frame's coordinates before the containment check.
    const QRect area(widget->mapTo(frame, QPoint(0, 0)), widget->size());
    // The inset is width that the text can't use, such as margins or a button inside an edit. With
    // an inset of 36, a text 100 pixels wide needs a widget of at least 136.
    return frame->rect().contains(area) &&
           widget->fontMetrics().horizontalAdvance(shown) + inset <= widget->width();
}

// A failed QVERIFY leaves only this function. The test is marked as failed, but the caller carries
// on with its next line.
void saveGrab(const QImage &image, const QString &name)
{
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/") + name));
}

// A classroom window of a course, as the launcher would leave it.
class OpenClassroom : public ClassroomWindow
{
public:
    // The default argument leaves an empty course, which matches none of the courses in the tests.
    // Several tests create the window without keeping a pointer, and cleanup() then deletes it
    // through GetCurrentClassroom().
    explicit OpenClassroom(const CourseInfo &course = CourseInfo()) { m_courseInfo = course; }
};

} // namespace

// Every test shares one main window and one local service, set up once in initTestCase(). Qt Test
// runs the slots in the order they are declared, with init() and cleanup() around each test and
// each data row. These reset routes, recorded requests, toasts and stray windows, but not the
// loaded courses. A test that depends on the contents of a list therefore has to reload it first,
// through Refresh() or the reload helpers. The spies on the launcher's rejection signals stand in
// for entering a classroom.
class tst_SchedulePages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void upcomingCodeBox();
    void codeBoxNetworkFailure();
    void pastCodeBox_data();
    void pastCodeBox();
    void trialCourseInSchedule();
    void trialWaitTexts_data();
    void trialWaitTexts();
    void tipPanels();
    void netErrorReloadsOnceWhenNetworkReturns();
    void refreshBurstReloadsOnce();
    void resumedLoginReloads_data();
    void resumedLoginReloads();
    void courseOverMarksPastPage();
    void pastPageBoxesTradeWidth();
    void searchAnswerAfterReload();
    void jumpToShowsTheWholeSchedule();

    void popupPlacement();
    void popupClosesForItsRoomOnly();
    void popupPhotoAndEntry();

    void grabUpcomingPage();
    void grabPastPageWithSearch();
    void grabPopup();

private:
    // The cast gives null for a page that is not a ScheduleViewV2. The callers use the result
    // unchecked, so pass only the two schedule pages.
    ScheduleViewV2 *page(int nav) const;
    CourseListBaseWidget *list(int nav) const { return page(nav)->listWidget(); }
    // A snapshot, filtered by path, in the order the service recorded the requests. Call it again
    // to see later ones.
    QList<RecordedRequest> requests(const char *command) const;
    // Each helper scripts the answer, refreshes the page and returns true once the list reports a
    // new status, whatever that status is. The callers check it themselves where it matters.
    bool reloadFuture(const ScriptedReply &reply);
    bool reloadFuture() { return reloadFuture(courseListReply({})); }
    bool reloadHistory(const ScriptedReply &reply);
    void restoreDemoRoutes();
    QString photoUrl() const { return m_room.baseUrl() + QStringLiteral("cdn/avatars/10001.png"); }

    // Must outlive the window, whose pages talk to it: cleanupTestCase() deletes the window first
    // and stops the service afterwards.
    RoomFixture m_room;
    QPointer<MainWindow> m_window;
};

void tst_SchedulePages::initTestCase()
{
    // Has to come before the main window, which loads both pages as soon as it is built and would
    // otherwise have nothing to talk to.
    QVERIFY(m_room.start(RoomFixture::Push));
    // With entry refused, an attempt to enter a class ends in the launcher's rejection signals.
    // The tests count those and read lastRequested() to learn which course was meant.
    m_room.refuseClassroomEntry();
    // QSignalSpy stores signal arguments as QVariants, which needs these types to be known to the
    // meta-object system.
    qRegisterMetaType<CourseListBaseWidget::CourseListState>();
    qRegisterMetaType<QSharedPointer<CourseInfoObject>>();
    QFile css(QStringLiteral(":/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    // Set before any window is created, since the sizes and fonts that later tests measure depend
    // on the skin.
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));

    // The main window builds both pages, shows the upcoming one and loads both.
    QSignalSpy loaded(CourseDataHolder::getInstance(), &CourseDataHolder::refreshFinished);
    m_window = new MainWindow;
    m_window->move(40, 40);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // The boxes of the pages react to taking the keyboard focus.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // Later tests push a course over this connection, so the client's message 100 must have
    // reached the push service before they start.
    QVERIFY(QTest::qWaitFor([this] { return !m_room.push()->received(100).isEmpty(); }, kWaitMs));
    // The load may finish during the waits above. wait() would miss that signal, as it reports
    // only new ones, so the count is checked first.
    QVERIFY(loaded.size() > 0 || loaded.wait(kWaitMs));
    QCOMPARE(m_window->contentWidget()->currentPage(), page(NavFutureSchedule));
    // The history loads with its own request. Waiting for its tree keeps that request out of the
    // first test, where it would upset the counts.
    QTRY_COMPARE_WITH_TIMEOUT(list(NavHistorySchedule)->stack()->currentWidget(),
                              list(NavHistorySchedule)->intactTree(), kWaitMs);
}

// Runs before each data row too. Without it, a route scripted by the previous row would still
// answer, and its requests would be included in the counts.
void tst_SchedulePages::init()
{
    restoreDemoRoutes();
    m_room.service()->clearRequests();
}

// Undoes what a test may leave behind even when it stopped at a failed check, because a failed
// QVERIFY skips the rest of the test body but not this slot.
void tst_SchedulePages::cleanup()
{
    // Without an open class the pointer is null and the delete does nothing. An open one left in
    // place would make the next test's attempts to enter fail for the wrong reason.
    delete ClassroomWindow::GetCurrentClassroom();
    // Covers pop-ups and credits windows that are still fading or were never closed.
    // topLevelWidgets() returns a copy, so deleting inside the loop leaves the iteration intact.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<OurVeltro *>(widget) || qobject_cast<CourseDesktopWidget *>(widget))
            delete widget;
    }
    // Toasts are dropped on five widgets because toastTexts() looks at direct children only and
    // messages appear on the window, the pages and the lists.
    dropToasts(m_window);
    dropToasts(page(NavFutureSchedule));
    dropToasts(page(NavHistorySchedule));
    dropToasts(list(NavFutureSchedule));
    dropToasts(list(NavHistorySchedule));
    // Tests start from the upcoming page. Some of them check that the past page is merely marked
    // for a reload, which holds only while it isn't the current one.
    m_window->navTo(NavFutureSchedule);
    flushDeletes();
}

// The order matters: the window goes while the service still runs, then the deletions it postponed
// are carried out, and only then is the service stopped.
void tst_SchedulePages::cleanupTestCase()
{
    delete m_window.data();
    flushDeletes();
    m_room.stop();
}

ScheduleViewV2 *tst_SchedulePages::page(int nav) const
{
    return qobject_cast<ScheduleViewV2 *>(m_window->contentWidget()->page(nav));
}

QList<RecordedRequest> tst_SchedulePages::requests(const char *command) const
{
    QList<RecordedRequest> found;
    const QList<RecordedRequest> all = m_room.service()->requests();
    for (const RecordedRequest &request : all) {
        // Compares the whole path, so a command whose name merely begins with the same letters
        // isn't counted.
        if (request.path == coursePath(command))
            found << request;
    }
    return found;
}

// Registering the routes again replaces what a test scripted. The shared pointer has a deleter
// that does nothing, so the state survives when the routes let go of it.
void tst_SchedulePages::restoreDemoRoutes()
{
    // The fixture owns the demo state; the routes only borrow it.
    Test::registerCourseRoutes(*m_room.service(),
                               std::shared_ptr<Test::DemoState>(m_room.demo(), [](auto *) {}));
}

// The scripted route stays in place until the next init(), so further refreshes within the same
// test get the same answer unless it is scripted anew.
bool tst_SchedulePages::reloadFuture(const ScriptedReply &reply)
{
    m_room.service()->addRoute(QStringLiteral("POST"), coursePath("get_user_courses"), reply);
    QSignalSpy done(list(NavFutureSchedule), &CourseListBaseWidget::statusChanged);
    page(NavFutureSchedule)->Refresh();
    // wait() counts only signals that arrive while it runs. The spy is therefore used here for the
    // status that follows the answer, and false means that none came within ten seconds.
    return done.wait(kWaitMs);
}

// Works while the upcoming page is shown, because Refresh() loads at once and doesn't wait for the
// page to become current.
bool tst_SchedulePages::reloadHistory(const ScriptedReply &reply)
{
    m_room.service()->addRoute(QStringLiteral("POST"), coursePath("history_meta"), reply);
    QSignalSpy done(list(NavHistorySchedule), &CourseListBaseWidget::statusChanged);
    page(NavHistorySchedule)->Refresh();
    return done.wait(kWaitMs);
}

// ---- Code boxes --------------------------------------------------------------

void tst_SchedulePages::upcomingCodeBox()
{
    QSignalSpy loaded(CourseDataHolder::getInstance(), &CourseDataHolder::refreshFinished);
    // An earlier test may have left a different schedule. The first case below needs the demo's
    // live course in the list, or its code would be sent to the service instead.
    page(NavFutureSchedule)->Refresh();
    QVERIFY(loaded.wait(kWaitMs));

    ScheduleViewV2 *future = page(NavFutureSchedule);
    ScheduleEditBox *box = future->codeBox();
    CourseListBaseWidget *courses = future->listWidget();
    ClassroomLauncher *launcher = m_window->launcher();
    // Counts attempts to enter. The count accumulates over the whole test: one after the listed
    // code, two after the past course's code, and unchanged by every case that must not enter.
    QSignalSpy launched(launcher, &ClassroomLauncher::enterRoomRejected);
    QVERIFY(!box->confirmButton()->isEnabled());
    QVERIFY(box->confirmButton()->isVisible());

    // A listed course's code enters it without asking the service.
    box->SetCurrText(QLatin1String(Test::kDemoLive.invite));
    // Setting the text from code enables the button just as typing would, so the box reacts to the
    // text and not to key events.
    QVERIFY(box->confirmButton()->isEnabled());
    box->confirmButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(launched.size(), 1, kWaitMs);
    QCOMPARE(launcher->lastRequested().course_id, QLatin1String(Test::kDemoLive.id));
    // The box empties once the code has been handed on, and an empty box disables its button
    // again.
    QVERIFY(box->GetCurrText().isEmpty());
    QVERIFY(!box->confirmButton()->isEnabled());
    QVERIFY(requests("join_course").isEmpty());

    // Blanks around an unknown code go; the service is asked to join by the digits.
    box->SetCurrText(QStringLiteral(" 123456 "));
    pressEnter(box->lineEdit());
    // Checked without waiting: the box is emptied when the code is handed on, before the service
    // has answered. A refused code therefore isn't restored.
    QVERIFY(box->GetCurrText().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(requests("join_course").size(), 1, kWaitMs);
    QCOMPARE(
        bodyOf(requests("join_course").first()).value(QStringLiteral("invite_code")).toString(),
        QStringLiteral("123456"));
    // Its refusal goes to the error handler, which shows the service's message.
    QTRY_COMPARE_WITH_TIMEOUT(toastTexts(courses), QStringList{"invalid invitation code"}, kWaitMs);
    // The refused code didn't lead to an entry; the count is still that of the listed course.
    QCOMPARE(launched.size(), 1);

    // A code the schedule lacks (a past course's) joins, then enters what came back.
    box->SetCurrText(QLatin1String(Test::kDemoPast.invite));
    pressEnter(box->lineEdit());
    QTRY_COMPARE_WITH_TIMEOUT(launched.size(), 2, kWaitMs);
    QCOMPARE(launcher->lastRequested().course_id, QLatin1String(Test::kDemoPast.id));
    // The join for 123456 and this one. The listed course added none.
    QCOMPARE(requests("join_course").size(), 2);

    // Seven digits open the credits and send nothing.
    box->SetCurrText(QStringLiteral("1234567"));
    pressEnter(box->lineEdit());
    QTRY_VERIFY_WITH_TIMEOUT(m_window->findChild<OurVeltro *>(), kWaitMs);
    QVERIFY(m_window->findChild<OurVeltro *>()->isVisible());
    // The absence of a request can't be waited for, so the test gives a wrongly sent one 200 ms to
    // show up before it counts.
    QTest::qWait(200);
    QCOMPARE(requests("join_course").size(), 2);
    QCOMPARE(launched.size(), 2);
    m_window->findChild<OurVeltro *>()->close();

    // With a class open nothing is handed on and the box keeps its text.
    new OpenClassroom;
    // The blanks are deliberate. If the box trimmed or rewrote its text before checking for an
    // open class, the comparison below would notice.
    box->SetCurrText(QStringLiteral(" 123456 "));
    pressEnter(box->lineEdit());
    // This message appears on the page, while the service's refusal above appeared on the list.
    // The older toast therefore doesn't get into this comparison.
    QCOMPARE(toastTexts(future),
             QStringList{text("IDS_ALREADY_IN_CLASS") + "," + text("IDS_PLEASE_LEAVE_CLASS")});
    QCOMPARE(box->GetCurrText(), QStringLiteral(" 123456 "));
    QTest::qWait(200);
    QCOMPARE(requests("join_course").size(), 2);
    QCOMPARE(launched.size(), 2);

    // The box takes digits only, seven at most.
    box->clear();
    box->lineEdit()->setFocus();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("12ab345678"));
    // Typing 12ab345678 loses the two letters, which leaves 12345678, and then the eighth digit,
    // which leaves 1234567.
    QCOMPARE(box->GetCurrText(), QStringLiteral("1234567"));
}

void tst_SchedulePages::codeBoxNetworkFailure()
{
    // Replaces the demo's route for this test only; init() puts it back before the next one.
    m_room.service()->addRoute(QStringLiteral("POST"), coursePath("join_course"), droppedReply());
    ScheduleEditBox *box = page(NavFutureSchedule)->codeBox();
    box->SetCurrText(QStringLiteral("999999"));
    box->confirmButton()->click();
    // The client's own text is expected, since a dropped connection brings no message from the
    // service.
    QTRY_COMPARE_WITH_TIMEOUT(toastTexts(list(NavFutureSchedule)),
                              QStringList{text("IDS_JOIN_CLASS_NET_ERROR")}, kWaitMs);
}

void tst_SchedulePages::pastCodeBox_data()
{
    QTest::addColumn<QString>("courseId");
    QTest::addColumn<QByteArray>("reply"); // empty: the demo's answer; "drop": no answer
    QTest::addColumn<QString>("toast");    // empty: the replay is asked for

    // Builds the service's answer for a course with the given recording fields. Both rows using it
    // expect a toast, and they differ only in isrecord: 0 means no replay was set, and 1 with an
    // empty address means it isn't ready.
    const auto info = [](int isrecord, const char *url) {
        QJsonObject course = toJson(makeCourse(QStringLiteral("2009001"), 0, "回放课"));
        // value() returns a copy, so the changed fields have to be inserted back into the course
        // below. Without that step the answer would keep makeCourse's defaults.
        QJsonObject fields = course.value(QStringLiteral("course_info")).toObject();
        fields.insert(QStringLiteral("isrecord"), isrecord);
        fields.insert(QStringLiteral("recordurl"), QLatin1String(url));
        course.insert(QStringLiteral("course_info"), fields);
        return compact({{QStringLiteral("code"), 0},
                        {QStringLiteral("course_id"), QStringLiteral("2009001")},
                        {QStringLiteral("info"), course}});
    };
    // The course id is of a demo course, so the demo's own answer supplies the recording. An empty
    // toast text tells the test to expect a replay.
    QTest::newRow("recorded") << QString::fromLatin1(Test::kDemoPast.id) << QByteArray()
                              << QString();
    QTest::newRow("not recorded") << "2009001" << info(0, "") << text("IDS_COURSE_REPLAY_NOT_SET");
    QTest::newRow("not ready") << "2009001" << info(1, "") << text("IDS_COURSE_REPLAY_NOT_READY");
    // No reply is scripted here. The demo doesn't know the id and refuses it, and the expected
    // text is the service's message, not a localized one.
    QTest::newRow("unknown") << "2009999" << QByteArray() << "course not found";
    QTest::newRow("network") << "2009001" << QByteArray("drop")
                             << text("IDS_WATCH_REPLAY_NET_ERROR");
}

void tst_SchedulePages::pastCodeBox()
{
    QFETCH(QString, courseId);
    QFETCH(QByteArray, reply);
    QFETCH(QString, toast);
    // The marker must be tested before the general case, or the word would be sent to the client
    // as the body of an answer.
    if (reply == "drop") {
        m_room.service()->addRoute(QStringLiteral("POST"), coursePath("playback_record"),
                                   droppedReply());
    } else if (!reply.isEmpty()) {
        m_room.service()->addRoute(QStringLiteral("POST"), coursePath("playback_record"),
                                   ScriptedReply::json(reply));
    }
    m_window->navTo(NavHistorySchedule);
    ScheduleViewV2 *past = page(NavHistorySchedule);
    QSignalSpy replays(m_window->launcher(), &ClassroomLauncher::enterReplayRejected);

    // A tab and a blank around the id show that more than plain spaces is trimmed. The request is
    // compared with the bare id below.
    past->codeBox()->SetCurrText(QStringLiteral("\t") + courseId + QStringLiteral(" "));
    pressEnter(past->codeBox()->lineEdit());
    QVERIFY(past->codeBox()->GetCurrText().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(requests("playback_record").size(), 1, kWaitMs);
    QCOMPARE(bodyOf(requests("playback_record").first()).value("course_id").toString(), courseId);
    // Exactly one outcome is allowed per row: either a replay attempt and no toast, or the toast
    // and no attempt.
    if (toast.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(replays.size(), 1, kWaitMs);
        QCOMPARE(m_window->launcher()->lastRequested().course_id, courseId);
        // Only an id was typed, so a recording address in the launcher's request shows that the
        // service's answer was passed along.
        QVERIFY(!m_window->launcher()->lastRequested().recordurl.isEmpty());
        QVERIFY(toastTexts(past->listWidget()).isEmpty());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(toastTexts(past->listWidget()), QStringList{toast}, kWaitMs);
        QCOMPARE(replays.size(), 0);
    }
}

// ---- Trial classes -----------------------------------------------------------

void tst_SchedulePages::trialCourseInSchedule()
{
    // The demo schedule holds the teacher's own trial course.
    QSignalSpy loaded(CourseDataHolder::getInstance(), &CourseDataHolder::refreshFinished);
    page(NavFutureSchedule)->Refresh();
    QVERIFY(loaded.wait(kWaitMs));
    // The precondition for the whole test: with a trial course in the schedule, the button enters
    // that course instead of asking the service to create one.
    QVERIFY(CourseDataHolder::getInstance()->isTrialCourseExist());
    QPushButton *trial = page(NavFutureSchedule)->trialButton();
    ClassroomLauncher *launcher = m_window->launcher();
    QSignalSpy launched(launcher, &ClassroomLauncher::enterRoomRejected);

    trial->click();
    QTRY_COMPARE_WITH_TIMEOUT(launched.size(), 1, kWaitMs);
    QCOMPARE(launcher->lastRequested().course_id, QLatin1String(Test::kDemoTrial.id));

    // Its open classroom is only brought forward.
    auto *classroom = new OpenClassroom(CourseDataHolder::getInstance()->trialCourseInfo());
    trial->click();
    // The window was created but not shown, so its being visible now is the effect of the click.
    QVERIFY(classroom->isVisible());
    QCOMPARE(launched.size(), 1);
    // Removed so that the next window is the only open class. Otherwise the button could find the
    // trial's own classroom again.
    delete classroom;

    // Another open class: the entry is refused on the main window.
    dropToasts(m_window);
    new OpenClassroom(makeCourse(QStringLiteral("2009002"), hoursFromNow(1), "别的课"));
    trial->click();
    QCOMPARE(launched.size(), 1);
    QCOMPARE(toastTexts(m_window), QStringList{text("IDS_PLEASE_LEAVE_CLASS")});
    // Covers all three clicks of the test: none of them asked the service for a new trial course.
    QVERIFY(requests("create_trial").isEmpty());
}

void tst_SchedulePages::trialWaitTexts_data()
{
    QTest::addColumn<bool>("fromTitleBar");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("expected");

    // The expected text is put together as the client does it: the head, the minutes if any, the
    // seconds if any, then the tail. 330 seconds reads 5 minutes 30 seconds, 300 drops the seconds
    // and 45 drops the minutes.
    const QString head = text("IDS_TRY_FREQUENT_TIP") + ", " + text("IDS_TRY_FREQUENT_TIP_PRE");
    const QString tail = text("IDS_TRY_FREQUENT_TIP_POST");
    const QString second = text("IDS_SECOND");
    for (bool titleBar : {true, false}) {
        // The two places use different words for the minute, so a mix-up between them fails even
        // when the numbers are right.
        const QString minute = text(titleBar ? "IDS_MINUTE" : "IDS_SHORT_MINUTE");
        const char *where = titleBar ? "title bar" : "empty list";
        QTest::addRow("%s, 330 s", where)
            << titleBar << 330 << head + "5" + minute + "30" + second + tail;
        QTest::addRow("%s, 300 s", where) << titleBar << 300 << head + "5" + minute + tail;
        QTest::addRow("%s, 45 s", where) << titleBar << 45 << head + "45" + second + tail;
    }
}

void tst_SchedulePages::trialWaitTexts()
{
    QFETCH(bool, fromTitleBar);
    QFETCH(int, interval);
    QFETCH(QString, expected);

    // An empty schedule: no trial course yet, and the list offers its button.
    QVERIFY(reloadFuture());
    ScheduleViewV2 *future = page(NavFutureSchedule);
    TipPanel *panel = future->listWidget()->tipPanel();
    // Without this panel the list's trial button isn't offered, and the half of the rows that
    // click it would test nothing.
    QCOMPARE(panel->panelType(), TipPanel::NoClass);
    // The non-zero code makes the answer a refusal, and try_interval is the wait in seconds that
    // the toast spells out. The 500 ms delay leaves time to see both buttons disabled.
    m_room.service()->addRoute(QStringLiteral("POST"), coursePath("create_trial"),
                               jsonReply({{QStringLiteral("code"), 50},
                                          {QStringLiteral("msg"), QStringLiteral("too often")},
                                          {QStringLiteral("try_interval"), interval}},
                                         500));

    if (fromTitleBar)
        future->trialButton()->click();
    else
        panel->tryButton()->click();
    // Both ways stay closed until the answer.
    QVERIFY(!future->trialButton()->isEnabled());
    QVERIFY(!panel->tryButton()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(requests("create_trial").size(), 1, kWaitMs);
    QCOMPARE(bodyOf(requests("create_trial").first()).value("host_phone").toString(),
             UserConfig::Get()->GetAccount());
    // Still within the 500 ms delay: the request has arrived at the service, but the answer hasn't
    // left it. Buttons that were enabled again as soon as the request was sent would fail here.
    QTest::qWait(200);
    QVERIFY(!future->trialButton()->isEnabled());
    QVERIFY(!panel->tryButton()->isEnabled());

    // The refusal is shown where the user clicked: on the page for the title bar's button, on the
    // list for the panel's.
    QWidget *toastParent = fromTitleBar ? static_cast<QWidget *>(future) : future->listWidget();
    QTRY_COMPARE_WITH_TIMEOUT(toastTexts(toastParent), QStringList{expected}, kWaitMs);
    // Checked without waiting once the toast is there, so both buttons must be enabled again by
    // the time the message appears. This holds for the button that wasn't clicked as well.
    QVERIFY(future->trialButton()->isEnabled());
    QVERIFY(panel->tryButton()->isEnabled());
}

// ---- Tip panels and reloads --------------------------------------------------

void tst_SchedulePages::tipPanels()
{
    CourseListBaseWidget *future = list(NavFutureSchedule);
    TipPanel *panel = future->tipPanel();

    // Loading while the schedule is on its way.
    m_room.service()->addRoute(QStringLiteral("POST"), coursePath("get_user_courses"),
                               courseListReply({}));
    // The same empty schedule, 400 ms late, so that the loading state lasts long enough to be
    // examined.
    ScriptedReply slow = courseListReply({});
    slow.delayMs = 400;
    m_room.service()->addRoute(QStringLiteral("POST"), coursePath("get_user_courses"), slow);
    QSignalSpy status(future, &CourseListBaseWidget::statusChanged);
    page(NavFutureSchedule)->Refresh();
    // Read straight after Refresh(), without running the event loop, so the page has to switch to
    // the loading panel within the call.
    QCOMPARE(future->stack()->currentWidget(), panel);
    QCOMPARE(panel->panelType(), TipPanel::Loading);
    QCOMPARE(panel->textLabel()->text(), text("IDS_GETTING_COURSE_LIST"));
    QVERIFY(panel->iconLabel()->movie());
    QCOMPARE(panel->iconLabel()->size(), QSize(28, 28));

    // An empty schedule: the picture and the trial button, no text.
    QVERIFY(status.wait(kWaitMs));
    QCOMPARE(future->status(), CourseListBaseWidget::Intact);
    QCOMPARE(panel->panelType(), TipPanel::NoClass);
    QVERIFY(!panel->textLabel()->isVisible());
    QVERIFY(panel->tryButton()->isVisible());
    QCOMPARE(panel->tryButton()->text(), text("IDS_TRY"));
    // The same label shows the loading animation and the still picture. The movie must be taken
    // off and the size changed when the panel switches, or the old animation would stay in place.
    QVERIFY(!panel->iconLabel()->movie());
    QCOMPARE(panel->iconLabel()->size(), QSize(160, 120));
    QVERIFY(drawnWithRealGlyphs(panel->tryButton(), panel->tryButton()->text()));
    // Tried repeatedly because the layout may need a few turns of the event loop to settle after
    // the panel has changed.
    QTRY_VERIFY_WITH_TIMEOUT(shownWhole(panel->tryButton(), panel->tryButton()->text(), panel),
                             kWaitMs);
    saveGrab(page(NavFutureSchedule)->grab().toImage(), QStringLiteral("schedule-no-class.png"));

    // A keyword with no match shows the no-result panel, and clearing it brings the
    // empty panel back.
    page(NavFutureSchedule)->listWidget()->filter(QStringLiteral("物理"));
    // The upcoming list filters what it has already loaded, so the result is there at once. The
    // past page sends a request for the same call and has to be waited for.
    QCOMPARE(future->status(), CourseListBaseWidget::Filtered);
    QCOMPARE(panel->panelType(), TipPanel::NoResult);
    QCOMPARE(panel->textLabel()->text(), text("IDS_NO_SEARCH_RESULT"));
    future->filter(QString());
    QCOMPARE(future->status(), CourseListBaseWidget::Intact);
    QCOMPARE(panel->panelType(), TipPanel::NoClass);

    // The first pushed course replaces the empty panel by the tree.
    const CourseInfo pushed = makeCourse(QStringLiteral("2009010"), hoursFromNow(3), "新课");
    QSignalSpy added(CourseDataHolder::getInstance(), &CourseDataHolder::courseAdded);
    // The pushed course has the same shape as an entry of the list reply. It is added to the
    // loaded schedule without a reload.
    m_room.push()->sendMessage(111, 3, compact({{QStringLiteral("course"), toJson(pushed)}}));
    QVERIFY(added.wait(kWaitMs));
    QCOMPARE(future->stack()->currentWidget(), future->intactTree());

    // An empty history says so in words.
    CourseListBaseWidget *past = list(NavHistorySchedule);
    QVERIFY(reloadHistory(historyReply({})));
    QCOMPARE(past->tipPanel()->panelType(), TipPanel::NoHistory);
    QCOMPARE(past->tipPanel()->textLabel()->text(), text("IDS_NO_HISTORY_COURSE_TIP"));
    // The past page isn't current here, so isVisible() would be false in any case. isVisibleTo()
    // tells whether the button would show if its panel did.
    QVERIFY(!past->tipPanel()->tryButton()->isVisibleTo(past->tipPanel()));
}

void tst_SchedulePages::netErrorReloadsOnceWhenNetworkReturns()
{
    CourseListBaseWidget *future = list(NavFutureSchedule);
    TipPanel *panel = future->tipPanel();
    QVERIFY(reloadFuture(droppedReply()));
    QCOMPARE(future->status(), CourseListBaseWidget::NetError);
    QCOMPARE(future->stack()->currentWidget(), panel);
    QCOMPARE(panel->panelType(), TipPanel::NetError);
    QCOMPARE(panel->textLabel()->text(), text("IDS_NET_EXCEPTION"));
    QVERIFY(drawnWithRealGlyphs(panel->textLabel(), panel->textLabel()->text()));
    QTRY_VERIFY_WITH_TIMEOUT(shownWhole(panel->textLabel(), panel->textLabel()->text(), panel),
                             kWaitMs);
    saveGrab(page(NavFutureSchedule)->grab().toImage(), QStringLiteral("schedule-net-error.png"));

    // Searching is refused meanwhile.
    future->filter(QStringLiteral("数学"));
    // The list refuses the keyword without touching its state. A search over a schedule that
    // couldn't be loaded would otherwise report that nothing was found.
    QCOMPARE(panel->panelType(), TipPanel::NetError);
    QCOMPARE(future->status(), CourseListBaseWidget::NetError);

    // Another request that succeeds brings the network back: the page reloads, once.
    m_room.service()->addRoute(
        QStringLiteral("POST"), coursePath("get_user_courses"),
        courseListReply({makeCourse(QStringLiteral("2009020"), hoursFromNow(2), "数学复习")}));
    // From here the count holds only the reload that the page starts by itself, not the failed
    // request above.
    m_room.service()->clearRequests();
    QSignalSpy status(future, &CourseListBaseWidget::statusChanged);
    // Loads the history, not the schedule. Its success tells the client that the network works
    // again, and the upcoming page's own request must follow from that alone.
    CoursePagedDataHolder::getInstance()->refresh();
    QVERIFY(status.wait(kWaitMs));
    QCOMPARE(future->status(), CourseListBaseWidget::Intact);
    QCOMPARE(future->stack()->currentWidget(), future->intactTree());
    QCOMPARE(requests("get_user_courses").size(), 1);
    // A repeated report of a working network reaches a page that has already recovered. The page
    // reloads only out of its error state, so the count must stay at one.
    emit GlobalNetworkManager::GetInstance()->netWorkStateChanged(GlobalNetworkManager::NetworkUp);
    QTest::qWait(300);
    QCOMPARE(requests("get_user_courses").size(), 1);

    // A fatal service code outside a class ends the login; other codes only show the
    // error panel.
    QVERIFY(reloadFuture(jsonReply({{QStringLiteral("code"), 39}})));
    QCOMPARE(future->status(), CourseListBaseWidget::NetError);
    // The error panel is the same as for a dropped connection, but the user must still be logged
    // in.
    QVERIFY(!m_window->isLogout());
}

void tst_SchedulePages::refreshBurstReloadsOnce()
{
    // Starts from a finished load, so that no earlier request is still pending when the clicks are
    // counted.
    QVERIFY(reloadFuture());
    m_room.service()->clearRequests();
    ScheduleViewV2 *future = page(NavFutureSchedule);
    QElapsedTimer clock;
    clock.start();
    // Five clicks 50 ms apart. Each falls within the delay started by the one before it, so
    // together they must lead to a single request.
    for (int i = 0; i < 5; ++i) {
        future->refreshButton()->click();
        QTest::qWait(50);
    }
    // The loop also waits after its last click, so that wait is subtracted. If the clock reads 250
    // after the loop, the last click was at about 200.
    const qint64 lastClick = clock.elapsed() - 50;
    QTRY_COMPARE_WITH_TIMEOUT(requests("get_user_courses").size(), 1, kWaitMs);
    // The delay counts from the last click, not the first. With the last click at 200, the request
    // may not be seen before 400; a timer that didn't restart would send it earlier.
    QVERIFY2(clock.elapsed() >= lastClick + 200, qPrintable(QString::number(clock.elapsed())));
    // Longer than the delay, so a second request caused by one of the earlier clicks would have
    // been recorded by now.
    QTest::qWait(400);
    QCOMPARE(requests("get_user_courses").size(), 1);
}

// A reload needs both conditions: the login is a reconnection and its sequence starts at 0. The
// other two rows each break one of them.
void tst_SchedulePages::resumedLoginReloads_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("resumed") << R"({"start_seq":0,"reconnect":1})" << true;
    QTest::newRow("later sequence") << R"({"start_seq":3,"reconnect":1})" << false;
    QTest::newRow("no reconnect") << R"({"start_seq":0})" << false;
}

void tst_SchedulePages::resumedLoginReloads()
{
    QFETCH(QString, answer);
    QFETCH(bool, reloads);
    ScheduleViewV2 *future = page(NavFutureSchedule);
    ScheduleViewV2 *past = page(NavHistorySchedule);
    // A mark left over from an earlier test would make the past page reload below in the rows that
    // expect it not to.
    QVERIFY(!past->needsRefresh());

    // The dispatcher's signal is emitted directly with the answer's text, so the connection itself
    // isn't touched and the demo's own login answer plays no part.
    emit WebSocketJobDispatcher::getInstance()->loginResponseNotify(answer);
    QTest::qWait(300);
    QCOMPARE(toastTexts(future),
             reloads ? QStringList{text("IDS_SCHEDULE_REFRESH")} : QStringList());
    QCOMPARE(requests("get_user_courses").size(), reloads ? 1 : 0);
    // Only the current page reloads at once. The hidden one is marked, which saves a request for a
    // page nobody may open.
    QCOMPARE(past->needsRefresh(), reloads);

    // A marked page reloads when it becomes current.
    m_window->navTo(NavHistorySchedule);
    QTest::qWait(300);
    QCOMPARE(requests("history_meta").size(), reloads ? 1 : 0);
    // Holds in every row: either there was no mark, or opening the page has used it up.
    QVERIFY(!past->needsRefresh());
}

void tst_SchedulePages::courseOverMarksPastPage()
{
    ScheduleViewV2 *past = page(NavHistorySchedule);
    emit CourseDataHolder::getInstance()->courseOver();
    QVERIFY(past->needsRefresh());
    QTest::qWait(200);
    // The past page is hidden, so the ended course must cause no request yet.
    QVERIFY(requests("history_meta").isEmpty());
    m_window->navTo(NavHistorySchedule);
    QTRY_COMPARE_WITH_TIMEOUT(requests("history_meta").size(), 1, kWaitMs);
    m_window->navTo(NavFutureSchedule);
    m_window->navTo(NavHistorySchedule);
    QTest::qWait(200);
    // The first visit cleared the mark, so going away and returning doesn't load again.
    QCOMPARE(requests("history_meta").size(), 1);

    // With the past page current, it reloads at once.
    emit CourseDataHolder::getInstance()->courseOver();
    QTRY_COMPARE_WITH_TIMEOUT(requests("history_meta").size(), 2, kWaitMs);
}

void tst_SchedulePages::pastPageBoxesTradeWidth()
{
    m_window->navTo(NavHistorySchedule);
    ScheduleViewV2 *past = page(NavHistorySchedule);
    CustomEditBox *search = past->searchBox();
    ScheduleEditBox *code = past->codeBox();
    // Only the past page has a search box, so callers must expect null on the upcoming one.
    QVERIFY(!page(NavFutureSchedule)->searchBox());
    // The widths at rest, with the code box the wide one. While searching, the search box takes
    // 170 and the code box shrinks to 73, the width the search box has here.
    QCOMPARE(code->width(), 193);
    QCOMPARE(search->width(), 73);

    // The search box widens and the code box gives up its text and width.
    code->SetCurrText(QStringLiteral("2001"));
    search->setFocus();
    // Waited for, because the width changes after the focus has moved and not in the same step.
    QTRY_COMPARE_WITH_TIMEOUT(search->width(), 170, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(code->width(), 73, kWaitMs);
    QVERIFY(code->GetCurrText().isEmpty());
    // The narrowed box switches to a short hint, as the long one about course ids wouldn't fit.
    QCOMPARE(code->lineEdit()->placeholderText(), text("IDS_ENTER"));
    QCOMPARE(search->findChild<QLineEdit *>()->placeholderText(), text("IDS_SEARCH_COURSE_NAME"));

    // A keyword searches after the typing pauses; going back to the code box
    // restores the whole list and clears the keyword.
    QSignalSpy status(past->listWidget(), &CourseListBaseWidget::statusChanged);
    // QTest's key functions map characters to keys and can't type Chinese. A key event without a
    // key code that carries the text reaches the line edit as input would, unlike a text set from
    // code.
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("英语"));
    QApplication::sendEvent(search->findChild<QLineEdit *>(), &typed);
    // Both characters arrive in one event, and one request is expected after the pause in typing.
    QTRY_COMPARE_WITH_TIMEOUT(requests("search_meta").size(), 1, kWaitMs);
    QCOMPARE(bodyOf(requests("search_meta").first()).value("course_name").toString(),
             QStringLiteral("英语"));
    QTRY_COMPARE_WITH_TIMEOUT(past->listWidget()->status(), CourseListBaseWidget::Filtered,
                              kWaitMs);
    code->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(code->width(), 193, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(search->width(), 73, kWaitMs);
    // Checked directly after the widths have settled, so the whole list must be back by then. It
    // comes from the tree kept aside, not from a new search.
    QCOMPARE(past->listWidget()->status(), CourseListBaseWidget::Intact);
    QVERIFY(search->GetCurrText().isEmpty());
    QCOMPARE(code->lineEdit()->placeholderText(), text("IDS_INPUT_COURSE_ID_TIP"));
    QCOMPARE(search->findChild<QLineEdit *>()->placeholderText(), text("IDS_SEARCH"));
}

void tst_SchedulePages::searchAnswerAfterReload()
{
    // A search still on its way when a reload completes: the reload's whole list
    // stays, the keyword goes, and the late result shows nowhere.
    QVERIFY(reloadHistory(historyReply(
        {makeCourse(QStringLiteral("2009060"), hoursFromNow(-30), "英语：自然拼读")})));
    // The reply is built in a lambda that is called on the spot, because the delay has to be set
    // on it before the route takes it.
    m_room.service()->addRoute(QStringLiteral("POST"), coursePath("search_meta"), [] {
        ScriptedReply late =
            historyReply({makeCourse(QStringLiteral("2009061"), hoursFromNow(-40), "英语：听力")});
        late.delayMs = 800;
        return late;
    }());
    m_window->navTo(NavHistorySchedule);
    ScheduleViewV2 *past = page(NavHistorySchedule);
    CourseListBaseWidget *courses = past->listWidget();
    past->searchBox()->SetCurrText(QStringLiteral("英语"));
    // Calls the list directly and so skips the pause that typing would need. The text is set in
    // the box separately so that its clearing can be checked later.
    courses->filter(QStringLiteral("英语"));
    QCOMPARE(courses->tipPanel()->panelType(), TipPanel::Searching);
    // The search must have reached the service before the reload starts; otherwise the two
    // wouldn't overlap and the test would prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(requests("search_meta").size(), 1, kWaitMs);

    QVERIFY(reloadHistory(
        historyReply({makeCourse(QStringLiteral("2009062"), hoursFromNow(-30), "数学：分数")})));
    QCOMPARE(courses->status(), CourseListBaseWidget::Intact);
    QCOMPARE(courses->stack()->currentWidget(), courses->intactTree());
    // The reload ends the search completely: there is no filtered tree, and the keyword is gone
    // from the box, so the page doesn't claim to show a search result.
    QVERIFY(!courses->filterTree());
    QVERIFY(past->searchBox()->GetCurrText().isEmpty());
    // Longer than the 800 ms the search answer is held back, so that answer has arrived when the
    // state is checked again.
    QTest::qWait(1200);
    QCOMPARE(courses->status(), CourseListBaseWidget::Intact);
    QCOMPARE(courses->stack()->currentWidget(), courses->intactTree());
    // The tip panel and the whole tree. A late answer that was built into a tree would make it
    // three, even if it weren't shown.
    QCOMPARE(courses->stack()->count(), 2);
}

void tst_SchedulePages::jumpToShowsTheWholeSchedule()
{
    // Before its first load a list has no tree to show.
    CourseListFutureWidget fresh;
    // Must cope with a list that hasn't loaded: it has no tree to jump to, so the blank panel
    // stays.
    fresh.jumpTo();
    QCOMPARE(fresh.stack()->currentWidget(), fresh.tipPanel());
    QCOMPARE(fresh.tipPanel()->panelType(), TipPanel::Blank);

    // The courses are about two days apart, so they fall on four different days whatever the time
    // of the test run. The count of built days below relies on that.
    QVERIFY(reloadFuture(
        courseListReply({makeCourse(QStringLiteral("2009070"), hoursFromNow(2), "数学"),
                         makeCourse(QStringLiteral("2009071"), hoursFromNow(50), "语文"),
                         makeCourse(QStringLiteral("2009072"), hoursFromNow(100), "英语"),
                         makeCourse(QStringLiteral("2009073"), hoursFromNow(150), "科学")})));
    CourseListBaseWidget *future = list(NavFutureSchedule);
    future->filter(QStringLiteral("物理"));
    QCOMPARE(future->tipPanel()->panelType(), TipPanel::NoResult);
    // The navigation bar's course mark: every day is built and the whole list shown.
    m_window->contentWidget()->forwardToSchedule();
    QCOMPARE(future->status(), CourseListBaseWidget::Intact);
    QCOMPARE(future->stack()->currentWidget(), future->intactTree());
    // The tree can leave days unbuilt until they are needed. After the jump all four must exist,
    // not just those in view.
    QCOMPARE(future->intactTree()->builtCount(), 4);
}

// ---- Pop-up ------------------------------------------------------------------

void tst_SchedulePages::popupPlacement()
{
    const QRect area(0, 0, 1440, 900);
    // For a 1440 by 900 screen the slide starts with the left edge at the screen's right border,
    // out of sight, and moves only sideways: y is 730 at both ends and x ends at 1440 - 290 =
    // 1150.
    QCOMPARE(CourseDesktopWidget::slideStart(area), QPoint(1440, 730));
    QCOMPARE(CourseDesktopWidget::restingPosition(area), QPoint(1150, 730));

    auto course = QSharedPointer<CourseInfoObject>::create(
        makeCourse(QStringLiteral("2009030"), hoursFromNow(1), "语文：古诗两首"));
    auto *popup = new CourseDesktopWidget(course);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect's right() and bottom() are the last pixels inside, hence the + 1. Before it is shown,
    // the pop-up waits beyond the right border.
    QCOMPARE(popup->pos(), QPoint(screen.right() + 1, screen.bottom() + 1 - 150));
    QVERIFY(!popup->isVisible());
    popup->showOnDesktop();
    QCOMPARE(popup->slideAnimation()->duration(), 500);
    QTRY_COMPARE_WITH_TIMEOUT(popup->pos(), CourseDesktopWidget::restingPosition(screen), kWaitMs);
    QVERIFY(popup->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(popup->windowFlags() & Qt::Tool);

    // The close button fades it out and it goes.
    QPointer<CourseDesktopWidget> guard(popup);
    popup->upper()->closeButton()->click();
    QCOMPARE(popup->fadeAnimation()->state(), QAbstractAnimation::Running);
    // The pop-up has no parent, so it must delete itself once the fade has ended. The guarded
    // pointer shows this without touching freed memory.
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), kWaitMs);
}

void tst_SchedulePages::popupClosesForItsRoomOnly()
{
    // A bare classroom window reports room 0.
    CourseInfo info = makeCourse(QStringLiteral("2009031"), hoursFromNow(1), "数学");
    info.room_id = 0;
    auto mine = QSharedPointer<CourseInfoObject>::create(info);
    // The first object was built before this change, so the two pop-ups differ in their room: 0
    // matches the bare classroom window, 50001 doesn't.
    info.room_id = 50001;
    auto other = QSharedPointer<CourseInfoObject>::create(info);
    QPointer<CourseDesktopWidget> mineUp = new CourseDesktopWidget(mine);
    QPointer<CourseDesktopWidget> otherUp = new CourseDesktopWidget(other);
    mineUp->showOnDesktop();
    otherUp->showOnDesktop();

    auto *classroom = new OpenClassroom;
    ClassroomWindowNotifier *notifier = ClassroomWindowNotifier::getInstance();
    // No current class means that a class was left, not entered, so it mustn't match the pop-up
    // whose room is 0.
    emit notifier->currentClassroomWindowChanged(nullptr);
    QCOMPARE(mineUp->fadeAnimation()->state(), QAbstractAnimation::Stopped);
    emit notifier->currentClassroomWindowChanged(classroom);
    QTRY_VERIFY_WITH_TIMEOUT(mineUp.isNull(), kWaitMs);
    QVERIFY(otherUp);
    QCOMPARE(otherUp->fadeAnimation()->state(), QAbstractAnimation::Stopped);

    // The course going over closes it too, and a second cause changes nothing.
    emit other->over();
    // Arrives while the fade from the first signal is running. It must neither restart the fade
    // nor delete the pop-up twice.
    emit other->deleted();
    QTRY_VERIFY_WITH_TIMEOUT(otherUp.isNull(), kWaitMs);
}

void tst_SchedulePages::popupPhotoAndEntry()
{
    CourseInfo info = makeCourse(QStringLiteral("2009032"), hoursFromNow(1), "英语口语");
    info.teacher.photo_url = photoUrl();
    info.teacher.nick_name.clear();
    auto course = QSharedPointer<CourseInfoObject>::create(info);
    const QString cached = UserConfig::UrlToLocalPath(QUrl(photoUrl()));
    // An earlier test or run may have cached the photo. With the file removed, its presence later
    // shows that this pop-up fetched it.
    QFile::remove(cached);

    QPointer<CourseDesktopWidget> popup = new CourseDesktopWidget(course);
    popup->setWaitingStatus();
    QCOMPARE(popup->upper()->statusLabel()->text(), text("IDS_CLASS_START_SOON"));
    popup->setInClassStatus();
    QCOMPARE(popup->upper()->statusLabel()->text(), text("IDS_CLASS_ALREADY_START"));
    // The teacher's name was cleared above; the label shows a dash instead of staying blank.
    QCOMPARE(popup->upper()->nameLabel()->text(), QStringLiteral("-"));
    // The photo lands where the cards keep it.
    QCOMPARE(popup->photoPath(), cached);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(cached), kWaitMs);

    // Its card going closes it.
    {
        auto *card = new CourseInfoBoxWidget;
        // Ties the pop-up to a card of the schedule. Deleting the card must start the fade at
        // once, as the course it stands for is no longer listed.
        popup->ally(card);
        delete card;
        QCOMPARE(popup->fadeAnimation()->state(), QAbstractAnimation::Running);
        QTRY_VERIFY_WITH_TIMEOUT(popup.isNull(), kWaitMs);
    }

    // A press on the lower strip enters the whole course and fades the pop-up out,
    // also while another class is open (the refusal shows on the main window).
    for (bool classOpen : {false, true}) {
        // Created anew in each pass, so the count starts from zero. The first pass expects one
        // attempt, and the second none because a class is open.
        QSignalSpy launched(m_window->launcher(), &ClassroomLauncher::enterRoomRejected);
        dropToasts(m_window);
        if (classOpen)
            new OpenClassroom;
        popup = new CourseDesktopWidget(course);
        popup->showOnDesktop();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        // A press without a release is enough to enter; the strip doesn't wait for a full click.
        QTest::mousePress(popup->bottom(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QCOMPARE(popup->fadeAnimation()->state(), QAbstractAnimation::Running);
        QTRY_COMPARE_WITH_TIMEOUT(launched.size(), classOpen ? 0 : 1, kWaitMs);
        if (classOpen)
            QCOMPARE(toastTexts(m_window), QStringList{text("IDS_PLEASE_LEAVE_CLASS")});
        else
            QCOMPARE(m_window->launcher()->lastRequested().course_id, info.course_id);
        QTRY_VERIFY_WITH_TIMEOUT(popup.isNull(), kWaitMs);
    }
}

// ---- What a person sees --------------------------------------------------------

void tst_SchedulePages::grabUpcomingPage()
{
    // The demo schedule with the teachers' photos, and a code half typed.
    QSignalSpy loaded(CourseDataHolder::getInstance(), &CourseDataHolder::refreshFinished);
    page(NavFutureSchedule)->Refresh();
    QVERIFY(loaded.wait(kWaitMs));
    ScheduleViewV2 *future = page(NavFutureSchedule);
    QCOMPARE(future->listWidget()->stack()->currentWidget(), future->listWidget()->intactTree());
    // The cards fetch the photos after the list has loaded. Waiting for the cached file lets the
    // grab show the photo and not the placeholder.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(UserConfig::UrlToLocalPath(QUrl(photoUrl()))), kWaitMs);
    future->codeBox()->SetCurrText(QStringLiteral("3058"));
    future->codeBox()->lineEdit()->setCursorPosition(0);
    QTest::qWait(400);

    const QImage image = future->grab().toImage();
    saveGrab(image, QStringLiteral("schedule-upcoming.png"));
    const auto *tree = future->listWidget()->intactTree();
    QVERIFY(!tree->findChildren<CourseInfoBoxWidget *>().isEmpty());
    // The code box, trial and refresh buttons sit in the title bar, inside the page.
    for (QWidget *part :
         {static_cast<QWidget *>(future->codeBox()), static_cast<QWidget *>(future->trialButton()),
          static_cast<QWidget *>(future->refreshButton())}) {
        QVERIFY(future->rect().contains(QRect(part->mapTo(future, QPoint(0, 0)), part->size())));
    }
    // The order from the left is trial button, code box, refresh button. geometry() is relative to
    // the parent, so these comparisons assume that the three share one.
    QVERIFY(future->trialButton()->geometry().right() < future->codeBox()->geometry().left());
    QVERIFY(future->codeBox()->geometry().right() < future->refreshButton()->geometry().left());
    // The hint is painted only while the box is empty, so the half-typed code has to go before the
    // hint is measured.
    future->codeBox()->clear();
    const QLineEdit *edit = future->codeBox()->lineEdit();
    QVERIFY(drawnWithRealGlyphs(edit, edit->placeholderText()));
    QVERIFY(shownWhole(edit, edit->placeholderText(), future, 36));
}

void tst_SchedulePages::grabPastPageWithSearch()
{
    QVERIFY(reloadHistory(historyReply(
        {[] {
             // One course has a recording and the other doesn't, so the grab shows both kinds of
             // card.
             CourseInfo c =
                 makeCourse(QStringLiteral("2009040"), hoursFromNow(-26), "英语：自然拼读");
             c.isrecord = 1;
             c.recordurl = QStringLiteral("https://cdn.example/r.rec");
             return c;
         }(),
         makeCourse(QStringLiteral("2009041"), hoursFromNow(-50), "数学：分数的加减")})));
    m_window->navTo(NavHistorySchedule);
    ScheduleViewV2 *past = page(NavHistorySchedule);
    past->searchBox()->setFocus();
    // The boxes change width after the focus moves, so the grab and the geometry checks have to
    // wait for the final width.
    QTRY_COMPARE_WITH_TIMEOUT(past->searchBox()->width(), 170, kWaitMs);
    QTest::qWait(300);
    const QImage image = past->grab().toImage();
    saveGrab(image, QStringLiteral("schedule-past-search.png"));

    const QLineEdit *search = past->searchBox()->findChild<QLineEdit *>();
    const QLineEdit *code = past->codeBox()->lineEdit();
    QVERIFY(drawnWithRealGlyphs(search, search->placeholderText()));
    QVERIFY(shownWhole(search, search->placeholderText(), past, 30));
    // The code box is narrowed at this point, which makes this the tightest case for its hint.
    QVERIFY(shownWhole(code, code->placeholderText(), past, 36));
    QVERIFY(past->codeBox()->geometry().right() < past->searchBox()->geometry().left());
    QVERIFY(past->searchBox()->geometry().right() < past->refreshButton()->geometry().left());
    QVERIFY(past->rect().contains(past->refreshButton()->geometry()));
}

void tst_SchedulePages::grabPopup()
{
    CourseInfo info =
        makeCourse(QStringLiteral("2009050"), hoursFromNow(1), "三年级数学：分数的初步认识");
    info.teacher.photo_url = photoUrl();
    info.teacher.nick_name = QStringLiteral("王老师");
    auto course = QSharedPointer<CourseInfoObject>::create(info);
    auto *popup = new CourseDesktopWidget(course);
    popup->setWaitingStatus();
    popup->showOnDesktop();
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    // Outlasts the 500 ms slide, so the pop-up is grabbed at rest.
    QTest::qWait(900);
    saveGrab(popup->grab().toImage(), QStringLiteral("schedule-popup.png"));

    CourseDesktopWidgetUpper *upper = popup->upper();
    for (const QLabel *label : {upper->titleLabel(), upper->statusLabel(), upper->nameLabel(),
                                popup->bottom()->textLabel()}) {
        // The label's own text is used both as the check and as the failure message, so a failing
        // run names the label concerned.
        QVERIFY2(drawnWithRealGlyphs(label, label->text()), qPrintable(label->text()));
        QVERIFY2(shownWhole(label, label->text(), popup), qPrintable(label->text()));
    }
    // The course name is too long for the title and must be shortened with an ellipsis. Because
    // the label holds the shortened text, the width check above applies to what is really shown.
    QVERIFY(upper->titleLabel()->text().endsWith(QChar(0x2026)));
}

// Creates the QApplication and runs the slots. The test class is declared in a source file, so its
// generated meta-object code has to be included below for Q_OBJECT to link.
QTEST_MAIN(tst_SchedulePages)
#include "tst_schedulepages.moc"
