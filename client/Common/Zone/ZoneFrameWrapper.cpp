/*
 * Stands between the real-time library and the client's views. The library's callbacks pass
 * through Join into one line of events, guarded by m_roomMutex, where a replay's reader may wait,
 * a member's event may be refused and an overfull line is dropped. A queued TellRoomEvents takes
 * the events out in short turns on this object's thread, keeps m_members in step under
 * m_membersMutex and emits the signals. The setters and senders go the other way, straight to the
 * library. Init comes before them, and UnInit stops the library before it clears the line.
 */
#include "ZoneFrameWrapper.h"

#include "Base/Locale.h"
#include "Base/log/Log.h"
#include "Base/log/LogExcerpt.h"
#include "ClassroomWindow/UserList/RotateStageManager.h"
#include "Common/Sync/ForeignText.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Http/Statistic/Statistic.h"
#include "IZoneFrame.h"
#include "UserConfig.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QScopedValueRollback>
#include <QStandardPaths>
#include <QThread>
#include <QtDebug>

#include <cstring>
#include <map>

namespace LS {

namespace {

// The operations StateOp hands to the library. Bits are set and cleared by separate operations, so
// a change names just the bits it means and leaves the rest of the word alone.
constexpr int kOpRoomState = 1;
constexpr int kOpRoomMode = 2;
constexpr int kOpSetUserBits = 3;
constexpr int kOpClearUserBits = 4;
constexpr int kOpSetRoomBits = 5;
constexpr int kOpClearRoomBits = 6;

// This bit forbids, while the next one permits: SetRoomChatState therefore clears its bit to allow
// chat, and SetRoomMicState sets its bit to open the microphones.
constexpr unsigned kRoomBitChatForbidden = 1;
constexpr unsigned kRoomBitMicOpen = 2;
constexpr unsigned kRoomBitAnswerSheet = 4;
// The answer sheet as it is read back from the room mode. It is a different bit in a different
// word from kRoomBitAnswerSheet, which is what this client sends.
constexpr unsigned kModeAnswerSheet = 0x400;

constexpr int kRotateStageCount = 7;

// How long one turn of the GUI thread's event loop tells the room's waiting events, and how
// long while a long line waits: the interface still answers meanwhile.
constexpr int kRoomEventShareMs = 8;
constexpr int kCatchUpShareMs = 25;
// A member's graph events are taken from the line this many at most at a time: a run told
// past a share outlasts it by well under a millisecond.
constexpr int kRunEvents = 64;

// A bigger record than this client writes is refused before anything reads it.
bool refusedRecord(const char *callback, uint32_t key, int length)
{
    // A record of exactly 262,144 bytes still passes. A negative length passes too, and copyBytes
    // then makes empty data of it.
    if (length <= RoomIntake::kMaxRecordBytes)
        return false;
    qWarning().nospace() << callback << " key=" << key << ": a record of " << length
                         << " bytes refused";
    return true;
}

ZoneFrameWrapper *g_instance = nullptr;

QString fromUtf8OrNull(const char *text)
{
    // Null text gives a null string, so a receiver can still tell it from an empty one.
    return text ? QString::fromUtf8(text) : QString();
}

QByteArray copyBytes(const char *data, int length)
{
    // The bytes are copied, because the event is told long after the callback that brought the
    // pointer has returned.
    return data && length > 0 ? QByteArray(data, length) : QByteArray();
}

// A participant as every view shows them: the name is each member's own choice, of any size
// and any characters.
Zontra::UserInfo shown(Zontra::UserInfo user, bool *cutOff = nullptr)
{
    user.name = ForeignText::name(user.name, cutOff).toStdString();
    return user;
}

// Logs a control or chat message under the callback's name.
void logMessage(const char *callback,
                uint32_t sender,
                uint32_t receiver,
                uint8_t priority,
                const QByteArray &text)
{
    qInfo().noquote().nospace() << callback << " sender_id=" << sender
                                << ",reciver_id =" << receiver << ",pri=" << priority
                                << ",txt=" << LogExcerpt::of(text);
}

} // namespace

ZoneFrameWrapper::ZoneFrameWrapper() = default;

ZoneFrameWrapper::~ZoneFrameWrapper() = default;

ZoneFrameWrapper *ZoneFrameWrapper::GetInstance()
{
    // Made on first use and without a lock, so the first call must not run on two threads at once.
    if (!g_instance)
        g_instance = new ZoneFrameWrapper;
    return g_instance;
}

void ZoneFrameWrapper::DestroyInstance()
{
    // Deleting null does nothing, so a second call is harmless; with the pointer cleared, the next
    // GetInstance builds a new object.
    delete g_instance;
    g_instance = nullptr;
}

bool ZoneFrameWrapper::Init()
{
    // False here means that the library is already running, not that starting it failed.
    if (m_initialised)
        return false;

    bool ready = false;
    m_zoneFrame = Zontra::create_zone_frame();
    if (m_zoneFrame) {
        const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        m_zoneFrame->set_data_dir(dataDir.toLocal8Bit().toStdString());
        const int result =
            m_zoneFrame->register_event(this, &ZoneFrameWrapper::LogFromLibrary, this, 1);
        if (result != 0) {
            // The pointer is cleared along with the frame, because the other methods take a
            // non-null m_zoneFrame to mean a library they can call.
            Zontra::destroy_zone_frame();
            m_zoneFrame = nullptr;
        } else {
            ready = true;
        }
    }

    // Signals that cross threads carry their arguments through Qt's type registry, which looks
    // them up by the name written in the signal; hence the short names beside the full types.
    qRegisterMetaType<GraphSnapshot>();
    qRegisterMetaType<QVector<uint>>("QVector<uint>");
    qRegisterMetaType<Zontra::VideoFrame>("VideoFrame");
    qRegisterMetaType<Zontra::UserInfo>("UserInfo");
    qRegisterMetaType<QMap<unsigned, QByteArray>>("QMap<unsigned, QByteArray>");

    // Stays false after a failure, so Init can be tried again.
    m_initialised = ready;
    return ready;
}

void ZoneFrameWrapper::UnInit()
{
    if (!m_initialised)
        return;
    {
        // A replay's reader waiting for room lets the library's thread stop.
        std::lock_guard<std::mutex> lock(m_roomMutex);
        m_replaying = false;
    }
    // Notified after the lock is released, so the woken reader can take the mutex at once.
    m_replayRoom.notify_all();
    // The library stops before the line is cleared; what its callbacks still add up to this point
    // is thrown away below.
    m_zoneFrame->shutdown();
    Zontra::destroy_zone_frame();
    m_initialised = false;
    {
        std::lock_guard<std::mutex> lock(m_roomMutex);
        // m_tellPosted is left alone: if a turn is still posted, it finds the line empty and
        // resets the flag itself.
        m_roomEvents.clear();
        // The notice that would have opened the line again was just cleared with the rest, so
        // without this the line would stay closed after the next Init.
        m_lineDropped = false;
    }
    ForgetMembers();
    m_zoneFrame = nullptr;
}

Zontra::IZoneFrame *ZoneFrameWrapper::GetZoneFrameInterface() const
{
    return m_zoneFrame;
}

void ZoneFrameWrapper::LogFromLibrary(int level, const char *text)
{
    LogLevel logLevel;
    switch (level) {
    case 1:
        logLevel = LOG_LEVEL_INFO;
        break;
    case 2:
        logLevel = LOG_LEVEL_WARNING;
        break;
    case 3:
        logLevel = LOG_LEVEL_ERROR;
        break;
    default:
        // A level other than 1, 2 or 3 is not logged.
        return;
    }
    Log::GetInstance()->LogMsg(logLevel,
                               QLatin1String("ZONTRA: ") + LogExcerpt::of(fromUtf8OrNull(text)));
}

QString ZoneFrameWrapper::GetErrorCodeDetail(unsigned int code)
{
    // The texts are looked up once, at the first call, and kept from then on; a language chosen
    // later does not change them.
    static const QHash<unsigned, QString> texts = [] {
        static const std::pair<unsigned, const char *> keys[] = {
            {100, "IDS_CONNECT_TIMEOUT"},
            {101, "IDS_CONNECT_INVALID"},
            {102, "IDS_CONNECT_NET_ERROR"},
            {103, "IDS_CONNECT_VERSION_TOO_LOW"},
            {104, "IDS_CONNECT_VERSION_TOO_HIGH"},
            {105, "IDS_USER_INACTIVE"},
            {106, "IDS_WRONG_CONNECT"},
            {107, "IDS_ROOM_NOT_EXIST"},
            {109, "IDS_ROOM_STATE_ERROR"},
            {110, "IDS_REPEAT_CONNECT"},
            {111, "IDS_UP_MIC_LIMITED"},
            {112, "IDS_UP_MIC_LOCKED"},
            {113, "IDS_UP_MIC_FULL"},
            {114, "IDS_REPEAT_UP_MIC"},
            {115, "IDS_OPEN_MIC_LIMITED"},
            {116, "IDS_OPEN_MIC_LOCKED"},
            {117, "IDS_NO_AUTHOR_OPEN_MIC"},
            {118, "IDS_REPEAT_OPEN_MIC"},
            {120, "IDS_OPEN_MIC_STATE_ERROR"},
            {121, "IDS_TEXT_CHAT_LIMITED"},
            {122, "IDS_TEXT_CHAT_LOCKED"},
            {126, "IDS_OPEN_MIC_FULL"},
            {900, "IDS_REQUEST_DENIED"},
            {901, "IDS_INVALID_PARAM"},
            {902, "IDS_FORBIDDEN_REQUEST"},
            {1000, "IDS_UNKOWN_ERROR"},
        };
        QHash<unsigned, QString> table;
        for (const auto &entry : keys)
            table.insert(entry.first,
                         Locale::GetInstance()->GetStringFromID(QLatin1String(entry.second)));
        return table;
    }();
    const auto it = texts.constFind(code);
    if (it != texts.constEnd())
        return it.value();
    // A code that is not in the table, such as 108, gets the same text as 1000.
    return Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_UNKOWN_ERROR"));
}

bool ZoneFrameWrapper::GetLocalUser(Zontra::UserInfo &out) const
{
    // The library answers 0 for success. Without a library the answer is false, and the caller's
    // value is not touched here.
    return m_zoneFrame && m_zoneFrame->get_local_user(out) == 0;
}

bool ZoneFrameWrapper::GetLocalUserInfo(Zontra::UserInfo &out)
{
    // Read into a value of its own, so out keeps what it held when the own user is not known.
    Zontra::UserInfo self;
    if (!GetLocalUser(self))
        return false;
    out = shown(self);
    return true;
}

bool ZoneFrameWrapper::GetUserMap(std::map<uint32_t, Zontra::UserInfo> &out)
{
    if (!m_zoneFrame)
        return false;
    std::lock_guard<std::mutex> lock(m_membersMutex);
    // The whole map is copied under the lock, so the caller can walk through it while members come
    // and go. It shows the room as far as its events have been told, which may lag behind the
    // library.
    out = m_members;
    return true;
}

void ZoneFrameWrapper::KeepMember(const Zontra::UserInfo &member)
{
    std::lock_guard<std::mutex> lock(m_membersMutex);
    // A second join of the same uid replaces the earlier entry.
    m_members[member.uid] = member;
}

void ZoneFrameWrapper::ForgetMember(uint32_t uid)
{
    std::lock_guard<std::mutex> lock(m_membersMutex);
    m_members.erase(uid);
}

void ZoneFrameWrapper::ForgetMembers()
{
    std::lock_guard<std::mutex> lock(m_membersMutex);
    m_members.clear();
}

void ZoneFrameWrapper::SetMemberState(uint32_t uid, uint32_t bits, bool set)
{
    std::lock_guard<std::mutex> lock(m_membersMutex);
    const auto it = m_members.find(uid);
    // A state for a uid that has not joined, or has left, is dropped rather than making an entry
    // with no name or role. Clearing 0x02 in a state of 0x03 leaves 0x01.
    if (it == m_members.end())
        return;
    if (set)
        it->second.state |= bits;
    else
        it->second.state &= ~bits;
}

void ZoneFrameWrapper::SetMemberWord(uint32_t uid, uint32_t state)
{
    std::lock_guard<std::mutex> lock(m_membersMutex);
    const auto it = m_members.find(uid);
    if (it != m_members.end())
        it->second.state = state;
}

// ---- the line of the room's events ----

qint64 ZoneFrameWrapper::RateNow() const
{
    // Starts at the first call; its origin does not matter, since only differences between its
    // times are used. The caller holds m_roomMutex, which also guards m_rateClock.
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return m_rateClock ? m_rateClock() : clock.elapsed();
}

void ZoneFrameWrapper::SetRateClock(const std::function<qint64()> &clock)
{
    std::lock_guard<std::mutex> lock(m_roomMutex);
    m_rateClock = clock;
    // The times kept so far come from the old clock and cannot be compared with the new one's, so
    // the counts start afresh.
    m_intake.clear();
}

bool ZoneFrameWrapper::LineOpen() const
{
    // Closed from DropLine until its notice is told. The caller holds m_roomMutex.
    return !m_lineDropped;
}

void ZoneFrameWrapper::WaitForReplayRoom(std::unique_lock<std::mutex> &lock)
{
    // A replay is read from a file, so its reader can wait rather than the line hold a seek's
    // whole record; never on the interface thread, which tells what waits.
    if (!m_replaying || ReplayLineBelow(1) || QThread::currentThread() == thread())
        return;
    // Set while the lock is still held, so TellRoomEvents cannot miss that a reader is about to
    // wait.
    m_replayReaderWaits = true;
    // The wait begins at the whole bound but ends below half of it: a reader stopped at 40,550
    // events goes on once fewer than 20,275 wait, rather than waking for each one told. Clearing
    // m_replaying ends the wait as well, which UnInit and a new connection rely on.
    m_replayRoom.wait(lock, [this] { return !m_replaying || ReplayLineBelow(2); });
}

bool ZoneFrameWrapper::ReplayLineBelow(int part) const
{
    // Both the count and the bytes must be below their part of the bound: for a part of 2, that is
    // 20,275 events and 4,028,400 bytes.
    return m_roomEvents.size() < RoomIntake::kReplayLineEvents / part &&
           m_roomEvents.bytes() < RoomIntake::kReplayLineBytes / part;
}

// Called by Join with m_roomMutex held, before the event is added. event.first must be the
// sender's uid, since both the share and the rate are counted by it.
bool ZoneFrameWrapper::AdmitsFromMember(RoomIntake::Kind kind, const RoomEventQueue::Event &event)
{
    // A replay is the room's record, not a live member.
    if (m_replaying)
        return true;
    // A pointer state that takes the place of its member's earlier ones adds nothing.
    if (kind == RoomIntake::GraphEvent && m_roomEvents.supersedesPointer(event))
        return true;
    const qint64 now = RateNow();
    // The share is tested first, so an event refused for lack of room does not also use up the
    // member's rate allowance. Both tests get the same time.
    return FitsMembersShare(event, now) && m_intake.admits(kind, event.first, now);
}

bool ZoneFrameWrapper::FitsMembersShare(const RoomEventQueue::Event &event, qint64 nowMs)
{
    const uint32_t member = event.first;
    switch (m_intake.fitsLine(m_roomEvents.waitingOf(member), m_roomEvents.membersWaiting(),
                              RoomEventQueue::weight(event), nowMs)) {
    case RoomIntake::Fits:
        return true;
    case RoomIntake::BeyondShare:
        // The queue remembers that this member was refused, so a flood does not become a flood of
        // log lines.
        if (m_roomEvents.firstRefusal(member))
            qWarning().nospace() << "events of member " << member << " beyond its share of "
                                 << RoomIntake::kMemberLineEvents << " events or "
                                 << RoomIntake::kMemberLineBytes << " bytes waiting refused";
        return false;
    case RoomIntake::BeyondMembersRoom:
        // fitsLine has already logged this refusal itself.
        return false;
    }
    return false;
}

bool ZoneFrameWrapper::LineOverflows() const
{
    // A replay's reader waits for room instead, and dropping its line would lose part of the
    // recording.
    if (m_replaying)
        return false;
    // The room's other records have their own room beside the members' shares.
    const RoomIntake::Waiting members = m_roomEvents.membersWaiting();
    // What is not a member's own is found by subtraction. With 2,000,000 events waiting, 1,790,000
    // of them the members', the other 210,000 exceed their 200,000 and the line is dropped, though
    // the total is below 2,227,500.
    const int events = m_roomEvents.size();
    const qint64 bytes = m_roomEvents.bytes();
    return events > RoomIntake::kLineEvents || bytes > RoomIntake::kLineBytes ||
           events - members.events > RoomIntake::kLineOtherEvents ||
           bytes - members.bytes > RoomIntake::kLineOtherBytes;
}

// Finishes an arrival with m_roomMutex still held. True tells the caller to post a turn once it
// has let go of the lock; false means that a turn is already on its way or running and will find
// the event.
bool ZoneFrameWrapper::Arrived()
{
    if (LineOverflows())
        DropLine();
    // Counted after a possible drop, when just the drop's own notice waits.
    const int waiting = m_roomEvents.size();
    m_mostWaiting = qMax(m_mostWaiting, waiting);
    if (m_tellPosted)
        return false;
    m_tellPosted = true;
    return true;
}

void ZoneFrameWrapper::DropLine()
{
    // Read before the line is cleared, since lineDropped judges by these numbers whether the
    // members' own events were what filled it.
    const RoomIntake::Waiting members = m_roomEvents.membersWaiting();
    qWarning().nospace() << m_roomEvents.size() << " room events of " << m_roomEvents.bytes()
                         << " bytes waiting (members' own " << members.events << " of "
                         << members.bytes << "), beyond " << RoomIntake::kLineEvents << " or "
                         << RoomIntake::kLineBytes << " (others " << RoomIntake::kLineOtherEvents
                         << " or " << RoomIntake::kLineOtherBytes
                         << "): dropped, and the room's state taken again";
    m_intake.lineDropped(members, RateNow());
    m_roomEvents.clear();
    // What comes until the receivers hear of it goes with the rest: the room's state brings it.
    m_lineDropped = true;
    RoomEventQueue::Event event;
    event.kind = RoomEventQueue::Notice;
    event.extra().tell = [this] {
        {
            std::lock_guard<std::mutex> lock(m_roomMutex);
            // Opened before the signal goes out, so what arrives while the receivers react is
            // kept. The notice is told with m_roomMutex free, which is why it can be locked here.
            m_lineDropped = false;
        }
        ForgetMembers();
        emit signal_on_disconnect_notify();
    };
    // Added directly and not through Arrive: the mutex is already held and cannot be locked twice,
    // and the closed line would refuse the notice.
    m_roomEvents.add(std::move(event));
}

void ZoneFrameWrapper::PostTellRoomEvents()
{
    // Queued even when called on the object's own thread, so telling never starts inside the call
    // that brought the event.
    QMetaObject::invokeMethod(this, &ZoneFrameWrapper::TellRoomEvents, Qt::QueuedConnection);
}

// The way into the line for the library's callbacks: wait for room, test, add and count under one
// hold of m_roomMutex, so no other arrival comes between the test and the adding. add and admits
// run with the mutex held and must not call anything that locks it. Returns false if the event did
// not join.
bool ZoneFrameWrapper::Join(const std::function<void(RoomEventQueue &)> &add,
                            bool notice,
                            const std::function<bool()> &admits)
{
    bool post = false;
    {
        std::unique_lock<std::mutex> lock(m_roomMutex);
        // The replay's own notices (a seek done, its end) never wait.
        if (!notice)
            WaitForReplayRoom(lock);
        // Tested after the wait, which lets go of the lock while it lasts, so the line may have
        // changed meanwhile. A closed line is tested first and costs a member no allowance.
        if (!LineOpen() || (admits && !admits()))
            return false;
        add(m_roomEvents);
        post = Arrived();
    }
    // Posted with the lock released, so the room's thread does not hold it while Qt queues the
    // call.
    if (post)
        PostTellRoomEvents();
    return true;
}

void ZoneFrameWrapper::Arrive(RoomEventQueue::Event &&event)
{
    const bool notice = event.kind == RoomEventQueue::Notice;
    Join([&event](RoomEventQueue &line) { line.add(std::move(event)); }, notice);
}

bool ZoneFrameWrapper::ArriveFromMember(RoomIntake::Kind kind, RoomEventQueue::Event &&event)
{
    // Join asks admits before it calls add, so the event is still whole when it is judged and is
    // moved away only if it is taken.
    return Join([&event](RoomEventQueue &line) { line.add(std::move(event)); }, false,
                [&] { return AdmitsFromMember(kind, event); });
}

// Puts an action into the line as an event of its own, so it runs after whatever arrived before
// it. The action runs later, on this object's thread, and so must own what it uses.
void ZoneFrameWrapper::ArriveNotice(std::function<void()> tell)
{
    RoomEventQueue::Event event;
    event.kind = RoomEventQueue::Notice;
    event.extra().tell = std::move(tell);
    Arrive(std::move(event));
}

void ZoneFrameWrapper::ArriveReplayNotice(std::function<void()> tell)
{
    {
        std::lock_guard<std::mutex> lock(m_roomMutex);
        // From here on members' rates and shares are not tested, the line is not dropped for its
        // length, and a reader that fills it waits. on_connect_notify and UnInit end this. The
        // lock is released before ArriveNotice, which takes it again.
        m_replaying = true;
    }
    ArriveNotice(std::move(tell));
}

void ZoneFrameWrapper::ArriveMemberBit(uint32_t uid, uint32_t bit, bool set)
{
    // The queue merges the bit into a run of states where it can. No rate is tested, as the report
    // names the member it is about and not a sender.
    Join([=](RoomEventQueue &line) { line.addMemberBit(uid, bit, set); });
}

void ZoneFrameWrapper::ArriveMic(bool local, uint32_t uid, bool open)
{
    // The uid is used for remote microphones only; the callbacks for the local one pass 0.
    Join([=](RoomEventQueue &line) {
        if (local)
            line.addLocalMic(open);
        else
            line.addRemoteMic(uid, open);
    });
}

bool ZoneFrameWrapper::hasPendingRoomEvents() const
{
    std::lock_guard<std::mutex> lock(m_roomMutex);
    return !m_roomEvents.isEmpty();
}

int ZoneFrameWrapper::roomEventsWaiting() const
{
    std::lock_guard<std::mutex> lock(m_roomMutex);
    return m_roomEvents.size();
}

int ZoneFrameWrapper::takeMostRoomEventsWaiting()
{
    std::lock_guard<std::mutex> lock(m_roomMutex);
    const int most = m_mostWaiting;
    // The next measure starts from what still waits and not from 0: after a peak of 900 with 120
    // left, this returns 900 and the next peak is at least 120.
    m_mostWaiting = m_roomEvents.size();
    return most;
}

// look runs with m_roomMutex held, so it must be quick and must not call the methods here that
// take that mutex. What it marks can be handed to takeOutRoomEvents afterwards.
bool ZoneFrameWrapper::lookAheadInRoomEvents(
    const std::function<RoomEventQueue::Look(const RoomEventQueue::Event &)> &look,
    int limit,
    RoomEventQueue::Marked *marked) const
{
    std::lock_guard<std::mutex> lock(m_roomMutex);
    return m_roomEvents.lookAhead(look, limit, marked);
}

void ZoneFrameWrapper::takeOutRoomEvents(const RoomEventQueue::Marked &marked)
{
    std::lock_guard<std::mutex> lock(m_roomMutex);
    m_roomEvents.takeOut(marked);
}

void ZoneFrameWrapper::SetCommutesWithGraphEvents(
    QObject *context, std::function<bool(const RoomEventQueue::Event &)> commutes)
{
    // Written without m_roomMutex, so call this on the thread that tells the events. commutes
    // itself is later called with that mutex held and must not lock it.
    m_commutesContext = context;
    m_commutesWithGraphEvents = std::move(commutes);
}

// One turn of telling, on this object's thread. It alternates between taking a few events under
// the lock and telling them without it, until its time is used up or nothing is left for this
// turn, and posts the next turn if events still wait.
void ZoneFrameWrapper::TellRoomEvents()
{
    // A receiver that runs an event loop of its own brings this here again: what waits is
    // told after that receiver's event, by the call still telling it, which posts the next.
    if (m_telling)
        return;
    m_telling = true;
    QElapsedTimer clock;
    clock.start();
    // Members' state reports that come while a turn tells wait for the next turn (or join a
    // run still waiting), so that fast reports merge instead of being told one by one while
    // the turn lasts; other events are told as they come.
    quint64 end = 0;
    {
        std::lock_guard<std::mutex> lock(m_roomMutex);
        end = m_roomEvents.end();
    }
    // Kept across the rounds, so its storage is used again.
    std::vector<RoomEventQueue::Event> run;
    for (;;) {
        bool catchingUp = false;
        {
            std::lock_guard<std::mutex> lock(m_roomMutex);
            // The class's acts go before a member's backlog of strokes where that changes
            // nothing; the receiver that says which may have gone with the last event told.
            RoomEventQueue::Event act;
            if (m_commutesContext && m_commutesWithGraphEvents &&
                m_roomEvents.takeOvertaking(m_commutesWithGraphEvents,
                                            RoomIntake::kOvertakingLook, &act)) {
                run.clear();
                // An act that goes ahead is told as a run of one, so the receiver is asked about
                // the next one only after this one has taken effect.
                run.push_back(std::move(act));
            } else if (m_roomEvents.takeRun(&run, kRunEvents, end) == 0) {
                break;
            }
            // The same condition as the reader's own in WaitForReplayRoom, so it does not wake
            // just to wait again; clearing the flag makes this one notification for each wait.
            if (m_replayReaderWaits && ReplayLineBelow(2)) {
                m_replayReaderWaits = false;
                m_replayRoom.notify_all();
            }
            const int waiting = m_roomEvents.size();
            const qint64 bytes = m_roomEvents.bytes();
            // Starts above the long line's limits and ends only when both numbers are down to half
            // of them, so a line that hovers around a limit does not switch back and forth between
            // the two shares of time.
            m_catchingUp =
                waiting > kLongLineEvents || bytes > kLongLineBytes ||
                (m_catchingUp && (waiting > kLongLineEvents / 2 || bytes > kLongLineBytes / 2));
            catchingUp = m_catchingUp;
        }
        // Told with the lock released: receivers may ask about the waiting events, which takes the
        // lock, and the library's thread can go on adding.
        for (const RoomEventQueue::Event &event : run)
            Tell(event);
        // Freed outside the line's lock, which the room's thread waits for.
        run.clear();
        // Looked at after a run and not before, so even a turn with a slow receiver tells
        // something and the line keeps moving.
        if (clock.elapsed() >= (catchingUp ? kCatchUpShareMs : kRoomEventShareMs))
            break;
    }
    m_telling = false;
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_roomMutex);
        // Set under the same lock as the test for emptiness. An event that arrives later sees
        // either true, with a turn to come, or false and posts one itself; otherwise it could wait
        // with nobody to tell it.
        m_tellPosted = post = !m_roomEvents.isEmpty();
    }
    if (post)
        PostTellRoomEvents();
}

void ZoneFrameWrapper::Tell(const RoomEventQueue::Event &event)
{
    // The receivers can ask for the place and promptness of the event being told for as long as
    // its signal runs; the earlier values return when this method ends.
    const QScopedValueRollback<quint64> place(m_tellingPlace, event.place);
    const QScopedValueRollback<bool> prompt(m_tellingPrompt, event.prompt);
    switch (event.kind) {
    case RoomEventQueue::KeySet:
        emit signal_on_kv_op_notify(Zontra::KV_SET, event.first, event.data);
        break;
    case RoomEventQueue::KeyDelete:
        emit signal_on_kv_op_notify(Zontra::KV_DELETE, event.first, event.data);
        break;
    case RoomEventQueue::Control:
        emit signal_on_ctrl_message(event.first, event.second, event.priority, event.data);
        break;
    case RoomEventQueue::Chat:
        emit signal_on_chat_message(event.first, event.second, event.priority, event.data);
        break;
    case RoomEventQueue::Graph:
        emit signal_on_graph_data(event.first, event.data);
        break;
    case RoomEventQueue::Join:
        // Kept before the signal, so a receiver that looks the new member up finds it.
        KeepMember(event.extra().user);
        emit signal_on_remote_user_add(event.extra().user);
        break;
    case RoomEventQueue::Leave:
        // Forgotten before the signal, so a receiver that counts or lists the members no longer
        // finds this one; what it needs to know of them comes with the event.
        ForgetMember(event.extra().user.uid);
        emit signal_on_del_user(event.extra().user);
        break;
    case RoomEventQueue::States:
        TellStates(*event.extra().run);
        break;
    case RoomEventQueue::Notice:
        event.extra().tell();
        break;
    case RoomEventQueue::Dropped:
        break;
    }
}

// Tells a merged run of state reports in two passes: first the members' states are brought to the
// end of the run, then the signals go out. A receiver of the first signal therefore already sees
// the final state of every member in the run.
void ZoneFrameWrapper::TellStates(const RoomEventQueue::StateRun &run)
{
    for (const auto &member : run.members) {
        const RoomEventQueue::MemberState &state = member.second;
        if (state.hasWord)
            SetMemberWord(member.first, state.word);
        // The bits reported after the word are laid over it. With afterWord 0x03 and values 0x01,
        // bit 0x01 is set, 0x02 is cleared and the other bits stay as they were.
        SetMemberState(member.first, state.afterWord & state.values, true);
        SetMemberState(member.first, state.afterWord & ~state.values, false);
    }
    using BitSignal = void (ZoneFrameWrapper::*)(uint, bool);
    // Pairs a state bit with the signal that reports it. A new bit needs a line here, or its
    // change reaches m_members without a signal.
    static const std::pair<uint32_t, BitSignal> kBitSignals[] = {
        {Zontra::USER_MIC, &ZoneFrameWrapper::signal_on_user_mic_state_change},
        {Zontra::USER_STAGE, &ZoneFrameWrapper::signal_on_user_stage_state_change},
        {Zontra::USER_CHAT, &ZoneFrameWrapper::signal_on_user_chat_state_change},
        {Zontra::USER_KICKED, &ZoneFrameWrapper::signal_on_user_kick_state_change},
        {Zontra::USER_AUTH, &ZoneFrameWrapper::signal_on_user_auth_state_change},
        {Zontra::USER_HEAD, &ZoneFrameWrapper::signal_on_user_head_state_change},
        {Zontra::USER_PEN, &ZoneFrameWrapper::signal_on_user_pen_state_change},
    };
    // The order decides when a change is told, and the run's final values decide what is told: a
    // bit set and then cleared within one run is told as cleared.
    for (const RoomEventQueue::Told &told : run.order) {
        switch (told.bit) {
        // The two microphone marks are not bits of the state word and have values of their own in
        // the run, so they are handled before the table is searched.
        case RoomEventQueue::kRemoteMic:
            if (run.remoteMics.at(told.uid))
                emit signal_on_open_remote_mic_notify(told.uid);
            else
                emit signal_on_close_remote_mic_notify(told.uid);
            break;
        case RoomEventQueue::kLocalMic:
            if (run.localMic == 1)
                emit signal_on_open_local_mic_notify();
            else
                emit signal_on_close_local_mic_notify();
            break;
        default:
            for (const auto &bitSignal : kBitSignals) {
                // emit expands to nothing; this is a plain call through the pointer to the signal.
                // at() expects the member to be in the run and throws if it is not.
                if (bitSignal.first == told.bit)
                    emit(this->*bitSignal.second)(
                        told.uid, (run.members.at(told.uid).values & told.bit) != 0);
            }
            break;
        }
    }
}

bool ZoneFrameWrapper::IsSelfTeacher()
{
    // Asked of the library and not of m_members, so the answer does not wait for events still in
    // the line. It is false while the own user is not known.
    Zontra::UserInfo self;
    return GetLocalUser(self) && IsTeacher(self.role);
}

bool ZoneFrameWrapper::IsSelfAuthorized()
{
    Zontra::UserInfo self;
    return GetLocalUser(self) && HasStateBit(self.state, UserStateBit::Board);
}

bool ZoneFrameWrapper::IsSelfPenAuthorized()
{
    Zontra::UserInfo self;
    // The pen is a right apart from the board's, so a member can hold either one without the
    // other.
    return GetLocalUser(self) && HasStateBit(self.state, UserStateBit::Pen);
}

int ZoneFrameWrapper::GetStudentCount()
{
    int count = 0;
    Zontra::UserInfo self;
    // The own user is counted from the library and the others from m_members, so that map must not
    // hold the own user, or they would count twice.
    if (GetLocalUser(self) && IsStudent(self.role))
        ++count;
    std::lock_guard<std::mutex> lock(m_membersMutex);
    for (const auto &entry : m_members) {
        if (IsStudent(entry.second.role))
            ++count;
    }
    return count;
}

bool ZoneFrameWrapper::GetUserInfo(unsigned int uid, Zontra::UserInfo &out)
{
    {
        std::lock_guard<std::mutex> lock(m_membersMutex);
        const auto it = m_members.find(uid);
        if (it != m_members.end()) {
            out = it->second;
            return true;
        }
    }
    // The own user; another member is known from its join on, as far as the room's events
    // have been told.
    Zontra::UserInfo self;
    // For a uid that is neither a known member nor the own user, the answer is false and out is
    // left as it was.
    if (!GetLocalUser(self) || self.uid != uid)
        return false;
    out = shown(self);
    return true;
}

// Without a library the request is dropped silently. The operations on the room as a whole pass 0
// for uid.
void ZoneFrameWrapper::StateOp(int operation, unsigned int uid, unsigned int value)
{
    // The outcome arrives as state-change events.
    if (m_zoneFrame)
        m_zoneFrame->state_op(operation, uid, value);
}

void ZoneFrameWrapper::SetUserBits(unsigned int uid, UserStateBits bits, bool set)
{
    // The bits go out as a mask: taking Stage and Mic away sends 0x03 with the clearing operation,
    // and the member's other rights are not mentioned.
    StateOp(set ? kOpSetUserBits : kOpClearUserBits, uid, bits);
}

QString ZoneFrameWrapper::LocalUidText()
{
    const UserConfig *config = UserConfig::Get();
    // Gives "0" when there is no user configuration.
    return QString::number(config ? config->GetUid() : 0);
}

void ZoneFrameWrapper::PostStatistic(quint32 eventId, quint32 uid, const QString &param1)
{
    Statistic::EventData event;
    event.EventID = eventId;
    event.UID = uid;
    event.Param1 = param1;
    Statistic::GetInstance()->PostEvent(event);
}

void ZoneFrameWrapper::SetUserStageState(unsigned int uid, bool onStage, bool withMic)
{
    if (onStage) {
        // While a rotation of the stage runs, its manager is asked first and may turn the member
        // away. If no rotation has started, it is not asked at all.
        const bool refused = m_rotateStageManager && m_rotateStageManager->IsStarted() &&
                             !m_rotateStageManager->OnSetUserOnStageState(uid);
        if (!refused)
            SetUserBits(
                uid, withMic ? UserStateBit::Stage | UserStateBit::Mic : UserStateBit::Stage, true);
    } else {
        Zontra::UserInfo self;
        GetLocalUser(self);
        const bool teacherOwnSeat = self.uid == uid && IsTeacher(self.role);
        // A teacher leaving their own seat loses just Stage and Mic (0x03) and keeps the board,
        // seat and pen. Anyone else loses those as well (0x73). The chat right, 0x04, is in
        // neither mask.
        SetUserBits(uid,
                    teacherOwnSeat ? UserStateBit::Stage | UserStateBit::Mic
                                   : UserStateBit::Stage | UserStateBit::Mic | UserStateBit::Board |
                                         UserStateBit::Head | UserStateBit::Pen,
                    false);
    }
    // Counts the request itself, whether or not a running rotation turned it down.
    PostStatistic(onStage ? 10000 : 10001, uid, LocalUidText());
}

void ZoneFrameWrapper::SetUserMicState(unsigned int uid, bool open)
{
    SetUserBits(uid, UserStateBit::Mic, open);
    PostStatistic(open ? 10002 : 10003, uid, LocalUidText());
}

// True means that the change is refused and the user has been told by the signal; the caller then
// has to return without sending anything.
bool ZoneFrameWrapper::RefuseDuringAnswerSheet()
{
    if (!m_answerSheetRunning.load())
        return false;
    emit signal_answer_sheet_authorization_error();
    return true;
}

void ZoneFrameWrapper::SetUserAuthorizeState(unsigned int uid, bool grant)
{
    // Tested before anything is sent, so during an answer sheet the right can be neither given nor
    // taken away, and no statistic is posted.
    if (RefuseDuringAnswerSheet())
        return;
    SetUserBits(uid, UserStateBit::Board, grant);
    PostStatistic(grant ? 10004 : 10005, uid, LocalUidText());
}

void ZoneFrameWrapper::SetUserPenState(unsigned int uid, bool grant)
{
    if (RefuseDuringAnswerSheet())
        return;
    SetUserBits(uid, UserStateBit::Pen, grant);
    PostStatistic(grant ? 10006 : 10007, uid, LocalUidText());
}

void ZoneFrameWrapper::SetUserSpeakState(unsigned int uid, bool allow)
{
    SetUserBits(uid, UserStateBit::Chat, allow);
    // The numbers run the other way round from the calls above: the higher one stands for
    // allowing. SetRoomChatState does the same.
    PostStatistic(allow ? 10012 : 10011, uid, LocalUidText());
}

void ZoneFrameWrapper::SetUserHeadState(unsigned int uid, bool show)
{
    SetUserBits(uid, UserStateBit::Head, show);
}

void ZoneFrameWrapper::KickOutUser(unsigned int uid)
{
    // Removal from the room is a state bit like the others, and is asked for by setting it.
    SetUserBits(uid, UserStateBit::Kicked, true);
    PostStatistic(10016, uid, LocalUidText());
}

void ZoneFrameWrapper::SetRoomChatState(bool allow)
{
    // The bit means that chat is forbidden, so allowing chat clears it.
    StateOp(allow ? kOpClearRoomBits : kOpSetRoomBits, 0, kRoomBitChatForbidden);
    const UserConfig *config = UserConfig::Get();
    PostStatistic(allow ? 10014 : 10013, config ? config->GetUid() : 0);
}

void ZoneFrameWrapper::SetRoomMicState(bool allOpen)
{
    StateOp(allOpen ? kOpSetRoomBits : kOpClearRoomBits, 0, kRoomBitMicOpen);
}

void ZoneFrameWrapper::SetRoomAnswerSheetFlag(bool running)
{
    StateOp(running ? kOpSetRoomBits : kOpClearRoomBits, 0, kRoomBitAnswerSheet);
    // Takes effect here at once, so RefuseDuringAnswerSheet already answers for the new state
    // before the room reports it. The room's next mode report sets the flag again from its own
    // bit.
    m_answerSheetRunning = running;
}

void ZoneFrameWrapper::SetRoomMode(unsigned int mode)
{
    StateOp(kOpRoomMode, 0, mode);
}

void ZoneFrameWrapper::SetRoomState(unsigned int state)
{
    StateOp(kOpRoomState, 0, state);
}

int ZoneFrameWrapper::Send(quint32 dstUid, quint16 priority, const QByteArray &json, bool chat)
{
    if (!m_zoneFrame)
        return -1;
    const auto length = static_cast<uint32_t>(json.size());
    return chat ? m_zoneFrame->send_chat_message(dstUid, priority, json.constData(), length)
                : m_zoneFrame->send_ctrl_message(dstUid, priority, json.constData(), length);
}

int ZoneFrameWrapper::SendCtrlMsg(quint32 dstUid, quint16 priority, const BaseCmd *cmd)
{
    const QByteArray json = ConvertSyncCmdToJson(cmd);
    qInfo().noquote().nospace() << "SendCtrlMsg, dst_uid=" << dstUid << ",priv=" << priority
                                << ",json_data=" << LogExcerpt::of(json);
    return Send(dstUid, priority, json, false);
}

int ZoneFrameWrapper::SendChatMsg(unsigned int dstUid,
                                  unsigned short priority,
                                  const ChatEvent *msg)
{
    const QByteArray json = ConvertSyncCmdToJson(msg);
    qInfo().noquote().nospace() << "SendChatMsg, dst_uid=" << dstUid << ",priv=" << priority
                                << ",json_data=" << LogExcerpt::of(json);
    // The message is sent first and then counted, whatever the result, which goes back to the
    // caller unchanged.
    const int result = Send(dstUid, priority, json, true);
    const UserConfig *config = UserConfig::Get();
    PostStatistic(10010, config ? config->GetUid() : 0, msg ? msg->Msg() : QString());
    return result;
}

int ZoneFrameWrapper::KVSet(quint32 key, const BaseCmd *cmd)
{
    const QByteArray json = ConvertSyncCmdToJson(cmd);
    qInfo().noquote().nospace() << "KVSet key=" << key << ",value=" << LogExcerpt::of(json);
    const int result =
        m_zoneFrame ? m_zoneFrame->kv_set(key, json.constData(), static_cast<uint32_t>(json.size()))
                    : -1;
    // Any result but 0 is a failure, including the -1 given when there is no library.
    if (result != 0)
        qCritical() << "ZoneFrameWrapper::KVSet failed";
    return result;
}

int ZoneFrameWrapper::KVDelete(quint32 key)
{
    return m_zoneFrame ? m_zoneFrame->kv_delete(key) : -1;
}

bool ZoneFrameWrapper::SetHandup()
{
    Zontra::UserInfo self;
    if (!GetLocalUser(self))
        return false;
    HandupCmd cmd;
    cmd.uid = static_cast<qint32>(self.uid);
    SendCtrlMsg(0, 0, &cmd);
    // The own views are told here with the same signal that OnUserHandup emits for other members.
    // True means that the own user was known, not that the message was delivered.
    emit signal_user_handup(self.uid);
    return true;
}

void ZoneFrameWrapper::GivePraise(unsigned int uid)
{
    qInfo().nospace() << "ZoneFrameWrapper::GivePraise uid=" << uid;
    PraiseCmd cmd;
    cmd.uid = static_cast<qint32>(uid);
    SendCtrlMsg(0, 0, &cmd);
    emit signal_user_praised(uid);
}

int ZoneFrameWrapper::ReportEcho(unsigned int uid)
{
    ReportEchoCmd cmd;
    cmd.uid = static_cast<qint32>(uid);
    // Sent to the very member it is about, where the praise and the raised hand pass 0 as their
    // destination.
    return SendCtrlMsg(uid, 1, &cmd);
}

void ZoneFrameWrapper::sendPreOpenCameraMsg(unsigned int uid)
{
    qInfo() << "ZoneFrameWrapper::sendPreOpenCameraMsg" << uid;
    // The command names nobody; the destination alone says whose camera is meant.
    PreOpenCameraCmd cmd;
    SendCtrlMsg(uid, 1, &cmd);
}

void ZoneFrameWrapper::OnUserHandup(unsigned int uid)
{
    emit signal_user_handup(uid);
    // Only a teacher's client posts the statistic, so the students' clients that see the same
    // raised hand do not count it again.
    if (IsSelfTeacher())
        PostStatistic(10015, uid);
}

void ZoneFrameWrapper::OnUserPraised(unsigned int uid)
{
    qInfo().nospace() << "ZoneFrameWrapper::OnUserPraised uid=" << uid;
    emit signal_user_praised(uid);
}

void ZoneFrameWrapper::handlePreOpenCameraMsg()
{
    if (m_zoneFrame)
        m_zoneFrame->pre_open_camera();
}

void ZoneFrameWrapper::RequestBoardObjectIdBlock()
{
    if (m_zoneFrame)
        m_zoneFrame->request_atomic_id(0, IsSelfTeacher() ? 5000 : 1000);
}

void ZoneFrameWrapper::RequestBoardObjectZOrder()
{
    if (m_zoneFrame)
        m_zoneFrame->request_atomic_id(1, 1);
}

bool ZoneFrameWrapper::StartRotateStage(int seconds, const QVector<uint> &uids)
{
    if (!IsSelfTeacher())
        return false;
    // Made at the first start, with this object as its parent, and used again by later starts
    // until StopRotateStage deletes it.
    if (!m_rotateStageManager)
        m_rotateStageManager = new RotateStageManager(this);
    // The flag takes the manager's own answer, so a start it turned down leaves IsRotatingStage
    // false.
    m_rotatingStage = m_rotateStageManager->Start(seconds, kRotateStageCount, uids);
    PostStatistic(10017, UserConfig::Get() ? UserConfig::Get()->GetUid() : 0,
                  QString::number(seconds));
    return m_rotatingStage;
}

void ZoneFrameWrapper::StopRotateStage()
{
    if (!m_rotateStageManager || !m_rotateStageManager->IsStarted())
        return;
    // Read before the manager is stopped and deleted, since the statistic below still needs it.
    const int seconds = m_rotateStageManager->GetCurrentRotateTime();
    m_rotateStageManager->Stop();
    delete m_rotateStageManager;
    m_rotateStageManager = nullptr;
    m_rotatingStage = false;
    PostStatistic(10018, UserConfig::Get() ? UserConfig::Get()->GetUid() : 0,
                  QString::number(seconds));
}

bool ZoneFrameWrapper::LockUserForRotate(unsigned int uid)
{
    // Without a manager there is no rotation to lock the member in, and the answer is false.
    return m_rotateStageManager && m_rotateStageManager->LockUserForRotate(uid);
}

bool ZoneFrameWrapper::UnlockUserForRotate(unsigned int uid)
{
    return m_rotateStageManager && m_rotateStageManager->UnlockUserForRotate(uid);
}

void ZoneFrameWrapper::SetRotateStageState(bool running)
{
    // Changes the flag alone and neither starts nor stops the manager.
    m_rotatingStage = running;
}

bool ZoneFrameWrapper::IsRotatingStage() const
{
    return m_rotatingStage;
}

// ---- room events, on the library's thread ----

void ZoneFrameWrapper::on_connect_notify(
    uint32_t result, uint8_t, uint32_t, uint32_t room_mode, uint8_t room_state)
{
    // Members already in the room arrive as they join; the library's list is read once here
    // for any it does not announce.
    std::map<uint32_t, Zontra::UserInfo> present;
    // What the notice needs is read now, on the library's thread, and travels with it by value;
    // the notice may run much later.
    Zontra::UserInfo self;
    bool selfKnown = false;
    uint roomId = 0;
    if (result == 0 && m_zoneFrame) {
        if (m_zoneFrame->get_user_map(present) == 0) {
            for (auto &entry : present)
                entry.second = shown(entry.second);
        } else {
            // A failed read may have filled part of the map, and a part must not pass for the
            // whole list.
            present.clear();
        }
        selfKnown = m_zoneFrame->get_local_user(self) == 0;
        roomId = m_zoneFrame->get_room_id();
    }
    {
        // A live room: its members' rates go on from where they were, so that a burst that
        // filled the line is not sent again the moment the room is entered again.
        std::lock_guard<std::mutex> lock(m_roomMutex);
        m_replaying = false;
    }
    // A reader still waiting for room in a replay's line tests m_replaying again and goes on.
    m_replayRoom.notify_all();
    ArriveNotice([=] {
        emit signal_on_connect_notify(result);
        // The members of an earlier stay go in any case, so after a failed connection the list is
        // empty.
        ForgetMembers();
        if (result != 0)
            return;
        // Fills the list without a join signal for each member, and before the own user is
        // announced, so a receiver of that signal can already look the others up.
        for (const auto &entry : present)
            KeepMember(entry.second);
        if (selfKnown)
            emit signal_on_local_user_add(shown(self));
        // Set before the signal, so its receivers meet the right answer. The flag is taken from
        // the full mode while the signal gets the low 16 bits: 0x10400 turns the flag on and is
        // passed as 0x0400.
        m_answerSheetRunning = (room_mode & kModeAnswerSheet) != 0;
        emit signal_on_room_state_init_notify(roomId, static_cast<ushort>(room_mode & 0xFFFF),
                                              room_state);
    });
}

void ZoneFrameWrapper::on_disconnect_notify()
{
    // A snapshot cut short by the loss is sent whole at the next entry; its items so far
    // may since have been deleted in the room.
    m_kvSnapshot.clear();
    m_graphSnapshot.clear();
    ArriveNotice([this] {
        ForgetMembers();
        emit signal_on_disconnect_notify();
    });
}

void ZoneFrameWrapper::on_reconnect_notify(uint64_t code)
{
    ArriveNotice([this, code] { emit signal_on_reconnect_notify(code); });
}

void ZoneFrameWrapper::on_add_user(const Zontra::UserInfo &user)
{
    RoomEventQueue::Event event;
    event.kind = RoomEventQueue::Join;
    bool cutOff = false;
    // The name is brought into its shown form before the event waits, so the line and m_members
    // never hold a name of unlimited size.
    event.extra().user = shown(user, &cutOff);
    if (cutOff)
        qWarning().nospace() << "room member " << user.uid << " has a name of " << user.name.size()
                             << " bytes, shown cut";
    Arrive(std::move(event));
}

void ZoneFrameWrapper::on_del_user(const Zontra::UserInfo &user)
{
    RoomEventQueue::Event event;
    event.kind = RoomEventQueue::Leave;
    // The event carries the whole member and not just the uid, since Tell drops the entry from
    // m_members before it emits the signal.
    event.extra().user = shown(user);
    Arrive(std::move(event));
}

void ZoneFrameWrapper::on_open_local_mic_notify()
{
    ArriveMic(true, 0, true);
}

void ZoneFrameWrapper::on_close_local_mic_notify()
{
    ArriveMic(true, 0, false);
}

void ZoneFrameWrapper::on_open_remote_mic_notify(uint32_t uid)
{
    ArriveMic(false, uid, true);
}

void ZoneFrameWrapper::on_close_remote_mic_notify(uint32_t uid)
{
    ArriveMic(false, uid, false);
}

void ZoneFrameWrapper::on_mic_queue_notify(const uint32_t *uids, int count)
{
    QVector<uint> ids;
    // The ids are copied, as the array belongs to the library. A null array or a count of 0 is
    // still told, as an empty queue.
    if (uids && count > 0) {
        ids.reserve(count);
        for (int i = 0; i < count; ++i)
            ids.append(uids[i]);
    }
    ArriveNotice([this, ids] { emit signal_on_mic_queue_notify(ids); });
}

void ZoneFrameWrapper::ArriveMessage(RoomEventQueue::Kind kind,
                                     const char *callback,
                                     uint32_t sender,
                                     uint32_t receiver,
                                     uint8_t priority,
                                     const char *data,
                                     uint16_t length)
{
    RoomEventQueue::Event event;
    event.kind = kind;
    event.first = sender;
    event.second = receiver;
    event.priority = priority;
    event.data = copyBytes(data, length);
    // Taken before the event is moved into the line. QByteArray shares its bytes, so this does not
    // copy the text.
    const QByteArray text = event.data;
    // Logged only if the line took it, so messages refused for their number do not fill the log
    // either.
    if (ArriveFromMember(kind == RoomEventQueue::Chat ? RoomIntake::ChatLine
                                                      : RoomIntake::ControlMessage,
                         std::move(event)))
        logMessage(callback, sender, receiver, priority, text);
}

void ZoneFrameWrapper::on_ctrl_message(
    uint32_t sender, uint32_t receiver, uint8_t priority, const char *data, uint16_t length)
{
    ArriveMessage(RoomEventQueue::Control, "on_ctrl_message", sender, receiver, priority, data,
                  length);
}

void ZoneFrameWrapper::on_chat_message(
    uint32_t sender, uint32_t receiver, uint8_t priority, const char *data, uint16_t length)
{
    ArriveMessage(RoomEventQueue::Chat, "on_chat_message", sender, receiver, priority, data,
                  length);
}

void ZoneFrameWrapper::on_blob_data(
    uint32_t sender, uint32_t receiver, uint16_t token, const char *data, int length)
{
    const QByteArray bytes = copyBytes(data, length);
    qInfo().noquote().nospace() << "on_blob_data sender_id=" << sender
                                << ",receiver_id =" << receiver << ",token=" << token
                                << ",txt=" << LogExcerpt::of(bytes);
    // Goes in as a notice, so it keeps its order among the room's events but is not tested against
    // the sender's rate or share.
    ArriveNotice([=] { emit signal_on_blob_data(sender, receiver, token, bytes); });
}

void ZoneFrameWrapper::on_blob_data_progress(
    int type, uint32_t id, uint16_t token, int progress, int estimate_length)
{
    ArriveNotice(
        [=] { emit signal_on_blob_data_progress(type, id, token, progress, estimate_length); });
}

void ZoneFrameWrapper::on_room_state_notify(uint32_t room_id,
                                            uint16_t room_mode,
                                            uint16_t room_state)
{
    ArriveNotice([=] {
        // Changed when the event is told and not when it arrives, so the flag moves in step with
        // the events around it.
        m_answerSheetRunning = (room_mode & kModeAnswerSheet) != 0;
        emit signal_on_room_state_change_notify(room_id, room_mode, room_state);
    });
}

void ZoneFrameWrapper::on_user_state_notify(uint32_t uid, uint32_t state)
{
    // A whole state word, where the callbacks below report one bit each; the queue keeps the bits
    // that come after it apart, and TellStates applies them over it.
    Join([=](RoomEventQueue &line) { line.addMemberWord(uid, state); });
}

// This and the six callbacks after it differ only in the bit they pass on. The bit must also be in
// the table in TellStates to be told.
void ZoneFrameWrapper::on_user_mic_state_change(uint32_t uid, bool set)
{
    ArriveMemberBit(uid, Zontra::USER_MIC, set);
}

void ZoneFrameWrapper::on_user_stage_state_change(uint32_t uid, bool set)
{
    ArriveMemberBit(uid, Zontra::USER_STAGE, set);
}

void ZoneFrameWrapper::on_user_chat_state_change(uint32_t uid, bool set)
{
    ArriveMemberBit(uid, Zontra::USER_CHAT, set);
}

void ZoneFrameWrapper::on_user_kick_state_change(uint32_t uid, bool set)
{
    ArriveMemberBit(uid, Zontra::USER_KICKED, set);
}

void ZoneFrameWrapper::on_user_auth_state_change(uint32_t uid, bool set)
{
    ArriveMemberBit(uid, Zontra::USER_AUTH, set);
}

void ZoneFrameWrapper::on_user_head_state_change(uint32_t uid, bool set)
{
    ArriveMemberBit(uid, Zontra::USER_HEAD, set);
}

void ZoneFrameWrapper::on_user_pen_state_change(uint32_t uid, bool set)
{
    ArriveMemberBit(uid, Zontra::USER_PEN, set);
}

void ZoneFrameWrapper::on_kickout_notify(uint32_t uid)
{
    ArriveNotice([this, uid] { emit signal_on_kickout_notify(uid); });
}

void ZoneFrameWrapper::on_error(uint32_t code)
{
    ArriveNotice([this, code] { emit signal_on_error(code); });
}

void ZoneFrameWrapper::on_lock_notify()
{
    ArriveNotice([this] { emit signal_on_lock_notify(); });
}

void ZoneFrameWrapper::on_graph_data(uint32_t uid, const char *data, int length)
{
    RoomEventQueue::Event event;
    event.kind = RoomEventQueue::Graph;
    event.first = uid;
    // The boards read no further, live as in the room's record.
    event.data = copyBytes(data, qMin(length, RoomIntake::kRecordedEventBytes));
    // The board the event names, beside its type and version.
    if (event.data.size() >= 4) {
        qint16 board = 0;
        std::memcpy(&board, event.data.constData() + 2, sizeof(board));
        // Goes through quint16 so that a negative number is not stretched to 32 bits: -1 becomes
        // 65,535 and not 4,294,967,295.
        event.second = quint16(board);
    }
    ArriveFromMember(RoomIntake::GraphEvent, std::move(event));
}

void ZoneFrameWrapper::on_graph_sync_data(Zontra::SyncStatus status,
                                          uint32_t uid,
                                          const char *data,
                                          int length)
{
    switch (status) {
    case Zontra::SYNC_ITEM:
        // Items are gathered on the library's thread without touching the line, and the receivers
        // get the finished snapshot in one piece.
        m_graphSnapshot.append(static_cast<qint32>(uid), data, length);
        break;
    case Zontra::SYNC_END: {
        m_graphSnapshot.finish();
        // The notice keeps a copy of its own, so the member can be emptied at once for the next
        // snapshot.
        const GraphSnapshot snapshot = m_graphSnapshot;
        m_graphSnapshot.clear();
        RoomEventQueue::Event notice;
        notice.kind = RoomEventQueue::Notice;
        notice.extra().tell = [this, snapshot] { emit signal_on_graph_sync_data(snapshot); };
        // The record's events take their places in the line ahead of it.
        const quint64 events = quint64(qMax(snapshot.size(), 0));
        // The places are set aside and the notice added under one hold of the lock, so no other
        // event can land between them. The last argument marks a notice, which does not wait for
        // room in a replay.
        Join(
            [&](RoomEventQueue &line) {
                line.setPlacesAside(events);
                line.add(std::move(notice));
            },
            true);
        break;
    }
    default:
        break;
    }
}

void ZoneFrameWrapper::on_publish_notify(uint8_t key, const char *data, int length)
{
    const QByteArray value = copyBytes(data, length);
    qInfo().noquote().nospace() << "on_publish_notify  key=" << key
                                << ",value=" << LogExcerpt::of(value);
    ArriveNotice([=] { emit signal_on_publish_notify(key, value); });
}

void ZoneFrameWrapper::on_state_info(const char *info)
{
    const QString text = fromUtf8OrNull(info);
    qInfo().noquote().nospace() << "on_state_info  info=" << LogExcerpt::of(text);
    // Null text reaches the receivers as a null string.
    ArriveNotice([this, text] { emit signal_on_state_info(text); });
}

void ZoneFrameWrapper::on_vch_connect_notify(int result)
{
    ArriveNotice([this, result] { emit signal_on_vch_connect_notify(result); });
}

void ZoneFrameWrapper::on_vch_error_notify(int result)
{
    ArriveNotice([this, result] { emit signal_on_vch_error_notify(result); });
}

void ZoneFrameWrapper::on_vch_disconnect_notify()
{
    ArriveNotice([this] { emit signal_on_vch_disconnect_notify(); });
}

void ZoneFrameWrapper::on_vch_start_record(uint8_t pic_id, int result)
{
    ArriveNotice([=] { emit signal_on_vch_start_record(pic_id, result); });
}

void ZoneFrameWrapper::on_vch_stop_record(uint8_t pic_id)
{
    ArriveNotice([this, pic_id] { emit signal_on_vch_stop_record(pic_id); });
}

void ZoneFrameWrapper::on_vch_start_play(uint8_t pic_id, uint32_t uid)
{
    // The signal takes the uid first, the other way round from the callback. Both are integers, so
    // a swap would compile without an error.
    ArriveNotice([=] { emit signal_on_vch_start_play(uid, pic_id); });
}

void ZoneFrameWrapper::on_vch_stop_play(uint8_t pic_id, uint32_t uid)
{
    // The order is turned round here as well, as in on_vch_start_play.
    ArriveNotice([=] { emit signal_on_vch_stop_play(uid, pic_id); });
}

void ZoneFrameWrapper::on_vch_state(uint32_t recv_bandwidth, uint32_t send_bandwidth)
{
    ArriveNotice([=] { emit signal_on_vch_state(recv_bandwidth, send_bandwidth); });
}

void ZoneFrameWrapper::on_vch_adjust(uint8_t pic_id, uint32_t rate, int flag)
{
    ArriveNotice([=] { emit signal_on_vch_adjust(pic_id, rate, flag); });
}

// Takes one change of the room's keyed records. A set of a board object may take over the place of
// an earlier record of the same object that still waits, which FindReplacedObjectRecord looks for
// before the event joins the line.
void ZoneFrameWrapper::on_kv_op_notify(Zontra::KVOperation operation,
                                       uint32_t key,
                                       const char *data,
                                       int length)
{
    // Tested before the copy, so an oversized record costs neither memory nor a long log excerpt.
    if (refusedRecord("on_kv_op_notify", key, length))
        return;
    const QByteArray value = copyBytes(data, length);
    // Asked first so that the excerpt is not made for every record when this kind of log is
    // switched off.
    if (QLoggingCategory::defaultCategory()->isInfoEnabled())
        qInfo().noquote().nospace() << "on_kv_op_notify  operation =" << uint(operation)
                                    << ",key=" << key << ",value=" << LogExcerpt::of(value);
    if (operation != Zontra::KV_SET && operation != Zontra::KV_DELETE) {
        // An operation that is neither a set nor a delete has no event kind of its own; it travels
        // as a notice and reaches the same signal with its number unchanged.
        ArriveNotice(
            [=] { emit signal_on_kv_op_notify(static_cast<uint>(operation), key, value); });
        return;
    }
    RoomEventQueue::Event event;
    event.kind = operation == Zontra::KV_SET ? RoomEventQueue::KeySet : RoomEventQueue::KeyDelete;
    event.first = key;
    event.data = value;
    // Deletes are left out: they have to be told, and they do not stand for an earlier record.
    if (event.kind == RoomEventQueue::KeySet &&
        SyncKeySpace::SpaceOf(key) == SyncKeySpace::BoardObject)
        FindReplacedObjectRecord(&event);
    Arrive(std::move(event));
}

void ZoneFrameWrapper::FindReplacedObjectRecord(RoomEventQueue::Event *event)
{
    // Holds a copy of what the queue knows about the earlier record, so it can be read below with
    // the lock released, even if that record is told meanwhile.
    RoomEventQueue::WaitingObjectRecord earlier;
    {
        std::lock_guard<std::mutex> lock(m_roomMutex);
        earlier = m_roomEvents.objectRecordWaiting(event->first);
    }
    // Identities are read outside the line's lock, only while a record waits (a client that
    // keeps up reads none), and each record's once.
    if (!earlier.place)
        return;
    RoomEventQueue::Event::More &more = event->extra();
    const BoardObjectReading reading = ReadBoardObjectRecord(event->first, event->data);
    more.identity = reading.identity;
    more.creator = reading.creator;
    // Kept with the event, so that when a later record finds this one waiting, its identity need
    // not be read again.
    more.identityRead = true;
    // A record whose identity cannot be read replaces nothing and is told on its own.
    if (more.identity.isEmpty())
        return;
    if (!earlier.identityRead)
        earlier.identity = BoardObjectIdentity(event->first, earlier.data, &earlier.creator);
    // A different identity means that the later record does not lead to the same outcome alone, so
    // both are told.
    if (earlier.identity != more.identity)
        return;
    more.replaces = earlier.place;
    // The board takes the creator from the object's first record.
    more.replacedCreator = earlier.creator;
    // If the waiting record names creator 7 and this one names 9, inPlace is this record with 7 in
    // it, ready for the earlier place, while event->data still says 9.
    if (earlier.creator != more.creator)
        more.inPlace = BoardObjectRecordWithCreator(event->data, reading, earlier.creator);
}

// Gathers the room's keyed records item by item and hands them over as one map at the end. The map
// belongs to the library's thread, so it needs no lock; on_disconnect_notify empties it when a
// snapshot is cut short.
void ZoneFrameWrapper::on_kv_sync_notify(Zontra::SyncStatus status,
                                         uint32_t key,
                                         const char *data,
                                         int length)
{
    switch (status) {
    case Zontra::SYNC_ITEM: {
        // An oversized item is left out and the rest of the snapshot goes on.
        if (refusedRecord("on_kv_sync_notify", key, length))
            break;
        const QByteArray value = copyBytes(data, length);
        // A key that comes twice keeps its last value.
        m_kvSnapshot.insert(key, value);
        qInfo().noquote().nospace()
            << "on_kv_sync_notify key=" << key << ",value=" << LogExcerpt::of(value);
        break;
    }
    case Zontra::SYNC_END: {
        // The copy shares its data with the member until clear detaches it, so the notice keeps
        // the whole snapshot at little cost.
        const QMap<uint, QByteArray> snapshot = m_kvSnapshot;
        m_kvSnapshot.clear();
        ArriveNotice([this, snapshot] { emit signal_on_kv_sync_notify(snapshot); });
        break;
    }
    default:
        break;
    }
}

void ZoneFrameWrapper::on_class_over_notify()
{
    ArriveNotice([this] { emit signal_on_class_over(); });
}

void ZoneFrameWrapper::on_rep_read_notify(int total_ms, int64_t start_ts)
{
    // A recording brings its own members, so those of the room before it go first. The replay
    // notice also switches the line to a replay's rules before the first of the recording's events
    // arrives.
    ArriveReplayNotice([=] {
        ForgetMembers();
        emit signal_on_rep_read_notify(static_cast<uint>(total_ms), start_ts);
    });
}

void ZoneFrameWrapper::on_rep_reading(int per_mille)
{
    // This and the replay callbacks below come in as replay notices, which never wait for room, so
    // progress still gets into a full line.
    ArriveReplayNotice(
        [this, per_mille] { emit signal_on_rep_reading(static_cast<uint>(per_mille)); });
}

void ZoneFrameWrapper::on_rep_playing(int current_ms)
{
    ArriveReplayNotice(
        [this, current_ms] { emit signal_on_rep_playing(static_cast<uint>(current_ms)); });
}

void ZoneFrameWrapper::on_rep_seeking(int per_mille)
{
    ArriveReplayNotice(
        [this, per_mille] { emit signal_on_rep_seeking(static_cast<uint>(per_mille)); });
}

void ZoneFrameWrapper::on_rep_seek_notify(int result)
{
    // After a failed seek the members stay, since the position has not moved and nobody joins
    // again.
    ArriveReplayNotice([this, result] {
        // The recording's members up to the new position join again.
        if (result == 0)
            ForgetMembers();
        emit signal_on_rep_seek_notify(static_cast<uint>(result));
    });
}

void ZoneFrameWrapper::on_rep_finished_notify()
{
    ArriveReplayNotice([this] { emit signal_on_rep_finished_notify(); });
}

void ZoneFrameWrapper::on_atomic_id_notify(uint8_t type, uint32_t first_id, uint32_t count)
{
    // Answers both RequestBoardObjectIdBlock and RequestBoardObjectZOrder; the receiver tells them
    // apart by the type.
    ArriveNotice([=] { emit signal_on_atomic_id_notify(type, first_id, count); });
}

// ---- device events, on the library's thread ----

void ZoneFrameWrapper::on_dev_state_changed(const char *name, Zontra::EndpointDevState state)
{
    // Device events do not go through the line, as they have no order to keep with the room's. The
    // signal is emitted on the library's thread, so a receiver that lives on another thread needs
    // a queued or automatic connection.
    emit signal_on_dev_state_changed(fromUtf8OrNull(name), static_cast<uint>(state));
}

void ZoneFrameWrapper::on_dev_added(const char *name)
{
    emit signal_on_dev_added(fromUtf8OrNull(name));
}

void ZoneFrameWrapper::on_dev_removed(const char *name)
{
    emit signal_on_dev_removed(fromUtf8OrNull(name));
}

void ZoneFrameWrapper::on_default_device_changed(const char *name,
                                                 Zontra::EndpointDevFlow flow,
                                                 Zontra::EndpointDevRole role)
{
    // The library's enums go out as plain numbers, which need no type registration to cross
    // threads.
    emit signal_on_default_device_changed(fromUtf8OrNull(name), static_cast<uint>(flow),
                                          static_cast<uint>(role));
}

void ZoneFrameWrapper::on_open_mic_failed()
{
    // Like the three failures after it, this is emitted directly, so a long line of room events
    // does not delay the news.
    emit signal_on_open_mic_failed();
}

void ZoneFrameWrapper::on_open_speaker_failed()
{
    emit signal_on_open_speaker_failed();
}

void ZoneFrameWrapper::on_recording_error()
{
    emit signal_on_recording_error();
}

void ZoneFrameWrapper::on_playing_error()
{
    emit signal_on_playing_error();
}

} // namespace LS
