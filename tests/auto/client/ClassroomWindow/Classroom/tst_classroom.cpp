// The classroom window between the client under test and scripted participants: entering
// a class through the room service and the real-time stand-in, what the launcher answers
// and refuses, the room notices the window shows, a forced logout, leaving; the title bar
// and the window's size; pictures of the live window and of the full-screen title bar; what
// a resize and full screen leave of the whiteboard and of a document.

#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"
#include "ClassroomWindow/Board/BoardEventHandler.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardTextItem.h"
#include "ClassroomWindow/Board/BoardTextObject.h"
#include "ClassroomWindow/Board/BoardView.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardMediaObject.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardMediaWidget.h"
#include "ClassroomWindow/Board/PlainBoardView.h"
#include "ClassroomWindow/Camera/PeerView.h"
#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "ClassroomWindow/Canvas/Gadgets/GadgetsManager.h"
#include "ClassroomWindow/Canvas/Gadgets/GadgetsMessageHandler.h"
#include "ClassroomWindow/Canvas/Gadgets/RaceGadgetsView.h"
#include "ClassroomWindow/Canvas/PDF/PDFBoardView.h"
#include "ClassroomWindow/Canvas/PDF/PDFBook.h"
#include "ClassroomWindow/Canvas/PDF/PDFPage.h"
#include "ClassroomWindow/Canvas/PDF/PDFView.h"
#include "ClassroomWindow/Canvas/Toolbar/PageToolbarView.h"
#include "ClassroomWindow/ChatDisplayView.h"
#include "ClassroomWindow/ClassroomLauncher.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/ClassroomWindowNotifier.h"
#include "ClassroomWindow/ClassroomWndTitlebar.h"
#include "ClassroomWindow/Helper.h"
#include "ClassroomWindow/MainTabView.h"
#include "ClassroomWindow/PublicChatView.h"
#include "ClassroomWindow/Score/CongratulationWidget.h"
#include "ClassroomWindow/Score/ScoreTeacherObject.h"
#include "Common/CustomMsgBox.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Sync/CWStateSyncCmd.h"
#include "Common/Sync/ForeignText.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/ToastWidget.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "CustomQApplication.h"
#include "Http/Course/CourseHttpHelper.h"
#include "Http/Course/CourseRequest.h"
#include "Http/Course/CourseResponse.h"
#include "Http/Gadget/GadgetHttpHelper.h"
#include "Http/Gadget/GadgetRecords.h"
#include "MainWindow/MainWindow.h"
#include "UserConfig.h"

#include "Base/InstallSettings.h"
#include "Base/Locale.h"

#include "../Board/GraphEventBytes.h"
#include "IWBZoneEvent.h"
#include "IZoneFrame.h"
#include "LocalService.h"
#include "MarkupParticipant.h"
#include "PlainTextSupport.h"
#include "PushService.h"
#include "RoomFixture.h"
#include "StallMeter.h"
#include "ZontraTestControl.h"

#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

#include <cmath>
#include <deque>
#include <functional>
#include <memory>

using namespace LS;
using LS::Test::quickTextProblem;
using LS::Test::RoomFixture;
using LS::Test::toolTipShown;

namespace {

// Each wait ends at its event; the bound grows with an instrumented build's slowness.
constexpr int kWaitMs = 10000 * Test::kInstrumentedSlowdown;
constexpr uint32_t kStudentA = 20101;
constexpr uint32_t kStudentB = 20102;

// The records of one key of the room that a participant saw set.
QList<std::shared_ptr<BaseCmd>> recordsOn(const Zontra::Test::Participant &participant,
                                          uint32_t key)
{
    QList<std::shared_ptr<BaseCmd>> records;
    for (const auto &event : participant.eventsOf("kv_op_notify")) {
        if (event.b == key && event.a == Zontra::KV_SET)
            records << ConvertJsonToSyncCmd(QByteArray::fromStdString(event.data));
    }
    return records;
}

// The store and the graph log of the class's room, entered through the launcher.
std::map<uint32_t, std::string> liveStore()
{
    return Zontra::Test::roomStore(Test::kDemoLive.room);
}

std::vector<std::pair<uint32_t, std::string>> liveGraphLog()
{
    return Zontra::Test::roomGraphLog(Test::kDemoLive.room);
}

// Where a stroke is on the screen: its box in the board's viewport.
QRect onScreen(BoardView *board, quint32 unit, quint32 writer)
{
    BoardWritingLayer *layer = board->getScene()->getWritingLayer();
    const BoardAbstractWritingUnit *stroke = layer->getUnit(quint64(unit) << 32 | writer);
    return stroke ? board->mapFromScene(stroke->sceneBoundingRect()).boundingRect() : QRect();
}

QString text(const char *id)
{
    return Locale::GetInstance()->GetStringFromID(QLatin1String(id));
}

bool asStudent()
{
    return qEnvironmentVariableIsSet("LS_TEST_AS_STUDENT");
}

QStringList toastTexts(QWidget *parent)
{
    QStringList texts;
    for (ToastWidget *toast : parent->findChildren<ToastWidget *>()) {
        if (auto *label = toast->findChild<QLabel *>(QStringLiteral("ToastWidgetLabel")))
            texts << label->text();
    }
    return texts;
}

// The text of the open message box over the window, empty without one.
QString boxText(QWidget *window)
{
    for (CustomMsgBox *box : window->findChildren<CustomMsgBox *>()) {
        if (box->isVisible())
            return box->findChild<QLabel *>(QStringLiteral("CustomMsgBoxContentLabel"))->text();
    }
    return QString();
}

bool confirmBox(QWidget *window)
{
    for (CustomMsgBox *box : window->findChildren<CustomMsgBox *>()) {
        if (box->isVisible()) {
            box->findChild<QPushButton *>(QStringLiteral("CommonBtn1"))->click();
            return true;
        }
    }
    return false;
}

QLabel *studentCount(ClassroomWindow *window)
{
    return window->GetTitleBar()->findChild<QLabel *>(QStringLiteral("StudentCountLabel"));
}

bool localRole(int *role)
{
    Zontra::UserInfo self;
    Zontra::IZoneFrame *frame = ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface();
    if (!frame || frame->get_local_user(self) != 0)
        return false;
    *role = self.role;
    return true;
}

// Counts the log lines that contain a text, while it lives.
class LogCounter
{
public:
    explicit LogCounter(const char *text)
    {
        s_text = QLatin1String(text);
        s_count = 0;
        s_previous = qInstallMessageHandler(&LogCounter::handle);
    }
    ~LogCounter() { qInstallMessageHandler(s_previous); }
    int count() const { return s_count; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (message.contains(s_text))
            ++s_count;
        s_previous(type, context, message);
    }
    static QString s_text;
    static int s_count;
    static QtMessageHandler s_previous;
};
PeerView *seatOf(QWidget *window, uint32_t uid)
{
    for (PeerView *seat : window->findChildren<PeerView *>()) {
        if (seat->GetUserState().uid == uid)
            return seat;
    }
    return nullptr;
}

// The words of a sentence after the name in it (`%1`).
QString tailOf(const char *id)
{
    const QString sentence = text(id);
    return sentence.mid(sentence.indexOf(QLatin1String("%1")) + 2).trimmed();
}

// Whether the label draws the words at the end of its text in their own order: a
// right-to-left override left open in a name before them would turn them around.
bool keepsDirection(const QLabel *label, const QString &tail)
{
    const QString shown = label->text();
    if (!shown.endsWith(tail))
        return false;
    QTextLayout layout(shown, label->font());
    QTextOption option;
    option.setTextDirection(label->layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    qreal previous = -1;
    for (int i = shown.size() - tail.size(); i < shown.size(); ++i) {
        const qreal x = line.cursorToX(i);
        if (x <= previous)
            return false;
        previous = x;
    }
    return true;
}

// Why the label is not one line at most `width` wide; empty when it is.
QString oneLineProblem(const QLabel *label, int width)
{
    if (!label)
        return QStringLiteral("no label");
    const QString where = label->objectName() + QLatin1Char(' ');
    if (label->text().contains(QLatin1Char('\n')))
        return where + QStringLiteral("breaks the line");
    if (label->sizeHint().height() >= 2 * label->fontMetrics().lineSpacing())
        return where + QStringLiteral("is %1 px high").arg(label->sizeHint().height());
    // Hidden, a label may not have been laid out yet: what it asks for counts too.
    const int wide = qMax(label->width(), label->sizeHint().width());
    if (wide > width)
        return where + QStringLiteral("is %1 px wide in %2").arg(wide).arg(width);
    return QString();
}

// Why the scene's text items of that name are not one line at most their line's width.
QString quickOneLineProblem(QQuickItem *root, const QString &objectName, int width)
{
    QList<QQuickItem *> items{root};
    int found = 0;
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeFirst();
        items << item->childItems();
        if (!item->inherits("QQuickText") || item->objectName() != objectName)
            continue;
        ++found;
        if (item->property("lineCount").toInt() != 1)
            return objectName + QStringLiteral(" takes more than a line");
        if (item->width() > width)
            return objectName + QStringLiteral(" is %1 px wide").arg(item->width());
    }
    return found ? QString() : QStringLiteral("no ") + objectName;
}

QString LogCounter::s_text;
int LogCounter::s_count = 0;
QtMessageHandler LogCounter::s_previous = nullptr;

} // namespace

class tst_Classroom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void liveEntry();
    void endClassOnlyForTeacher();
    void launcherResults();
    void refusedConnect();
    void failedConnection();
    void reconnectToasts();
    void closedWhileConnecting();
    void echoAndDevicePopup();
    void toolsStateOnceAClass();
    void forcedLogout();
    void replayDuringLiveClass();
    void replayOfAnotherCourse();
    void replayAnswerAfterAnotherReplayOpened();
    void enteredFromTheMainWindow();
    void titleBarNetLevels_data();
    void titleBarNetLevels();
    void titleBarStatesAndReplay();
    void initSize_data();
    void initSize();
    void pictures();
    void othersTextStaysText();
    void resizeKeepsTheBoardsShape();
    void resizeKeepsThePdfPlace();
    void othersNamesOnOneLine_data();
    void othersNamesOnOneLine();
    void othersLongTexts();
    // Last: they replace the room service's answer.
    void roomRefusals_data();
    void roomRefusals();
    // Last of all: it logs the user out.
    void launchWithoutUser();

private:
    CourseInfo fetchCourse(const char *id);
    ClassroomWindow *enterLive(const CourseInfo &course);
    Zontra::Test::Participant &participant(uint32_t uid, int32_t role, const std::string &name);
    int requestCount(const QString &path) const;
    void grab(QWidget *widget, const QString &name);
    // Makes the window smaller, takes it to full screen with the title bar's button and
    // back, and has a look after each step.
    void resizeRoundTrip(ClassroomWindow *window, const std::function<void(const QString &)> &look);

    RoomFixture m_room;
    QPointer<MainWindow> m_mainWindow;
    std::deque<std::unique_ptr<Zontra::Test::Participant>> m_participants;
};

void tst_Classroom::initTestCase()
{
    QVERIFY(m_room.start(RoomFixture::Push, asStudent() ? Test::kDemoStudent : Test::kDemoTeacher));
    InstallSettings::SetFrameworksDir(QStringLiteral(LS_PDF_PLUGIN_DIR));
    QFile css(QStringLiteral(":/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
}

void tst_Classroom::cleanup()
{
    QPointer<ClassroomWindow> open = ClassroomWindow::GetCurrentClassroom();
    if (open)
        open->close();
    QTRY_VERIFY_WITH_TIMEOUT(open.isNull(), kWaitMs);
    m_participants.clear();
    m_room.leave();
}

void tst_Classroom::cleanupTestCase()
{
    delete m_mainWindow.data();
    m_room.stop();
}

Zontra::Test::Participant &
tst_Classroom::participant(uint32_t uid, int32_t role, const std::string &name)
{
    m_participants.push_back(
        std::make_unique<Zontra::Test::Participant>(Test::kDemoLive.room, uid, role, name));
    return *m_participants.back();
}

int tst_Classroom::requestCount(const QString &path) const
{
    int count = 0;
    for (const Test::RecordedRequest &request : m_room.service()->requests())
        count += request.path.endsWith(path) ? 1 : 0;
    return count;
}

CourseInfo tst_Classroom::fetchCourse(const char *id)
{
    CourseHttpHelper helper;
    CourseInfo course;
    bool answered = false;
    connect(&helper, &CourseHttpHelper::fetchCourseInfoReply, this,
            [&](QSharedPointer<FetchCourseInfoResponse> response) {
                course = response->info;
                answered = true;
            });
    FetchCourseInfoRequest request;
    request.course_id = QLatin1String(id);
    helper.fetchCourseInfo(request);
    return QTest::qWaitFor([&] { return answered; }, kWaitMs) ? course : CourseInfo();
}

// Through the launcher, as the schedule enters a class; returns once the room is joined.
ClassroomWindow *tst_Classroom::enterLive(const CourseInfo &course)
{
    ClassroomLauncher launcher;
    if (launcher.launch(course) != ClassroomLauncher::Started)
        return nullptr;
    // The bridge emits on the library's thread; a receiver here gets it queued.
    QObject receiver;
    bool joined = false;
    connect(ZoneFrameWrapper::GetInstance(), &ZoneFrameWrapper::signal_on_graph_sync_data,
            &receiver, [&joined] { joined = true; });
    if (!QTest::qWaitFor([&] { return ClassroomWindow::GetCurrentClassroom() && joined; }, kWaitMs))
        return nullptr;
    return ClassroomWindow::GetCurrentClassroom();
}

void tst_Classroom::grab(QWidget *widget, const QString &name)
{
    const QString dir = QStringLiteral(LS_GRAB_DIR);
    QDir().mkpath(dir);
    QVERIFY(widget->grab().save(dir + QLatin1Char('/') + name));
}

// ---- Entering and leaving ----------------------------------------------------------------

// By course id, as the supervision window enters: the course record, the room service's
// admission, its data handed to the real-time library, the canvas, and the way out.
void tst_Classroom::liveEntry()
{
    ClassroomWindowNotifier *notifier = ClassroomWindowNotifier::getInstance();
    QList<const ClassroomWindow *> announced;
    QObject receiver;
    connect(notifier, &ClassroomWindowNotifier::currentClassroomWindowChanged, &receiver,
            [&](const ClassroomWindow *window) { announced << window; });
    QSignalSpy closed(notifier, &ClassroomWindowNotifier::classroomWindowClosed);
    // The bridge emits on the library's thread; the receiver gets it queued.
    bool joined = false;
    connect(ZoneFrameWrapper::GetInstance(), &ZoneFrameWrapper::signal_on_graph_sync_data,
            &receiver, [&joined] { joined = true; });

    ClassroomLauncher launcher;
    const QString courseId = QLatin1String(Test::kDemoLive.id);
    QCOMPARE(launcher.launch(courseId), int(ClassroomLauncher::Started));
    QVERIFY(launcher.isBusy());
    QCOMPARE(launcher.launch(courseId), int(ClassroomLauncher::Busy));
    QTRY_VERIFY_WITH_TIMEOUT(ClassroomWindow::GetCurrentClassroom() && joined, kWaitMs);
    QPointer<ClassroomWindow> window = ClassroomWindow::GetCurrentClassroom();
    QVERIFY(!launcher.isBusy());
    QCOMPARE(announced.size(), 1);
    QCOMPARE(announced.first(), window.data());
    QCOMPARE(window->GetClassMode(), ClassModeLive);
    QCOMPARE(window->GetCourseInfo().course_id, courseId);
    QCOMPARE(window->GetCurrRoomId(), Test::kDemoLive.room);
    QVERIFY(window->isVisible());
    QVERIFY(window->GetCanvasView());
    QVERIFY(window->GetCanvasView()->isVisible());
    QCOMPARE(window->windowTitle(), window->GetCourseInfo().course_name);

    // The role comes from the room service's data, which reached the library unchanged.
    int role = 0;
    QVERIFY(localRole(&role));
    QCOMPARE(role, asStudent() ? 6 : 9);

    // The student count follows arrivals and departures.
    const int self = asStudent() ? 1 : 0;
    QTRY_COMPARE_WITH_TIMEOUT(studentCount(window)->text(), QString::number(self), kWaitMs);
    participant(kStudentA, 6, "小明");
    QTRY_COMPARE_WITH_TIMEOUT(studentCount(window)->text(), QString::number(self + 1), kWaitMs);
    Zontra::Test::Participant &b = participant(kStudentB, 6, "小红");
    QTRY_COMPARE_WITH_TIMEOUT(studentCount(window)->text(), QString::number(self + 2), kWaitMs);
    b.leave();
    QTRY_COMPARE_WITH_TIMEOUT(studentCount(window)->text(), QString::number(self + 1), kWaitMs);

    // The open course is only brought forward, whichever way it is asked for.
    QCOMPARE(launcher.launch(courseId), int(ClassroomLauncher::AlreadyOpen));
    QCOMPARE(launcher.launch(window->GetCourseInfo()), int(ClassroomLauncher::AlreadyOpen));
    QCOMPARE(announced.size(), 1);

    // Leaving: the room is left and the close announced before the object goes.
    QSignalSpy windowClosed(window.data(), &ClassroomWindow::signal_close);
    emit window->GetTitleBar()->signal_closeClicked();
    QCOMPARE(windowClosed.size(), 1);
    QVERIFY(!window.isNull());
    QVERIFY(!ClassroomWindow::IsInRoom());
    QVERIFY(!ClassroomWindow::GetCurrentClassroom());
    QCOMPARE(closed.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), kWaitMs);
    m_room.settle();
    for (const Zontra::UserInfo &user : m_room.users())
        QVERIFY(user.uid != m_room.uid());
}

void tst_Classroom::endClassOnlyForTeacher()
{
    ClassroomWindow *window = enterLive(fetchCourse(Test::kDemoLive.id));
    QVERIFY(window);
    emit window->GetTitleBar()->signal_endClassClicked();
    if (asStudent()) {
        QTest::qWait(100);
        QVERIFY(boxText(window).isEmpty());
        return;
    }
    QCOMPARE(boxText(window), text("IDS_END_CLASS_TIP"));
    const QString path = QStringLiteral("/operate_course");
    const int before = requestCount(path);
    QVERIFY(confirmBox(window));
    QCOMPARE(toastTexts(window), QStringList{text("IDS_COURSE_DONE_WAITING")});
    QTRY_COMPARE_WITH_TIMEOUT(requestCount(path), before + 1, kWaitMs);
    // The course the library says the room belongs to, to be marked done.
    QJsonObject body;
    for (const Test::RecordedRequest &request : m_room.service()->requests()) {
        if (request.path.endsWith(path))
            body = QJsonDocument::fromJson(request.body).object();
    }
    QCOMPARE(body.value(QStringLiteral("course_id")).toString(), QLatin1String(Test::kDemoLive.id));
    QCOMPARE(body.value(QStringLiteral("kind")).toInt(), 2);
}

// ---- The launcher ------------------------------------------------------------------------

void tst_Classroom::launcherResults()
{
    const CourseInfo live = fetchCourse(Test::kDemoLive.id);
    ClassroomLauncher launcher;
    QSignalSpy rejected(&launcher, &ClassroomLauncher::enterRoomRejected);
    QSignalSpy nameRejected(&launcher, &ClassroomLauncher::checkNameRejected);
    QSignalSpy fetchFailed(&launcher, &ClassroomLauncher::fetchCourseInfoNetError);

    // A course record that does not come: idle again, so the next launch is taken.
    QCOMPARE(launcher.launch(QStringLiteral("2999999")), int(ClassroomLauncher::Started));
    QTRY_COMPARE_WITH_TIMEOUT(fetchFailed.size(), 1, kWaitMs);
    QVERIFY(!launcher.isBusy());

    // The name check, only once it is on.
    UserConfig *user = UserConfig::Get();
    const QString nick = user->GetNickName();
    user->SetNickName(QString());
    launcher.setNameCheckingEnabled();
    QCOMPARE(launcher.launch(live), int(ClassroomLauncher::NameRejected));
    QCOMPARE(nameRejected.size(), 1);
    QCOMPARE(nameRejected.first().first().value<CourseInfo>().course_id, live.course_id);
    QVERIFY(!launcher.isBusy());
    user->SetNickName(nick);

    // Started, and busy until the answer has opened the window.
    QCOMPARE(launcher.launch(live), int(ClassroomLauncher::Started));
    QCOMPARE(launcher.launch(live), int(ClassroomLauncher::Busy));
    QTRY_VERIFY_WITH_TIMEOUT(ClassroomWindow::GetCurrentClassroom(), kWaitMs);
    QPointer<ClassroomWindow> window = ClassroomWindow::GetCurrentClassroom();
    QCOMPARE(ClassroomLauncher::currentClassroomIsOwn(), !asStudent());

    // Entry into another course closes the open class before the request goes out.
    CourseInfo other = fetchCourse(Test::kDemoSoon.id);
    QCOMPARE(launcher.launch(other), int(ClassroomLauncher::Started));
    QVERIFY(!ClassroomWindow::IsInRoom());
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(ClassroomWindow::GetCurrentClassroom(), kWaitMs);
    QCOMPARE(ClassroomWindow::GetCurrentClassroom()->GetCourseInfo().course_id, other.course_id);
    QCOMPARE(rejected.size(), 0);
    ClassroomWindow::GetCurrentClassroom()->close();
    QTRY_VERIFY_WITH_TIMEOUT(!ClassroomWindow::IsInRoom(), kWaitMs);
}

// A course without a room: the library refuses at once; the praise request goes anyway.
void tst_Classroom::refusedConnect()
{
    CourseInfo course = fetchCourse(Test::kDemoLive.id);
    course.room_id = 0;
    course.isallowgood = true;
    const int praises = requestCount(QStringLiteral("/get_praise"));
    QVERIFY(ClassroomWindow::EnterRoom(course, QStringLiteral("{}"), false));
    QPointer<ClassroomWindow> window = ClassroomWindow::GetCurrentClassroom();
    QVERIFY(window);
    QCOMPARE(boxText(window), text("IDS_ENTER_CLASSROOM_FAILED"));
    QTRY_COMPARE_WITH_TIMEOUT(requestCount(QStringLiteral("/get_praise")), praises + 1, kWaitMs);
    // The window waits for the user.
    QTest::qWait(100);
    QVERIFY(window->isVisible());
    QVERIFY(confirmBox(window));
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), kWaitMs);
    QVERIFY(!ClassroomWindow::IsInRoom());
}

void tst_Classroom::failedConnection()
{
    const uint32_t code = 10013;
    Zontra::Test::failNext(Zontra::Test::ConnectRoom, code);
    ClassroomLauncher launcher;
    QCOMPARE(launcher.launch(fetchCourse(Test::kDemoLive.id)), int(ClassroomLauncher::Started));
    QTRY_VERIFY_WITH_TIMEOUT(ClassroomWindow::GetCurrentClassroom(), kWaitMs);
    QPointer<ClassroomWindow> window = ClassroomWindow::GetCurrentClassroom();
    const QString expected = text("IDS_ENTER_CLASSROOM_FAILED") + QStringLiteral(", ") +
                             ZoneFrameWrapper::GetInstance()->GetErrorCodeDetail(code);
    QTRY_COMPARE_WITH_TIMEOUT(boxText(window), expected, kWaitMs);
    QVERIFY(confirmBox(window));
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), kWaitMs);
}

void tst_Classroom::reconnectToasts()
{
    ClassroomWindow *window = enterLive(fetchCourse(Test::kDemoLive.id));
    QVERIFY(window);
    QVERIFY(Zontra::Test::fireRoomEvent(
        [](Zontra::IWBZoneEvent &sink) { sink.on_reconnect_notify(0); }));
    QTRY_COMPARE_WITH_TIMEOUT(toastTexts(window), QStringList{text("IDS_RECONNECTING")}, kWaitMs);
    QVERIFY(Zontra::Test::fireRoomEvent(
        [](Zontra::IWBZoneEvent &sink) { sink.on_reconnect_notify(7); }));
    QTRY_VERIFY_WITH_TIMEOUT(toastTexts(window).contains(text("IDS_RECONNECT_SUCCEED")), kWaitMs);

    // A new entry while the window is open runs on the same window, which stays as it is.
    window->hide();
    CourseInfo renamed = window->GetCourseInfo();
    renamed.course_name = QStringLiteral("数学：重建后的课堂");
    QVERIFY(ClassroomWindow::EnterRoom(renamed, QString(), false));
    QCOMPARE(ClassroomWindow::GetCurrentClassroom(), window);
    QCOMPARE(window->windowTitle(), renamed.course_name);
    QVERIFY(!window->isVisible());
    // Without a test-directory list beside the program there is no combo box.
    QVERIFY(!window->findChild<QComboBox *>(QString(), Qt::FindDirectChildrenOnly));
}

// The user closes the window before the library has answered the connect: the room is
// left, the late answer finds nobody, and no box comes up.
void tst_Classroom::closedWhileConnecting()
{
    const CourseInfo course = fetchCourse(Test::kDemoLive.id);
    const QString data = QStringLiteral(R"({"role":9,"course_id":"2001001"})");
    QVERIFY(ClassroomWindow::EnterRoom(course, data, false));
    QPointer<ClassroomWindow> window = ClassroomWindow::GetCurrentClassroom();
    window->close();
    QVERIFY(!ClassroomWindow::IsInRoom());
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), kWaitMs);
    QTest::qWait(200);
    m_room.settle();
    for (const Zontra::UserInfo &user : Zontra::Test::roomUsers(Test::kDemoLive.room))
        QVERIFY(user.uid != m_room.uid());
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<CustomMsgBox *>(widget) || !widget->isVisible());

    // And the next entry goes in as usual.
    QVERIFY(enterLive(course));
}

void tst_Classroom::echoAndDevicePopup()
{
    ClassroomWindow *window = enterLive(fetchCourse(Test::kDemoLive.id));
    QVERIFY(window);
    const QString echo = QStringLiteral("/echo_report");
    const int before = requestCount(echo);
    window->ReportEcho();
    QCOMPARE(toastTexts(window), QStringList{text("IDS_REPORT_ECHO_TIP")});
    QTRY_COMPARE_WITH_TIMEOUT(requestCount(echo), before + 1, kWaitMs);
    QJsonObject body;
    for (const Test::RecordedRequest &request : m_room.service()->requests()) {
        if (request.path.endsWith(echo))
            body = QJsonDocument::fromJson(request.body).object();
    }
    QVERIFY2(QJsonDocument(body).toJson().contains(Test::kDemoLive.id),
             body.keys().join(',').toUtf8());

    // The device popup opens with its arrow under the title bar's device button.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *button =
        window->GetTitleBar()->findChild<QPushButton *>(QStringLiteral("DeviceDetectBtn"));
    QVERIFY(button && button->isVisible());
    button->click();
    auto *popup = window->findChild<QWidget *>(QStringLiteral("DeviceSelectionWidget"));
    QVERIFY(popup);
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), kWaitMs);
    const QPoint below = window->mapToGlobal(button->pos());
    QCOMPARE(popup->pos().y(), below.y() + button->height() + 7);
    popup->hide();
}

// A rebuilt class asks for the tools' state again with the same client, and applies each
// answer once.
void tst_Classroom::toolsStateOnceAClass()
{
    const QString path = QStringLiteral("/get_class_tool");
    const int before = requestCount(path);
    LogCounter applied("GadgetsManager::setInitialState");
    ClassroomWindow *window = enterLive(fetchCourse(Test::kDemoLive.id));
    QVERIFY(window);
    // The room's graph snapshot fetched them first.
    QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 1, kWaitMs);
    window->InitGadgetsView();
    QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 2, kWaitMs);
    window->InitGadgetsView();
    QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 3, kWaitMs);
    QTest::qWait(200);
    QCOMPARE(applied.count(), 3);
    QCOMPARE(requestCount(path), before + 3);
    QCOMPARE(window->findChildren<GadgetHttpHelper *>(QString(), Qt::FindDirectChildrenOnly).size(),
             1);
}

// From the push channel: the box, then a close that the notifier reports as a forced one.
void tst_Classroom::forcedLogout()
{
    QVERIFY(m_room.connectPushChannel());
    ClassroomWindowNotifier *notifier = ClassroomWindowNotifier::getInstance();
    QPointer<ClassroomWindow> window = enterLive(fetchCourse(Test::kDemoLive.id));
    QVERIFY(window);
    QSignalSpy closed(notifier, &ClassroomWindowNotifier::classroomWindowClosed);
    QSignalSpy forced(notifier, &ClassroomWindowNotifier::closeForforceLogout);
    QStringList order;
    connect(window, &ClassroomWindow::signal_forceLogout_close, this, [&] { order << "forced"; });
    connect(window, &ClassroomWindow::signal_close, this, [&] { order << "close"; });

    m_room.push()->sendMessage(150, 2, "{}");
    QTRY_COMPARE_WITH_TIMEOUT(boxText(window), text("IDS_FORCE_LOGOUT_CLASSROOM"), kWaitMs);
    QVERIFY(window->isVisible());
    QVERIFY(confirmBox(window));
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), kWaitMs);
    QCOMPARE(order, (QStringList{"forced", "close"}));
    QCOMPARE(forced.size(), 1);
    QCOMPARE(closed.size(), 0);

    // The next ordinary close is an ordinary one again.
    window = enterLive(fetchCourse(Test::kDemoLive.id));
    QVERIFY(window);
    window->close();
    QCOMPARE(closed.size(), 1);
    QCOMPARE(forced.size(), 1);
}

// ---- Replays -----------------------------------------------------------------------------

void tst_Classroom::replayDuringLiveClass()
{
    QPointer<ClassroomWindow> window = enterLive(fetchCourse(Test::kDemoLive.id));
    QVERIFY(window);
    ClassroomLauncher launcher;
    QSignalSpy rejected(&launcher, &ClassroomLauncher::enterReplayRejected);
    QCOMPARE(launcher.launchReplay(fetchCourse(Test::kDemoPast.id)),
             int(ClassroomLauncher::Started));
    QTRY_COMPARE_WITH_TIMEOUT(rejected.size(), 1, kWaitMs);
    QCOMPARE(rejected.first().first().toString(), text("IDS_PLEASE_LEAVE_CLASS"));
    QCOMPARE(ClassroomWindow::GetCurrentClassroom(), window.data());
    QVERIFY(window->isVisible());
}

// A replay of another course replaces the open replay window once the old one is gone.
void tst_Classroom::replayOfAnotherCourse()
{
    ClassroomWindowNotifier *notifier = ClassroomWindowNotifier::getInstance();
    int announced = 0;
    QObject receiver;
    connect(notifier, &ClassroomWindowNotifier::currentClassroomWindowChanged, &receiver,
            [&] { ++announced; });
    QSignalSpy closed(notifier, &ClassroomWindowNotifier::classroomWindowClosed);
    CourseInfo first = fetchCourse(Test::kDemoPast.id);
    first.course_id = QStringLiteral("2009901");
    ClassroomLauncher::enterReplayRoom(first, QStringLiteral("http://127.0.0.1:1/old.rec"));
    QPointer<ClassroomWindow> old = ClassroomWindow::GetCurrentClassroom();
    QVERIFY(old);
    QCOMPARE(old->GetClassMode(), ClassModeReplay);
    QCOMPARE(old->GetCourseInfo().recordurl, QStringLiteral("http://127.0.0.1:1/old.rec"));
    QCOMPARE(old->windowTitle(), first.course_name + " - " + text("IDS_COURSE_REPLAY"));

    ClassroomLauncher launcher;
    const CourseInfo past = fetchCourse(Test::kDemoPast.id);
    QCOMPARE(launcher.launchReplay(past), int(ClassroomLauncher::Started));
    QCOMPARE(launcher.launchReplay(past), int(ClassroomLauncher::Busy));
    QTRY_VERIFY_WITH_TIMEOUT(ClassroomWindow::GetCurrentClassroom(), kWaitMs);
    QVERIFY(old.isNull());
    ClassroomWindow *replay = ClassroomWindow::GetCurrentClassroom();
    QCOMPARE(replay->GetCourseInfo().course_id, past.course_id);
    QCOMPARE(replay->GetClassMode(), ClassModeReplay);
    QVERIFY(!replay->GetCourseInfo().recordurl.isEmpty());
    // Replays are never announced, but their closing is.
    QCOMPARE(announced, 0);
    QCOMPARE(closed.size(), 1);
    replay->close();
    QCOMPARE(closed.size(), 2);
}

// The replay address arrives after another replay window has opened: that window goes
// first, and the new one opens only once it is deleted.
void tst_Classroom::replayAnswerAfterAnotherReplayOpened()
{
    ClassroomLauncher launcher;
    const CourseInfo past = fetchCourse(Test::kDemoPast.id);
    QCOMPARE(launcher.launchReplay(past), int(ClassroomLauncher::Started));
    CourseInfo other = past;
    other.course_id = QStringLiteral("2009902");
    ClassroomLauncher::enterReplayRoom(other, QStringLiteral("http://127.0.0.1:1/other.rec"));
    QPointer<ClassroomWindow> old = ClassroomWindow::GetCurrentClassroom();
    QVERIFY(old);
    bool oldGoneFirst = false;
    QObject receiver;
    connect(ClassroomWindowNotifier::getInstance(), &ClassroomWindowNotifier::classroomWindowClosed,
            &receiver, [&] { oldGoneFirst = true; });
    QTRY_VERIFY_WITH_TIMEOUT(ClassroomWindow::GetCurrentClassroom() &&
                                 ClassroomWindow::GetCurrentClassroom() != old.data(),
                             kWaitMs);
    QVERIFY(oldGoneFirst);
    QVERIFY(old.isNull());
    QCOMPARE(ClassroomWindow::GetCurrentClassroom()->GetCourseInfo().course_id, past.course_id);
}

// The schedule's way in: the main window's entry opens the live class for the teacher.
void tst_Classroom::enteredFromTheMainWindow()
{
    if (asStudent())
        QSKIP("the teacher's run covers it");
    // It stays until the end: it logs the user out when it goes.
    auto *main = new MainWindow;
    m_mainWindow = main;
    main->show();
    main->EnterRoom(fetchCourse(Test::kDemoLive.id));
    QTRY_VERIFY_WITH_TIMEOUT(ClassroomWindow::GetCurrentClassroom(), kWaitMs);
    QPointer<ClassroomWindow> window = ClassroomWindow::GetCurrentClassroom();
    QCOMPARE(window->GetCourseInfo().course_id, QLatin1String(Test::kDemoLive.id));
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), kWaitMs);
    // A second entry while the class is open is refused on the main window.
    main->EnterRoom(fetchCourse(Test::kDemoSoon.id));
    QCOMPARE(ClassroomWindow::GetCurrentClassroom(), window.data());
    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), kWaitMs);
    main->hide();
}

// ---- Title bar and size ------------------------------------------------------------------

void tst_Classroom::titleBarNetLevels_data()
{
    QTest::addColumn<int>("loss");
    QTest::addColumn<int>("rtt");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("percent");
    QTest::newRow("loss 80") << 80 << 0 << 3 << 8;
    QTest::newRow("rtt 300") << 0 << 300 << 3 << 0;
    QTest::newRow("79 / 299") << 79 << 299 << 2 << 7;
    QTest::newRow("loss 20") << 20 << 0 << 2 << 2;
    QTest::newRow("rtt 150") << 0 << 150 << 2 << 0;
    QTest::newRow("19 / 149") << 19 << 149 << 1 << 1;
    QTest::newRow("loss 5") << 5 << 10 << 1 << 0;
}

void tst_Classroom::titleBarNetLevels()
{
    QFETCH(int, loss);
    QFETCH(int, rtt);
    QFETCH(int, level);
    QFETCH(int, percent);
    QWidget parent;
    ClassroomWndTitlebar bar(ClassModeLive, &parent);
    bar.resize(800, 26);
    parent.show();
    QCOMPARE(bar.NetStatusIconPositionToParent(), QPoint(0, 0));
    QCOMPARE(bar.netLevel(), 0);
    bar.SetNetStatus(loss, rtt);
    QCOMPARE(bar.netLevel(), level);
    auto *icon = bar.findChildren<QLabel *>().value(1);
    QList<QLabel *> labels = bar.findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->objectName().isEmpty())
            icon = label;
    }
    QVERIFY(icon->isVisible());
    QVERIFY(!icon->pixmap()->isNull());
    QCOMPARE(icon->toolTip(), text("IDS_DELAY_LOSS_TIP").arg(rtt).arg(percent));
    QVERIFY(bar.NetStatusIconPositionToParent() != QPoint(0, 0));

    // The same level again: the picture stays, the tooltip follows.
    const qint64 picture = icon->pixmap()->cacheKey();
    bar.SetNetStatus(loss, rtt + 1);
    if (ClassroomWndTitlebar::levelFor(loss, rtt + 1) == level) {
        QCOMPARE(icon->pixmap()->cacheKey(), picture);
        QCOMPARE(icon->toolTip(), text("IDS_DELAY_LOSS_TIP").arg(rtt + 1).arg(percent));
    }
}

void tst_Classroom::titleBarStatesAndReplay()
{
    QWidget parent;
    ClassroomWndTitlebar bar(ClassModeLive, &parent);
    bar.resize(800, 26);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    auto *closeBtn = bar.findChild<QPushButton *>(QStringLiteral("CommonWndCloseBtnMac"));
    auto *minBtn = bar.findChild<QPushButton *>(QStringLiteral("CommonWndMinBtnMac"));
    auto *fullBtn = bar.findChild<QPushButton *>(QStringLiteral("WndFullScreenBtnMac"));
    auto *leaveBtn = bar.findChild<QPushButton *>(QStringLiteral("WndLeaveFullScreenBtnMac"));
    QCOMPARE(closeBtn->x(), 15);
    QCOMPARE(minBtn->x(), 35);
    QCOMPARE(fullBtn->x(), 55);
    QCOMPARE(leaveBtn->x(), 55);
    QCOMPARE(closeBtn->y(), 7);

    QSignalSpy maximize(&bar, &ClassroomWndTitlebar::signal_maximizeClicked);
    QSignalSpy minimize(&bar, &ClassroomWndTitlebar::signal_minimizeClicked);
    QSignalSpy closeClicked(&bar, &ClassroomWndTitlebar::signal_closeClicked);
    QTest::mouseDClick(bar.findChild<QLabel *>(QStringLiteral("ClassroomTitleLabel")),
                       Qt::LeftButton);
    QCOMPARE(maximize.size(), 1);

    // Full screen: minimise and close show their disabled look and take no click.
    bar.SetState(ClassroomWndTitlebar::FullScreen);
    QVERIFY(!minBtn->isEnabled());
    QVERIFY(!closeBtn->isEnabled());
    QVERIFY(bar.findChild<QLabel *>(QStringLiteral("MinBtnMaskDisabled")));
    QVERIFY(bar.findChild<QLabel *>(QStringLiteral("CloseBtnMaskDisabled")));
    bar.SetBtnVisible(true);
    QVERIFY(leaveBtn->isVisible());
    QVERIFY(!fullBtn->isVisible());
    QTest::mouseClick(minBtn, Qt::LeftButton);
    QTest::mouseClick(closeBtn, Qt::LeftButton);
    QCOMPARE(minimize.size(), 0);
    QCOMPARE(closeClicked.size(), 0);
    QTest::mouseClick(leaveBtn, Qt::LeftButton);
    QCOMPARE(maximize.size(), 2);
    bar.SetState(ClassroomWndTitlebar::Windowed);
    QVERIFY(bar.findChild<QLabel *>(QStringLiteral("MinBtnMask")));
    QTest::mouseClick(closeBtn, Qt::LeftButton);
    QCOMPARE(closeClicked.size(), 1);

    // The pen look.
    auto *pen = bar.findChild<QPushButton *>(QStringLiteral("BlePenBtnMac"));
    QVERIFY(pen);
    QCOMPARE(pen->toolTip(), text("IDS_PEN_NOT_CONNECTED"));
    bar.SetPenStatus(true);
    QCOMPARE(pen->objectName(), QStringLiteral("BlePenBtnMacConnected"));
    QCOMPARE(pen->toolTip(), text("IDS_PEN_CONNECTED"));

    // A replay's bar never shows the pen, the device button or the student count.
    ClassroomWndTitlebar replay(ClassModeReplay, &parent);
    replay.resize(800, 26);
    replay.show();
    replay.SetStudentCount(3);
    replay.SetPenStatus(true);
    replay.SetState(ClassroomWndTitlebar::FullScreen);
    for (const char *name :
         {"BlePenBtnMacConnected", "DeviceDetectBtn", "StudentCountIcon", "StudentCountLabel"}) {
        QWidget *widget = replay.findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(widget && !widget->isVisible(), name);
    }
}

void tst_Classroom::initSize_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("1440 x 877") << QRect(0, 0, 1440, 877)
                                << QRect((1440 - 1223) / 2, (877 - 857) / 2, 1223, 857);
    QTest::newRow("1280 x 1000, too wide")
        << QRect(0, 0, 1280, 1000) << QRect(10, (1000 - 877) / 2, 1260, 877);
    QTest::newRow("offset area") << QRect(100, 50, 1440, 877)
                                 << QRect(100 + 108, 50 + 10, 1223, 857);
}

void tst_Classroom::initSize()
{
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    QCOMPARE(ClassroomWindow::sizeFor(available, 40, 129), expected);
}

// ---- Pictures ----------------------------------------------------------------------------

void tst_Classroom::pictures()
{
    CourseInfo course = fetchCourse(Test::kDemoLive.id);
    course.classmode = 2;
    course.invitationCode = QLatin1String(Test::kDemoLive.invite);
    course.course_name = QStringLiteral("四年级数学：分数的初步认识");
    ClassroomWindow *window = enterLive(course);
    QVERIFY(window);
    participant(kStudentA, 6, "小明");
    QTRY_COMPARE_WITH_TIMEOUT(studentCount(window)->text(), QStringLiteral("1"), kWaitMs);
    auto *title = window->GetTitleBar()->findChild<QLabel *>(QStringLiteral("ClassroomTitleLabel"));
    QCOMPARE(title->text(), course.course_name +
                                text("IDS_CLASSROOM_INVITE_CODE_TITLE").arg(course.invitationCode));
    QCOMPARE(window->windowTitle(), course.course_name);
    window->GetTitleBar()->SetNetStatus(30, 120);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->showNetworkStateLabel();
    QLabel *notice = window->networkStateLabel();
    QVERIFY(notice && notice->isVisible());
    QVERIFY(window->rect().contains(notice->geometry()));
    window->showNetworkStateLabel();
    QCOMPARE(window->findChildren<QLabel *>(QStringLiteral("ClassroomWindowNetworkState")).size(),
             1);
    notice->hide();
    QTest::qWait(300);
    // The title and the count fit in the bar.
    QVERIFY(title->width() >= title->sizeHint().width());
    grab(window, QStringLiteral("classroom-live.png"));

    QSignalSpy entered(window, &ClassroomWindow::signal_enterFullScreen);
    QSignalSpy left(window, &ClassroomWindow::signal_leaveFullScreen);
    QSignalSpy restored(window, &ClassroomWindow::signal_restoreNormalWindow);
    emit window->GetTitleBar()->signal_maximizeClicked();
    QCOMPARE(entered.size(), 1);
    QCOMPARE(window->GetWindowState(), int(ClassroomWindow::StateFullScreen));
    QCOMPARE(window->GetTitleBar()->state(), int(ClassroomWndTitlebar::FullScreen));
    // Minimise does nothing in full screen; entering again changes nothing.
    emit window->GetTitleBar()->signal_minimizeClicked();
    QVERIFY(!window->isMinimized());
    window->EnterFullScreen();
    QCOMPARE(entered.size(), 1);
    QTest::qWait(300);
    window->GetTitleBar()->SetBtnVisible(true);
    window->GetTitleBar()->SetMaskVisible(false);
    grab(window->GetTitleBar(), QStringLiteral("classroom-titlebar-fullscreen.png"));

    emit window->GetTitleBar()->signal_maximizeClicked();
    QCOMPARE(left.size(), 1);
    QCOMPARE(restored.size(), 1);
    QCOMPARE(window->GetWindowState(), int(ClassroomWindow::StateNormal));
    QCOMPARE(window->GetTitleBar()->state(), int(ClassroomWndTitlebar::Windowed));
    QCOMPARE(window->GetTitleBar()->parentWidget()->layout()->indexOf(window->GetTitleBar()), 0);

    // The system taking the window out of full screen restores it the same way.
    window->EnterFullScreen();
    QCOMPARE(entered.size(), 2);
    window->setWindowState(Qt::WindowNoState);
    QCOMPARE(left.size(), 2);
    QCOMPARE(restored.size(), 2);
    QCOMPARE(window->GetWindowState(), int(ClassroomWindow::StateNormal));
}

// Names, titles and file names of others show as they are: a course and participants whose
// names are markup with a picture from the local service. One joins, chats, wins a race,
// takes a seat and adds media and a courseware; another one is the class's teacher.
void tst_Classroom::othersTextStaysText()
{
    using Test::MarkupParticipant;
    CourseInfo course = fetchCourse(Test::kDemoLive.id);
    course.course_name = MarkupParticipant::markupName(m_room);
    ClassroomWindow *window = enterLive(course);
    QVERIFY(window);
    CanvasView *canvas = window->GetCanvasView();
    GadgetsInitialState quickRace;
    quickRace.racePrepareTime = 1;
    quickRace.raceTotalTime = 1;
    GadgetsManager::getInstance()->setInitialState(quickRace);

    const uint32_t room = Test::kDemoLive.room;
    MarkupParticipant pupil(m_room, room, 20111, 6, Zontra::USER_CHAT | Zontra::USER_STAGE);
    MarkupParticipant coTeacher(m_room, room, 30111, 9, Zontra::USER_CHAT);
    const QString name = pupil.name();
    QCOMPARE(coTeacher.name(), name);
    QTRY_COMPARE_WITH_TIMEOUT(studentCount(window)->text(), QStringLiteral("1"), kWaitMs);

    // The name is set apart for direction in the sentence.
    const QString joined = text("IDS_USER_ENTER_ROOM").arg(QChar(0x2068) + name + QChar(0x2069));
    QTRY_VERIFY_WITH_TIMEOUT(toastTexts(canvas).contains(joined), kWaitMs);
    for (ToastWidget *toast : canvas->findChildren<ToastWidget *>()) {
        const auto *label = toast->findChild<QLabel *>(QStringLiteral("ToastWidgetLabel"));
        if (label->text() == joined)
            VERIFY_LITERAL(label, joined);
    }
    VERIFY_LITERAL(
        window->GetTitleBar()->findChild<QLabel *>(QStringLiteral("ClassroomTitleLabel")), name);
    // The user list names the second teacher once it has taken in the join, shortened to keep
    // clear of the search field.
    auto *teacherName = window->findChild<QLabel *>(QStringLiteral("UserListTeacherNameLabel"));
    const QString teacherLine = text("IDS_TEACHER") + QLatin1String(": ") + name;
    QTRY_VERIFY_WITH_TIMEOUT(Test::literalProblem(teacherName, teacherLine).isEmpty(), kWaitMs);

    // The seat.
    QTRY_VERIFY_WITH_TIMEOUT(seatOf(window, pupil.uid()), kWaitMs);
    VERIFY_LITERAL(
        seatOf(window, pupil.uid())->findChild<QLabel *>(QStringLiteral("PeerViewNameLabel")),
        name);

    // The chat line's sender.
    QCOMPARE(pupil.chat(QStringLiteral("老师好")), 0);
    auto *chat = canvas->GetChatView()->findChild<ChatDisplayView *>();
    QVERIFY(chat);
    QTRY_VERIFY_WITH_TIMEOUT(quickTextProblem(chat->rootObject(), name).isEmpty(), kWaitMs);

    // The race's winner.
    auto *race =
        qobject_cast<RaceGadgetsView *>(GadgetsManager::getInstance()->createGadget(GadgetsRace));
    QVERIFY(race);
    emit race->raceStarted();
    QTRY_VERIFY_WITH_TIMEOUT(
        GadgetsManager::getInstance()->messageHandler()->hasRaceParticipantList(), kWaitMs);
    QCOMPARE(pupil.pressRace(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(race->rootObject()->property("$raceWinnerName").toString(), name,
                              kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(quickTextProblem(race->rootObject(), name).isEmpty(), kWaitMs);

    // Media on the class's board and a courseware window.
    const QString missing = m_room.baseUrl() + QStringLiteral("cdn/drive/没有.pdf");
    QCOMPARE(pupil.addAudio(1, 30111, m_room.baseUrl() + QStringLiteral("media/none.mp3")), 0);
    QCOMPARE(pupil.addVideo(1, 30112, m_room.baseUrl() + QStringLiteral("media/none.mp4")), 0);
    QCOMPARE(pupil.addCourseware(12, CW_PDF, 5, missing), 0);
    BoardEventHandler *board = canvas->GetCWWidget(1)->GetBoardView()->getEventHandler();
    const auto media = [board](quint16 id) {
        auto *object = qobject_cast<BoardMediaObject *>(board->getObject(id));
        return object ? object->getWidget() : nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(media(30111) && media(30112) && canvas->GetCWWidget(12), kWaitMs);
    VERIFY_LITERAL(media(30111)->widget()->findChild<QLabel *>(QStringLiteral("AudioNameLabel")),
                   name);
    QCOMPARE(toolTipShown(media(30112)->toolTip()), name);
    VERIFY_LITERAL(
        canvas->GetCWWidget(12)->findChild<QLabel *>(QStringLiteral("DownloadViewFileNameLabel")),
        name);
    QStringList tabTips;
    for (MainTabView *tab : window->findChildren<MainTabView *>())
        tabTips << toolTipShown(tab->toolTip());
    QVERIFY2(tabTips.contains(name), qPrintable(tabTips.join(QLatin1Char('|'))));

    grab(window, QStringLiteral("classroom-markup-names.png"));
    // Everything has been laid out and drawn: a markup reader would have asked by now.
    QVERIFY(!QTest::qWaitFor([&] { return MarkupParticipant::probeRequests(m_room) > 0; }, 1000));
}

// ---- Resizing ----------------------------------------------------------------------------

void tst_Classroom::resizeRoundTrip(ClassroomWindow *window,
                                    const std::function<void(const QString &)> &look)
{
    // Xvfb runs no window manager: where one would give the window the whole screen or its
    // old place back, the test does it.
    const auto placeAs = [window](const QRect &geometry) {
        if (window->geometry() != geometry)
            window->setGeometry(geometry);
        return QTest::qWaitFor([&] { return window->geometry() == geometry; }, kWaitMs);
    };
    const auto lookAt = [&](const char *stage) {
        m_room.settle();
        look(QLatin1String(stage));
        return !QTest::currentTestFailed();
    };
    ClassroomWndTitlebar *bar = window->GetTitleBar();
    QRect windowed = window->geometry();
    windowed.setSize(windowed.size() - QSize(240, 160));
    QVERIFY(placeAs(windowed));
    if (!lookAt("smaller"))
        return;

    // The buttons show while the mouse is over the bar.
    bar->SetBtnVisible(true);
    QTest::mouseClick(bar->findChild<QPushButton *>(QStringLiteral("WndFullScreenBtnMac")),
                      Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window->isFullScreen(), kWaitMs);
    QVERIFY(placeAs(window->screen()->geometry()));
    if (!lookAt("fullscreen"))
        return;

    bar->SetBtnVisible(true);
    QTest::mouseClick(bar->findChild<QPushButton *>(QStringLiteral("WndLeaveFullScreenBtnMac")),
                      Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window->isFullScreen(), kWaitMs);
    QVERIFY(placeAs(windowed));
    lookAt("restored");
}

// A resize, full screen and back only change the scale at which the whiteboard is shown:
// every stroke, the participant's and the teacher's own, keeps its shape, the page stays,
// and the room hears nothing of it.
void tst_Classroom::resizeKeepsTheBoardsShape()
{
    using GraphBytes::get;
    ClassroomWindow *window = enterLive(fetchCourse(Test::kDemoLive.id));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    Zontra::Test::Participant &student = participant(kStudentA, 6, "小明");
    CanvasView *canvas = window->GetCanvasView();
    PlainBoardView *board = nullptr;
    // The class's courseware opens over the whiteboard; its tab brings the board forward.
    QTRY_VERIFY_WITH_TIMEOUT(canvas->GetCWWidget(1), kWaitMs);
    canvas->onTabbarTabClicked(1);
    QTRY_VERIFY_WITH_TIMEOUT(
        canvas->GetCWWidget(1) &&
            (board = qobject_cast<PlainBoardView *>(canvas->GetCWWidget(1)->GetBoardView())) &&
            board->isVisible() && board->getPageHeight() > 0,
        kWaitMs);

    // The teacher turns to the second page; the class follows.
    m_room.settle();
    const int raised = recordsOn(student, 1).size();
    board->setBoardPosition(board->getPageHeight());
    QVERIFY(m_room.waitFor([&] { return recordsOn(student, 1).size() == raised + 1; }));
    const std::string place = liveStore().at(1);

    // The student's circle on that page, in the standard space (19200 x 10800).
    const int radius = 1500;
    const QPoint centre(6000, 5400);
    const int pieces = 36;
    for (int i = 0; i < pieces; ++i) {
        const double a = 2 * M_PI * i / pieces;
        const double b = 2 * M_PI * (i + 1) / pieces;
        GraphBytes::Write piece;
        piece.page = 1;
        piece.x1 = centre.x() + qRound(radius * std::cos(a));
        piece.y1 = centre.y() + qRound(radius * std::sin(a));
        piece.x2 = centre.x() + qRound(radius * std::cos(b));
        piece.y2 = centre.y() + qRound(radius * std::sin(b));
        const QByteArray bytes = piece.bytes();
        student.sendGraph(true, std::string(bytes.constData(), size_t(bytes.size())));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!onScreen(board, 1, kStudentA).isEmpty(), kWaitMs);

    // The teacher's own circle, drawn with the mouse beside it.
    const quint32 self = m_room.uid();
    const auto drawCircle = [&] {
        BoardViewManager::getInstance()->setAction(BoardActionPen);
        QWindow *handle = window->windowHandle();
        const int r = board->width() / 10;
        const QPoint middle(board->width() * 2 / 3, board->height() / 2);
        const auto at = [&](int i) {
            const double a = 2 * M_PI * i / pieces;
            const QPoint local = middle + QPoint(qRound(r * std::cos(a)), qRound(r * std::sin(a)));
            return board->viewport()->mapTo(window, local);
        };
        QTest::mousePress(handle, Qt::LeftButton, {}, at(0));
        for (int i = 1; i <= pieces; ++i)
            QTest::mouseMove(handle, at(i));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at(pieces));
        BoardViewManager::getInstance()->setAction(BoardActionNone);
    };
    drawCircle();
    QTRY_VERIFY_WITH_TIMEOUT(!onScreen(board, 1, self).isEmpty(), kWaitMs);
    m_room.settle();
    grab(window, QStringLiteral("classroom-board-before-resize.png"));
    const size_t strokeEvents = liveGraphLog().size();

    // Both circles stay round, and their share of the board's width stays what it was.
    QMap<quint32, double> share;
    for (quint32 writer : {quint32(kStudentA), self})
        share[writer] = double(onScreen(board, 1, writer).width()) / board->width();
    const auto round = [&](const QString &stage) {
        for (quint32 writer : share.keys()) {
            const QRect box = onScreen(board, 1, writer);
            const QString where = stage + QStringLiteral(" writer %1: %2x%3 on %4")
                                              .arg(writer)
                                              .arg(box.width())
                                              .arg(box.height())
                                              .arg(board->width());
            QVERIFY2(qAbs(box.width() - box.height()) <= box.width() / 20 + 2, qPrintable(where));
            QVERIFY2(qAbs(double(box.width()) / board->width() - share[writer]) < 0.01,
                     qPrintable(where));
        }
        // Still on the second page.
        QCOMPARE(board->getBoardPosition(), board->getPageHeight());
        grab(window, QStringLiteral("classroom-board-%1.png").arg(stage));
    };
    resizeRoundTrip(window, round);
    if (QTest::currentTestFailed())
        return;

    // The room kept the place and the strokes as they were.
    m_room.settle();
    QCOMPARE(recordsOn(student, 1).size(), raised + 1);
    QCOMPARE(liveStore().at(1), place);
    QCOMPARE(liveGraphLog().size(), strokeEvents);

    // A circle drawn after all this reaches the room as round as the first.
    const auto extent = [&](size_t from, size_t to) {
        QRect box;
        const auto log = liveGraphLog();
        for (size_t i = from; i < to; ++i) {
            const QByteArray event = QByteArray::fromStdString(log.at(i).second);
            if (log.at(i).first != self || quint8(event.at(0)) != 11)
                continue;
            box |= QRect(QPoint(get<qint32>(event, 12), get<qint32>(event, 16)), QSize(1, 1));
        }
        return box;
    };
    const size_t before = liveGraphLog().size();
    drawCircle();
    QVERIFY(m_room.waitFor([&] { return liveGraphLog().size() > before + pieces / 2; }));
    m_room.settle();
    const QRect sent = extent(before, liveGraphLog().size());
    QVERIFY2(qAbs(sent.width() - sent.height()) <= sent.width() / 10,
             qPrintable(QStringLiteral("%1x%2").arg(sent.width()).arg(sent.height())));
    QVERIFY2(sent.bottom() < 10800 && sent.top() > 0, qPrintable(QString::number(sent.top())));
}

// Resizing the window while a document is shown keeps its page and place there, and
// nothing of it is written to the room: the students stay where they are.
void tst_Classroom::resizeKeepsThePdfPlace()
{
    ClassroomWindow *window = enterLive(fetchCourse(Test::kDemoLive.id));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    Zontra::Test::Participant &student = participant(kStudentA, 6, "小明");
    CanvasView *canvas = window->GetCanvasView();
    // The class's document opens by itself, over the whiteboard.
    PDFView *pdf = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((pdf = qobject_cast<PDFView *>(canvas->GetCurrDisplayWidget())) &&
                                 pdf->IsOpened() && pdf->GetPDFBoard()->isReady() &&
                                 pdf->GetPDFBoard()->getPageHeight() > 0,
                             kWaitMs);
    const uint32_t key = pdf->GetId();

    // A little way into the second page, its first lines in view.
    PDFBoardView *board = pdf->GetPDFBoard();
    m_room.settle();
    const int earlier = recordsOn(student, key).size();
    pdf->SetPDFPosition(board->getPageHeight() + board->getPageHeight() / 16);
    QVERIFY(m_room.waitFor([&] { return recordsOn(student, key).size() == earlier + 1; }));
    const auto placed = std::dynamic_pointer_cast<PDFSyncCommand>(recordsOn(student, key).last());
    QVERIFY(placed);
    QCOMPARE(placed->page, 1);
    const std::string stored = liveStore().at(key);

    resizeRoundTrip(window, [&](const QString &stage) {
        QCOMPARE(pdf->GetPageToolbar()->getCurrentPage(), 2);
        QCOMPARE(board->getPage(), 1);
        const int offset = TransformYToStandard(board->getPageOffset());
        QVERIFY2(qAbs(offset - placed->offset) <= placed->offset / 20 + 20,
                 qPrintable(stage +
                            QStringLiteral(": offset %1, was %2").arg(offset).arg(placed->offset)));
        // The page in view is drawn anew at the new width.
        const PDFBook *book = board->getBook();
        QTRY_VERIFY_WITH_TIMEOUT(book->getPageImage(1) && book->getPageImage(1)->isValid() &&
                                     book->getPageImage(1)->getWidth() == book->getPixelWidth(),
                                 kWaitMs);
        grab(window, QStringLiteral("classroom-pdf-%1.png").arg(stage));
    });
    if (QTest::currentTestFailed())
        return;

    m_room.settle();
    QCOMPARE(recordsOn(student, key).size(), earlier + 1);
    QCOMPARE(liveStore().at(key), stored);
}

// A name is its owner's choice of size and characters: every view shows it on one line within
// its widget, the words after it keep their direction, and a name of a megabyte stalls
// nothing. One pupil joins, chats forty lines, wins a race and is congratulated.
void tst_Classroom::othersNamesOnOneLine_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("10,000 characters") << QByteArray::fromStdString(RoomFixture::longName(10000));
    QTest::newRow("1 MB") << QByteArray::fromStdString(RoomFixture::longName(350000));
    QTest::newRow("two lines") << QByteArray::fromStdString(RoomFixture::twoLineName());
    QTest::newRow("right-to-left override")
        << QByteArray::fromStdString(RoomFixture::overridingName());
    QTest::newRow("right-to-left letters") << QStringLiteral("\u05e9\u05dc\u05d5\u05dd 2").toUtf8();
}

void tst_Classroom::othersNamesOnOneLine()
{
    QFETCH(QByteArray, name);
    ClassroomWindow *window = enterLive(fetchCourse(Test::kDemoLive.id));
    QVERIFY(window);
    CanvasView *canvas = window->GetCanvasView();
    GadgetsInitialState quickRace;
    quickRace.racePrepareTime = 1;
    quickRace.raceTotalTime = 1;
    GadgetsManager::getInstance()->setInitialState(quickRace);
    auto *list =
        canvas->GetChatView()->findChild<ChatDisplayView *>()->rootObject()->findChild<QObject *>(
            QStringLiteral("chatMessageView"));
    QVERIFY(list);
    const int rowsBefore = list->property("count").toInt();

    m_participants.push_back(std::make_unique<Zontra::Test::Participant>(
        Test::kDemoLive.room, 20121, 6, name.toStdString(),
        Zontra::USER_CHAT | Zontra::USER_STAGE));
    Zontra::Test::Participant &pupil = *m_participants.back();
    // A second teacher of the same name, for the user list's teacher line.
    participant(30121, 9, name.toStdString());

    // The join notice.
    const QString joined = tailOf("IDS_USER_ENTER_ROOM");
    QLabel *notice = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (ToastWidget *toast : canvas->findChildren<ToastWidget *>()) {
                auto *label = toast->findChild<QLabel *>(QStringLiteral("ToastWidgetLabel"));
                if (label->text().endsWith(joined))
                    notice = label;
            }
            return notice != nullptr;
        }(),
        kWaitMs);
    QVERIFY2(notice->parentWidget()->width() <= canvas->width(),
             qPrintable(QString::number(notice->parentWidget()->width())));
    const QString noticeProblem = oneLineProblem(notice, canvas->width());
    QVERIFY2(noticeProblem.isEmpty(), qPrintable(noticeProblem));
    QVERIFY2(keepsDirection(notice, joined), qPrintable(notice->text()));
    const QString tag =
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    grab(canvas, QStringLiteral("classroom-name-%1-notice.png").arg(tag));

    // Forty chat lines, one after the other, after a first one that has the chat view make its
    // rows.
    const auto chat = [&](int i) {
        ChatEvent line;
        line.uid = qint32(pupil.uid());
        line.SetMsg(QStringLiteral("第%1句").arg(i));
        return pupil.sendChat(0, ConvertSyncCmdToJson(&line).toStdString()) == 0 &&
               QTest::qWaitFor(
                   [&] { return list->property("count").toInt() == rowsBefore + i + 1; }, kWaitMs);
    };
    QVERIFY(chat(0));
    Test::StallMeter meter;
    const qint64 heapBefore = Test::heapInUse();
    for (int i = 1; i <= 40; ++i)
        QVERIFY(chat(i));
    const qint64 heapGrowth = Test::heapInUse() - heapBefore;
    QVERIFY2(meter.longestStallMs() < Test::stallBudgetMs(),
             qPrintable(QString::number(meter.longestStallMs())));
    // Rows that each kept the whole name cost 13 MB apiece (527 MB for the forty); what the
    // view itself allocates for forty rows, with garbage its script engine has not yet
    // collected, reached 38 MB once on a loaded machine.
    QVERIFY2(heapGrowth < 64 << 20, qPrintable(QString::number(heapGrowth)));
    auto *chatRoot = canvas->GetChatView()->findChild<ChatDisplayView *>()->rootObject();
    const QString senderProblem =
        quickOneLineProblem(chatRoot, QStringLiteral("senderName"), int(chatRoot->width()));
    QVERIFY2(senderProblem.isEmpty(), qPrintable(senderProblem));
    canvas->GetChatView()->show();
    canvas->GetChatView()->raise();

    // The user list's teacher line, beside the search field.
    auto *teacherName = window->findChild<QLabel *>(QStringLiteral("UserListTeacherNameLabel"));
    QTRY_VERIFY_WITH_TIMEOUT(!teacherName->text().endsWith(text("IDS_NOT_ENTERED")), kWaitMs);
    const QString teacherProblem =
        oneLineProblem(teacherName, teacherName->parentWidget()->width() - 180);
    QVERIFY2(teacherProblem.isEmpty(), qPrintable(teacherProblem));

    // The seat.
    QTRY_VERIFY_WITH_TIMEOUT(seatOf(window, pupil.uid()), kWaitMs);
    PeerView *seat = seatOf(window, pupil.uid());
    const QString seatProblem = oneLineProblem(
        seat->findChild<QLabel *>(QStringLiteral("PeerViewNameLabel")), seat->width());
    QVERIFY2(seatProblem.isEmpty(), qPrintable(seatProblem));

    // The race's winner, as the race shows its result.
    auto *race =
        qobject_cast<RaceGadgetsView *>(GadgetsManager::getInstance()->createGadget(GadgetsRace));
    QVERIFY(race);
    race->setRaceWinnerId(int(pupil.uid()));
    race->setRaceWinnerName(RtcHelper::getUserName(int(pupil.uid())));
    race->finishRacing();
    const QString winner = race->rootObject()->property("$raceWinnerName").toString();
    QVERIFY2(!winner.contains(QLatin1Char('\n')), qPrintable(winner));
    QTRY_VERIFY2_WITH_TIMEOUT(quickTextProblem(race->rootObject(), winner).isEmpty(),
                              qPrintable(quickTextProblem(race->rootObject(), winner)), kWaitMs);

    // The congratulation.
    if (!canvas->GetScoreObject())
        new ScoreTeacherObject(canvas);
    ScoreSyncCmd gift;
    gift.uid = pupil.uid();
    emit m_room.bridge()->signal_sync_score(gift);
    CongratulationWidget *popup = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((popup = canvas->findChild<CongratulationWidget *>()), kWaitMs);
    auto *line = popup->findChild<QLabel *>(QStringLiteral("CongratulationWidget_line1"));
    const QString lineProblem = oneLineProblem(line, popup->width());
    QVERIFY2(lineProblem.isEmpty(), qPrintable(lineProblem));
    QVERIFY2(keepsDirection(line, tailOf("IDS_CONGRATULATION_SCORE")), qPrintable(line->text()));
    QTRY_COMPARE(popup->y(), 55); // slid in

    grab(window, QStringLiteral("classroom-name-%1.png").arg(tag));
    GadgetsManager::getInstance()->removeGadget(GadgetsRace);
}

// Texts and names in records are as long as their writer likes: a text object and a window's
// name far beyond what this client writes show cut, a record of ten megabytes is refused, nothing
// stalls and the class goes on.
void tst_Classroom::othersLongTexts()
{
    ClassroomWindow *window = enterLive(fetchCourse(Test::kDemoLive.id));
    QVERIFY(window);
    CanvasView *canvas = window->GetCanvasView();
    Zontra::Test::Participant &pupil = participant(20131, 6, "小明");
    m_room.settle();

    // The records are made and written before the meter starts: that is the writer's work.
    const QString missing = m_room.baseUrl() + QStringLiteral("cdn/drive/没有.pdf");
    QCOMPARE(RoomFixture::writeTextObject(pupil, 1, 30131, QString(60000, QChar(0x5b57))), 0);
    QCOMPARE(RoomFixture::writeCoursewareMeta(pupil, 13, 6, CW_PDF,
                                              QString(80000, QLatin1Char('w')), missing),
             0);
    QCOMPARE(RoomFixture::writeCoursewareMeta(pupil, 14, 7, CW_PDF,
                                              QString(10 << 20, QLatin1Char('w')), missing),
             0);
    Test::StallMeter meter;
    BoardEventHandler *board = canvas->GetCWWidget(1)->GetBoardView()->getEventHandler();
    QTRY_VERIFY_WITH_TIMEOUT(board->getObject(30131) && canvas->GetCWWidget(13), kWaitMs);
    QTest::qWait(200); // the download panel lays out its name
    QVERIFY2(meter.longestStallMs() < Test::stallBudgetMs(),
             qPrintable(QString::number(meter.longestStallMs())));

    auto *text = qobject_cast<BoardTextObject *>(board->getObject(30131));
    QVERIFY(text);
    QVERIFY2(text->getTextItem()->toPlainText().size() <= ForeignText::kTextLength,
             qPrintable(QString::number(text->getTextItem()->toPlainText().size())));
    auto *fileName =
        canvas->GetCWWidget(13)->findChild<QLabel *>(QStringLiteral("DownloadViewFileNameLabel"));
    const QString nameProblem = oneLineProblem(fileName, canvas->width());
    QVERIFY2(nameProblem.isEmpty(), qPrintable(nameProblem));
    grab(window, QStringLiteral("classroom-long-texts.png"));

    // The class goes on; the record of ten megabytes never became a window.
    ChatEvent line;
    line.uid = qint32(pupil.uid());
    line.SetMsg(QStringLiteral("还在吗"));
    QCOMPARE(pupil.sendChat(0, ConvertSyncCmdToJson(&line).toStdString()), 0);
    auto *chat = canvas->GetChatView()->findChild<ChatDisplayView *>();
    QTRY_VERIFY_WITH_TIMEOUT(quickTextProblem(chat->rootObject(), QStringLiteral("小明")).isEmpty(),
                             kWaitMs);
    QVERIFY(!canvas->GetCWWidget(14));
}

// ---- Refusals of the room service (last: they replace its answer) ------------------------

void tst_Classroom::roomRefusals_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("classmode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("service text") << QByteArray(R"({"code":-6,"success":0,"msg":"不是本课成员"})")
                                  << 0 << QStringLiteral("不是本课成员");
    QTest::newRow("no text, mode 3") << QByteArray(R"({"code":-11,"success":0,"msg":""})") << 3
                                     << text("IDS_ROOM_THIRTY_MINUTES_LIMIT");
    QTest::newRow("no text, mode 0") << QByteArray(R"({"code":-10,"success":0,"msg":""})") << 0
                                     << text("IDS_ROOM_TEN_MINUTES_LIMIT");
    QTest::newRow("no text, mode 2")
        << QByteArray(R"({"code":-10,"success":0})") << 2 << text("IDS_ROOM_TEN_MINUTES_LIMIT");
    QTest::newRow("network error") << QByteArray() << 0 << text("IDS_GET_CLASS_INFO_NET_ERROR");
}

void tst_Classroom::roomRefusals()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, classmode);
    QFETCH(QString, expected);
    Test::ScriptedReply scripted = Test::ScriptedReply::json(reply);
    scripted.dropConnection = reply.isEmpty();
    m_room.service()->addRoute(QStringLiteral("POST"), QStringLiteral("/connectRoom"), scripted);

    // An open class is closed before the request, even though the service refuses.
    QPointer<ClassroomWindow> open = new ClassroomWindow(ClassModeLive, nullptr);
    QVERIFY(ClassroomWindow::IsInRoom());
    open->setAttribute(Qt::WA_DeleteOnClose);
    CourseInfo course = fetchCourse(Test::kDemoLive.id);
    course.classmode = classmode;
    ClassroomLauncher launcher;
    QSignalSpy rejected(&launcher, &ClassroomLauncher::enterRoomRejected);
    QCOMPARE(launcher.launch(course), int(ClassroomLauncher::Started));
    QVERIFY(!ClassroomWindow::IsInRoom());
    QTRY_COMPARE_WITH_TIMEOUT(rejected.size(), 1, kWaitMs);
    QCOMPARE(rejected.first().first().toString(), expected);
    QVERIFY(!launcher.isBusy());
    QVERIFY(!ClassroomWindow::IsInRoom());
    QTRY_VERIFY_WITH_TIMEOUT(open.isNull(), kWaitMs);
}

// The main window logs the user out when it goes; entries then report that nobody is in.
void tst_Classroom::launchWithoutUser()
{
    const CourseInfo course = fetchCourse(Test::kDemoLive.id);
    if (m_mainWindow)
        delete m_mainWindow.data();
    else
        UserConfig::Destroy();
    QVERIFY(!UserConfig::Get());
    ClassroomLauncher launcher;
    launcher.setNameCheckingEnabled();
    QVERIFY(launcher.checkName());
    QCOMPARE(launcher.launch(course), int(ClassroomLauncher::NotLoggedIn));
    QVERIFY(!launcher.isBusy());
    QVERIFY(!ClassroomWindow::IsInRoom());
    QVERIFY(!ClassroomLauncher::currentClassroomIsOwn());
}

// The client's own application object: the chat's scene needs the types it registers.
int main(int argc, char **argv)
{
    CustomQApplication app(argc, argv);
    tst_Classroom test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_classroom.moc"
