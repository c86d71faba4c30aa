// The user list in a room: the client under test is the teacher (or staff), scripted
// participants are the others; what the list asks for is checked on the room's users, the
// participants' recorded state events and the room's store.

#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/UserList/RotateStageManager.h"
#include "ClassroomWindow/UserList/UserListItemDelegate.h"
#include "ClassroomWindow/UserList/UserListItemModel.h"
#include "ClassroomWindow/UserList/UserListTable.h"
#include "ClassroomWindow/UserList/UserListView.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Common/ToastWidget.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "IZoneFrame.h"
#include "RoomFixture.h"
#include "ZontraTestControl.h"

#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace LS;
using LS::Test::RoomFixture;
using Zontra::Test::Participant;

namespace {

constexpr uint32_t kStudentA = 20101;
constexpr uint32_t kStudentB = 20102;
constexpr uint32_t kStudentC = 20103;
constexpr uint32_t kStaffA = 20201;
constexpr uint32_t kStaffB = 20202;
constexpr uint32_t kOtherTeacher = 20301;

constexpr uint32_t kChat = Zontra::USER_CHAT;
constexpr uint32_t kStage = Zontra::USER_STAGE;
constexpr uint32_t kMic = Zontra::USER_MIC;
constexpr uint32_t kAuth = Zontra::USER_AUTH;

ZoneFrameWrapper *bridge()
{
    return ZoneFrameWrapper::GetInstance();
}

uint32_t roomState(const RoomFixture &room, uint32_t uid, bool *present = nullptr)
{
    for (const Zontra::UserInfo &user : room.users()) {
        if (user.uid == uid) {
            if (present)
                *present = true;
            return user.state;
        }
    }
    if (present)
        *present = false;
    return 0;
}

// What the list's rows hold, from the addresses the model hands its delegate.
const Zontra::UserInfo *rowAt(const UserListItemModel *model, int row)
{
    return reinterpret_cast<const Zontra::UserInfo *>(
        quintptr(model->data(model->index(row, 0)).toLongLong()));
}

QList<uint> rowUids(const UserListItemModel *model)
{
    QList<uint> uids;
    for (int row = 0; row < model->rowCount(); ++row)
        uids << rowAt(model, row)->uid;
    return uids;
}

int rowOf(const UserListItemModel *model, uint uid)
{
    return rowUids(model).indexOf(uid);
}

QStringList toastTexts(QWidget *parent)
{
    QStringList texts;
    for (ToastWidget *toast : parent->findChildren<ToastWidget *>()) {
        if (auto *label = toast->findChild<QLabel *>())
            texts << label->text();
    }
    return texts;
}

// Typing: Latin letters key by key, Chinese as an input method commits it.
void type(QLineEdit *edit, const QString &text)
{
    bool latin = true;
    for (const QChar c : text)
        latin = latin && c.unicode() < 0x80;
    if (latin) {
        QTest::keyClicks(edit, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

void moveTo(QWidget *viewport, const QPoint &pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, viewport->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

// The regions the table's viewport paints.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QWidget *viewport) : m_viewport(viewport)
    {
        viewport->installEventFilter(this);
    }
    ~PaintRecorder() override { m_viewport->removeEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_viewport && event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }

private:
    QWidget *m_viewport;
};

} // namespace

class tst_UserList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void rowsByRoleAndTeacherInToolBar();
    void listMadeWhileEventsAreInFlight();
    void searchByName();
    void clickableCells_data();
    void clickableCells();
    void refusalToastAndRemoval();
    void stateChangeRepaintsOnlyItsRow();
    void carouselSwitch();
    void rotationStartsWithTheSeatedUsers();
    void staffSeesNoSwitchAndRunsNoRotation();
    void grabWithStaffBadgeAndHover();

private:
    // The list as the canvas makes it on entering, shown as the bottom bar shows it.
    UserListView *makeList();
    UserListItemModel *model() const { return m_view->findChild<UserListItemModel *>(); }
    UserListTable *table() const { return m_view->findChild<UserListTable *>(); }
    QString labelText(const char *name) const
    {
        return m_view->findChild<QLabel *>(QLatin1String(name))->text();
    }
    QPoint cellCentre(uint uid, int column) const;

    RoomFixture m_room;
    std::unique_ptr<ClassroomWindow> m_classroom;
    std::unique_ptr<UserListView> m_view;
};

void tst_UserList::initTestCase()
{
    QVERIFY(m_room.start());
    // The texts are loaded by the fixture's start; the style sheet as the client loads it.
    QFile css(QStringLiteral(":/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
}

void tst_UserList::cleanup()
{
    m_view.reset();
    m_classroom.reset();
    bridge()->StopRotateStage();
    m_room.leave();
}

void tst_UserList::cleanupTestCase()
{
    m_room.stop();
}

UserListView *tst_UserList::makeList()
{
    m_view = std::make_unique<UserListView>();
    m_view->show();
    if (!QTest::qWaitForWindowExposed(m_view.get()))
        return nullptr;
    return m_view.get();
}

QPoint tst_UserList::cellCentre(uint uid, int column) const
{
    return table()->visualRect(model()->index(rowOf(model(), uid), column)).center();
}

void tst_UserList::rowsByRoleAndTeacherInToolBar()
{
    QVERIFY(m_room.enter(9));
    QVERIFY(makeList());
    Zontra::UserInfo self;
    QCOMPARE(m_room.frame()->get_local_user(self), 0);
    const QString teacherLabel = labelText("UserListTeacherNameLabel");
    QCOMPARE(teacherLabel, QStringLiteral("教师: ") + QString::fromStdString(self.name));

    m_room.participant(kStudentA, 6, "小明");
    m_room.participant(kStaffA, 12, "张助教");
    Participant &leaver = m_room.participant(kStudentB, 6, "小红");
    m_room.participant(kStaffB, 12, "李助教");
    m_room.settle();
    // Staff first, the newest at the front; students in the order they came; no teacher.
    QCOMPARE(rowUids(model()), (QList<uint>{kStaffB, kStaffA, kStudentA, kStudentB}));
    QCOMPARE(labelText("UserListStudentCountLabel"), QStringLiteral("当前人数: 2"));

    // A second teacher takes the tool bar; when a teacher leaves nobody is named.
    Participant &teacher = m_room.participant(kOtherTeacher, 9, "赵老师");
    m_room.settle();
    QCOMPARE(labelText("UserListTeacherNameLabel"), QStringLiteral("教师: 赵老师"));
    QCOMPARE(model()->rowCount(), 4);
    teacher.leave();
    m_room.settle();
    QCOMPARE(labelText("UserListTeacherNameLabel"), QStringLiteral("教师: 未进入"));

    leaver.leave();
    m_room.settle();
    QCOMPARE(rowUids(model()), (QList<uint>{kStaffB, kStaffA, kStudentA}));
    QCOMPARE(labelText("UserListStudentCountLabel"), QStringLiteral("当前人数: 1"));

    // The same uid added again: one row, with the newest name and state, in its place.
    Zontra::UserInfo again;
    again.uid = kStudentA;
    again.role = 6;
    again.state = kStage | kMic;
    again.name = "小明同学";
    emit bridge()->signal_on_remote_user_add(again);
    QCOMPARE(rowUids(model()), (QList<uint>{kStaffB, kStaffA, kStudentA}));
    QCOMPARE(rowAt(model(), 2)->name, std::string("小明同学"));
    QCOMPARE(rowAt(model(), 2)->state, kStage | kMic);

    // A rebuilt classroom starts from an empty list.
    m_view->Clear();
    QCOMPARE(model()->rowCount(), 0);
}

// The list reads the room when it is made while the room's news is still on its way; the
// news that reaches it afterwards must not leave a row twice, or a row of one who left.
void tst_UserList::listMadeWhileEventsAreInFlight()
{
    QVERIFY(m_room.enter(9));
    m_room.participant(kStudentA, 6, "小明");
    Participant &gone = m_room.participant(kStudentB, 6, "小红");
    Participant &staff = m_room.participant(kStaffA, 12, "张助教");
    gone.leave();
    staff.stateOp(Zontra::STATE_OP_SET_USER_BITS, kStaffA, kMic);
    m_room.participant(kStudentC, 6, "小刚");

    QVERIFY(makeList());
    m_room.settle();
    QCOMPARE(rowUids(model()), (QList<uint>{kStaffA, kStudentA, kStudentC}));
    QCOMPARE(rowAt(model(), 0)->state & kMic, kMic);
    QCOMPARE(labelText("UserListStudentCountLabel"), QStringLiteral("当前人数: 2"));
    // The teacher reads its own role from the room and may operate.
    QVERIFY(table()->hasMouseTracking());
}

void tst_UserList::searchByName()
{
    QVERIFY(m_room.enter(9));
    QVERIFY(makeList());
    m_room.participant(kStaffA, 12, "Tomas");
    m_room.participant(kStaffB, 12, "Tonya");
    m_room.participant(kStudentA, 6, "Tom");
    m_room.participant(kStudentB, 6, "tommy");
    m_room.participant(kStudentC, 6, "小明");
    m_room.settle();
    const QList<uint> all{kStaffB, kStaffA, kStudentA, kStudentB, kStudentC};
    QCOMPARE(rowUids(model()), all);

    auto *edit = m_view->findChild<QLineEdit *>(QStringLiteral("CustomEditBoxLineEdit"));
    QVERIFY(edit);
    struct Case
    {
        const char *typed;
        QList<uint> rows;
    };
    const Case cases[] = {
        {"To", {kStaffB, kStaffA, kStudentA}}, // staff keep their order in the matches
        {"tom", {kStudentB}},                  // case matters
        {"omm", {kStudentB}},                  // anywhere in the name
        {"明", {kStudentC}},
        {"无此人", {}},
    };
    for (const Case &c : cases) {
        edit->clear();
        type(edit, QString::fromUtf8(c.typed));
        QCOMPARE(rowUids(model()), c.rows);
    }

    // A row that matches is still updated, and a new member that matches shows up.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("To"));
    m_room.participant(kOtherTeacher + 1, 6, "Toby");
    m_room.settle();
    QCOMPARE(rowUids(model()), (QList<uint>{kStaffB, kStaffA, kStudentA, kOtherTeacher + 1}));

    auto *clear = m_view->findChild<QPushButton *>(QStringLiteral("CustomEditBoxClearBtn"));
    QTRY_VERIFY(clear->isVisible());
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(model()->rowCount(), all.size() + 1);
}

void tst_UserList::clickableCells_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<uint>("state");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("operate"); // the canvas enables operations (teacher, staff)
    QTest::addColumn<bool>("acts");
    QTest::addColumn<uint>("after"); // the room's state of the user afterwards

    const uint onStage = kChat | kStage;
    QTest::newRow("student off stage: stage")
        << 6 << kChat << 1 << true << true << (kChat | kStage);
    QTest::newRow("student on stage: stage")
        << 6 << (onStage | kMic | kAuth) << 1 << true << true << kChat;
    QTest::newRow("student off stage: authorisation dash")
        << 6 << kChat << 2 << true << true << (kChat | kAuth);
    QTest::newRow("student off stage: microphone dash")
        << 6 << kChat << 3 << true << true << (kChat | kMic);
    QTest::newRow("student on stage: authorisation off")
        << 6 << (onStage | kAuth) << 2 << true << true << onStage;
    QTest::newRow("student on stage: microphone off")
        << 6 << (onStage | kMic) << 3 << true << true << onStage;
    QTest::newRow("student: chat off") << 6 << kChat << 4 << true << true << 0u;
    QTest::newRow("student banned: chat on") << 6 << 0u << 4 << true << true << kChat;
    QTest::newRow("student: name") << 6 << kChat << 0 << true << false << kChat;
    QTest::newRow("staff off stage: stage") << 12 << kChat << 1 << true << true << (kChat | kStage);
    QTest::newRow("staff on stage: authorisation")
        << 12 << onStage << 2 << true << true << (onStage | kAuth);
    QTest::newRow("staff on stage: microphone")
        << 12 << onStage << 3 << true << true << (onStage | kMic);
    QTest::newRow("staff off stage: authorisation dash")
        << 12 << kChat << 2 << true << false << kChat;
    QTest::newRow("staff off stage: microphone dash") << 12 << kChat << 3 << true << false << kChat;
    QTest::newRow("staff: chat dash") << 12 << kChat << 4 << true << false << kChat;
    QTest::newRow("staff: remove dash") << 12 << kChat << 5 << true << false << kChat;
    QTest::newRow("disabled: stage") << 6 << kChat << 1 << false << false << kChat;
    QTest::newRow("disabled: chat") << 6 << kChat << 4 << false << false << kChat;
    QTest::newRow("disabled: remove") << 6 << kChat << 5 << false << false << kChat;
}

void tst_UserList::clickableCells()
{
    QFETCH(int, role);
    QFETCH(uint, state);
    QFETCH(int, column);
    QFETCH(bool, operate);
    QFETCH(bool, acts);
    QFETCH(uint, after);
    QVERIFY(m_room.enter(9));
    Participant &user = m_room.participant(kStudentA, role, role == 6 ? "小明" : "张助教", state);
    QVERIFY(makeList());
    m_view->SetOperationEnabled(operate);
    m_room.settle();
    QWidget *viewport = table()->viewport();
    const QPoint at = cellCentre(kStudentA, column);
    user.clearEvents();

    // The pointer: a hand over the cells that act, a hover look on them only.
    moveTo(viewport, at);
    QCOMPARE(viewport->cursor().shape(), acts ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const QModelIndex hover = table()->findChild<UserListItemDelegate *>()->hoverIndex();
    QCOMPARE(hover.isValid(), acts);

    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    m_room.settle();
    if (!acts) {
        QVERIFY(user.eventsOf("user_state_notify").empty());
        QCOMPARE(roomState(m_room, kStudentA), state);
        return;
    }
    QVERIFY(m_room.waitFor([&] { return !user.eventsOf("user_state_notify").empty(); }));
    const auto notices = user.eventsOf("user_state_notify");
    QCOMPARE(notices.back().a, kStudentA);
    QCOMPARE(notices.back().b, after);
    QCOMPARE(roomState(m_room, kStudentA), after);
    // The row follows the room's report.
    QTRY_COMPARE(rowAt(model(), rowOf(model(), kStudentA))->state, after);
}

// A refused request is told over the list; a removed student hears it, leaves the room,
// and the row goes.
void tst_UserList::refusalToastAndRemoval()
{
    QVERIFY(m_room.enter(9));
    m_room.participant(kStudentA, 6, "小明", kChat | kStage);
    m_room.participant(kStudentB, 6, "小红");
    Participant &removed = m_room.participant(kStudentC, 6, "小刚");
    Zontra::Test::setMaxStageCount(m_room.roomId(), 1);
    QVERIFY(makeList());
    QWidget *viewport = table()->viewport();

    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier,
                      cellCentre(kStudentB, UserListItemModel::StageColumn));
    m_room.settle();
    QCOMPARE(roomState(m_room, kStudentB) & kStage, 0u);
    QTRY_VERIFY(toastTexts(m_view.get()).contains(bridge()->GetErrorCodeDetail(113)));

    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier,
                      cellCentre(kStudentC, UserListItemModel::KickColumn));
    QVERIFY(m_room.waitFor([&] { return !removed.eventsOf("kickout_notify").empty(); }));
    bool present = true;
    roomState(m_room, kStudentC, &present);
    QVERIFY(!present);
    QTRY_COMPARE(rowUids(model()), (QList<uint>{kStudentA, kStudentB}));
}

void tst_UserList::stateChangeRepaintsOnlyItsRow()
{
    QVERIFY(m_room.enter(9));
    m_room.participant(kStudentA, 6, "小明", kChat | kStage);
    Participant &speaker = m_room.participant(kStudentB, 6, "小红", kChat | kStage);
    m_room.participant(kStudentC, 6, "小刚", kChat | kStage);
    QVERIFY(makeList());
    m_room.settle();
    QTest::qWait(100); // the first paints of the window are over

    const int row = rowOf(model(), kStudentB);
    const QRect rowRect =
        table()->visualRect(model()->index(row, 0)) | table()->visualRect(model()->index(row, 5));
    QSignalSpy changes(model(), &QAbstractItemModel::dataChanged);
    QSignalSpy resets(model(), &QAbstractItemModel::modelReset);
    PaintRecorder recorder(table()->viewport());
    speaker.stateOp(Zontra::STATE_OP_SET_USER_BITS, kStudentB, kMic);
    m_room.settle();
    QTRY_VERIFY(!recorder.painted.isEmpty());
    QTest::qWait(50);

    QCOMPARE(resets.count(), 0);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).value<QModelIndex>().row(), row);
    QCOMPARE(changes.at(0).at(1).value<QModelIndex>().row(), row);
    QVERIFY2(rowRect.contains(recorder.painted.boundingRect()),
             qPrintable(QStringLiteral("painted %1,%2 %3x%4")
                            .arg(recorder.painted.boundingRect().x())
                            .arg(recorder.painted.boundingRect().y())
                            .arg(recorder.painted.boundingRect().width())
                            .arg(recorder.painted.boundingRect().height())));
    QCOMPARE(rowAt(model(), row)->state & kMic, kMic);
}

void tst_UserList::carouselSwitch()
{
    QVERIFY(m_room.enter(9));
    m_room.participant(kStudentA, 6, "小明");
    QVERIFY(makeList());
    auto *button = m_view->findChild<QPushButton *>(QStringLiteral("UserListView_openCarouselBtn"));
    QVERIFY(button->isVisible());
    QVERIFY(m_view->findChild<QLabel *>(QStringLiteral("UserListTeacherLabel"))->isVisible());

    // On: the record with 12 seconds goes into the room, and the rotation runs.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(button->isChecked());
    m_room.settle();
    const auto store = m_room.store();
    const auto record = store.find(SyncKeySpace::RotateStage);
    QVERIFY(record != store.end());
    const auto command = ConvertJsonToSyncCmd(QByteArray::fromStdString(record->second));
    const auto *data = dynamic_cast<const RotateStageData *>(command.get());
    QVERIFY(data);
    QCOMPARE(data->to_uid, 0u);
    QVERIFY(data->is_on);
    QCOMPARE(data->time, 12);
    QVERIFY(bridge()->IsRotatingStage());
    QCOMPARE(bridge()->findChild<RotateStageManager *>()->GetCurrentRotateTime(), 12);

    // Off: the record goes and the rotation stops.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isChecked());
    m_room.settle();
    QCOMPARE(m_room.store().count(SyncKeySpace::RotateStage), size_t(0));
    QVERIFY(!bridge()->IsRotatingStage());

    // The room's record, as the canvas hands it over: on turns the switch on and starts
    // the teacher's rotation at the record's interval; a record that says off leaves both.
    m_view->SetRotateStageInitState(true, 20);
    QVERIFY(button->isChecked());
    QVERIFY(bridge()->IsRotatingStage());
    QCOMPARE(bridge()->findChild<RotateStageManager *>()->GetCurrentRotateTime(), 20);
    m_view->SetRotateStageInitState(false, 20);
    QVERIFY(button->isChecked());
    QVERIFY(bridge()->IsRotatingStage());
}

// The users seated in the classroom's camera strip lead the rotation, in the strip's order,
// before the room's others.
void tst_UserList::rotationStartsWithTheSeatedUsers()
{
    QVERIFY(m_room.enter(9));
    m_room.participant(kStudentA, 6, "小明");
    m_room.participant(kStudentB, 6, "小红");
    m_room.settle();
    m_classroom = std::make_unique<ClassroomWindow>();
    CourseInfo course;
    course.course_id = m_room.courseId();
    course.host_uid = m_room.uid();
    m_classroom->UpdateCourseInfo(course);
    m_classroom->createCameraView();
    QVERIFY(makeList());
    // The later uid takes its seat first, after the teacher's.
    bridge()->SetUserStageState(kStudentB, true, false);
    m_room.settle();
    bridge()->SetUserStageState(kStudentA, true, false);
    m_room.settle();
    QTRY_COMPARE(m_classroom->GetCurrOnStageUsers(),
                 (QVector<uint>{m_room.uid(), kStudentB, kStudentA}));

    QTest::mouseClick(
        m_view->findChild<QPushButton *>(QStringLiteral("UserListView_openCarouselBtn")),
        Qt::LeftButton);
    auto *manager = bridge()->findChild<RotateStageManager *>();
    QVERIFY(manager && manager->IsStarted());
    uint first = 0;
    QVERIFY(manager->GetFirstUnLockedUid(first));
    QCOMPARE(first, kStudentB);
}

void tst_UserList::staffSeesNoSwitchAndRunsNoRotation()
{
    QVERIFY(m_room.enter(12));
    m_room.participant(kOtherTeacher, 9, "赵老师");
    m_room.participant(kStudentA, 6, "小明");
    QVERIFY(makeList());
    m_room.settle();
    auto *button = m_view->findChild<QPushButton *>(QStringLiteral("UserListView_openCarouselBtn"));
    QVERIFY(!button->isVisible());
    QCOMPARE(labelText("UserListTeacherNameLabel"), QStringLiteral("教师: 赵老师"));
    // Staff are listed, themselves included; only the canvas gives staff the operations.
    QCOMPARE(rowUids(model()), (QList<uint>{m_room.uid(), kStudentA}));
    QVERIFY(!table()->hasMouseTracking());
    m_view->SetOperationEnabled(true);
    QVERIFY(table()->hasMouseTracking());

    m_view->SetRotateStageInitState(true, 12);
    QVERIFY(button->isChecked());
    QVERIFY(!bridge()->IsRotatingStage());
}

void tst_UserList::grabWithStaffBadgeAndHover()
{
    QVERIFY(m_room.enter(9));
    m_room.participant(kStaffA, 12, "张助教", kChat | kStage | kMic);
    m_room.participant(kStaffB, 12, "李助教");
    m_room.participant(kStudentA, 6, "欧阳小明", kChat | kStage | kMic | kAuth);
    m_room.participant(kStudentB, 6, "小红", kChat | kStage);
    m_room.participant(kStudentC, 6, "司马长风同学", 0);
    QVERIFY(makeList());
    m_room.settle();
    QWidget *viewport = table()->viewport();
    moveTo(viewport, cellCentre(kStudentB, UserListItemModel::MicColumn));
    QTRY_VERIFY(table()->findChild<UserListItemDelegate *>()->hoverIndex().isValid());
    QTest::qWait(100);

    const QImage picture = m_view->grab().toImage();
    QVERIFY(QDir().mkpath(QStringLiteral(LS_GRAB_DIR)));
    QVERIFY(picture.save(QStringLiteral(LS_GRAB_DIR "/userlist.png")));

    // Every row fits the window, and the staff badge stays inside the name cell.
    const QRect last = table()->visualRect(model()->index(model()->rowCount() - 1, 5));
    QVERIFY(viewport->rect().contains(last));
    const QRect name = table()->visualRect(model()->index(0, 0));
    const QColor badge(0xff, 0x9f, 0x2e);
    const QPoint origin = viewport->mapTo(m_view.get(), QPoint(0, 0));
    bool badgeSeen = false;
    for (int x = name.right() - 30; x <= name.right() + 6; ++x) {
        const QColor pixel = picture.pixelColor(origin + QPoint(x, name.center().y()));
        const bool orange = qAbs(pixel.red() - badge.red()) < 30 &&
                            qAbs(pixel.green() - badge.green()) < 40 && pixel.blue() < 120;
        if (orange) {
            badgeSeen = true;
            QVERIFY2(x <= name.right(), "the badge runs into the next column");
        }
    }
    QVERIFY(badgeSeen);

    // Below the last row, and out of the table, the hover look goes; closing only hides
    // the window.
    auto *delegate = table()->findChild<UserListItemDelegate *>();
    moveTo(viewport, QPoint(viewport->width() / 2, viewport->height() - 5));
    QVERIFY(!delegate->hoverIndex().isValid());
    QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
    moveTo(viewport, cellCentre(kStudentA, UserListItemModel::KickColumn));
    QVERIFY(delegate->hoverIndex().isValid());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(table(), &leave);
    QVERIFY(!delegate->hoverIndex().isValid());
    QMetaObject::invokeMethod(m_view.get(), "OnCloseClicked");
    QVERIFY(m_view->isHidden());
}

QTEST_MAIN(tst_UserList)
#include "tst_userlist.moc"
