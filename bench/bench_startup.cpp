// Whole-process start-up of the real client against the local service: cold start to
// the login window shown, start with a remembered login to the main window shown, and the
// whole trial run (scripts/run.sh with nothing to build, its own D-Bus session, keyring and
// local service) to the login window shown, against a plain Qt program that shows one window,
// as medians over repeated runs.
#include "ClientBundle.h"

#include "GlobalConfig.h"
#include "LoginWindow/PasswordEncoder.h"

#include "LocalService.h"
#include "UserServiceRoutes.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr int kTimeoutMs = 60000;

LS::Test::LocalService *g_service = nullptr;
LS::Test::ClientBundle *g_bundle = nullptr;

QProcessEnvironment DisplayEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

void Remember(bool withPassword)
{
    const LS::Test::DemoAccount demo = LS::Test::demoAccounts().first();
    LS::GlobalConfig *config = LS::GlobalConfig::GetInstance();
    if (!withPassword) {
        config->SetUserLoginInfo(QString(), QByteArray(), LS::GlobalConfig::NoPassword);
        return;
    }
    config->SetUserLoginInfo(
        demo.phone, LS::PasswordEncoder::encrypt(demo.phone.toUtf8(), demo.password.toUtf8()),
        LS::GlobalConfig::EncodedPassword);
    const bool stored = QTest::qWaitFor(
        [config] {
            QString account;
            QByteArray unused;
            int mode = 0;
            config->GetUserLoginInfo(account, unused, mode);
            return mode == LS::GlobalConfig::EncodedPassword;
        },
        kTimeoutMs);
    if (!stored)
        qWarning("the remembered password was not stored; the login run will fail");
}

void RunClientTo(benchmark::State &state, const QString &marker, bool remembered)
{
    Remember(remembered);
    for (auto _ : state) {
        QProcess client;
        client.setProcessEnvironment(DisplayEnvironment());
        QElapsedTimer clock;
        clock.start();
        if (!g_bundle->start(client) || !g_bundle->waitForLog(marker, kTimeoutMs)) {
            state.SkipWithError("the client did not get there");
            LS::Test::ClientBundle::terminate(client);
            break;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        LS::Test::ClientBundle::terminate(client);
    }
}

void BM_ClientColdStartToLoginWindow(benchmark::State &state)
{
    RunClientTo(state, QStringLiteral("LoginWindow shown"), false);
}

void BM_ClientStartToMainWindowByRememberedLogin(benchmark::State &state)
{
    RunClientTo(state, QStringLiteral("MainWindow shown"), true);
}

// Log text of the files that were not there before.
QString NewLogText(const QStringList &known)
{
    const QString dir = LS::Test::ClientBundle::logDir();
    QString text;
    for (const QString &name : QDir(dir).entryList(QDir::Files)) {
        QFile file(dir + QLatin1Char('/') + name);
        if (!known.contains(name) && file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

// Ports the system has free now, for the trial script's local service (HTTP, push channel,
// rooms), so that a trial run going on beside the benchmark does not meet it. Chosen once: the
// first run points the bundle's installation file at them, the measured runs find it so.
const QStringList &ServicePorts()
{
    static const QStringList ports = [] {
        QTcpServer servers[3];
        QStringList chosen;
        for (QTcpServer &server : servers) {
            server.listen(QHostAddress::LocalHost, 0);
            chosen.append(QString::number(server.serverPort()));
        }
        return chosen;
    }();
    return ports;
}

// One run of the trial script in a process group of its own, up to the login window; false
// when it did not get there. Ctrl+C then ends the client, and with it the run.
bool RunScriptOnce(double *seconds)
{
    const QStringList known = QDir(LS::Test::ClientBundle::logDir()).entryList(QDir::Files);
    QProcess run;
    QProcessEnvironment environment = DisplayEnvironment();
    // As on a machine without a desktop session: the script starts its own bus and keyring.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.insert(QStringLiteral("LS_BUILD_DIR"), QStringLiteral(LS_BUILD_DIR));
    environment.insert(QStringLiteral("LS_BUILD_TYPE"), QStringLiteral(LS_BUILD_TYPE));
    environment.insert(QStringLiteral("LS_HTTP_PORT"), ServicePorts().at(0));
    environment.insert(QStringLiteral("LS_PUSH_PORT"), ServicePorts().at(1));
    environment.insert(QStringLiteral("LS_ROOM_PORT"), ServicePorts().at(2));
    run.setProcessEnvironment(environment);
    run.setStandardOutputFile(QProcess::nullDevice());
    run.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    run.start(QStringLiteral("setsid"),
              {QStringLiteral("bash"), QStringLiteral(LS_SOURCE_DIR "/scripts/run.sh"),
               QStringLiteral("noCheckUpdate=1")});
    const bool shown =
        run.waitForStarted(kTimeoutMs) &&
        QTest::qWaitFor(
            [&] {
                return run.state() == QProcess::NotRunning ||
                       NewLogText(known).contains(QStringLiteral("LoginWindow shown"));
            },
            10 * kTimeoutMs) &&
        run.state() == QProcess::Running;
    *seconds = clock.nsecsElapsed() / 1e9;
    if (run.state() == QProcess::Running) {
        ::kill(-pid_t(run.processId()), SIGINT);
        if (!run.waitForFinished(kTimeoutMs)) {
            ::kill(-pid_t(run.processId()), SIGKILL);
            run.waitForFinished();
        }
    }
    return shown;
}

void BM_RunScriptWarmToLoginWindow(benchmark::State &state)
{
    Remember(false);
    // The first run builds what the run needs and leaves the marks of a complete build.
    double seconds = 0;
    if (!RunScriptOnce(&seconds)) {
        state.SkipWithError("scripts/run.sh did not show the login window");
        return;
    }
    for (auto _ : state) {
        if (!RunScriptOnce(&seconds)) {
            state.SkipWithError("scripts/run.sh did not show the login window");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_BaselineQtWindowShown(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess baseline;
        baseline.setProcessEnvironment(DisplayEnvironment());
        QElapsedTimer clock;
        clock.start();
        baseline.start(QStringLiteral(LS_BASELINE_PROGRAM), QStringList());
        const bool shown = QTest::qWaitFor(
            [&] { return baseline.canReadLine() || baseline.state() == QProcess::NotRunning; },
            kTimeoutMs);
        if (!shown || !baseline.readLine().startsWith("shown")) {
            state.SkipWithError("the baseline window was not shown");
            break;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        baseline.terminate();
        baseline.waitForFinished();
    }
}

constexpr int kRuns = 7;
BENCHMARK(BM_BaselineQtWindowShown)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRuns)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientColdStartToLoginWindow)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRuns)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientStartToMainWindowByRememberedLogin)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRuns)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunScriptWarmToLoginWindow)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRuns)
    ->Unit(benchmark::kMillisecond);
// The baseline again, right after the trial runs, for a ratio taken at the same load.
BENCHMARK(BM_BaselineQtWindowShown)
    ->Name("BM_BaselineQtWindowShown/after")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRuns)
    ->Unit(benchmark::kMillisecond);

// Runs the benchmark again inside a throwaway data folder, an X server and a D-Bus
// session with an unlocked throwaway keyring, which the remembered login needs.
int Relaunch(char **argv)
{
    static QTemporaryDir scratch;
    const QByteArray root = QFile::encodeName(scratch.path());
    for (const char *sub : {"data", "home", "config", "cache", "runtime"})
        QDir().mkpath(scratch.filePath(QLatin1String(sub)));
    QFile::setPermissions(scratch.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto setFolder = [&root](const char *name, const char *sub) {
        setenv(name, QByteArray(root + '/' + sub).constData(), 1);
    };
    setFolder("XDG_DATA_HOME", "data");
    setFolder("HOME", "home");
    setFolder("XDG_CONFIG_HOME", "config");
    setFolder("XDG_CACHE_HOME", "cache");
    setFolder("XDG_RUNTIME_DIR", "runtime");
    setenv("LS_BENCH_WRAPPED", "1", 1);
    QList<QByteArray> command{QByteArrayLiteral(LS_KEYCHAIN_WRAPPER),
                              "xvfb-run",
                              "-a",
                              "-s",
                              "-screen 0 1920x1080x24",
                              argv[0]};
    for (char **arg = argv + 1; *arg; ++arg)
        command << *arg;
    QProcess wrapped;
    wrapped.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList rest;
    for (int i = 1; i < command.size(); ++i)
        rest << QString::fromLocal8Bit(command.at(i));
    wrapped.start(QString::fromLocal8Bit(command.first()), rest);
    wrapped.waitForFinished(-1);
    return wrapped.exitCode();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("LS_BENCH_WRAPPED")) {
        QCoreApplication app(argc, argv);
        return Relaunch(argv);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setApplicationName(QStringLiteral("Veltro"));
    QGuiApplication app(argc, argv);
    LS::Test::LocalService service;
    if (!service.start())
        return 1;
    LS::Test::registerUserServiceRoutes(service);
    LS::Test::ClientBundle bundle(QStringLiteral(LS_CLIENT_PROGRAM),
                                  QStringLiteral(LS_FRAMEWORKS_DIR), service.baseUrl());
    if (!bundle.isValid())
        return 1;
    g_service = &service;
    g_bundle = &bundle;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
