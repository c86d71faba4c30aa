// The course service: schedules, history and search, joining and managing courses,
// praise, and what the supervision window asks for.

#include "DemoState.h"
#include "LocalService.h"
#include "ServiceClientRoutes.h"
#include "UserServiceRoutes.h"
#include "ZontraRoomHost.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>

namespace LS {
namespace Test {
namespace {

constexpr int kPageSize = 10;
// The quota is shared by everyone in a course, not granted per student.
constexpr int kPraiseQuota = 10;
constexpr qint64 kMinute = 60;

// The offset counts pages, not courses. With 25 courses, offset 2 starts at index 20 and returns
// five, and pages is (25 + 9) / 10 = 3. An offset past the end or below zero gives an empty list
// with the totals intact, and no courses at all give 0 pages.
QJsonObject paged(const QJsonArray &all, int offset)
{
    QJsonArray page;
    for (int i = offset * kPageSize; i >= 0 && i < all.size() && page.size() < kPageSize; ++i)
        page.append(all.at(i));
    return DemoState::ok({{QStringLiteral("total"), all.size()},
                          {QStringLiteral("pages"), (all.size() + kPageSize - 1) / kPageSize},
                          {QStringLiteral("page_size"), kPageSize},
                          {QStringLiteral("offset"), offset},
                          {QStringLiteral("course_list"), page}});
}

// Kind 0 selects the same courses that the history routes page through, but returns them in one
// list. Any other kind asks coursesOf for its other selection. The kind is echoed in the reply.
QJsonObject courseList(DemoState &s, const DemoCall &call)
{
    const int kind = int(DemoState::num(call.body, "kind"));
    return DemoState::ok(
        {{QStringLiteral("kind"), kind},
         {QStringLiteral("course_list"), s.coursesOf(call.uid, kind == 0, {}, call.base)}});
}

// Answers with the totals and the first page in one reply; the offset is taken out because the
// caller did not ask for a page. historyPage has to use the same selection, or the page count
// given here would not fit it.
QJsonObject historyMeta(DemoState &s, const DemoCall &call)
{
    QJsonObject meta = paged(s.coursesOf(call.uid, true, {}, call.base), 0);
    meta.remove(QStringLiteral("offset"));
    return meta;
}

QJsonObject historyPage(DemoState &s, const DemoCall &call)
{
    return paged(s.coursesOf(call.uid, true, {}, call.base),
                 int(DemoState::num(call.body, "offset")));
}

// Works like historyMeta with the course name as a filter. searchPage must receive the same name
// for its pages to match these totals.
QJsonObject searchMeta(DemoState &s, const DemoCall &call)
{
    QJsonObject meta =
        paged(s.coursesOf(call.uid, true, DemoState::str(call.body, "course_name"), call.base), 0);
    meta.remove(QStringLiteral("offset"));
    return meta;
}

QJsonObject searchPage(DemoState &s, const DemoCall &call)
{
    return paged(s.coursesOf(call.uid, true, DemoState::str(call.body, "course_name"), call.base),
                 int(DemoState::num(call.body, "offset")));
}

QJsonObject playbackRecord(DemoState &s, const DemoCall &call)
{
    const DemoCourse *c = s.course(DemoState::str(call.body, "course_id"));
    if (!c)
        return DemoState::refused(20, QStringLiteral("course not found"));
    return DemoState::ok({{QStringLiteral("course_id"), c->id},
                          {QStringLiteral("info"), s.courseObject(*c, call.base)}});
}

// The first course with the code wins. Joining again is harmless: a user who already takes part
// gets the same reply and no second entry in the members.
QJsonObject joinCourse(DemoState &s, const DemoCall &call)
{
    const QString code = DemoState::str(call.body, "invite_code");
    for (DemoCourse &c : s.courses()) {
        // An empty code never matches, so a course without an invitation code cannot be joined by
        // sending none.
        if (!code.isEmpty() && c.invite == code) {
            if (!DemoState::takesPart(c, call.uid))
                c.members << call.uid;
            return DemoState::ok({{QStringLiteral("course_id"), c.id},
                                  {QStringLiteral("info"), s.courseObject(c, call.base)}});
        }
    }
    return DemoState::refused(21, QStringLiteral("invalid invitation code"));
}

// Only the host gets past the checks. Kind 1 deletes the course and kind 2 marks it done; other
// kinds are refused without a change.
QJsonObject operateCourse(DemoState &s, const DemoCall &call)
{
    const QString id = DemoState::str(call.body, "course_id");
    DemoCourse *c = s.course(id);
    if (!c)
        return DemoState::refused(20, QStringLiteral("course not found"));
    if (c->host != call.uid)
        return DemoState::refused(22, QStringLiteral("not the host"));
    switch (DemoState::num(call.body, "kind")) {
    case 1:
        // The erase invalidates c, so the comparison and the reply below use the separate copy of
        // the id.
        s.courses().erase(std::remove_if(s.courses().begin(), s.courses().end(),
                                         [&id](const DemoCourse &x) { return x.id == id; }),
                          s.courses().end());
        break;
    case 2:
        c->done = true;
        break;
    default:
        return DemoState::refused(23, QStringLiteral("unknown operation"));
    }
    return DemoState::ok({{QStringLiteral("course_id"), id}});
}

QJsonObject createCourse(DemoState &s, const DemoCall &call)
{
    const DemoCourse &c = s.addCourse(DemoState::str(call.body, "course_name"),
                                      DemoState::num(call.body, "course_time"),
                                      int(DemoState::num(call.body, "duration")),
                                      unsigned(DemoState::num(call.body, "create_uid")));
    // QJsonValue has no constructor for unsigned int, so the room number is widened to qint64,
    // which also keeps large numbers positive.
    return DemoState::ok(
        {{QStringLiteral("course_id"), c.id}, {QStringLiteral("room_id"), qint64(c.room)}});
}

// Name, start and duration are all overwritten from the body, so a caller has to send the values
// it wants to keep too.
QJsonObject updateCourse(DemoState &s, const DemoCall &call)
{
    DemoCourse *c = s.course(DemoState::str(call.body, "course_id"));
    if (!c)
        return DemoState::refused(20, QStringLiteral("course not found"));
    c->name = DemoState::str(call.body, "course_name");
    c->start = DemoState::num(call.body, "course_time");
    c->duration = int(DemoState::num(call.body, "duration"));
    return DemoState::ok({{QStringLiteral("course_id"), c->id}});
}

// Command 1 adds the accounts behind the phone numbers and command 2 removes them; any other
// command changes nothing and just reads the list. The reply holds the members after the change,
// not the numbers that were sent.
QJsonObject operateUsers(DemoState &s, const DemoCall &call)
{
    DemoCourse *c = s.course(DemoState::str(call.body, "course_id"));
    if (!c)
        return DemoState::refused(20, QStringLiteral("course not found"));
    const int cmd = int(DemoState::num(call.body, "cmd"));
    const QJsonArray phones = call.body.value(QStringLiteral("phone_nos")).toArray();
    for (const QJsonValue &phone : phones) {
        const DemoPerson *account = DemoState::personByPhone(phone.toString());
        // An unknown number is skipped without failing the rest: of one known and one unknown
        // number, the known one is still added. The caller notices the other by its absence from
        // the reply.
        if (!account)
            continue;
        if (cmd == 1 && !c->members.contains(account->uid))
            c->members << account->uid;
        else if (cmd == 2)
            c->members.removeAll(account->uid);
    }
    QJsonArray members;
    for (unsigned int uid : qAsConst(c->members)) {
        // A member without a demo account has no phone number to report and is left out of the
        // reply, though it stays a member.
        if (const DemoPerson *account = DemoState::person(uid))
            members.append(QString::fromUtf8(account->phone));
    }
    return DemoState::ok(
        {{QStringLiteral("course_id"), c->id}, {QStringLiteral("phone_nos"), members}});
}

// Command 1 attaches a file and command 2 detaches it; other commands only report the current one.
QJsonObject operateMates(DemoState &s, const DemoCall &call)
{
    DemoCourse *c = s.course(DemoState::str(call.body, "course_id"));
    if (!c)
        return DemoState::refused(20, QStringLiteral("course not found"));
    const int cmd = int(DemoState::num(call.body, "cmd"));
    if (cmd == 1) {
        const QString path = DemoState::str(call.body, "net_path");
        // The path is looked up for the calling user before anything is stored, so a refused
        // request leaves the earlier attachment in place.
        if (!s.entry(path, call.uid))
            return DemoState::refused(24, QStringLiteral("no such file"));
        c->mate = path;
    } else if (cmd == 2) {
        c->mate.clear();
    }
    // The attachment is read back from the course object, which gives it the same form here as in
    // the course replies.
    return DemoState::ok(
        {{QStringLiteral("course_id"), c->id},
         {QStringLiteral("mate_info"), s.courseObject(*c, call.base).value("mate_info")}});
}

// Acknowledges the call and leaves the state untouched.
QJsonObject callName(DemoState &, const DemoCall &)
{
    return DemoState::ok();
}

// A trial course (class type 1) that the caller takes part in is handed out again unless its flag
// is 1, so repeated requests do not pile up courses. Only when none is found is a new one added.
QJsonObject createTrial(DemoState &s, const DemoCall &call)
{
    for (const DemoCourse &c : qAsConst(s.courses())) {
        if (c.classType == 1 && DemoState::takesPart(c, call.uid) && DemoState::flagOf(c) != 1)
            return DemoState::ok({{QStringLiteral("try_interval"), 0},
                                  {QStringLiteral("info"), s.courseObject(c, call.base)}});
    }
    // Without an account for the host's phone number, the caller becomes the host. The course
    // starts 5 * 60 = 300 seconds from now and gets a duration of 1800.
    const DemoPerson *host = DemoState::personByPhone(DemoState::str(call.body, "host_phone"));
    DemoCourse &c =
        s.addCourse(QStringLiteral("试听课"), QDateTime::currentSecsSinceEpoch() + 5 * kMinute,
                    30 * 60, host ? host->uid : call.uid);
    // The type is set after the course is added but before courseObject describes it, so the reply
    // already shows a trial. The search above also depends on it.
    c.classType = 1;
    return DemoState::ok({{QStringLiteral("try_interval"), 0},
                          {QStringLiteral("info"), s.courseObject(c, call.base)}});
}

QJsonObject echoReport(DemoState &, const DemoCall &)
{
    return DemoState::ok();
}

// The total is the fixed quota and not the sum given: with counts of 3 and 4 the reply still says
// 10, and the caller can work out that 3 are left.
QJsonObject getPraise(DemoState &s, const DemoCall &call)
{
    const DemoCourse *c = s.course(DemoState::str(call.body, "course_id"));
    if (!c)
        return DemoState::refused(20, QStringLiteral("course not found"));
    QJsonArray praises;
    for (auto it = c->praises.constBegin(); it != c->praises.constEnd(); ++it)
        praises.append(QJsonObject{{QStringLiteral("uid"), qint64(it.key())},
                                   {QStringLiteral("praise"), it.value()}});
    return DemoState::ok(
        {{QStringLiteral("total"), kPraiseQuota}, {QStringLiteral("praises"), praises}});
}

QJsonObject givePraise(DemoState &s, const DemoCall &call)
{
    DemoCourse *c = s.course(DemoState::str(call.body, "course_id"));
    if (!c)
        return DemoState::refused(20, QStringLiteral("course not found"));
    // The counts of all students are added up. Counts of 4, 3 and 2 make 9, so one more praise
    // passes; at 10 the next is refused, whoever it is for.
    int given = 0;
    for (int count : qAsConst(c->praises))
        given += count;
    if (given >= kPraiseQuota)
        return DemoState::refused(25, QStringLiteral("no praise left"));
    // The first praise for a uid creates its entry at zero before counting up.
    ++c->praises[unsigned(DemoState::num(call.body, "uid"))];
    return DemoState::ok();
}

// Looks at every course of the service, not just the caller's, and keeps those with flag 3. A host
// without an account is listed with an empty nickname.
QJsonObject runningClasses(DemoState &s, const DemoCall &)
{
    QJsonArray infos;
    for (const DemoCourse &c : qAsConst(s.courses())) {
        if (DemoState::flagOf(c) != 3)
            continue;
        const DemoPerson *host = DemoState::person(c.host);
        infos.append(QJsonObject{
            {QStringLiteral("host_uid"), qint64(c.host)},
            {QStringLiteral("room_id"), qint64(c.room)},
            {QStringLiteral("course_id"), c.id},
            {QStringLiteral("nick_name"), host ? QString::fromUtf8(host->nickName) : QString()},
            {QStringLiteral("subject"), c.subject},
            {QStringLiteral("course_time"), c.start}});
    }
    return DemoState::ok({{QStringLiteral("infos"), infos}});
}

QJsonObject subjects(DemoState &, const DemoCall &)
{
    const char *names[] = {"数学", "语文", "英语", "科学"};
    QJsonArray infos;
    // Ids start at 1 while the array starts at 0. The bound has to follow the number of names.
    for (int i = 0; i < 4; ++i)
        infos.append(QJsonObject{{QStringLiteral("subject_id"), i + 1},
                                 {QStringLiteral("subject_name"), QString::fromUtf8(names[i])}});
    return DemoState::ok({{QStringLiteral("infos"), infos}});
}

// Where the real-time library's peeker asks about the watched users: the room host, for a
// logged-in monitor; without a host the peeker looks at the rooms of its own process, and the
// address only has to be usable.
QJsonObject monitorAddress(DemoState &s, const DemoCall &call)
{
    const quint16 port = s.roomHostPort();
    if (!port)
        return DemoState::ok({{QStringLiteral("service_addr"), QStringLiteral("127.0.0.1:9700")}});
    const QList<DemoAccount> accounts = demoAccounts();
    // The uid must belong to a demo account with a non-zero monitor value; the session is checked
    // separately below, and both are required.
    const bool monitor = std::any_of(accounts.cbegin(), accounts.cend(), [&](const auto &a) {
        return a.uid == call.uid && a.monitor != 0;
    });
    if (!s.hasSession(call) || !monitor)
        return DemoState::refused(3, QStringLiteral("not a monitor"));
    // The peeker is admitted before the address goes out, so the room host already knows the uid
    // when the client connects.
    Zontra::Host::allowPeeker(call.uid);
    return DemoState::ok({{QStringLiteral("service_addr"), hostAndPort(call.host, port)}});
}

} // namespace

void registerCourseRoutes(LocalService &service, const std::shared_ptr<DemoState> &state)
{
    const QString post = QStringLiteral("POST");
    const QString get = QStringLiteral("GET");
    const QString course = QStringLiteral("/api/v1/course/");
    // Captures by reference are enough, since the helper is used only while this function runs.
    const auto on = [&](const QString &method, const QString &path, DemoRoute route) {
        addDemoRoute(service, state, method, path, std::move(route));
    };
    on(post, QStringLiteral("/operate_course"), &operateCourse);
    on(post, QStringLiteral("/echo_report"), &echoReport);
    on(post, course + QStringLiteral("get_user_courses"), &courseList);
    on(post, course + QStringLiteral("history_meta"), &historyMeta);
    on(post, course + QStringLiteral("history_page"), &historyPage);
    on(post, course + QStringLiteral("search_meta"), &searchMeta);
    on(post, course + QStringLiteral("search_page"), &searchPage);
    on(post, course + QStringLiteral("playback_record"), &playbackRecord);
    on(post, course + QStringLiteral("join_course"), &joinCourse);
    on(post, course + QStringLiteral("create_course"), &createCourse);
    // Both paths create a course through the same handler.
    on(post, course + QStringLiteral("create"), &createCourse);
    on(post, course + QStringLiteral("update_course"), &updateCourse);
    on(post, course + QStringLiteral("operate_users"), &operateUsers);
    on(post, course + QStringLiteral("operate_mates"), &operateMates);
    on(post, course + QStringLiteral("call_name"), &callName);
    on(post, course + QStringLiteral("create_trial"), &createTrial);
    on(post, course + QStringLiteral("get_praise"), &getPraise);
    on(post, course + QStringLiteral("give_praise"), &givePraise);
    on(get, course + QStringLiteral("get_rtclass"), &runningClasses);
    on(get, course + QStringLiteral("get_subject"), &subjects);
    on(get, course + QStringLiteral("get_monitor_addr"), &monitorAddress);
}

} // namespace Test
} // namespace LS
