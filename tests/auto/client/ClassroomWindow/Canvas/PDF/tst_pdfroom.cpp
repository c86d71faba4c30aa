/*
 * Runs document and whiteboard windows against a local room with further participants, and checks
 * what a window shows and what it writes. A local scroll becomes a record under the window's id.
 * Records of others come back through the room's bridge, to a single window by Router or to a
 * whole canvas by ClassCanvas. Places travel in standard units, which depend on the local view
 * size, while boards work in pixels. All tests share one room fixture: each enters the room
 * itself, and cleanup leaves it and resets the process-wide z-order and view size.
 */
#include "Base/InstallSettings.h"
#include "ClassroomWindow/Board/PlainBoardView.h"
#include "ClassroomWindow/Canvas/BoardCWView.h"
#include "ClassroomWindow/Canvas/CanvasBGView.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/Canvas/ConvertingPanel.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "ClassroomWindow/Canvas/PDF/PDFBoardView.h"
#include "ClassroomWindow/Canvas/PDF/PDFView.h"
#include "ClassroomWindow/Canvas/Toolbar/PageToolbarView.h"
#include "Common/Sync/CWStateSyncCmd.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "DemoState.h"
#include "Http/Course/CourseInfo.h"
#include "LocalService.h"
#include "RoomFixture.h"
#include "SkinTestSupport.h"

#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace LS;
using Zontra::Test::Participant;

namespace {

const uint32_t kTeacher = 20001;
const uint32_t kObserver = 20002;
// A window has two keys: its place under the bare id, its description under the id with this bit
// set. Window 13 uses 13 and 0x0100000D.
const uint32_t kMetaSpace = 0x01000000;
const int kRoomRole = 6;
const int kTeacherRole = 9;
const QString kDemoPdf = QStringLiteral("/课件/第一课.pdf");

// Participants write with the client's own converter, so their records have the form that the
// windows read.
std::string json(const BaseCmd &command)
{
    return ConvertSyncCmdToJson(&command).toStdString();
}

// The records of one key a participant saw set, in order.
template<typename Record>
QList<std::shared_ptr<Record>> recordsOn(const Participant &participant, uint32_t key)
{
    QList<std::shared_ptr<Record>> records;
    for (const Participant::Event &event : participant.eventsOf("kv_op_notify")) {
        if (event.b != key || event.a != Zontra::KV_SET)
            continue;
        // A record of another type is appended as null and not skipped. It still counts, so an
        // unexpected write under the key shows in the size of the list.
        records.append(std::dynamic_pointer_cast<Record>(
            ConvertJsonToSyncCmd(QByteArray::fromStdString(event.data))));
    }
    return records;
}

// Pages count from 0 and the offset is in standard units: page 1 with offset 0 is the top of the
// second page. The z-order equals the one in pdfInfo, so the record changes only the place.
PDFSyncCommand pdfPosition(int id, int page, int offset)
{
    PDFSyncCommand cmd;
    cmd.cw_id = id;
    cmd.cw_zorder = 2;
    cmd.page = page;
    cmd.offset = offset;
    return cmd;
}

// The classroom's part for one window: the room's key operations and snapshot records of
// the window's id reach its hooks.
class Router
{
public:
    Router(ZoneFrameWrapper *bridge, CoursewareBaseWidget *window) : m_window(window)
    {
        // The context object ties the connection to the router's life: once the router is gone,
        // the bridge no longer calls the lambda with its captured pointer.
        QObject::connect(bridge, &ZoneFrameWrapper::signal_on_kv_op_notify, &m_context,
                         [this](uint operation, uint key, const QByteArray &data) {
                             // The bridge reports keys of the whole room. The window's description
                             // has another key and does not pass, nor does a deletion.
                             if (operation == Zontra::KV_SET && m_window &&
                                 key == m_window->GetId())
                                 m_window->HandleSyncCmd(ConvertJsonToSyncCmd(data));
                         });
    }

private:
    QObject m_context;
    // A test may destroy the window while the router still lives, as the failed conversion does.
    // The pointer is then null and later records are dropped.
    QPointer<CoursewareBaseWidget> m_window;
};

// The classroom's canvas in a frame of its own, given the room's window records as the
// classroom window gives them. Made before the room is entered, so that it gets the snapshot.
class ClassCanvas
{
public:
    ClassCanvas(Test::RoomFixture &room, const QSize &size)
        : m_frame(new CanvasBGView(ClassModeLive, nullptr))
    {
        m_frame->resize(size);
        m_frame->show();
        CourseInfo course;
        course.course_id = QString::fromLatin1(Test::kDemoLive.id);
        course.host_uid = Test::kDemoTeacher.uid;
        CanvasView *canvas = view();
        canvas->SetCourseInfo(course);
        QObject::connect(room.bridge(), &ZoneFrameWrapper::signal_on_kv_op_notify, &m_feed,
                         [canvas](uint operation, uint key, const QByteArray &data) {
                             // Anything other than a set is taken as the removal of the key, and
                             // the data is not parsed.
                             if (operation != Zontra::KV_SET) {
                                 canvas->HandleDeleteKey(key);
                                 return;
                             }
                             // Data that gives no command, or a command of another kind, is left
                             // out. Places of documents and of whiteboards both pass as window
                             // states.
                             const std::shared_ptr<BaseCmd> record = ConvertJsonToSyncCmd(data);
                             if (record && (record->type == CWMetaSyncCmd::kType ||
                                            record->type == CWStateSyncCmd::kType))
                                 canvas->HandleCWCmd(record);
                         });
        QObject::connect(room.bridge(), &ZoneFrameWrapper::signal_on_kv_sync_notify, &m_feed,
                         [canvas](const QMap<uint, QByteArray> &snapshot) {
                             // The map is ordered by key, so the places under bare ids come before
                             // the descriptions in the higher key space. They are sorted into two
                             // lists and handed over in one call. An empty snapshot makes the call
                             // too, with both lists empty.
                             QVector<std::shared_ptr<BaseCmd>> metas, states;
                             for (const QByteArray &data : snapshot) {
                                 const std::shared_ptr<BaseCmd> record = ConvertJsonToSyncCmd(data);
                                 if (record && record->type == CWMetaSyncCmd::kType)
                                     metas.append(record);
                                 else if (record && record->type == CWStateSyncCmd::kType)
                                     states.append(record);
                             }
                             canvas->HandleInitCWCmd(metas, states, nullptr);
                         });
    }

    CanvasBGView *frame() const { return m_frame.get(); }
    CanvasView *view() const { return m_frame->GetCanvasView(); }

private:
    std::unique_ptr<CanvasBGView> m_frame;
    // Goes first: nothing reaches the canvas while it is torn down.
    QObject m_feed;
};

// The place a window's record gives: "page:offset" of a document, the position of a whiteboard.
QString placeOf(const std::string &record)
{
    // The text has the same form as that of shownPlace, so the two can be compared directly. Data
    // that is no place gives words that no shown place can equal, and the comparison fails instead
    // of the test crashing.
    const std::shared_ptr<BaseCmd> cmd = ConvertJsonToSyncCmd(QByteArray::fromStdString(record));
    if (const auto *pdf = dynamic_cast<const PDFSyncCommand *>(cmd.get()))
        return QStringLiteral("%1:%2").arg(pdf->page).arg(pdf->offset);
    if (const auto *board = dynamic_cast<const MainViewSyncCommand *>(cmd.get()))
        return QString::number(board->pos);
    return QStringLiteral("not a place");
}

} // namespace

// A test uses either m_window, for one window without a parent, or m_canvas, for windows that the
// canvas makes from the room's records. Both are filled inside the test and emptied by cleanup.
class PDFRoomTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void pdfOpensThroughTheCache();
    void teacherScrollWritesOneRecord();
    void wordWaitsForItsConversion();
    void wordConversionFails();
    void boardPositionBetweenParticipants();
    void placeKeptOverResizes_data();
    void placeKeptOverResizes();
    void hiddenWindowShownAfterAResize_data();
    void hiddenWindowShownAfterAResize();

private:
    CoursewareInfo pdfInfo(quint16 id, bool operable) const;
    // Shows the window as the canvas would and waits until its board can be scrolled.
    bool showOpened(PDFView *view);
    Participant &observer() { return m_room.participant(kObserver, kRoomRole, "小红"); }
    // Enters as the teacher into a canvas, whose main whiteboard this client makes, and has
    // another teacher (m_teacher) open the demo document over it; the document's window once it
    // can be scrolled.
    PDFView *openOnCanvas();
    // The place a window shows, as its record gives it.
    static QString shownPlace(CoursewareBaseWidget *window);
    // The page in view and the offset in it, in standard units.
    static QPair<int, int> pageAndOffset(CoursewareBaseWidget *window);

    // Declared first and therefore destroyed last, after the window and the canvas that were
    // connected to it.
    Test::RoomFixture m_room;
    std::unique_ptr<CoursewareBaseWidget> m_window;
    std::unique_ptr<ClassCanvas> m_canvas;
    // Not owned here. openOnCanvas sets it and cleanup does not reset it, so it may be read only
    // after openOnCanvas in the same test.
    Participant *m_teacher = nullptr;
};

void PDFRoomTest::initTestCase()
{
    QVERIFY(
        m_room.start(Test::RoomFixture::Push | Test::RoomFixture::FileStore, Test::kDemoTeacher));
    QVERIFY(m_room.connectPushChannel());
    // The plug-in loads once a process, so its folder must be known before the first document is
    // opened.
    InstallSettings::SetFrameworksDir(QStringLiteral(LS_PDF_PLUGIN_DIR));
    Test::applySkin();
}

// Runs after each test, and is also called by hand between the two halves of the whiteboard test.
// The z-order counter and the local view size outlive the windows: left as they were, they would
// change the z-orders and the unit conversion of the next test.
void PDFRoomTest::cleanup()
{
    m_window.reset();
    m_room.leave();
    m_canvas.reset();
    SetMaxZOrderId(1);
    SetLocalViewSize(0, 0);
}

void PDFRoomTest::cleanupTestCase()
{
    m_room.stop();
}

// The id is also the key of the window's record, so each test takes its own. One flag sets both
// rights, to operate and to draw.
CoursewareInfo PDFRoomTest::pdfInfo(quint16 id, bool operable) const
{
    CoursewareInfo info;
    info.cw_id = id;
    info.cw_zorder = 2;
    info.operable = operable;
    info.pen_operable = operable;
    info.cw_type = CW_PDF;
    info.cw_name = QStringLiteral("第一课.pdf");
    info.cw_netpath = kDemoPdf;
    info.cw_ori_url = m_room.baseUrl() + QStringLiteral("cdn/drive") + kDemoPdf;
    return info;
}

bool PDFRoomTest::showOpened(PDFView *view)
{
    view->resize(540, 400);
    view->show();
    // An opened file is not enough: callers multiply the page height to reach a page. With a
    // height of 0, a scroll to height + 37 would stay on the first page.
    return QTest::qWaitForWindowExposed(view) && m_room.waitFor([&] {
        return view->IsOpened() && view->GetPDFBoard()->isReady() &&
               view->GetPDFBoard()->getPageHeight() > 0;
    });
}

void PDFRoomTest::pdfOpensThroughTheCache()
{
    QVERIFY(m_room.enter(kTeacherRole));
    auto *view = new PDFView(ClassModeLive, pdfInfo(11, true), nullptr);
    m_window.reset(view);
    QVERIFY(showOpened(view));
    QCOMPARE(view->GetPageCount(), 3);
    QCOMPARE(view->GetPageToolbar()->getTotalPage(), 3);
    // The bar counts pages from 1, while the board and the records count from 0.
    QCOMPARE(view->GetPageToolbar()->getCurrentPage(), 1);
    QVERIFY(view->GetPageToolbar()->isEnabled());
    // The page covers the dark ground once it is drawn.
    QImage image;
    // Drawing ends some time after the document counts as opened, so the picture is grabbed again
    // until the pixel near the corner is white, for 10 seconds at most.
    QTRY_VERIFY_WITH_TIMEOUT((image = view->grab().toImage()).pixelColor(5, 5) == Qt::white, 10000);
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/pdf-view.png")));
    QVERIFY(view->GetPageToolbar()->isVisible());
}

void PDFRoomTest::teacherScrollWritesOneRecord()
{
    QVERIFY(m_room.enter(kTeacherRole));
    Participant &watcher = observer();
    auto *view = new PDFView(ClassModeLive, pdfInfo(12, true), nullptr);
    m_window.reset(view);
    QVERIFY(showOpened(view));
    const int height = view->GetPDFBoard()->getPageHeight();
    // Opening a document and laying it out must write nothing. A record from here would also spoil
    // the count of one below.
    QVERIFY(recordsOn<PDFSyncCommand>(watcher, 12).isEmpty());

    // One local scroll, one record: the page at the top and the offset in it.
    view->SetPDFPosition(height + 37);
    QVERIFY(m_room.waitFor([&] { return !recordsOn<PDFSyncCommand>(watcher, 12).isEmpty(); }));
    QTest::qWait(200); // the book's rendering after the scroll sends nothing
    m_room.settle();
    auto records = recordsOn<PDFSyncCommand>(watcher, 12);
    QCOMPARE(records.size(), 1);
    QVERIFY(records.at(0));
    QCOMPARE(records.at(0)->page, 1);
    // The position height + 37 splits into page 1 and 37 pixels. The record carries those pixels
    // in standard units, and the bar shows page 2.
    QCOMPARE(records.at(0)->offset, TransformYToStandard(37));
    QCOMPARE(records.at(0)->cw_zorder, 2);
    QCOMPARE(view->GetPageToolbar()->getCurrentPage(), 2);
    QVERIFY(m_room.store().count(12));

    // Without the right to operate, the bar is off and a scroll sends nothing.
    view->SetOperable(false);
    QVERIFY(!view->GetPageToolbar()->isEnabled());
    view->SetPDFPosition(2 * height);
    QTest::qWait(150);
    m_room.settle();
    QCOMPARE(recordsOn<PDFSyncCommand>(watcher, 12).size(), 1);
    // The scroll still takes effect locally: the board is at the top of the third page, though the
    // room was told nothing.
    QCOMPARE(view->GetPageToolbar()->getCurrentPage(), 3);

    // Brought to the front: the new z-order with the current place, nobody scrolled.
    view->SetOperable(true);
    // The raise takes the next number after the highest known one, here 8 after 7.
    SetMaxZOrderId(7);
    view->SetTopWidget();
    QVERIFY(m_room.waitFor([&] { return recordsOn<PDFSyncCommand>(watcher, 12).size() == 2; }));
    records = recordsOn<PDFSyncCommand>(watcher, 12);
    QCOMPARE(records.at(1)->cw_zorder, 8);
    // This is where the unsent scroll left the board, not the place of the first record. The raise
    // reads the board at that moment and does not repeat what was last sent.
    QCOMPARE(records.at(1)->page, 2);
    QCOMPARE(records.at(1)->offset, 0);
}

void PDFRoomTest::wordWaitsForItsConversion()
{
    QVERIFY(m_room.enter(kRoomRole));
    Participant &teacher = m_room.participant(kTeacher, kTeacherRole, "王老师");
    Participant &watcher = observer();
    CoursewareInfo info = pdfInfo(13, false);
    info.cw_type = CW_WORD;
    info.cw_name = QStringLiteral("讲义.docx");
    info.cw_netpath = QStringLiteral("/课件/讲义.docx");
    info.cw_ori_url = m_room.baseUrl() + QStringLiteral("cdn/drive/课件/讲义.docx");
    // The positions are deliberately out of order, so that the comparison at the end would notice
    // if the list were sorted on its way.
    info.bookmarks = {{3, QStringLiteral("例题")},
                      {1, QStringLiteral("导入")},
                      {7, QStringLiteral("第三部分：练习与讲评，含两道拓展题")}};
    auto *view = new PDFView(ClassModeLive, info, nullptr);
    m_window.reset(view);
    // Has to exist before the teacher writes: it passes on only what arrives from now on, and the
    // early positions must reach the waiting window.
    Router router(m_room.bridge(), view);
    view->resize(540, 400);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    auto *panel = view->findChild<ConvertingPanel *>();
    QVERIFY(panel && panel->isVisible());
    QVERIFY(!view->GetPageToolbar()->isVisible());
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(view->grab().save(QStringLiteral(LS_GRAB_DIR "/word-converting.png")));

    // Positions that come while the document waits: only the last counts.
    const int offset = TransformYToStandard(50);
    QCOMPARE(teacher.kvSet(13, json(pdfPosition(13, 1, 0))), 0);
    QCOMPARE(teacher.kvSet(13, json(pdfPosition(13, 2, offset))), 0);
    m_room.settle();
    QVERIFY(!view->IsOpened());
    // The positions have arrived but there is no page to scroll to yet. They must be held and not
    // applied to an empty board.
    QCOMPARE(view->GetPDFPosition(), 0);

    // The service's notice of the converted file: the PDF is fetched and opened.
    const QString converted = m_room.baseUrl() + QStringLiteral("cdn/drive") + kDemoPdf;
    // Status 2 with result 0 brings the address of a PDF. The test of the failure sends status 3
    // with result 5 and an empty address.
    m_room.demo()->push(m_room.uid(), 119,
                        {{QStringLiteral("filepath"), info.cw_netpath},
                         {QStringLiteral("trans_status"), 2},
                         {QStringLiteral("upload_status"), 2},
                         {QStringLiteral("trans_result_code"), 0},
                         {QStringLiteral("trans_url"), converted},
                         {QStringLiteral("trans_zip_url"), QString()}});
    QVERIFY(m_room.waitFor([&] { return view->IsOpened() && view->GetPDFBoard()->isReady(); }));
    QVERIFY(!panel->isVisible());
    const int height = view->GetPDFBoard()->getPageHeight();
    // A layout after the board became ready keeps the place relatively, to a pixel.
    QVERIFY(qAbs(view->GetPDFPosition() - (2 * height + TransformYFromStandard(offset))) <= 1);
    QCOMPARE(view->GetPageToolbar()->getCurrentPage(), 3);
    QCOMPARE(view->GetCoursewareInfo().cw_conv_url, converted);

    // A live position is applied at once and not sent back.
    QCOMPARE(teacher.kvSet(13, json(pdfPosition(13, 1, 0))), 0);
    QVERIFY(m_room.waitFor([&] { return view->GetPDFPosition() == height; }));
    QTest::qWait(150);
    m_room.settle();
    // All three are the teacher's own: two while the document waited and one live. A window that
    // sent back what it received would add a fourth.
    QCOMPARE(recordsOn<PDFSyncCommand>(watcher, 13).size(), 3);

    // The description written after the conversion carries the bookmarks as received.
    const auto store = m_room.store();
    // No participant in this test writes this key, so its presence shows that the window itself
    // stored the description.
    QVERIFY(store.count(kMetaSpace | 13));
    const auto meta = std::dynamic_pointer_cast<CWMetaSyncCmd>(
        ConvertJsonToSyncCmd(QByteArray::fromStdString(store.at(kMetaSpace | 13))));
    QVERIFY(meta);
    QCOMPARE(meta->cw_conv_url, converted);
    QCOMPARE(meta->bookmark.size(), info.bookmarks.size());
    for (int i = 0; i < info.bookmarks.size(); ++i) {
        QCOMPARE(meta->bookmark.at(i).pos, info.bookmarks.at(i).pos);
        QCOMPARE(meta->bookmark.at(i).desc, info.bookmarks.at(i).desc);
    }
}

void PDFRoomTest::wordConversionFails()
{
    QVERIFY(m_room.enter(kRoomRole));
    Participant &teacher = m_room.participant(kTeacher, kTeacherRole, "王老师");
    Participant &watcher = observer();
    CoursewareInfo info = pdfInfo(14, false);
    info.cw_type = CW_WORD;
    info.cw_name = QStringLiteral("作业.docx");
    info.cw_netpath = QStringLiteral("/课件/作业.docx");
    auto *view = new PDFView(ClassModeLive, info, nullptr);
    m_window.reset(view);
    Router router(m_room.bridge(), view);
    view->resize(540, 400);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));

    m_room.demo()->push(m_room.uid(), 119,
                        {{QStringLiteral("filepath"), info.cw_netpath},
                         {QStringLiteral("trans_status"), 3},
                         {QStringLiteral("upload_status"), 2},
                         {QStringLiteral("trans_result_code"), 5},
                         {QStringLiteral("trans_url"), QString()}});
    // The notice of the failure arrives asynchronously. The panel is therefore searched again on
    // each poll, and by the translated text, so that the test does not depend on which label shows
    // it.
    auto *panel = view->findChild<ConvertingPanel *>();
    QVERIFY(panel);
    const QString failed =
        Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_COVERT_FAILED_TIP"));
    QVERIFY(m_room.waitFor([&] {
        for (const QLabel *label : panel->findChildren<QLabel *>()) {
            if (label->text() == failed)
                return true;
        }
        return false;
    }));
    QVERIFY(panel->isVisible());
    QVERIFY(!view->IsOpened());
    // No page bar over the panel: there are no pages.
    QVERIFY(!view->GetPageToolbar()->isVisible());
    const QImage image = view->grab().toImage();
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/word-conversion-failed.png")));

    // Closing with a position still waiting: one warning, nothing sent.
    QCOMPARE(teacher.kvSet(14, json(pdfPosition(14, 1, 0))), 0);
    m_room.settle();
    // Must come before the window is destroyed, since the destruction prints the warning. Qt Test
    // also fails the test if the announced message does not appear, so this checks the warning as
    // well as hiding it.
    QTest::ignoreMessage(QtWarningMsg, "作业.docx : pending sync event not processed!!");
    m_window.reset();
    m_room.settle();
    // The single record is the teacher's write from above; the closing window has added none.
    QCOMPARE(recordsOn<PDFSyncCommand>(watcher, 14).size(), 1);
}

void PDFRoomTest::boardPositionBetweenParticipants()
{
    // The teacher's side, on a canvas 1080 px high.
    QVERIFY(m_room.enter(kTeacherRole));
    {
        Participant &watcher = observer();
        // Places are converted by this size and not by the 640 by 400 of the window. At a height
        // of 1080 a pixel is 10 standard units, so position 2160 is written as 21600.
        SetLocalViewSize(1920, 1080);
        CoursewareInfo info;
        info.cw_id = 15;
        info.cw_zorder = 3;
        info.operable = true;
        info.pen_operable = true;
        info.cw_type = CW_BOARD;
        auto *view = new BoardCWView(ClassModeLive, info, nullptr);
        m_window.reset(view);
        view->resize(640, 400);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        view->GetPlainBoard()->setBoardPosition(2160);
        QVERIFY(
            m_room.waitFor([&] { return !recordsOn<MainViewSyncCommand>(watcher, 15).isEmpty(); }));
        m_room.settle();
        const auto records = recordsOn<MainViewSyncCommand>(watcher, 15);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0)->pos, 21600);
        QCOMPARE(records.at(0)->cw_zorder, 3);

        // Brought to the front: the same place with the new z-order.
        SetMaxZOrderId(9);
        view->SetTopWidget();
        QVERIFY(m_room.waitFor(
            [&] { return recordsOn<MainViewSyncCommand>(watcher, 15).size() == 2; }));
        QCOMPARE(recordsOn<MainViewSyncCommand>(watcher, 15).at(1)->pos, 21600);
        // The highest z-order was set to 9, so the raise writes 10, while the position repeats
        // that of the first record.
        QCOMPARE(recordsOn<MainViewSyncCommand>(watcher, 15).at(1)->cw_zorder, 10);
    }
    // Qt Test calls cleanup only after the whole function. The room has to be left, and the window
    // dropped, before the same client can enter in the other role. The block above ends first, so
    // its references to the old room are out of scope.
    cleanup();

    // A student's side, on a canvas 540 px high: the teacher's record moves the board.
    QVERIFY(m_room.enter(kRoomRole));
    Participant &teacher = m_room.participant(kTeacher, kTeacherRole, "王老师");
    Participant &watcher = observer();
    // At half the height a pixel is 20 standard units, so the same record of 21600 must put this
    // board at 1080 pixels.
    SetLocalViewSize(960, 540);
    CoursewareInfo info;
    info.cw_id = 16;
    info.cw_zorder = 3;
    info.cw_type = CW_BOARD;
    auto *view = new BoardCWView(ClassModeLive, info, nullptr);
    m_window.reset(view);
    Router router(m_room.bridge(), view);
    view->resize(640, 400);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    MainViewSyncCommand shared;
    shared.cw_id = 16;
    shared.cw_zorder = 3;
    shared.pos = 21600;
    QCOMPARE(teacher.kvSet(16, json(shared)), 0);
    QVERIFY(m_room.waitFor([&] { return view->GetPlainBoard()->getBoardPosition() == 1080; }));
    const QImage image = view->grab().toImage();
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/whiteboard-courseware-student.png")));
    // The student's board without the page bar, in the whiteboard's colour.
    QVERIFY(!view->GetPlainBoard()->getPageToolbar()->isVisible());
    QCOMPARE(image.pixelColor(320, 300), QColor(QStringLiteral("#F6F7F8")));

    // Neither the received position nor a local move without rights is sent.
    view->GetPlainBoard()->setBoardPosition(400);
    QTest::qWait(100);
    m_room.settle();
    QCOMPARE(recordsOn<MainViewSyncCommand>(watcher, 16).size(), 1);
    SetLocalViewSize(0, 0);
}

// Returns null on any failure, because QVERIFY can leave only a function without a result; the
// caller has to check. m_canvas must be made beforehand.
PDFView *PDFRoomTest::openOnCanvas()
{
    ClassCanvas &canvas = *m_canvas;
    // The order matters: enter, then wait for the snapshot to be handled, then for window 1, the
    // main whiteboard. Only then is the highest z-order final, and the document can be placed
    // above it.
    if (!m_room.enter(kTeacherRole) ||
        !m_room.waitFor([&] { return canvas.view()->IsInitSyncDone(); }) ||
        !m_room.waitFor([&] { return canvas.view()->GetCWWidget(1) != nullptr; }))
        return nullptr;
    Participant &teacher = m_room.participant(kTeacher, kTeacherRole, "王老师");
    m_teacher = &teacher;
    CWMetaSyncCmd meta;
    meta.cw_id = 11;
    meta.cw_zorder = GetCurrMaxZOrderId() + 1;
    meta.cw_type = CW_PDF;
    meta.uid = qint32(kTeacher);
    meta.cw_name = QStringLiteral("第一课.pdf");
    meta.cw_netpath = kDemoPdf;
    meta.cw_ori_url = m_room.baseUrl() + QStringLiteral("cdn/drive") + kDemoPdf;
    if (teacher.kvSet(kMetaSpace | 11, json(meta)) != 0)
        return nullptr;
    PDFView *pdf = nullptr;
    // The window does not exist at first, so each poll looks it up again. When time runs out, the
    // pointer may be set to a window that is not ready, which is why the result depends on the
    // flag and not on the pointer.
    const bool opened = m_room.waitFor([&] {
        pdf = qobject_cast<PDFView *>(canvas.view()->GetCWWidget(11));
        return pdf && pdf->isVisible() && pdf->IsOpened() && pdf->GetPDFBoard()->isReady() &&
               pdf->GetPDFBoard()->getPageHeight() > 0;
    });
    return opened ? pdf : nullptr;
}

// The window must be a PDFView or a BoardCWView. A whiteboard keeps one running position, which is
// split here: with pages of 720 pixels, position 960 is page 1 and 240 pixels, and those are then
// converted.
QPair<int, int> PDFRoomTest::pageAndOffset(CoursewareBaseWidget *window)
{
    if (auto *pdf = qobject_cast<PDFView *>(window)) {
        const PDFBoardView *board = pdf->GetPDFBoard();
        return {board->getPage(), TransformYToStandard(board->getPageOffset())};
    }
    const PlainBoardView *board = qobject_cast<BoardCWView *>(window)->GetPlainBoard();
    const int page = board->getBoardPosition() / board->getPageHeight();
    return {page, TransformYToStandard(board->getBoardPosition() - page * board->getPageHeight())};
}

QString PDFRoomTest::shownPlace(CoursewareBaseWidget *window)
{
    if (auto *pdf = qobject_cast<PDFView *>(window)) {
        const PDFBoardView *board = pdf->GetPDFBoard();
        return QStringLiteral("%1:%2")
            .arg(board->getPage())
            .arg(TransformYToStandard(board->getPageOffset()));
    }
    // A whiteboard's record holds the whole position, so unlike in pageAndOffset it is not split
    // into pages.
    const auto *whiteboard = qobject_cast<BoardCWView *>(window);
    return QString::number(TransformYToStandard(whiteboard->GetPlainBoard()->getBoardPosition()));
}

// A window's place is scrolled to a third into its second page; two sizes of the classroom
// after each other, thirty times over, leave it there and write nothing.
void PDFRoomTest::placeKeptOverResizes_data()
{
    // The id alone chooses the window: 11 is the document from openOnCanvas, 1 the main
    // whiteboard.
    QTest::addColumn<quint16>("id");
    QTest::newRow("document") << quint16(11);
    QTest::newRow("whiteboard") << quint16(1);
}

void PDFRoomTest::placeKeptOverResizes()
{
    QFETCH(quint16, id);
    const QSize large(1280, 720), small(1000, 600);
    m_canvas.reset(new ClassCanvas(m_room, large));
    QVERIFY(openOnCanvas());
    Participant &watcher = observer();
    CoursewareBaseWidget *window = m_canvas->view()->GetCWWidget(id);
    // The document was opened above the whiteboard, which is hidden until its tab is clicked. The
    // record of that raise comes before the writes are counted.
    if (id == 1)
        m_canvas->view()->onTabbarTabClicked(1);
    QTRY_VERIFY(window->isVisible());
    BoardView *board = window->findChild<BoardView *>();
    QVERIFY(board);
    const int pageHeight = id == 1 ? qobject_cast<PlainBoardView *>(board)->getPageHeight()
                                   : qobject_cast<PDFBoardView *>(board)->getPageHeight();
    // A third into the second page: with pages of 720 pixels this is 720 + 240 = 960. An offset
    // other than 0 shows whether the place inside the page is kept too.
    board->setVerticalScrollBarPosition(pageHeight + pageHeight / 3);
    // Waiting for the key alone would not do, since a raise may already have stored an earlier
    // place. The stored place must equal the shown one.
    QVERIFY(m_room.waitFor([&] {
        return m_room.store().count(id) && placeOf(m_room.store().at(id)) == shownPlace(window);
    }));
    m_room.settle();
    const std::string stored = m_room.store().at(id);
    // Events of all keys are counted, so a write by the other window or a new description would be
    // noticed as well.
    const int written = int(watcher.eventsOf("kv_op_notify").size());
    const QPair<int, int> placed = pageAndOffset(window);
    QCOMPARE(placed.first, 1);

    for (int trip = 1; trip <= 30; ++trip) {
        // Each trip ends at the original size, so the first resize of the next one is a real
        // change again.
        for (const QSize &size : {small, large}) {
            m_canvas->frame()->resize(size);
            // The layout follows the frame with a delay. Read too early, the place would still be
            // that of the previous size.
            QTRY_COMPARE(window->size(), m_canvas->view()->size());
        }
        const QPair<int, int> now = pageAndOffset(window);
        // Compared with the first place and not with the previous trip, so small errors that add
        // up over thirty trips are caught. The limit is a twentieth of the offset: 180 for an
        // offset of 3600.
        QVERIFY2(now.first == 1 && qAbs(now.second - placed.second) <= placed.second / 20,
                 qPrintable(QStringLiteral("round trip %1: page %2 offset %3, was page 1 offset %4")
                                .arg(trip)
                                .arg(now.first + 1)
                                .arg(now.second)
                                .arg(placed.second)));
    }
    m_room.settle();
    QCOMPARE(int(watcher.eventsOf("kv_op_notify").size()), written);
    QCOMPARE(m_room.store().at(id), stored);
}

void PDFRoomTest::hiddenWindowShownAfterAResize_data()
{
    QTest::addColumn<quint16>("id");
    QTest::addColumn<bool>("byTab");
    QTest::newRow("document, by a tab") << quint16(11) << true;
    QTest::newRow("document, raised by the room") << quint16(11) << false;
    QTest::newRow("whiteboard, by a tab") << quint16(1) << true;
    QTest::newRow("whiteboard, raised by the room") << quint16(1) << false;
}

// The canvas resizes every window, the hidden ones too. Shown again, by a tab or by another
// teacher's raise, a window shows the room's place and writes nothing for its new size: the
// tab's raise carries the room's place, the room's raise is answered by nothing.
void PDFRoomTest::hiddenWindowShownAfterAResize()
{
    QFETCH(quint16, id);
    QFETCH(bool, byTab);
    m_canvas.reset(new ClassCanvas(m_room, QSize(1280, 720)));
    ClassCanvas &canvas = *m_canvas;
    PDFView *pdf = openOnCanvas();
    QVERIFY(pdf);
    Participant &teacher = *m_teacher;
    Participant &watcher = observer();
    BoardCWView *whiteboard = qobject_cast<BoardCWView *>(canvas.view()->GetCWWidget(1));
    QVERIFY(whiteboard);
    const int pageHeight = pdf->GetPDFBoard()->getPageHeight();
    // Each window is scrolled while it is shown. The whiteboard gets another page than the
    // document, the third and not the second, so the two places cannot be mistaken for each other.
    pdf->GetPDFBoard()->setVerticalScrollBarPosition(pageHeight + pageHeight / 3);
    canvas.view()->onTabbarTabClicked(1);
    QTRY_VERIFY(whiteboard->isVisible());
    const int boardHeight = whiteboard->GetPlainBoard()->getPageHeight();
    whiteboard->GetPlainBoard()->setBoardPosition(2 * boardHeight + boardHeight / 3);
    // The window under test has to be the hidden one. The document already lies behind the
    // whiteboard; for the whiteboard, the document is brought back to the front.
    if (id == 1)
        canvas.view()->onTabbarTabClicked(11);
    CoursewareBaseWidget *window = canvas.view()->GetCWWidget(id);
    CoursewareBaseWidget *other = id == 1 ? static_cast<CoursewareBaseWidget *>(pdf) : whiteboard;
    QTRY_VERIFY(other->isVisible());
    QVERIFY(!window->isVisible());
    m_room.settle();
    // The same place to a pixel: shown, the room's place is cut to whole pixels.
    const auto showsTheRoomsPlace = [&](const std::string &record) {
        // A document gives two parts and a whiteboard one. The page must match exactly; the last
        // part may differ by one pixel in standard units and 1 for rounding, so by 11 where a
        // pixel is 10 units.
        const QStringList shown = shownPlace(window).split(QLatin1Char(':'));
        const QStringList room = placeOf(record).split(QLatin1Char(':'));
        return shown.size() == room.size() &&
               (shown.size() == 1 || shown.first() == room.first()) &&
               qAbs(shown.last().toInt() - room.last().toInt()) <= TransformYToStandard(1) + 1;
    };
    QVERIFY(m_room.waitFor([&] { return m_room.store().count(id); }));
    QVERIFY2(showsTheRoomsPlace(m_room.store().at(id)),
             qPrintable(shownPlace(window) + QStringLiteral(" shown, the room's ") +
                        placeOf(m_room.store().at(id))));

    canvas.frame()->resize(1000, 600);
    QTRY_COMPARE(other->size(), canvas.view()->size());
    // The hidden window must already have the new size here, so that showing it later meets a
    // place kept through a resize.
    QCOMPARE(window->size(), canvas.view()->size());
    m_room.settle();
    const std::string stored = m_room.store().at(id);
    // Unlike in the test of the resizes, a write is expected here, the raise. So only the places
    // set under this window's key are listed, afresh on each call.
    const auto records = [&] {
        QStringList seen;
        for (const Participant::Event &event : watcher.eventsOf("kv_op_notify")) {
            if (event.a == Zontra::KV_SET && event.b == id)
                seen << placeOf(event.data);
        }
        return seen;
    };
    const QStringList before = records();

    // The other teacher's raise is the stored record with only its z-order changed, so it carries
    // the room's place. It is prepared for the tab as well but not sent there.
    std::shared_ptr<BaseCmd> raise = ConvertJsonToSyncCmd(QByteArray::fromStdString(stored));
    auto *state = dynamic_cast<CWStateSyncCmd *>(raise.get());
    QVERIFY(state);
    state->cw_zorder = GetCurrMaxZOrderId() + 1;
    if (byTab)
        canvas.view()->onTabbarTabClicked(short(id));
    else
        QCOMPARE(teacher.kvSet(id, json(*state)), 0);
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(canvas.view()->GetCurrDisplayWidget(), window);
    // Time for the late layouts of the board and its viewport, and what they might write.
    QTest::qWait(300);
    m_room.settle();

    // One record either way: the tab's raise or the other teacher's, with the room's place.
    const QStringList after = records();
    // A window that also wrote a place for its new size, or answered the raise, would make this
    // two or more.
    QCOMPARE(after.size(), before.size() + 1);
    QCOMPARE(after.last(), placeOf(stored));
    const auto storedState = std::dynamic_pointer_cast<CWStateSyncCmd>(
        ConvertJsonToSyncCmd(QByteArray::fromStdString(stored)));
    const auto now = std::dynamic_pointer_cast<CWStateSyncCmd>(
        ConvertJsonToSyncCmd(QByteArray::fromStdString(m_room.store().at(id))));
    QVERIFY(storedState && now);
    QVERIFY(now->cw_zorder > storedState->cw_zorder);
    // The room must still hold the other teacher's record unchanged, so this client has not
    // written over it.
    if (!byTab)
        QCOMPARE(m_room.store().at(id), json(*state));
    // The window shows that place at the new size.
    QVERIFY2(
        showsTheRoomsPlace(stored),
        qPrintable(shownPlace(window) + QStringLiteral(" shown, the room's ") + placeOf(stored)));
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(canvas.frame()->grab().save(
        QStringLiteral(LS_GRAB_DIR "/hidden-%1-shown-by-%2.png")
            .arg(id == 1 ? QStringLiteral("whiteboard") : QStringLiteral("document"),
                 byTab ? QStringLiteral("tab") : QStringLiteral("room"))));
}

// This test has a main of its own and so runs in a process apart from the other document tests.
QTEST_MAIN(PDFRoomTest)

#include "tst_pdfroom.moc"
