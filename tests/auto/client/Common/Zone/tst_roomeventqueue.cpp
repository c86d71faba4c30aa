#include "Common/Sync/SyncKeySpace.h"
#include "Common/Zone/RoomEventQueue.h"

#include <QTest>

using namespace LS;

namespace {

using Event = RoomEventQueue::Event;

const quint32 kObject = SyncKeySpace::BoardObjectKey(101);
const QByteArray kText = QByteArrayLiteral("2 1 101 30005");

Event objectSet(quint32 key, const QByteArray &identity, const QByteArray &data)
{
    Event event;
    event.kind = RoomEventQueue::KeySet;
    event.first = key;
    event.identity = identity;
    event.data = data;
    return event;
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
        line.add(objectSet(SyncKeySpace::BoardObjectKey(102), kText, "other"));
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
        line.add(objectSet(SyncKeySpace::BoardObject | 0x10000 | 101, kText, "same id"));
        return;
    case 'n':
        event.kind = RoomEventQueue::Notice;
        event.tell = [] {};
        break;
    case 'j':
        event.kind = RoomEventQueue::Join;
        event.user.uid = 30007;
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

} // namespace

class tst_RoomEventQueue : public QObject
{
    Q_OBJECT

private slots:
    void objectRecordsMerge_data();
    void objectRecordsMerge();
    void toldRecordStaysTold();
};

void tst_RoomEventQueue::objectRecordsMerge_data()
{
    QTest::addColumn<QString>("between");
    QTest::addColumn<QByteArray>("laterIdentity");
    QTest::addColumn<bool>("merged");

    QTest::newRow("nothing between") << "" << kText << true;
    QTest::newRow("chat, strokes and other objects between") << "cgoc" << kText << true;
    QTest::newRow("another identity") << "" << QByteArray("2 1 101 30006") << false;
    QTest::newRow("no identity") << "" << QByteArray() << false;
    QTest::newRow("the object deleted between") << "d" << kText << false;
    QTest::newRow("the same id under another key between") << "s" << kText << false;
    QTest::newRow("another key between") << "k" << kText << false;
    QTest::newRow("a notice between") << "cn" << kText << false;
    QTest::newRow("a join between") << "j" << kText << false;
    QTest::newRow("a member's state bit between") << "b" << kText << false;
    QTest::newRow("a control message between") << "gm" << kText << false;
}

// A board object's record takes the place of a waiting one that it stands for in whole, and
// only where nothing between may meet the object; everything else keeps its place.
void tst_RoomEventQueue::objectRecordsMerge()
{
    QFETCH(QString, between);
    QFETCH(QByteArray, laterIdentity);
    QFETCH(bool, merged);

    RoomEventQueue line;
    line.add(objectSet(kObject, kText, "earlier"));
    for (QChar what : between)
        addBetween(line, what);
    const int before = line.size();
    line.add(objectSet(kObject, laterIdentity, "later"));
    QCOMPARE(line.size(), merged ? before : before + 1);

    QList<QByteArray> objectRecords;
    Event event;
    while (line.takeFirst(&event)) {
        if (event.kind == RoomEventQueue::KeySet && event.first == kObject)
            objectRecords << event.data;
    }
    const QList<QByteArray> told =
        merged ? QList<QByteArray>{"later"} : QList<QByteArray>{"earlier", "later"};
    QCOMPARE(objectRecords, told);
}

// A record already told stays told: the next one of the object comes as it is, and the line
// holds one of each however long a member writes.
void tst_RoomEventQueue::toldRecordStaysTold()
{
    RoomEventQueue line;
    line.add(objectSet(kObject, kText, "0"));
    Event event;
    QVERIFY(line.takeFirst(&event));
    for (int i = 1; i <= 10000; ++i) {
        line.add(objectSet(kObject, kText, QByteArray::number(i)));
        addBetween(line, QLatin1Char('c'));
    }
    QCOMPARE(line.size(), 10001);
    QList<QByteArray> objectRecords;
    while (line.takeFirst(&event)) {
        if (event.kind == RoomEventQueue::KeySet)
            objectRecords << event.data;
    }
    QCOMPARE(objectRecords, QList<QByteArray>() << "10000");
}

QTEST_GUILESS_MAIN(tst_RoomEventQueue)
#include "tst_roomeventqueue.moc"
