// The audio and video courseware window in a room: what it sends for the controls, the
// teacher's player and raises; how received and snapshot states drive the player (a scripted
// one in place of the adapter's); a real clip played to its end; and a student's player driven
// by a teacher participant's records.

#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "ClassroomWindow/Canvas/LoadFailPanel.h"
#include "ClassroomWindow/Canvas/MM/MMMaskLayer.h"
#include "ClassroomWindow/Canvas/MM/MMToolbarView.h"
#include "ClassroomWindow/Canvas/MM/MMVideoPlayerQtAVView.h"
#include "Common/Media/MediaVideoWidget.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Media/ScriptedMediaPlayer.h"
#include "RoomFixture.h"
#include "SkinTestSupport.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>

#include <memory>

using namespace LS;
using LS::Test::ScriptedMediaPlayer;
using Zontra::Test::Participant;

namespace {

// Also the key of the window's record in the room: statesSeenBy() compares it with the event's
// key, and stored() looks it up in the store.
constexpr quint16 kWindowId = 12;
constexpr quint16 kWindowZOrder = 3;
constexpr int kRoleStudent = 6;
constexpr int kRoleTeacher = 9;
// A right that open() adds to the user's bits. The student rows of sendingTable() run with it,
// since their controls are meant to send.
constexpr uint32_t kAuthorised = 0x10;
// Upper limit in milliseconds for the waits on the real player. A wait ends as soon as its
// condition holds, so a good run does not take this long.
constexpr int kClipWaitMs = 20000;

// The player made last. It belongs to the parent it was made with, so a QPointer is used: it turns
// null when that player is destroyed.
QPointer<ScriptedMediaPlayer> g_player;

// Has to run before a window is constructed, because the window gets its player from the maker
// installed at that time.
void useScriptedPlayer()
{
    MediaPlayer::setMaker([](QObject *parent) {
        auto *player = new ScriptedMediaPlayer(parent);
        g_player = player;
        return player;
    });
}

// The address stays empty except in the cache-miss test; the other tests hand the window a file
// themselves.
CoursewareInfo videoInfo(bool operable, const QString &url = QString())
{
    CoursewareInfo info;
    info.cw_id = kWindowId;
    info.cw_zorder = kWindowZOrder;
    info.cw_type = CW_VIDEO;
    info.operable = operable;
    info.cw_name = QStringLiteral("实验演示.mp4");
    info.cw_ori_url = url;
    return info;
}

// Builds a record as another participant would send it. It carries the window's own id and
// stacking order, so applying it does not change the order.
std::shared_ptr<MediaSyncCommand> state(qint32 flag, qint32 posMs, bool necessary = true)
{
    auto cmd = std::make_shared<MediaSyncCommand>();
    cmd->cw_id = kWindowId;
    cmd->cw_zorder = kWindowZOrder;
    cmd->flag = flag;
    cmd->pos = posMs;
    cmd->necessary = necessary;
    return cmd;
}

// A state record as "flag@pos", with "!" when live receivers must apply it.
QString describe(const std::string &json)
{
    // The cast gives null both for text that yields no command and for a command of another kind.
    // Either then shows up as readable text in the failed comparison.
    const auto cmd = std::dynamic_pointer_cast<MediaSyncCommand>(
        ConvertJsonToSyncCmd(QByteArray::fromStdString(json)));
    if (!cmd)
        return QStringLiteral("not a media state");
    // A play (1) with a seek (8) to 40 s that must be applied reads "9@40000!"; a periodic play at
    // 13 s reads "1@13000".
    return QStringLiteral("%1@%2%3").arg(cmd->flag).arg(cmd->pos).arg(
        cmd->necessary ? QStringLiteral("!") : QString());
}

// The window's states a participant saw set, in order.
QStringList statesSeenBy(const Participant &participant)
{
    QStringList states;
    // The room reports changes of other keys and other operations as well, so both the operation
    // and the key are checked before the data is read as a media state.
    for (const Participant::Event &event : participant.eventsOf("kv_op_notify")) {
        if (event.a == Zontra::KV_SET && event.b == kWindowId)
            states << describe(event.data);
    }
    return states;
}

// Searches the whole tree below the parent and gives null when no child has both the name and the
// type.
template<typename T = QWidget> T *named(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

} // namespace

class tst_MediaWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the first and last of these four once, and init() and cleanup() around each
    // test function and each data row, so every row gets a fresh window and room entry.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void construction();
    void sendingTable_data();
    void sendingTable();
    void unnecessaryLiveStateChangesNothing();
    void snapshotStatesWaitForTheStart();
    void initialAndLiveStates_data();
    void initialAndLiveStates();
    void syncWhileApplyingTheSnapshotState();
    void loopRestartSendsNothing();
    void errorIsNotTheEnd();
    void reloadTakesTheRoomsState_data();
    void reloadTakesTheRoomsState();
    void cacheMissStreamsWebAddressesOnly_data();
    void cacheMissStreamsWebAddressesOnly();
    void studentFollowsTheTeacher();
    void realClipPlaysToTheEnd();
    void damagedFileShowsLoadFailed_data();
    void damagedFileShowsLoadFailed();

private:
    // Enters as that role, opens the window over a scripted player and starts its file.
    void open(int role, uint32_t bits, bool operable, ClassMode mode = ClassModeLive);
    // Brings the started player to a state (0 stopped, 1 playing, 2 paused) at 12 s and
    // forgets what that sent and called.
    void reach(int playerState);
    // What the watcher saw since its events were last cleared. Reading does not clear them, so a
    // second call returns the earlier states again.
    QStringList sent();
    // The state a late joiner would find in the room, or an empty string when the window has none.
    QString stored() const;

    Test::RoomFixture m_room;
    std::unique_ptr<MMVideoPlayerQtAVView> m_window;
    // A child of m_window, not owned here. It dies with the window, which is why cleanup() clears
    // it.
    MMMaskLayer *m_overlay = nullptr;
    // The other person in the room, with the role opposite to the window's user. Its events prove
    // what really went out.
    Participant *m_watcher = nullptr;
};

void tst_MediaWindow::initTestCase()
{
    QVERIFY(m_room.start(Test::RoomFixture::NoExtras, Test::kDemoTeacher));
    Test::applySkin();
}

void tst_MediaWindow::init()
{
    // Needed before each test, as cleanup() takes the scripted maker out again.
    useScriptedPlayer();
}

void tst_MediaWindow::cleanup()
{
    // The window goes first, while the room it talks to is still entered. Its overlay is deleted
    // with it, so the pointer is cleared right after.
    m_window.reset();
    m_overlay = nullptr;
    m_watcher = nullptr;
    MediaPlayer::setMaker({});
    m_room.leave();
}

void tst_MediaWindow::cleanupTestCase()
{
    m_room.stop();
}

void tst_MediaWindow::open(int role, uint32_t bits, bool operable, ClassMode mode)
{
    QVERIFY(m_room.enter(role, Zontra::USER_CHAT | bits));
    // A teacher's window is watched by a student and a student's by a teacher, so
    // studentFollowsTheTeacher() can let the watcher act as the teacher.
    m_watcher =
        &m_room.participant(20001, role == kRoleTeacher ? kRoleStudent : kRoleTeacher, "旁观者");
    // Makes the window the topmost one from the start. A click then has no raise to announce, and
    // the table sees just the state of the click itself.
    SetMaxZOrderId(kWindowZOrder);
    m_window.reset(new MMVideoPlayerQtAVView(mode, videoInfo(operable), nullptr));
    m_window->resize(800, 450);
    m_window->show();
    // The tests click on controls and ask whether they are visible, which needs a window that is
    // really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_overlay = m_window->findChild<MMMaskLayer *>();
    QVERIFY(m_overlay);
    QVERIFY(g_player);
}

void tst_MediaWindow::reach(int playerState)
{
    // Opening sets the source and calls play, so the player is already playing once the scripted
    // load reports a length of 60 s. The playing state therefore needs no branch below.
    QVERIFY(m_window->OpenVideoFile(QStringLiteral("/media/实验演示.mp4")));
    g_player->scriptLoaded(60000);
    g_player->scriptPosition(12000);
    if (playerState == MediaPlayer::PausedState)
        g_player->pause(true);
    else if (playerState == MediaPlayer::StoppedState)
        g_player->scriptEnd();
    // Makes sure the row starts from the state it names; otherwise a wrong start would look like a
    // wrong reaction.
    QCOMPARE(int(g_player->state()), playerState);
    // Records still on their way must arrive before the watcher's events are cleared, or they
    // would be counted as results of the action under test.
    m_room.settle();
    m_watcher->clearEvents();
    g_player->calls.clear();
}

QStringList tst_MediaWindow::sent()
{
    // Records travel through the room, so they need time to reach the watcher. Without this an
    // empty list would prove nothing.
    m_room.settle();
    return statesSeenBy(*m_watcher);
}

QString tst_MediaWindow::stored() const
{
    const std::map<uint32_t, std::string> store = m_room.store();
    const auto found = store.find(kWindowId);
    return found == store.end() ? QString() : describe(found->second);
}

void tst_MediaWindow::construction()
{
    open(kRoleTeacher, 0, true);
    QVERIFY(m_window->toolBarShouldFaded());
    QVERIFY(m_window->findChild<MediaVideoWidget *>());
    // The player's pictures have to go to the very sink of the widget inside this window.
    QCOMPARE(g_player->frameSink(), m_window->findChild<MediaVideoWidget *>()->frameSink());
    QVERIFY(m_overlay->isVisible());
    QCOMPARE(m_overlay->size(), m_window->size());
    QCOMPARE(named<QLabel>(m_overlay, "ReplayMaskLayerEndToast")->text(),
             QStringLiteral("视频播放结束"));
    QVERIFY(named(m_overlay, "MMToolbarNotLoopBtn"));
    QVERIFY(m_overlay->IsControllable());
    // One call has to reach three places: the overlay, the slider in its toolbar and the
    // courseware info the window hands out.
    m_window->SetOperable(false);
    QVERIFY(!m_overlay->IsControllable());
    QVERIFY(!named(m_overlay, "MMToolbarSlider")->isEnabled());
    QVERIFY(!m_window->GetCoursewareInfo().operable);

    // Nothing to open: the player stays idle.
    m_window->OpenFileOnDownloadSucceed(QString());
    QVERIFY(!m_window->OpenVideoFile(QString()));
    // Neither the empty download path nor the empty file name may get as far as setting a source.
    QVERIFY(g_player->calls.filter(QStringLiteral("setSource")).isEmpty());

    // A replay viewer gets no controls.
    m_window.reset();
    // The first window was deleted just before. Passing the new one straight to reset() would
    // build it while the old one still existed.
    m_window.reset(new MMVideoPlayerQtAVView(ClassModeReplay, videoInfo(false), nullptr));
    m_window->resize(800, 450);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Looked up afresh, because m_overlay still refers to the window that was deleted above.
    QVERIFY(!m_window->findChild<MMMaskLayer *>()->isVisible());
}

void tst_MediaWindow::sendingTable_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("playerState");
    QTest::addColumn<QString>("action");
    // Written as describe() does. The number before the "@" is a sum of flags: 1 play, 2 pause, 4
    // stop, 8 seek, 16 loop.
    QTest::addColumn<QStringList>("states");
    // What the window asked of the player, in order. An empty list means that the action must not
    // touch the player.
    QTest::addColumn<QStringList>("calls");

    // These must equal MediaPlayer's state values, since reach() compares the player's state with
    // them.
    const int stopped = 0, playing = 1, paused = 2;
    const int teacher = kRoleTeacher, student = kRoleStudent;
    auto &row = QTest::newRow;
    row("teacher: pause button") << teacher << playing << "pause button" << QStringList{"2@12000!"}
                                 << QStringList{"pause:1"};
    row("teacher: play button, paused")
        << teacher << paused << "play button" << QStringList{"1@12000!"} << QStringList{"pause:0"};
    // After the end, play starts the file over, so the record says position 0 and the player gets
    // play instead of an unpause.
    row("teacher: play button, ended")
        << teacher << stopped << "play button" << QStringList{"1@0!"} << QStringList{"play"};
    row("teacher: click on the picture")
        << teacher << playing << "click" << QStringList{"2@12000!"} << QStringList{"pause:1"};
    // The slider counts seconds and the record milliseconds: 40 becomes 40000. The flag is 9, play
    // (1) plus seek (8), which makes live receivers jump too.
    row("teacher: slider, playing") << teacher << playing << "slider 40" << QStringList{"9@40000!"}
                                    << QStringList{"seek:40000"};
    // Moving the slider of a paused file also resumes it: the player is unpaused before the seek,
    // and the record says play.
    row("teacher: slider, paused") << teacher << paused << "slider 40" << QStringList{"9@40000!"}
                                   << QStringList{"pause:0", "seek:40000"};
    // On an ended file the slider restarts it from the beginning. There is no seek to 40 s, and
    // the record has position 0.
    row("teacher: slider, ended") << teacher << stopped << "slider 40" << QStringList{"9@0!"}
                                  << QStringList{"play"};
    // Loop adds 16 to the play flag 1. The player is not told, because the window itself restarts
    // the file at its end.
    row("teacher: loop on") << teacher << playing << "not-loop button" << QStringList{"17@12000!"}
                            << QStringList{};
    // A periodic record for late joiners: 13500 ms is cut to the whole second 13000, and without
    // the "!" live receivers leave it alone.
    row("teacher: a new second") << teacher << playing << "position 13500" << QStringList{"1@13000"}
                                 << QStringList{};
    row("teacher: a new second, paused")
        << teacher << paused << "position 14000" << QStringList{"2@14000"} << QStringList{};
    // 12900 ms is still second 12, which reach() already reported, so nothing new is sent.
    row("teacher: the same second")
        << teacher << playing << "position 12900" << QStringList{} << QStringList{};
    row("teacher: back in the file")
        << teacher << playing << "position 5000" << QStringList{} << QStringList{};
    row("teacher: end of the file")
        << teacher << playing << "end" << QStringList{"4@0!"} << QStringList{};
    row("teacher: into the background")
        << teacher << playing << "Pause()" << QStringList{"2@12000!"} << QStringList{"pause:1"};
    // Resume() goes by the last state applied from the room. None was applied here, so the player
    // gets no call, yet the teacher's window still sends a play state.
    row("teacher: replay resumes without a play state")
        << teacher << paused << "Resume()" << QStringList{"1@12000!"} << QStringList{};
    // A raise sends the current state once more, as one to be applied, since the record also
    // carries the new stacking order.
    row("teacher: click raise") << teacher << playing << "raise" << QStringList{"1@12000!"}
                                << QStringList{};
    // With the right to operate, what a student does by hand is sent just as a teacher's actions
    // are.
    row("authorised student: pause button") << student << playing << "pause button"
                                            << QStringList{"2@12000!"} << QStringList{"pause:1"};
    row("authorised student: slider") << student << paused << "slider 40" << QStringList{"9@40000!"}
                                      << QStringList{"pause:0", "seek:40000"};
    // What comes from the player or the application stays local for a student: a new second, the
    // end and the background change send nothing. Otherwise the student's own playback would
    // overwrite the teacher's state.
    row("authorised student: a new second")
        << student << playing << "position 13500" << QStringList{} << QStringList{};
    row("authorised student: end of the file")
        << student << playing << "end" << QStringList{} << QStringList{};
    row("authorised student: into the background")
        << student << playing << "Pause()" << QStringList{} << QStringList{"pause:1"};
    row("authorised student: replay resume")
        << student << paused << "Resume()" << QStringList{} << QStringList{};
    row("authorised student: click raise")
        << student << playing << "raise" << QStringList{"1@12000!"} << QStringList{};
}

void tst_MediaWindow::sendingTable()
{
    QFETCH(int, role);
    QFETCH(int, playerState);
    QFETCH(QString, action);
    // The teacher needs no extra right to send; the student gets the authorised bit.
    open(role, role == kRoleTeacher ? 0 : kAuthorised, true);
    reach(playerState);

    MMToolbarView *toolbar = m_overlay->toolbar();
    if (action == QLatin1String("pause button")) {
        QTest::mouseClick(named(toolbar, "MMToolbarPauseBtn"), Qt::LeftButton);
    } else if (action == QLatin1String("play button")) {
        QTest::mouseClick(named(toolbar, "MMToolbarPlayBtn"), Qt::LeftButton);
    } else if (action == QLatin1String("click")) {
        QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    } else if (action.startsWith(QLatin1String("slider "))) {
        auto *slider = named<QSlider>(toolbar, "MMToolbarSlider");
        // Press, move and release in this order imitate a drag, so the slider emits the same
        // signals as under a real mouse.
        slider->setSliderDown(true);
        // The number starts after the seven characters of "slider ".
        slider->setSliderPosition(action.mid(7).toInt());
        slider->setSliderDown(false);
    } else if (action == QLatin1String("not-loop button")) {
        QTest::mouseClick(named(toolbar, "MMToolbarNotLoopBtn"), Qt::LeftButton);
        // The two loop buttons stand for the two modes: a click on one has to bring up the other.
        QVERIFY(named(toolbar, "MMToolbarLoopBtn")->isVisible());
    } else if (action.startsWith(QLatin1String("position "))) {
        g_player->scriptPosition(action.mid(9).toLongLong());
    } else if (action == QLatin1String("end")) {
        g_player->scriptEnd();
        QVERIFY(named(m_overlay, "ReplayMaskLayerEndToast")->isVisible());
        // The ended file shows its end; the room still learns of a stop at 0.
        QCOMPARE(m_overlay->GetCurrTime(), 60);
    } else if (action == QLatin1String("Pause()")) {
        m_window->Pause();
    } else if (action == QLatin1String("Resume()")) {
        m_window->Resume();
    } else if (action == QLatin1String("raise")) {
        // A press anywhere on the window raises it above a window opened after it.
        SetMaxZOrderId(kWindowZOrder + 5);
        // A press without its release. It raises the window, but it is no complete click, so the
        // player is not paused and the row expects no call.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 30), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(m_overlay, &press);
        // The highest order was set to 3 + 5 = 8 above, so the raised window takes the next one,
        // 9.
        QCOMPARE(m_window->GetZOrder(), quint16(kWindowZOrder + 6));
    } else {
        QFAIL("unknown action");
    }

    QFETCH(QStringList, states);
    QFETCH(QStringList, calls);
    QCOMPARE(sent(), states);
    QCOMPARE(g_player->calls, calls);
    // Rows that send nothing skip this check, because the store may still hold a state that
    // reach() caused.
    if (!states.isEmpty())
        QCOMPARE(stored(), states.last());
}

void tst_MediaWindow::unnecessaryLiveStateChangesNothing()
{
    open(kRoleStudent, 0, false);
    reach(MediaPlayer::PlayingState);
    // Gives the window a play state to remember, which Resume() below relies on. The calls it
    // causes are not under test and are cleared.
    m_window->HandleSyncCmd(state(MediaSyncCommand::Play, 12000));
    g_player->calls.clear();

    // A teacher's periodic state is for late joiners: neither applied nor remembered.
    m_window->HandleSyncCmd(state(MediaSyncCommand::Pause | MediaSyncCommand::Seek, 30000, false));
    QCOMPARE(g_player->calls, QStringList());
    QCOMPARE(int(g_player->state()), int(MediaPlayer::PlayingState));
    // So a replay's resume still goes by the last state applied, which said play.
    m_window->Pause();
    m_window->Resume();
    // Had the unnecessary pause been remembered, Resume() would have left the player paused and
    // "pause:0" would be missing.
    QCOMPARE(g_player->calls, (QStringList{"pause:1", "pause:0"}));
    QCOMPARE(sent(), QStringList());
}

void tst_MediaWindow::snapshotStatesWaitForTheStart()
{
    open(kRoleStudent, 0, false);
    QVERIFY(m_window->OpenVideoFile(QStringLiteral("/media/实验演示.mp4")));
    m_window->HandleInitSyncCmd(state(MediaSyncCommand::Play | MediaSyncCommand::Seek, 10000));
    m_window->HandleInitSyncCmd(state(MediaSyncCommand::Pause, 30000));
    // Both states came before the file was loaded, so the player has seen nothing but the opening
    // itself.
    QCOMPARE(g_player->calls, (QStringList{"setSource:/media/实验演示.mp4", "play"}));
    QCOMPARE(m_window->GetZOrder(), kWindowZOrder);
    g_player->calls.clear();

    // Only the second, once, as initial: the seek first, then its bits.
    g_player->scriptLoaded(60000);
    QCOMPARE(g_player->calls, (QStringList{"seek:30000", "pause:1"}));
    QCOMPARE(m_overlay->GetState(), MMMaskLayer::Paused);
    // The length of 60000 ms appears on the slider as 60 seconds.
    QCOMPARE(m_overlay->toolbar()->findChild<QSlider *>()->maximum(), 60);
    // A second report of the load finds no state waiting, so the list of calls must not grow.
    g_player->scriptLoaded(60000);
    QCOMPARE(g_player->calls, (QStringList{"seek:30000", "pause:1"}));

    // Once started, a snapshot state applies at once.
    g_player->calls.clear();
    m_window->HandleInitSyncCmd(state(MediaSyncCommand::Play | MediaSyncCommand::Seek, 5000));
    // The first seek is there because the state is an initial one; the last comes from its seek
    // flag, after the play flag has been applied.
    QCOMPARE(g_player->calls, (QStringList{"seek:5000", "pause:0", "seek:5000"}));
    QCOMPARE(sent(), QStringList());
}

void tst_MediaWindow::initialAndLiveStates_data()
{
    // Tells which way the state comes in: true through HandleInitSyncCmd(), false through
    // HandleSyncCmd().
    QTest::addColumn<bool>("initial");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("loop");

    QTest::newRow("initial pause at 30 s")
        << true << 2 << QStringList{"seek:30000", "pause:1"} << false;
    // A live state moves the player only when it has the seek flag, so the 30 s in this record are
    // ignored.
    QTest::newRow("live pause at 30 s: no seek") << false << 2 << QStringList{"pause:1"} << false;
    // 9 is play plus seek. The player is already playing, so the play part causes no call.
    QTest::newRow("live play and seek") << false << 9 << QStringList{"seek:30000"} << false;
    QTest::newRow("live stop") << false << 4 << QStringList{"stop"} << false;
    // 18 is pause (2) plus loop (16). The loop part changes the buttons and not the player.
    QTest::newRow("live pause in loop mode") << false << 18 << QStringList{"pause:1"} << true;
}

void tst_MediaWindow::initialAndLiveStates()
{
    QFETCH(bool, initial);
    QFETCH(int, flag);
    open(kRoleStudent, 0, false);
    reach(MediaPlayer::PlayingState);
    if (initial)
        m_window->HandleInitSyncCmd(state(flag, 30000));
    else
        m_window->HandleSyncCmd(state(flag, 30000));
    QTEST(g_player->calls, "calls");
    QFETCH(bool, loop);
    QCOMPARE(named(m_overlay, "MMToolbarLoopBtn")->isVisible(), loop);
    QCOMPARE(named(m_overlay, "MMToolbarNotLoopBtn")->isVisible(), !loop);
    // Applying a received state must not send it back, or two windows could answer each other
    // without end.
    QCOMPARE(sent(), QStringList());
}

void tst_MediaWindow::syncWhileApplyingTheSnapshotState()
{
    // A teacher back in the room: the stored state says the file was stopped at 42 s. The stop
    // makes the teacher's window send, and what it sends is that state, not the player's.
    open(kRoleTeacher, 0, true);
    QVERIFY(m_window->OpenVideoFile(QStringLiteral("/media/实验演示.mp4")));
    m_window->HandleInitSyncCmd(state(MediaSyncCommand::Stop, 42000));
    g_player->scriptLoaded(60000);
    // Skips the first two calls, the source and the play of the opening itself.
    QCOMPARE(g_player->calls.mid(2), (QStringList{"seek:42000", "stop"}));
    // The player's own state after the stop would read "4@0!". The 42 s show that the stored state
    // was sent while it was being applied.
    QCOMPARE(sent(), QStringList{"4@42000!"});

    // Afterwards the player's own state counts again.
    m_window->Sync();
    QCOMPARE(sent(), (QStringList{"4@42000!", "4@0!"}));
}

void tst_MediaWindow::loopRestartSendsNothing()
{
    open(kRoleTeacher, 0, true);
    reach(MediaPlayer::PlayingState);
    QTest::mouseClick(named(m_overlay->toolbar(), "MMToolbarNotLoopBtn"), Qt::LeftButton);
    QCOMPARE(sent(), QStringList{"17@12000!"});
    m_watcher->clearEvents();
    g_player->calls.clear();

    g_player->scriptEnd();
    // The window answers the end with a play of its own, which is the whole of the loop.
    QCOMPARE(g_player->calls, QStringList{"play"});
    QCOMPARE(int(g_player->state()), int(MediaPlayer::PlayingState));
    QVERIFY(!named(m_overlay, "ReplayMaskLayerEndToast")->isVisible());
    // The room already holds play with loop. A stop record at this point would halt the receivers
    // in the middle of the loop.
    QCOMPARE(sent(), QStringList());

    // Loop mode off again: the next end is the end.
    QTest::mouseClick(named(m_overlay->toolbar(), "MMToolbarLoopBtn"), Qt::LeftButton);
    g_player->scriptEnd();
    QVERIFY(named(m_overlay, "ReplayMaskLayerEndToast")->isVisible());
    // Switching loop off drops the 16 and leaves plain play (1). The end that follows is then
    // reported as a stop at 0.
    QCOMPARE(sent(), (QStringList{"1@12000!", "4@0!"}));
}

void tst_MediaWindow::errorIsNotTheEnd()
{
    open(kRoleTeacher, 0, true);
    reach(MediaPlayer::PlayingState);
    // Has to be announced before the error is raised. Qt Test also fails the test if the warning
    // does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AVPlayer On Error")));
    g_player->scriptError(MediaPlayer::NetworkError, QStringLiteral("the stream broke off"));
    QCOMPARE(int(g_player->state()), int(MediaPlayer::StoppedState));
    QCOMPARE(g_player->calls, QStringList());
    QVERIFY(!named(m_overlay, "ReplayMaskLayerEndToast")->isVisible());
    // A real end would move the shown time to 60; after an error it stays at the last position, 12
    // s.
    QCOMPARE(m_overlay->GetCurrTime(), 12);
    QCOMPARE(sent(), QStringList());
    auto *panel = m_window->findChild<LoadFailPanel *>();
    QVERIFY(panel && panel->isVisible());

    // The next real end is an end again.
    g_player->play();
    // The panel goes away as soon as the player plays again, without its reload being pressed.
    QVERIFY(!panel->isVisible());
    g_player->scriptEnd();
    QVERIFY(named(m_overlay, "ReplayMaskLayerEndToast")->isVisible());
    QCOMPARE(sent(), QStringList{"4@0!"});
}

void tst_MediaWindow::reloadTakesTheRoomsState_data()
{
    QTest::addColumn<QStringList>("before");    // the room's records before the stream broke off
    QTest::addColumn<QStringList>("meanwhile"); // and while the reload loads
    QTest::addColumn<int>("playerState");
    QTest::addColumn<qint64>("position");

    const int play = MediaSyncCommand::Play, pause = MediaSyncCommand::Pause;
    const int seek = MediaSyncCommand::Seek;
    // Writes the same form as describe(), which the test takes apart again: (9, 35000) becomes
    // "9@35000!".
    const auto record = [](int flag, int pos, bool necessary = true) {
        return QStringLiteral("%1@%2%3").arg(flag).arg(pos).arg(necessary ? QStringLiteral("!")
                                                                          : QString());
    };
    QTest::newRow("paused at 0:30") << QStringList{record(pause, 30000)} << QStringList{}
                                    << int(MediaPlayer::PausedState) << qint64(30000);
    // The second record is a periodic one and is not applied live. The reload still has to start
    // from it, at 40 s and not at the 20 s of the last applied state.
    QTest::newRow("playing, the teacher's last second at 0:40")
        << QStringList{record(play | seek, 20000), record(play, 40000, false)} << QStringList{}
        << int(MediaPlayer::PlayingState) << qint64(40000);
    // The newer state arrives between the opening and the end of loading, so it must replace the
    // pause that was already waiting.
    QTest::newRow("paused at 0:30, played from 0:35 during the reload")
        << QStringList{record(pause, 30000)} << QStringList{record(play | seek, 35000)}
        << int(MediaPlayer::PlayingState) << qint64(35000);
}

// A student's stream breaks off; the reload of the load-failed panel opens the medium again at
// the room's state, as a late joiner would, not from its start.
void tst_MediaWindow::reloadTakesTheRoomsState()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, meanwhile);
    const auto apply = [this](const QStringList &records) {
        for (const QString &record : records) {
            // "9@35000!" loses its "!" and splits into 9 and 35000; the "!" is read separately
            // from the untouched record. The copy is needed because remove() changes the string it
            // works on.
            const QStringList parts = QString(record).remove(QLatin1Char('!')).split('@');
            m_window->HandleSyncCmd(
                state(parts.at(0).toInt(), parts.at(1).toInt(), record.endsWith(QLatin1Char('!'))));
        }
    };
    open(kRoleStudent, 0, false);
    reach(MediaPlayer::PlayingState);
    // The player stands at 0:12 whatever the room said: a live pause does not seek.
    apply(before);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AVPlayer On Error")));
    g_player->scriptError(MediaPlayer::NetworkError, QStringLiteral("the stream broke off"));
    auto *panel = m_window->findChild<LoadFailPanel *>();
    QVERIFY(panel && panel->isVisible());

    g_player->calls.clear();
    named<QPushButton>(panel, "CommonBtn1")->click();
    // The reload opens the same file again. No seek or pause may come yet, as the player has not
    // loaded anything.
    QCOMPARE(g_player->calls, (QStringList{QStringLiteral("setSource:/media/实验演示.mp4"),
                                           QStringLiteral("play")}));
    apply(meanwhile);
    // The load report is the moment at which the room's state is applied, so the checks on state
    // and position have to follow it.
    g_player->scriptLoaded(60000);
    QTEST(int(g_player->state()), "playerState");
    QTEST(g_player->position(), "position");
    QVERIFY(!panel->isVisible());
    QFETCH(int, playerState);
    QCOMPARE(m_overlay->GetState(),
             playerState == MediaPlayer::PausedState ? MMMaskLayer::Paused : MMMaskLayer::Playing);
    QCOMPARE(sent(), QStringList());
}

void tst_MediaWindow::cacheMissStreamsWebAddressesOnly_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("streamed");
    QTest::newRow("http") << "http://127.0.0.1:9/cdn/drive/实验演示.mp4" << true;
    // The scheme is in capitals on purpose: telling a web address from others must not depend on
    // case.
    QTest::newRow("https") << "HTTPS://127.0.0.1:9/cdn/a.mp3" << true;
    QTest::newRow("local file URL") << "file:///etc/passwd" << false;
    QTest::newRow("local path") << "/tmp/a.mp4" << false;
    QTest::newRow("resource") << ":/Image/Main/ReloadIcon.gif" << false;
    QTest::newRow("other scheme") << "rtsp://127.0.0.1:9/live" << false;
    QTest::newRow("none") << "" << false;
}

void tst_MediaWindow::cacheMissStreamsWebAddressesOnly()
{
    QFETCH(QString, url);
    QFETCH(bool, streamed);
    QVERIFY(m_room.enter(kRoleStudent));
    // Built here and not through open(), because this test needs an address in the courseware info
    // and no visible window.
    m_window.reset(new MMVideoPlayerQtAVView(ClassModeLive, videoInfo(false, url), nullptr));
    m_window->OnCacheMiss();
    // The window's own look-up of the cache ends in a miss too.
    QTest::qWait(200);
    QVERIFY(g_player);
    if (streamed)
        QCOMPARE(g_player->calls.mid(0, 2), (QStringList{"setSource:" + url, "play"}));
    else
        QCOMPARE(g_player->calls, QStringList());
}

void tst_MediaWindow::studentFollowsTheTeacher()
{
    open(kRoleStudent, 0, false);
    Participant &teacher = *m_watcher;
    // What the classroom does with the room's live changes of this window's key.
    connect(ZoneFrameWrapper::GetInstance(), &ZoneFrameWrapper::signal_on_kv_op_notify,
            m_window.get(), [this](uint operation, uint key, const QByteArray &data) {
                // The signal reports changes of any key in the room, so those of other keys are
                // left out. With the window as context, the connection ends when the window is
                // deleted.
                if (operation == Zontra::KV_SET && key == kWindowId)
                    m_window->HandleSyncCmd(ConvertJsonToSyncCmd(data));
            });
    reach(MediaPlayer::PlayingState);
    // Sets the record as the teacher and waits for the room, so the window has handled it when the
    // next line looks. A result of 0 means that the room took the record.
    auto set = [&](qint32 flag, qint32 pos, bool necessary = true) {
        QCOMPARE(
            teacher.kvSet(kWindowId,
                          ConvertSyncCmdToJson(state(flag, pos, necessary).get()).toStdString()),
            0);
        m_room.settle();
    };
    QWidget *loop = named(m_overlay, "MMToolbarLoopBtn");

    set(MediaSyncCommand::Play | MediaSyncCommand::Seek | MediaSyncCommand::Loop, 20000);
    // The player was already playing, so of play, seek and loop only the seek reaches it.
    QCOMPARE(g_player->calls, QStringList{"seek:20000"});
    QVERIFY(loop->isVisible());
    set(MediaSyncCommand::Pause | MediaSyncCommand::Loop, 25000);
    QCOMPARE(int(g_player->state()), int(MediaPlayer::PausedState));
    set(MediaSyncCommand::Play, 26000, false); // periodic: ignored
    QCOMPARE(int(g_player->state()), int(MediaPlayer::PausedState));
    QVERIFY(loop->isVisible());
    set(MediaSyncCommand::Play, 26000);
    QCOMPARE(int(g_player->state()), int(MediaPlayer::PlayingState));
    // Every applied state carries the loop mode as well: this one has no loop flag, so loop mode
    // is off again.
    QVERIFY(!loop->isVisible());
    set(MediaSyncCommand::Stop, 0);
    // The periodic record left no trace, and the positions 25 s and 26 s caused no seek because
    // those records lack the seek flag.
    QCOMPARE(g_player->calls, (QStringList{"seek:20000", "pause:1", "pause:0", "stop"}));
    QVERIFY(named(m_overlay, "ReplayMaskLayerEndToast")->isVisible());

    // The student only listened: the room saw the teacher's states alone.
    QCOMPARE(stored(), QStringLiteral("4@0!"));
    // The teacher sees its own records come back, the periodic one without "!". An echo from the
    // student's window would be an extra entry here.
    QCOMPARE(statesSeenBy(teacher),
             (QStringList{"25@20000!", "18@25000!", "1@26000", "1@26000!", "4@0!"}));
}

void tst_MediaWindow::realClipPlaysToTheEnd()
{
    // Takes out the scripted maker that init() installed, so the window gets the real player. This
    // has to come before the window is constructed.
    MediaPlayer::setMaker({});
    QVERIFY(m_room.enter(kRoleTeacher));
    m_watcher = &m_room.participant(20001, kRoleStudent, "旁观者");
    m_window.reset(new MMVideoPlayerQtAVView(ClassModeLive, videoInfo(true), nullptr));
    m_window->resize(640, 360);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_overlay = m_window->findChild<MMMaskLayer *>();
    QLabel *endTip = named<QLabel>(m_overlay, "ReplayMaskLayerEndToast");

    m_window->OpenFileOnDownloadSucceed(QStringLiteral(LS_TEST_CLIP));
    // The maximum becomes 1 once the real player has reported the length, so this also waits for
    // the file to load.
    QTRY_COMPARE_WITH_TIMEOUT(m_overlay->toolbar()->findChild<QSlider *>()->maximum(), 1,
                              kClipWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(endTip->isVisible(), kClipWaitMs);
    // It shows its end: the current time is the total time.
    QStringList times;
    for (QLabel *label : m_overlay->toolbar()->findChildren<QLabel *>("MMToolbarLabel"))
        times << label->text();
    QCOMPARE(times.size(), 2);
    // The total time is the label with the leading slash; the other one must show the same time
    // without it.
    QCOMPARE(times.filter(QStringLiteral("/")).value(0), QStringLiteral("/00:00:01"));
    QVERIFY2(times.contains(QStringLiteral("00:00:01")), qPrintable(times.join(' ')));
    QCOMPARE(m_overlay->GetState(), MMMaskLayer::Ended);
    // The stop may reach the watcher later than the tip appears, so the test waits for it before
    // it checks that this is the last record.
    QVERIFY(m_room.waitFor([this] { return sent().contains(QStringLiteral("4@0!")); }));
    QCOMPARE(sent().last(), QStringLiteral("4@0!"));
    QCOMPARE(stored(), QStringLiteral("4@0!"));

    // The last picture stays under the end tip.
    const QImage shot = m_window->grab().toImage();
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(shot.save(QStringLiteral(LS_GRAB_DIR "/media_window_ended.png")));
    // A clearly red point 100 pixels above the centre shows that the picture is still drawn; a
    // black or white window would fail.
    const QColor top = shot.pixelColor(shot.width() / 2, shot.height() / 2 - 100);
    QVERIFY2(top.red() > 150 && top.green() < 100, qPrintable(top.name()));
}

void tst_MediaWindow::damagedFileShowsLoadFailed_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("not a medium at all") << "noise";
    QTest::newRow("pictures and sound overwritten") << "data";
}

// A file the player cannot decode shows the load-failed panel over the window, not a black
// box; the failure is no end of the file and the room hears nothing of it. Its reload tries
// the file again.
void tst_MediaWindow::damagedFileShowsLoadFailed()
{
    QFETCH(QString, damage);
    QFile clip(QStringLiteral(LS_TEST_CLIP));
    QVERIFY(clip.open(QIODevice::ReadOnly));
    QByteArray bytes = clip.readAll();
    // Noise whatever the run: the same bytes each time.
    quint32 seed = 12345;
    const auto noise = [&seed](QByteArray &into, int from) {
        for (int i = from; i < into.size(); ++i) {
            // A linear congruential generator. The unsigned multiplication wraps at 32 bits by
            // definition, so the sequence is the same on any platform.
            seed = seed * 1103515245u + 12345u;
            // Takes bits 16 to 23, as the lowest bits of such a generator repeat after few steps.
            into[i] = char(seed >> 16);
        }
    };
    if (damage == QLatin1String("noise")) {
        noise(bytes, 0);
    } else {
        // The index at the front stays; what it points at does not.
        const int media = bytes.indexOf("mdat");
        QVERIFY(media > 0);
        // Skips the four letters of the box name, so the box keeps its header and just its
        // contents are overwritten.
        noise(bytes, media + 4);
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile damaged(dir.filePath(QStringLiteral("实验演示.mp4")));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    QCOMPARE(damaged.write(bytes), qint64(bytes.size()));
    // Closing writes out what is still buffered, so the player finds the complete file.
    damaged.close();

    MediaPlayer::setMaker({});
    QVERIFY(m_room.enter(kRoleTeacher));
    m_watcher = &m_room.participant(20001, kRoleStudent, "旁观者");
    m_window.reset(new MMVideoPlayerQtAVView(ClassModeLive, videoInfo(true), nullptr));
    m_window->resize(640, 360);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_overlay = m_window->findChild<MMMaskLayer *>();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AVPlayer On Error")));
    m_window->OpenFileOnDownloadSucceed(damaged.fileName());

    LoadFailPanel *panel = nullptr;
    // The panel is looked up again at each try, because it need not exist before the failure.
    QTRY_VERIFY_WITH_TIMEOUT((panel = m_window->findChild<LoadFailPanel *>()) && panel->isVisible(),
                             kClipWaitMs);
    QCOMPARE(panel->geometry(), m_window->rect());
    QCOMPARE(named<QLabel>(panel, "LoadFailTip")->text(), QStringLiteral("额，加载失败了~"));
    // Over the overlay: the pointer reaches the panel, not the controls under it.
    const QWidget *hit = m_window->childAt(m_window->rect().center());
    // The widget at the centre may be the panel itself or one of its parts, such as a label or a
    // button.
    QVERIFY(hit == panel || panel->isAncestorOf(hit));
    QVERIFY(!named(m_overlay, "ReplayMaskLayerEndToast")->isVisible());
    // Leaves time for a wrong stop record to arrive before its absence is checked.
    QTest::qWait(300);
    QVERIFY(!sent().contains(QStringLiteral("4@0!")));
    const QImage shot = m_window->grab().toImage();
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(shot.save(QStringLiteral(LS_GRAB_DIR "/media_window_load_failed_%1.png").arg(damage)));

    // The reload opens the file again; it fails again and says so again.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^AVPlayer On Error")));
    named<QPushButton>(panel, "CommonBtn1")->click();
    // The panel has to vanish with the click itself. Otherwise the wait below would be satisfied
    // by the first failure, not by the second.
    QVERIFY(!panel->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), kClipWaitMs);
}

QObject *createMediaWindowTest()
{
    // The caller takes over the test object.
    return new tst_MediaWindow;
}

#include "tst_mediawindow.moc"
