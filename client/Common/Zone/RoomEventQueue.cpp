#include "RoomEventQueue.h"

#include "RoomIntake.h"

#include "Common/Sync/SyncKeySpace.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace LS {

namespace {

// A run with more members than this is closed and another one opened.
constexpr size_t kRunMembers = 4096;
// What a member's entry in a run costs, roughly.
constexpr qint64 kRunMemberBytes = 64;
// Merged events are taken out of the line once they outnumber the rest and this many: what
// comes between two compactions stands one place apart and is found without a search.
constexpr int kCompactAfter = 1024;
// The graph event that carries a member's pointer: a position, or (-1, -1) that shows it and
// (-2, -2) that hides it where it last was. A shorter one is no pointer's state.
constexpr quint8 kPointerEvent = 1;
constexpr int kPointerBytes = 14;

// The graph event that carries a segment of a stroke: it adds ink at its place and nothing
// else, whoever's stroke it is (a short one adds none).
constexpr quint8 kSegmentEvent = 11;

bool isSegment(const RoomEventQueue::Event &event)
{
    return event.kind == RoomEventQueue::Graph && !event.data.isEmpty() &&
           quint8(event.data.at(0)) == kSegmentEvent;
}

enum class Pointer { None, Position, State };

Pointer pointerOf(const RoomEventQueue::Event &event)
{
    const QByteArray &data = event.data;
    if (event.kind != RoomEventQueue::Graph || data.size() < kPointerBytes ||
        quint8(data.at(0)) != kPointerEvent)
        return Pointer::None;
    qint32 x = 0;
    qint32 y = 0;
    std::memcpy(&x, data.constData() + 6, sizeof(x));
    std::memcpy(&y, data.constData() + 10, sizeof(y));
    const bool state = (x == -1 && y == -1) || (x == -2 && y == -2);
    return state ? Pointer::State : Pointer::Position;
}

bool isMembersOwn(const RoomEventQueue::Event &event)
{
    return event.kind == RoomEventQueue::Control || event.kind == RoomEventQueue::Chat ||
           event.kind == RoomEventQueue::Graph;
}

// Where the entry of `seq` is, or would be, in a line of entries in order. Entries stand one
// place apart from the last compaction on and from the front until the first gap: counted from
// either end, the entry is mostly found without a search.
template<typename Entries>
auto placeOf(Entries &entries, quint64 seq)
{
    const size_t size = entries.size();
    if (size > 0) {
        // Taken already, or not come yet: no search (a long line is mostly asked about its ends).
        const quint64 first = entries.front().seq();
        const quint64 last = entries.back().seq();
        if (seq <= first)
            return entries.begin();
        if (seq > last)
            return entries.end();
        if (last - seq < size) {
            const auto it = entries.end() - 1 - std::ptrdiff_t(last - seq);
            if (it->seq() == seq)
                return it;
        }
        if (seq - first < size) {
            const auto it = entries.begin() + std::ptrdiff_t(seq - first);
            if (it->seq() == seq)
                return it;
        }
    }
    return std::lower_bound(entries.begin(), entries.end(), seq,
                            [](const auto &entry, quint64 wanted) { return entry.seq() < wanted; });
}

} // namespace

RoomEventQueue::Event::More &RoomEventQueue::Event::extra()
{
    if (!more)
        more.reset(new More);
    return *more;
}

const RoomEventQueue::Event::More &RoomEventQueue::Event::extra() const
{
    static const More none;
    return more ? *more : none;
}

// An entry (the event, which holds its place) and the heap block of its bytes fit in what the
// line counts for an event.
static_assert(sizeof(RoomEventQueue::Event) + 40 <= RoomIntake::kLineEventBytes,
              "an event in the line weighs what its bound counts");

qint64 RoomEventQueue::weight(const Event &event)
{
    qint64 bytes = RoomIntake::kLineEventBytes + event.data.size();
    if (!event.more)
        return bytes;
    const Event::More &more = *event.more;
    bytes += qint64(sizeof(Event::More)) + qint64(more.user.name.size()) + more.inPlace.size() +
             more.identity.size();
    if (more.run)
        bytes += qint64(sizeof(StateRun)) +
                 kRunMemberBytes * qint64(more.run->members.size() + more.run->remoteMics.size());
    return bytes;
}

void RoomEventQueue::add(Event &&event)
{
    const uint32_t uid =
        event.kind == Join || event.kind == Leave ? event.extra().user.uid : event.first;
    switch (event.kind) {
    case Join:
        arriveJoin(uid);
        push(std::move(event));
        m_presence[uid] = Presence{m_entries.back().seq(), 0, false};
        return;
    case Leave:
        push(std::move(event));
        arriveLeave(uid);
        return;
    case Control:
        concern(event.first);
        concern(event.second);
        concernNumbersIn(event.data);
        break;
    case Chat:
        concern(event.first);
        break;
    case Graph:
        concern(event.first);
        arrivePointer(event);
        break;
    case KeySet:
        // The contest's member packages name members in binary.
        if (SyncKeySpace::SpaceOf(event.first) == SyncKeySpace::PKMemberPackage)
            m_presence.clear();
        else
            concernNumbersIn(event.data);
        break;
    case KeyDelete:
        break;
    default:
        // A notice may concern anybody: no join or leave before it goes with one after it.
        m_presence.clear();
        break;
    }
    if (isObjectRecord(event)) {
        ObjectRecord &last = m_objects[quint16(event.first)];
        if (event.more) {
            Event::More &more = *event.more;
            // Nothing came meanwhile that the record it stands for would meet.
            if (more.replaces && isUnmetLastSet(last, event.first, more.replaces) &&
                drop(more.replaces)) {
                if (!more.inPlace.isNull())
                    event.data = std::move(more.inPlace);
                more.creator = more.replacedCreator;
            }
            more.inPlace = QByteArray();
        }
        last = ObjectRecord{m_nextSeq, event.first, event.kind == KeySet};
        push(std::move(event));
        return;
    }
    push(std::move(event));
}

const RoomEventQueue::PointerPlaces *RoomEventQueue::pointerPlaces(uint32_t member,
                                                                   quint16 board) const
{
    const auto it = m_pointers.find(member);
    if (it == m_pointers.end())
        return nullptr;
    for (const PointerPlaces &places : it->second) {
        if (places.board == board)
            return &places;
    }
    return nullptr;
}

bool RoomEventQueue::supersedesPointer(const Event &event) const
{
    const Pointer pointer = pointerOf(event);
    if (pointer == Pointer::None)
        return false;
    const PointerPlaces *places = pointerPlaces(event.first, quint16(event.second));
    if (!places)
        return false;
    // A position stands for the member's earlier position and show or hide there; a show or
    // hide only for the earlier show or hide, as it leaves the pointer where it was.
    return waiting(places->state) || (pointer == Pointer::Position && waiting(places->position));
}

void RoomEventQueue::arrivePointer(const Event &event)
{
    const Pointer pointer = pointerOf(event);
    if (pointer == Pointer::None)
        return;
    std::vector<PointerPlaces> &boards = m_pointers[event.first];
    const quint16 board = quint16(event.second);
    auto it = std::find_if(boards.begin(), boards.end(),
                           [board](const PointerPlaces &places) { return places.board == board; });
    if (it == boards.end()) {
        // Boards whose pointer events were all told make room; beyond the bound the member's
        // pointer events on further boards wait as any graph event does.
        if (boards.size() >= size_t(RoomIntake::kPointedBoards)) {
            boards.erase(std::remove_if(boards.begin(), boards.end(),
                                        [this](const PointerPlaces &places) {
                                            return !waiting(places.position) &&
                                                   !waiting(places.state);
                                        }),
                         boards.end());
            if (boards.size() >= size_t(RoomIntake::kPointedBoards))
                return;
        }
        it = boards.insert(boards.end(), PointerPlaces{board, 0, 0});
    }
    drop(it->state);
    it->state = 0;
    if (pointer == Pointer::Position) {
        drop(it->position);
        it->position = m_nextSeq;
    } else {
        it->state = m_nextSeq;
    }
}

bool RoomEventQueue::isObjectRecord(const Event &event)
{
    return (event.kind == KeySet || event.kind == KeyDelete) &&
           SyncKeySpace::SpaceOf(event.first) == SyncKeySpace::BoardObject;
}

RoomEventQueue::WaitingObjectRecord RoomEventQueue::objectRecordWaiting(uint32_t key) const
{
    // A record of the same id under another key, or a deletion, meets the object: the last
    // record then is not a set of this key.
    const auto it = m_objects.find(quint16(key));
    if (it == m_objects.end() || !isUnmetLastSet(it->second, key, it->second.seq))
        return {};
    const Entry *entry = waiting(it->second.seq);
    if (!entry)
        return {}; // told already
    const Event::More &more = entry->event.extra();
    return {entry->seq(), entry->event.data, more.identityRead, more.identity, more.creator};
}

bool RoomEventQueue::isUnmetLastSet(const ObjectRecord &last, uint32_t key, quint64 seq) const
{
    return last.seq == seq && last.set && last.key == key && seq > m_objectBarrier;
}

const RoomEventQueue::Entry *RoomEventQueue::waiting(quint64 seq) const
{
    if (seq == 0)
        return nullptr;
    const auto it = placeOf(m_entries, seq);
    if (it == m_entries.end() || it->seq() != seq || it->event.kind == Dropped)
        return nullptr;
    return &*it;
}

void RoomEventQueue::push(Event &&event)
{
    m_entries.emplace_back();
    Entry &entry = m_entries.back();
    entry.event = std::move(event);
    entry.event.place = m_nextSeq++;
    // Chat, strokes and other objects' records meet no board object; anything else may.
    if (entry.event.kind != Chat && entry.event.kind != Graph && !isObjectRecord(entry.event))
        m_objectBarrier = entry.seq();
    // Anything but chat and graph events may change who may point, or the board pointed at.
    if (entry.event.kind != Chat && entry.event.kind != Graph) {
        m_pointerBarrier = entry.seq();
        if (!m_pointers.empty())
            m_pointers.clear();
    }
    m_bytes += weight(entry.event);
    countMember(entry.event, 1);
    ++m_live;
}

RoomEventQueue::StateRun &RoomEventQueue::tailRun()
{
    if (m_entries.empty() || m_entries.back().event.kind != States ||
        m_entries.back().event.extra().run->members.size() >= kRunMembers) {
        Event event;
        event.kind = States;
        event.extra().run = std::make_shared<StateRun>();
        push(std::move(event));
    }
    return *m_entries.back().event.extra().run;
}

RoomEventQueue::MemberState &RoomEventQueue::tailMember(uint32_t uid)
{
    concern(uid);
    StateRun &run = tailRun();
    const auto placed = run.members.emplace(uid, MemberState());
    if (placed.second)
        m_bytes += kRunMemberBytes;
    return placed.first->second;
}

void RoomEventQueue::reorder(StateRun &run, Told told, bool changed)
{
    const quint64 key = quint64(told.uid) << 32 | told.bit;
    const auto it = run.places.find(key);
    if (it == run.places.end())
        run.places.emplace(key, run.order.insert(run.order.end(), told));
    else if (changed)
        run.order.splice(run.order.end(), run.order, it->second);
}

void RoomEventQueue::addMemberBit(uint32_t uid, uint32_t bit, bool set)
{
    MemberState &member = tailMember(uid);
    const bool changed = !(member.reported & bit) || ((member.values & bit) != 0) != set;
    member.reported |= bit;
    member.values = set ? member.values | bit : member.values & ~bit;
    member.afterWord |= bit;
    reorder(*m_entries.back().event.extra().run, Told{uid, bit}, changed);
}

void RoomEventQueue::addMemberWord(uint32_t uid, uint32_t state)
{
    MemberState &member = tailMember(uid);
    member.hasWord = true;
    member.word = state;
    member.afterWord = 0;
}

void RoomEventQueue::addRemoteMic(uint32_t uid, bool open)
{
    concern(uid);
    StateRun &run = tailRun();
    const auto placed = run.remoteMics.emplace(uid, open);
    const bool changed = placed.second || placed.first->second != open;
    if (placed.second)
        m_bytes += kRunMemberBytes;
    placed.first->second = open;
    reorder(run, Told{uid, kRemoteMic}, changed);
}

void RoomEventQueue::addLocalMic(bool open)
{
    StateRun &run = tailRun();
    const bool changed = run.localMic != (open ? 1 : 0);
    run.localMic = open ? 1 : 0;
    reorder(run, Told{0, kLocalMic}, changed);
}

void RoomEventQueue::concern(uint32_t uid)
{
    const auto it = m_presence.find(uid);
    // What comes after the member left meets it gone either way.
    if (it != m_presence.end() && it->second.leave == 0)
        it->second.concerned = true;
}

void RoomEventQueue::concernNumbersIn(const QByteArray &data)
{
    if (m_presence.empty())
        return;
    // Any number in the text may be a member's uid.
    quint64 number = 0;
    int digits = 0;
    for (int i = 0; i <= data.size(); ++i) {
        const char c = i < data.size() ? data.at(i) : '\0';
        if (c >= '0' && c <= '9') {
            if (digits < 11)
                number = number * 10 + quint64(c - '0');
            ++digits;
            continue;
        }
        if (digits > 0 && digits <= 10 && number <= 0xFFFFFFFFull)
            concern(uint32_t(number));
        number = 0;
        digits = 0;
    }
}

void RoomEventQueue::arriveJoin(uint32_t uid)
{
    const auto it = m_presence.find(uid);
    if (it == m_presence.end())
        return;
    const Presence last = it->second;
    m_presence.erase(it);
    // The member came and went with nothing between that concerns it: the line goes on as if
    // it had not come at all until now.
    if (last.join && last.leave && !last.concerned) {
        drop(last.join);
        drop(last.leave);
    }
}

void RoomEventQueue::arriveLeave(uint32_t uid)
{
    const auto it = m_presence.find(uid);
    if (it == m_presence.end())
        return;
    if (it->second.join && !it->second.leave)
        it->second.leave = m_entries.back().seq();
    else
        m_presence.erase(it);
}

bool RoomEventQueue::drop(quint64 seq, Event *taken)
{
    if (seq == 0)
        return false;
    const auto it = placeOf(m_entries, seq);
    if (it == m_entries.end() || it->seq() != seq || it->event.kind == Dropped)
        return false;
    forget(*it);
    m_bytes -= weight(it->event);
    countMember(it->event, -1);
    --m_live;
    if (taken)
        *taken = std::move(it->event);
    it->event.kind = Dropped;
    it->event.data = QByteArray();
    it->event.more.reset();
    if (++m_dropped > kCompactAfter && m_dropped > m_live) {
        m_entries.erase(
            std::remove_if(m_entries.begin(), m_entries.end(),
                           [](const Entry &entry) { return entry.event.kind == Dropped; }),
            m_entries.end());
        m_dropped = 0;
    }
    return true;
}

void RoomEventQueue::forget(const Entry &entry)
{
    const Event &event = entry.event;
    if (event.kind != Join && event.kind != Leave)
        return;
    const auto it = m_presence.find(event.extra().user.uid);
    if (it != m_presence.end() &&
        (it->second.join == entry.seq() || it->second.leave == entry.seq()))
        m_presence.erase(it);
}

qint64 RoomEventQueue::countOut(const Entry &front)
{
    if (front.event.kind == Dropped) {
        --m_dropped;
        return -1;
    }
    forget(front);
    const qint64 bytes = weight(front.event);
    m_bytes -= bytes;
    --m_live;
    return bytes;
}

bool RoomEventQueue::takeFirst(Event *event, quint64 runsBefore)
{
    while (!m_entries.empty()) {
        Entry &front = m_entries.front();
        if (front.event.kind == States && front.seq() >= runsBefore)
            return false;
        const bool waiting = countOut(front) >= 0;
        if (waiting)
            *event = std::move(front.event);
        m_entries.pop_front();
        if (waiting) {
            event->prompt = isPrompt(*event);
            countMember(*event, -1);
            return true;
        }
    }
    return false;
}

int RoomEventQueue::takeRun(std::vector<Event> *run, int limit, quint64 runsBefore)
{
    run->clear();
    run->emplace_back();
    if (!takeFirst(&run->back(), runsBefore)) {
        run->clear();
        return 0;
    }
    if (run->back().kind != Graph)
        return 1;
    // A member's count changes once for each stretch of its events in the run.
    uint32_t member = run->back().first;
    int events = 0;
    qint64 bytes = 0;
    // Once counted out, each of the stretch's events is prompt when little of its member's is
    // left behind it.
    const auto endStretch = [&] {
        if (events == 0)
            return;
        const int left = countMember(member, -events, -bytes);
        for (int n = 0; n < events; ++n)
            (*run)[run->size() - size_t(events - n)].prompt =
                left + events - n - 1 < kPromptWaiting;
    };
    while (int(run->size()) < limit && !m_entries.empty()) {
        Entry &front = m_entries.front();
        if (front.event.kind != Graph && front.event.kind != Dropped)
            break;
        const qint64 weighs = countOut(front);
        if (weighs >= 0) {
            if (front.event.first != member) {
                endStretch();
                member = front.event.first;
                events = 0;
                bytes = 0;
            }
            ++events;
            bytes += weighs;
            run->push_back(std::move(front.event));
        }
        m_entries.pop_front();
    }
    endStretch();
    return int(run->size());
}

bool RoomEventQueue::lookAhead(const std::function<Look(const Event &)> &look,
                               int limit,
                               Marked *marked) const
{
    marked->clear();
    int seen = 0;
    for (const Entry &entry : m_entries) {
        if (entry.event.kind == Dropped)
            continue;
        if (++seen > limit)
            break;
        switch (look(entry.event)) {
        case Look::Pass:
            break;
        case Look::Take:
            marked->push_back(entry.seq());
            break;
        case Look::Stop:
            marked->clear();
            return false;
        case Look::End:
            return true;
        case Look::TakeAndEnd:
            marked->push_back(entry.seq());
            return true;
        }
    }
    marked->clear();
    return false;
}

void RoomEventQueue::takeOut(const Marked &marked)
{
    for (quint64 seq : marked)
        drop(seq);
}

bool RoomEventQueue::isPrompt(const Event &event) const
{
    return event.kind == Graph && waitingOf(event.first).events <= kPromptWaiting;
}

quint64 RoomEventQueue::setPlacesAside(quint64 count)
{
    const quint64 first = m_nextSeq;
    m_nextSeq += count;
    return first;
}

bool RoomEventQueue::takeOvertaking(const std::function<bool(const Event &)> &commutes,
                                    int limit,
                                    Event *act)
{
    return takeOvertakingAct(commutes, limit, act) || takeOvertakingSegment(limit, act);
}

template<typename Visit>
bool RoomEventQueue::lookOn(Cursor &look, int limit, Event *taken, Visit visit)
{
    // Nothing came since the last look, or the event that stopped it still waits and holds
    // everything behind it.
    if (m_entries.empty() || look.from >= m_nextSeq || (look.held && waiting(look.from)))
        return false;
    look.held = false;
    int seen = 0;
    const quint64 from = std::max(look.from, m_entries.front().seq());
    // Whether anything waits ahead: what lies before where the look goes on is what it
    // passed, and the front is one of them unless it was merged away.
    bool ahead = from > m_entries.front().seq();
    auto it = placeOf(m_entries, from);
    for (; it != m_entries.end() && seen < limit; ++it, ++seen) {
        if (it->event.kind == Dropped)
            continue;
        const Step step = visit(it->event, ahead);
        if (step == Step::Pass) {
            ahead = true;
            continue;
        }
        look.from = it->seq();
        if (step == Step::Hold) {
            look.held = true;
            return false;
        }
        return drop(it->seq(), taken);
    }
    look.from = it == m_entries.end() ? m_nextSeq : it->seq();
    return false;
}

bool RoomEventQueue::takeOvertakingAct(const std::function<bool(const Event &)> &commutes,
                                       int limit,
                                       Event *act)
{
    return lookOn(m_acts, limit, act, [&commutes](const Event &event, bool graphAhead) {
        if (event.kind == Graph)
            return Step::Pass;
        // First in the line, it is told next anyway: what it is is not asked, which may cost
        // its reading (a flood of window records would be read twice).
        return graphAhead && commutes(event) ? Step::Take : Step::Hold;
    });
}

bool RoomEventQueue::takeOvertakingSegment(int limit, Event *segment)
{
    // Only a segment of a member with little waiting goes before a backlog; with none of them
    // waiting, or no backlog, the look waits and later goes on from where it ended.
    if (m_littleWaiting == 0 || (m_backlogs == 0 && !waiting(m_backlogAhead)))
        return false;
    // Anything but a segment holds the segments behind it until it has been told.
    const bool taken = lookOn(m_segments, limit, segment, [this](const Event &event, bool ahead) {
        if (!isSegment(event))
            return Step::Hold;
        // A member's own segments keep their order; one with a backlog of its own goes in it.
        // Only a backlog is passed: members with little waiting go in their order, a run at a
        // time.
        MemberWaiting &member = m_members[event.first];
        const bool little = member.waiting.events <= kPromptWaiting;
        if (ahead && little && !waiting(member.lastPassed) && waiting(m_backlogAhead))
            return Step::Take;
        if (!little)
            m_backlogAhead = event.place;
        member.lastPassed = event.place;
        return Step::Pass;
    });
    if (taken)
        segment->prompt = true;
    return taken;
}

void RoomEventQueue::clear()
{
    m_entries.clear();
    m_presence.clear();
    m_objects.clear();
    m_pointers.clear();
    m_members.clear();
    m_membersWaiting = Waiting();
    m_live = 0;
    m_dropped = 0;
    m_bytes = 0;
    m_acts = Cursor();
    m_segments = Cursor();
    m_backlogAhead = 0;
    m_littleWaiting = 0;
    m_backlogs = 0;
}

void RoomEventQueue::countMember(const Event &event, int sign)
{
    if (isMembersOwn(event))
        countMember(event.first, sign, sign * weight(event));
}

int RoomEventQueue::countMember(uint32_t uid, int events, qint64 bytes)
{
    if (events == 0)
        return waitingOf(uid).events;
    m_membersWaiting.events += events;
    m_membersWaiting.bytes += bytes;
    // A member whose events were all told keeps its place until the line is empty: members
    // writing at a steady pace come and go from it at every event.
    MemberWaiting &member = m_members[uid];
    const int before = member.waiting.events;
    member.waiting.events += events;
    member.waiting.bytes += bytes;
    const auto little = [](int waiting) { return waiting <= kPromptWaiting; };
    const int after = member.waiting.events;
    m_littleWaiting += (little(after) ? after : 0) - (little(before) ? before : 0);
    m_backlogs += int(!little(after)) - int(!little(before));
    if (after > 0)
        return after;
    member.refused = false;
    if (m_membersWaiting.events == 0)
        m_members.clear();
    return 0;
}

RoomEventQueue::Waiting RoomEventQueue::waitingOf(uint32_t member) const
{
    const auto it = m_members.find(member);
    return it == m_members.end() ? Waiting() : it->second.waiting;
}

bool RoomEventQueue::firstRefusal(uint32_t member)
{
    const auto it = m_members.find(member);
    if (it == m_members.end() || it->second.waiting.events == 0)
        return true;
    const bool first = !it->second.refused;
    it->second.refused = true;
    return first;
}

} // namespace LS
