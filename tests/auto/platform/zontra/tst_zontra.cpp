/*
 * Runs the zone frame library in rooms where scripted Participants play the other members, and
 * compares what a recording sink heard with what the room holds. main() runs the same tests twice:
 * with rooms of the process, then through a room host, whose port in g_hostPort makes roomInfo()
 * add an address and a ticket. init() gives each test a new sink and frame, and cleanup() takes
 * the frame down before the sink and then resets the rooms. Callbacks come on library threads, so
 * the recorders lock or use atomics, and tests wait with waitFor() or heard() where an answer may
 * still be on its way.
 */
#include "../../../../LogUploader/upload/Base64.h"
#include "../../support/MemoryInUse.h"
#include "../../support/WorkTimer.h"
#include "IEndpointDevEventCB.h"
#include "IPeeker.h"
#include "IVideoFilter.h"
#include "IWBZoneEvent.h"
#include "IZoneFrame.h"
#include "SystemInfo.h"
#include "ZontraRoomHost.h"
#include "ZontraTestControl.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

using namespace Zontra;
using Zontra::Test::Participant;

namespace {

// Records room callbacks by name with the thread they came on.
class SinkRecorder : public IWBZoneEvent, public IEndpointDevEventCB
{
public:
    // What a and b hold depends on the kind. For "ctrl" they are sender and receiver. For
    // "start_play" a is the uid and b the stream, although the callback passes the stream first,
    // so has("start_play", 30) asks about user 30.
    struct Item
    {
        std::string kind;
        uint32_t a = 0;
        uint32_t b = 0;
        std::string data;
    };

    // Returns a copy made under the lock, so callers can walk it while library threads go on
    // recording. The other readers go through it and must not lock m_mutex themselves.
    std::vector<Item> items() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_items;
    }
    std::vector<std::string> kinds() const
    {
        std::vector<std::string> list;
        for (const Item &item : items())
            list.push_back(item.kind);
        return list;
    }
    bool has(const std::string &kind) const
    {
        for (const Item &item : items()) {
            if (item.kind == kind)
                return true;
        }
        return false;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.clear();
    }
    // Stays true once set: clear() empties the items but not this flag.
    bool sawCallerThread() const { return m_onCaller; }
    // The thread that builds the recorder, which is the test's thread, as init() creates it there.
    std::thread::id caller = std::this_thread::get_id();
    // Set before connecting: graph snapshot items are counted, not kept.
    bool countGraphItems = false;
    // Counted on a library thread and read or set back to zero by the test's thread, hence atomic.
    std::atomic<uint64_t> graphItems{0};
    // Runs on the frame's thread when another member joins.
    std::function<void(uint32_t)> onAddUser;

    // a is the result of the join, 0 for success, b the room's mode word, and the room number goes
    // into data as text.
    void on_connect_notify(uint32_t r, uint8_t, uint32_t room, uint32_t mode, uint8_t) override
    {
        add("connect", r, mode, std::to_string(room));
    }
    void on_disconnect_notify() override { add("disconnect"); }
    void on_reconnect_notify(uint64_t) override {}
    void on_add_user(const UserInfo &u) override
    {
        // The hook runs before the item is recorded and with no lock held, so it may call the
        // frame or this sink.
        if (onAddUser)
            onAddUser(u.uid);
        add("add_user", u.uid, u.role);
    }
    void on_del_user(const UserInfo &u) override { add("del_user", u.uid); }
    void on_open_local_mic_notify() override { add("open_local_mic"); }
    void on_close_local_mic_notify() override {}
    void on_open_remote_mic_notify(uint32_t) override {}
    void on_close_remote_mic_notify(uint32_t) override {}
    void on_mic_queue_notify(const uint32_t *, int) override {}
    void on_ctrl_message(uint32_t s, uint32_t r, uint8_t, const char *d, uint16_t l) override
    {
        // Built from pointer and length: the text need not end in a NUL and may contain one.
        add("ctrl", s, r, std::string(d, l));
    }
    void on_chat_message(uint32_t s, uint32_t r, uint8_t, const char *d, uint16_t l) override
    {
        add("chat", s, r, std::string(d, l));
    }
    void on_blob_data(uint32_t, uint32_t, uint16_t, const char *, int) override {}
    void on_blob_data_progress(int, uint32_t, uint16_t, int, int) override {}
    void on_room_state_notify(uint32_t, uint16_t mode, uint16_t) override
    {
        add("room_state", mode);
    }
    void on_user_state_notify(uint32_t, uint32_t) override {}
    void on_user_mic_state_change(uint32_t uid, bool s) override { add("mic", uid, s); }
    void on_user_stage_state_change(uint32_t uid, bool s) override { add("stage", uid, s); }
    void on_user_chat_state_change(uint32_t, bool) override {}
    void on_user_kick_state_change(uint32_t, bool) override {}
    void on_user_auth_state_change(uint32_t, bool) override {}
    void on_user_head_state_change(uint32_t, bool) override {}
    void on_user_pen_state_change(uint32_t, bool) override {}
    void on_kickout_notify(uint32_t uid) override { add("kickout", uid); }
    void on_error(uint32_t code) override { add("error", code); }
    void on_lock_notify() override { add("lock"); }
    void on_graph_data(uint32_t uid, const char *d, int l) override
    {
        add("graph", uid, 0, std::string(d, size_t(l)));
    }
    void on_graph_sync_data(SyncStatus s, uint32_t uid, const char *d, int l) override
    {
        // Returns before add(), so counted items take no lock and no memory. With hundreds of
        // thousands of them, copying the list in each has() would also become slow.
        if (s == SYNC_ITEM && countGraphItems) {
            ++graphItems;
            return;
        }
        // Every status but SYNC_END counts as an item. A null pointer is stored as empty text.
        add(s == SYNC_END ? "graph_end" : "graph_item", uid, 0, d ? std::string(d, size_t(l)) : "");
    }
    void on_publish_notify(uint8_t, const char *, int) override {}
    void on_state_info(const char *) override {}
    void on_vch_connect_notify(int) override {}
    void on_vch_error_notify(int) override {}
    void on_vch_disconnect_notify() override {}
    // The signed result is stored as unsigned, so a test has to cast its own result the same way
    // before comparing.
    void on_vch_start_record(uint8_t pic, int r) override { add("start_record", pic, uint32_t(r)); }
    void on_vch_stop_record(uint8_t) override {}
    void on_vch_start_play(uint8_t pic, uint32_t uid) override { add("start_play", uid, pic); }
    void on_vch_stop_play(uint8_t pic, uint32_t uid) override { add("stop_play", uid, pic); }
    void on_vch_state(uint32_t, uint32_t) override {}
    void on_vch_adjust(uint8_t, uint32_t, int) override {}
    void on_kv_op_notify(KVOperation op, uint32_t key, const char *d, int l) override
    {
        // Here the operation is in a and the key in b, while the snapshot's "kv_item" below has
        // the key in a.
        add("kv_op", op, key, d ? std::string(d, size_t(l)) : "");
    }
    void on_kv_sync_notify(SyncStatus s, uint32_t key, const char *d, int l) override
    {
        add(s == SYNC_END ? "kv_end" : "kv_item", key, 0, d ? std::string(d, size_t(l)) : "");
    }
    void on_class_over_notify() override {}
    void on_rep_read_notify(int total, int64_t) override { add("rep_read", uint32_t(total)); }
    void on_rep_reading(int p) override { add("rep_reading", uint32_t(p)); }
    void on_rep_playing(int ms) override { add("rep_playing", uint32_t(ms)); }
    void on_rep_seeking(int) override {}
    void on_rep_seek_notify(int r) override { add("rep_seek", uint32_t(r)); }
    // Gives an empty Item when the kind was never heard, and its a of 0 looks like success. Check
    // has() or wait for the kind before trusting the value.
    Item first(const std::string &kind) const
    {
        for (const Item &item : items()) {
            if (item.kind == kind)
                return item;
        }
        return Item();
    }
    bool has(const std::string &kind, uint32_t a) const
    {
        for (const Item &item : items()) {
            if (item.kind == kind && item.a == a)
                return true;
        }
        return false;
    }
    void on_rep_finished_notify() override { add("rep_finished"); }
    void on_atomic_id_notify(uint8_t type, uint32_t first, uint32_t count) override
    {
        add("atomic", first, count, std::to_string(type));
    }

    void on_dev_state_changed(const char *, EndpointDevState) override {}
    void on_dev_added(const char *name) override { add("dev_added", 0, 0, name); }
    void on_dev_removed(const char *name) override { add("dev_removed", 0, 0, name); }
    void on_default_device_changed(const char *name, EndpointDevFlow, EndpointDevRole) override
    {
        add("dev_default", 0, 0, name);
    }
    void on_open_mic_failed() override {}
    void on_open_speaker_failed() override {}
    void on_recording_error() override {}
    void on_playing_error() override {}

private:
    // Each recorded callback passes through here, which is what makes the thread check cover them
    // all. Callbacks with an empty body are neither recorded nor checked.
    void add(const char *kind, uint32_t a = 0, uint32_t b = 0, std::string data = {})
    {
        if (std::this_thread::get_id() == caller)
            m_onCaller = true;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.push_back(Item{kind, a, b, std::move(data)});
    }

    mutable std::mutex m_mutex;
    std::vector<Item> m_items;
    std::atomic<bool> m_onCaller{false};
};

// One filter for local, remote and peeked pictures. frames counts well-formed frames from all
// three, while the per-source record is kept for local and remote video only: write() does not
// touch it.
class FrameCounter : public ILocalVideoFilter, public IRemoteVideoFilter, public IPeekerFilter
{
public:
    // width and height are those of the latest frame, so a test can watch a change of size take
    // effect.
    struct Source
    {
        int frames = 0;
        uint32_t width = 0;
        uint32_t height = 0;
    };

    void on_local_video(uint8_t stream, const VideoFrame &frame) override
    {
        note(0, stream, frame);
        check(frame);
    }
    void on_remote_video(uint32_t uid, uint8_t stream, const VideoFrame &frame) override
    {
        lastUid = uid;
        note(uid, stream, frame);
        check(frame);
    }
    // Frames of (uid, stream) so far; uid 0 is the local side.
    Source source(uint32_t uid, uint8_t stream) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_sources.find({uid, stream});
        return it == m_sources.end() ? Source() : it->second;
    }
    int write(uint32_t uid, uint32_t room, const VideoFrame &frame) override
    {
        lastUid = uid;
        // Only user 500's room is remembered, the one user the peeker test puts into a room.
        if (uid == 500)
            roomOf500 = room;
        check(frame);
        return 0;
    }
    void check(const VideoFrame &frame)
    {
        // Touch the last byte of each plane: a short plane shows up under the sanitizers.
        const size_t chroma = size_t(frame.u_stride) * (frame.height / 2);
        // Reads the last byte of each plane; volatile keeps the compiler from dropping the reads.
        // With a y stride of 320, a u stride of 160 and a height of 240 these are y[76799] and
        // byte 19199 of both u and v.
        volatile uint8_t sink = frame.y[size_t(frame.y_stride) * frame.height - 1] +
                                frame.u[chroma - 1] + frame.v[chroma - 1];
        (void)sink;
        // A frame counts only if it has a size and its luma rows are at least as long as it is
        // wide.
        if (frame.width && frame.height && frame.y_stride >= int(frame.width))
            ++frames;
    }
    std::atomic<int> frames{0};
    std::atomic<uint32_t> lastUid{0};
    std::atomic<uint32_t> roomOf500{0};

private:
    void note(uint32_t uid, uint8_t stream, const VideoFrame &frame)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The first frame of a source creates its entry with zero counts.
        Source &source = m_sources[{uid, stream}];
        ++source.frames;
        source.width = frame.width;
        source.height = frame.height;
    }

    mutable std::mutex m_mutex;
    std::map<std::pair<uint32_t, uint8_t>, Source> m_sources;
};

// Keeps the event loop of the test's thread turning while it waits and returns as soon as the
// condition holds. After ms milliseconds it gives false, so the result tells success from a
// timeout.
bool waitFor(const std::function<bool()> &condition, int ms = 5000)
{
    return QTest::qWaitFor(condition, ms);
}

// How long a call on this thread slept, in milliseconds: the time it took less the time it ran
// and the time it waited for a processor (a loaded machine's wait, not the call's).
class SleepMeter
{
public:
    // The clock starts before the first schedule reading, and sleptMs() reads the schedule before
    // the clock. The wall time thus encloses the busy time, and no work from outside the interval
    // is subtracted from it.
    SleepMeter()
    {
        m_clock.start();
        m_start = schedule();
    }
    // Call it on the thread that built the meter, as the figures are those of the calling thread.
    // With 12 ms passed, 3 ms run and 4 ms waited for a processor, it gives 5.
    double sleptMs() const
    {
        const Schedule now = schedule();
        const long long busy = (now.ran - m_start.ran) + (now.waited - m_start.waited);
        return double(m_clock.nsecsElapsed() - busy) / 1e6;
    }

private:
    struct Schedule
    {
        long long ran = 0;
        long long waited = 0;
    };
    // Linux gives a thread's time on a processor and its time waiting for one, both in
    // nanoseconds, as the first two numbers of this file. Where it cannot be opened both stay 0,
    // and the whole elapsed time counts as slept.
    static Schedule schedule()
    {
        Schedule times;
        if (FILE *file = std::fopen("/proc/thread-self/schedstat", "r")) {
            // A half-read line is thrown away as a whole, so both figures always come from the
            // same reading.
            if (std::fscanf(file, "%lld %lld", &times.ran, &times.waited) != 2)
                times = Schedule();
            std::fclose(file);
        }
        return times;
    }

    QElapsedTimer m_clock;
    Schedule m_start;
};

// A record of `events` distinct graph events of 30 bytes, as members' strokes leave it.
std::vector<std::pair<uint32_t, std::string>> strokeRecord(int events)
{
    std::vector<std::pair<uint32_t, std::string>> log;
    log.reserve(size_t(events));
    for (int i = 0; i < events; ++i) {
        std::string event(30, '\x0b');
        // Writes the index into bytes 8 to 11, which makes each event different while its length
        // stays 30.
        std::memcpy(&event[8], &i, sizeof i);
        // Seven authors take turns, uids 10 to 16: event 0 is from 10, event 6 from 16 and event 7
        // from 10 again.
        log.emplace_back(10 + uint32_t(i % 7), std::move(event));
    }
    return log;
}

// Whether a participant heard of `kind`: waited for when it should have (a zone frame's operation
// may cross a socket first), looked at once when not.
bool heard(const Participant &participant, const std::string &kind, bool expected)
{
    const auto has = [&] { return !participant.eventsOf(kind).empty(); };
    return expected ? waitFor(has) : has();
}

// The port of the room host the zone frame joins its rooms through; 0: rooms of the process.
uint16_t g_hostPort = 0;

// What a client hands over to join a room: with a room host, the room data the service gives
// (the host's address and a ticket for the user, which also gives the role).
ConnectRoomInfo roomInfo(uint32_t room, uint32_t uid, int32_t role = ROLE_STUDENT)
{
    // Without a host, room_data stays empty and the role argument has no effect: the role then
    // comes from what was preset for the user, or from the default.
    ConnectRoomInfo info;
    info.uid = uid;
    info.room_id = room;
    if (g_hostPort) {
        info.room_data = "{\"role\":" + std::to_string(role) +
                         ",\"room_addr\":\"127.0.0.1:" + std::to_string(g_hostPort) +
                         "\",\"room_token\":\"" + Host::issueTicket(room, uid, role) + "\"}";
    }
    return info;
}

} // namespace

using Check = std::function<void(IZoneFrame *, SinkRecorder *)>;
using Attempt = std::function<int(IZoneFrame *, SinkRecorder *)>;
// Needed so that these function types can be columns of a data table and be fetched with QFETCH.
Q_DECLARE_METATYPE(Check)
Q_DECLARE_METATYPE(Attempt)

// The zone frame joins its rooms in the process, or (the same tests, in tst_ZontraServedFrame)
// through a room host over a socket; the scripted participants join in the process either way.
class tst_Zontra : public QObject
{
    Q_OBJECT

public:
    // The flag is fixed for the object's life: it decides whether a host is started and which
    // tests are skipped.
    explicit tst_Zontra(bool served = false) : m_served(served) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void participantsSeeJoinsAndLeaves();
    void messagesReachReceiversWithoutEcho();
    void keyValuesReachEveryoneAndStay();
    void graphEventsLoggedOnlyWhenReliable();
    void recordingKeepsItsTextAndNoMore();
    void idBlocksNeverOverlap();
    void stateOperations_data();
    void stateOperations();
    void roomBitsShiftIntoModeWord();
    void connectDeliversSnapshotsInOrder();
    void connectAnswersOnLibraryThread();
    void repeatedConnectIsRefused();
    void publishedStreamsReachZoneFrame();
    void libraryOperations_data();
    void libraryOperations();
    void kickedMemberIsGoneAndSilent();
    void chatRules_data();
    void chatRules();
    void stageLimit();
    void failNext_data();
    void failNext();
    void idBlocksStayBelowLimit();
    void replayPlaysSeeksAndFinishes();
    void replaySpeedAndFailedSeek();
    void leaveWhileJoiningLeavesNoGhost();
    void peekerStreamsAndStopsBeforeDestroy();
    void peekerUnregisterWaitsForCallbacks();
    void ownRecordReadWhileTheRoomIsBusy();
    void lateJoinHoldsNoCallOfOthers();
    void othersHearOfANewcomerTheyCanLookUp();
    void lateJoinsLeaveNoMemoryBehind();
    void hostRestartKeepsTheRoom();
    void refusedJoinsEndOneAfterAnother();
    void systemInfoAndBase64_data();
    void systemInfoAndBase64();

protected:
    // Tests of the room alone, without the zone frame, are not run again through a host.
    bool roomAlone() const { return m_served; }

private:
    IZoneFrame *connectFrame(uint32_t room, uint32_t uid, int32_t role, uint32_t state = 0);

    const bool m_served;
    SinkRecorder *m_sink = nullptr;
    IZoneFrame *m_frame = nullptr;
};

// Adds no tests of its own. QTest also runs inherited private slots, so the whole set runs again
// with m_served true.
class tst_ZontraServedFrame : public tst_Zontra
{
    Q_OBJECT

public:
    tst_ZontraServedFrame() : tst_Zontra(true) {}
};

// QSKIP returns from the test function, so this stands before anything joins a room. It ends its
// own statement, hence no semicolon where it is used.
#define SKIP_ROOM_ALONE                                                                            \
    if (roomAlone())                                                                               \
        QSKIP("the room alone, as in the process");

void tst_Zontra::initTestCase()
{
    if (!m_served)
        return;
    std::string error;
    // Port 0 lets the system choose a free port. The chosen one is read back and used by every
    // later roomInfo().
    QVERIFY2(Host::start("127.0.0.1", 0, &error), error.c_str());
    g_hostPort = Host::port();
}

void tst_Zontra::cleanupTestCase()
{
    if (!m_served)
        return;
    Host::stop();
    // Sends roomInfo() back to rooms of the process, so nothing that runs afterwards looks for the
    // stopped host.
    g_hostPort = 0;
}

void tst_Zontra::init()
{
    m_sink = new SinkRecorder;
    m_frame = create_zone_frame();
    QVERIFY(m_frame);
    // The same recorder is handed over for the room's callbacks and for the device callbacks, so
    // their order relative to each other can be checked.
    QCOMPARE(m_frame->register_event(m_sink, nullptr, m_sink, 1), 0);
}

// The frame goes first: its threads call the sink, which may be deleted only once they are done.
// The rooms are reset last, so the next test starts without members, keys or scripted failures.
void tst_Zontra::cleanup()
{
    m_frame->shutdown();
    destroy_zone_frame();
    delete m_sink;
    Test::resetRooms();
}

IZoneFrame *tst_Zontra::connectFrame(uint32_t room, uint32_t uid, int32_t role, uint32_t state)
{
    // The preset must stand before the join, as it gives the user its role and state bits. The
    // sink is cleared so that the wait below sees only this connection's snapshot.
    Test::presetUser(room, uid, role, state);
    m_sink->clear();
    ConnectRoomInfo info = roomInfo(room, uid, role);
    info.course_id = "course-1";
    info.nick_name = "me";
    if (m_frame->connect_room(info) != 0)
        return nullptr;
    // A long record takes a while through a host in an instrumented build.
    if (!waitFor([this] { return m_sink->has("kv_end") && m_sink->has("graph_end"); }, 60000)) {
        // Lists what was heard instead, with the join's result in brackets: a refused join shows a
        // connect with a code other than 0 and no snapshot after it.
        std::string told;
        for (const auto &item : m_sink->items()) {
            told += ' ' + item.kind;
            if (item.kind == "connect")
                told += '(' + std::to_string(item.a) + ')';
        }
        qWarning("the room's snapshot did not end; told:%s", told.c_str());
        return nullptr;
    }
    return m_frame;
}

void tst_Zontra::participantsSeeJoinsAndLeaves()
{
    SKIP_ROOM_ALONE
    Participant teacher(1, 10, ROLE_TEACHER, "t");
    {
        // The inner scope ends the student's life, and its destructor takes it out of the room.
        Participant student(1, 20, ROLE_STUDENT, "s");
        QCOMPARE(Test::roomUsers(1).size(), size_t(2));
        // Exactly one: the teacher hears of the student but not of its own join.
        const auto joined = teacher.eventsOf("add_user");
        QCOMPARE(joined.size(), size_t(1));
        QCOMPARE(joined[0].a, 20u);
        QCOMPARE(joined[0].data, std::string("s"));
    }
    // The number of entries also shows that the leave is told once, although nobody called leave()
    // here.
    const auto left = teacher.eventsOf("del_user");
    QCOMPARE(left.size(), size_t(1));
    QCOMPARE(left[0].a, 20u);
    QCOMPARE(Test::roomUsers(1).size(), size_t(1));
}

void tst_Zontra::messagesReachReceiversWithoutEcho()
{
    SKIP_ROOM_ALONE
    Participant a(1, 10, ROLE_TEACHER, "a");
    Participant b(1, 20, ROLE_STUDENT, "b");
    Participant c(1, 30, ROLE_STUDENT, "c");

    // Receiver 0 means everybody but the sender. A uid, such as 30 below, means that member alone.
    QCOMPARE(a.sendCtrl(0, "all", 1), 0);
    QCOMPARE(a.sendChat(30, "only c"), 0);
    QVERIFY(a.eventsOf("ctrl_message").empty());
    QVERIFY(a.eventsOf("chat_message").empty());

    for (Participant *p : {&b, &c}) {
        const auto ctrl = p->eventsOf("ctrl_message");
        QCOMPARE(ctrl.size(), size_t(1));
        QCOMPARE(ctrl[0].a, 10u); // the true sender
        QCOMPARE(ctrl[0].b, 0u);
        QCOMPARE(ctrl[0].c, 1u);
        QCOMPARE(ctrl[0].data, std::string("all"));
    }
    QVERIFY(b.eventsOf("chat_message").empty());
    QCOMPARE(c.eventsOf("chat_message").at(0).data, std::string("only c"));
    // 70000 bytes are more than the 16-bit length of a control message can state, at most 65535,
    // so the call is refused.
    QVERIFY(a.sendCtrl(0, std::string(70000, 'x')) != 0);

    // A wait for a number of events ends when a delivery from another thread reaches it,
    // and fails when none comes in time.
    const size_t before = b.eventCount();
    // Nothing is sent yet, so this must run into its 20 ms limit.
    QVERIFY(!b.waitForEventCount(before + 1, 20));
    // The message comes from another thread while this one waits, which is the case the wait
    // exists for. The thread is joined before the count is read for the last time.
    std::thread sender([&a] { a.sendCtrl(0, "later"); });
    QVERIFY(b.waitForEventCount(before + 1, 5000));
    sender.join();
    QCOMPARE(b.eventCount(), before + 1);
}

void tst_Zontra::keyValuesReachEveryoneAndStay()
{
    SKIP_ROOM_ALONE
    Participant a(1, 10, ROLE_TEACHER, "a");
    Participant b(1, 20, ROLE_STUDENT, "b");
    QCOMPARE(a.kvSet(0x06000000, "{\"is_on\":true}"), 0);
    // Unlike messages and strokes, a key's change is told to the member that made it too.
    for (Participant *p : {&a, &b}) {
        const auto ops = p->eventsOf("kv_op_notify");
        QCOMPARE(ops.size(), size_t(1));
        QCOMPARE(ops[0].a, uint32_t(KV_SET));
        QCOMPARE(ops[0].b, 0x06000000u);
    }
    QCOMPARE(Test::roomStore(1).at(0x06000000), std::string("{\"is_on\":true}"));
    // The student removes a key that the teacher set: keys have no owner here.
    QCOMPARE(b.kvDelete(0x06000000), 0);
    QCOMPARE(a.eventsOf("kv_op_notify").back().a, uint32_t(KV_DELETE));
    QVERIFY(Test::roomStore(1).empty());
}

void tst_Zontra::graphEventsLoggedOnlyWhenReliable()
{
    SKIP_ROOM_ALONE
    Participant a(1, 10, ROLE_TEACHER, "a");
    Participant b(1, 20, ROLE_STUDENT, "b");
    QCOMPARE(a.sendGraph(true, "stroke"), 0);
    QCOMPARE(a.sendGraph(false, "pointer"), 0);
    QVERIFY(a.eventsOf("graph_data").empty());
    // The receiver gets both events, in the reliable and the passing way. Only the log below tells
    // them apart.
    QCOMPARE(b.eventsOf("graph_data").size(), size_t(2));
    const auto log = Test::roomGraphLog(1);
    QCOMPARE(log.size(), size_t(1));
    QCOMPARE(log[0].first, 10u);
    QCOMPARE(log[0].second, std::string("stroke"));
}

// A long class's recording takes the memory of its text and little more, and is written out
// line for line as the room took it.
void tst_Zontra::recordingKeepsItsTextAndNoMore()
{
    SKIP_ROOM_ALONE
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("room.rec")).toStdString();
    Participant teacher(1, 10, ROLE_TEACHER, "t");
    constexpr int kLines = 100000;
    // Measured after the teacher has joined, so only what the messages themselves leave behind
    // counts.
    const long long before = LS::Test::heapInUse();
    for (int i = 0; i < kLines; ++i)
        QCOMPARE(teacher.sendCtrl(0, "note " + std::to_string(i)), 0);
    // Taken before the recording is saved, so the buffers used for writing are not part of it.
    const long long held = LS::Test::heapInUse() - before;
    QVERIFY(Test::saveRecording(1, path));
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The text ends in a newline, which leaves an empty last element. The last real line is
    // therefore at size() - 2, and its payload is written in hex.
    const QList<QByteArray> lines = file.readAll().split('\n');
    QVERIFY(lines.size() > kLines);
    // The last message's line is the last line, whole.
    QVERIFY(lines.at(lines.size() - 2)
                .endsWith(QByteArray(("note " + std::to_string(kLines - 1)).c_str()).toHex()));
    // Allows a quarter more than the file's size plus 2 MiB: for a file of 8 MiB that is 10 + 2 =
    // 12 MiB. Keeping each line as an object of its own would soon go beyond this.
    QVERIFY2(held < file.size() * 5 / 4 + (2 << 20),
             qPrintable(
                 QStringLiteral("%1 bytes held for %2 bytes of text").arg(held).arg(file.size())));
}

void tst_Zontra::idBlocksNeverOverlap()
{
    SKIP_ROOM_ALONE
    Participant a(1, 10, ROLE_TEACHER, "a");
    Participant b(1, 20, ROLE_STUDENT, "b");
    QCOMPARE(a.requestAtomicId(0, 5000), 0);
    QCOMPARE(b.requestAtomicId(0, 1000), 0);
    QCOMPARE(a.requestAtomicId(0, 5000), 0);
    // Each grant is kept as a half-open range from its first id to one past its last, so two
    // blocks may touch: 5000 ids from 1 end at 5001, where the next may begin.
    std::vector<std::pair<uint32_t, uint32_t>> blocks;
    // Only ids of type 0 have been asked for so far, so the events need no filter by type yet.
    for (Participant *p : {&a, &b})
        for (const auto &e : p->eventsOf("atomic_id_notify"))
            blocks.emplace_back(e.b, e.b + e.c);
    QCOMPARE(blocks.size(), size_t(3));
    for (size_t i = 0; i < blocks.size(); ++i)
        for (size_t j = i + 1; j < blocks.size(); ++j)
            QVERIFY(blocks[i].second <= blocks[j].first || blocks[j].second <= blocks[i].first);

    QCOMPARE(a.requestAtomicId(1, 1), 0);
    QCOMPARE(b.requestAtomicId(1, 1), 0);
    QCOMPARE(a.requestAtomicId(1, 1), 0);
    // The first member's two values of type 1, with the other member's request in between: they
    // must rise but need not follow each other directly.
    std::vector<uint32_t> z;
    for (const auto &e : a.eventsOf("atomic_id_notify"))
        if (e.a == 1)
            z.push_back(e.b);
    QCOMPARE(z.size(), size_t(2));
    QVERIFY(z[0] < z[1]);
    // Types 0 and 1 are the ones served here; type 2 is refused.
    QVERIFY(a.requestAtomicId(2, 1) != 0);
}

// In operation, 3 sets the bits of value and 4 clears them. With ownBits the sender changes
// itself, otherwise the target. A refusal other than 0 goes with endBits equal to startBits: a
// refused request changes nothing, not even a part of it.
void tst_Zontra::stateOperations_data()
{
    QTest::addColumn<int>("senderRole");
    QTest::addColumn<bool>("ownBits");
    QTest::addColumn<int>("operation");
    QTest::addColumn<uint>("value");
    QTest::addColumn<uint>("startBits");
    QTest::addColumn<uint>("endBits");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<uint>("refusal");

    // 0x73 has five bits set, and each changed bit gives one notice. The lists are compared in
    // order, so this is also the order in which the notices must come.
    const QStringList grants{"user_mic_state_change", "user_stage_state_change",
                             "user_auth_state_change", "user_head_state_change",
                             "user_pen_state_change"};
    QTest::newRow("teacher opens mic")
        << 9 << false << 3 << 0x1u << 0u << 0x1u << QStringList{"user_mic_state_change"} << 0u;
    QTest::newRow("stage with mic")
        << 9 << false << 3 << 0x3u << 0u << 0x3u
        << QStringList{"user_mic_state_change", "user_stage_state_change"} << 0u;
    // 0x7F without 0x73 leaves 0x0C: the two bits that are not cleared stay as they were.
    QTest::newRow("assistant clears 0x73")
        << 12 << false << 4 << 0x73u << 0x7Fu << 0x0Cu << grants << 0u;
    // Only bits that really change are told. The request itself still succeeds.
    QTest::newRow("setting a set bit changes nothing")
        << 9 << false << 3 << 0x4u << 0x4u << 0x4u << QStringList{} << 0u;
    QTest::newRow("kick") << 9 << false << 3 << 0x8u << 0u << 0x8u
                          << QStringList{"user_kick_state_change"} << 0u;
    QTest::newRow("student on other")
        << 6 << false << 3 << 0x10u << 0u << 0u << QStringList{} << 902u;
    QTest::newRow("student opens own mic")
        << 6 << true << 3 << 0x1u << 0x4u << 0x5u << QStringList{"user_mic_state_change"} << 0u;
    // A student may clear its own grants but may not set them, mic aside: 0x77 without 0x73 leaves
    // 0x4.
    QTest::newRow("student gives up own grants")
        << 6 << true << 4 << 0x73u << 0x77u << 0x4u << grants << 0u;
    QTest::newRow("student puts self on stage")
        << 6 << true << 3 << 0x2u << 0x4u << 0x4u << QStringList{} << 902u;
    QTest::newRow("student lifts own chat ban")
        << 6 << true << 3 << 0x4u << 0u << 0u << QStringList{} << 902u;
    // Several forbidden bits in one request still give a single refusal.
    QTest::newRow("student takes the pen, board and head")
        << 6 << true << 3 << 0x71u << 0x4u << 0x4u << QStringList{} << 902u;
    QTest::newRow("student clears own kick")
        << 6 << true << 4 << 0x8u << 0xCu << 0xCu << QStringList{} << 902u;
}

void tst_Zontra::stateOperations()
{
    SKIP_ROOM_ALONE
    QFETCH(int, senderRole);
    QFETCH(bool, ownBits);
    QFETCH(int, operation);
    QFETCH(uint, value);
    QFETCH(uint, startBits);
    QFETCH(uint, endBits);
    QFETCH(QStringList, changes);
    QFETCH(uint, refusal);

    // The member that is not changed starts with the chat bit alone, so that startBits belongs to
    // exactly one of the two.
    Participant sender(1, 10, senderRole, "sender", ownBits ? startBits : uint32_t(USER_CHAT));
    Participant target(1, 20, ROLE_STUDENT, "target", ownBits ? uint32_t(USER_CHAT) : startBits);
    Participant &changed = ownBits ? sender : target;
    // The joins have left events of their own, which must not be counted as results.
    target.clearEvents();
    sender.clearEvents();

    const int result = sender.stateOp(operation, changed.uid(), value);
    QStringList seen;
    // The notices are read from the target even when the sender changes itself: others in the room
    // hear of it too.
    for (const auto &e : target.events()) {
        if (e.kind.find("_state_change") != std::string::npos) {
            seen << QString::fromStdString(e.kind);
            QCOMPARE(e.a, changed.uid());
        }
    }
    QCOMPARE(seen, changes);
    // The room's own record is compared as well, as notices alone would not show a bit changed in
    // silence.
    for (const UserInfo &user : Test::roomUsers(1)) {
        if (user.uid == changed.uid())
            QCOMPARE(user.state, endBits);
    }
    QCOMPARE(uint(result), refusal);
    // A refused sender learns it twice: from the returned code and from one error event with the
    // same code.
    QCOMPARE(sender.eventsOf("error").size(), size_t(refusal ? 1 : 0));
    if (refusal)
        QCOMPARE(sender.eventsOf("error")[0].a, refusal);
    // Only setting exactly 0x8 kicks somebody out. The row that tries to clear a kick uses
    // operation 4 and expects no such event.
    QCOMPARE(target.eventsOf("kickout_notify").size(),
             size_t(operation == 3 && value == 0x8 ? 1 : 0));
}

void tst_Zontra::roomBitsShiftIntoModeWord()
{
    SKIP_ROOM_ALONE
    Participant teacher(1, 10, ROLE_TEACHER, "t");
    Participant student(1, 20, ROLE_STUDENT, "s");
    // Operation 5 sets room bits and 6 clears them. They stand in the high byte of the mode word:
    // 4 gives 0x400, adding 1 gives 0x500, and clearing 4 leaves 0x100.
    QCOMPARE(teacher.stateOp(5, 0, 4), 0);
    QCOMPARE(teacher.stateOp(5, 0, 1), 0);
    QCOMPARE(teacher.stateOp(6, 0, 4), 0);
    for (Participant *p : {&teacher, &student}) {
        const auto states = p->eventsOf("room_state_notify");
        QCOMPARE(states.size(), size_t(3));
        QCOMPARE(states[0].b, 0x400u);
        QCOMPARE(states[1].b, 0x500u);
        QCOMPARE(states[2].b, 0x100u);
    }
    // The student's request is refused and leaves the mode word at 0x100.
    QCOMPARE(student.stateOp(5, 0, 2), 902);
    QCOMPARE(Test::roomModeWord(1), uint16_t(0x100));
}

void tst_Zontra::connectDeliversSnapshotsInOrder()
{
    Participant teacher(7, 10, ROLE_TEACHER, "t");
    // Set in the order 2, 1 on purpose: the snapshot below comes in the order of the keys, with
    // "one" first.
    teacher.kvSet(2, "two");
    teacher.kvSet(1, "one");
    teacher.sendGraph(true, "g1");
    teacher.sendGraph(true, "g2");
    teacher.stateOp(5, 0, 2);

    QVERIFY(connectFrame(7, 20, ROLE_STUDENT));
    // The fixed order of a join: the answer, the members already there, all keys with their end
    // mark, then all strokes with theirs.
    const std::vector<std::string> expected{"connect", "add_user",   "kv_item",    "kv_item",
                                            "kv_end",  "graph_item", "graph_item", "graph_end"};
    QCOMPARE(m_sink->kinds(), expected);
    const auto items = m_sink->items();
    QCOMPARE(items[0].b, 0x200u); // the mode word
    QCOMPARE(items[1].a, 10u);
    QCOMPARE(items[2].data, std::string("one"));
    QCOMPARE(items[6].data, std::string("g2"));

    UserInfo self;
    QCOMPARE(m_frame->get_local_user(self), 0);
    QCOMPARE(self.uid, 20u);
    QCOMPARE(self.role, int32_t(ROLE_STUDENT));
    QCOMPARE(m_frame->get_room_id(), 7u);
    QCOMPARE(m_frame->get_course_id(), std::string("course-1"));
    // The map holds the others only, while the list further down includes the user itself: 10 and
    // 20.
    std::map<uint32_t, UserInfo> others;
    QCOMPARE(m_frame->get_user_map(others), 0);
    QCOMPARE(others.size(), size_t(1));
    std::list<uint32_t> everybody;
    QCOMPARE(m_frame->get_user_list(everybody), 0);
    QCOMPARE(everybody, (std::list<uint32_t>{10, 20}));
    QCOMPARE(teacher.eventsOf("add_user").at(0).a, 20u);

    // An empty room still ends both snapshots.
    m_frame->leave_room();
    // Through a host the leave reaches the room a moment later, so it is waited for before the
    // event is read.
    QVERIFY(heard(teacher, "del_user", true));
    QCOMPARE(teacher.eventsOf("del_user").at(0).a, 20u);
    m_sink->clear();
    QVERIFY(connectFrame(8, 20, ROLE_STUDENT));
    QCOMPARE(m_sink->kinds(), (std::vector<std::string>{"connect", "kv_end", "graph_end"}));
}

void tst_Zontra::connectAnswersOnLibraryThread()
{
    UserInfo self;
    // Before a join the frame has no user of its own, and room operations are refused instead of
    // being kept for later.
    QVERIFY(m_frame->get_local_user(self) != 0);
    QVERIFY(m_frame->kv_set(1, "x", 1) != 0);
    QVERIFY(connectFrame(3, 20, ROLE_TEACHER));
    Participant student(3, 30, ROLE_STUDENT, "s");
    for (int i = 0; i < 200; ++i)
        student.sendCtrl(20, std::to_string(i));
    // Three items from joining the empty room (connect, kv_end, graph_end), one add_user for the
    // student and 200 messages: 204 in all.
    QVERIFY(waitFor([this] { return m_sink->items().size() >= 3 + 1 + 200; }));
    // Counts up only on a match, so a message lost, doubled or out of order fails at once. The
    // final count shows that the last ones came too.
    int next = 0;
    for (const auto &item : m_sink->items()) {
        if (item.kind == "ctrl")
            QCOMPARE(item.data, std::to_string(next++));
    }
    QCOMPARE(next, 200);
    // No recorded callback may have run on the thread that called connect_room().
    QVERIFY(!m_sink->sawCallerThread());
}

void tst_Zontra::repeatedConnectIsRefused()
{
    QVERIFY(connectFrame(3, 20, ROLE_STUDENT));
    ConnectRoomInfo info = roomInfo(3, 20);
    // Already in this room, so the call itself refuses and nothing is sent.
    QCOMPARE(m_frame->connect_room(info), int(ERR_REPEAT_CONNECT));
    info.uid = 0;
    // Left first, so that the refusal below can only be due to the uid of 0.
    m_frame->leave_room();
    QCOMPARE(m_frame->connect_room(info), int(ERR_INVALID_PARAM));
    // Somebody else already in the room under the same uid.
    Participant twin(4, 21, ROLE_STUDENT, "twin");
    info = roomInfo(4, 21);
    m_sink->clear();
    // The room finds this conflict, not the frame: the call is accepted with 0 and the refusal
    // comes later in the connect notice.
    QCOMPARE(m_frame->connect_room(info), 0);
    QVERIFY(waitFor([this] { return m_sink->has("connect"); }));
    QCOMPARE(m_sink->items().at(0).a, uint32_t(ERR_REPEAT_CONNECT));
    UserInfo self;
    // After a refused join the frame must not behave like a member.
    QVERIFY(m_frame->get_local_user(self) != 0);
}

void tst_Zontra::publishedStreamsReachZoneFrame()
{
    QVERIFY(connectFrame(5, 20, ROLE_TEACHER));
    FrameCounter remote;
    m_frame->add_remote_video_filter(&remote);
    Participant student(5, 30, ROLE_STUDENT, "s");
    Participant sharer(5, 31, ROLE_STUDENT, "sh");
    // Stream 0 is the camera and stream 1 the shared screen. The size asked for counts for the
    // share only.
    student.publish(0, true, 640, 480);
    sharer.publish(1, true, 1024, 768);
    QVERIFY(waitFor(
        [&] { return remote.source(30, 0).frames >= 3 && remote.source(31, 1).frames >= 3; }));
    QCOMPARE(remote.source(30, 0).width, 320u); // a camera is always 320x240
    QCOMPARE(remote.source(30, 0).height, 240u);
    QCOMPARE(remote.source(31, 1).width, 1024u);
    QCOMPARE(remote.source(31, 1).height, 768u);
    // Each user has published one stream, so the other one of each must have stayed without
    // frames.
    QVERIFY(remote.source(30, 1).frames == 0 && remote.source(31, 0).frames == 0);
    QVERIFY(m_sink->has("start_play", 30) && m_sink->has("start_play", 31));

    // Unpublishing stops the camera, leaving stops the share.
    student.publish(0, false);
    sharer.leave();
    QVERIFY(waitFor([&] { return m_sink->has("stop_play", 30) && m_sink->has("stop_play", 31); }));
    // Frames already on their way may still arrive during these 150 ms. After that the counts must
    // stand still for another 300 ms.
    QTest::qWait(150);
    const int camera = remote.source(30, 0).frames;
    const int screen = remote.source(31, 1).frames;
    QTest::qWait(300);
    QCOMPARE(remote.source(30, 0).frames, camera);
    QCOMPARE(remote.source(31, 1).frames, screen);

    // A zone frame that enters later gets what is being published.
    student.publish(1, true, 800, 600);
    m_frame->leave_room();
    m_sink->clear();
    QVERIFY(connectFrame(5, 20, ROLE_TEACHER));
    // Not waited for: the notice about streams that are already running must be there when the
    // snapshot has ended.
    QVERIFY(m_sink->has("start_play", 30));
    QVERIFY(waitFor([&] { return remote.source(30, 1).frames >= 2; }));
    QCOMPARE(remote.source(30, 1).width, 800u);

    // The zone frame's own share reaches the others at the size it captures.
    student.clearEvents();
    QCOMPARE(m_frame->start_video_record(1), 0);
    const int32_t rect[4] = {16, 40, 640, 360};
    QCOMPARE(m_frame->start_screen_capture(rect), 0);
    // Scripted participants list the stream first and the uid second, the other way round from
    // this file's sink.
    QVERIFY(heard(student, "vch_start_play", true));
    const auto plays = student.eventsOf("vch_start_play");
    QCOMPARE(plays.size(), size_t(1));
    QCOMPARE(plays[0].a, 1u);
    QCOMPARE(plays[0].b, 20u);
    int32_t captured[4] = {};
    // The captured area must be the requested one to the pixel: 640 by 360 at 16, 40.
    QVERIFY(Test::screenCapture(captured));
    QCOMPARE(std::vector<int32_t>(captured, captured + 4), std::vector<int32_t>(rect, rect + 4));
    // The filter is a local of this function while the frame lives on until cleanup(), so it has
    // to be taken out first.
    m_frame->remove_remote_video_filter(&remote);
}

// Each row carries its whole check as a function, run with a new frame and sink. A failed
// comparison inside returns from that function only.
void tst_Zontra::libraryOperations_data()
{
    QTest::addColumn<Check>("check");

    QTest::newRow("levels 0 to 100 in the low 16 bits") << Check([](IZoneFrame *f, SinkRecorder *) {
        Participant speaker(2, 30, ROLE_STUDENT, "s", USER_MIC);
        // Sampled 20 times, 5 ms apart, so that a level that moves is checked at more than one
        // moment.
        for (int i = 0; i < 20; ++i) {
            for (uint32_t level :
                 {f->get_mic_level(), f->get_speaker_level(), f->get_user_audio_level(30)})
                QVERIFY2(level <= 100, QByteArray::number(level));
            QTest::qWait(5);
        }
        // An unknown user is silent, not an error.
        QCOMPARE(f->get_user_audio_level(999), 0u);
    });
    QTest::newRow("volumes 0 to 255, or none") << Check([](IZoneFrame *f, SinkRecorder *) {
        // A volume above the range is cut to its upper end, 255.
        f->set_mic_volume(300);
        QCOMPARE(f->get_mic_volume(), 255u);
        f->set_speaker_volume(17);
        QCOMPARE(f->get_speaker_volume(), 17u);
        // These two are all the microphones there are. With both gone the count is 0 and the
        // volume becomes the all-ones value, which no real volume can have.
        QVERIFY(Test::removeDevice(Test::Microphone, "Built-in Microphone"));
        QVERIFY(Test::removeDevice(Test::Microphone, "USB Microphone"));
        QCOMPARE(f->get_mic_count(), 0);
        QCOMPARE(f->get_mic_volume(), 0xFFFFFFFFu);
        char name[128];
        QVERIFY(f->get_mic_name(-1, name) != 0);
    });
    QTest::newRow("index -1 names the system's default")
        << Check([](IZoneFrame *f, SinkRecorder *sink) {
               char name[128] = {};
               QCOMPARE(f->get_mic_count(), 2);
               // Choosing a microphone does not change the system's default: index -1 still names
               // the built-in one.
               f->select_mic("USB Microphone", 14);
               QCOMPARE(f->get_mic_name(-1, name), 0);
               QCOMPARE(std::string(name), std::string("Built-in Microphone"));
               // With two microphones the valid indexes are -1, 0 and 1, so both neighbours of
               // that range are refused.
               QVERIFY(f->get_mic_name(2, name) != 0);
               QVERIFY(f->get_mic_name(-2, name) != 0);
               // The default going away makes the next one the default, and says so.
               QVERIFY(Test::addDevice(Test::Camera, "Document Camera"));
               QCOMPARE(f->get_camera_count(), 3);
               QVERIFY(Test::removeDevice(Test::Microphone, "Built-in Microphone"));
               // The change of default is the last of the three notices, so once it is there the
               // list can be compared as a whole.
               QVERIFY(waitFor([sink] { return sink->has("dev_default"); }));
               QCOMPARE(sink->kinds(),
                        (std::vector<std::string>{"dev_added", "dev_removed", "dev_default"}));
               QCOMPARE(sink->items().back().data, std::string("USB Microphone"));
               QCOMPARE(f->get_mic_name(-1, name), 0);
               QCOMPARE(std::string(name), std::string("USB Microphone"));
               // The device is gone already, so removing it a second time reports false.
               QVERIFY(!Test::removeDevice(Test::Microphone, "Built-in Microphone"));
           });
    QTest::newRow("names are UTF-8, NUL-ended, in a zero-filled buffer")
        << Check([](IZoneFrame *f, SinkRecorder *) {
               std::string longName;
               for (int i = 0; i < 60; ++i)
                   longName += "摄"; // 3 bytes each: 180 bytes
               QVERIFY(Test::addDevice(Test::Camera, longName));
               char buffer[128];
               // Filled with a value other than 0, so that bytes the call leaves untouched would
               // show in the check at the end.
               std::memset(buffer, 0x7F, sizeof buffer);
               QCOMPARE(f->get_camera_name(2, buffer), 0);
               const std::string name(buffer);
               // 128 bytes leave 127 for text once the NUL has its place. 127 / 3 gives 42 whole
               // characters or 126 bytes, so the cut never falls inside a character.
               QCOMPARE(name.size(), size_t(126)); // 42 whole characters
               QCOMPARE(name, longName.substr(0, 126));
               QVERIFY(QString::fromUtf8(name.c_str()).size() == 42);
               for (size_t i = name.size(); i < sizeof buffer; ++i)
                   QCOMPARE(buffer[i], '\0');
           });
    QTest::newRow("a removed filter is never called again")
        << Check([](IZoneFrame *f, SinkRecorder *) {
               struct SelfRemoving : ILocalVideoFilter
               {
                   void on_local_video(uint8_t, const VideoFrame &) override
                   {
                       // Removes itself from within its own call: the frame must allow its list of
                       // filters to change while it goes through it.
                       ++calls;
                       frame->remove_local_video_filter(this);
                   }
                   IZoneFrame *frame = nullptr;
                   std::atomic<int> calls{0};
               } once;
               once.frame = f;
               FrameCounter counter;
               f->add_local_video_filter(&counter);
               f->add_local_video_filter(&once);
               QCOMPARE(f->start_local_preview(), 0);
               // Three frames would have given the self-removing filter two more calls if its
               // removal had not worked.
               QVERIFY(waitFor([&] { return counter.frames >= 3; }));
               f->remove_local_video_filter(&counter);
               // Read right after the removal returned: from then on the count may not move, not
               // even for a frame being delivered at that moment.
               const int frames = counter.frames;
               QTest::qWait(250);
               QCOMPARE(counter.frames.load(), frames);
               QCOMPARE(once.calls.load(), 1);
               f->stop_local_preview();
           });
    QTest::newRow("sizes in multiples of 4") << Check([](IZoneFrame *f, SinkRecorder *) {
        // 1022 is 4 * 255 + 2, so the width is not a multiple of 4. The call fails and no capture
        // may have begun.
        const int32_t odd[4] = {0, 0, 1022, 768};
        QCOMPARE(f->start_screen_capture(odd), int(ERR_INVALID_PARAM));
        int32_t captured[4];
        QVERIFY(!Test::screenCapture(captured));
        FrameCounter counter;
        f->add_local_video_filter(&counter);
        // 642 is no multiple of 4 either. This call returns nothing, so the refusal shows only in
        // the preview keeping its width of 320.
        const int32_t uneven[4] = {0, 0, 642, 480};
        f->set_video_resolution(uneven);
        QCOMPARE(f->start_local_preview(), 0);
        QVERIFY(waitFor([&] { return counter.source(0, 0).frames >= 1; }));
        QCOMPARE(counter.source(0, 0).width, 320u);
        const int32_t even[4] = {0, 0, 640, 480};
        // Set while the preview is running: the new size must take effect without a restart.
        f->set_video_resolution(even);
        QVERIFY(waitFor([&] { return counter.source(0, 0).width == 640; }));
        QCOMPARE(counter.source(0, 0).height, 480u);
        f->remove_local_video_filter(&counter);
        f->stop_local_preview();
    });
}

void tst_Zontra::libraryOperations()
{
    SKIP_ROOM_ALONE
    QFETCH(Check, check);
    check(m_frame, m_sink);
}

void tst_Zontra::kickedMemberIsGoneAndSilent()
{
    Participant teacher(6, 10, ROLE_TEACHER, "t");
    Participant student(6, 20, ROLE_STUDENT, "s");
    Participant other(6, 30, ROLE_STUDENT, "o");
    // Participants work in the process in both runs, so the events of this call can be read at
    // once.
    QCOMPARE(teacher.stateOp(3, 20, USER_KICKED), 0);
    const auto seen = student.events();
    QVERIFY(seen.size() >= 2);
    // The kicked member's own notice is the last thing it hears.
    QCOMPARE(seen.back().kind, std::string("kickout_notify"));
    QCOMPARE(other.eventsOf("del_user").at(0).a, 20u);
    // The notice of leaving carries the state bits, which tells the others a kick from an ordinary
    // leave.
    QCOMPARE(other.eventsOf("del_user").at(0).b & USER_KICKED, uint32_t(USER_KICKED));
    QCOMPARE(Test::roomUsers(6).size(), size_t(2));

    other.clearEvents();
    teacher.clearEvents();
    // Every kind of operation is tried, as each one has to refuse a former member. The sum below
    // shows that none of them reached anybody.
    QCOMPARE(student.sendCtrl(0, "still here"), int(ERR_CONNECT_INVALID));
    QCOMPARE(student.sendChat(0, "hello"), int(ERR_CONNECT_INVALID));
    QCOMPARE(student.kvSet(1, "x"), int(ERR_CONNECT_INVALID));
    QCOMPARE(student.sendGraph(true, "g"), int(ERR_CONNECT_INVALID));
    QCOMPARE(student.stateOp(3, 20, USER_MIC), int(ERR_CONNECT_INVALID));
    QCOMPARE(student.requestAtomicId(0, 10), int(ERR_CONNECT_INVALID));
    QCOMPARE(other.eventCount() + teacher.eventCount(), size_t(0));
    QVERIFY(Test::roomStore(6).empty());

    // The client's own zone frame, kicked, is out of the room the same way.
    QVERIFY(connectFrame(6, 40, ROLE_STUDENT));
    QCOMPARE(teacher.stateOp(3, 40, USER_KICKED), 0);
    QVERIFY(waitFor([this] { return m_sink->has("kickout"); }));
    QCOMPARE(teacher.eventsOf("del_user").back().a, 40u);
    // The kick has to reach the frame's own state as well: it answers as if it had never joined,
    // and the teacher receives nothing.
    QCOMPARE(m_frame->send_ctrl_message(0, 0, "x", 1), int(ERR_CONNECT_INVALID));
    UserInfo self;
    QVERIFY(m_frame->get_local_user(self) != 0);
    QVERIFY(teacher.eventsOf("ctrl_message").empty());
}

// The ban on the whole room is answered before the personal one: with both in place the result is
// 122, not 121. Roles 9 and 12 are held back by neither.
void tst_Zontra::chatRules_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<uint>("bits");
    QTest::addColumn<bool>("roomBan");
    QTest::addColumn<int>("result");

    QTest::newRow("student may chat") << 6 << 0x4u << false << 0;
    QTest::newRow("student banned") << 6 << 0x0u << false << 121;
    QTest::newRow("room closed") << 6 << 0x4u << true << 122;
    QTest::newRow("room closed and banned") << 6 << 0x0u << true << 122;
    QTest::newRow("observer banned") << 3 << 0x0u << false << 121;
    QTest::newRow("teacher in a closed room") << 9 << 0x0u << true << 0;
    QTest::newRow("staff banned") << 12 << 0x0u << true << 0;
}

void tst_Zontra::chatRules()
{
    QFETCH(int, role);
    QFETCH(uint, bits);
    QFETCH(bool, roomBan);
    QFETCH(int, result);

    Participant teacher(3, 10, ROLE_TEACHER, "t");
    Participant sender(3, 20, role, "s", bits);
    if (roomBan)
        QCOMPARE(teacher.stateOp(5, 0, ROOM_CHAT_FORBIDDEN), 0);
    QCOMPARE(sender.sendChat(0, "hi"), result);
    // Read from the receiver's side: a refused message must not arrive in spite of its code.
    QCOMPARE(teacher.eventsOf("chat_message").size(), size_t(result == 0 ? 1 : 0));
    QCOMPARE(sender.sendCtrl(0, "handup"), 0); // control messages are not chat
    QCOMPARE(teacher.eventsOf("ctrl_message").size(), size_t(1));

    // A zone-frame user without a preset may chat, as a default participant may.
    if (role == 6 && bits == 0x4 && !roomBan) {
        // One row is enough for this part. No user is preset, so the frame's state bits are the
        // defaults.
        ConnectRoomInfo info = roomInfo(3, 40);
        QCOMPARE(m_frame->connect_room(info), 0);
        QVERIFY(waitFor([this] { return m_sink->has("graph_end"); }));
        UserInfo self;
        QCOMPARE(m_frame->get_local_user(self), 0);
        QCOMPARE(self.state, uint32_t(USER_CHAT));
        QCOMPARE(m_frame->send_chat_message(0, 0, "hi", 2), 0);
        // Two chat messages by now: the scripted sender's and the frame's. Through a host the
        // second one may take a moment.
        QTRY_COMPARE(teacher.eventsOf("chat_message").size(), size_t(2));
    }
}

void tst_Zontra::stageLimit()
{
    SKIP_ROOM_ALONE
    Test::setMaxStageCount(4, 2);
    Participant teacher(4, 10, ROLE_TEACHER, "t");
    Participant first(4, 20, ROLE_STUDENT, "a", USER_CHAT | USER_STAGE);
    Participant second(4, 30, ROLE_STUDENT, "b");
    Participant third(4, 40, ROLE_STUDENT, "c");
    // The first student starts on stage, so this one fills the second and last place. The mic bit
    // comes along freely.
    QCOMPARE(teacher.stateOp(3, 30, USER_STAGE | USER_MIC), 0);
    QCOMPARE(teacher.stateOp(3, 20, USER_STAGE), 0); // already on: no newcomer
    teacher.clearEvents();
    third.clearEvents();
    QCOMPARE(teacher.stateOp(3, 40, USER_STAGE), int(ERR_UP_MIC_FULL));
    QCOMPARE(teacher.eventsOf("error").size(), size_t(1));
    QCOMPARE(teacher.eventsOf("error")[0].a, uint32_t(ERR_UP_MIC_FULL));
    QVERIFY(third.events().empty());
    // Uid 0 addresses everybody, which would bring newcomers past the limit, so it is refused like
    // the single request.
    QCOMPARE(teacher.stateOp(3, 0, USER_STAGE), int(ERR_UP_MIC_FULL));
    QCOMPARE(teacher.stateOp(3, 40, USER_MIC), 0); // other bits are not limited
    // Taking one member down frees a place, and the request refused before now succeeds.
    QCOMPARE(teacher.stateOp(4, 30, USER_STAGE), 0);
    QCOMPARE(teacher.stateOp(3, 40, USER_STAGE), 0);
    int onStage = 0;
    for (const UserInfo &user : Test::roomUsers(4))
        onStage += (user.state & USER_STAGE) ? 1 : 0;
    QCOMPARE(onStage, 2);
}

// An attempt also compares the code with its effect and returns -1 when the two disagree, for
// example a failure that still did its work. Each one cleans up after itself, as it is run several
// times in a row.
void tst_Zontra::failNext_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<Attempt>("attempt");

    // Each attempt returns what the caller saw: the code of the operation's answer.
    QTest::newRow("start_video_record")
        << int(Test::StartVideoRecord) << Attempt([](IZoneFrame *f, SinkRecorder *sink) {
               sink->clear();
               const int r = f->start_video_record(0);
               waitFor([sink] { return sink->has("start_record"); });
               // The returned code and the one in the notice must be the same.
               if (uint32_t(r) != sink->first("start_record").b)
                   return -1;
               f->stop_video_record(0);
               return r;
           });
    QTest::newRow("start_screen_capture")
        << int(Test::StartScreenCapture) << Attempt([](IZoneFrame *f, SinkRecorder *) {
               const int32_t rect[4] = {0, 0, 320, 240};
               const int r = f->start_screen_capture(rect);
               int32_t seen[4];
               // Test::screenCapture() tells whether a capture is running, which must be so
               // exactly when the start succeeded.
               if ((r == 0) != Test::screenCapture(seen))
                   return -1;
               f->stop_screen_capture();
               return r;
           });
    QTest::newRow("start_local_preview")
        << int(Test::StartLocalPreview) << Attempt([](IZoneFrame *f, SinkRecorder *) {
               const int r = f->start_local_preview();
               f->stop_local_preview();
               return r;
           });
    QTest::newRow("send_chat_message")
        << int(Test::SendChatMessage) << Attempt([](IZoneFrame *f, SinkRecorder *) {
               Participant peer(12, 30, ROLE_TEACHER, "p");
               const int r = f->send_chat_message(0, 0, "hi", 2);
               // Waits for the message after a success only. After a failure it looks once, which
               // keeps the failing attempts short.
               const bool got = heard(peer, "chat_message", r == 0);
               return got == (r == 0) ? r : -1;
           });
    QTest::newRow("send_ctrl_message")
        << int(Test::SendCtrlMessage) << Attempt([](IZoneFrame *f, SinkRecorder *) {
               Participant peer(12, 30, ROLE_TEACHER, "p");
               const int r = f->send_ctrl_message(0, 0, "x", 1);
               const bool got = heard(peer, "ctrl_message", r == 0);
               return got == (r == 0) ? r : -1;
           });
    QTest::newRow("kv_set") << int(Test::KvSet) << Attempt([](IZoneFrame *f, SinkRecorder *) {
        const int r = f->kv_set(7, "v", 1);
        const auto inStore = [] { return Test::roomStore(12).count(7) != 0; };
        const bool stored = r == 0 ? waitFor(inStore) : inStore();
        // Removed again, or the key would make the next attempt look stored even when it failed.
        f->kv_delete(7);
        return stored == (r == 0) ? r : -1;
    });
    QTest::newRow("connect_room") << int(Test::ConnectRoom)
                                  << Attempt([](IZoneFrame *f, SinkRecorder *sink) {
                                         const auto joined = [] {
                                             for (const UserInfo &user : Test::roomUsers(12)) {
                                                 if (user.uid == 20)
                                                     return true;
                                             }
                                             return false;
                                         };
                                         f->leave_room();
                                         // A room host sees the member go once it reads the
                                         // link closed, a moment after the leave.
                                         waitFor([&joined] { return !joined(); });
                                         sink->clear();
                                         ConnectRoomInfo info = roomInfo(12, 20);
                                         if (f->connect_room(info) != 0)
                                             return -1;
                                         waitFor([sink] { return sink->has("connect"); });
                                         // If no notice came in time this is 0, but the user is
                                         // then not in the room either, and the attempt returns
                                         // -1.
                                         const int r = int(sink->first("connect").a);
                                         return joined() == (r == 0) ? r : -1;
                                     });
    QTest::newRow("create_peeker")
        << int(Test::CreatePeeker) << Attempt([](IZoneFrame *, SinkRecorder *) {
               // A failed creation shows only as a null pointer, so this attempt can tell 1 or 0
               // and no other code.
               IPeeker *peeker = create_peeker();
               destroy_peeker();
               return peeker ? 0 : 1;
           });
    QTest::newRow("peeker start") << int(Test::PeekerStart)
                                  << Attempt([](IZoneFrame *, SinkRecorder *) {
                                         IPeeker *peeker = create_peeker();
                                         const uint32_t uid = 5;
                                         const int r =
                                             peeker->start(1, "127.0.0.1", 1, 1, &uid, nullptr);
                                         destroy_peeker();
                                         return r;
                                     });
}

void tst_Zontra::failNext()
{
    QFETCH(int, operation);
    QFETCH(Attempt, attempt);
    QVERIFY(connectFrame(12, 20, ROLE_STUDENT, USER_CHAT));
    // Creating a peeker hands back no code, so its attempt can only answer 1; for the others 107
    // must come through unchanged.
    const uint32_t code = operation == Test::CreatePeeker ? 1 : 107;
    // The failure is scripted for two calls: two attempts see the code and the third succeeds.
    Test::failNext(Test::Operation(operation), code, 2);
    QCOMPARE(attempt(m_frame, m_sink), int(code));
    QCOMPARE(attempt(m_frame, m_sink), int(code));
    QCOMPARE(attempt(m_frame, m_sink), 0);
    // resetRooms forgets what was scripted.
    Test::failNext(Test::Operation(operation), code);
    m_frame->leave_room();
    // One more failure is still scripted here. Resetting must drop it, so that both the new join
    // and the attempt after it succeed.
    Test::resetRooms();
    QVERIFY(connectFrame(12, 20, ROLE_STUDENT, USER_CHAT));
    QCOMPARE(attempt(m_frame, m_sink), 0);
}

void tst_Zontra::idBlocksStayBelowLimit()
{
    SKIP_ROOM_ALONE
    Test::setNextAtomicId(2, 0, 65000);
    Participant a(2, 10, ROLE_TEACHER, "a");
    Participant b(2, 20, ROLE_STUDENT, "b");
    // The latest grant as first id and count, or 0 and 0 when there was none.
    auto lastGrant = [](Participant &p) {
        const auto grants = p.eventsOf("atomic_id_notify");
        return grants.empty() ? std::make_pair(0u, 0u)
                              : std::make_pair(grants.back().b, grants.back().c);
    };
    using Grant = std::pair<uint32_t, uint32_t>;
    QCOMPARE(a.requestAtomicId(0, 500), 0);
    QCOMPARE(lastGrant(a), Grant(65000, 500));
    // Follows straight on: 65000 + 500 = 65500. This block takes 65500 to 65529, so the next free
    // id is 65530.
    QCOMPARE(b.requestAtomicId(0, 30), 0);
    QCOMPARE(lastGrant(b), Grant(65500, 30));
    // A live board object's key is skipped, as is a held block.
    QCOMPARE(a.kvSet(0x64000000 | 65531, "{}"), 0);
    // Four ids from 65530 would include 65531, the id of the key just set. The block moves behind
    // it and takes 65532 to 65535, the last ids below 65536.
    QCOMPARE(a.requestAtomicId(0, 4), 0);
    QCOMPARE(lastGrant(a), Grant(65532, 4));
    // Nothing fits below 65536 any more: the lowest free run, past a live key.
    QCOMPARE(a.kvSet(0x64000000 | 3, "{}"), 0);
    // The search starts again from the bottom. Below the live id 3 there is no room for ten, so
    // the block is 4 to 13.
    QCOMPARE(b.requestAtomicId(0, 10), 0);
    QCOMPARE(lastGrant(b), Grant(4, 10));
    // No run of that size left: refused, nothing granted.
    const size_t grants = a.eventsOf("atomic_id_notify").size();
    // The blocks still held from 65000 upwards and the one at 4 leave only the run from 14 to
    // 64999, which is 64986 ids and thus too short.
    QCOMPARE(a.requestAtomicId(0, 65000), int(ERR_INVALID_PARAM));
    QCOMPARE(a.eventsOf("atomic_id_notify").size(), grants);
    // A member that leaves frees its blocks.
    b.leave();
    Test::setNextAtomicId(2, 0, 65490);
    // From 65490 on the ids up to 65499 still belong to the first member. The block starting at
    // 65500 was given back by the member that left, so it is granted again.
    QCOMPARE(a.requestAtomicId(0, 30), 0);
    QCOMPARE(lastGrant(a), Grant(65500, 30));
    // Z-order values are counted on their own.
    Test::setNextAtomicId(2, 1, 900);
    QCOMPARE(a.requestAtomicId(1, 1), 0);
    QCOMPARE(lastGrant(a), Grant(900, 1));
}

void tst_Zontra::replayPlaysSeeksAndFinishes()
{
    SKIP_ROOM_ALONE
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("room.rec")).toStdString();
    {
        Participant teacher(9, 10, ROLE_TEACHER, "t");
        Participant student(9, 20, ROLE_STUDENT, "s");
        teacher.kvSet(1, "state");
        teacher.sendGraph(true, "stroke");
        // Leaves a gap of 400 ms in the recording, between the stroke and the stage change, for
        // the seek further down to land in.
        QTest::qWait(400);
        teacher.stateOp(3, 20, 0x2);
        teacher.sendCtrl(0, "praise");
        // Saved while both members are still in the room, so the recording ends without their
        // leaves.
        QVERIFY(Test::saveRecording(9, path));
    }
    ConnectRoomInfo info = roomInfo(9, 88888888);
    info.replay = true;
    info.replay_path = dir.filePath(QStringLiteral("missing.rec")).toStdString();
    // A recording that cannot be opened gives no player instead of a later notice.
    QVERIFY(!m_frame->open_replay(info));

    info.replay_path = path;
    IReplayPlayer *player = m_frame->open_replay(info);
    QVERIFY(player);
    QVERIFY(waitFor([this] { return m_sink->has("rep_finished"); }));
    std::vector<std::string> kinds;
    // Leaves out the progress notices, whose number depends on timing, and the room's state. The
    // rest has a fixed order.
    for (const std::string &kind : m_sink->kinds())
        if (kind != "rep_playing" && kind != "room_state")
            kinds.push_back(kind);
    const std::vector<std::string> expected{
        "rep_reading", "rep_reading", "rep_reading", "rep_reading", "rep_reading",
        "rep_read",    "add_user",    "add_user",    "kv_op",       "graph",
        "stage",       "ctrl",        "rep_finished"};
    QCOMPARE(kinds, expected);
    QCOMPARE(player->state(), int(IReplayPlayer::STATE_FINISHED));
    UserInfo self;
    QCOMPARE(m_frame->get_local_user(self), 0);
    // During a replay the frame's own user is the one from the call, not a member of the
    // recording.
    QCOMPARE(self.uid, 88888888u);

    // Seeking plays the state up to the position again, right after the notice.
    m_sink->clear();
    // 100 ms is after the key and the stroke but before the stage change at about 400 ms. Seeking
    // also sets a finished replay going again.
    player->seek(100);
    QVERIFY(waitFor([this] { return m_sink->has("graph"); }));
    const auto afterSeek = m_sink->kinds();
    QCOMPARE(afterSeek.at(0), std::string("rep_seek"));
    player->pause();
    QCOMPARE(player->state(), int(IReplayPlayer::STATE_PAUSED));
    m_sink->clear();
    // 600 ms is longer than the roughly 300 ms left before the stage change, so only the pause can
    // hold it back.
    QTest::qWait(600);
    QVERIFY(!m_sink->has("stage"));
    player->resume();
    QVERIFY(waitFor([this] { return m_sink->has("rep_finished"); }));
    QVERIFY(m_sink->has("stage"));
    m_frame->leave_room();
}

void tst_Zontra::replaySpeedAndFailedSeek()
{
    SKIP_ROOM_ALONE
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("fast.rec")).toStdString();
    {
        Participant teacher(9, 10, ROLE_TEACHER, "t");
        teacher.kvSet(1, "start");
        // Makes the recording long enough for its speed to be measured: 1200 ms at eight times the
        // speed is about 150 ms.
        QTest::qWait(1200);
        teacher.sendGraph(true, "late stroke");
        QVERIFY(Test::saveRecording(9, path));
    }
    Test::setReplaySpeed(8);
    ConnectRoomInfo info = roomInfo(9, 88888888);
    info.replay = true;
    info.replay_path = path;
    // Eight times as fast, the recording of over 1.2 s plays in well under 0.9 s. The time the
    // threads that tell its notices (this one among them) waited for a processor is left out;
    // the replay's own thread is not among them: it keeps its pace by the clock whatever it
    // waits, so its waits would hide a replay that plays too slowly.
    LS::Test::WorkTimer timer;
    IReplayPlayer *player = m_frame->open_replay(info);
    QVERIFY(player);
    QVERIFY(waitFor([this] { return m_sink->has("rep_finished"); }));
    const qint64 played = timer.elapsedMs();
    // The limit lies far above the 150 ms expected but below the 1200 ms that normal speed would
    // take.
    QVERIFY2(played < 900, QByteArray::number(played));
    // Progress is still told in recording time.
    const uint32_t total = m_sink->first("rep_read").a;
    QVERIFY(total >= 1200);
    uint32_t furthest = 0;
    for (const auto &item : m_sink->items()) {
        if (item.kind == "rep_playing")
            furthest = std::max(furthest, item.a);
    }
    // The last progress notice must reach the full length: neither divided by the speed nor
    // stopping short of the end.
    QCOMPARE(furthest, total);

    // A seek past the end, or one that fails, answers its result and changes nothing.
    m_sink->clear();
    player->seek(total + 1);
    QVERIFY(waitFor([this] { return m_sink->has("rep_seek"); }));
    QCOMPARE(m_sink->first("rep_seek").a, uint32_t(ERR_INVALID_PARAM));
    m_sink->clear();
    Test::failNext(Test::ReplaySeek, 107);
    player->seek(10);
    QVERIFY(waitFor([this] { return m_sink->has("rep_seek"); }));
    QCOMPARE(m_sink->first("rep_seek").a, 107u);
    QTest::qWait(200);
    // After the failed seek nothing but its answer may come: no keys or strokes played again, no
    // second finish.
    QCOMPARE(m_sink->kinds(), std::vector<std::string>{"rep_seek"});
    QCOMPARE(player->state(), int(IReplayPlayer::STATE_FINISHED));
    m_sink->clear();
    // The failure was scripted for one call, so the same seek works now and plays the key again.
    player->seek(10);
    QVERIFY(waitFor([this] { return m_sink->has("kv_op"); }));
    QCOMPARE(m_sink->first("rep_seek").a, 0u);
    m_frame->leave_room();
}

void tst_Zontra::leaveWhileJoiningLeavesNoGhost()
{
    Participant teacher(13, 10, ROLE_TEACHER, "t");
    ConnectRoomInfo info = roomInfo(13, 20);
    for (int round = 0; round < 200; ++round) {
        QCOMPARE(m_frame->connect_room(info), 0);
        // Two rounds in three wait for their number times 3 microseconds, up to 597, and the rest
        // not at all. The leave thus meets the join at many different stages.
        if (round % 3)
            std::this_thread::sleep_for(std::chrono::microseconds(round * 3));
        m_frame->leave_room();
    }
    // Joins still queued run (and are undone) before the room is looked at; otherwise
    // the room can be seen between a late join and its undoing.
    Test::drain();
    // Every join that happened was followed by its leave.
    QVERIFY(waitFor([&] { return Test::roomUsers(13).size() == 1; }));
    // Equal numbers show that each join the teacher was told of was also undone before its eyes.
    QCOMPARE(teacher.eventsOf("add_user").size(), teacher.eventsOf("del_user").size());
    // Nothing of a connection that was left reaches the sink afterwards.
    m_sink->clear();
    QTest::qWait(100);
    QVERIFY(m_sink->items().empty());
    // The uid joins again.
    QCOMPARE(m_frame->connect_room(info), 0);
    QVERIFY(waitFor([this] { return m_sink->has("graph_end"); }));
    QCOMPARE(m_sink->first("connect").a, 0u);
    QCOMPARE(Test::roomUsers(13).size(), size_t(2));
}

// A peeker streams the watched users' pictures, each with the room the user is in: as the
// process's rooms hold it, or as the room host that the peeker was started with says, to a peeker
// it knows.
void tst_Zontra::peekerStreamsAndStopsBeforeDestroy()
{
    // Counts its callbacks in atomics, as they come on the peeker's thread while the test polls
    // them.
    struct Events : IPeekEvent
    {
        void on_connect_notify(uint32_t) override { ++connects; }
        void on_disconnect_notify() override { ++disconnects; }
        void on_clean_pic_notify() override { ++cleans; }
        void on_stop_notify(uint32_t uid, uint32_t) override { stopped = uid; }
        std::atomic<int> connects{0}, cleans{0}, disconnects{0};
        std::atomic<uint32_t> stopped{0};
    } events;
    Participant watched(11, 500, ROLE_TEACHER, "t");
    FrameCounter filter;
    IPeeker *peeker = create_peeker();
    // The peeker's thread must be gone before the sinks on this stack are.
    const auto stopPeeker = qScopeGuard([] { destroy_peeker(); });
    peeker->register_event(&events);
    const uint32_t uids[] = {500, 600};
    // A peeker that the host does not know is told nothing: its pictures come without rooms.
    const uint16_t port = g_hostPort ? g_hostPort : 9000;
    if (g_hostPort) {
        QCOMPARE(peeker->start(43, "127.0.0.1", port, 2, uids, &filter), 0);
        // The host turns this peeker away, which shows as one disconnect. Pictures still come, but
        // the room stays at 0.
        QVERIFY(waitFor([&] { return events.disconnects == 1 && filter.frames >= 4; }));
        QCOMPARE(filter.roomOf500.load(), 0u);
        Host::allowPeeker(42);
    }
    // The attempt through the host may have counted already, so the checks below compare with
    // these values and not with 0.
    const int connects = events.connects;
    const int before = filter.frames;
    QCOMPARE(peeker->start(42, "127.0.0.1", port, 2, uids, &filter), 0);
    // Waits for a picture of 600 as well, so that both watched users have been served before one
    // is dropped.
    QVERIFY(waitFor([&] { return filter.frames >= before + 4 && filter.lastUid == 600; }));
    QCOMPARE(events.connects.load(), connects + 1);
    QVERIFY(waitFor([&] { return filter.roomOf500 == 11; }));
    // The new list holds only the first uid, 500. User 600 is therefore told as stopped, and the
    // pictures are cleaned once.
    QCOMPARE(peeker->update(true, 1, uids), 0);
    QVERIFY(waitFor([&] { return events.stopped == 600 && events.cleans == 1; }));
    // Called here to check that no picture comes after it. The guard calls it once more on the way
    // out.
    destroy_peeker();
    const int frames = filter.frames;
    QTest::qWait(200);
    QCOMPARE(filter.frames.load(), frames);
}

void tst_Zontra::peekerUnregisterWaitsForCallbacks()
{
    SKIP_ROOM_ALONE
    struct SlowEvents : IPeekEvent
    {
        void on_connect_notify(uint32_t) override
        {
            // Raised before the sleep, which leaves 150 ms in which the test can unregister while
            // the call is still running.
            inside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            ++calls;
            inside = false;
        }
        void on_disconnect_notify() override {}
        void on_clean_pic_notify() override { ++calls; }
        void on_stop_notify(uint32_t, uint32_t) override { ++calls; }
        std::atomic<bool> inside{false};
        std::atomic<int> calls{0};
    };
    // On the heap, so that the test can really free the sink right after unregistering; a late
    // call would then touch freed memory.
    auto events = std::make_unique<SlowEvents>();
    IPeeker *peeker = create_peeker();
    const auto stopPeeker = qScopeGuard([] { destroy_peeker(); });
    peeker->register_event(events.get());
    const uint32_t uid = 7;
    QCOMPARE(peeker->start(1, "127.0.0.1", 1, 1, &uid, nullptr), 0);
    QVERIFY(waitFor([&] { return events->inside.load(); }));
    // Must wait for the running callback to end. The flag is checked right after it, with no delay
    // in between.
    peeker->unregister_event();
    QVERIFY(!events->inside);
    // Copied out before the sink is freed, for the comparison at the end.
    const int calls = events->calls;
    events.reset(); // the sink may go at once
    // Dropping all users would normally cause notices. They must not go to the sink that is gone.
    QCOMPARE(peeker->update(true, 0, nullptr), 0);
    QTest::qWait(200);
    QCOMPARE(calls, 1);

    // Starting and asking whether it runs from two threads at once.
    std::atomic<bool> done{false};
    // Asks without a pause while this thread starts the peeker again and again, to bring the two
    // calls together as often as possible.
    std::thread asker([&] {
        while (!done)
            (void)peeker->is_running();
    });
    for (int i = 0; i < 30; ++i) {
        QCOMPARE(peeker->start(1, "127.0.0.1", 1, 1, &uid, nullptr), 0);
        QVERIFY(peeker->is_running());
    }
    peeker->stop();
    QVERIFY(!peeker->is_running());
    // Set after the final stop(), so the asking thread covers the stop as well. It has to be
    // joined before done goes out of scope.
    done = true;
    asker.join();
}

void tst_Zontra::systemInfoAndBase64_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("encoded");
    // RFC 4648 test vectors.
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("f") << QByteArray("f") << QByteArray("Zg==");
    QTest::newRow("fo") << QByteArray("fo") << QByteArray("Zm8=");
    QTest::newRow("foo") << QByteArray("foo") << QByteArray("Zm9v");
    QTest::newRow("foobar") << QByteArray("foobar") << QByteArray("Zm9vYmFy");
    // The length is given because the text holds a NUL. FF FE 00 in groups of six bits is 63, 63,
    // 56, 0, which reads "//4A".
    QTest::newRow("binary") << QByteArray("\xff\xfe\x00", 3) << QByteArray("//4A");
}

void tst_Zontra::systemInfoAndBase64()
{
    SKIP_ROOM_ALONE
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, encoded);
    QCOMPARE(
        QByteArray::fromStdString(Base64::encodeFromArray(input.constData(), size_t(input.size()))),
        encoded);
    QVERIFY(!Base::SystemInfo::GetBrand().empty());
    QVERIFY(!Base::SystemInfo::GetModel().empty());
}

// A member reads its own record while the room hands a flood of strokes to a crowd: the read
// never waits for the hand-over (an interface thread asks this at every turn).
void tst_Zontra::ownRecordReadWhileTheRoomIsBusy()
{
    QVERIFY(connectFrame(21, 20, ROLE_STUDENT, USER_CHAT));
    Participant other(21, 30, ROLE_STUDENT, "p");
    // Makes sure the frame knows of the other member before the room is held, or the lookup could
    // fail for that reason alone.
    QVERIFY(waitFor([this] { return m_sink->has("add_user", 30); }));

    // The room is busy handing a crowd's strokes over: its members still read their records.
    std::shared_ptr<void> busy = Test::holdRoom(21);
    QVERIFY(busy);
    // Reads on a thread of its own, so that a blocked read shows as a timeout instead of stopping
    // the test.
    auto reads = std::async(std::launch::async, [this] {
        UserInfo self;
        UserInfo peer;
        const bool read = m_frame->get_local_user(self) == 0 && m_frame->get_user(30, peer) == 0;
        return read && self.uid == 20 && peer.uid == 30;
    });
    const bool done = reads.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // Released before the result is checked. A future from std::async waits for its task when
    // destroyed, so returning with the room still held could hang the test.
    busy.reset();
    QVERIFY2(done, "a member's read of its record waited for the room's hand-over");
    QVERIFY(reads.get());
}

// A member joins a room whose record holds hundreds of thousands of graph events while the
// client turns pages and opens boards: none of the client's calls waits for the join. The joiner
// gets the record whole, then what the room did meanwhile.
void tst_Zontra::lateJoinHoldsNoCallOfOthers()
{
    const int events = 300000;
    // Put in place before anybody joins, so the frame's own join below already has to take the
    // whole record.
    Test::presetGraphLog(22, strokeRecord(events));
    m_sink->countGraphItems = true;
    QVERIFY(connectFrame(22, 20, ROLE_TEACHER));
    QCOMPARE(m_sink->graphItems.load(), uint64_t(events));

    std::atomic<bool> joined{false};
    std::unique_ptr<Participant> late;
    // Joins on another thread, since building the participant takes as long as the join does. late
    // is read only after that thread has been joined.
    std::thread joining([&] {
        late = std::make_unique<Participant>(22, 30, ROLE_STUDENT, "late");
        joined = true;
    });
    double longestMs = 0;
    int calls = 0;
    // Goes on for as long as the join lasts. The page number is sent as its four raw bytes, so
    // each call sets a new value.
    for (uint32_t page = 0; !joined; ++page) {
        SleepMeter meter;
        QCOMPARE(m_frame->kv_set(0x06000000, reinterpret_cast<const char *>(&page), 4), 0);
        QCOMPARE(m_frame->request_atomic_id(1, 1), 0);
        // Keeps the longest turn, which is both calls together. Time spent running or waiting for
        // a processor is not part of it, so a loaded machine does not fail the test.
        longestMs = std::max(longestMs, meter.sleptMs());
        ++calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    joining.join();
    qInfo("%d calls during the join, the longest slept %.1f ms", calls, longestMs);
    QVERIFY2(longestMs < 50, qPrintable(QString::number(longestMs)));

    const auto seen = late->events();
    size_t items = 0;
    size_t end = 0;
    // The size of the list stands for "not seen yet", which lets the loop keep the first key
    // change and ignore the later ones.
    size_t firstKey = seen.size();
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i].kind == "graph_sync_data" && seen[i].a == SYNC_ITEM)
            ++items;
        else if (seen[i].kind == "graph_sync_data")
            end = i;
        else if (seen[i].kind == "kv_op_notify" && firstKey == seen.size())
            firstKey = i;
    }
    QCOMPARE(items, size_t(events));
    QVERIFY(end > 0);
    // What the frame did during the join must come after the end of the snapshot, not mixed into
    // it.
    QVERIFY(firstKey > end);
}

// Others hear of a newcomer once the room's records hold it: a member that looks the newcomer up
// when told finds it, join after join.
void tst_Zontra::othersHearOfANewcomerTheyCanLookUp()
{
    QVERIFY(connectFrame(23, 20, ROLE_TEACHER));
    std::atomic<int> heard{0};
    std::atomic<int> unknown{0};
    // Set only after the frame has joined, while nobody else is in the room, so it does not change
    // under a running callback.
    m_sink->onAddUser = [&](uint32_t uid) {
        UserInfo user;
        // Looks the newcomer up from inside the notice itself, the earliest moment at which a
        // member could ask.
        if (m_frame->get_user(uid, user) != 0 || user.uid != uid)
            ++unknown;
        // Raised last: once the test sees this count, the result of the lookup is already in
        // unknown.
        ++heard;
    };
    const int joins = 100;
    for (int i = 0; i < joins; ++i) {
        Participant newcomer(23, 100 + uint32_t(i), ROLE_STUDENT, "n");
        // Keeps the newcomer in the room until its lookup is done. Leaving earlier could make it
        // unknown for a good reason.
        QVERIFY(waitFor([&] { return heard == i + 1; }));
    }
    // The hook refers to locals of this function and must not outlive them.
    m_sink->onAddUser = nullptr;
    QCOMPARE(unknown.load(), 0);
}

// Late joiners one after another, each handed a record of hundreds of thousands of events while
// the class goes on writing: the room copies none of it for them, and neither the heap nor the
// resident memory grows join after join.
void tst_Zontra::lateJoinsLeaveNoMemoryBehind()
{
    SKIP_ROOM_ALONE
    const int events = 300000;
    const int joins = 6;
    // A recording grows in memory with each message, which would hide what the joins themselves
    // cost.
    Test::setRecording(24, false);
    Test::presetGraphLog(24, strokeRecord(events));
    Participant teacher(24, 10, ROLE_TEACHER, "t");
    m_sink->countGraphItems = true;

    long long peak = 0;
    std::atomic<bool> sampling{true};
    // Measured with the record already in the room, so the record itself is not counted.
    const long long base = LS::Test::heapInUse();
    // Looks at the heap each millisecond, as a copy made for one join could be gone again before
    // the next line of the test.
    std::thread sampler([&] {
        while (sampling) {
            peak = std::max(peak, LS::Test::heapInUse() - base);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // For the early returns of failed checks: a std::thread destroyed without being joined ends
    // the program.
    auto stopSampling = qScopeGuard([&] {
        sampling = false;
        sampler.join();
    });
    long long firstResident = 0;
    for (int j = 0; j < joins; ++j) {
        m_sink->graphItems = 0;
        QVERIFY(connectFrame(24, 20, ROLE_STUDENT));
        // Each joiner also gets what was written between the joins: 2000 strokes a round, so the
        // third one (j = 2) receives 304000 events.
        QCOMPARE(m_sink->graphItems.load(), uint64_t(events + j * 2000));
        m_frame->leave_room();
        // The class writes on between joins.
        for (int i = 0; i < 2000; ++i)
            QCOMPARE(teacher.sendGraph(true, std::string(30, char(i))), 0);
        // The level after the first join is the base, so memory that is taken once and then used
        // again does not count as growth.
        if (j == 0)
            firstResident = LS::Test::residentBytes();
    }
    // The sampler is stopped by hand here, and the guard must not join it a second time. peak is a
    // plain number, so it may be read only after the join.
    stopSampling.dismiss();
    sampling = false;
    sampler.join();
    const long long grown = LS::Test::residentBytes() - firstResident;
    qInfo("the heap grew by %lld KB at most during the joins; resident memory by %lld KB after "
          "the first",
          peak / 1024, grown / 1024);
    // The shift binds before the comparison, so the limit is 8388608 bytes. A single copy of the
    // record would already need 300000 * 30 = 9000000 for its events alone.
    QVERIFY2(peak < 8 << 20, qPrintable(QString::number(peak)));
    QVERIFY2(grown < 8 << 20, qPrintable(QString::number(grown)));
}

// The room host stops in the middle of a class and starts again: the zone frame hears that the
// connection is lost, and joining again it gets the room as it stood (keys, strokes, room bits).
void tst_Zontra::hostRestartKeepsTheRoom()
{
    if (!m_served)
        QSKIP("a room host's own case");
    QTemporaryDir folder;
    Host::setRecordingFolder(folder.path().toStdString());
    // Declared after the folder, so it runs before the folder is deleted: the host forgets the
    // path while it still exists.
    const auto forget = qScopeGuard([] { Host::setRecordingFolder(std::string()); });
    QVERIFY(connectFrame(43, 20, ROLE_STUDENT));
    // This participant comes in over the socket like the frame, so it loses its connection when
    // the host stops.
    Participant teacher("127.0.0.1", g_hostPort, 43, 10, Host::issueTicket(43, 10, ROLE_TEACHER),
                        "t");
    QVERIFY(teacher.joined());
    QCOMPARE(teacher.kvSet(5, "five"), 0);
    QCOMPARE(teacher.sendGraph(true, "g1"), 0);
    QCOMPARE(teacher.sendGraph(true, "g2"), 0);
    QCOMPARE(teacher.stateOp(STATE_OP_SET_ROOM_BITS, 0, ROOM_MIC_OPEN), 0);
    // The room bits were sent last. Once the frame has heard of them, the key and the strokes have
    // been taken as well.
    QVERIFY(waitFor([this] { return m_sink->has("room_state"); }));

    // The host is started again on the same port, because later joins still take it from
    // g_hostPort.
    const uint16_t port = g_hostPort;
    Host::stop();
    QVERIFY(waitFor([this] { return m_sink->has("disconnect"); }));
    QVERIFY(heard(teacher, "disconnect_notify", true));
    QCOMPARE(m_frame->kv_set(1, "x", 1), int(ERR_CONNECT_INVALID));
    teacher.leave();
    // Clears the rooms still held in memory, so that what comes back can only have come from the
    // folder.
    Test::resetRooms();
    QCOMPARE(Host::restoreRooms(), 1);
    QVERIFY(Host::start("127.0.0.1", port));

    m_frame->leave_room();
    QVERIFY(connectFrame(43, 20, ROLE_STUDENT));
    // No add_user: the teacher is not a member of the restored room, only what it left there is.
    QCOMPARE(m_sink->kinds(), (std::vector<std::string>{"connect", "kv_item", "kv_end",
                                                        "graph_item", "graph_item", "graph_end"}));
    const auto items = m_sink->items();
    // The room bit is back in the high byte of the mode word, and the strokes below still carry
    // their author, 10.
    QCOMPARE(items[0].b, uint32_t(ROOM_MIC_OPEN) << 8);
    QCOMPARE(items[1].data, std::string("five"));
    QCOMPARE(items[3].a, 10u);
    QCOMPARE(items[4].data, std::string("g2"));
}

// Joins that the host refuses, one after the other: each is told, and each link that ends by
// itself is let go on another thread than its own, whichever thread lets go of it last.
void tst_Zontra::refusedJoinsEndOneAfterAnother()
{
    if (!m_served)
        QSKIP("a room host's own case");
    ConnectRoomInfo info = roomInfo(44, 20);
    // Replaces the valid data with a ticket the host never issued. The address is right, so the
    // host itself does the refusing.
    info.room_data = "{\"room_addr\":\"127.0.0.1:" + std::to_string(g_hostPort) +
                     "\",\"room_token\":\"not-a-ticket\"}";
    for (int round = 0; round < 100; ++round) {
        m_sink->clear();
        // The call only starts the join and returns 0. The refusal comes later in the connect
        // notice.
        QCOMPARE(m_frame->connect_room(info), 0);
        QVERIFY(waitFor([this] { return m_sink->has("connect"); }));
        QCOMPARE(m_sink->first("connect").a, uint32_t(ERR_CONNECT_INVALID));
        // Let go of by the link's end alone: a new connect is taken.
        QVERIFY(waitFor([&] {
            // Tried until it is accepted, without a leave_room() for the refused join: the frame
            // must become free when the link ends. An accepted attempt is left at once, so the
            // next round starts unconnected.
            const int result = m_frame->connect_room(info);
            if (result == 0)
                m_frame->leave_room();
            return result == 0;
        }));
    }
}

int runZontraServedTests(int argc, char **argv); // tst_zontraserved.cpp

int main(int argc, char **argv)
{
    // QTest::qWaitFor() needs an application object for its event loop, so it exists before the
    // first run.
    QCoreApplication app(argc, argv);
    tst_Zontra inProcess;
    tst_ZontraServedFrame servedFrame;
    // The run in the process comes first, while no host has been started. The results are joined
    // with OR, so a failure in one run is kept whatever the others return, and each run happens in
    // any case.
    int status = QTest::qExec(&inProcess, argc, argv);
    status |= QTest::qExec(&servedFrame, argc, argv);
    status |= runZontraServedTests(argc, argv);
    return status;
}

#include "tst_zontra.moc"
