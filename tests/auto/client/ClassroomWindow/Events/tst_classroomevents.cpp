// The classroom window as the receiver of the room's events, with the client under test
// and scripted participants in a room of the local service.

#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/ControlSenderPolicy.h"
#include "Common/Sync/BaseCmd.h"
#include "CustomQApplication.h"
#include "RoomFixture.h"

#include <QPointer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace LS;
using namespace LS::Test;

namespace {

constexpr uint32_t kTeacher2 = 20009;
constexpr uint32_t kAssistant = 20012;
constexpr uint32_t kHost = 20001;
constexpr uint32_t kStranger = 30000;
constexpr uint32_t kBoardBit = 0x10;

// The control messages whose sender is checked, built for a sender; `named` is the uid
// the command speaks for, where it names one.
using CommandMaker = std::function<std::shared_ptr<BaseCmd>(uint32_t named)>;

template<typename Cmd> std::shared_ptr<BaseCmd> withUid(uint32_t uid)
{
    auto cmd = std::make_shared<Cmd>();
    cmd->uid = uid;
    return cmd;
}

std::shared_ptr<BaseCmd> answerCard(int state)
{
    auto cmd = std::make_shared<AnswerCardSyncCmd>();
    cmd->type = state;
    return cmd;
}

std::shared_ptr<BaseCmd> race(uint32_t uid, quint8 student)
{
    auto cmd = std::make_shared<RaceGadgetStartCmd>();
    cmd->uid = uid;
    cmd->student = student;
    return cmd;
}

QHash<QString, CommandMaker> commandMakers()
{
    return {
        {"handup", [](uint32_t u) { return withUid<HandupCmd>(u); }},
        {"away", [](uint32_t u) { return withUid<UserAFKStateChangedCmd>(u); }},
        {"congratulation", [](uint32_t u) { return withUid<ScoreSyncCmd>(u); }},
        {"race press", [](uint32_t u) { return race(u, 1); }},
        {"race start", [](uint32_t u) { return race(u, 0); }},
        {"close tool", [](uint32_t) { return std::make_shared<GadgetDestroyCmd>(); }},
        {"dice", [](uint32_t) { return std::make_shared<DiceGadgetPlayCmd>(); }},
        {"race finish", [](uint32_t) { return std::make_shared<RaceGadgetFinishCmd>(); }},
        {"timer", [](uint32_t) { return std::make_shared<TimerGadgetStartCmd>(); }},
        {"card prepared", [](uint32_t) { return answerCard(0); }},
        {"card committed", [](uint32_t) { return answerCard(1); }},
        {"card ended", [](uint32_t) { return answerCard(2); }},
        {"card closed", [](uint32_t) { return answerCard(3); }},
        {"praise", [](uint32_t u) { return withUid<PraiseCmd>(u); }},
        {"camera pre-open", [](uint32_t) { return std::make_shared<PreOpenCameraCmd>(); }},
        {"slide trigger", [](uint32_t) { return std::make_shared<PPTTriggerSyncCommand>(); }},
        {"echo", [](uint32_t u) { return withUid<ReportEchoCmd>(u); }},
        {"device bits",
         [](uint32_t) { return std::make_shared<UserDeviceAuthorizationStateCmd>(); }},
    };
}

} // namespace

class tst_ClassroomEvents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void controlSenders_data();
    void controlSenders();

private:
    void enterWithParticipants();

    RoomFixture m_room;
    QPointer<ClassroomWindow> m_window;
};

void tst_ClassroomEvents::initTestCase()
{
    QVERIFY(m_room.start());
}

void tst_ClassroomEvents::cleanupTestCase()
{
    m_room.stop();
}

void tst_ClassroomEvents::cleanup()
{
    delete m_window;
    m_room.leave();
}

void tst_ClassroomEvents::enterWithParticipants()
{
    QVERIFY(m_room.enter(9));
    m_room.participant(kDemoStudent.uid, 6, "小明");
    m_room.participant(kDemoStudent2.uid, 6, "小红", Zontra::USER_CHAT | kBoardBit);
    m_room.participant(kTeacher2, 9, "李老师");
    m_room.participant(kAssistant, 12, "助教");
    m_room.participant(kHost, 3, "主讲");
    QVERIFY(m_room.waitFor([this] { return m_room.users().size() == 6; }));
    m_room.settle();
}

void tst_ClassroomEvents::controlSenders_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<uint>("sender");
    QTest::addColumn<uint>("named"); // the uid the command speaks for
    QTest::addColumn<bool>("taken");

    const uint student = kDemoStudent.uid;
    const uint boardStudent = kDemoStudent2.uid;
    // Notices that speak for a user: from anybody, for themselves only.
    QTest::newRow("handup, own") << "handup" << student << student << true;
    QTest::newRow("handup, for another") << "handup" << student << boardStudent << false;
    QTest::newRow("away, own") << "away" << boardStudent << boardStudent << true;
    QTest::newRow("away, teacher for a student") << "away" << kTeacher2 << student << false;
    QTest::newRow("congratulation, own") << "congratulation" << student << student << true;
    QTest::newRow("congratulation, for another")
        << "congratulation" << boardStudent << student << false;
    QTest::newRow("race press, own") << "race press" << student << student << true;
    QTest::newRow("race press, teacher for a student")
        << "race press" << kTeacher2 << student << false;
    // Commands that drive the class: the host, teachers and assistants.
    QTest::newRow("race start, teacher") << "race start" << kTeacher2 << kTeacher2 << true;
    QTest::newRow("race start, student") << "race start" << student << student << false;
    QTest::newRow("close tool, assistant") << "close tool" << kAssistant << 0u << true;
    QTest::newRow("close tool, board student") << "close tool" << boardStudent << 0u << false;
    QTest::newRow("dice, host") << "dice" << kHost << 0u << true;
    QTest::newRow("dice, student") << "dice" << student << 0u << false;
    QTest::newRow("race finish, teacher") << "race finish" << kTeacher2 << 0u << true;
    QTest::newRow("race finish, stranger") << "race finish" << kStranger << 0u << false;
    QTest::newRow("timer, assistant") << "timer" << kAssistant << 0u << true;
    QTest::newRow("timer, student") << "timer" << student << 0u << false;
    QTest::newRow("card prepared, teacher") << "card prepared" << kTeacher2 << 0u << true;
    QTest::newRow("card prepared, student") << "card prepared" << student << 0u << false;
    QTest::newRow("card ended, host") << "card ended" << kHost << 0u << true;
    QTest::newRow("card closed, board student") << "card closed" << boardStudent << 0u << false;
    QTest::newRow("praise, host") << "praise" << kHost << student << true;
    QTest::newRow("praise, board student") << "praise" << boardStudent << student << false;
    QTest::newRow("camera pre-open, assistant") << "camera pre-open" << kAssistant << 0u << true;
    QTest::newRow("camera pre-open, student") << "camera pre-open" << student << 0u << false;
    // Operable students step slides too.
    QTest::newRow("slide trigger, board student") << "slide trigger" << boardStudent << 0u << true;
    QTest::newRow("slide trigger, teacher") << "slide trigger" << kTeacher2 << 0u << true;
    QTest::newRow("slide trigger, student") << "slide trigger" << student << 0u << false;
    QTest::newRow("slide trigger, stranger") << "slide trigger" << kStranger << 0u << false;
    // Unchecked kinds.
    QTest::newRow("card committed, student") << "card committed" << student << 0u << true;
    QTest::newRow("card committed, stranger") << "card committed" << kStranger << 0u << true;
    QTest::newRow("echo, student") << "echo" << student << kDemoTeacher.uid << true;
    QTest::newRow("device bits, student") << "device bits" << student << 0u << true;
}

void tst_ClassroomEvents::controlSenders()
{
    QFETCH(QString, command);
    QFETCH(uint, sender);
    QFETCH(uint, named);
    QFETCH(bool, taken);
    enterWithParticipants();
    m_window = new ClassroomWindow;
    CourseInfo course = m_window->GetCourseInfo();
    course.host_uid = kHost;
    m_window->UpdateCourseInfo(course);

    const CommandMaker make = commandMakers().value(command);
    QVERIFY(make);
    const std::shared_ptr<BaseCmd> cmd = make(named);
    QCOMPARE(ControlSenderPolicy::allows(*cmd, sender), taken);
}

int main(int argc, char **argv)
{
    CustomQApplication app(argc, argv);
    tst_ClassroomEvents test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_classroomevents.moc"
