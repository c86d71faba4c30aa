#include "Common/Sync/SyncKeySpace.h"
#include "Common/Zone/RoomEventQueue.h"
#include "Common/Zone/RoomIntake.h"

#include <QTest>
#include <QtEndian>

#include <map>
#include <random>

using namespace LS;

namespace {

using Event = RoomEventQueue::Event;

const quint32 kObject = SyncKeySpace::BoardObjectKey(101);

Event objectSet(quint32 key, const QByteArray &data, quint64 replaces = 0)
{
    Event event;
    event.kind = RoomEventQueue::KeySet;
    event.first = key;
    event.data = data;
    event.extra().replaces = replaces;
    return event;
}

QList<QByteArray> objectRecordsTold(RoomEventQueue &line)
{
    QList<QByteArray> told;
    Event event;
    while (line.takeFirst(&event)) {
        if (event.kind == RoomEventQueue::KeySet && event.first == kObject)
            told << event.data;
    }
    return told;
}

// One event of each kind a script names: c chat, g stroke, o another object's record, k
// another key, d the object's deletion, s the same id under another key, n a notice, j a
// join, b a member's state bit, m a control message.
void addBetween(RoomEventQueue &line, QChar what)
{
    Event event;
    event.data = QByteArrayLiteral("{}");
    switch (what.toLatin1()) {
    case 'c':
        event.kind = RoomEventQueue::Chat;
        event.first = 30006;
        break;
    case 'g':
        event.kind = RoomEventQueue::Graph;
        event.first = 30006;
        event.second = 2;
        break;
    case 'o':
        line.add(objectSet(SyncKeySpace::BoardObjectKey(102), "other"));
        return;
    case 'k':
        event.kind = RoomEventQueue::KeySet;
        event.first = SyncKeySpace::CoursewareStateKey(2);
        break;
    case 'd':
        event.kind = RoomEventQueue::KeyDelete;
        event.first = kObject;
        break;
    case 's':
        line.add(objectSet(SyncKeySpace::BoardObject | 0x10000 | 101, "same id"));
        return;
    case 'n':
        event.kind = RoomEventQueue::Notice;
        event.extra().tell = [] {};
        break;
    case 'j':
        event.kind = RoomEventQueue::Join;
        event.extra().user.uid = 30007;
        break;
    case 'b':
        line.addMemberBit(30006, 1, true);
        return;
    case 'm':
        event.kind = RoomEventQueue::Control;
        event.first = 30006;
        break;
    }
    line.add(std::move(event));
}

// The graph events a script names by the kind of their record and who sent them: w a segment
// of the member with a backlog (30006), x a segment of another member (30009), e an erasure
// and p a pointer of the first.
const std::map<char, std::pair<quint8, quint32>> kRecords = {
    {'w', {11, 30006}}, {'x', {11, 30009}}, {'e', {12, 30006}}, {'p', {1, 30006}}};

// The line as a script of one letter an event: g a stroke's segment, h a hand, m another
// control message, c a chat line, v a window's view state, k another key, b a member's state
// bit, j a join, n a notice, and the graph records of kRecords. Acts come from 30007, strokes
// from 30006.
void addScripted(RoomEventQueue &line, QChar what)
{
    Event event;
    event.data = QByteArray(1, what.toLatin1());
    event.first = 30007;
    const auto record = kRecords.find(what.toLatin1());
    if (record != kRecords.end()) {
        event.kind = RoomEventQueue::Graph;
        event.first = record->second.second;
        event.second = 2;
        event.data = QByteArray(1, char(record->second.first)) + what.toLatin1();
        line.add(std::move(event));
        return;
    }
    switch (what.toLatin1()) {
    case 'g':
        event.kind = RoomEventQueue::Graph;
        event.first = 30006;
        event.second = 2;
        event.data = QByteArrayLiteral("g-segment");
        break;
    case 'h':
    case 'm':
        event.kind = RoomEventQueue::Control;
        break;
    case 'c':
        event.kind = RoomEventQueue::Chat;
        break;
    case 'v':
    case 'k':
        event.kind = RoomEventQueue::KeySet;
        event.first = SyncKeySpace::CoursewareStateKey(1);
        break;
    case 'b':
        line.addMemberBit(30007, 1, true);
        return;
    case 'j':
        event.kind = RoomEventQueue::Join;
        event.extra().user.uid = 30008;
        break;
    default:
        event.kind = RoomEventQueue::Notice;
        event.extra().tell = [] {};
        break;
    }
    line.add(std::move(event));
}

QString letterOf(const Event &event)
{
    switch (event.kind) {
    case RoomEventQueue::States:
        return QStringLiteral("b");
    case RoomEventQueue::Join:
        return QStringLiteral("j");
    case RoomEventQueue::Notice:
        return QStringLiteral("n");
    default:
        break;
    }
    if (event.kind == RoomEventQueue::Graph && event.data.size() == 2)
        return QString::fromLatin1(event.data.mid(1));
    return QString::fromLatin1(event.data.left(1));
}

// Hands, chat and view states commute with strokes; nothing else does.
bool commutesInScript(const Event &event)
{
    return event.kind == RoomEventQueue::Chat || event.data == "h" || event.data == "v";
}

} // namespace

class tst_RoomEventQueue : public QObject
{
    Q_OBJECT

private slots:
    void objectRecordsMerge_data();
    void objectRecordsMerge();
    void lineChangedAfterTheLook_data();
    void lineChangedAfterTheLook();
    void recordsOfOneObjectHoldOnePlace();
    void pointerPositionsMerge_data();
    void pointerPositionsMerge();
    void pointerStatesEndAsOneByOne();
    void pointerStatesOnManyBoards();
    void membersWaitingCounted();
    void graphRunsKeepTheLine_data();
    void graphRunsKeepTheLine();
    void runToldInArrivalOrder_data();
    void runToldInArrivalOrder();
    void actsOvertakeGraphEvents_data();
    void actsOvertakeGraphEvents();
    void overtakingLooksOnceAtEach();
    void segmentsOvertakeOtherMembers_data();
    void segmentsOvertakeOtherMembers();
    void backlogsKeepTheirOrder();
};

void tst_RoomEventQueue::objectRecordsMerge_data()
{
    QTest::addColumn<QString>("between");
    QTest::addColumn<bool>("waits"); // whether the earlier record is offered to stand for

    QTest::newRow("nothing between") << "" << true;
    QTest::newRow("chat, strokes and other objects between") << "cgoc" << true;
    QTest::newRow("the object deleted between") << "d" << false;
    QTest::newRow("the same id under another key between") << "s" << false;
    QTest::newRow("another key between") << "k" << false;
    QTest::newRow("a notice between") << "cn" << false;
    QTest::newRow("a join between") << "j" << false;
    QTest::newRow("a member's state bit between") << "b" << false;
    QTest::newRow("a control message between") << "gm" << false;
}

// A board object's record takes the place of a waiting one that it stands for in whole, and
// only where nothing between may meet the object; everything else keeps its place.
void tst_RoomEventQueue::objectRecordsMerge()
{
    QFETCH(QString, between);
    QFETCH(bool, waits);

    RoomEventQueue line;
    line.add(objectSet(kObject, "earlier"));
    for (QChar what : between)
        addBetween(line, what);
    const RoomEventQueue::WaitingObjectRecord earlier = line.objectRecordWaiting(kObject);
    QCOMPARE(earlier.place != 0, waits);
    QCOMPARE(earlier.data, waits ? QByteArray("earlier") : QByteArray());
    const int before = line.size();
    line.add(objectSet(kObject, "later", earlier.place));
    QCOMPARE(line.size(), waits ? before : before + 1);
    const QList<QByteArray> told =
        waits ? QList<QByteArray>{"later"} : QList<QByteArray>{"earlier", "later"};
    QCOMPARE(objectRecordsTold(line), told);
}

void tst_RoomEventQueue::lineChangedAfterTheLook_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QStringList>("told");

    QTest::newRow("a notice came") << "n" << QStringList{"earlier", "later"};
    QTest::newRow("the object was deleted") << "d" << QStringList{"earlier", "later"};
    QTest::newRow("the earlier record was told") << "t" << QStringList{"earlier", "later"};
    QTest::newRow("chat came") << "c" << QStringList{"later"};
}

// The owner looks at what waits, decides outside the lock, and adds: what came or went
// meanwhile decides again, and a record told already is never taken back.
void tst_RoomEventQueue::lineChangedAfterTheLook()
{
    QFETCH(QString, meanwhile);
    QFETCH(QStringList, told);

    RoomEventQueue line;
    line.add(objectSet(kObject, "earlier"));
    const quint64 place = line.objectRecordWaiting(kObject).place;
    QVERIFY(place);
    QList<QByteArray> toldFirst;
    if (meanwhile == QLatin1String("t"))
        toldFirst = objectRecordsTold(line);
    else
        addBetween(line, meanwhile.at(0));
    line.add(objectSet(kObject, "later", place));
    QList<QByteArray> expected;
    for (const QString &record : told)
        expected << record.toUtf8();
    QCOMPARE(toldFirst + objectRecordsTold(line), expected);
}

// A member who rewrites one object for ever, faster than the records are told, holds one place
// in the line; what it told already stays told.
void tst_RoomEventQueue::recordsOfOneObjectHoldOnePlace()
{
    RoomEventQueue line;
    line.add(objectSet(kObject, "0"));
    QCOMPARE(objectRecordsTold(line), QList<QByteArray>() << "0");
    for (int i = 1; i <= 10000; ++i) {
        line.add(objectSet(kObject, QByteArray::number(i),
                           line.objectRecordWaiting(kObject).place));
        addBetween(line, QLatin1Char('c'));
    }
    QCOMPARE(line.size(), 10001);
    QCOMPARE(objectRecordsTold(line), QList<QByteArray>() << "10000");
}

namespace {

Event pointerEvent(uint32_t sender, qint16 board, qint32 x, qint32 y)
{
    Event event;
    event.kind = RoomEventQueue::Graph;
    event.first = sender;
    event.second = quint16(board);
    event.data = QByteArray(14, '\0');
    event.data[0] = 1;
    event.data[1] = 1;
    qToLittleEndian(board, event.data.data() + 2);
    qToLittleEndian(x, event.data.data() + 6);
    qToLittleEndian(y, event.data.data() + 10);
    return event;
}

} // namespace

void tst_RoomEventQueue::pointerPositionsMerge_data()
{
    QTest::addColumn<QString>("between");
    QTest::addColumn<int>("told"); // pointer positions of the member on its board

    QTest::newRow("nothing between") << "" << 1;
    QTest::newRow("chat and strokes between") << "cg" << 1;
    QTest::newRow("its pointer on another board between") << "o" << 1;
    QTest::newRow("another member's pointer between") << "a" << 1;
    QTest::newRow("its pointer hidden and shown between") << "hs" << 1;
    QTest::newRow("a member's state bit between") << "b" << 2;
    QTest::newRow("a window's record between") << "k" << 2;
    QTest::newRow("a control message between") << "m" << 2;
}

// A member's pointer position stands for its earlier one waiting on the same board, and for
// its showing and hiding there, where nothing between may change who may point or what the
// board is.
void tst_RoomEventQueue::pointerPositionsMerge()
{
    QFETCH(QString, between);
    QFETCH(int, told);

    RoomEventQueue line;
    line.add(pointerEvent(30006, 2, 100, 100));
    for (QChar what : between) {
        switch (what.toLatin1()) {
        case 'o':
            line.add(pointerEvent(30006, 3, 100, 100));
            break;
        case 'a':
            line.add(pointerEvent(30007, 2, 100, 100));
            break;
        case 'h':
            line.add(pointerEvent(30006, 2, -2, -2));
            break;
        case 's':
            line.add(pointerEvent(30006, 2, -1, -1));
            break;
        default:
            addBetween(line, what);
            break;
        }
    }
    line.add(pointerEvent(30006, 2, 200, 200));
    int positions = 0;
    QByteArray last;
    Event event;
    while (line.takeFirst(&event)) {
        if (event.kind != RoomEventQueue::Graph || event.first != 30006 || event.second != 2 ||
            event.data.size() < 14)
            continue;
        if (qFromLittleEndian<qint32>(event.data.constData() + 6) < 0)
            continue;
        ++positions;
        last = event.data;
    }
    QCOMPARE(positions, told);
    QCOMPARE(qFromLittleEndian<qint32>(last.constData() + 6), 200);
}

namespace {

// A board's pointer as the boards show it: one pointer a board, whoever moves it; a show or
// hide leaves it where it was.
struct PointerShown
{
    bool visible = false;
    qint32 x = 0;
    qint32 y = 0;
    bool operator==(const PointerShown &other) const
    {
        return visible == other.visible && (!visible || (x == other.x && y == other.y));
    }
};

void show(std::map<quint16, PointerShown> &boards, const Event &event)
{
    // Member 30008 may not point: its events change nothing.
    if (event.kind != RoomEventQueue::Graph || event.data.size() < 14 || event.data.at(0) != 1 ||
        event.first == 30008)
        return;
    PointerShown &pointer = boards[event.second];
    const qint32 x = qFromLittleEndian<qint32>(event.data.constData() + 6);
    const qint32 y = qFromLittleEndian<qint32>(event.data.constData() + 10);
    if (x == -2 && y == -2) {
        pointer.visible = false;
    } else if (x == -1 && y == -1) {
        pointer.visible = true;
    } else {
        pointer = PointerShown{true, x, y};
    }
}

} // namespace

// Any mix of pointer positions, shows and hides from members who may point and one who may
// not, on two boards, with chat, strokes and a short event of the pointer's type between,
// leaves every board's pointer where taking them one by one does; a pointer event that stands
// for waiting ones adds nothing to the line, and one that stands for none adds itself.
void tst_RoomEventQueue::pointerStatesEndAsOneByOne()
{
    std::mt19937 random(115);
    for (int round = 0; round < 300; ++round) {
        RoomEventQueue line;
        std::map<quint16, PointerShown> oneByOne;
        for (int i = 0; i < 40; ++i) {
            const uint32_t member = 30006 + random() % 3;
            const qint16 board = qint16(2 + random() % 2);
            Event event;
            switch (random() % 8) {
            case 0:
                event = pointerEvent(member, board, -2, -2);
                break;
            case 1:
                event = pointerEvent(member, board, -1, -1);
                break;
            case 2:
                addBetween(line, random() % 2 ? QLatin1Char('c') : QLatin1Char('g'));
                continue;
            case 3:
                event = pointerEvent(member, board, 7, 7);
                event.data.chop(1);
                break;
            default:
                event = pointerEvent(member, board, qint32(random() % 100), 5);
                break;
            }
            show(oneByOne, event);
            const int before = line.size();
            const bool supersedes = line.supersedesPointer(event);
            line.add(std::move(event));
            if (supersedes)
                QVERIFY(line.size() <= before);
            else
                QCOMPARE(line.size(), before + 1);
        }
        std::map<quint16, PointerShown> merged;
        Event event;
        while (line.takeFirst(&event))
            show(merged, event);
        QVERIFY2(merged == oneByOne, qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

// Shows and hides from one member wait as one; on more boards than a member's
// pointer states are kept for, the further boards' events stand for none and wait each.
void tst_RoomEventQueue::pointerStatesOnManyBoards()
{
    RoomEventQueue line;
    for (int i = 0; i < 10000; ++i)
        line.add(pointerEvent(30006, 2, i % 2 ? -1 : -2, i % 2 ? -1 : -2));
    QCOMPARE(line.size(), 1);
    const int boards = RoomIntake::kPointedBoards;
    for (int round = 0; round < 2; ++round) {
        for (int board = 3; board < 3 + boards + 10; ++board) {
            const Event event = pointerEvent(30006, qint16(board), 10 + round, 10);
            QCOMPARE(line.supersedesPointer(event), round == 1 && board < 3 + boards - 1);
            line.add(pointerEvent(30006, qint16(board), 10 + round, 10));
        }
    }
    // Another member is not touched.
    line.add(pointerEvent(30007, 3, 5, 5));
    QVERIFY(line.supersedesPointer(pointerEvent(30007, 3, 6, 6)));
}

// What each member has waiting of its own, and all members together, as events come, merge
// and are told.
void tst_RoomEventQueue::membersWaitingCounted()
{
    RoomEventQueue line;
    addBetween(line, QLatin1Char('c'));
    addBetween(line, QLatin1Char('m'));
    line.add(pointerEvent(30007, 2, 1, 1));
    line.add(pointerEvent(30007, 2, 2, 2));
    addBetween(line, QLatin1Char('k'));
    addBetween(line, QLatin1Char('n'));
    QCOMPARE(line.size(), 5);
    QCOMPARE(line.waitingOf(30006).events, 2);
    QCOMPARE(line.waitingOf(30007).events, 1);
    QCOMPARE(line.membersWaiting().events, 3);
    QCOMPARE(line.waitingOf(30007).bytes, RoomEventQueue::weight(pointerEvent(30007, 2, 2, 2)));
    QVERIFY(line.firstRefusal(30006));
    QVERIFY(!line.firstRefusal(30006));
    Event event;
    QVERIFY(line.takeFirst(&event));
    QCOMPARE(line.waitingOf(30006).events, 1);
    QVERIFY(line.takeFirst(&event));
    QCOMPARE(line.waitingOf(30006).events, 0);
    // Its waiting ones told, a member's next refusal is told again.
    QVERIFY(line.firstRefusal(30006));
    line.clear();
    QCOMPARE(line.membersWaiting().events, 0);
    QCOMPARE(line.membersWaiting().bytes, 0);
}

void tst_RoomEventQueue::graphRunsKeepTheLine_data()
{
    // As addBetween, and p, q: member 30007's and 30008's pointer on board 2 (the second
    // of a member's in a row takes the first's place), x: a graph event too short to draw.
    QTest::addColumn<QString>("script");

    QTest::newRow("a stroke cut by a control message") << "gggmgg";
    QTest::newRow("a stroke cut by a window's record") << "ggkgg";
    QTest::newRow("runs of several members") << "gpgqgpqgggqqgp";
    QTest::newRow("merged pointers within a run") << "gppppgqqqg";
    QTest::newRow("a malformed event within a run") << "ggxggxg";
    QTest::newRow("state bits and notices between") << "gbbgngjg";
    QTest::newRow("longer than a run") << "ggggggggggggggggggggg";
}

// Graph events taken a run at a time leave the line as taking them one by one does: the same
// events in the same order, each member counted out alike, and nothing but graph events
// following the first in a run.
void tst_RoomEventQueue::graphRunsKeepTheLine()
{
    QFETCH(QString, script);
    const auto fill = [&script](RoomEventQueue &line) {
        int n = 0;
        for (const QChar what : script) {
            ++n;
            switch (what.toLatin1()) {
            case 'p':
                line.add(pointerEvent(30007, 2, n, n));
                break;
            case 'q':
                line.add(pointerEvent(30008, 2, n, n));
                break;
            case 'x': {
                Event event;
                event.kind = RoomEventQueue::Graph;
                event.first = 30008;
                event.data = QByteArray(1, '\x0b');
                line.add(std::move(event));
                break;
            }
            default:
                addBetween(line, what);
                break;
            }
        }
    };
    const auto describe = [](const Event &event) {
        return QStringLiteral("%1:%2:%3")
            .arg(event.kind)
            .arg(event.first)
            .arg(QString::fromLatin1(event.data.toHex()));
    };
    const auto counted = [](const RoomEventQueue &line) {
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(line.size())
            .arg(line.bytes())
            .arg(line.membersWaiting().events)
            .arg(line.waitingOf(30007).events)
            .arg(line.waitingOf(30008).bytes);
    };
    RoomEventQueue one;
    RoomEventQueue runs;
    fill(one);
    fill(runs);
    constexpr int kLimit = 4;
    std::vector<Event> run;
    int taken = 0;
    while (runs.takeRun(&run, kLimit) > 0) {
        QVERIFY(int(run.size()) <= kLimit);
        for (size_t i = 0; i < run.size(); ++i) {
            if (i > 0)
                QCOMPARE(run[i].kind, RoomEventQueue::Graph);
            Event event;
            QVERIFY(one.takeFirst(&event));
            QCOMPARE(describe(run[i]), describe(event));
            ++taken;
        }
        QCOMPARE(counted(runs), counted(one));
    }
    QVERIFY(taken > 0);
    QVERIFY(run.empty());
    QVERIFY(runs.isEmpty());
    QVERIFY(one.isEmpty());
    QCOMPARE(runs.membersWaiting().events, 0);
    QVERIFY(runs.firstRefusal(30006));
}

void tst_RoomEventQueue::runToldInArrivalOrder_data()
{
    // Reports as uid, bit and value ("30013s+" puts 30013 on stage); what the run tells, in
    // order.
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QString>("told");

    QTest::newRow("three members in turn")
        << QStringList{"30013s+", "30012s+", "30011s+"} << "30013s+ 30012s+ 30011s+";
    QTest::newRow("a member off and on again comes last")
        << QStringList{"30013s+", "30012s+", "30013s-", "30013s+"} << "30012s+ 30013s+";
    QTest::newRow("a repeated word keeps its place")
        << QStringList{"30013s+", "30012s+", "30013s+"} << "30013s+ 30012s+";
    QTest::newRow("a member's other bit keeps its own place")
        << QStringList{"30013s+", "30012s+", "30013m+", "30013m-"} << "30013s+ 30012s+ 30013m-";
    QTest::newRow("microphones among the bits")
        << QStringList{"30013o+", "30012s+", "0l+", "30013o-"} << "30012s+ 0l+ 30013o-";
}

// A run of state bits tells each member's latest word in the order in which the words came: a
// seat taken, given up and taken again is taken last.
void tst_RoomEventQueue::runToldInArrivalOrder()
{
    QFETCH(QStringList, reports);
    QFETCH(QString, told);

    RoomEventQueue line;
    for (const QString &report : reports) {
        const uint32_t uid = report.chopped(2).toUInt();
        const bool set = report.endsWith(QLatin1Char('+'));
        switch (report.at(report.size() - 2).toLatin1()) {
        case 's':
            line.addMemberBit(uid, Zontra::USER_STAGE, set);
            break;
        case 'm':
            line.addMemberBit(uid, Zontra::USER_MIC, set);
            break;
        case 'o':
            line.addRemoteMic(uid, set);
            break;
        default:
            line.addLocalMic(set);
            break;
        }
    }
    Event event;
    QVERIFY(line.takeFirst(&event));
    QCOMPARE(event.kind, RoomEventQueue::States);
    QStringList order;
    for (const RoomEventQueue::Told &place : event.extra().run->order) {
        bool value = false;
        QChar bit;
        if (place.bit == RoomEventQueue::kRemoteMic) {
            bit = QLatin1Char('o');
            value = event.extra().run->remoteMics.at(place.uid);
        } else if (place.bit == RoomEventQueue::kLocalMic) {
            bit = QLatin1Char('l');
            value = event.extra().run->localMic == 1;
        } else {
            bit = place.bit == Zontra::USER_STAGE ? QLatin1Char('s') : QLatin1Char('m');
            value = event.extra().run->members.at(place.uid).values & place.bit;
        }
        order << QStringLiteral("%1%2%3").arg(place.uid).arg(bit).arg(value ? '+' : '-');
    }
    QCOMPARE(order.join(QLatin1Char(' ')), told);
    QVERIFY(!line.takeFirst(&event));
}

void tst_RoomEventQueue::actsOvertakeGraphEvents_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("overtaking");
    QTest::addColumn<QString>("left");

    QTest::newRow("a hand overtakes strokes") << "gghg"
                                              << "h"
                                              << "ggg";
    QTest::newRow("acts keep their order") << "gcgvghgh"
                                           << "cvhh"
                                           << "gggg";
    QTest::newRow("not past a key") << "ghgkh"
                                    << "h"
                                    << "ggkh";
    QTest::newRow("not past a state run") << "gbgh"
                                          << ""
                                          << "gbgh";
    QTest::newRow("not past another control message") << "gmgh"
                                                      << ""
                                                      << "gmgh";
    QTest::newRow("not past a join") << "gjh"
                                     << ""
                                     << "gjh";
    QTest::newRow("not past a notice") << "gnc"
                                       << ""
                                       << "gnc";
    QTest::newRow("a barrier first") << "kghg"
                                     << ""
                                     << "kghg";
}

// Acts that commute with strokes are told before the strokes waiting ahead of them, in their
// order, and before nothing else; what is left is told in order, and the line counts what it
// holds, the members' own events and bytes, as it was before they left its middle.
void tst_RoomEventQueue::actsOvertakeGraphEvents()
{
    QFETCH(QString, script);
    QFETCH(QString, overtaking);
    QFETCH(QString, left);

    RoomEventQueue line;
    for (QChar what : script)
        addScripted(line, what);
    QString told;
    Event act;
    while (line.takeOvertaking(commutesInScript, 1000, &act))
        told += letterOf(act);
    QCOMPARE(told, overtaking);

    const int size = line.size();
    const qint64 bytes = line.bytes();
    const RoomEventQueue::Waiting actor = line.waitingOf(30007);
    const RoomEventQueue::Waiting writer = line.waitingOf(30006);
    told.clear();
    qint64 toldBytes = 0;
    RoomEventQueue::Waiting actorTold;
    Event event;
    while (line.takeFirst(&event)) {
        told += letterOf(event);
        toldBytes += RoomEventQueue::weight(event);
        if (event.kind == RoomEventQueue::Control || event.kind == RoomEventQueue::Chat) {
            ++actorTold.events;
            actorTold.bytes += RoomEventQueue::weight(event);
        }
    }
    QCOMPARE(told, left);
    QCOMPARE(size, left.size());
    QCOMPARE(bytes, toldBytes);
    QCOMPARE(actor.events, actorTold.events);
    QCOMPARE(actor.bytes, actorTold.bytes);
    QCOMPARE(writer.events, int(left.count(QLatin1Char('g'))));
    QCOMPARE(line.membersWaiting().events, 0);
}

// Each look goes on where the last one ended, so that a long line costs one look at each event
// however many slices it takes, and a member that floods strokes behind an act never keeps the
// look from it; an event that does not commute is asked about once while it waits.
void tst_RoomEventQueue::overtakingLooksOnceAtEach()
{
    RoomEventQueue line;
    for (int n = 0; n < 1000; ++n)
        addScripted(line, QLatin1Char('g'));
    addScripted(line, QLatin1Char('h'));
    Event act;
    int calls = 1;
    for (; calls <= 10 && !line.takeOvertaking(commutesInScript, 300, &act); ++calls) {
        for (int n = 0; n < 1000; ++n)
            addScripted(line, QLatin1Char('g'));
    }
    QCOMPARE(calls, 4);
    QCOMPARE(letterOf(act), QStringLiteral("h"));

    line.clear();
    for (QChar what : QStringLiteral("gkgh"))
        addScripted(line, what);
    int asked = 0;
    const auto commutes = [&asked](const Event &event) {
        ++asked;
        return commutesInScript(event);
    };
    for (int n = 0; n < 3; ++n)
        QVERIFY(!line.takeOvertaking(commutes, 1000, &act));
    QCOMPARE(asked, 1);
    Event event;
    QVERIFY(line.takeFirst(&event));
    QVERIFY(line.takeFirst(&event));
    QVERIFY(line.takeOvertaking(commutes, 1000, &act));
    QCOMPARE(letterOf(act), QStringLiteral("h"));
    QCOMPARE(line.size(), 1);

    // What is first in the line is told next anyway: with no stroke ahead of them, a flood of
    // records is not read once more to be asked about.
    line.clear();
    for (QChar what : QStringLiteral("khckv"))
        addScripted(line, what);
    asked = 0;
    QString told;
    for (;;) {
        if (line.takeOvertaking(commutes, 1000, &act))
            told += letterOf(act);
        else if (line.takeFirst(&event))
            told += letterOf(event);
        else
            break;
    }
    QCOMPARE(told, QStringLiteral("khckv"));
    QCOMPARE(asked, 0);
}

void tst_RoomEventQueue::segmentsOvertakeOtherMembers_data()
{
    // B stands for a backlog: kPromptWaiting segments of the first member.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("overtaking");
    QTest::addColumn<QString>("left");

    QTest::newRow("past another member's backlog") << "Bwx"
                                                   << "x"
                                                   << "Bw";
    QTest::newRow("each after its own taken before") << "Bwxwxwx"
                                                     << "xxx"
                                                     << "Bwww";
    QTest::newRow("not past its own") << "xBwx"
                                      << ""
                                      << "xBwx";
    QTest::newRow("members with little waiting in their order") << "wxwx"
                                                                << ""
                                                                << "wxwx";
    QTest::newRow("acts first, segments in their order") << "Bwwhxcx"
                                                         << "hcxx"
                                                         << "Bww";
    QTest::newRow("not past an erasure") << "Bwewx"
                                         << ""
                                         << "Bwewx";
    QTest::newRow("not past a pointer") << "Bwpx"
                                        << ""
                                        << "Bwpx";
    QTest::newRow("a hand past an erasure") << "Bwewh"
                                            << "h"
                                            << "Bwew";
    QTest::newRow("past the erasure once it is told") << "eBwwx"
                                                      << ""
                                                      << "eBwwx";
    QTest::newRow("not past a key") << "Bwkx"
                                    << ""
                                    << "Bwkx";
    QTest::newRow("not past other graph events") << "Bwgx"
                                                 << ""
                                                 << "Bwgx";
}

// A member's segment goes before other members' segments waiting ahead of it, where a backlog
// is among them, never before its own, nor before any other graph event or act that does not
// commute; it keeps the place it came at, and the line counts what it holds as before.
void tst_RoomEventQueue::segmentsOvertakeOtherMembers()
{
    QFETCH(QString, script);
    QFETCH(QString, overtaking);
    QFETCH(QString, left);
    const QString backlog(RoomEventQueue::kPromptWaiting, QLatin1Char('w'));
    script.replace(QLatin1Char('B'), backlog);
    left.replace(QLatin1Char('B'), backlog);

    RoomEventQueue line;
    std::map<QString, std::vector<quint64>> placesOf;
    for (QChar what : qAsConst(script)) {
        placesOf[QString(what)].push_back(line.end());
        addScripted(line, what);
    }
    QString told;
    Event act;
    const auto tell = [&](const Event &event) {
        const QString letter = letterOf(event);
        std::vector<quint64> &places = placesOf[letter];
        QVERIFY(!places.empty());
        // A member's own keep their order; the place goes with the event.
        QCOMPARE(event.place, places.front());
        places.erase(places.begin());
    };
    while (line.takeOvertaking(commutesInScript, 1000, &act)) {
        told += letterOf(act);
        tell(act);
        // A segment that overtook need not wait behind others' on its board either.
        QCOMPARE(act.prompt, act.kind == RoomEventQueue::Graph);
    }
    QCOMPARE(told, overtaking);
    // The erasure told frees what waits behind it.
    if (script.startsWith(QLatin1Char('e'))) {
        QVERIFY(line.takeFirst(&act));
        tell(act);
        QVERIFY(line.takeOvertaking(commutesInScript, 1000, &act));
        QCOMPARE(letterOf(act), QStringLiteral("x"));
        tell(act);
        QCOMPARE(line.size(), script.size() - 2);
        QCOMPARE(line.waitingOf(30009).events, 0);
        return;
    }
    QCOMPARE(line.size(), left.size());
    QCOMPARE(line.waitingOf(30009).events, int(left.count(QLatin1Char('x'))));
    told.clear();
    Event event;
    while (line.takeFirst(&event)) {
        told += letterOf(event);
        tell(event);
    }
    QCOMPARE(told, left);
}

// Members with backlogs keep their order among themselves, and members with little waiting
// among themselves: only a member with little waiting goes before another's backlog. A
// backlog's segments are prompt once little of it is left. Places go on growing past those
// set aside.
void tst_RoomEventQueue::backlogsKeepTheirOrder()
{
    const int prompt = RoomEventQueue::kPromptWaiting;
    struct Case
    {
        int alone; // the first member's segments before the pairs
        int pairs; // then one of each member's in turn
        int overtaking;
        int promptInRuns;
    };
    for (const Case &c : {Case{0, prompt + 1, 0, 2 * prompt}, Case{0, 100, 0, 200},
                          Case{200, 100, 100, prompt}}) {
        RoomEventQueue line;
        for (int n = 0; n < c.alone; ++n)
            addScripted(line, QLatin1Char('w'));
        for (int n = 0; n < c.pairs; ++n) {
            addScripted(line, QLatin1Char('w'));
            addScripted(line, QLatin1Char('x'));
        }
        Event act;
        int overtook = 0;
        while (line.takeOvertaking(commutesInScript, 100000, &act))
            ++overtook;
        QCOMPARE(overtook, c.overtaking);
        std::vector<Event> run;
        int prompted = 0;
        while (line.takeRun(&run, 64) > 0) {
            for (const Event &event : run)
                prompted += event.prompt;
        }
        QCOMPARE(prompted, c.promptInRuns);
    }

    RoomEventQueue line;
    addScripted(line, QLatin1Char('w'));
    const quint64 aside = line.setPlacesAside(1000);
    QCOMPARE(aside, line.end() - 1000);
    addScripted(line, QLatin1Char('n'));
    Event event;
    QVERIFY(line.takeFirst(&event));
    QVERIFY(line.takeFirst(&event));
    QCOMPARE(event.place, aside + 1000);
}

QTEST_GUILESS_MAIN(tst_RoomEventQueue)
#include "tst_roomeventqueue.moc"
