/*
 * Drives the update window inside the test process with mouse clicks, while a local service hands
 * out patches from a bundle folder on disk. One-time setup starts the service before the bundle is
 * built, because the bundle takes the service's address. Before a test the bundle goes back to
 * version 2.0.3 without update information; afterwards the window, the routes and the
 * single-instance object are removed. The window tests publish their files, open the window, then
 * poll pages and texts by object name, since checks and downloads finish later in the event loop.
 * The progress bar test stands apart and compares painted pixels.
 */
#include "MyProgress.h"
#include "ShowUpdateWindow.h"
#include "Updater.h"
#include "UpdaterTestBundle.h"

#include "Base/AppIdentity.h"
#include "Base/InstallSettings.h"
#include "Base/SingleApplication.h"
#include "LocalService.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace LS;
using Test::PatchEntry;

namespace {
// Expected in the window title, in lbName and inside longer messages. Its non-ASCII characters
// also make verifyTextDrawn check that the font of lbName covers them.
const QString kAppName = QStringLiteral("Veltro课堂");

// Global because a Qt message handler is a plain function and gets no user data.
// closeDuringDownload empties it just before it starts collecting.
QStringList g_messages;
// The handler that was active before, as returned by qInstallMessageHandler. Messages are passed
// on to it so they still appear in the test output, and closeDuringDownload installs it again at
// the end.
QtMessageHandler g_previousHandler = nullptr;

void CollectMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_messages.append(message);
    g_previousHandler(type, context, message);
}
} // namespace

// The update window in this process, with its skin and texts, against the local
// service; grabs of its pages are kept for a look.
class tst_UpdaterWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: initTestCase runs once, init and cleanup run around each
    // test function and around each data row of progressBarFill.
    void initTestCase();
    void init();
    void cleanup();
    void newVersionUpdateAndRestart();
    void checkFailedThenRetry();
    void clientRunningHoldsUpdate();
    void closeDuringDownload();
    void progressBarFill_data();
    void progressBarFill();

private:
    // Returns null when no visible updater window is found, so the tests wrap the call in QVERIFY
    // before they touch child widgets.
    Updater *openWindow();
    // Looks a widget up by object name and type. The result is null when the window is gone or
    // nothing matches, and most callers dereference it directly, so a renamed widget in the
    // window's form has to be renamed here too.
    template<typename T> T *child(const char *name) const
    {
        return m_window ? m_window->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    QString pageName() const;
    void grab(const QString &name);
    void verifyTextDrawn(QLabel *label);

    // Members are destroyed in reverse order, so this folder outlives the bundle and the service
    // that work with files in it.
    QTemporaryDir m_tmp;
    Test::LocalService m_service;
    std::unique_ptr<Test::UpdaterTestBundle> m_bundle;
    // Turns null by itself when the window is destroyed. The tests that click btnClose wait for
    // that, and the delete in cleanup then does nothing.
    QPointer<Updater> m_window;
};

void tst_UpdaterWindow::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // QDir::tempPath reads TMPDIR on Unix, so temporary files created from here on land in the
    // test's own folder and disappear with it.
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    QVERIFY(m_service.start());
    m_bundle.reset(new Test::UpdaterTestBundle(m_tmp.path()));
    // The "update/" suffix has to match the prefix given to addStaticDir below, otherwise requests
    // for patches would not reach the bundle's files.
    QVERIFY(m_bundle->create(m_service.baseUrl() + QStringLiteral("update/")));
    // A stub takes the place of the client's executable, so a restart can be observed through its
    // record without running the real program.
    QVERIFY(m_bundle->install(QStringLiteral(LS_STUB_CLIENT), QLatin1String(MAIN_RPOC_EXE)));
    InstallSettings::SetResourcesDir(m_bundle->resourcesDir());
    m_service.addStaticDir(QStringLiteral("/update/"), m_bundle->updateRoot());
    qputenv("LS_CLIENT_RECORD", QFile::encodeName(m_bundle->clientRecord()));
    QVERIFY(QDir().mkpath(QStringLiteral(LS_GRAB_DIR)));
}

void tst_UpdaterWindow::init()
{
    // Patches published by an earlier test must not be served to the next one. The static folder
    // registered in initTestCase stays valid because the same path is filled again.
    QVERIFY(QDir(m_bundle->updateRoot()).removeRecursively());
    QVERIFY(QDir().mkpath(m_bundle->platformFolder()));
    QFile::remove(m_bundle->clientRecord());
    QFile::remove(m_bundle->updateInfoPath());
    // Lower than the 2.0.4 that the tests offer, so a version still at 2.0.3 at the end proves
    // that nothing was installed.
    QVERIFY(m_bundle->setVersion("2.0.3"));
    // clientRunningHoldsUpdate and closeDuringDownload compare absolute request counts, which
    // therefore have to start from zero.
    m_service.clearRequests();
}

void tst_UpdaterWindow::cleanup()
{
    m_service.clearRoutes();
    // A test that fails midway leaves its window open. Without this, the next openWindow could
    // pick up the old window, as it searches the visible top-level widgets.
    delete m_window;
    // Gives back the client's mark if clientRunningHoldsUpdate stopped before doing so; otherwise
    // later tests would see a running client and their updates would be held.
    SingleApplication::DestroySingleApp();
}

Updater *tst_UpdaterWindow::openWindow()
{
    const QMap<QString, QString> args{
        {QLatin1String(CMD_LINE_ARG_APP_DIR), m_bundle->programDir()},
        {QLatin1String(CMD_LINE_ARG_ENV), QStringLiteral("5")},
        {QLatin1String(CMD_LINE_ARG_UPDATE_INFO_PATH), m_bundle->updateInfoPath()}};
    showUpdateWindow(*qApp, args);
    // The call above hands no window back here, so it is searched for among the top-level widgets.
    // Hidden updater windows are passed over, and if several were visible the last one would win.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        if (auto *updater = qobject_cast<Updater *>(widget)) {
            if (updater->isVisible())
                m_window = updater;
        }
    }
    return m_window;
}

QString tst_UpdaterWindow::pageName() const
{
    // Gives an empty string when there is no window or stack, so polling for a page name fails
    // with a readable comparison instead of crashing.
    auto *stack = child<QStackedWidget>("stackedWidget");
    return stack ? stack->currentWidget()->objectName() : QString();
}

void tst_UpdaterWindow::grab(const QString &name)
{
    // QVERIFY leaves just this helper when it fails. The test is marked as failed, but the caller
    // goes on with its next line.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTest::qWait(50); // one more paint after the last change of texts
    const QString path = QStringLiteral(LS_GRAB_DIR "/") + name + QStringLiteral(".png");
    QVERIFY(m_window->grab().save(path));
}

// The label's text is drawn with glyphs of its font (no missing-glyph boxes) and
// leaves light pixels on the dark background.
void tst_UpdaterWindow::verifyTextDrawn(QLabel *label)
{
    QVERIFY(label);
    const QString text = label->text();
    QVERIFY(!text.isEmpty());
    // The check below goes through single UTF-16 units, so it suits texts without surrogate pairs,
    // like the ones used here.
    const QFontMetrics metrics(label->font());
    for (const QChar ch : text)
        QVERIFY2(metrics.inFont(ch), qPrintable(QStringLiteral("no glyph for ") + ch));

    const QImage image = label->grab().toImage();
    int light = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > 160)
                ++light;
        }
    }
    // The limit grows with the text: the five characters of "更新成功！" need more than 100 pixels with
    // a gray value above 160. A blank label or dark text on the dark background stays below it.
    QVERIFY2(light > 20 * text.size(), qPrintable(QString::number(light)));
}

void tst_UpdaterWindow::newVersionUpdateAndRestart()
{
    // The patch replaces just the version file, which is why m_bundle->version() is enough to tell
    // whether it was applied.
    QVERIFY(m_bundle->publishZip(QStringLiteral("2.0.4"), QStringLiteral("patch.zip"),
                                 {{"Contents/Resources/version", "2.0.4"}}));
    // The entry is not marked as forced, so the window stops at the question and waits for a click
    // on btnUpdate.
    QVERIFY(m_bundle->writeUpdateInfo(
        {PatchEntry(QStringLiteral("2.0.4"), QStringLiteral("patch.zip"))}));
    QVERIFY(openWindow());
    QCOMPARE(m_window->windowTitle(), kAppName);
    QCOMPARE(child<QLabel>("lbName")->text(), kAppName);

    auto *update = child<QPushButton>("btnUpdate");
    QTRY_VERIFY_WITH_TIMEOUT(update->isVisible(), 5000);
    QCOMPARE(pageName(), QStringLiteral("stCheckUpdate"));
    QCOMPARE(child<QLabel>("lbUpdateInfo")->text(), QStringLiteral("发现新版本可以升级"));
    QVERIFY(child<QPushButton>("btnNotUpdate")->isVisible());
    QVERIFY(!child<QPushButton>("btnReCheckUpdate")->isVisible());
    QCOMPARE(update->text(), QStringLiteral("立即升级"));
    grab(QStringLiteral("updater-new-version"));
    verifyTextDrawn(child<QLabel>("lbUpdateInfo"));
    verifyTextDrawn(child<QLabel>("lbName"));

    QTest::mouseClick(update, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(pageName(), QStringLiteral("stUpdateResult"), 10000);
    QCOMPARE(child<QLabel>("lbUpdateResult")->text(), QStringLiteral("更新成功！"));
    QCOMPARE(child<QLabel>("lbResultText")->text(),
             QStringLiteral("程序已经完成更新，现在可以体验%1了!").arg(kAppName));
    QCOMPARE(child<QPushButton>("btnResult")->text(), QStringLiteral("立即体验"));
    QVERIFY(child<QLabel>("lbResultIcon")->styleSheet().contains(QStringLiteral("bg_succ.png")));
    QCOMPARE(child<QLabel>("lb_update_text")->text(), QStringLiteral("更新内容 2.0.4"));
    QCOMPARE(child<QLabel>("lb_update_text")->textFormat(), Qt::PlainText);
    QCOMPARE(child<QLabel>("lbUpdatePercent")->text(), QStringLiteral("正在更新..."));
    QCOMPARE(m_bundle->version(), QByteArray("2.0.4"));
    grab(QStringLiteral("updater-result-success"));
    verifyTextDrawn(child<QLabel>("lbUpdateResult"));
    verifyTextDrawn(child<QLabel>("lbResultText"));

    // Only the button on the success page starts the client again.
    QVERIFY(m_bundle->clientStart().isEmpty());
    QTest::mouseClick(child<QPushButton>("btnResult"), Qt::LeftButton);
    // The first recorded item is skipped and the remaining ones are compared. While nothing is
    // recorded mid(1) is an empty list, so polling continues until the stub has started.
    QTRY_COMPARE_WITH_TIMEOUT(m_bundle->clientStart().mid(1),
                              QStringList{QStringLiteral("noCheckUpdate=1")}, 5000);
    // Dereferences m_window, so it relies on the window being hidden at this point and not yet
    // destroyed.
    QVERIFY(!m_window->isVisible());
}

void tst_UpdaterWindow::checkFailedThenRetry()
{
    // No update information yet: the check fails and offers to check again.
    QVERIFY(openWindow());
    auto *recheck = child<QPushButton>("btnReCheckUpdate");
    QTRY_VERIFY_WITH_TIMEOUT(recheck->isVisible(), 5000);
    QCOMPARE(child<QLabel>("lbUpdateInfo")->text(), QStringLiteral("检测更新失败"));
    QVERIFY(!child<QPushButton>("btnUpdate")->isVisible());

    // A forced entry whose patch is missing: the update fails.
    QVERIFY(m_bundle->writeUpdateInfo(
        {PatchEntry(QStringLiteral("2.0.4"), QStringLiteral("patch.zip"), QString(), true)}));
    // With a forced entry the window goes on to the update by itself, so no click on btnUpdate
    // follows.
    QTest::mouseClick(recheck, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(pageName(), QStringLiteral("stUpdateResult"), 10000);
    QCOMPARE(child<QLabel>("lbUpdateResult")->text(), QStringLiteral("更新失败！"));
    QCOMPARE(child<QLabel>("lbResultText")->text(), QStringLiteral("程序更新遇到问题，请重新更新"));
    QCOMPARE(child<QPushButton>("btnResult")->text(), QStringLiteral("确定"));
    QVERIFY(child<QLabel>("lbResultIcon")->styleSheet().contains(QStringLiteral("bg_failed.png")));
    grab(QStringLiteral("updater-result-failed"));
    verifyTextDrawn(child<QLabel>("lbResultText"));

    // Once the patch is there, the result page's button checks and updates again.
    QVERIFY(m_bundle->publishZip(QStringLiteral("2.0.4"), QStringLiteral("patch.zip"),
                                 {{"Contents/Resources/version", "2.0.4"}}));
    QTest::mouseClick(child<QPushButton>("btnResult"), Qt::LeftButton);
    // Polls the text and not the page name: stUpdateResult is already showing from the failed
    // attempt, so a wait for that page could end before the second update has run.
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("lbUpdateResult")->text(), QStringLiteral("更新成功！"),
                              10000);
    QCOMPARE(m_bundle->version(), QByteArray("2.0.4"));

    // Closing ends the window without starting the client.
    QTest::mouseClick(child<QPushButton>("btnClose"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), 5000);
    QVERIFY(m_bundle->clientStart().isEmpty());
}

void tst_UpdaterWindow::clientRunningHoldsUpdate()
{
    // This process holds the client's mark, as a running client would.
    QVERIFY(!SingleApplication::CreateSingleApp(QLatin1String(MAIN_APP_IDENTIFIER))->isRunning());
    QVERIFY(m_bundle->publishZip(QStringLiteral("2.0.4"), QStringLiteral("patch.zip"),
                                 {{"Contents/Resources/version", "2.0.4"}}));
    QVERIFY(m_bundle->writeUpdateInfo(
        {PatchEntry(QStringLiteral("2.0.4"), QStringLiteral("patch.zip"), QString(), true)}));
    QVERIFY(openWindow());
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("lbUpdateInfo")->text(),
                              kAppName + QStringLiteral("正在运行中，请关闭后再更新"), 5000);
    QCOMPARE(pageName(), QStringLiteral("stCheckUpdate"));
    for (const char *name : {"btnNotUpdate", "btnUpdate", "btnReCheckUpdate"})
        QVERIFY2(!child<QPushButton>(name)->isVisible(), name);
    QVERIFY(child<QPushButton>("btnClose")->isVisible());
    // Gives a wrongly started download time to show up. Checking for zero requests straight away
    // would pass even if one were about to be sent.
    QTest::qWait(300);
    QCOMPARE(m_service.requests().size(), 0);
    QCOMPARE(m_bundle->version(), QByteArray("2.0.3"));

    // Once the client has ended, the update asked for goes on: a forced one leaves no button to
    // ask again, and the client that started the updater may still have been ending.
    SingleApplication::DestroySingleApp();
    // No click comes before this wait, so the window itself has to notice that the mark is gone
    // and carry on.
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("lbUpdateResult")->text(), QStringLiteral("更新成功！"),
                              10000);
    QCOMPARE(m_bundle->version(), QByteArray("2.0.4"));
}

void tst_UpdaterWindow::closeDuringDownload()
{
    // The reply stops after 1024 of its 4096 bytes, so the download can neither finish nor be
    // applied before the window is closed.
    Test::ScriptedReply stalled;
    stalled.body = QByteArray(4096, 'z');
    stalled.stallAfterBytes = 1024;
    m_service.addRoute(QStringLiteral("GET"),
                       QStringLiteral("/update/client/classroom-mac/2.0.4/patch.zip"), stalled);
    QVERIFY(m_bundle->writeUpdateInfo(
        {PatchEntry(QStringLiteral("2.0.4"), QStringLiteral("patch.zip"), QString(), true)}));
    QVERIFY(openWindow());
    QTRY_COMPARE_WITH_TIMEOUT(pageName(), QStringLiteral("stUpdating"), 5000);
    // The updating page may appear before the request arrives. Waiting for it makes sure that the
    // click below interrupts a transfer that has begun.
    QTRY_COMPARE_WITH_TIMEOUT(m_service.requests().size(), 1, 5000);
    QCOMPARE(child<QLabel>("lb_update_text")->text(), QStringLiteral("更新内容 2.0.4"));
    grab(QStringLiteral("updater-updating"));

    // Closing while the patch arrives cancels the download quietly: no result
    // reaches the window being destroyed.
    g_messages.clear();
    g_previousHandler = qInstallMessageHandler(CollectMessage);
    QTest::mouseClick(child<QPushButton>("btnClose"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), 5000);
    qInstallMessageHandler(g_previousHandler);
    // QStringList::contains compares whole messages, so this text has to equal the logged one
    // exactly, including the full stop.
    QVERIFY2(!g_messages.contains(QStringLiteral("FolimoUpdate::updateResult failed.")),
             qPrintable(g_messages.join(QLatin1Char('\n'))));
    const QString patchDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                             QStringLiteral("/update/update_patch");
    QVERIFY(!QFileInfo::exists(patchDir + QStringLiteral("/patch.zip")));
    QVERIFY(m_bundle->clientStart().isEmpty());
    QCOMPARE(m_bundle->version(), QByteArray("2.0.3"));
}

void tst_UpdaterWindow::progressBarFill_data()
{
    // The expected fill is width * value / 100, rounded to the nearest pixel: 520 * 25 / 100 =
    // 130, while 10 * 15 / 100 = 1.5 gives 2 and 10 * 14 / 100 = 1.4 gives 1.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("filled");

    QTest::newRow("empty") << 520 << 0 << 0;
    QTest::newRow("quarter") << 520 << 25 << 130;
    QTest::newRow("full") << 520 << 100 << 520;
    QTest::newRow("half a pixel rounds up") << 10 << 15 << 2;
    QTest::newRow("below half rounds down") << 10 << 14 << 1;
}

void tst_UpdaterWindow::progressBarFill()
{
    QFETCH(int, width);
    QFETCH(int, value);
    QFETCH(int, filled);

    MyProgress bar;
    bar.setRange(0, 100);
    bar.setValue(value);
    bar.setFixedSize(width, 4);
    const QImage image = bar.grab().toImage();
    const QRgb bright = QColor(QStringLiteral("#1AA5FF")).rgb();
    const QRgb dark = QColor(QStringLiteral("#152535")).rgb();
    // Checks the top and bottom rows of the 4 pixel high bar across its full width. In the
    // "quarter" row x = 129 is the last bright column and x = 130 the first dark one. Widget
    // coordinates are used as image coordinates, which holds at a device pixel ratio of 1.
    for (int x = 0; x < width; ++x) {
        for (int y : {0, 3})
            QCOMPARE(image.pixel(x, y), x < filled ? bright : dark);
    }
}

QTEST_MAIN(tst_UpdaterWindow)
#include "tst_updater_window.moc"
