// The dice, race and timer in a class: the client under test (teacher, student or observer
// by its preset role) with scripted participants. What the client tells the room is read
// from what the participants received; what they send reaches the tools manager as the
// classroom's dispatch hands it on.

#include "ClassroomWindow/Canvas/Gadgets/DiceGadgetsView.h"
#include "ClassroomWindow/Canvas/Gadgets/GadgetsManager.h"
#include "ClassroomWindow/Canvas/Gadgets/GadgetsMessageHandler.h"
#include "ClassroomWindow/Canvas/Gadgets/RaceGadgetsView.h"
#include "ClassroomWindow/Canvas/Gadgets/TimerGadgetsView.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/Helper.h"
#include "Common/Media/SoundEffect.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "CustomQApplication.h"
#include "Http/Gadget/GadgetRecords.h"
#include "LocalService.h"
#include "RoomFixture.h"
#include "StallMeter.h"

#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace LS;
using LS::Test::RoomFixture;
using Zontra::Test::Participant;

namespace {

// Role numbers as the room uses them: they go to RoomFixture::enter() for the client under test
// and to participant() for the scripted ones. enterAs() turns them into the manager's identities
// and takes each value other than 9 or 6 as observer.
constexpr int kTeacher = 9;
constexpr int kStudent = 6;
constexpr int kObserver = 3;
const QString kToolPath = QStringLiteral("/api/v1/course/");
// The client under test is logged in as the demo teacher; when it takes another role, the
// class's teacher is scripted under a uid of its own.
constexpr uint32_t kScriptedTeacherUid = 20001;

// The manager is one instance shared by all tests, so its state outlasts a test function unless
// cleanup() resets it.
GadgetsManager *manager()
{
    return GadgetsManager::getInstance();
}

// Reads a property out of a tool's QML scene. A null object name means the root item itself. A
// missing view, root or object gives an invalid QVariant, which toInt() turns into 0 and
// toString() into an empty string, so checks for a non-zero or non-empty value also prove that the
// object is there.
QVariant sceneValue(const GadgetsView *view, const char *object, const char *property)
{
    QQuickItem *root = view ? view->rootObject() : nullptr;
    if (!root)
        return QVariant();
    QObject *target = object ? root->findChild<QObject *>(QLatin1String(object)) : root;
    return target ? target->property(property) : QVariant();
}

// Name of the page the race shows. The tests meet "start", "prepare", "process" and "finish"; an
// empty string means there is no race scene to read.
QString raceView(const GadgetsView *race)
{
    return sceneValue(race, "main", "shownView").toString();
}

// The commands a participant received from the client under test, decoded.
QList<std::shared_ptr<BaseCmd>> received(const Participant &participant)
{
    // The client keeps the demo teacher's uid in every role, also as student or observer.
    // Filtering by this sender leaves out what other scripted participants sent to the same room.
    // A message that does not decode stays in the list as a null entry, so the list's size still
    // counts it.
    const uint32_t client = LS::Test::kDemoTeacher.uid;
    QList<std::shared_ptr<BaseCmd>> commands;
    for (const auto &event : participant.eventsOf("ctrl_message")) {
        if (event.a == client)
            commands << ConvertJsonToSyncCmd(QByteArray::fromStdString(event.data));
    }
    return commands;
}

// An undecodable message becomes -1 rather than being skipped, so a comparison with an expected
// list fails on it.
QList<int> receivedTypes(const Participant &participant)
{
    QList<int> types;
    for (const auto &cmd : received(participant))
        types << (cmd ? cmd->type : -1);
    return types;
}

// Shares the command with the list, so it outlives a list that was only a temporary.
template<typename Cmd>
std::shared_ptr<const Cmd> lastOf(const QList<std::shared_ptr<BaseCmd>> &commands)
{
    // Searches from the newest command backwards. The dynamic cast passes over null entries and
    // other command types. With no match the result is null, and the callers dereference it
    // directly, so they first wait until the expected number of commands has arrived.
    for (auto it = commands.crbegin(); it != commands.crend(); ++it) {
        if (auto cmd = std::dynamic_pointer_cast<const Cmd>(*it))
            return cmd;
    }
    return nullptr;
}

std::string json(const BaseCmd &cmd)
{
    return ConvertSyncCmdToJson(&cmd).toStdString();
}

QList<int> openKinds()
{
    QList<int> kinds;
    // The order is fixed as timer, race, dice, whatever order the tools were opened in. Expected
    // lists have to be written in this order: studentFollows() opens the dice first and still
    // compares with timer, race, dice.
    for (GadgetsId id : {GadgetsTimer, GadgetsRace, GadgetsDice}) {
        if (manager()->getGadget(id))
            kinds << id;
    }
    return kinds;
}

} // namespace

// Every test that needs a class enters it through enterAs() and then gives the manager an initial
// state, because the tools stay shut until that has happened. cleanup() undoes both after each
// test, while the classroom window and the connection to the room's bridge last for the whole run.
class tst_GadgetsRoom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void chooseUser_data();
    void chooseUser();
    void restore_data();
    void restore();
    void teacherDice();
    void teacherRace();
    void teacherTimer();
    void openTwiceRaisesOne();
    void studentFollows();
    void observerCountsEveryPress();
    void nothingBeforeRestoreOrAfterReset();
    void answersAfterLeavingChangeNothing();
    void openAndCloseKeepsNoImages();
    void refusals_data();
    void refusals();

private:
    // Returns bool because QVERIFY ends the calling function with a plain return, which works in
    // void functions alone. Callers wrap the call in QVERIFY, so that a failed entry ends the test
    // itself.
    bool enterAs(int role);
    Participant &scriptedTeacher();
    void restoreNothing();
    QList<QByteArray> toolRequests(const char *command) const;
    bool sawRequest(const char *command, int count = 1);
    bool openAndCloseEveryTool();

    RoomFixture m_room;
    // Parent widget for the tool windows, made anew by enterAs() and deleted by cleanup().
    QWidget *m_canvas = nullptr;
    ClassroomWindow *m_classroom = nullptr;
    // Points at a participant that belongs to m_room. It is set by enterAs() and cleared before
    // the room is left, so it holds for one test.
    Participant *m_student = nullptr;
};

void tst_GadgetsRoom::initTestCase()
{
    QVERIFY(m_room.start());
    m_classroom = new ClassroomWindow;
    CourseInfo course;
    course.course_id = QLatin1String(LS::Test::kDemoLive.id);
    // This course id is the one the tests expect as course_id when they compare whole request
    // bodies.
    m_classroom->UpdateCourseInfo(course);
    // The classroom's own dispatch of commands 20 to 24 comes later; this stands in for it.
    connect(m_room.bridge(), &ZoneFrameWrapper::signal_on_ctrl_message, this,
            [](uint, uint, uchar, const QByteArray &text) {
                // Text that does not decode gives null and is dropped, as is a command outside the
                // tools' range. The shared pointer frees the command when the lambda returns, so
                // the manager gets a pointer that is good for the length of the call and no
                // longer.
                const auto cmd = ConvertJsonToSyncCmd(text);
                if (cmd && cmd->type >= GadgetDestroyCmd::kType &&
                    cmd->type <= TimerGadgetStartCmd::kType)
                    manager()->dispatchGadgetMessage(cmd.get());
            });
}

void tst_GadgetsRoom::cleanupTestCase()
{
    // The manager outlives this object, so it lets go of its tools before the classroom and the
    // service behind them go away.
    manager()->reset();
    delete m_classroom;
    m_room.stop();
}

bool tst_GadgetsRoom::enterAs(int role)
{
    // Enters the class with a scripted student present and the manager knowing its identity and
    // container, but without an initial state. Each test supplies that itself, since it decides
    // what is open and how long the race and timer run.
    if (!m_room.enter(role))
        return false;
    m_student =
        &m_room.participant(LS::Test::kDemoStudent.uid, kStudent, LS::Test::kDemoStudent.nickName);
    m_room.settle();
    m_canvas = new QWidget;
    m_canvas->resize(1000, 700);
    m_canvas->show();
    manager()->setIdentity(role == kTeacher   ? IdentityTeacher
                           : role == kStudent ? IdentityStudent
                                              : IdentityObserver);
    manager()->setContainer(m_canvas);
    // Requests made while entering are forgotten here, so first() on a tool's requests in a test
    // is the first one that test caused.
    m_room.service()->clearRequests();
    return true;
}

// For tests where the client is not the teacher. It has to follow enterAs(), as the participant
// joins the room entered there; settling lets the join go through before anything is sent.
Participant &tst_GadgetsRoom::scriptedTeacher()
{
    Participant &teacher = m_room.participant(kScriptedTeacherUid, kTeacher, "李老师");
    m_room.settle();
    return teacher;
}

void tst_GadgetsRoom::cleanup()
{
    // The manager is reset while the canvas still exists, since the tool windows are children of
    // that canvas.
    manager()->reset();
    // Drops the test's fixed number source, so that the next test does not draw with it.
    Helper::setRandomSource({});
    delete m_canvas;
    m_canvas = nullptr;
    m_student = nullptr;
    m_room.leave();
    // Carries out pending deleteLater() calls now, so no window of this test lives on into the
    // next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A default state still counts as a restore. Without it createGadget() returns null and the room's
// commands open nothing, as nothingBeforeRestoreOrAfterReset() checks.
void tst_GadgetsRoom::restoreNothing()
{
    manager()->setInitialState(GadgetsInitialState());
}

// Bodies of the requests to one tool route since enterAs(), oldest first, so first() and last()
// are the earliest and the latest call. The whole path has to match, not just its end.
QList<QByteArray> tst_GadgetsRoom::toolRequests(const char *command) const
{
    QList<QByteArray> bodies;
    for (const auto &request : m_room.service()->requests()) {
        if (request.path == kToolPath + QLatin1String(command))
            bodies << request.body;
    }
    return bodies;
}

// The count is the total since the class was entered, not the number of new requests: a second
// throw of the dice is awaited with 2 when opening it already made one. The request having reached
// the service does not mean that the client has handled the answer.
bool tst_GadgetsRoom::sawRequest(const char *command, int count)
{
    return m_room.waitFor([&] { return toolRequests(command).size() >= count; });
}

void tst_GadgetsRoom::chooseUser_data()
{
    QTest::addColumn<QList<int>>("uids");
    QTest::addColumn<quint32>("random");
    QTest::addColumn<int>("chosen");

    const QList<int> abc{11, 22, 33};
    // The first presser weighs 3, the second 2, the last 1: 0-2 a, 3-4 b, 5 c.
    const int expected[] = {11, 11, 11, 22, 22, 33, 11};
    // The weights add up to 3 + 2 + 1 = 6, so 0 to 5 cover each share once. The seventh row checks
    // the wrap: 6 % 6 = 0 falls to the first presser again, hence the 11 at the end of the
    // expected values.
    for (quint32 r = 0; r < 7; ++r)
        QTest::addRow("abc r=%u", r) << abc << r << expected[r];
    // An empty list gives -1 instead of a uid, and a single presser is chosen whatever the number
    // is.
    QTest::newRow("nobody") << QList<int>() << 4u << -1;
    QTest::newRow("one") << QList<int>{42} << 4u << 42;
}

void tst_GadgetsRoom::chooseUser()
{
    QFETCH(QList<int>, uids);
    QFETCH(quint32, random);
    QFETCH(int, chosen);
    // The number is captured by value because the source stays installed after this function
    // returns, until cleanup() replaces it.
    Helper::setRandomSource([random] { return random; });
    QCOMPARE(Helper::chooseUser(uids), chosen);
}

void tst_GadgetsRoom::restore_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("dice");
    QTest::addColumn<int>("raceWinner");
    QTest::addColumn<int>("raceRemain");
    QTest::addColumn<int>("timer");
    QTest::addColumn<QList<int>>("open");
    QTest::addColumn<QList<int>>("sent"); // command types at the participant

    // For the dice, the remaining race time and the timer, -1 stands for not open, while 0 is a
    // real state that opens the tool. The winner differs: there 0 means that no one has been
    // chosen yet.
    QTest::newRow("markers -1 open nothing")
        << kTeacher << -1 << 0 << -1 << -1 << QList<int>() << QList<int>();
    QTest::newRow("dice 0 shows face 1, sends nothing")
        << kTeacher << 0 << 0 << -1 << -1 << QList<int>{GadgetsDice} << QList<int>();
    QTest::newRow("race remain 0 draws at once")
        << kTeacher << -1 << 0 << 0 << -1 << QList<int>{GadgetsRace}
        << QList<int>{RaceGadgetFinishCmd::kType};
    // The winner goes before the remaining time: with 2 still left the race opens on its result,
    // and neither a draw request nor a command follows.
    QTest::newRow("race with a result shows it")
        << kTeacher << -1 << int(LS::Test::kDemoStudent.uid) << 2 << -1 << QList<int>{GadgetsRace}
        << QList<int>();
    QTest::newRow("students do not restore a race")
        << kStudent << -1 << 0 << 0 << -1 << QList<int>() << QList<int>();
    QTest::newRow("timer 0 rings")
        << kStudent << -1 << 0 << -1 << 0 << QList<int>{GadgetsTimer} << QList<int>();
    QTest::newRow("timer running")
        << kObserver << -1 << 0 << -1 << 30 << QList<int>{GadgetsTimer} << QList<int>();
}

void tst_GadgetsRoom::restore()
{
    QFETCH(int, role);
    QFETCH(int, dice);
    QFETCH(int, raceWinner);
    QFETCH(int, raceRemain);
    QFETCH(int, timer);
    QFETCH(QList<int>, open);
    QFETCH(QList<int>, sent);
    QVERIFY(enterAs(role));

    GadgetsInitialState state;
    state.diceNumber = dice;
    state.raceWinnerId = raceWinner;
    state.raceRemainTime = raceRemain;
    state.timerCurrentTime = timer;
    // The student is listed as a presser in every row, but the list matters just where a race
    // without a winner is drawn.
    state.raceParticipantIdList = {int(LS::Test::kDemoStudent.uid)};
    manager()->setInitialState(state);
    // Read without waiting, so the tools have to be open by the time setInitialState() returns.
    // This check also guards the blocks below, which are skipped when their tool is missing.
    QCOMPARE(openKinds(), open);

    if (auto view = qobject_cast<DiceGadgetsView *>(manager()->getGadget(GadgetsDice))) {
        const QString face =
            view->rootObject()->findChild<QObject *>("face")->property("source").toString();
        QVERIFY(face.endsWith(QLatin1String("Image/1.png")));
    }
    if (auto race = manager()->getGadget(GadgetsRace)) {
        if (raceWinner != 0) {
            QCOMPARE(raceView(race), QStringLiteral("finish"));
            QCOMPARE(sceneValue(race, nullptr, "$raceWinnerName").toString(),
                     QString::fromUtf8(LS::Test::kDemoStudent.nickName));
        } else {
            // Hidden until the remaining time is up, then drawn from the kept presses.
            QVERIFY(!race->isVisible());
            QVERIFY(sawRequest("preemptive_choice"));
            QTRY_COMPARE(raceView(race), QStringLiteral("finish"));
            QVERIFY(race->isVisible());
            // The whole body is compared, so an added, missing or reordered field fails too.
            QCOMPARE(toolRequests("preemptive_choice").first(),
                     QByteArray("{\"choice_flag\":1,\"course_id\":\"") + LS::Test::kDemoLive.id +
                         "\",\"uid\":" + QByteArray::number(LS::Test::kDemoStudent.uid) + "}");
        }
    }
    if (auto view = qobject_cast<TimerGadgetsView *>(manager()->getGadget(GadgetsTimer))) {
        const int status = sceneValue(view, "main", "$clockStatus").toInt();
        if (timer == 0) {
            QCOMPARE(status, int(TimerGadgetsView::Finished));
            auto alarm = view->findChild<LS::SoundEffect *>();
            QVERIFY(alarm && alarm->isPlaying());
        } else {
            QCOMPARE(status, int(TimerGadgetsView::Running));
            // One step down, such as 30 to 29, proves that the restored clock is really counting
            // and does not merely show its start value.
            QTRY_COMPARE_WITH_TIMEOUT(view->getCurrentTime(), timer - 1, 3000);
        }
    }

    // That nothing is sent cannot be awaited, so a stray command gets 300 ms and a settled room to
    // turn up. Where a command is expected, the wait ends as soon as one arrives.
    if (sent.isEmpty()) {
        QTest::qWait(300);
        m_room.settle();
    } else {
        QVERIFY(m_room.waitFor([&] { return !received(*m_student).isEmpty(); }));
    }
    // Compares the full list, so a surplus command fails the row as well as a missing one.
    QCOMPARE(receivedTypes(*m_student), sent);
    if (sent.isEmpty()) {
        QVERIFY(toolRequests("sifter_result").isEmpty());
        QVERIFY(toolRequests("preemptive_choice").isEmpty());
    }
}

void tst_GadgetsRoom::teacherDice()
{
    QVERIFY(enterAs(kTeacher));
    restoreNothing();
    Helper::setRandomSource([] { return 15u; }); // 15 % 6 + 1 = 4

    // Opening it in class shows it to everyone, once the service knows.
    auto dice = qobject_cast<DiceGadgetsView *>(manager()->createGadget(GadgetsDice));
    // Opening already makes a request and a play command, both with number 0: it shows the dice
    // without a throw. The faces of real throws run from 1 to 6.
    QVERIFY(dice);
    QVERIFY(m_room.waitFor([&] { return received(*m_student).size() == 1; }));
    QVERIFY(toolRequests("sifter_result").first().contains("\"number\":0"));
    QCOMPARE(int(lastOf<DiceGadgetPlayCmd>(received(*m_student))->number), 0);

    emit dice->diceClicked();
    QVERIFY(m_room.waitFor([&] { return received(*m_student).size() == 2; }));
    QVERIFY(toolRequests("sifter_result").last().contains("\"number\":4"));
    QCOMPARE(int(lastOf<DiceGadgetPlayCmd>(received(*m_student))->number), 4);
    QObject *face = dice->rootObject()->findChild<QObject *>("face");
    QTRY_VERIFY(face->property("source").toString().endsWith(QLatin1String("Image/4.png")));

    // Closing goes out at once, beside the service call.
    QPointer<GadgetsView> gone = dice;
    // The QPointer turns null when the window is destroyed, which shows that the window itself is
    // gone and not just unknown to the manager.
    emit dice->closed();
    QVERIFY(m_room.waitFor([&] { return received(*m_student).size() == 3; }));
    // Seen as a GadgetDestroyCmd, type names the tool to close. The command's own type, which the
    // dispatch checks, is read through BaseCmd.
    QCOMPARE(lastOf<GadgetDestroyCmd>(received(*m_student))->type, int(GadgetsDice));
    QVERIFY(sawRequest("destroy_class_tool"));
    QVERIFY(toolRequests("destroy_class_tool").first().contains("\"type\":5"));
    QTRY_VERIFY_WITH_TIMEOUT(!gone, 3000);
    QVERIFY(!manager()->getGadget(GadgetsDice));
}

void tst_GadgetsRoom::teacherRace()
{
    QVERIFY(enterAs(kTeacher));
    GadgetsInitialState state;
    // Short times, so that the count-in and the ring both run out within the 8000 ms allowed
    // below.
    state.racePrepareTime = 1;
    state.raceTotalTime = 1;
    manager()->setInitialState(state);
    QSignalSpy chosen(manager(), &GadgetsManager::raceChosen);

    auto race = qobject_cast<RaceGadgetsView *>(manager()->createGadget(GadgetsRace));
    QVERIFY(race);
    QCOMPARE(raceView(race), QStringLiteral("start"));
    emit race->raceStarted();
    QVERIFY(m_room.waitFor([&] { return received(*m_student).size() == 1; }));
    // Teacher and students use the same route and the same command for the race. Role 0 in the
    // request and student 0 in the command mark the teacher's start; a student's press carries 1
    // in both.
    QVERIFY(toolRequests("preemptive_answer").first().contains("\"role\":0"));
    auto start = lastOf<RaceGadgetStartCmd>(received(*m_student));
    QCOMPARE(start->uid, int(m_room.uid()));
    QCOMPARE(int(start->student), 0);
    QCOMPARE(raceView(race), QStringLiteral("prepare"));
    QCOMPARE(sceneValue(race, nullptr, "$raceTotalPeople").toInt(), 1);
    // The teacher's client keeps the list of pressers, from the accepted start until the result is
    // accepted. It is what the winner is drawn from.
    QVERIFY(manager()->messageHandler()->hasRaceParticipantList());

    // The same student pressing twice is listed and counted once.
    RaceGadgetStartCmd press;
    // A press is a RaceGadgetStartCmd too. The student flag set to 1 tells it from a teacher's
    // start, and uid names the presser.
    press.uid = int(LS::Test::kDemoStudent.uid);
    press.student = 1;
    m_student->sendCtrl(0, json(press));
    m_student->sendCtrl(0, json(press));
    m_room.settle();
    QTRY_COMPARE(manager()->messageHandler()->raceParticipantIdList(),
                 QList<int>{int(LS::Test::kDemoStudent.uid)});
    QCOMPARE(sceneValue(race, nullptr, "$raceCurrentPeople").toInt(), 1);

    // The ring runs out by itself: the presser is drawn and everybody hears of it.
    QVERIFY(m_room.waitFor([&] { return received(*m_student).size() == 2; }, 8000));
    QCOMPARE(lastOf<RaceGadgetFinishCmd>(received(*m_student))->uid,
             int(LS::Test::kDemoStudent.uid));
    QVERIFY(toolRequests("preemptive_choice").first().contains("\"choice_flag\":1"));
    QCOMPARE(raceView(race), QStringLiteral("finish"));
    QCOMPARE(sceneValue(race, nullptr, "$raceWinnerName").toString(),
             QString::fromUtf8(LS::Test::kDemoStudent.nickName));
    QVERIFY(!manager()->messageHandler()->hasRaceParticipantList());

    // Confirming closes the race elsewhere and brings the winner's seat forward.
    emit race->raceChosen();
    QVERIFY(m_room.waitFor([&] { return received(*m_student).size() == 3; }));
    QCOMPARE(lastOf<GadgetDestroyCmd>(received(*m_student))->type, int(GadgetsRace));
    QVERIFY(toolRequests("destroy_class_tool").first().contains("\"type\":2"));
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toInt(), int(LS::Test::kDemoStudent.uid));
    // Confirming closes the race for the others, but the teacher's own window stays and returns to
    // its first page. The next race below runs in this same view.
    QCOMPARE(raceView(race), QStringLiteral("start"));

    // A race nobody pressed ends without a winner.
    emit race->raceStarted();
    QVERIFY(m_room.waitFor([&] { return received(*m_student).size() == 4; }));
    // Ends the ring by hand instead of waiting for it to run out.
    emit race->raceFinished();
    QVERIFY(m_room.waitFor([&] { return received(*m_student).size() == 5; }, 8000));
    // No winner is written in two ways: the room gets uid -1, while the service gets choice_flag
    // -1 together with uid 0.
    QCOMPARE(lastOf<RaceGadgetFinishCmd>(received(*m_student))->uid, -1);
    QVERIFY(toolRequests("preemptive_choice").last().contains("\"choice_flag\":-1"));
    QVERIFY(toolRequests("preemptive_choice").last().contains("\"uid\":0"));
    emit race->raceChosen();
    QVERIFY(m_room.waitFor([&] { return received(*m_student).size() == 6; }));
    // Still 1 from the first race: confirming a race without a winner closes it but brings no seat
    // forward.
    QCOMPARE(chosen.count(), 1);
}

void tst_GadgetsRoom::teacherTimer()
{
    QVERIFY(enterAs(kTeacher));
    GadgetsInitialState state;
    state.timerDefaultTime = 90;
    manager()->setInitialState(state);

    auto timer = qobject_cast<TimerGadgetsView *>(manager()->createGadget(GadgetsTimer));
    QVERIFY(timer);
    QTRY_COMPARE(timer->getCurrentTime(), 90);
    QTest::qWait(100);
    QVERIFY(received(*m_student).isEmpty()); // opening the timer tells nobody
    timer->setCurrentTime(75);
    emit timer->startButtonClicked();
    QVERIFY(m_room.waitFor([&] { return received(*m_student).size() == 1; }));
    // The body carries the 75 set in the window, not the default of 90 it was opened with.
    QCOMPARE(toolRequests("start_counter").first(),
             QByteArray("{\"counter_cnt\":75,\"course_id\":\"") + LS::Test::kDemoLive.id + "\"}");
    QCOMPARE(lastOf<TimerGadgetStartCmd>(received(*m_student))->time, 75);
    QCOMPARE(sceneValue(timer, "main", "$clockStatus").toInt(), int(TimerGadgetsView::Running));
    QCOMPARE(sceneValue(timer, "main", "$clockTime").toInt(), 75);

    // The next teacher's timer opens on the duration just started.
    QPointer<GadgetsView> gone = timer;
    emit timer->closed();
    QVERIFY(m_room.waitFor([&] { return received(*m_student).size() == 2; }));
    QCOMPARE(lastOf<GadgetDestroyCmd>(received(*m_student))->type, int(GadgetsTimer));
    QVERIFY(sawRequest("destroy_class_tool"));
    // With the old window gone, the 75 read below has to come from a newly built one.
    QTRY_VERIFY_WITH_TIMEOUT(!gone, 3000);
    auto next = qobject_cast<TimerGadgetsView *>(manager()->createGadget(GadgetsTimer));
    QTRY_COMPARE(next->getCurrentTime(), 75);
}

void tst_GadgetsRoom::openTwiceRaisesOne()
{
    QVERIFY(enterAs(kTeacher));
    restoreNothing();
    GadgetsView *first = manager()->createGadget(GadgetsTimer);
    QVERIFY(first);
    // Opening an open tool returns the existing window instead of a second one; the count of
    // children at the end confirms it on the canvas.
    QCOMPARE(manager()->createGadget(GadgetsTimer), first);
    // The teacher's second open shakes the window.
    QTRY_VERIFY(sceneValue(first, nullptr, "shakeOffset").toReal() != 0.0);
    QCOMPARE(m_canvas->findChildren<TimerGadgetsView *>().size(), 1);
}

void tst_GadgetsRoom::studentFollows()
{
    QVERIFY(enterAs(kStudent));
    Participant &teacher = scriptedTeacher();
    GadgetsInitialState state;
    state.racePrepareTime = 1;
    // Has to come before the teacher's commands, which would otherwise open nothing.
    manager()->setInitialState(state);

    DiceGadgetPlayCmd show;
    teacher.sendCtrl(0, json(show));
    RaceGadgetStartCmd start;
    start.uid = int(kScriptedTeacherUid);
    teacher.sendCtrl(0, json(start));
    TimerGadgetStartCmd timerStart;
    timerStart.time = 600;
    teacher.sendCtrl(0, json(timerStart));
    m_room.settle();
    QTRY_COMPARE(openKinds(), (QList<int>{GadgetsTimer, GadgetsRace, GadgetsDice}));
    auto timer = qobject_cast<TimerGadgetsView *>(manager()->getGadget(GadgetsTimer));
    QCOMPARE(timer->pos(), QPoint(15, 15));
    QTRY_COMPARE_WITH_TIMEOUT(timer->getCurrentTime(), 599, 3000);

    // The count-in, then the race button; an accepted press tells the room.
    auto race = qobject_cast<RaceGadgetsView *>(manager()->getGadget(GadgetsRace));
    QCOMPARE(raceView(race), QStringLiteral("prepare"));
    QTRY_COMPARE_WITH_TIMEOUT(raceView(race), QStringLiteral("start"), 5000);
    emit race->raceStarted();
    QVERIFY(m_room.waitFor([&] { return !received(teacher).isEmpty(); }));
    QVERIFY(toolRequests("preemptive_answer").first().contains("\"role\":1"));
    auto press = lastOf<RaceGadgetStartCmd>(received(teacher));
    QCOMPARE(press->uid, int(m_room.uid()));
    QCOMPARE(int(press->student), 1);
    // The page moves on to "process" after the accepted press. If the service refuses, it stays on
    // "start", as the "student press" row of refusals() shows.
    QCOMPARE(raceView(race), QStringLiteral("process"));
    QVERIFY(!manager()->messageHandler()->hasRaceParticipantList());

    // Other students' presses are not the student's business.
    RaceGadgetStartCmd other;
    // The command names a second student, though the one scripted student sends it. The count of
    // pressers has to stay 0 on a student's client, where an observer would count it.
    other.uid = int(LS::Test::kDemoStudent2.uid);
    other.student = 1;
    m_student->sendCtrl(0, json(other));
    DiceGadgetPlayCmd thrown;
    thrown.number = 3;
    teacher.sendCtrl(0, json(thrown));
    RaceGadgetFinishCmd result;
    result.uid = -1;
    teacher.sendCtrl(0, json(result));
    m_room.settle();
    QTRY_COMPARE(raceView(race), QStringLiteral("finish"));
    QCOMPARE(sceneValue(race, nullptr, "$raceCurrentPeople").toInt(), 0);
    QCOMPARE(race->getRaceWinnerId(), -1);
    QCOMPARE(sceneValue(race, nullptr, "$raceWinnerName").toString(), QString());
    QObject *face = manager()->getGadget(GadgetsDice)->rootObject()->findChild<QObject *>("face");
    QTRY_VERIFY(face->property("source").toString().endsWith(QLatin1String("Image/3.png")));

    // A face the dice does not have is dropped.
    thrown.number = 9;
    teacher.sendCtrl(0, json(thrown));
    m_room.settle();
    // Leaves a wrongly accepted face time to appear; without the wait the old picture would pass
    // the check at once.
    QTest::qWait(1200);
    QVERIFY(face->property("source").toString().endsWith(QLatin1String("Image/3.png")));

    GadgetDestroyCmd close;
    // Sets the tool to close, here the race. The timer and the dice have to stay open.
    close.type = GadgetsRace;
    teacher.sendCtrl(0, json(close));
    m_room.settle();
    QTRY_VERIFY_WITH_TIMEOUT(!manager()->getGadget(GadgetsRace), 3000);
    QCOMPARE(openKinds(), (QList<int>{GadgetsTimer, GadgetsDice}));
}

void tst_GadgetsRoom::observerCountsEveryPress()
{
    QVERIFY(enterAs(kObserver));
    Participant &teacher = scriptedTeacher();
    GadgetsInitialState state;
    state.racePrepareTime = 1;
    manager()->setInitialState(state);

    RaceGadgetStartCmd start;
    start.uid = int(kScriptedTeacherUid);
    teacher.sendCtrl(0, json(start));
    RaceGadgetStartCmd press;
    press.uid = int(LS::Test::kDemoStudent.uid);
    press.student = 1;
    m_student->sendCtrl(0, json(press));
    m_student->sendCtrl(0, json(press));
    m_room.settle();
    GadgetsView *race = nullptr;
    // The macro evaluates its expression again on every try, so the assignment inside it fetches
    // the window as soon as the teacher's start has opened it.
    QTRY_VERIFY((race = manager()->getGadget(GadgetsRace)) != nullptr);
    // Two presses by the one student present count as 2 of 1. An observer keeps no list of
    // pressers, so repeated presses are not merged as they are on the teacher's client.
    QTRY_COMPARE(sceneValue(race, nullptr, "$raceCurrentPeople").toInt(), 2);
    QCOMPARE(sceneValue(race, nullptr, "$raceTotalPeople").toInt(), 1);
    QVERIFY(race->isObserver());
    QVERIFY(!race->rootObject()->isEnabled());
    QVERIFY(!manager()->messageHandler()->hasRaceParticipantList());
    QVERIFY(received(teacher).isEmpty());
}

void tst_GadgetsRoom::nothingBeforeRestoreOrAfterReset()
{
    QVERIFY(enterAs(kStudent));
    Participant &teacher = scriptedTeacher();
    // Sends one opening command for each tool. The extra 100 ms give the client time to act on
    // them, which matters most where the tools are expected to stay shut.
    auto sendAll = [&] {
        DiceGadgetPlayCmd show;
        teacher.sendCtrl(0, json(show));
        RaceGadgetStartCmd start;
        start.uid = int(kScriptedTeacherUid);
        teacher.sendCtrl(0, json(start));
        TimerGadgetStartCmd timer;
        timer.time = 30;
        teacher.sendCtrl(0, json(timer));
        m_room.settle();
        QTest::qWait(100);
    };
    sendAll();
    QCOMPARE(openKinds(), QList<int>());
    QVERIFY(!manager()->createGadget(GadgetsDice));

    restoreNothing();
    sendAll();
    QCOMPARE(openKinds().size(), 3);
    manager()->reset();
    QCOMPARE(openKinds(), QList<int>());
    // Gives the container back, so that the missing initial state is what keeps the tools shut in
    // the last round.
    manager()->setContainer(m_canvas);
    sendAll();
    QCOMPARE(openKinds(), QList<int>());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_canvas->findChildren<GadgetsView *>().isEmpty());
}

void tst_GadgetsRoom::answersAfterLeavingChangeNothing()
{
    QVERIFY(enterAs(kTeacher));
    GadgetsInitialState state;
    state.raceRemainTime = 1;
    state.raceParticipantIdList = {int(LS::Test::kDemoStudent.uid)};
    manager()->setInitialState(state);

    // The class is left while the service still has to answer the dice's opening, and
    // before the restored race would be drawn.
    QVERIFY(manager()->createGadget(GadgetsDice));
    manager()->reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The request does arrive although the manager was reset, so its answer comes to a client that
    // has already left. That answer must not send the dice's play command to the room.
    QVERIFY(sawRequest("sifter_result"));
    // Long enough for a draw that outlived the reset to show itself as a request or a command.
    QTest::qWait(1500);
    m_room.settle();
    QVERIFY(received(*m_student).isEmpty());
    QVERIFY(toolRequests("preemptive_choice").isEmpty());
    QCOMPARE(openKinds(), QList<int>());
}

bool tst_GadgetsRoom::openAndCloseEveryTool()
{
    const QList<GadgetsId> kinds{GadgetsTimer, GadgetsRace, GadgetsDice};
    // Guarded pointers, because the windows are deleted during the second wait and would dangle as
    // plain ones.
    QList<QPointer<GadgetsView>> windows;
    for (GadgetsId id : kinds)
        windows << manager()->createGadget(id);
    // Drawn at least once, so that their images reached the renderer.
    const bool shown = QTest::qWaitFor(
        [&] {
            return std::all_of(windows.cbegin(), windows.cend(),
                               [](const QPointer<GadgetsView> &w) { return w && w->isVisible(); });
        },
        3000);
    // Time for the renderer to take up the images before the windows are closed.
    QTest::qWait(50);
    for (GadgetsId id : kinds)
        manager()->removeGadget(id);
    const bool gone = QTest::qWaitFor(
        [&] {
            return std::all_of(windows.cbegin(), windows.cend(),
                               [](const QPointer<GadgetsView> &w) { return w.isNull(); });
        },
        5000);
    // Both parts are needed: a window that was never created is a null pointer and would count as
    // gone, but not as shown.
    return shown && gone;
}

// The tools opened and closed again and again during a class: every closed window takes
// its images with it.
void tst_GadgetsRoom::openAndCloseKeepsNoImages()
{
    QVERIFY(enterAs(kStudent));
    restoreNothing();
    // Warm-up rounds, so that memory taken once and kept for good is already part of the starting
    // figure.
    for (int i = 0; i < 3; ++i)
        QVERIFY(openAndCloseEveryTool());
    const qint64 before = Test::heapInUse();
    const int cycles = 25;
    for (int i = 0; i < cycles; ++i)
        QVERIFY(openAndCloseEveryTool());
    const qint64 grown = Test::heapInUse() - before;
    // The limit is 1 << 20 bytes, or 1024 KB, over all 25 rounds. That leaves about 41 KB a round
    // for noise, so even a modest amount kept per window adds up to a failure.
    QVERIFY2(
        grown < 1 << 20,
        qPrintable(QStringLiteral("%1 KB more after %2 rounds").arg(grown / 1024).arg(cycles)));
}

void tst_GadgetsRoom::refusals_data()
{
    QTest::addColumn<QString>("refused");

    // Each row refuses one more route for good, so later rows only use routes still open.
    QTest::newRow("dice") << QStringLiteral("sifter_result");
    QTest::newRow("timer start") << QStringLiteral("start_counter");
    QTest::newRow("race confirm") << QStringLiteral("destroy_class_tool");
    QTest::newRow("race result") << QStringLiteral("preemptive_choice");
    QTest::newRow("race start") << QStringLiteral("preemptive_answer");
    QTest::newRow("student press") << QStringLiteral("preemptive_answer");
}

void tst_GadgetsRoom::refusals()
{
    QFETCH(QString, refused);
    // Two rows refuse the same route, so the row's name tells the student's press from the
    // teacher's start. Renaming that row means changing this text too.
    const bool studentPress = QByteArray(QTest::currentDataTag()) == "student press";
    QVERIFY(enterAs(studentPress ? kStudent : kTeacher));
    GadgetsInitialState state;
    state.racePrepareTime = 1;
    state.raceTotalTime = 1;
    manager()->setInitialState(state);
    m_room.service()->addRoute(QStringLiteral("POST"), kToolPath + refused,
                               LS::Test::ScriptedReply::json("{\"code\":7,\"msg\":\"refused\"}"));
    // Keeps the characters alive for the lambda below, which hands them on as a plain C string
    // each time it is called.
    const std::string refusedPath = refused.toStdString();
    auto refusedOnce = [&] { return sawRequest(refusedPath.c_str()); };
    // The argument is the number of commands the test has rightly caused so far. The total has to
    // be unchanged after the refusal has had time to take effect.
    auto nothingSent = [&](int before) {
        QTest::qWait(200);
        m_room.settle();
        return received(*m_student).size() == before;
    };

    if (refused == QLatin1String("sifter_result")) {
        // A throw would give 1 % 6 + 1 = 2, a face other than the first. The dice still showing 1
        // therefore proves that the refused throw was not shown.
        Helper::setRandomSource([] { return 1u; });
        auto dice = qobject_cast<DiceGadgetsView *>(manager()->createGadget(GadgetsDice));
        QVERIFY(refusedOnce());
        emit dice->diceClicked();
        // The first request was the refused opening, which leaves the window usable; the second is
        // the throw.
        QVERIFY(sawRequest("sifter_result", 2));
        QVERIFY(nothingSent(0));
        QObject *face = dice->rootObject()->findChild<QObject *>("face");
        QTest::qWait(1200);
        QVERIFY(face->property("source").toString().endsWith(QLatin1String("Image/1.png")));
        return;
    }
    if (refused == QLatin1String("start_counter")) {
        auto timer = qobject_cast<TimerGadgetsView *>(manager()->createGadget(GadgetsTimer));
        timer->setCurrentTime(30);
        emit timer->startButtonClicked();
        QVERIFY(refusedOnce());
        QVERIFY(nothingSent(0));
        // A refused start leaves the clock on its default state instead of running it locally.
        QCOMPARE(sceneValue(timer, "main", "$clockStatus").toInt(), int(TimerGadgetsView::Default));
        return;
    }
    if (studentPress) {
        Participant &teacher = scriptedTeacher();
        RaceGadgetStartCmd start;
        start.uid = int(kScriptedTeacherUid);
        teacher.sendCtrl(0, json(start));
        m_room.settle();
        GadgetsView *race = nullptr;
        QTRY_VERIFY((race = manager()->getGadget(GadgetsRace)) != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(raceView(race), QStringLiteral("start"), 5000);
        emit qobject_cast<RaceGadgetsView *>(race)->raceStarted();
        QVERIFY(refusedOnce());
        QVERIFY(nothingSent(0));
        QCOMPARE(raceView(race), QStringLiteral("start"));
        return;
    }

    auto race = qobject_cast<RaceGadgetsView *>(manager()->createGadget(GadgetsRace));
    emit race->raceStarted();
    if (refused == QLatin1String("preemptive_answer")) {
        QVERIFY(refusedOnce());
        QVERIFY(nothingSent(0));
        QCOMPARE(raceView(race), QStringLiteral("start"));
        QVERIFY(!manager()->messageHandler()->hasRaceParticipantList());
        return;
    }
    // The two rows left both begin with an accepted start, which is the first command the student
    // gets.
    QVERIFY(m_room.waitFor([&] { return received(*m_student).size() == 1; }));
    if (refused == QLatin1String("preemptive_choice")) {
        QVERIFY(m_room.waitFor([&] { return !toolRequests("preemptive_choice").isEmpty(); }, 8000));
        QVERIFY(nothingSent(1));
        // With the result refused the race stays on "process" and keeps its pressers, so no winner
        // is shown that the service did not accept.
        QCOMPARE(raceView(race), QStringLiteral("process"));
        QVERIFY(manager()->messageHandler()->hasRaceParticipantList());
        return;
    }
    // The start and the result have both gone out here, so 2 is the number that must not grow.
    QVERIFY(m_room.waitFor([&] { return received(*m_student).size() == 2; }, 8000));
    QSignalSpy chosen(manager(), &GadgetsManager::raceChosen);
    emit race->raceChosen();
    QVERIFY(refusedOnce());
    // Confirming a race waits for the service: no destroy command goes out after the refusal.
    // Closing the dice window in teacherDice() differs, as its command does not wait for the
    // answer.
    QVERIFY(nothingSent(2));
    QCOMPARE(raceView(race), QStringLiteral("finish"));
    QCOMPARE(chosen.count(), 0);
}

int main(int argc, char **argv)
{
    // Written out instead of using QTEST_MAIN because the client's own application class is
    // needed. It is built before the test object and destroyed after it, as widgets need a living
    // application.
    CustomQApplication app(argc, argv);
    tst_GadgetsRoom test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gadgetsroom.moc"
