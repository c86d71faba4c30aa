#include "ServiceClientRoutes.h"

#include "LocalService.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QVector>

#include <algorithm>
#include <functional>
#include <memory>

namespace LS {
namespace Test {
namespace {

constexpr int kPageSize = 10;
constexpr int kPraiseQuota = 10;
constexpr qint64 kMinute = 60;

// One call as a route sees it.
struct Call
{
    unsigned int uid = 0;
    QJsonObject body;
    QString base; // "http://127.0.0.1:port/"
};

QJsonObject ok(QJsonObject object = {})
{
    object.insert(QStringLiteral("code"), 0);
    object.insert(QStringLiteral("msg"), QStringLiteral("ok"));
    return object;
}

QJsonObject refused(int code, const QString &msg)
{
    return {{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}};
}

QString str(const QJsonObject &body, const char *key)
{
    return body.value(QLatin1String(key)).toString();
}

qint64 num(const QJsonObject &body, const char *key)
{
    return qint64(body.value(QLatin1String(key)).toDouble());
}

QString md5Of(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString parentOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

const DemoPerson kAccounts[] = {kDemoTeacher, kDemoStudent, kDemoStudent2, kDemoSupervisor};

const DemoPerson *accountOf(unsigned int uid)
{
    for (const DemoPerson &account : kAccounts) {
        if (account.uid == uid)
            return &account;
    }
    return nullptr;
}

const DemoPerson *accountByPhone(const QString &phone)
{
    for (const DemoPerson &account : kAccounts) {
        if (QLatin1String(account.phone) == phone)
            return &account;
    }
    return nullptr;
}

struct Course
{
    QString id;
    unsigned int room = 0;
    QString name;
    qint64 start = 0;
    int duration = 0;
    unsigned int host = 0;
    QVector<unsigned int> members;
    int classType = 0;
    int classMode = 0;
    QString invite;
    int subject = 1;
    QString mate; // drive path of the main courseware
    bool recorded = false;
    bool done = false;
    QMap<unsigned int, int> praises;
};

struct DriveEntry
{
    QString path;
    bool dir = false;
    bool isPublic = false;
    unsigned int created = 0;
    unsigned int size = 0;
    unsigned int owner = 0; // 0: the public area
};

struct ToolState
{
    int dice = -1;
    QJsonObject race;
    QJsonObject counter;
    QJsonObject card;
};

// Everything the demo routes share; every route runs under the one lock.
class DemoState
{
public:
    DemoState();

    QMutex lock;

    // Course service.
    QJsonObject courseList(const Call &call);
    QJsonObject historyMeta(const Call &call);
    QJsonObject historyPage(const Call &call);
    QJsonObject searchMeta(const Call &call);
    QJsonObject searchPage(const Call &call);
    QJsonObject playbackRecord(const Call &call);
    QJsonObject joinCourse(const Call &call);
    QJsonObject operateCourse(const Call &call);
    QJsonObject createCourse(const Call &call);
    QJsonObject updateCourse(const Call &call);
    QJsonObject operateUsers(const Call &call);
    QJsonObject operateMates(const Call &call);
    QJsonObject callName(const Call &call);
    QJsonObject createTrial(const Call &call);
    QJsonObject echoReport(const Call &call);
    QJsonObject getPraise(const Call &call);
    QJsonObject givePraise(const Call &call);
    QJsonObject runningClasses(const Call &call);
    QJsonObject subjects(const Call &call);
    QJsonObject monitorAddress(const Call &call);
    QJsonObject toolState(const Call &call);
    QJsonObject toolAction(const QString &command, const Call &call);

    // Cloud drive.
    QJsonObject listFolder(const Call &call, bool withPublicFlag);
    QJsonObject getFile(const Call &call);
    QJsonObject createDir(const Call &call);
    QJsonObject deleteEntry(const Call &call, bool dir);
    QJsonObject moveEntry(const Call &call);
    QJsonObject transCode(const Call &call);
    QJsonObject uploadPreCheck(const Call &call);
    QJsonObject preloadMd5(const Call &call);
    QJsonObject recordUrl(const Call &call);

    // Scores.
    QJsonObject giftTable(const Call &call);
    QJsonObject giftList(const Call &call);
    QJsonObject scoreInfo(const Call &call);
    QJsonObject setTarget(const Call &call);
    QJsonObject giveScore(const Call &call, const char *uidsKey, int points);

    // Room service.
    QJsonObject connectRoom(const Call &call);
    QJsonObject roomInfo(const Call &call);

private:
    Course *course(const QString &id);
    Course *courseByRoom(unsigned int room);
    bool takesPart(const Course &course, unsigned int uid) const;
    int flagOf(const Course &course) const;
    QJsonObject courseObject(const Course &course, const QString &base) const;
    QJsonArray
    coursesOf(unsigned int uid, bool past, const QString &nameFilter, const QString &base) const;
    QJsonObject paged(const QJsonArray &all, int offset) const;
    QJsonObject fileObject(const DriveEntry &file, const QString &base) const;
    DriveEntry *entry(const QString &path, unsigned int uid);

    qint64 m_epoch = 0;
    QVector<Course> m_courses;
    QVector<DriveEntry> m_drive;
    QMap<QString, ToolState> m_tools;
    QMap<unsigned int, int> m_scores;
    QMap<unsigned int, qint64> m_targets;
    unsigned int m_nextRoom = 50100;
    int m_nextCourse = 1;
};

DemoState::DemoState() : m_epoch(QDateTime::currentSecsSinceEpoch() / kMinute * kMinute)
{
    const unsigned int t = kDemoTeacher.uid;
    const unsigned int s1 = kDemoStudent.uid;
    const unsigned int s2 = kDemoStudent2.uid;

    Course live;
    live.id = QStringLiteral("demo-live");
    live.room = 50001;
    live.name = QStringLiteral("数学：分数的加减");
    live.start = m_epoch - 10 * kMinute;
    live.duration = 45 * 60;
    live.host = t;
    live.members = {s1, s2};
    live.classMode = 2;
    live.invite = QStringLiteral("LIVE01");
    live.mate = QStringLiteral("/课件/第一课.pdf");
    live.praises = {{s1, 2}, {s2, 1}};
    m_courses << live;

    Course soon;
    soon.id = QStringLiteral("demo-soon");
    soon.room = 50002;
    soon.name = QStringLiteral("语文：古诗两首");
    soon.start = m_epoch + 120 * kMinute;
    soon.duration = 40 * 60;
    soon.host = t;
    soon.members = {s1};
    soon.subject = 2;
    m_courses << soon;

    Course past;
    past.id = QStringLiteral("demo-past");
    past.room = 50003;
    past.name = QStringLiteral("英语：自然拼读");
    past.start = m_epoch - 24 * 60 * kMinute;
    past.duration = 45 * 60;
    past.host = t;
    past.members = {s1, s2};
    past.subject = 3;
    past.recorded = true;
    past.done = true;
    m_courses << past;

    Course trial;
    trial.id = QStringLiteral("demo-trial");
    trial.room = 50004;
    trial.name = QStringLiteral("试听课");
    trial.start = m_epoch + 24 * 60 * kMinute;
    trial.duration = 30 * 60;
    trial.host = t;
    trial.members = {s2};
    trial.classType = 1;
    trial.classMode = 3;
    m_courses << trial;

    const unsigned int created = unsigned(m_epoch - 3 * 24 * 60 * kMinute);
    const auto add = [&](const QString &path, bool dir, unsigned int owner, unsigned int size) {
        DriveEntry e;
        e.path = path;
        e.dir = dir;
        e.owner = owner;
        e.isPublic = owner == 0;
        e.created = created;
        e.size = size;
        m_drive << e;
    };
    add(QStringLiteral("/课件"), true, t, 0);
    add(QStringLiteral("/课件/第一课.pdf"), false, t, 482133);
    add(QStringLiteral("/课件/分数练习.pptx"), false, t, 1203301);
    add(QStringLiteral("/截图"), true, t, 0);
    add(QStringLiteral("/欢迎.png"), false, t, 20411);
    add(QStringLiteral("/公共资源"), true, 0, 0);
    add(QStringLiteral("/公共资源/课堂规范.pdf"), false, 0, 80123);

    m_scores = {{s1, 40}, {s2, 75}};
    m_targets = {{s2, 2}};
}

Course *DemoState::course(const QString &id)
{
    for (Course &c : m_courses) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

Course *DemoState::courseByRoom(unsigned int room)
{
    for (Course &c : m_courses) {
        if (c.room == room)
            return &c;
    }
    return nullptr;
}

bool DemoState::takesPart(const Course &c, unsigned int uid) const
{
    return c.host == uid || c.members.contains(uid);
}

// 1 over, 2 about to start (within half an hour), 3 running, 0 later.
int DemoState::flagOf(const Course &c) const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (c.done || now >= c.start + c.duration)
        return 1;
    if (now >= c.start)
        return 3;
    return c.start - now <= 30 * kMinute ? 2 : 0;
}

QJsonObject DemoState::courseObject(const Course &c, const QString &base) const
{
    const DemoPerson *host = accountOf(c.host);
    QJsonObject info{
        {QStringLiteral("create_uid"), qint64(c.host)},
        {QStringLiteral("create_phone"), host ? QString::fromUtf8(host->phone) : QString()},
        {QStringLiteral("host_uid"), qint64(c.host)},
        {QStringLiteral("host_phone"), host ? QString::fromUtf8(host->phone) : QString()},
        {QStringLiteral("course_id"), c.id},
        {QStringLiteral("room_id"), qint64(c.room)},
        {QStringLiteral("invitationCode"), c.invite},
        {QStringLiteral("course_name"), c.name},
        {QStringLiteral("course_time"), c.start},
        {QStringLiteral("duration"), c.duration},
        {QStringLiteral("flag"), flagOf(c)},
        {QStringLiteral("isrecord"), c.recorded ? 1 : 0},
        {QStringLiteral("can_give_score"), 1},
        {QStringLiteral("isallowgood"), 1},
        {QStringLiteral("class_type"), c.classType},
        {QStringLiteral("classmode"), c.classMode},
        {QStringLiteral("class_member_cnt"), c.members.size()},
        {QStringLiteral("on_course_cnt"), flagOf(c) == 3 ? c.members.size() : 0},
        {QStringLiteral("stagecount"), 6},
    };
    if (c.recorded) {
        info.insert(QStringLiteral("recordurl"),
                    QString(base + QStringLiteral("cdn/replays/") + c.id + QStringLiteral(".rep")));
        info.insert(QStringLiteral("record_md5"), md5Of(c.id));
        info.insert(QStringLiteral("record_dura"), qint64(c.duration) * 1000);
    }
    QJsonObject mate;
    if (!c.mate.isEmpty()) {
        const QString url = base + QStringLiteral("cdn/drive") + c.mate;
        mate = {{QStringLiteral("net_path"), c.mate},
                {QStringLiteral("origin_url"), url},
                {QStringLiteral("trans_url"), url},
                {QStringLiteral("trans_status"), 2},
                {QStringLiteral("trans_zip_url"), QString(url + QStringLiteral(".zip"))},
                {QStringLiteral("trans_zip_md5"), md5Of(QString(c.mate + QStringLiteral(".zip")))},
                {QStringLiteral("md5"), md5Of(c.mate)}};
    }
    const QJsonObject teacher{
        {QStringLiteral("photo_url"), QString(base + QStringLiteral("cdn/avatars/") +
                                              QString::number(c.host) + QStringLiteral(".png"))},
        {QStringLiteral("nick_name"), host ? QString::fromUtf8(host->nickName) : QString()}};
    return {{QStringLiteral("course_info"), info},
            {QStringLiteral("mate_info"), mate},
            {QStringLiteral("teacher_info"), teacher}};
}

QJsonArray DemoState::coursesOf(unsigned int uid,
                                bool past,
                                const QString &nameFilter,
                                const QString &base) const
{
    QVector<const Course *> chosen;
    for (const Course &c : m_courses) {
        if (!takesPart(c, uid) || (flagOf(c) == 1) != past)
            continue;
        if (!nameFilter.isEmpty() && !c.name.contains(nameFilter))
            continue;
        chosen << &c;
    }
    // Upcoming courses soonest first, past ones latest first.
    std::sort(chosen.begin(), chosen.end(), [past](const Course *a, const Course *b) {
        return past ? a->start > b->start : a->start < b->start;
    });
    QJsonArray list;
    for (const Course *c : chosen)
        list.append(courseObject(*c, base));
    return list;
}

QJsonObject DemoState::paged(const QJsonArray &all, int offset) const
{
    QJsonArray page;
    for (int i = offset * kPageSize; i >= 0 && i < all.size() && page.size() < kPageSize; ++i)
        page.append(all.at(i));
    return ok({{QStringLiteral("total"), all.size()},
               {QStringLiteral("pages"), (all.size() + kPageSize - 1) / kPageSize},
               {QStringLiteral("page_size"), kPageSize},
               {QStringLiteral("offset"), offset},
               {QStringLiteral("course_list"), page}});
}

QJsonObject DemoState::courseList(const Call &call)
{
    const int kind = int(num(call.body, "kind"));
    return ok({{QStringLiteral("kind"), kind},
               {QStringLiteral("course_list"), coursesOf(call.uid, kind == 0, {}, call.base)}});
}

QJsonObject DemoState::historyMeta(const Call &call)
{
    QJsonObject meta = paged(coursesOf(call.uid, true, {}, call.base), 0);
    meta.remove(QStringLiteral("offset"));
    return meta;
}

QJsonObject DemoState::historyPage(const Call &call)
{
    return paged(coursesOf(call.uid, true, {}, call.base), int(num(call.body, "offset")));
}

QJsonObject DemoState::searchMeta(const Call &call)
{
    QJsonObject meta =
        paged(coursesOf(call.uid, true, str(call.body, "course_name"), call.base), 0);
    meta.remove(QStringLiteral("offset"));
    return meta;
}

QJsonObject DemoState::searchPage(const Call &call)
{
    return paged(coursesOf(call.uid, true, str(call.body, "course_name"), call.base),
                 int(num(call.body, "offset")));
}

QJsonObject DemoState::playbackRecord(const Call &call)
{
    const Course *c = course(str(call.body, "course_id"));
    if (!c)
        return refused(20, QStringLiteral("course not found"));
    return ok({{QStringLiteral("course_id"), c->id},
               {QStringLiteral("info"), courseObject(*c, call.base)}});
}

QJsonObject DemoState::joinCourse(const Call &call)
{
    const QString code = str(call.body, "invite_code");
    for (Course &c : m_courses) {
        if (!code.isEmpty() && c.invite == code) {
            if (!takesPart(c, call.uid))
                c.members << call.uid;
            return ok({{QStringLiteral("course_id"), c.id},
                       {QStringLiteral("info"), courseObject(c, call.base)}});
        }
    }
    return refused(21, QStringLiteral("invalid invitation code"));
}

QJsonObject DemoState::operateCourse(const Call &call)
{
    const QString id = str(call.body, "course_id");
    Course *c = course(id);
    if (!c)
        return refused(20, QStringLiteral("course not found"));
    if (c->host != call.uid)
        return refused(22, QStringLiteral("not the host"));
    switch (num(call.body, "kind")) {
    case 1:
        m_courses.erase(std::remove_if(m_courses.begin(), m_courses.end(),
                                       [&id](const Course &x) { return x.id == id; }),
                        m_courses.end());
        break;
    case 2:
        c->done = true;
        break;
    default:
        return refused(23, QStringLiteral("unknown operation"));
    }
    return ok({{QStringLiteral("course_id"), id}});
}

QJsonObject DemoState::createCourse(const Call &call)
{
    Course c;
    c.id = QStringLiteral("demo-new-%1").arg(m_nextCourse++);
    c.room = m_nextRoom++;
    c.name = str(call.body, "course_name");
    c.start = num(call.body, "course_time");
    c.duration = int(num(call.body, "duration"));
    c.host = unsigned(num(call.body, "create_uid"));
    m_courses << c;
    return ok({{QStringLiteral("course_id"), c.id}, {QStringLiteral("room_id"), qint64(c.room)}});
}

QJsonObject DemoState::updateCourse(const Call &call)
{
    Course *c = course(str(call.body, "course_id"));
    if (!c)
        return refused(20, QStringLiteral("course not found"));
    c->name = str(call.body, "course_name");
    c->start = num(call.body, "course_time");
    c->duration = int(num(call.body, "duration"));
    return ok({{QStringLiteral("course_id"), c->id}});
}

QJsonObject DemoState::operateUsers(const Call &call)
{
    Course *c = course(str(call.body, "course_id"));
    if (!c)
        return refused(20, QStringLiteral("course not found"));
    const int cmd = int(num(call.body, "cmd"));
    const QJsonArray phones = call.body.value(QStringLiteral("phone_nos")).toArray();
    for (const QJsonValue &phone : phones) {
        const DemoPerson *account = accountByPhone(phone.toString());
        if (!account)
            continue;
        if (cmd == 1 && !c->members.contains(account->uid))
            c->members << account->uid;
        else if (cmd == 2)
            c->members.removeAll(account->uid);
    }
    QJsonArray members;
    for (unsigned int uid : qAsConst(c->members)) {
        if (const DemoPerson *account = accountOf(uid))
            members.append(QString::fromUtf8(account->phone));
    }
    return ok({{QStringLiteral("course_id"), c->id}, {QStringLiteral("phone_nos"), members}});
}

QJsonObject DemoState::operateMates(const Call &call)
{
    Course *c = course(str(call.body, "course_id"));
    if (!c)
        return refused(20, QStringLiteral("course not found"));
    const int cmd = int(num(call.body, "cmd"));
    if (cmd == 1) {
        const QString path = str(call.body, "net_path");
        if (!entry(path, call.uid))
            return refused(24, QStringLiteral("no such file"));
        c->mate = path;
    } else if (cmd == 2) {
        c->mate.clear();
    }
    return ok({{QStringLiteral("course_id"), c->id},
               {QStringLiteral("mate_info"), courseObject(*c, call.base).value("mate_info")}});
}

QJsonObject DemoState::callName(const Call &)
{
    return ok();
}

QJsonObject DemoState::createTrial(const Call &call)
{
    for (const Course &c : qAsConst(m_courses)) {
        if (c.classType == 1 && takesPart(c, call.uid) && flagOf(c) != 1)
            return ok({{QStringLiteral("try_interval"), 0},
                       {QStringLiteral("info"), courseObject(c, call.base)}});
    }
    Course c;
    c.id = QStringLiteral("demo-trial-%1").arg(m_nextCourse++);
    c.room = m_nextRoom++;
    c.name = QStringLiteral("试听课");
    c.start = QDateTime::currentSecsSinceEpoch() + 5 * kMinute;
    c.duration = 30 * 60;
    const DemoPerson *host = accountByPhone(str(call.body, "host_phone"));
    c.host = host ? host->uid : call.uid;
    c.classType = 1;
    m_courses << c;
    return ok({{QStringLiteral("try_interval"), 0},
               {QStringLiteral("info"), courseObject(c, call.base)}});
}

QJsonObject DemoState::echoReport(const Call &)
{
    return ok();
}

QJsonObject DemoState::getPraise(const Call &call)
{
    const Course *c = course(str(call.body, "course_id"));
    if (!c)
        return refused(20, QStringLiteral("course not found"));
    QJsonArray praises;
    for (auto it = c->praises.constBegin(); it != c->praises.constEnd(); ++it)
        praises.append(QJsonObject{{QStringLiteral("uid"), qint64(it.key())},
                                   {QStringLiteral("praise"), it.value()}});
    return ok({{QStringLiteral("total"), kPraiseQuota}, {QStringLiteral("praises"), praises}});
}

QJsonObject DemoState::givePraise(const Call &call)
{
    Course *c = course(str(call.body, "course_id"));
    if (!c)
        return refused(20, QStringLiteral("course not found"));
    int given = 0;
    for (int count : qAsConst(c->praises))
        given += count;
    if (given >= kPraiseQuota)
        return refused(25, QStringLiteral("no praise left"));
    ++c->praises[unsigned(num(call.body, "uid"))];
    return ok();
}

QJsonObject DemoState::runningClasses(const Call &)
{
    QJsonArray infos;
    for (const Course &c : qAsConst(m_courses)) {
        if (flagOf(c) != 3)
            continue;
        const DemoPerson *host = accountOf(c.host);
        infos.append(QJsonObject{
            {QStringLiteral("host_uid"), qint64(c.host)},
            {QStringLiteral("room_id"), qint64(c.room)},
            {QStringLiteral("course_id"), c.id},
            {QStringLiteral("nick_name"), host ? QString::fromUtf8(host->nickName) : QString()},
            {QStringLiteral("subject"), c.subject},
            {QStringLiteral("course_time"), c.start}});
    }
    return ok({{QStringLiteral("infos"), infos}});
}

QJsonObject DemoState::subjects(const Call &)
{
    const char *names[] = {"数学", "语文", "英语", "科学"};
    QJsonArray infos;
    for (int i = 0; i < 4; ++i)
        infos.append(QJsonObject{{QStringLiteral("subject_id"), i + 1},
                                 {QStringLiteral("subject_name"), QString::fromUtf8(names[i])}});
    return ok({{QStringLiteral("infos"), infos}});
}

// The real-time library's peeker is in-process; the address only has to be usable.
QJsonObject DemoState::monitorAddress(const Call &)
{
    return ok({{QStringLiteral("service_addr"), QStringLiteral("127.0.0.1:9700")}});
}

QJsonObject DemoState::toolState(const Call &call)
{
    const ToolState state = m_tools.value(str(call.body, "course_id"));
    QJsonObject reply = ok();
    if (state.dice >= 0)
        reply.insert(QStringLiteral("sifter"),
                     QJsonObject{{QStringLiteral("sifter_result"), state.dice}});
    if (!state.race.isEmpty())
        reply.insert(QStringLiteral("preempt_answer"), state.race);
    if (!state.counter.isEmpty())
        reply.insert(QStringLiteral("counter"), state.counter);
    QJsonObject card = state.card;
    if (card.isEmpty())
        card.insert(QStringLiteral("card_flag"), 0);
    card.insert(QStringLiteral("server_now_ts"), QDateTime::currentMSecsSinceEpoch());
    reply.insert(QStringLiteral("answer_card"), card);
    return reply;
}

QJsonObject DemoState::toolAction(const QString &command, const Call &call)
{
    const QString id = str(call.body, "course_id");
    if (!course(id))
        return refused(20, QStringLiteral("course not found"));
    ToolState &state = m_tools[id];
    if (command == QLatin1String("sifter_result")) {
        state.dice = int(num(call.body, "number"));
    } else if (command == QLatin1String("preemptive_answer")) {
        QJsonArray uids = state.race.value(QStringLiteral("preempt_uids")).toArray();
        if (num(call.body, "role") == 0) {
            state.race = {{QStringLiteral("preempt_choice"), 0},
                          {QStringLiteral("preempt_last_time"), 5},
                          {QStringLiteral("preempt_prepare_time"), 3},
                          {QStringLiteral("preempt_remain"), 3},
                          {QStringLiteral("choice_flag"), 0}};
            uids = {};
        } else if (!uids.contains(qint64(call.uid))) {
            uids.append(qint64(call.uid));
        }
        state.race.insert(QStringLiteral("preempt_uids"), uids);
    } else if (command == QLatin1String("preemptive_choice")) {
        state.race.insert(QStringLiteral("preempt_choice"), num(call.body, "uid"));
        state.race.insert(QStringLiteral("choice_flag"), num(call.body, "choice_flag"));
        state.race.insert(QStringLiteral("preempt_remain"), 0);
    } else if (command == QLatin1String("start_counter")) {
        const int seconds = int(num(call.body, "counter_cnt"));
        state.counter = {{QStringLiteral("last_counter_cnt"), seconds},
                         {QStringLiteral("counter_remain"), seconds}};
    } else if (command == QLatin1String("destroy_class_tool")) {
        switch (num(call.body, "type")) {
        case 1:
            state.counter = {};
            break;
        case 2:
            state.race = {};
            break;
        case 3:
        case 4:
            state.card = {};
            break;
        case 5:
            state.dice = -1;
            break;
        default:
            return refused(26, QStringLiteral("unknown tool"));
        }
    }
    return ok();
}

DriveEntry *DemoState::entry(const QString &path, unsigned int uid)
{
    for (DriveEntry &e : m_drive) {
        if (e.path == path && (e.owner == uid || e.owner == 0))
            return &e;
    }
    return nullptr;
}

QJsonObject DemoState::fileObject(const DriveEntry &file, const QString &base) const
{
    const QString url = base + QStringLiteral("cdn/drive") + file.path;
    const bool converted = !file.path.endsWith(QLatin1String(".png"));
    return {{QStringLiteral("fileurl"), url},
            {QStringLiteral("filepath"), file.path},
            {QStringLiteral("transurl"), converted ? url : QString()},
            {QStringLiteral("trans_zip_url"), converted ? url + QStringLiteral(".zip") : QString()},
            {QStringLiteral("trans_status"), 2},
            {QStringLiteral("create_time"), qint64(file.created)},
            {QStringLiteral("file_size"), qint64(file.size)},
            {QStringLiteral("upload_status"), 2},
            {QStringLiteral("trans_result_code"), 0},
            {QStringLiteral("public"), file.isPublic}};
}

QJsonObject DemoState::listFolder(const Call &call, bool withPublicFlag)
{
    QString dir = str(call.body, "cd_dir");
    if (dir.isEmpty())
        dir = QStringLiteral("/");
    const bool publicArea = withPublicFlag && num(call.body, "public") != 0;
    if (dir != QLatin1String("/") && !entry(dir, call.uid))
        return refused(30, QStringLiteral("no such folder"));
    QJsonArray files;
    QJsonArray dirs;
    for (const DriveEntry &e : qAsConst(m_drive)) {
        if (parentOf(e.path) != dir || (e.owner != call.uid && e.owner != 0))
            continue;
        if (withPublicFlag && e.isPublic != publicArea)
            continue;
        if (e.dir)
            dirs.append(QJsonObject{{QStringLiteral("dir"), e.path},
                                    {QStringLiteral("create_time"), qint64(e.created)},
                                    {QStringLiteral("public"), e.isPublic}});
        else
            files.append(fileObject(e, call.base));
    }
    return ok({{QStringLiteral("cd_dir"), dir},
               {QStringLiteral("files"), files},
               {QStringLiteral("dirs"), dirs},
               {QStringLiteral("public"), publicArea}});
}

QJsonObject DemoState::getFile(const Call &call)
{
    const DriveEntry *file = entry(str(call.body, "filepath"), call.uid);
    if (!file || file->dir)
        return refused(31, QStringLiteral("no such file"));
    return ok({{QStringLiteral("file"), fileObject(*file, call.base)}});
}

QJsonObject DemoState::createDir(const Call &call)
{
    const QString path = str(call.body, "create_dir");
    if (!path.startsWith(QLatin1Char('/')) || path.size() < 2)
        return refused(32, QStringLiteral("bad folder name"));
    if (entry(path, call.uid))
        return refused(33, QStringLiteral("folder exists"));
    DriveEntry e;
    e.path = path;
    e.dir = true;
    e.owner = call.uid;
    e.created = unsigned(QDateTime::currentSecsSinceEpoch());
    m_drive << e;
    return ok();
}

QJsonObject DemoState::deleteEntry(const Call &call, bool dir)
{
    const QString path = str(call.body, dir ? "del_dir" : "file_path");
    const DriveEntry *e = entry(path, call.uid);
    if (!e || e->dir != dir || e->owner != call.uid)
        return refused(34, QStringLiteral("cannot delete"));
    const QString prefix = path + QLatin1Char('/');
    m_drive.erase(std::remove_if(m_drive.begin(), m_drive.end(),
                                 [&](const DriveEntry &x) {
                                     return x.owner == call.uid &&
                                            (x.path == path || x.path.startsWith(prefix));
                                 }),
                  m_drive.end());
    return ok();
}

QJsonObject DemoState::moveEntry(const Call &call)
{
    const QString src = str(call.body, "src_path");
    const QString dest = str(call.body, "dest_path");
    DriveEntry *e = entry(src, call.uid);
    if (!e || e->owner != call.uid)
        return refused(35, QStringLiteral("cannot move"));
    if (entry(dest, call.uid) || dest.startsWith(src + QLatin1Char('/')))
        return refused(36, QStringLiteral("target exists"));
    const QString prefix = src + QLatin1Char('/');
    for (DriveEntry &x : m_drive) {
        if (x.owner != call.uid)
            continue;
        if (x.path == src)
            x.path = dest;
        else if (x.path.startsWith(prefix))
            x.path = dest + x.path.mid(src.size());
    }
    return ok();
}

QJsonObject DemoState::transCode(const Call &call)
{
    return entry(str(call.body, "file_path"), call.uid)
               ? ok()
               : refused(31, QStringLiteral("no such file"));
}

// The pre-check only: the upload itself goes to the file store.
QJsonObject DemoState::uploadPreCheck(const Call &call)
{
    QString dir = str(call.body, "upload_dir");
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    const QString path = dir + str(call.body, "filename");
    if (entry(path, call.uid))
        return ok({{QStringLiteral("file_path"), path}});
    return {{QStringLiteral("code"), 1},
            {QStringLiteral("msg"), QStringLiteral("upload needed")},
            {QStringLiteral("file_path"), path}};
}

QJsonObject DemoState::preloadMd5(const Call &call)
{
    const QString path = str(call.body, "net_path");
    if (!entry(path, unsigned(num(call.body, "uid"))))
        return refused(31, QStringLiteral("no such file"));
    return ok({{QStringLiteral("md5"), md5Of(path)},
               {QStringLiteral("zip_md5"), md5Of(path + QStringLiteral(".zip"))}});
}

QJsonObject DemoState::recordUrl(const Call &call)
{
    const QString src = str(call.body, "src_url");
    if (src.isEmpty())
        return refused(37, QStringLiteral("no recording"));
    return ok(
        {{QStringLiteral("dest_url"), QString(src + QStringLiteral("?expire=") +
                                              QString::number(num(call.body, "expire_sec")))}});
}

QJsonObject DemoState::giftTable(const Call &call)
{
    const Course *c = course(str(call.body, "course_id"));
    if (!c)
        return refused(20, QStringLiteral("course not found"));
    QJsonArray infos;
    for (unsigned int uid : c->members) {
        const DemoPerson *account = accountOf(uid);
        const qint64 target = m_targets.value(uid);
        infos.append(QJsonObject{
            {QStringLiteral("gift_id"), target},
            {QStringLiteral("gift_name"), target ? QStringLiteral("绘本") : QString()},
            {QStringLiteral("gift_url"),
             target ? QString(call.base + QStringLiteral("cdn/gifts/2.png")) : QString()},
            {QStringLiteral("mem_name"),
             account ? QString::fromUtf8(account->nickName) : QString()},
            {QStringLiteral("photo_url"), QString(call.base + QStringLiteral("cdn/avatars/") +
                                                  QString::number(uid) + QStringLiteral(".png"))},
            {QStringLiteral("uid"), qint64(uid)},
            {QStringLiteral("is_get_max_period_gift"), m_scores.value(uid) >= 100}});
    }
    return ok({{QStringLiteral("infos"), infos},
               {QStringLiteral("can_send_score"), c->host == call.uid},
               {QStringLiteral("left_time"), 600}});
}

QJsonObject DemoState::giftList(const Call &call)
{
    const char *names[] = {"铅笔", "绘本", "拼图"};
    QJsonArray items;
    for (int i = 0; i < 3; ++i)
        items.append(
            QJsonObject{{QStringLiteral("item_id"), i + 1},
                        {QStringLiteral("item_name"), QString::fromUtf8(names[i])},
                        {QStringLiteral("item_url"),
                         QString(call.base + QStringLiteral("cdn/gifts/%1.png").arg(i + 1))},
                        {QStringLiteral("period"), 1}});
    return ok({{QStringLiteral("items"), items}});
}

QJsonObject DemoState::scoreInfo(const Call &call)
{
    const unsigned int uid = unsigned(num(call.body, "uid"));
    const qint64 target = m_targets.value(uid);
    return ok(
        {{QStringLiteral("period"), 1},
         {QStringLiteral("reward_item_id"), target},
         {QStringLiteral("reward_item_name"), target ? QStringLiteral("绘本") : QString()},
         {QStringLiteral("reward_status"), 0},
         {QStringLiteral("score"), m_scores.value(uid)},
         {QStringLiteral("target_item_is_set"), target != 0},
         {QStringLiteral("uid"), qint64(uid)},
         {QStringLiteral("max_score"), 100},
         {QStringLiteral("item_url"),
          target ? QString(call.base + QStringLiteral("cdn/gifts/%1.png").arg(target)) : QString()},
         {QStringLiteral("prev_max_score"), 0},
         {QStringLiteral("prev_item_url"), QString()}});
}

QJsonObject DemoState::setTarget(const Call &call)
{
    const qint64 item = num(call.body, "target_item_id");
    if (item < 1 || item > 3)
        return refused(40, QStringLiteral("no such gift"));
    m_targets[unsigned(num(call.body, "uid"))] = item;
    return ok({{QStringLiteral("item_id"), item}});
}

QJsonObject DemoState::giveScore(const Call &call, const char *uidsKey, int points)
{
    if (!course(str(call.body, "course_id")))
        return refused(20, QStringLiteral("course not found"));
    const QJsonArray uids = call.body.value(QLatin1String(uidsKey)).toArray();
    for (const QJsonValue &uid : uids)
        m_scores[unsigned(qint64(uid.toDouble()))] += points;
    return ok();
}

// The room data tells the real-time library the user's role in the room.
QJsonObject DemoState::connectRoom(const Call &call)
{
    const unsigned int uid = unsigned(num(call.body, "uid"));
    const Course *c = courseByRoom(unsigned(num(call.body, "roomid")));
    if (!c)
        return {{QStringLiteral("code"), -2},
                {QStringLiteral("success"), 0},
                {QStringLiteral("msg"), QStringLiteral("no such room")}};
    if (!takesPart(*c, uid) && uid != kDemoSupervisor.uid)
        return {{QStringLiteral("code"), -6},
                {QStringLiteral("success"), 0},
                {QStringLiteral("msg"), QStringLiteral("not a member")}};
    const qint64 early = c->start - QDateTime::currentSecsSinceEpoch();
    const qint64 limit = (c->classMode == 3 ? 30 : 10) * kMinute;
    if (c->host != uid && early > limit)
        return {{QStringLiteral("code"), c->classMode == 3 ? -11 : -10},
                {QStringLiteral("success"), 0},
                {QStringLiteral("msg"), QStringLiteral("too early")}};
    const int role = c->host == uid ? 9 : 6;
    const QJsonObject data{{QStringLiteral("role"), role}, {QStringLiteral("course_id"), c->id}};
    return {{QStringLiteral("code"), 0},
            {QStringLiteral("success"), 1},
            {QStringLiteral("msg"), QString()},
            {QStringLiteral("data"),
             QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact))}};
}

QJsonObject DemoState::roomInfo(const Call &call)
{
    const Course *c = courseByRoom(unsigned(num(call.body, "roomid")));
    if (!c)
        return {{QStringLiteral("code"), -2}, {QStringLiteral("success"), 0}};
    QJsonArray uids{qint64(c->host)};
    for (unsigned int uid : c->members)
        uids.append(qint64(uid));
    return {
        {QStringLiteral("code"), 0},
        {QStringLiteral("success"), 1},
        {QStringLiteral("data"), QJsonObject{{QStringLiteral("status"), flagOf(*c) == 3 ? 1 : 0},
                                             {QStringLiteral("uids"), uids}}}};
}

using Route = std::function<QJsonObject(DemoState &, const Call &)>;

void add(LocalService &service,
         const std::shared_ptr<DemoState> &state,
         const QString &method,
         const QString &path,
         Route route)
{
    LocalService *owner = &service;
    service.addHandler(method, path, [owner, state, route](const RecordedRequest &request) {
        Call call;
        call.uid = request.header("ls-uid").toUInt();
        call.body = QJsonDocument::fromJson(request.body).object();
        call.base = owner->baseUrl();
        QJsonObject reply;
        {
            QMutexLocker locker(&state->lock);
            reply = route(*state, call);
        }
        return ScriptedReply::json(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    });
}

} // namespace

void registerServiceClientRoutes(LocalService &service)
{
    const auto state = std::make_shared<DemoState>();
    const QString post = QStringLiteral("POST");
    const QString get = QStringLiteral("GET");
    const QString course = QStringLiteral("/api/v1/course/");
    const QString drive = QStringLiteral("/api/v1/netdisk/");
    const QString score = QStringLiteral("/api/v1/score/");
    const auto on = [&](const QString &method, const QString &path, Route route) {
        add(service, state, method, path, std::move(route));
    };

    on(post, QStringLiteral("/operate_course"), &DemoState::operateCourse);
    on(post, QStringLiteral("/echo_report"), &DemoState::echoReport);
    on(post, course + QStringLiteral("get_user_courses"), &DemoState::courseList);
    on(post, course + QStringLiteral("history_meta"), &DemoState::historyMeta);
    on(post, course + QStringLiteral("history_page"), &DemoState::historyPage);
    on(post, course + QStringLiteral("search_meta"), &DemoState::searchMeta);
    on(post, course + QStringLiteral("search_page"), &DemoState::searchPage);
    on(post, course + QStringLiteral("playback_record"), &DemoState::playbackRecord);
    on(post, course + QStringLiteral("join_course"), &DemoState::joinCourse);
    on(post, course + QStringLiteral("create_course"), &DemoState::createCourse);
    on(post, course + QStringLiteral("update_course"), &DemoState::updateCourse);
    on(post, course + QStringLiteral("operate_users"), &DemoState::operateUsers);
    on(post, course + QStringLiteral("operate_mates"), &DemoState::operateMates);
    on(post, course + QStringLiteral("call_name"), &DemoState::callName);
    on(post, course + QStringLiteral("create_trial"), &DemoState::createTrial);
    on(post, course + QStringLiteral("get_praise"), &DemoState::getPraise);
    on(post, course + QStringLiteral("give_praise"), &DemoState::givePraise);
    on(get, course + QStringLiteral("get_rtclass"), &DemoState::runningClasses);
    on(get, course + QStringLiteral("get_subject"), &DemoState::subjects);
    on(get, course + QStringLiteral("get_monitor_addr"), &DemoState::monitorAddress);
    on(post, course + QStringLiteral("create"), &DemoState::createCourse);
    on(post, course + QStringLiteral("get_class_tool"), &DemoState::toolState);
    for (const char *command : {"destroy_class_tool", "sifter_result", "preemptive_answer",
                                "preemptive_choice", "start_counter"}) {
        const QString name = QLatin1String(command);
        on(post, course + name,
           [name](DemoState &s, const Call &call) { return s.toolAction(name, call); });
    }

    on(post, drive + QStringLiteral("cd"),
       [](DemoState &s, const Call &call) { return s.listFolder(call, false); });
    on(post, drive + QStringLiteral("cd_pc"),
       [](DemoState &s, const Call &call) { return s.listFolder(call, true); });
    on(post, drive + QStringLiteral("get_file"), &DemoState::getFile);
    on(post, drive + QStringLiteral("create_dir"), &DemoState::createDir);
    on(post, drive + QStringLiteral("del_dir"),
       [](DemoState &s, const Call &call) { return s.deleteEntry(call, true); });
    on(post, drive + QStringLiteral("del_file"),
       [](DemoState &s, const Call &call) { return s.deleteEntry(call, false); });
    on(post, drive + QStringLiteral("move_file"), &DemoState::moveEntry);
    on(post, drive + QStringLiteral("trans_code"), &DemoState::transCode);
    on(post, drive + QStringLiteral("upload_file"), &DemoState::uploadPreCheck);
    on(post, drive + QStringLiteral("preload_md5"), &DemoState::preloadMd5);
    on(post, drive + QStringLiteral("get_record_url"), &DemoState::recordUrl);

    on(post, score + QStringLiteral("get_class_member_score_gift_info"), &DemoState::giftTable);
    on(post, score + QStringLiteral("get_available_gift_list"), &DemoState::giftList);
    on(post, score + QStringLiteral("get_user_score_info"), &DemoState::scoreInfo);
    on(post, score + QStringLiteral("user_set_target_reward"), &DemoState::setTarget);
    on(post, score + QStringLiteral("teacher_commit_course_score_reward"),
       [](DemoState &s, const Call &call) { return s.giveScore(call, "student_uids", 1); });
    on(post, score + QStringLiteral("pk_over_give_score"),
       [](DemoState &s, const Call &call) { return s.giveScore(call, "student_uids", 2); });
    on(post, score + QStringLiteral("send_choose_score_gift_tips"),
       [](DemoState &, const Call &) { return ok(); });

    on(post, QStringLiteral("/connectRoom"), &DemoState::connectRoom);
    on(post, QStringLiteral("/getRoomInfo"), &DemoState::roomInfo);
    on(post, QStringLiteral("/createRoom"), [](DemoState &s, const Call &call) {
        Call create = call;
        create.body = {{QStringLiteral("create_uid"), call.body.value(QStringLiteral("tid"))},
                       {QStringLiteral("course_name"), call.body.value(QStringLiteral("orderid"))},
                       {QStringLiteral("course_time"), QDateTime::currentSecsSinceEpoch()},
                       {QStringLiteral("duration"), 3600}};
        const QJsonObject made = s.createCourse(create);
        return QJsonObject{{QStringLiteral("code"), 0},
                           {QStringLiteral("success"), 1},
                           {QStringLiteral("roomid"), made.value(QStringLiteral("room_id"))}};
    });
    on(post, QStringLiteral("/destroyRoom"), [](DemoState &, const Call &) {
        return QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("success"), 1}};
    });
}

} // namespace Test
} // namespace LS
