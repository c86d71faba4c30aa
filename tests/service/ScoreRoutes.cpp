// The score service: the gift table of a class, the gifts to choose from, a student's
// score and target gift, and scores given by the teacher or a contest.

#include "DemoState.h"
#include "LocalService.h"
#include "ServiceClientRoutes.h"

#include <QJsonArray>
#include <QMap>

namespace LS {
namespace Test {
namespace {

// Answers the score routes from one in-memory table of points and target gifts.
// registerScoreRoutes creates and seeds the table, and the handlers that use it share ownership
// through their captures, so it lives as long as they do. Setting a target or giving points
// changes the table, and the gift table and score info read it back on the next request. Courses
// and people come from the demo state instead.
constexpr int kGiftCount = 3;

struct Scores
{
    // Keyed by uid alone, not by course: points given in one course show in the gift table of
    // every course that has the student as a member.
    QMap<unsigned int, int> points;
    QMap<unsigned int, qint64> targets; // gift ids
};

// Gift n has the picture "gifts/<n>.png" of the demo content; 0 is no gift.
QString giftName(qint64 gift)
{
    static const char *const names[kGiftCount] = {"铅笔", "绘本", "拼图"};
    // Ids count from 1 and the array from 0, so gift 2 reads names[1]. The range check keeps 0 and
    // 4 from reaching the array; both give an empty name.
    return gift >= 1 && gift <= kGiftCount ? QString::fromUtf8(names[gift - 1]) : QString();
}

QString giftUrl(const QString &base, qint64 gift)
{
    // The base is joined as it stands and must end with a slash; gift 2 adds "cdn/gifts/2.png" to
    // it.
    return gift >= 1 && gift <= kGiftCount ? base + QStringLiteral("cdn/gifts/%1.png").arg(gift)
                                           : QString();
}

QJsonObject giftTable(DemoState &s, Scores &scores, const DemoCall &call)
{
    const DemoCourse *c = s.course(DemoState::str(call.body, "course_id"));
    if (!c)
        return DemoState::refused(20, QStringLiteral("course not found"));
    QJsonArray infos;
    for (unsigned int uid : c->members) {
        // Null for a member without a demo account, who is still listed, with an empty name.
        const DemoPerson *account = DemoState::person(uid);
        // value() gives 0 for a student without a target and adds no entry, so reading leaves the
        // table unchanged.
        const qint64 target = scores.targets.value(uid);
        infos.append(QJsonObject{
            {QStringLiteral("gift_id"), target},
            {QStringLiteral("gift_name"), giftName(target)},
            {QStringLiteral("gift_url"), giftUrl(call.base, target)},
            {QStringLiteral("mem_name"),
             account ? QString::fromUtf8(account->nickName) : QString()},
            {QStringLiteral("photo_url"), QString(call.base + QStringLiteral("cdn/avatars/") +
                                                  QString::number(uid) + QStringLiteral(".png"))},
            {QStringLiteral("uid"), qint64(uid)},
            {QStringLiteral("is_get_max_period_gift"), scores.points.value(uid) >= 100}});
    }
    // Only the course's host is told that scores can be sent; this compares the logged-in caller,
    // not a uid from the body.
    return DemoState::ok({{QStringLiteral("infos"), infos},
                          {QStringLiteral("can_send_score"), c->host == call.uid},
                          {QStringLiteral("left_time"), 600}});
}

QJsonObject giftList(const DemoCall &call)
{
    QJsonArray items;
    for (int i = 0; i < kGiftCount; ++i)
        items.append(QJsonObject{{QStringLiteral("item_id"), i + 1},
                                 {QStringLiteral("item_name"), giftName(i + 1)},
                                 {QStringLiteral("item_url"), giftUrl(call.base, i + 1)},
                                 {QStringLiteral("period"), 1}});
    return DemoState::ok({{QStringLiteral("items"), items}});
}

QJsonObject scoreInfo(Scores &scores, const DemoCall &call)
{
    // The student asked about is named in the body and may differ from the caller. An unknown uid
    // gets 0 points and no target.
    const unsigned int uid = unsigned(DemoState::num(call.body, "uid"));
    const qint64 target = scores.targets.value(uid);
    return DemoState::ok({{QStringLiteral("period"), 1},
                          {QStringLiteral("reward_item_id"), target},
                          {QStringLiteral("reward_item_name"), giftName(target)},
                          {QStringLiteral("reward_status"), 0},
                          {QStringLiteral("score"), scores.points.value(uid)},
                          {QStringLiteral("target_item_is_set"), target != 0},
                          {QStringLiteral("uid"), qint64(uid)},
                          {QStringLiteral("max_score"), 100},
                          {QStringLiteral("item_url"), giftUrl(call.base, target)},
                          {QStringLiteral("prev_max_score"), 0},
                          {QStringLiteral("prev_item_url"), QString()}});
}

QJsonObject setTarget(Scores &scores, const DemoCall &call)
{
    const qint64 item = DemoState::num(call.body, "target_item_id");
    // Since 0 is refused as well, a target can be replaced here but not cleared.
    if (item < 1 || item > kGiftCount)
        return DemoState::refused(40, QStringLiteral("no such gift"));
    scores.targets[unsigned(DemoState::num(call.body, "uid"))] = item;
    return DemoState::ok({{QStringLiteral("item_id"), item}});
}

QJsonObject
giveScore(DemoState &s, Scores &scores, const DemoCall &call, const char *uidsKey, int points)
{
    if (!s.course(DemoState::str(call.body, "course_id")))
        return DemoState::refused(20, QStringLiteral("course not found"));
    // A missing key or a value that is not an array becomes an empty list: the answer is still ok
    // and no points change.
    const QJsonArray uids = call.body.value(QLatin1String(uidsKey)).toArray();
    // Points add up from 0 for a new uid, and a uid listed twice is credited twice. With 2 points
    // a time, a student at 75 goes to 77.
    for (const QJsonValue &uid : uids)
        scores.points[unsigned(qint64(uid.toDouble()))] += points;
    return DemoState::ok();
}
} // namespace

void registerScoreRoutes(LocalService &service, const std::shared_ptr<DemoState> &state)
{
    const auto scores = std::make_shared<Scores>(); // guarded by the state's lock
    // Both students start below the 100 points at which the gift table reports the top gift as
    // reached; the second needs 25 more.
    scores->points = {{kDemoStudent.uid, 40}, {kDemoStudent2.uid, 75}};
    scores->targets = {{kDemoStudent2.uid, 2}};
    const QString score = QStringLiteral("/api/v1/score/");
    // Captures by reference, which holds because it is called only while this function runs; the
    // handlers outlive it and so copy the shared pointer.
    const auto on = [&](const char *path, DemoRoute route) {
        addDemoRoute(service, state, QStringLiteral("POST"), score + QLatin1String(path),
                     std::move(route));
    };
    on("get_class_member_score_gift_info",
       [scores](DemoState &s, const DemoCall &call) { return giftTable(s, *scores, call); });
    on("get_available_gift_list", [](DemoState &, const DemoCall &call) { return giftList(call); });
    on("get_user_score_info",
       [scores](DemoState &, const DemoCall &call) { return scoreInfo(*scores, call); });
    on("user_set_target_reward",
       [scores](DemoState &, const DemoCall &call) { return setTarget(*scores, call); });
    on("teacher_commit_course_score_reward", [scores](DemoState &s, const DemoCall &call) {
        return giveScore(s, *scores, call, "student_uids", 1);
    });
    on("pk_over_give_score", [scores](DemoState &s, const DemoCall &call) {
        return giveScore(s, *scores, call, "student_uids", 2);
    });
    // Acknowledged without touching the scores.
    on("send_choose_score_gift_tips",
       [](DemoState &, const DemoCall &) { return DemoState::ok(); });
}

} // namespace Test
} // namespace LS
