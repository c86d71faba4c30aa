/*
 * Runs a Qt Test class over the state and conversions that board windows share, from colour codes
 * and id counters to z-order grants and pen events. A slot ending in _data fills a table, and the
 * slot it is named after runs once per row, fetching its columns by name. Much of the state is
 * process-wide, in the BoardGlobalData singleton, the view size and the courseware counters, so
 * values set by one test could reach the next. cleanup() restores the singleton and the view size,
 * while tests of the courseware counters seed their own start values.
 */
#include "ClassroomWindow/Board/BoardEventHandler.h"
#include "ClassroomWindow/Board/BoardGlobal.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardGlobalResource.h"
#include "ClassroomWindow/Board/BoardStandardObject.h"
#include "ClassroomWindow/Board/PenEvent.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/Sync/BoardSyncEvent.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace LS;

namespace {

// The least standard object: enough to wait for a z-order value.
class Waiting : public BoardStandardObject
{
public:
    Waiting() : BoardStandardObject(false, nullptr) {}
    // An empty rectangle and a draw() without a body are enough, because the test reads z values
    // and the modified signal and paints nothing.
    QRectF rect() const override { return QRectF(); }
    void draw(QPainter *) override {}
};

} // namespace

// The encodings, counters and transforms every board and courseware window shares.
class tst_BoardModel : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void colours_data();
    void colours();
    void widthCodes_data();
    void widthCodes();
    void pressureByte_data();
    void pressureByte();
    void transforms_data();
    void transforms();
    void courswareCounters();
    void generatedCoursewareIds_data();
    void generatedCoursewareIds();

    void unitIds();
    void objectIds_data();
    void objectIds();
    void nextObjectIdBlockWaitsItsTurn();
    void toolSettingsSignals();
    void zOrderGrantsSkipDestroyedObjects();
    void objectKeys_data();
    void objectKeys();
    void effectiveMediaValues_data();
    void effectiveMediaValues();
    void strokeCaptureFolders();
    void leavingTheClassResetsTheBoard();
    void picturesAndCursors();

    void penEvents_data();
    void penEvents();
    void penEventCopies();
};

// Qt Test calls this after each test function and, for table-driven ones, after each row. Checks
// that begin from defaults, such as the first id being 0 or 1, depend on it.
void tst_BoardModel::cleanup()
{
    BoardGlobalData::getInstance()->reset();
    // With a size of 0 by 0 the transforms hand their input back unchanged, as the "no size" rows
    // show.
    SetLocalViewSize(0, 0);
}

void tst_BoardModel::colours_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << "#000000";
    QTest::newRow("1") << 1 << "#ec3450";
    QTest::newRow("2") << 2 << "#3381ff";
    QTest::newRow("3") << 3 << "#1d1e20";
    QTest::newRow("4") << 4 << "#48bd32";
    QTest::newRow("5") << 5 << "#a429ca";
    QTest::newRow("unknown 7 is black") << 7 << "#000000";
    QTest::newRow("unknown -1 is black") << -1 << "#000000";
}

void tst_BoardModel::colours()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    const QColor color = castToColor(code);
    QCOMPARE(color.name(), name);
    QCOMPARE(color.alpha(), 255);
    // Only codes 0 to 5 survive the round trip. Code 7 gives black, and black converts back to 0
    // rather than 7.
    if (code >= 0 && code <= 5)
        QCOMPARE(int(castFromColor(color)), code);

    // The alpha is part of the comparison: a see-through blue is no board colour.
    QColor faded = color;
    // For blue this turns code 2 into 0. The black rows cannot show the difference, since 0 is
    // both the code of black and the answer for a colour that is not in the table.
    faded.setAlpha(254);
    QCOMPARE(int(castFromColor(faded)), 0);
}

void tst_BoardModel::widthCodes_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("code");
    QTest::newRow("2") << 2 << 1;
    QTest::newRow("4") << 4 << 2;
    QTest::newRow("8") << 8 << 3;
    QTest::newRow("14") << 14 << 4;
}

void tst_BoardModel::widthCodes()
{
    QFETCH(int, pixels);
    QFETCH(int, code);
    QCOMPARE(castToStandard(pixels), code);
    QCOMPARE(castFromStandard(code), pixels);
    // Neighbours of the table map to 0 both ways.
    QCOMPARE(castToStandard(pixels + 1), 0);
    // Valid codes run from 1 to 4, so 0 and 5 lie just outside on either side, and 0 also stands
    // for a width without a code.
    QCOMPARE(castFromStandard(0), 0);
    QCOMPARE(castFromStandard(5), 0);
    QCOMPARE(castToStandard(5), 0);
}

void tst_BoardModel::pressureByte_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("byte");
    QTest::newRow("4.0") << 4.0 << 50;
    QTest::newRow("0.07 truncates to 0") << 0.07 << 0;
    QTest::newRow("last positive") << 10.2 << 127;
    QTest::newRow("10.24 wraps") << 10.24 << -128;
    QTest::newRow("20.48 wraps to 0") << 20.48 << 0;
    QTest::newRow("negative truncates toward zero") << -0.1 << -1;
    // Converting a NaN to an integer is undefined in C++, so this row pins a fixed result of 0.
    QTest::newRow("not a number") << qQNaN() << 0;
}

void tst_BoardModel::pressureByte()
{
    QFETCH(double, width);
    QFETCH(int, byte);
    QCOMPARE(int(penWidthToSend(width)), byte);
    // Decoding scales the signed byte, so a wrapped width does not come back: 10.24 is sent as
    // -128 and decodes to -10.24. The byte comes from the table, which keeps this check
    // independent of the encoder.
    QCOMPARE(penDataWidthToReal(qint8(byte)), byte * 0.08);
    if (byte == 50)
        QCOMPARE(penDataWidthToReal(50), 4.0);
}

// The rows with a canvas size map its width to 19200 and its height to 10800 standard units. On a
// canvas 1000 wide, x = 1 becomes 19.2, and the integer functions cut that to 19. Going back, 19 *
// 1000 / 19200 is 0.98 and becomes 0, so a whole-number round trip can lose a pixel.
void tst_BoardModel::transforms_data()
{
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QString>("function");
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("out");
    const QSize none(0, 0);
    const QSize canvas(1000, 562);
    QTest::newRow("no size: X to standard") << none << "xTo" << 250.0 << 250.0;
    QTest::newRow("no size: Y from standard real") << none << "yFromReal" << 5400.0 << 5400.0;
    QTest::newRow("1 -> 19 (19.2 truncated)") << canvas << "xTo" << 1.0 << 19.0;
    QTest::newRow("19 -> 0") << canvas << "xFrom" << 19.0 << 0.0;
    QTest::newRow("-1 -> -19 toward zero") << canvas << "xTo" << -1.0 << -19.0;
    QTest::newRow("-19 -> 0 toward zero") << canvas << "xFrom" << -19.0 << 0.0;
    QTest::newRow("562 -> 10800") << canvas << "yTo" << 562.0 << 10800.0;
    QTest::newRow("5400 -> 281") << canvas << "yFrom" << 5400.0 << 281.0;
    // 200000 * 19200 is 3,840,000,000, more than a signed 32-bit integer can hold, although the
    // quotient 3,840,000 fits. The product therefore has to be formed in 64 bits before the
    // division by 1000.
    QTest::newRow("64-bit product") << canvas << "xTo" << 200000.0 << 3840000.0;
    QTest::newRow("Y real") << canvas << "yToReal" << 1.0 << 10800.0 / 562;
    QTest::newRow("X real") << canvas << "xToReal" << 1.0 << 19.2;
    QTest::newRow("X from real") << canvas << "xFromReal" << 9600.0 << 500.0;
    // An X transform depends on the width alone: with a width of 0 the value passes through even
    // though a height is set.
    QTest::newRow("only the height set") << QSize(0, 562) << "xToReal" << 3.5 << 3.5;
}

void tst_BoardModel::transforms()
{
    QFETCH(QSize, view);
    QFETCH(QString, function);
    QFETCH(double, in);
    QFETCH(double, out);
    SetLocalViewSize(view.width(), view.height());
    // The rows for the integer functions hold whole numbers, so this cast loses nothing there. The
    // fractional input 3.5 goes to a Real function, which takes the uncut value.
    const int whole = int(in);
    double result = 0;
    // The last else serves yFromReal and would also take an unknown name, so a new function in the
    // table needs its own branch before it.
    if (function == QLatin1String("xTo"))
        result = TransformXToStandard(whole);
    else if (function == QLatin1String("yTo"))
        result = TransformYToStandard(whole);
    else if (function == QLatin1String("xFrom"))
        result = TransformXFromStandard(whole);
    else if (function == QLatin1String("yFrom"))
        result = TransformYFromStandard(whole);
    else if (function == QLatin1String("xToReal"))
        result = TransformXToStandardReal(in);
    else if (function == QLatin1String("yToReal"))
        result = TransformYToStandardReal(in);
    else if (function == QLatin1String("xFromReal"))
        result = TransformXFromStandardReal(in);
    else
        result = TransformYFromStandardReal(in);
    QCOMPARE(result, out);
}

void tst_BoardModel::courswareCounters()
{
    // What the canvas does when it is built: fixed windows below 11, z-orders from 2.
    SetMaxCoursewareId(10);
    // Each counter holds the last value handed out, so it is seeded one below the first value
    // expected.
    SetMaxZOrderId(1);
    QCOMPARE(GenerateCoursewareId(), quint16(11));
    QCOMPARE(GenerateZOrderId(), quint16(2));
    QCOMPARE(GetCurrMaxCoursewareId(), quint16(11));
    QCOMPARE(GetCurrMaxZOrderId(), quint16(2));
    // Never wrapping: a window raised at the end stays there rather than sinking to 0.
    SetMaxZOrderId(65535);
    // 65535 is the largest quint16, and one more would be 0. At the end the generator repeats the
    // top value, so z-orders are no longer unique there.
    QCOMPARE(GenerateZOrderId(), quint16(65535));
    QCOMPARE(GetCurrMaxZOrderId(), quint16(65535));
}

void tst_BoardModel::generatedCoursewareIds_data()
{
    QTest::addColumn<int>("counter");
    QTest::addColumn<QList<int>>("inUse");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("counterAfter");
    QList<int> all;
    // Fills the whole range from 11 to 4095, which is 4085 ids. With these in use neither the
    // search above the counter nor the one from the bottom finds a free id, and the result is 0,
    // meaning none.
    for (int id = 11; id <= 0xFFF; ++id)
        all << id;
    QTest::newRow("above the counter") << 10 << QList<int>{} << 11 << 11;
    // Counting on from 0 past the used 1 and 2 would give 3, but the search starts at 11 because
    // lower ids belong to the fixed windows.
    QTest::newRow("never below the fixed windows") << 0 << QList<int>{1, 2} << 11 << 11;
    QTest::newRow("ids in use are skipped") << 10 << QList<int>{11, 12} << 13 << 13;
    // Nothing is left above 4095, so the search starts over at 11, finds it used and returns 12.
    // The counter stays at 4095 instead of dropping to 12, as it keeps the highest id reached.
    QTest::newRow("after the last id, the lowest free") << 0xFFF << QList<int>{11} << 12 << 0xFFF;
    QTest::newRow("a counter past the keys stays") << 65535 << QList<int>{} << 11 << 65535;
    QTest::newRow("every id in use") << 0xFFF << all << 0 << 0xFFF;
}

void tst_BoardModel::generatedCoursewareIds()
{
    QFETCH(int, counter);
    QFETCH(QList<int>, inUse);
    QFETCH(int, id);
    QFETCH(int, counterAfter);
    SetMaxCoursewareId(quint16(counter));
    // The predicate below answers from this set, captured by reference. Hashed lookups keep the
    // row with 4085 used ids cheap.
    const QSet<int> used(inUse.cbegin(), inUse.cend());
    QCOMPARE(GenerateCoursewareId([&used](quint16 candidate) { return used.contains(candidate); }),
             quint16(id));
    QCOMPARE(GetCurrMaxCoursewareId(), quint16(counterAfter));
}

void tst_BoardModel::unitIds()
{
    BoardGlobalData *data = BoardGlobalData::getInstance();
    QCOMPARE(data->newUnitId(), 1u);
    // The base is the last id taken, not the next one, so 41 leads to 42.
    data->setUnitIdBase(41);
    QCOMPARE(data->newUnitId(), 42u);
    data->reset();
    QCOMPARE(data->newUnitId(), 1u);
}

// A value of -1 marks a bound as unset, and an id of 0 means that none could be given. The length
// of the ids list also sets how many ids the test asks for, so trailing zeros check that a spent
// block keeps answering 0.
void tst_BoardModel::objectIds_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("no block") << -1 << -1 << QList<int>{0, 0};
    QTest::newRow("no limit") << 10 << -1 << QList<int>{0};
    QTest::newRow("base is the tag, ids follow it")
        << 100 << 103 << QList<int>{101, 102, 103, 0, 0};
    // The id after 65535 would be 65536, whose low sixteen bits are 0, and that is already the
    // answer for no id.
    QTest::newRow("base 65535 never wraps to 0") << 65535 << 70000 << QList<int>{0, 0};
    // Cut to sixteen bits, 70000 would turn into 4464 and fall below the base. The limit has to be
    // held at 65535 instead, which leaves two ids.
    QTest::newRow("a limit past 65535 stops there")
        << 65533 << 70000 << QList<int>{65534, 65535, 0};
    // The base itself is not handed out and the limit is, so equal bounds leave nothing to give.
    QTest::newRow("empty block") << 50 << 50 << QList<int>{0};
}

void tst_BoardModel::objectIds()
{
    QFETCH(int, base);
    QFETCH(int, limit);
    QFETCH(QList<int>, ids);
    BoardGlobalData *data = BoardGlobalData::getInstance();
    QCOMPARE(data->newObjectId(), quint16(0));
    data->setObjectIdBaseLimitValue(base, limit);
    // Valid means that both bounds are set, not that ids remain: the block from 50 to 50 counts as
    // valid and still yields only 0.
    QCOMPARE(data->isObjectIdBaseLimitValid(), base != -1 && limit != -1);
    QList<int> handed;
    for (int i = 0; i < ids.size(); ++i)
        handed.append(data->newObjectId());
    QCOMPARE(handed, ids);
}

void tst_BoardModel::nextObjectIdBlockWaitsItsTurn()
{
    BoardGlobalData *data = BoardGlobalData::getInstance();
    data->setObjectIdBaseLimitValue(100, 103);
    QCOMPARE(data->newObjectId(), quint16(101));
    QCOMPARE(data->newObjectId(), quint16(102)); // one left: the next block is asked for
    // Granted while 103 is still free: it waits for 103 to be used.
    data->setObjectIdBaseLimitValue(200, 202);
    // Replacing the current block when the new one arrives would lose 103. The second block takes
    // over only once the first is used up, and its first id is 201 because 200 is its base.
    QCOMPARE(data->newObjectId(), quint16(103));
    QCOMPARE(data->newObjectId(), quint16(201));
    QCOMPARE(data->newObjectId(), quint16(202));
    QCOMPARE(data->newObjectId(), quint16(0));
    // A block set with nothing asked for replaces the current one at once.
    data->setObjectIdBaseLimitValue(300, 310);
    // Only one of ten ids is used here, so the block is not near its end and no request is open.
    // The next block then takes over at once, and 302 to 310 are skipped.
    QCOMPARE(data->newObjectId(), quint16(301));
    data->setObjectIdBaseLimitValue(400, 410);
    QCOMPARE(data->newObjectId(), quint16(401));
}

void tst_BoardModel::toolSettingsSignals()
{
    BoardGlobalData *data = BoardGlobalData::getInstance();
    QSignalSpy colour(data, &BoardGlobalData::writingColorChanged);
    QSignalSpy width(data, &BoardGlobalData::writingWidthChanged);
    QSignalSpy text(data, &BoardGlobalData::textColorChanged);

    QCOMPARE(data->getWritingColor(), castToColor(2));
    // These three calls pass the defaults that reset() restores, so no signal may fire. If a
    // default changes, the values here must change with it.
    data->setWritingColor(castToColor(2));
    data->setWritingWidth(4);
    data->setTextColor(castToColor(2));
    // Counts cannot be negative, so a sum of 0 proves that each of the three is 0.
    QCOMPARE(colour.count() + width.count() + text.count(), 0);

    data->setWritingColor(castToColor(4));
    data->setWritingWidth(14);
    data->setTextColor(castToColor(5));
    // No spy watches the text size. This value is set so that the 50 read after the mode switch is
    // known to come from the switch.
    data->setTextSize(30);
    QCOMPARE(colour.count(), 1);
    QCOMPARE(width.count(), 1);
    QCOMPARE(text.count(), 1);

    // The toolbar's mode switch sets the defaults quietly.
    data->switchToMode(true);
    QCOMPARE(data->getWritingColor(), castToColor(1));
    QCOMPARE(data->getTextColor(), castToColor(1));
    QCOMPARE(data->getWritingWidth(), 4);
    QCOMPARE(data->getTextSize(), 50);
    data->switchToMode(false);
    QCOMPARE(data->getWritingColor(), castToColor(2));
    // The colour has gone from 4 to 1 to 2 since the setter calls, yet the counts still stand at
    // 1. Code that follows only these signals does not hear of a mode switch and has to read the
    // values itself.
    QCOMPARE(colour.count(), 1);
    QCOMPARE(width.count(), 1);
    QCOMPARE(text.count(), 1);
}

void tst_BoardModel::objectKeys_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<uint>("key");
    QTest::newRow("0") << 0 << 0x64000000u;
    QTest::newRow("0x1234") << 0x1234 << 0x64001234u;
    // 40000 is 0x9C40, which as a signed 16-bit number is -25536. Widened with its sign it would
    // become 0xFFFF9C40 and overwrite the 0x64 in the top byte, so the id must stay unsigned.
    QTest::newRow("40000, above the signed range") << 40000 << 0x64009C40u;
    QTest::newRow("65535") << 65535 << 0x6400FFFFu;
}

void tst_BoardModel::objectKeys()
{
    QFETCH(int, id);
    QFETCH(uint, key);
    QCOMPARE(BoardEventSender::makeObjectKey(quint16(id)), quint32(key));
}

// A position of -2 and a play state of -1 mean "leave as it is". Both lie outside the values a
// record can ask for here. The key selects what applies only when the change is live; a snapshot
// applies position and play state whatever its key.
void tst_BoardModel::effectiveMediaValues_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("play");
    // The record asks for position 4000 and playing.
    QTest::newRow("snapshot, modified") << false << 0 << 4000 << 1;
    QTest::newRow("snapshot, seeked") << false << 1 << 4000 << 1;
    QTest::newRow("snapshot, play state") << false << 2 << 4000 << 1;
    QTest::newRow("live, modified: keep both") << true << 0 << -2 << -1;
    QTest::newRow("live, seeked") << true << 1 << 4000 << 1;
    QTest::newRow("live, play state: keep the position") << true << 2 << -2 << 1;
}

void tst_BoardModel::effectiveMediaValues()
{
    QFETCH(bool, live);
    QFETCH(int, key);
    QFETCH(int, pos);
    QFETCH(int, play);
    BoardAudioSyncEvent audio;
    audio.live_change = live;
    audio.key = key;
    audio.pos = 4000;
    audio.play = true;
    QCOMPARE(BoardEventHandler::getEffectiveMediaPos(&audio), pos);
    QCOMPARE(BoardEventHandler::getEffectiveMediaPlay(&audio), play);
    // A stopped medium stays stopped where the play state applies.
    audio.play = false;
    // Rows that expected 1 now expect 0, while the live "modified" row keeps its -1, because there
    // the play state is not applied at all.
    QCOMPARE(BoardEventHandler::getEffectiveMediaPlay(&audio), play == 1 ? 0 : play);
    // Without an event both functions give their "leave as it is" value, so a caller has nothing
    // to apply.
    QCOMPARE(BoardEventHandler::getEffectiveMediaPos(nullptr), -2);
    QCOMPARE(BoardEventHandler::getEffectiveMediaPlay(nullptr), -1);
}

void tst_BoardModel::zOrderGrantsSkipDestroyedObjects()
{
    BoardGlobalData *data = BoardGlobalData::getInstance();
    // A grant that nobody waits for changes nothing.
    data->updatePendingZObject(7);

    auto *first = new Waiting;
    auto *second = new Waiting;
    auto *third = new Waiting;
    auto *fourth = new Waiting;
    QSignalSpy firstModified(first, &BoardStandardObject::modified);
    QSignalSpy thirdModified(third, &BoardStandardObject::modified);
    // A grant carries only a z value and names no object, so the order of insertion decides who
    // receives it.
    for (Waiting *object : {first, second, third, fourth})
        data->insertPendingZObject(object);
    // Until its grant arrives an object reports -1 and sits at a z value of 1000000, far above the
    // granted 20.
    QCOMPARE(first->getZ(), -1);
    QCOMPARE(first->zValue(), 1000000.0);

    second->destroy();
    delete fourth; // gone without destroy(): its grant must not reach a dead object
    // The two grants go to first and third. An object that is gone must not use one up: if second
    // still took its turn, third would be left without 21.
    data->updatePendingZObject(20);
    data->updatePendingZObject(21);
    QCOMPARE(first->getZ(), 20);
    QCOMPARE(first->zValue(), 20.0);
    QCOMPARE(firstModified.count(), 1);
    QCOMPARE(third->getZ(), 21);
    QCOMPARE(thirdModified.count(), 1);
    // By order this would be the turn of fourth, which is already deleted. The grant must neither
    // touch its memory nor fall back on an object that has its value.
    data->updatePendingZObject(22);
    QCOMPARE(first->getZ(), 20);
    QCOMPARE(third->getZ(), 21);

    // The same value twice changes the z value once.
    first->setZ(20);
    QCOMPARE(first->zValue(), 20.0);
    delete first;
    delete third;
    // Unlike the others, second is not deleted here. Deletions put off with deleteLater() wait for
    // an event loop, so they are delivered now instead of during a later test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_BoardModel::strokeCaptureFolders()
{
    BoardGlobalData *data = BoardGlobalData::getInstance();
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/AI.txt");
    // A file left behind by an interrupted run would make the check for an empty list fail.
    QFile::remove(path);
    QVERIFY(data->getAITestDirectoryList().isEmpty());
    QVERIFY(!data->isAITestAvailable());

    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The three line breaks cover three cases: blanks around a name are trimmed, an empty line
    // stays in the list as an empty entry, and the final line break adds no fourth entry.
    file.write("  circles  \n\nstars\n");
    file.close();
    const QStringList folders = data->getAITestDirectoryList();
    // The file goes before the comparisons because a failing QCOMPARE returns from the function at
    // once and would leave it on disk.
    QFile::remove(path);
    QCOMPARE(folders, (QStringList{"circles", "", "stars"}));
    // The file is already gone, so this answer comes from what reading the list stored. That
    // reading also made the first entry the current folder.
    QVERIFY(data->isAITestAvailable());
    QCOMPARE(data->getAITestDirectory(), QStringLiteral("circles"));
    data->setAITestDirectory(QStringLiteral("stars"));
    QCOMPARE(data->getAITestDirectory(), QStringLiteral("stars"));
    data->reset();
    QVERIFY(!data->isAITestAvailable());
    QVERIFY(data->getAITestDirectory().isEmpty());
}

void tst_BoardModel::leavingTheClassResetsTheBoard()
{
    BoardGlobalData *data = BoardGlobalData::getInstance();
    // The window is built before the settings are changed, so whatever its constructor does cannot
    // account for the defaults found below.
    auto *classroom = new ClassroomWindow;
    data->setWritingWidth(14);
    data->setWritingColor(castToColor(BoardColorGreen));
    data->setObjectIdBaseLimitValue(100, 200);
    data->setUnitIdBase(9);
    // The checks follow the deletion directly, before cleanup() calls reset(), so the defaults can
    // only come from destroying the window.
    delete classroom;
    QCOMPARE(data->getWritingWidth(), 4);
    QCOMPARE(data->getWritingColor(), castToColor(BoardColorBlue));
    QVERIFY(!data->isObjectIdBaseLimitValid());
    QCOMPARE(data->newUnitId(), 1u);
}

void tst_BoardModel::picturesAndCursors()
{
    BoardGlobalResource *resources = BoardGlobalResource::getInstance();
    const QList<BoardGlobalResource::BoardResource> codes = {
        BoardGlobalResource::Eraser,      BoardGlobalResource::Pointer,
        BoardGlobalResource::MouseSelect, BoardGlobalResource::PenRed,
        BoardGlobalResource::PenBlue,     BoardGlobalResource::PenBlack,
        BoardGlobalResource::PenGreen,    BoardGlobalResource::PenPurple};
    for (BoardGlobalResource::BoardResource code : codes) {
        // Drawn at double resolution, shown at half.
        const QPixmap natural = resources->getPixmapResource(code);
        QCOMPARE(natural.size(), QSize(32, 32));
        // A requested size is met exactly, without keeping proportions: the square picture comes
        // back as 10 by 20.
        QCOMPARE(resources->getPixmapResource(code, QSize(10, 20)).size(), QSize(10, 20));
    }
    // The cast makes a code for which there is no picture, and the answer is a null pixmap.
    QVERIFY(
        resources->getPixmapResource(static_cast<BoardGlobalResource::BoardResource>(4)).isNull());

    // This must be the first request for the eraser cursor in the process, since the hot spot
    // given then is kept. cleanup() does not reset these resources.
    const QCursor eraser = resources->getCursorResource(BoardGlobalResource::Eraser, QPoint(0, 16));
    QCOMPARE(eraser.pixmap().size(), QSize(32, 32));
    QCOMPARE(eraser.hotSpot(), QPoint(0, 16));
    // The first request fixes the hot spot.
    QCOMPARE(resources->getCursorResource(BoardGlobalResource::Eraser, QPoint(5, 5)).hotSpot(),
             QPoint(0, 16));

    // Left without a value on purpose of the call below: it may be read only after penResource()
    // has returned true.
    BoardGlobalResource::BoardResource pen;
    QVERIFY(!BoardGlobalResource::penResource(0, pen));
    QVERIFY(BoardGlobalResource::penResource(3, pen));
    QCOMPARE(pen, BoardGlobalResource::PenBlack);
    QVERIFY(!BoardGlobalResource::penResource(6, pen));
}

// Each event starts at (0, 0), so a target of zero means no movement. A press or release is valid
// without movement, while writing and hovering need some, and half a unit is enough. The update
// column is compared with isUsing(), which depends on the action and not on the distance.
void tst_BoardModel::penEvents_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("update");
    const QPointF zero(0, 0);
    QTest::newRow("down at the origin") << int(PenEvent::Down) << zero << true << false;
    QTest::newRow("up at the origin") << int(PenEvent::Up) << zero << true << false;
    QTest::newRow("writing in place") << int(PenEvent::Writing) << zero << false << true;
    QTest::newRow("hovering in place") << int(PenEvent::Hovering) << zero << false << true;
    QTest::newRow("writing") << int(PenEvent::Writing) << QPointF(1, 0) << true << true;
    QTest::newRow("hovering") << int(PenEvent::Hovering) << QPointF(0, 0.5) << true << true;
}

void tst_BoardModel::penEvents()
{
    QFETCH(int, action);
    QFETCH(QPointF, to);
    QFETCH(bool, ok);
    QFETCH(bool, update);
    const PenEvent event(PenEvent::PenAction(action), QPointF(0, 0), to, 3, 1.5);
    // Qt leaves event numbers from QEvent::User, which is 1000, to applications, and this type is
    // one above it. Comparing the plain number as well catches a change to the enumerator.
    QCOMPARE(int(event.type()), 1001);
    QCOMPARE(event.type(), PenEvent::PenQtEvent);
    QCOMPARE(event.isOk(), ok);
    QCOMPARE(event.isUsing(), update);
    QCOMPARE(event.getPressure(), 3);
    QCOMPARE(event.getWidth(), 1.5);
}

void tst_BoardModel::penEventCopies()
{
    const PenEvent sample(PenEvent::Writing, QPointF(0, 0), QPointF(3, 4), 7, 0.5);
    const PenEvent moved = sample.offseted(10, -5);
    QCOMPARE(moved.getPoint1(), QPointF(10, -5));
    QCOMPARE(moved.getPoint2(), QPointF(13, -1));
    QCOMPARE(moved.getLine(), QLineF(10, -5, 13, -1));
    // The line from (0, 0) to (3, 4) has length 5, and shifting both ends by (10, -5) leaves that
    // as it was.
    QCOMPARE(moved.getDistance(), 5.0);
    QCOMPARE(moved.getAction(), PenEvent::Writing);
    QCOMPARE(moved.getPressure(), 7);

    const std::function<double(double)> twice = [](double v) { return v * 2; };
    // Calling an empty std::function throws std::bad_function_call. With one of the two missing,
    // neither is applied: the point stays at (3, 4) and does not become (6, 4).
    const std::function<double(double)> none;
    const PenEvent same = sample.transformed(twice, none);
    QCOMPARE(same.getPoint2(), QPointF(3, 4));
    // The first function works on x and the second on y, so (3, 4) becomes (6, 5) and the origin
    // becomes (0, 1). The width is left at 0.5, since it is not a coordinate.
    const PenEvent scaled = sample.transformed(twice, [](double v) { return v + 1; });
    QCOMPARE(scaled.getPoint1(), QPointF(0, 1));
    QCOMPARE(scaled.getPoint2(), QPointF(6, 5));
    QCOMPARE(scaled.getLine(), QLineF(0, 1, 6, 5));
    QCOMPARE(scaled.getWidth(), 0.5);
}

// The test class is defined in a .cpp file, so other code can create it only through this
// function. The object has no parent, which leaves its deletion to the caller.
QObject *createBoardModelTest()
{
    return new tst_BoardModel;
}

#include "tst_boardmodel.moc"
