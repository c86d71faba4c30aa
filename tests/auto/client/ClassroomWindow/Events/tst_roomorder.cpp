// The room's operations in order, as the classroom meets them: a burst of key operations and
// control messages leaves the classroom where applying them one by one does, this client's own
// records come back from the room as it wrote them, and members' state bits at the room's full
// rate leave the interface answering.

#include "../Board/CapturedWarnings.h"
#include "../Board/GraphEventBytes.h"
#include "ClassroomEventsSupport.h"
#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardTextObject.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Board/Object/Dynamic/Picture/BoardPictureLoader.h"
#include "ClassroomWindow/Board/Object/Dynamic/Picture/BoardPictureObject.h"
#include "ClassroomWindow/Board/PlainBoardView.h"
#include "ClassroomWindow/Camera/PeerView.h"
#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"
#include "ClassroomWindow/Canvas/BoardCWView.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "ClassroomWindow/Canvas/Gadgets/GadgetsManager.h"
#include "ClassroomWindow/Canvas/Gadgets/GadgetsView.h"
#include "ClassroomWindow/Canvas/PDF/PDFPlugin.h"
#include "ClassroomWindow/Canvas/PPT/PPTWebEngineView.h"
#include "ClassroomWindow/ChatDisplayView.h"
#include "ClassroomWindow/PublicChatView.h"
#include "ClassroomWindow/UserList/UserListItemModel.h"
#include "ClassroomWindow/UserList/UserListView.h"
#include "Common/Sync/BoardSyncEvent.h"
#include "Common/Sync/CWStateSyncCmd.h"
#include "Common/Sync/ForeignText.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Common/WebEngineSetup.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "CustomQApplication.h"
#include "Http/FileSystem/FileSystemRecords.h"
#include "LocalService.h"
#include "MainWindow/FileSystem/FileItem.h"
#include "RoomFixture.h"
#include "StallMeter.h"

#include "IWBZoneEvent.h"
#include "ZontraTestControl.h"

#include <QElapsedTimer>
#include <QGraphicsItem>
#include <QJSValue>
#include <QLabel>
#include <QPointer>
#include <QQuickItem>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace LS;
using namespace LS::Test;

namespace {

constexpr uint32_t kWriter = 20009; // a co-teacher, who may write and step slides
constexpr uint32_t kHost = 20001;
constexpr uint32_t kStudent = 10002;
constexpr uint32_t kPupil = 10002;
constexpr uint32_t kAssistant = 20012;
// Pupils off stage whom the assistant puts on stage, their uids falling in the order of their
// turns.
constexpr uint32_t kStageTurns[] = {30013, 30012, 30011};
constexpr int kMainBoard = 1;
constexpr int kWindow = 13;
constexpr int kOtherWindow = 14;
constexpr int kDeck = 15;
constexpr int kFloodWindow = 30;
constexpr qint16 kText = 501;
constexpr qint16 kPicture = 502;
// The answer of the room service to the rebuild's request: the teacher's entry.
const QByteArray kRoomAnswer = "{\"code\":0,\"data\":\"{\\\"course_id\\\":\\\"2001001\\\","
                               "\\\"role\\\":9}\",\"msg\":\"\",\"success\":1}";
// Every play starts from these counters, so that the z-orders of its records mean the same.
constexpr quint16 kBaseZOrder = 1000;
constexpr quint16 kBaseWindowId = 12;

// Counts the turns in which the bridge tells what the room sent: each is a queued call to it.
class TellingTurns : public QObject
{
public:
    explicit TellingTurns(QObject *bridge) { bridge->installEventFilter(this); }
    quint64 count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++count;
        return false;
    }
};

std::string wireOf(const BaseCmd &cmd)
{
    return ConvertSyncCmdToJson(&cmd).toStdString();
}

// The classroom as a person sees it, written out to compare: its windows with their kind,
// name, z-order, board position and the texts on their boards, the window on top, and the
// counters the next window takes its id and z-order from.
QString describe(CanvasView *canvas)
{
    QStringList lines;
    for (quint16 id : canvas->GetCWIds()) {
        CoursewareBaseWidget *window = canvas->GetCWWidget(id);
        const CoursewareInfo info = window->GetCoursewareInfo();
        QString line = QStringLiteral("window %1 kind %2 name \"%3\" title \"%4\" z %5")
                           .arg(id)
                           .arg(int(window->GetType()))
                           .arg(info.cw_name, window->GetTitle())
                           .arg(window->GetZOrder());
        if (auto *board = qobject_cast<BoardCWView *>(window)) {
            if (PlainBoardView *plain = board->GetPlainBoard()) {
                line += QStringLiteral(" position %1").arg(plain->getBoardPosition());
                QStringList texts;
                QStringList pictures;
                for (QGraphicsItem *item : plain->getScene()->items()) {
                    if (auto *text = dynamic_cast<BoardTextObject *>(item))
                        texts << QStringLiteral("%1@%2")
                                     .arg(text->getConfirmedText())
                                     .arg(text->getCreatorId());
                    if (auto *picture = dynamic_cast<BoardPictureObject *>(item))
                        pictures << (picture->getLoader() ? picture->getLoader()->getCloudFilePath()
                                                          : QStringLiteral("none"));
                }
                texts.sort();
                pictures.sort();
                line += QStringLiteral(" texts [%1]").arg(texts.join(QLatin1Char(',')));
                line += QStringLiteral(" pictures [%1]").arg(pictures.join(QLatin1Char(',')));
            }
        }
        if (auto *deck = qobject_cast<PPTWebEngineView *>(window)) {
            const PPTTriggerSyncCommand media = deck->syncInfo().lastMediaCommand();
            line += QStringLiteral(" media %1 %2").arg(media.element_id).arg(media.value);
        }
        lines << line;
    }
    CoursewareBaseWidget *top = canvas->GetCurrDisplayWidget();
    lines << QStringLiteral("on top %1").arg(top ? int(top->GetId()) : -1);
    lines
        << QStringLiteral("counters %1 %2").arg(GetCurrMaxCoursewareId()).arg(GetCurrMaxZOrderId());
    return lines.join(QLatin1Char('\n'));
}

// Every row of the chat's message list: its kind, the name shown and the line.
QStringList chatRows(CanvasView *canvas)
{
    QStringList rows;
    PublicChatView *chat = canvas->GetChatView();
    QQuickItem *root = chat && chat->displayView() ? chat->displayView()->rootObject() : nullptr;
    QObject *list = root ? root->findChild<QObject *>(QStringLiteral("chatMessageView")) : nullptr;
    QObject *model = list ? list->property("model").value<QObject *>() : nullptr;
    if (!model)
        return {QStringLiteral("no chat list")};
    const int count = model->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QJSValue row;
        QMetaObject::invokeMethod(model, "get", Q_RETURN_ARG(QJSValue, row), Q_ARG(int, i));
        rows << QStringLiteral("%1 %2: %3")
                    .arg(row.property(QStringLiteral("type")).toInt())
                    .arg(row.property(QStringLiteral("name")).toString(),
                         row.property(QStringLiteral("message")).toString());
    }
    return rows;
}

// The strokes on the main board, as the number of strokes and segments and each stroke's id
// and segments (a long list as its checksum).
QString describeStrokes(CanvasView *canvas, quint32 firstStroke)
{
    QStringList strokes;
    int segments = 0;
    if (BoardView *board = canvas->GetCWWidget(kMainBoard)->GetBoardView()) {
        for (BoardAbstractWritingUnit *unit : board->getScene()->getWritingLayer()->getUnits()) {
            segments += unit->getSegmentCount();
            strokes << QStringLiteral("%1/%2:%3")
                           .arg(qint64(unit->getUniqueId() >> 32) - firstStroke)
                           .arg(unit->getUniqueId() & 0xFFFFFFFF)
                           .arg(unit->getSegmentCount());
        }
    }
    const QString list = strokes.join(QLatin1Char(' '));
    return QStringLiteral("%1 strokes, %2 segments\nstrokes %3")
        .arg(strokes.size())
        .arg(segments)
        .arg(strokes.size() <= 40
                 ? QStringLiteral("[%1]").arg(list)
                 : QStringLiteral("checksum %1")
                       .arg(qChecksum(list.toUtf8().constData(), uint(list.toUtf8().size()))));
}

// The class as the teacher sees it beyond its windows: the chat, the user list with each
// member's bits, the strokes on the main board, the timer, and the windows.
QString describeClass(CanvasView *canvas, quint32 firstStroke)
{
    QStringList lines;
    lines << QStringLiteral("chat [%1]").arg(chatRows(canvas).join(QStringLiteral(" | ")));
    auto *users = canvas->findChild<UserListView *>();
    auto *model = users ? users->findChild<UserListItemModel *>() : nullptr;
    QStringList rows;
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const auto *user = reinterpret_cast<const Zontra::UserInfo *>(
            model->data(model->index(row, 0)).toLongLong());
        rows << QStringLiteral("%1:%2").arg(user->uid).arg(user->state, 0, 16);
    }
    lines << QStringLiteral("users [%1]").arg(rows.join(QLatin1Char(' ')));
    for (const char *name : {"UserListTeacherNameLabel", "UserListStudentCountLabel"}) {
        auto *label = users ? users->findChild<QLabel *>(QLatin1String(name)) : nullptr;
        lines << (label ? label->text() : QStringLiteral("no %1").arg(QLatin1String(name)));
    }
    lines << describeStrokes(canvas, firstStroke);
    // The pupils taking turns on stage, in the order of their seats.
    QMap<int, uint32_t> seats;
    for (uint32_t uid : kStageTurns) {
        PeerView *seat = PeerViewManager::IsCreated()
                             ? PeerViewManager::GetInstance()->peerViewForUid(uid)
                             : nullptr;
        if (seat)
            seats.insert(seat->positionInCameraView(), uid);
    }
    QStringList seated;
    for (uint32_t uid : qAsConst(seats))
        seated << QString::number(uid);
    lines << QStringLiteral("seats [%1]").arg(seated.join(QLatin1Char(' ')));
    lines << QStringLiteral("timer %1")
                 .arg(GadgetsManager::getInstance()->getGadget(GadgetsTimer) ? "open" : "closed");
    lines << describe(canvas);
    return lines.join(QLatin1Char('\n'));
}

// Plays script `n` one by one and, after a reset, as one burst, and resets again: empty when
// both end alike, else what each left.
QString playedBothWays(int n,
                       const QString &script,
                       const std::function<QString(const QString &, bool)> &play,
                       const std::function<void()> &reset)
{
    const QString oneByOne = play(script, true);
    reset();
    const QString burst = play(script, false);
    reset();
    if (burst == oneByOne)
        return {};
    return QStringLiteral("script %1 \"%2\"\none by one:\n%3\nas a burst:\n%4")
        .arg(n)
        .arg(script, oneByOne, burst);
}

} // namespace

class tst_RoomOrder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void burstEndsWhereOneByOneDoes_data();
    void burstEndsWhereOneByOneDoes();
    void randomBurstsEndWhereOneByOneDoes();

    void ownWindowRecordComesBackAsWritten_data();
    void ownWindowRecordComesBackAsWritten();

    void memberStateBitsAtFullRate();

    void mixedBurstEndsWhereOneByOneDoes_data();
    void mixedBurstEndsWhereOneByOneDoes();
    void randomMixedBurstsEndWhereOneByOneDoes();
    void actsGoBeforeStrokesWaiting();

private:
    // ---- Every kind of record: the client under test is the teacher who runs the class,
    // with a co-teacher, a pupil and an assistant. ----
    void enterClass();
    // One operation of a script: "W" the pupil draws a stroke on the main board, "X" the
    // co-teacher erases the pupil's last stroke, "x" the pupil erases it; "L" the co-teacher
    // leaves, "J" comes back; "R" and "r" the assistant gives and takes the pupil's board right,
    // "S" and "s" its microphone; "C" the pupil plays the deck's clip, "K" the co-teacher does;
    // "G" the co-teacher starts the timer; "M" a line of the co-teacher, "m" one of the pupil;
    // "B" and "b" the assistant bans and allows the chat; "T" the assistant turns the main
    // board's page; "F" a flood of a window opened and closed 30 times; "U", "V" and "Y" the
    // assistant puts the first, second and third of kStageTurns on stage. What a client of ours
    // sends at once: "H" the pupil's full board, 5,000 strokes, "P" a page of its strokes after
    // a stall, "E" the co-teacher's eraser over all of the pupil's strokes, "Q" the co-teacher's
    // ten seconds of pen after a stall; "N" the co-teacher writes with a pen at 240 samples a
    // second for eight seconds while its pointer follows a 1,000 Hz mouse.
    void sendClass(QChar operation, int index);
    // `count` strokes of the pupil, `segments` each, sent at once.
    int sendPupilStrokes(int count, int segments);
    // The co-teacher's stroke `unit` of `count` segments from `first` on.
    int sendCoTeacherSegments(quint32 unit, int first, int count);
    void penWithThePointer();
    // Loses the connection and waits until the class is rebuilt from the room's record.
    bool rebuild();
    QString playClass(const QString &script, bool oneByOne);
    void resetClass();
    Zontra::Test::Participant &coTeacher();

    Zontra::Test::Participant *m_pupil = nullptr;
    Zontra::Test::Participant *m_assistant = nullptr;
    std::unique_ptr<Zontra::Test::Participant> m_coTeacher;
    QList<quint32> m_pupilStrokes;
    QList<quint32> m_coTeacherStrokes;
    quint32 m_nextStroke = 1;

private:
    // The client under test enters as a student (it writes nothing of the windows), with a
    // co-teacher in the room who writes the records.
    void enter(int role);
    CanvasView *canvas() const { return m_window ? m_window->GetCanvasView() : nullptr; }
    // Sends one operation of a script: "D<z>[:name]" describes the board window 13 with that
    // z-order (from the play's base), "S<z>:<position>" writes its state, "d" and "s" delete
    // them; "T:<text>" writes a text object on it, "t" deletes it; "E<z>" describes the board
    // window 14, "e" deletes its state; "P<z>" describes the slide deck 15, "C" sends a slide
    // command for it; "T:<text>:<uid>" writes the text as created by that member, "I:<name>" a
    // picture of that file on the board.
    void send(const QString &operation);
    // Plays the script one operation at a time (the client takes each before the next is
    // sent) or as one burst, and returns the classroom it leaves.
    QString play(const QString &script, bool oneByOne);
    // Lets the client take what the room sent and finish what that started.
    bool settle();
    // Sends `count` records, waiting for each to be applied when `oneByOne`, and then for
    // all: false when the class did not settle.
    bool sendAll(int count, const std::function<void(int)> &sendOne, bool oneByOne);
    // Closes whatever the scripts opened and sets the counters back.
    void reset();

    RoomFixture m_room;
    QPointer<ClassroomWindow> m_window;
    Zontra::Test::Participant *m_writer = nullptr;
};

void tst_RoomOrder::initTestCase()
{
    QVERIFY(m_room.start());
    m_room.service()->addRoute(QStringLiteral("POST"), QStringLiteral("/connectRoom"),
                               ScriptedReply::json(kRoomAnswer));
    // The documents open without the reader plug-in; its missing box would stay.
    PDFPlugin::setMissingNotifier([] {});
}

void tst_RoomOrder::cleanup()
{
    closeWindow(m_window);
    m_coTeacher.reset();
    m_room.leave();
    m_writer = m_pupil = m_assistant = nullptr;
    m_pupilStrokes.clear();
    m_coTeacherStrokes.clear();
}

void tst_RoomOrder::cleanupTestCase()
{
    m_room.stop();
}

void tst_RoomOrder::enter(int role)
{
    CourseInfo course = liveCourse();
    course.host_uid = kHost;
    m_window = openLiveWindow(course);
    m_window->resize(1280, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(m_room.enter(role));
    m_writer = &m_room.participant(kWriter, 9, "李老师");
    QVERIFY(m_room.waitFor([this] { return m_room.users().size() == 2; }));
    m_room.settle();
    QVERIFY(canvas());
    QTRY_VERIFY_WITH_TIMEOUT(canvas()->IsInitSyncDone() && canvas()->GetCWWidget(1), 10000);
    reset();
}

void tst_RoomOrder::send(const QString &operation)
{
    const QChar kind = operation.at(0);
    const QStringList parts = operation.mid(1).split(QLatin1Char(':'));
    const int z = kBaseZOrder + parts.value(0).toInt();
    const QString value = parts.value(1);
    auto describeWindow = [&](int id, int type, const QString &name) {
        CWMetaSyncCmd meta;
        meta.cw_id = id;
        meta.cw_zorder = z;
        meta.cw_type = type;
        meta.uid = qint32(kWriter);
        meta.cw_name = name;
        if (type == CW_PPT)
            meta.cw_ori_url = m_room.baseUrl() + QStringLiteral("cdn/nowhere/deck.pptx");
        return m_writer->kvSet(SyncKeySpace::CoursewareDescKey(id), wireOf(meta));
    };
    int result = 0;
    switch (kind.unicode()) {
    case 'D':
        result =
            describeWindow(kWindow, CW_BOARD, value.isEmpty() ? QStringLiteral("白板") : value);
        break;
    case 'E':
        result = describeWindow(kOtherWindow, CW_BOARD, QStringLiteral("第二块白板"));
        break;
    case 'P':
        result = describeWindow(kDeck, CW_PPT, QStringLiteral("分数练习.pptx"));
        break;
    case 'S': {
        MainViewSyncCommand state;
        state.cw_id = kWindow;
        state.cw_zorder = z;
        state.pos = value.toInt();
        result = m_writer->kvSet(SyncKeySpace::CoursewareStateKey(kWindow), wireOf(state));
        break;
    }
    case 'I': {
        BoardPictureSyncEvent picture;
        picture.cw_id = kWindow;
        picture.object_id = kPicture;
        picture.creator_id = qint32(kWriter);
        picture.z = 13;
        picture.pos_x = 4000;
        picture.pos_y = 2000;
        picture.width = 3000;
        picture.height = 2000;
        picture.path = m_room.baseUrl() + QStringLiteral("cdn/nowhere/%1.png").arg(value);
        result = m_writer->kvSet(SyncKeySpace::BoardObjectKey(kPicture), wireOf(picture));
        break;
    }
    case 'T': {
        BoardTextSyncEvent text;
        text.cw_id = kWindow;
        text.object_id = kText;
        text.creator_id = parts.size() > 2 ? qint32(parts.at(2).toUInt()) : qint32(kWriter);
        text.z = 12;
        text.pos_x = 2000;
        text.pos_y = 2000;
        text.width = 3000;
        text.height = 600;
        text.font_size = 24;
        text.value = value;
        result = m_writer->kvSet(SyncKeySpace::BoardObjectKey(kText), wireOf(text));
        break;
    }
    case 'C': {
        PPTTriggerSyncCommand trigger;
        trigger.cw_id = kDeck;
        trigger.element_id = QStringLiteral("media-1");
        trigger.flag = 1;
        trigger.value = 7;
        result = m_writer->sendCtrl(0, wireOf(trigger));
        break;
    }
    case 'd':
        result = m_writer->kvDelete(SyncKeySpace::CoursewareDescKey(kWindow));
        break;
    case 's':
        result = m_writer->kvDelete(SyncKeySpace::CoursewareStateKey(kWindow));
        break;
    case 't':
        result = m_writer->kvDelete(SyncKeySpace::BoardObjectKey(kText));
        break;
    case 'e':
        result = m_writer->kvDelete(SyncKeySpace::CoursewareStateKey(kOtherWindow));
        break;
    default:
        QFAIL(qPrintable(QStringLiteral("unknown operation ") + operation));
    }
    QCOMPARE(result, 0);
}

bool tst_RoomOrder::settle()
{
    m_room.settle();
    // Whiteboards take their objects once they are ready (the documents' boards wait for
    // their pages, which these never get); a backlog a board took is drawn a slice at a time.
    return QTest::qWaitFor(
        [this] {
            if (!canvas() || BoardViewManager::getInstance()->isSynchronizing())
                return false;
            for (quint16 id : canvas()->GetCWIds()) {
                auto *board = qobject_cast<BoardCWView *>(canvas()->GetCWWidget(id));
                if (board && !board->GetPlainBoard()->isReady())
                    return false;
            }
            return true;
        },
        5000 * kInstrumentedSlowdown);
}

bool tst_RoomOrder::sendAll(int count, const std::function<void(int)> &sendOne, bool oneByOne)
{
    for (int i = 0; i < count; ++i) {
        sendOne(i);
        if (oneByOne && !settle())
            return false;
        if (oneByOne)
            QTest::qWait(1);
    }
    if (!settle())
        return false;
    QTest::qWait(1);
    return true;
}

QString tst_RoomOrder::play(const QString &script, bool oneByOne)
{
    const QStringList operations = script.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!sendAll(operations.size(), [&](int i) { send(operations.at(i)); }, oneByOne))
        return QStringLiteral("unsettled");
    return describe(canvas());
}

void tst_RoomOrder::reset()
{
    for (int id : {kWindow, kOtherWindow, kDeck}) {
        m_writer->kvDelete(SyncKeySpace::CoursewareStateKey(id));
        m_writer->kvDelete(SyncKeySpace::CoursewareDescKey(id));
    }
    m_writer->kvDelete(SyncKeySpace::BoardObjectKey(kText));
    QVERIFY(settle());
    QTRY_VERIFY(!canvas()->GetCWWidget(kWindow) && !canvas()->GetCWWidget(kOtherWindow) &&
                !canvas()->GetCWWidget(kDeck));
    SetMaxCoursewareId(kBaseWindowId);
    SetMaxZOrderId(kBaseZOrder);
}

// ---- The rows measured, and the orders a review found ----

void tst_RoomOrder::burstEndsWhereOneByOneDoes_data()
{
    QTest::addColumn<QString>("before"); // played one by one first, in both runs
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("open");  // window 13 is open at the end
    QTest::addColumn<bool>("moved"); // ... away from the top of its board

    QTest::newRow("described, position set") << ""
                                             << "D1 S1:4000" << true << true;
    QTest::newRow("described, position set, state and description deleted")
        << ""
        << "D1 S1:4000 s d" << false << false;
    QTest::newRow("open; closed, described again, position set")
        << "D1 S1:2000"
        << "s d D2 S2:4000" << true << true;
    QTest::newRow("described, position set, a text deleted, described under a new name")
        << ""
        << "D1 S1:4000 t D1:新的名字" << true << true;
    QTest::newRow("a text, the window, the text again") << ""
                                                        << "T:甲 D1 T:乙" << true << false;
    QTest::newRow("a slide command right after its deck") << ""
                                                          << "P1 C" << false << false;
    QTest::newRow("a picture's file changed while it waits") << "D1"
                                                             << "I:first I:second" << true << false;
    QTest::newRow("a text's creator changed while it waits")
        << "D1"
        << "T:甲:20009 T:乙:30001" << true << false;
}

void tst_RoomOrder::burstEndsWhereOneByOneDoes()
{
    QFETCH(QString, before);
    QFETCH(QString, script);
    QFETCH(bool, open);
    QFETCH(bool, moved);
    enter(6);

    play(before, true);
    const QString oneByOne = play(script, true);
    reset();
    play(before, true);
    const QString burst = play(script, false);
    QCOMPARE(burst, oneByOne);

    CoursewareBaseWidget *window = canvas()->GetCWWidget(kWindow);
    QCOMPARE(window != nullptr, open);
    if (auto *board = qobject_cast<BoardCWView *>(window))
        QCOMPARE(board->GetPlainBoard()->getBoardPosition() > 0, moved);
    if (script.contains(QLatin1Char('T')))
        QVERIFY2(burst.contains(QStringLiteral("texts [乙@%1]").arg(kWriter)), qPrintable(burst));
    // A picture loads the file it was made with; a later record moves it, nothing more.
    if (script.contains(QLatin1Char('I')))
        QVERIFY2(burst.contains(QStringLiteral("first.png]")), qPrintable(burst));
    if (script.contains(QLatin1Char('C')))
        QVERIFY2(burst.contains(QStringLiteral("media media-1 7")), qPrintable(burst));
}

// ---- Random scripts ----

// Scripts over a window's description, state and position, a text on its board and a second
// window, drawn from a fixed seed: each, played as one burst, leaves the classroom that
// playing it one by one leaves.
void tst_RoomOrder::randomBurstsEndWhereOneByOneDoes()
{
    enter(6);
    const int scripts = qEnvironmentVariableIntValue("LS_ORDER_SCRIPTS") > 0
                            ? qEnvironmentVariableIntValue("LS_ORDER_SCRIPTS")
                            : 2000;
    QRandomGenerator random(20260514);
    const QStringList names{QStringLiteral("白板"), QStringLiteral("黑板")};
    const QStringList texts{QStringLiteral("甲"), QStringLiteral("乙")};
    auto z = [&] { return QString::number(int(random.bounded(8)) - 2); };
    QElapsedTimer clock;
    clock.start();
    for (int n = 0; n < scripts; ++n) {
        QStringList script;
        const int length = 1 + int(random.bounded(8));
        for (int i = 0; i < length; ++i) {
            switch (random.bounded(9)) {
            case 0:
            case 1:
                script << QStringLiteral("D%1:%2").arg(z(), names.at(int(random.bounded(2))));
                break;
            case 2:
                script << QStringLiteral("S%1:%2").arg(z()).arg(int(random.bounded(3)) * 2000);
                break;
            case 3:
                script << QStringLiteral("T:") + texts.at(int(random.bounded(2)));
                break;
            case 4:
                script << QStringLiteral("E") + z();
                break;
            case 5:
                script << QStringLiteral("d");
                break;
            case 6:
                script << QStringLiteral("s");
                break;
            case 7:
                script << QStringLiteral("t");
                break;
            default:
                script << QStringLiteral("e");
                break;
            }
        }
        const QString played = script.join(QLatin1Char(' '));
        const QString differs = playedBothWays(
            n, played, [this](const QString &s, bool one) { return play(s, one); },
            [this] { reset(); });
        if (!differs.isEmpty())
            QFAIL(qPrintable(differs));
    }
    qInfo() << scripts << "scripts in" << clock.elapsed() << "ms";
}

// ---- This client's own records ----

void tst_RoomOrder::ownWindowRecordComesBackAsWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");

    const QString plain = QStringLiteral("分数练习.pdf");
    QTest::newRow("plain") << plain << plain;
    QTest::newRow("two spaces") << QStringLiteral("分数  练习.pdf")
                                << QStringLiteral("分数  练习.pdf");
    QTest::newRow("a leading space")
        << QStringLiteral(" 分数练习.pdf") << QStringLiteral(" 分数练习.pdf");
    QTest::newRow("a tab") << QStringLiteral("分数\t练习.pdf") << QStringLiteral("分数\t练习.pdf");
    const QString longName = QString(296, QLatin1Char('x')) + QStringLiteral(".pdf");
    QTest::newRow("300 characters") << longName << QString(255, QLatin1Char('x')) + QChar(0x2026);
}

// The teacher opens a file as a window: the room holds the name as the window has it, the
// echo leaves the window's name alone, nobody gets a second record, and the tab shows the
// name on one line.
void tst_RoomOrder::ownWindowRecordComesBackAsWritten()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    enter(9);
    const QList<quint16> before = canvas()->GetCWIds();
    m_writer->clearEvents();

    FSFileResponse file;
    file.filepath = QStringLiteral("/课件/") + name;
    file.fileurl = m_room.baseUrl() + QStringLiteral("cdn/drive/nowhere.pdf");
    std::unique_ptr<FileItem> item(FileItem::createFileItem(file));
    canvas()->OnOpenFileSysFile(item.get());
    QList<quint16> opened = canvas()->GetCWIds();
    for (quint16 id : before)
        opened.removeOne(id);
    QCOMPARE(opened.size(), 1);
    const quint16 id = opened.first();
    const quint32 key = SyncKeySpace::CoursewareDescKey(id);

    // The record reaches the co-teacher, and the teacher's echo is taken.
    QVERIFY(m_room.waitFor([&] { return !m_writer->eventsOf("kv_op_notify").empty(); }));
    QTest::qWait(200);
    QVERIFY(settle());
    CoursewareBaseWidget *window = canvas()->GetCWWidget(id);
    QVERIFY(window);
    QCOMPARE(window->GetCoursewareInfo().cw_name, written);
    QCOMPARE(window->GetTitle(), ForeignText::oneLine(written));
    const std::shared_ptr<BaseCmd> stored =
        ConvertJsonToSyncCmd(QByteArray::fromStdString(m_room.store().at(key)));
    const auto *meta = dynamic_cast<const CWMetaSyncCmd *>(stored.get());
    QVERIFY(meta);
    QCOMPARE(meta->cw_name, written);
    int records = 0;
    for (const auto &event : m_writer->eventsOf("kv_op_notify"))
        records += event.b == key ? 1 : 0;
    QCOMPARE(records, 1);
}

// ---- Members' state bits ----

// A student sets and clears its own microphone bit as fast as the room takes it for a few
// seconds; the teacher's window keeps answering and ends with the student's last word.
void tst_RoomOrder::memberStateBitsAtFullRate()
{
    enter(9);
    Zontra::Test::Participant &student = m_room.participant(kStudent, 6, "小明");
    QVERIFY(m_room.waitFor([this] { return m_room.users().size() == 3; }));
    m_room.settle();
    QSignalSpy micChanges(m_room.bridge(), &ZoneFrameWrapper::signal_on_user_mic_state_change);
    // However fast the bit changes, the bridge tells it at most once a turn: what came while a
    // turn told waits for the next, merged.
    TellingTurns turns(m_room.bridge());
    quint64 lastTurn = 0;
    int toldAgainInATurn = 0;
    connect(m_room.bridge(), &ZoneFrameWrapper::signal_on_user_mic_state_change, &turns,
            [&](uint uid) {
                if (uid != kStudent)
                    return;
                toldAgainInATurn += turns.count == lastTurn;
                lastTurn = turns.count;
            });

    std::atomic<bool> stop{false};
    std::atomic<long> operations{0};
    std::thread toggler([&] {
        const uint32_t uid = student.uid();
        for (long i = 0; !stop; ++i) {
            student.stateOp(i % 2 ? Zontra::STATE_OP_CLEAR_USER_BITS
                                  : Zontra::STATE_OP_SET_USER_BITS,
                            uid, Zontra::USER_MIC);
            // What the participants hear of the bit is not looked at.
            if (i % 2000 == 0) {
                student.clearEvents();
                m_writer->clearEvents();
            }
            operations = i + 1;
        }
        // It ends with the microphone on.
        student.stateOp(Zontra::STATE_OP_SET_USER_BITS, uid, Zontra::USER_MIC);
    });
    StallMeter meter;
    QTest::qWait(3000);
    stop = true;
    toggler.join();
    const qint64 stall = meter.longestStallMs();
    QVERIFY(m_room.waitFor([&] {
        m_room.settle();
        return !micChanges.isEmpty() && micChanges.last().at(0).toUInt() == kStudent &&
               micChanges.last().at(1).toBool();
    }));
    const qint64 caughtUp = meter.longestStallMs();
    qInfo() << operations << "operations, longest stall" << stall << "ms," << micChanges.size()
            << "changes told in" << turns.count << "turns";
    QVERIFY2(stall < stallBudgetMs(100), qPrintable(QStringLiteral("stalled %1 ms").arg(stall)));
    QVERIFY2(caughtUp < stallBudgetMs(100),
             qPrintable(QStringLiteral("stalled %1 ms catching up").arg(caughtUp)));
    QCOMPARE(toldAgainInATurn, 0);
}

// ---- Every kind of record ----

void tst_RoomOrder::enterClass()
{
    CourseInfo course = liveCourse();
    course.host_uid = m_room.uid();
    m_window = openLiveWindow(course);
    m_window->resize(1280, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(m_room.enter(9));
    m_coTeacher =
        std::make_unique<Zontra::Test::Participant>(m_room.roomId(), kWriter, 9, "李老师");
    m_pupil = &m_room.participant(kPupil, 6, "小明", Zontra::USER_CHAT | Zontra::USER_STAGE);
    m_assistant = &m_room.participant(kAssistant, 12, "助教");
    for (uint32_t uid : kStageTurns)
        m_room.participant(uid, 6, "同学");
    QVERIFY(m_room.waitFor([this] { return m_room.users().size() == 7; }));
    m_room.settle();
    QVERIFY(canvas());
    QTRY_VERIFY_WITH_TIMEOUT(canvas()->IsInitSyncDone() && canvas()->GetCWWidget(kMainBoard) &&
                                 GadgetsManager::getInstance()->createGadget(GadgetsTimer),
                             10000);
    GadgetsManager::getInstance()->removeGadget(GadgetsTimer);
    // The deck whose clip the members play.
    CWMetaSyncCmd deck;
    deck.cw_id = kDeck;
    deck.cw_zorder = kBaseZOrder;
    deck.cw_type = CW_PPT;
    deck.uid = qint32(kAssistant);
    deck.cw_name = QStringLiteral("分数练习.pptx");
    deck.cw_ori_url = m_room.baseUrl() + QStringLiteral("cdn/nowhere/deck.pptx");
    QCOMPARE(m_assistant->kvSet(SyncKeySpace::CoursewareDescKey(kDeck), wireOf(deck)), 0);
    QTRY_VERIFY_WITH_TIMEOUT((m_room.settle(), canvas()->GetCWWidget(kDeck)), 10000);
    resetClass();
}

Zontra::Test::Participant &tst_RoomOrder::coTeacher()
{
    return *m_coTeacher;
}

int tst_RoomOrder::sendPupilStrokes(int count, int segments)
{
    int result = 0;
    for (int n = 0; n < count; ++n) {
        const quint32 unit = m_nextStroke++;
        m_pupilStrokes << unit;
        for (int i = 0; i < segments; ++i) {
            GraphBytes::Write segment;
            segment.board = kMainBoard;
            segment.unit = unit;
            segment.x1 = 200 + int(unit % 50) * 370 + i * 80;
            segment.y1 = 300 + int(unit / 50 % 100) * 100 + i * 20;
            segment.x2 = segment.x1 + 80;
            segment.y2 = segment.y1 + 20;
            const QByteArray bytes = segment.bytes();
            result |=
                m_pupil->sendGraph(true, std::string(bytes.constData(), size_t(bytes.size())));
        }
    }
    return result;
}

int tst_RoomOrder::sendCoTeacherSegments(quint32 unit, int first, int count)
{
    if (!m_coTeacherStrokes.contains(unit))
        m_coTeacherStrokes << unit;
    int result = 0;
    for (int i = first; i < first + count; ++i) {
        GraphBytes::Write segment;
        segment.board = kMainBoard;
        segment.unit = unit;
        segment.flags = 0x01; // a pen's pressure width
        segment.width = 25;
        segment.x1 = 1000 + i % 200 * 80;
        segment.y1 = 6000 + i / 200 * 300 + i % 7 * 20;
        segment.x2 = segment.x1 + 80;
        segment.y2 = segment.y1 + 20;
        const QByteArray bytes = segment.bytes();
        result |= coTeacher().sendGraph(true, std::string(bytes.constData(), size_t(bytes.size())));
    }
    return result;
}

void tst_RoomOrder::penWithThePointer()
{
    // From a thread of its own at the pace a person writes, while this client goes on.
    const quint32 unit = 1000000 + m_nextStroke++;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        int segments = 0;
        for (int ms = 0; ms < 8000; ++ms) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(ms));
            const QByteArray move =
                GraphBytes::pointer(kMainBoard, 0, 1000 + ms % 9000, 2000 + ms % 4000);
            coTeacher().sendGraph(false, std::string(move.constData(), size_t(move.size())));
            for (; segments < (ms + 1) * 240 / 1000; ++segments)
                sendCoTeacherSegments(unit, segments, 1);
            if (ms % 500 == 0)
                coTeacher().clearEvents();
        }
        done = true;
    });
    const bool written = QTest::qWaitFor([&] { return done.load(); }, 60000);
    writer.join();
    QVERIFY(written);
}

bool tst_RoomOrder::rebuild()
{
    if (!Zontra::Test::fireRoomEvent(
            [](Zontra::IWBZoneEvent &sink) { sink.on_disconnect_notify(); }))
        return false;
    if (!m_room.waitFor([this] { return m_window && m_window->rebuildMask(); }, 5000))
        return false;
    return m_room.waitFor(
        [this] {
            return m_window && !m_window->rebuildMask() && canvas() &&
                   canvas()->GetCWWidget(kMainBoard) &&
                   !BoardViewManager::getInstance()->isSynchronizing();
        },
        60000);
}

void tst_RoomOrder::sendClass(QChar operation, int index)
{
    using namespace GraphBytes;
    const auto pupilRight = [&](uint32_t bit, bool set) {
        return m_assistant->stateOp(
            set ? Zontra::STATE_OP_SET_USER_BITS : Zontra::STATE_OP_CLEAR_USER_BITS, kPupil, bit);
    };
    const auto clip = [&](Zontra::Test::Participant &from) {
        PPTTriggerSyncCommand trigger;
        trigger.cw_id = kDeck;
        trigger.element_id = QStringLiteral("media-1");
        trigger.flag = 1;
        trigger.value = index;
        return from.sendCtrl(0, wireOf(trigger));
    };
    const auto line = [&](Zontra::Test::Participant &from, const QString &text) {
        ChatEvent chat;
        chat.uid = qint32(from.uid());
        chat.SetMsg(text + QString::number(index));
        return from.sendChat(0, wireOf(chat));
    };
    int result = 0;
    switch (operation.unicode()) {
    case 'W': {
        const quint32 unit = m_nextStroke++;
        m_pupilStrokes << unit;
        for (int i = 0; i < 3; ++i) {
            Write segment;
            segment.board = kMainBoard;
            segment.unit = unit;
            segment.x1 = 1000 + i * 800;
            segment.y1 = 1000 + int(unit % 8) * 600;
            segment.x2 = segment.x1 + 800;
            segment.y2 = segment.y1;
            const QByteArray bytes = segment.bytes();
            result |=
                m_pupil->sendGraph(true, std::string(bytes.constData(), size_t(bytes.size())));
        }
        break;
    }
    case 'X':
    case 'x': {
        const QByteArray bytes =
            erase(kMainBoard, m_pupilStrokes.isEmpty() ? 0 : m_pupilStrokes.last(), kPupil);
        const std::string wire(bytes.constData(), size_t(bytes.size()));
        result = operation == QLatin1Char('X') ? coTeacher().sendGraph(true, wire)
                                               : m_pupil->sendGraph(true, wire);
        break;
    }
    case 'H':
        result = sendPupilStrokes(5000, 3);
        break;
    case 'P':
        result = sendPupilStrokes(600, 4);
        break;
    case 'E':
        for (quint32 unit : qAsConst(m_pupilStrokes)) {
            const QByteArray bytes = GraphBytes::erase(kMainBoard, unit, kPupil);
            result |=
                coTeacher().sendGraph(true, std::string(bytes.constData(), size_t(bytes.size())));
        }
        break;
    case 'Q': {
        // A stroke longer than a client sends goes on as a new one.
        const quint32 unit = 1000000 + m_nextStroke++;
        result = sendCoTeacherSegments(unit, 0, 2000) |
                 sendCoTeacherSegments(1000000 + m_nextStroke++, 0, 400);
        break;
    }
    case 'N':
        penWithThePointer();
        break;
    case 'U':
    case 'V':
    case 'Y':
        result = m_assistant->stateOp(Zontra::STATE_OP_SET_USER_BITS,
                                      kStageTurns[QStringLiteral("UVY").indexOf(operation)],
                                      Zontra::USER_STAGE);
        break;
    case 'L':
        coTeacher().leave();
        break;
    case 'J':
        m_coTeacher =
            std::make_unique<Zontra::Test::Participant>(m_room.roomId(), kWriter, 9, "李老师");
        break;
    case 'R':
    case 'r':
        result = pupilRight(Zontra::USER_AUTH, operation == QLatin1Char('R'));
        break;
    case 'S':
    case 's':
        result = pupilRight(Zontra::USER_MIC, operation == QLatin1Char('S'));
        break;
    case 'C':
        result = clip(*m_pupil);
        break;
    case 'K':
        result = clip(coTeacher());
        break;
    case 'G': {
        TimerGadgetStartCmd timer;
        timer.time = 60 + index;
        result = coTeacher().sendCtrl(0, wireOf(timer));
        break;
    }
    case 'F':
        for (int i = 0; i < 30; ++i) {
            CWMetaSyncCmd meta;
            meta.cw_id = kFloodWindow;
            meta.cw_zorder = kBaseZOrder + 1 + (index + i) % 3;
            meta.cw_type = CW_BOARD;
            meta.cw_name = QStringLiteral("白板");
            result |=
                m_assistant->kvSet(SyncKeySpace::CoursewareDescKey(kFloodWindow), wireOf(meta));
            MainViewSyncCommand state;
            state.cw_id = kFloodWindow;
            state.cw_zorder = meta.cw_zorder;
            result |=
                m_assistant->kvSet(SyncKeySpace::CoursewareStateKey(kFloodWindow), wireOf(state));
            result |= m_assistant->kvDelete(SyncKeySpace::CoursewareStateKey(kFloodWindow));
            result |= m_assistant->kvDelete(SyncKeySpace::CoursewareDescKey(kFloodWindow));
        }
        break;
    case 'M':
        result = line(coTeacher(), QStringLiteral("请安静"));
        break;
    case 'm':
        // The room refuses a line while the chat is banned.
        line(*m_pupil, QStringLiteral("老师好"));
        break;
    case 'B':
    case 'b':
        result =
            m_assistant->stateOp(operation == QLatin1Char('B') ? Zontra::STATE_OP_SET_ROOM_BITS
                                                               : Zontra::STATE_OP_CLEAR_ROOM_BITS,
                                 0, Zontra::ROOM_CHAT_FORBIDDEN);
        break;
    case 'T': {
        MainViewSyncCommand page;
        page.cw_id = kMainBoard;
        page.cw_zorder = 2;
        page.pos = 1000 * index;
        result = m_assistant->kvSet(SyncKeySpace::CoursewareStateKey(kMainBoard), wireOf(page));
        break;
    }
    default:
        QFAIL(qPrintable(QStringLiteral("unknown operation ") + operation));
    }
    QCOMPARE(result, 0);
}

QString tst_RoomOrder::playClass(const QString &script, bool oneByOne)
{
    const quint32 firstStroke = m_nextStroke;
    if (!sendAll(script.size(), [&](int i) { sendClass(script.at(i), i + 1); }, oneByOne))
        return QStringLiteral("unsettled");
    return describeClass(canvas(), firstStroke);
}

void tst_RoomOrder::resetClass()
{
    if (!m_coTeacher || m_room.users().size() < 7)
        sendClass(QLatin1Char('J'), 0);
    for (quint32 unit : qAsConst(m_pupilStrokes)) {
        const QByteArray bytes = GraphBytes::erase(kMainBoard, unit, kPupil);
        m_pupil->sendGraph(true, std::string(bytes.constData(), size_t(bytes.size())));
    }
    m_pupilStrokes.clear();
    for (quint32 unit : qAsConst(m_coTeacherStrokes)) {
        const QByteArray bytes = GraphBytes::erase(kMainBoard, unit, kWriter);
        coTeacher().sendGraph(true, std::string(bytes.constData(), size_t(bytes.size())));
    }
    m_coTeacherStrokes.clear();
    for (uint32_t uid : kStageTurns)
        m_assistant->stateOp(Zontra::STATE_OP_CLEAR_USER_BITS, uid, Zontra::USER_STAGE);
    for (const char *operation : {"r", "s", "b", "K", "T"})
        sendClass(QLatin1Char(*operation), 0);
    QVERIFY(settle());
    // Gone at once, without its closing animation.
    delete GadgetsManager::getInstance()->getGadget(GadgetsTimer);
    canvas()->GetChatView()->displayView()->clearMessages();
    SetMaxCoursewareId(kDeck);
    SetMaxZOrderId(kBaseZOrder);
}

void tst_RoomOrder::mixedBurstEndsWhereOneByOneDoes_data()
{
    QTest::addColumn<QString>("before"); // played one by one first, in both runs
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("shown"); // a line of the class that both runs show

    QTest::newRow("a co-teacher erases a pupil's stroke and leaves") << "W"
                                                                     << "XL"
                                                                     << "strokes []";
    QTest::newRow("a co-teacher starts the timer and leaves") << ""
                                                              << "GL"
                                                              << "timer open";
    QTest::newRow("a pupil with the board right plays the deck's clip and loses it")
        << "R"
        << "Cr"
        << "media media-1 1";
    QTest::newRow("a page turned, the chat banned, a line")
        << ""
        << "TBM"
        << "chat [3 : 全体学生已禁言 | 2 李老师: 请安静3]";
    QTest::newRow("a line whose sender leaves right after it") << ""
                                                               << "ML"
                                                               << "chat [2 李老师: 请安静1]";
    QTest::newRow("three pupils put on stage in turn") << ""
                                                       << "UVY"
                                                       << QStringLiteral("seats [%1 %2 %3]")
                                                              .arg(kStageTurns[0])
                                                              .arg(kStageTurns[1])
                                                              .arg(kStageTurns[2]);
    // What a client of ours sends at once in normal use.
    QTest::newRow("an eraser over a full board") << "H"
                                                 << "E"
                                                 << "0 strokes, 0 segments";
    QTest::newRow("a page of strokes after a network stall") << ""
                                                             << "P"
                                                             << "600 strokes, 2400 segments";
    QTest::newRow("ten seconds of a pen after a network stall") << ""
                                                                << "Q"
                                                                << "2 strokes, 2400 segments";
    QTest::newRow("a pen with the pointer shown") << ""
                                                  << "N"
                                                  << "1 strokes, 1920 segments";
}

// The cases a review found: a burst of records of every kind ends where taking them one by
// one does, and an act counts with the rights its sender had when it was sent; whatever a
// client of ours sends at once is applied whole. The board rebuilt from the room's record
// then is the board shown live.
void tst_RoomOrder::mixedBurstEndsWhereOneByOneDoes()
{
    QFETCH(QString, before);
    QFETCH(QString, script);
    QFETCH(QString, shown);
    enterClass();

    playClass(before, true);
    const QString oneByOne = playClass(script, true);
    resetClass();
    playClass(before, true);
    const quint32 firstStroke = m_nextStroke;
    const QString burst = playClass(script, false);
    QCOMPARE(burst, oneByOne);
    QVERIFY2(burst.contains(shown), qPrintable(burst));

    const QString live = describeStrokes(canvas(), firstStroke);
    QVERIFY(rebuild());
    QCOMPARE(describeStrokes(canvas(), firstStroke), live);
}

// Scripts over every kind of record, drawn from a fixed seed: each, played as one burst,
// leaves the class that playing it one by one leaves.
void tst_RoomOrder::randomMixedBurstsEndWhereOneByOneDoes()
{
    enterClass();
    // The scripts come far faster than any member sends: each member's rate is measured on a
    // clock that gives it its whole allowance for every record.
    std::atomic<qint64> rateClock{0};
    m_room.bridge()->SetRateClock([&rateClock] { return rateClock += 1000; });
    const auto realClock = qScopeGuard([this] { m_room.bridge()->SetRateClock({}); });
    const int scripts = qEnvironmentVariableIntValue("LS_ORDER_SCRIPTS") > 0
                            ? qEnvironmentVariableIntValue("LS_ORDER_SCRIPTS")
                            : 2000;
    QRandomGenerator random(20261216);
    const QString anyTime = QStringLiteral("WxRrSsCmBbTF");
    const QString coTeacherOnly = QStringLiteral("XKGM");
    QElapsedTimer clock;
    clock.start();
    for (int n = 0; n < scripts; ++n) {
        QString script;
        bool present = true;
        const int length = 1 + int(random.bounded(8));
        for (int i = 0; i < length; ++i) {
            const int pick = int(random.bounded(anyTime.size() + coTeacherOnly.size() + 2));
            if (pick < anyTime.size()) {
                script += anyTime.at(pick);
            } else if (pick < anyTime.size() + coTeacherOnly.size()) {
                script += present ? coTeacherOnly.at(pick - anyTime.size()) : QLatin1Char('J');
                present = true;
            } else {
                script += present ? QLatin1Char('L') : QLatin1Char('J');
                present = !present;
            }
        }
        const QString differs = playedBothWays(
            n, script, [this](const QString &s, bool one) { return playClass(s, one); },
            [this] { resetClass(); });
        if (!differs.isEmpty())
            QFAIL(qPrintable(differs));
    }
    qInfo() << scripts << "scripts in" << clock.elapsed() << "ms";
}

// A member's strokes wait in the line, and an act comes behind them: an act that leaves every
// stroke as it is goes before them; anything that may meet a board, a right or a stroke keeps
// its place.
void tst_RoomOrder::actsGoBeforeStrokesWaiting()
{
    enterClass();
    ZoneFrameWrapper *bridge = m_room.bridge();
    constexpr int kStrokes = 50;
    constexpr int kSegments = 4;
    struct Case
    {
        const char *act;
        bool first;
        // Lines that tell of a string cut to its bound: the record is looked at before it is
        // told, and logged once.
        int cuts;
    };
    // "h" the pupil's hand, "D" the deck's slide turned, "O" a text object's record too long
    // under the main board's state, else an operation of sendClass.
    const Case cases[] = {{"h", true, 0},  {"M", true, 0},  {"T", true, 0}, {"D", false, 0},
                          {"G", false, 0}, {"R", false, 0}, {"O", false, 1}};
    for (const Case &c : cases) {
        const QString act = QString::fromLatin1(c.act);
        Test::CapturedWarnings warnings;
        QCOMPARE(bridge->roomEventsWaiting(), 0);
        // Sent from this thread, which tells the room's events: none is told meanwhile.
        QCOMPARE(sendPupilStrokes(kStrokes, kSegments), 0);
        const auto waitFor = [bridge](int events) {
            QElapsedTimer waited;
            waited.start();
            while (bridge->roomEventsWaiting() < events && waited.elapsed() < 10000)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return bridge->roomEventsWaiting() == events;
        };
        QVERIFY(waitFor(kStrokes * kSegments));
        if (act == QLatin1String("h")) {
            HandupCmd hand;
            hand.uid = qint32(kPupil);
            QCOMPARE(m_pupil->sendCtrl(0, wireOf(hand)), 0);
        } else if (act == QLatin1String("D")) {
            PPTSyncCommand slide;
            slide.cw_id = kDeck;
            slide.cw_zorder = kBaseZOrder;
            slide.slide = 1;
            slide.step = 0;
            QCOMPARE(m_assistant->kvSet(SyncKeySpace::CoursewareStateKey(kDeck), wireOf(slide)), 0);
        } else if (act == QLatin1String("O")) {
            BoardTextSyncEvent text;
            text.cw_id = kMainBoard;
            text.object_id = kText;
            text.value = QString(ForeignText::kTextLength + 10, QLatin1Char('a'));
            QCOMPARE(m_assistant->kvSet(SyncKeySpace::CoursewareStateKey(kMainBoard), wireOf(text)),
                     0);
        } else {
            sendClass(act.at(0), 1);
        }
        QVERIFY(waitFor(kStrokes * kSegments + 1));
        QObject context;
        int strokesBefore = -1;
        int strokesTold = 0;
        const auto told = [&] {
            if (strokesBefore < 0)
                strokesBefore = strokesTold;
        };
        connect(bridge, &ZoneFrameWrapper::signal_on_graph_data, &context, [&] { ++strokesTold; });
        connect(bridge, &ZoneFrameWrapper::signal_on_ctrl_message, &context, told);
        connect(bridge, &ZoneFrameWrapper::signal_on_chat_message, &context, told);
        connect(bridge, &ZoneFrameWrapper::signal_on_kv_op_notify, &context, told);
        connect(bridge, &ZoneFrameWrapper::signal_on_user_auth_state_change, &context, told);
        QVERIFY(settle());
        QCOMPARE(strokesTold, kStrokes * kSegments);
        QVERIFY2(
            strokesBefore == (c.first ? 0 : kStrokes * kSegments),
            qPrintable(QStringLiteral("%1 told after %2 segments").arg(act).arg(strokesBefore)));
        QCOMPARE(warnings.matching(QStringLiteral("to its bound")).size(), c.cuts);
    }
}

int main(int argc, char **argv)
{
    PrepareWebEngine();
    // The chat's list and the timer are made of types the application registers.
    CustomQApplication app(argc, argv);
    tst_RoomOrder test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_roomorder.moc"
