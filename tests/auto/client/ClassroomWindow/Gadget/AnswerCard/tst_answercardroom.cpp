// The answer card in a class: the client under test as the teacher, a student or staff,
// with scripted participants and the local service's course routes. The test stands in
// for the canvas: it makes the role object from the first card state, as the canvas
// does, and hands it the commands 12 that the room delivers. What the client tells the
// room is read from what the participants received; students' commits are posted to the
// service with their own keys.

#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerCardAdmin.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerCardStudent.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerCardTeacher.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerChoiceWidget.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerHttpProxy.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerOptionChoiceWidget.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerOptionSettingWidget.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerResultWidget.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerSettingWidget.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerStatisticsContentWidget.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerStatisticsSummary.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerStatisticsTableModel.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerStatisticsTableView.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerStatisticsWidget.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Sync/ForeignText.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/ToastWidget.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "CustomQApplication.h"
#include "DemoState.h"
#include "Http/Gadget/GadgetHttpHelper.h"
#include "LocalService.h"
#include "RoomFixture.h"

#include "IZoneFrame.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>

namespace LS {
namespace Test {
// The answer card's routes, registered again to undo a test's replacement.
void registerAnswerCardRoutes(LocalService &service, const std::shared_ptr<DemoState> &state);
} // namespace Test
} // namespace LS

using namespace LS;
using LS::Test::RoomFixture;
using Zontra::Test::Participant;

namespace {

// Role numbers as the room knows them. The fixture takes them when somebody enters, and openCard
// compares the local user's role with them to choose between the teacher, student and staff card.
constexpr int kTeacher = 9;
constexpr int kStudent = 6;
constexpr int kStaff = 12;
// prepareOnService speaks under this uid even in tests where no such participant is in the room:
// the service is addressed over HTTP, apart from the room.
constexpr uint32_t kScriptedTeacherUid = 20001;
// Starts with a slash because it is compared with the whole path of a recorded request and names a
// route. serviceCall builds its URL without that slash, as baseUrl() already ends in one.
const QString kCoursePath = QStringLiteral("/api/v1/course/");

std::string json(const BaseCmd &cmd)
{
    return ConvertSyncCmdToJson(&cmd).toStdString();
}

// A notice such as AnswerCardCommitted or AnswerCardClosed needs no lists, so both default to
// empty. A start carries options and placeholders, an end carries results only.
std::string
cardCmd(int state, const QVector<QString> &options = {}, const QVector<QString> &results = {})
{
    AnswerCardSyncCmd cmd;
    cmd.type = state;
    cmd.options = options;
    cmd.results = results;
    return json(cmd);
}

// The answer-card commands a participant received from the client under test.
QList<AnswerCardSyncCmd> cardCommands(const Participant &participant)
{
    QList<AnswerCardSyncCmd> commands;
    for (const auto &event : participant.eventsOf("ctrl_message")) {
        // The sender must be the client under test. Commands from other scripted participants are
        // left out, so a count such as size() == 1 speaks of the client's own sending, also where
        // it plays a student.
        if (event.a != LS::Test::kDemoTeacher.uid)
            continue;
        const auto cmd = ConvertJsonToSyncCmd(QByteArray::fromStdString(event.data));
        // The cast gives null for any other kind of command, which is then skipped. The card is
        // copied because cmd owns the object and ends with this pass of the loop.
        if (auto card = dynamic_cast<const AnswerCardSyncCmd *>(cmd.get()))
            commands << *card;
    }
    return commands;
}

// Keeps the order of arrival, so one comparison checks a whole life cycle: a card that is started,
// ended and closed gives 0, 2, 3.
QList<int> states(const QList<AnswerCardSyncCmd> &commands)
{
    QList<int> list;
    for (const AnswerCardSyncCmd &cmd : commands)
        list << cmd.type;
    return list;
}

// Searches all descendants of the window. A toast that exists but is hidden does not count, while
// one left over from an earlier step does for as long as it is visible.
bool toastShown(const QWidget *window)
{
    for (const ToastWidget *toast : window->findChildren<ToastWidget *>()) {
        if (toast->isVisible())
            return true;
    }
    return false;
}

// JSON arrays compare element by element, so a check against this also fixes the order of
// questions, results or participants.
QJsonArray array(const QStringList &strings)
{
    return QJsonArray::fromStringList(strings);
}

} // namespace

// One room fixture and one classroom window serve all tests. Each test enters with a role, lets
// openCard build the card from the service's state, and then drives it through room commands or
// widget clicks. cleanup() undoes all of this, so the tests do not depend on their order.
class tst_AnswerCardRoom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void teacherRunsACard();
    void teacherThrottlesAndPublishesKeptResults();
    void teacherPrepareFailures();
    void statisticsShowNamesOnOneLine_data();
    void statisticsShowNamesOnOneLine();
    void studentAnswers();
    void studentEndWhileCommitPending();
    void studentReentry_data();
    void studentReentry();
    void staffFollowsReadOnly();
    void serviceChecksCommits();
    void serviceTellsStudentsOnlySingleOrMultiple();

private:
    bool enterAs(int role);
    Participant &scriptedTeacher();
    void openCard();
    QJsonObject serviceCall(uint32_t uid, const QString &command, const QJsonObject &body);
    QJsonObject prepareOnService(const QStringList &options, const QStringList &results);
    QJsonObject commitOnService(uint32_t uid, const QString &key, const QString &answer);
    QList<QJsonObject> requests(const QString &command) const;
    void restoreRoutes();

    RoomFixture m_room;
    // Has no parent, so cleanupTestCase deletes it. It lives through all tests, and the staff test
    // emits its full-screen signal.
    ClassroomWindow *m_classroom = nullptr;
    // Parent of the role object and of the state helper. As a QPointer it is null until enterAs
    // has made the widget, so cleanup can delete it even after a test that failed early.
    QPointer<QWidget> m_canvas;
    // Null before openCard and again once the card is deleted. The connection that delivers
    // commands tests it each time, since the room may deliver a command when there is no card.
    QPointer<AnswerCard> m_card;
    int m_role = 0;
    QNetworkAccessManager *m_network = nullptr;
};

// A failure here keeps Qt Test from running the test functions at all, so they can rely on a
// started room and on the two connections made below.
void tst_AnswerCardRoom::initTestCase()
{
    QVERIFY(m_room.start());
    m_network = new QNetworkAccessManager(this);
    m_classroom = new ClassroomWindow;
    ZoneFrameWrapper *bridge = m_room.bridge();
    // The classroom's dispatch of command 12, which comes later, and the canvas's hand-over.
    connect(bridge, &ZoneFrameWrapper::signal_on_ctrl_message, this,
            [bridge](uint sender, uint, uchar, const QByteArray &text) {
                // Text that is not an answer-card command yields null from the cast and goes no
                // further.
                const auto cmd = ConvertJsonToSyncCmd(text);
                auto card = dynamic_cast<const AnswerCardSyncCmd *>(cmd.get());
                // The sender is known only at this point, as the next signal carries the command
                // alone. A start sent by a classmate must therefore be dropped here, which
                // studentAnswers checks.
                if (card && AnswerCard::acceptsSender(*card, sender))
                    emit bridge->signal_sync_answer_card(*card);
            });
    // A command that arrives before openCard finds no card and is lost. A card already running by
    // then has to come from the service's state instead.
    connect(bridge, &ZoneFrameWrapper::signal_sync_answer_card, this,
            [this](const AnswerCardSyncCmd &cmd) {
                if (m_card)
                    m_card->processSync(cmd);
            });
}

void tst_AnswerCardRoom::cleanupTestCase()
{
    delete m_classroom;
    m_room.stop();
}

// Qt Test calls this after each test, failed ones included, so no step may assume that the test
// got as far as making a card.
void tst_AnswerCardRoom::cleanup()
{
    if (m_card)
        m_card->destroy();
    // Deleting through the QPointer is harmless if the card is already gone. It comes before the
    // canvas, which was given to the card as its parent.
    delete m_card;
    delete m_canvas;
    m_room.leave();
    // A scripted reply set by one test, such as the refused prepare_card, would otherwise answer
    // the requests of the next one.
    restoreRoutes();
    {
        // The local service works on the same cards, hence the lock. A card left behind would make
        // the next prepareOnService fail, because the service refuses a second card while one
        // runs.
        QMutexLocker locker(&m_room.demo()->lock);
        m_room.demo()->answerCards().clear();
    }
    // Carries out pending deleteLater() calls now, so that windows closed by this test are gone
    // before the next one begins.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Returns false without making a canvas if the room cannot be entered, so callers wrap it in
// QVERIFY.
bool tst_AnswerCardRoom::enterAs(int role)
{
    if (!m_room.enter(role))
        return false;
    m_role = role;
    m_canvas = new QWidget;
    m_canvas->resize(1200, 800);
    m_canvas->show();
    // Forgets the requests made while entering. What requests() returns then belongs to the test
    // itself, and first() means its first request.
    m_room.service()->clearRequests();
    return true;
}

// Settles the room before returning, so that a test can let this teacher send commands right away.
// The participant belongs to the fixture.
Participant &tst_AnswerCardRoom::scriptedTeacher()
{
    Participant &teacher = m_room.participant(kScriptedTeacherUid, kTeacher, "李老师");
    m_room.settle();
    return teacher;
}

// As the canvas does: the first card state makes the role object of the local user.
void tst_AnswerCardRoom::openCard()
{
    // A child of the canvas, so it goes away with it in cleanup.
    auto *helper = new GadgetHttpHelper(m_room.courseId(), m_canvas);
    bool answered = false;
    connect(helper, &GadgetHttpHelper::answercardStatusUpdated, m_canvas,
            [this, &answered](const AnswerCardGadgetStatus &status) {
                // Set before any early return: the wait below ends with the reply, and the
                // separate check of m_card then tells whether a role object came out of it.
                answered = true;
                // A further state from the same helper must not make a second role object.
                if (m_card)
                    return;
                Zontra::UserInfo self;
                // Anything but 0 means the local user could not be read. Without a role no card is
                // made, and the last check of this function fails.
                if (m_room.frame()->get_local_user(self) != 0)
                    return;
                if (self.role == kStudent)
                    m_card = new AnswerCardStudent(m_canvas);
                else if (self.role == kStaff)
                    m_card = new AnswerCardAdmin(m_canvas);
                else if (self.role == kTeacher)
                    m_card = new AnswerCardTeacher(m_canvas);
                // The role object starts from the state just received. With a card already
                // running, its window is there when openCard returns, so the re-entry tests look
                // at it without waiting.
                if (m_card)
                    m_card->initStatus(status, m_canvas);
            });
    helper->fetchAllGadgetStatus();
    QVERIFY(m_room.waitFor([&] { return answered; }));
    QVERIFY(m_card);
}

// Posts as any user: the ls-uid header says who is calling, whatever role the client under test
// has. It blocks until the reply is finished, with the wait left to the fixture.
QJsonObject
tst_AnswerCardRoom::serviceCall(uint32_t uid, const QString &command, const QJsonObject &body)
{
    QNetworkRequest request(QUrl(m_room.baseUrl() + QStringLiteral("api/v1/course/") + command));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("ls-uid", QByteArray::number(uid));
    QNetworkReply *reply = m_network->post(request, QJsonDocument(body).toJson());
    m_room.waitFor([reply] { return reply->isFinished(); });
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer;
}

// Goes past the client, so the room hears nothing; a test that needs the start there sends it
// itself. The results are the real ones, not placeholders. A code of 0 means the card was
// accepted.
QJsonObject tst_AnswerCardRoom::prepareOnService(const QStringList &options,
                                                 const QStringList &results)
{
    return serviceCall(kScriptedTeacherUid, QStringLiteral("prepare_card"),
                       {{"course_id", m_room.courseId()},
                        {"options", array(options)},
                        {"results", array(results)},
                        {"participants", array({QStringLiteral("10002/小明")})}});
}

// uid and key are separate so that a test can let them disagree, as 10004 with the key of 10002.
// No question number is sent: successive calls answer successive questions.
QJsonObject
tst_AnswerCardRoom::commitOnService(uint32_t uid, const QString &key, const QString &answer)
{
    return serviceCall(
        uid, QStringLiteral("commit_answer"),
        {{"course_id", m_room.courseId()}, {"answer", answer}, {"student_key", key}});
}

// Bodies in the order the service recorded them, since its list was last cleared. The path must
// match exactly.
QList<QJsonObject> tst_AnswerCardRoom::requests(const QString &command) const
{
    QList<QJsonObject> bodies;
    for (const auto &request : m_room.service()->requests()) {
        if (request.path == kCoursePath + command)
            bodies << QJsonDocument::fromJson(request.body).object();
    }
    return bodies;
}

// Registering the routes again replaces what a test put in their place. The shared pointer gets a
// deleter that does nothing because the fixture owns the state; the default one would delete it a
// second time.
void tst_AnswerCardRoom::restoreRoutes()
{
    LS::Test::registerAnswerCardRoutes(
        *m_room.service(),
        std::shared_ptr<LS::Test::DemoState>(m_room.demo(), [](LS::Test::DemoState *) {}));
}

void tst_AnswerCardRoom::teacherRunsACard()
{
    QVERIFY(enterAs(kTeacher));
    Participant &xiaoming = m_room.participant(10002, kStudent, "小明");
    Participant &xiaohong = m_room.participant(10004, kStudent, "小红");
    m_room.settle();
    openCard();
    auto *teacher = qobject_cast<AnswerCardTeacher *>(m_card);
    QVERIFY(teacher);
    // No card runs on the service yet, so opening the card must not bring up the statistics.
    QVERIFY(!teacher->statisticsWidget());

    teacher->showAnswerCard();
    AnswerSettingWidget *setting = teacher->settingWidget();
    QVERIFY(setting);
    // Buttons follow the letters: 0 and 2 on the first question make "AC", and button 1 on the
    // question added next makes "B".
    setting->page(0)->buttons().at(0)->click();
    setting->page(0)->buttons().at(2)->click();
    setting->addOne();
    setting->page(1)->buttons().at(1)->click();
    setting->startButton()->click();

    // Every student takes part; the service hears the key.
    QVERIFY(m_room.waitFor([&] { return !requests("prepare_card").isEmpty(); }));
    const QJsonObject prepare = requests("prepare_card").first();
    QCOMPARE(prepare.value("course_id").toString(), m_room.courseId());
    // Each participant is written as uid, slash and name. This is the same key a student later
    // commits under.
    QCOMPARE(prepare.value("participants").toArray(), array({"10002/小明", "10004/小红"}));
    QCOMPARE(prepare.value("options").toArray(), array({"ABCD", "ABCD"}));
    QCOMPARE(prepare.value("results").toArray(), array({"AC", "B"}));

    // The room hears of the card, but not of its key.
    QVERIFY(m_room.waitFor([&] { return cardCommands(xiaohong).size() == 1; }));
    for (const Participant *student : {&xiaoming, &xiaohong}) {
        QVERIFY(m_room.waitFor([&] { return cardCommands(*student).size() == 1; }));
        const AnswerCardSyncCmd started = cardCommands(*student).first();
        QCOMPARE(started.type, int(AnswerCardPrepared));
        QCOMPARE(started.options, (QVector<QString>{"ABCD", "ABCD"}));
        // Placeholders keep only the kind of question: "AC" has several letters and becomes "AB",
        // "B" has one and becomes "A".
        QCOMPARE(started.results, (QVector<QString>{"AB", "A"}));
    }
    QTRY_VERIFY(!teacher->settingWidget());
    QTRY_VERIFY(teacher->statisticsWidget());
    AnswerStatisticsWidget *stats = teacher->statisticsWidget();
    QCOMPARE(stats->page(0)->summary()->countText(), QStringLiteral("0/2"));
    // The teacher's own object must still hold the real key after the room was sent placeholders,
    // since ending the card publishes it.
    QCOMPARE(teacher->results(), (QVector<QString>{"AC", "B"}));

    // A student answers: the service counts it, the notice brings the teacher's figures.
    QCOMPARE(commitOnService(10002, "10002/小明", "AC").value("code").toInt(), 0);
    // The notice carries no answer. It only prompts the teacher's client to ask the service for
    // the state, which is why the commit has to come first and the check below allows some
    // seconds.
    xiaoming.sendCtrl(0, cardCmd(AnswerCardCommitted));
    QTRY_COMPARE_WITH_TIMEOUT(stats->page(0)->summary()->countText(), QStringLiteral("1/2"), 5000);
    // The rate counts all students taking part, not only those who answered: one right answer from
    // two students is 50%.
    QCOMPARE(stats->page(0)->summary()->rateText(), QStringLiteral("50%"));

    // End: the room gets the real results; the statistics offer restart and close.
    stats->endButton()->click();
    QVERIFY(m_room.waitFor([&] { return cardCommands(xiaoming).size() == 2; }));
    // Type 3 ends the card but keeps it on the service. Type 4, sent by the restart below, removes
    // it.
    QCOMPARE(requests("destroy_class_tool").last().value("type").toInt(), 3);
    const AnswerCardSyncCmd ended = cardCommands(xiaoming).last();
    QCOMPARE(ended.type, int(AnswerCardEnded));
    QCOMPARE(ended.results, (QVector<QString>{"AC", "B"}));
    QVERIFY(ended.options.isEmpty());
    QTRY_VERIFY(stats->restartButton()->isVisible());
    QVERIFY(stats->isClosable());
    QVERIFY(!teacher->proxy()->isStatusTimerActive());

    // Restart: the card goes for everybody and a new setting window opens.
    QPointer<AnswerStatisticsWidget> closing(stats);
    stats->restartButton()->click();
    QVERIFY(m_room.waitFor([&] { return cardCommands(xiaohong).size() == 3; }));
    QCOMPARE(requests("destroy_class_tool").last().value("type").toInt(), 4);
    QCOMPARE(cardCommands(xiaohong).last().type, int(AnswerCardClosed));
    QTRY_VERIFY(!closing);
    QVERIFY(teacher->settingWidget());
    QVERIFY(!teacher->statisticsWidget());
    QCOMPARE(states(cardCommands(xiaoming)), (QList<int>{0, 2, 3}));
    {
        QMutexLocker locker(&m_room.demo()->lock);
        // After the close the service must hold no card for this course, or the next start from
        // the new setting window would be refused.
        QVERIFY(!m_room.demo()->answerCards().contains(m_room.courseId()));
    }
}

void tst_AnswerCardRoom::teacherThrottlesAndPublishesKeptResults()
{
    QVERIFY(enterAs(kTeacher));
    Participant &student = m_room.participant(10002, kStudent, "小明");
    m_room.settle();
    // The card was prepared before this client came back: it knows no results of its own.
    QCOMPARE(prepareOnService({"ABC", "ABCD"}, {"B", "AD"}).value("code").toInt(), 0);
    openCard();
    auto *teacher = qobject_cast<AnswerCardTeacher *>(m_card);
    QVERIFY(teacher);
    QVERIFY(teacher->statisticsWidget());
    // These can only have come from the service's state, as no setting window was used in this
    // test.
    QCOMPARE(teacher->results(), (QVector<QString>{"B", "AD"}));
    QVERIFY(!teacher->statisticsWidget()->endButton()->isHidden());

    // Ten notices within a second ask for the state once.
    m_room.service()->clearRequests();
    for (int i = 0; i < 10; ++i)
        student.sendCtrl(0, cardCmd(AnswerCardCommitted));
    m_room.settle();
    // The first wait gives the joined request time to go out. The second, with the count still at
    // 1, shows that no late request follows for the remaining notices.
    QTest::qWait(1500);
    QCOMPARE(requests("get_class_tool").size(), 1);
    QTest::qWait(1200);
    QCOMPARE(requests("get_class_tool").size(), 1);

    teacher->statisticsWidget()->endButton()->click();
    QVERIFY(m_room.waitFor([&] { return !cardCommands(student).isEmpty(); }));
    QCOMPARE(cardCommands(student).first().type, int(AnswerCardEnded));
    QCOMPARE(cardCommands(student).first().results, (QVector<QString>{"B", "AD"}));
}

// A student's name in the teacher's figures is the one-line bounded form every view shows,
// whether the room still has the student or only the service's key names them.
void tst_AnswerCardRoom::statisticsShowNamesOnOneLine_data()
{
    QTest::addColumn<bool>("inRoom");
    QTest::newRow("student in the room") << true;
    QTest::newRow("student gone, named by the service's key") << false;
}

void tst_AnswerCardRoom::statisticsShowNamesOnOneLine()
{
    QFETCH(bool, inRoom);
    QVERIFY(enterAs(kTeacher));
    // Both troubles in one name: a line break and a length far beyond what a view shows.
    const std::string name = RoomFixture::twoLineName() + RoomFixture::longName(10000);
    Participant &student = m_room.participant(10002, kStudent, name);
    m_room.settle();
    // The key holds the raw name, so the long two-line form also reaches the client through the
    // service.
    const QString key = QStringLiteral("10002/") + QString::fromStdString(name);
    // Not prepareOnService, because that one always names a participant with a short name.
    QCOMPARE(serviceCall(kScriptedTeacherUid, QStringLiteral("prepare_card"),
                         {{"course_id", m_room.courseId()},
                          {"options", array({"ABCD"})},
                          {"results", array({"B"})},
                          {"participants", array({key})}})
                 .value("code")
                 .toInt(),
             0);
    QCOMPARE(commitOnService(10002, key, "B").value("code").toInt(), 0);
    if (!inRoom) {
        student.leave();
        m_room.settle();
    }
    openCard();
    auto *teacher = qobject_cast<AnswerCardTeacher *>(m_card);
    QVERIFY(teacher);
    QVERIFY(teacher->statisticsWidget());
    const QAbstractItemModel *rows =
        teacher->statisticsWidget()->page(0)->table()->statisticsModel();
    QTRY_COMPARE_WITH_TIMEOUT(rows->rowCount(), 1, 5000);
    const QString shown = rows->index(0, 0).data().toString();
    // Both rows of the table expect the same text, so a student who left must look no different
    // from one still present.
    QCOMPARE(shown, ForeignText::name(name));
    QVERIFY(!shown.contains(QLatin1Char('\n')));
    QVERIFY(shown.size() <= ForeignText::kNameLength);
}

void tst_AnswerCardRoom::teacherPrepareFailures()
{
    QVERIFY(enterAs(kTeacher));
    Participant &student = m_room.participant(10002, kStudent, "小明");
    m_room.settle();
    openCard();
    auto *teacher = qobject_cast<AnswerCardTeacher *>(m_card);
    teacher->showAnswerCard();
    AnswerSettingWidget *setting = teacher->settingWidget();
    setting->page(0)->buttons().at(0)->click();

    // The service refuses: a notice, the buttons back, nothing told to the room.
    m_room.service()->addRoute(QStringLiteral("POST"), kCoursePath + QStringLiteral("prepare_card"),
                               LS::Test::ScriptedReply::json("{\"code\":7,\"msg\":\"no\"}"));
    setting->startButton()->click();
    // Checked before events are processed again, so the reply cannot have arrived yet: the click
    // itself disables the button, which prevents a second start meanwhile.
    QVERIFY(!setting->startButton()->isEnabled());
    QTRY_VERIFY(toastShown(setting));
    QVERIFY(setting->startButton()->isEnabled());
    QVERIFY(teacher->settingWidget());

    // The room's users cannot be read: the same, and no request at all.
    restoreRoutes();
    m_room.service()->clearRequests();
    m_room.frame()->leave_room();
    // The toast of the first failure may still be visible and would satisfy toastShown at once.
    for (ToastWidget *toast : setting->findChildren<ToastWidget *>())
        delete toast;
    setting->startButton()->click();
    // Here too the button is disabled first and comes back with the notice, although no request is
    // involved.
    QVERIFY(!setting->startButton()->isEnabled());
    QTRY_VERIFY(toastShown(setting));
    QVERIFY(setting->startButton()->isEnabled());
    QVERIFY(requests("prepare_card").isEmpty());
    QVERIFY(cardCommands(student).isEmpty());
}

void tst_AnswerCardRoom::studentAnswers()
{
    QVERIFY(enterAs(kStudent));
    Participant &teacher = scriptedTeacher();
    Participant &classmate = m_room.participant(10002, kStudent, "小明");
    m_room.settle();
    openCard();
    auto *student = qobject_cast<AnswerCardStudent *>(m_card);
    QVERIFY(student);
    QVERIFY(!student->choiceWidget());

    // Not from a teacher, or not started: nothing opens.
    classmate.sendCtrl(0, cardCmd(AnswerCardPrepared, {"ABCD"}, {"A"}));
    teacher.sendCtrl(0, cardCmd(AnswerCardEnded, {}, {"A"}));
    teacher.sendCtrl(0, cardCmd(AnswerCardClosed));
    m_room.settle();
    // Nothing can be waited for when nothing should happen, so the test leaves some time before it
    // checks that no window opened.
    QTest::qWait(100);
    QVERIFY(!student->choiceWidget() && !student->resultWidget());
    QVERIFY(!student->isStarted());

    // The teacher's card, with placeholders only.
    QCOMPARE(prepareOnService({"ABCD", "ABC", "ABCD"}, {"AC", "B", "D"}).value("code").toInt(), 0);
    teacher.sendCtrl(0, cardCmd(AnswerCardPrepared, {"ABCD", "ABC", "ABCD"}, {"AB", "A", "A"}));
    QTRY_VERIFY(student->choiceWidget());
    AnswerChoiceWidget *choice = student->choiceWidget();
    // The kind of question is read from the placeholder's length: "AB" gives multiple choice, "A"
    // single choice.
    QCOMPARE(choice->page(0)->type(), AnswerOptionChoiceWidget::MultipleChoice);
    QCOMPARE(choice->page(1)->type(), AnswerOptionChoiceWidget::SingleChoice);
    QCOMPARE(choice->page(1)->optionsString(), QStringLiteral("ABC"));

    choice->page(0)->buttons().at(0)->click();
    choice->page(0)->buttons().at(2)->click();
    choice->commitButton()->click();
    // The next question comes only after the service has accepted the answer, hence the wait. By
    // then the commit request is certain to be recorded.
    QTRY_COMPARE(choice->currentQuestion(), 1);
    const QJsonObject commit = requests("commit_answer").first();
    QCOMPARE(commit.value("answer").toString(), QStringLiteral("AC"));
    QCOMPARE(commit.value("student_key").toString(), GadgetHttpHelper::getStringKey());
    QVERIFY(commit.value("student_key").toString().startsWith(QStringLiteral("10001/")));
    QVERIFY(m_room.waitFor([&] { return cardCommands(teacher).size() == 1; }));
    QCOMPARE(cardCommands(teacher).first().type, int(AnswerCardCommitted));

    // Refused: the question stays, a notice, no notice to the room; a resend goes through.
    m_room.service()->addRoute(QStringLiteral("POST"),
                               kCoursePath + QStringLiteral("commit_answer"),
                               LS::Test::ScriptedReply::json("{\"code\":30,\"msg\":\"no\"}"));
    choice->page(1)->buttons().at(1)->click();
    choice->commitButton()->click();
    QTRY_VERIFY(toastShown(choice));
    QCOMPARE(choice->currentQuestion(), 1);
    QVERIFY(choice->commitButton()->isEnabled());
    m_room.settle();
    // Still the one notice from the first question: a refused commit must not make the teacher's
    // client ask for new figures.
    QCOMPARE(cardCommands(teacher).size(), 1);
    restoreRoutes();
    // Nothing is selected again: the choice of "B" has to survive the refusal.
    choice->commitButton()->click();
    QTRY_COMPARE(choice->currentQuestion(), 2);
    QVERIFY(m_room.waitFor([&] { return cardCommands(teacher).size() == 2; }));

    // The last answer: the waiting result.
    choice->page(2)->buttons().at(2)->click();
    choice->commitButton()->click();
    QTRY_VERIFY(student->resultWidget());
    QTRY_VERIFY(!student->choiceWidget());
    AnswerResultWidget *result = student->resultWidget();
    QCOMPARE(result->headline(), QStringLiteral("你已经完成答题，请等待老师公布答案"));
    QCOMPARE(result->myAnswerTexts(), (QStringList{"AC", "B", "C"}));
    // Until the card ends the student has only placeholders, so the results stay blank instead of
    // showing "AB" or "A" as if they were the key.
    QCOMPARE(result->resultTexts(), (QStringList{"", "", ""}));
    {
        // The service counts three answers under the client's uid, so the refused attempt left
        // none behind. The block releases the lock before the test goes on.
        QMutexLocker locker(&m_room.demo()->lock);
        QCOMPARE(m_room.demo()->answerCards().value(m_room.courseId()).answers.value(10001).size(),
                 3);
    }

    // The end marks the answers; the close takes the window away.
    teacher.sendCtrl(0, cardCmd(AnswerCardEnded, {}, {"AC", "B", "D"}));
    QTRY_COMPARE(result->headline(), QStringLiteral("答题结束"));
    QCOMPARE(result->resultTexts(), (QStringList{"AC", "B", "D"}));
    QCOMPARE(result->markOf(0), QStringLiteral("AnswerResultWidget_right"));
    QCOMPARE(result->markOf(1), QStringLiteral("AnswerResultWidget_right"));
    QCOMPARE(result->markOf(2), QStringLiteral("AnswerResultWidget_wrong"));
    QPointer<AnswerResultWidget> gone(result);
    teacher.sendCtrl(0, cardCmd(AnswerCardClosed));
    QTRY_VERIFY(!gone);
    QVERIFY(!student->resultWidget());
}

void tst_AnswerCardRoom::studentEndWhileCommitPending()
{
    QVERIFY(enterAs(kStudent));
    Participant &teacher = scriptedTeacher();
    openCard();
    auto *student = qobject_cast<AnswerCardStudent *>(m_card);
    // The service takes its time with the answer.
    m_room.service()->addHandler(QStringLiteral("POST"),
                                 kCoursePath + QStringLiteral("commit_answer"),
                                 [](const LS::Test::RecordedRequest &) {
                                     QThread::msleep(700);
                                     return LS::Test::ScriptedReply::json("{\"code\":0}");
                                 });
    teacher.sendCtrl(0, cardCmd(AnswerCardPrepared, {"ABCD"}, {"A"}));
    QTRY_VERIFY(student->choiceWidget());
    student->choiceWidget()->page(0)->buttons().at(1)->click();
    student->choiceWidget()->commitButton()->click();
    // The end overtakes the answer: the result waits for it and then shows it counted.
    teacher.sendCtrl(0, cardCmd(AnswerCardEnded, {}, {"B"}));
    m_room.settle();
    QTest::qWait(100);
    // A result shown now would lack the answer under way.
    QVERIFY(!student->resultWidget());
    QTRY_VERIFY_WITH_TIMEOUT(student->resultWidget(), 5000);
    QCOMPARE(student->resultWidget()->headline(), QStringLiteral("答题结束"));
    QCOMPARE(student->resultWidget()->myAnswerTexts(), QStringList{"B"});
    QCOMPARE(student->resultWidget()->markOf(0), QStringLiteral("AnswerResultWidget_right"));
    QVERIFY(!student->choiceWidget());
}

// The rows cover the choices made on entry: a running card with questions left opens the choice
// window, while a fully answered or ended one opens the result.
void tst_AnswerCardRoom::studentReentry_data()
{
    QTest::addColumn<int>("answered");
    QTest::addColumn<bool>("ended");
    QTest::newRow("two of three, running") << 2 << false;
    QTest::newRow("all three, running") << 3 << false;
    QTest::newRow("two of three, ended") << 2 << true;
    QTest::newRow("none, ended") << 0 << true;
}

void tst_AnswerCardRoom::studentReentry()
{
    QFETCH(int, answered);
    QFETCH(bool, ended);
    QVERIFY(enterAs(kStudent));
    scriptedTeacher();
    const QString key = GadgetHttpHelper::getStringKey();
    QVERIFY(!key.isEmpty());
    QCOMPARE(prepareOnService({"ABCD", "ABC", "ABCD"}, {"AC", "B", "D"}).value("code").toInt(), 0);
    // Measured against the key "AC", "B", "D", the second answer is wrong and the others are
    // right.
    const QStringList given{"AC", "A", "D"};
    // Committed before openCard, so the client can learn of its earlier answers only from the
    // state it fetches.
    for (int i = 0; i < answered; ++i)
        QCOMPARE(commitOnService(m_room.uid(), key, given.at(i)).value("code").toInt(), 0);
    if (ended) {
        QCOMPARE(serviceCall(kScriptedTeacherUid, QStringLiteral("destroy_class_tool"),
                             {{"course_id", m_room.courseId()}, {"type", 3}})
                     .value("code")
                     .toInt(),
                 0);
    }
    openCard();
    auto *student = qobject_cast<AnswerCardStudent *>(m_card);
    QVERIFY(student->isStarted());

    if (!ended && answered < 3) {
        AnswerChoiceWidget *choice = student->choiceWidget();
        QVERIFY(choice);
        QVERIFY(!student->resultWidget());
        // Questions count from 0, so with two answers given the student continues at question 2,
        // the third.
        QCOMPARE(choice->currentQuestion(), answered);
        QCOMPARE(choice->allAnswers(), given.mid(0, answered).toVector());
        QVERIFY(choice->page(0)->isCommitted());
        QCOMPARE(choice->page(0)->resultsString(), QStringLiteral("AC"));
        // Placeholders still tell single from multiple choice.
        QCOMPARE(choice->page(0)->type(), AnswerOptionChoiceWidget::MultipleChoice);
        return;
    }
    QVERIFY(!student->choiceWidget());
    AnswerResultWidget *result = student->resultWidget();
    QVERIFY(result);
    if (!ended) {
        QCOMPARE(result->headline(), QStringLiteral("你已经完成答题，请等待老师公布答案"));
        QCOMPARE(result->resultTexts(), (QStringList{"", "", ""}));
        return;
    }
    QCOMPARE(result->resultTexts(), (QStringList{"AC", "B", "D"}));
    // Unanswered questions show a dash: two answers given become "AC", "A", "-", and none at all
    // become three dashes.
    QStringList mine = given.mid(0, answered);
    while (mine.size() < 3)
        mine << QStringLiteral("-");
    QCOMPARE(result->myAnswerTexts(), mine);
    if (answered == 0) {
        // Without an answer there is neither a right nor a wrong mark. The same holds for the
        // third question in the other ended row.
        QCOMPARE(result->markOf(0), QString());
    } else {
        QCOMPARE(result->markOf(0), QStringLiteral("AnswerResultWidget_right"));
        QCOMPARE(result->markOf(1), QStringLiteral("AnswerResultWidget_wrong"));
        QCOMPARE(result->markOf(2), QString());
    }
}

void tst_AnswerCardRoom::staffFollowsReadOnly()
{
    QVERIFY(enterAs(kStaff));
    Participant &teacher = scriptedTeacher();
    Participant &student = m_room.participant(10002, kStudent, "小明");
    m_room.settle();
    // Prepared before openCard, so the statistics window comes straight from the first state.
    QCOMPARE(prepareOnService({"ABCD"}, {"C"}).value("code").toInt(), 0);
    openCard();
    auto *admin = qobject_cast<AnswerCardAdmin *>(m_card);
    QVERIFY(admin);
    AnswerStatisticsWidget *stats = admin->statisticsWidget();
    QVERIFY(stats);
    // The same call opens the setting window for a teacher; for staff it must do nothing of the
    // kind.
    admin->showAnswerCard();
    QVERIFY(!admin->settingWidget());
    QVERIFY(stats->endButton()->isHidden());
    QVERIFY(stats->restartButton()->isHidden());
    QVERIFY(!stats->findChild<QPushButton *>(QStringLiteral("CommonWndCloseBtnMac"))->isVisible());
    // Staff see the real results, so the rate is right.
    QCOMPARE(commitOnService(10002, "10002/小明", "C").value("code").toInt(), 0);
    student.sendCtrl(0, cardCmd(AnswerCardCommitted));
    QTRY_COMPARE_WITH_TIMEOUT(stats->page(0)->summary()->rateText(), QStringLiteral("100%"), 5000);
    // The student has received no card command from the staff's client: following a card sends
    // nothing to the room.
    QVERIFY(cardCommands(student).isEmpty());

    // The window comes back when the classroom leaves full screen.
    stats->hide();
    emit m_classroom->signal_leaveFullScreen();
    // Checked directly after the signal, without a wait, so the window has to be shown within the
    // emit.
    QVERIFY(stats->isVisible());

    teacher.sendCtrl(0, cardCmd(AnswerCardEnded, {}, {"C"}));
    QTRY_VERIFY(!stats->isTiming());
    QPointer<AnswerStatisticsWidget> gone(stats);
    teacher.sendCtrl(0, cardCmd(AnswerCardClosed));
    QTRY_VERIFY(!gone);

    // A new card opens the window again from the staff's own state request.
    {
        QMutexLocker locker(&m_room.demo()->lock);
        // Only the room was told of the end and the close, so the service still has the first card
        // and would refuse the next one.
        m_room.demo()->answerCards().clear();
    }
    QCOMPARE(prepareOnService({"AB"}, {"A"}).value("code").toInt(), 0);
    // The command holds just placeholders. The figures for the new window need the real results,
    // which the service gives to staff.
    teacher.sendCtrl(0, cardCmd(AnswerCardPrepared, {"AB"}, {"A"}));
    QTRY_VERIFY(admin->statisticsWidget());
    QVERIFY(admin->statisticsWidget()->endButton()->isHidden());
}

void tst_AnswerCardRoom::serviceChecksCommits()
{
    QVERIFY(enterAs(kTeacher));
    QCOMPARE(prepareOnService({"ABCD"}, {"A"}).value("code").toInt(), 0);
    // A second card while one runs, a commit under another's key, a letter the
    // question lacks, a second answer to the only question.
    QVERIFY(prepareOnService({"AB"}, {"A"}).value("code").toInt() != 0);
    QVERIFY(commitOnService(10004, "10002/小明", "A").value("code").toInt() != 0);
    QVERIFY(commitOnService(10002, "10002/小明", "E").value("code").toInt() != 0);
    // A wrong answer is a valid commit: only letters the question offers are required, and both
    // "B" and "D" are in "ABCD". It also uses up the only question.
    QCOMPARE(commitOnService(10002, "10002/小明", "BD").value("code").toInt(), 0);
    QVERIFY(commitOnService(10002, "10002/小明", "A").value("code").toInt() != 0);

    // While it runs a student sees placeholders and the own answers only.
    const QJsonObject asStudent =
        serviceCall(10002, QStringLiteral("get_class_tool"),
                    {{"course_id", m_room.courseId()}, {"student_key", "10002/小明"}})
            .value("answer_card")
            .toObject();
    QCOMPARE(asStudent.value("card_result").toArray(), array({"A"}));
    QCOMPARE(asStudent.value("user_answers").toArray().size(), 1);
    // The map holds the answers of all students, so it must be absent from what a single student
    // gets.
    QVERIFY(!asStudent.contains("user_answers_map"));
    QCOMPARE(serviceCall(kScriptedTeacherUid, QStringLiteral("destroy_class_tool"),
                         {{"course_id", m_room.courseId()}, {"type", 3}})
                 .value("code")
                 .toInt(),
             0);
    const QJsonObject afterEnd =
        serviceCall(10002, QStringLiteral("get_class_tool"),
                    {{"course_id", m_room.courseId()}, {"student_key", "10002/小明"}})
            .value("answer_card")
            .toObject();
    // The ended card stays readable with its state, so a student who comes back can still see the
    // result. Only new answers are refused, as the last check shows.
    QCOMPARE(afterEnd.value("card_flag").toInt(), 2);
    QCOMPARE(afterEnd.value("card_result").toArray(), array({"A"}));
    QVERIFY(commitOnService(10002, "10002/小明", "A").value("code").toInt() != 0);
}

void tst_AnswerCardRoom::serviceTellsStudentsOnlySingleOrMultiple()
{
    QVERIFY(enterAs(kTeacher));
    // Three cases for the placeholder: "BCD" and "AC" both become "AB", so not even the number of
    // right letters shows, and "E" becomes "A".
    QCOMPARE(prepareOnService({"ABCD", "ABCDEF", "ABC"}, {"BCD", "E", "AC"}).value("code").toInt(),
             0);
    const QJsonObject asStudent =
        serviceCall(10002, QStringLiteral("get_class_tool"),
                    {{"course_id", m_room.courseId()}, {"student_key", "10002/小明"}})
            .value("answer_card")
            .toObject();
    QCOMPARE(asStudent.value("card_result").toArray(), array({"AB", "A", "AB"}));
}

// Written out instead of using Qt Test's macro because the client's widgets run under its own
// application class. The return value is not zero if a test failed.
int main(int argc, char **argv)
{
    CustomQApplication app(argc, argv);
    tst_AnswerCardRoom test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_answercardroom.moc"
