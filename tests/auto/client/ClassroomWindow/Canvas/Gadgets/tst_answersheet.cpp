#include "Base/Locale.h"
#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"
#include "ClassroomWindow/Board/BoardEventHandler.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardStandardObject.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Board/GraphEvent.h"
#include "ClassroomWindow/Board/PenEvent.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "ClassroomWindow/Canvas/Gadgets/AnswerSheetBoardView.h"
#include "ClassroomWindow/Canvas/Gadgets/AnswerSheetMainView.h"
#include "ClassroomWindow/Canvas/Gadgets/AnswerSheetMaskView.h"
#include "ClassroomWindow/Canvas/Gadgets/AnswerSheetNameView.h"
#include "ClassroomWindow/Canvas/Gadgets/AnswerSheetView.h"
#include "Common/Sync/BoardSyncEvent.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "GraphEventBytes.h"
#include "IZoneFrame.h"
#include "RoomFixture.h"
#include "ZontraTestControl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

using namespace LS;
using LS::Test::RoomFixture;
using Zontra::Test::Participant;
namespace Key = LS::SyncKeySpace;

namespace {

constexpr uint32_t kXiaoming = 20001;
constexpr uint32_t kXiaohong = 20002;
constexpr uint32_t kTeacher = 30001; // the participant teacher when the client is a student
constexpr uint32_t kAbsent = 29999;  // on the sheet, not in the room
// This and kPen are bits in a user's state word. Starting a sheet takes both away from the users
// in the room.
constexpr uint32_t kAuthorised = 0x10;
constexpr uint32_t kPen = 0x40;
constexpr uint16_t kSheetBit = 0x400; // in the room's mode word

ZoneFrameWrapper *bridge()
{
    return ZoneFrameWrapper::GetInstance();
}

// The length is passed on explicitly because graph events are binary and may contain zero bytes.
std::string wire(const QByteArray &bytes)
{
    return std::string(bytes.constData(), size_t(bytes.size()));
}

std::string json(const BaseCmd &command)
{
    return ConvertSyncCmdToJson(&command).toStdString();
}

// The texts are there only after m_room.start() has loaded them in initTestCase().
QString text(const char *id)
{
    return Locale::GetInstance()->GetStringFromID(QString::fromLatin1(id));
}

// What the classroom canvas does for the sheet, in one place: it opens the teacher's
// sheet from the toolbar, applies the sheet's keys live and from the room's snapshot
// (keeping the sheet board's records back until the sheet exists), hands board-object
// records and deletions to the sheet's board, and routes graph events to the boards.
class ClassroomStandIn
{
public:
    explicit ClassroomStandIn(RoomFixture &room) : m_room(room)
    {
        window.resize(1400, 800);
        window.setAutoFillBackground(true);
        window.setPalette(QPalette(QColor(QStringLiteral("#3A4350"))));
        canvas = new QWidget(&window);
        // The position checks in the tests count from these numbers: the sheet fills the canvas,
        // whose corner lies at (60, 40) in the window.
        canvas->setGeometry(60, 40, 1280, 720);
        // Stands for the courseware under the sheet.
        canvas->setAutoFillBackground(true);
        canvas->setPalette(QPalette(QColor(QStringLiteral("#F4F1E8"))));
        // Must match the canvas size above; cleanup() puts it back to 0 by 0.
        SetLocalViewSize(1280, 720);

        BoardViewManager *manager = BoardViewManager::getInstance();
        QObject::connect(bridge(), &ZoneFrameWrapper::signal_on_graph_data, &m_context,
                         [manager](uint uid, const QByteArray &data) {
                             // The dispatched pointer refers into this array, which therefore has
                             // to live until the call returns. A null array means there is nothing
                             // for the boards.
                             const QByteArray event = toBoardGraphEvent(uid, data);
                             if (!event.isNull())
                                 manager->dispatchGraphEvent(
                                     reinterpret_cast<const GraphEvent *>(event.constData()),
                                     event.size());
                         });
        QObject::connect(
            bridge(), &ZoneFrameWrapper::signal_on_graph_sync_data, &m_context,
            [manager](const GraphSnapshot &snapshot) { manager->synchronizeGraphEvent(snapshot); });
        // Type 0 only. The range given on is inclusive: first 100 and count 50 become 100 to 149.
        QObject::connect(bridge(), &ZoneFrameWrapper::signal_on_atomic_id_notify, &m_context,
                         [](uint type, uint first, uint count) {
                             if (type == 0)
                                 BoardGlobalData::getInstance()->setObjectIdBaseLimitValue(
                                     int(first), int(first + count - 1));
                         });
        // Whatever is not a set counts as a deletion, and then only the key is of use.
        QObject::connect(bridge(), &ZoneFrameWrapper::signal_on_kv_op_notify, &m_context,
                         [this](uint operation, uint key, const QByteArray &data) {
                             if (operation == Zontra::KV_SET)
                                 applyRecord(ConvertJsonToSyncCmd(data));
                             else
                                 deleteKey(key);
                         });
        // The keys already in the room on entering come together in one map and take another path
        // than live ones, because their order has to be rebuilt.
        QObject::connect(bridge(), &ZoneFrameWrapper::signal_on_kv_sync_notify, &m_context,
                         [this](const QMap<uint, QByteArray> &snapshot) { restore(snapshot); });
    }

    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    // The toolbar's answer-sheet button on the teacher's client.
    AnswerSheetView *open()
    {
        const QList<ASUser> students = getStudentList();
        // Null is returned, and nothing is created, for a class without students, for more than 30
        // of them, or while a sheet is still open.
        if (students.isEmpty() || students.size() > 30 || sheet)
            return nullptr;
        // No board id is given here, so the sheet stays idle at -1 until the start button is
        // clicked.
        createSheet()->setUserList(students);
        showSheet();
        return sheet;
    }

    // Searched from the window and not from the sheet, because the panel is the window's child; it
    // can therefore outlast the sheet and is waited for separately.
    AnswerSheetMainView *panel() const { return window.findChild<AnswerSheetMainView *>(); }
    AnswerSheetBoardView *board() const
    {
        return sheet ? sheet->findChild<AnswerSheetBoardView *>() : nullptr;
    }
    // An empty text means either no sheet, no name label or a label without text.
    QString label() const
    {
        auto *name =
            sheet ? sheet->findChild<QLabel *>(QStringLiteral("AnswerSheetName")) : nullptr;
        return name ? name->text() : QString();
    }

    QWidget window;
    QWidget *canvas;
    // Becomes null by itself once the sheet is deleted, which is what the tests wait for after a
    // finish or a close.
    QPointer<AnswerSheetView> sheet;
    // Gathers the user records until the board record arrives and is emptied when the sheet is
    // destroyed, so that the next sheet does not inherit names.
    QList<ASUser> sheetUsers;
    int actionChanges = 0;

private:
    // Gives back an existing sheet unchanged, so the identity is settled once, at creation. Role 9
    // is the teacher; role 6 is a student only if the own id is already in sheetUsers, so the user
    // records have to come first. Everybody else is ASNeither.
    AnswerSheetView *createSheet()
    {
        if (sheet)
            return sheet;
        Zontra::UserInfo self;
        m_room.frame()->get_local_user(self);
        ASIdentity identity = ASNeither;
        if (self.role == 9)
            identity = ASTeacher;
        else if (self.role == 6 &&
                 std::any_of(sheetUsers.cbegin(), sheetUsers.cend(),
                             [&](const ASUser &user) { return user.id == qint32(self.uid); }))
            identity = ASStudent;
        sheet = new AnswerSheetView(canvas);
        sheet->setIdentity(identity);
        QObject::connect(sheet, &QObject::destroyed, &m_context, [this] { sheetUsers.clear(); });
        QObject::connect(sheet, &AnswerSheetView::actionChanged, &m_context,
                         [this] { ++actionChanges; });
        return sheet;
    }

    void showSheet()
    {
        sheet->show();
        sheet->resize(canvas->size());
    }

    // Looks up the name in the room. Someone who is not there gets `unknown`, which is an empty
    // text for live records and "?" for the snapshot.
    ASUser sheetUser(const AnswerSheetUserCmd &cmd, const QString &unknown) const
    {
        Zontra::UserInfo info;
        const bool known = bridge()->GetUserInfo(uint(cmd.id), info);
        return {cmd.id, cmd.page, known ? QString::fromStdString(info.name) : unknown};
    }

    // Works only in the order users, board, action. The board record hands over the users gathered
    // so far, and an action that finds no sheet is dropped.
    void applyRecord(const std::shared_ptr<BaseCmd> &cmd)
    {
        if (!cmd)
            return;
        if (auto *user = dynamic_cast<AnswerSheetUserCmd *>(cmd.get())) {
            sheetUsers.append(sheetUser(*user, QString()));
        } else if (auto *board = dynamic_cast<AnswerSheetBoardCmd *>(cmd.get())) {
            // On the teacher's own client this record comes back after the start. The sheet then
            // exists already, and its list is merely filled again.
            createSheet();
            showSheet();
            sheet->setUserList(sheetUsers);
            sheet->setBoardId(board->boardId);
            // A client that is not the teacher's asks for object ids here, unless it still holds a
            // valid range.
            if (!bridge()->IsSelfTeacher() &&
                !BoardGlobalData::getInstance()->isObjectIdBaseLimitValid())
                bridge()->RequestBoardObjectIdBlock();
        } else if (auto *action = dynamic_cast<AnswerSheetActionCmd *>(cmd.get())) {
            if (sheet)
                sheet->setPageAndAction(action->page, ASAction(action->action));
        } else if (auto *record = dynamic_cast<BoardSyncEvent *>(cmd.get())) {
            // Set for live records only; restore() passes its records on without this mark.
            record->live_change = true;
            // Objects of other boards travel in the same key space, so the board id decides
            // whether the record belongs to the sheet.
            if (sheet && record->cw_id == sheet->getBoardId())
                sheet->handleBoardSyncEvent(BoardSyncUpdate, 0, record);
        }
    }

    void deleteKey(uint key)
    {
        if (!sheet)
            return;
        // The action key's deletion ends the sheet, while deleted user keys are ignored.
        // deleteLater() is used because this runs inside a signal handler. For a board object, the
        // low 24 bits of the key are passed on as its id.
        if (key == Key::AnswerSheetAction)
            sheet->deleteLater();
        else if (Key::SpaceOf(key) == Key::BoardObject)
            sheet->handleBoardSyncEvent(BoardSyncDelete, key & 0xFFFFFF, nullptr);
    }

    // The map is ordered by key number, which need not be the order the sheet needs. The records
    // are therefore sorted by kind first and applied afterwards as users, board, action and
    // objects.
    void restore(const QMap<uint, QByteArray> &snapshot)
    {
        QList<std::shared_ptr<BaseCmd>> users;
        std::shared_ptr<AnswerSheetBoardCmd> board;
        std::shared_ptr<AnswerSheetActionCmd> action;
        QList<std::shared_ptr<BaseCmd>> kept;
        for (const QByteArray &data : snapshot) {
            const std::shared_ptr<BaseCmd> cmd = ConvertJsonToSyncCmd(data);
            if (std::dynamic_pointer_cast<AnswerSheetUserCmd>(cmd))
                users.append(cmd);
            else if (auto b = std::dynamic_pointer_cast<AnswerSheetBoardCmd>(cmd))
                board = b;
            else if (auto a = std::dynamic_pointer_cast<AnswerSheetActionCmd>(cmd))
                action = a;
            else if (std::dynamic_pointer_cast<BoardSyncEvent>(cmd))
                kept.append(cmd);
        }
        // Without a board key there is no earlier sheet to count on from; -1 says so, and the
        // first start then takes 1000.
        if (!board) {
            AnswerSheetView::setExistingBoardId(-1);
            return;
        }
        // A board key without an action key is what a finished sheet leaves behind. The number is
        // remembered for the next start, but no sheet is shown.
        AnswerSheetView::setExistingBoardId(board->boardId);
        if (!action)
            return;
        for (const auto &cmd : qAsConst(users))
            sheetUsers.append(
                sheetUser(static_cast<AnswerSheetUserCmd &>(*cmd), QStringLiteral("?")));
        createSheet();
        showSheet();
        sheet->setUserList(sheetUsers);
        sheet->setBoardId(board->boardId);
        sheet->setPageAndAction(action->page, ASAction(action->action));
        // The objects are replayed with this flag down, and it must go up again after the last
        // one. Keep early returns out of the stretch between the two calls.
        BoardEventHandler::setSynchronizationFinished(false);
        for (const auto &cmd : qAsConst(kept)) {
            // The static cast holds because the loop above put only BoardSyncEvent records into
            // `kept`.
            const auto *record = static_cast<const BoardSyncEvent *>(cmd.get());
            if (record->cw_id == board->boardId)
                sheet->handleBoardSyncEvent(BoardSyncUpdate, 0, record);
        }
        BoardEventHandler::setSynchronizationFinished(true);
    }

    RoomFixture &m_room;
    QObject m_context;
};

// The key operations of one key a participant saw, in order: the record of a set, null
// for a deletion.
QList<std::shared_ptr<BaseCmd>> operationsOn(const Participant &participant, uint32_t key)
{
    QList<std::shared_ptr<BaseCmd>> operations;
    for (const Participant::Event &event : participant.eventsOf("kv_op_notify")) {
        if (event.b != key)
            continue;
        operations.append(event.a == Zontra::KV_SET
                              ? ConvertJsonToSyncCmd(QByteArray::fromStdString(event.data))
                              : nullptr);
    }
    return operations;
}

// Null in two cases: no operation was seen on the action key, or the last one was its deletion.
std::shared_ptr<AnswerSheetActionCmd> lastAction(const Participant &participant)
{
    const auto operations = operationsOn(participant, Key::AnswerSheetAction);
    return operations.isEmpty()
               ? nullptr
               : std::dynamic_pointer_cast<AnswerSheetActionCmd>(operations.last());
}

// Index of the first event the test accepts, -1 when none.
int indexOf(const std::vector<Participant::Event> &events,
            const std::function<bool(const Participant::Event &)> &test)
{
    const auto it = std::find_if(events.begin(), events.end(), test);
    return it == events.end() ? -1 : int(it - events.begin());
}

// Null also when the panel is gone or its scene has no root object.
QQuickItem *sceneItem(AnswerSheetMainView *panel, const char *name)
{
    return panel && panel->rootObject()
               ? panel->rootObject()->findChild<QQuickItem *>(QLatin1String(name))
               : nullptr;
}

// Clicks the panel at a point of its scene, as a person does.
void clickAt(AnswerSheetMainView *panel, QPointF at)
{
    QTest::mouseMove(panel, at.toPoint());
    QTest::mouseClick(panel, Qt::LeftButton, {}, at.toPoint());
}

// False for a button that is missing or hidden, so a QVERIFY around the call also checks that the
// panel offers the button at that moment.
bool clickButton(AnswerSheetMainView *panel, const char *name)
{
    QQuickItem *button = sceneItem(panel, name);
    if (!button || !button->isVisible())
        return false;
    clickAt(panel, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)));
    return true;
}

// The k-th row of the panel's list: box at (17, 240), 10 px inside, rows 26 high and 4 apart.
void clickRow(AnswerSheetMainView *panel, int row)
{
    // Aims at the middle of the row: for row 1, x is 63 and y is 240 + 10 + 30 + 13 = 293. The sum
    // takes no account of scrolling.
    clickAt(panel, QPointF(17 + 6 + 40, 240 + 10 + row * 30 + 13));
}

// The pen writing a short line at standard coordinates.
void writeWithPen(AnswerSheetView *sheet, QPointF from)
{
    // From (4000, 3000) the line runs to (5200, 3300). Down, one sample and up are all sent before
    // the function returns.
    const QPointF to = from + QPointF(1200, 300);
    const PenEvent down(PenEvent::Down, from, from);
    const PenEvent sample(PenEvent::Writing, from, to, 30, 1.0);
    const PenEvent up(PenEvent::Up, to, to);
    sheet->handlePenEvent(&down);
    sheet->handlePenEvent(&sample);
    sheet->handlePenEvent(&up);
}

// Whether an item of the board lies in the part of the board that is shown.
bool shown(BoardView *board, const QGraphicsItem *item)
{
    // Touching the viewport is enough to count as shown. Objects on another page of the board lie
    // wholly outside it.
    const QRect onView = board->mapFromScene(item->sceneBoundingRect()).boundingRect();
    return board->viewport()->rect().intersects(onView);
}

// The line runs from (3000, 3000) to (9000, 6000). The writing layer files it under the unit
// number in the upper 32 bits and the sender's id in the lower, so two students may both send unit
// 1.
GraphBytes::Write stroke(qint16 board, quint16 page, quint32 unit)
{
    GraphBytes::Write write;
    write.board = board;
    write.page = page;
    write.unit = unit;
    write.x1 = 3000;
    write.y1 = 3000;
    write.x2 = 9000;
    write.y2 = 6000;
    write.width = 3;
    return write;
}

// The id given here has to match the key the record is stored under, as in BoardObjectKey(7) with
// id 7, because a deletion carries only the key.
BoardStickerSyncEvent sticker(qint16 board, qint16 page, qint16 id, qint32 creator)
{
    BoardStickerSyncEvent record;
    record.cw_id = board;
    record.page = page;
    record.object_id = id;
    record.creator_id = creator;
    record.z = 3;
    record.type = 1;
    record.color = 3;
    record.pos_x = 8000;
    record.pos_y = 4000;
    record.width = 2000;
    record.height = 2000;
    return record;
}

AnswerSheetUserCmd userRecord(uint32_t uid, int page)
{
    AnswerSheetUserCmd cmd;
    cmd.id = qint32(uid);
    cmd.page = page;
    return cmd;
}

AnswerSheetBoardCmd boardRecord(int boardId)
{
    AnswerSheetBoardCmd cmd;
    cmd.boardId = boardId;
    return cmd;
}

// An action of 1 means answering and 2 means checking. The page is the one the teacher looks at.
AnswerSheetActionCmd actionRecord(int page, int action)
{
    AnswerSheetActionCmd cmd;
    cmd.page = page;
    cmd.action = action;
    return cmd;
}

// A picture of the widget once its scenes have drawn their last change and finished
// their animations (the list's highlight moves for 250 ms).
bool saveGrab(QWidget *widget, const QString &name, QImage *image = nullptr)
{
    QImage picture = widget->grab().toImage();
    QElapsedTimer timer;
    timer.start();
    // Takes a picture every 100 ms until two in a row are equal, but not before 300 ms, because a
    // highlight that has yet to start moving looks still too. After 3 s the last picture is taken
    // as it is.
    for (;;) {
        QTest::qWait(100);
        const QImage next = widget->grab().toImage();
        const bool still = next == picture;
        picture = next;
        if ((still && timer.elapsed() >= 300) || timer.elapsed() > 3000)
            break;
    }
    if (image)
        *image = picture;
    // Saving does not create folders, so the target has to exist first.
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    return picture.save(QStringLiteral(LS_GRAB_DIR "/") + name);
}

// Pixels much darker than the background inside a rectangle: drawn text.
int darkPixels(const QImage &image, const QRect &rect, int below = 140)
{
    // Both edges are included, as QRect's right() and bottom() name the last pixel inside. The
    // rectangle has to lie within the image. Lighter text needs a higher limit, such as the 180
    // used for the list.
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (qGray(image.pixel(x, y)) < below)
                ++count;
        }
    }
    return count;
}

} // namespace

class tst_AnswerSheet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void lateTeacherTakesTheNextBoardId();
    void teacherRunsASheet();
    void closingAnIdleSheetWritesNothing();
    void penInput_data();
    void penInput();
    void studentFollowsTheTeacher();
    void lateStudentRestoresTheSheet();

private:
    // One room serves all the tests, so whatever a test leaves in it would be met by the next;
    // cleanup() leaves it after each.
    RoomFixture m_room;
};

void tst_AnswerSheet::initTestCase()
{
    QVERIFY(m_room.start()); // loads the client's texts too
    // The style sheet is set before any of the tests' widgets exist, so the sizes and colours
    // measured later are those of the styled widgets.
    QFile css(QStringLiteral(":/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
}

void tst_AnswerSheet::cleanup()
{
    m_room.leave();
    // Without this a range of object ids from one test could satisfy the wait for ids in
    // studentFollowsTheTeacher() before any was asked for.
    BoardGlobalData::getInstance()->reset();
    BoardViewManager::getInstance()->reset();
    SetLocalViewSize(0, 0);
    // Objects given to deleteLater() go only when the event loop gets to them. Sending these
    // events here finishes them off before the next test begins.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_AnswerSheet::cleanupTestCase()
{
    m_room.stop();
}

// A teacher entering a class whose last sheet had board 1000 starts the next on 1001,
// also in a program that has not seen that sheet.
void tst_AnswerSheet::lateTeacherTakesTheNextBoardId()
{
    // Puts the remembered number back as in a fresh program, so 1001 can only come from the room's
    // key.
    AnswerSheetView::setExistingBoardId(-1);
    {
        // The assistant leaves at the end of the block, before the client enters. The key thus
        // reaches the client with the snapshot and not as a live change.
        Participant assistant(Test::kDemoLive.room, kTeacher, 12, "助教");
        QCOMPARE(assistant.kvSet(Key::AnswerSheetBoard, json(boardRecord(1000))), 0);
    }
    ClassroomStandIn classroom(m_room);
    QVERIFY(classroom.show());
    QVERIFY(m_room.enter(9));
    Participant &student = m_room.participant(kXiaoming, 6, "小明");
    m_room.participant(kXiaohong, 6, "小红");
    m_room.settle();
    // The kept board key shows no sheet.
    QVERIFY(!classroom.sheet);

    AnswerSheetView *sheet = classroom.open();
    QVERIFY(sheet);
    AnswerSheetMainView *panel = classroom.panel();
    QVERIFY(clickButton(panel, "startButton"));
    // Read straight after the click: the number is chosen locally, without waiting for the room.
    QCOMPARE(sheet->getBoardId(), 1001);
    // The second name chosen before the room has returned the start's keys: the returns
    // refill the list and turn back to page 0 on the way, and the sheet ends on page 1.
    clickRow(panel, 1);
    QVERIFY(m_room.waitFor([&] {
        const auto action = lastAction(student);
        return action && action->page == 1;
    }));
    // The last returned keys may still be on their way and could turn the page once more, so the
    // end state is read only after this.
    m_room.settle();
    const auto board = std::dynamic_pointer_cast<AnswerSheetBoardCmd>(
        ConvertJsonToSyncCmd(QByteArray::fromStdString(m_room.store()[Key::AnswerSheetBoard])));
    QVERIFY(board);
    QCOMPARE(board->boardId, 1001);
    QCOMPARE(classroom.board()->page(), 1);
    QQuickItem *list = sceneItem(panel, "userListView");
    // Still two names, so the refill replaced the list and did not append to it.
    QCOMPARE(list->property("count").toInt(), 2);
    QCOMPARE(list->property("currentIndex").toInt(), 1);
}

// Start, page changes, check and finish as the participants see them, in the room's order.
void tst_AnswerSheet::teacherRunsASheet()
{
    ClassroomStandIn classroom(m_room);
    QVERIFY(classroom.show());
    QVERIFY(m_room.enter(9)); // no board key: the first sheet of the class
    // The two students hold different rights, pen only and both, so the start has exactly three
    // rights to withdraw.
    Participant &xiaoming = m_room.participant(kXiaoming, 6, "小明", Zontra::USER_CHAT | kPen);
    Participant &xiaohong =
        m_room.participant(kXiaohong, 6, "小红", Zontra::USER_CHAT | kAuthorised | kPen);
    Participant &staff = m_room.participant(kTeacher, 12, "督导");
    m_room.settle();

    // The member with role 12 is not listed, and the pages follow the order of the list from 0.
    const QList<ASUser> students = getStudentList();
    QCOMPARE(students.size(), 2);
    QCOMPARE(students.at(0).id, qint32(kXiaoming));
    QCOMPARE(students.at(0).page, 0);
    QCOMPARE(students.at(0).name, QStringLiteral("小明"));
    QCOMPARE(students.at(1).id, qint32(kXiaohong));
    QCOMPARE(students.at(1).page, 1);

    // Opened: idle, passing the mouse through, nothing in the room.
    AnswerSheetView *sheet = classroom.open();
    QVERIFY(sheet);
    // Guarded, because the panel is deleted during this test and its end is waited for below.
    QPointer<AnswerSheetMainView> panel = classroom.panel();
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(panel->parentWidget(), &classroom.window);
    QCOMPARE(sheet->getIdentity(), ASTeacher);
    QVERIFY(!sheet->isUsing());
    QCOMPARE(sheet->getBoardId(), -1);
    QVERIFY(sheet->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(!sheet->findChild<AnswerSheetMaskView *>()->isVisible());
    // Right of the middle of the sheet, 132 px from its right edge.
    QCOMPARE(panel->x(), 60 + 1280 - panel->width() - 132);
    QCOMPARE(panel->y(), 40 + (720 - panel->height()) / 2);
    QVERIFY(sceneItem(panel, "closeButton")->isVisible());
    QVERIFY(!sceneItem(panel, "checkButton")->isVisible());
    // Drops the events of the joining, so the positions compared below concern the start alone.
    xiaoming.clearEvents();

    // Started from the panel.
    QVERIFY(clickButton(panel, "startButton"));
    QCOMPARE(sheet->getBoardId(), 1000);
    QVERIFY(sheet->isPeeking());
    QVERIFY(!sheet->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(sheet->findChild<AnswerSheetMaskView *>()->isVisible());
    QVERIFY(m_room.waitFor([&] { return lastAction(xiaoming) != nullptr; }));
    m_room.settle();
    // One copy of the events is used for all the searches below; positions from separate copies
    // could not be compared.
    const auto events = xiaoming.events();
    const auto keyEvent = [&](uint32_t key) {
        return indexOf(events, [key](const Participant::Event &e) {
            return e.kind == "kv_op_notify" && e.a == Zontra::KV_SET && e.b == key;
        });
    };
    // Finds the event in which the given right of this user goes to 0.
    const auto bitChange = [&](const char *kind, uint32_t uid) {
        return indexOf(events, [kind, uid](const Participant::Event &e) {
            return e.kind == kind && e.a == uid && e.b == 0;
        });
    };
    const int sheetBit = indexOf(events, [](const Participant::Event &e) {
        return e.kind == "room_state_notify" && (e.b & kSheetBit);
    });
    // The rights have to be withdrawn before the sheet's bit is set, because from then on the
    // bridge refuses changes, as the two refused calls below show.
    const int withdrawn[] = {bitChange("user_pen_state_change", kXiaoming),
                             bitChange("user_pen_state_change", kXiaohong),
                             bitChange("user_auth_state_change", kXiaohong)};
    for (int index : withdrawn)
        QVERIFY(index >= 0 && index < sheetBit);
    const int firstStudent = keyEvent(Key::AnswerSheetUserKey(0));
    const int secondStudent = keyEvent(Key::AnswerSheetUserKey(1));
    const int board = keyEvent(Key::AnswerSheetBoard);
    const int action = keyEvent(Key::AnswerSheetAction);
    // A missing event has position -1 and would pass a "smaller than" check. Once the first is
    // known to be at least 0, the rising chain proves that the others exist too.
    QVERIFY(firstStudent >= 0);
    QVERIFY(firstStudent < secondStudent);
    QVERIFY(secondStudent < board);
    QVERIFY(board < sheetBit);
    QVERIFY(sheetBit < action);
    const auto user = std::dynamic_pointer_cast<AnswerSheetUserCmd>(
        operationsOn(xiaoming, Key::AnswerSheetUserKey(1)).first());
    QVERIFY(user);
    QCOMPARE(user->id, qint32(kXiaohong));
    QCOMPARE(user->page, 1);
    QCOMPARE(user->ver, 1);
    QCOMPARE(user->to_uid, 0u);
    QCOMPARE(std::dynamic_pointer_cast<AnswerSheetBoardCmd>(
                 operationsOn(xiaoming, Key::AnswerSheetBoard).first())
                 ->boardId,
             1000);
    QCOMPARE(lastAction(xiaoming)->page, 0);
    QCOMPARE(lastAction(xiaoming)->action, 1);
    QVERIFY(Zontra::Test::roomModeWord(m_room.roomId()) & kSheetBit);
    // Holds for everyone in the room and not only for the two students.
    for (const Zontra::UserInfo &info : m_room.users())
        QVERIFY2(!(info.state & (kAuthorised | kPen)), qPrintable(QString::number(info.uid)));

    // While the bit is set no authorisation changes, and the canvas is told.
    QSignalSpy refused(bridge(), &ZoneFrameWrapper::signal_answer_sheet_authorization_error);
    bridge()->SetUserAuthorizeState(kXiaoming, true);
    bridge()->SetUserPenState(kXiaoming, true);
    QCOMPARE(refused.count(), 2);

    // While answering the panel offers the check button and the list, no close or finish.
    QVERIFY(!sceneItem(panel, "closeButton")->isVisible());
    QVERIFY(!sceneItem(panel, "finishButton")->isVisible());
    QVERIFY(sceneItem(panel, "checkButton")->isVisible());

    // The students write on their pages; the teacher pages through them.
    AnswerSheetBoardView *sheetBoard = classroom.board();
    QVERIFY(sheetBoard);
    QCOMPARE(sheetBoard->pages(), 2);
    // Both students send unit 1; the sender's id keeps their strokes apart in the writing layer.
    xiaoming.sendGraph(true, wire(stroke(1000, 0, 1).bytes()));
    xiaohong.sendGraph(true, wire(stroke(1000, 1, 1).bytes()));
    QCOMPARE(xiaohong.kvSet(Key::BoardObjectKey(7), json(sticker(1000, 1, 7, kXiaohong))), 0);
    BoardWritingLayer *layer = sheetBoard->getScene()->getWritingLayer();
    BoardAbstractWritingUnit *first = nullptr;
    BoardAbstractWritingUnit *second = nullptr;
    QVERIFY(m_room.waitFor([&] {
        first = layer->getUnit(quint64(1) << 32 | kXiaoming);
        second = layer->getUnit(quint64(1) << 32 | kXiaohong);
        // The strokes and the sticker come by different routes, so all three are waited for
        // together before their places are compared.
        return first && second && sheetBoard->getEventHandler()->getObject(7);
    }));
    BoardStandardObject *object = sheetBoard->getEventHandler()->getObject(7);
    QCOMPARE(classroom.label(), QStringLiteral("答题纸（小明）"));
    QVERIFY(shown(sheetBoard, first));
    QVERIFY(!shown(sheetBoard, second));
    QVERIFY(!shown(sheetBoard, object));

    xiaoming.clearEvents();
    clickRow(panel, 1);
    // The page turns at once on the teacher's side; the room's record of it is waited for
    // separately below.
    QCOMPARE(sheetBoard->page(), 1);
    QCOMPARE(classroom.label(), QStringLiteral("答题纸（小红）"));
    QVERIFY(shown(sheetBoard, second));
    QVERIFY(shown(sheetBoard, object));
    QVERIFY(!shown(sheetBoard, first));
    QVERIFY(m_room.waitFor([&] { return lastAction(xiaoming) != nullptr; }));
    QCOMPARE(lastAction(xiaoming)->page, 1);
    QCOMPARE(lastAction(xiaoming)->action, 1);
    QCOMPARE(sceneItem(panel, "userListView")->property("currentIndex").toInt(), 1);
    // The page already shown: nothing written.
    clickRow(panel, 1);
    m_room.settle();
    // The one operation comes from the first click on this row. A second click on it must add
    // none.
    QCOMPARE(operationsOn(xiaoming, Key::AnswerSheetAction).size(), 1);

    // Checking the page shown.
    QVERIFY(clickButton(panel, "checkButton"));
    QVERIFY(sheet->isChecking());
    // The events were not cleared since the page change, so lastAction() has a record to give and
    // can be read here without a null check.
    QVERIFY(m_room.waitFor([&] { return lastAction(xiaoming)->action == 2; }));
    QCOMPARE(lastAction(xiaoming)->page, 1);
    QVERIFY(sceneItem(panel, "finishButton")->isVisible());
    QVERIFY(sceneItem(panel, "closeButton")->isVisible());
    // Lets the returned action be applied before the picture is taken.
    m_room.settle();

    QImage image;
    QVERIFY(saveGrab(&classroom.window, QStringLiteral("answer-sheet-teacher.png"), &image));
    // The name label at the sheet's top-left corner and the names in the panel's list.
    auto *name = sheet->findChild<AnswerSheetNameView *>();
    QVERIFY(name->isVisible());
    // The picture covers the whole window, so the label's place is converted from the sheet to the
    // window first.
    const QRect nameRect(name->mapTo(&classroom.window, QPoint()), name->size());
    QCOMPARE(nameRect.topLeft(), QPoint(60 + 11, 40 + 8));
    QVERIFY(darkPixels(image, nameRect.adjusted(30, 3, -3, -3)) > 30);
    const auto *nameText = name->findChild<QLabel *>(QStringLiteral("AnswerSheetName"));
    QVERIFY(nameText->geometry().right() < name->width());
    // Row 0 begins 250 px below the panel's top, which is the list's box at 240 plus 10 px inside,
    // and is 26 px high.
    const QRect firstRow(panel->x() + 23 + 8, panel->y() + 250, 70, 26);
    QVERIFY(darkPixels(image, firstRow, 180) > 20);
    QVERIFY(QRect(QPoint(), classroom.window.size()).contains(panel->geometry()));

    // Finished: the students' keys and the action key go, the board key stays, the bit
    // clears, and the sheet with its panel leaves.
    QVERIFY(clickButton(panel, "finishButton"));
    // Sheet and panel hang from different parents, so each one's end has to be checked.
    QVERIFY(m_room.waitFor([&] { return !classroom.sheet && !panel; }));
    // The deletions travel through the room after the widgets have gone. The copy of the store is
    // taken only once the action key is missing from it.
    QVERIFY(m_room.waitFor([&] { return !m_room.store().count(Key::AnswerSheetAction); }));
    const auto store = m_room.store();
    QVERIFY(!store.count(Key::AnswerSheetUserKey(0)));
    QVERIFY(!store.count(Key::AnswerSheetUserKey(1)));
    QVERIFY(store.count(Key::AnswerSheetBoard));
    QVERIFY(!store.count(Key::BoardObjectKey(7))); // the sheet's objects are cleared
    QVERIFY(!(Zontra::Test::roomModeWord(m_room.roomId()) & kSheetBit));
    // Null stands for a deletion: the member of staff sees the student's key go as well.
    QCOMPARE(operationsOn(staff, Key::AnswerSheetUserKey(0)).last(), nullptr);

    // Authorisation works again; the next sheet takes the next board.
    bridge()->SetUserAuthorizeState(kXiaoming, true);
    // Still the two refusals from before, so this call was accepted.
    QCOMPARE(refused.count(), 2);
    sheet = classroom.open();
    QVERIFY(sheet);
    QVERIFY(clickButton(classroom.panel(), "startButton"));
    QCOMPARE(sheet->getBoardId(), 1001);
}

// Closing a sheet that never started writes nothing; clicks on names do nothing.
void tst_AnswerSheet::closingAnIdleSheetWritesNothing()
{
    ClassroomStandIn classroom(m_room);
    QVERIFY(classroom.show());
    QVERIFY(m_room.enter(9));
    Participant &student = m_room.participant(kXiaoming, 6, "小明", Zontra::USER_CHAT | kPen);
    // More names than the list shows at once; one too long for its row.
    m_room.participant(kXiaoming + 1, 6, "欧阳小明同学的名字很长");
    // Twelve more, numbered 2 to 13, make 14 students with the two above.
    for (uint32_t i = 2; i < 14; ++i)
        m_room.participant(kXiaoming + i, 6, "学生" + std::to_string(i));
    m_room.settle();
    const auto storeBefore = m_room.store();
    QPointer<AnswerSheetView> sheet = classroom.open();
    QVERIFY(sheet);
    QPointer<AnswerSheetMainView> panel = classroom.panel();
    student.clearEvents();

    QImage image;
    QVERIFY(saveGrab(&classroom.window, QStringLiteral("answer-sheet-teacher-idle.png"), &image));
    QVERIFY(classroom.label().isEmpty());
    // A sheet without names takes no board and stays at -1. Callers therefore have to set the user
    // list before the board id.
    AnswerSheetView empty(nullptr);
    empty.setBoardId(1000);
    QCOMPARE(empty.getBoardId(), -1);
    auto *list = qobject_cast<QQuickItem *>(sceneItem(panel, "userListView"));
    QCOMPARE(list->property("count").toInt(), 14);
    // The rows are higher than the list's view, which is the case in which a scroll bar is needed
    // at all.
    QVERIFY(list->property("contentHeight").toReal() > list->height());
    // The scroll bar runs right of the rows, inside the list's box.
    const QPoint bar = panel->mapTo(&classroom.window, QPoint(17 + 110 - 6, 250 + 5));
    // The bar is looked for at x 121 and y 255 of the panel. The point 8 px to its left has to be
    // plain background, so the bar does not cover the rows.
    QVERIFY(qGray(image.pixel(bar)) < 240);
    QVERIFY(qGray(image.pixel(bar + QPoint(-8, 0))) > 240);
    clickRow(panel, 0);
    QCOMPARE(sceneItem(panel, "userListView")->property("currentIndex").toInt(), -1);
    emit panel->userChanged(1); // a name chosen by other means changes nothing either
    QVERIFY(!sheet->isUsing());

    // Dragged by its drag area, as far as the window lets it go.
    const QPoint before = panel->pos();
    QQuickItem *drag = sceneItem(panel, "drag");
    // The drag item belongs to the panel's scene, so its signal is raised by name with the
    // distances in pixels.
    QVERIFY(QMetaObject::invokeMethod(drag, "dragging", Q_ARG(int, -30), Q_ARG(int, 12)));
    QCOMPARE(panel->pos(), before + QPoint(-30, 12));
    QVERIFY(QMetaObject::invokeMethod(drag, "dragging", Q_ARG(int, 5000), Q_ARG(int, -4)));
    // The two directions are limited separately. The 5000 px to the right are not followed and x
    // stays at -30, while y goes from 12 to 12 - 4 = 8.
    QCOMPARE(panel->pos(), before + QPoint(-30, 8));
    QVERIFY(clickButton(panel, "closeButton"));
    QVERIFY(m_room.waitFor([&] { return !sheet && !panel; }));
    m_room.settle();
    // The events were cleared after the sheet was opened, so this covers the clicks, the drag and
    // the close.
    QVERIFY(student.events().empty());
    QCOMPARE(m_room.store(), storeBefore);
    QCOMPARE(student.eventsOf("user_pen_state_change").size(), size_t(0));
}

// Pen input by identity and state: only a student answering and the teacher checking write.
void tst_AnswerSheet::penInput_data()
{
    QTest::addColumn<int>("identity");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("page"); // the page written on, -1 for none

    QTest::newRow("teacher idle") << int(ASTeacher) << int(ASIdle) << -1;
    QTest::newRow("teacher answering") << int(ASTeacher) << int(ASAnswering) << -1;
    // The teacher writes on page 2, the page shown; the answering student further down writes on
    // page 1, his or her own.
    QTest::newRow("teacher checking") << int(ASTeacher) << int(ASChecking) << 2;
    QTest::newRow("student idle") << int(ASStudent) << int(ASIdle) << -1;
    QTest::newRow("student answering") << int(ASStudent) << int(ASAnswering) << 1;
    QTest::newRow("student checking") << int(ASStudent) << int(ASChecking) << -1;
    QTest::newRow("neither answering") << int(ASNeither) << int(ASAnswering) << -1;
    QTest::newRow("neither checking") << int(ASNeither) << int(ASChecking) << -1;
}

void tst_AnswerSheet::penInput()
{
    QFETCH(int, identity);
    QFETCH(int, action);
    QFETCH(int, page);

    ClassroomStandIn classroom(m_room);
    QVERIFY(classroom.show());
    // Both ASStudent and ASNeither enter with role 6; the difference is made by setIdentity()
    // below.
    QVERIFY(m_room.enter(identity == ASTeacher ? 9 : 6));
    Participant &other = m_room.participant(kXiaoming, 6, "小明");
    m_room.settle();
    // The local user has page 1 of three; the teacher shows page 2.
    const qint32 self = qint32(m_room.uid());
    // Built by hand and not through createSheet(), which would derive the identity from the role
    // and the list; here any identity can meet any action.
    auto *sheet = new AnswerSheetView(classroom.canvas);
    classroom.sheet = sheet;
    sheet->setIdentity(ASIdentity(identity));
    sheet->setUserList({{qint32(kXiaoming), 0, QStringLiteral("小明")},
                        {self, 1, QStringLiteral("我")},
                        {qint32(kAbsent), 2, QString()}});
    sheet->show();
    sheet->resize(classroom.canvas->size());
    // Comes after the user list, because a sheet without names refuses a board id.
    sheet->setBoardId(1000);
    sheet->setPageAndAction(2, ASAction(action));
    QCoreApplication::processEvents(); // the writing layer's deferred set-up

    writeWithPen(sheet, QPointF(4000, 3000));
    if (page < 0) {
        // When nothing may be sent, the room is left to settle first; an empty list read right
        // after writing would prove nothing.
        m_room.settle();
        QVERIFY(other.eventsOf("graph_data").empty());
        return;
    }
    QVERIFY(m_room.waitFor([&] { return !other.eventsOf("graph_data").empty(); }));
    const Participant::Event event = other.eventsOf("graph_data").front();
    const QByteArray bytes = QByteArray::fromStdString(event.data);
    // Fields are read by their byte offset in the event: the board at 2, the page at 5 and the
    // first point at 12 and 16.
    QCOMPARE(GraphBytes::get<qint16>(bytes, 2), qint16(1000));
    QCOMPARE(int(GraphBytes::get<quint16>(bytes, 5)), page);
    // Standard units come back as they went: the board maps them onto its pixels.
    QVERIFY(qAbs(GraphBytes::get<qint32>(bytes, 12) - 4000) <= 20);
    // The way through pixels rounds, so 3000 may come back as anything from 2980 to 3020.
    QVERIFY(qAbs(GraphBytes::get<qint32>(bytes, 16) - 3000) <= 20);
}

// As a student: the participant teacher's keys build, turn, check and remove the sheet.
void tst_AnswerSheet::studentFollowsTheTeacher()
{
    ClassroomStandIn classroom(m_room);
    QVERIFY(classroom.show());
    QVERIFY(m_room.enter(6));
    const uint32_t self = m_room.uid();
    Participant &teacher = m_room.participant(kTeacher, 9, "王老师");
    Participant &xiaohong = m_room.participant(kXiaohong, 6, "小红");
    m_room.settle();

    QCOMPARE(teacher.kvSet(Key::AnswerSheetUserKey(0), json(userRecord(kXiaohong, 0))), 0);
    // The own id is among the users before the board record comes; otherwise the sheet would be
    // created as ASNeither.
    QCOMPARE(teacher.kvSet(Key::AnswerSheetUserKey(1), json(userRecord(self, 1))), 0);
    // A student who has left by now: no name.
    QCOMPARE(teacher.kvSet(Key::AnswerSheetUserKey(2), json(userRecord(kAbsent, 2))), 0);
    QCOMPARE(teacher.kvSet(Key::AnswerSheetBoard, json(boardRecord(1000))), 0);
    QVERIFY(m_room.waitFor([&] { return classroom.board() != nullptr; }));
    AnswerSheetView *sheet = classroom.sheet;
    QCOMPARE(sheet->getIdentity(), ASStudent);
    QCOMPARE(sheet->getBoardId(), 1000);
    // One page for each of the three user records, the absent student included.
    QCOMPARE(classroom.board()->pages(), 3);
    // A board once made stays.
    sheet->setBoardId(1001);
    QCOMPARE(sheet->getBoardId(), 1000);
    // Idle until the action key: no mask, the courseware below stays usable.
    QVERIFY(!sheet->isUsing());
    QVERIFY(sheet->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(!sheet->findChild<AnswerSheetMaskView *>()->isVisible());
    QVERIFY(!classroom.panel());
    // A student asks for object ids for what he or she adds to the page.
    QVERIFY(
        m_room.waitFor([] { return BoardGlobalData::getInstance()->isObjectIdBaseLimitValid(); }));

    // Answering: on the own page whatever page the teacher looks at.
    QCOMPARE(teacher.kvSet(Key::AnswerSheetAction, json(actionRecord(0, 1))), 0);
    QVERIFY(m_room.waitFor([&] { return sheet->isPeeking(); }));
    AnswerSheetBoardView *board = classroom.board();
    // The record says page 0, but a student who is answering is kept on the own page.
    QCOMPARE(board->page(), 1);
    QCOMPARE(classroom.label(), text("IDS_ANSWER_SHEET_ANSWERING_TIP"));
    QVERIFY(sheet->findChild<AnswerSheetMaskView *>()->isVisible());
    QVERIFY(!sheet->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(teacher.kvSet(Key::AnswerSheetAction, json(actionRecord(0, 1))), 0);
    m_room.settle();
    QCOMPARE(board->page(), 1);
    // The repeated record raised no second signal: actionChanged tells of changes, not of records.
    QCOMPARE(classroom.actionChanges, 1);

    // The classmate's page, written while answering.
    xiaohong.sendGraph(true, wire(stroke(1000, 0, 4).bytes()));
    QCOMPARE(xiaohong.kvSet(Key::BoardObjectKey(9), json(sticker(1000, 0, 9, kXiaohong))), 0);
    BoardAbstractWritingUnit *unit = nullptr;
    QVERIFY(m_room.waitFor([&] {
        unit = board->getScene()->getWritingLayer()->getUnit(quint64(4) << 32 | kXiaohong);
        return unit && board->getEventHandler()->getObject(9);
    }));
    // The stroke is on the board but on page 0, while this student is on page 1.
    QVERIFY(!shown(board, unit));
    QImage image;
    QVERIFY(saveGrab(&classroom.window, QStringLiteral("answer-sheet-student.png"), &image));

    // Checking: everybody sees the teacher's page.
    QCOMPARE(teacher.kvSet(Key::AnswerSheetAction, json(actionRecord(0, 2))), 0);
    QVERIFY(m_room.waitFor([&] { return sheet->isChecking(); }));
    // In contrast to answering, the page in the record now counts for the student as well.
    QCOMPARE(board->page(), 0);
    QCOMPARE(classroom.label(), QStringLiteral("答题纸（小红）"));
    QVERIFY(shown(board, unit));
    QVERIFY(shown(board, board->getEventHandler()->getObject(9)));
    QCOMPARE(teacher.kvSet(Key::AnswerSheetAction, json(actionRecord(1, 2))), 0);
    QVERIFY(m_room.waitFor([&] { return board->page() == 1; }));
    QVERIFY(!shown(board, unit));
    // The student's own name is read from the room, since the label is filled with the name known
    // there.
    Zontra::UserInfo me;
    QVERIFY(bridge()->GetUserInfo(self, me));
    QCOMPARE(classroom.label(),
             text("IDS_ANSWER_SHEET_NAME_TIP").arg(QString::fromStdString(me.name)));
    QCOMPARE(teacher.kvSet(Key::AnswerSheetAction, json(actionRecord(2, 2))), 0);
    QVERIFY(m_room.waitFor([&] { return board->page() == 2; }));
    // The third user is not in the room and has an empty name, for which the label shows a
    // placeholder.
    QCOMPARE(classroom.label(), text("IDS_ANSWER_SHEET_PLACEHOLDER_TIP"));

    // Finished: the action key's deletion removes the sheet; the board key stays.
    QCOMPARE(teacher.kvDelete(Key::AnswerSheetUserKey(0)), 0);
    QCOMPARE(teacher.kvDelete(Key::AnswerSheetUserKey(1)), 0);
    QCOMPARE(teacher.kvDelete(Key::AnswerSheetUserKey(2)), 0);
    // Deleted last, as it is the only one of these keys whose deletion removes the sheet; the user
    // keys before it change nothing here.
    QCOMPARE(teacher.kvDelete(Key::AnswerSheetAction), 0);
    QVERIFY(m_room.waitFor([&] { return !classroom.sheet; }));
    QVERIFY(m_room.store().count(Key::AnswerSheetBoard));
    QVERIFY(classroom.sheetUsers.isEmpty());
}

// Keys present before the connect: the sheet comes back at its page and action with its
// board's objects; a user no longer in the room is "?"; a student not on the sheet only
// watches.
void tst_AnswerSheet::lateStudentRestoresTheSheet()
{
    // Declared outside the block and so still in the room when the client enters, which keeps this
    // name known. The teacher leaves at the block's end, but the keys and strokes stay with the
    // room.
    Participant xiaohong(Test::kDemoLive.room, kXiaohong, 6, "小红");
    {
        Participant teacher(Test::kDemoLive.room, kTeacher, 9, "王老师");
        teacher.kvSet(Key::AnswerSheetUserKey(0), json(userRecord(kXiaohong, 0)));
        teacher.kvSet(Key::AnswerSheetUserKey(1), json(userRecord(kAbsent, 1)));
        teacher.kvSet(Key::AnswerSheetBoard, json(boardRecord(1003)));
        teacher.kvSet(Key::AnswerSheetAction, json(actionRecord(1, 2)));
        teacher.kvSet(Key::BoardObjectKey(11), json(sticker(1003, 1, 11, kTeacher)));
        teacher.kvSet(Key::BoardObjectKey(12), json(sticker(1003, 0, 12, kXiaohong)));
        // Another board's object is not the sheet's.
        teacher.kvSet(Key::BoardObjectKey(13), json(sticker(5, 0, 13, kTeacher)));
        // Sent before the client enters, so the strokes have to come with the recorded graph data
        // and not as live events.
        xiaohong.sendGraph(true, wire(stroke(1003, 0, 2).bytes()));
        teacher.sendGraph(true, wire(stroke(1003, 1, 3).bytes()));
    }
    ClassroomStandIn classroom(m_room);
    QVERIFY(classroom.show());
    QVERIFY(m_room.enter(6));
    // Read without waiting: the snapshot has been applied by the time enter() returns.
    AnswerSheetView *sheet = classroom.sheet;
    QVERIFY(sheet);
    // The role is 6, but the own id is not among the users, which makes this client a watcher.
    QCOMPARE(sheet->getIdentity(), ASNeither);
    QVERIFY(sheet->isChecking());
    AnswerSheetBoardView *board = classroom.board();
    QCOMPARE(board->getId(), short(1003));
    QCOMPARE(board->pages(), 2);
    // The restored record is page 1 with checking, so the teacher's page is shown and not the
    // board's first.
    QCOMPARE(board->page(), 1);
    QCOMPARE(classroom.label(), QStringLiteral("答题纸（?）"));
    QCOMPARE(sheet->findChild<AnswerSheetNameView *>()->isVisible(), true);
    BoardEventHandler *handler = board->getEventHandler();
    QVERIFY(handler->getObject(11) && handler->getObject(12));
    // Its record names board 5, and restore() hands over only those of board 1003.
    QVERIFY(!handler->getObject(13));
    QVERIFY(shown(board, handler->getObject(11)));
    QVERIFY(!shown(board, handler->getObject(12)));
    // The room's recorded strokes land on their pages too.
    BoardWritingLayer *layer = board->getScene()->getWritingLayer();
    BoardAbstractWritingUnit *marked = nullptr;
    BoardAbstractWritingUnit *answered = nullptr;
    // Unlike the objects, the strokes are waited for. They are found by unit 3 of the teacher and
    // unit 2 of the student.
    QVERIFY(m_room.waitFor([&] {
        marked = layer->getUnit(quint64(3) << 32 | kTeacher);
        answered = layer->getUnit(quint64(2) << 32 | kXiaohong);
        return marked && answered;
    }));
    QVERIFY(shown(board, marked));
    QVERIFY(!shown(board, answered));
    QVERIFY(sheet->findChild<AnswerSheetMaskView *>()->isVisible());
}

// The test class is declared in this source and not in a header, so the meta-object code has to be
// included after it.
QTEST_MAIN(tst_AnswerSheet)
#include "tst_answersheet.moc"
