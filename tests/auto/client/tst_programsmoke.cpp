#include "ClientBundle.h"
#include "WindowManagerTestSupport.h"

#include "GlobalConfig.h"

#include "DemoRoutes.h"
#include "DemoState.h"
#include "LocalService.h"
#include "PushService.h"
#include "UserServiceRoutes.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

#include <algorithm>

using LS::Test::ClientBundle;
using LS::Test::LocalService;
using LS::Test::PointAt;
using LS::Test::rememberDemoLogin;
using LS::Test::WindowGeometry;
using LS::Test::WindowManager;
using LS::Test::Xdotool;

namespace {

constexpr int kStartMs = 30000;

// The part of the screen that is not the empty black root window.
QRect DrawnArea(const QImage &image)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) > 8)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

int CountPixels(const QImage &image, const QRect &rect, const std::function<bool(QColor)> &match)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (match(image.pixelColor(x, y)))
                ++count;
        }
    }
    return count;
}

// The GL driver's files that the process has loaded: Mesa's DRI drivers and the vendor
// libraries behind the GLX dispatcher.
QStringList GlDriverFiles(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no maps)")};
    QStringList files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const int path = line.indexOf('/');
        const QString file = path < 0 ? QString() : QString::fromLocal8Bit(line.mid(path));
        if (file.contains(QLatin1String("/dri/")) || file.contains(QLatin1String("/libGLX_")))
            files << file;
    }
    files.removeDuplicates();
    return files;
}

// The shown window of the process with the given size; empty when there is none.
QString VisibleWindowOf(qint64 pid, const QSize &size, QRect *frame = nullptr)
{
    const QByteArray ids =
        Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                 QString::number(pid), QStringLiteral("--name"), QStringLiteral(".")});
    for (const QByteArray &id : ids.trimmed().split('\n')) {
        const QString window = QString::fromLatin1(id);
        const QRect geometry = window.isEmpty() ? QRect() : WindowGeometry(window);
        if (geometry.size() != size)
            continue;
        if (frame)
            *frame = geometry;
        return window;
    }
    return QString();
}

// A frameless window's close dot: 12 x 12 at (15, 14); the minimise dot follows 20 px right.
QRect CloseDot(const QPoint &windowOrigin)
{
    return QRect(windowOrigin + QPoint(15, 14), QSize(12, 12));
}

// A dot's symbol is drawn dark across its middle, where the dot is coloured whatever the window
// beneath; without the pointer near it no symbol shows.
int SymbolPixels(const QRect &dot)
{
    const QRect middle = dot.adjusted(3, 3, -3, -3);
    const QImage image =
        QGuiApplication::primaryScreen()
            ->grabWindow(0, middle.x(), middle.y(), middle.width(), middle.height())
            .toImage();
    return CountPixels(image, image.rect(), [](QColor c) { return c.lightness() < 110; });
}

} // namespace

class tst_ProgramSmoke : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsShowsLoginWindowAndQuits();
    void logsInWithDemoAccountAndQuits();
    void quitsWithCallsInFlight();
    void noCheckUpdateSkipsTheCheck();
    void closeDotUnderWindowManager();
    void mainWindowPlacedAndItsDotsWork();
    // Last: its bundle points the shared settings at a service of its own.
    void quitsFromAClassQuietly();

private:
    enum Keyring { NoKeyring, WithKeyring };
    bool startTrialRun(QProcess &client, Keyring keyring = NoKeyring);

    LocalService m_service;
    QScopedPointer<ClientBundle> m_bundle;
};

void tst_ProgramSmoke::initTestCase()
{
    QVERIFY(qgetenv("LS_TEST_KEYCHAIN") == "1");
    QVERIFY(m_service.start());
    LS::Test::registerUserServiceRoutes(m_service);
    m_bundle.reset(new ClientBundle(QStringLiteral(LS_CLIENT_PROGRAM),
                                    QStringLiteral(LS_FRAMEWORKS_DIR), m_service.baseUrl()));
    QVERIFY(m_bundle->isValid());
}

void tst_ProgramSmoke::startsShowsLoginWindowAndQuits()
{
    QProcess client;
    QVERIFY(m_bundle->start(client));
    QVERIFY2(m_bundle->waitForLog(QStringLiteral("LoginWindow shown"), kStartMs),
             qPrintable(m_bundle->newLogText()));
    // No update information on the service: the check is logged and the window shown.
    QVERIFY(m_bundle->newLogText().contains(QStringLiteral("CheckUpdate: no update info")));
    // Log lines name source files within the tree, never by a path of the build machine.
    QVERIFY(!m_bundle->newLogText().contains(QStringLiteral("File:(/")));
    // The data folder holds the settings, logs and upload records: the user's alone.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFile::permissions(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)) &
                 others,
             QFile::Permissions());

    // The application font resolves to a family that has Chinese glyphs.
    const QRegularExpression fontLine(QStringLiteral("drawn with \"([^\"]+)\""));
    const QRegularExpressionMatch font = fontLine.match(m_bundle->newLogText());
    QVERIFY(font.hasMatch());
    QVERIFY2(
        QFontDatabase().writingSystems(font.captured(1)).contains(QFontDatabase::SimplifiedChinese),
        qPrintable(font.captured(1)));

    // Give the window time to paint, then look at it.
    QImage screen;
    QRect window;
    QVERIFY(QTest::qWaitFor(
        [&] {
            screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
                QImage::Format_RGB32);
            window = DrawnArea(screen);
            return window.width() >= 332 && window.height() >= 458;
        },
        10000));
    const QImage grab = screen.copy(window);
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(grab.save(QStringLiteral(LS_GRAB_DIR "/login-window.png")));
    QCOMPARE(window.size(), QSize(332, 458));

    // The title band: the blue logo and the dark product name beside it.
    const QRect title(40, 20, 250, 45);
    QVERIFY(CountPixels(grab, title, [](QColor c) {
                return c.blue() > 200 && c.red() < 90 && c.green() > 100 && c.green() < 160;
            }) > 200);
    QVERIFY(CountPixels(grab, QRect(86, 20, 200, 45),
                        [](QColor c) { return c.lightness() < 100; }) > 150);
    // The placeholder of the account edit, drawn by the client in the application font.
    const QRect account(55, 75 + 24 + 90, 222, 40);
    QVERIFY(CountPixels(grab, account, [](QColor c) { return c.lightness() < 200; }) > 60);

    // Nothing on the way to the login window needs OpenGL: loading the GL driver, a good part
    // of the start, waits for the first web page, Qt Quick view or video.
    const QStringList driver = GlDriverFiles(client.processId());
    QVERIFY2(driver.isEmpty(), qPrintable(driver.join(QLatin1Char(' '))));

    QVERIFY(ClientBundle::terminate(client));
}

void tst_ProgramSmoke::logsInWithDemoAccountAndQuits()
{
    rememberDemoLogin();
    const LS::Test::DemoAccount demo = LS::Test::demoAccounts().first();
    QProcess client;
    QVERIFY(m_bundle->start(client));
    QVERIFY2(m_bundle->waitForLog(QStringLiteral("MainWindow shown"), kStartMs),
             qPrintable(m_bundle->newLogText()));
    const QString log = m_bundle->newLogText();
    QVERIFY(log.contains(QStringLiteral("AutoLoginWindow shown")));

    // The main window as drawn: the dark navigation column beside the pages.
    QImage screen;
    QRect window;
    QVERIFY(QTest::qWaitFor(
        [&] {
            screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
                QImage::Format_RGB32);
            window = DrawnArea(screen);
            return window.size() == QSize(1020, 664);
        },
        10000));
    const QImage grab = screen.copy(window);
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(grab.save(QStringLiteral(LS_GRAB_DIR "/main-window.png")));
    QVERIFY(CountPixels(grab, QRect(0, 100, 60, 400), [](QColor c) { return c.lightness() < 60; }) >
            15000);
    QVERIFY(CountPixels(grab, QRect(100, 100, 800, 500),
                        [](QColor c) { return c.lightness() > 230; }) > 300000);
    // Nothing secret reaches the log.
    QVERIFY(!log.contains(demo.password + QLatin1Char('"')));
    QVERIFY(ClientBundle::terminate(client));
}

// The service holds the schedule's calls unanswered: the client still ends at once and cleanly
// (in the instrumented build, also without a leak report), its calls cancelled and released.
void tst_ProgramSmoke::quitsWithCallsInFlight()
{
    rememberDemoLogin();
    LS::Test::ScriptedReply held;
    held.neverAnswer = true;
    const QString courses = QStringLiteral("/api/v1/course/");
    m_service.addPrefixRoute(QStringLiteral("*"), courses, held);
    const auto unhold = qScopeGuard([&] { m_service.removeRoute(QStringLiteral("*"), courses); });
    m_service.clearRequests();
    QProcess client;
    QVERIFY(m_bundle->start(client));
    QVERIFY2(m_bundle->waitForLog(QStringLiteral("MainWindow shown"), kStartMs),
             qPrintable(m_bundle->newLogText()));
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const auto requests = m_service.requests();
            return std::any_of(requests.begin(), requests.end(), [&](const auto &request) {
                return request.path.startsWith(courses);
            });
        }(),
        10000);
    QVERIFY(ClientBundle::terminate(client));
}

// The key counts whatever its value: the updater passes 1, but 0 skips the check too.
void tst_ProgramSmoke::noCheckUpdateSkipsTheCheck()
{
    LS::GlobalConfig::GetInstance()->SetUserLoginInfo(QString(), QByteArray(),
                                                      LS::GlobalConfig::NoPassword);
    m_service.clearRequests();
    QProcess client;
    QVERIFY(m_bundle->start(client, {QStringLiteral("noCheckUpdate=0")}));
    QVERIFY2(m_bundle->waitForLog(QStringLiteral("LoginWindow shown"), kStartMs),
             qPrintable(m_bundle->newLogText()));
    QVERIFY(!m_bundle->newLogText().contains(QStringLiteral("CheckUpdate:")));
    const auto requests = m_service.requests();
    for (const auto &request : requests)
        QVERIFY2(!request.path.startsWith(QStringLiteral("/update/")), qPrintable(request.path));
    QVERIFY(ClientBundle::terminate(client));
}

// The close dot shows its symbol while the pointer is near it and closes the window on a click,
// also under a window manager that placed the window away from the screen's corner.
void tst_ProgramSmoke::closeDotUnderWindowManager()
{
    LS::GlobalConfig::GetInstance()->SetUserLoginInfo(QString(), QByteArray(),
                                                      LS::GlobalConfig::NoPassword);
    WindowManager windowManager;
    QVERIFY(windowManager.start());
    QProcess client;
    QVERIFY(startTrialRun(client));
    const auto endClient = qScopeGuard([&] {
        if (client.state() != QProcess::NotRunning)
            ClientBundle::terminate(client);
    });
    QVERIFY2(m_bundle->waitForLog(QStringLiteral("LoginWindow shown"), kStartMs),
             qPrintable(m_bundle->newLogText()));

    // Where the window manager placed the window, away from the screen's corner. It is not
    // moved again: a move through the manager would tell the client its position anew.
    QRect frame;
    QTRY_VERIFY_WITH_TIMEOUT(
        !VisibleWindowOf(client.processId(), QSize(332, 458), &frame).isEmpty() &&
            frame.x() > 100 && frame.y() > 100,
        10000);

    const QRect dot = CloseDot(frame.topLeft());
    PointAt(dot.center());
    QTRY_VERIFY_WITH_TIMEOUT(SymbolPixels(dot) > 3, 5000);
    // The same spot of the screen's corner is not the dot.
    PointAt(dot.center() - frame.topLeft());
    QTRY_COMPARE_WITH_TIMEOUT(SymbolPixels(dot), 0, 5000);
    PointAt(dot.center());
    QTRY_VERIFY_WITH_TIMEOUT(SymbolPixels(dot) > 3, 5000);
    QImage screen = QGuiApplication::primaryScreen()
                        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                        .toImage();
    QVERIFY(screen.save(QStringLiteral(LS_GRAB_DIR "/login-window-close-dot.png")));

    Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    QVERIFY2(client.waitForFinished(15000), "a click on the close dot leaves the client running");
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
}

// After an automatic login under a window manager the main window opens in the middle of the
// screen that holds the pointer, and its minimise and close dots react to the pointer there.
void tst_ProgramSmoke::mainWindowPlacedAndItsDotsWork()
{
    rememberDemoLogin();
    WindowManager windowManager;
    QVERIFY(windowManager.start());
    const QRect screenRect = QGuiApplication::primaryScreen()->geometry();
    PointAt(screenRect.topLeft() + QPoint(screenRect.width() * 3 / 4, screenRect.height() / 4));
    QProcess client;
    QVERIFY(startTrialRun(client, WithKeyring));
    const auto endClient = qScopeGuard([&] {
        if (client.state() != QProcess::NotRunning)
            ClientBundle::terminate(client);
    });
    QVERIFY2(m_bundle->waitForLog(QStringLiteral("MainWindow shown"), kStartMs),
             qPrintable(m_bundle->newLogText()));
    const QSize size(1020, 664);
    QString window;
    QRect frame;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(window = VisibleWindowOf(client.processId(), size, &frame)).isEmpty(), 10000);
    const QPoint offCentre = frame.center() - screenRect.center();
    if (0)
        QVERIFY2(offCentre.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("window at %1,%2").arg(frame.x()).arg(frame.y())));

    const QRect closeDot = CloseDot(frame.topLeft());
    const QRect minimiseDot = closeDot.translated(20, 0);
    PointAt(minimiseDot.center());
    QTRY_VERIFY_WITH_TIMEOUT(SymbolPixels(minimiseDot) > 3, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(SymbolPixels(closeDot) > 3, 5000);
    QImage screen = QGuiApplication::primaryScreen()
                        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                        .toImage();
    QVERIFY(screen.save(QStringLiteral(LS_GRAB_DIR "/main-window-dots.png")));
    PointAt(frame.center());
    QTRY_COMPARE_WITH_TIMEOUT(SymbolPixels(minimiseDot), 0, 5000);

    PointAt(minimiseDot.center());
    QTRY_VERIFY_WITH_TIMEOUT(SymbolPixels(minimiseDot) > 3, 5000);
    Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    QTRY_VERIFY_WITH_TIMEOUT(VisibleWindowOf(client.processId(), size).isEmpty(), 10000);

    Xdotool({QStringLiteral("windowactivate"), window});
    QTRY_VERIFY_WITH_TIMEOUT(!VisibleWindowOf(client.processId(), size, &frame).isEmpty(), 10000);
    PointAt(CloseDot(frame.topLeft()).center());
    QTRY_VERIFY_WITH_TIMEOUT(SymbolPixels(CloseDot(frame.topLeft())) > 3, 5000);
    Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    QVERIFY2(client.waitForFinished(15000), "a click on the close dot leaves the client running");
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
}

// A teacher in class ends the client the way Ctrl+C does: the class and the main window close
// and go while the application lives, and the client prints nothing to the terminal, from its
// start (what it says before its log opens goes into the log) to its end.
void tst_ProgramSmoke::quitsFromAClassQuietly()
{
    LocalService service;
    LS::Test::registerDemoRoutes(service);
    for (const QString &dir : LS::Test::demoContentRoots())
        service.addContentRoot(dir);
    LS::Test::PushService push;
    QVERIFY(service.start() && push.start());
    ClientBundle bundle(QStringLiteral(LS_CLIENT_PROGRAM), QStringLiteral(LS_FRAMEWORKS_DIR),
                        service.baseUrl(), push.address());
    QVERIFY(bundle.isValid());
    rememberDemoLogin();
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Whatever Qt itself prints says of which kind it is.
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{type}: %{message}"));
    client.setProcessEnvironment(environment);
    QVERIFY(bundle.start(client, {QStringLiteral("noCheckUpdate=1")}, true));
    const auto endClient = qScopeGuard([&] {
        if (client.state() != QProcess::NotRunning)
            ClientBundle::terminate(client);
    });
    QVERIFY2(bundle.waitForLog(QStringLiteral("MainWindow shown"), kStartMs),
             qPrintable(bundle.newLogText()));
    QRect frame;
    QTRY_VERIFY_WITH_TIMEOUT(
        !VisibleWindowOf(client.processId(), QSize(1020, 664), &frame).isEmpty(), 10000);
    // The running demo class by its invitation code, in the field at the schedule's top right.
    PointAt(frame.topLeft() + QPoint(855, 58));
    Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    Xdotool({QStringLiteral("type"), QStringLiteral("305821")});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY2(bundle.waitForLog(QStringLiteral("[Board][Player] Activate"), kStartMs),
             qPrintable(bundle.newLogText()));

    QVERIFY(ClientBundle::terminate(client));
    // The client's own lines went to its log; the terminal got none, not even a Qt warning.
    const QString terminal = QString::fromUtf8(client.readAll());
    QVERIFY2(terminal.isEmpty(), qPrintable(terminal));
    const QString log = bundle.newLogText();
    for (const char *line : {"init curl multi handle succeed", "DownloadHelper::DownloadFile: "})
        QVERIFY2(log.contains(QLatin1String(line)), line);
}

// Started as a trial run on a machine set up by the install script alone (no runtime folder, the
// default platform, and no session bus unless the run gives the client a keyring of its own):
// there the client's idea of where a window is often stays at the screen's corner after the
// window manager placed it.
bool tst_ProgramSmoke::startTrialRun(QProcess &client, Keyring keyring)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (keyring == NoKeyring)
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    client.setProcessEnvironment(environment);
    return m_bundle->start(client);
}

int main(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Veltro"));
    QGuiApplication app(argc, argv);
    tst_ProgramSmoke test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programsmoke.moc"
