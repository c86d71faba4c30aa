/*
 * Exercises the common courseware window through a stub subclass that counts hook calls and
 * exposes inner panels. Board records go in through the window's handlers; while the board is not
 * ready they wait in a queue, and setPages(1) makes it ready, whose signal runs the queue. Other
 * tests cover metadata and conversion, z-order, pausing, the bottom bar that follows the pointer,
 * and the download and conversion panels. The z-order maximum is shared by all windows, so the
 * test that uses it sets it first. The bottom bar tests move the real cursor and depend on timing.
 */
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardTextObject.h"
#include "ClassroomWindow/Board/LayerBoardView.h"
#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"
#include "ClassroomWindow/Canvas/ConvertingPanel.h"
#include "ClassroomWindow/Canvas/DownloadStatusView.h"
#include "Common/Sync/BoardSyncEvent.h"
#include "SkinTestSupport.h"

#include <QCursor>
#include <QLabel>
#include <QTest>

#include <memory>

using namespace LS;

namespace {

// A courseware kind as thin as possible over a real layer board: it counts the hooks the
// base calls and lets the test make the board ready.
class StubWindow : public CoursewareBaseWidget
{
public:
    // The base is constructed before the board, so the window can already be the board's parent
    // and will delete it. Setting m_boardView hands the board to the base, and the connection to
    // ready is what lets the queued commands run once the pages exist.
    StubWindow(ClassMode mode, const CoursewareInfo &info, QWidget *parent = nullptr)
        : CoursewareBaseWidget(mode, info, parent), board(new LayerBoardView(this))
    {
        board->setId(short(info.cw_id));
        m_boardView = board;
        connect(board, &BoardView::ready, this, &CoursewareBaseWidget::processPendingBoardCommands);
    }

    void Sync() override { ++syncs; }
    void Pause() override { ++pauses; }
    // Notes the URL before passing it on, so the tests can count the calls while the base still
    // does its own work, such as hiding the conversion panel.
    void OnCWConverted(QString url) override
    {
        converted << url;
        CoursewareBaseWidget::OnCWConverted(url);
    }

    DownloadStatusView *downloadPanel() const { return m_downloadStatusView; }
    ConvertingPanel *convertingPanel() const { return m_convertingPanel; }
    int pending() const { return m_pendingBoardCommands.size(); }

    LayerBoardView *board;
    int syncs = 0;
    int pauses = 0;
    QStringList converted;
};

// Fills in just enough to build a window; the URLs stay empty unless a test sets them. The default
// id of 11 is the one that later checks and state records refer to.
CoursewareInfo infoOf(CoursewareType type, quint16 id = 11)
{
    CoursewareInfo info;
    info.cw_id = id;
    info.cw_zorder = 2;
    info.cw_type = type;
    info.cw_name = QStringLiteral("分数练习.pdf");
    return info;
}

// Two records with the same object id describe the same text object, so the later one replaces the
// text. Position and size are the same for all, since the tests compare ids and texts only.
std::shared_ptr<BaseCmd> textRecord(quint16 board, qint16 objectId, const QString &value)
{
    auto text = std::make_shared<BoardTextSyncEvent>();
    text->cw_id = board;
    text->object_id = objectId;
    text->z = objectId;
    text->pos_x = 1000;
    text->pos_y = 1000;
    text->width = 2000;
    text->height = 600;
    text->font_size = 2;
    text->value = value;
    return text;
}

// The texts on the board by object, as "id:text".
QStringList textsOn(const BoardView *board)
{
    QStringList texts;
    const QList<QGraphicsItem *> items = board->getScene()->items(Qt::AscendingOrder);
    for (QGraphicsItem *item : items) {
        // The scene may hold items of other kinds; the cast leaves them out.
        if (auto *text = dynamic_cast<BoardTextObject *>(item))
            texts << QString::number(text->getObjectId()) + QLatin1Char(':') + text->getText();
    }
    // Sorting makes the result independent of stacking order. It compares strings, so "10:" would
    // come before "5:"; the ids used here have one digit.
    texts.sort();
    return texts;
}

// A Qt message handler is a plain function without a context pointer, so its count and the handler
// to call next have to be globals.
int g_pendingWarnings = 0;
QtMessageHandler g_previousHandler = nullptr;

void countPendingWarnings(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if (type == QtWarningMsg &&
        msg.endsWith(QLatin1String("pending board sync event not processed!!")))
        ++g_pendingWarnings;
    // Every message is passed on, so Qt Test's own handling of warnings keeps working while this
    // handler is installed.
    if (g_previousHandler)
        g_previousHandler(type, context, msg);
}

} // namespace

class tst_CoursewareBase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void construction_data();
    void construction();
    void metaRecordAndConversion();
    void pictureKinds();

    void liveCommandsWaitForTheBoard();
    void snapshotBatchReplacesTheQueue();
    void closingWithQueuedCommandsWarnsOnce();

    void raiseInZOrder();
    void backgroundPausesOnlyLiveClasses();

    void bottomBarInLiveClass();
    void bottomBarInReplay();
    void panelsGrab();
};

void tst_CoursewareBase::initTestCase()
{
    Test::applySkin();
}

void tst_CoursewareBase::construction_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("expectedPackage");

    const QString zip = QStringLiteral("http://127.0.0.1/cdn/drive/课件/分数练习.zip");
    // The original URL becomes the package when three things hold: the kind is CW_PPT, the URL
    // ends in lower-case .zip, and no package is set yet. Each of the other rows breaks one of
    // them.
    QTest::newRow("slide zip takes it as package") << int(CW_PPT) << zip << QString() << zip;
    QTest::newRow("upper-case ZIP does not")
        << int(CW_PPT) << QStringLiteral("http://h/d.ZIP") << QString() << QString();
    QTest::newRow("package already set") << int(CW_PPT) << zip << QStringLiteral("http://h/p.zip")
                                         << QStringLiteral("http://h/p.zip");
    QTest::newRow("not a slide deck") << int(CW_PDF) << zip << QString() << QString();
    QTest::newRow("slide deck pptx")
        << int(CW_PPT) << QStringLiteral("http://h/a.pptx") << QString() << QString();
}

void tst_CoursewareBase::construction()
{
    QFETCH(int, type);
    QFETCH(QString, original);
    QFETCH(QString, package);
    QFETCH(QString, expectedPackage);

    CoursewareInfo info = infoOf(CoursewareType(type));
    info.cw_ori_url = original;
    info.cw_package_url = package;
    StubWindow window(ClassModeLive, info);
    QCOMPARE(window.GetCoursewareInfo().cw_package_url, expectedPackage);
    QCOMPARE(window.GetTitle(), info.cw_name);
    QCOMPARE(window.GetId(), quint16(11));
    QCOMPARE(int(window.GetType()), type);
    QVERIFY(window.downloadPanel()->isHidden());
}

void tst_CoursewareBase::metaRecordAndConversion()
{
    CoursewareInfo info = infoOf(CW_WORD, 14);
    info.cw_zorder = 7;
    info.cw_flags = 2;
    info.uid = 10001;
    info.cw_netpath = QStringLiteral("/课件/分数练习.docx");
    info.cw_ori_url = QStringLiteral("http://h/a.docx");
    info.cw_package_url = QStringLiteral("http://h/a.zip");
    info.bookmarks = {{3, QStringLiteral("第三页")}};
    StubWindow window(ClassModeLive, info);

    // The record carries the window's data under the same names. The converted URL is empty
    // because none was set, but the package URL was set above and is withheld on purpose for this
    // kind.
    const CWMetaSyncCmd meta = window.CWMetaData();
    QCOMPARE(meta.cw_id, 14);
    QCOMPARE(meta.cw_zorder, 7);
    QCOMPARE(meta.cw_type, int(CW_WORD));
    QCOMPARE(meta.cw_flags, 2);
    QCOMPARE(meta.uid, 10001);
    QCOMPARE(meta.cw_name, info.cw_name);
    QCOMPARE(meta.cw_netpath, info.cw_netpath);
    QCOMPARE(meta.cw_ori_url, info.cw_ori_url);
    QVERIFY(meta.cw_conv_url.isEmpty());
    QVERIFY(meta.cw_package_url.isEmpty()); // only the slide-deck kind sends its package
    QCOMPARE(meta.bookmark.size(), 1);
    QCOMPARE(meta.bookmark.at(0).desc, QStringLiteral("第三页"));

    // A converted URL reaches the kind once, when it first appears.
    window.CreateConvertPanel();
    QVERIFY(!window.convertingPanel()->isHidden());
    CoursewareInfo update = window.GetCoursewareInfo();
    update.cw_name = QStringLiteral("改名.docx");
    // This update changes only the name, so the conversion hook must stay silent.
    window.UpdateMetaData(update);
    QVERIFY(window.converted.isEmpty());
    update.cw_conv_url = QStringLiteral("http://h/a.pdf");
    // The URL goes from empty to set, which calls the hook and hides the conversion panel. The
    // second, identical update must not call it again, so the list keeps a single entry.
    window.UpdateMetaData(update);
    window.UpdateMetaData(update);
    QCOMPARE(window.converted, QStringList{QStringLiteral("http://h/a.pdf")});
    QVERIFY(window.convertingPanel()->isHidden());
    QCOMPARE(window.GetCoursewareInfo().cw_name, QStringLiteral("改名.docx"));

    // A notice for another file changes nothing.
    FileStatusInfo other;
    // This path differs from the window's cw_netpath, so the finished conversion belongs to
    // another file and its URL must not replace the present one.
    other.filepath = QStringLiteral("/课件/别的.docx");
    other.trans_status = 2;
    other.trans_url = QStringLiteral("http://h/other.pdf");
    window.onFileTransSucceed(other);
    QCOMPARE(window.GetCoursewareInfo().cw_conv_url, QStringLiteral("http://h/a.pdf"));
    QCOMPARE(window.converted.size(), 1);
}

void tst_CoursewareBase::pictureKinds()
{
    const QList<QPair<CoursewareType, bool>> kinds = {
        {CW_BOARD, true},  {CW_PDF, true},    {CW_WORD, true}, {CW_PPT, true},
        {CW_AUDIO, false}, {CW_VIDEO, false}, {CW_H5, false},  {CW_IMAGE, true}};
    for (const auto &kind : kinds) {
        // The stub always has a board, so the result depends on the kind alone.
        StubWindow window(ClassModeLive, infoOf(kind.first));
        // Adds the kind's number to the failure message, since all kinds are checked in one loop.
        QVERIFY2(window.canAddPicture() == kind.second, qPrintable(QString::number(kind.first)));
    }
    // Without a board there is no local picture to announce.
    class Boardless : public CoursewareBaseWidget
    {
    public:
        // Uses the base directly and never sets m_boardView, so adding a picture has to report
        // failure with -1 instead of reaching for a board.
        Boardless() : CoursewareBaseWidget(ClassModeLive, infoOf(CW_PDF), nullptr) {}
    } boardless;
    QCOMPARE(boardless.AddLocalPicture(QStringLiteral("/tmp/a.png")), -1);
}

void tst_CoursewareBase::liveCommandsWaitForTheBoard()
{
    StubWindow window(ClassModeLive, infoOf(CW_PPT, 12));
    window.resize(800, 450);
    window.adjust(QSize(800, 450));

    // Three changes to two objects arrive before the board is ready.
    window.HandleBoardSyncCmd(textRecord(12, 5, QStringLiteral("一")));
    window.HandleBoardSyncCmd(textRecord(12, 6, QStringLiteral("二")));
    window.HandleBoardSyncCmd(textRecord(12, 5, QStringLiteral("三")));
    // The queue does not merge changes: both records for object 5 are kept, and their order
    // decides which text stands in the end.
    QCOMPARE(window.pending(), 3);
    QVERIFY(textsOn(window.board).isEmpty());

    // Once the board is ready they apply in arrival order: the last change of 5 stands.
    window.board->setPages(1);
    QCOMPARE(window.pending(), 0);
    QCOMPARE(textsOn(window.board), (QStringList{QStringLiteral("5:三"), QStringLiteral("6:二")}));

    // From now on a change applies at once and is marked as one made during the class.
    const std::shared_ptr<BaseCmd> live = textRecord(12, 6, QStringLiteral("四"));
    window.HandleBoardSyncCmd(live);
    QVERIFY(static_cast<BoardSyncEvent *>(live.get())->live_change);
    QCOMPARE(textsOn(window.board), (QStringList{QStringLiteral("5:三"), QStringLiteral("6:四")}));

    // A snapshot batch on a ready board applies at once, not as live changes.
    const std::shared_ptr<BaseCmd> snap = textRecord(12, 7, QStringLiteral("五"));
    // Object 7 is new, so the board goes from two texts to three, and the record's mark stays
    // false.
    window.HandleInitBoardSyncCmd({snap});
    QVERIFY(!static_cast<BoardSyncEvent *>(snap.get())->live_change);
    QCOMPARE(textsOn(window.board).size(), 3);

    // Commands that are no board records are ignored.
    auto notBoard = std::make_shared<PDFSyncCommand>();
    window.HandleBoardSyncCmd(notBoard);
    QCOMPARE(textsOn(window.board).size(), 3);
}

void tst_CoursewareBase::snapshotBatchReplacesTheQueue()
{
    StubWindow window(ClassModeLive, infoOf(CW_PPT, 12));
    window.adjust(QSize(800, 450));
    window.HandleBoardSyncCmd(textRecord(12, 5, QStringLiteral("旧")));
    // The snapshot drops what was queued before it, here object 5. The live change that follows is
    // added behind it, so the queue holds 2 + 1 = 3 commands; appending the snapshot instead would
    // make it 4.
    window.HandleInitBoardSyncCmd(
        {textRecord(12, 8, QStringLiteral("快照")), textRecord(12, 9, QStringLiteral("二"))});
    window.HandleBoardSyncCmd(textRecord(12, 9, QStringLiteral("后来")));
    QCOMPARE(window.pending(), 3);
    // The live change to object 9 runs after the snapshot's own record for it, so the later text
    // stands.
    window.board->setPages(1);
    QCOMPARE(textsOn(window.board),
             (QStringList{QStringLiteral("8:快照"), QStringLiteral("9:后来")}));
}

void tst_CoursewareBase::closingWithQueuedCommandsWarnsOnce()
{
    g_pendingWarnings = 0;
    // Installed before the first window and restored only after the last one is gone, because the
    // warning comes when a window is destroyed.
    g_previousHandler = qInstallMessageHandler(countPendingWarnings);
    {
        // The inner block ends the window's life before the count is read. A window with an empty
        // queue must stay silent.
        StubWindow idle(ClassModeLive, infoOf(CW_PPT, 12));
    }
    QCOMPARE(g_pendingWarnings, 0);
    {
        // Two commands are still waiting when this window goes, yet one warning is expected: it is
        // given per window, not per command.
        StubWindow window(ClassModeLive, infoOf(CW_PPT, 12));
        window.HandleBoardSyncCmd(textRecord(12, 5, QStringLiteral("一")));
        window.HandleBoardSyncCmd(textRecord(12, 6, QStringLiteral("二")));
    }
    qInstallMessageHandler(g_previousHandler);
    QCOMPARE(g_pendingWarnings, 1);
}

void tst_CoursewareBase::raiseInZOrder()
{
    // Fixes the shared maximum, so the values below do not depend on windows made by earlier
    // tests.
    SetMaxZOrderId(5);
    CoursewareInfo info = infoOf(CW_PDF);
    info.cw_zorder = 3;
    info.operable = true;
    StubWindow window(ClassModeLive, info);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Below the maximum: one new value and one state record.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(200, 20));
    QCOMPARE(window.GetZOrder(), quint16(6));
    QCOMPARE(GetCurrMaxZOrderId(), quint16(6));
    QCOMPARE(window.syncs, 1);
    QVERIFY(window.hasFocus());

    // At the maximum nothing is generated or sent.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(200, 20));
    window.SetTopWidget();
    QCOMPARE(window.GetZOrder(), quint16(6));
    QCOMPARE(GetCurrMaxZOrderId(), quint16(6));
    QCOMPARE(window.syncs, 1);

    // Another window went higher; the room's state of this one carries its z-order.
    GenerateZOrderId();
    auto state = std::make_shared<PDFSyncCommand>();
    state->cw_id = 11;
    state->cw_zorder = 4;
    window.HandleSyncCmd(state);
    QCOMPARE(window.GetZOrder(), quint16(4));
    window.SetTopWidget();
    QCOMPARE(window.GetZOrder(), quint16(8));
    QCOMPARE(window.syncs, 2);

    // Someone who may not operate the window never writes the kind's own state.
    window.SetOperable(false);
    // Puts the z-order back to 4. Without this the window would still be at the maximum of 8, and
    // SetTopWidget would have nothing to do.
    window.HandleSyncCmd(state);
    window.SetTopWidget();
    // The window still comes to the front locally with a new value; what is left out is the Sync
    // call.
    QCOMPARE(window.GetZOrder(), quint16(9));
    QCOMPARE(window.syncs, 2);
}

void tst_CoursewareBase::backgroundPausesOnlyLiveClasses()
{
    StubWindow live(ClassModeLive, infoOf(CW_PDF));
    live.OnBringToBackground();
    QCOMPARE(live.pauses, 1);
    StubWindow replay(ClassModeReplay, infoOf(CW_PDF));
    replay.OnBringToBackground();
    QCOMPARE(replay.pauses, 0);
}

void tst_CoursewareBase::bottomBarInLiveClass()
{
    StubWindow window(ClassModeLive, infoOf(CW_PDF));
    window.resize(800, 450);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The pointer is placed well above the strip at the bottom before the bar is handed over, so
    // that it cannot keep the bar open.
    QCursor::setPos(window.mapToGlobal(QPoint(400, 100)));

    auto *bar = new QLabel(QStringLiteral("第 1 / 3 页"), &window);
    bar->setFixedSize(300, 40);
    bar->show();
    window.SetBottomBar(bar);
    // The bar has to stay for at least 2.5 seconds and be gone within the next 1.5.
    QTest::qWait(2500);
    QVERIFY(bar->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(bar->isHidden(), 1500);

    // Laid out centred, 10 pixels above the bottom edge.
    window.resize(801, 451);
    // The odd size shows the rounding: (801 - 300) / 2 is 250, and y is 451 - 40 - 10 = 401.
    QTRY_COMPARE(bar->pos(), QPoint((801 - 300) / 2, 451 - 40 - 10));

    // The hot strip reaches 20 pixels above the bar's top.
    const int stripTop = 451 - 40 - 20;
    // The strip begins at y = 391, and one pixel higher, at 390, the bar goes away again. At x = 5
    // the pointer is far left of the bar, which begins at 250, so the strip is wider than the bar.
    QCursor::setPos(window.mapToGlobal(QPoint(5, stripTop)));
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 1000);
    QCursor::setPos(window.mapToGlobal(QPoint(5, stripTop - 1)));
    QTRY_VERIFY_WITH_TIMEOUT(bar->isHidden(), 1000);

    // Not while the file downloads.
    window.downloadPanel()->show();
    QCursor::setPos(window.mapToGlobal(QPoint(400, 445)));
    // That something does not appear can only be checked after a fixed wait; QTRY would succeed at
    // the first look.
    QTest::qWait(700);
    QVERIFY(bar->isHidden());
    // The pointer does not move here: once the panel is hidden, the bar has to come up by itself.
    window.downloadPanel()->hide();
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 1000);

    // Nor while it converts.
    QCursor::setPos(window.mapToGlobal(QPoint(400, 100)));
    QTRY_VERIFY_WITH_TIMEOUT(bar->isHidden(), 1000);
    window.CreateConvertPanel();
    QCursor::setPos(window.mapToGlobal(QPoint(400, 445)));
    QTest::qWait(700);
    QVERIFY(bar->isHidden());
    window.convertingPanel()->hide();
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 1000);
}

void tst_CoursewareBase::bottomBarInReplay()
{
    StubWindow window(ClassModeReplay, infoOf(CW_PDF));
    window.resize(800, 450);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *bar = new QLabel(QStringLiteral("回放"), &window);
    bar->setFixedSize(300, 40);
    bar->show();
    window.SetBottomBar(bar);
    // In a replay the bar is hidden as soon as it is handed over, although it was shown just
    // before.
    QVERIFY(bar->isHidden());
    // y = 440 is inside the strip, which starts at 390 in a window 450 high, so in a live class
    // the pointer would bring up the bar here.
    QCursor::setPos(window.mapToGlobal(QPoint(400, 440)));
    QTest::qWait(3700);
    QVERIFY(bar->isHidden());
}

// What a person sees while the file downloads, and once its conversion failed.
void tst_CoursewareBase::panelsGrab()
{
    StubWindow window(ClassModeLive, infoOf(CW_WORD));
    window.resize(960, 540);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.DownloadFile(QStringLiteral("http://127.0.0.1:9/cdn/drive/课件/分数练习.docx"));
    // Without a logged-in user nothing starts.
    QVERIFY(window.downloadPanel()->isHidden());

    // The panel is shown and filled by hand, since no download is running that could do it.
    window.downloadPanel()->show();
    window.downloadPanel()->SetFilename(window.GetTitle());
    window.downloadPanel()->SetProgress(300 * 1024, 1024 * 1024);
    window.downloadPanel()->SetStatus(DownloadStatusView::Downloading);
    // Lays out the contents for the window's size; the panel must then cover the whole window, as
    // checked below.
    window.adjust(QSize(960, 540));
    QTest::qWait(50);
    // QImage::save does not create directories, so the folder has to exist first. LS_GRAB_DIR must
    // be a string literal, because the file names are joined to it at compile time.
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QImage image = window.grab().toImage();
    // The pictures are meant for looking at: the test checks that they could be written, not what
    // they show.
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/courseware-downloading.png")));
    QCOMPARE(window.downloadPanel()->geometry(), QRect(0, 0, 960, 540));

    // The download panel is hidden first so that it does not appear in the second picture.
    window.downloadPanel()->hide();
    window.CreateConvertPanel();
    window.convertingPanel()->SetConvertState(ConvertingPanel::Failed);
    // The conversion panel gets the window's full size when it is created, without another
    // adjust().
    QCOMPARE(window.convertingPanel()->size(), QSize(960, 540));
    QTest::qWait(50);
    image = window.grab().toImage();
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/courseware-convert-failed.png")));
}

QTEST_MAIN(tst_CoursewareBase)
#include "tst_coursewarebase.moc"
