// The room service: entering a class's room (with the room data that tells the
// real-time library the user's role, and where a room host holds the rooms, the host and a
// ticket for the user) and the room's state.

#include "DemoState.h"
#include "LocalService.h"
#include "ServiceClientRoutes.h"
#include "ZontraRoomHost.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace LS {
namespace Test {
namespace {

constexpr qint64 kMinute = 60;
// Monitoring staff look into a class as observers: the role neither counts them as students
// nor gives them the staff's controls over the class (the user list, the answer card).
constexpr int kObserverRole = 3;

// The room data tells the real-time library the user's role in the room.
QJsonObject connectRoom(DemoState &s, const DemoCall &call)
{
    const unsigned int uid = unsigned(DemoState::num(call.body, "uid"));
    const DemoCourse *c = s.courseByRoom(unsigned(DemoState::num(call.body, "roomid")));
    if (!c)
        return {{QStringLiteral("code"), -2},
                {QStringLiteral("success"), 0},
                {QStringLiteral("msg"), QStringLiteral("no such room")}};
    if (!DemoState::takesPart(*c, uid) && uid != kDemoSupervisor.uid)
        return {{QStringLiteral("code"), -6},
                {QStringLiteral("success"), 0},
                {QStringLiteral("msg"), QStringLiteral("not a member")}};
    const qint64 early = c->start - QDateTime::currentSecsSinceEpoch();
    const qint64 limit = (c->classMode == 3 ? 30 : 10) * kMinute;
    if (c->host != uid && early > limit)
        return {{QStringLiteral("code"), c->classMode == 3 ? -11 : -10},
                {QStringLiteral("success"), 0},
                {QStringLiteral("msg"), QStringLiteral("too early")}};
    const bool takesPart = DemoState::takesPart(*c, uid);
    const int role = c->host == uid ? 9 : takesPart ? 6 : kObserverRole;
    QJsonObject data{{QStringLiteral("role"), role}, {QStringLiteral("course_id"), c->id}};
    // Rooms that the room host holds are for the logged-in user the request names: the data
    // names the host, by the address the caller reached this service at, and a ticket for it.
    if (const quint16 port = s.roomHostPort()) {
        if (!s.hasSession(call) || call.uid != uid)
            return {{QStringLiteral("code"), -1},
                    {QStringLiteral("success"), 0},
                    {QStringLiteral("msg"), QStringLiteral("not logged in")}};
        data.insert(QStringLiteral("room_addr"), hostAndPort(call.host, port));
        data.insert(QStringLiteral("room_token"),
                    QString::fromStdString(Zontra::Host::issueTicket(c->room, uid, role)));
    }
    return {{QStringLiteral("code"), 0},
            {QStringLiteral("success"), 1},
            {QStringLiteral("msg"), QString()},
            {QStringLiteral("data"),
             QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact))}};
}

QJsonObject roomInfo(DemoState &s, const DemoCall &call)
{
    const DemoCourse *c = s.courseByRoom(unsigned(DemoState::num(call.body, "roomid")));
    if (!c)
        return {{QStringLiteral("code"), -2}, {QStringLiteral("success"), 0}};
    QJsonArray uids{qint64(c->host)};
    for (unsigned int uid : c->members)
        uids.append(qint64(uid));
    return {{QStringLiteral("code"), 0},
            {QStringLiteral("success"), 1},
            {QStringLiteral("data"),
             QJsonObject{{QStringLiteral("status"), DemoState::flagOf(*c) == 3 ? 1 : 0},
                         {QStringLiteral("uids"), uids}}}};
}
} // namespace

void registerRoomRoutes(LocalService &service, const std::shared_ptr<DemoState> &state)
{
    const QString post = QStringLiteral("POST");
    addDemoRoute(service, state, post, QStringLiteral("/connectRoom"), &connectRoom);
    addDemoRoute(service, state, post, QStringLiteral("/getRoomInfo"), &roomInfo);
    addDemoRoute(service, state, post, QStringLiteral("/createRoom"),
                 [](DemoState &s, const DemoCall &call) {
                     const DemoCourse &c = s.addCourse(
                         call.body.value(QStringLiteral("orderid")).toVariant().toString(),
                         QDateTime::currentSecsSinceEpoch(), 3600,
                         unsigned(DemoState::num(call.body, "tid")));
                     return QJsonObject{{QStringLiteral("code"), 0},
                                        {QStringLiteral("success"), 1},
                                        {QStringLiteral("roomid"), qint64(c.room)}};
                 });
    addDemoRoute(
        service, state, post, QStringLiteral("/destroyRoom"), [](DemoState &, const DemoCall &) {
            return QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("success"), 1}};
        });
}

} // namespace Test
} // namespace LS
