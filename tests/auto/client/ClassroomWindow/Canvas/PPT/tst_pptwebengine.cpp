// The slide player in the web engine: the fixture player served from its package folder
// (zipped, then unpacked as the courseware cache does), its messages through "context",
// and the folder's walls.

#include "RoomFixture.h"
#include "SkinTestSupport.h"
#include "ZipFixture.h"

#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"
#include "ClassroomWindow/Board/BoardObjectLayer.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardSelectionIndicator.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Board/LayerBoardView.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "ClassroomWindow/Canvas/H5CW/H5OperableCourseware.h"
#include "ClassroomWindow/Canvas/LoadFailPanel.h"
#include "ClassroomWindow/Canvas/PDF/PDFBoardView.h"
#include "ClassroomWindow/Canvas/PDF/PDFView.h"
#include "ClassroomWindow/Canvas/PPT/CustomWebEngineView.h"
#include "ClassroomWindow/Canvas/PPT/PPTPackageSchemeHandler.h"
#include "ClassroomWindow/Canvas/PPT/PPTPlayerMessage.h"
#include "ClassroomWindow/Canvas/PPT/PPTWebEngineView.h"
#include "ClassroomWindow/Canvas/Toolbar/PageToolbarView.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/ClassroomWndTitlebar.h"
#include "ClassroomWindow/CoursewareSource/WebEngineJsContext.h"
#include "ClassroomWindow/MainToolbarView.h"
#include "Common/JsLiteral.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/WebEngineSetup.h"
#include "Http/FileSystem/FileSystemRecords.h"
#include "LocalService.h"
#include "MainWindow/FileSystem/FileItem.h"
#include "MainWindow/Schedule/Cache/UncompressZipTask.h"
#include "SlidePlayer/SlidePlayerFixture.h"

#include "Base/InstallSettings.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebChannel>
#include <QWebEnginePage>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/types.h>

using namespace LS;
using namespace LS::Test;

namespace {

// A short write counts as a failure too, since the number of bytes written is compared with the
// size asked for. The file is closed when the function returns.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Makes runJavaScript synchronous: the answer comes through a callback, so the event loop runs
// until it is there, for 10 s at most. Without an answer it warns and gives an invalid QVariant,
// which the callers read as 0, false or an empty text.
QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning() << "no answer from the page to" << script;
    return result;
}

// A classroom window for the demo live course, gone when it is closed.
QPointer<ClassroomWindow> liveClassroom()
{
    // Has no parent and deletes itself on close, which sets the returned QPointer to null; the
    // tests wait for that before they go on. They create the window before they enter the room.
    auto *window = new ClassroomWindow(ClassModeLive, nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    CourseInfo course;
    course.course_id = QLatin1String(kDemoLive.id);
    course.room_id = kDemoLive.room;
    course.host_uid = kDemoTeacher.uid;
    window->UpdateCourseInfo(course);
    return window;
}

} // namespace

// Both tests load the player from one package folder, which initTestCase zips and unpacks once.
// They use a bare web view, without a room or a slide window around it.
class tst_PPTWebEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void playerSpeaksThroughContext();
    void packageFolderIsConfined();

private:
    QTemporaryDir m_dir;
    // The unpacked folder inside m_dir. It has to stay a real directory for the whole suite,
    // because both tests build their addresses from it.
    QString m_package;
};

void tst_PPTWebEngine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The package as the service hands it out, unpacked by the client's own unpacker.
    QList<ZipFixture::Entry> entries;
    for (const auto &file : SlidePlayerFixture::files(SlidePlayerFixture::demoDeck())) {
        // The cache takes an empty file for a broken package.
        QVERIFY2(!file.second.isEmpty(), qPrintable(file.first));
        entries.append({file.first.toUtf8(), file.second, ZipFixture::unixFile()});
    }
    const QString zip = m_dir.filePath(QStringLiteral("deck.zip"));
    QVERIFY(ZipFixture::write(zip, entries));
    m_package = m_dir.filePath(QStringLiteral("package"));
    QVERIFY(UncompressZipTask::uncompress(zip, m_package));
    // Lies beside the package, not in it, and the link made next points to it from the inside.
    // packageFolderIsConfined tries to reach this text by both ways, so the file must exist:
    // otherwise a refusal would prove nothing.
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("secret.txt")), "secret"));
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("secret.txt")),
                        m_package + QStringLiteral("/link.txt")));
}

void tst_PPTWebEngine::playerSpeaksThroughContext()
{
    CustomWebEngineView view;
    view.resize(800, 450);
    QWebChannel channel;
    WebEngineJsContext context;
    // Registered before the channel is set and the page loaded, so that the object is there when
    // the page sets up its side. The name is the one by which the page's script finds it.
    channel.registerObject(QStringLiteral("context"), &context);
    view.page()->setWebChannel(&channel);
    QVector<PPTPlayerMessage> messages;
    // Collects the messages in the order of their arrival. A text that parse refuses is dropped
    // here, so it shows up only as a message missing from the list.
    connect(&context, &WebEngineJsContext::recvdMsg, this, [&](const QString &text) {
        PPTPlayerMessage message;
        if (PPTPlayerMessage::parse(text, &message))
            messages.append(message);
    });

    const QUrl url = PPTPackageSchemeHandler::urlFor(m_package, QStringLiteral("index.html"));
    QCOMPARE(url.scheme(), QLatin1String(kPackageUrlScheme));
    view.load(url);
    view.show();
    // Waits for the end of loading to be the last message, so the list then holds everything the
    // player said while it started. The order can be checked after that: LoadingStart first, Init
    // second.
    QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty() && messages.last().type == 3, 20000);
    QCOMPARE(messages.first().type, int(PPTPlayerMessage::LoadingStart));
    QCOMPARE(messages.at(1).type, int(PPTPlayerMessage::Init));
    QCOMPARE(messages.at(1).totalSlides, 3);
    QCOMPARE(messages.at(1).width, 16);

    // Slides count from 1. The demo deck has 2, 1 and 0 clicks, so slide 1 answers 2 and slide 3
    // answers 0.
    QCOMPARE(evaluate(view.page(), PPTPlayerScript::clickCount(1)).toInt(), 2);
    QCOMPARE(evaluate(view.page(), PPTPlayerScript::clickCount(3)).toInt(), 0);
    // Emptied first, or the wait below would be met at once by the messages from loading.
    messages.clear();
    view.page()->runJavaScript(PPTPlayerScript::gotoStep(2, 1));
    QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty(), 10000);
    QCOMPARE(messages.last().type, int(PPTPlayerMessage::ProgressInfo));
    QCOMPARE(messages.last().slide, 2);
    QCOMPARE(messages.last().step, 1);
    QCOMPARE(messages.last().reportProgress, true);

    // A hostile XPath arrives as the very text it was.
    const QString xpath = QStringLiteral("//p[@a=\"x\"]');window.hacked=1;('</script>");
    view.page()->runJavaScript(PPTPlayerScript::activeClick(2, xpath));
    // The fixture player keeps the text of its calls in an array. runJavaScript returns before the
    // script has run, so the last entry is read again until it matches the same literal that
    // JsStringLiteral makes of the path.
    QTRY_COMPARE_WITH_TIMEOUT(
        evaluate(view.page(), QStringLiteral("calls[calls.length - 1]")).toString(),
        QStringLiteral("activeClick(2,%1)").arg(JsStringLiteral(xpath)), 5000);
    // Had the quote in the path ended the literal, the assignment after it would have run as code
    // and set this variable.
    QVERIFY(!evaluate(view.page(), QStringLiteral("window.hacked === 1")).toBool());

    // Time for the page to draw. The picture is only saved for a person to look at; the test
    // merely checks that saving worked.
    QTest::qWait(300);
    QVERIFY(QDir().mkpath(QStringLiteral(LS_GRAB_DIR)));
    QVERIFY(view.grab().save(QStringLiteral(LS_GRAB_DIR "/ppt_fixture_player.png")));
}

void tst_PPTWebEngine::packageFolderIsConfined()
{
    CustomWebEngineView view;
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.load(PPTPackageSchemeHandler::urlFor(m_package, QStringLiteral("index.html")));
    QVERIFY(loaded.wait(20000));
    QVERIFY(loaded.at(0).at(0).toBool());

    // The page's own function starts the read and leaves its answer in a variable later, so that
    // variable is polled for up to 10 s. Silence is returned as a text of its own, so that it
    // appears in the message of a failed check.
    const auto probe = [&](const QString &address) {
        view.page()->runJavaScript(QStringLiteral("probe(%1)").arg(JsStringLiteral(address)));
        QString result;
        const bool answered = QTest::qWaitFor(
            [&] {
                result = evaluate(view.page(), QStringLiteral("window.probeResult")).toString();
                return !result.isEmpty();
            },
            10000);
        return answered ? result : QStringLiteral("no answer");
    };
    // A file of the package must be readable first. Without this, a probe that never reads
    // anything would pass all the refusals below.
    QVERIFY(
        probe(QStringLiteral("config.js")).startsWith(QLatin1String("read:window.playerConfig")));
    // Three addresses climb out by the parent folder, two of them with the dots or the slash
    // percent-encoded. The fourth goes through the link inside the package, and the last names a
    // file that does not exist.
    for (const QString &address :
         {QStringLiteral("../secret.txt"), QStringLiteral("%2e%2e/secret.txt"),
          QStringLiteral("..%2fsecret.txt"), QStringLiteral("link.txt"),
          QStringLiteral("missing.txt")}) {
        const QString result = probe(address);
        // Two separate conditions: the text of the outside file must not appear in the answer, and
        // no read may succeed, whatever it returned.
        QVERIFY2(!result.contains(QLatin1String("secret")), qPrintable(address + ": " + result));
        QVERIFY2(!result.startsWith(QLatin1String("read:")), qPrintable(address + ": " + result));
    }
    // A folder nobody registered has no address at all.
    QVERIFY(PPTPackageSchemeHandler::urlFor(m_dir.filePath(QStringLiteral("none")),
                                            QStringLiteral("index.html"))
                .isEmpty());
}

// The slide window in a class: the demo deck's package (the fixture player) through the
// courseware cache, moves, the room's records, the snapshot, recovery after a crash.
class tst_PPTWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void teacherMovesAndTriggers();
    void factoryChoice_data();
    void factoryChoice();
    void recoversAfterRendererCrash();
    void studentFollowsTheRoom();
    void geometry_data();
    void geometry();
    void loadFailureRetriesTheConvertedUrl();
    void convertedAddressOnlyFromTheWeb_data();
    void convertedAddressOnlyFromTheWeb();
    void backgroundPausesMedia_data();
    void backgroundPausesMedia();
    void reentryKeepsThePosition();
    void canvasLayout_data();
    void canvasLayout();
    void stepsAfterPlacingAPicture();

private:
    // Besides returning the window it stores it in m_window, from where cleanup deletes it.
    // Callers must not delete it.
    PPTWebEngineView *openDeck(bool operable, quint16 id = 11);
    QString lastCall();
    QStringList mediaMessages(const Zontra::Test::Participant &who) const;
    int kvNotifies(const Zontra::Test::Participant &who, uint32_t key) const;

    // Started once for the suite, while the tests enter it for themselves and cleanup leaves it
    // after each.
    RoomFixture m_room;
    // Null in the tests that use a whole classroom window, which deletes itself on close; deleting
    // a null pointer in cleanup does nothing.
    QPointer<PPTWebEngineView> m_window;
};

void tst_PPTWindow::initTestCase()
{
    QVERIFY(m_room.start(RoomFixture::NoExtras, kDemoTeacher));
    InstallSettings::SetFrameworksDir(QStringLiteral(LS_PDF_PLUGIN_DIR));
    applySkin();
}

// Runs after each test, a failed one as well. The window goes first, while the room is still
// there, and the QPointer becomes null by itself, so the next test starts without a window.
void tst_PPTWindow::cleanup()
{
    delete m_window;
    m_room.leave();
}

void tst_PPTWindow::cleanupTestCase()
{
    m_room.stop();
}

// Opens the demo deck from the package address and brings it to the front. Gives null if the page
// is not loaded, or the click counts of its three slides are not known, within 30 s; the callers
// check for that before they use the window.
PPTWebEngineView *tst_PPTWindow::openDeck(bool operable, quint16 id)
{
    const QString deck = m_room.baseUrl() + QStringLiteral("cdn/drive/课件/分数练习.pptx");
    CoursewareInfo info;
    info.cw_id = id;
    info.cw_zorder = 2;
    info.operable = operable;
    info.cw_type = CW_PPT;
    info.cw_name = QStringLiteral("分数练习.pptx");
    info.cw_ori_url = deck;
    info.cw_conv_url = deck + QStringLiteral(".h5/index.html");
    info.cw_package_url = deck + QStringLiteral(".zip");
    // The highest z-order equals the window's own, so bringing it to the front gives it no new
    // one: teacherMovesAndTriggers finds nothing sent after loading. studentFollowsTheRoom raises
    // the maximum to 5 to get the opposite.
    SetMaxZOrderId(2);
    m_window = new PPTWebEngineView(ClassModeLive, info, nullptr);
    m_window->resize(960, 540);
    m_window->show();
    m_window->OnBringToFront();
    if (!m_room.waitFor([&] { return m_window->isLoaded() && m_window->clickCounts().size() >= 3; },
                        30000))
        return nullptr;
    // Past the switch-in's own look at the room's position, which finds none here.
    QTest::qWait(400);
    return m_window;
}

// Reads the page's list of calls afresh each time. A command reaches the page asynchronously, so
// tests that have just sent one compare this in a retrying check.
QString tst_PPTWindow::lastCall()
{
    return evaluate(m_window->webView()->page(), QStringLiteral("calls[calls.length - 1]"))
        .toString();
}

// The deck's media records (30 with play or pause) a participant received, as
// "flag value element".
QStringList tst_PPTWindow::mediaMessages(const Zontra::Test::Participant &who) const
{
    // Reads the control messages as the participant got them, so it tests the whole way through
    // the room. Records of other kinds fail the cast and are skipped.
    QStringList seen;
    for (const auto &event : who.eventsOf("ctrl_message")) {
        const auto record = ConvertJsonToSyncCmd(QByteArray::fromStdString(event.data));
        const auto *media = dynamic_cast<const PPTTriggerSyncCommand *>(record.get());
        // Bits 1 and 2 are play and pause. A page trigger carries 4, and 4 & 3 is 0, so it is left
        // out.
        if (media && (media->flag & 3))
            seen << QStringLiteral("%1 %2 %3")
                        .arg(media->flag)
                        .arg(media->value)
                        .arg(media->element_id);
    }
    return seen;
}

// The event carries the key in its field b, and a courseware's key is its id. One notification
// stands for one write, which lets the tests check that a move is written exactly once.
int tst_PPTWindow::kvNotifies(const Zontra::Test::Participant &who, uint32_t key) const
{
    int count = 0;
    for (const auto &event : who.eventsOf("kv_op_notify"))
        count += event.b == key ? 1 : 0;
    return count;
}

void tst_PPTWindow::teacherMovesAndTriggers()
{
    QVERIFY(m_room.enter(9));
    // Joins before the deck is opened, so that a write during loading would be seen as well. The
    // student comes with 6, the teacher with 9, here and in the other tests.
    Zontra::Test::Participant &student =
        m_room.participant(kDemoStudent.uid, 6, kDemoStudent.nickName);
    PPTWebEngineView *window = openDeck(true);
    QVERIFY(window);
    QCOMPARE(window->clickCounts(), QVector<int>({2, 1, 0}));
    QCOMPARE(window->currentSlide(), 1);
    QVERIFY(!window->inputOverlay()->isHidden());
    m_room.settle();
    QCOMPARE(kvNotifies(student, 11), 0); // loading sends nothing

    // Right: one step on an old player is the player's own next; one record once there.
    window->inputOverlay()->setFocus();
    // From slide 1, step 0 the key leads to step 1. The target is the very next position, so the
    // player gets Next() and not a jump.
    QTest::keyClick(window->inputOverlay(), Qt::Key_Right);
    QTRY_COMPARE_WITH_TIMEOUT(window->currentStep(), 1, 5000);
    QCOMPARE(lastCall(), QStringLiteral("Next()"));
    QVERIFY(m_room.waitFor([&] { return kvNotifies(student, 11) == 1; }));
    // The store keeps the record as JSON under the courseware's id. It is decoded again to check
    // that the new position travels together with the unchanged z-order 2.
    const auto stored = ConvertJsonToSyncCmd(QByteArray::fromStdString(m_room.store().at(11)));
    auto *state = dynamic_cast<PPTSyncCommand *>(stored.get());
    QVERIFY(state);
    QCOMPARE(state->slide, 1);
    QCOMPARE(state->step, 1);
    QCOMPARE(state->cw_zorder, 2);

    // The page bar: a page beyond the deck goes to the last slide, by a jump.
    emit window->pageToolbar()->currentPageChanged(9);
    // 9 is limited to the three slides of the deck. The call names the step first, so
    // GotoStep(0,3,1) is slide 3, step 0.
    QTRY_COMPARE_WITH_TIMEOUT(window->currentSlide(), 3, 5000);
    QCOMPARE(lastCall(), QStringLiteral("GotoStep(0,3,1)"));
    QVERIFY(m_room.waitFor([&] { return kvNotifies(student, 11) == 2; }));
    // The board counts its pages from 0, so slide 3 is page 2.
    QCOMPARE(window->board()->page(), 2);
    m_room.settle();
    // Counted again after the room has settled, since the wait above stops at the second
    // notification and would not see a third.
    QCOMPARE(kvNotifies(student, 11), 2);

    // A trigger of the page reaches the others as a control message.
    evaluate(window->webView()->page(), QStringLiteral("playerSend({type: 13, id: 7})"));
    QVERIFY(m_room.waitFor([&] {
        for (const auto &event : student.eventsOf("ctrl_message")) {
            // Searched as text, so this depends on the record being written without blanks after
            // the colons.
            if (event.data.find("\"type\":30") != std::string::npos &&
                event.data.find("\"flag\":4") != std::string::npos &&
                event.data.find("\"value\":7") != std::string::npos)
                return true;
        }
        return false;
    }));
    QVERIFY(QDir().mkpath(QStringLiteral(LS_GRAB_DIR)));
    QTest::qWait(300);
    QVERIFY(window->grab().save(QStringLiteral(LS_GRAB_DIR "/ppt_window_teacher.png")));
}

// Each row names a player version, whether the page is playing, where the deck stands and where it
// should go, and the one call that must reach the player. The calls are written with the step
// before the slide.
void tst_PPTWindow::factoryChoice_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("fromSlide");
    QTest::addColumn<int>("fromStep");
    QTest::addColumn<int>("toSlide"); // 0: one step back
    QTest::addColumn<int>("toStep");
    QTest::addColumn<QString>("call");

    // The demo deck's click counts are [2, 1, 0].
    QTest::newRow("step ahead") << 0 << false << 1 << 1 << 1 << 2 << "Next()";
    QTest::newRow("step back") << 0 << false << 1 << 1 << 1 << 0 << "Prev()";
    // Slide 1 has two clicks, so step 2 is its last position and the start of slide 2 comes right
    // after it. Next() is therefore enough even across slides.
    QTest::newRow("last step to next slide") << 0 << false << 1 << 2 << 2 << 0 << "Next()";
    // From slide 1, step 1 to slide 3 is more than one position, so only a jump gets there.
    QTest::newRow("far") << 0 << false << 1 << 1 << 3 << 0 << "GotoStep(0,3,1)";
    // The same move as in the first row, but a playing page gets a jump instead of Next(). The row
    // after it shows the same for player version 1.
    QTest::newRow("playing") << 0 << true << 1 << 1 << 1 << 2 << "GotoStep(2,1,1)";
    QTest::newRow("newer player") << 1 << false << 1 << 1 << 1 << 2 << "GotoStep(2,1,1)";
    QTest::newRow("previous within slide") << 0 << false << 2 << 1 << 0 << 0 << "Prev()";
    QTest::newRow("previous from slide 1") << 0 << false << 1 << 0 << 0 << 0 << "Prev()";
    QTest::newRow("previous, newer player") << 1 << false << 1 << 0 << 0 << 0 << "GotoStep(2,0,1)";
}

// Brings the page and the window into the state of the row, then gives one command and compares
// the call that arrives.
void tst_PPTWindow::factoryChoice()
{
    QFETCH(int, version);
    QFETCH(bool, playing);
    QFETCH(int, fromSlide);
    QFETCH(int, fromStep);
    QFETCH(int, toSlide);
    QFETCH(int, toStep);
    QFETCH(QString, call);

    QVERIFY(m_room.enter(6));
    PPTWebEngineView *window = openDeck(false);
    QVERIFY(window);
    QWebEnginePage *page = window->webView()->page();
    // The page is moved directly, without a command of the window. The window learns the position
    // from the page's report, and that has to be in before the next step, because the choice of
    // the call depends on it.
    evaluate(page, QStringLiteral("GotoStep(%1, %2, 1)").arg(fromStep).arg(fromSlide));
    QTRY_VERIFY_WITH_TIMEOUT(
        window->currentSlide() == fromSlide && window->currentStep() == fromStep, 5000);
    // A second start message carries the version of the row. The counts of the three slides are
    // added again after it, so 6 entries below show that the window has dealt with it before the
    // command is chosen.
    evaluate(page,
             QStringLiteral("playerSend({type: 1, total_slides: 3, version: %1})").arg(version));
    if (playing)
        evaluate(page, QStringLiteral("playerSend({type: 8})"));
    QTRY_COMPARE_WITH_TIMEOUT(window->isPlaying(), playing, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(window->clickCounts().size(), 6, 5000);

    if (toSlide == 0)
        window->runCommand(PPTScriptCommandFactory::Prev, false);
    else
        window->runGotoCommand(toSlide, toStep, false);
    QTRY_COMPARE_WITH_TIMEOUT(lastCall(), call, 5000);
}

// The position is first written to the room once. From then on the number of notifications must
// stay 1, whatever the restarted page reports.
void tst_PPTWindow::recoversAfterRendererCrash()
{
    QVERIFY(m_room.enter(9));
    Zontra::Test::Participant &student =
        m_room.participant(kDemoStudent.uid, 6, kDemoStudent.nickName);
    PPTWebEngineView *window = openDeck(true);
    QVERIFY(window);
    window->runGotoCommand(2, 1, true);
    QVERIFY(m_room.waitFor([&] { return kvNotifies(student, 11) == 1; }));
    m_room.settle();

    // Done twice, because the recovery must leave the window able to recover again.
    for (int round = 0; round < 2; ++round) {
        // Listens before the process is killed, so that the end of the new loading cannot be
        // missed.
        QSignalSpy loadingEnd(window, &PPTWebEngineView::signal_pptLoadingEnd);
        const qint64 pid = window->webView()->page()->renderProcessPid();
        QVERIFY(pid > 0);
        // SIGKILL cannot be caught, so the renderer ends without any farewell to the window. A
        // result of 0 means the signal was sent.
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QVERIFY(loadingEnd.wait(30000));
        // The page starts over at slide 1 and is brought back to where the class was.
        QTRY_COMPARE_WITH_TIMEOUT(lastCall(), QStringLiteral("GotoStep(1,2,1)"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(window->currentSlide() == 2 && window->currentStep() == 1, 5000);
        m_room.settle();
        // Neither the restart at slide 1 nor the jump back to slide 2, step 1 may be written: the
        // class has not moved.
        QCOMPARE(kvNotifies(student, 11), 1);
    }
}

void tst_PPTWindow::studentFollowsTheRoom()
{
    QVERIFY(m_room.enter(6));
    Zontra::Test::Participant &teacher =
        m_room.participant(kDemoTeacher.uid, 9, kDemoTeacher.nickName);
    PPTWebEngineView *window = openDeck(false);
    QVERIFY(window);

    // Builds the bytes as they lie in the room's store, for the id that openDeck uses by default.
    // They can be given both to the store and to the window.
    const auto record = [](int slide, int step, int zorder) {
        PPTSyncCommand state;
        state.cw_id = 11;
        state.cw_zorder = zorder;
        state.slide = slide;
        state.step = step;
        return ConvertSyncCmdToJson(&state);
    };
    // A snapshot (3, 2): positions passed on the way neither turn the board nor send.
    evaluate(window->webView()->page(), QStringLiteral("reportOnTheWay = [[1, 0], [2, 5]]"));
    window->HandleInitSyncCmd(ConvertJsonToSyncCmd(record(3, 2, 2)));
    // Set as soon as the record is taken and cleared once the deck is there. Waiting for the end
    // therefore also waits past the positions reported on the way.
    QVERIFY(window->isApplyingTarget());
    QTRY_VERIFY_WITH_TIMEOUT(!window->isApplyingTarget(), 5000);
    QCOMPARE(window->currentSlide(), 3);
    QCOMPARE(window->currentStep(), 2);
    QCOMPARE(window->board()->page(), 2);

    // A live record of the teacher's is applied; the same again only touches the bar.
    const QByteArray live = record(2, 1, 2);
    // The record goes into the store from the teacher's side, and the window then gets the same
    // bytes by hand. The comparison of the store below shows that following the teacher wrote
    // nothing of the student's.
    QCOMPARE(teacher.kvSet(11, live.toStdString()), 0);
    m_room.settle();
    window->HandleSyncCmd(ConvertJsonToSyncCmd(live));
    QTRY_VERIFY_WITH_TIMEOUT(window->currentSlide() == 2 && window->currentStep() == 1, 5000);
    window->HandleSyncCmd(ConvertJsonToSyncCmd(live));
    QTest::qWait(200);
    QCOMPARE(lastCall(), QStringLiteral("GotoStep(1,2,1)"));
    m_room.settle();
    QCOMPARE(QByteArray::fromStdString(m_room.store().at(11)), live); // nothing written back

    // The student's page wanders off; a click raises the window and writes back the
    // room's position with the new z-order, never the student's own.
    evaluate(window->webView()->page(), QStringLiteral("GotoStep(0, 3, 1)"));
    QTRY_COMPARE_WITH_TIMEOUT(window->currentSlide(), 3, 5000);
    // Puts the window, at z-order 2, below the highest. The click must raise it, and the next
    // number after 5 is the 6 found in the record.
    SetMaxZOrderId(5);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(
        m_room.waitFor([&] { return QByteArray::fromStdString(m_room.store().at(11)) != live; }));
    const auto stored = ConvertJsonToSyncCmd(QByteArray::fromStdString(m_room.store().at(11)));
    auto *state = dynamic_cast<PPTSyncCommand *>(stored.get());
    QVERIFY(state);
    // The page stands on slide 3 by now, so slide 2, step 1 can only come from the teacher's
    // record.
    QCOMPARE(state->slide, 2);
    QCOMPARE(state->step, 1);
    QCOMPARE(state->cw_zorder, 6);

    // A web-slide trigger for someone else is ignored; one for all runs as text.
    PPTH5TriggerSyncCommand other;
    other.to_uid = kDemoStudent2.uid;
    other.slide = 2;
    other.xpath = QStringLiteral("//p");
    window->HandleH5TriggerSyncCmd(&other);
    // A copy addressed to everybody, which is what 0 stands for. It has another path than the
    // ignored one, so the last call tells which of the two was run.
    PPTH5TriggerSyncCommand all = other;
    all.to_uid = 0;
    all.xpath = QStringLiteral("//p[@id=\"a\"]\");hacked=1;(\"");
    window->HandleH5TriggerSyncCmd(&all);
    QTRY_COMPARE_WITH_TIMEOUT(
        lastCall(), QStringLiteral("activeClick(2,%1)").arg(JsStringLiteral(all.xpath)), 5000);
    QVERIFY(!evaluate(window->webView()->page(), QStringLiteral("window.hacked === 1")).toBool());
}

void tst_PPTWindow::geometry_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("page");
    // No init record yet: a 16:9 deck.
    QTest::newRow("square") << QSize(1000, 1000) << QRect(0, 219, 1000, 562);
    // The height limits here: 500 * 16 / 9 is 888 with the fraction cut, and (2000 - 888) / 2
    // leaves 556 on the left. In the square frame the width limits: 1000 * 9 / 16 gives 562, with
    // 219 above it.
    QTest::newRow("wide") << QSize(2000, 500) << QRect(556, 0, 888, 500);
    QTest::newRow("exact") << QSize(1600, 900) << QRect(0, 0, 1600, 900);
    // 301 * 16 / 9 gives 535, and (999 - 535) / 2 gives 232, so both odd sides must come out in
    // whole pixels.
    QTest::newRow("odd halves") << QSize(999, 301) << QRect(232, 0, 535, 301);
}

// Gives the window no address and enters no room: the place of the page follows from the frame's
// size and the default proportions alone.
void tst_PPTWindow::geometry()
{
    QFETCH(QSize, frame);
    QFETCH(QRect, page);
    CoursewareInfo info;
    info.cw_id = 11;
    info.cw_type = CW_PPT;
    info.cw_name = QStringLiteral("分数练习.pptx");
    m_window = new PPTWebEngineView(ClassModeLive, info, nullptr);
    m_window->resize(frame);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    auto *content = m_window->findChild<QFrame *>(QStringLiteral("PPTWebEngineViewContentFrame"));
    QVERIFY(content);
    // The content frame gets its size from the layout, possibly after the window is exposed, so
    // this is retried; the overlay is compared only when the frame has its final size.
    QTRY_COMPARE(content->size(), frame);
    QCOMPARE(m_window->inputOverlay()->geometry(), page);
    QCOMPARE(m_window->initInfo().width, 16);
    QCOMPARE(m_window->initInfo().height, 9);
}

// Starts with a deck that has loaded from its package, so the failure is brought about on a
// working window. Until then there is no panel at all.
void tst_PPTWindow::loadFailureRetriesTheConvertedUrl()
{
    QVERIFY(m_room.enter(9));
    PPTWebEngineView *window = openDeck(true);
    QVERIFY(window);
    CustomWebEngineView *view = window->webView();
    QCOMPARE(view->url().scheme(), QLatin1String(kPackageUrlScheme));
    QVERIFY(!window->findChild<LoadFailPanel *>());

    // Nothing listens there: the page fails to load.
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    view->load(QUrl(QStringLiteral("http://127.0.0.1:1/deck/index.html")));
    QVERIFY(loaded.wait(20000));
    QVERIFY(!loaded.last().at(0).toBool());
    auto *panel = window->findChild<LoadFailPanel *>();
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    // The panel covers the parent of the web view completely, so nothing of the failed page shows
    // beside it.
    QCOMPARE(panel->size(), view->parentWidget()->size());
    QVERIFY(QDir().mkpath(QStringLiteral(LS_GRAB_DIR)));
    QVERIFY(window->grab().save(QStringLiteral(LS_GRAB_DIR "/ppt_window_loadfail.png")));

    // The retry plays the converted address from the network, not the package again.
    QSignalSpy loadingEnd(window, &PPTWebEngineView::signal_pptLoadingEnd);
    auto *reload = panel->findChild<QPushButton *>();
    QVERIFY(reload);
    QTest::mouseClick(reload, Qt::LeftButton);
    // Hidden by the click itself, before the result of the new load is known. The second check at
    // the end shows that it stays hidden after a success.
    QVERIFY(panel->isHidden());
    QVERIFY(loadingEnd.wait(20000));
    QCOMPARE(view->url(), QUrl(window->GetCoursewareInfo().cw_conv_url));
    // The same spy has gone on collecting since the failure, so its last entry belongs to the
    // retry.
    QVERIFY(loaded.last().at(0).toBool());
    QVERIFY(panel->isHidden());
}

void tst_PPTWindow::convertedAddressOnlyFromTheWeb_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("local file") << "file:///etc/hostname";
    QTest::newRow("package scheme")
        << QStringLiteral("%1://deck/index.html").arg(kPackageUrlScheme);
}

// A record's converted address that is no web page loads nothing, and a retry neither.
void tst_PPTWindow::convertedAddressOnlyFromTheWeb()
{
    QFETCH(QString, address);
    QVERIFY(m_room.enter(9));
    CoursewareInfo info;
    info.cw_id = 11;
    info.cw_zorder = 2;
    info.operable = true;
    info.cw_type = CW_PPT;
    info.cw_name = QStringLiteral("分数练习.pptx");
    info.cw_ori_url = m_room.baseUrl() + QStringLiteral("cdn/drive/课件/分数练习.pptx");
    // Only the original and the converted address are filled in, no package, so the converted one
    // is what is left to play.
    info.cw_conv_url = address;
    SetMaxZOrderId(2);
    m_window = new PPTWebEngineView(ClassModeLive, info, nullptr);
    m_window->resize(960, 540);
    m_window->show();
    m_window->OnBringToFront();
    // The panel is looked up again on each try, because it may be created only after the address
    // is refused.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->findChild<LoadFailPanel *>() &&
                                 m_window->findChild<LoadFailPanel *>()->isVisible(),
                             10000);
    CustomWebEngineView *view = m_window->webView();
    // Either there is no web view yet or it has no address; both mean that nothing was loaded.
    QVERIFY(!view || view->url().isEmpty());
    auto *reload = m_window->findChild<LoadFailPanel *>()->findChild<QPushButton *>();
    QTest::mouseClick(reload, Qt::LeftButton);
    QTRY_VERIFY(m_window->findChild<LoadFailPanel *>()->isVisible());
    QVERIFY(!view || view->url().isEmpty());
}

void tst_PPTWindow::backgroundPausesMedia_data()
{
    QTest::addColumn<bool>("teacher");
    QTest::newRow("teacher") << true;
    QTest::newRow("student") << false;
}

// Runs the same course from both sides: a teacher's window tells the room about the media, a
// student's only handles its own page.
void tst_PPTWindow::backgroundPausesMedia()
{
    QFETCH(bool, teacher);
    QVERIFY(m_room.enter(teacher ? 9 : 6));
    // The participant who watches is always the other role, so an unexpected record of the window
    // under test would turn up here.
    Zontra::Test::Participant &other =
        teacher ? m_room.participant(kDemoStudent.uid, 6, kDemoStudent.nickName)
                : m_room.participant(kDemoTeacher.uid, 9, kDemoTeacher.nickName);
    PPTWebEngineView *window = openDeck(teacher);
    QVERIFY(window);
    QWebEnginePage *page = window->webView()->page();

    // The page plays an element: only the teacher tells the others.
    evaluate(page,
             QStringLiteral("playerSend({type: 12, id: \"v1\", is_play: true, pos: 12.3456})"));
    if (teacher) {
        QVERIFY(m_room.waitFor([&] { return mediaMessages(other).size() == 1; }));
        // The page reports seconds and the record holds whole milliseconds: 12.3456 is cut to
        // 12345, not rounded to 12346.
        QCOMPARE(mediaMessages(other).first(), QStringLiteral("1 12345 v1"));
    } else {
        // A student learns of the element from the teacher's record.
        QTest::qWait(300);
        PPTTriggerSyncCommand play;
        play.cw_id = 11;
        play.element_id = QStringLiteral("v1");
        play.flag = 1;
        play.value = 12345;
        window->HandleTriggerSyncCmd(&play);
        QTRY_COMPARE_WITH_TIMEOUT(lastCall(), QStringLiteral("SetMediaState(\"v1\",1,12.345)"),
                                  5000);
    }

    // Behind another window the element pauses where it was; the teacher's others pause
    // it at the whole second.
    window->OnBringToBackground();
    // The window's own page is paused at the exact 12.345, without a jump in the picture.
    QTRY_COMPARE_WITH_TIMEOUT(lastCall(), QStringLiteral("SetMediaState(\"v1\",0,12.345)"), 5000);
    if (teacher) {
        QVERIFY(m_room.waitFor([&] { return mediaMessages(other).size() == 2; }));
        // In the record 12345 is cut to the full second, 12000. Flag 2 is the pause, after the 1
        // of the play record.
        QCOMPARE(mediaMessages(other).last(), QStringLiteral("2 12000 v1"));
    } else {
        m_room.settle();
        QVERIFY(mediaMessages(other).isEmpty());
    }
}

// Leaving and entering again: the deck goes back to where the class was, and neither
// window writes a position its page has not reported, though both are raised before
// their pages are there.
void tst_PPTWindow::reentryKeepsThePosition()
{
    // Gives the first window of a kind, or null when there is none. The cast of the null pointer
    // is needed because all returns of a lambda must have the same type.
    const auto windowOf = [](CanvasView *canvas, CoursewareType kind) {
        for (quint16 id : canvas->GetCWIds()) {
            if (canvas->GetCWWidget(id)->GetType() == kind)
                return canvas->GetCWWidget(id);
        }
        return static_cast<CoursewareBaseWidget *>(nullptr);
    };
    // A web courseware whose page takes its time.
    ScriptedReply page = ScriptedReply::text("<html><body>分数游戏</body></html>");
    page.setHeader("Content-Type", "text/html; charset=utf-8");
    // The answer takes 3 s, so the web courseware is still without a page when its tab is clicked
    // after the second entry.
    page.delayMs = 3000;
    m_room.service()->addRoute(QStringLiteral("GET"), QStringLiteral("/slow/lesson.html"), page);

    QPointer<ClassroomWindow> classroom = liveClassroom();
    QVERIFY(m_room.enter(9));
    Zontra::Test::Participant &student =
        m_room.participant(kDemoStudent.uid, 6, kDemoStudent.nickName);
    CanvasView *canvas = classroom->GetCanvasView();
    canvas->OpenH5CW(m_room.baseUrl() + QStringLiteral("slow/lesson.html"),
                     QStringLiteral("分数游戏"));
    const QString deckUrl = m_room.baseUrl() + QStringLiteral("cdn/drive/课件/分数练习.pptx");
    FSFileResponse file;
    file.filepath = QStringLiteral("/课件/分数练习.pptx");
    file.fileurl = deckUrl;
    file.transurl = deckUrl + QStringLiteral(".h5/index.html");
    file.trans_zip_url = deckUrl + QStringLiteral(".zip");
    file.trans_status = 2;
    file.upload_status = 2;
    const std::unique_ptr<FileItem> item(FileItem::createFileItem(file));
    canvas->OnOpenFileSysFile(item.get());
    auto *deck = qobject_cast<PPTWebEngineView *>(windowOf(canvas, CW_PPT));
    QVERIFY(deck);
    QVERIFY(
        m_room.waitFor([&] { return deck->isLoaded() && deck->clickCounts().size() >= 3; }, 30000));
    // The position the class has to find again. It differs from the start at slide 1, step 0, so a
    // deck that merely starts over would be noticed.
    deck->runGotoCommand(2, 1, true);
    const quint16 deckId = deck->GetId();
    // Fetches the store anew on each call, so it can be used in a waiting condition. A missing key
    // gives null, and storedAt below counts that as not yet there.
    const auto stored = [&](quint16 id) -> std::shared_ptr<BaseCmd> {
        const auto store = m_room.store();
        const auto found = store.find(id);
        return found == store.end()
                   ? nullptr
                   : ConvertJsonToSyncCmd(QByteArray::fromStdString(found->second));
    };
    const auto storedAt = [&](int slide, int step) {
        const auto state = std::dynamic_pointer_cast<const PPTSyncCommand>(stored(deckId));
        return state && state->slide == slide && state->step == step;
    };
    QVERIFY(m_room.waitFor([&] { return storedAt(2, 1); }));

    // Out and in again, the student staying in the room.
    classroom->close();
    QTRY_VERIFY_WITH_TIMEOUT(classroom.isNull(), 5000);
    m_room.settle();
    // Drops what the student was told in the first round, once the room has settled. The loop at
    // the end then sees only what the second entry caused.
    student.clearEvents();
    classroom = liveClassroom();
    QVERIFY(m_room.enter(9));
    canvas = classroom->GetCanvasView();
    // The old window has taken its canvas and deck with it, so both must be looked up again.
    // Nothing is opened here: the two coursewares are in the canvas after entering the room.
    deck = qobject_cast<PPTWebEngineView *>(windowOf(canvas, CW_PPT));
    auto *web = qobject_cast<H5OperableCourseware *>(windowOf(canvas, CW_H5));
    QVERIFY(deck && web);
    QSignalSpy webLoaded(web->webView(), &QWebEngineView::loadFinished);
    QCOMPARE(deck->GetId(), deckId);
    QVERIFY(!deck->isLoaded());
    // Raises one window and then the other while the deck is not loaded, which the checks before
    // and after confirm. A raise may write a record, and this is the moment when the page has
    // reported no position.
    canvas->onTabbarTabClicked(short(web->GetId()));
    canvas->onTabbarTabClicked(short(deckId));
    QVERIFY(!deck->isLoaded());
    QVERIFY(m_room.waitFor(
        [&] { return deck->isLoaded() && deck->currentSlide() == 2 && deck->currentStep() == 1; },
        30000));
    QVERIFY(webLoaded.wait(10000));
    m_room.settle();
    QVERIFY(storedAt(2, 1));
    for (const auto &event : student.eventsOf("kv_op_notify")) {
        const auto record = ConvertJsonToSyncCmd(QByteArray::fromStdString(event.data));
        // A position that is not known yet is -1, as in an empty PPTSyncInfo. Such a record would
        // throw the whole class off its slide, so every deck record sent must have a real slide
        // and step.
        if (const auto *state = dynamic_cast<const PPTSyncCommand *>(record.get()))
            QVERIFY2(state->slide >= 1 && state->step >= 0, event.data.c_str());
        // The web courseware must not have written any record at all.
        QVERIFY2(!dynamic_cast<const H5CWSyncCommand *>(record.get()), event.data.c_str());
    }
    classroom->close();
    QTRY_VERIFY_WITH_TIMEOUT(classroom.isNull(), 5000);
}

void tst_PPTWindow::canvasLayout_data()
{
    // A screen's size (the window sizes itself on it) or the window's own size.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("screen");
    QTest::newRow("780x530") << QSize(780, 530) << false;
    QTest::newRow("1000x700") << QSize(1000, 700) << false;
    QTest::newRow("1280x720") << QSize(1280, 720) << true;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << true;
}

// The buttons and bars beside the canvas leave the courseware's own controls free: the
// deck's page (whose player shows its page number in its corner) and page bar, the PDF's
// scroll bar.
void tst_PPTWindow::canvasLayout()
{
    // The size is not constant: for a screen row it is replaced below by the size the window would
    // choose there, and the end of the test compares with that.
    QFETCH(QSize, size);
    QFETCH(bool, screen);
    QPointer<ClassroomWindow> classroom = liveClassroom();
    QVERIFY(m_room.enter(9));
    classroom->show();
    QVERIFY(QTest::qWaitForWindowExposed(classroom));
    const int titleBar = classroom->GetTitleBar()->height();
    const QWidget *canvasFrame = classroom->GetCanvasView()->parentWidget();
    // The height of the strip between the title bar and the canvas frame, measured on the shown
    // window because it is 0 or meaningless before the layout.
    const int cameras = canvasFrame->mapTo(classroom, QPoint()).y() - titleBar;
    QVERIFY(cameras > 0);
    // Sized as the window sizes itself on such a screen, below its title bar and cameras.
    if (screen)
        size = ClassroomWindow::sizeFor(QRect(QPoint(), size), titleBar, cameras).size();
    classroom->resize(size);
    CanvasView *canvas = classroom->GetCanvasView();
    const QWidget *frame = canvasFrame;
    // The widgets have different parents, so all rectangles are brought into the coordinates of
    // the classroom window before they are compared.
    const auto area = [&](const QWidget *widget) {
        return QRect(widget->mapTo(classroom, QPoint()), widget->size());
    };
    const QWidget *chat = frame->findChild<QPushButton *>(QStringLiteral("BottomChatRoomButton"));
    const QWidget *users = frame->findChild<QPushButton *>(QStringLiteral("BottomUserListButton"));
    const QWidget *toolbar = frame->findChild<MainToolbarView *>();
    QVERIFY(chat && users && toolbar);
    // The contest button is asked for on each try, as it may not exist yet. The list after this
    // takes the pointers once, so all four have to be there.
    QTRY_VERIFY(chat->isVisible() && users->isVisible() && toolbar->isVisible() &&
                canvas->GetPKButton() && canvas->GetPKButton()->isVisible());
    const QList<const QWidget *> sideControls{chat, users, toolbar, canvas->GetPKButton()};
    // Tells whether a courseware control is free of the four side controls. It names both widgets
    // in a warning, because the check that uses it would only report false.
    const auto clear = [&](const QRect &rect, const char *what) {
        for (const QWidget *control : sideControls) {
            if (rect.intersects(area(control))) {
                qWarning() << what << rect << "under" << control->objectName() << area(control);
                return false;
            }
        }
        return true;
    };
    // The bars and the contest button stand whole inside the frame, none over another.
    const auto apart = [&] {
        const QRect inside = area(frame);
        for (int i = 0; i < sideControls.size(); ++i) {
            const QRect one = area(sideControls[i]);
            if (!inside.contains(one)) {
                qWarning() << sideControls[i]->objectName() << one << "outside" << inside;
                return false;
            }
            // Starts after i, so each pair is compared once: six pairs for the four controls.
            for (int j = i + 1; j < sideControls.size(); ++j) {
                if (one.intersects(area(sideControls[j]))) {
                    qWarning() << sideControls[i]->objectName() << one << "over"
                               << sideControls[j]->objectName() << area(sideControls[j]);
                    return false;
                }
            }
        }
        return true;
    };
    // The row's name is part of the file name, so the pictures of the four sizes do not overwrite
    // each other.
    const auto grab = [&](const QString &kind) {
        const QString dir = QStringLiteral(LS_GRAB_DIR);
        return QDir().mkpath(dir) &&
               classroom->grab().save(QStringLiteral("%1/canvas_layout_%2_%3.png")
                                          .arg(dir, kind, QLatin1String(QTest::currentDataTag())));
    };
    // Opens a drive file as a click in the file list would and gives the window then on display.
    // An empty suffix for the converted address, as for the PDF, means that the file itself is
    // played.
    const auto open = [&](const QString &name, const QString &converted, const QString &package) {
        FSFileResponse file;
        file.filepath = QStringLiteral("/课件/") + name;
        file.fileurl = m_room.baseUrl() + QStringLiteral("cdn/drive/课件/") + name;
        file.transurl = converted.isEmpty() ? file.fileurl : file.fileurl + converted;
        file.trans_zip_url = package.isEmpty() ? QString() : file.fileurl + package;
        file.trans_status = 2;
        file.upload_status = 2;
        const std::unique_ptr<FileItem> item(FileItem::createFileItem(file));
        canvas->OnOpenFileSysFile(item.get());
        return canvas->GetCurrDisplayWidget();
    };

    auto *pdf = qobject_cast<PDFView *>(open(QStringLiteral("第一课.pdf"), QString(), QString()));
    QVERIFY(pdf);
    QVERIFY(m_room.waitFor(
        [&] {
            // The scroll bar must be visible as well, since its place is what the test measures
            // next.
            return pdf->IsOpened() && pdf->GetPDFBoard()->isReady() &&
                   pdf->GetPDFBoard()->verticalScrollBar()->isVisible();
        },
        10000));
    QTest::qWait(500); // the tabs' entry
    QVERIFY(grab(QStringLiteral("pdf")));
    QVERIFY(clear(area(pdf->GetPDFBoard()->verticalScrollBar()), "PDF scroll bar"));
    QVERIFY(apart());

    auto *deck = qobject_cast<PPTWebEngineView *>(open(
        QStringLiteral("分数练习.pptx"), QStringLiteral(".h5/index.html"), QStringLiteral(".zip")));
    QVERIFY(deck);
    QVERIFY(m_room.waitFor([&] { return deck->isLoaded(); }, 30000));
    // Shown by hand, so that the bar is there to be measured and seen in the picture.
    deck->pageToolbar()->show();
    QTest::qWait(500); // the loading mark's fade
    QVERIFY(grab(QStringLiteral("deck")));
    QVERIFY(clear(area(deck->webView()), "slide page"));
    QVERIFY(clear(area(deck->pageToolbar()), "page bar"));
    QVERIFY(apart());
    // Opening the coursewares must not have stretched the window, or the places just checked would
    // belong to another size.
    QCOMPARE(classroom->size(), size);
    classroom->close();
    QTRY_VERIFY_WITH_TIMEOUT(classroom.isNull(), 5000);
}

// Placing a picture on the deck selects the select tool; the deck still steps by a click on the
// board where no object lies and by the keys, while a drag draws the selection (selecting the
// picture it reaches) and a click on the picture, or on one's own writing, selects it; neither
// steps anybody's deck.
void tst_PPTWindow::stepsAfterPlacingAPicture()
{
    QPointer<ClassroomWindow> classroom = liveClassroom();
    QVERIFY(m_room.enter(9));
    Zontra::Test::Participant &student =
        m_room.participant(kDemoStudent.uid, 6, kDemoStudent.nickName);
    classroom->show();
    QVERIFY(QTest::qWaitForWindowExposed(classroom));
    CanvasView *canvas = classroom->GetCanvasView();
    FSFileResponse file;
    file.filepath = QStringLiteral("/课件/分数练习.pptx");
    file.fileurl = m_room.baseUrl() + QStringLiteral("cdn/drive/课件/分数练习.pptx");
    file.transurl = file.fileurl + QStringLiteral(".h5/index.html");
    file.trans_zip_url = file.fileurl + QStringLiteral(".zip");
    file.trans_status = 2;
    file.upload_status = 2;
    const std::unique_ptr<FileItem> item(FileItem::createFileItem(file));
    canvas->OnOpenFileSysFile(item.get());
    auto *deck = qobject_cast<PPTWebEngineView *>(canvas->GetCurrDisplayWidget());
    QVERIFY(deck);
    QVERIFY(
        m_room.waitFor([&] { return deck->isLoaded() && deck->clickCounts().size() >= 3; }, 30000));
    QTest::qWait(400); // past the switch-in's own look at the room's position
    QCOMPARE(deck->currentSlide(), 1);
    QCOMPARE(deck->currentStep(), 0);

    CoursewareInfo picture;
    picture.cw_type = CW_IMAGE;
    picture.cw_name = QStringLiteral("欢迎.png");
    picture.cw_ori_url = m_room.baseUrl() + QStringLiteral("cdn/drive/欢迎.png");
    canvas->OpenImageCW(picture);
    LayerBoardView *board = deck->board();
    // The tool changes at once, while the picture itself arrives later: the next two waits are for
    // its item and then for a size, without which its centre would mean nothing.
    QCOMPARE(board->getAction(), BoardActionSelect);
    QTRY_COMPARE_WITH_TIMEOUT(board->getScene()->getObjectLayer()->childItems().size(), 1, 10000);
    const QGraphicsItem *placed = board->getScene()->getObjectLayer()->childItems().first();
    QTRY_VERIFY_WITH_TIMEOUT(!placed->boundingRect().isEmpty(), 10000);
    const QPoint onPicture = board->mapFromScene(placed->sceneBoundingRect().center());
    const QPoint blank(board->viewport()->width() * 9 / 10, board->viewport()->height() * 4 / 5);
    // The point at nine tenths of the width and four fifths of the height must be empty. All the
    // blank clicks and drags below depend on it.
    QVERIFY(!board->getScene()->isStandardObject(board->mapToScene(blank)));

    // A press, moves with the button held (QTest::mouseMove would only move the cursor) and a
    // release; `held` looks at the board before the release.
    QWidget *surface = board->viewport();
    // Eight equal moves, the last one exactly at the target. They are sent straight to the
    // viewport, so the board has handled each of them before the next.
    const auto drag = [surface](const QPoint &from, const QPoint &to,
                                const std::function<void()> &held = {}) {
        QTest::mousePress(surface, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 8; ++i) {
            const QPoint at = from + (to - from) * i / 8;
            QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(surface, &move);
        }
        if (held)
            held();
        QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
    };

    // A drag on the blank board draws the selection rectangle from the press to the pointer,
    // selects nothing there and steps nobody's deck; the rectangle goes with the release.
    const QPoint dragTo = blank - QPoint(60, 40);
    drag(blank, dragTo, [&] {
        const auto *band = dynamic_cast<const BoardSelectionIndicator *>(
            board->getScene()->getCurrentMouseHandler());
        QVERIFY(band && band->isVisible());
        QCOMPARE(band->getType(), BoardSelectionIndicator::Adjust);
        // The indicator's rectangle is in its own coordinates and goes through the scene to the
        // viewport, where the mouse points are. The rounding on the way is why 3 pixels of
        // difference are allowed.
        const QRect drawn = board->mapFromScene(band->mapRectToScene(band->rect())).boundingRect();
        const QRect dragged = QRect(dragTo, blank).normalized();
        const auto near = [](const QPoint &a, const QPoint &b) {
            return (a - b).manhattanLength() <= 3;
        };
        QVERIFY2(near(drawn.topLeft(), dragged.topLeft()) &&
                     near(drawn.bottomRight(), dragged.bottomRight()),
                 qPrintable(QStringLiteral("drawn at %1,%2 to %3,%4")
                                .arg(drawn.left())
                                .arg(drawn.top())
                                .arg(drawn.right())
                                .arg(drawn.bottom())));
        QVERIFY(classroom->grab().save(QStringLiteral(LS_GRAB_DIR "/ppt_window_select_drag.png")));
    });
    // A failed check inside the callback leaves only the callback, so the test has to stop itself
    // here.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!board->getScene()->getCurrentMouseHandler());
    QVERIFY(board->getScene()->selectedItems().isEmpty());
    // Nothing signals that a step did not happen, so the test gives it time to show before it
    // compares.
    QTest::qWait(300);
    QCOMPARE(deck->currentStep(), 0);

    // A click there steps, the keys too.
    QTest::mouseClick(surface, Qt::LeftButton, {}, blank);
    QTRY_COMPARE_WITH_TIMEOUT(deck->currentStep(), 1, 5000);
    // The keys go to the board and not to the deck's input overlay, since the board is what has
    // the select tool.
    QTest::keyClick(board, Qt::Key_Right);
    QTRY_COMPARE_WITH_TIMEOUT(deck->currentStep(), 2, 5000);
    QTest::keyClick(board, Qt::Key_Left);
    QTRY_COMPARE_WITH_TIMEOUT(deck->currentStep(), 1, 5000);

    // A click on the picture, or a drag from the blank board over it, selects it and does not
    // step; the next blank click only ends the selection.
    for (const bool byDrag : {false, true}) {
        if (byDrag)
            drag(blank, onPicture);
        else
            QTest::mouseClick(surface, Qt::LeftButton, {}, onPicture);
        QTRY_VERIFY_WITH_TIMEOUT(!board->getScene()->selectedItems().isEmpty(), 5000);
        // This click is used up by ending the selection. The one after the loop is the same click
        // with nothing selected, and that one takes the deck from step 1 to 2.
        QTest::mouseClick(surface, Qt::LeftButton, {}, blank);
        QTest::qWait(300);
        QCOMPARE(deck->currentStep(), 1);
        QVERIFY(board->getScene()->selectedItems().isEmpty());
    }
    QTest::mouseClick(surface, Qt::LeftButton, {}, blank);
    QTRY_COMPARE_WITH_TIMEOUT(deck->currentStep(), 2, 5000);

    // The teacher writes beside the picture, takes the select tool again and clicks the writing:
    // it is selected, and no page command goes out.
    const QPoint writingFrom(surface->width() / 10, surface->height() / 5);
    const QPoint writingTo(surface->width() * 3 / 10, surface->height() / 5);
    const QPoint onWriting = (writingFrom + writingTo) / 2;
    // If the stroke lay over the picture, the click could select the picture instead and the test
    // would say nothing about the writing.
    QVERIFY(!placed->sceneBoundingRect().contains(board->mapToScene(onWriting)));
    BoardViewManager::getInstance()->setAction(BoardActionPen);
    drag(writingFrom, writingTo);
    QCOMPARE(board->getScene()->getWritingLayer()->getUnitCount(), 1);
    const BoardAbstractWritingUnit *writing =
        board->getScene()->getWritingLayer()->getUnits().first();
    QTRY_VERIFY_WITH_TIMEOUT(writing->isVisible(), 5000);
    BoardViewManager::getInstance()->setAction(BoardActionSelect);
    m_room.settle();
    // The steps taken so far have sent records of their own, so the number is noted once the room
    // has settled and only compared with itself afterwards.
    const int pageCommands = kvNotifies(student, deck->GetId());
    QTest::mouseClick(surface, Qt::LeftButton, {}, onWriting);
    QTRY_COMPARE_WITH_TIMEOUT(board->getScene()->selectedItems().size(), 1, 5000);
    // One selected item could also be the picture; the cast makes sure that it is the writing.
    QVERIFY(dynamic_cast<BoardAbstractWritingUnit *>(board->getScene()->selectedItems().first()));
    QTest::qWait(300);
    m_room.settle();
    QCOMPARE(deck->currentStep(), 2);
    QCOMPARE(kvNotifies(student, deck->GetId()), pageCommands);
    QVERIFY(QDir().mkpath(QStringLiteral(LS_GRAB_DIR)));
    QVERIFY(classroom->grab().save(QStringLiteral(LS_GRAB_DIR "/ppt_window_picture_placed.png")));
    classroom->close();
    QTRY_VERIFY_WITH_TIMEOUT(classroom.isNull(), 5000);
}

int main(int argc, char **argv)
{
    // Comes before the QApplication, because Qt WebEngine needs things such as custom URL schemes
    // to be set up before the application exists.
    PrepareWebEngine();
    QApplication app(argc, argv);
    tst_PPTWebEngine bridge;
    tst_PPTWindow window;
    // Test functions named on the command line run in the suite that has them.
    QStringList named;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (!arg.startsWith(QLatin1Char('-')))
            named << arg.section(QLatin1Char(':'), 0, 0) + QStringLiteral("()");
    }
    // True only if the suite has every named function, since QTest reports an unknown name as an
    // error. Without names the list is empty and all_of gives true, so both suites run.
    const auto runs = [&named](const QObject &suite) {
        return std::all_of(named.cbegin(), named.cend(), [&suite](const QString &function) {
            return suite.metaObject()->indexOfMethod(function.toLatin1().constData()) >= 0;
        });
    };
    int failed = 0;
    for (QObject *suite : {static_cast<QObject *>(&bridge), static_cast<QObject *>(&window)}) {
        if (runs(*suite))
            failed += QTest::qExec(suite, argc, argv);
    }
    // The sum of the failures of the suites that ran, so 0 means that none of them reported any.
    return failed;
}

#include "tst_pptwebengine.moc"
