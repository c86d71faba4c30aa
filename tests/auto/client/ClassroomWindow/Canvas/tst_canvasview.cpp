// The classroom canvas in a room: windows opened, raised and closed by the teacher and
// what reaches the room's store and the other participants; windows, order and the
// current window following another participant's records and deletions; the snapshot
// of a late joiner; who tells the service about a closed window; and the canvas's own
// rules (host frame, rights, counters, deleted keys, drops and uploads).

#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardView.h"
#include "ClassroomWindow/Board/PenEvent.h"
#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"
#include "ClassroomWindow/Canvas/CanvasBGView.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "ClassroomWindow/Canvas/PDF/PDFPlugin.h"
#include "ClassroomWindow/CoursewareSource/WebEngineJsContext.h"
#include "ClassroomWindow/MainTabbarView.h"
#include "ClassroomWindow/MainToolbarView.h"
#include "Common/Sync/BoardSyncEvent.h"
#include "Common/Sync/CWStateSyncCmd.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/ToastWidget.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/FileSystem/FileSystemRecords.h"
#include "LocalService.h"
#include "MainWindow/FileSystem/FileItem.h"
#include "MainWindow/FileSystem/Upload/ClassRoomUploadWidget.h"
#include "../Board/CapturedWarnings.h"
#include "RoomFixture.h"
#include "SkinTestSupport.h"
#include "ZontraTestControl.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

using namespace LS;
using Zontra::Test::Participant;

namespace {

const uint32_t kRemoteTeacher = 20009;
// The top byte of a room key names the kind of record and the low bits the window. Window 11 has
// its state under 0x0000000B and its meta under 0x0100000B; the total record has the single key
// 0x02000000.
const uint32_t kMeta = 0x01000000;
const uint32_t kTotal = 0x02000000;

std::string json(const BaseCmd &command)
{
    return ConvertSyncCmdToJson(&command).toStdString();
}

// A meta record as the remote teacher would write it. The name also makes the path and the
// address: "a.pdf" gets the path "/a.pdf".
CWMetaSyncCmd meta(int id, int zorder, CoursewareType kind, const QString &name, int flags = 0)
{
    CWMetaSyncCmd record;
    record.cw_id = id;
    record.cw_zorder = zorder;
    record.cw_type = kind;
    record.cw_flags = flags;
    record.uid = qint32(kRemoteTeacher);
    record.cw_name = name;
    record.cw_netpath = QLatin1Char('/') + name;
    record.cw_ori_url = QStringLiteral("http://127.0.0.1:1/cdn/") + name;
    return record;
}

// Sends the record through JSON and back, so the canvas gets it in the concrete type the parser
// chooses, just as it would from the room.
std::shared_ptr<BaseCmd> shared(const BaseCmd &record)
{
    return ConvertJsonToSyncCmd(ConvertSyncCmdToJson(&record));
}

// Joins the texts with "|", so one comparison covers their number too; no toast gives an empty
// string.
QString toastText(QWidget *canvas)
{
    QStringList texts;
    for (const ToastWidget *toast : canvas->findChildren<ToastWidget *>()) {
        for (const QLabel *label : toast->findChildren<QLabel *>())
            texts << label->text();
    }
    return texts.join(QLatin1Char('|'));
}

// The keys of the key operations a participant saw: sets as "+key", deletions as "-key".
QStringList operations(const Participant &participant)
{
    // Keys are hexadecimal without leading zeros: setting the meta of window 11 reads "+100000b",
    // deleting its state "-b".
    QStringList seen;
    for (const Participant::Event &event : participant.eventsOf("kv_op_notify"))
        seen << (event.a == Zontra::KV_SET ? QStringLiteral("+") : QStringLiteral("-")) +
                    QString::number(event.b, 16);
    return seen;
}

} // namespace

class tst_CanvasView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void hostFrameGeometry_data();
    void hostFrameGeometry();
    void operableByRoleAndBits_data();
    void operableByRoleAndBits();
    void penInputNeedsTheRight();
    void deleteKeyByTopByte_data();
    void deleteKeyByTopByte();
    void metaRecordsMoveTheCounters();
    void mainWindowsTakeOnlyAZOrder();
    void rebuildStartsTheCountersAgain();
    void replayMakesNoFixedWindows();
    void uploadedFiles_data();
    void uploadedFiles();
    void drops();

    void teacherOpensRaisesAndClosesWindows();
    void sameFileAgainOrReplaced();
    void oneWebCoursewareAtATime();
    void studentFollowsTheRoom();
    void lateJoinerRebuildsFromTheSnapshot();
    void objectIdBlockAfterARebuild();
    void onlyTheClosingClientPosts();
    void pageClosesOnlyWhereOperable_data();
    void pageClosesOnlyWhereOperable();
    void ownRecordsComingBack();
    void mainCoursewareReplacedUnderItsId();
    void grabTeacherCanvas();
    void roomNumbersHaveBounds_data();
    void roomNumbersHaveBounds();

private:
    CanvasView *canvas() const { return m_frame->GetCanvasView(); }
    // What the classroom window does with the room's key operations until it does so
    // itself: records go to the canvas by their type, the snapshot as metas, states
    // and the total record.
    void feedCanvas();
    bool enter(int role, uint32_t state = Zontra::USER_CHAT);
    void openFile(const QString &name, const QString &url);
    // Calls `look` after the canvas has handled each of the room's key operations.
    void afterEachOperation(const std::function<void(uint operation, uint key)> &look);
    // The teacher opens two windows, raises the first, closes both and draws on the main
    // board, as a class goes on after whatever the room held.
    void teacherKeepsWorking();

    // One room serves all tests here; the canvas, the feed and the looks are made anew for each.
    Test::RoomFixture m_room;
    std::unique_ptr<CanvasBGView> m_frame;
    // The context object of the feed's connections: destroying it cuts them, and with them the raw
    // canvas pointer they hold.
    std::unique_ptr<QObject> m_feed;
    // The test function's own looks at each operation: they hold its locals, so they go with
    // it, before leaving the room lets the last operations through.
    std::unique_ptr<QObject> m_looks;
};

// The local user is the demo teacher's account throughout, even in tests that enter with the
// student role 6, so own records carry that uid.
void tst_CanvasView::initTestCase()
{
    QVERIFY(m_room.start(Test::RoomFixture::RdEnvironment, Test::kDemoTeacher));
    Test::applySkin();
    // The PDF windows here run without the reader plug-in; its missing box would stay up.
    PDFPlugin::setMissingNotifier([] {});
}

// Gives each test and data row a new canvas, shown but not yet in a room. Many tests rely on the
// first opened window getting id 11 on it.
void tst_CanvasView::init()
{
    m_frame.reset(new CanvasBGView(ClassModeLive, nullptr));
    m_frame->resize(1280, 720);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    CourseInfo course;
    course.course_id = QString::fromLatin1(Test::kDemoLive.id);
    course.host_uid = Test::kDemoTeacher.uid;
    canvas()->SetCourseInfo(course);
}

// The order matters. The room is left while the feed still serves a living canvas, then the feed
// goes, and the canvas last, because the feed's lambdas point at it.
void tst_CanvasView::cleanup()
{
    m_looks.reset();
    m_room.leave();
    m_feed.reset();
    m_frame.reset();
}

void tst_CanvasView::cleanupTestCase()
{
    m_room.stop();
}

void tst_CanvasView::feedCanvas()
{
    // Replaces an earlier feed, so a test that enters the room twice does not deliver each record
    // twice.
    m_feed.reset(new QObject);
    ZoneFrameWrapper *bridge = m_room.bridge();
    CanvasView *view = canvas();
    connect(bridge, &ZoneFrameWrapper::signal_on_kv_op_notify, m_feed.get(),
            [view](uint operation, uint key, const QByteArray &data) {
                // Anything but a set counts as a deletion and needs just the key.
                if (operation != Zontra::KV_SET) {
                    view->HandleDeleteKey(key);
                    return;
                }
                const std::shared_ptr<BaseCmd> record = ConvertJsonToSyncCmd(data);
                if (!record)
                    return;
                // Metas and states share one handler, which tells them apart by type. Records of
                // other kinds, such as board objects, are not passed on here.
                if (record->type == CWMetaSyncCmd::kType || record->type == CWStateSyncCmd::kType)
                    view->HandleCWCmd(record);
                else if (record->type == CWTotalStateSyncCmd::kType)
                    view->HandleCWTotalStateCmd(record);
            });
    connect(bridge, &ZoneFrameWrapper::signal_on_kv_sync_notify, m_feed.get(),
            [view](const QMap<uint, QByteArray> &snapshot) {
                // The snapshot arrives as one map sorted by key. It is split by record type,
                // because the canvas wants metas, states and the total separately; the total stays
                // null when the room has none.
                QVector<std::shared_ptr<BaseCmd>> metas, states;
                std::shared_ptr<BaseCmd> total;
                for (const QByteArray &data : snapshot) {
                    const std::shared_ptr<BaseCmd> record = ConvertJsonToSyncCmd(data);
                    if (!record)
                        continue;
                    if (record->type == CWMetaSyncCmd::kType)
                        metas.append(record);
                    else if (record->type == CWStateSyncCmd::kType)
                        states.append(record);
                    else if (record->type == CWTotalStateSyncCmd::kType)
                        total = record;
                }
                view->HandleInitCWCmd(metas, states, total);
                view->activateCurrentBoardView();
            });
}

// Connects the feed before entering, since the snapshot comes with the entry and would otherwise
// go to nobody. Returns true once the canvas reports its first sync done, and false if the entry
// fails or the wait runs out.
bool tst_CanvasView::enter(int role, uint32_t state)
{
    feedCanvas();
    if (!m_room.enter(role, state))
        return false;
    return m_room.waitFor([&] { return canvas()->IsInitSyncDone(); });
}

// Opens a drive file the way a pick in the file list would. Path and address are separate, so a
// test can open one path at two addresses. The item is deleted on return, so it is lent to the
// canvas for the call only.
void tst_CanvasView::openFile(const QString &name, const QString &url)
{
    FSFileResponse file;
    file.filepath = QStringLiteral("/课件/") + name;
    file.fileurl = url;
    std::unique_ptr<FileItem> item(FileItem::createFileItem(file));
    canvas()->OnOpenFileSysFile(item.get());
}

// Call it after enter(): Qt runs slots in the order they were connected, and enter() connects the
// feed anew. Repeated calls add further looks under the same context object.
void tst_CanvasView::afterEachOperation(const std::function<void(uint, uint)> &look)
{
    // Connected after the canvas's feed, so it runs once the canvas has had the operation.
    if (!m_looks)
        m_looks = std::make_unique<QObject>();
    connect(m_room.bridge(), &ZoneFrameWrapper::signal_on_kv_op_notify, m_looks.get(),
            [look](uint operation, uint key, const QByteArray &) { look(operation, key); });
}

void tst_CanvasView::teacherKeepsWorking()
{
    CanvasView *view = canvas();
    const QList<quint16> before = view->GetCWIds();
    const QString drive = m_room.baseUrl() + QStringLiteral("cdn/drive/课件/");
    openFile(QStringLiteral("第一课.pdf"), drive + QStringLiteral("第一课.pdf"));
    openFile(QStringLiteral("教案.docx"), drive + QStringLiteral("教案.docx"));
    // The new windows are what is left after taking out those that were there before, so this
    // works with whatever the room already held.
    QList<quint16> opened = view->GetCWIds();
    for (quint16 id : before)
        opened.removeOne(id);
    QCOMPARE(opened.size(), 2);
    // Ids up to 10 are kept for fixed windows such as the main board, 1, and the main courseware,
    // 2. Above 0xFFF an id would no longer fit the 12 bits a key has for it.
    for (quint16 id : qAsConst(opened))
        QVERIFY2(id >= 11 && id <= 0xFFF, qPrintable(QString::number(id)));
    // The list need not be in the order of opening, so the PDF is told by its type. The other one
    // was opened last and must be current.
    const quint16 first =
        view->GetCWWidget(opened.at(0))->GetType() == CW_PDF ? opened.at(0) : opened.at(1);
    const quint16 second = first == opened.at(0) ? opened.at(1) : opened.at(0);
    QCOMPARE(view->GetCurrDisplayWidget()->GetId(), second);

    view->onTabbarTabClicked(short(first));
    QCOMPARE(view->GetCurrDisplayWidget()->GetId(), first);
    QCOMPARE(view->GetTopCWWidget()->GetId(), first);
    view->CloseCW(short(first));
    view->CloseCW(short(second));
    QCOMPARE(view->GetCWIds(), before);
    // The local list changes at once, the room's store a little later, hence the wait for the
    // second window's meta to go.
    QVERIFY(m_room.waitFor([&] { return !m_room.store().count(kMeta + second); }));

    view->onTabbarTabClicked(1);
    QCOMPARE(view->GetCurrDisplayWidget()->GetId(), quint16(1));
    BoardView *board = view->GetCWWidget(1)->GetBoardView();
    QVERIFY(board);
    // The board gets ready on its own time, and the stroke is sent once, so it must not be sent
    // too early.
    QTRY_VERIFY(board->isReady());
    view->onToolbarButtonClicked(2); // the pen
    // A stroke of the smart pen, as the canvas hands it to the board on top.
    const PenEvent down(PenEvent::Down, QPointF(100, 100), QPointF(100, 100));
    const PenEvent sample(PenEvent::Writing, QPointF(100, 100), QPointF(160, 130), 30, 1.0);
    const PenEvent up(PenEvent::Up, QPointF(160, 130), QPointF(160, 130));
    for (const PenEvent *event : {&down, &sample, &up})
        view->GetTopCWWidget()->HandlePenEvent(event);
    // Looks in the room's log for a graph entry sent under this user's uid whose first element is
    // 11. The test for an empty entry comes before the indexing.
    QVERIFY(m_room.waitFor([&] {
        for (const auto &event : m_room.graphLog()) {
            if (event.first == m_room.uid() && !event.second.empty() && event.second[0] == 11)
                return true;
        }
        return false;
    }));
    view->onToolbarButtonClicked(0);
}

// The canvas is the largest 16:9 rectangle that fits the frame, centred in it.
void tst_CanvasView::hostFrameGeometry_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("canvas");
    // 1920 wide needs a height of 1080; of the 120 left over, 60 go above.
    QTest::newRow("wide enough") << QSize(1920, 1200) << QRect(0, 60, 1920, 1080);
    // 500 high allows a width of 888.9, cut to 888; half of the remaining 112 is the left margin
    // of 56.
    QTest::newRow("too wide") << QSize(1000, 500) << QRect(56, 0, 888, 500);
    QTest::newRow("exactly 16:9") << QSize(1600, 900) << QRect(0, 0, 1600, 900);
}

void tst_CanvasView::hostFrameGeometry()
{
    QFETCH(QSize, frame);
    QFETCH(QRect, canvas);
    QRect announced;
    connect(m_frame.get(), &CanvasBGView::signal_canvasPosChanged,
            [&](const QRect &rect) { announced = rect; });
    m_frame->resize(frame);
    QTRY_COMPARE(this->canvas()->geometry(), canvas);
    QCOMPARE(announced, canvas);
    // Standard coordinates span 19200 by 10800 whatever the canvas size, so the far corner must
    // map to the canvas's own width and height. The functions take no canvas, so they have to
    // follow the last resize.
    QCOMPARE(TransformXFromStandard(19200), canvas.width());
    QCOMPARE(TransformYFromStandard(10800), canvas.height());
    QCOMPARE(m_frame->palette().color(QPalette::Window), QColor(0xEF, 0xF0, 0xF4));
}

// The teacher needs no state bits. For a student 0x10 gives full operation, 0x40 the pen alone,
// and 0x4 neither.
void tst_CanvasView::operableByRoleAndBits_data()
{
    QTest::addColumn<bool>("teacher");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("operable");
    QTest::addColumn<bool>("penOperable");
    QTest::addColumn<bool>("tabbar");
    QTest::newRow("teacher") << true << 0 << true << true << true;
    QTest::newRow("authorised student") << false << 0x10 << true << true << true;
    QTest::newRow("student with the pen") << false << 0x40 << false << true << false;
    QTest::newRow("student") << false << 0x4 << false << false << false;
}

void tst_CanvasView::operableByRoleAndBits()
{
    QFETCH(bool, teacher);
    QFETCH(int, state);
    QFETCH(bool, operable);
    QFETCH(bool, penOperable);
    QFETCH(bool, tabbar);
    CanvasView *view = canvas();
    // The window is opened before the rights are set, so the change has to reach a window that
    // already exists.
    view->HandleCWCmd(shared(meta(11, 2, CW_PDF, QStringLiteral("a.pdf"))));
    view->SetOperable(state, teacher);
    QCOMPARE(view->isOperable(), operable);
    QCOMPARE(view->isPenOperable(), penOperable);
    // isVisibleTo() tells whether the bar would show within its parent, whatever the state of the
    // windows around it. The tab bar follows the full right, the toolbar in the host frame the pen
    // right.
    QCOMPARE(view->findChild<MainTabbarView *>()->isVisibleTo(view), tabbar);
    QCOMPARE(m_frame->findChild<MainToolbarView *>()->isVisibleTo(m_frame.get()), penOperable);
    const CoursewareInfo info = view->GetCWWidget(11)->GetCoursewareInfo();
    QCOMPARE(info.operable, operable);
    QCOMPARE(info.pen_operable, penOperable);

    // A replay has no bars and no rights to take.
    CanvasView replay(ClassModeReplay, nullptr);
    replay.SetOperable(state, teacher);
    QVERIFY(!replay.isOperable());
    QVERIFY(!replay.isPenOperable());
}

void tst_CanvasView::penInputNeedsTheRight()
{
    // An event filter on the canvas that counts pen events. It returns false so that they go on to
    // the canvas as usual.
    struct PenCounter : QObject
    {
        int events = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            events += event->type() == PenEvent::PenQtEvent;
            return false;
        }
    } counter;
    CanvasView *view = canvas();
    view->installEventFilter(&counter);
    view->SetOperable(0x4, false);
    view->OnPenDown();
    view->OnPenUp();
    // Delivers what is queued for the canvas now; without it a count of 0 could merely mean that
    // the events were still waiting.
    QCoreApplication::sendPostedEvents(view);
    QCOMPARE(counter.events, 0);
    view->SetOperable(0x40, false);
    view->OnPenDown();
    view->OnPenUp();
    QCoreApplication::sendPostedEvents(view);
    // One event for the pen going down and one for it going up.
    QCOMPARE(counter.events, 2);
}

// Only a key whose top byte is 0, a window state, closes a window. The other rows carry the id 11
// in their low bits where possible, so a handler that ignored the top byte would close the wrong
// thing.
void tst_CanvasView::deleteKeyByTopByte_data()
{
    QTest::addColumn<uint>("key");
    QTest::addColumn<QList<quint16>>("left");
    const QList<quint16> both{11, 12};
    QTest::newRow("window state") << 0x0000000Bu << QList<quint16>{12};
    // 0x100C masked to its low 12 bits is 0x00C, so window 12 closes and 11 stays.
    QTest::newRow("window state, high bits of the id ignored") << 0x0000100Cu << QList<quint16>{11};
    QTest::newRow("meta") << 0x0100000Bu << both;
    QTest::newRow("total") << 0x02000000u << both;
    QTest::newRow("window board key") << 0x0300200Bu << both;
    QTest::newRow("space 4") << 0x0400000Bu << both;
    QTest::newRow("camera layout") << 0x0500000Bu << both;
    QTest::newRow("rotating stage") << 0x0600000Bu << both;
    QTest::newRow("praise ranking") << 0x0700000Bu << both;
    QTest::newRow("answer sheet") << 0x080003E9u << both;
    QTest::newRow("group contest") << 0x0900000Bu << both;
    QTest::newRow("board object") << 0x6400000Bu << both;
    QTest::newRow("unknown space") << 0x7700000Bu << both;
}

void tst_CanvasView::deleteKeyByTopByte()
{
    QFETCH(uint, key);
    QFETCH(QList<quint16>, left);
    CanvasView *view = canvas();
    view->HandleCWCmd(shared(meta(11, 2, CW_PDF, QStringLiteral("a.pdf"))));
    view->HandleCWCmd(shared(meta(12, 3, CW_PPT, QStringLiteral("b.pptx"))));
    view->HandleDeleteKey(key);
    QCOMPARE(view->GetCWIds(), left);
    // Window 12 was the current one. When it is the one closed, the current window must move to
    // the remaining top window and not be left empty.
    QVERIFY(view->GetCurrDisplayWidget());
    QCOMPARE(view->GetCurrDisplayWidget(), view->GetTopCWWidget());
}

void tst_CanvasView::mainWindowsTakeOnlyAZOrder()
{
    // The main whiteboard and the main courseware come with their fixed ids, below the counter
    // (as every replay plays them): expected, so nothing is said, and the counter stays.
    CanvasView *view = canvas();
    // Collects the warnings, so their absence can be checked after the record is handled.
    Test::CapturedWarnings warnings;
    view->HandleCWCmd(shared(meta(1, 1, CW_BOARD, QStringLiteral("白板"))));
    QVERIFY(view->GetCWWidget(1));
    QCOMPARE(view->GetCurrDisplayWidget()->GetId(), quint16(1));
    // Id 1 lies below the counter's start of 10 and must not pull it down or push it up.
    QCOMPARE(GetCurrMaxCoursewareId(), quint16(10));
    QVERIFY2(warnings.matching(QStringLiteral("not max")).isEmpty(),
             qPrintable(warnings.matching(QStringLiteral("not max")).join('\n')));
}

void tst_CanvasView::metaRecordsMoveTheCounters()
{
    CanvasView *view = canvas();
    // Both counters take over the numbers of a record that lies above them.
    view->HandleCWCmd(shared(meta(12, 4, CW_PDF, QStringLiteral("a.pdf"))));
    QCOMPARE(GetCurrMaxCoursewareId(), quint16(12));
    QCOMPARE(GetCurrMaxZOrderId(), quint16(4));
    QCOMPARE(view->GetCurrDisplayWidget()->GetId(), quint16(12));

    // Besides hiding the warning, this makes it compulsory: the test fails if the message never
    // comes. Id 11 is below 12 and z-order 3 below 4, so both warnings are due.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("Handle cw meta data exception, cw id not max!!"));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("Handle cw meta data exception, zorder id not max!!"));
    view->HandleCWCmd(shared(meta(11, 3, CW_VIDEO, QStringLiteral("b.mp4"))));
    QVERIFY(view->GetCWWidget(11));
    // The late record still opens its window, but behind the one with the higher z-order.
    QVERIFY(view->GetCWWidget(11)->isHidden());
    QCOMPARE(view->GetCurrDisplayWidget()->GetId(), quint16(12));

    // A meta record for an open window only updates it.
    CWMetaSyncCmd renamed = meta(12, 9, CW_PDF, QStringLiteral("c.pdf"));
    view->HandleCWCmd(shared(renamed));
    QCOMPARE(view->GetCWIds(), (QList<quint16>{11, 12}));
    QCOMPARE(view->GetCWWidget(12)->GetCoursewareInfo().cw_name, QStringLiteral("c.pdf"));

    // A state record above the z-order brings its window to the front.
    PDFSyncCommand state;
    state.cw_id = 11;
    state.cw_zorder = 10;
    view->HandleCWCmd(shared(state));
    QCOMPARE(GetCurrMaxZOrderId(), quint16(10));
    QCOMPARE(view->GetCurrDisplayWidget()->GetId(), quint16(11));

    // The total record only ever raises the id counter.
    CWTotalStateSyncCmd total;
    total.max_id = 8;
    // 8 is below the current 12 and is ignored, whereas 30 below is taken.
    view->HandleCWTotalStateCmd(shared(total));
    QCOMPARE(GetCurrMaxCoursewareId(), quint16(12));
    total.max_id = 30;
    view->HandleCWTotalStateCmd(shared(total));
    QCOMPARE(GetCurrMaxCoursewareId(), quint16(30));

    // Records of another class, and kinds without a window, change nothing.
    view->HandleCWTotalStateCmd(shared(renamed));
    view->HandleCWCmd(shared(total));
    // The image record is refused as a whole: its id 40 leaves the counter at 30.
    view->HandleCWCmd(shared(meta(40, 20, CW_IMAGE, QStringLiteral("d.png"))));
    QCOMPARE(view->GetCWIds(), (QList<quint16>{11, 12}));
    QCOMPARE(GetCurrMaxCoursewareId(), quint16(30));

    // An id that is open already gets a new window, the old one closed first.
    QPointer<CoursewareBaseWidget> old = view->GetCWWidget(12);
    CoursewareInfo again;
    again.cw_id = 12;
    again.cw_zorder = 11;
    again.cw_type = CW_PPT;
    again.cw_name = QStringLiteral("e.pptx");
    // The old window leaves the canvas at once but is deleted later, so its pointer is polled. The
    // new one does not become current, although its z-order 11 is above the 10 of window 11.
    QVERIFY(view->CreateCWWidget(again));
    QCOMPARE(view->GetCWIds(), (QList<quint16>{11, 12}));
    QVERIFY(view->GetCWWidget(12) != old);
    QTRY_VERIFY(old.isNull());
    QCOMPARE(view->GetCWWidget(12)->GetType(), CW_PPT);
    QCOMPARE(view->GetCurrDisplayWidget()->GetId(), quint16(11));
}

// After windows and a z-order of 7, a rebuild must leave the canvas as new: no windows, no rights,
// no finished sync. The next numbers are 11 and 2 again, not 15 and 8.
void tst_CanvasView::rebuildStartsTheCountersAgain()
{
    CanvasView *view = canvas();
    view->HandleCWCmd(shared(meta(14, 7, CW_PDF, QStringLiteral("a.pdf"))));
    view->SetOperable(0, true);
    view->PrepareRebuild();
    view->Rebuild();
    QVERIFY(view->GetCWIds().isEmpty());
    QVERIFY(!view->GetCurrDisplayWidget());
    QVERIFY(!view->isOperable());
    QVERIFY(!view->IsInitSyncDone());
    QCOMPARE(GenerateCoursewareId(), quint16(11));
    QCOMPARE(GenerateZOrderId(), quint16(2));
}

// An empty snapshot completes the sync without creating a main board, which a live client would
// make for itself. Windows then come from the records alone.
void tst_CanvasView::replayMakesNoFixedWindows()
{
    CanvasView replay(ClassModeReplay, nullptr);
    replay.HandleInitCWCmd({}, {}, nullptr);
    QVERIFY(replay.IsInitSyncDone());
    QVERIFY(replay.GetCWIds().isEmpty());
    replay.HandleInitCWCmd({shared(meta(11, 2, CW_PDF, QStringLiteral("a.pdf")))}, {}, nullptr);
    QCOMPARE(replay.GetCWIds(), QList<quint16>{11});
}

// An empty toast text stands for no toast. The converting video is of a supported kind and is held
// back by its status 1 alone.
void tst_CanvasView::uploadedFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("transUrl");
    QTest::addColumn<uint>("transStatus");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("opened");
    QTest::newRow("pdf") << "/讲义.pdf"
                         << "" << 0u << "" << true;
    QTest::newRow("program") << "/setup.exe"
                             << "" << 0u << "不支持的文件格式" << false;
    QTest::newRow("converting video") << "/片段.mp4"
                                      << "" << 1u << "正在转码，请稍后打开" << false;
}

void tst_CanvasView::uploadedFiles()
{
    QFETCH(QString, path);
    QFETCH(QString, transUrl);
    QFETCH(uint, transStatus);
    QFETCH(QString, toast);
    QFETCH(bool, opened);
    CanvasView *view = canvas();
    FSFileResponse response;
    response.filepath = path;
    response.fileurl = QStringLiteral("http://127.0.0.1:1/files/x");
    response.transurl = transUrl;
    response.trans_status = transStatus;
    // The finished upload is announced by the test itself, so no file is sent anywhere; the
    // canvas's answer is what is tested.
    emit view->GetUploadWidget()->dragFileUploadDone(response);
    QCOMPARE(toastText(view), toast);
    QCOMPARE(view->GetCWIds().size(), opened ? 1 : 0);
}

// Ten files is the limit, so eleven are the smallest number refused. The files need not exist, as
// none is ever opened.
void tst_CanvasView::drops()
{
    CanvasView *view = canvas();
    QList<QUrl> urls;
    for (int i = 0; i < 11; ++i)
        urls << QUrl::fromLocalFile(QStringLiteral("/tmp/文件%1.pdf").arg(i));
    QMimeData many;
    many.setUrls(urls);
    QMimeData one;
    one.setUrls({urls.first()});

    // Sends the drag straight to the canvas and reports whether it was accepted.
    const auto entered = [view](QMimeData *data) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &enter);
        return enter.isAccepted();
    };
    // The right is checked first, with a single file that would otherwise do; then the number,
    // with the right given.
    view->SetOperable(0x4, false);
    QVERIFY(!entered(&one));
    view->SetOperable(0, true);
    QVERIFY(entered(&one));
    QVERIFY(!entered(&many));

    // The drop is sent although the drag was refused: the canvas has to count again on its own,
    // tell the user and leave the upload widget hidden.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &many, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &drop);
    QCOMPARE(toastText(view), QStringLiteral("文件打开数量过多（不能超过10个文件）"));
    QVERIFY(view->GetUploadWidget()->isHidden());
}

// A whole class from the teacher's side: open four windows, read back what the room stored, raise
// one, then close all. Checks on the canvas are immediate, those on the room or the student wait.
void tst_CanvasView::teacherOpensRaisesAndClosesWindows()
{
    QVERIFY(enter(9));
    Participant &student = m_room.participant(Test::kDemoStudent.uid, 6, "小明");
    CanvasView *view = canvas();
    QTRY_VERIFY(view->isOperable());
    // No main board in the room: this client makes it.
    QVERIFY(m_room.waitFor([&] { return m_room.store().count(kMeta + 1); }));
    QCOMPARE(view->GetCWIds(), QList<quint16>{1});

    const QString base = m_room.baseUrl() + QStringLiteral("cdn/drive/");
    openFile(QStringLiteral("第一课.pdf"), base + QStringLiteral("课件/第一课.pdf"));
    openFile(QStringLiteral("分数练习.pptx"), base + QStringLiteral("课件/分数练习.pptx"));
    openFile(QStringLiteral("教案.docx"), base + QStringLiteral("课件/教案.docx"));
    view->OpenH5CW(m_room.baseUrl() + QStringLiteral("cdn/h5/index.html"),
                   QStringLiteral("互动课件"));
    // Ids are handed out in the order of opening, starting at 11, and the last opened window is
    // current.
    QCOMPARE(view->GetCWIds(), (QList<quint16>{1, 11, 12, 13, 14}));
    QCOMPARE(view->GetCurrDisplayWidget()->GetId(), quint16(14));
    QCOMPARE(view->GetCWWidget(12)->GetType(), CW_PPT);
    QCOMPARE(view->GetCWWidget(13)->GetType(), CW_WORD);
    QCOMPARE(view->GetCWWidget(14)->GetType(), CW_H5);
    m_room.settle();

    // Waits for the last window's meta before any record is read, as stored() uses at(), which
    // throws for a missing key.
    QVERIFY(m_room.waitFor([&] { return m_room.store().count(kMeta + 14); }));
    const auto stored = [&](uint32_t key) {
        return ConvertJsonToSyncCmd(QByteArray::fromStdString(m_room.store().at(key)));
    };
    const auto slides = std::dynamic_pointer_cast<CWMetaSyncCmd>(stored(kMeta + 12));
    QVERIFY(slides);
    QCOMPARE(slides->cw_type, int(CW_PPT));
    QCOMPARE(slides->cw_name, QStringLiteral("分数练习.pptx"));
    // The stored path is the drive path given to openFile(), not the address it was loaded from.
    QCOMPARE(slides->cw_netpath, QStringLiteral("/课件/分数练习.pptx"));
    QCOMPARE(slides->uid, qint32(Test::kDemoTeacher.uid));
    QCOMPARE(slides->cw_flags, 0);
    const auto web = std::dynamic_pointer_cast<CWMetaSyncCmd>(stored(kMeta + 14));
    QVERIFY(web);
    QCOMPARE(web->cw_type, int(CW_H5));
    QCOMPARE(web->cw_ori_url, m_room.baseUrl() + QStringLiteral("cdn/h5/index.html"));
    const auto board = std::dynamic_pointer_cast<CWMetaSyncCmd>(stored(kMeta + 1));
    // The flag 1 marks the main board; files opened by the teacher have 0.
    QCOMPARE(board->cw_flags, 1);
    QCOMPARE(board->cw_name, QStringLiteral("白板"));
    const auto total = std::dynamic_pointer_cast<CWTotalStateSyncCmd>(stored(kTotal));
    QVERIFY(total);
    // The total keeps the highest id given out, here that of the fourth window.
    QCOMPARE(total->max_id, 14);
    // 0x0100000E is the meta key of window 14.
    QVERIFY(
        m_room.waitFor([&] { return operations(student).contains(QStringLiteral("+100000e")); }));
    QVERIFY(operations(student).contains(QStringLiteral("+2000000")));

    // A tab click raises its window above the others.
    view->onTabbarTabClicked(11);
    QCOMPARE(view->GetCurrDisplayWidget()->GetId(), quint16(11));
    QCOMPARE(view->GetTopCWWidget()->GetId(), quint16(11));
    QVERIFY(view->GetCWWidget(11)->isVisible());
    QVERIFY(view->GetCWWidget(14)->isHidden());

    // Closing takes the window's keys out of the room; the top window is shown.
    m_room.settle();
    // Forgets what the student saw while the windows opened, so the deletions found next belong to
    // the close.
    student.clearEvents();
    view->CloseCW(11);
    QVERIFY(m_room.waitFor([&] { return !m_room.store().count(kMeta + 11); }));
    // A window has two keys, state and meta, and closing has to delete both.
    QVERIFY(m_room.waitFor([&] {
        const QStringList seen = operations(student);
        return seen.contains(QStringLiteral("-b")) && seen.contains(QStringLiteral("-100000b"));
    }));
    QCOMPARE(view->GetCurrDisplayWidget()->GetId(), quint16(14));
    for (short id : {12, 13, 14, 1})
        view->CloseCW(id);
    m_room.settle();
    QVERIFY(view->GetCWIds().isEmpty());
    QVERIFY(!view->GetCurrDisplayWidget());
    QVERIFY(m_room.waitFor([&] { return !m_room.store().count(kMeta + 1); }));
    // The total outlives the last window, and with it the highest id used.
    QCOMPARE(m_room.store().count(kTotal), size_t(1));
}

void tst_CanvasView::sameFileAgainOrReplaced()
{
    QVERIFY(enter(9));
    Participant &student = m_room.participant(Test::kDemoStudent.uid, 6, "小明");
    CanvasView *view = canvas();
    const QString url = m_room.baseUrl() + QStringLiteral("cdn/drive/课件/第一课.pdf");
    openFile(QStringLiteral("第一课.pdf"), url);
    // Goes to the main board first, so that bringing the PDF forward again is a visible change.
    view->onTabbarTabClicked(1);
    QVERIFY(m_room.waitFor([&] { return m_room.store().count(kMeta + 11); }));
    m_room.settle();
    student.clearEvents();

    // The same file again brings its window forward and writes nothing.
    openFile(QStringLiteral("第一课.pdf"), url);
    QCOMPARE(view->GetCWIds(), (QList<quint16>{1, 11}));
    QCOMPARE(view->GetCurrDisplayWidget()->GetId(), quint16(11));
    m_room.settle();
    // Neither its own meta is written again nor one under the next id.
    QVERIFY(!operations(student).contains(QStringLiteral("+100000b")));
    QVERIFY(!operations(student).contains(QStringLiteral("+100000c")));

    // The same path at another address replaces it under a new id (12 went to the reuse).
    openFile(QStringLiteral("第一课.pdf"), url + QStringLiteral("?v=2"));
    QCOMPARE(view->GetCWIds(), (QList<quint16>{1, 13}));
    QVERIFY(m_room.waitFor([&] { return m_room.store().count(kMeta + 13); }));
    QVERIFY(!m_room.store().count(kMeta + 11));
    // The student must see the old window deleted before the new one is set. indexOf() gives -1
    // for a missing entry, which the first condition rules out.
    QVERIFY(m_room.waitFor([&] {
        const QStringList seen = operations(student);
        const int deleted = seen.indexOf(QStringLiteral("-100000b"));
        return deleted >= 0 && seen.indexOf(QStringLiteral("+100000d")) > deleted;
    }));
}

void tst_CanvasView::oneWebCoursewareAtATime()
{
    QVERIFY(enter(9));
    CanvasView *view = canvas();
    const QString first = m_room.baseUrl() + QStringLiteral("cdn/h5/a.html");
    view->OpenH5CW(first, QStringLiteral("甲"));
    QCOMPARE(view->GetCWIds(), (QList<quint16>{1, 11}));
    // While one web courseware is open, another is refused, and so is the same one again. The
    // refusals use up no id: after the close the next window is 12.
    view->OpenH5CW(m_room.baseUrl() + QStringLiteral("cdn/h5/b.html"), QStringLiteral("乙"));
    view->OpenH5CW(first, QStringLiteral("甲"));
    QCOMPARE(view->GetCWIds(), (QList<quint16>{1, 11}));
    view->CloseCW(11);
    view->OpenH5CW(first, QStringLiteral("甲"));
    QCOMPARE(view->GetCWIds(), (QList<quint16>{1, 12}));
}

// The local user only watches here: windows, their order and the current one all follow the remote
// teacher's records and deletions.
void tst_CanvasView::studentFollowsTheRoom()
{
    QVERIFY(enter(6));
    Participant &teacher = m_room.participant(kRemoteTeacher, 9, "王老师");
    CanvasView *view = canvas();
    // Every client makes the main board when the room has none.
    QVERIFY(m_room.waitFor([&] { return view->GetCWIds() == QList<quint16>{1}; }));
    QVERIFY(!view->isOperable());
    QVERIFY(view->findChild<MainTabbarView *>()->isHidden());

    teacher.kvSet(kMeta + 11, json(meta(11, 5, CW_PDF, QStringLiteral("第一课.pdf"))));
    teacher.kvSet(kMeta + 12, json(meta(12, 6, CW_PPT, QStringLiteral("分数练习.pptx"))));
    QVERIFY(m_room.waitFor([&] { return view->GetCWIds().size() == 3; }));
    QCOMPARE(view->GetCurrDisplayWidget()->GetId(), quint16(12));

    // The z-order 6 equals the highest so far and is not above it. That brings the warning, and
    // the video opens behind the slides.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("zorder id not max!!"));
    teacher.kvSet(kMeta + 13, json(meta(13, 6, CW_VIDEO, QStringLiteral("片段.mp4"))));
    QVERIFY(m_room.waitFor([&] { return view->GetCWWidget(13); }));
    QCOMPARE(view->GetCurrDisplayWidget()->GetId(), quint16(12));
    QCOMPARE(view->GetCWWidget(13)->GetType(), CW_VIDEO);

    PDFSyncCommand page;
    page.cw_id = 11;
    page.cw_zorder = 7;
    page.page = 3;
    // The key of a state record is the bare window id. Its z-order 7 is above 6, so the PDF comes
    // forward on this client too.
    teacher.kvSet(11, json(page));
    QVERIFY(m_room.waitFor([&] { return view->GetCurrDisplayWidget()->GetId() == 11; }));

    // A deleted meta key closes nothing; a deleted state key closes the window.
    teacher.kvDelete(kMeta + 12);
    teacher.kvDelete(12);
    QVERIFY(m_room.waitFor([&] { return !view->GetCWWidget(12); }));
    QCOMPARE(view->GetCurrDisplayWidget()->GetId(), quint16(11));
    teacher.kvDelete(11);
    QVERIFY(m_room.waitFor([&] { return !view->GetCWWidget(11); }));
    QCOMPARE(view->GetCWIds(), (QList<quint16>{1, 13}));
    // The main board (z-order 2) and the video (6): the video is on top.
    QCOMPARE(view->GetCurrDisplayWidget()->GetId(), quint16(13));
}

void tst_CanvasView::lateJoinerRebuildsFromTheSnapshot()
{
    // The room is filled before this client comes in.
    Participant teacher(Test::kDemoLive.room, kRemoteTeacher, 9, "王老师");
    teacher.kvSet(kMeta + 12, json(meta(12, 5, CW_PPT, QStringLiteral("分数练习.pptx"))));
    teacher.kvSet(kMeta + 11, json(meta(11, 3, CW_PDF, QStringLiteral("第一课.pdf"))));
    teacher.kvSet(kMeta + 13, json(meta(13, 4, CW_BOARD, QStringLiteral("板书"))));
    PDFSyncCommand page;
    page.cw_id = 11;
    // Above all the metas' z-orders, 3 to 5, though the PDF's own meta has the lowest. The state
    // must win over the meta when the snapshot is applied.
    page.cw_zorder = 6;
    teacher.kvSet(11, json(page));
    CWTotalStateSyncCmd total;
    // Higher than any window in the room, so the next id shows whether the total or the windows
    // were used.
    total.max_id = 15;
    teacher.kvSet(kTotal, json(total));
    // This user's own id block from before, and a stroke of the answer sheet's board.
    BoardTagSyncEvent tag;
    // The tag reserves object ids 300 to 399 for its creator, who is the local user. It is stored
    // under the first of them.
    tag.cw_id = 13;
    tag.object_id = 300;
    tag.base = 300;
    tag.limit = 399;
    tag.creator_id = qint32(Test::kDemoTeacher.uid);
    teacher.kvSet(0x64000000 + 300, json(tag));
    BoardTagSyncEvent sheet;
    sheet.cw_id = 1001;
    sheet.object_id = 500;
    sheet.creator_id = qint32(kRemoteTeacher);
    teacher.kvSet(0x64000000 + 500, json(sheet));
    // The registry is shared by the whole process; cleared here, it can become valid again only
    // through what happens on entry.
    BoardGlobalData::getInstance()->setObjectIdBaseLimitValue(-1, -1);

    QVERIFY(enter(6));
    CanvasView *view = canvas();
    QCOMPARE(view->GetCWIds(), (QList<quint16>{1, 11, 12, 13}));
    // The state record raised the PDF above the slides; then the new main board came.
    QCOMPARE(view->GetCWWidget(11)->GetZOrder(), quint16(6));
    // One above the restored maximum of 6, which makes the new main board the current window.
    QCOMPARE(view->GetCWWidget(1)->GetZOrder(), quint16(7));
    QCOMPARE(view->GetCurrDisplayWidget()->GetId(), quint16(1));
    // Follows the total's 15, although the highest window is 13.
    QCOMPARE(GenerateCoursewareId(), quint16(16));
    QVERIFY(BoardGlobalData::getInstance()->isObjectIdBaseLimitValid());
    // The stroke for window 1001 has no window on the canvas, so it is kept aside for the answer
    // sheet. The tag of window 13 must not be among them.
    QCOMPARE(view->GetAnswerSheetBoardCmds().size(), 1);
    for (quint16 id : {11, 12, 13})
        QVERIFY(view->GetCWWidget(id)->isHidden());
    QVERIFY(m_room.waitFor([&] { return m_room.store().count(kMeta + 1); }));
}

// The next id block is asked for and its grant is lost with the connection; the rebuild
// restores the block from the room, and running it to its end hands out no id twice and
// writes over no key of the room.
void tst_CanvasView::objectIdBlockAfterARebuild()
{
    BoardGlobalData *registry = BoardGlobalData::getInstance();
    // Reset here and at the end, as the registry is shared and a block left in it would reach into
    // other tests.
    registry->reset();
    // Nothing here hands a grant to the registry: the teacher's request at entry and the
    // one ahead of the block's end go unanswered.
    QVERIFY(enter(9));
    ZoneFrameWrapper *bridge = m_room.bridge();
    const qint32 self = qint32(Test::kDemoTeacher.uid);
    BoardTagSyncEvent tag;
    tag.object_id = 100;
    tag.base = 100;
    tag.limit = 199;
    tag.creator_id = self;
    bridge->KVSet(0x64000000 + 100, &tag);
    // The same block the tag has just put into the room, set by hand because no grant arrives.
    registry->setObjectIdBaseLimitValue(100, 199);
    // Used up to 190, one object under each id; the board it was on is gone.
    for (int i = 101; i <= 190; ++i) {
        BoardTextSyncEvent text;
        text.cw_id = 500;
        text.object_id = qint16(registry->newObjectId());
        QCOMPARE(int(text.object_id), i);
        text.creator_id = self;
        text.value = QStringLiteral("字");
        bridge->KVSet(0x64000000 + quint32(i), &text);
    }
    QVERIFY(m_room.waitFor([&] { return m_room.store().count(0x64000000 + 190); }));
    // A copy, not a reference: it has to show the room as it was before the rebuild.
    const auto before = m_room.store();

    canvas()->PrepareRebuild();
    canvas()->Rebuild();
    QVERIFY(enter(9));
    QList<quint16> handed;
    // An id of 0 means the block is used up. The cap of 200 ends the loop should the registry
    // never run dry.
    for (quint16 id = registry->newObjectId(); id != 0 && handed.size() < 200;
         id = registry->newObjectId())
        handed.append(id);
    // The count goes on after the highest object found in the room, 190, not from the block's
    // start. That leaves 191 to 199, nine ids.
    QCOMPARE(handed.value(0), quint16(191));
    QCOMPARE(handed.size(), 9);
    QCOMPARE(QSet<quint16>(handed.begin(), handed.end()).size(), handed.size());
    for (quint16 id : qAsConst(handed))
        QVERIFY2(!before.count(0x64000000 + id), qPrintable(QString::number(id)));
    registry->reset();
}

// Closing a web courseware posts to the service, and several clients hold the same window. The
// test counts the posts after a close of its own and after one by another participant.
void tst_CanvasView::onlyTheClosingClientPosts()
{
    QVERIFY(enter(9));
    CanvasView *view = canvas();
    Test::LocalService *service = m_room.service();
    // Collects the bodies of the POST requests to one path, so both their number and their content
    // can be checked.
    const auto posted = [service](const QString &path) {
        QList<QByteArray> bodies;
        for (const Test::RecordedRequest &request : service->requests()) {
            if (request.method == QLatin1String("POST") && request.path == path)
                bodies << request.body;
        }
        return bodies;
    };
    const QString exit = QStringLiteral("/gazeDuel/exitGazeduelGame");
    const QString roomData = QStringLiteral("/destroyRoomData");
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("roomid"), m_room.courseId()}})
            .toJson(QJsonDocument::Compact);
    service->clearRequests();

    view->OpenH5CW(m_room.baseUrl() + QStringLiteral("gazeDuel/front/index.html?room=1"),
                   QStringLiteral("对对碰"));
    view->CloseCW(11);
    // A page under the game's path causes two posts, one to leave the game and one to drop the
    // room's data.
    QVERIFY(
        m_room.waitFor([&] { return posted(exit).size() == 1 && posted(roomData).size() == 1; }));
    QCOMPARE(posted(exit).first(), body);
    QCOMPARE(posted(roomData).first(), body);
    // The room hands this client its own records back; let them pass.
    m_room.settle();

    // A web courseware elsewhere only ends its room data.
    view->OpenH5CW(m_room.baseUrl() + QStringLiteral("cdn/h5/index.html"), QStringLiteral("课件"));
    view->CloseCW(12);
    QVERIFY(m_room.waitFor([&] { return posted(roomData).size() == 2; }));
    // The count of game exits must stand still while that of the room data goes on to 2.
    QCOMPARE(posted(exit).size(), 1);
    m_room.settle();

    // Closed by another participant: nobody here posts.
    view->OpenH5CW(m_room.baseUrl() + QStringLiteral("gazeDuel/front/index.html?room=2"),
                   QStringLiteral("对对碰"));
    // The other participant can delete only what the room already holds, so the window's record
    // must have arrived first.
    QVERIFY(m_room.waitFor([&] { return m_room.store().count(kMeta + 13); }));
    Participant &teacher = m_room.participant(kRemoteTeacher, 9, "王老师");
    teacher.kvDelete(13);
    QVERIFY(m_room.waitFor([&] { return !view->GetCWWidget(13); }));
    m_room.settle();
    // The counts are expected not to change, so the test has to give a wrong post time to show up.
    QTest::qWait(300);
    QCOMPARE(posted(exit).size(), 1);
    QCOMPARE(posted(roomData).size(), 2);
}

void tst_CanvasView::pageClosesOnlyWhereOperable_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<uint>("state");
    QTest::addColumn<bool>("closes");
    QTest::newRow("teacher") << 9 << uint(Zontra::USER_CHAT) << true;
    QTest::newRow("authorised student") << 6 << uint(Zontra::USER_CHAT | Zontra::USER_AUTH) << true;
    QTest::newRow("student") << 6 << uint(Zontra::USER_CHAT) << false;
}

// Every client runs its own copy of a web courseware's page: a page that closes itself
// closes the window for the room only where the window may be operated.
void tst_CanvasView::pageClosesOnlyWhereOperable()
{
    QFETCH(int, role);
    QFETCH(uint, state);
    QFETCH(bool, closes);
    QVERIFY(enter(role, state));
    CanvasView *view = canvas();
    Participant &teacher = m_room.participant(kRemoteTeacher, 9, "王老师");
    // The window is opened by the remote teacher, so this client merely holds one of the copies.
    CWMetaSyncCmd game = meta(11, 5, CW_H5, QStringLiteral("对对碰"));
    game.cw_ori_url = m_room.baseUrl() + QStringLiteral("gazeDuel/front/index.html?room=3");
    teacher.kvSet(kMeta + 11, json(game));
    QVERIFY(m_room.waitFor([&] { return view->GetCWWidget(11); }));
    m_room.settle();
    Test::LocalService *service = m_room.service();
    service->clearRequests();
    // Adds up the posts to either path, so a proper close gives 2 and a refused one 0.
    const auto posts = [service] {
        int count = 0;
        for (const Test::RecordedRequest &request : service->requests())
            count += request.method == QLatin1String("POST") &&
                             (request.path == QLatin1String("/gazeDuel/exitGazeduelGame") ||
                              request.path == QLatin1String("/destroyRoomData"))
                         ? 1
                         : 0;
        return count;
    };

    auto *page = view->GetCWWidget(11)->findChild<WebEngineJsContext *>();
    QVERIFY(page);
    // The close command is fed in where the page's messages arrive, so the page itself does not
    // have to load or run a script.
    page->onMsg(QStringLiteral("kwp_cw_cmd://{\"command\":\"close\"}"));
    if (closes) {
        QVERIFY(m_room.waitFor([&] { return !m_room.store().count(kMeta + 11) && posts() == 2; }));
        QVERIFY(!view->GetCWWidget(11));
        return;
    }
    // Nothing is expected to happen, so the room settles and a further 300 ms pass before the
    // window, its record and the posts are checked.
    m_room.settle();
    QTest::qWait(300);
    QVERIFY(view->GetCWWidget(11));
    QVERIFY(m_room.store().count(kMeta + 11));
    QCOMPARE(posts(), 0);
}

// A client also gets its own writes back from the room, later than it made them. Those echoes must
// not undo what the user has done since, while records from others must still take effect.
void tst_CanvasView::ownRecordsComingBack()
{
    QVERIFY(enter(9));
    CanvasView *view = canvas();
    QVERIFY(m_room.waitFor([&] { return m_room.store().count(kMeta + 1); }));
    m_room.settle();
    const QString drive = m_room.baseUrl() + QStringLiteral("cdn/drive/课件/");
    const QString web = m_room.baseUrl() + QStringLiteral("cdn/h5/");

    // What the canvas shows after each operation the room hands back: "id@zorder" of
    // every window, the current one marked with "*".
    QStringList shown;
    auto look = [&] {
        QStringList windows;
        for (quint16 id : view->GetCWIds()) {
            CoursewareBaseWidget *widget = view->GetCWWidget(id);
            windows << QStringLiteral("%1%2@%3")
                           .arg(widget == view->GetCurrDisplayWidget() ? "*" : "")
                           .arg(id)
                           .arg(widget->GetZOrder());
        }
        return windows.join(QLatin1Char(' '));
    };
    bool secondWebOpened = false;
    // The look is recorded before anything is opened, so each entry shows the canvas as the
    // operation left it.
    afterEachOperation([&](uint operation, uint key) {
        shown << look();
        // While the closed web courseware's record is on its way, another may be opened.
        if (operation == Zontra::KV_SET && key == kMeta + 13 && !secondWebOpened) {
            view->OpenH5CW(web + QStringLiteral("b.html"), QStringLiteral("乙"));
            secondWebOpened = view->GetCWIds().contains(14);
        }
    });

    // The room hands the opens back after the first window has been raised again: its
    // own meta record must not sink it under the second.
    openFile(QStringLiteral("第一课.pdf"), drive + QStringLiteral("第一课.pdf"));
    openFile(QStringLiteral("教案.docx"), drive + QStringLiteral("教案.docx"));
    view->onTabbarTabClicked(11);
    const QString raised = look();
    // The main board took z-order 2 and the files 3 and 4; the click then gave the first file 5.
    QCOMPARE(raised, QStringLiteral("1@2 *11@5 12@4"));
    // The state key of window 11 is what the raise writes, so the opens are in the room by then as
    // well.
    QVERIFY(m_room.waitFor([&] { return m_room.store().count(11); }));
    m_room.settle();
    QVERIFY(!shown.isEmpty());
    // Each echo, including the older meta of window 11 with z-order 3, must leave the picture
    // untouched.
    for (const QString &seen : qAsConst(shown))
        QCOMPARE(seen, raised);

    // A web courseware closed before the room hands back its opening stays closed, and
    // meanwhile nothing stops a second one.
    shown.clear();
    // Opened and closed in one go, with no echo handled in between. Window 13 used up z-order 6,
    // which is why the next one gets 7.
    view->OpenH5CW(web + QStringLiteral("a.html"), QStringLiteral("甲"));
    view->CloseCW(13);
    QCOMPARE(look(), raised);
    QVERIFY(m_room.waitFor([&] { return m_room.store().count(kMeta + 14); }));
    m_room.settle();
    QVERIFY(secondWebOpened);
    // Not even for a moment may the closed window come back.
    for (const QString &seen : qAsConst(shown))
        QVERIFY2(!seen.contains(QLatin1String("13@")), qPrintable(shown.join(QLatin1Char('|'))));
    QCOMPARE(look(), QStringLiteral("1@2 11@5 12@4 *14@7"));
    QVERIFY(!m_room.store().count(kMeta + 13));

    // Closed after the room handed the opening back: the same.
    view->CloseCW(14);
    m_room.settle();
    QCOMPARE(look(), raised);
    QVERIFY(!m_room.store().count(kMeta + 14));

    // Another participant's records still open, update and close windows.
    Participant &teacher = m_room.participant(kRemoteTeacher, 9, "王老师");
    teacher.kvSet(kMeta + 20, json(meta(20, 9, CW_PDF, QStringLiteral("讲义.pdf"))));
    QVERIFY(m_room.waitFor([&] { return view->GetCWWidget(20); }));
    // The same id and z-order with an added address: an update of the open window, not a new one.
    CWMetaSyncCmd converted = meta(20, 9, CW_PDF, QStringLiteral("讲义.pdf"));
    converted.cw_conv_url = QStringLiteral("http://127.0.0.1:1/cdn/讲义.pdf.h5");
    teacher.kvSet(kMeta + 20, json(converted));
    QVERIFY(m_room.waitFor(
        [&] { return !view->GetCWWidget(20)->GetCoursewareInfo().cw_conv_url.isEmpty(); }));
    teacher.kvDelete(20);
    QVERIFY(m_room.waitFor([&] { return !view->GetCWWidget(20); }));
}

void tst_CanvasView::mainCoursewareReplacedUnderItsId()
{
    const QString drive = m_room.baseUrl() + QStringLiteral("cdn/drive/课件/");
    CourseInfo course = canvas()->getCourseInfo();
    // The course names its main courseware before the room is entered, so the canvas opens it
    // under the fixed id 2.
    course.mate.net_path = QStringLiteral("/课件/第一课.pdf");
    course.mate.origin_url = drive + QStringLiteral("第一课.pdf");
    canvas()->SetCourseInfo(course);
    QVERIFY(enter(9));
    CanvasView *view = canvas();
    QVERIFY(m_room.waitFor([&] { return m_room.store().count(kMeta + 2); }));
    m_room.settle();
    QCOMPARE(view->GetCurrDisplayWidget()->GetId(), quint16(2));

    // The teacher's new main courseware replaces the old one under id 2: the room
    // handing back the old window's deletion must not close the new one.
    QStringList shown;
    // Notes which file window 2 shows after each operation, or "none" if the window is missing, so
    // a short gap is caught too.
    afterEachOperation([&](uint, uint) {
        CoursewareBaseWidget *main = view->GetCWWidget(2);
        shown << (main ? main->GetCoursewareInfo().cw_netpath : QStringLiteral("none"));
    });
    course.mate.net_path = QStringLiteral("/课件/教案.docx");
    course.mate.origin_url = drive + QStringLiteral("教案.docx");
    view->UpdateCourseInfo(course);
    // The key alone proves nothing, as the old courseware had the same one; the stored text has to
    // name the new file.
    QVERIFY(m_room.waitFor([&] {
        return m_room.store().count(kMeta + 2) &&
               m_room.store().at(kMeta + 2).find("教案.docx") != std::string::npos;
    }));
    m_room.settle();
    QVERIFY(!shown.isEmpty());
    for (const QString &seen : qAsConst(shown))
        QCOMPARE(seen, course.mate.net_path);
    QCOMPARE(view->GetCurrDisplayWidget(), view->GetCWWidget(2));
    QCOMPARE(view->GetCWWidget(2)->GetType(), CW_WORD);
}

// Takes a picture of the teacher's canvas with a PDF and a web courseware open, and checks the tab
// bar's place and current tab.
void tst_CanvasView::grabTeacherCanvas()
{
    QVERIFY(enter(9));
    CanvasView *view = canvas();
    openFile(QStringLiteral("第一课.pdf"),
             m_room.baseUrl() + QStringLiteral("cdn/drive/课件/第一课.pdf"));
    view->OpenH5CW(m_room.baseUrl() + QStringLiteral("cdn/h5/index.html"),
                   QStringLiteral("互动课件"));
    auto *tabbar = view->findChild<MainTabbarView *>();
    QTRY_VERIFY(tabbar->isVisible());
    // Fixes the bar at full opacity, so that it is surely drawn in the picture.
    tabbar->lockOpacity();
    tabbar->setOpacity(1.0);
    QTest::qWait(500);
    // The frame has no parent, so its geometry is in screen coordinates. The picture is cut from
    // the screen rather than rendered from the widget.
    const QRect area = m_frame->geometry();
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                            .toImage();
    QVERIFY(!shot.isNull());
    const QString dir = QStringLiteral(LS_GRAB_DIR);
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(shot.save(dir + QStringLiteral("/canvasview-teacher.png")));
    // The three tabs, the current one last opened, within the bar.
    QCOMPARE(tabbar->getCurrentTab(), short(12));
    QVERIFY(view->rect().contains(tabbar->geometry()));
}

// Numbers at and just beyond the limits: 0xFFF is the last window id, 0xF000 the highest z-order a
// meta may carry. Refused metas open nothing; with a refused state the window from the valid meta
// stays.
void tst_CanvasView::roomNumbersHaveBounds_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("id"); // of the window, or the total's highest id
    QTest::addColumn<int>("zorder");
    QTest::addColumn<bool>("lateJoin");
    QTest::addColumn<QList<quint16>>("windows");
    struct Row
    {
        const char *name;
        const char *record;
        int id;
        int zorder;
        QList<quint16> windows;
    };
    // 4107 is 0x100B, whose low 12 bits are 11: cut down to the key's size it would pass for an
    // ordinary window.
    const Row rows[] = {
        {"total past the keys", "total", 65535, 0, {1}},
        {"total of the last id", "total", 0xFFF, 0, {1}},
        {"meta past the keys", "meta", 4107, 5, {1}},
        {"meta of id 0", "meta", 0, 5, {1}},
        {"meta whose z-order nears the end", "meta", 20, 0xF001, {1}},
        {"meta at the highest z-order", "meta", 20, 0xF000, {1, 20}},
        {"state whose z-order nears the end", "state", 20, 65535, {1, 20}},
        {"state of a negative z-order", "state", 20, -1, {1, 20}},
    };
    for (const Row &row : rows) {
        // Each row runs twice, as the numbers reach the canvas by two routes: in the snapshot on
        // entry, or as single notices later.
        for (bool late : {false, true}) {
            QTest::addRow("%s, %s", row.name, late ? "late join" : "live")
                << QString::fromLatin1(row.record) << row.id << row.zorder << late << row.windows;
        }
    }
}

// Whatever numbers another participant writes, the class keeps its main board and the
// teacher opens, raises, closes and draws as before.
void tst_CanvasView::roomNumbersHaveBounds()
{
    QFETCH(QString, record);
    QFETCH(int, id);
    QFETCH(int, zorder);
    QFETCH(bool, lateJoin);
    QFETCH(QList<quint16>, windows);
    // Writes the row's record as another participant. A state needs a window to belong to, so a
    // valid meta with z-order 5 goes first.
    const auto write = [&](Participant &intruder) {
        if (record == QLatin1String("total"))
            QCOMPARE(Test::RoomFixture::writeCoursewareTotal(intruder, id), 0);
        else if (record == QLatin1String("meta"))
            QCOMPARE(Test::RoomFixture::writeCoursewareMeta(intruder, id, zorder), 0);
        else if (Test::RoomFixture::writeCoursewareMeta(intruder, id, 5) == 0)
            QCOMPARE(Test::RoomFixture::writeCoursewareState(intruder, id, zorder), 0);
    };
    // Held to the end of the test, so the early participant is still in the room when the teacher
    // enters.
    std::unique_ptr<Participant> early;
    if (lateJoin) {
        early =
            std::make_unique<Participant>(Test::kDemoLive.room, Test::kDemoStudent.uid, 6, "小明");
        write(*early);
    }
    QVERIFY(enter(9));
    CanvasView *view = canvas();
    QVERIFY(m_room.waitFor([&] { return m_room.store().count(kMeta + 1); }));
    if (!lateJoin) {
        write(m_room.participant(Test::kDemoStudent.uid, 6, "小明"));
        m_room.settle();
    }
    QCOMPARE(view->GetCWIds(), windows);
    // The counter must stay within the keys' range even after a total of 65535.
    QVERIFY(GetCurrMaxCoursewareId() <= kLastCoursewareId);
    // The main board is still the class's.
    QCOMPARE(view->GetCWWidget(1)->GetCoursewareInfo().cw_flags, 1u);
    // The numbers must also do no harm later: new windows still need free ids, a raise needs a
    // higher z-order, and the board must take a stroke.
    teacherKeepsWorking();
}

QTEST_MAIN(tst_CanvasView)
#include "tst_canvasview.moc"
