#pragma once

#include "RoomIntake.h"
#include "ZontraTypes.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace LS {

// What the room sent that the client has not applied yet, every kind in the one order in which
// it came: key operations, control messages, chat lines, graph events, joins and leaves,
// members' state bits and every other notice. A client that was busy for a while ends where a
// client that took each at once does, and a member's act meets the rights that member had
// when it was sent. The one exception changes no outcome: an act that commutes with every
// graph event may be told before the graph events waiting ahead of it (takeOvertaking), so
// that a member's backlog of strokes does not hold the class's page turns and hands; and a
// segment of a member with little waiting may be told before other members' segments waiting
// ahead of it, as the board places each segment's ink by its place in the line.
//
// Four kinds merge as they come, where that leaves the outcome as it was: a run of state bits
// with nothing else between keeps each member's latest word, told in the order in which the
// words came; a member who joins and leaves again, with nothing between that concerns the
// member, takes no place in the line until its last join; a board object's record takes the
// place of a waiting one of the same key that it stands for in whole when only chat, strokes
// and other objects' records lie between; and a member's pointer state on a board stands for
// its earlier ones waiting there when only chat and graph events lie between (a position for
// the earlier position, show and hide; a show or hide for the earlier show or hide). It counts
// what each member has waiting of its own, for the member's share of the line.
// Not thread-safe: its owner locks.
class RoomEventQueue
{
public:
    enum Kind : quint8 {
        KeySet,    // first: the key
        KeyDelete, // first: the key
        Control,   // first: sender, second: receiver, priority
        Chat,      // first: sender, second: receiver, priority
        Graph,     // first: sender, second: the board the event names
        Join,      // user
        Leave,     // user
        States,    // run
        Notice,    // tell: anything else, told as it came; nothing merges across it
        Dropped,   // merged away
    };

    // Members' state bits, state words and microphones, each member's latest word in a run of
    // such reports with nothing else between.
    struct MemberState
    {
        // The bits reported, and their latest values.
        uint32_t reported = 0;
        uint32_t values = 0;
        // The whole state word last reported, and the bits reported after it.
        bool hasWord = false;
        uint32_t word = 0;
        uint32_t afterWord = 0;
    };
    // What a run tells, one place per member and bit, per member's microphone and for this
    // user's microphone.
    struct Told
    {
        uint32_t uid;
        uint32_t bit; // a state bit, kRemoteMic or kLocalMic
    };
    static constexpr uint32_t kRemoteMic = 0x10000;
    static constexpr uint32_t kLocalMic = 0x20000;
    struct StateRun
    {
        std::unordered_map<uint32_t, MemberState> members;
        // Per member: whether its microphone was last opened (true) or closed.
        std::unordered_map<uint32_t, bool> remoteMics;
        // This user's microphone: -1 not reported, else whether it was last opened.
        int localMic = -1;
        // The order in which they are told: each at the report that last changed it in the run
        // (its first report counts as a change). Seats and lists follow the order in which their
        // members came; a word repeated changes no order.
        std::list<Told> order;
        std::unordered_map<quint64, std::list<Told>::iterator> places;
    };

    struct Event
    {
        Kind kind = Notice;
        quint8 priority = 0;
        // Once taken: a graph event of a member with little waiting (kPromptWaiting), whose
        // segments need not wait behind others' where their ink is placed by their place.
        bool prompt = false;
        uint32_t first = 0;
        uint32_t second = 0;
        QByteArray data;
        // Its place in the line, in the order in which everything came; given when added.
        quint64 place = 0;

        // What the rarer kinds carry besides; the many chat lines and graph events stay small.
        struct More
        {
            Zontra::UserInfo user;
            std::shared_ptr<StateRun> run;
            std::function<void()> tell;
            // A board object's record that stands for the waiting one of this place in the
            // line (see objectRecordWaiting), its data as it does, and the creator that one
            // carries, which it carries in its place; 0: none.
            quint64 replaces = 0;
            QByteArray inPlace;
            qint32 replacedCreator = 0;
            // A board object's record: its identity, once its owner has read it, and the
            // creator its data carries.
            bool identityRead = false;
            QByteArray identity;
            qint32 creator = 0;
        };
        std::unique_ptr<More> more;
        // Made on first use.
        More &extra();
        const More &extra() const;
    };
    // A board object's record waiting in the line that a record of the same key arriving now
    // may take the place of: the key's last record, a set, with only chat, strokes and other
    // objects' records behind it. Whether the new one stands for it in whole is its owner's
    // to say (Event::replaces), outside the lock.
    struct WaitingObjectRecord
    {
        quint64 place = 0; // 0: none
        QByteArray data;
        bool identityRead = false;
        QByteArray identity;
        qint32 creator = 0;
    };
    WaitingObjectRecord objectRecordWaiting(uint32_t key) const;

    // What a look ahead does with each waiting event.
    enum class Look {
        Pass, // leaves it in place and looks at the next
        Take, // marks it, if the look ends with End or TakeAndEnd
        Stop, // ends the look, marking nothing
        End,  // ends the look with what it marked, leaving this event in place
        TakeAndEnd,
    };
    // The events a look ahead marked, by their place in the line.
    using Marked = std::vector<quint64>;

    void add(Event &&event);
    void addMemberBit(uint32_t uid, uint32_t bit, bool set);
    void addMemberWord(uint32_t uid, uint32_t state);
    void addRemoteMic(uint32_t uid, bool open);
    void addLocalMic(bool open);
    // Takes the first waiting event, unless it is a run of state reports that began at or
    // after the place `runsBefore` (see end()).
    bool takeFirst(Event *event, quint64 runsBefore = ~quint64(0));
    // Takes the first waiting event as takeFirst does and, when it is a graph event, the graph
    // events right behind it, up to `limit` in all, into `run` in their order: a member's burst
    // is taken a run at a time rather than an event at a time. No other kind joins a run, as
    // telling one may look at the events behind it. The number taken.
    int takeRun(std::vector<Event> *run, int limit, quint64 runsBefore = ~quint64(0));
    // The place after the last event that has come: what comes from now on lies at or beyond it.
    quint64 end() const { return m_nextSeq; }
    // Sets `count` places aside for what came in another way (the room's record of a rebuild)
    // before the next event; the first of them.
    quint64 setPlacesAside(quint64 count);
    // Walks the waiting events in order, at most `limit` of them; whether the look ended with
    // End or TakeAndEnd, and then what it marked. Events stay where they are until taken out:
    // only their teller takes them, and what arrives meanwhile goes behind them.
    bool lookAhead(const std::function<Look(const Event &)> &look, int limit, Marked *marked) const;
    void takeOut(const Marked &marked);
    // Acts that commute with every graph event (`commutes` says which) are told before the
    // graph events waiting ahead of them, and before nothing else: takes out the first act that
    // only graph events and acts taken out before wait ahead of, if any. Failing that, a
    // stroke's segment, whose ink its teller places by the event's place and which changes
    // nothing else, of a member with no more than kPromptWaiting of its own events waiting,
    // none of them ahead of it, is taken out before the other members' segments waiting ahead
    // of it when a backlog (a member with more waiting) is among them, and before nothing
    // else: a member's backlog of strokes does not hold another's.
    // Each call goes on from where the last one ended and looks at no more than `limit`
    // events, so that every event is looked at once however often it is called, and an act
    // behind any number of graph events is reached; an event that does not commute holds the
    // rest behind it until it has been told.
    bool takeOvertaking(const std::function<bool(const Event &)> &commutes, int limit, Event *act);
    // What a member with little waiting has waiting at most: a stroke or two, or a moment's
    // writing that came together.
    static constexpr int kPromptWaiting = 256;
    bool isEmpty() const { return m_live == 0; }
    // The events waiting and the bytes they carry.
    int size() const { return m_live; }
    qint64 bytes() const { return m_bytes; }
    void clear();

    // What the line counts for an event.
    static qint64 weight(const Event &event);
    // A member's own events waiting (its control messages, chat lines and graph events), or
    // all members' together.
    using Waiting = RoomIntake::Waiting;
    Waiting waitingOf(uint32_t member) const;
    Waiting membersWaiting() const { return m_membersWaiting; }
    // Whether this is the first refusal of the member's events since it last had none waiting:
    // the refusal is told once.
    bool firstRefusal(uint32_t member);
    // Whether a graph event is a pointer's state that takes the place of one or two of its
    // member's earlier ones waiting on its board, so that the line grows none by it.
    bool supersedesPointer(const Event &event) const;

private:
    struct Entry
    {
        Event event;
        quint64 seq() const { return event.place; }
    };
    // A member's last join and leave in the line; they go together while nothing between
    // them concerns the member.
    struct Presence
    {
        quint64 join = 0;
        quint64 leave = 0;
        bool concerned = false;
    };

    // A board object's last record in the line.
    struct ObjectRecord
    {
        quint64 seq = 0;
        uint32_t key = 0;
        bool set = false;
    };

    void push(Event &&event);
    static bool isObjectRecord(const Event &event);
    // Whether `last`, a board object's last record in the line, is the set of `key` at `seq`
    // with nothing after it that the object would meet (told or not).
    bool isUnmetLastSet(const ObjectRecord &last, uint32_t key, quint64 seq) const;
    // A pointer's graph event: the earlier states it stands for are dropped.
    void arrivePointer(const Event &event);
    bool
    takeOvertakingAct(const std::function<bool(const Event &)> &commutes, int limit, Event *act);
    bool takeOvertakingSegment(int limit, Event *segment);
    // What a look on from where the last one ended does with each waiting event, told
    // whether anything it passed waits ahead of it.
    enum class Step { Pass, Hold, Take };
    struct Cursor;
    template<typename Visit> bool lookOn(Cursor &look, int limit, Event *taken, Visit visit);
    // Whether a graph event being taken, still counted among its member's, is prompt.
    bool isPrompt(const Event &event) const;
    const Entry *waiting(quint64 seq) const;
    StateRun &tailRun();
    MemberState &tailMember(uint32_t uid);
    // Places `told` last in the run's order when its value changed or it has no place yet.
    void reorder(StateRun &run, Told told, bool changed);
    void concern(uint32_t uid);
    void concernNumbersIn(const QByteArray &data);
    void arriveJoin(uint32_t uid);
    void arriveLeave(uint32_t uid);
    // Whether the event of `seq` was waiting; it is taken out into `taken`, if given.
    bool drop(quint64 seq, Event *taken = nullptr);
    void forget(const Entry &entry);
    // Counts the front entry out of what waits, before the caller takes it: the bytes it
    // weighed, or -1 for one no longer waiting (dropped). Its member's count is the caller's.
    qint64 countOut(const Entry &front);
    // Counts a member's own event in or out of what it has waiting; the member's events
    // waiting after.
    void countMember(const Event &event, int sign);
    int countMember(uint32_t member, int events, qint64 bytes);

    std::deque<Entry> m_entries;
    quint64 m_nextSeq = 1;
    int m_live = 0;
    int m_dropped = 0;
    qint64 m_bytes = 0;
    std::unordered_map<uint32_t, Presence> m_presence;
    // By object id; and the last event in the line that a board object may meet.
    std::unordered_map<quint16, ObjectRecord> m_objects;
    quint64 m_objectBarrier = 0;
    // Per member, its boards with pointer events waiting, and the last of each kind there: a
    // position, and a show or hide after it (0: none). Forgotten at each event other than chat
    // and graph events, which may change who may point or what a board is.
    struct PointerPlaces
    {
        quint16 board = 0;
        quint64 position = 0;
        quint64 state = 0;
    };
    std::unordered_map<uint32_t, std::vector<PointerPlaces>> m_pointers;
    const PointerPlaces *pointerPlaces(uint32_t member, quint16 board) const;
    quint64 m_pointerBarrier = 0;
    struct MemberWaiting
    {
        Waiting waiting;
        bool refused = false;
        // The member's last segment that the look for segments passed (see m_segments).
        quint64 lastPassed = 0;
    };
    std::unordered_map<uint32_t, MemberWaiting> m_members;
    Waiting m_membersWaiting;
    // Where the next look for acts that overtake graph events goes on: everything waiting
    // before it is a graph event; and whether the event there stopped the last look. The
    // same for segments that overtake other members' segments, before which lie segments;
    // and of those, each member's last one (MemberWaiting::lastPassed). They leave the line
    // from its front only, so while one of them waits, so do its member's earlier ones.
    struct Cursor
    {
        quint64 from = 0;
        bool held = false;
    };
    Cursor m_acts;
    Cursor m_segments;
    // The last segment before it of a member with a backlog (more than kPromptWaiting).
    quint64 m_backlogAhead = 0;
    // The events waiting of members with little waiting, and the members with more.
    int m_littleWaiting = 0;
    int m_backlogs = 0;
};

} // namespace LS
