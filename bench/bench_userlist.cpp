// The user list in a room that 200 participants join, change a state in and leave: each
// event is timed from the bridge's signal arriving on the GUI thread to the list showing it
// (the row's record changed and the row painted again), against the bare hop of the same
// signal from the library's thread to the GUI thread, measured on the same events. The
// window is made tall enough to show all 200 rows, so every change is on screen and a join
// or a leave repaints all rows below it.
#include "Base/Locale.h"
#include "ClassroomWindow/UserList/UserListItemModel.h"
#include "ClassroomWindow/UserList/UserListTable.h"
#include "ClassroomWindow/UserList/UserListView.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "IZoneFrame.h"
#include "ZontraTestControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPaintEvent>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRoom = 57;
constexpr uint32_t kSelf = 100;
constexpr uint32_t kFirstUid = 5000;
constexpr int kUsers = 200;
constexpr int kRowHeight = 42;
constexpr int kEventTimeoutMs = 3000;

using Clock = std::chrono::steady_clock;

int64_t nowNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

bool runUntil(const std::function<bool()> &done, int ms)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    poll.start(5);
    loop.exec();
    return done();
}

enum Kind { Join, Change, Leave };

struct Percentiles
{
    double p50 = 0;
    double p99 = 0;
    double max = 0;
};

Percentiles percentiles(std::vector<int64_t> nanos)
{
    Percentiles result;
    if (nanos.empty())
        return result;
    std::sort(nanos.begin(), nanos.end());
    const auto at = [&](double q) {
        return double(nanos[std::min(nanos.size() - 1, size_t(q * double(nanos.size())))]) / 1000;
    };
    result.p50 = at(0.50);
    result.p99 = at(0.99);
    result.max = double(nanos.back()) / 1000;
    return result;
}

// One event in flight at a time: the bridge's signal on the library's thread (sent), its
// arrival on the GUI thread (arrived), and the end of the paint that shows it (shown).
class Timing : public QObject
{
public:
    Timing(LS::UserListView *view) : m_view(view)
    {
        m_model = view->findChild<LS::UserListItemModel *>();
        m_table = view->findChild<LS::UserListTable *>();
        m_table->viewport()->installEventFilter(this);
    }

    void expect(Kind kind, uint32_t uid)
    {
        m_kind = kind;
        m_uid = uid;
        m_sent = 0;
        m_arrived = 0;
        m_shown = 0;
        m_target = QRect();
    }
    bool done() const { return m_shown != 0; }

    // On the library's thread, as the bridge emits.
    void sent(uint32_t uid)
    {
        if (uid == m_uid.load())
            m_sent = nowNanos();
    }
    // On the GUI thread, before the list's own slot runs.
    void arrived(uint32_t uid)
    {
        if (uid != m_uid.load() || m_arrived)
            return;
        m_arrived = nowNanos();
        // A row that goes or changes is painted where it stands now.
        const int row = rowOf(uid);
        if (row >= 0)
            m_target = rowRect(row);
    }

    std::vector<int64_t> hop[3];
    std::vector<int64_t> shown[3];
    int missed = 0;

    void record(bool finished)
    {
        if (!finished || !m_sent || !m_arrived) {
            ++missed;
            return;
        }
        hop[m_kind].push_back(m_arrived - m_sent);
        shown[m_kind].push_back(m_shown - m_arrived);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_painting || !m_arrived || m_shown)
            return false;
        const int row = rowOf(m_uid);
        if (!applied(row))
            return false;
        const QRect target = m_kind == Join ? rowRect(row) : m_target;
        if (!static_cast<QPaintEvent *>(event)->region().intersects(target))
            return false;
        // Paint now, so that the time taken is the end of painting.
        m_painting = true;
        QCoreApplication::sendEvent(watched, event);
        m_painting = false;
        m_shown = nowNanos();
        return true;
    }

private:
    const Zontra::UserInfo *rowAt(int row) const
    {
        return reinterpret_cast<const Zontra::UserInfo *>(
            quintptr(m_model->data(m_model->index(row, 0)).toLongLong()));
    }
    int rowOf(uint32_t uid) const
    {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (rowAt(row)->uid == uid)
                return row;
        }
        return -1;
    }
    QRect rowRect(int row) const
    {
        return m_table->visualRect(m_model->index(row, 0)) |
               m_table->visualRect(m_model->index(row, m_model->columnCount() - 1));
    }
    bool applied(int row) const
    {
        switch (m_kind) {
        case Join:
            return row >= 0;
        case Change:
            return row >= 0 && (rowAt(row)->state & Zontra::USER_MIC);
        case Leave:
            return row < 0;
        }
        return false;
    }

    LS::UserListView *m_view;
    LS::UserListItemModel *m_model = nullptr;
    LS::UserListTable *m_table = nullptr;
    Kind m_kind = Join;
    std::atomic<uint32_t> m_uid{0};
    std::atomic<int64_t> m_sent{0};
    int64_t m_arrived = 0;
    int64_t m_shown = 0;
    QRect m_target;
    bool m_painting = false;
};

bool enterRoom()
{
    LS::ZoneFrameWrapper *bridge = LS::ZoneFrameWrapper::GetInstance();
    Zontra::Test::presetUser(kRoom, kSelf, 9, Zontra::USER_CHAT);
    bool entered = false;
    QObject context;
    QObject::connect(bridge, &LS::ZoneFrameWrapper::signal_on_graph_sync_data, &context,
                     [&] { entered = true; });
    Zontra::ConnectRoomInfo info;
    info.uid = kSelf;
    info.room_id = kRoom;
    info.nick_name = "王老师";
    return bridge->GetZoneFrameInterface()->connect_room(info) == 0 &&
           runUntil([&] { return entered; }, 5000);
}

std::map<std::string, std::string> g_summary;

void UserListRoom(benchmark::State &state)
{
    using W = LS::ZoneFrameWrapper;
    W *bridge = W::GetInstance();
    if (!enterRoom()) {
        state.SkipWithError("cannot enter the room");
        return;
    }
    // The probes are connected before the list, so their queued calls run before its own.
    QObject probe;
    std::unique_ptr<Timing> timing;
    std::atomic<Timing *> current{nullptr};
    auto sent = [&](uint uid) {
        if (Timing *t = current.load())
            t->sent(uid);
    };
    auto arrived = [&](uint uid) {
        if (Timing *t = current.load())
            t->arrived(uid);
    };
    QObject::connect(
        bridge, &W::signal_on_remote_user_add, &probe,
        [&](const LS::UserInfo &user) { sent(user.uid); }, Qt::DirectConnection);
    QObject::connect(
        bridge, &W::signal_on_del_user, &probe, [&](const LS::UserInfo &user) { sent(user.uid); },
        Qt::DirectConnection);
    QObject::connect(
        bridge, &W::signal_on_user_mic_state_change, &probe, [&](uint uid, bool) { sent(uid); },
        Qt::DirectConnection);
    QObject::connect(bridge, &W::signal_on_remote_user_add, &probe,
                     [&](const LS::UserInfo &user) { arrived(user.uid); });
    QObject::connect(bridge, &W::signal_on_del_user, &probe,
                     [&](const LS::UserInfo &user) { arrived(user.uid); });
    QObject::connect(bridge, &W::signal_on_user_mic_state_change, &probe,
                     [&](uint uid, bool) { arrived(uid); });

    LS::UserListView view;
    view.setFixedSize(632, 200 + kUsers * kRowHeight);
    view.show();
    timing = std::make_unique<Timing>(&view);
    current = timing.get();
    runUntil([] { return false; }, 300); // the first paint is over

    std::vector<std::unique_ptr<Zontra::Test::Participant>> people;
    auto timed = [&](Kind kind, uint32_t uid, const std::function<void()> &act) {
        timing->expect(kind, uid);
        act();
        timing->record(runUntil([&] { return timing->done(); }, kEventTimeoutMs));
    };
    for (auto _ : state) {
        for (int i = 0; i < kUsers; ++i) {
            const uint32_t uid = kFirstUid + uint32_t(i);
            timed(Join, uid, [&] {
                people.push_back(std::make_unique<Zontra::Test::Participant>(
                    kRoom, uid, 6, "学生" + std::to_string(i)));
            });
        }
        for (int i = 0; i < kUsers; ++i) {
            const uint32_t uid = kFirstUid + uint32_t(i);
            timed(Change, uid, [&] {
                people[size_t(i)]->stateOp(Zontra::STATE_OP_SET_USER_BITS, uid, Zontra::USER_MIC);
            });
        }
        for (int i = kUsers - 1; i >= 0; --i) {
            const uint32_t uid = kFirstUid + uint32_t(i);
            timed(Leave, uid, [&] { people[size_t(i)]->leave(); });
        }
        people.clear();
    }

    std::vector<int64_t> allShown, allHop;
    const char *names[] = {"join", "state change", "leave"};
    for (int kind = Join; kind <= Leave; ++kind) {
        const Percentiles s = percentiles(timing->shown[kind]);
        const Percentiles h = percentiles(timing->hop[kind]);
        allShown.insert(allShown.end(), timing->shown[kind].begin(), timing->shown[kind].end());
        allHop.insert(allHop.end(), timing->hop[kind].begin(), timing->hop[kind].end());
        char line[200];
        std::snprintf(line, sizeof line,
                      "shown p50 %.0f µs, p99 %.0f µs, max %.0f µs; bare hop p50 %.0f µs, "
                      "p99 %.0f µs (%zu events)",
                      s.p50, s.p99, s.max, h.p50, h.p99, timing->shown[kind].size());
        g_summary[names[kind]] = line;
    }
    const Percentiles s = percentiles(allShown);
    const Percentiles h = percentiles(allHop);
    state.counters["shown_p50_us"] = s.p50;
    state.counters["shown_p99_us"] = s.p99;
    state.counters["hop_p50_us"] = h.p50;
    state.counters["hop_p99_us"] = h.p99;
    state.counters["missed"] = timing->missed;
    char line[200];
    std::snprintf(line, sizeof line,
                  "shown p50 %.0f µs, p99 %.0f µs; bare hop p50 %.0f µs, p99 %.0f µs; %d of %d "
                  "events not shown within %d ms",
                  s.p50, s.p99, h.p50, h.p99, timing->missed, 3 * kUsers, kEventTimeoutMs);
    g_summary["all"] = line;
    // Nothing on the library's thread may still reach the timing when it goes.
    current = nullptr;
    QObject::disconnect(bridge, nullptr, &probe, nullptr);
    Zontra::Test::drain();
    timing.reset();
    bridge->GetZoneFrameInterface()->leave_room();
}
BENCHMARK(UserListRoom)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The client's log writes on its own thread; printing every line here would measure the
// console instead.
void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    qInstallMessageHandler(dropMessages);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    LS::Locale::GetInstance()->Init(QStringLiteral(":/Locales/zh-CN.txt"));
    if (!LS::ZoneFrameWrapper::GetInstance()->Init()) {
        std::fprintf(stderr, "the zone frame is not available\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    for (const auto &entry : g_summary)
        std::printf("%s: %s\n", entry.first.c_str(), entry.second.c_str());
    LS::ZoneFrameWrapper::GetInstance()->UnInit();
    LS::ZoneFrameWrapper::DestroyInstance();
    Zontra::Test::resetRooms();
    benchmark::Shutdown();
    return 0;
}
