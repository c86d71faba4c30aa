// The schedule's data against the local service and an in-process push service:
// upcoming courses by day and the course pushes (held back until the first load),
// the incomplete-course count, the paged history and its search with overlapping
// requests, and the shared downloads of course pictures.

#include "Http/Course/CourseResponse.h"
#include "Http/Download/DownloadHelper.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "MainWindow/Schedule/Data/CourseDataHolder.h"
#include "MainWindow/Schedule/Data/CourseDownloadManager.h"
#include "MainWindow/Schedule/Data/CourseDownloadTag.h"
#include "MainWindow/Schedule/Data/CoursePagedDataFilter.h"
#include "MainWindow/Schedule/Data/CoursePagedDataHolder.h"
#include "MainWindow/Schedule/Object/CourseInfoObject.h"
#include "UserConfig.h"
#include "WebSocket/GlobalWebSocketManager.h"
#include "WebSocket/Job/WebSocketCourseDispatchAgent.h"
#include "WebSocket/Job/WebSocketJobDispatcher.h"
#include "WebSocket/Listener/WebSocketListener.h"

#include "../../Http/ServiceHostSetup.h"

#include "LocalService.h"
#include "PushService.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace LS;
using LS::Test::LocalService;
using LS::Test::PushService;
using LS::Test::RecordedRequest;
using LS::Test::ScriptedReply;

namespace {

// Upper limit for one wait, in milliseconds. The waiting macros and spies return as soon as their
// condition holds, so a passing run doesn't spend this time; it passes in full when something
// expected fails to arrive.
constexpr int kWaitMs = 10000;
// The uid initTestCase() and refreshFailures() give the logged-in user. A course with this host
// counts as the user's own, which decides the incomplete count and the trial course; kOther is the
// default host of a Course.
constexpr quint32 kMe = 10001;
constexpr quint32 kOther = 20002;
// Written into each page reply, and the size a first history page is measured against: 9 courses
// make it short and bring the next page at once, 10 do not.
constexpr int kPageSize = 10;

// Builds the path both for registering a reply and for filtering the recorded requests, so the two
// can't drift apart.
QString coursePath(const char *command)
{
    return QStringLiteral("/api/v1/course/") + QLatin1String(command);
}

// Unix seconds of a wall-clock time in the service's zone (+08:00).
qint64 at(int month, int day, int hour, int minute = 0)
{
    // The offset is given explicitly because main() sets the local zone to UTC. For example, at(3,
    // 28, 4) is 04:00 on 28 March at +08:00, which is 20:00 on 27 March in UTC.
    return QDateTime(QDate(2021, month, day), QTime(hour, minute), Qt::OffsetFromUTC, 8 * 3600)
        .toSecsSinceEpoch();
}

// One course as the tests want the service to describe it. The defaults give a course of another
// host with no courseware, name or invitation code and class type 0, so a test spells out just the
// fields it is about.
struct Course
{
    Course(const QString &id,
           qint64 time,
           quint32 host = kOther,
           const QString &netPath = {},
           const QString &name = {},
           const QString &invite = {},
           int classType = 0,
           const QString &originUrl = {})
        : id(id)
        , time(time)
        , host(host)
        , netPath(netPath)
        , name(name)
        , invite(invite)
        , classType(classType)
        , originUrl(originUrl)
    {
    }

    QString id;
    qint64 time;
    quint32 host;
    // Empty means the course has no courseware yet. Together with host == kMe, that is what makes
    // a course count as incomplete in incompleteCount().
    QString netPath;
    QString name;
    QString invite;
    int classType;
    // Full address of the courseware. scheduleDays() sets it to a file on the local service to see
    // that the file gets fetched.
    QString originUrl;

    // Every key is sent, even with an empty value. No "flag" is among them: a test that needs one,
    // such as historyDaysAndPushes(), inserts it into "course_info" afterwards. The host is
    // widened to qint64 because QJsonValue has no unsigned constructor and the call would be
    // ambiguous.
    QJsonObject json() const
    {
        return {
            {QStringLiteral("course_info"), QJsonObject{{QStringLiteral("course_id"), id},
                                                        {QStringLiteral("course_time"), time},
                                                        {QStringLiteral("host_uid"), qint64(host)},
                                                        {QStringLiteral("course_name"), name},
                                                        {QStringLiteral("invitationCode"), invite},
                                                        {QStringLiteral("class_type"), classType}}},
            {QStringLiteral("mate_info"), QJsonObject{{QStringLiteral("net_path"), netPath},
                                                      {QStringLiteral("origin_url"), originUrl}}}};
    }
};

// Keeps the given order, so a test can send courses unsorted and check that the holder sorts them.
QJsonArray courseArray(const QList<Course> &courses)
{
    QJsonArray array;
    for (const Course &course : courses)
        array.append(course.json());
    return array;
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A body that is not a JSON object gives an empty object, so a wrong request shows up as a failed
// comparison in the test.
QJsonObject bodyOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// A page of the history or of a search.
ScriptedReply pageReply(const QList<Course> &courses, int pages, qint64 total, int delayMs = 0)
{
    // The total and the page count are taken from the caller and not worked out from the list, so
    // a reply can announce more pages than it carries courses for. A delay holds the reply back,
    // which the overlap tests use to let a later request overtake it.
    ScriptedReply reply =
        ScriptedReply::json(compact({{QStringLiteral("code"), 0},
                                     {QStringLiteral("msg"), QString()},
                                     {QStringLiteral("total"), total},
                                     {QStringLiteral("pages"), pages},
                                     {QStringLiteral("page_size"), kPageSize},
                                     {QStringLiteral("course_list"), courseArray(courses)}}));
    reply.delayMs = delayMs;
    return reply;
}

// Each course starts one minute before the one ahead of it, so the list runs from newest to
// oldest. With the default time, numbered("h", 3) gives h0 at 10:00, h1 at 09:59 and h2 at 09:58,
// all on 20 March.
QList<Course> numbered(const QString &prefix, int count, qint64 time = at(3, 20, 10))
{
    QList<Course> courses;
    for (int i = 0; i < count; ++i)
        courses.append({prefix + QString::number(i), time - i * 60});
    return courses;
}

// The map as "day:id,id" lines, in map order.
QStringList layout(const CourseDataMap &map)
{
    // One comparison of these lines checks the days, their order, and the order of courses within
    // a day, as in "2021-03-28:early,nine,ten".
    QStringList lines;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        QStringList ids;
        for (const QSharedPointer<CourseInfoObject> &course : it.value())
            ids << course->info().course_id;
        lines << it.key().date() + QLatin1Char(':') + ids.join(QLatin1Char(','));
    }
    return lines;
}

// Adds up the courses of all days; use it where the number matters and the day does not.
int courseCount(const CourseDataMap &map)
{
    int count = 0;
    for (const CourseDayCourses &day : map)
        count += day.size();
    return count;
}

// Returns the map's own shared pointer and not a copy of the course, so tests can compare pointers
// to tell a course changed in place from one that was replaced. The result is null when no day
// holds the id.
QSharedPointer<CourseInfoObject> findCourse(const CourseDataMap &map, const QString &id)
{
    for (const CourseDayCourses &day : map) {
        for (const QSharedPointer<CourseInfoObject> &course : day) {
            if (course->info().course_id == id)
                return course;
        }
    }
    return {};
}

// What the schedule's holder and the course objects announce, in order.
class Events : public QObject
{
public:
    // Every connection has this object as its context, so all of them end with it. That matters
    // because the holder is a singleton that lives on after the test function that created the
    // recorder.
    explicit Events(CourseDataHolder *holder)
    {
        connect(holder, &CourseDataHolder::refreshFinished, this, [this] { add("finished"); });
        connect(holder, &CourseDataHolder::refreshErrorRespond, this,
                [this](int code) { add("error " + QString::number(code)); });
        connect(holder, &CourseDataHolder::refreshNetError, this,
                [this](int, const QString &) { add("netError"); });
        connect(holder, &CourseDataHolder::courseAdded, this,
                [this](QSharedPointer<CourseInfoObject> obj) {
                    // Kept so that futurePushes() can check that a moved course came back as a
                    // different object.
                    added = obj;
                    add("added " + obj->info().course_id);
                });
        connect(holder, &CourseDataHolder::courseDeleted, this,
                [this](QSharedPointer<const CourseInfoObject> obj) {
                    add("deleted " + obj->info().course_id);
                });
        connect(holder, &CourseDataHolder::courseUpdated, this,
                [this](QSharedPointer<const CourseInfoObject> obj) {
                    add("updated " + obj->info().course_id + ' ' + obj->info().course_name);
                });
        // The old value is printed last, so the text ends in a space when it was empty, as in
        // "mate soon from ".
        connect(holder, &CourseDataHolder::courseMateUpdated, this,
                [this](const QString &old, QSharedPointer<const CourseInfoObject> obj) {
                    add("mate " + obj->info().course_id + " from " + old);
                });
        connect(holder, &CourseDataHolder::courseOver, this, [this] { add("over"); });
        // This signal carries a change, such as 1 or -1, while the reset below carries the whole
        // count after a load. The two words in the log keep them apart.
        connect(holder, &CourseDataHolder::incompleteCountChanged, this,
                [this](int inc) { add("count " + QString::number(inc)); });
        connect(holder, &CourseDataHolder::incompleteCourseReset, this,
                [this](int count) { add("reset " + QString::number(count)); });
    }

    // Adds the course object's own signals to the same list, so their order relative to the
    // holder's can be checked. The lambdas capture the id and not the shared pointer, because a
    // pointer stored in the object's own connection would keep that object alive.
    void watch(const QSharedPointer<CourseInfoObject> &obj)
    {
        const QString id = obj->info().course_id;
        CourseInfoObject *o = obj.data();
        connect(o, &CourseInfoObject::updated, this, [this, id] { add(id + ".updated"); });
        connect(o, &CourseInfoObject::deleted, this, [this, id] { add(id + ".deleted"); });
        connect(o, &CourseInfoObject::almostStart, this, [this, id] { add(id + ".almostStart"); });
        connect(o, &CourseInfoObject::alreadyStart, this,
                [this, id] { add(id + ".alreadyStart"); });
        connect(o, &CourseInfoObject::over, this, [this, id] { add(id + ".over"); });
    }

    // Hands over the events and empties the list, so each comparison covers just what happened
    // since the previous take().
    QStringList take()
    {
        const QStringList taken = list;
        list.clear();
        return taken;
    }

    QStringList list;
    QSharedPointer<CourseInfoObject> added;

private:
    void add(const QString &event) { list << event; }
};

// Copies of the day maps a paged holder announces.
class PageEvents : public QObject
{
public:
    // Also accepts the search filter, which converts to the paged holder. The signal passes its
    // map by reference, so a copy is stored for checks made after the signal has returned.
    explicit PageEvents(CoursePagedDataHolder *holder)
    {
        connect(holder, &CoursePagedDataHolder::refreshDone, this, [this] { list << "done"; });
        connect(holder, &CoursePagedDataHolder::dataModify, this, [this](CourseDataMap &delta) {
            // Days are joined by a space into one entry; an empty page therefore reads "modify "
            // with nothing after it.
            list << "modify " + layout(delta).join(QLatin1Char(' '));
            deltas << delta;
        });
        connect(holder, &CoursePagedDataHolder::netError, this,
                [this](int code, const QString &) { list << "netError " + QString::number(code); });
        connect(holder, &CoursePagedDataHolder::fetchDataError, this,
                [this](int code) { list << "fetchError " + QString::number(code); });
    }

    QStringList list;
    QList<CourseDataMap> deltas;
};

} // namespace

// Runs the real holders against m_service for requests and m_push for pushes. A test usually
// scripts replies, starts a refresh, search or push, then compares the recorded events and the
// resulting maps. The holders are singletons and keep their data from one test to the next, so a
// test loads its own courses before it checks them. Qt Test runs the slots in the order they are
// declared.
class tst_ScheduleData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    // Has to stay the first test. It checks pushes that arrive before any schedule has loaded, and
    // that state is gone for the whole process after the first successful refresh.
    void pushesWaitForFirstLoad();
    void refreshFailures();
    void scheduleDays();
    void futurePushes();
    void incompleteCount();
    void overlappingRefreshesKeepTheNewest();

    void historyPaging_data();
    void historyPaging();
    void failedPageAskedAgain_data();
    void failedPageAskedAgain();
    void historyDaysAndPushes();
    void overlappingHistoryRefreshes();
    void search();
    void lateSearchReplyDropped();

    void picturesShareOneTransfer();
    void endedPictureCanBeAskedAgain_data();
    void endedPictureCanBeAskedAgain();

private:
    // A non-zero code makes the service refuse the load while still sending the list, so a test
    // can see that the courses of a refused reply are ignored.
    void setSchedule(const QList<Course> &courses, int code = 0);
    bool refreshSchedule(const QList<Course> &courses);
    void push(quint16 id, const QJsonObject &body);
    QList<RecordedRequest> requests(const char *command) const;
    bool refreshHistory(const QList<Course> &first, int pages);

    LocalService m_service;
    PushService m_push;
    QTemporaryDir m_resources;
    QTemporaryDir m_pictures;
    // The three pointers come from getInstance() and are not owned here.
    CourseDataHolder *m_holder = nullptr;
    CoursePagedDataHolder *m_history = nullptr;
    CoursePagedDataFilter *m_search = nullptr;
    // Grows by one for each notification of the push agent and is not reset between tests. push()
    // waits for the next value to know that its message has been handled.
    int m_pushesSeen = 0;
};

void tst_ScheduleData::initTestCase()
{
    // Fails at once if the machine doesn't know this zone. A failure in initTestCase() makes Qt
    // Test skip all the other tests.
    QVERIFY(QTimeZone::isTimeZoneIdAvailable("UTC+08:00"));
    QVERIFY(m_service.start());
    QVERIFY(m_push.start());
    // The client is pointed at the two local services before the network thread starts and before
    // the socket is created below, so both begin with these addresses.
    QVERIFY(Test::pointClientAt(m_service.baseUrl(), m_resources.path(), m_push.address()));
    GlobalNetworkManager::GetInstance()->startThread();
    // A user has to be logged in before anything is loaded: refreshFailures() shows that a refresh
    // without one sends no request.
    UserConfig *user = UserConfig::Create(QStringLiteral("13800000001"));
    user->SetUid(kMe);
    user->SetToken(QStringLiteral("tok-10001"));

    // These calls must stay above the connects below. Qt runs direct connections in the order they
    // were made, so a counter connected first would rise before the holders had changed their
    // data, and push() would return too early.
    m_holder = CourseDataHolder::getInstance();
    m_history = CoursePagedDataHolder::getInstance();
    m_search = CoursePagedDataFilter::getInstance();
    // Counted after the receivers above have handled each push.
    WebSocketCourseDispatchAgent *agent = WebSocketJobDispatcher::getInstance()->courseAgent();
    // Connected to four signals, and each message the tests push has to raise exactly one of them:
    // push() waits for the counter to equal its old value plus one.
    const auto count = [this] { ++m_pushesSeen; };
    connect(agent, &WebSocketCourseDispatchAgent::futureCourseNotify, this, count);
    connect(agent, &WebSocketCourseDispatchAgent::historyCourseUpdateNotify, this, count);
    connect(agent, &WebSocketCourseDispatchAgent::historyCourseDeleteNotify, this, count);
    connect(agent, &WebSocketCourseDispatchAgent::historyListUpdatedNotify, this, count);

    GlobalWebSocketManager::getInstance()->create();
    // Waits for the client's message 100 to reach the push service and then for the listener to
    // report a connection, so the first push() has a connection to travel on.
    QTRY_VERIFY_WITH_TIMEOUT(!m_push.received(100).isEmpty(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(GlobalWebSocketManager::getInstance()->listener()->status(),
                              WebSocketListener::Connected, kWaitMs);
}

void tst_ScheduleData::init()
{
    // Runs before each test function, and before each row of a data-driven one. Replies and
    // recorded requests start empty, but the holders' contents and the push counter carry over.
    m_service.clearRoutes();
    m_service.clearRequests();
}

void tst_ScheduleData::cleanupTestCase()
{
    // The socket is taken down first, while the network thread is still running, and the thread is
    // stopped after it.
    GlobalWebSocketManager::getInstance()->destroy();
    GlobalNetworkManager::GetInstance()->exitThread();
}

void tst_ScheduleData::setSchedule(const QList<Course> &courses, int code)
{
    // Called several times for the same path within a test, which relies on the reply registered
    // last being the one that is served.
    m_service.addRoute(
        QStringLiteral("POST"), coursePath("get_user_courses"),
        ScriptedReply::json(compact({{QStringLiteral("code"), code},
                                     {QStringLiteral("kind"), 1},
                                     {QStringLiteral("course_list"), courseArray(courses)}})));
}

bool tst_ScheduleData::refreshSchedule(const QList<Course> &courses)
{
    setSchedule(courses);
    // The spy is in place before the refresh starts. A timeout gives false, which the callers turn
    // into a failure with QVERIFY.
    QSignalSpy finished(m_holder, &CourseDataHolder::refreshFinished);
    m_holder->refresh();
    return finished.wait(kWaitMs);
}

// Returns once the agent has announced the message, and by then the holders have handled it. A
// test can therefore compare events straight after the call, even to show that nothing happened,
// without a pause.
void tst_ScheduleData::push(quint16 id, const QJsonObject &body)
{
    // Read before sending, so a notification that arrives quickly can't be missed.
    const int expected = m_pushesSeen + 1;
    m_push.sendMessage(id, 3, compact(body));
    QTRY_COMPARE_WITH_TIMEOUT(m_pushesSeen, expected, kWaitMs);
}

// Keeps the order in which the service recorded the requests and leaves out everything but the one
// command, such as courseware downloads.
QList<RecordedRequest> tst_ScheduleData::requests(const char *command) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : m_service.requests()) {
        if (request.path == coursePath(command))
            found << request;
    }
    return found;
}

void tst_ScheduleData::pushesWaitForFirstLoad()
{
    Events events(m_holder);
    const Course first{QStringLiteral("c1"), at(3, 28, 9), kOther, {}, QStringLiteral("A")};
    const Course gone{QStringLiteral("c2"), at(3, 28, 10)};
    Course renamedB = first;
    renamedB.name = QStringLiteral("B");
    Course renamedC = first;
    renamedC.name = QStringLiteral("C");
    const Course fresh{QStringLiteral("c3"), at(3, 29, 9)};

    // Received in this order; applied by id, and within an id in the order received.
    push(113, {{QStringLiteral("courseid"), gone.id}});
    push(112, {{QStringLiteral("course"), renamedB.json()}});
    push(111, {{QStringLiteral("course"), fresh.json()}});
    push(112, {{QStringLiteral("course"), renamedC.json()}});
    // push() has already waited for each message to be announced, so an empty list means the
    // holder is keeping the four back, not that they are still on their way.
    QVERIFY(events.take().isEmpty());

    // A refused load keeps them waiting and leaves the schedule empty.
    setSchedule({first, gone}, 5);
    m_holder->refresh();
    QTRY_COMPARE_WITH_TIMEOUT(events.list, QStringList{"error 5"}, kWaitMs);
    QVERIFY(m_holder->courseMap().isEmpty());
    events.take();

    QVERIFY(refreshSchedule({first, gone}));
    // The pushes went out as 113, 112, 111, 112 and are applied as 111, 112, 112, 113: c3 is
    // added, c1 becomes B and then C, c2 goes. All of it falls between the reset and "finished",
    // so a listener to "finished" sees the final schedule. The reset is 0 because both loaded
    // courses belong to another host.
    QCOMPARE(events.take(), (QStringList{"reset 0", "added c3", "updated c1 B", "updated c1 C",
                                         "deleted c2", "finished"}));
    QCOMPARE(layout(m_holder->courseMap()), (QStringList{"2021-03-28:c1", "2021-03-29:c3"}));
    QCOMPARE(findCourse(m_holder->courseMap(), first.id)->info().course_name, QStringLiteral("C"));

    // From now on a push is applied when it arrives.
    push(113, {{QStringLiteral("courseid"), fresh.id}});
    QCOMPARE(events.take(), QStringList{"deleted c3"});
}

void tst_ScheduleData::refreshFailures()
{
    // r1 is the user's own and has no courseware, so there is both a listed course and an
    // incomplete one for the failure to clear.
    QVERIFY(refreshSchedule({{QStringLiteral("r1"), at(4, 1, 9), kMe}}));
    Events events(m_holder);

    setSchedule({{QStringLiteral("r1"), at(4, 1, 9), kMe}}, 5);
    m_holder->refresh();
    QTRY_COMPARE_WITH_TIMEOUT(events.list, QStringList{"error 5"}, kWaitMs);
    QVERIFY(m_holder->courseMap().isEmpty());
    QVERIFY(!m_holder->getIncompeleteCourseTop());

    // The service closes the connection without an answer. This has to be reported as a network
    // error, apart from a refusal that arrives as a regular reply with a code.
    ScriptedReply dropped;
    dropped.dropConnection = true;
    m_service.addRoute(QStringLiteral("POST"), coursePath("get_user_courses"), dropped);
    events.take();
    m_holder->refresh();
    QTRY_COMPARE_WITH_TIMEOUT(events.list, QStringList{"netError"}, kWaitMs);
    QVERIFY(m_holder->courseMap().isEmpty());

    // Nobody logged in: nothing is asked.
    m_service.clearRequests();
    // Read before Destroy(), because the account is needed again to log the same user back in.
    const QString account = UserConfig::Get()->GetAccount();
    UserConfig::Destroy();
    m_holder->refresh();
    // A request that is not sent gives no signal to wait for, so a fixed pause has to do.
    QTest::qWait(200);
    QVERIFY(requests("get_user_courses").isEmpty());
    // Restores the user as initTestCase() set it up. The later tests share it and need this uid
    // for the courses counted as the user's own.
    UserConfig *user = UserConfig::Create(account);
    user->SetUid(kMe);
    user->SetToken(QStringLiteral("tok-10001"));
}

void tst_ScheduleData::scheduleDays()
{
    // The base address already ends in a slash, so the rest is added without one.
    const QString cw = m_service.baseUrl() + QStringLiteral("cw/deck.pdf");
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/cw/deck.pdf"),
                       ScriptedReply::text("pdf"));
    // Sent out of order on purpose: the days and the times within a day have to be sorted by the
    // holder. "ten" and "before" share an invitation code, so the search further down has two
    // candidates and must give the one on the earlier day, although it was sent later.
    const QList<Course> courses{
        {QStringLiteral("ten"), at(3, 28, 10), kOther, {}, {}, QStringLiteral("AbC123")},
        // Still 27 March in UTC, the machine's zone here, but 28 March in +08:00.
        {QStringLiteral("early"), at(3, 28, 4), kOther, QStringLiteral("/deck.pdf"), {}, {}, 0, cw},
        {QStringLiteral("nine"), at(3, 28, 9)},
        {QStringLiteral("before"), at(3, 27, 12), kOther, {}, {}, QStringLiteral("AbC123")},
        {QStringLiteral("trial"), at(3, 30, 8), kMe, {}, {}, {}, 1},
    };
    QVERIFY(refreshSchedule(courses));
    // 28 March is sorted by start time: 04:00, 09:00, 10:00. Grouping by the machine's zone would
    // have put "early" under 27 March.
    QCOMPARE(layout(m_holder->courseMap()),
             (QStringList{"2021-03-27:before", "2021-03-28:early,nine,ten", "2021-03-30:trial"}));

    // Invitation codes match exactly, in map order.
    QCOMPARE(m_holder->searchFutureInviteCode(QStringLiteral("AbC123"))->info().course_id,
             QStringLiteral("before"));
    QVERIFY(!m_holder->searchFutureInviteCode(QStringLiteral("abc123")));
    QVERIFY(m_holder->isTrialCourseExist());
    QCOMPARE(m_holder->trialCourseInfo().course_id, QStringLiteral("trial"));

    // The course with courseware goes to the pre-cache.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // The lambda is called inside the macro's expression, so the recorded requests are
            // read afresh on each try. The requests() helper doesn't fit here, as it looks for
            // paths of the course interface.
            for (const RecordedRequest &request : m_service.requests()) {
                if (request.path == QLatin1String("/cw/deck.pdf"))
                    return true;
            }
            return false;
        }(),
        kWaitMs);

    // Another user's trial course is not the user's own.
    QVERIFY(refreshSchedule({{QStringLiteral("trial"), at(3, 30, 8), kOther, {}, {}, {}, 1}}));
    QVERIFY(!m_holder->isTrialCourseExist());
    // With no trial course the holder returns a course info with class type -1 and an empty id.
    // Type 0 would not tell it apart from an ordinary course.
    QCOMPARE(m_holder->trialCourseInfo().class_type, -1);
    QVERIFY(m_holder->trialCourseInfo().course_id.isEmpty());
}

void tst_ScheduleData::futurePushes()
{
    // Each course has its own part: "soon" changes status, name and courseware in place, "done"
    // ends, and "moved" gets another start time.
    const Course soon{QStringLiteral("soon"), at(5, 1, 9), kOther, {}, QStringLiteral("A")};
    const Course done{QStringLiteral("done"), at(5, 1, 10)};
    const Course moved{QStringLiteral("moved"), at(5, 2, 9)};
    QVERIFY(refreshSchedule({soon, done, moved}));
    Events events(m_holder);
    // The pointers are taken before any push, so that later checks can tell whether the same
    // objects are still in use.
    const auto objSoon = findCourse(m_holder->courseMap(), soon.id);
    const auto objDone = findCourse(m_holder->courseMap(), done.id);
    const auto objMoved = findCourse(m_holder->courseMap(), moved.id);
    events.watch(objSoon);
    events.watch(objDone);
    events.watch(objMoved);

    // The two status pushes change the flag and are announced by the course object alone; the
    // holder emits nothing for them.
    push(114, {{QStringLiteral("courseid"), soon.id}});
    QCOMPARE(objSoon->info().flag, int(CourseStatusAlmostStart));
    push(115, {{QStringLiteral("courseid"), soon.id}});
    QCOMPARE(objSoon->info().flag, int(CourseStatusStarted));
    QCOMPARE(events.take(), (QStringList{"soon.almostStart", "soon.alreadyStart"}));

    // Same start time: updated in place.
    Course renamed = soon;
    renamed.name = QStringLiteral("B");
    push(112, {{QStringLiteral("course"), renamed.json()}});
    QCOMPARE(events.take(), (QStringList{"updated soon B", "soon.updated"}));
    // The same pointer proves that the course was not replaced, so anything connected to the
    // object keeps working.
    QCOMPARE(findCourse(m_holder->courseMap(), soon.id), objSoon);

    push(117, {{QStringLiteral("courseid"), soon.id},
               {QStringLiteral("mate_info"),
                QJsonObject{{QStringLiteral("net_path"), QStringLiteral("/a.pdf")}}}});
    QCOMPARE(events.take(), QStringList{"mate soon from "});
    QCOMPARE(objSoon->info().mate.net_path, QStringLiteral("/a.pdf"));

    // Over: removed from the schedule once; a second notice finds nothing.
    push(116, {{QStringLiteral("courseid"), done.id}});
    QCOMPARE(objDone->info().flag, int(CourseStatusOver));
    // The course leaves the schedule before anyone hears that it is over, so a slot on either
    // "over" signal no longer finds it in the map.
    QCOMPARE(events.take(), (QStringList{"deleted done", "over", "done.over"}));
    push(116, {{QStringLiteral("courseid"), done.id}});
    QVERIFY(events.take().isEmpty());

    // Another start time: the old object goes, a new one comes on its new day.
    Course later = moved;
    later.time = at(5, 3, 9);
    push(112, {{QStringLiteral("course"), later.json()}});
    // "moved.deleted" comes from the old object, which tells its own listeners that it is gone
    // before the replacement is announced.
    QCOMPARE(events.take(), (QStringList{"deleted moved", "moved.deleted", "added moved"}));
    QVERIFY(events.added != objMoved);
    QCOMPARE(layout(m_holder->courseMap()), (QStringList{"2021-05-01:soon", "2021-05-03:moved"}));
    // The replacement is the one later pushes reach.
    push(113, {{QStringLiteral("courseid"), moved.id}});
    // There is no "moved.deleted" this time, because the recorder watches the old object and not
    // its replacement.
    QCOMPARE(events.take(), QStringList{"deleted moved"});
    QCOMPARE(layout(m_holder->courseMap()), QStringList{"2021-05-01:soon"});

    // Already listed, unknown, or malformed: nothing happens.
    push(111, {{QStringLiteral("course"), soon.json()}});
    push(114, {{QStringLiteral("courseid"), QStringLiteral("unknown")}});
    // The id is a number here where a string is expected. The agent still announces the message,
    // so push() returns, but no course is removed.
    push(113, {{QStringLiteral("courseid"), 7}});
    push(111, {{QStringLiteral("course"), QStringLiteral("not an object")}});
    QVERIFY(events.take().isEmpty());
    QCOMPARE(layout(m_holder->courseMap()), QStringList{"2021-05-01:soon"});
}

void tst_ScheduleData::incompleteCount()
{
    // A course counts when it is the user's own and has no courseware. Of these three that is m2
    // alone: m3 has a file and o1 has another host, hence the reset to 1.
    const Course mineBare{QStringLiteral("m2"), at(6, 1, 9), kMe};
    const Course mineReady{QStringLiteral("m3"), at(6, 1, 10), kMe, QStringLiteral("/x.pdf")};
    const Course othersBare{QStringLiteral("o1"), at(6, 1, 11), kOther};
    Events events(m_holder);
    QVERIFY(refreshSchedule({mineBare, mineReady, othersBare}));
    QCOMPARE(events.take(), (QStringList{"reset 1", "finished"}));
    QCOMPARE(m_holder->getIncompeleteCourseTop()->info().course_id, mineBare.id);

    // Added courses: the user's own without courseware counts, another host's never.
    const Course mineNew{QStringLiteral("m1"), at(6, 2, 9), kMe};
    push(111, {{QStringLiteral("course"), mineNew.json()}});
    push(111, {{QStringLiteral("course"), Course{QStringLiteral("o2"), at(6, 2, 10)}.json()}});
    // The count changes before the course is announced, so a slot on courseAdded already sees the
    // new number. o2 brings no count event at all.
    QCOMPARE(events.take(), (QStringList{"count 1", "added m1", "added o2"}));
    // m1 takes the top place from m2, although it starts a day later.
    QCOMPARE(m_holder->getIncompeleteCourseTop()->info().course_id, mineNew.id);

    // Courseware by push lowers the count; another host's course stays out of it.
    const QJsonObject mate{{QStringLiteral("net_path"), QStringLiteral("/m1.pdf")}};
    push(117, {{QStringLiteral("courseid"), mineNew.id}, {QStringLiteral("mate_info"), mate}});
    QCOMPARE(events.take(), (QStringList{"count -1", "mate m1 from "}));
    // An empty mate_info is still announced as a courseware change. The count stays as it was
    // because o1 was not part of it.
    push(117, {{QStringLiteral("courseid"), othersBare.id},
               {QStringLiteral("mate_info"), QJsonObject()}});
    QCOMPARE(events.take(), QStringList{"mate o1 from "});

    // Courseware set from a card, and taken away again.
    const auto card = findCourse(m_holder->courseMap(), mineBare.id);
    auto resp = QSharedPointer<CourseMateResponse>::create();
    resp->mate_info.net_path = QStringLiteral("/m2.pdf");
    // Emitted by hand in place of a finished request. The connected slots run inside the emit, so
    // the new path and the count can be checked on the next lines without waiting.
    emit card->mateHttpUpdated(resp);
    QCOMPARE(card->info().mate.net_path, QStringLiteral("/m2.pdf"));
    QCOMPARE(events.take(), QStringList{"count -1"});
    // Nothing is left on the list: m1 got its courseware by push and m2 has just got its own.
    QVERIFY(!m_holder->getIncompeleteCourseTop());
    // A default response has an empty path, which takes the courseware away, so m2 counts again.
    emit card->mateHttpUpdated(QSharedPointer<CourseMateResponse>::create());
    QCOMPARE(events.take(), QStringList{"count 1"});

    // Deleting a counted course lowers the count.
    push(113, {{QStringLiteral("courseid"), mineBare.id}});
    // The count drops because the step before made m2 incomplete again; with courseware in place,
    // deleting it would leave the number alone.
    QCOMPARE(events.take(), (QStringList{"count -1", "deleted m2"}));
}

void tst_ScheduleData::overlappingRefreshesKeepTheNewest()
{
    // x2 is in the older answer alone and y1 in the newer one alone, so the final map shows which
    // answer was kept and whether the two were mixed.
    const QList<Course> older{{QStringLiteral("x1"), at(7, 1, 9)},
                              {QStringLiteral("x2"), at(7, 1, 10)}};
    const QList<Course> newer{{QStringLiteral("x1"), at(7, 1, 9)},
                              {QStringLiteral("y1"), at(7, 2, 9)}};
    const QByteArray olderBody =
        compact({{QStringLiteral("code"), 0}, {QStringLiteral("course_list"), courseArray(older)}});
    const QByteArray newerBody =
        compact({{QStringLiteral("code"), 0}, {QStringLiteral("course_list"), courseArray(newer)}});
    // Shared, because the handler captures by copy: its copy of the pointer and the test's still
    // refer to the same number.
    auto calls = QSharedPointer<QAtomicInt>::create(0);
    m_service.addHandler(QStringLiteral("POST"), coursePath("get_user_courses"),
                         [=](const RecordedRequest &) {
                             // fetchAndAddOrdered() returns the value before the addition, so the
                             // first request sees 0 and gets the slow older list; later ones get
                             // the newer list at once.
                             if (calls->fetchAndAddOrdered(1) == 0) {
                                 ScriptedReply slow = ScriptedReply::json(olderBody);
                                 slow.delayMs = 800;
                                 return slow;
                             }
                             return ScriptedReply::json(newerBody);
                         });
    Events events(m_holder);
    m_holder->refresh();
    // The first request must have reached the service before the second is started. Otherwise they
    // might arrive the other way round and the wrong one would get the slow reply.
    QTRY_COMPARE_WITH_TIMEOUT(calls->loadAcquire(), 1, kWaitMs);
    m_holder->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(events.list.contains(QStringLiteral("finished")), kWaitMs);
    QTest::qWait(1500); // the slow reply has come and gone
    // The overtaken refresh is dropped in silence: it neither changes the map nor reports a second
    // finish.
    QCOMPARE(events.list.count(QStringLiteral("finished")), 1);
    QCOMPARE(layout(m_holder->courseMap()), (QStringList{"2021-07-01:x1", "2021-07-02:y1"}));
}

// With fewer than ten courses and more than one page, the holder asks for "history_page" by itself
// before it reports done. A caller with such a list has to register that reply first.
bool tst_ScheduleData::refreshHistory(const QList<Course> &first, int pages)
{
    m_service.addRoute(QStringLiteral("POST"), coursePath("history_meta"),
                       pageReply(first, pages, qint64(pages) * kPageSize));
    QSignalSpy done(m_history, &CoursePagedDataHolder::refreshDone);
    m_history->refresh();
    return done.wait(kWaitMs);
}

void tst_ScheduleData::historyPaging_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("firstCount");
    // Offsets run downwards: with 3 pages, the page after the first is asked for with offset 1 and
    // the last with offset 0. This column lists the offsets requested during the refresh, the next
    // one those requested by getNextPage().
    QTest::addColumn<QList<int>>("offsetsAtRefresh");
    QTest::addColumn<QList<int>>("laterOffsets");

    // A short first page brings the next one at once, before the refresh is done.
    QTest::newRow("short first page") << 3 << 9 << QList<int>{1} << QList<int>{0};
    QTest::newRow("full first page") << 3 << 10 << QList<int>{} << QList<int>{1, 0};
    QTest::newRow("one page") << 1 << 4 << QList<int>{} << QList<int>{};
    QTest::newRow("no pages") << 0 << 0 << QList<int>{} << QList<int>{};
}

void tst_ScheduleData::historyPaging()
{
    QFETCH(int, pages);
    QFETCH(int, firstCount);
    QFETCH(QList<int>, offsetsAtRefresh);
    QFETCH(QList<int>, laterOffsets);

    // Each page has its own ids and day: offset 1 gives p1-0 to p1-9 on 9 March, offset 0 gives
    // p0-0 to p0-9 on 10 March. No course can be mistaken for a repeat of another.
    m_service.addHandler(
        QStringLiteral("POST"), coursePath("history_page"), [](const RecordedRequest &request) {
            const int offset = bodyOf(request).value(QStringLiteral("offset")).toInt();
            return pageReply(
                numbered(QStringLiteral("p%1-").arg(offset), 10, at(3, 10 - offset, 10)), 3, 30);
        });
    m_service.addRoute(
        QStringLiteral("POST"), coursePath("history_meta"),
        pageReply(numbered(QStringLiteral("h"), firstCount), pages, qint64(pages) * kPageSize));
    PageEvents events(m_history);
    m_history->refresh();
    // "done" stands alone even when a second page was fetched: courses loaded as part of a refresh
    // are not announced as a modification.
    QTRY_COMPARE_WITH_TIMEOUT(events.list, QStringList{"done"}, kWaitMs);
    QList<int> offsets;
    for (const RecordedRequest &request : requests("history_page"))
        offsets << bodyOf(request).value(QStringLiteral("offset")).toInt();
    QCOMPARE(offsets, offsetsAtRefresh);
    // For the short first page this is 9 + 10 = 19, for the full one 10 + 0 = 10.
    QCOMPARE(courseCount(m_history->courseMap()), firstCount + offsets.size() * 10);
    QCOMPARE(bodyOf(requests("history_meta").first()),
             (QJsonObject{{QStringLiteral("version"), 1}}));

    for (int offset : laterOffsets) {
        QVERIFY(!m_history->isFinal());
        // Cleared on each round so that the first recorded request belongs to this call. value(0)
        // below gives an empty request when there is none, so the comparison fails where first()
        // would be invalid.
        m_service.clearRequests();
        QVERIFY(m_history->getNextPage());
        QTRY_COMPARE_WITH_TIMEOUT(events.deltas.size(), 1, kWaitMs);
        QCOMPARE(bodyOf(requests("history_page").value(0)),
                 (QJsonObject{{QStringLiteral("offset"), offset}, {QStringLiteral("version"), 1}}));
        QCOMPARE(courseCount(events.deltas.first()), 10);
        events.deltas.clear();
    }
    // Offset 0 has been fetched, or there was no further page to begin with. From here
    // getNextPage() returns false.
    QVERIFY(m_history->isFinal());
    QVERIFY(!m_history->getNextPage());
}

void tst_ScheduleData::failedPageAskedAgain_data()
{
    QTest::addColumn<bool>("network");
    QTest::newRow("network failure") << true;
    QTest::newRow("refused by the service") << false;
}

void tst_ScheduleData::failedPageAskedAgain()
{
    QFETCH(bool, network);
    // Ten courses of three pages: the refresh fetches nothing more, so the next request is the one
    // for offset 1.
    QVERIFY(refreshHistory(numbered(QStringLiteral("f"), 10), 3));
    PageEvents events(m_history);

    // In the network case the connection is dropped and this body doesn't matter; in the other
    // case it arrives and its code 7 must come back in the event.
    ScriptedReply failure = ScriptedReply::json(R"({"code":7,"msg":"no"})");
    failure.dropConnection = network;
    m_service.addRoute(QStringLiteral("POST"), coursePath("history_page"), failure);
    QVERIFY(m_history->getNextPage());
    QTRY_COMPARE_WITH_TIMEOUT(events.list.size(), 1, kWaitMs);
    // The two failures use different signals. The network code is left open here, because the test
    // requires the signal and not a particular number.
    QVERIFY(events.list.first().startsWith(network ? "netError" : "fetchError 7"));

    m_service.addRoute(QStringLiteral("POST"), coursePath("history_page"),
                       pageReply(numbered(QStringLiteral("g"), 10, at(3, 1, 10)), 3, 30));
    QVERIFY(m_history->getNextPage());
    QTRY_COMPARE_WITH_TIMEOUT(events.deltas.size(), 1, kWaitMs);
    const QList<RecordedRequest> pages = requests("history_page");
    // At least two, for the failed call and the repeated one. Each has to carry offset 1, since a
    // failure must not move on to the next page and leave a gap in the history.
    QVERIFY(pages.size() >= 2);
    for (const RecordedRequest &page : pages)
        QCOMPARE(bodyOf(page).value(QStringLiteral("offset")).toInt(), 1);
    // Page 0 is still to come, which shows that the failed attempt didn't use up a page.
    QVERIFY(!m_history->isFinal());
}

void tst_ScheduleData::historyDaysAndPushes()
{
    const Course late{QStringLiteral("h1"), at(3, 28, 10), kOther, {}, QStringLiteral("A")};
    const QList<Course> first{{QStringLiteral("h0"), at(3, 27, 9)},
                              late,
                              {QStringLiteral("h2"), at(3, 28, 8)},
                              {QStringLiteral("h3"), at(3, 27, 15)}};
    // Registered before the refresh, because the holder requests this page during it.
    m_service.addRoute(
        QStringLiteral("POST"), coursePath("history_page"),
        pageReply({{QStringLiteral("h4"), at(3, 27, 20)}, {QStringLiteral("h5"), at(3, 26, 9)}}, 2,
                  6));
    // Four courses are a short first page: the second comes with the refresh.
    QVERIFY(refreshHistory(first, 2));
    QCOMPARE(requests("history_page").size(), 1);
    PageEvents events(m_history);
    // Here the newest day comes first, the reverse of the schedule. The first page is sorted
    // within a day, so h3 at 15:00 stands before h0 at 09:00. h4 starts at 20:00 but comes last,
    // because courses of a later page are appended to a day that exists already.
    QCOMPARE(layout(m_history->courseMap()),
             (QStringList{"2021-03-28:h1,h2", "2021-03-27:h3,h0,h4", "2021-03-26:h5"}));
    // The result is the day's position in the map: 28 March is 0, so 27 March is 1. A day without
    // courses gives -1.
    QCOMPARE(m_history->getDistanceByDate({QStringLiteral("2021-03-27"), 0}), 1);
    QCOMPARE(m_history->getDistanceByDate({QStringLiteral("2021-03-20"), 0}), -1);
    QCOMPARE(m_history->getDateCourse({QStringLiteral("2021-03-26"), 0})->size(), 1);
    QVERIFY(!m_history->getDateCourse({QStringLiteral("2021-03-20"), 0}));

    // 112 about a past course: changed in place, still under its old day.
    const auto obj = findCourse(m_history->courseMap(), late.id);
    QSignalSpy updated(obj.data(), &CourseInfoObject::updated);
    Course moved = late;
    moved.name = QStringLiteral("B");
    moved.time = at(4, 1, 9);
    // The course object of this push carries a flag inside "course_info", which Course::json()
    // doesn't write, so it is added by hand.
    QJsonObject body = moved.json();
    QJsonObject info = body.value(QStringLiteral("course_info")).toObject();
    info.insert(QStringLiteral("flag"), 1);
    body.insert(QStringLiteral("course_info"), info);
    push(112, {{QStringLiteral("course"), body}});
    QCOMPARE(updated.count(), 1);
    QCOMPARE(obj->info().course_name, QStringLiteral("B"));
    QCOMPARE(findCourse(m_history->courseMap(), late.id), obj);
    // The start time moved to 1 April, but the map is not rearranged: the first day is still 28
    // March.
    QCOMPARE(m_history->courseMap().firstKey().date(), QStringLiteral("2021-03-28"));

    // 113 about a finished course and 120 reload the history; a search result stays.
    m_service.addRoute(QStringLiteral("POST"), coursePath("search_meta"),
                       pageReply({{QStringLiteral("s1"), at(3, 1, 9)}}, 1, 1));
    // Fills the search before the history is reloaded, so there is a result that the reload could
    // wrongly clear.
    m_search->filter(QStringLiteral("s"));
    QTRY_COMPARE_WITH_TIMEOUT(courseCount(m_search->courseMap()), 1, kWaitMs);
    // Ten courses on one page make each reload a single request, which keeps the count of
    // "history_meta" requests below exact.
    m_service.addRoute(QStringLiteral("POST"), coursePath("history_meta"),
                       pageReply(numbered(QStringLiteral("n"), 10), 1, 10));
    m_service.clearRequests();
    events.list.clear();
    push(113, {{QStringLiteral("courseid"), late.id}, {QStringLiteral("course_flag"), 1}});
    QTRY_COMPARE_WITH_TIMEOUT(events.list, QStringList{"done"}, kWaitMs);
    // Sent after the first reload is done. Two reloads running at once would give one "done",
    // because a newer refresh replaces an older one.
    push(120, {});
    QTRY_COMPARE_WITH_TIMEOUT(events.list, (QStringList{"done", "done"}), kWaitMs);
    QCOMPARE(requests("history_meta").size(), 2);
    QVERIFY(requests("search_meta").isEmpty());
    QCOMPARE(courseCount(m_history->courseMap()), 10);
    QCOMPARE(layout(m_search->courseMap()), QStringList{"2021-03-01:s1"});
}

void tst_ScheduleData::overlappingHistoryRefreshes()
{
    auto calls = QSharedPointer<QAtomicInt>::create(0);
    m_service.addHandler(
        QStringLiteral("POST"), coursePath("history_meta"), [=](const RecordedRequest &) {
            // Both answers are alike apart from the delay, so the counts have to show the mistake:
            // a late page that was still accepted would bring a second "done" or extra courses.
            const bool first = calls->fetchAndAddOrdered(1) == 0;
            return pageReply(numbered(QStringLiteral("o"), 10), 2, 20, first ? 800 : 0);
        });
    PageEvents events(m_history);
    m_history->refresh();
    // Makes sure that the refresh started first is the one that gets the slow reply.
    QTRY_COMPARE_WITH_TIMEOUT(calls->loadAcquire(), 1, kWaitMs);
    m_history->refresh();
    QTRY_COMPARE_WITH_TIMEOUT(events.list, QStringList{"done"}, kWaitMs);
    QTest::qWait(1500);
    QCOMPARE(events.list, QStringList{"done"});
    QCOMPARE(courseCount(m_history->courseMap()), 10);
    // The dropped reply changed no page count: one more page, then final.
    m_service.addRoute(QStringLiteral("POST"), coursePath("history_page"),
                       pageReply(numbered(QStringLiteral("q"), 10, at(3, 1, 9)), 2, 20));
    QVERIFY(m_history->getNextPage());
    // True as soon as the last page has been asked for, before its reply is in. The courses
    // themselves are waited for on the next line.
    QVERIFY(m_history->isFinal());
    QTRY_COMPARE_WITH_TIMEOUT(events.deltas.size(), 1, kWaitMs);
    QCOMPARE(courseCount(m_history->courseMap()), 20);
}

void tst_ScheduleData::search()
{
    PageEvents events(m_search);
    QSignalSpy empty(m_search, &CoursePagedDataFilter::searchResultEmpty);
    // One list for both signals, since two separate spies could not show which came first.
    QVector<QString> order;
    connect(m_search, &CoursePagedDataFilter::searchResultEmpty, &events,
            [&] { order << QStringLiteral("empty"); });
    connect(m_search, &CoursePagedDataFilter::dataModify, &events,
            [&] { order << QStringLiteral("modify"); });

    // An empty keyword is ignored: no request goes out, and the pause gives a stray one time to
    // appear.
    m_search->filter(QString());
    QTest::qWait(100);
    QVERIFY(m_service.requests().isEmpty());

    // No hit: empty, then an empty page, and nothing more to ask.
    const QString keyword = QString::fromUtf8("\xe6\x95\xb0\xe5\xad\xa6");
    m_service.addRoute(QStringLiteral("POST"), coursePath("search_meta"), pageReply({}, 0, 0));
    m_search->filter(keyword);
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, kWaitMs);
    QCOMPARE(order, (QVector<QString>{"empty", "modify"}));
    // A search without a hit still announces a page, an empty one, so a view that listens to
    // dataModify alone learns that the search has ended.
    QVERIFY(events.deltas.first().isEmpty());
    QVERIFY(m_search->isFinal());
    QCOMPARE(
        bodyOf(requests("search_meta").first()),
        (QJsonObject{{QStringLiteral("course_name"), keyword}, {QStringLiteral("version"), 1}}));

    // A full first page of two: the second page only when asked for.
    m_service.addRoute(QStringLiteral("POST"), coursePath("search_meta"),
                       pageReply(numbered(QStringLiteral("k"), 10), 2, 15));
    m_service.addRoute(QStringLiteral("POST"), coursePath("search_page"),
                       pageReply(numbered(QStringLiteral("l"), 5, at(2, 1, 9)), 2, 15));
    events.deltas.clear();
    m_search->filter(keyword);
    QTRY_COMPARE_WITH_TIMEOUT(events.deltas.size(), 1, kWaitMs);
    QTest::qWait(100);
    // A full first page doesn't bring the second one with it; the view has to ask.
    QVERIFY(requests("search_page").isEmpty());
    QVERIFY(m_search->getNextPage());
    QTRY_COMPARE_WITH_TIMEOUT(events.deltas.size(), 2, kWaitMs);
    // The keyword is sent again with the page request. Of two pages the remaining one has offset
    // 0, and afterwards the map holds 10 + 5 = 15 courses.
    QCOMPARE(bodyOf(requests("search_page").first()),
             (QJsonObject{{QStringLiteral("course_name"), keyword},
                          {QStringLiteral("offset"), 0},
                          {QStringLiteral("version"), 1}}));
    QCOMPARE(courseCount(m_search->courseMap()), 15);
    QVERIFY(m_search->isFinal());

    // A refused search reports the service's code.
    m_service.addRoute(QStringLiteral("POST"), coursePath("search_meta"),
                       ScriptedReply::json(R"({"code":9,"msg":"busy"})"));
    events.list.clear();
    m_search->filter(keyword);
    // A refused search arrives as netError with the service's code, unlike a refused history page,
    // which uses fetchDataError.
    QTRY_COMPARE_WITH_TIMEOUT(events.list, QStringList{"netError 9"}, kWaitMs);
    // The one count is from the search without a hit; the refused search is not passed off as an
    // empty result.
    QCOMPARE(empty.count(), 1);
}

void tst_ScheduleData::lateSearchReplyDropped()
{
    // The course id is made from the keyword, "old1" or "new1", so the result shows which request
    // it answers. Just the reply for "old" is held back.
    m_service.addHandler(
        QStringLiteral("POST"), coursePath("search_meta"), [](const RecordedRequest &request) {
            const QString name = bodyOf(request).value(QStringLiteral("course_name")).toString();
            return pageReply({{name + QLatin1Char('1'), at(1, 5, 9)}}, 1, 1,
                             name == QLatin1String("old") ? 800 : 0);
        });
    PageEvents events(m_search);
    m_search->filter(QStringLiteral("old"));
    // The first search has to be at the service before the second starts, or it would not be an
    // overtaken request.
    QTRY_COMPARE_WITH_TIMEOUT(requests("search_meta").size(), 1, kWaitMs);
    m_search->filter(QStringLiteral("new"));
    QTRY_COMPARE_WITH_TIMEOUT(events.deltas.size(), 1, kWaitMs);
    QTest::qWait(1500);
    // Both courses fall on the same day, so a late "old1" that was still accepted would show up in
    // this map or as another event.
    QCOMPARE(events.list, QStringList{"modify 2021-01-05:new1"});
    QCOMPARE(layout(m_search->courseMap()), QStringList{"2021-01-05:new1"});
}

void tst_ScheduleData::picturesShareOneTransfer()
{
    ScriptedReply photo = ScriptedReply::text("photo");
    // Keeps the first transfer running while the second request for the same file is made.
    photo.delayMs = 300;
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/pic/teacher.png"), photo);
    const QString url = m_service.baseUrl() + QStringLiteral("pic/teacher.png");
    const QString path = m_pictures.filePath(QStringLiteral("teacher.png"));
    CourseDownloadManager *manager = CourseDownloadManager::getInstance();

    // Without an address there is nothing to load, and the result is null, so callers have to
    // check it.
    QVERIFY(!manager->downloadFile(QString(), path));
    CourseDownloadTag *first = manager->downloadFile(url, path);
    CourseDownloadTag *second = manager->downloadFile(url, path);
    QVERIFY(first);
    QCOMPARE(second, first);
    // False while the file is being fetched, so a card that asks first doesn't start the transfer
    // again.
    QVERIFY(!manager->isNeedDownload(path));
    // Two spies on one object, as two cards waiting for the same picture would be connected. Each
    // must hear of the end exactly once.
    QSignalSpy cardA(first, &CourseDownloadTag::downloadFinished);
    QSignalSpy cardB(second, &CourseDownloadTag::downloadFinished);
    // Becomes null when the tag is destroyed. Waiting for that shows that the tag goes away by
    // itself after the transfer, so no caller may keep a plain pointer to it.
    QPointer<CourseDownloadTag> tag(first);
    QTRY_VERIFY_WITH_TIMEOUT(!tag, kWaitMs);
    QCOMPARE(cardA.count(), 1);
    QCOMPARE(cardB.count(), 1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("photo"));
    QCOMPARE(m_service.requests().size(), 1);

    // Once done, a new request downloads again.
    QVERIFY(manager->isNeedDownload(path));
    QPointer<CourseDownloadTag> again(manager->downloadFile(url, path));
    QVERIFY(again);
    QTRY_VERIFY_WITH_TIMEOUT(!again, kWaitMs);
    QCOMPARE(m_service.requests().size(), 2);
}

void tst_ScheduleData::endedPictureCanBeAskedAgain_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::newRow("failed") << false;
    QTest::newRow("stopped") << true;
}

void tst_ScheduleData::endedPictureCanBeAskedAgain()
{
    QFETCH(bool, stopped);
    ScriptedReply reply = stopped ? ScriptedReply::text("late") : ScriptedReply::text("no", 404);
    // The long delay keeps the transfer open until it is stopped; the 404 is sent at once.
    reply.delayMs = stopped ? 5000 : 0;
    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/pic/ended.png"), reply);
    const QString url = m_service.baseUrl() + QStringLiteral("pic/ended.png");
    // Each row writes to its own file, so the first can't affect the second.
    const QString path = m_pictures.filePath(QStringLiteral("ended-%1.png").arg(stopped));
    CourseDownloadManager *manager = CourseDownloadManager::getInstance();

    QPointer<CourseDownloadTag> tag(manager->downloadFile(url, path));
    QVERIFY(tag);
    QSignalSpy failed(tag.data(), &CourseDownloadTag::downloadNetError);
    QSignalSpy finished(tag.data(), &CourseDownloadTag::downloadFinished);
    DownloadHelper other; // another owner of the same transfer, which it stops
    if (stopped) {
        // The transfer has to be under way at the service before it is stopped.
        QTRY_COMPARE_WITH_TIMEOUT(m_service.requests().size(), 1, kWaitMs);
        // Same address and path, so this joins the running transfer and starts none of its own.
        // Its cancel() ends the transfer for the manager's tag as well, which reports it as a
        // network error.
        other.DownloadFile(url, path);
        other.cancel();
    }
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kWaitMs);
    QCOMPARE(finished.count(), 0);
    // Checked before the tag is known to be gone: once the failure has been reported, the path is
    // free to be asked for again.
    QVERIFY(manager->isNeedDownload(path));
    QTRY_VERIFY_WITH_TIMEOUT(!tag, kWaitMs);

    m_service.addRoute(QStringLiteral("GET"), QStringLiteral("/pic/ended.png"),
                       ScriptedReply::text("ok"));
    CourseDownloadTag *next = manager->downloadFile(url, path);
    QVERIFY(next);
    QSignalSpy done(next, &CourseDownloadTag::downloadFinished);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, kWaitMs);
    // One request for the ended transfer and one for the repeat. In the stopped case this also
    // shows that the second owner sent none.
    QCOMPARE(m_service.requests().size(), 2);
}

int main(int argc, char **argv)
{
    // A zone in which some course days differ from the service's (+08:00).
    qputenv("TZ", "UTC");
    // Created after the zone is set, so that it is in place before Qt first works with local time.
    // The sockets, timers and waits of the tests all need this object's event loop.
    QCoreApplication app(argc, argv);
    tst_ScheduleData test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scheduledata.moc"
