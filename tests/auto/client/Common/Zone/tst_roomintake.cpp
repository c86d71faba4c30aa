#include "Common/Zone/RoomIntake.h"

#include <QTest>

using namespace LS;

Q_DECLARE_METATYPE(RoomIntake::Waiting)

class tst_RoomIntake : public QObject
{
    Q_OBJECT

private slots:
    void memberRates_data();
    void memberRates();
    void quietMembersAreForgotten();
    void lineShares_data();
    void lineShares();
};

void tst_RoomIntake::memberRates_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("records");  // sent by one member within one millisecond
    QTest::addColumn<int>("afterMs");  // then as many again this much later
    QTest::addColumn<int>("admitted"); // of both

    const RoomIntake::Rate graph = RoomIntake::kRates[RoomIntake::GraphEvent];
    const RoomIntake::Rate chat = RoomIntake::kRates[RoomIntake::ChatLine];
    QTest::newRow("an eraser over a full board")
        << int(RoomIntake::GraphEvent) << 5000 << 0 << 10000;
    QTest::newRow("all the member may send at once")
        << int(RoomIntake::GraphEvent) << graph.atOnce << 1000 << graph.atOnce + graph.perSecond;
    QTest::newRow("chat beyond its allowance, then a second later")
        << int(RoomIntake::ChatLine) << chat.atOnce + 20 << 1000 << chat.atOnce + chat.perSecond;
}

// A member may send its allowance at once and its rate for as long as it likes; the excess
// is refused as it arrives, with one log line until the member is quiet again.
void tst_RoomIntake::memberRates()
{
    QFETCH(int, kind);
    QFETCH(int, records);
    QFETCH(int, afterMs);
    QFETCH(int, admitted);

    RoomIntake intake;
    const auto intakeKind = RoomIntake::Kind(kind);
    int taken = 0;
    for (const qint64 at : {qint64(0), qint64(afterMs)}) {
        for (int i = 0; i < records; ++i)
            taken += intake.admits(intakeKind, 30006, at) ? 1 : 0;
    }
    QCOMPARE(taken, admitted);
    // Another member is not touched.
    QVERIFY(intake.admits(intakeKind, 30007, afterMs));
}

// A member that went quiet long enough to have its whole allowance again is forgotten, a
// few at each record, so the table holds only those that sent lately.
void tst_RoomIntake::quietMembersAreForgotten()
{
    RoomIntake intake;
    for (uint32_t uid = 1; uid <= 5000; ++uid)
        intake.admits(RoomIntake::ChatLine, uid, 0);
    QCOMPARE(intake.membersCounted(RoomIntake::ChatLine), 5000);
    const RoomIntake::Rate chat = RoomIntake::kRates[RoomIntake::ChatLine];
    const qint64 rested = 1000 * chat.atOnce / chat.perSecond + 1;
    for (int i = 0; i < 3000; ++i)
        intake.admits(RoomIntake::ChatLine, 90000, rested + i);
    QCOMPARE(intake.membersCounted(RoomIntake::ChatLine), 1);
}

void tst_RoomIntake::lineShares_data()
{
    using W = RoomIntake::Waiting;
    QTest::addColumn<W>("own");
    QTest::addColumn<W>("all");
    QTest::addColumn<W>("allAtTheDrop"); // the members' own events when the line was dropped
    QTest::addColumn<int>("afterMs");    // since the drop
    QTest::addColumn<int>("fit");

    const int share = RoomIntake::kMemberLineEvents;
    const qint64 shareBytes = RoomIntake::kMemberLineBytes;
    const int room = RoomIntake::kLineMembers * share;
    const qint64 roomBytes = RoomIntake::kLineMembers * shareBytes;
    const W none;
    const W filled{room + 1, 0};
    QTest::newRow("a member's share less one")
        << W{share - 1, 0} << W{share - 1, 0} << none << 0 << int(RoomIntake::Fits);
    QTest::newRow("a member's share")
        << W{share, 0} << W{share, 0} << none << 0 << int(RoomIntake::BeyondShare);
    QTest::newRow("a member's share of bytes") << W{1, shareBytes - 10} << W{1, shareBytes - 10}
                                               << none << 0 << int(RoomIntake::BeyondShare);
    QTest::newRow("every member's room full, no drop")
        << W{1, 0} << W{room, 0} << none << 0 << int(RoomIntake::Fits);
    QTest::newRow("every member's room full, dropped for the members lately")
        << W{1, 0} << W{room, 0} << filled << int(RoomIntake::kLineDropQuietMs - 1)
        << int(RoomIntake::BeyondMembersRoom);
    QTest::newRow("... of bytes") << W{1, 0} << W{1000, roomBytes} << filled << 0
                                  << int(RoomIntake::BeyondMembersRoom);
    QTest::newRow("... a minute later")
        << W{1, 0} << W{room, 0} << filled << int(RoomIntake::kLineDropQuietMs)
        << int(RoomIntake::Fits);
    QTest::newRow("... with room left")
        << W{1, 0} << W{room - 1, 0} << filled << 0 << int(RoomIntake::Fits);
    QTest::newRow("dropped for the room's other records")
        << W{1, 0} << W{room, 0} << W{room, 0} << 0 << int(RoomIntake::Fits);
}

// A member's own events wait within its share of the line; for a minute after the members'
// own events filled the line, the members' excess beyond their room is refused instead of the
// line dropped again.
void tst_RoomIntake::lineShares()
{
    QFETCH(RoomIntake::Waiting, own);
    QFETCH(RoomIntake::Waiting, all);
    QFETCH(RoomIntake::Waiting, allAtTheDrop);
    QFETCH(int, afterMs);
    QFETCH(int, fit);

    RoomIntake intake;
    intake.lineDropped(allAtTheDrop, 5000);
    QCOMPARE(int(intake.fitsLine(own, all, 100, 5000 + afterMs)), fit);
}

QTEST_GUILESS_MAIN(tst_RoomIntake)
#include "tst_roomintake.moc"
