// The group contest in a class: the client under test as the teacher (scripted students)
// or as a student (a scripted teacher writes the contest's keys). What the client writes is
// read from the room's store and the participants' key-value events; the canvas's handling
// of the contest keys is played by ContestCanvas until the canvas takes it over.

#include "Base/Locale.h"
#include "Base/ServerConfig.h"
#include "ClassroomWindow/Camera/PeerIconView.h"
#include "ClassroomWindow/Camera/PeerView.h"
#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/Canvas/Gadgets/PKGroupMember.h"
#include "ClassroomWindow/Canvas/Gadgets/PKGroupTableModel.h"
#include "ClassroomWindow/Canvas/Gadgets/PKGroupTableView.h"
#include "ClassroomWindow/Canvas/Gadgets/PKKVHandler.h"
#include "ClassroomWindow/Canvas/Gadgets/PKMainWidget.h"
#include "ClassroomWindow/Canvas/Gadgets/PKProgressWidget.h"
#include "ClassroomWindow/Canvas/Gadgets/PKResultWidget.h"
#include "ClassroomWindow/Canvas/Gadgets/PKStudentObject.h"
#include "ClassroomWindow/Canvas/Gadgets/PKTeacherObject.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/Helper.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Common/ToastWidget.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "DemoState.h"
#include "Http/Gadget/ScoreHttpHelper.h"
#include "LocalService.h"
#include "RoomFixture.h"
#include "ZontraTestControl.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <deque>
#include <memory>

namespace LS {
namespace Test {
// Defined outside this file. cleanup() calls it after every test to put the score routes back,
// since a test may have laid a scripted reply over one of them.
void registerScoreRoutes(LocalService &, const std::shared_ptr<DemoState> &);
}
} // namespace LS

using namespace LS;
using LS::Test::RoomFixture;
using Zontra::Test::Participant;

namespace {

// Role numbers, given to RoomFixture::enter for the client under test and to participant() for the
// scripted people. They are not uids.
constexpr int kTeacher = 9;
constexpr int kStudent = 6;
constexpr int kAssistant = 12;
// When the client under test is a student, the class's teacher is scripted.
constexpr uint32_t kScriptedTeacher = 20001;
// Uids in rising order. The teams come out in uid order and the maps are keyed by uid, so this
// order decides who is paired with whom and how the expected strings read.
constexpr uint32_t kXiaoming = 10002;
constexpr uint32_t kXiaohong = 10004;
constexpr uint32_t kXiaogang = 10005;
// Key 0x09000000 in the store, holding the contest's scores and its availability as JSON. One key
// serves the whole contest.
constexpr quint32 kMetaKey = SyncKeySpace::PKMeta;
// Key 0x0A000000 for package 0. The package number is in the low 24 bits, so package 1 is at
// 0x0A000001.
constexpr quint32 kFirstPackage = SyncKeySpace::PKMemberPackage;
constexpr int kBarArea = 596 - 302; // the bars' share of a 596-px panel (1920-px screen)
const QString kRewardPath = QStringLiteral("/api/v1/score/pk_over_give_score");
// A draw counts by its top bit alone: set gives team 1 (blue), clear gives team 0 (red). The other
// 31 bits here are the opposite of the top one, so code that looked at a low bit would give the
// wrong team.
constexpr quint32 kTopBitSet = 0x80000000u;
constexpr quint32 kTopBitClear = 0x7FFFFFFFu;

ZoneFrameWrapper *bridge()
{
    return ZoneFrameWrapper::GetInstance();
}

QString text(const char *id)
{
    return Locale::GetInstance()->GetStringFromID(QLatin1String(id));
}

// Builds one member's 7 bytes as they stand in a package: uid in bytes 0 to 3, team in byte 4,
// praise in bytes 5 and 6, low byte first. toBytes writes into the caller's buffer, so that must
// hold kSize bytes beforehand.
QByteArray record(quint32 uid, quint8 team, quint16 praise)
{
    PKUserInfo info;
    info.uid = uid;
    info.team = team;
    info.praiseCount = praise;
    QByteArray bytes(PKUserInfo::kSize, '\0');
    info.toBytes(bytes.data());
    return bytes;
}

// Joins records without a separator or a count; a reader finds their borders by the record length
// alone. The std::string is built by length, so the zero bytes inside the records survive.
std::string packageValue(std::initializer_list<QByteArray> records)
{
    QByteArray value;
    for (const QByteArray &one : records)
        value += one;
    return value.toStdString();
}

// "uid/team/praise" per member, in uid order: readable when a comparison fails.
QString describe(const QMap<quint32, PKUserInfo> &members)
{
    // signedTeam() gives -1 for a member whose team was never filled in, which the plain unsigned
    // field would not show as clearly.
    QStringList parts;
    for (const PKUserInfo &info : members)
        parts << QStringLiteral("%1/%2/%3")
                     .arg(info.uid)
                     .arg(info.signedTeam())
                     .arg(info.praiseCount);
    return parts.join(QLatin1Char(' '));
}

// Cuts a raw package into 7-byte records, whatever length the meta names, and leaves out a shorter
// piece at the end. Going through the map sorts by uid, and a uid found twice keeps its later
// record.
QString describe(const QByteArray &package)
{
    QMap<quint32, PKUserInfo> members;
    for (int offset = 0; offset + PKUserInfo::kSize <= package.size();
         offset += PKUserInfo::kSize) {
        const PKUserInfo info =
            PKUserInfo::fromBytes(package.constData() + offset, PKUserInfo::kSize);
        members.insert(info.uid, info);
    }
    return describe(members);
}

// The meta a scripted teacher writes. Group 0 is red and group 1 is blue; fields not set here keep
// the defaults of PKMetaSyncCmd.
std::string metaJson(bool available, int red, int blue)
{
    PKMetaSyncCmd meta;
    meta.available = available;
    meta.groups = {{0, red}, {1, blue}};
    return ConvertSyncCmdToJson(&meta).toStdString();
}

// Reads the contest's meta back out of the room's store. Null means that the key is absent or that
// its value does not decode to a contest meta, so a caller that dereferences the result relies on
// a meta having been written.
std::shared_ptr<PKMetaSyncCmd> storedMeta(const std::map<uint32_t, std::string> &store)
{
    const auto it = store.find(kMetaKey);
    if (it == store.end())
        return nullptr;
    return std::dynamic_pointer_cast<PKMetaSyncCmd>(
        ConvertJsonToSyncCmd(QByteArray::fromStdString(it->second)));
}

// Puts the scores in one comparable string, in group order: "0:1" for red 0 and blue 1, "0:0
// unavailable" once the contest is marked done, "none" without a meta.
QString scores(const std::shared_ptr<PKMetaSyncCmd> &meta)
{
    if (!meta)
        return QStringLiteral("none");
    QStringList parts;
    for (const PKGroupItem &group : meta->groups)
        parts << QString::number(group.praise_count);
    return parts.join(QLatin1Char(':')) + (meta->available ? "" : " unavailable");
}

// Counts the meta and the packages together, by key space and not by exact key: a contest of one
// package gives 2, one of two packages gives 3. Other keys in the room do not disturb it.
int contestKeyCount(const std::map<uint32_t, std::string> &store)
{
    int count = 0;
    for (const auto &entry : store) {
        const quint32 space = SyncKeySpace::SpaceOf(entry.first);
        count += space == kMetaKey || space == kFirstPackage;
    }
    return count;
}

// The contest's key operations a participant saw: "set <key>" or "del <key>", keys in hex.
QStringList kvOps(const Participant &participant)
{
    // Events stay in the order they arrived, which lets the tests check the order of writes and
    // not just their outcome.
    QStringList ops;
    for (const auto &event : participant.eventsOf("kv_op_notify")) {
        const quint32 space = SyncKeySpace::SpaceOf(event.b);
        if (space != kMetaKey && space != kFirstPackage)
            continue;
        // Eight hex digits with leading zeros, so package 0 reads "0a000000" and the meta
        // "09000000".
        ops << QStringLiteral("%1 %2")
                   .arg(event.a == Zontra::KV_SET ? "set" : "del")
                   .arg(event.b, 8, 16, QLatin1Char('0'));
    }
    return ops;
}

// Texts of the toasts that still exist below `parent`. A toast that has gone is no longer listed,
// so a test has to look while it is up.
QStringList toastTexts(QWidget *parent)
{
    QStringList texts;
    for (ToastWidget *toast : parent->findChildren<ToastWidget *>()) {
        if (auto *label = toast->findChild<QLabel *>())
            texts << label->text();
    }
    return texts;
}

// Bodies of the reward requests the local service has received since its record was last cleared,
// which cleanup() does between tests.
QList<QJsonObject> rewardRequests(const RoomFixture &room)
{
    QList<QJsonObject> bodies;
    for (const auto &request : room.service()->requests()) {
        if (request.path == kRewardPath)
            bodies << QJsonDocument::fromJson(request.body).object();
    }
    return bodies;
}

// Column 1 of the member list holds the praise count, column 0 the name.
QStringList shownCounts(PKGroupTableView *table)
{
    QStringList counts;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        counts << table->model()->index(row, 1).data().toString();
    return counts;
}

// Names shown in a member list, in the order shown.
QStringList shownNames(PKGroupTableView *table)
{
    QStringList names;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        names << table->model()->index(row, 0).data().toString().trimmed();
    return names;
}

// Asks for visibility relative to the seat, so the answer does not depend on whether the window
// around the seat is itself on the screen. A seat without an icon of that name counts as not
// showing it.
bool seatTeamShown(PeerView *seat, const QString &name)
{
    for (PeerIconView *icon : seat->findChildren<PeerIconView *>()) {
        if (icon->name() == name)
            return icon->isVisibleTo(seat);
    }
    return false;
}

// What the canvas and the classroom window do with the contest: controllers made on
// demand, keys and snapshots handed on, the contest button's start and the close.
class ContestCanvas : public QObject
{
public:
    // Listens from the moment it is made. A test that wants the snapshot of entering a room must
    // therefore make the canvas before it enters; enterAs() makes it afterwards.
    ContestCanvas()
    {
        // A top-level widget without a parent, so the destructor deletes it.
        view = new CanvasView;
        view->resize(1280, 720);
        view->show();
        connect(bridge(), &ZoneFrameWrapper::signal_on_kv_op_notify, this, &ContestCanvas::onKvOp);
        connect(bridge(), &ZoneFrameWrapper::signal_on_kv_sync_notify, this,
                &ContestCanvas::onSnapshot);
    }
    ~ContestCanvas() override { delete view; }

    // Makes the controller at first need, for the role the client has in the room at that moment,
    // and then returns the same one until it is deleted. Call it once the room has been entered,
    // as the role is not asked for again.
    PKObject *ensureController()
    {
        if (!controller) {
            if (bridge()->IsSelfTeacher())
                controller = new PKTeacherObject(view);
            else
                controller = new PKStudentObject(view);
        }
        return controller;
    }

    // What the contest button does. It takes 2 to 30 students: with 1 it shows the lower-bound
    // toast, with 31 the upper-bound one, and in both cases no controller is made.
    void start()
    {
        const int students = bridge()->GetStudentCount();
        if (students <= 1 || students >= 31) {
            ToastWidget::Display(
                view, text(students <= 1 ? "IDS_PK_LOWER_BOUND" : "IDS_PK_UPPER_BOUND"), 3000);
            return;
        }
        // A controller kept after a rewarded contest is the mark that the class has had its
        // contest. Without this check the button would start a second one on it.
        if (controller && !controller->isPKAvailable()) {
            ToastWidget::Display(view, text("IDS_ONCE_PK_IN_CLASS"), 3000);
            return;
        }
        ensureController()->startupPK();
    }

    // Ends the contest and then decides by its outcome whether the controller goes. If closePK()
    // leaves it available, it is deleted and a new contest can start; if it was marked done, it
    // stays so that start() can refuse.
    void close()
    {
        if (!controller)
            return;
        controller->closePK();
        // The question has to come after closePK(), since that call is what may mark the contest
        // done. Asked earlier, the mark would be lost together with the controller.
        if (controller->isPKAvailable())
            delete controller;
    }

    // Found through the view and not the controller, because the result picture is still up when
    // the controller has been deleted.
    PKResultWidget *result() const { return view->findChild<PKResultWidget *>(); }
    // Null without a controller, and also after a rewarded contest, where the controller stays but
    // its panel goes.
    PKMainWidget *panel() const { return controller ? controller->mainWidget() : nullptr; }

    CanvasView *view;
    // Becomes null by itself when the controller is deleted, so the null checks here also cover a
    // contest that has ended.
    QPointer<PKObject> controller;

private:
    // Values that decode to something other than a contest meta are dropped before a controller is
    // asked for, so unrelated keys do not start a contest on this canvas.
    void meta(const QByteArray &value)
    {
        const auto cmd = std::dynamic_pointer_cast<PKMetaSyncCmd>(ConvertJsonToSyncCmd(value));
        if (cmd)
            ensureController()->onMetaUpdated(*cmd);
    }

    // Sorts the room's key operations. Package writes are known by their key space, while other
    // writes go to meta(), which keeps those of the right type. Deleting a package does nothing;
    // deleting the meta is what ends the contest.
    void onKvOp(uint operation, uint key, const QByteArray &value)
    {
        // The low 24 bits are the package number: key 0x0A000001 hands on package 1.
        if (operation == Zontra::KV_SET && SyncKeySpace::SpaceOf(key) == kFirstPackage)
            ensureController()->onUserInfoPackageUpdated(int(key & 0xFFFFFF), value);
        else if (operation == Zontra::KV_SET)
            meta(value);
        else if (operation == Zontra::KV_DELETE && key == kMetaKey && controller &&
                 controller->isPKAvailable())
            close();
    }

    // Restores a running contest for somebody who enters late. Packages go first so that the
    // members are known when the meta arrives. One pass in key order would do the reverse, as
    // 0x09000000 sorts before 0x0A000000.
    void onSnapshot(const QMap<uint, QByteArray> &snapshot)
    {
        for (auto it = snapshot.begin(); it != snapshot.end(); ++it) {
            if (SyncKeySpace::SpaceOf(it.key()) == kFirstPackage)
                ensureController()->onUserInfoPackageUpdated(int(it.key() & 0xFFFFFF), it.value());
        }
        if (snapshot.contains(kMetaKey))
            meta(snapshot.value(kMetaKey));
    }
};

} // namespace

// One room service runs for the whole class, while the client enters anew in each test that needs
// a room. The classroom window, the canvas, the seats and the scripted draws belong to a single
// test; cleanup() takes them down and undoes changes to process-wide state such as the
// environment, the random source and the reward route.
class tst_PKContest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void packageRecords_data();
    void packageRecords();
    void laterCopiesOfAPackage();
    void teams_data();
    void teams();
    void manyStudentsFillTwoPackages();
    void praiseRewritesPackageThenMeta();
    void tieGivesNoReward();
    void rewardInProduction();
    void refusedRewardOutlivesController();
    void studentTeamMarkFollowsPanel();
    void studentSeesTheEnd();
    void lateJoinerRestored();
    void barWidths_data();
    void barWidths();
    void memberListFollowsRoom();
    void resultPicture_data();
    void resultPicture();

private:
    // False when the room cannot be entered or the canvas does not appear. The caller has to check
    // it with QVERIFY, because a helper cannot end the test itself.
    bool enterAs(int role);
    Participant &student(uint32_t uid, const std::string &name);
    void openClassroom(int canGiveScore);
    // Teacher with Xiaoming red and Xiaohong blue.
    bool startWithTwo();
    void praise(uint32_t uid, int times);
    PeerView *addSeat(uint32_t uid);
    void grab(QWidget *widget, const QString &name);

    // Outlives the tests: started once in initTestCase() and stopped in cleanupTestCase().
    RoomFixture m_room;
    std::unique_ptr<ClassroomWindow> m_classroom;
    std::unique_ptr<ContestCanvas> m_canvas;
    std::unique_ptr<QWidget> m_seatRow;
    // Random numbers still to be handed out, first one first. A test fills it just before it
    // starts a contest and can check afterwards that exactly these were used.
    std::deque<quint32> m_draws;
    // The environment the process began with, kept because a test may switch it.
    ServerConfig::ServerEnv m_env = ServerConfig::PD;
};

void tst_PKContest::initTestCase()
{
    QVERIFY(m_room.start());
    // Taken before any test runs, so cleanup() has the true starting value to go back to.
    m_env = ServerConfig::GetInstance()->GetEnv();
    QFile css(QStringLiteral(":/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    // The widgets get the client's own style sheet, so the positions and sizes measured below are
    // taken with its styling in force.
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
}

// Replaces chance by the queue m_draws, which makes the teams predictable. When the queue is empty
// the draw has its top bit clear, so a test needs to list only the draws that matter to it.
void tst_PKContest::init()
{
    m_draws.clear();
    Helper::setRandomSource([this] {
        if (m_draws.empty())
            return kTopBitClear;
        const quint32 draw = m_draws.front();
        m_draws.pop_front();
        return draw;
    });
}

// Takes the test apart from the top: the canvas with its widgets first, then the seats and the
// classroom window, and the room last. It also runs after a failed test, so nothing here assumes
// that a contest or even a canvas was made.
void tst_PKContest::cleanup()
{
    m_canvas.reset();
    m_seatRow.reset();
    m_classroom.reset();
    // The source set in init() captures `this`; taking it out keeps it from being called once the
    // test object is gone.
    Helper::setRandomSource({});
    if (ServerConfig::GetInstance()->GetEnv() != m_env)
        ServerConfig::GetInstance()->SetEnv(m_env);
    // Comes after m_seatRow, whose seats are registered with this manager.
    PeerViewManager::Destroy();
    // Brings back the ordinary reward reply after a test that scripted its own. The shared pointer
    // has an empty deleter because the state belongs to the fixture; a normal one would delete it
    // from under the room.
    LS::Test::registerScoreRoutes(
        *m_room.service(),
        std::shared_ptr<LS::Test::DemoState>(m_room.demo(), [](LS::Test::DemoState *) {}));
    m_room.service()->clearRequests();
    m_room.leave();
    // Objects given to deleteLater() go now, before the next test begins, and do not wait for its
    // event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_PKContest::cleanupTestCase()
{
    m_room.stop();
}

// The room comes first, so that the role is known when the canvas makes a controller. The canvas
// is connected only after entering and sees the key operations from then on.
bool tst_PKContest::enterAs(int role)
{
    if (!m_room.enter(role))
        return false;
    openClassroom(1);
    m_canvas = std::make_unique<ContestCanvas>();
    return QTest::qWaitForWindowExposed(m_canvas->view);
}

Participant &tst_PKContest::student(uint32_t uid, const std::string &name)
{
    return m_room.participant(uid, kStudent, name);
}

// Opens the window that carries the course. The course id comes back in the reward request, and
// canGiveScore decides whether the result picture speaks of a reward.
void tst_PKContest::openClassroom(int canGiveScore)
{
    m_classroom = std::make_unique<ClassroomWindow>();
    CourseInfo course;
    course.course_id = m_room.courseId();
    course.can_give_score = canGiveScore;
    m_classroom->UpdateCourseInfo(course);
}

// The draw has its top bit clear, so the first of the pair, Xiaoming, gets team 0 and Xiaohong the
// other one. The teams are checked here so that the tests built on them can rely on red and blue.
bool tst_PKContest::startWithTwo()
{
    if (!enterAs(kTeacher))
        return false;
    student(kXiaoming, "小明");
    student(kXiaohong, "小红");
    // The contest takes its members from the room as the client knows it, so both students must
    // have arrived before start().
    m_room.settle();
    m_draws = {kTopBitClear};
    m_canvas->start();
    m_room.settle();
    return m_canvas->controller && m_canvas->controller->isPKAvailable() &&
           PKGroupMember::get()->groupToMemberUid(kXiaoming) == 0 &&
           PKGroupMember::get()->groupToMemberUid(kXiaohong) == 1;
}

// Raises the signal the client gets when a student is praised, `times` times in a row, and waits
// once at the end. The writes are in the store when it returns.
void tst_PKContest::praise(uint32_t uid, int times)
{
    for (int i = 0; i < times; ++i)
        emit bridge()->signal_user_praised(uid);
    m_room.settle();
}

// Puts a student's seat in a small window of its own, made for the first seat, and registers it so
// that the team icons can reach it. The seat belongs to m_seatRow.
PeerView *tst_PKContest::addSeat(uint32_t uid)
{
    if (!m_seatRow) {
        m_seatRow = std::make_unique<QWidget>();
        m_seatRow->resize(400, 160);
        m_seatRow->show();
    }
    // The student may have been added just before; without this wait the bridge may not know the
    // uid yet and the seat would be filled from an empty record.
    m_room.settle();
    Zontra::UserInfo info;
    bridge()->GetUserInfo(uid, info);
    auto *seat = new PeerView(false, int(PeerViewManager::GetInstance()->getNextPeerViewPosition()),
                              0, m_seatRow.get());
    seat->SetUserState(info);
    PeerViewManager::GetInstance()->AddPeerView(uid, seat);
    seat->show();
    return seat;
}

// Keeps a picture to look at and compares nothing. QVERIFY marks the running test as failed if
// saving does not work, but returns only from this helper.
void tst_PKContest::grab(QWidget *widget, const QString &name)
{
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(widget->grab().save(QStringLiteral(LS_GRAB_DIR "/") + name));
}

void tst_PKContest::packageRecords_data()
{
    QTest::addColumn<int>("recordLength");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("members");

    // 258 is 0x0102, so the second record needs both praise bytes to be read, in the right order.
    const QByteArray three = record(10002, 0, 3) + record(10004, 1, 258) + record(10005, 0, 0);
    QTest::newRow("length 0 reads 7-byte records")
        << 0 << three << "10002/0/3 10004/1/258 10005/0/0";
    // Three bytes of a uid each; the fields beyond them stay unfilled.
    QTest::newRow("length 3") << 3 << QByteArray::fromHex("120000340000560000")
                              << "18/-1/0 52/-1/0 86/-1/0";
    // The cut takes the high praise byte, which then counts as 0. Praise 1 has only its low byte
    // set and comes through whole.
    QTest::newRow("length 7, trailing 6-byte piece")
        << 7 << record(10002, 0, 3) + record(10004, 1, 1).left(6) << "10002/0/3 10004/1/1";
    // The same cut with praise 0x0102 leaves the low byte 0x02, hence 2: a partial record is kept
    // with what it has and is not dropped.
    QTest::newRow("length 7, trailing piece cuts the praise")
        << 7 << record(10002, 0, 3) + record(10004, 1, 0x0102).left(6) << "10002/0/3 10004/1/2";
    // Longer records carry their fields in their first 7 bytes.
    const QByteArray padding(5, '\xAA');
    // Each full record is 7 bytes and 5 of padding. The last piece has 5 bytes, just the uid and
    // the team, so its praise reads 0 where 7 was written.
    QTest::newRow("length 12") << 12
                               << record(10002, 1, 4) + padding + record(10004, 0, 9) + padding +
                                      record(10005, 1, 7).left(5)
                               << "10002/1/4 10004/0/9 10005/1/0";
}

// Feeds one package to a handler and checks that the announced copy and the stored one agree.
void tst_PKContest::packageRecords()
{
    QFETCH(int, recordLength);
    QFETCH(QByteArray, value);
    QFETCH(QString, members);

    PKKVHandler handler;
    // Starts from the handler's own meta, so the record length is the one thing that differs.
    PKMetaSyncCmd meta = handler.metaCmd();
    meta.user_info_length = recordLength;
    // The length must be known before the package is read, since it decides where each record
    // starts.
    handler.readMetaData(meta);
    QSignalSpy added(&handler, &PKKVHandler::newPackageAdded);
    handler.readUserInfo(0, value);
    QCOMPARE(added.count(), 1);
    QCOMPARE(describe(added.at(0).at(0).value<PKKVPackage>().userInfoMap()), members);
    QCOMPARE(describe(handler.packages().value(0).userInfoMap()), members);
    // Reading a package also fills the process-wide team table, which would otherwise carry these
    // members into the next test.
    PKGroupMember::get()->clear();
}

// A handler tells the first copy of a package from later ones. The first is announced whole, a
// later one member by member, and who belongs to the contest is fixed by the first.
void tst_PKContest::laterCopiesOfAPackage()
{
    PKKVHandler handler;
    QSignalSpy added(&handler, &PKKVHandler::newPackageAdded);
    QSignalSpy updated(&handler, &PKKVHandler::userInfoUpdated);
    QSignalSpy local(&handler, &PKKVHandler::localUserInfoUpdated);

    // The first copy of a package announces it, also when it is empty.
    handler.readUserInfo(1, QByteArray());
    QCOMPARE(added.count(), 1);
    QVERIFY(added.at(0).at(0).value<PKKVPackage>().userInfoMap().isEmpty());
    QCOMPARE(added.at(0).at(0).value<PKKVPackage>().number(), 1);

    const quint32 self = m_room.uid();
    // Package 0 comes after package 1 here: the order of arrival does not matter, and each is
    // announced once. The client's own record is also told separately, as it decides which side is
    // "ours".
    handler.readUserInfo(0, record(kXiaoming, 0, 0) + record(kXiaohong, 1, 0) + record(self, 1, 0));
    QCOMPARE(added.count(), 2);
    QCOMPARE(local.count(), 1);
    QCOMPARE(local.at(0).at(0).value<PKUserInfo>().team, quint8(1));

    // Only the member whose praise changed is announced; a stranger is not added, though
    // the seats learn its team.
    handler.readUserInfo(0, record(kXiaoming, 0, 0) + record(kXiaohong, 1, 2) + record(self, 1, 0) +
                                record(kXiaogang, 0, 5));
    // Still 2: the second copy of package 0 is not a new package.
    QCOMPARE(added.count(), 2);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated.at(0).at(0).value<PKUserInfo>().uid, kXiaohong);
    // A member of the packed record is compared by value: a reference to it may be misaligned.
    QCOMPARE(quint16(updated.at(0).at(0).value<PKUserInfo>().praiseCount), quint16(2));
    // The own record is told with each copy of the package, although nothing in it changed this
    // time.
    QCOMPARE(local.count(), 2);
    // The uid missing from the string is the stranger of the last copy, while 10001 is the client
    // itself.
    QCOMPARE(describe(handler.packages().value(0).userInfoMap()),
             QStringLiteral("10001/1/0 10002/0/0 10004/1/2"));
    QCOMPARE(PKGroupMember::get()->groupToMemberUid(kXiaogang), 0);
    PKGroupMember::get()->clear();
}

void tst_PKContest::teams_data()
{
    // Students are paired in uid order. One draw gives the first of a pair its team and the second
    // gets the other, which keeps the teams even; a student left over takes a draw of his own.
    QTest::addColumn<quint32>("firstDraw");
    QTest::addColumn<quint32>("secondDraw");
    QTest::addColumn<QString>("members");

    // Xiaoming and Xiaohong are a pair, Xiaogang the odd one with the second draw.
    QTest::newRow("1 then 0") << kTopBitSet << kTopBitClear << "10002/1/0 10004/0/0 10005/0/0";
    // All bits set is team 1 just as the top bit alone is, and plain 0 in the next row is team 0.
    QTest::newRow("1 then 1") << kTopBitSet << 0xFFFFFFFFu << "10002/1/0 10004/0/0 10005/1/0";
    QTest::newRow("0 then 1") << 0u << kTopBitSet << "10002/0/0 10004/1/0 10005/1/0";
}

void tst_PKContest::teams()
{
    QFETCH(quint32, firstDraw);
    QFETCH(quint32, secondDraw);
    QFETCH(QString, members);

    QVERIFY(enterAs(kTeacher));
    // An assistant between the students, and the teacher under test, take no part.
    Participant &xiaoming = student(kXiaoming, "小明");
    // The uid lies between those of the two students. If an assistant were counted, 10002 would be
    // paired with 10003 and the expected teams would shift.
    m_room.participant(10003, kAssistant, "张助教");
    student(kXiaohong, "小红");
    student(kXiaogang, "小刚");
    m_room.settle();
    m_draws = {firstDraw, secondDraw};
    m_canvas->start();
    m_room.settle();

    const auto store = m_room.store();
    // The meta and one package; three members need no second one.
    QCOMPARE(contestKeyCount(store), 2);
    QCOMPARE(describe(QByteArray::fromStdString(store.at(kFirstPackage))), members);
    QCOMPARE(scores(storedMeta(store)), QStringLiteral("0:0"));
    QCOMPARE(storedMeta(store)->user_info_length, 7);
    // At the start the meta is written before the package. Later score changes go the other way
    // round.
    QCOMPARE(kvOps(xiaoming), QStringList({"set 09000000", "set 0a000000"}));
    // Exactly two draws were taken for three students: one for the pair and one for the odd
    // student.
    QVERIFY(m_draws.empty());
    QCOMPARE(PKGroupMember::get()->groupToMemberUid(10003), -1);
    QCOMPARE(PKGroupMember::get()->groupToMemberUid(m_room.uid()), -1);
    QCOMPARE(PKGroupMember::get()->groupToMemberUid(kXiaogang),
             members.endsWith(QLatin1String("10005/1/0")) ? 1 : 0);
    // The teacher's panel is shown with the members from the teams just formed.
    QVERIFY(m_canvas->panel()->isVisible());
    PKProgressWidget *bar = m_canvas->panel()->progressWidget();
    // Counts both lists together, as the split between them depends on the row.
    QCOMPARE(bar->redTable()->model()->rowCount() + bar->blueTable()->model()->rowCount(), 3);
}

// A package holds 128 members, so 130 students spill over into a second one.
void tst_PKContest::manyStudentsFillTwoPackages()
{
    QVERIFY(enterAs(kTeacher));
    for (uint32_t uid = 30001; uid <= 30130; ++uid)
        student(uid, "学生" + std::to_string(uid));
    m_room.settle();
    // Just the first pair has a scripted draw. The later pairs get the fallback with the top bit
    // clear, so from there on the first of a pair is red.
    m_draws = {kTopBitSet};
    // More than a class may start with, so past the canvas's bound.
    m_canvas->ensureController()->startupPK();
    m_room.settle();

    const auto store = m_room.store();
    // 128 records of 7 bytes are 896 bytes; the two students left take 14 bytes in package 1.
    QCOMPARE(store.at(kFirstPackage).size(), size_t(896));
    QCOMPARE(store.at(kFirstPackage + 1).size(), size_t(14));
    QCOMPARE(contestKeyCount(store), 3);

    // A client that reads the two packages gets the same teams.
    PKGroupMember::get()->clear();
    // A separate handler stands for another client. The team table was emptied first, so the teams
    // found in it below can come only from the stored bytes.
    PKKVHandler reader;
    reader.readUserInfo(0, QByteArray::fromStdString(store.at(kFirstPackage)));
    reader.readUserInfo(1, QByteArray::fromStdString(store.at(kFirstPackage + 1)));
    const auto written = m_canvas->controller->handler()->packages();
    QCOMPARE(reader.packages().value(0).memberCount(), 128);
    QCOMPARE(reader.packages().value(1).memberCount(), 2);
    QCOMPARE(describe(reader.packages().value(0).userInfoMap()),
             describe(written.value(0).userInfoMap()));
    QCOMPARE(describe(reader.packages().value(1).userInfoMap()),
             describe(written.value(1).userInfoMap()));
    // 30001 is blue by the scripted draw. 30129 and 30130 are the last pair, drawn with the
    // fallback, so they are red and blue.
    QCOMPARE(PKGroupMember::get()->groupToMemberUid(30001), 1);
    QCOMPARE(PKGroupMember::get()->groupToMemberUid(30129), 0);
    QCOMPARE(PKGroupMember::get()->groupToMemberUid(30130), 1);
    // Half of the 128: each pair puts one member in either team.
    QCOMPARE(reader.packages().value(0).uidToGroup(1).size(), 64);
}

void tst_PKContest::praiseRewritesPackageThenMeta()
{
    QVERIFY(startWithTwo());
    student(kXiaogang, "小刚");
    // Joins after the start, so its record of key operations holds nothing from the start and
    // shows the praise alone.
    Participant &observer = m_room.participant(10006, kStudent, "小华");
    m_room.settle();
    // The package and the meta as first written are kept, to be played back later as stale copies.
    const QByteArray firstPackage = QByteArray::fromStdString(m_room.store().at(kFirstPackage));
    const PKMetaSyncCmd firstMeta = *storedMeta(m_room.store());

    praise(kXiaohong, 1);
    // The package comes before the meta here, so whoever sees the new score already has the counts
    // that make it up.
    QCOMPARE(kvOps(observer), QStringList({"set 0a000000", "set 09000000"}));
    QCOMPARE(describe(QByteArray::fromStdString(m_room.store().at(kFirstPackage))),
             QStringLiteral("10002/0/0 10004/1/1"));
    QCOMPARE(scores(storedMeta(m_room.store())), QStringLiteral("0:1"));
    PKProgressWidget *bar = m_canvas->panel()->progressWidget();
    QCOMPARE(bar->findChild<QLabel *>("PKBlueScore")->text(), QStringLiteral("1"));
    QCOMPARE(bar->blueTable()->model()->index(0, 1).data().toInt(), 1);

    // Copies of earlier writes that come back late take nothing back.
    m_canvas->controller->onUserInfoPackageUpdated(0, firstPackage);
    m_canvas->controller->onMetaUpdated(firstMeta);
    // The count goes on from 1 to 2. Had the stale copies been taken over, it would be back at 1.
    praise(kXiaohong, 1);
    QCOMPARE(describe(QByteArray::fromStdString(m_room.store().at(kFirstPackage))),
             QStringLiteral("10002/0/0 10004/1/2"));
    QCOMPARE(scores(storedMeta(m_room.store())), QStringLiteral("0:2"));

    // Somebody who joined after the start is in no team.
    observer.clearEvents();
    praise(kXiaogang, 1);
    // No write at all, not even one that repeats the old values.
    QVERIFY(kvOps(observer).isEmpty());
    QCOMPARE(scores(storedMeta(m_room.store())), QStringLiteral("0:2"));
    QCOMPARE(PKGroupMember::get()->groupToMemberUid(kXiaogang), -1);
}

void tst_PKContest::tieGivesNoReward()
{
    // Production is where a winner is rewarded and the contest marked done, so the missing request
    // and mark below come from the tie and not from the environment.
    QCOMPARE(ServerConfig::GetInstance()->GetEnv(), ServerConfig::PD);
    QVERIFY(startWithTwo());
    praise(kXiaoming, 7);
    praise(kXiaohong, 7);
    QCOMPARE(scores(storedMeta(m_room.store())), QStringLiteral("7:7"));

    m_canvas->close();
    m_room.settle();
    QVERIFY(m_canvas->result());
    QVERIFY(m_canvas->result()->findChild<QLabel *>("PKResultTied"));
    // A tie leaves the controller available, so close() deleted it.
    QVERIFY(!m_canvas->controller);
    QCOMPARE(contestKeyCount(m_room.store()), 0);
    QCOMPARE(PKGroupMember::get()->groupToMemberUid(kXiaoming), -1);
    // The request would go out asynchronously; the pause gives a wrong one time to arrive before
    // its absence is checked.
    QTest::qWait(300);
    QVERIFY(rewardRequests(m_room).isEmpty());

    // No mark was left: another contest starts.
    m_canvas->start();
    m_room.settle();
    QVERIFY(m_canvas->controller);
    QCOMPARE(scores(storedMeta(m_room.store())), QStringLiteral("0:0"));
    QCOMPARE(contestKeyCount(m_room.store()), 2);
}

void tst_PKContest::rewardInProduction()
{
    QCOMPARE(ServerConfig::GetInstance()->GetEnv(), ServerConfig::PD);
    QVERIFY(startWithTwo());
    Participant &observer = m_room.participant(10006, kStudent, "小华");
    m_room.settle();
    praise(kXiaoming, 2);
    praise(kXiaohong, 5);
    observer.clearEvents();

    m_canvas->close();
    m_room.settle();
    QVERIFY(m_canvas->result()->findChild<QLabel *>("PKResultBlueTeamVictory"));
    // The contest's keys are deleted first and then the meta is written once more, as unavailable.
    // The last write has to follow the deletes, or the mark would go with them.
    QCOMPARE(kvOps(observer), QStringList({"del 09000000", "del 0a000000", "set 09000000"}));
    // Only the mark is left, so the room still tells that the contest has been held.
    QCOMPARE(contestKeyCount(m_room.store()), 1);
    QCOMPARE(scores(storedMeta(m_room.store())), QStringLiteral("0:0 unavailable"));
    QTRY_COMPARE(rewardRequests(m_room).size(), 1);
    // The winning team's members alone: blue won 5 to 2 and Xiaohong is its one member.
    QCOMPARE(rewardRequests(m_room).at(0).value("student_uids").toArray(),
             QJsonArray({int(kXiaohong)}));
    QCOMPARE(rewardRequests(m_room).at(0).value("course_id").toString(), m_room.courseId());
    // The controller stays, marked done, and the panel goes.
    QVERIFY(m_canvas->controller);
    QVERIFY(!m_canvas->controller->isPKAvailable());
    QTRY_VERIFY(!m_canvas->panel());

    observer.clearEvents();
    // Three students are in the room, within the allowed number, so the refusal comes from the
    // mark.
    m_canvas->start();
    m_room.settle();
    QCOMPARE(toastTexts(m_canvas->view), QStringList({text("IDS_ONCE_PK_IN_CLASS")}));
    QVERIFY(kvOps(observer).isEmpty());
    // Success is not announced.
    QTRY_VERIFY(!m_canvas->view->findChild<ScoreHttpHelper *>());
    QVERIFY(!toastTexts(m_canvas->view).contains(text("IDS_SEND_CARD_NET_ERROR_V2")));
}

void tst_PKContest::refusedRewardOutlivesController()
{
    // Another environment than production, keeping the service's address.
    ServerConfig::GetInstance()->SetEnv(ServerConfig::CONFIG);
    QVERIFY(startWithTwo());
    praise(kXiaoming, 2);
    praise(kXiaohong, 5);
    // The service answers, but with an error code in the body, so this is a refusal and not a lost
    // connection.
    LS::Test::ScriptedReply refused =
        LS::Test::ScriptedReply::json("{\"code\":5,\"msg\":\"busy\"}");
    // Long enough for the contest to be closed and its controller deleted before the answer comes.
    // The request must live on without the controller.
    refused.delayMs = 600;
    // Takes the place of the ordinary reward route for this test; cleanup() registers that one
    // again.
    m_room.service()->addRoute(QStringLiteral("POST"), kRewardPath, refused);

    m_canvas->close();
    // Outside production nothing marks the contest done, so the canvas lets it go at once.
    QVERIFY(!m_canvas->controller);
    m_room.settle();
    QCOMPARE(contestKeyCount(m_room.store()), 0);
    // The answer is still on its way, so no toast may be up yet.
    QVERIFY(toastTexts(m_canvas->view).isEmpty());

    QTRY_COMPARE(toastTexts(m_canvas->view), QStringList({text("IDS_SEND_CARD_NET_ERROR_V2")}));
    // The request helper hangs on the canvas view, not on the controller, and goes once it has
    // dealt with the answer.
    QTRY_VERIFY(!m_canvas->view->findChild<ScoreHttpHelper *>());
    // Time for a second attempt or a repeated toast to show itself; the two checks after it want
    // exactly one of each.
    QTest::qWait(1000);
    QCOMPARE(rewardRequests(m_room).size(), 1);
    QCOMPARE(toastTexts(m_canvas->view).size(), 1);
}

void tst_PKContest::studentTeamMarkFollowsPanel()
{
    QVERIFY(enterAs(kStudent));
    Participant &teacher = m_room.participant(kScriptedTeacher, kTeacher, "李老师");
    student(kXiaoming, "小明");
    m_room.settle();
    // A scripted teacher writes in the order the real one does at the start: the meta, then the
    // package.
    teacher.kvSet(kMetaKey, metaJson(true, 0, 0));
    teacher.kvSet(kFirstPackage,
                  packageValue({record(m_room.uid(), 1, 0), record(kXiaoming, 0, 0)}));
    m_room.settle();

    PKMainWidget *panel = m_canvas->panel();
    QVERIFY(qobject_cast<PKStudentObject *>(m_canvas->controller));
    QTRY_VERIFY(panel->isVisible());
    // Centred in the 1280-px canvas, 5 px below its top.
    QCOMPARE(panel->pos(), QPoint(1280 / 2 - panel->width() / 2, 5));
    QLabel *mark = static_cast<PKStudentObject *>(m_canvas->controller.data())->teamLabel();
    QVERIFY(mark && mark->isVisible());
    QCOMPARE(mark->objectName(), QStringLiteral("PKBlueTeamLabel"));
    // The team mark is a 34-px square, 10 px to the right of the panel and level with it.
    QCOMPARE(mark->geometry(), QRect(panel->x() + panel->width() + 10, 5, 34, 34));
    PKProgressWidget *bar = panel->progressWidget();
    // The client is in team 1, so blue is called our side and red the other side.
    QCOMPARE(bar->redButton()->text(), text("IDS_OTHER_SIDE") + text("IDS_RED_TEAM"));
    QCOMPARE(bar->blueButton()->text(), text("IDS_OUR_SIDE") + text("IDS_BLUE_TEAM"));
    bar->blueButton()->click();
    QTest::qWait(350); // the bars' animation
    grab(m_canvas->view, QStringLiteral("pk-panel-student.png"));
    // The list was opened just for the picture; it is closed again before the panel slides.
    bar->blueButton()->click();

    // The mark slides with the panel, and a resize re-centres both but keeps them slid in.
    panel->toggleButton()->click();
    // Slid in, the panel lies exactly one bar height above the canvas, so the bar is out of sight.
    QTRY_COMPARE(panel->y(), -bar->height());
    QTRY_VERIFY(panel->toggleButton()->objectName() == "PKMainWidgetToggleOutButton");
    QCOMPARE(mark->pos(), QPoint(panel->x() + panel->width() + 10, -bar->height()));
    m_canvas->view->resize(1000, 700);
    // Called by hand, since the canvas is what tells the controller of a new size. The new centre
    // is at 500, while y stays at the slid-in place.
    m_canvas->controller->onCanvasResize();
    QCOMPARE(panel->pos(), QPoint(500 - panel->width() / 2, -bar->height()));
    QCOMPARE(mark->pos(), QPoint(panel->x() + panel->width() + 10, -bar->height()));
    panel->toggleButton()->click();
    QTRY_COMPARE(panel->y(), 5);
    QCOMPARE(mark->y(), 5);

    // A score change moves the bars.
    teacher.kvSet(kMetaKey, metaJson(true, 1, 3));
    m_room.settle();
    QCOMPARE(bar->findChild<QLabel *>("PKRedScore")->text(), QStringLiteral("1"));
    QCOMPARE(bar->findChild<QLabel *>("PKBlueScore")->text(), QStringLiteral("3"));
}

void tst_PKContest::studentSeesTheEnd()
{
    QVERIFY(enterAs(kStudent));
    Participant &teacher = m_room.participant(kScriptedTeacher, kTeacher, "李老师");
    student(kXiaoming, "小明");
    // The seat is there before the package arrives, so it learns its team from the contest's own
    // update.
    PeerView *seat = addSeat(kXiaoming);
    teacher.kvSet(kMetaKey, metaJson(true, 0, 0));
    teacher.kvSet(kFirstPackage,
                  packageValue({record(m_room.uid(), 1, 0), record(kXiaoming, 0, 2)}));
    teacher.kvSet(kMetaKey, metaJson(true, 2, 0));
    m_room.settle();
    QVERIFY(seatTeamShown(seat, "PeerViewPKRedIcon"));
    // Guarded pointers, because both widgets are deleted with the contest and the test asks below
    // whether they are gone.
    QPointer<QLabel> mark =
        static_cast<PKStudentObject *>(m_canvas->controller.data())->teamLabel();
    QPointer<PKMainWidget> panel = m_canvas->panel();

    // Deleting the meta ends the contest for the student. The package delete that follows finds no
    // controller and changes nothing.
    teacher.kvDelete(kMetaKey);
    teacher.kvDelete(kFirstPackage);
    m_room.settle();
    PKResultWidget *result = m_canvas->result();
    QVERIFY(result && result->isVisible());
    QVERIFY(result->findChild<QLabel *>("PKResultRedTeamVictory"));
    // Centred, at 172 px of a 1920-px screen's width.
    const int screenWidth = m_canvas->view->screen()->geometry().width();
    // The picture is 460 px wide, so x is 640 - 230 = 410. The height follows the screen and not
    // the canvas: 172 on a 1920-px screen, 229 on a 2560-px one.
    QCOMPARE(result->pos(), QPoint(1280 / 2 - 460 / 2, screenWidth * 172 / 1920));
    QVERIFY(!seatTeamShown(seat, "PeerViewPKRedIcon"));
    QCOMPARE(PKGroupMember::get()->groupToMemberUid(m_room.uid()), -1);
    QVERIFY(!m_canvas->controller);
    // Waited for, as the widgets may outlast the controller by a turn of the event loop.
    QTRY_VERIFY(!panel && !mark);

    // The picture goes by itself after 3 seconds, saying so.
    QSignalSpy timeout(result, &PKResultWidget::resultTimeout);
    QPointer<PKResultWidget> gone = result;
    QTRY_VERIFY_WITH_TIMEOUT(!gone, 5000);
    QCOMPARE(timeout.count(), 1);
}

void tst_PKContest::lateJoinerRestored()
{
    QVERIFY(enterAs(kStudent));
    Participant &teacher = m_room.participant(kScriptedTeacher, kTeacher, "李老师");
    student(kXiaoming, "小明");
    student(kXiaohong, "小红");
    m_room.settle();
    teacher.kvSet(kMetaKey, metaJson(true, 0, 0));
    teacher.kvSet(kFirstPackage, packageValue({record(m_room.uid(), 0, 0), record(kXiaoming, 1, 0),
                                               record(kXiaohong, 0, 0)}));
    teacher.kvSet(kMetaKey, metaJson(true, 1, 0));
    // The score of 1 for red is one praise for Xiaohong. The meta and the package must agree,
    // since the late joiner gets only these last values.
    teacher.kvSet(kFirstPackage, packageValue({record(m_room.uid(), 0, 0), record(kXiaoming, 1, 0),
                                               record(kXiaohong, 0, 1)}));
    m_room.settle();

    // What the student who was there sees.
    const auto seen = [this] {
        // Looks the widgets up at each call, so the same lambda can describe the first canvas and
        // later its successor.
        PKProgressWidget *bar = m_canvas->panel()->progressWidget();
        const QLabel *mark =
            static_cast<PKStudentObject *>(m_canvas->controller.data())->teamLabel();
        return QStringList{bar->redButton()->text(),
                           bar->blueButton()->text(),
                           bar->findChild<QLabel *>("PKRedScore")->text(),
                           bar->findChild<QLabel *>("PKBlueScore")->text(),
                           shownNames(bar->redTable()).join(','),
                           shownNames(bar->blueTable()).join(','),
                           shownCounts(bar->redTable()).join(','),
                           mark ? mark->objectName() : QString(),
                           mark && mark->isVisible() ? QString::number(mark->x()) : QString(),
                           QString::number(PKGroupMember::get()->groupToMemberUid(kXiaoming))};
    };
    QTRY_VERIFY(m_canvas->panel()->isVisible());
    // Taken as a list of texts and not as pointers, because the canvas it describes is deleted
    // before the comparison.
    const QStringList live = seen();
    QCOMPARE(live.at(0), text("IDS_OUR_SIDE") + text("IDS_RED_TEAM"));
    QCOMPARE(live.at(4), QStringLiteral("王老师,小红"));
    // Counts in the order of the names: the client itself has 0, Xiaohong 1.
    QCOMPARE(live.at(6), QStringLiteral("0,1"));

    // The same student comes in again: the snapshot brings the packages, then the meta.
    m_canvas.reset();
    // The table is shared by the process. Emptied, it is as in a freshly started client, and the
    // teams have to come from the snapshot.
    PKGroupMember::get()->clear();
    // Made before entering this time: the snapshot comes with entering and would be missed by a
    // canvas connected later.
    m_canvas = std::make_unique<ContestCanvas>();
    QVERIFY(m_room.enter(kStudent));
    QVERIFY(m_canvas->controller);
    QTRY_VERIFY(m_canvas->panel()->isVisible());
    QCOMPARE(seen(), live);
}

void tst_PKContest::barWidths_data()
{
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("blue");
    QTest::addColumn<int>("redWidth");
    QTest::addColumn<int>("redWidthAt2880"); // of 592 px

    // No score at all is shown as half and half, 147 of 294 px, since there is no share to work
    // out.
    QTest::newRow("0:0") << 0 << 0 << kBarArea / 2 << 296;
    QTest::newRow("4:4") << 4 << 4 << kBarArea / 2 << 296;
    // One hundredth of 294 px would be about 3 px; the weaker side is kept at 8 px so it can still
    // be seen. In the wider bar that least width is 17 px.
    QTest::newRow("1:99") << 1 << 99 << 8 << 17;
    // The same least width from the other side: blue has nothing and still gets 8 px, so red stops
    // at 286.
    QTest::newRow("10:0") << 10 << 0 << kBarArea - 8 << 592 - 17;
    // Three quarters of 294 are 220.5, cut down to 220; of 592 they are exactly 444.
    QTest::newRow("3:1") << 3 << 1 << 220 << 444;
}

void tst_PKContest::barWidths()
{
    QFETCH(int, red);
    QFETCH(int, blue);
    QFETCH(int, redWidth);
    QFETCH(int, redWidthAt2880);

    // The panel grows with the screen, 596 × 2880 / 1920 = 894, but does not shrink below 596 on a
    // smaller one.
    QCOMPARE(PKProgressWidget::scaledWidthForScreen(1920), 596);
    QCOMPARE(PKProgressWidget::scaledWidthForScreen(2880), 894);
    QCOMPARE(PKProgressWidget::scaledWidthForScreen(1280), 596);
    // Of the panel's width 302 px are not bar, which leaves 592 on the 2880-px screen.
    QCOMPARE(PKProgressWidget::redBarWidth(894 - 302, red, blue), redWidthAt2880);

    CanvasView canvas;
    canvas.resize(1280, 720);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    // The panel takes its width from the real screen, so the pixel checks below hold for 1920 px
    // only. The calculations above have been checked on any screen by now.
    if (canvas.screen()->geometry().width() != 1920)
        QSKIP("needs a screen 1920 px wide");
    PKMainWidget panel(&canvas);
    panel.show();
    QCOMPARE(panel.width(), 596);
    PKMetaSyncCmd meta;
    meta.groups = {{0, red}, {1, blue}};
    panel.updateUI(meta);
    auto *redBar = panel.findChild<QFrame *>("PKRedTeamProgress");
    auto *blueBar = panel.findChild<QFrame *>("PKBlueTeamProgress");
    // The bars move to their new widths in an animation, hence the waiting comparison.
    QTRY_COMPARE(redBar->width(), redWidth);
    QTRY_COMPARE(blueBar->width(), kBarArea - redWidth);
    // QRect::right() is the last pixel inside the bar, so one more is taken off to get the gap
    // between the bars: 4 px.
    QCOMPARE(blueBar->x() - redBar->geometry().right() - 1, 4);

    // A meta with one team leaves everything as it was.
    PKMetaSyncCmd single;
    single.groups = {{0, 50}};
    panel.updateUI(single);
    // Longer than the bars' animation, so a wrong change would be seen by now.
    QTest::qWait(350);
    QCOMPARE(redBar->width(), redWidth);
    QCOMPARE(panel.findChild<QLabel *>("PKRedScore")->text(), QString::number(red));
}

void tst_PKContest::memberListFollowsRoom()
{
    QVERIFY(enterAs(kTeacher));
    student(kXiaoming, "小明");
    student(kXiaohong, "小红");
    student(kXiaogang, "小刚");
    // Held here and not by the fixture, because this test makes the student leave and come back.
    auto leaving = std::make_unique<Participant>(m_room.roomId(), 10006, kStudent, "欧阳娜娜");
    student(10007, "小华");
    m_room.settle();
    // Three draws are needed for five students; the third is the fallback. In each pair the first
    // is red, and so is the odd student, which gives red three members and blue two.
    m_draws = {kTopBitClear, kTopBitClear};
    m_canvas->start();
    m_room.settle();
    praise(kXiaogang, 3);
    praise(10007, 1);

    PKMainWidget *panel = m_canvas->panel();
    PKProgressWidget *bar = panel->progressWidget();
    PKGroupTableView *red = bar->redTable();
    QVERIFY(!red->isVisible());
    bar->redButton()->click();
    QVERIFY(red->isVisible());
    QVERIFY(bar->findChild<QLabel *>("PKProgressWidgetListDropUp"));
    const QPoint button = bar->redButton()->mapTo(m_canvas->view, QPoint(0, 0));
    // The list hangs 10 px below its button, with its left edge 65 px left of the button's middle.
    QCOMPARE(red->pos(), QPoint(button.x() + bar->redButton()->width() / 2 - 65,
                                button.y() + bar->redButton()->height() + 10));
    QCOMPARE(shownNames(red), QStringList({"小明", "小刚", "小华"}));
    QCOMPARE(red->model()->index(1, 1).data().toInt(), 3);

    // Somebody who leaves drops out of the open list and comes back with the name.
    QCOMPARE(shownNames(bar->blueTable()), QStringList({"小红", "欧阳娜娜"}));
    leaving->leave();
    m_room.settle();
    // The row goes from the list while the student is away, though the contest goes on.
    QCOMPARE(shownNames(bar->blueTable()), QStringList({"小红"}));
    // The same uid and name as before: coming back is recognised by them, and the old team is
    // found again.
    leaving = std::make_unique<Participant>(m_room.roomId(), 10006, kStudent, "欧阳娜娜");
    m_room.settle();
    QCOMPARE(shownNames(bar->blueTable()), QStringList({"小红", "欧阳娜娜"}));
    bar->blueButton()->click();
    QTest::qWait(350);
    grab(m_canvas->view, QStringLiteral("pk-panel.png"));

    // The same button closes the list; hiding the bar hides any open list.
    bar->blueButton()->click();
    QVERIFY(!bar->blueTable()->isVisible());
    QVERIFY(bar->findChild<QLabel *>("PKProgressWidgetListDropDown"));
    // The lists are placed on the canvas and not inside the bar, so hiding them along with the
    // panel has to be checked on its own.
    panel->hide();
    QVERIFY(!red->isVisible());
    // Leaves the room while it is still up, before cleanup() takes the client out of it.
    leaving.reset();
}

void tst_PKContest::resultPicture_data()
{
    QTest::addColumn<int>("canGiveScore");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("blue");
    QTest::addColumn<QString>("reward");

    QTest::newRow("blue, rewarded") << 1 << int(PKResultWidget::BlueTeamWon) << 12 << 15
                                    << text("IDS_BLUE_TEAM") + text("IDS_EVERYONE_GET_ON_CARD");
    QTest::newRow("red, rewarded") << 1 << int(PKResultWidget::RedTeamWon) << 15 << 12
                                   << text("IDS_RED_TEAM") + text("IDS_EVERYONE_GET_ON_CARD");
    QTest::newRow("tie") << 1 << int(PKResultWidget::Tied) << 7 << 7 << text("IDS_NOBODY_GET_CARD");
    // An empty reward means that no such line is shown: a course that cannot give scores must not
    // promise one.
    QTest::newRow("no scores") << 0 << int(PKResultWidget::BlueTeamWon) << 12 << 15 << QString();
}

void tst_PKContest::resultPicture()
{
    QFETCH(int, canGiveScore);
    QFETCH(int, result);
    QFETCH(int, red);
    QFETCH(int, blue);
    QFETCH(QString, reward);

    // Opened for its course alone: the picture finds out there whether scores can be given, and no
    // room is entered.
    openClassroom(canGiveScore);
    CanvasView canvas;
    canvas.resize(1280, 720);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    auto *widget = new PKResultWidget(PKResultWidget::Result(result), red, blue, &canvas);
    // Half of the picture's 460 px left of the middle, the place it has when a contest ends on a
    // 1920-px screen.
    widget->move(1280 / 2 - 230, 172);
    widget->show();

    QStringList texts;
    // The reward line and the two scores share this object name. The comparison below also fixes
    // their order: reward, red, blue.
    for (QLabel *label : widget->findChildren<QLabel *>("PKResultScore")) {
        texts << label->text();
        QVERIFY(widget->rect().contains(label->geometry()));
        // A label narrower than its hint would cut its text, which can happen with the longer
        // translated lines.
        QVERIFY(label->width() >= label->sizeHint().width());
    }
    QStringList expected{QString::number(red), QString::number(blue)};
    if (!reward.isEmpty())
        expected.prepend(reward);
    QCOMPARE(texts, expected);
    if (QTest::currentDataTag() == QLatin1String("blue, rewarded"))
        grab(&canvas, QStringLiteral("pk-result.png"));
    if (QTest::currentDataTag() == QLatin1String("tie"))
        grab(widget, QStringLiteral("pk-result-tie.png"));
}

// Provides main() with a QApplication, which the widgets and the application-wide style sheet
// need.
QTEST_MAIN(tst_PKContest)
#include "tst_pkcontest.moc"
