// Course objects and the course service's answers read from reply bodies.

#include "Http/Course/CourseHttpHelper.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace LS;

namespace {

// QJsonDocument::fromJson gives a null document for text it cannot parse, and object() of that is
// empty. A slip in a JSON literal therefore shows up as missing members in the checks, not as a
// parse error.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The parser fills a course the caller owns. This one starts default-constructed, so a member the
// JSON leaves out keeps its default.
CourseInfo course(const char *courseInfoJson)
{
    CourseInfo info;
    CourseHttpHelper::parseCourseInfo(object(courseInfoJson), info);
    return info;
}

} // namespace

// The slots hand literal JSON straight to the parsers, so no service or network is involved. Qt
// Test calls each "_data" slot before the slot of the same name and then runs that slot once per
// row.
class tst_CourseRecords : public QObject
{
    Q_OBJECT
private slots:
    void courseMembers();
    void courseValueRules_data();
    void courseValueRules();
    void courseObject();
    void teacherName_data();
    void teacherName();
    void mateUrls();
    void codeAndBody_data();
    void codeAndBody();
    void courseList_data();
    void courseList();
    void responses();
    void praise_data();
    void praise();
};

// Reads one object with many members at once, so a key stored in the wrong member shows up as a
// wrong value. The values differ where they can, and some arrive in another JSON type than the
// member has.
void tst_CourseRecords::courseMembers()
{
    const CourseInfo info = course(R"({"create_uid": 7, "create_phone": "138", "host_uid": 9,
        "host_phone": 13900000000, "course_id": "c1", "room_id": 4294967297,
        "invitationCode": "INV", "course_name": "Maths", "course_time": 1700000000123,
        "duration": 3600, "flag": 2, "isrecord": 1, "recordurl": "http://127.0.0.1/r.mp4",
        "record_md5": "ab", "record_dura": "5400", "can_give_score": 1, "isallowgood": 1,
        "class_type": 1, "classmode": 2, "class_member_cnt": 30, "on_course_cnt": 28,
        "stagecount": 6})");
    QCOMPARE(info.create_uid, 7u);
    QCOMPARE(info.create_phone, QStringLiteral("138"));
    QCOMPARE(info.host_uid, 9u);
    // The phone arrives as a number and must come out as plain digits. 13900000000 does not fit 32
    // bits, and an exponent form would be no phone number.
    QCOMPARE(info.host_phone, QStringLiteral("13900000000"));
    QCOMPARE(info.course_id, QStringLiteral("c1"));
    // 4294967297 is 2^32 + 1, so 1 is left.
    QCOMPARE(info.room_id, 1u); // unsigned members take the value modulo 2^32
    QCOMPARE(info.invitationCode, QStringLiteral("INV"));
    QCOMPARE(info.course_name, QStringLiteral("Maths"));
    QCOMPARE(info.course_time, Q_INT64_C(1700000000123));
    QCOMPARE(info.duration, 3600);
    QCOMPARE(info.flag, 2);
    QCOMPARE(info.isrecord, 1);
    QCOMPARE(info.recordurl, QStringLiteral("http://127.0.0.1/r.mp4"));
    QCOMPARE(info.record_md5, QStringLiteral("ab"));
    // The reply carries this length as the text "5400", and it is still read as a number. The
    // plain int member duration does not accept text, as the value rules below show.
    QCOMPARE(info.record_dura, Q_INT64_C(5400));
    QCOMPARE(info.can_give_score, 1);
    QVERIFY(info.isallowgood);
    QCOMPARE(info.class_type, 1);
    QCOMPARE(info.classmode, 2);
    QCOMPARE(info.class_member_cnt, 30);
    QCOMPARE(info.on_course_cnt, 28);
    QCOMPARE(info.stagecount, 6);
}

// Each row gives one member one odd value. The rules differ between members of the same C++ type,
// so a parser change that treats all texts or all numbers alike breaks some of these rows.
void tst_CourseRecords::courseValueRules_data()
{
    QTest::addColumn<QByteArray>("json");
    // The name is looked up in the table that courseValueRules() builds, and must be spelled as a
    // key there.
    QTest::addColumn<QString>("member");
    // A QVariant lets one column hold the unsigned, int, bool and text results.
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("host_uid from text")
        << QByteArray(R"({"host_uid": "1024"})") << "host_uid" << QVariant(1024u);
    // The unsigned member rounds to the nearest whole number: 7.6 gives 8, where a plain cast
    // would give 7.
    QTest::newRow("host_uid rounded")
        << QByteArray(R"({"host_uid": 7.6})") << "host_uid" << QVariant(8u);
    QTest::newRow("host_uid from flag")
        << QByteArray(R"({"host_uid": true})") << "host_uid" << QVariant(1u);
    QTest::newRow("host_uid from junk text")
        << QByteArray(R"({"host_uid": "abc"})") << "host_uid" << QVariant(0u);
    // Unlike host_uid, duration takes no number from text, so "3600" gives 0.
    QTest::newRow("duration from text")
        << QByteArray(R"({"duration": "3600"})") << "duration" << QVariant(0);
    // A fraction is not rounded here: 1.5 gives 0, neither 1 nor 2.
    QTest::newRow("duration fractional")
        << QByteArray(R"({"duration": 1.5})") << "duration" << QVariant(0);
    // The fallback of class_type is -1 and not 0. The text "1" ends up the same as an absent
    // member.
    QTest::newRow("class_type from text")
        << QByteArray(R"({"class_type": "1"})") << "class_type" << QVariant(-1);
    QTest::newRow("class_type absent") << QByteArray("{}") << "class_type" << QVariant(-1);
    QTest::newRow("isallowgood true")
        << QByteArray(R"({"isallowgood": true})") << "isallowgood" << QVariant(true);
    QTest::newRow("isallowgood text 1")
        << QByteArray(R"({"isallowgood": "1"})") << "isallowgood" << QVariant(true);
    // Only the value 1, as number or text, and true are shown to switch the flag on. Other
    // non-zero numbers such as 2 do not count as true.
    QTest::newRow("isallowgood 2")
        << QByteArray(R"({"isallowgood": 2})") << "isallowgood" << QVariant(false);
    // A course name of the wrong type leaves the earlier name standing.
    QTest::newRow("course_name number")
        << QByteArray(R"({"course_name": 5})") << "course_name" << QVariant(QStringLiteral("old"));
    // For the invitation code, null and a wrong type differ: null keeps the earlier code, while
    // the number in the next row clears it.
    QTest::newRow("invitationCode null") << QByteArray(R"({"invitationCode": null})")
                                         << "invitationCode" << QVariant(QStringLiteral("old"));
    QTest::newRow("invitationCode number")
        << QByteArray(R"({"invitationCode": 5})") << "invitationCode" << QVariant(QString());
    // A phone takes the text form of a simple value, so false becomes "false". An object has no
    // such form and clears the phone.
    QTest::newRow("create_phone flag") << QByteArray(R"({"create_phone": false})") << "create_phone"
                                       << QVariant(QStringLiteral("false"));
    QTest::newRow("create_phone object")
        << QByteArray(R"({"create_phone": {}})") << "create_phone" << QVariant(QString());
    // The id is neither converted to "5" nor left at its earlier value; it becomes empty.
    QTest::newRow("course_id number")
        << QByteArray(R"({"course_id": 5})") << "course_id" << QVariant(QString());
}

// Parses one row's JSON into a prepared course and compares just the member the row names.
void tst_CourseRecords::courseValueRules()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, member);
    QFETCH(QVariant, expected);

    CourseInfo info;
    // The texts start as "old" so that a member left alone can be told from one that was cleared.
    // With empty texts to begin with, both would look the same.
    info.course_name = QStringLiteral("old");
    info.invitationCode = QStringLiteral("old");
    info.create_phone = QStringLiteral("old");
    info.course_id = QStringLiteral("old");
    CourseHttpHelper::parseCourseInfo(QJsonDocument::fromJson(json).object(), info);
    // A name without an entry here yields an invalid QVariant and fails the comparison, so a row
    // for a further member needs an entry as well.
    const QHash<QString, QVariant> members = {
        {QStringLiteral("host_uid"), info.host_uid},
        {QStringLiteral("duration"), info.duration},
        {QStringLiteral("class_type"), info.class_type},
        {QStringLiteral("isallowgood"), info.isallowgood},
        {QStringLiteral("course_name"), info.course_name},
        {QStringLiteral("invitationCode"), info.invitationCode},
        {QStringLiteral("create_phone"), info.create_phone},
        {QStringLiteral("course_id"), info.course_id},
    };
    QCOMPARE(members.value(member), expected);
}

void tst_CourseRecords::courseObject()
{
    // A "course_info" that is no object leaves the course alone; the other parts are still read.
    CourseInfo info;
    // Set beforehand, because an id that was wrongly cleared could not be told from one that was
    // never set.
    info.course_id = QStringLiteral("keep");
    CourseHttpHelper::parseCourseInfoInterface(
        object(R"({"course_info": "x", "mate_info": {"md5": "m", "trans_status": 3},
                   "teacher_info": {"photo_url": "p", "nick_name": "n"}})"),
        info);
    QCOMPARE(info.course_id, QStringLiteral("keep"));
    QCOMPARE(info.mate.md5, QStringLiteral("m"));
    QCOMPARE(info.mate.trans_status, 3);
    QCOMPARE(info.teacher.photo_url, QStringLiteral("p"));
    QCOMPARE(info.teacher.nick_name, QStringLiteral("n"));
}

// The teacher chose the name: the course card shows it on one line, cut to a bound, without
// direction controls that would turn the text around.
void tst_CourseRecords::teacherName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QStringLiteral("王老师") << QStringLiteral("王老师");
    // The character takes three bytes in UTF-8, so 350000 of them make about 1 MB. What remains is
    // 63 characters and the ellipsis U+2026, 64 in all.
    QTest::newRow("1 MB") << QString(350000, QChar(0x738b))
                          << QString(63, QChar(0x738b)) + QChar(0x2026);
    // The line break becomes a space instead of vanishing, which keeps the two words apart.
    QTest::newRow("two lines") << QStringLiteral("王老师\n数学") << QStringLiteral("王老师 数学");
    // The control character U+202E is dropped without a replacement; the one space left is the
    // space that followed it.
    QTest::newRow("right-to-left override")
        << QStringLiteral("Wang\u202e teacher") << QStringLiteral("Wang teacher");
}

// The JSON object is built directly from the row's text, so line breaks and control characters
// reach the parser without any escaping.
void tst_CourseRecords::teacherName()
{
    QFETCH(QString, name);
    CourseInfo info;
    CourseHttpHelper::parseCourseInfoInterface(
        QJsonObject{
            {QStringLiteral("teacher_info"), QJsonObject{{QStringLiteral("nick_name"), name}}}},
        info);
    QTEST(info.teacher.nick_name, "shown");
}

// Only origin_url is percent-encoded on reading. The zip URL and the drive path keep their spaces
// as sent, so code using them must not expect encoded text.
void tst_CourseRecords::mateUrls()
{
    MateInfo mate;
    CourseHttpHelper::parseCourseMateInfo(
        object(R"({"origin_url": "http://127.0.0.1:8/dir/\u8bfe \u4ef6.pptx",
                   "trans_url": "", "trans_zip_url": "http://127.0.0.1:8/a b.zip",
                   "net_path": "/my/a b"})"),
        mate);
    QCOMPARE(mate.origin_url, QStringLiteral("http://127.0.0.1:8/dir/%E8%AF%BE%20%E4%BB%B6.pptx"));
    QVERIFY(mate.trans_url.isEmpty());
    QCOMPARE(mate.trans_zip_url, QStringLiteral("http://127.0.0.1:8/a b.zip"));
    QCOMPARE(mate.net_path, QStringLiteral("/my/a b"));
}

// The code starts from failure: whenever no whole number in int range can be read, it is -1, so a
// damaged reply does not pass for success, which is 0.
void tst_CourseRecords::codeAndBody_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("msg");

    QTest::newRow("empty body") << QByteArray() << -1 << QString();
    QTest::newRow("not json") << QByteArray("<html>") << -1 << QString();
    QTest::newRow("array") << QByteArray("[0]") << -1 << QString();
    // The message is read on its own, so it survives a missing code.
    QTest::newRow("no code") << QByteArray(R"({"msg": "m"})") << -1 << QStringLiteral("m");
    QTest::newRow("success") << QByteArray(R"({"code": 0, "msg": "ok"})") << 0
                             << QStringLiteral("ok");
    QTest::newRow("error") << QByteArray(R"({"code": 12, "msg": 5})") << 12 << QString();
    // A code that is no integral number is never the success code.
    QTest::newRow("code as text") << QByteArray(R"({"code": "0"})") << -1 << QString();
    // Cutting off the fraction would turn 0.5 into 0, the success code.
    QTest::newRow("code fractional") << QByteArray(R"({"code": 0.5})") << -1 << QString();
    QTest::newRow("code null") << QByteArray(R"({"code": null})") << -1 << QString();
    // This is 2^32, whose low 32 bits are all zero. Narrowing it to int would make it look like
    // success.
    QTest::newRow("code too large") << QByteArray(R"({"code": 4294967296})") << -1 << QString();
}

// Sends the same body through four parsers, because the rule for the code has to hold in each of
// them. The message is compared for the base response only.
void tst_CourseRecords::codeAndBody()
{
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QFETCH(QString, msg);

    CourseHttpHelper helper;
    auto base = QSharedPointer<CourseBaseResponse>::create();
    helper.parseCourseBaseResponse(body, base);
    QCOMPARE(base->code, code);
    QCOMPARE(base->msg, msg);

    auto list = QSharedPointer<CourseListResponse>::create();
    helper.parseCourseListResponse(body, list);
    QCOMPARE(list->code, code);
    // No row carries a course list, so the list must be empty whatever the code is.
    QVERIFY(list->course_list.isEmpty());

    auto call = QSharedPointer<CallNameResponse>::create();
    helper.parseCallNameResponse(body, call);
    QCOMPARE(call->code, code);

    auto praise = QSharedPointer<GetPraiseResponse>::create();
    helper.parseGetPraiseResponse(body, praise);
    QCOMPARE(praise->code, code);
}

void tst_CourseRecords::courseList_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("absent") << QByteArray(R"({"code": 0})") << QStringList();
    QTest::newRow("object") << QByteArray(R"({"code": 0, "course_list": {"a": 1}})")
                            << QStringList();
    // The elements 5 and "x" are skipped and do not turn into empty courses. The two real ones
    // keep their order, giving "a" and "b".
    QTest::newRow("mixed") << QByteArray(R"({"code": 0, "course_list": [
                                {"course_info": {"course_id": "a"}}, 5, "x",
                                {"course_info": {"course_id": "b"}}]})")
                           << QStringList{QStringLiteral("a"), QStringLiteral("b")};
}

// The plain list and the paged one are parsed from the same body and must hold the same courses.
void tst_CourseRecords::courseList()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, ids);

    CourseHttpHelper helper;
    auto list = QSharedPointer<CourseListResponse>::create();
    helper.parseCourseListResponse(body, list);
    auto meta = QSharedPointer<GetCoursePagedMetaResponse>::create();
    helper.parseGetCoursePagedMetaResponse(body, meta);
    for (const auto &courses : {list->course_list, meta->course_list}) {
        QStringList got;
        for (const CourseInfo &info : courses)
            got << info.course_id;
        QCOMPARE(got, ids);
    }
    // A list element starts afresh: nothing of the previous course leaks into it.
    if (ids.size() == 2)
        QCOMPARE(list->course_list.at(1).class_type, -1);
}

// Gives most parsers one small reply, to check that each reads its own keys at the right depth.
void tst_CourseRecords::responses()
{
    CourseHttpHelper helper;

    auto created = QSharedPointer<CreateCourseResponse>::create();
    helper.parseCreateCourseResponse(R"({"code":0,"course_id":"c","room_id":"8589934592"})",
                                     created);
    QCOMPARE(created->course_id, QStringLiteral("c"));
    // 8589934592 is 2^33 and arrives as text. It needs the 64-bit member of this response; the
    // unsigned room_id of a course would be left with 0.
    QCOMPARE(created->room_id, Q_INT64_C(8589934592));

    auto users = QSharedPointer<CourseUserResponse>::create();
    helper.parseCourseUserResponse(R"({"code":0,"phone_nos":["1",2,"3"]})", users);
    // The number 2 is left out, not turned into "2", so the result can be shorter than the array
    // sent.
    QCOMPARE(users->phone_nos, (QVector<QString>{QStringLiteral("1"), QStringLiteral("3")}));

    auto mate = QSharedPointer<CourseMateResponse>::create();
    helper.parseCourseMateResponse(R"({"code":0,"mate_info":{"md5":"x"}})", mate);
    QCOMPARE(mate->mate_info.md5, QStringLiteral("x"));

    auto join = QSharedPointer<JoinCourseResponse>::create();
    // The course sits two levels down here, in "course_info" inside "info".
    helper.parseJoinCourseResponse(
        R"({"code":0,"info":{"course_info":{"course_id":"j","room_id":5}}})", join);
    QCOMPARE(join->info.course_id, QStringLiteral("j"));
    QCOMPARE(join->info.room_id, 5u);

    auto history = QSharedPointer<FetchCourseInfoResponse>::create();
    // An array in place of the "info" object is no failure: the code stays 0 and the course stays
    // empty.
    helper.parseJoinHistoryCourseResponse(R"({"code":0,"info":[1]})", history);
    QCOMPARE(history->code, 0);
    QVERIFY(history->info.course_id.isEmpty());

    auto md5 = QSharedPointer<FetchCoursewareMd5Response>::create();
    helper.parseFetchCoursewareMd5Response(R"({"code":0,"md5":"a","zip_md5":"b"})", md5);
    QCOMPARE(md5->md5, QStringLiteral("a"));
    QCOMPARE(md5->zip_md5, QStringLiteral("b"));

    auto page = QSharedPointer<GetPageIndexCoursesResponse>::create();
    helper.parseCoursePageIndexResponse(R"({"code":0,"total":41,"pages":5,"page_size":10,
        "offset":20,"course_list":[{"course_info":{"course_id":"p"}}]})",
                                        page);
    QCOMPARE(page->total, Q_INT64_C(41));
    QCOMPARE(page->pages, 5);
    QCOMPARE(page->page_size, 10);
    QCOMPARE(page->offset, 20);
    QCOMPARE(page->course_list.size(), 1);

    auto search = QSharedPointer<GetPageIndexSearchResultResponse>::create();
    helper.parseSearchCoursePageIndexResponse(R"({"code":0,"offset":3})", search);
    QCOMPARE(search->offset, 3);

    auto url = QSharedPointer<GetCourseReplayPublicUrlResponse>::create();
    helper.parseGetCourseReplayPublicUrlResponse(R"({"code":0,"dest_url":"u"})", url);
    QCOMPARE(url->dest_url, QStringLiteral("u"));

    auto trial = QSharedPointer<CreateTrialResponse>::create();
    helper.parseCreateTrialResponse(
        R"({"code":0,"try_interval":15,"info":{"course_info":{"class_type":1}}})", trial);
    QCOMPARE(trial->try_interval, 15);
    QCOMPARE(trial->info.class_type, 1);

    auto common = QSharedPointer<CourseCommonResponse>::create();
    // The course id is read even though the code reports an error.
    helper.parseCourseCommonResponse(QByteArray(R"({"code":3,"course_id":"q"})"), common);
    QCOMPARE(common->code, 3);
    QCOMPARE(common->course_id, QStringLiteral("q"));
}

void tst_CourseRecords::praise_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("sum");
    QTest::addColumn<int>("entries");

    // The total comes from the reply and the sum is added up from the entries: 2 + 3 = 5,
    // independent of the total of 10.
    QTest::newRow("sum") << QByteArray(R"({"code":0,"total":10,"praises":[
                                {"uid":1,"praise":2},{"uid":2,"praise":3}]})")
                         << 10 << 5 << 2;
    QTest::newRow("no total") << QByteArray(R"({"code":0,"praises":[{"uid":1,"praise":4}]})") << 0
                              << 4 << 1;
    // Odd elements still count as entries here, unlike in a course list. The 7 and the fractional
    // 1.5 each add 0, so the three entries sum to 6.
    QTest::newRow("odd entries") << QByteArray(R"({"code":0,"total":1,"praises":[7,
                                      {"uid":"3","praise":1.5},{"praise":6}]})")
                                 << 1 << 6 << 3;
    QTest::newRow("praises object")
        << QByteArray(R"({"code":0,"praises":{"uid":1}})") << 0 << 0 << 0;
}

void tst_CourseRecords::praise()
{
    QFETCH(QByteArray, body);
    QFETCH(int, total);
    QFETCH(int, sum);
    QFETCH(int, entries);

    CourseHttpHelper helper;
    auto resp = QSharedPointer<GetPraiseResponse>::create();
    helper.parseGetPraiseResponse(body, resp);
    QCOMPARE(resp->total, total);
    QCOMPARE(resp->praise_sum, sum);
    QCOMPARE(resp->praises.size(), entries);
}

// Creates a QCoreApplication instead of a GUI one, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_CourseRecords)
#include "tst_courserecords.moc"
