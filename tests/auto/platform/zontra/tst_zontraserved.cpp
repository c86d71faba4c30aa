// A room served by the room host: members that join over a socket hear what members in the
// process hear, and what no member of ours sends (no ticket, another's ticket, bytes that are not
// the room's frames, a frame beyond every bound, a member that is gone or does not read) ends
// that connection without harm to the room.
#include "../../support/WorkTimer.h"
#include "ZontraRoomHost.h"
#include "ZontraTestControl.h"

#include <QElapsedTimer>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace Zontra;
using Zontra::Test::Participant;

namespace {

constexpr uint32_t kRoom = 40;

std::string u16(uint16_t value)
{
    return std::string{char(value & 0xFF), char(value >> 8)};
}

std::string u32(uint32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(char((value >> (8 * i)) & 0xFF));
    return bytes;
}

std::string field(const std::string &bytes)
{
    return u32(uint32_t(bytes.size())) + bytes;
}

// One frame of the room's wire, written out by hand.
std::string frame(uint8_t type, const std::string &fields)
{
    return u32(uint32_t(fields.size() + 1)) + char(type) + fields;
}

std::string hello(uint16_t version = 1)
{
    return frame(1, u32(0x4D52525A) + u16(version));
}

std::string join(uint32_t room, uint32_t uid, const std::string &ticket)
{
    return frame(10, u32(room) + u32(uid) + field(ticket) + field("intruder"));
}

// A connection to the host that says what a test makes it say.
class RawPeer
{
public:
    explicit RawPeer(uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~RawPeer() { close(); }

    bool connected() const { return m_connected; }
    bool send(const std::string &bytes)
    {
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    // Reads what comes until the host ends the connection (true) or the time is out (false).
    bool endedWithin(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        char buffer[65536];
        while (timer.elapsed() < ms) {
            pollfd polled{m_fd, POLLIN, 0};
            if (::poll(&polled, 1, 50) <= 0)
                continue;
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                return true;
            received.append(buffer, size_t(got));
        }
        return false;
    }

    std::string received;

private:
    int m_fd = -1;
    bool m_connected = false;
};

// The events a participant heard, as comparable text.
std::vector<std::string> described(const std::vector<Participant::Event> &events)
{
    std::vector<std::string> lines;
    for (const Participant::Event &e : events) {
        lines.push_back(e.kind + ' ' + std::to_string(e.a) + ' ' + std::to_string(e.b) + ' ' +
                        std::to_string(e.c) + ' ' + std::to_string(e.data.size()) + ':' + e.data);
    }
    return lines;
}

// A stroke crosses three threads of the instrumented build (writer, host, watcher), each several
// times slower: the bound grows as the stall budgets of the classroom tests do (the plain build
// checks it at its own value).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kInstrumentedSlowdown = 6;
#else
constexpr int kInstrumentedSlowdown = 1;
#endif

bool waitFor(const std::function<bool()> &condition, int ms = 10000)
{
    return QTest::qWaitFor(condition, ms);
}

} // namespace

using WireBytes = std::function<std::string()>;
Q_DECLARE_METATYPE(WireBytes)

class tst_ZontraServed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void servedMemberHearsWhatALocalMemberHears();
    void refusedWithoutHarm_data();
    void refusedWithoutHarm();
    void lateHelloIsAnsweredFirst();
    void membersThatAreGoneAreSeenToLeave();
    void memberThatDoesNotReadIsDroppedAtItsShare();
    void joinOfALongRecordKeepsTheClassGoing();
    void whatTheRoomKeepsIsBoundedPerMember();

private:
    std::unique_ptr<Participant> served(uint32_t uid, int32_t role, const std::string &name);
    uint16_t m_port = 0;
};

void tst_ZontraServed::initTestCase()
{
    std::string error;
    QVERIFY2(Host::start("127.0.0.1", 0, &error), error.c_str());
    m_port = Host::port();
}

void tst_ZontraServed::cleanupTestCase()
{
    Host::stop();
}

void tst_ZontraServed::cleanup()
{
    Test::resetRooms();
}

std::unique_ptr<Participant>
tst_ZontraServed::served(uint32_t uid, int32_t role, const std::string &name)
{
    return std::make_unique<Participant>("127.0.0.1", m_port, kRoom, uid,
                                         Host::issueTicket(kRoom, uid, role), name);
}

// Every kind of event the room sends reaches a member over the socket as it reaches one in the
// process, byte for byte; and what the served member does reaches the others.
void tst_ZontraServed::servedMemberHearsWhatALocalMemberHears()
{
    Participant teacher(kRoom, 10, ROLE_TEACHER, "老师");
    QCOMPARE(teacher.kvSet(1, "one"), 0);
    QCOMPARE(teacher.sendGraph(true, "stroke"), 0);
    Participant local(kRoom, 20, ROLE_STUDENT, "local");
    auto remote = served(30, ROLE_STUDENT, "远方");
    QVERIFY(remote->joined());
    QVERIFY(waitFor([&] { return remote->eventsOf("graph_sync_data").size() == 2; }));
    QCOMPARE(described(remote->events()),
             (std::vector<std::string>{"connect_notify 0 40 0 1:0", "add_user 10 4 9 6:老师",
                                       "add_user 20 4 6 5:local", "kv_sync_notify 1 1 0 3:one",
                                       "kv_sync_notify 2 0 0 0:", "graph_sync_data 1 10 0 6:stroke",
                                       "graph_sync_data 2 0 0 0:"}));
    QVERIFY(waitFor([&] { return !local.eventsOf("add_user").empty(); }));
    local.clearEvents();
    remote->clearEvents();

    // What everybody hears.
    teacher.sendCtrl(0, std::string("c\0trl", 5), 3);
    teacher.sendChat(0, "聊天");
    teacher.kvSet(0x06000001, std::string("\0\1\xff", 3));
    teacher.kvSet(0x06000002, "");
    teacher.kvDelete(0x06000001);
    teacher.sendGraph(true, std::string(1000, '\x7f'));
    teacher.sendGraph(false, "pointer");
    teacher.stateOp(STATE_OP_SET_ROOM_BITS, 0, ROOM_MIC_OPEN);
    teacher.stateOp(STATE_OP_ROOM_MODE, 0, 3);
    teacher.stateOp(STATE_OP_ROOM_STATE, 0, 7);
    teacher.stateOp(STATE_OP_SET_USER_BITS, 10, USER_MIC | USER_PEN);
    teacher.publish(1, true, 640, 360);
    teacher.publish(1, false);
    {
        Participant guest(kRoom, 50, ROLE_ASSISTANT, "guest");
    }
    const size_t expected = local.eventCount();
    QVERIFY(expected >= 18);
    QVERIFY(waitFor([&] { return remote->eventCount() >= expected; }));
    QCOMPARE(described(remote->events()), described(local.events()));

    // What the served member does.
    local.clearEvents();
    teacher.clearEvents();
    QCOMPARE(remote->sendChat(0, "from afar"), 0);
    QCOMPARE(remote->kvSet(7, "x"), 0);
    QCOMPARE(remote->sendGraph(true, "remote stroke"), 0);
    QCOMPARE(remote->requestAtomicId(0, 100), 0);
    QVERIFY(waitFor([&] { return !local.eventsOf("graph_data").empty(); }));
    QCOMPARE(teacher.eventsOf("chat_message").size(), size_t(1));
    QCOMPARE(teacher.eventsOf("chat_message")[0].a, 30u);
    QCOMPARE(Test::roomStore(kRoom).at(7), std::string("x"));
    QCOMPARE(Test::roomGraphLog(kRoom).back(), std::make_pair(30u, std::string("remote stroke")));
    QVERIFY(waitFor([&] { return !remote->eventsOf("atomic_id_notify").empty(); }));
    QCOMPARE(remote->eventsOf("atomic_id_notify")[0].c, 100u);
    // The room's rules answer at once, as in the process, with the error told as well.
    QCOMPARE(remote->stateOp(STATE_OP_SET_USER_BITS, 20, USER_STAGE), int(ERR_FORBIDDEN_REQUEST));
    QVERIFY(waitFor([&] { return !remote->eventsOf("error").empty(); }));
    QCOMPARE(remote->eventsOf("error")[0].a, uint32_t(ERR_FORBIDDEN_REQUEST));
    teacher.stateOp(STATE_OP_SET_ROOM_BITS, 0, ROOM_CHAT_FORBIDDEN);
    QVERIFY(waitFor([&] { return remote->eventsOf("room_state_notify").size() == 4; }));
    QCOMPARE(remote->sendChat(0, "closed"), int(ERR_TEXT_CHAT_LOCKED));

    // Addressed to it alone, and its removal.
    remote->clearEvents();
    teacher.sendCtrl(30, "to you");
    teacher.stateOp(STATE_OP_SET_USER_BITS, 30, USER_MIC);
    teacher.stateOp(STATE_OP_SET_USER_BITS, 30, USER_KICKED);
    QVERIFY(waitFor([&] { return !remote->eventsOf("kickout_notify").empty(); }));
    QCOMPARE(remote->eventsOf("ctrl_message").at(0).data, std::string("to you"));
    QVERIFY(!remote->eventsOf("open_local_mic_notify").empty());
    QVERIFY(!local.eventsOf("open_remote_mic_notify").empty());
    QCOMPARE(local.eventsOf("del_user").back().a, 30u);
    QCOMPARE(remote->sendCtrl(0, "still here"), int(ERR_CONNECT_INVALID));
}

void tst_ZontraServed::refusedWithoutHarm_data()
{
    QTest::addColumn<WireBytes>("bytes");
    QTest::addColumn<bool>("answered"); // a join refused with on_connect_notify(101)

    using Bytes = WireBytes;
    QTest::newRow("no ticket") << Bytes([] { return hello() + join(kRoom, 30, ""); }) << true;
    QTest::newRow("a stranger's ticket") << Bytes([] {
        return hello() + join(kRoom, 30, Host::issueTicket(kRoom, 31, ROLE_TEACHER));
    }) << true;
    QTest::newRow("another room's ticket") << Bytes([] {
        return hello() + join(kRoom, 30, Host::issueTicket(kRoom + 1, 30, ROLE_TEACHER));
    }) << true;
    QTest::newRow("a made-up ticket")
        << Bytes([] { return hello() + join(kRoom, 30, std::string(32, 'a')); }) << true;
    QTest::newRow("not the room's wire")
        << Bytes([] { return std::string("GET / HTTP/1.1\r\nHost: x\r\n\r\n"); }) << false;
    QTest::newRow("a frame longer than any bound")
        << Bytes([] { return hello() + u32((1u << 20) + 1) + std::string(4096, 'k'); }) << false;
    QTest::newRow("an empty frame") << Bytes([] { return hello() + u32(0); }) << false;
    QTest::newRow("another version") << Bytes([] { return hello(2); }) << false;
    QTest::newRow("a join before the hello")
        << Bytes([] { return join(kRoom, 30, Host::issueTicket(kRoom, 30, 6)); }) << false;
    QTest::newRow("a key written before joining")
        << Bytes([] { return hello() + frame(13, u32(1) + field("stolen")); }) << false;
    QTest::newRow("a field that runs past its frame")
        << Bytes([] { return hello() + frame(10, u32(kRoom) + u32(30) + u32(1000) + "short"); })
        << false;
    QTest::newRow("bytes left over in a frame") << Bytes([] {
        return hello() + frame(10, u32(kRoom) + u32(30) + field("t") + field("n") + "extra");
    }) << false;
    QTest::newRow("an unknown frame") << Bytes([] { return hello() + frame(99, ""); }) << false;
}

void tst_ZontraServed::refusedWithoutHarm()
{
    QFETCH(WireBytes, bytes);
    QFETCH(bool, answered);

    Participant teacher(kRoom, 10, ROLE_TEACHER, "t");
    QCOMPARE(teacher.kvSet(1, "kept"), 0);
    auto pupil = served(20, ROLE_STUDENT, "p");
    QVERIFY(pupil->joined());
    teacher.clearEvents();

    RawPeer peer(m_port);
    QVERIFY(peer.connected());
    peer.send(bytes());
    QVERIFY2(peer.endedWithin(5000), "the host kept the connection");
    // A refused join is told so; nobody else hears of the attempt.
    const std::string refusal =
        frame(64, std::string(1, '\1') + u32(ERR_CONNECT_INVALID) + u32(0) + u32(0) + u32(0));
    QCOMPARE(peer.received.find(refusal) != std::string::npos, answered);
    QVERIFY(teacher.eventsOf("add_user").empty());
    QCOMPARE(Test::roomUsers(kRoom).size(), size_t(2));
    QCOMPARE(Test::roomStore(kRoom), (std::map<uint32_t, std::string>{{1, "kept"}}));

    // The room goes on for its members, both ways.
    QCOMPARE(teacher.sendCtrl(0, "still here"), 0);
    QCOMPARE(pupil->sendCtrl(0, "me too"), 0);
    QVERIFY(waitFor([&] { return !pupil->eventsOf("ctrl_message").empty(); }));
    QVERIFY(waitFor([&] { return !teacher.eventsOf("ctrl_message").empty(); }));
}

// A joiner whose hello comes late (a loaded machine, a slow link) hears nothing before the
// host's hello, whatever the host's pings meanwhile: a peer takes anything else first for a host
// that does not speak the room's wire, and gives up the join.
void tst_ZontraServed::lateHelloIsAnsweredFirst()
{
    RawPeer late(m_port);
    QVERIFY(late.connected());
    // Two of the host's ping periods go by.
    QVERIFY(!late.endedWithin(2000));
    QCOMPARE(QByteArray::fromStdString(late.received).toHex(), QByteArray());

    late.send(hello() + join(kRoom, 30, Host::issueTicket(kRoom, 30, ROLE_STUDENT)));
    const size_t helloSize = hello().size();
    QVERIFY(waitFor([&] { return late.endedWithin(20) || late.received.size() >= helloSize; }));
    QCOMPARE(QByteArray::fromStdString(late.received.substr(0, helloSize)).toHex(),
             QByteArray::fromStdString(hello()).toHex());
    QVERIFY(waitFor([] { return Test::roomUsers(kRoom).size() == 1; }));
}

// A member whose process ends is seen to leave at once; one that falls silent (a machine that
// went away) once its silence passes the bound.
void tst_ZontraServed::membersThatAreGoneAreSeenToLeave()
{
    Participant teacher(kRoom, 10, ROLE_TEACHER, "t");
    RawPeer killed(m_port);
    RawPeer silent(m_port);
    killed.send(hello() + join(kRoom, 30, Host::issueTicket(kRoom, 30, ROLE_STUDENT)));
    silent.send(hello() + join(kRoom, 31, Host::issueTicket(kRoom, 31, ROLE_STUDENT)));
    QVERIFY(waitFor([&] { return teacher.eventsOf("add_user").size() == 2; }));

    QElapsedTimer timer;
    timer.start();
    killed.close();
    QVERIFY(waitFor([&] { return teacher.eventsOf("del_user").size() == 1; }, 5000));
    QCOMPARE(teacher.eventsOf("del_user")[0].a, 30u);
    QVERIFY2(timer.elapsed() < 5000, QByteArray::number(timer.elapsed()));

    QVERIFY(waitFor([&] { return teacher.eventsOf("del_user").size() == 2; }, 10000));
    QCOMPARE(teacher.eventsOf("del_user")[1].a, 31u);
    QVERIFY(silent.endedWithin(1000));
}

// A member that stops reading while the class writes on is disconnected once what waits for it
// passes its share; members that read get everything.
void tst_ZontraServed::memberThatDoesNotReadIsDroppedAtItsShare()
{
    Test::setRecording(kRoom, false);
    Participant teacher(kRoom, 10, ROLE_TEACHER, "t");
    auto reader = served(20, ROLE_STUDENT, "reads");
    QVERIFY(reader->joined());
    RawPeer stalled(m_port);
    stalled.send(hello() + join(kRoom, 30, Host::issueTicket(kRoom, 30, ROLE_STUDENT)));
    QVERIFY(waitFor([&] { return teacher.eventsOf("add_user").size() == 2; }));

    // 40 MB, far more than a member's share and the sockets' buffers hold, a megabyte at a time
    // as the reading member takes it; the stalled member keeps saying it is there.
    const std::string segment(2000, 's');
    constexpr int kSegments = 20000;
    const size_t before = reader->eventCount();
    for (int sent = 0; sent < kSegments;) {
        for (int i = 0; i < 500; ++i, ++sent)
            teacher.sendGraph(false, segment);
        stalled.send(frame(2, ""));
        QVERIFY(reader->waitForEventCount(before + size_t(sent), 10000));
    }
    QVERIFY(waitFor([&] { return !teacher.eventsOf("del_user").empty(); }));
    QCOMPARE(teacher.eventsOf("del_user")[0].a, 30u);
    QVERIFY(reader->joined());
    QVERIFY(waitFor([&] { return reader->eventsOf("graph_data").size() == size_t(kSegments); }));
    QCOMPARE(Test::roomUsers(kRoom).size(), size_t(2));
}

// A member joins over a socket while the room's record holds 200,000 events: the host writes
// it the record a part at a time as its socket takes it, so the others' strokes keep crossing
// meanwhile, and the joiner gets the whole record, then what the room did meanwhile.
void tst_ZontraServed::joinOfALongRecordKeepsTheClassGoing()
{
    constexpr uint64_t kRecord = 200000;
    Test::setRecording(kRoom, false);
    Test::presetGraphRun(kRoom, 10, std::string(30, 'r'), kRecord);
    auto writer = served(10, ROLE_TEACHER, "writes");
    auto watcher = served(20, ROLE_STUDENT, "watches");
    QVERIFY(writer->joined() && watcher->joined());

    // A stroke's time is what the threads that carry it (this one, the host's, the writer's and
    // the watcher's) did and slept, not what they waited for a processor; the joiner's threads
    // start after the timer and are not among them.
    LS::Test::WorkTimer strokeTime;
    std::atomic<bool> joined{false};
    std::unique_ptr<Participant> late;
    std::thread joining([&] {
        late = served(30, ROLE_STUDENT, "late");
        late->waitForEventCount(kRecord, 60000);
        joined = true;
    });
    // A stroke every 5 ms, each timed from its sending until the watcher has it.
    QElapsedTimer clock;
    clock.start();
    qint64 longest = 0;
    int strokes = 0;
    while (!joined && clock.elapsed() < 60000) {
        const size_t before = watcher->eventCount();
        strokeTime.restart();
        writer->sendGraph(true, "stroke " + std::to_string(strokes++));
        QVERIFY(watcher->waitForEventCount(before + 1, 10000));
        longest = std::max(longest, strokeTime.elapsedMs());
        QTest::qWait(5);
    }
    joining.join();
    qInfo("%d strokes crossed during the join (%lld ms), the slowest in %lld ms; the joiner has "
          "%zu events and is %s",
          strokes, clock.elapsed(), longest, late->eventCount(),
          late->joined() ? "in the room" : "out");
    QVERIFY2(longest < 250 * kInstrumentedSlowdown, qPrintable(QString::number(longest)));

    // Every stroke once: in the record it joined with, or after it (beside the connect notice,
    // the two members already there and the ends of the two snapshots).
    QVERIFY(waitFor([&] { return late->eventCount() >= kRecord + 5 + size_t(strokes); }, 30000));
    size_t recorded = 0;
    size_t live = 0;
    bool ended = false;
    for (const Participant::Event &event : late->events()) {
        if (event.kind == "graph_sync_data" && event.a == SYNC_ITEM) {
            QVERIFY(!ended);
            ++recorded;
        }
        ended = ended || (event.kind == "graph_sync_data" && event.a == SYNC_END);
        if (event.kind == "graph_data") {
            QVERIFY(ended);
            ++live;
        }
    }
    QVERIFY(recorded >= kRecord);
    QCOMPARE(recorded + live, size_t(kRecord) + size_t(strokes));
}

// Members over sockets that send far more than anyone writes in a class, as board events and
// keys: the room keeps each one's share and refuses the rest, and once it keeps its bound in
// all a newcomer gets no more than its even share; the others' strokes go on being kept and
// reaching everyone all the while.
void tst_ZontraServed::whatTheRoomKeepsIsBoundedPerMember()
{
    constexpr uint64_t kMember = 1 << 20;
    constexpr uint64_t kRoomBound = 2 << 20;
    Test::setRecording(kRoom, false);
    Test::setKeepBounds(kRoom, kMember, kRoomBound);
    Participant teacher(kRoom, 10, ROLE_TEACHER, "t");
    auto pupil = served(20, ROLE_STUDENT, "p");
    QVERIFY(pupil->joined());

    const std::string chunk(64 * 1024, 'x');
    const uint64_t cost = chunk.size() + 32; // what one of them counts
    // Sends `count` chunks as reliable board events (or as keys), then an unreliable event that
    // the room does not keep: once the others hear it, the host has taken everything before it.
    const auto flood = [&](RawPeer &peer, uint32_t uid, bool keys, int count) {
        std::string bytes;
        for (int i = 0; i < count; ++i)
            bytes += keys ? frame(13, u32(uint32_t(i)) + field(chunk))
                          : frame(15, std::string(1, '\1') + field(chunk));
        const std::string end = "end" + std::to_string(uid);
        peer.send(bytes + frame(15, std::string(1, '\0') + field(end)));
        return waitFor([&] {
            for (const Participant::Event &e : teacher.eventsOf("graph_data"))
                if (e.a == uid && e.data == end)
                    return true;
            return false;
        });
    };
    const auto keptOf = [](uint32_t uid) {
        int count = 0;
        for (const auto &event : Test::roomGraphLog(kRoom))
            count += event.first == uid ? 1 : 0;
        return count;
    };

    RawPeer strokes(m_port);
    RawPeer keys(m_port);
    strokes.send(hello() + join(kRoom, 30, Host::issueTicket(kRoom, 30, ROLE_STUDENT)));
    keys.send(hello() + join(kRoom, 31, Host::issueTicket(kRoom, 31, ROLE_STUDENT)));
    QVERIFY(waitFor([&] { return teacher.eventsOf("add_user").size() == 3; }));
    QVERIFY(flood(strokes, 30, false, 48));
    QVERIFY(flood(keys, 31, true, 48));
    const int share = int(kMember / cost);
    QCOMPARE(keptOf(30), share);
    QCOMPARE(Test::roomStore(kRoom).size(), size_t(share));

    // Teacher and pupil write on, past the room's bound in all, each within its even share.
    const std::string stroke(10 * 1024, 's');
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(teacher.sendGraph(true, stroke), 0);
        QCOMPARE(pupil->sendGraph(true, stroke), 0);
    }
    QVERIFY(waitFor([&] { return keptOf(20) == 20; }));
    QCOMPARE(keptOf(10), 20);
    const auto hears = [](const Participant &member, uint32_t from, int count) {
        return waitFor([&] {
            int heard = 0;
            for (const Participant::Event &e : member.eventsOf("graph_data"))
                heard += e.a == from ? 1 : 0;
            return heard == count;
        });
    };
    QVERIFY(hears(teacher, 20, 20));
    QVERIFY(hears(*pupil, 10, 20));

    // A newcomer now gets its even share of the room's bound among the five present, no more.
    RawPeer late(m_port);
    late.send(hello() + join(kRoom, 32, Host::issueTicket(kRoom, 32, ROLE_STUDENT)));
    QVERIFY(waitFor([&] { return teacher.eventsOf("add_user").size() == 4; }));
    QVERIFY(flood(late, 32, false, 16));
    QCOMPARE(keptOf(32), int(kRoomBound / 5 / cost));
    QCOMPARE(keptOf(30), share);
    // The teacher's own share is untouched.
    QCOMPARE(teacher.sendGraph(true, "after"), 0);
    QCOMPARE(keptOf(10), 21);
}

int runZontraServedTests(int argc, char **argv)
{
    tst_ZontraServed test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zontraserved.moc"
