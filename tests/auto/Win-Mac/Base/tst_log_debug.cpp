/*
 * Runs the log in debug mode within one process and compares what reaches Qt's message handler
 * with what happens in the log folder. main() starts the application with a fixed argument, and
 * debugMode() prepares an old log and a version file before Init(). A handler that fills
 * g_captured is in place while the log works, and the checks read that list afterwards.
 */
#include "Base/InstallSettings.h"
#include "Base/log/Log.h"
#include "LogTestSupport.h"

#include <QTest>

using namespace LS;
using namespace LogTestSupport;

namespace {
QStringList g_captured;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_captured.append(message);
}
} // namespace

// Started with "-debug": the log writes no file and passes every level to Qt's output.
class tst_LogDebug : public QObject
{
    Q_OBJECT

private slots:
    void debugMode();
};

void tst_LogDebug::debugMode()
{
    const QString old = LogDir() + QStringLiteral("/Classroom_old.txt");
    MakeAgedFile(old, 30);
    // The bundle's version is the one built in: the version line names it once.
    const QString resources =
        qEnvironmentVariable("LS_TEST_SCRATCH") + QStringLiteral("/Resources");
    QDir().mkpath(resources);
    QFile version(resources + QStringLiteral("/version"));
    QVERIFY(version.open(QIODevice::WriteOnly));
    version.write("2.0.2.20\n");
    version.close();
    InstallSettings::SetResourcesDir(resources);
    qInstallMessageHandler(capture);
    Log *log = Log::GetInstance();
    log->SetKey(QStringLiteral("Classroom"));
    QVERIFY(log->Init());
    log->LogMsg(LOG_LEVEL_DEBUG, QStringLiteral("debug level"));
    log->LogMsg(LOG_LEVEL_ERROR, QStringLiteral("error level"));
    // Passing nullptr puts Qt's default handler back, so the list is complete before it is joined.
    qInstallMessageHandler(nullptr);

    // The aged file must survive and stay the sole text file.
    QVERIFY(QFileInfo::exists(old));
    QCOMPARE(QDir(LogDir()).entryList({QStringLiteral("*.txt")}, QDir::Files),
             QStringList(QStringLiteral("Classroom_old.txt")));
    const QString all = g_captured.join(QLatin1Char('\n'));
    QVERIFY(all.contains(QStringLiteral("[DEBUG]:debug level\r\n")));
    QVERIFY(all.contains(QStringLiteral("[ERROR]:error level\r\n")));
    QVERIFY(all.contains(QStringLiteral(" version: 2.0.2.20 ")));
    QVERIFY(!all.contains(QStringLiteral("bundle version")));
    // Polled for up to five seconds, since the mark may appear after Init() has returned.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(UploaderMark()), 5000);
    log->UnInit();
}

int main(int argc, char *argv[])
{
    // QCoreApplication keeps references to these, so they must outlive app.
    int appArgc = 2;
    char debugArg[] = "-debug";
    char *appArgv[] = {argv[0], debugArg, nullptr};
    QCoreApplication app(appArgc, appArgv);
    tst_LogDebug test;
    QStringList testArgs;
    for (int i = 0; i < argc; ++i)
        testArgs << QString::fromLocal8Bit(argv[i]);
    return QTest::qExec(&test, testArgs);
}

#include "tst_log_debug.moc"
