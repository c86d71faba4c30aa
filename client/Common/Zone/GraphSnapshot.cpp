#include "GraphSnapshot.h"

#include <QDebug>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <queue>
#include <utility>

namespace LS {
namespace {

// The parts of a graph event the record reads: its type; a write's stroke number and, for a
// segment, its two points; an erasure's stroke (its number in the high half, its writer in the
// low).
constexpr quint8 kWriteEvent = 11;
constexpr quint8 kEraseEvent = 12;
constexpr int kWriteUnitAt = 8;
constexpr int kFirstPointAt = 12;
constexpr int kLastPointAt = 20;
constexpr int kPointBytes = 8;
constexpr int kSegmentLength = 28;
constexpr int kEraseStrokeAt = 4;
constexpr int kEraseLength = kEraseStrokeAt + 8;

// The longest compact form of one event: a head, a length and the bytes.
constexpr int kMaxCompact = 10 + 10 + GraphSnapshot::kMaxEventBytes;

// A writer's blocks grow from a little to this; the finished record's to a megabyte.
constexpr size_t kFirstWriterBlock = 256;
constexpr size_t kLargestWriterBlock = 64 * 1024;
constexpr size_t kFirstRecordBlock = 4096;
constexpr size_t kLargestRecordBlock = 1024 * 1024;

quint8 typeOf(const char *data, int length)
{
    return length > 0 ? quint8(data[0]) : 0;
}

bool isWrite(const char *data, int length)
{
    return typeOf(data, length) == kWriteEvent && length >= kWriteUnitAt + 4;
}

bool isSegment(const char *data, int length)
{
    return typeOf(data, length) == kWriteEvent && length >= kSegmentLength;
}

bool isErasure(const char *data, int length)
{
    return typeOf(data, length) == kEraseEvent && length >= kEraseLength;
}

quint32 unitOf(const char *write)
{
    quint32 unit = 0;
    std::memcpy(&unit, write + kWriteUnitAt, sizeof unit);
    return unit;
}

// The stroke an erasure names, as writes name theirs (strokeId).
quint64 strokeOf(const char *erasure)
{
    quint64 stroke = 0;
    std::memcpy(&stroke, erasure + kEraseStrokeAt, sizeof stroke);
    return stroke;
}

quint64 strokeId(quint32 unit, qint32 writer)
{
    return quint64(unit) << 32 | quint32(writer);
}

char *putVarint(char *at, quint64 value)
{
    while (value >= 0x80) {
        *at++ = char(value | 0x80);
        value >>= 7;
    }
    *at++ = char(value);
    return at;
}

const char *getVarint(const char *at, quint64 &value)
{
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        const quint8 byte = quint8(*at++);
        value |= quint64(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
    }
    return at;
}

quint64 zigzag(qint64 value)
{
    return quint64(value) << 1 ^ quint64(value >> 63);
}

qint64 unzigzag(quint64 value)
{
    return qint64(value >> 1) ^ -qint64(value & 1);
}

qint32 readInt(const char *at)
{
    qint32 value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// How an event's compact form says what it is.
enum Form : quint64 {
    Bytes = 0,    // its length and bytes
    Segment = 1,  // a segment going on from its writer's last one: how far its end moved
    Repeated = 2, // the same as its writer's last event
    Pressed = 3,  // a segment going on, with bytes after its points of its own (a pen's width)
};

// What the compact form of a writer's next event leans on: the writer's last event and last
// segment. The encoder and the decoder of a stream each keep one and change it alike.
struct Previous
{
    int length = -1;
    char bytes[GraphSnapshot::kMaxEventBytes];
    int segmentLength = 0;
    char segment[GraphSnapshot::kMaxEventBytes];
};

// Whether the event is a segment of the same stroke, of the same length, that starts where the
// last segment ended.
bool goesOn(const Previous &previous, const char *data, int length)
{
    const char *last = previous.segment;
    return previous.segmentLength == length && std::memcmp(data, last, kFirstPointAt) == 0 &&
           std::memcmp(data + kFirstPointAt, last + kLastPointAt, kPointBytes) == 0;
}

void remember(Previous &previous, const char *data, int length)
{
    previous.length = length;
    std::memcpy(previous.bytes, data, size_t(length));
    if (isSegment(data, length)) {
        previous.segmentLength = length;
        std::memcpy(previous.segment, data, size_t(length));
    }
}

// The compact form of one event into `out` (kMaxCompact bytes at most): a head that carries
// `key` and the form, then what the form needs. Returns its size.
int encode(Previous &previous, quint64 key, const char *data, int length, char *out)
{
    char *at = out;
    if (previous.length == length && std::memcmp(previous.bytes, data, size_t(length)) == 0)
        return int(putVarint(at, key << 2 | Repeated) - out);
    if (goesOn(previous, data, length)) {
        const size_t after = size_t(length - kSegmentLength);
        const bool pressed =
            std::memcmp(data + kSegmentLength, previous.segment + kSegmentLength, after) != 0;
        at = putVarint(at, key << 2 | (pressed ? Pressed : Segment));
        const qint32 x = readInt(data + kFirstPointAt);
        const qint32 y = readInt(data + kFirstPointAt + 4);
        at = putVarint(at, zigzag(qint64(readInt(data + kLastPointAt)) - x));
        at = putVarint(at, zigzag(qint64(readInt(data + kLastPointAt + 4)) - y));
        if (pressed) {
            std::memcpy(at, data + kSegmentLength, after);
            at += after;
        }
    } else {
        at = putVarint(at, key << 2 | Bytes);
        at = putVarint(at, quint64(length));
        if (length > 0)
            std::memcpy(at, data, size_t(length));
        at += length;
    }
    remember(previous, data, length);
    return int(at - out);
}

// The head of a compact form at `at`: its key and form. Returns where the rest begins.
const char *decodeHead(const char *at, quint64 &key, quint64 &form)
{
    quint64 head = 0;
    at = getVarint(at, head);
    key = head >> 2;
    form = head & 3;
    return at;
}

// The rest of it: the event, in `previous` until the next one is decoded there. Returns where
// the next compact form begins.
const char *decodeBody(Previous &previous, quint64 form, const char *at)
{
    if (form == Segment || form == Pressed) {
        quint64 dx = 0;
        quint64 dy = 0;
        at = getVarint(at, dx);
        at = getVarint(at, dy);
        char *last = previous.segment;
        const qint32 x = readInt(last + kLastPointAt);
        const qint32 y = readInt(last + kLastPointAt + 4);
        const qint32 end[2] = {qint32(x + unzigzag(dx)), qint32(y + unzigzag(dy))};
        std::memmove(last + kFirstPointAt, last + kLastPointAt, kPointBytes);
        std::memcpy(last + kLastPointAt, end, kPointBytes);
        if (form == Pressed) {
            const size_t after = size_t(previous.segmentLength - kSegmentLength);
            std::memcpy(last + kSegmentLength, at, after);
            at += after;
        }
        previous.length = previous.segmentLength;
        std::memcpy(previous.bytes, last, size_t(previous.length));
    } else if (form == Bytes) {
        quint64 size = 0;
        at = getVarint(at, size);
        remember(previous, at, int(size));
        at += size;
    }
    return at;
}

// Bytes in blocks that grow from `first` to `largest`, written at the back: a compact form
// never spans two blocks, and a block never moves what it holds.
class Blocks
{
public:
    struct Block
    {
        std::vector<char> bytes; // its whole capacity
        size_t used = 0;
    };

    Blocks(size_t first, size_t largest) : m_first(first), m_largest(largest) {}
    Blocks(const Blocks &other)
        : m_list(other.m_list), m_first(other.m_first), m_largest(other.m_largest)
    {
        if (!m_list.empty())
            m_last = &m_list.back();
        m_tail = m_last ? m_last->bytes.data() + m_last->used : nullptr;
        m_room = m_last ? m_last->bytes.size() - m_last->used : 0;
    }
    Blocks &operator=(const Blocks &) = delete;

    // Room for one compact form at the back, and what was written there.
    char *tail()
    {
        if (m_room < size_t(kMaxCompact))
            grow();
        return m_tail;
    }
    void wrote(int size)
    {
        m_tail += size;
        m_room -= size_t(size);
        m_last->used += size_t(size);
    }

    std::deque<Block> &list() { return m_list; }
    const std::deque<Block> &list() const { return m_list; }
    qint64 capacity() const
    {
        qint64 total = 0;
        for (const Block &block : m_list)
            total += qint64(block.bytes.size());
        return total;
    }

private:
    void grow()
    {
        const size_t size = m_last ? std::min(m_last->bytes.size() * 2, m_largest) : m_first;
        m_list.emplace_back();
        m_last = &m_list.back();
        m_last->bytes.resize(size);
        m_tail = m_last->bytes.data();
        m_room = size;
    }

    std::deque<Block> m_list;
    Block *m_last = nullptr;
    char *m_tail = nullptr;
    size_t m_room = 0;
    size_t m_first;
    size_t m_largest;
};

// One writer's events in compact form, oldest first, each keyed by its distance in the record
// from the one before.
class Stream
{
public:
    // Returns the size of its compact form.
    int push(quint64 seq, const char *data, int length)
    {
        const int size = encode(m_back, seq - m_backSeq, data, length, m_blocks.tail());
        m_blocks.wrote(size);
        m_backSeq = seq;
        ++m_events;
        m_bytes += size;
        return size;
    }

    // Takes the oldest event off: where it was in the record and its bytes (valid until the
    // next call). Returns the size its compact form took.
    int pop(quint64 &seq, const char *&data, int &length)
    {
        if (!m_front || m_head == m_front->used) {
            std::deque<Blocks::Block> &blocks = m_blocks.list();
            if (m_front)
                blocks.pop_front();
            m_front = &blocks.front();
            m_head = 0;
        }
        const char *start = m_front->bytes.data() + m_head;
        quint64 distance = 0;
        quint64 form = 0;
        const char *body = decodeHead(start, distance, form);
        const char *end = decodeBody(m_read, form, body);
        m_frontSeq += distance;
        seq = m_frontSeq;
        data = m_read.bytes;
        length = m_read.length;
        const int size = int(end - start);
        m_head += size_t(size);
        --m_events;
        m_bytes -= size;
        return size;
    }

    bool isEmpty() const { return m_events == 0; }
    qint64 events() const { return m_events; }
    qint64 bytes() const { return m_bytes; }
    qint64 capacity() const { return m_blocks.capacity(); }

    Stream() = default;
    // A copy reads from where this one does.
    Stream(const Stream &other)
        : m_blocks(other.m_blocks)
        , m_head(other.m_head)
        , m_back(other.m_back)
        , m_read(other.m_read)
        , m_backSeq(other.m_backSeq)
        , m_frontSeq(other.m_frontSeq)
        , m_events(other.m_events)
        , m_bytes(other.m_bytes)
    {
        if (other.m_front)
            m_front = &m_blocks.list().front();
    }
    Stream &operator=(const Stream &) = delete;

private:
    Blocks m_blocks{kFirstWriterBlock, kLargestWriterBlock};
    // The block read from, and how far.
    Blocks::Block *m_front = nullptr;
    size_t m_head = 0;
    Previous m_back;
    Previous m_read;
    quint64 m_backSeq = 0;
    quint64 m_frontSeq = 0;
    qint64 m_events = 0;
    qint64 m_bytes = 0;
};

// The largest share of `bound` such that everyone with less keeps all it has and the others keep
// that much each; no limit when all fit.
qint64 largestShare(std::vector<qint64> amounts, qint64 bound)
{
    std::sort(amounts.begin(), amounts.end());
    qint64 left = bound;
    for (size_t i = 0; i < amounts.size(); ++i) {
        const qint64 sharers = qint64(amounts.size() - i);
        if (amounts[i] > left / sharers)
            return left / sharers;
        left -= amounts[i];
    }
    return std::numeric_limits<qint64>::max();
}

} // namespace

struct GraphSnapshot::Gathering
{
    struct Writer
    {
        qint32 uid = 0;
        // Erasures older than its newest events, kept while what they erase is kept; then its
        // newest events. Together, its events in the record's order.
        Stream older;
        Stream newest;
        // All that came from it, counted against the shares.
        qint64 arrivedEvents = 0;
        qint64 arrivedBytes = 0;
        // Its highest stroke so far; and the highest of which a segment was dropped.
        bool inked = false;
        quint32 highestUnit = 0;
        bool cut = false;
        quint32 cutUnit = 0;

        qint64 events() const { return older.events() + newest.events(); }
        qint64 bytes() const { return older.bytes() + newest.bytes(); }
    };

    Gathering() = default;
    Gathering(const Gathering &other)
        : writers(other.writers)
        , index(other.index)
        , arrived(other.arrived)
        , events(other.events)
        , bytes(other.bytes)
        , named(other.named)
        , eventShare(other.eventShare)
        , byteShare(other.byteShare)
    {
    }

    Writer &writer(qint32 uid)
    {
        if (last && last->uid == uid)
            return *last;
        auto it = index.constFind(uid);
        if (it == index.constEnd()) {
            it = index.insert(uid, int(writers.size()));
            writers.emplace_back();
            writers.back().uid = uid;
        }
        last = &writers[size_t(*it)];
        return *last;
    }

    // Whether a stroke an erasure names may still have ink in the record.
    bool mayBeKept(quint64 stroke) const
    {
        const auto it = index.constFind(qint32(quint32(stroke)));
        if (it == index.constEnd())
            return false;
        const Writer &writer = writers[size_t(*it)];
        const quint32 unit = quint32(stroke >> 32);
        return writer.inked && unit <= writer.highestUnit &&
               !(writer.cut && unit <= writer.cutUnit);
    }

    // A deque: a writer stays where it is while others join.
    std::deque<Writer> writers;
    QHash<qint32, int> index;
    Writer *last = nullptr;
    // Events that came so far; those kept now, and the bytes of their compact forms.
    quint64 arrived = 0;
    qint64 events = 0;
    qint64 bytes = 0;
    // The strokes the writers' older erasures name, with how many name each.
    QHash<quint64, int> named;
    qint64 eventShare = std::numeric_limits<qint64>::max();
    qint64 byteShare = std::numeric_limits<qint64>::max();
};

struct GraphSnapshot::Record
{
    Blocks blocks{kFirstRecordBlock, kLargestRecordBlock};
    // Writers by the keys of their events.
    std::vector<qint32> uids;
    int events = 0;
};

struct GraphSnapshot::Reader::State
{
    std::shared_ptr<const Record> record;
    const qint32 *uids = nullptr;
    Previous *previous = nullptr;
    std::vector<Previous> writers;
    size_t block = 0;
    const char *at = nullptr;
    const char *end = nullptr;
};

namespace {

// The record may run this far over a bound before it is shared out again, so that sharing out
// happens once in so many events.
qint64 slackOf(qint64 bound)
{
    return std::max<qint64>(bound / 64, 1);
}

} // namespace

GraphSnapshot::GraphSnapshot(Bounds bounds) : m_bounds(bounds), m_gathering(new Gathering) {}

GraphSnapshot::GraphSnapshot(const GraphSnapshot &other)
    : m_bounds(other.m_bounds)
    , m_gathering(other.m_gathering ? new Gathering(*other.m_gathering) : nullptr)
    , m_record(other.m_record)
    , m_dropped(other.m_dropped)
    , m_shortened(other.m_shortened)
{
}

GraphSnapshot &GraphSnapshot::operator=(const GraphSnapshot &other)
{
    if (this != &other)
        *this = GraphSnapshot(other);
    return *this;
}

GraphSnapshot::GraphSnapshot(GraphSnapshot &&other) noexcept
    : m_bounds(other.m_bounds)
    , m_gathering(std::exchange(other.m_gathering, nullptr))
    , m_record(std::move(other.m_record))
    , m_dropped(other.m_dropped)
    , m_shortened(other.m_shortened)
{
}

GraphSnapshot &GraphSnapshot::operator=(GraphSnapshot &&other) noexcept
{
    if (this == &other)
        return *this;
    delete m_gathering;
    m_bounds = other.m_bounds;
    m_gathering = std::exchange(other.m_gathering, nullptr);
    m_record = std::move(other.m_record);
    m_dropped = other.m_dropped;
    m_shortened = other.m_shortened;
    return *this;
}

GraphSnapshot::~GraphSnapshot()
{
    delete m_gathering;
}

void GraphSnapshot::append(qint32 uid, const char *data, int length)
{
    if (!m_gathering)
        return;
    static const char nothing = 0;
    if (!data || length < 0) {
        data = &nothing;
        length = 0;
    }
    if (length > kMaxEventBytes) {
        length = kMaxEventBytes;
        ++m_shortened;
    }
    Gathering &gathering = *m_gathering;
    Gathering::Writer &writer = gathering.writer(uid);
    if (isWrite(data, length)) {
        const quint32 unit = unitOf(data);
        writer.highestUnit = writer.inked ? std::max(writer.highestUnit, unit) : unit;
        writer.inked = true;
    }
    const int size = writer.newest.push(++gathering.arrived, data, length);
    ++writer.arrivedEvents;
    writer.arrivedBytes += size;
    ++gathering.events;
    gathering.bytes += size;
    if (gathering.events > m_bounds.events + slackOf(m_bounds.events) ||
        gathering.bytes > m_bounds.bytes + slackOf(m_bounds.bytes))
        shareOut();
}

// Every writer over its share lets go of its oldest events: a stroke of which a segment goes is
// dropped whole when the record is finished, and an erasure of a stroke that may still be kept
// stays among the writer's older erasures.
void GraphSnapshot::shareOut()
{
    Gathering &gathering = *m_gathering;
    if (gathering.events <= m_bounds.events && gathering.bytes <= m_bounds.bytes)
        return;
    std::vector<qint64> events;
    std::vector<qint64> bytes;
    events.reserve(gathering.writers.size());
    bytes.reserve(gathering.writers.size());
    for (const Gathering::Writer &writer : gathering.writers) {
        events.push_back(writer.arrivedEvents);
        bytes.push_back(writer.arrivedBytes);
    }
    gathering.eventShare = largestShare(std::move(events), m_bounds.events);
    gathering.byteShare = largestShare(std::move(bytes), m_bounds.bytes);
    for (Gathering::Writer &writer : gathering.writers) {
        while (writer.events() > gathering.eventShare || writer.bytes() > gathering.byteShare) {
            quint64 seq = 0;
            const char *data = nullptr;
            int length = 0;
            --gathering.events;
            if (writer.newest.isEmpty()) {
                gathering.bytes -= writer.older.pop(seq, data, length);
                const auto named = gathering.named.find(strokeOf(data));
                if (named != gathering.named.end() && --*named == 0)
                    gathering.named.erase(named);
                continue;
            }
            gathering.bytes -= writer.newest.pop(seq, data, length);
            if (isWrite(data, length)) {
                const quint32 unit = unitOf(data);
                writer.cutUnit = writer.cut ? std::max(writer.cutUnit, unit) : unit;
                writer.cut = true;
            } else if (isErasure(data, length) && gathering.mayBeKept(strokeOf(data))) {
                ++gathering.named[strokeOf(data)];
                ++gathering.events;
                gathering.bytes += writer.older.push(seq, data, length);
            }
        }
    }
}

// The writers' events merged into one stream in the record's order, without the rest of the
// strokes that were cut and the older erasures of strokes without ink kept before them.
void GraphSnapshot::seal()
{
    Gathering &gathering = *m_gathering;
    auto record = std::make_shared<Record>();
    const size_t writers = gathering.writers.size();
    for (const Gathering::Writer &writer : gathering.writers)
        record->uids.push_back(writer.uid);

    // Each writer's next event; the writers in the order of theirs, but the one being read.
    struct Next
    {
        quint64 seq = 0;
        const char *data = nullptr;
        int length = 0;
        bool older = false;
    };
    std::vector<Next> next(writers);
    std::vector<Gathering::Writer *> writerAt;
    for (Gathering::Writer &writer : gathering.writers)
        writerAt.push_back(&writer);
    using Place = std::pair<quint64, size_t>; // (place in the record, writer)
    std::priority_queue<Place, std::vector<Place>, std::greater<Place>> waiting;
    const auto take = [&writerAt, &next](size_t index) {
        Gathering::Writer &writer = *writerAt[index];
        Next &event = next[index];
        event.older = !writer.older.isEmpty();
        Stream &stream = event.older ? writer.older : writer.newest;
        if (stream.isEmpty())
            return false;
        stream.pop(event.seq, event.data, event.length);
        return true;
    };
    for (size_t index = 0; index < writers; ++index) {
        if (take(index))
            waiting.emplace(next[index].seq, index);
    }

    QSet<quint64> inked;
    std::vector<Previous> previous(writers);
    Blocks &blocks = record->blocks;
    while (!waiting.empty()) {
        const size_t index = waiting.top().second;
        waiting.pop();
        const Gathering::Writer &writer = *writerAt[index];
        const Next &event = next[index];
        Previous &encoder = previous[index];
        // A writer's events mostly come several in a row.
        for (bool more = true; more;) {
            bool keep = true;
            if (event.older) {
                keep = inked.contains(strokeOf(event.data));
            } else if (isWrite(event.data, event.length)) {
                const quint32 unit = unitOf(event.data);
                keep = !(writer.cut && unit <= writer.cutUnit);
                if (keep && !gathering.named.isEmpty() &&
                    gathering.named.contains(strokeId(unit, writer.uid)))
                    inked.insert(strokeId(unit, writer.uid));
            }
            if (keep) {
                blocks.wrote(encode(encoder, index, event.data, event.length, blocks.tail()));
                ++record->events;
            }
            more = take(index);
            if (more && !waiting.empty() && waiting.top().first < event.seq) {
                waiting.emplace(event.seq, index);
                more = false;
            }
        }
    }
    m_dropped += qint64(gathering.arrived) - record->events;
    m_record = std::move(record);
}

void GraphSnapshot::finish()
{
    if (!m_gathering)
        return;
    shareOut();
    const qint64 eventShare = std::min(m_gathering->eventShare, m_bounds.events);
    const qint64 byteShare = std::min(m_gathering->byteShare, m_bounds.bytes);
    seal();
    delete m_gathering;
    m_gathering = nullptr;
    if (m_dropped > 0)
        qWarning().noquote()
            << QStringLiteral("%1 recorded graph events dropped over the record's bound of %2 "
                              "events and %3 bytes: each writer keeps its newest, %4 events and "
                              "%5 bytes at most, and whole strokes")
                   .arg(m_dropped)
                   .arg(m_bounds.events)
                   .arg(m_bounds.bytes)
                   .arg(eventShare)
                   .arg(byteShare);
    if (m_shortened > 0)
        qWarning() << m_shortened << "recorded graph events longer than" << kMaxEventBytes
                   << "bytes cut";
}

void GraphSnapshot::clear()
{
    *this = GraphSnapshot(m_bounds);
}

int GraphSnapshot::size() const
{
    if (m_record)
        return m_record->events;
    return m_gathering ? int(m_gathering->events) : 0;
}

qint64 GraphSnapshot::memory() const
{
    qint64 total = m_record ? m_record->blocks.capacity() : 0;
    if (m_gathering) {
        for (const Gathering::Writer &writer : m_gathering->writers)
            total += writer.older.capacity() + writer.newest.capacity();
    }
    return total;
}

GraphSnapshot::Reader::Reader(const GraphSnapshot &snapshot) : d(new State)
{
    d->record = snapshot.m_record;
    if (!d->record)
        return;
    d->uids = d->record->uids.data();
    d->writers.resize(d->record->uids.size());
    d->previous = d->writers.data();
    const std::deque<Blocks::Block> &blocks = d->record->blocks.list();
    if (!blocks.empty()) {
        d->at = blocks.front().bytes.data();
        d->end = d->at + blocks.front().used;
    }
}

GraphSnapshot::Reader::~Reader()
{
    delete d;
}

bool GraphSnapshot::Reader::next()
{
    State &state = *d;
    while (state.at == state.end) {
        if (!state.record)
            return false;
        const std::deque<Blocks::Block> &blocks = state.record->blocks.list();
        if (state.block + 1 >= blocks.size())
            return false;
        const Blocks::Block &block = blocks[++state.block];
        state.at = block.bytes.data();
        state.end = state.at + block.used;
    }
    quint64 key = 0;
    quint64 form = 0;
    const char *body = decodeHead(state.at, key, form);
    Previous &previous = state.previous[key];
    state.at = decodeBody(previous, form, body);
    m_uid = state.uids[key];
    m_data = previous.bytes;
    m_length = previous.length;
    return true;
}

QMultiMap<qint32, QByteArray> GraphSnapshot::toMap() const
{
    QMultiMap<qint32, QByteArray> map;
    // insert() puts each value before those of its key already there.
    for (Reader event(*this); event.next();)
        map.insert(event.uid(), QByteArray(event.data(), event.length()));
    return map;
}

GraphSnapshot GraphSnapshot::fromMap(const QMultiMap<qint32, QByteArray> &map)
{
    GraphSnapshot snapshot;
    const QList<qint32> uids = map.uniqueKeys();
    for (auto uid = uids.crbegin(); uid != uids.crend(); ++uid) {
        const auto range = map.equal_range(*uid);
        // Each uid's values run newest first.
        for (auto it = range.second; it != range.first;) {
            --it;
            snapshot.append(it.key(), it.value().constData(), it.value().size());
        }
    }
    snapshot.finish();
    return snapshot;
}

} // namespace LS
