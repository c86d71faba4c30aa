#include "ClassroomWindow/Camera/PeerView.h"
#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "ClassroomWindow/Canvas/HandupView/HandupItem.h"
#include "ClassroomWindow/Canvas/HandupView/HandupView.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "RoomFixture.h"
#include "ZontraTestControl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace LS;
using LS::Test::RoomFixture;
using Zontra::Test::Participant;

namespace {

constexpr uint32_t kStaff = 20001;
// The two texts an entry's action button switches between; microphoneChangeTurnsButton() compares
// against them.
const QString kOnStage = QStringLiteral("上台发言");
const QString kSpeaking = QStringLiteral("已在发言");

ZoneFrameWrapper *bridge()
{
    return ZoneFrameWrapper::GetInstance();
}

PeerViewManager *manager()
{
    return PeerViewManager::GetInstance();
}

// What the canvas and the classroom's control-message dispatch do for the list: a
// hand-up command reaches the bridge, the teacher's canvas lists the user and shows
// the list, and state changes are passed on while the list is visible.
class CanvasStandIn : public QWidget
{
public:
    explicit CanvasStandIn(QWidget *parent) : QWidget(parent), m_list(new HandupView(this))
    {
        // A child hidden explicitly stays hidden when its parent is shown, so the list does not
        // appear until the first hand-up.
        m_list->hide();
        // Without auto-fill the palette's colour would not be painted behind the list, and the
        // grabbed pictures would show the window instead.
        setAutoFillBackground(true);
        setPalette(QPalette(QColor(QStringLiteral("#f4f1e8"))));
        // The bridge is told the message's sender, not the uid inside the command. Text that does
        // not convert to a command gives null and is dropped, as are commands of another type.
        connect(bridge(), &ZoneFrameWrapper::signal_on_ctrl_message, this,
                [](uint sender, uint, uchar, const QByteArray &text) {
                    const auto cmd = ConvertJsonToSyncCmd(text);
                    if (cmd && cmd->type == HandupCmd::kType)
                        bridge()->OnUserHandup(sender);
                });
        // With the canvas as context object, Qt cuts this connection when the canvas is destroyed,
        // so the lambda cannot run on a dead list.
        connect(bridge(), &ZoneFrameWrapper::signal_user_handup, this, [this](uint uid) {
            Zontra::UserInfo info;
            if (!bridge()->IsSelfTeacher() || !bridge()->GetUserInfo(uid, info))
                return;
            // The entry goes in before the list is shown. isHidden() asks about the list's own
            // flag, so the answer does not depend on whether the window is visible.
            m_list->onUserHandup(info);
            if (m_list->isHidden())
                m_list->show();
        });
        connect(bridge(), &ZoneFrameWrapper::signal_on_user_mic_state_change, this,
                [this](uint uid, bool set) {
                    // Changes that arrive while the list is hidden are dropped, not queued;
                    // microphoneChangeTurnsButton() relies on this.
                    if (m_list->isVisible())
                        m_list->OnUserMicStateChange(uid, set);
                });
        connect(bridge(), &ZoneFrameWrapper::signal_on_user_stage_state_change, this,
                [this](uint uid, bool set) {
                    if (m_list->isVisible())
                        m_list->OnUserStageStateChange(uid, set);
                });
    }
    HandupView *list() const { return m_list; }

protected:
    // Centres the list whenever the canvas is resized. With a canvas 1000 wide and a list 230
    // wide, x is (1000 - 230) / 2 = 385. The list's own changes of height leave its position
    // alone.
    void resizeEvent(QResizeEvent *) override { m_list->move((width() - m_list->width()) / 2, 50); }

private:
    HandupView *m_list;
};

// A send that does not return 0 marks the test as failed, but QCOMPARE returns from this helper
// alone, so the calling test carries on.
void raiseHand(Participant &student)
{
    HandupCmd cmd;
    cmd.uid = qint32(student.uid());
    QCOMPARE(student.sendCtrl(0, ConvertSyncCmdToJson(&cmd).toStdString()), 0);
}

// The listed entries, top to bottom, without those already released.
QList<HandupItem *> entries(HandupView *list)
{
    QList<HandupItem *> found;
    QLayout *layout = list->findChild<QFrame *>(QStringLiteral("HandupItemList"))->layout();
    for (int i = 0; i < layout->count(); ++i) {
        // Layout items without a widget, such as spacers, give null here and are skipped.
        auto *item = qobject_cast<HandupItem *>(layout->itemAt(i)->widget());
        if (item)
            found << item;
    }
    return found;
}

QList<uint> uids(HandupView *list)
{
    QList<uint> found;
    for (HandupItem *item : entries(list))
        found << item->GetUserInfo().uid;
    return found;
}

// Gives null while the user is not listed. shown() accepts null, so shown(entry(...)) can be
// polled before the entry exists; callers that dereference the result must first wait for it.
HandupItem *entry(HandupView *list, uint uid)
{
    for (HandupItem *item : entries(list)) {
        if (item->GetUserInfo().uid == uid)
            return item;
    }
    return nullptr;
}

// Fully faded in means an opacity of 1.0; an entry still fading in, or already fading out, does
// not count.
bool shown(HandupItem *item)
{
    return item && qFuzzyCompare(item->opacityEffect()->opacity(), 1.0);
}

QString buttonText(HandupItem *item)
{
    return item->findChild<QPushButton *>(QStringLiteral("HandupItemActionBtn"))->text();
}

QPushButton *button(HandupView *list, const char *name)
{
    return list->findChild<QPushButton *>(QString::fromLatin1(name));
}

// The event is delivered synchronously and the real cursor does not move, so the list stays
// "entered" until pointerLeaves() is called.
void pointerEnters(QWidget *widget)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(widget, &enter);
}

void pointerLeaves(QWidget *widget)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
}

// The state words the room reported for `uid`, in order.
QList<uint32_t> stateNotices(const Participant &observer, uint32_t uid)
{
    // In these events a is the user and b the whole state word. Positions matter:
    // speakPutsOnStageAndSeatFalls() uses an earlier size as the index of the next notice.
    QList<uint32_t> states;
    for (const auto &event : observer.eventsOf("user_state_notify")) {
        if (event.a == uid)
            states << event.b;
    }
    return states;
}

int stageSetNotices(const Participant &observer, uint32_t uid)
{
    int count = 0;
    // Adds 1 for an event about this user with b non-zero; notices of leaving the stage add 0.
    for (const auto &event : observer.eventsOf("user_stage_state_change"))
        count += event.a == uid && event.b;
    return count;
}

// A user missing from the room also gives 0, so a zero result does not tell "no bits set" from
// "not there".
uint32_t roomState(uint32_t room, uint32_t uid)
{
    for (const Zontra::UserInfo &user : Zontra::Test::roomUsers(room)) {
        if (user.uid == uid)
            return user.state;
    }
    return 0;
}

} // namespace

// Qt Test calls initTestCase() and cleanupTestCase() once, and init() and cleanup() around each
// test function and each data row. A slot ending in _data supplies the rows for the function of
// the same name.
class tst_HandupView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void arrivalOrderAndRepeatedHandup();
    void handupJustAfterLeaveStartsAfresh_data();
    void handupJustAfterLeaveStartsAfresh();
    void heights_data();
    void heights();
    void dropDownFromTheSixteenth();
    void pointerOnListHoldsEntries();
    void microphoneChangeTurnsButton();
    void speakPutsOnStageAndSeatFalls_data();
    void speakPutsOnStageAndSeatFalls();
    void listGrab();

private:
    Participant &student(uint32_t uid, const char *name);
    QList<Participant *> students(int count);
    HandupView *list() const { return m_canvas->list(); }
    void grab(const QString &file);

    RoomFixture m_room;
    // Declared after the room, so it is destroyed before it.
    std::unique_ptr<ClassroomWindow> m_window;
    // Owned by the window as a child widget; valid between init() and cleanup().
    CanvasStandIn *m_canvas = nullptr;
};

void tst_HandupView::initTestCase()
{
    // If a check fails here, Qt Test skips all the test functions.
    QVERIFY(m_room.start());
    QFile css(QStringLiteral(":/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
}

void tst_HandupView::init()
{
    QVERIFY(m_room.enter(9));
    m_window = std::make_unique<ClassroomWindow>();
    CourseInfo course;
    course.course_id = m_room.courseId();
    course.host_uid = m_room.uid();
    m_window->UpdateCourseInfo(course);
    m_window->resize(1000, 880);
    // The canvas handles hand-ups only if the bridge says the local user is the teacher, so the
    // room must have been entered before any arrive. Being created before show(), it becomes
    // visible with the window.
    m_canvas = new CanvasStandIn(m_window.get());
    // Ends at 180 + 700 = 880, the window's bottom. The 180 pixels above stay free for the row of
    // seats that speakPutsOnStageAndSeatFalls() adds.
    m_canvas->setGeometry(0, 180, 1000, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_HandupView::cleanup()
{
    // Deletes the canvas and list too, while the room is still joined. It must come before the
    // check below, since a PeerViewManager that outlived the window would carry its seats and
    // microphone state into the next test.
    m_window.reset();
    m_canvas = nullptr;
    QVERIFY(!PeerViewManager::IsCreated());
    m_room.leave();
}

void tst_HandupView::cleanupTestCase()
{
    m_room.stop();
}

Participant &tst_HandupView::student(uint32_t uid, const char *name)
{
    return m_room.participant(uid, 6, name);
}

QList<Participant *> tst_HandupView::students(int count)
{
    QList<Participant *> made;
    // Uids run upwards from 11001 and names from 学生1. The UTF-8 bytes of the name live until the
    // end of this statement.
    for (int i = 0; i < count; ++i)
        made << &student(11001 + i, QStringLiteral("学生%1").arg(i + 1).toUtf8().constData());
    return made;
}

void tst_HandupView::grab(const QString &file)
{
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    // The list's area in window coordinates with a margin of 20 on each side: a list of 230 x 222
    // gives a rectangle of 270 x 262.
    const QRect rect(list()->mapTo(m_window.get(), QPoint(-20, -20)),
                     list()->size() + QSize(40, 40));
    // Reads the pixels from the screen, so the window must be exposed, which init() waits for.
    const QPixmap picture = m_window->screen()->grabWindow(m_window->winId()).copy(rect);
    QVERIFY(picture.save(QStringLiteral(LS_GRAB_DIR "/") + file));
}

void tst_HandupView::arrivalOrderAndRepeatedHandup()
{
    // The uids arrive out of numeric order, 10012 before 10011, so a list sorted by uid would fail
    // the comparison below.
    Participant &red = student(10012, "小红");
    Participant &ming = student(10011, "小明");
    Participant &lei = student(10013, "李雷");
    raiseHand(red);
    raiseHand(ming);
    raiseHand(lei);
    QTRY_COMPARE(uids(list()), (QList<uint>{10012, 10011, 10013}));
    QVERIFY(list()->isVisible());

    // Timed from the end of 小明's fade-in to its request to fade out.
    HandupItem *item = entry(list(), 10011);
    QElapsedTimer clock;
    qint64 hideAsked = -1;
    // The item's animations may end after this function: they must not reach its locals.
    QObject scope;
    connect(item, &HandupItem::animationFinished, &scope, [&] {
        // The signal can come again for later animations; without this test the clock would
        // restart and the measured time would be too short.
        if (!clock.isValid())
            clock.start();
    });
    connect(item, &HandupItem::applyStartHide, &scope, [&] { hideAsked = clock.elapsed(); });
    QTRY_VERIFY(clock.isValid());
    const QList<HandupItem *> listed = entries(list());
    for (int i = 1; i < listed.size(); ++i)
        QVERIFY(listed[i]->y() > listed[i - 1]->y()); // the newest at the bottom

    // The repeated hand-up leaves the item's display time running: renewed, the time left
    // would grow again, however late a loaded machine runs the timers.
    const auto timers = item->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    // The timer is picked by being the item's one direct child timer; a second one would make the
    // choice below ambiguous.
    QCOMPARE(timers.size(), 1);
    // Becomes null if the timer is deleted with its item, in which case leftAfter falls back to
    // -1.
    QPointer<QTimer> display = timers.first();
    QTest::qWait(1500);
    const int leftBefore = display->remainingTime();
    raiseHand(ming);
    // Lets the repeated hand-up reach the list before the remaining time is read; otherwise the
    // check would pass without testing anything.
    m_room.settle();
    QCOMPARE(uids(list()), (QList<uint>{10012, 10011, 10013}));
    const int leftAfter = display ? display->remainingTime() : -1;
    QVERIFY2(leftAfter <= leftBefore,
             qPrintable(QStringLiteral("%1 ms left before, %2 after").arg(leftBefore).arg(leftAfter)));
    QTRY_VERIFY_WITH_TIMEOUT(hideAsked >= 0, 6000);
    // Coarse timers may end up to 5 % early.
    QVERIFY2(hideAsked >= 2800, QByteArray::number(hideAsked));

    // One after the other they fade out and fold away; the last one hides the list.
    QTRY_VERIFY_WITH_TIMEOUT(list()->isHidden(), 6000);
    // Not polled: by the time the list hides itself, the last entry must already be deleted.
    QVERIFY(list()->findChildren<HandupItem *>().isEmpty());
}

void tst_HandupView::handupJustAfterLeaveStartsAfresh_data()
{
    QTest::addColumn<uint>("uid");
    QTest::newRow("another student") << 10013u;
    // The user raises a hand again while the old entry is on its way out. The result must be one
    // new 10011, neither the old entry kept nor two of them.
    QTest::newRow("a student already listed") << 10011u;
}

void tst_HandupView::handupJustAfterLeaveStartsAfresh()
{
    QFETCH(uint, uid);
    Participant &ming = student(10011, "小明");
    Participant &red = student(10012, "小红");
    Participant &lei = student(10013, "李雷");
    raiseHand(ming);
    raiseHand(red);
    QTRY_COMPARE(entries(list()).size(), 2);
    // Entering and leaving sets off the release of both entries, which takes about a second
    // according to pointerOnListHoldsEntries(). The hand-up 200 ms later therefore lands before
    // the list has hidden.
    pointerEnters(list());
    pointerLeaves(list());
    QTest::qWait(200);
    raiseHand(uid == 10011u ? ming : lei);

    QTRY_COMPARE(uids(list()), QList<uint>{uid});
    QTRY_VERIFY(shown(entry(list(), uid)));
    QTest::qWait(500); // the released entries are gone by now
    // Searches all descendants, not just the layout, so an entry that was taken out of the layout
    // but not deleted is counted too.
    QCOMPARE(list()->findChildren<HandupItem *>().size(), 1);
    QVERIFY(list()->isVisible());
}

void tst_HandupView::heights_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("scrollsDown");
    // One entry takes 32 and each further one 38, so n entries need 32 + 38 * (n - 1): three give
    // 108 and six give 222. The seventh adds no height and makes the list scroll instead.
    const int heights[] = {32, 70, 108, 146, 184, 222, 222};
    for (int n = 1; n <= 7; ++n)
        QTest::addRow("%d", n) << n << heights[n - 1] << (n == 7);
}

void tst_HandupView::heights()
{
    QFETCH(int, count);
    QFETCH(int, height);
    QFETCH(bool, scrollsDown);
    for (Participant *participant : students(count))
        raiseHand(*participant);
    QTRY_COMPARE(entries(list()).size(), count);
    QCOMPARE(list()->height(), height);
    QCOMPARE(list()->width(), 230);
    QTRY_COMPARE(button(list(), "HandupViewScrollDownBtn")->isVisible(), scrollsDown);
    // Where the button should stay hidden, the poll above succeeds at once; the second look
    // catches a button that turns up late.
    QTest::qWait(100);
    QCOMPARE(button(list(), "HandupViewScrollDownBtn")->isVisible(), scrollsDown);
    QVERIFY(!button(list(), "HandupViewScrollUpBtn")->isVisible());
    QVERIFY(!button(list(), "HandupViewDropDownBtn")->isVisible());
}

void tst_HandupView::dropDownFromTheSixteenth()
{
    // The pointer rests on the list, so that nothing leaves while it fills.
    pointerEnters(list());
    const QList<Participant *> all = students(16);
    for (int i = 0; i < 15; ++i)
        raiseHand(*all[i]);
    QTRY_COMPARE(entries(list()).size(), 15);
    QPushButton *dropDown = button(list(), "HandupViewDropDownBtn");
    QVERIFY(!dropDown->isVisible());
    raiseHand(*all[15]);
    QTRY_COMPARE(entries(list()).size(), 16);
    QVERIFY(dropDown->isVisible());
    // The button's text is the number of listed entries.
    QCOMPARE(dropDown->text(), QStringLiteral("16"));
    QCOMPARE(list()->height(), 222);

    // The scroll buttons step one entry at a time.
    QPushButton *up = button(list(), "HandupViewScrollUpBtn");
    QPushButton *down = button(list(), "HandupViewScrollDownBtn");
    QTRY_VERIFY(down->isVisible());
    QVERIFY(!up->isVisible());
    QTest::mouseClick(down, Qt::LeftButton);
    QScrollBar *bar = list()->findChild<QScrollArea *>()->verticalScrollBar();
    // One step equals the 38 that each further entry adds to the height.
    QCOMPARE(bar->value(), 38);
    QVERIFY(up->isVisible() && down->isVisible());
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(bar->value(), 0);
    QVERIFY(!up->isVisible());

    QTest::mouseClick(dropDown, Qt::LeftButton);
    QVERIFY(list()->expanded());
    // By the formula in heights_data(), 564 = 32 + 38 * 14 is the height of fifteen entries, so
    // the expanded list stops one short of the sixteen it holds.
    QCOMPARE(list()->height(), 564);
    // Entries fade in one by one, so the picture has to wait for the last.
    QTRY_VERIFY_WITH_TIMEOUT(shown(entries(list()).last()), 5000);
    grab(QStringLiteral("handup-list-expanded.png"));

    // Closing must fold the list back: the drop-down button is released and the height returns to
    // that of six entries.
    list()->close();
    QVERIFY(!dropDown->isChecked());
    QCOMPARE(list()->height(), 222);
}

void tst_HandupView::pointerOnListHoldsEntries()
{
    Participant &ming = student(10011, "小明");
    Participant &red = student(10012, "小红");
    raiseHand(ming);
    QTRY_VERIFY(shown(entry(list(), 10011)));
    pointerEnters(list());
    // Longer than an entry lasts without the pointer, so it would be fading or gone by now if the
    // pointer did not hold it.
    QTest::qWait(3600);
    QVERIFY(shown(entry(list(), 10011)));

    raiseHand(red);
    QTRY_VERIFY(shown(entry(list(), 10012)));
    QCOMPARE(uids(list()), (QList<uint>{10011, 10012}));

    QElapsedTimer sinceLeft;
    // Started before the leave event, so the measured time covers the whole delay.
    sinceLeft.start();
    pointerLeaves(list());
    QTest::qWait(500);
    // Half a second after the pointer left, nothing may have been released yet.
    QCOMPARE(entries(list()).size(), 2);
    QVERIFY(list()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(list()->isHidden(), 3000);
    QVERIFY(sinceLeft.elapsed() >= 950); // a coarse timer may end 5 % early
    QTRY_VERIFY(list()->findChildren<HandupItem *>().isEmpty());

    // A later hand-up starts a list of its own, with nothing held back.
    raiseHand(ming);
    QTRY_VERIFY(list()->isVisible());
    QTRY_VERIFY(shown(entry(list(), 10011)));
    QTRY_VERIFY_WITH_TIMEOUT(list()->isHidden(), 5000);
}

void tst_HandupView::microphoneChangeTurnsButton()
{
    Participant &ming = student(10011, "小明");
    Participant &red = student(10012, "小红");
    Participant &staff = m_room.participant(kStaff, 12, "张助教");
    raiseHand(ming);
    QTRY_COMPARE(entries(list()).size(), 1);
    // Holds the entry for the whole test; otherwise it would run out and be deleted, leaving item
    // dangling.
    pointerEnters(list());
    HandupItem *item = entry(list(), 10011);
    QCOMPARE(buttonText(item), kOnStage);

    ming.stateOp(Zontra::STATE_OP_SET_USER_BITS, 10011, Zontra::USER_MIC);
    QTRY_COMPARE(buttonText(item), kSpeaking);
    ming.stateOp(Zontra::STATE_OP_CLEAR_USER_BITS, 10011, Zontra::USER_MIC);
    QTRY_COMPARE(buttonText(item), kOnStage);

    // Neither the stage alone, nor another user, nor anything while the list is hidden.
    staff.stateOp(Zontra::STATE_OP_SET_USER_BITS, 10011, Zontra::USER_STAGE);
    red.stateOp(Zontra::STATE_OP_SET_USER_BITS, 10012, Zontra::USER_MIC);
    m_room.settle();
    // Proves that the stage change did reach the entry, so the unchanged button text is a real
    // result and not a message still on its way.
    QCOMPARE(item->GetUserInfo().state & Zontra::USER_STAGE, uint32_t(Zontra::USER_STAGE));
    QCOMPARE(buttonText(item), kOnStage);
    list()->hide();
    ming.stateOp(Zontra::STATE_OP_SET_USER_BITS, 10011, Zontra::USER_MIC);
    m_room.settle();
    QCOMPARE(buttonText(item), kOnStage);
    // The bit was cleared above, and the change sent while the list was hidden must not have been
    // stored either.
    QVERIFY(!(item->GetUserInfo().state & Zontra::USER_MIC));
}

void tst_HandupView::speakPutsOnStageAndSeatFalls_data()
{
    QTest::addColumn<bool>("roomMicOpen");
    QTest::newRow("room microphone open") << true;
    QTest::newRow("room microphone closed") << false;
}

void tst_HandupView::speakPutsOnStageAndSeatFalls()
{
    QFETCH(bool, roomMicOpen);
    Participant &ming = student(10011, "小明");
    Participant &staff = m_room.participant(kStaff, 12, "张助教");
    manager()->setRoomMicOpenState(roomMicOpen);

    // The camera strip's part: a user who comes on stage gets a seat in a row.
    auto *row = new QWidget(m_window.get());
    row->setGeometry(10, 20, 980, 150);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->addStretch();
    row->show();
    // The row is the context object, so the connection ends with it and the captured pointers stay
    // valid for as long as the lambda can run.
    connect(bridge(), &ZoneFrameWrapper::signal_on_user_stage_state_change, row,
            [row, rowLayout](uint uid, bool set) {
                // Leaving the stage keeps the seat, so on the second press the manager still has
                // the user and the same seat is used again.
                if (!set || manager()->contains(uid))
                    return;
                Zontra::UserInfo info;
                bridge()->GetUserInfo(uid, info);
                auto *seat = new PeerView(false, int(manager()->getNextPeerViewPosition()), 0, row);
                // The stretch stays last: with the stretch alone, count() is 1 and the first seat
                // goes in at index 0, to its left.
                rowLayout->insertWidget(rowLayout->count() - 1, seat);
                seat->SetUserState(info);
                manager()->AddPeerView(uid, seat);
                seat->show();
            });

    raiseHand(ming);
    QTRY_COMPARE(entries(list()).size(), 1);
    pointerEnters(list()); // the teacher's pointer is on the list to press the button
    // Kept for both presses, which is possible because the entry stays listed while the pointer
    // rests on the list.
    QPushButton *speak =
        entry(list(), 10011)->findChild<QPushButton *>(QStringLiteral("HandupItemActionBtn"));
    const uint32_t expected =
        roomMicOpen ? Zontra::USER_STAGE | Zontra::USER_MIC : uint32_t(Zontra::USER_STAGE);
    const uint32_t room = m_room.roomId();

    for (int press = 1; press <= 2; ++press) {
        // The number of notices so far is also the index of the next one: after four, the first
        // caused by this press is at(4). Reading that one, not the latest, checks that stage and
        // microphone are set in a single change.
        const int noticesBefore = stateNotices(staff, 10011).size();
        QTest::mouseClick(speak, Qt::LeftButton);
        QTRY_VERIFY(stateNotices(staff, 10011).size() > noticesBefore);
        // The first change the room reports: on stage, with the microphone when it is open.
        QCOMPARE(stateNotices(staff, 10011).at(noticesBefore) & 0x3u, expected);
        // Each press adds one stage notice for this user, so the total equals the number of
        // presses.
        QTRY_COMPARE(stageSetNotices(staff, 10011), press);
        QTRY_VERIFY(manager()->contains(10011));
        PeerView *seat = manager()->peerViewForUid(10011);
        QTRY_COMPARE(seat->GetMode(), PeerView::ModeCanvas);
        QTRY_VERIFY(roomState(room, 10011) & Zontra::USER_HEAD);
        QCOMPARE(uids(list()), QList<uint>{10011}); // the entry stays

        if (press == 1) {
            // Back to the strip and off stage, to see the second press do it all again.
            seat->raiseToCameraView();
            QTRY_COMPARE(seat->GetMode(), PeerView::ModeCameraView);
            // Lets the seat's return finish before the stage bits are cleared.
            m_room.settle();
            ming.stateOp(Zontra::STATE_OP_CLEAR_USER_BITS, 10011,
                         Zontra::USER_STAGE | Zontra::USER_MIC);
            QTRY_COMPARE(roomState(room, 10011) & 0x3u, 0u);
            // Notices still under way must arrive before the next round counts them; a late one
            // would be taken for the second press's first change.
            m_room.settle();
        }
    }
}

void tst_HandupView::listGrab()
{
    const char *names[] = {"王小明", "李思思", "欧阳娜娜"};
    for (int i = 0; i < 3; ++i)
        raiseHand(student(10011 + i, names[i]));
    QTRY_COMPARE(entries(list()).size(), 3);
    QTRY_VERIFY(shown(entries(list()).last()));
    for (int i = 0; i < 3; ++i) {
        QLabel *name =
            entries(list())[i]->findChild<QLabel *>(QStringLiteral("HandupItemNameLabel"));
        // The label's text is itself shortened when a name does not fit, so equality shows that
        // nothing was elided; the width check shows that nothing is cut off either.
        QCOMPARE(name->text(), QString::fromUtf8(names[i])); // whole, not elided
        QVERIFY(name->fontMetrics().horizontalAdvance(name->text()) <= name->width());
    }
    grab(QStringLiteral("handup-list.png"));

    // A name longer than its column ends in an ellipsis instead of being cut.
    raiseHand(student(10014, "欧阳诸葛司马上官"));
    QTRY_COMPARE(entries(list()).size(), 4);
    QLabel *name =
        entries(list()).last()->findChild<QLabel *>(QStringLiteral("HandupItemNameLabel"));
    // U+2026 is the single ellipsis character, not three dots.
    QTRY_VERIFY(name->text().endsWith(QChar(0x2026)));
    QVERIFY(name->fontMetrics().horizontalAdvance(name->text()) <= name->width());
}

// Supplies main() with an application object. The generated moc file has to be included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_HandupView)
#include "tst_handupview.moc"
