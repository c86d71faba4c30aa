#pragma once

#include <QtGlobal>

#include <cstdint>
#include <list>
#include <unordered_map>

namespace LS {

// What the client takes from the room, all of it in one place. The room is untrusted (any
// member may run a modified client), yet no legitimate act may be refused: whatever a client of
// ours sends in normal use is applied whole by every other client, and a board shown live
// equals the board rebuilt from the room's record. So a count per member per second is never
// the bound. The rules, from the record's arrival to the board:
//
// 1. Refused as it arrives, with one log line per member until it is quiet again: only what no
//    client of ours sends. A record is judged by its arrival alone, never by how busy the client
//    is, so the same records are refused whether it applies them at once or later.
//    - A key record larger than kMaxRecordBytes.
//    - Control messages, chat lines and graph events (strokes, erasures, and pointer events that
//      stand for none of their member's waiting ones, 3.) beyond a rate no hand or pen keeps up
//      for seconds on end: each member may send `perSecond` of them for as long as it likes and
//      `atOnce` together (kRates). A member's allowance outlasts a lost connection and the
//      room entered again: a burst that filled the line is not sent again at once.
//    - A stroke beyond its segment cap (BoardAbstractWritingUnit::kMaxSegments, on the board).
//    These rates are a live member's: a replay is the room's record, and reaches the window
//    whole (5.).
// 2. Told in the order it came: every kind of event waits in one line (RoomEventQueue), so a
//    member's act meets the rights that member had when it was sent.
// 3. Superseded while it waits, where the outcome stays the one of taking them one by one: a
//    board object's record stands for a waiting one of its object whose identity it shares
//    (the board's identity of an object leaves out the fields it ignores for an existing
//    object); a member's pointer state on a board for its waiting earlier ones there (a
//    position for the earlier position, show and hide; a show or hide, which leaves the
//    pointer where it was, for the earlier show or hide), on up to kPointedBoards boards a
//    member; each member's latest word in a run of state bits; a join and leave with nothing
//    between that concerns the member; a window described and closed again behind its states,
//    whatever comes between that does not meet it (kClosedWindowLookAhead).
// 4. Bounded in memory as a fixed share per member, never one member's excess charged to
//    another: what a member has waiting in the line (kMemberLineEvents, kMemberLineBytes,
//    5.); graph events held for a board that is not ready (kHeldEventsPerBoard; for ids no
//    board has, kHeldEvents in kHeldBoards ids); the room's graph record (kRecordedEvents
//    and kRecordedBytes shared equally among its writers, each keeping its newest events and
//    whole strokes; a writer's erasure of a stroke the record keeps stays).
//    A graph event keeps kRecordedEventBytes of its bytes, live as in the record.
// 5. Every queue bounded in count and bytes. The line holds a share for each of kLineMembers
//    members at once (all a member may send at once, of every kind) besides the room's other
//    records, so that no records within the members' rates from up to kLineMembers members
//    ever drop it. A client that has fallen a whole share behind a member refuses that
//    member's further own events, with one log line until they are told: never another
//    member's, nor the class's line. Beyond kLineEvents or kLineBytes waiting (the shares of
//    more members), or the room's other records (which name no sender) beyond their own room
//    (kLineOtherEvents, kLineOtherBytes), the line is dropped and the client takes the room's
//    current state as after a lost connection; where the members'
//    own events filled it, their excess beyond the members' room is refused for
//    kLineDropQuietMs after, rather than the line dropped again. A replay's records come from
//    a file, not from live members: beyond its line's bound (kReplayLineEvents,
//    kReplayLineBytes) the replay's reader waits until the window has told half of what
//    waits, so that a seek's record reaches the window whole without the line holding all of it.
class RoomIntake
{
public:
    // ---- 1. Refused as it arrives ----

    // The largest key record: those this client writes are a few kilobytes at most (a window's
    // description with its bookmarks).
    static constexpr int kMaxRecordBytes = 256 * 1024;

    enum Kind { ControlMessage, ChatLine, GraphEvent, kKinds };
    struct Rate
    {
        const char *what; // names the records in the log
        int perSecond;
        int atOnce;
    };
    // Control messages: a hand, a praise, a tool's command or a slide's clip, at a person's
    // pace; chat lines: one a second from staff, one in five seconds from a pupil. Graph
    // events: a 1,000 Hz mouse draws 1,000 segments a second, a pen 240; an eraser over a full
    // board sends 5,000 at once, and a network stall hands over all that was drawn during it:
    // twice the fastest hand for as long as a member likes, and twenty seconds of it at once.
    static constexpr Rate kRates[kKinds] = {
        {"control messages", 100, 500},
        {"chat lines", 10, 50},
        {"graph events", 2000, 40000},
    };

    // Whether a record of `kind` from `uid` arriving at `nowMs` (a steady clock) is taken.
    // Costs the same whatever the number of members. Not thread-safe: its owner locks.
    bool admits(Kind kind, uint32_t uid, qint64 nowMs);
    // Members' rates count anew, and a line dropped before is forgotten.
    void clear();
    // Members whose records are counted now, of one kind.
    int membersCounted(Kind kind) const { return int(m_tables[kind].members.size()); }

    // ---- 3. Superseded while it waits ----

    // How far a window's description looks among the waiting events for its close.
    static constexpr int kClosedWindowLookAhead = 1024;
    // How many waiting events a turn of the interface thread looks through for acts that go
    // before the graph events ahead of them, going on where the last turn ended: a member's
    // whole share in one turn, the whole line in a few dozen.
    static constexpr int kOvertakingLook = 1 << 16;
    // The boards on which a member's pointer states stand for each other while they wait:
    // more than a class opens.
    static constexpr int kPointedBoards = 64;

    // ---- 4. A fixed share per member ----

    // A member's live segments and erasures held for one board id whose board is not ready:
    // a real board keeps some ten thousand segments that were not erased.
    static constexpr int kHeldEventsPerBoard = 50000;
    // What one member may have held for all board ids that no board has, and the number of
    // such ids: more boards than a class opens.
    static constexpr int kHeldEvents = 200000;
    static constexpr int kHeldBoards = 64;
    // The room's graph record: twice the longest class a school runs, four hours of 40 writers
    // (two teachers writing with a pen, 240 segments a second, for a third of it, and 38 pupils
    // 40,000 segments an hour each, every writer erasing as it goes: 8.6 million events). It is
    // bounded in events and in the bytes of its compact form (GraphSnapshot), where a segment
    // that goes on from the last takes a few bytes: that class takes 36 MB, and what a member
    // sends that does not shrink counts at its size. And what one event keeps of its bytes (the
    // boards read no further: a write event has 30).
    static constexpr int kRecordedEvents = 1 << 24;
    static constexpr qint64 kRecordedBytes = qint64(80) << 20;
    static constexpr int kRecordedEventBytes = 64;

    // ---- 5. Queues ----

    // What the line counts for an event besides its bytes: its place and the heap block of
    // its bytes.
    static constexpr int kLineEventBytes = 80;
    // The longest control message or chat line this client writes, with room.
    static constexpr int kMessageBytes = 4096;
    // What one member may have waiting of its own: all it may send at once, of every kind.
    //   events: 500 + 50 + 40,000 = 40,550
    //   bytes:  40,000 x (80 + 64) + (500 + 50) x (80 + 4,096) = 8,056,800 (7.7 MB)
    static constexpr int kMemberLineEvents =
        kRates[ControlMessage].atOnce + kRates[ChatLine].atOnce + kRates[GraphEvent].atOnce;
    static constexpr qint64 kMemberLineBytes =
        qint64(kRates[GraphEvent].atOnce) * (kLineEventBytes + kRecordedEventBytes) +
        qint64(kRates[ControlMessage].atOnce + kRates[ChatLine].atOnce) *
            (kLineEventBytes + kMessageBytes);
    // The members whose shares the line holds all at once: more than a class has who write
    // at once, and every member of it handing over a network stall's backlog together.
    static constexpr int kLineMembers = 50;
    // The room's other records waiting (key records, joins, states and notices, which name no
    // sender): far more than a class sends while the client draws a long rebuild or an eraser
    // over a full board.
    static constexpr int kLineOtherEvents = 200000;
    static constexpr qint64 kLineOtherBytes = qint64(64) << 20;
    // The line: every member's share and the other records.
    //   events: 50 x 40,550 + 200,000 = 2,227,500
    //   bytes:  50 x 8,056,800 + 64 MB = 469,948,864 (448 MB)
    static constexpr int kLineEvents = kLineMembers * kMemberLineEvents + kLineOtherEvents;
    static constexpr qint64 kLineBytes = kLineMembers * kMemberLineBytes + kLineOtherBytes;
    // After the members' own events filled the line, how long their excess is refused rather
    // than the line dropped again.
    static constexpr qint64 kLineDropQuietMs = 60000;
    // What is waiting in the line: a member's own events, or all members' together.
    struct Waiting
    {
        int events = 0;
        qint64 bytes = 0;
    };
    enum Fit { Fits, BeyondShare, BeyondMembersRoom };
    // Whether a member's own event weighing `bytes` may join the line, where the member has
    // `own` waiting and all members together `all`: within its share, and, for
    // kLineDropQuietMs after the members' own events filled the line, within the line's room
    // for kLineMembers members. A refusal of the latter is logged once; the caller logs the
    // former once a member.
    Fit fitsLine(Waiting own, Waiting all, qint64 bytes, qint64 nowMs);
    // The line was dropped with `all` of the members' own events waiting.
    void lineDropped(Waiting all, qint64 nowMs);

    // A replay's line, beyond which its reader waits: a member's share of the line, enough to
    // keep the window telling while the reader goes on.
    //   events: 40,550
    //   bytes:  8,056,800 (7.7 MB)
    static constexpr int kReplayLineEvents = kMemberLineEvents;
    static constexpr qint64 kReplayLineBytes = kMemberLineBytes;

private:
    struct Member
    {
        double allowance = 0;
        qint64 at = 0;
        bool refusing = false;
        std::list<uint32_t>::iterator place;
    };
    // A kind's members, and their uids by their last record, oldest first: the member whose
    // allowance has been growing longest is always the first, so members whose allowance is
    // whole again are forgotten from the front, a few at each record.
    struct Table
    {
        std::unordered_map<uint32_t, Member> members;
        std::list<uint32_t> byLastRecord;
    };

    void forgetRested(Table &table, const Rate &rate, qint64 nowMs);

    Table m_tables[kKinds];
    // The members' own events filled the line when it was last dropped, at that time; their
    // excess beyond the line's room for members is being refused since.
    bool m_membersFilledLine = false;
    qint64 m_membersFilledLineAt = 0;
    bool m_membersRoomRefusing = false;
};

} // namespace LS
