// The course service client against the local service: every command's address,
// headers and body, and each reply read into its record and signal, including gzip
// bodies, other HTTP statuses, unreadable bodies and failed transfers.

#include "Http/Course/CourseHttpHelper.h"
#include "Http/Global/HttpErrorCode.h"

#include "ServiceClientFixture.h"

#include <QTest>

#include <functional>

using namespace ServiceClientTest;
using LS::CourseHttpHelper;

using CourseCall = std::function<void(CourseHttpHelper &)>;
// Lets the test tables hold a call as a column value. It has to stand at global scope and before
// the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(CourseCall)

namespace {

// Shared path prefix. The rows for /operate_course, /echo_report and the netdisk commands spell
// out their whole path instead.
const QString kCourse = QStringLiteral("/api/v1/course/");

// Every signal of one client, by name, with the record or the failure code it carried.
class Recorder : public QObject
{
public:
    // Connects to every listed reply and failure signal up front, so a signal that should not have
    // fired shows up as an extra name. It must exist before the call is made. No Q_OBJECT is
    // needed, as the class declares no signals or slots and only serves as context for the
    // lambdas.
    explicit Recorder(CourseHttpHelper *helper) : m_helper(helper)
    {
        using H = CourseHttpHelper;
        on(&H::delCourseReply, "delCourse");
        on(&H::setCourseDoneReply, "setCourseDone");
        on(&H::updateCourseReply, "updateCourse");
        on(&H::createCourseReply, "createCourse");
        on(&H::addUserReply, "addUser");
        on(&H::delUserReply, "delUser");
        on(&H::queryUserReply, "queryUser");
        on(&H::updateUserReply, "updateUser");
        on(&H::setMateReply, "setMate");
        on(&H::delMateReply, "delMate");
        on(&H::queryMateReply, "queryMate");
        on(&H::courseListReply, "courseList");
        on(&H::callNameReply, "callName");
        on(&H::joinCourseReply, "joinCourse");
        on(&H::fetchCourseInfoReply, "fetchCourseInfo");
        on(&H::fetchCoursewareMd5Reply, "fetchCoursewareMd5");
        on(&H::getCoursePagedMetaReply, "getCoursePagedMeta");
        on(&H::getPageIndexCoursesReply, "getPageIndexCourses");
        on(&H::searchCoursePagedReply, "searchCoursePaged");
        // These two signals pass the shared pointer by non-const reference, a different signature
        // that on() cannot match.
        onRef(&H::getPageIndexSearchResultReply, "getPageIndexSearchResult");
        onRef(&H::getCourseReplayPublicUrlReply, "getCourseReplayPublicUrl");
        on(&H::createTrialReply, "createTrial");
        on(&H::reportEchoReply, "reportEcho");
        on(&H::getPraiseReply, "getPraise");
        on(&H::givePraiseReply, "givePraise");
        for (const auto &failure : failures())
            onFailure(failure.first, failure.second);
    }

    // Signal names in order of arrival; replies() compares the whole list, so a duplicate fails as
    // well as a wrong name.
    QStringList names;
    // The last reply, held through its base class, and null as long as only failures arrived.
    // Sharing ownership keeps it alive after the signal returns.
    QSharedPointer<LS::CourseBaseResponse> record;
    // Keeps its start value until a failure signal sets it; `names` is what tells whether one
    // arrived.
    int failureCode = -100;

private:
    using Failure = void (CourseHttpHelper::*)(int, QString);

    // The failure signals share one signature, so a table can hold them. Each name must end in
    // "NetError", because replies() uses that suffix to tell failures from records.
    static QList<QPair<Failure, const char *>> failures()
    {
        using H = CourseHttpHelper;
        return {{&H::delCourseNetError, "delCourseNetError"},
                {&H::setCourseDoneNetError, "setCourseDoneNetError"},
                {&H::updateCourseNetError, "updateCourseNetError"},
                {&H::createCourseNetError, "createCourseNetError"},
                {&H::addUserNetError, "addUserNetError"},
                {&H::delUserNetError, "delUserNetError"},
                {&H::queryUserNetError, "queryUserNetError"},
                {&H::updateUserNetError, "updateUserNetError"},
                {&H::setMateNetError, "setMateNetError"},
                {&H::delMateNetError, "delMateNetError"},
                {&H::queryMateNetError, "queryMateNetError"},
                {&H::courseListNetError, "courseListNetError"},
                {&H::callNameNetError, "callNameNetError"},
                {&H::joinCourseNetError, "joinCourseNetError"},
                {&H::fetchCourseInfoNetError, "fetchCourseInfoNetError"},
                {&H::fetchCoursewareMd5NetError, "fetchCoursewareMd5NetError"},
                {&H::getCoursePagedMetaNetError, "getCoursePagedMetaNetError"},
                {&H::getPageIndexCoursesNetError, "getPageIndexCoursesNetError"},
                {&H::searchCoursePagedNetError, "searchCoursePagedNetError"},
                {&H::getPageIndexSearchResultNetError, "getPageIndexSearchResultNetError"},
                {&H::getCourseReplayPublicUrlNetError, "getCourseReplayPublicUrlNetError"},
                {&H::createTrialNetError, "createTrialNetError"},
                {&H::reportEchoNetError, "reportEchoNetError"},
                {&H::getPraiseNetError, "getPraiseNetError"},
                {&H::givePraiseNetError, "givePraiseNetError"}};
    }

    // R is deduced from the signal. It must derive from CourseBaseResponse, or the assignment to
    // `record` does not compile. The lambda keeps the bare `name` pointer, so callers pass string
    // literals, which live as long as the program.
    template<typename R>
    void on(void (CourseHttpHelper::*signal)(QSharedPointer<R>), const char *name)
    {
        connect(m_helper, signal, this, [this, name](QSharedPointer<R> resp) {
            names << QLatin1String(name);
            record = resp;
        });
    }
    // Same as on() except for the reference parameter; copying the pointer into `record` keeps the
    // reply after the emitter's own pointer is gone.
    template<typename R>
    void onRef(void (CourseHttpHelper::*signal)(QSharedPointer<R> &), const char *name)
    {
        connect(m_helper, signal, this, [this, name](QSharedPointer<R> &resp) {
            names << QLatin1String(name);
            record = resp;
        });
    }
    void onFailure(Failure signal, const char *name)
    {
        // The message text is dropped; only the code is kept for the test.
        connect(m_helper, signal, this, [this, name](int code, const QString &) {
            names << QLatin1String(name);
            failureCode = code;
        });
    }

    CourseHttpHelper *m_helper;
};

// The id is pasted in without escaping, so it must be plain text: "a" gives
// {"course_info":{"course_id":"a","room_id":5}}.
QByteArray courseObject(const char *id)
{
    return QByteArray("{\"course_info\":{\"course_id\":\"") + id + "\",\"room_id\":5}}";
}

} // namespace

// Runs one course client per test against the shared local service. requests() checks what goes
// out, replies() checks which signal comes back and with what codes, and recordsReachTheCaller()
// looks into the fields of two typed records.
class tst_CourseClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void requests_data();
    void requests();
    void replies_data();
    void replies();
    void recordsReachTheCaller();

private:
    QStringList run(CourseHttpHelper &helper, Recorder &recorder, const CourseCall &call);

    Fixture m_fixture;
};

// The service starts first, so its address is in the settings before anything else reads them. The
// login supplies the uid and token that requests() later expects in the headers.
void tst_CourseClient::initTestCase()
{
    QVERIFY(m_fixture.start());
    Fixture::logIn();
}

// Runs before every table row. The catch-all POST route gives each command a plain success answer,
// and replies() adds a route for its exact path, relying on that one being used instead.
void tst_CourseClient::init()
{
    m_fixture.reset();
    m_fixture.service.addPrefixRoute(QStringLiteral("POST"), QStringLiteral("/"),
                                     jsonReply("{\"code\":0}"));
}

// One row per command or special case. Bodies are compared byte for byte, so key order and spacing
// count; the keys stand in alphabetical order.
void tst_CourseClient::requests_data()
{
    QTest::addColumn<CourseCall>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body"); // compact, as sent

    using H = CourseHttpHelper;
    // This row and the next share one address; only `kind` tells them apart, 2 for done and 1 for
    // delete.
    QTest::newRow("operate_course") << CourseCall([](H &h) {
        h.setCourseDone({"c1", LS::CourseOperateRequest::COURSE_DONE});
    }) << "/operate_course" << QByteArray("{\"course_id\":\"c1\",\"kind\":2}");
    QTest::newRow("delete course") << CourseCall([](H &h) {
        h.delCourse({"c1", LS::CourseOperateRequest::DELETE_COURSE});
    }) << "/operate_course" << QByteArray("{\"course_id\":\"c1\",\"kind\":1}");
    // Wide values on purpose: 8589934592 is 2^33 and needs 64 bits, and 3000000000 is above the
    // signed 32-bit maximum of 2147483647, so narrowing either one would change the body.
    QTest::newRow("update_course")
        << CourseCall([](H &h) {
               h.updateCourse({"c1", 8589934592LL, 2700, "Art", 3000000000u, "d"});
           })
        << kCourse + "update_course"
        << QByteArray("{\"course_id\":\"c1\",\"course_name\":\"Art\",\"course_time\":8589934592,"
                      "\"description\":\"d\",\"duration\":2700,\"limit\":3000000000}");
    // The leading 1 has no key in the expected body, while the empty description is still sent as
    // an empty string.
    QTest::newRow("create_course")
        << CourseCall([](H &h) {
               h.createCourse({1, 1700000000, 10001, "138", 60, "A", 5, ""});
           })
        << kCourse + "create_course"
        << QByteArray("{\"course_name\":\"A\",\"course_time\":1700000000,\"create_phone\":\"138\","
                      "\"create_uid\":10001,\"description\":\"\",\"duration\":60,\"limit\":5}");
    QTest::newRow("add users")
        << CourseCall([](H &h) {
               h.addUser({"c1", LS::CourseUserRequest::ADD_USER, {"1", "2"}});
           })
        << kCourse + "operate_users"
        << QByteArray("{\"cmd\":1,\"course_id\":\"c1\",\"phone_nos\":[\"1\",\"2\"]}");
    // A number is passed in, yet the array must go out empty, with its key still present.
    QTest::newRow("query users sends no numbers")
        << CourseCall([](H &h) {
               h.queryUser({"c1", LS::CourseUserRequest::QUERY_USER, {"1"}});
           })
        << kCourse + "operate_users"
        << QByteArray("{\"cmd\":3,\"course_id\":\"c1\",\"phone_nos\":[]}");
    QTest::newRow("set mate")
        << CourseCall([](H &h) {
               h.setMate({"c1", 1, "/a.pdf", 2, 1});
           })
        << kCourse + "operate_mates"
        << QByteArray("{\"biz_type\":2,\"cmd\":1,\"course_id\":\"c1\",\"net_path\":\"/a.pdf\","
                      "\"public\":1}");
    // The net_path key must be missing altogether, not merely empty, although a path was passed
    // in.
    QTest::newRow("mate command outside 1 to 3 has no path")
        << CourseCall([](H &h) {
               h.operateMate({"c1", 7, "/a.pdf", 2, 0});
           })
        << kCourse + "operate_mates"
        << QByteArray("{\"biz_type\":2,\"cmd\":7,\"course_id\":\"c1\",\"public\":0}");
    QTest::newRow("course list") << CourseCall([](H &h) {
        h.queryCourseList({1, "13800000001", 1});
    }) << kCourse + "get_user_courses"
                                 << QByteArray(
                                        "{\"kind\":1,\"phone_no\":\"13800000001\",\"version\":1}");
    // Uids go out here as signed 32-bit numbers: 3000000000 - 4294967296 = -1294967296.
    QTest::newRow("call_name") << CourseCall([](H &h) {
        h.callName({"c1", {7, 3000000000u}});
    }) << kCourse + "call_name" << QByteArray("{\"course_id\":\"c1\",\"uids\":[7,-1294967296]}");
    QTest::newRow("join_course") << CourseCall([](H &h) { h.joinCourse({"305821"}); })
                                 << kCourse + "join_course"
                                 << QByteArray("{\"invite_code\":\"305821\"}");
    QTest::newRow("playback_record")
        << CourseCall([](H &h) { h.fetchCourseInfo({"c1"}); }) << kCourse + "playback_record"
        << QByteArray("{\"course_id\":\"c1\"}");
    // Unlike in call_name, the same large uid stays unsigned here.
    QTest::newRow("preload_md5") << CourseCall([](H &h) {
        h.fetchCoursewareMd5({3000000000u, "/a"});
    }) << "/api/v1/netdisk/preload_md5"
                                 << QByteArray("{\"net_path\":\"/a\",\"uid\":3000000000}");
    // Neither the 4 nor the 9 reaches the body. The paging and search rows below pass a 9 as well
    // and also expect version 1.
    QTest::newRow("history_meta always version 1") << CourseCall([](H &h) {
        h.getCoursePagedMeta({4, 9});
    }) << kCourse + "history_meta" << QByteArray("{\"version\":1}");
    QTest::newRow("history_page") << CourseCall([](H &h) {
        h.getPageIndexCourse({2, 9});
    }) << kCourse + "history_page" << QByteArray("{\"offset\":2,\"version\":1}");
    QTest::newRow("search_meta")
        << CourseCall([](H &h) {
               h.searchCoursePaged({"数学", 9});
           })
        << kCourse + "search_meta"
        << QStringLiteral("{\"course_name\":\"数学\",\"version\":1}").toUtf8();
    QTest::newRow("search_page") << CourseCall([](H &h) {
        h.getPageIndexSearchResult({"x", 3, 9});
    }) << kCourse + "search_page"
                                 << QByteArray(
                                        "{\"course_name\":\"x\",\"offset\":3,\"version\":1}");
    QTest::newRow("get_record_url")
        << CourseCall([](H &h) {
               h.getCourseReplayPublicUrl({"http://h/r.rep", 3600});
           })
        << "/api/v1/netdisk/get_record_url"
        << QByteArray("{\"expire_sec\":3600,\"src_url\":\"http://h/r.rep\"}");
    QTest::newRow("create_trial") << CourseCall([](H &h) { h.createTrial({"13800000001"}); })
                                  << kCourse + "create_trial"
                                  << QByteArray("{\"host_phone\":\"13800000001\"}");
    // The room id wraps to a negative number as in call_name. The device details are nested under
    // "data", and the headset flag is a JSON boolean, not 0 or 1.
    QTest::newRow("echo_report ids are signed")
        << CourseCall([](H &h) {
               h.reportEcho({"c1", 3000000000u, 10001, "Ann", 10002, "B", "M", 5, 70, true});
           })
        << "/echo_report"
        << QByteArray("{\"courseid\":\"c1\",\"data\":{\"brand\":\"B\",\"headset\":true,"
                      "\"model\":\"M\",\"net_type\":5,\"sys_type\":70},\"roomid\":-1294967296,"
                      "\"teacherid\":10001,\"uid\":10002,\"user_name\":\"Ann\"}");
    QTest::newRow("get_praise") << CourseCall([](H &h) { h.getPraiseRequest({"c1"}); })
                                << kCourse + "get_praise" << QByteArray("{\"course_id\":\"c1\"}");
    QTest::newRow("give_praise") << CourseCall([](H &h) {
        h.givePraiseRequest({10002, "c1"});
    }) << kCourse + "give_praise" << QByteArray("{\"course_id\":\"c1\",\"uid\":10002}");
}

void tst_CourseClient::requests()
{
    QFETCH(CourseCall, call);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);

    CourseHttpHelper helper;
    call(helper);
    // take() skips requests on other paths and returns as soon as this one arrives, so the answer
    // is not waited for. After kWaitMs it returns an empty record, and the comparisons below
    // report the missing request.
    const RecordedRequest request = m_fixture.take(path);
    QCOMPARE(request.method, QStringLiteral("POST"));
    QCOMPARE(request.body, body);
    // The call passes neither uid nor token; the client has to add both from the logged-in user.
    QCOMPARE(request.header("ls-uid"), QByteArray::number(kUid));
    QCOMPARE(request.header("ls-token"), token());
    QCOMPARE(request.header("Content-Type"), QByteArrayLiteral("application/json"));
    QCOMPARE(request.header("Connection"), QByteArrayLiteral("close"));
}

// Makes the call and returns the signal names seen. If nothing reaches the service, the text "no
// request" comes back, matching no expected list, so the row fails with a readable cause.
QStringList
tst_CourseClient::run(CourseHttpHelper &helper, Recorder &recorder, const CourseCall &call)
{
    // Counted before the call, so only a request caused by it ends the wait. Any path counts here;
    // a wrong address shows up later through the answer.
    const int before = m_fixture.service.requests().size();
    call(helper);
    // Wait for the request, then for the answer: a command without a signal gives none.
    if (!QTest::qWaitFor([&] { return m_fixture.service.requests().size() > before; }, kWaitMs))
        return {QStringLiteral("no request")};
    (void)QTest::qWaitFor([&] { return !recorder.names.isEmpty(); }, 500);
    // A little longer than the first signal needs, so that a second, unwanted one is caught too.
    QTest::qWait(20);
    return recorder.names;
}

// Each row scripts one answer and names the signals it must cause. An empty `expected` list means
// that the request is sent but nothing is emitted.
void tst_CourseClient::replies_data()
{
    QTest::addColumn<CourseCall>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status"); // 0 drops the connection
    QTest::addColumn<bool>("gzip");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("code"); // the record's code, or the failure's code when not 0

    using H = CourseHttpHelper;
    // Used by the first five rows, which vary only the answer: compressed, plain, an HTTP error,
    // an empty body and a closed connection.
    const auto list = CourseCall([](H &h) { h.queryCourseList({1, "1", 1}); });
    const QString listPath = kCourse + "get_user_courses";
    const QByteArray twoCourses = "{\"code\":0,\"kind\":1,\"course_list\":[" + courseObject("a") +
                                  "," + courseObject("b") + "]}";
    // Same body as in the next row, which turns gzip off; both must end in the same signal and
    // code.
    QTest::newRow("list gzip") << list << listPath << twoCourses << 200 << true
                               << QStringList{"courseList"} << 0;
    QTest::newRow("list plain") << list << listPath << twoCourses << 200 << false
                                << QStringList{"courseList"} << 0;
    // The HTTP status alone does not make a failure: the body is still read, and its code 57
    // arrives through the normal reply signal.
    QTest::newRow("list status 500 is read")
        << list << listPath << QByteArray("{\"code\":57,\"msg\":\"busy\"}") << 500 << false
        << QStringList{"courseList"} << 57;
    // An empty body still counts as a reply. It yields a record with code -1 rather than a network
    // error.
    QTest::newRow("list empty body")
        << list << listPath << QByteArray() << 200 << false << QStringList{"courseList"} << -1;
    // Status 0 makes replies() install dropped(), so there is no HTTP answer at all and the
    // failure signal is due.
    QTest::newRow("list dropped") << list << listPath << QByteArray() << 0 << false
                                  << QStringList{"courseListNetError"} << 1;
    QTest::newRow("history_meta gzip")
        << CourseCall([](H &h) { h.getCoursePagedMeta({}); }) << kCourse + "history_meta"
        << QByteArray("{\"code\":0,\"total\":12,\"pages\":2,\"page_size\":10}") << 200 << true
        << QStringList{"getCoursePagedMeta"} << 0;
    QTest::newRow("done") << CourseCall([](H &h) {
        h.setCourseDone({"c", LS::CourseOperateRequest::COURSE_DONE});
    }) << "/operate_course"
                          << QByteArray("{\"code\":0,\"course_id\":\"c\"}") << 200 << false
                          << QStringList{"setCourseDone"} << 0;
    // Goes through the general operateCourse(), so the failure signal has to be chosen from the
    // request's kind.
    QTest::newRow("delete dropped") << CourseCall([](H &h) {
        h.operateCourse({"c", LS::CourseOperateRequest::DELETE_COURSE});
    }) << "/operate_course" << QByteArray()
                                    << 0 << false << QStringList{"delCourseNetError"} << 1;
    // Four commands share operate_users, so the command in the request, not the address, decides
    // which reply signal fires.
    QTest::newRow("update users") << CourseCall([](H &h) {
        h.operateUser({"c", LS::CourseUserRequest::UPDATE_USER, {}});
    }) << kCourse + "operate_users"
                                  << QByteArray("{\"code\":0,\"phone_nos\":[\"1\"]}") << 200
                                  << false << QStringList{"updateUser"} << 0;
    QTest::newRow("query mate") << CourseCall([](H &h) {
        h.queryMate({"c", 3, "", 0, 0});
    }) << kCourse + "operate_mates"
                                << QByteArray("{\"code\":0}") << 200 << false
                                << QStringList{"queryMate"} << 0;
    // Command 9 is sent but has no matching signal, so run() uses up its full 500 ms wait before
    // it returns the empty list.
    QTest::newRow("mate command without a signal") << CourseCall([](H &h) {
        h.operateMate({"c", 9, "", 0, 0});
    }) << kCourse + "operate_mates" << QByteArray("{\"code\":0}")
                                                   << 200 << false << QStringList() << 0;
    // An error reported by the service is not a transfer failure: code 21 travels inside the
    // record of the ordinary reply.
    QTest::newRow("service error")
        << CourseCall([](H &h) { h.joinCourse({"x"}); }) << kCourse + "join_course"
        << QByteArray("{\"code\":21,\"msg\":\"bad code\"}") << 200 << false
        << QStringList{"joinCourse"} << 21;
    // Together with the search page row below, this covers the signals connected through onRef().
    QTest::newRow("replay link gzip, by reference") << CourseCall([](H &h) {
        h.getCourseReplayPublicUrl({"u", 3600});
    }) << "/api/v1/netdisk/get_record_url" << QByteArray("{\"code\":0,\"dest_url\":\"u?s\"}")
                                                    << 200 << true
                                                    << QStringList{"getCourseReplayPublicUrl"} << 0;
    QTest::newRow("search page, by reference") << CourseCall([](H &h) {
        h.getPageIndexSearchResult({"x", 1, 1});
    }) << kCourse + "search_page" << QByteArray("{\"code\":0,\"offset\":1}")
                                               << 200 << false
                                               << QStringList{"getPageIndexSearchResult"} << 0;
    // A default-made request is enough here, since only the way back is checked.
    QTest::newRow("echo gzip") << CourseCall([](H &h) { h.reportEcho({}); }) << "/echo_report"
                               << QByteArray("{\"code\":3,\"msg\":\"m\"}") << 200 << true
                               << QStringList{"reportEcho"} << 3;
    QTest::newRow("praise dropped") << CourseCall([](H &h) {
        h.givePraiseRequest({1, "c"});
    }) << kCourse + "give_praise" << QByteArray()
                                    << 0 << false << QStringList{"givePraiseNetError"} << 1;
    QTest::newRow("trial gzip") << CourseCall([](H &h) { h.createTrial({"1"}); })
                                << kCourse + "create_trial"
                                << QByteArray("{\"code\":50,\"try_interval\":30}") << 200 << true
                                << QStringList{"createTrial"} << 50;
}

void tst_CourseClient::replies()
{
    QFETCH(CourseCall, call);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(bool, gzip);
    QFETCH(QStringList, expected);
    QFETCH(int, code);

    // Must be in place before the call; otherwise the catch-all route from init() would answer
    // with code 0.
    m_fixture.service.addRoute(QStringLiteral("POST"), path,
                               status ? jsonReply(body, status, gzip) : dropped());
    CourseHttpHelper helper;
    // Connected before run() makes the call, so no early signal is lost.
    Recorder recorder(&helper);
    QCOMPARE(run(helper, recorder, call), expected);
    // A command without a signal leaves neither a record nor a failure code to look at.
    if (expected.isEmpty())
        return;
    // On a failed transfer the exact code is left open: it must only differ from 0, and the `code`
    // column is not compared. No record may have been delivered.
    if (expected.first().endsWith(QLatin1String("NetError"))) {
        QVERIFY(recorder.failureCode != 0);
        QVERIFY(!recorder.record);
        return;
    }
    QVERIFY(recorder.record);
    QCOMPARE(recorder.record->code, code);
    // None of the scripted bodies carries a detail text, so the client must have filled it in from
    // the code and message, also for the empty body with its code -1.
    QCOMPARE(recorder.record->detail,
             LS::HttpErrorCode::GetErrorCodeDetail(recorder.record->code, recorder.record->msg));
}

// Connects to the typed signals directly, because Recorder keeps only the base class and could not
// show the fields of each record.
void tst_CourseClient::recordsReachTheCaller()
{
    // The total of 10 deliberately differs from the two listed entries, so a total computed from
    // the list would be noticed.
    m_fixture.service.addRoute(
        QStringLiteral("POST"), kCourse + QStringLiteral("get_praise"),
        jsonReply("{\"code\":0,\"total\":10,\"praises\":[{\"uid\":1,\"praise\":2},"
                  "{\"uid\":2,\"praise\":3}]}",
                  200, true));
    // The bare 7 between the two courses is not an object and must be skipped without losing the
    // course after it.
    m_fixture.service.addRoute(QStringLiteral("POST"), kCourse + QStringLiteral("get_user_courses"),
                               jsonReply("{\"code\":0,\"kind\":1,\"course_list\":[" +
                                             courseObject("a") + ",7," + courseObject("b") + "]}",
                                         200, true));
    CourseHttpHelper helper;
    QSharedPointer<LS::GetPraiseResponse> praise;
    QSharedPointer<LS::CourseListResponse> list;
    connect(&helper, &CourseHttpHelper::getPraiseReply, this,
            [&](QSharedPointer<LS::GetPraiseResponse> r) { praise = r; });
    connect(&helper, &CourseHttpHelper::courseListReply, this,
            [&](QSharedPointer<LS::CourseListResponse> r) { list = r; });
    // Both calls run on one client at once. The answers may come in either order, so the wait
    // below is for both.
    helper.getPraiseRequest({QStringLiteral("c1")});
    helper.queryCourseList({1, QStringLiteral("1"), 1});
    QTRY_VERIFY_WITH_TIMEOUT(praise && list, kWaitMs);
    QCOMPARE(praise->total, 10);
    // The body has no such field; the client adds up the entries, 2 + 3 = 5.
    QCOMPARE(praise->praise_sum, 5);
    QCOMPARE(praise->praises.size(), 2);
    QCOMPARE(list->course_list.size(), 2);
    // Index 1 holds "b", which shows that the skipped 7 left no empty entry behind.
    QCOMPARE(list->course_list.at(1).course_id, QStringLiteral("b"));
    QCOMPARE(list->course_list.at(1).room_id, 5u);
}

// Only a QCoreApplication is created, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_CourseClient)
#include "tst_courseclient.moc"
