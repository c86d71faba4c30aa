// A participant who floods the room or sends what it may not, as the teacher's classroom
// meets it: the window stays up and answers, keeps one value per key, shows only a short
// queue of pop-ups, acts on a command only from whoever may give it, and the class goes on.

#include "Base/LocaleText.h"
#include "ClassroomEventsSupport.h"
#include "ClassroomWindow/Board/BoardView.h"
#include "ClassroomWindow/Board/PenEvent.h"
#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "ClassroomWindow/Canvas/Gadgets/AnswerSheetBoardView.h"
#include "ClassroomWindow/Canvas/Gadgets/AnswerSheetView.h"
#include "ClassroomWindow/Canvas/PDF/PDFPlugin.h"
#include "ClassroomWindow/Score/CongratulationWidget.h"
#include "ClassroomWindow/Score/ScoreBaseObject.h"
#include "Common/Sync/ForeignText.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Http/FileSystem/FileSystemRecords.h"
#include "LocalService.h"
#include "MainWindow/FileSystem/FileItem.h"
#include "RoomFixture.h"
#include "StallMeter.h"

#include "ZontraTestControl.h"

#include <QDir>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace LS;
using namespace LS::Test;

namespace {

constexpr uint32_t kStudent = 10002;
constexpr uint32_t kCoTeacher = 20009;
constexpr uint32_t kAssistant = 20012;
constexpr int kFloodWindow = 30;
// What a user notices as the interface hanging.
const qint64 kLongestStallMs = LS::Test::stallBudgetMs(100);
// A flood leaves at most this much more heap in use than there was before it.
constexpr qint64 kHeapGrowth = 24 << 20;

QString describe(qint64 stallMs, qint64 heapGrowth)
{
    return QStringLiteral("longest stall %1 ms, heap %2 MB more")
        .arg(stallMs)
        .arg(double(heapGrowth) / (1 << 20), 0, 'f', 1);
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

private:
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
    int echoReports() const;

    RoomFixture m_room;
    QPointer<ClassroomWindow> m_window;
    Zontra::Test::Participant *m_student = nullptr;
    Zontra::Test::Participant *m_coTeacher = nullptr;
    Zontra::Test::Participant *m_assistant = nullptr;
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
    m_student = &m_room.participant(kStudent, 6, "小明");
    m_coTeacher = &m_room.participant(kCoTeacher, 9, "李老师");
    m_assistant = &m_room.participant(kAssistant, 12, "助教");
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

QTEST_MAIN(tst_RoomFloods)
#include "tst_roomfloods.moc"
