// Numbers from others at their extremes, as the teacher's classroom meets them: every numeric
// member of the room's records and control messages, and every field of the graph events, set
// to the ends of its range and beyond (INT_MIN and INT_MAX, their neighbours outside, ±1e308,
// fractions, NaN and the infinities, codes no kind has). The window stays up and draws them;
// in the instrumented build the first undefined step (an enum loaded out of its range, a
// signed overflow) stops the test. A late joiner reads the same room as its snapshot.

#include "ClassroomEventsSupport.h"
#include "ClassroomWindow/Board/BoardEventHandler.h"
#include "ClassroomWindow/Board/BoardGlobal.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardStandardObject.h"
#include "ClassroomWindow/Board/BoardTextObject.h"
#include "ClassroomWindow/Board/BoardView.h"
#include "ClassroomWindow/Board/BoardWritingIndicator.h"
#include "ClassroomWindow/Board/GraphEvent.h"
#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/Canvas/PDF/PDFPlugin.h"
#include "Common/Sync/BoardSyncEvent.h"
#include "Common/Sync/CWStateSyncCmd.h"
#include "Common/Sync/SyncKeySpace.h"
#include "RoomFixture.h"

#include "Board/GraphEventBytes.h"
#include "IZoneFrame.h"
#include "ZontraTestControl.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <climits>

using namespace LS;
using namespace LS::Test;

namespace {

constexpr uint32_t kStudent = 10002;
constexpr uint32_t kCoTeacher = 20009;
constexpr qint16 kBoard = 1;           // the main board's window
constexpr int kFirstWindow = 200;      // windows the sweep opens
constexpr qint16 kFirstObject = 20000; // board objects the sweep places

// What a member may write where a number belongs: both ends of 32 bits and just beyond them,
// the ends of narrower fields, 64-bit ends, the largest doubles, a fraction, and what JSON
// does not have (a modified client can send any text).
const char *const kNumbers[] = {
    "2147483647",
    "-2147483648",
    "2147483648",
    "-2147483649",
    "4294967295",
    "-1",
    "255",
    "256",
    "32767",
    "-32768",
    "65535",
    "1e308",
    "-1e308",
    "9223372036854775807",
    "-9223372036854775808",
    "1.5",
    "-0.0",
    "NaN",
    "Infinity",
    "-Infinity",
};

struct Mutation
{
    QString member; // "member=value", for the failure message
    QByteArray text;
};

// The record with each of its numeric members, one at a time, set to each extreme.
QVector<Mutation> mutations(const QByteArray &json)
{
    static const QRegularExpression number(QStringLiteral("\"(\\w+)\":(-?[0-9][0-9.eE+-]*)"));
    const QString text = QString::fromUtf8(json);
    QVector<Mutation> out;
    auto it = number.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        for (const char *value : kNumbers) {
            QString mutated = text;
            mutated.replace(match.capturedStart(2), match.capturedLength(2), QLatin1String(value));
            out.append(
                {match.captured(1) + QLatin1Char('=') + QLatin1String(value), mutated.toUtf8()});
        }
    }
    return out;
}

std::string bytes(const QByteArray &data)
{
    return std::string(data.constData(), size_t(data.size()));
}

// ---- Board objects, one base record per kind, on the main board ----

enum ObjectKind { Text, Picture, Shape, Polyline, Sticker, Audio, Video, Player, Tag };

template<typename Record> Record placed(qint16 id)
{
    Record record;
    record.cw_id = kBoard;
    record.object_id = id;
    record.creator_id = qint32(kCoTeacher);
    record.z = 7;
    record.page = 0;
    return record;
}

template<typename Record> void fillMedia(Record &record)
{
    record.key = 0;
    record.pos = 1000;
    record.time = 20000;
    record.name = QStringLiteral("clip.mp3");
    record.pos_x = 4000;
    record.pos_y = 2000;
}

QByteArray objectRecord(int kind, qint16 id)
{
    switch (kind) {
    case Text: {
        auto r = placed<BoardTextSyncEvent>(id);
        r.pos_x = 4000;
        r.pos_y = 2000;
        r.width = 3000;
        r.height = 800;
        r.color = BoardColorRed;
        r.value = QStringLiteral("早上好");
        r.font_size = 40;
        return QByteArray::fromStdString(wire(r));
    }
    case Picture: {
        auto r = placed<BoardPictureSyncEvent>(id);
        r.pos_x = 9600;
        r.pos_y = 5400;
        r.width = 4000;
        r.height = 2000;
        r.angle = 90;
        return QByteArray::fromStdString(wire(r));
    }
    case Shape:
    case Polyline: {
        auto r = placed<BoardShapeSyncEvent>(id);
        r.object_type = kind == Shape ? BoardShapeSyncEvent::kObjectType
                                      : BoardShapeSyncEvent::kPolylineObjectType;
        r.type = kind == Shape ? BoardShapeRectangle : BoardShapeOpenPolyline;
        r.width = 2;
        r.style = 2;
        r.color = BoardColorGreen;
        r.points = {{0, 2000, 2000}, {0, 6000, 4000}};
        if (kind == Polyline)
            r.points.append({1, 2000, 500});
        return QByteArray::fromStdString(wire(r));
    }
    case Sticker: {
        auto r = placed<BoardStickerSyncEvent>(id);
        r.type = 2;
        r.color = BoardColorPurple;
        r.width = 1000;
        r.height = 1000;
        r.pos_x = 2000;
        r.pos_y = 2000;
        return QByteArray::fromStdString(wire(r));
    }
    case Audio: {
        auto r = placed<BoardAudioSyncEvent>(id);
        fillMedia(r);
        return QByteArray::fromStdString(wire(r));
    }
    case Video: {
        auto r = placed<BoardVideoSyncEvent>(id);
        fillMedia(r);
        return QByteArray::fromStdString(wire(r));
    }
    case Player: {
        auto r = placed<BoardPlayerSyncEvent>(id);
        fillMedia(r);
        r.mid = 3;
        r.width = 6000;
        r.height = 4000;
        return QByteArray::fromStdString(wire(r));
    }
    default: {
        auto r = placed<BoardTagSyncEvent>(id);
        r.base = 30000;
        r.limit = 100;
        return QByteArray::fromStdString(wire(r));
    }
    }
}

// ---- Graph events: every field of each kind at the ends of its width ----

struct Field
{
    const char *name;
    int offset;
    int size;
};

QList<quint64> extremesOf(int size)
{
    switch (size) {
    case 1:
        return {0, 0x7F, 0x80, 0xFF, 0x06, 0xFE};
    case 2:
        return {0, 0x7FFF, 0x8000, 0xFFFF, 0xFFFE};
    case 4:
        return {0, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 0x80000001};
    default:
        return {0, 0x7FFFFFFFFFFFFFFF, 0x8000000000000000, 0xFFFFFFFFFFFFFFFF};
    }
}

void put(QByteArray &event, const Field &field, quint64 value)
{
    for (int i = 0; i < field.size; ++i)
        event[field.offset + i] = char(value >> (8 * i));
}

// The fields of each kind at their offsets, the type byte included.
const QList<Field> &fieldsOf(int type)
{
    static const QList<Field> write = {{"type", 0, 1},  {"version", 1, 1}, {"board", 2, 2},
                                       {"flags", 4, 1}, {"page", 5, 2},    {"color", 7, 1},
                                       {"unit", 8, 4},  {"x1", 12, 4},     {"y1", 16, 4},
                                       {"x2", 20, 4},   {"y2", 24, 4},     {"width", 28, 1}};
    static const QList<Field> pointer = {{"type", 0, 1}, {"version", 1, 1}, {"board", 2, 2},
                                         {"page", 4, 2}, {"x", 6, 4},       {"y", 10, 4}};
    static const QList<Field> erase = {
        {"type", 0, 1}, {"version", 1, 1}, {"board", 2, 2}, {"stroke", 4, 8}};
    return type == GraphEventWrite ? write : type == GraphEventPointer ? pointer : erase;
}

// ---- Windows and the room's other records ----

QByteArray windowDesc(int id)
{
    CWMetaSyncCmd meta;
    meta.cw_id = id;
    meta.cw_zorder = 100 + id;
    meta.cw_type = 1;
    meta.cw_flags = 0;
    meta.uid = qint32(kCoTeacher);
    meta.cw_name = QStringLiteral("白板");
    meta.bookmark = {{3, QStringLiteral("第一节")}};
    return QByteArray::fromStdString(wire(meta));
}

QByteArray windowState(int kind, int id)
{
    switch (kind) {
    case MainViewSyncCommand::kCWCmdType: {
        MainViewSyncCommand s;
        s.pos = 300;
        s.cw_id = id;
        s.cw_zorder = 100 + id;
        return QByteArray::fromStdString(wire(s));
    }
    case PPTSyncCommand::kCWCmdType: {
        PPTSyncCommand s;
        s.slide = 2;
        s.step = 1;
        s.flag = 1;
        s.cw_id = id;
        s.cw_zorder = 100 + id;
        return QByteArray::fromStdString(wire(s));
    }
    case PDFSyncCommand::kCWCmdType: {
        PDFSyncCommand s;
        s.page = 2;
        s.offset = 300;
        s.cw_id = id;
        s.cw_zorder = 100 + id;
        return QByteArray::fromStdString(wire(s));
    }
    case MediaSyncCommand::kCWCmdType: {
        MediaSyncCommand s;
        s.pos = 3000;
        s.flag = MediaSyncCommand::Play;
        s.cw_id = id;
        s.cw_zorder = 100 + id;
        return QByteArray::fromStdString(wire(s));
    }
    default: {
        H5CWSyncCommand s;
        s.curr_page = 2;
        s.total_page = 5;
        s.flag = 1;
        s.cw_id = id;
        s.cw_zorder = 100 + id;
        return QByteArray::fromStdString(wire(s));
    }
    }
}

} // namespace

class tst_RoomExtremes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void boardRecords_data();
    void boardRecords();
    void graphEvents_data();
    void graphEvents();
    void windowRecords();
    void roomRecords_data();
    void roomRecords();
    void controlMessages_data();
    void controlMessages();
    void keysAndMembers();
    void lateJoinerReadsTheSameRoom();

private:
    void enterAsTeacher();
    CanvasView *canvas() const { return m_window ? m_window->GetCanvasView() : nullptr; }
    BoardView *mainBoard() const;
    // Lets the client take what was sent and draws the canvas, as a person would see it.
    void takeAndDraw();
    // The window is up and its main board takes a plain record (from the co-teacher: the sweep's
    // state bits may have put the student out of the room).
    void classGoesOn();
    void save(const QString &name);

    RoomFixture m_room;
    QPointer<ClassroomWindow> m_window;
    Zontra::Test::Participant *m_student = nullptr;
    Zontra::Test::Participant *m_coTeacher = nullptr;
    // Whatever box a record opens is closed again: the sweep never waits on a person.
    QTimer m_boxCloser;
    qint16 m_nextObject = kFirstObject;
};

void tst_RoomExtremes::initTestCase()
{
    QVERIFY(m_room.start());
    PDFPlugin::setMissingNotifier([] {});
    m_boxCloser.setInterval(50);
    connect(&m_boxCloser, &QTimer::timeout, this, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    m_boxCloser.start();
    enterAsTeacher();
}

void tst_RoomExtremes::cleanupTestCase()
{
    closeWindow(m_window);
    m_room.leave();
    m_room.stop();
}

void tst_RoomExtremes::enterAsTeacher()
{
    m_window = openLiveWindow();
    m_window->resize(1280, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(m_room.enter(9));
    if (!m_student) {
        m_student = &m_room.participant(kStudent, 6, "小明");
        m_coTeacher = &m_room.participant(kCoTeacher, 9, "李老师");
    }
    QVERIFY(m_room.waitFor([this] { return m_room.users().size() >= 3; }));
    m_room.settle();
    QVERIFY(canvas());
    QTRY_VERIFY_WITH_TIMEOUT(canvas()->IsInitSyncDone() && canvas()->GetCWWidget(kBoard), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(mainBoard() && mainBoard()->isReady(), 10000);
}

BoardView *tst_RoomExtremes::mainBoard() const
{
    CoursewareBaseWidget *window = canvas() ? canvas()->GetCWWidget(kBoard) : nullptr;
    return window ? window->GetBoardView() : nullptr;
}

void tst_RoomExtremes::takeAndDraw()
{
    m_room.settle();
    QTest::qWait(20);
    QVERIFY(m_window);
    // Rendering reaches every visible item's painting, as the screen would.
    canvas()->grab();
}

void tst_RoomExtremes::classGoesOn()
{
    QVERIFY(m_window);
    QVERIFY(mainBoard());
    const qint16 id = m_nextObject++;
    QCOMPARE(m_coTeacher->kvSet(SyncKeySpace::BoardObjectKey(id), bytes(objectRecord(Text, id))),
             0);
    QVERIFY(m_room.waitFor([&] { return mainBoard()->getEventHandler()->getObject(id); }));
    QCOMPARE(m_coTeacher->kvDelete(SyncKeySpace::BoardObjectKey(id)), 0);
    QVERIFY(m_room.waitFor([&] { return !mainBoard()->getEventHandler()->getObject(id); }));
}

void tst_RoomExtremes::save(const QString &name)
{
    const QString dir = QStringLiteral(LS_GRAB_DIR);
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(canvas()->grab().save(dir + QStringLiteral("/roomextremes-") + name +
                                  QStringLiteral(".png")));
}

// ---- Board objects ----

void tst_RoomExtremes::boardRecords_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("text") << int(Text);
    QTest::newRow("picture") << int(Picture);
    QTest::newRow("two-point shape") << int(Shape);
    QTest::newRow("polyline") << int(Polyline);
    QTest::newRow("sticker") << int(Sticker);
    QTest::newRow("audio") << int(Audio);
    QTest::newRow("video") << int(Video);
    QTest::newRow("player") << int(Player);
    QTest::newRow("id block") << int(Tag);
}

// Each member at each extreme: once as an update of a plain object, once as the record that
// creates it; then the objects are deleted.
void tst_RoomExtremes::boardRecords()
{
    QFETCH(int, kind);
    const int count = mutations(objectRecord(kind, kFirstObject)).size();
    QVERIFY(count > 0);
    const qint16 first = m_nextObject;
    m_nextObject += qint16(count);
    const auto mutated = [&](int i) {
        const qint16 id = qint16(first + i);
        return mutations(objectRecord(kind, id)).at(i).text;
    };
    const auto deleteAll = [&] {
        for (int i = 0; i < count; ++i)
            m_coTeacher->kvDelete(SyncKeySpace::BoardObjectKey(qint16(first + i)));
        takeAndDraw();
    };

    for (int i = 0; i < count; ++i) {
        const qint16 id = qint16(first + i);
        m_coTeacher->kvSet(SyncKeySpace::BoardObjectKey(id), bytes(objectRecord(kind, id)));
    }
    takeAndDraw();
    for (int i = 0; i < count; ++i)
        m_coTeacher->kvSet(SyncKeySpace::BoardObjectKey(qint16(first + i)), bytes(mutated(i)));
    takeAndDraw();
    save(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    deleteAll();

    for (int i = 0; i < count; ++i)
        m_coTeacher->kvSet(SyncKeySpace::BoardObjectKey(qint16(first + i)), bytes(mutated(i)));
    takeAndDraw();
    deleteAll();
    classGoesOn();
}

// ---- Graph events ----

void tst_RoomExtremes::graphEvents_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("field"); // index into the kind's fields
    for (int type : {GraphEventWrite, GraphEventPointer, GraphEventErase}) {
        const QList<Field> &fields = fieldsOf(type);
        for (int i = 0; i < fields.size(); ++i) {
            QTest::newRow(qPrintable(
                QStringLiteral("%1: %2").arg(type).arg(QLatin1String(fields.at(i).name))))
                << type << i;
        }
    }
}

// One field of one kind at each end of its width, within a plain stroke or pointer, and the
// event cut short at every length; the writer's marker and its strokes are drawn.
void tst_RoomExtremes::graphEvents()
{
    QFETCH(int, type);
    QFETCH(int, field);
    const Field &f = fieldsOf(type).at(field);
    static quint32 unit = 1;
    const auto plain = [&] {
        if (type == GraphEventPointer)
            return GraphBytes::pointer(kBoard, 0, 9600, 5400);
        if (type == GraphEventErase)
            return GraphBytes::erase(kBoard, unit - 1, kCoTeacher);
        GraphBytes::Write w;
        w.board = kBoard;
        w.unit = unit++;
        w.x1 = 2000;
        w.y1 = 2000;
        w.x2 = 6000;
        w.y2 = 4000;
        return w.bytes();
    };
    for (quint64 value : extremesOf(f.size)) {
        QByteArray event = plain();
        put(event, f, value);
        m_coTeacher->sendGraph(true, bytes(event));
    }
    // Every length short of the whole.
    const QByteArray whole = plain();
    for (int length = 0; length < whole.size(); ++length)
        m_coTeacher->sendGraph(true, bytes(whole.left(length)));
    takeAndDraw();
    // A marker left by the sweep is drawn too.
    QTest::qWait(50);
    canvas()->grab();
    classGoesOn();
}

// ---- Windows ----

// A whiteboard window's description with each member at each extreme (each on a window of
// its own), then the states of every window kind at each extreme on an open one.
void tst_RoomExtremes::windowRecords()
{
    const QVector<Mutation> forms = mutations(windowDesc(kFirstWindow));
    const int batch = 20;
    for (int start = 0; start < forms.size(); start += batch) {
        const int end = qMin(forms.size(), start + batch);
        for (int i = start; i < end; ++i) {
            const int id = kFirstWindow + (i - start);
            m_coTeacher->kvSet(SyncKeySpace::CoursewareDescKey(id),
                               bytes(mutations(windowDesc(id)).at(i).text));
        }
        takeAndDraw();
        for (int i = start; i < end; ++i) {
            const int id = kFirstWindow + (i - start);
            m_coTeacher->kvDelete(SyncKeySpace::CoursewareStateKey(id));
            m_coTeacher->kvDelete(SyncKeySpace::CoursewareDescKey(id));
        }
        takeAndDraw();
    }
    save(QStringLiteral("windows"));

    // States, one at a time on one open whiteboard: the room keeps one per window.
    const int open = kFirstWindow;
    m_coTeacher->kvSet(SyncKeySpace::CoursewareDescKey(open), bytes(windowDesc(open)));
    takeAndDraw();
    QTRY_VERIFY_WITH_TIMEOUT(canvas()->GetCWWidget(quint16(open)), 5000);
    for (int kind = MainViewSyncCommand::kCWCmdType; kind <= H5CWSyncCommand::kCWCmdType; ++kind) {
        for (const Mutation &m : mutations(windowState(kind, open))) {
            m_coTeacher->kvSet(SyncKeySpace::CoursewareStateKey(open), bytes(m.text));
            m_room.settle();
        }
        takeAndDraw();
    }
    m_coTeacher->kvSet(SyncKeySpace::CoursewareStateKey(open),
                       bytes(windowState(MainViewSyncCommand::kCWCmdType, open)));
    for (const Mutation &m : mutations(QByteArray::fromStdString([] {
             CWTotalStateSyncCmd total;
             total.max_id = kFirstWindow + 1;
             return wire(total);
         }()))) {
        m_coTeacher->kvSet(SyncKeySpace::CoursewareTotalState, bytes(m.text));
        m_room.settle();
    }
    takeAndDraw();
    m_coTeacher->kvDelete(SyncKeySpace::CoursewareStateKey(open));
    m_coTeacher->kvDelete(SyncKeySpace::CoursewareDescKey(open));
    takeAndDraw();
    QTRY_VERIFY_WITH_TIMEOUT(!canvas()->GetCWWidget(quint16(open)), 5000);
    classGoesOn();
}

// ---- The room's other records ----

void tst_RoomExtremes::roomRecords_data()
{
    QTest::addColumn<uint>("key");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("sheet"); // an answer sheet runs meanwhile

    UserCameraStateCmd seats;
    seats.data = {{qint32(kStudent), 4000, 3000, 1, 1, 3200, 1800},
                  {qint32(kCoTeacher), 0, 0, 0, 1, 3200, 1800}};
    RotateStageData stage;
    stage.is_on = true;
    stage.time = 30;
    AnswerSheetUserCmd sheetUser;
    sheetUser.id = qint32(kStudent);
    sheetUser.page = 0;
    AnswerSheetBoardCmd sheetBoard;
    sheetBoard.boardId = 1000;
    AnswerSheetActionCmd sheetAction;
    sheetAction.page = 0;
    sheetAction.action = 1;
    PKMetaSyncCmd contest;
    contest.groups = {PKGroupItem{0, 3}, PKGroupItem{1, 2}};
    PPTH5TriggerSyncCommand trigger;
    trigger.cw_id = kBoard;
    trigger.slide = 2;
    trigger.xpath = QStringLiteral("/html/body/div[2]");

    const auto row = [](const char *name, uint key, const BaseCmd &cmd, bool sheet) {
        QTest::newRow(name) << key << QByteArray::fromStdString(wire(cmd)) << sheet;
    };
    row("camera seats", SyncKeySpace::CameraSeats, seats, false);
    row("rotating stage", SyncKeySpace::RotateStage, stage, false);
    row("answer sheet student", SyncKeySpace::AnswerSheetUserKey(0), sheetUser, true);
    row("answer sheet board", SyncKeySpace::AnswerSheetBoard, sheetBoard, true);
    row("answer sheet action", SyncKeySpace::AnswerSheetAction, sheetAction, true);
    row("group contest", SyncKeySpace::PKMeta, contest, false);
    row("web slide trigger", SyncKeySpace::PPTH5Trigger, trigger, false);
    row("praise ranking", SyncKeySpace::PraiseRanking, PraiseRankingData(), false);
}

void tst_RoomExtremes::roomRecords()
{
    QFETCH(uint, key);
    QFETCH(QByteArray, record);
    QFETCH(bool, sheet);
    if (sheet) {
        QCOMPARE(RoomFixture::floodSheetStudents(*m_student, 0, 1, kStudent, 1), 0);
        QCOMPARE(RoomFixture::writeSheetBoard(*m_coTeacher, 1000), 0);
        QCOMPARE(RoomFixture::writeSheetAction(*m_coTeacher, 0, 1), 0);
        QCOMPARE(RoomFixture::setSheetRunning(*m_coTeacher, true), 0);
        QTRY_VERIFY_WITH_TIMEOUT(canvas()->GetAnswerSheetView(), 10000);
    }
    for (const Mutation &m : mutations(record)) {
        m_coTeacher->kvSet(key, bytes(m.text));
        m_room.settle();
    }
    takeAndDraw();
    save(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    m_coTeacher->kvDelete(key);
    if (sheet) {
        m_coTeacher->kvDelete(SyncKeySpace::AnswerSheetAction);
        QCOMPARE(RoomFixture::setSheetRunning(*m_coTeacher, false), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!canvas()->GetAnswerSheetView(), 10000);
    }
    takeAndDraw();
    classGoesOn();
}

// ---- Control messages ----

void tst_RoomExtremes::controlMessages_data()
{
    QTest::addColumn<QByteArray>("message");
    const auto row = [](const char *name, const BaseCmd &cmd) {
        QTest::newRow(name) << QByteArray::fromStdString(wire(cmd));
    };
    HandupCmd handup;
    handup.uid = qint32(kStudent);
    row("hand-up", handup);
    PraiseCmd praise;
    praise.uid = qint32(kStudent);
    row("praise", praise);
    ChatEvent chat;
    chat.uid = qint32(kStudent);
    chat.SetMsg(QStringLiteral("你好"));
    row("chat", chat);
    WindowStateSyncCmd windowState;
    windowState.state = 1;
    row("window state", windowState);
    ScoreSyncCmd score;
    score.uid = kStudent;
    score.user_name = QStringLiteral("小明");
    row("score", score);
    AnswerCardSyncCmd card;
    card.type = 0;
    card.options = {QStringLiteral("A"), QStringLiteral("B")};
    row("answer card", card);
    DiceGadgetPlayCmd dice;
    dice.number = 3;
    row("dice", dice);
    TimerGadgetStartCmd timer;
    timer.time = 60;
    row("timer", timer);
    RaceGadgetStartCmd race;
    race.uid = qint32(kStudent);
    race.student = 1;
    row("race start", race);
    RaceGadgetFinishCmd raceEnd;
    raceEnd.uid = qint32(kStudent);
    row("race finish", raceEnd);
    GadgetDestroyCmd close;
    close.type = 5;
    row("tool closed", close);
    PPTTriggerSyncCommand slideTrigger;
    slideTrigger.cw_id = kBoard;
    slideTrigger.flag = 4;
    slideTrigger.value = 1;
    slideTrigger.element_id = QStringLiteral("e1");
    row("slide trigger", slideTrigger);
    // Commands this client does not write: their members by hand.
    QTest::newRow("away state") << QByteArray("{\"data\":{\"state\":1,\"uid\":10002},"
                                              "\"to_uid\":0,\"type\":43,\"ver\":1}");
    QTest::newRow("device rights") << QByteArray("{\"data\":{\"state_bits\":3},"
                                                 "\"to_uid\":0,\"type\":45,\"ver\":1}");
}

void tst_RoomExtremes::controlMessages()
{
    QFETCH(QByteArray, message);
    int sent = 0;
    for (const Mutation &m : mutations(message)) {
        m_coTeacher->sendCtrl(m_room.uid(), bytes(m.text));
        if (++sent % 20 == 0)
            m_room.settle();
    }
    takeAndDraw();
    // Tool windows the sweep opened are drawn, then closed again.
    QTest::qWait(200);
    canvas()->grab();
    for (int tool : {1, 2, 5}) {
        GadgetDestroyCmd close;
        close.type = tool;
        RoomFixture::sendControl(*m_coTeacher, 0, close);
    }
    takeAndDraw();
    classGoesOn();
}

// ---- Keys and members ----

// Keys whose low part runs to the end of its space, and members whose uid, role and state
// bits are at their extremes.
void tst_RoomExtremes::keysAndMembers()
{
    const quint32 spaces[] = {SyncKeySpace::CoursewareState,      SyncKeySpace::CoursewareDesc,
                              SyncKeySpace::CoursewareTotalState, SyncKeySpace::CameraSeats,
                              SyncKeySpace::RotateStage,          SyncKeySpace::PraiseRanking,
                              SyncKeySpace::AnswerSheetUser,      SyncKeySpace::PKMeta,
                              SyncKeySpace::PKMemberPackage,      SyncKeySpace::BoardObject,
                              SyncKeySpace::PPTH5Trigger,         0xFF000000};
    const quint32 lows[] = {0xFFFFFF, 0x800000, 0x7FFFFF, 0x10000, 0xFFFF, 0x8000, 0x1000, 0xFFF};
    const QByteArray plainWindow = windowDesc(0);
    for (quint32 space : spaces) {
        for (quint32 low : lows) {
            const quint32 key = space | low;
            const QByteArray value =
                space == SyncKeySpace::PKMemberPackage ? QByteArray(70, char(0xFF))
                : space == SyncKeySpace::BoardObject   ? objectRecord(Text, qint16(low))
                                                       : plainWindow;
            m_coTeacher->kvSet(key, bytes(value));
            m_room.settle();
        }
    }
    takeAndDraw();
    for (quint32 space : spaces) {
        for (quint32 low : lows)
            m_coTeacher->kvDelete(space | low);
    }
    takeAndDraw();

    // Members at the ends of what the library lets them claim.
    Zontra::Test::Participant &far = m_room.participant(0xFFFFFFFF, -1, "甲", 0xFFFFFFFF);
    Zontra::Test::Participant &low = m_room.participant(0x80000000, INT_MIN, "乙", 0xFFFFFFFF);
    m_room.participant(0x7FFFFFFF, INT_MAX, "丙", 0);
    m_room.participant(30001, 255, "丁", 0x80000000);
    takeAndDraw();
    for (uint32_t bits : {0xFFFFFFFFu, 0x80000000u, 0x7Fu}) {
        for (int op : {Zontra::STATE_OP_SET_USER_BITS, Zontra::STATE_OP_CLEAR_USER_BITS}) {
            far.stateOp(op, 0xFFFFFFFF, bits);
            low.stateOp(op, 0x80000000, bits);
            m_coTeacher->stateOp(op, kStudent, bits);
        }
    }
    m_room.settle();
    // Graph events from them: the writer's uid is theirs.
    GraphBytes::Write w;
    w.board = kBoard;
    w.unit = 0xFFFFFFFF;
    w.color = 0xFF;
    w.x1 = INT_MIN;
    w.y1 = INT_MIN;
    w.x2 = INT_MAX;
    w.y2 = INT_MAX;
    far.sendGraph(true, bytes(w.bytes()));
    low.sendGraph(true, bytes(w.bytes()));
    takeAndDraw();
    far.leave();
    low.leave();
    takeAndDraw();
    classGoesOn();
}

// What the sweep left in the room (the last record under every key, every graph event) is
// the snapshot of a client that enters now.
void tst_RoomExtremes::lateJoinerReadsTheSameRoom()
{
    m_room.frame()->leave_room();
    closeWindow(m_window);
    // The room's last word on the open windows stays; anything else from the sweep is there.
    GraphBytes::Write w;
    w.board = kBoard;
    w.unit = 0x7FFFFFFF;
    w.color = 0xFF;
    w.x1 = INT_MIN;
    w.y1 = INT_MIN;
    w.x2 = INT_MIN;
    w.y2 = INT_MAX;
    m_coTeacher->sendGraph(true, bytes(w.bytes()));
    BoardPictureSyncEvent picture = placed<BoardPictureSyncEvent>(m_nextObject);
    picture.pos_x = INT_MIN;
    picture.pos_y = INT_MIN;
    m_coTeacher->kvSet(SyncKeySpace::BoardObjectKey(m_nextObject++), wire(picture));
    enterAsTeacher();
    takeAndDraw();
    save(QStringLiteral("late-joiner"));
    classGoesOn();
}

QTEST_MAIN(tst_RoomExtremes)
#include "tst_roomextremes.moc"
