#include "../../../../LogUploader/upload/Base64.h"
#include "IEndpointDevEventCB.h"
#include "IPeeker.h"
#include "IVideoFilter.h"
#include "IWBZoneEvent.h"
#include "IZoneFrame.h"
#include "SystemInfo.h"
#include "ZontraTestControl.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

using namespace Zontra;
using Zontra::Test::Participant;

namespace {

// Records room callbacks by name with the thread they came on.
class SinkRecorder : public IWBZoneEvent, public IEndpointDevEventCB
{
public:
    struct Item
    {
        std::string kind;
        uint32_t a = 0;
        uint32_t b = 0;
        std::string data;
    };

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
    bool sawCallerThread() const { return m_onCaller; }
    std::thread::id caller = std::this_thread::get_id();

    void on_connect_notify(uint32_t r, uint8_t, uint32_t room, uint32_t mode, uint8_t) override
    {
        add("connect", r, mode, std::to_string(room));
    }
    void on_disconnect_notify() override { add("disconnect"); }
    void on_reconnect_notify(uint64_t) override {}
    void on_add_user(const UserInfo &u) override { add("add_user", u.uid, u.role); }
    void on_del_user(const UserInfo &u) override { add("del_user", u.uid); }
    void on_open_local_mic_notify() override { add("open_local_mic"); }
    void on_close_local_mic_notify() override {}
    void on_open_remote_mic_notify(uint32_t) override {}
    void on_close_remote_mic_notify(uint32_t) override {}
    void on_mic_queue_notify(const uint32_t *, int) override {}
    void on_ctrl_message(uint32_t s, uint32_t r, uint8_t, const char *d, uint16_t l) override
    {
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
    void on_kickout_notify(uint32_t) override {}
    void on_error(uint32_t code) override { add("error", code); }
    void on_lock_notify() override { add("lock"); }
    void on_graph_data(uint32_t uid, const char *d, int l) override
    {
        add("graph", uid, 0, std::string(d, size_t(l)));
    }
    void on_graph_sync_data(SyncStatus s, uint32_t uid, const char *d, int l) override
    {
        add(s == SYNC_END ? "graph_end" : "graph_item", uid, 0, d ? std::string(d, size_t(l)) : "");
    }
    void on_publish_notify(uint8_t, const char *, int) override {}
    void on_state_info(const char *) override {}
    void on_vch_connect_notify(int) override {}
    void on_vch_error_notify(int) override {}
    void on_vch_disconnect_notify() override {}
    void on_vch_start_record(uint8_t pic, int) override { add("start_record", pic); }
    void on_vch_stop_record(uint8_t) override {}
    void on_vch_start_play(uint8_t, uint32_t) override {}
    void on_vch_stop_play(uint8_t, uint32_t) override {}
    void on_vch_state(uint32_t, uint32_t) override {}
    void on_vch_adjust(uint8_t, uint32_t, int) override {}
    void on_kv_op_notify(KVOperation op, uint32_t key, const char *d, int l) override
    {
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

class FrameCounter : public ILocalVideoFilter, public IRemoteVideoFilter, public IPeekerFilter
{
public:
    void on_local_video(uint8_t, const VideoFrame &frame) override { check(frame); }
    void on_remote_video(uint32_t uid, uint8_t, const VideoFrame &frame) override
    {
        lastUid = uid;
        check(frame);
    }
    int write(uint32_t uid, uint32_t room, const VideoFrame &frame) override
    {
        lastUid = uid;
        if (uid == 500)
            roomOf500 = room;
        check(frame);
        return 0;
    }
    void check(const VideoFrame &frame)
    {
        // Touch the last byte of each plane: a short plane shows up under the sanitizers.
        const size_t chroma = size_t(frame.u_stride) * (frame.height / 2);
        volatile uint8_t sink = frame.y[size_t(frame.y_stride) * frame.height - 1] +
                                frame.u[chroma - 1] + frame.v[chroma - 1];
        (void)sink;
        if (frame.width && frame.height && frame.y_stride >= int(frame.width))
            ++frames;
    }
    std::atomic<int> frames{0};
    std::atomic<uint32_t> lastUid{0};
    std::atomic<uint32_t> roomOf500{0};
};

bool waitFor(const std::function<bool()> &condition, int ms = 5000)
{
    return QTest::qWaitFor(condition, ms);
}

} // namespace

class tst_Zontra : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void participantsSeeJoinsAndLeaves();
    void messagesReachReceiversWithoutEcho();
    void keyValuesReachEveryoneAndStay();
    void graphEventsLoggedOnlyWhenReliable();
    void idBlocksNeverOverlap();
    void stateOperations_data();
    void stateOperations();
    void roomBitsShiftIntoModeWord();
    void connectDeliversSnapshotsInOrder();
    void connectAnswersOnLibraryThread();
    void repeatedConnectIsRefused();
    void videoFiltersGetFramesUntilRemoved();
    void devicesComeAndGo();
    void replayPlaysSeeksAndFinishes();
    void peekerStreamsAndStopsBeforeDestroy();
    void systemInfoAndBase64_data();
    void systemInfoAndBase64();

private:
    IZoneFrame *connectFrame(uint32_t room, uint32_t uid, int32_t role, uint32_t state = 0);

    SinkRecorder *m_sink = nullptr;
    IZoneFrame *m_frame = nullptr;
};

void tst_Zontra::init()
{
    m_sink = new SinkRecorder;
    m_frame = create_zone_frame();
    QVERIFY(m_frame);
    QCOMPARE(m_frame->register_event(m_sink, nullptr, m_sink, 1), 0);
}

void tst_Zontra::cleanup()
{
    m_frame->shutdown();
    destroy_zone_frame();
    delete m_sink;
    Test::resetRooms();
}

IZoneFrame *tst_Zontra::connectFrame(uint32_t room, uint32_t uid, int32_t role, uint32_t state)
{
    Test::presetUser(room, uid, role, state);
    ConnectRoomInfo info;
    info.uid = uid;
    info.room_id = room;
    info.course_id = "course-1";
    info.nick_name = "me";
    if (m_frame->connect_room(info) != 0)
        return nullptr;
    if (!waitFor([this] { return m_sink->has("kv_end") && m_sink->has("graph_end"); }))
        return nullptr;
    return m_frame;
}

void tst_Zontra::participantsSeeJoinsAndLeaves()
{
    Participant teacher(1, 10, ROLE_TEACHER, "t");
    {
        Participant student(1, 20, ROLE_STUDENT, "s");
        QCOMPARE(Test::roomUsers(1).size(), size_t(2));
        const auto joined = teacher.eventsOf("add_user");
        QCOMPARE(joined.size(), size_t(1));
        QCOMPARE(joined[0].a, 20u);
        QCOMPARE(joined[0].data, std::string("s"));
    }
    const auto left = teacher.eventsOf("del_user");
    QCOMPARE(left.size(), size_t(1));
    QCOMPARE(left[0].a, 20u);
    QCOMPARE(Test::roomUsers(1).size(), size_t(1));
}

void tst_Zontra::messagesReachReceiversWithoutEcho()
{
    Participant a(1, 10, ROLE_TEACHER, "a");
    Participant b(1, 20, ROLE_STUDENT, "b");
    Participant c(1, 30, ROLE_STUDENT, "c");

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
    QVERIFY(a.sendCtrl(0, std::string(70000, 'x')) != 0);
}

void tst_Zontra::keyValuesReachEveryoneAndStay()
{
    Participant a(1, 10, ROLE_TEACHER, "a");
    Participant b(1, 20, ROLE_STUDENT, "b");
    QCOMPARE(a.kvSet(0x06000000, "{\"is_on\":true}"), 0);
    for (Participant *p : {&a, &b}) {
        const auto ops = p->eventsOf("kv_op_notify");
        QCOMPARE(ops.size(), size_t(1));
        QCOMPARE(ops[0].a, uint32_t(KV_SET));
        QCOMPARE(ops[0].b, 0x06000000u);
    }
    QCOMPARE(Test::roomStore(1).at(0x06000000), std::string("{\"is_on\":true}"));
    QCOMPARE(b.kvDelete(0x06000000), 0);
    QCOMPARE(a.eventsOf("kv_op_notify").back().a, uint32_t(KV_DELETE));
    QVERIFY(Test::roomStore(1).empty());
}

void tst_Zontra::graphEventsLoggedOnlyWhenReliable()
{
    Participant a(1, 10, ROLE_TEACHER, "a");
    Participant b(1, 20, ROLE_STUDENT, "b");
    QCOMPARE(a.sendGraph(true, "stroke"), 0);
    QCOMPARE(a.sendGraph(false, "pointer"), 0);
    QVERIFY(a.eventsOf("graph_data").empty());
    QCOMPARE(b.eventsOf("graph_data").size(), size_t(2));
    const auto log = Test::roomGraphLog(1);
    QCOMPARE(log.size(), size_t(1));
    QCOMPARE(log[0].first, 10u);
    QCOMPARE(log[0].second, std::string("stroke"));
}

void tst_Zontra::idBlocksNeverOverlap()
{
    Participant a(1, 10, ROLE_TEACHER, "a");
    Participant b(1, 20, ROLE_STUDENT, "b");
    QCOMPARE(a.requestAtomicId(0, 5000), 0);
    QCOMPARE(b.requestAtomicId(0, 1000), 0);
    QCOMPARE(a.requestAtomicId(0, 5000), 0);
    std::vector<std::pair<uint32_t, uint32_t>> blocks;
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
    std::vector<uint32_t> z;
    for (const auto &e : a.eventsOf("atomic_id_notify"))
        if (e.a == 1)
            z.push_back(e.b);
    QCOMPARE(z.size(), size_t(2));
    QVERIFY(z[0] < z[1]);
    QVERIFY(a.requestAtomicId(2, 1) != 0);
}

void tst_Zontra::stateOperations_data()
{
    QTest::addColumn<int>("senderRole");
    QTest::addColumn<bool>("ownBits");
    QTest::addColumn<int>("operation");
    QTest::addColumn<uint>("value");
    QTest::addColumn<uint>("startBits");
    QTest::addColumn<uint>("endBits");
    QTest::addColumn<QStringList>("changes");

    QTest::newRow("teacher opens mic")
        << 9 << false << 3 << 0x1u << 0u << 0x1u << QStringList{"user_mic_state_change"};
    QTest::newRow("stage with mic")
        << 9 << false << 3 << 0x3u << 0u << 0x3u
        << QStringList{"user_mic_state_change", "user_stage_state_change"};
    QTest::newRow("assistant clears 0x73")
        << 12 << false << 4 << 0x73u << 0x7Fu << 0x0Cu
        << QStringList{"user_mic_state_change", "user_stage_state_change", "user_auth_state_change",
                       "user_head_state_change", "user_pen_state_change"};
    QTest::newRow("setting a set bit changes nothing")
        << 9 << false << 3 << 0x4u << 0x4u << 0x4u << QStringList{};
    QTest::newRow("kick") << 9 << false << 3 << 0x8u << 0u << 0x8u
                          << QStringList{"user_kick_state_change"};
    QTest::newRow("student on other") << 6 << false << 3 << 0x10u << 0u << 0u << QStringList{};
    QTest::newRow("student on own bits")
        << 6 << true << 3 << 0x1u << 0u << 0x1u << QStringList{"user_mic_state_change"};
}

void tst_Zontra::stateOperations()
{
    QFETCH(int, senderRole);
    QFETCH(bool, ownBits);
    QFETCH(int, operation);
    QFETCH(uint, value);
    QFETCH(uint, startBits);
    QFETCH(uint, endBits);
    QFETCH(QStringList, changes);

    Participant sender(1, 10, senderRole, "sender");
    Participant target(1, 20, ROLE_STUDENT, "target", startBits);
    Participant &changed = ownBits ? sender : target;
    if (ownBits) // the sender changes its own bits, starting from the same value
        QCOMPARE(sender.stateOp(4, 10, 0xFF), 0);
    target.clearEvents();
    sender.clearEvents();

    const int result = sender.stateOp(operation, changed.uid(), value);
    QStringList seen;
    for (const auto &e : target.events()) {
        if (e.kind.find("_state_change") != std::string::npos) {
            seen << QString::fromStdString(e.kind);
            QCOMPARE(e.a, changed.uid());
        }
    }
    QCOMPARE(seen, changes);
    for (const UserInfo &user : Test::roomUsers(1)) {
        if (user.uid == changed.uid())
            QCOMPARE(user.state, endBits);
    }
    const bool forbidden = senderRole == 6 && !ownBits;
    QCOMPARE(result != 0, forbidden);
    QCOMPARE(sender.eventsOf("error").size(), size_t(forbidden ? 1 : 0));
    if (forbidden)
        QCOMPARE(sender.eventsOf("error")[0].a, 902u);
    QCOMPARE(target.eventsOf("kickout_notify").size(), size_t(value == 0x8 ? 1 : 0));
}

void tst_Zontra::roomBitsShiftIntoModeWord()
{
    Participant teacher(1, 10, ROLE_TEACHER, "t");
    Participant student(1, 20, ROLE_STUDENT, "s");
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
    QCOMPARE(student.stateOp(5, 0, 2), 902);
    QCOMPARE(Test::roomModeWord(1), uint16_t(0x100));
}

void tst_Zontra::connectDeliversSnapshotsInOrder()
{
    Participant teacher(7, 10, ROLE_TEACHER, "t");
    teacher.kvSet(2, "two");
    teacher.kvSet(1, "one");
    teacher.sendGraph(true, "g1");
    teacher.sendGraph(true, "g2");
    teacher.stateOp(5, 0, 2);

    QVERIFY(connectFrame(7, 20, ROLE_STUDENT));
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
    std::map<uint32_t, UserInfo> others;
    QCOMPARE(m_frame->get_user_map(others), 0);
    QCOMPARE(others.size(), size_t(1));
    std::list<uint32_t> everybody;
    QCOMPARE(m_frame->get_user_list(everybody), 0);
    QCOMPARE(everybody, (std::list<uint32_t>{10, 20}));
    QCOMPARE(teacher.eventsOf("add_user").at(0).a, 20u);

    // An empty room still ends both snapshots.
    m_frame->leave_room();
    QCOMPARE(teacher.eventsOf("del_user").at(0).a, 20u);
    m_sink->clear();
    QVERIFY(connectFrame(8, 20, ROLE_STUDENT));
    QCOMPARE(m_sink->kinds(), (std::vector<std::string>{"connect", "kv_end", "graph_end"}));
}

void tst_Zontra::connectAnswersOnLibraryThread()
{
    UserInfo self;
    QVERIFY(m_frame->get_local_user(self) != 0);
    QVERIFY(m_frame->kv_set(1, "x", 1) != 0);
    QVERIFY(connectFrame(3, 20, ROLE_TEACHER));
    Participant student(3, 30, ROLE_STUDENT, "s");
    for (int i = 0; i < 200; ++i)
        student.sendCtrl(20, std::to_string(i));
    QVERIFY(waitFor([this] { return m_sink->items().size() >= 3 + 1 + 200; }));
    int next = 0;
    for (const auto &item : m_sink->items()) {
        if (item.kind == "ctrl")
            QCOMPARE(item.data, std::to_string(next++));
    }
    QCOMPARE(next, 200);
    QVERIFY(!m_sink->sawCallerThread());
}

void tst_Zontra::repeatedConnectIsRefused()
{
    QVERIFY(connectFrame(3, 20, ROLE_STUDENT));
    ConnectRoomInfo info;
    info.uid = 20;
    info.room_id = 3;
    QCOMPARE(m_frame->connect_room(info), int(ERR_REPEAT_CONNECT));
    info.uid = 0;
    m_frame->leave_room();
    QCOMPARE(m_frame->connect_room(info), int(ERR_INVALID_PARAM));
    // Somebody else already in the room under the same uid.
    Participant twin(4, 21, ROLE_STUDENT, "twin");
    info.uid = 21;
    info.room_id = 4;
    m_sink->clear();
    QCOMPARE(m_frame->connect_room(info), 0);
    QVERIFY(waitFor([this] { return m_sink->has("connect"); }));
    QCOMPARE(m_sink->items().at(0).a, uint32_t(ERR_REPEAT_CONNECT));
    UserInfo self;
    QVERIFY(m_frame->get_local_user(self) != 0);
}

void tst_Zontra::videoFiltersGetFramesUntilRemoved()
{
    QVERIFY(connectFrame(5, 20, ROLE_TEACHER));
    Participant student(5, 30, ROLE_STUDENT, "s");
    FrameCounter local, remote;
    m_frame->add_local_video_filter(&local);
    m_frame->add_remote_video_filter(&remote);
    QCOMPARE(m_frame->start_video_record(0), 0);
    QVERIFY(waitFor([this] { return m_sink->has("start_record"); }));
    m_frame->play_user_video(30, 0);

    QElapsedTimer timer;
    timer.start();
    QVERIFY(waitFor([&] { return local.frames >= 15; }));
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(elapsed > 600 && elapsed < 3000, QByteArray::number(elapsed)); // about 15 per second
    QVERIFY(waitFor([&] { return remote.frames >= 3; }));
    QCOMPARE(remote.lastUid.load(), 30u);

    m_frame->remove_local_video_filter(&local);
    m_frame->remove_remote_video_filter(&remote);
    const int localAfter = local.frames;
    const int remoteAfter = remote.frames;
    QTest::qWait(300);
    QCOMPARE(local.frames.load(), localAfter);
    QCOMPARE(remote.frames.load(), remoteAfter);
}

void tst_Zontra::devicesComeAndGo()
{
    char name[128] = {};
    QCOMPARE(m_frame->get_mic_count(), 2);
    QCOMPARE(m_frame->get_mic_name(-1, name), 0);
    QCOMPARE(std::string(name), std::string("Built-in Microphone"));
    m_frame->select_mic("USB Microphone", 14);
    QCOMPARE(m_frame->get_mic_name(-1, name), 0);
    QCOMPARE(std::string(name), std::string("USB Microphone"));
    QVERIFY(m_frame->get_mic_name(5, name) != 0);

    QVERIFY(Test::addDevice(Test::Camera, "Document Camera"));
    QCOMPARE(m_frame->get_camera_count(), 3);
    QVERIFY(Test::removeDevice(Test::Microphone, "USB Microphone"));
    QVERIFY(waitFor([this] { return m_sink->has("dev_default"); }));
    QCOMPARE(m_sink->kinds(),
             (std::vector<std::string>{"dev_added", "dev_removed", "dev_default"}));
    QCOMPARE(m_frame->get_mic_name(-1, name), 0);
    QCOMPARE(std::string(name), std::string("Built-in Microphone"));
    QVERIFY(!Test::removeDevice(Test::Microphone, "USB Microphone"));

    QVERIFY(m_frame->get_mic_level() <= 100);
    m_frame->set_speaker_volume(300);
    QCOMPARE(m_frame->get_speaker_volume(), 255u);
    QVERIFY(Test::fireRoomEvent([](IWBZoneEvent &sink) { sink.on_lock_notify(); }));
    QVERIFY(waitFor([this] { return m_sink->has("lock"); }));
}

void tst_Zontra::replayPlaysSeeksAndFinishes()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("room.rec")).toStdString();
    {
        Participant teacher(9, 10, ROLE_TEACHER, "t");
        Participant student(9, 20, ROLE_STUDENT, "s");
        teacher.kvSet(1, "state");
        teacher.sendGraph(true, "stroke");
        QTest::qWait(400);
        teacher.stateOp(3, 20, 0x2);
        teacher.sendCtrl(0, "praise");
        QVERIFY(Test::saveRecording(9, path));
    }
    ConnectRoomInfo info;
    info.uid = 88888888;
    info.room_id = 9;
    info.replay = true;
    info.replay_path = dir.filePath(QStringLiteral("missing.rec")).toStdString();
    QVERIFY(!m_frame->open_replay(info));

    info.replay_path = path;
    IReplayPlayer *player = m_frame->open_replay(info);
    QVERIFY(player);
    QVERIFY(waitFor([this] { return m_sink->has("rep_finished"); }));
    std::vector<std::string> kinds;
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
    QCOMPARE(self.uid, 88888888u);

    // Seeking plays the state up to the position again, right after the notice.
    m_sink->clear();
    player->seek(100);
    QVERIFY(waitFor([this] { return m_sink->has("graph"); }));
    const auto afterSeek = m_sink->kinds();
    QCOMPARE(afterSeek.at(0), std::string("rep_seek"));
    player->pause();
    QCOMPARE(player->state(), int(IReplayPlayer::STATE_PAUSED));
    m_sink->clear();
    QTest::qWait(600);
    QVERIFY(!m_sink->has("stage"));
    player->resume();
    QVERIFY(waitFor([this] { return m_sink->has("rep_finished"); }));
    QVERIFY(m_sink->has("stage"));
    m_frame->leave_room();
}

void tst_Zontra::peekerStreamsAndStopsBeforeDestroy()
{
    struct Events : IPeekEvent
    {
        void on_connect_notify(uint32_t) override { ++connects; }
        void on_disconnect_notify() override {}
        void on_clean_pic_notify() override { ++cleans; }
        void on_stop_notify(uint32_t uid, uint32_t) override { stopped = uid; }
        std::atomic<int> connects{0}, cleans{0};
        std::atomic<uint32_t> stopped{0};
    } events;
    Participant watched(11, 500, ROLE_TEACHER, "t");
    FrameCounter filter;
    IPeeker *peeker = create_peeker();
    // The peeker's thread must be gone before the sinks on this stack are.
    const auto stopPeeker = qScopeGuard([] { destroy_peeker(); });
    peeker->register_event(&events);
    const uint32_t uids[] = {500, 600};
    QCOMPARE(peeker->start(42, "127.0.0.1", 9000, 2, uids, &filter), 0);
    QVERIFY(waitFor([&] { return filter.frames >= 4 && filter.lastUid == 600; }));
    QCOMPARE(events.connects.load(), 1);
    QVERIFY(waitFor([&] { return filter.roomOf500 == 11; }));
    QCOMPARE(peeker->update(true, 1, uids), 0);
    QVERIFY(waitFor([&] { return events.stopped == 600 && events.cleans == 1; }));
    destroy_peeker();
    const int frames = filter.frames;
    QTest::qWait(200);
    QCOMPARE(filter.frames.load(), frames);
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
    QTest::newRow("binary") << QByteArray("\xff\xfe\x00", 3) << QByteArray("//4A");
}

void tst_Zontra::systemInfoAndBase64()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, encoded);
    QCOMPARE(
        QByteArray::fromStdString(Base64::encodeFromArray(input.constData(), size_t(input.size()))),
        encoded);
    QVERIFY(!Base::SystemInfo::GetBrand().empty());
    QVERIFY(!Base::SystemInfo::GetModel().empty());
}

QTEST_GUILESS_MAIN(tst_Zontra)
#include "tst_zontra.moc"
