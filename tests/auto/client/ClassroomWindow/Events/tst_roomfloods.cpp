// A participant who floods the room or sends what it may not, as the teacher's classroom
// meets it: the window stays up and answers, keeps one value per key, shows only a short
// queue of pop-ups, acts on a command only from whoever may give it, and the class goes on.

#include "../Board/CapturedWarnings.h"
#include "../Board/GraphEventBytes.h"
#include "../Board/ShownBoard.h"
#include "Base/LocaleText.h"
#include "ClassroomEventsSupport.h"
#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"
#include "ClassroomWindow/Board/BoardInkCache.h"
#include "ClassroomWindow/Board/BoardMouseIndicator.h"
#include "ClassroomWindow/Board/BoardObjectLayer.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardStrokePicture.h"
#include "ClassroomWindow/Board/BoardTextObject.h"
#include "ClassroomWindow/Board/BoardView.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Board/PenEvent.h"
#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "ClassroomWindow/Canvas/Gadgets/AnswerSheetBoardView.h"
#include "ClassroomWindow/Canvas/Gadgets/AnswerSheetView.h"
#include "ClassroomWindow/Canvas/PDF/PDFPlugin.h"
#include "ClassroomWindow/ChatDisplayView.h"
#include "ClassroomWindow/PublicChatView.h"
#include "ClassroomWindow/Score/CongratulationWidget.h"
#include "ClassroomWindow/Score/ScoreBaseObject.h"
#include "ClassroomWindow/UserList/UserListItemModel.h"
#include "ClassroomWindow/UserList/UserListView.h"
#include "Common/Sync/BoardSyncEvent.h"
#include "Common/Sync/CWStateSyncCmd.h"
#include "Common/Sync/ForeignText.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "CustomQApplication.h"
#include "FloodRun.h"
#include "Http/FileSystem/FileSystemRecords.h"
#include "LocalService.h"
#include "MainWindow/FileSystem/FileItem.h"
#include "RoomFixture.h"
#include "StallMeter.h"

#include "IWBZoneEvent.h"
#include "ZontraTestControl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace LS;
using namespace LS::Test;

namespace {

constexpr uint32_t kStudent = 10002;
constexpr uint32_t kCoTeacher = 20009;
constexpr uint32_t kAssistant = 20012;
constexpr int kFloodWindow = 30;
// What a user notices as the interface hanging.
const qint64 kLongestStallMs = LS::Test::stallBudgetMs(100);
// A flood leaves at most this much more heap in use than there was before it, besides what the
// room's state holds: a text object shown on a board costs at most this much.
constexpr qint64 kHeapGrowth = 24 << 20;
constexpr qint64 kTextObjectBytes = 5 << 10;

QString describe(qint64 stallMs, qint64 heapGrowth)
{
    return QStringLiteral("longest stall %1 ms, heap %2 MB more")
        .arg(stallMs)
        .arg(double(heapGrowth) / (1 << 20), 0, 'f', 1);
}

using Zontra::Test::Participant;

constexpr uint32_t kOtherStudent = 10003;
constexpr int kMainBoard = 1;
// What the class goes on doing while a member floods (FloodRun: the co-teacher draws and turns
// the main board's page and a pupil puts a hand up) must reach the teacher's window within
// kPromptMs.
const qint64 kPromptMs = LS::Test::stallBudgetMs(200);
// The most room events that may wait at once during a flood: half a second of the hardest
// flood, forty times the line beyond which the bridge tells them in longer shares. What waits
// is worked off at once; the probes' latency bounds how long.
constexpr int kMostWaiting = 40 * ZoneFrameWrapper::kLongLineEvents;
// A crowd writing on the board: as many pupils, each at a steady hand's pace.
constexpr int kCrowdWriters = 40;
constexpr int kCrowdSegmentsPerSecond = 200;
constexpr int kCrowdStrokeSegments = 50;
constexpr uint32_t kFirstCrowdWriter = 40001;
// What a board keeps of a segment, beside the pictures it is shown from.
constexpr qint64 kKeptBytesPerSegment = 200;
// A frame of a screen that shows sixty a second.
const qint64 kFrameMs = LS::Test::stallBudgetMs(16);
// What the room admits of one member's graph events at once, as a network stall hands them
// over: strokes of 100 segments across the page.
constexpr int kBurstEvents = RoomIntake::kRates[RoomIntake::GraphEvent].atOnce;
constexpr uint32_t kFirstBurster = 50001;
// A pupil who writes one stroke in the middle of the bursts, in another colour, down across the
// rows of the burst's strokes: those that came before it lie under it, the later ones over it.
constexpr uint32_t kCrosser = 10004;
constexpr int kCrossingSegments = 50;

QByteArray crossingSegment(int k)
{
    GraphBytes::Write segment;
    segment.board = kMainBoard;
    segment.color = 4;
    segment.width = 6;
    segment.unit = 1;
    segment.x1 = 4000;
    segment.y1 = 200 + k * 200;
    segment.x2 = segment.x1 + 100;
    segment.y2 = segment.y1 + 200;
    return segment.bytes();
}
// Whiteboards open beside the main one while the window is resized.
constexpr int kBesideBoards = 8;

QLoggingCategory::CategoryFilter &previousFilter()
{
    static QLoggingCategory::CategoryFilter filter = nullptr;
    return filter;
}

// Info lines of the default category are left out; the rest as before.
void quietInfo(QLoggingCategory *category)
{
    if (previousFilter())
        previousFilter()(category);
    if (qstrcmp(category->categoryName(), "default") == 0)
        category->setEnabled(QtInfoMsg, false);
}

int chatRowCount(PublicChatView *chat)
{
    QQuickItem *root = chat->displayView() ? chat->displayView()->rootObject() : nullptr;
    QObject *list = root ? root->findChild<QObject *>(QStringLiteral("chatMessageView")) : nullptr;
    return list ? list->property("count").toInt() : -1;
}

// One cycle of a window's description, its state and the deletion of both, as a flooding
// member's client writes it.
void windowCycle(Participant &from, long n, int id = 30)
{
    switch (n % 4) {
    case 0:
        RoomFixture::writeCoursewareMeta(from, id, 100 + int(n / 4 % 50));
        break;
    case 1:
        RoomFixture::writeCoursewareState(from, id, 100 + int(n / 4 % 50));
        break;
    case 2:
        from.kvDelete(SyncKeySpace::CoursewareStateKey(id));
        break;
    default:
        from.kvDelete(SyncKeySpace::CoursewareDescKey(id));
        break;
    }
}

} // namespace

class tst_RoomFloods : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void recordCopies_data();
    void recordCopies();
    void rates_data();
    void rates();
    void commandsAndRights_data();
    void commandsAndRights();
    void joinAndLeaveChurn();
    void joinAndLeaveChurnWhileOthersWrite_data();
    void joinAndLeaveChurnWhileOthersWrite();

    void steadyFlood_data();
    void steadyFlood();
    void keyFloods_data();
    void keyFloods();
    void twoMembersAtTheRoomsPace();
    void crowdOfWriters();
    void rebuildDuringAFlood();
    void chatFlood();
    void manyMembersCostNoMoreARecord();
    void objectRecordForAnotherKey();
    void objectRecordsWaitOneAnObject();
    void membersBursts_data();
    void membersBursts();
    void resizesKeepTheirFrame();

    void membersBurstsFitTheLine();
    void pointerFloods_data();
    void pointerFloods();

private:
    // A flood from `flooder` for `ms` while the class goes on; checks and reports what the
    // teacher's window did meanwhile. The heap may grow by `heldPerRecord` bytes for each
    // record the room then holds besides.
    void flood(const QString &name,
               int perSecond,
               int ms,
               const FloodRun::Send &send,
               const std::function<void()> &meanwhile = {},
               const std::function<void()> &afterwards = {},
               qint64 heldPerRecord = 0,
               const std::function<qint64()> &kept = {});
    int floodMs(int plainMs) const;
    // The client under test enters as the teacher of a class that gives scores, with a
    // student, a co-teacher and an assistant in the room.
    void enterAsTeacher();
    CanvasView *canvas() const { return m_window ? m_window->GetCanvasView() : nullptr; }
    void openFile(const QString &path);
    // The teacher opens two windows, raises the first, closes both and draws on the main
    // board: the class goes on after whatever the room held.
    void teacherKeepsWorking();
    // Lets the client take what the room has sent; returns the longest stall meanwhile.
    qint64 takeFlood();
    // Until the main board shows `segments` of members from `firstUid` on, drawn whole.
    bool boardDrawn(long segments, uint32_t firstUid, int ms);
    int echoReports() const;
    // The texts of the main board as object id and text, and those the room holds.
    QMap<int, QString> shownTexts() const;
    QMap<int, QString> roomTexts() const;
    // The segments on the main board of the writers from `first` on.
    long segmentsShown(uint32_t first) const;

    RoomFixture m_room;
    QPointer<ClassroomWindow> m_window;
    Zontra::Test::Participant *m_student = nullptr;
    Zontra::Test::Participant *m_coTeacher = nullptr;
    Zontra::Test::Participant *m_assistant = nullptr;
    // Every participant in the room: what they hear of a flood is forgotten as it goes.
    std::vector<Zontra::Test::Participant *> m_everybody;
};

void tst_RoomFloods::initTestCase()
{
    QVERIFY(m_room.start());
    // The flooded document windows run without the reader plug-in; its missing box would stay.
    PDFPlugin::setMissingNotifier([] {});
}

void tst_RoomFloods::cleanup()
{
    closeWindow(m_window);
    m_room.leave();
    m_student = m_coTeacher = m_assistant = nullptr;
    m_everybody.clear();
}

void tst_RoomFloods::cleanupTestCase()
{
    m_room.stop();
}

void tst_RoomFloods::enterAsTeacher()
{
    CourseInfo course = liveCourse();
    course.can_give_score = 1;
    m_window = openLiveWindow(course);
    m_window->resize(1280, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(m_room.enter(9));
    // The floods are far beyond what the room keeps of a member; they test the client, not that
    // bound, and the flooding members go on sending what the others check.
    Zontra::Test::setKeepBounds(m_room.roomId(), UINT64_MAX, UINT64_MAX);
    m_student = &m_room.participant(kStudent, 6, "小明");
    m_coTeacher = &m_room.participant(kCoTeacher, 9, "李老师");
    m_assistant = &m_room.participant(kAssistant, 12, "助教");
    m_everybody = {m_student, m_coTeacher, m_assistant};
    QVERIFY(m_room.waitFor([this] { return m_room.users().size() == 4; }));
    m_room.settle();
    QVERIFY(canvas());
    QTRY_VERIFY_WITH_TIMEOUT(canvas()->IsInitSyncDone() && canvas()->GetCWWidget(1), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(canvas()->GetScoreObject(), 10000);
}

void tst_RoomFloods::openFile(const QString &path)
{
    FSFileResponse file;
    file.filepath = path;
    file.fileurl = m_room.baseUrl() + QStringLiteral("cdn/drive") + path;
    std::unique_ptr<FileItem> item(FileItem::createFileItem(file));
    canvas()->OnOpenFileSysFile(item.get());
}

void tst_RoomFloods::teacherKeepsWorking()
{
    CanvasView *view = canvas();
    QVERIFY(view);
    const QList<quint16> before = view->GetCWIds();
    openFile(QStringLiteral("/课件/第一课.pdf"));
    openFile(QString::fromUtf8(kDemoPublicFolder) + QStringLiteral("/课堂规范.pdf"));
    QList<quint16> opened = view->GetCWIds();
    for (quint16 id : before)
        opened.removeOne(id);
    QCOMPARE(opened.size(), 2);
    QCOMPARE(view->GetCurrDisplayWidget()->GetId(), opened.at(1));
    view->onTabbarTabClicked(short(opened.at(0)));
    QCOMPARE(view->GetTopCWWidget()->GetId(), opened.at(0));
    for (quint16 id : qAsConst(opened))
        view->CloseCW(short(id));
    QCOMPARE(view->GetCWIds(), before);
    QVERIFY(m_room.waitFor(
        [&] { return !m_room.store().count(SyncKeySpace::CoursewareDescKey(opened.at(1))); }));

    view->onTabbarTabClicked(1);
    BoardView *board = view->GetCWWidget(1)->GetBoardView();
    QVERIFY(board);
    QTRY_VERIFY(board->isReady());
    view->onToolbarButtonClicked(2); // the pen
    const PenEvent down(PenEvent::Down, QPointF(100, 100), QPointF(100, 100));
    const PenEvent sample(PenEvent::Writing, QPointF(100, 100), QPointF(160, 130), 30, 1.0);
    const PenEvent up(PenEvent::Up, QPointF(160, 130), QPointF(160, 130));
    for (const PenEvent *event : {&down, &sample, &up})
        view->GetTopCWWidget()->HandlePenEvent(event);
    QVERIFY(m_room.waitFor([&] {
        for (const auto &event : m_room.graphLog()) {
            if (event.first == m_room.uid() && !event.second.empty() && event.second[0] == 11)
                return true;
        }
        return false;
    }));
    view->onToolbarButtonClicked(0);
}

qint64 tst_RoomFloods::takeFlood()
{
    // The whole flood waits for the interface thread, as it would after a burst from the
    // network; the meter runs while the event loop takes it, and whatever is left is taken
    // before the test looks.
    Zontra::Test::drain();
    StallMeter meter;
    QTest::qWait(200);
    // The classroom applies a long burst a share per turn of the event loop.
    if (!m_room.settleInTurns(60000))
        qWarning() << "the flood is still being applied";
    const qint64 stall = meter.longestStallMs();
    m_room.settle();
    return stall;
}

int tst_RoomFloods::echoReports() const
{
    int count = 0;
    for (const RecordedRequest &request : m_room.service()->requests())
        count += request.path.endsWith(QLatin1String("/echo_report")) ? 1 : 0;
    return count;
}

// ---- One key, one value ----

void tst_RoomFloods::recordCopies_data()
{
    QTest::addColumn<int>("firstPage");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("times");

    QTest::newRow("one student record written 100 times") << 0 << 1 << 100;
    QTest::newRow("records for 100 pages no sheet has") << 30 << 100 << 1;
}

// A student floods the sheet's records; then the co-teacher runs a sheet for that student:
// it has one page, as the room holds one student record that counts.
void tst_RoomFloods::recordCopies()
{
    QFETCH(int, firstPage);
    QFETCH(int, pages);
    QFETCH(int, times);
    enterAsTeacher();
    const qint64 heapBefore = heapInUse();

    QCOMPARE(RoomFixture::floodSheetStudents(*m_student, firstPage, pages, kStudent, times), 0);
    const qint64 stall = takeFlood();
    QVERIFY(m_window);
    QCOMPARE(RoomFixture::floodSheetStudents(*m_coTeacher, 0, 1, kStudent, 1), 0);
    QCOMPARE(RoomFixture::writeSheetBoard(*m_coTeacher, 1000), 0);
    QCOMPARE(RoomFixture::setSheetRunning(*m_coTeacher, true), 0);
    QCOMPARE(RoomFixture::writeSheetAction(*m_coTeacher, 0, 1), 0);
    QTRY_VERIFY_WITH_TIMEOUT(
        canvas()->GetAnswerSheetView() && canvas()->GetAnswerSheetView()->isPeeking(), 10000);
    const qint64 heapGrowth = heapInUse() - heapBefore;
    auto *board = canvas()->GetAnswerSheetView()->findChild<AnswerSheetBoardView *>();
    QVERIFY(board);
    QCOMPARE(board->pages(), 1);
    QCOMPARE(canvas()->GetAnswerSheetUsers().size(), 1);
    QVERIFY2(stall < kLongestStallMs, qPrintable(describe(stall, heapGrowth)));
    QVERIFY2(heapGrowth < kHeapGrowth, qPrintable(describe(stall, heapGrowth)));

    // The sheet ends for the room; the class goes on.
    QCOMPARE(m_coTeacher->kvDelete(SyncKeySpace::AnswerSheetAction), 0);
    QCOMPARE(RoomFixture::setSheetRunning(*m_coTeacher, false), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!canvas()->GetAnswerSheetView(), 5000);
    teacherKeepsWorking();
}

// ---- Rates ----

void tst_RoomFloods::rates_data()
{
    QTest::addColumn<QString>("flood");
    QTest::addColumn<int>("times");
    QTest::addColumn<bool>("endOpen"); // windows: the window is open at the end
    QTest::addColumn<int>("waiting");  // congratulations: how many wait behind the first

    QTest::newRow("a window opened and closed 2000 times") << "window" << 2000 << false << 0;
    QTest::newRow("... and opened once more") << "window" << 2000 << true << 0;
    QTest::newRow("100 congratulations from one student") << "congratulations" << 100 << false << 0;
    QTest::newRow("congratulations from three members, 20 each")
        << "congratulations from many" << 20 << false << 2;
}

// The flood is sent at once; the teacher's interface keeps answering while the client
// takes it, the room's last word holds, the heap is about what it was, and the class goes on.
void tst_RoomFloods::rates()
{
    QFETCH(QString, flood);
    QFETCH(int, times);
    QFETCH(bool, endOpen);
    QFETCH(int, waiting);
    enterAsTeacher();
    const qint64 heapBefore = heapInUse();

    if (flood == QLatin1String("window")) {
        QCOMPARE(RoomFixture::floodWindow(*m_student, kFloodWindow, times, endOpen), 0);
    } else {
        QCOMPARE(RoomFixture::sendCongratulations(*m_student, times), 0);
        if (flood.endsWith(QLatin1String("many"))) {
            QCOMPARE(RoomFixture::sendCongratulations(*m_coTeacher, times), 0);
            QCOMPARE(RoomFixture::sendCongratulations(*m_assistant, times), 0);
        }
    }
    const qint64 stall = takeFlood();
    QVERIFY(m_window);

    if (flood == QLatin1String("window")) {
        QCOMPARE(canvas()->GetCWWidget(kFloodWindow) != nullptr, endOpen);
        if (endOpen)
            QCOMPARE(canvas()->GetCWWidget(kFloodWindow)->GetType(), CW_BOARD);
    } else {
        ScoreBaseObject *scores = canvas()->GetScoreObject();
        QCOMPARE(canvas()->findChildren<CongratulationWidget *>().size(), 1);
        QCOMPARE(scores->waitingCongratulations(), waiting);
    }
    const qint64 heapGrowth = heapInUse() - heapBefore;
    QVERIFY2(stall < kLongestStallMs, qPrintable(describe(stall, heapGrowth)));
    QVERIFY2(heapGrowth < kHeapGrowth, qPrintable(describe(stall, heapGrowth)));
    teacherKeepsWorking();
}

// ---- Commands and rights ----

void tst_RoomFloods::commandsAndRights_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");    // "me", "everybody"
    QTest::addColumn<QString>("named"); // whom an echo request names: "me", "student"
    QTest::addColumn<int>("type");      // of a command without data
    QTest::addColumn<bool>("acted");

    QTest::newRow("echo request of the assistant to me") << "echo"
                                                         << "assistant"
                                                         << "me"
                                                         << "me" << 0 << true;
    QTest::newRow("echo request of a student") << "echo"
                                               << "student"
                                               << "me"
                                               << "me" << 0 << false;
    QTest::newRow("echo request of the assistant to everybody") << "echo"
                                                                << "assistant"
                                                                << "everybody"
                                                                << "me" << 0 << false;
    QTest::newRow("echo request to me naming a student") << "echo"
                                                         << "assistant"
                                                         << "me"
                                                         << "student" << 0 << false;
    QTest::newRow("a command type nobody knows") << "bare"
                                                 << "student"
                                                 << "me"
                                                 << "" << 99 << false;
    QTest::newRow("a chat line as a command") << "bare"
                                              << "student"
                                              << "me"
                                              << "" << 1 << false;
    QTest::newRow("a window state as a command") << "bare"
                                                 << "assistant"
                                                 << "everybody"
                                                 << "" << 3 << false;
    QTest::newRow("an answer-sheet record as a command") << "bare"
                                                         << "assistant"
                                                         << "everybody"
                                                         << "" << 41 << false;
    QTest::newRow("a student's answer sheet, no sheet running") << "sheet"
                                                                << "student"
                                                                << ""
                                                                << "" << 0 << false;
    QTest::newRow("a student's answer sheet, the room's state set by the co-teacher")
        << "sheet"
        << "co-teacher"
        << ""
        << "" << 0 << true;
}

// Whatever arrives, the teacher's window acts only on what its sender may give it: an echo
// report and its notice, or an answer sheet over the canvas.
void tst_RoomFloods::commandsAndRights()
{
    QFETCH(QString, command);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, named);
    QFETCH(int, type);
    QFETCH(bool, acted);
    enterAsTeacher();
    Zontra::Test::Participant *sender = from == QLatin1String("student")     ? m_student
                                        : from == QLatin1String("assistant") ? m_assistant
                                                                             : m_coTeacher;
    const uint32_t receiver = to == QLatin1String("me") ? m_room.uid() : 0;
    const int reportsBefore = echoReports();

    if (command == QLatin1String("echo")) {
        ReportEchoCmd echo;
        echo.uid = qint32(named == QLatin1String("me") ? m_room.uid() : kStudent);
        QCOMPARE(RoomFixture::sendControl(*sender, receiver, echo), 0);
    } else if (command == QLatin1String("bare")) {
        QCOMPARE(RoomFixture::sendBareControl(*sender, receiver, type), 0);
    } else {
        // The records come from the student; the room's state only from a teacher.
        QCOMPARE(RoomFixture::floodSheetStudents(*m_student, 0, 1, kStudent, 1), 0);
        QCOMPARE(RoomFixture::writeSheetBoard(*m_student, 1000), 0);
        QCOMPARE(RoomFixture::writeSheetAction(*m_student, 0, 1), 0);
        if (sender != m_student)
            QCOMPARE(RoomFixture::setSheetRunning(*sender, true), 0);
        else
            QVERIFY(RoomFixture::setSheetRunning(*sender, true) != 0);
    }
    m_room.settle();
    if (acted) {
        QTRY_VERIFY_WITH_TIMEOUT(echoReports() > reportsBefore || canvas()->GetAnswerSheetView(),
                                 5000);
    } else {
        QTest::qWait(300);
    }
    QVERIFY(m_window);
    const bool reported = echoReports() > reportsBefore;
    const bool noticed = toastTexts(m_window).contains(text("IDS_REPORT_ECHO_TIP"));
    const bool sheet = canvas()->GetAnswerSheetView() != nullptr;
    QCOMPARE(reported || noticed || sheet, acted);
    QCOMPARE(reported, noticed);
    if (sheet) {
        QVERIFY(canvas()->GetAnswerSheetView()->isVisible());
        QVERIFY(canvas()->GetAnswerSheetView()->isPeeking());
        QCOMPARE(RoomFixture::setSheetRunning(*sender, false), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!canvas()->GetAnswerSheetView(), 5000);
    }
    teacherKeepsWorking();
}

// ---- Joins and leaves ----

// A member who joins and leaves 100 times a second for three seconds: one notice tells of the
// latest, the interface keeps answering, and the notice is gone after its time.
void tst_RoomFloods::joinAndLeaveChurn()
{
    enterAsTeacher();
    const QString leaves =
        text("IDS_USER_LEAVE_ROOM").arg(ForeignText::isolated(QStringLiteral("小刚")));
    const auto shownToasts = [this] {
        int shown = 0;
        for (ToastWidget *toast : m_window->findChildren<ToastWidget *>())
            shown += toast->isVisible() ? 1 : 0;
        return shown;
    };
    constexpr int kCycles = 300;
    int cycles = 0;
    int mostToasts = 0;
    QTimer churn;
    churn.setTimerType(Qt::PreciseTimer);
    churn.setInterval(10);
    connect(&churn, &QTimer::timeout, this, [&] {
        Zontra::Test::Participant member(m_room.roomId(), 30005, 6, "小刚");
        member.leave();
        mostToasts = qMax(mostToasts, m_window->findChildren<ToastWidget *>().size());
        if (++cycles == kCycles)
            churn.stop();
    });
    StallMeter meter;
    churn.start();
    QVERIFY(QTest::qWaitFor([&] { return cycles == kCycles; }, 60000));
    QVERIFY(m_room.settleInTurns());
    const qint64 stall = meter.longestStallMs();
    m_room.settle();
    mostToasts = qMax(mostToasts, m_window->findChildren<ToastWidget *>().size());

    QVERIFY2(mostToasts <= 3, qPrintable(QStringLiteral("%1 toasts at once").arg(mostToasts)));
    QVERIFY2(stall < kLongestStallMs, qPrintable(QStringLiteral("longest stall %1 ms").arg(stall)));
    // What the teacher sees: the latest member's departure, once, over the canvas.
    QCOMPARE(toastTexts(canvas()).count(leaves), 1);
    QCOMPARE(shownToasts(), 1);
    const QString dir = QStringLiteral(LS_GRAB_DIR);
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(canvas()->grab().save(dir + QStringLiteral("/roomfloods-joinleave.png")));
    // The notice goes after its time.
    QTRY_COMPARE_WITH_TIMEOUT(shownToasts(), 0, 5000);
    teacherKeepsWorking();
}

// A member who joins and leaves 2,000 times as fast as the room lets it while the co-teacher
// writes: the interface keeps answering, and the user list ends with the members in the room.
void tst_RoomFloods::joinAndLeaveChurnWhileOthersWrite_data()
{
    QTest::addColumn<bool>("staysAtTheEnd");
    QTest::newRow("gone at the end") << false;
    QTest::newRow("there at the end") << true;
}

void tst_RoomFloods::joinAndLeaveChurnWhileOthersWrite()
{
    QFETCH(bool, staysAtTheEnd);
    enterAsTeacher();
    constexpr int kCycles = 2000;
    std::atomic<bool> churning{true};
    StallMeter meter;
    std::thread writer([&] {
        for (long n = 0; churning; ++n) {
            GraphBytes::Write segment;
            segment.board = kMainBoard;
            segment.unit = quint32(n / 50 + 1);
            segment.x1 = 1000 + int(n % 50) * 100;
            segment.x2 = segment.x1 + 100;
            m_coTeacher->sendGraph(true, bytesOf(segment.bytes()));
            RoomFixture::writeCoursewareState(*m_coTeacher, 1, 2);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::unique_ptr<Participant> last;
    std::thread churn([&] {
        for (int i = 0; i < kCycles; ++i) {
            auto member = std::make_unique<Participant>(m_room.roomId(), 30005, 6, "小刚");
            if (i + 1 == kCycles && staysAtTheEnd)
                last = std::move(member);
            else
                member->leave();
        }
        churning = false;
    });
    // The interface goes on meanwhile.
    QVERIFY(QTest::qWaitFor([&] { return !churning; }, 60000));
    churn.join();
    writer.join();
    QVERIFY(m_room.settleInTurns());
    const qint64 stall = meter.longestStallMs();
    m_room.settle();

    QStringList room;
    for (const Zontra::UserInfo &user : m_room.users()) {
        if (user.role == 6 || user.role == 12)
            room << QString::number(user.uid);
    }
    QStringList listed;
    auto *model = canvas()->findChild<UserListView *>()->findChild<UserListItemModel *>();
    for (int row = 0; row < model->rowCount(); ++row)
        listed << QString::number(reinterpret_cast<const Zontra::UserInfo *>(
                                      model->data(model->index(row, 0)).toLongLong())
                                      ->uid);
    room.sort();
    listed.sort();
    QCOMPARE(listed, room);
    QCOMPARE(room.contains(QStringLiteral("30005")), staysAtTheEnd);
    QVERIFY2(stall < kLongestStallMs, qPrintable(QStringLiteral("longest stall %1 ms").arg(stall)));
    last.reset();
    teacherKeepsWorking();
}

// ---- Floods against a class that goes on ----

int tst_RoomFloods::floodMs(int plainMs) const
{
    const int ms = qEnvironmentVariableIntValue("LS_FLOOD_MS");
    return ms > 0 ? ms : plainMs;
}

void tst_RoomFloods::flood(const QString &name,
                           int perSecond,
                           int ms,
                           const FloodRun::Send &send,
                           const std::function<void()> &meanwhile,
                           const std::function<void()> &afterwards,
                           qint64 heldPerRecord,
                           const std::function<qint64()> &kept)
{
    Participant &pupil = m_room.participant(kOtherStudent, 6, "小刚");
    m_everybody.push_back(&pupil);
    m_room.settle();
    ZoneFrameWrapper *bridge = m_room.bridge();
    // What the room writes down for its recording would weigh on the heap too.
    Zontra::Test::setRecording(m_room.roomId(), false);
    // The flood's log lines are not looked at; writing them all out would be the test's work.
    QLoggingCategory::CategoryFilter before = QLoggingCategory::installFilter(quietInfo);
    previousFilter() = before;
    auto logAgain = qScopeGuard([before] {
        QLoggingCategory::installFilter(before);
        QLoggingCategory::defaultCategory()->setEnabled(QtInfoMsg, true);
    });
    FloodRun run(bridge, *m_coTeacher, pupil);
    for (Participant *p : m_everybody)
        run.addListener(p);
    bridge->takeMostRoomEventsWaiting();
    const qint64 heapBefore = heapInUse();
    if (meanwhile)
        QTimer::singleShot(ms / 3, this, meanwhile);
    QVERIFY(run.run(*m_student, perSecond, ms, send));
    const int most = bridge->takeMostRoomEventsWaiting();
    m_room.settle();
    if (afterwards)
        afterwards();
    logAgain.dismiss();
    QLoggingCategory::installFilter(before);
    QLoggingCategory::defaultCategory()->setEnabled(QtInfoMsg, true);
    // What the class may keep of the flood is no excess.
    const qint64 heapGrowth = heapInUse() - heapBefore - (kept ? kept() : 0);
    const QString report =
        QStringLiteral("%1: %2 records in %3 ms; at most %4 waiting; slowest stroke %5 ms, "
                       "page turn %6 ms, hand %7 ms; done %8 ms after the flood; %9")
            .arg(name)
            .arg(run.records())
            .arg(ms)
            .arg(most)
            .arg(run.slowestStroke())
            .arg(run.slowestPage())
            .arg(run.slowestHand())
            .arg(run.catchUpMs())
            .arg(describe(run.longestStallMs(), heapGrowth));
    qInfo().noquote() << report;
    QVERIFY2(most <= kMostWaiting, qPrintable(report));
    // What the class did while this client was out of the room comes with the rebuild's
    // snapshot, not one by one.
    if (!meanwhile)
        QVERIFY2(run.slowestProbe() < kPromptMs, qPrintable(report));
    QVERIFY2(run.catchUpMs() < 1000, qPrintable(report));
    QVERIFY2(run.longestStallMs() < kLongestStallMs, qPrintable(report));
    QVERIFY2(heapGrowth < kHeapGrowth + heldPerRecord * run.records(), qPrintable(report));
}

void tst_RoomFloods::steadyFlood_data()
{
    QTest::addColumn<int>("perSecond");
    // The whole table when measuring; the test floods at the two highest rates.
    if (qEnvironmentVariableIsSet("LS_FLOOD_TABLE")) {
        for (int rate : {80, 400, 1200})
            QTest::addRow("%d records a second", rate) << rate;
    }
    QTest::newRow("4,000 records a second") << 4000;
    QTest::newRow("40,000 records a second") << 40000;
    // Board objects written again and again by two members for 20 s, as fast as the room takes
    // them (and more slowly when measuring).
    if (qEnvironmentVariableIsSet("LS_FLOOD_OBJECTS"))
        QTest::newRow("objects 4,000 records a second") << -4000;
    QTest::newRow("objects 22,000 records a second") << -22000;
}

// One student's client writes cycles of a window's description, its state and the deletion of
// both: the class goes on at once, nothing waits long, and nothing is left after it.
void tst_RoomFloods::steadyFlood()
{
    QFETCH(int, perSecond);
    enterAsTeacher();
    // An instrumented build does the same work several times slower: it floods as much slower.
    perSecond = int(perSecond / stallBudgetMs(1));
    if (perSecond < 0) {
        Participant &second = m_room.participant(30006, 6, "小强");
        m_everybody.push_back(&second);
        flood(QString::fromLatin1(QTest::currentDataTag()), -perSecond, floodMs(20000),
              [this, &second](long n) {
                  RoomFixture::writeTextObject(n % 2 ? second : *m_student, 1, qint16(100 + n % 50),
                                               QString::number(n));
              });
        return;
    }
    flood(QString::fromLatin1(QTest::currentDataTag()), perSecond, floodMs(6000),
          [this](long n) { windowCycle(*m_student, n); });
    QVERIFY(!canvas()->GetCWWidget(30));
    teacherKeepsWorking();
}

void tst_RoomFloods::keyFloods_data()
{
    QTest::addColumn<QString>("flood");
    QTest::addColumn<int>("perSecond");
    QTest::addColumn<int>("ms");
    QTest::newRow("text objects under ever-new ids") << "new texts" << 2000 << 5000;
    QTest::newRow("two windows opened and closed in turn") << "two windows" << 4000 << 8000;
    QTest::newRow("texts rewritten by members in turn") << "creators" << 22000 << 10000;
}

// Window and object records, which the room does not say who wrote, from two members: the
// class goes on at once, nothing waits long, the heap stays, and the window ends as the room
// stands.
void tst_RoomFloods::keyFloods()
{
    QFETCH(QString, flood);
    QFETCH(int, perSecond);
    QFETCH(int, ms);
    enterAsTeacher();
    Participant &second = m_room.participant(30006, 6, "小强");
    m_everybody.push_back(&second);
    perSecond = int(perSecond / stallBudgetMs(1));
    FloodRun::Send send;
    if (flood == QLatin1String("new texts")) {
        // All over the board's pages: what a board shows at once is the painting's to bound.
        send = [&](long n) {
            BoardTextSyncEvent text;
            text.cw_id = kMainBoard;
            text.object_id = qint16(1000 + n % 30000);
            text.creator_id = qint32(n % 2 ? second.uid() : kStudent);
            text.z = 12;
            text.page = quint16(n % 50);
            text.pos_x = 300 + int(n / 50 % 20) * 900;
            text.pos_y = 300 + int(n / 1000 % 20) * 500;
            text.font_size = 24;
            text.value = QString::number(n);
            (n % 2 ? second : *m_student)
                .kvSet(SyncKeySpace::BoardObjectKey(text.object_id), wire(text));
        };
    } else if (flood == QLatin1String("two windows")) {
        send = [&](long n) { windowCycle(n % 2 ? second : *m_student, n / 2, 30 + int(n % 2)); };
    } else {
        send = [&](long n) {
            RoomFixture::writeTextObject(n % 2 ? second : *m_student, kMainBoard,
                                         qint16(100 + n / 2 % 50), QString::number(n));
        };
    }
    // Each text the room holds is shown, and costs its own.
    const qint64 heldPerText = flood == QLatin1String("new texts") ? kTextObjectBytes : 0;
    this->flood(QString::fromLatin1(QTest::currentDataTag()), perSecond, floodMs(ms), send, {}, {},
                heldPerText);

    // The board's texts are the room's.
    const QMap<int, QString> room = roomTexts();
    const QMap<int, QString> shown = shownTexts();
    QCOMPARE(shown.size(), room.size());
    QVERIFY(shown == room);
    QVERIFY(!canvas()->GetCWWidget(30) && !canvas()->GetCWWidget(31));
    teacherKeepsWorking();
}

QMap<int, QString> tst_RoomFloods::roomTexts() const
{
    QMap<int, QString> room;
    for (const auto &entry : m_room.store()) {
        if (SyncKeySpace::SpaceOf(entry.first) != SyncKeySpace::BoardObject)
            continue;
        const std::shared_ptr<BaseCmd> cmd =
            ConvertJsonToSyncCmd(QByteArray::fromStdString(entry.second));
        if (const auto *text = dynamic_cast<const BoardTextSyncEvent *>(cmd.get()))
            room.insert(text->object_id, text->value);
    }
    return room;
}

QMap<int, QString> tst_RoomFloods::shownTexts() const
{
    QMap<int, QString> shown;
    BoardView *board = canvas()->GetCWWidget(kMainBoard)->GetBoardView();
    for (QGraphicsItem *item : board->getScene()->getObjectLayer()->childItems()) {
        if (auto *text = dynamic_cast<BoardTextObject *>(item))
            shown.insert(int(text->getObjectId()), text->getConfirmedText());
    }
    return shown;
}

// Two members each write one long stroke across the main board as fast as the room takes it:
// each one's excess is refused as it arrives, the others' records go on at once, and the board
// keeps what a stroke may hold.
void tst_RoomFloods::twoMembersAtTheRoomsPace()
{
    enterAsTeacher();
    Participant &second = m_room.participant(30006, 6, "小强");
    m_everybody.push_back(&second);
    const auto stroke = [&](long n) {
        GraphBytes::Write segment;
        segment.board = kMainBoard;
        segment.unit = 1;
        segment.x1 = 1000 + int(n / 2 % 1000) * 10;
        segment.y1 = 3000 + int(n % 2) * 2000;
        segment.x2 = segment.x1 + 10;
        segment.y2 = segment.y1;
        (n % 2 ? second : *m_student).sendGraph(false, bytesOf(segment.bytes()));
    };
    flood(QStringLiteral("two members at the room's pace"), 0, floodMs(20000), stroke);
    teacherKeepsWorking();
}

// A crowd of pupils writes on the main board at once, each at a steady hand's pace: the class
// goes on at once, the interface keeps answering, and every segment is on the board.
void tst_RoomFloods::crowdOfWriters()
{
    enterAsTeacher();
    const int writers = kCrowdWriters;
    std::vector<Participant *> crowd;
    for (int w = 0; w < writers; ++w) {
        crowd.push_back(
            &m_room.participant(kFirstCrowdWriter + uint32_t(w), 6, "学生" + std::to_string(w)));
        m_everybody.push_back(crowd.back());
    }
    QVERIFY(m_room.waitFor([&] { return int(m_room.users().size()) == 4 + writers; }));
    // A stroke a quarter of a second long for each writer, one over the other.
    const auto write = [&](long n) {
        writeCrowdSegment(crowd, kMainBoard, kCrowdStrokeSegments, n);
    };
    const int perSecond = int(writers * kCrowdSegmentsPerSecond / stallBudgetMs(1));
    const int ms = floodMs(20000);
    const long segments = long(perSecond) * ms / 1000;
    // The board keeps the strokes, and draws them from pictures and tiles within their budgets.
    flood(QStringLiteral("%1 writers").arg(writers), perSecond, ms, write, {}, {}, 0, [segments] {
        return segments * kKeptBytesPerSegment + BoardStrokePicture::usedBytes() +
               BoardInkCache::usedBytes();
    });
    // What the board took beyond a turn's share it draws a slice at a time.
    QVERIFY(m_room.waitFor([] { return !BoardViewManager::getInstance()->isSynchronizing(); },
                           60000));
    BoardView *board = canvas()->GetCWWidget(kMainBoard)->GetBoardView();
    long shown = 0;
    for (const BoardAbstractWritingUnit *unit : board->getScene()->getWritingLayer()->getUnits()) {
        if (unit->getUserId() >= kFirstCrowdWriter)
            shown += unit->getSegmentCount();
    }
    QCOMPARE(shown, segments);
    // However many strokes it holds, the board repaints whole within a frame.
    QVERIFY(m_room.waitFor(
        [board] { return board->getScene()->getWritingLayer()->getWritingCount() == 0; }));
    StallMeter meter;
    board->viewport()->repaint();
    const qint64 repaintMs = meter.longestStallMs();
    QVERIFY2(repaintMs < kFrameMs, qPrintable(QStringLiteral("repainted in %1 ms").arg(repaintMs)));
    teacherKeepsWorking();
}

// The connection is lost and the classroom rebuilt in the middle of a flood: the interface
// keeps answering throughout.
void tst_RoomFloods::rebuildDuringAFlood()
{
    enterAsTeacher();
    bool rebuilt = false;
    connect(m_window, &ClassroomWindow::signal_prepareRebuild, this, [&] { rebuilt = true; });
    flood(
        QStringLiteral("a rebuild during 4,000 records a second"), int(4000 / stallBudgetMs(1)),
        floodMs(6000), [this](long n) { windowCycle(*m_student, n); },
        [] {
            Zontra::Test::fireRoomEvent(
                [](Zontra::IWBZoneEvent &sink) { sink.on_disconnect_notify(); });
        });
    QVERIFY(rebuilt);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->rebuildMask(), 10000);
    teacherKeepsWorking();
}

// A pupil's client sends 3,000 chat lines in five seconds: the interface keeps answering, and
// the chat shows what the pupil's rate allows.
void tst_RoomFloods::chatFlood()
{
    enterAsTeacher();
    PublicChatView *chat = canvas()->GetChatView();
    QVERIFY(chat);
    const int rowsBefore = chatRowCount(chat);
    StallMeter meter;
    std::atomic<bool> sending{true};
    QElapsedTimer sendingTime;
    sendingTime.start();
    std::thread sender([&] {
        for (int i = 0; i < 3000; ++i) {
            ChatEvent line;
            line.uid = qint32(kStudent);
            line.SetMsg(QStringLiteral("第%1句").arg(i));
            m_student->sendChat(0, wire(line));
            if (i % 6 == 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        sending = false;
    });
    QVERIFY(QTest::qWaitFor([&] { return !sending; }, 60000));
    sender.join();
    QVERIFY(m_room.settleInTurns());
    // Every line has reached the client by now: the rate counts their arrival.
    const qint64 arrivedWithinMs = sendingTime.elapsed();
    const qint64 stall = meter.longestStallMs();
    m_room.settle();
    const int shown = chatRowCount(chat) - rowsBefore;
    qInfo() << shown << "of 3000 lines shown, all arrived within" << arrivedWithinMs
            << "ms, longest stall" << stall << "ms";
    QVERIFY2(stall < kLongestStallMs, qPrintable(QStringLiteral("longest stall %1 ms").arg(stall)));
    // The pupil's burst, then its rate for as long as its lines kept arriving (five seconds at
    // the least, longer on a busy machine).
    const RoomIntake::Rate rate = RoomIntake::kRates[RoomIntake::ChatLine];
    const qint64 allowed = rate.atOnce + (arrivedWithinMs / 1000 + 1) * rate.perSecond;
    QVERIFY(shown >= rate.atOnce);
    QVERIFY2(shown <= allowed,
             qPrintable(QStringLiteral("%1 lines shown, %2 allowed").arg(shown).arg(allowed)));
    teacherKeepsWorking();
}

// 50,000 records from 5,000 members each cost what they cost from 1,000: the bridge's
// processor time on the library's thread, while the teacher's window takes them.
void tst_RoomFloods::manyMembersCostNoMoreARecord()
{
    enterAsTeacher();
    // A command in a chat line: the window drops it without a word.
    HandupCmd notAChatLine;
    notAChatLine.uid = qint32(kStudent);
    const std::string text = wire(notAChatLine);
    const auto arrivalMs = [&text](uint32_t members) {
        qint64 ns = 0;
        Zontra::Test::fireRoomEvent([&](Zontra::IWBZoneEvent &sink) {
            timespec start{}, end{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
            for (int i = 0; i < 50000; ++i)
                sink.on_chat_message(40000 + uint32_t(i) % members, 0, 0, text.data(),
                                     uint16_t(text.size()));
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
            ns = (end.tv_sec - start.tv_sec) * 1000000000 + (end.tv_nsec - start.tv_nsec);
        });
        Zontra::Test::drain();
        return ns / 1000000;
    };
    QLoggingCategory::CategoryFilter before = QLoggingCategory::installFilter(quietInfo);
    previousFilter() = before;
    // The flooders' rates are new in each round.
    m_room.bridge()->SetRateClock({});
    const qint64 few = arrivalMs(1000);
    m_room.bridge()->SetRateClock({});
    const qint64 many = arrivalMs(5000);
    QLoggingCategory::installFilter(before);
    QLoggingCategory::defaultCategory()->setEnabled(QtInfoMsg, true);
    QVERIFY(m_room.settleInTurns());
    m_room.settle();
    qInfo() << "50,000 records from 1,000 members" << few << "ms, from 5,000" << many << "ms";
    QVERIFY2(many < 2 * few + 100,
             qPrintable(
                 QStringLiteral("%1 ms from 1,000 members, %2 ms from 5,000").arg(few).arg(many)));
    teacherKeepsWorking();
}

// A board object's record under the key of another object reaches neither, live or when the
// room is entered again.
void tst_RoomFloods::objectRecordForAnotherKey()
{
    enterAsTeacher();
    BoardTextSyncEvent text;
    text.cw_id = kMainBoard;
    text.object_id = 601;
    text.creator_id = qint32(kStudent);
    text.z = 12;
    text.pos_x = 2000;
    text.pos_y = 2000;
    text.width = 3000;
    text.height = 600;
    text.font_size = 24;
    text.value = QStringLiteral("乙");
    QCOMPARE(m_student->kvSet(SyncKeySpace::BoardObjectKey(602), wire(text)), 0);
    text.object_id = 603;
    text.value = QStringLiteral("甲");
    QCOMPARE(m_student->kvSet(SyncKeySpace::BoardObjectKey(603), wire(text)), 0);
    const auto texts = [this] {
        QStringList shown;
        BoardView *board = canvas()->GetCWWidget(kMainBoard)->GetBoardView();
        for (QGraphicsItem *item : board->getScene()->getObjectLayer()->childItems()) {
            if (auto *object = dynamic_cast<BoardTextObject *>(item))
                shown << object->getConfirmedText();
        }
        return shown;
    };
    QTRY_COMPARE_WITH_TIMEOUT(texts(), QStringList(QStringLiteral("甲")), 5000);

    QVERIFY(m_room.enter(9));
    QTRY_VERIFY_WITH_TIMEOUT(canvas()->IsInitSyncDone() && canvas()->GetCWWidget(kMainBoard),
                             10000);
    QTRY_COMPARE_WITH_TIMEOUT(texts(), QStringList(QStringLiteral("甲")), 5000);
}

// While the window is busy, two members write a few texts again and again in turn, and the
// first of them each text once more: whoever wrote it, an object's later record stands for its
// earlier one still waiting, so the line holds one record an object however long the window is
// busy, and the board ends as the room stands, each text with the creator of its first record.
void tst_RoomFloods::objectRecordsWaitOneAnObject()
{
    enterAsTeacher();
    Participant &second = m_room.participant(30006, 6, "小强");
    m_everybody.push_back(&second);
    m_room.settle();
    ZoneFrameWrapper *bridge = m_room.bridge();
    QCOMPARE(bridge->roomEventsWaiting(), 0);
    // Sent from this thread, which tells the room's events: none is told meanwhile.
    constexpr int kObjects = 20;
    constexpr int kRecords = 4000;
    for (int n = 0; n < kRecords; ++n) {
        QCOMPARE(RoomFixture::writeTextObject(n % 2 ? second : *m_student, kMainBoard,
                                              qint16(100 + n / 2 % kObjects), QString::number(n)),
                 0);
    }
    for (int k = 0; k < kObjects; ++k) {
        QCOMPARE(RoomFixture::writeTextObject(*m_student, kMainBoard, qint16(100 + k),
                                              QStringLiteral("last %1").arg(k)),
                 0);
    }
    const quint32 lastKey = SyncKeySpace::BoardObjectKey(100 + kObjects);
    QCOMPARE(RoomFixture::writeTextObject(*m_student, kMainBoard, qint16(100 + kObjects),
                                          QStringLiteral("end")),
             0);
    const auto arrived = [&] {
        RoomEventQueue::Marked marked;
        return bridge->lookAheadInRoomEvents(
            [&](const RoomEventQueue::Event &event) {
                return event.kind == RoomEventQueue::KeySet && event.first == lastKey
                           ? RoomEventQueue::Look::End
                           : RoomEventQueue::Look::Pass;
            },
            kRecords + 1, &marked);
    };
    QElapsedTimer waited;
    waited.start();
    while (!arrived() && waited.elapsed() < 30000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QVERIFY(arrived());
    const int waiting = bridge->roomEventsWaiting();
    QVERIFY2(waiting <= kObjects + 1, qPrintable(QStringLiteral("%1 waiting").arg(waiting)));

    m_room.settle();
    const QMap<int, QString> room = roomTexts();
    QCOMPARE(room.size(), kObjects + 1);
    QCOMPARE(shownTexts(), room);
    BoardView *board = canvas()->GetCWWidget(kMainBoard)->GetBoardView();
    for (QGraphicsItem *item : board->getScene()->getObjectLayer()->childItems()) {
        if (auto *text = dynamic_cast<BoardTextObject *>(item))
            QCOMPARE(text->getCreatorId(), kStudent);
    }
}

// ---- What the line holds ----

long tst_RoomFloods::segmentsShown(uint32_t first) const
{
    BoardView *board = canvas()->GetCWWidget(kMainBoard)->GetBoardView();
    long shown = 0;
    for (const BoardAbstractWritingUnit *unit : board->getScene()->getWritingLayer()->getUnits()) {
        if (unit->getUserId() >= first)
            shown += unit->getSegmentCount();
    }
    return shown;
}

// Six members hand over a network stall's backlog together, each all it may send at once, and
// then again at once (their rates measured on a clock that stands still, so none is regained
// between): the line holds every member's share, the class is never rebuilt, the first burst is
// on the board whole, and the second, beyond the members' rates, is refused with one log line a
// member.
void tst_RoomFloods::membersBurstsFitTheLine()
{
    enterAsTeacher();
    constexpr int kMembers = 6;
    const int perMember = RoomIntake::kRates[RoomIntake::GraphEvent].atOnce;
    constexpr int kStrokeSegments = BoardAbstractWritingUnit::kMaxSentSegments;
    for (int w = 0; w < kMembers; ++w)
        m_everybody.push_back(
            &m_room.participant(kFirstCrowdWriter + uint32_t(w), 6, "学生" + std::to_string(w)));
    m_room.settle();
    ZoneFrameWrapper *bridge = m_room.bridge();
    bridge->SetRateClock([] { return qint64(1000); });
    auto clockAgain = qScopeGuard([bridge] { bridge->SetRateClock({}); });
    QSignalSpy rebuilt(m_window.data(), &ClassroomWindow::signal_prepareRebuild);
    auto warnings = std::make_unique<Test::CapturedWarnings>();
    bridge->takeMostRoomEventsWaiting();
    int most = 0;
    qint64 stall = 0;
    for (int round = 0; round < 2; ++round) {
        Zontra::Test::fireRoomEvent([&](Zontra::IWBZoneEvent &sink) {
            for (long n = 0; n < long(kMembers) * perMember; ++n) {
                const int w = int(n % kMembers);
                const long k = n / kMembers;
                GraphBytes::Write segment;
                segment.board = kMainBoard;
                segment.unit = quint32(round * 1000 + k / kStrokeSegments + 1);
                segment.x1 = 400 + (w % 3) * 6000 + int(k % 40) * 80;
                segment.y1 = 400 + (w / 3) * 5000 + int(k / kStrokeSegments % 20) * 220;
                segment.x2 = segment.x1 + 80;
                segment.y2 = segment.y1 + 40;
                const QByteArray bytes = segment.bytes();
                sink.on_graph_data(kFirstCrowdWriter + uint32_t(w), bytes.constData(),
                                   bytes.size());
            }
        });
        // The bursts wait together, as after a stall of the network.
        Zontra::Test::drain();
        most = qMax(most, bridge->takeMostRoomEventsWaiting());
        StallMeter meter;
        QVERIFY(m_room.settleInTurns(120000));
        stall = qMax(stall, meter.longestStallMs());
    }
    m_room.settle();
    // What the boards took beyond a turn's share they draw a slice at a time.
    QVERIFY(
        m_room.waitFor([] { return !BoardViewManager::getInstance()->isSynchronizing(); }, 60000));
    const int refusals = warnings->matching(QStringLiteral("refused")).size();
    warnings.reset();
    const long shown = segmentsShown(kFirstCrowdWriter);
    const QString report = QStringLiteral("at most %1 waiting, %2 segments shown, %3 refusals "
                                          "logged, %4 rebuilds, longest stall %5 ms")
                               .arg(most)
                               .arg(shown)
                               .arg(refusals)
                               .arg(rebuilt.count())
                               .arg(stall);
    qInfo().noquote() << report;
    QVERIFY2(rebuilt.isEmpty(), qPrintable(report));
    QVERIFY2(most <= kMembers * RoomIntake::kMemberLineEvents, qPrintable(report));
    QVERIFY2(shown == long(kMembers) * perMember, qPrintable(report));
    QVERIFY2(refusals == kMembers, qPrintable(report));
    clockAgain.dismiss();
    bridge->SetRateClock({});
    teacherKeepsWorking();
}

void tst_RoomFloods::pointerFloods_data()
{
    QTest::addColumn<QString>("flood");
    QTest::addColumn<int>("events");
    // Beyond the line the client had before the members' shares of it.
    QTest::newRow("shows and hides") << "codes" << 250000;
    QTest::newRow("positions over 65,536 boards") << "boards" << 100000;
    QTest::newRow("short events of the pointer's type") << "short" << 45000;
    QTest::newRow("short write events") << "short writes" << 45000;
}

// The co-teacher, who may point, hands over one flood of pointer events at once: a member's
// latest pointer state stands for its earlier ones, or the event counts as any graph event, so
// the line holds no more of its events than its share and the class is never rebuilt; the
// pointer ends where taking them one by one leaves it; a malformed event is logged once; and
// a pupil's stroke sent after the flood is on the board.
void tst_RoomFloods::pointerFloods()
{
    QFETCH(QString, flood);
    QFETCH(int, events);
    enterAsTeacher();
    ZoneFrameWrapper *bridge = m_room.bridge();
    bridge->SetRateClock({});
    QSignalSpy rebuilt(m_window.data(), &ClassroomWindow::signal_prepareRebuild);
    const QPointer<BoardView> board = canvas()->GetCWWidget(kMainBoard)->GetBoardView();
    auto warnings = std::make_unique<Test::CapturedWarnings>();
    bridge->takeMostRoomEventsWaiting();
    const auto event = [&](int n) {
        if (flood == QLatin1String("codes")) {
            // Shown at a place, then hidden and shown again and again, shown last.
            if (n == 0)
                return GraphBytes::pointer(kMainBoard, 0, 4800, 2700);
            const qint32 code = n % 2 ? -1 : -2;
            return GraphBytes::pointer(kMainBoard, 0, code, code);
        }
        if (flood == QLatin1String("boards"))
            return GraphBytes::pointer(qint16(2 + n % 65536), 0, 100 + n % 7, 100);
        if (flood == QLatin1String("short writes")) {
            GraphBytes::Write segment;
            segment.board = kMainBoard;
            segment.unit = quint32(1 + n);
            return segment.bytes().left(13);
        }
        return GraphBytes::pointer(kMainBoard, 0, 100, 100).left(13);
    };
    // A member's malformed events are logged once in the process: the short writes come from
    // one whose short pointer events were not logged before.
    const uint32_t flooder = flood == QLatin1String("short writes") ? kAssistant : kCoTeacher;
    Zontra::Test::fireRoomEvent([&](Zontra::IWBZoneEvent &sink) {
        for (int n = 0; n < events; ++n) {
            const QByteArray bytes = event(n);
            sink.on_graph_data(flooder, bytes.constData(), bytes.size());
        }
        GraphBytes::Write stroke;
        stroke.board = kMainBoard;
        stroke.unit = 900;
        stroke.x1 = 1000;
        stroke.y1 = 1000;
        stroke.x2 = 3000;
        stroke.y2 = 1000;
        const QByteArray bytes = stroke.bytes();
        sink.on_graph_data(kStudent, bytes.constData(), bytes.size());
    });
    Zontra::Test::drain();
    const int most = bridge->takeMostRoomEventsWaiting();
    StallMeter meter;
    QVERIFY(m_room.settleInTurns(120000));
    const qint64 stall = meter.longestStallMs();
    m_room.settle();
    const int malformed = warnings->matching(QStringLiteral("bytes dropped")).size();
    warnings.reset();
    // A rebuild makes the board anew.
    const bool strokeShown =
        board && board->getScene()->getWritingLayer()->getUnit(quint64(900) << 32 | kStudent);
    const QString report = QStringLiteral("%1: at most %2 waiting, %3 malformed events logged, "
                                          "%4 rebuilds, the pupil's stroke %5, longest stall %6 ms")
                               .arg(flood)
                               .arg(most)
                               .arg(malformed)
                               .arg(rebuilt.count())
                               .arg(strokeShown ? "shown" : "missing")
                               .arg(stall);
    qInfo().noquote() << report;
    QVERIFY2(rebuilt.isEmpty(), qPrintable(report));
    // The flooder's share, and the pupil's stroke.
    QVERIFY2(most <= RoomIntake::kMemberLineEvents + 1, qPrintable(report));
    QVERIFY2(strokeShown, qPrintable(report));
    QVERIFY2(stall < kLongestStallMs, qPrintable(report));
    QVERIFY2(malformed == (flood.startsWith(QLatin1String("short")) ? 1 : 0), qPrintable(report));
    if (flood == QLatin1String("codes")) {
        QVERIFY2(most <= 3, qPrintable(report));
        QVERIFY(board->getScene()->getMouseIndicator()->isVisible());
    }
    teacherKeepsWorking();
}

bool tst_RoomFloods::boardDrawn(long segments, uint32_t firstUid, int ms)
{
    BoardView *board = canvas()->GetCWWidget(kMainBoard)->GetBoardView();
    return m_room.waitFor(
        [this, board, segments, firstUid] {
            return segmentsShown(firstUid) == segments &&
                   board->getScene()->getWritingLayer()->getWritingCount() == 0 &&
                   BoardDrawingPool::pending() == 0;
        },
        ms);
}

void tst_RoomFloods::membersBursts_data()
{
    QTest::addColumn<int>("members");
    QTest::newRow("one member's burst") << 1;
    QTest::newRow("three members' bursts at once") << 3;
}

// A network stall hands over at once what members wrote meanwhile, each member's 40,000 graph
// events: the class goes on while the board draws them and the interface keeps answering, and
// once drawn the board shows what the board rebuilt from the room's record shows.
void tst_RoomFloods::membersBursts()
{
    QFETCH(int, members);
    enterAsTeacher();
    std::vector<Participant *> writers;
    for (int m = 0; m < members; ++m) {
        writers.push_back(&m_room.participant(kFirstBurster + uint32_t(m), 6, "学生"));
        m_everybody.push_back(writers.back());
    }
    Participant &pupil = m_room.participant(kOtherStudent, 6, "小刚");
    m_everybody.push_back(&pupil);
    Participant &crosser = m_room.participant(kCrosser, 6, "小红");
    m_everybody.push_back(&crosser);
    QVERIFY(m_room.waitFor([&] { return int(m_room.users().size()) == 6 + members; }));
    m_room.settle();
    FloodRun run(m_room.bridge(), *m_coTeacher, pupil);
    for (Participant *p : m_everybody)
        run.addListener(p);
    const long events = long(kBurstEvents) * members;
    m_room.bridge()->takeMostRoomEventsWaiting();
    // When the crossing stroke went, and when the board first showed it whole.
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> crossingSent{-1};
    qint64 crossingShown = -1;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        const BoardWritingLayer *layer =
            canvas()->GetCWWidget(kMainBoard)->GetBoardView()->getScene()->getWritingLayer();
        const BoardAbstractWritingUnit *stroke = layer->getUnit(quint64(1) << 32 | kCrosser);
        if (crossingShown < 0 && stroke && stroke->getSegmentCount() == kCrossingSegments)
            crossingShown = clock.elapsed();
    });
    look.start(5);
    StallMeter meter;
    // The bursts at once, the members' events interleaved, while the class goes on for as long
    // as the board may take to draw them.
    std::thread burst([&] {
        for (long n = 0; n < events; ++n) {
            if (n == events / 2) {
                crossingSent = clock.elapsed();
                for (int k = 0; k < kCrossingSegments; ++k)
                    crosser.sendGraph(true, bytesOf(crossingSegment(k)));
            }
            writers[size_t(n % members)]->sendGraph(
                true, bytesOf(burstSegment(kMainBoard, int(n % members), n / members)));
        }
    });
    const bool ended = run.run(*m_student, 1, floodMs(members * 3000), [](long) {});
    burst.join();
    QVERIFY(ended);
    // How far the burst outran the window: the class's acts wait behind what the line holds.
    const int most = m_room.bridge()->takeMostRoomEventsWaiting();
    const bool drawn = boardDrawn(events, kFirstBurster, 60000);
    look.stop();
    const qint64 crossing =
        crossingShown < 0 ? clock.elapsed() - crossingSent : crossingShown - crossingSent;
    const QString report =
        QStringLiteral("%1: at most %7 waiting; slowest stroke %2 ms, page turn %3 ms, hand %4 "
                       "ms, crossing stroke shown in %8 ms; longest stall %5 ms (%6 ms while told)")
            .arg(QString::fromLatin1(QTest::currentDataTag()))
            .arg(run.slowestStroke())
            .arg(run.slowestPage())
            .arg(run.slowestHand())
            .arg(meter.longestStallMs())
            .arg(run.longestStallMs())
            .arg(most)
            .arg(crossing);
    qInfo().noquote() << report;
    QVERIFY2(drawn, qPrintable(report));
    // A burst that outruns the window puts its events ahead of the class's acts, on the line
    // and on the board: up to 40,000 of one member's, 120,000 of three members'. The page turn
    // and the hand go before them, as neither changes what a stroke does; so do the strokes of
    // the members with little waiting, whose ink the board places where it came among the
    // others'.
    QVERIFY2(run.slowestStroke() < kPromptMs, qPrintable(report));
    QVERIFY2(crossing < kPromptMs, qPrintable(report));
    QVERIFY2(run.slowestPage() < kPromptMs, qPrintable(report));
    QVERIFY2(run.slowestHand() < kPromptMs, qPrintable(report));
    QVERIFY2(meter.longestStallMs() < kLongestStallMs, qPrintable(report));

    BoardView *board = canvas()->GetCWWidget(kMainBoard)->GetBoardView();
    const QImage live = drawnGrab(board);
    QVERIFY(!live.isNull());
    QVERIFY(Zontra::Test::fireRoomEvent(
        [](Zontra::IWBZoneEvent &sink) { sink.on_disconnect_notify(); }));
    QVERIFY(m_room.waitFor([this] { return m_window->rebuildMask(); }, 5000));
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->rebuildMask(), 60000);
    QVERIFY(boardDrawn(events, kFirstBurster, 60000));
    const QImage rebuilt = drawnGrab(canvas()->GetCWWidget(kMainBoard)->GetBoardView());
    QVERIFY(largestDifference(live, rebuilt) <= 2);
}

// Ten resizes of the classroom window while its whiteboard shows a page of strokes: each
// resize keeps what was drawn, scaled, while the board's helpers draw it anew, and the
// interface never stalls.
void tst_RoomFloods::resizesKeepTheirFrame()
{
    enterAsTeacher();
    for (long n = 0; n < kBurstEvents; ++n)
        m_student->sendGraph(true, bytesOf(burstSegment(kMainBoard, 0, n)));
    QVERIFY(boardDrawn(kBurstEvents, kStudent, 60000));
    // Boards the class opened beside it, each with a writing canvas the size of the window.
    for (int id = kMainBoard + 1; id <= kMainBoard + kBesideBoards; ++id) {
        QCOMPARE(RoomFixture::writeCoursewareMeta(*m_coTeacher, id, id + 1), 0);
        QCOMPARE(RoomFixture::writeCoursewareState(*m_coTeacher, id, id + 1), 0);
    }
    QVERIFY(m_room.waitFor(
        [this] { return canvas()->GetCWWidget(kMainBoard + kBesideBoards) != nullptr; }));
    m_room.settle();
    // The teacher shows the board of strokes again, on top of them.
    canvas()->onTabbarTabClicked(short(kMainBoard));
    QTRY_VERIFY(canvas()->GetCWWidget(kMainBoard)->isVisible());
    BoardView *board = canvas()->GetCWWidget(kMainBoard)->GetBoardView();
    QVERIFY(!drawnGrab(board).isNull());
    StallMeter meter;
    const QSize sizes[] = {QSize(1600, 1000), QSize(1280, 800)};
    for (int i = 0; i < 10; ++i) {
        m_window->resize(sizes[i % 2]);
        QTest::qWait(200);
    }
    QVERIFY(QTest::qWaitFor([] { return BoardDrawingPool::pending() == 0; }, 30000));
    const qint64 stall = meter.longestStallMs();
    const QString report = QStringLiteral("ten resizes: longest stall %1 ms").arg(stall);
    qInfo().noquote() << report;
    QVERIFY2(stall < kLongestStallMs, qPrintable(report));
}

int main(int argc, char **argv)
{
    // The chat's list is made of a type the application registers.
    CustomQApplication app(argc, argv);
    tst_RoomFloods test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_roomfloods.moc"
