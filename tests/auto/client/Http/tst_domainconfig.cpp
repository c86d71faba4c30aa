// The domain and upload configuration files in one service environment (chosen at
// build time, as the environment is read once per process): the fallback hosts
// before the domain file arrives, the switch to its hosts once it has loaded, the
// game front ends, and what stays in place when the downloads fail.

#include "Common/DomainConfig.h"
#include "Common/UploadConfig.h"
#include "Http/Download/Manager/GlobalDownloadManager.h"
#include "Http/Global/GlobalNetworkManager.h"

#include "Base/InstallSettings.h"
#include "Base/ServerConfig.h"

#include "../../support/OtherThreads.h"
#include "LocalService.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using LS::DomainConfig;
using LS::Test::LocalService;
using LS::Test::ScriptedReply;

namespace {

// The mix of value types is deliberate input: class_pd is a number and has to come back as the
// text "7", while the empty and null tug_of_war entries must leave the hosts.ini values in place.
const QByteArray kDomainJson = R"({
    "slb_rd": "slb-rd.test", "slb_pd": "slb-pd.test",
    "class_rd": "class-rd.test", "class_pd": 7,
    "gazeduel_front_rd": "gaze-front-rd.test", "gazeduel_front_pd": "gaze-front-pd.test",
    "gazeduel_qpz_rd": "qpz-rd.test", "gazeduel_qpz_pd": "qpz-pd.test",
    "wspush_rd": "push-rd.test", "wspush_pd": "push-pd.test",
    "draw_guess_rd": "http://draw-rd.test/game?", "draw_guess_pd": "http://draw-pd.test/game?",
    "tug_of_war_rd": "", "tug_of_war_pd": null,
    "unknown": "ignored"
})";
// Only compared byte for byte with the downloaded file; no value in it is looked up here.
const QByteArray kUploadJson = R"({"in_use":"pd","write_log":1})";

// Filled by position in kLoaded, fallback() and current(), and every field is a QString, so two
// swapped entries would still compile. Keep the order the same in all of them.
struct Expected
{
    QString backEnd;
    QString room;
    QString push;
    QString gazeFront;
    QString gazeQpz;
    QString wsPush;
    QString drawGuess;
    QString tugOfWar;
};

#if defined(LS_SCENARIO_RD)
const char kConfig[] = "ENV = rd\nDOMAIN_DEBUG = 1\n";
// Path of both files on the local service: the "cdn/" of CONTENT_BASE_URL in hosts.ini, then the
// folder the client adds, which for this config ends in "Debug/".
const char kContentFolder[] = "/cdn/client/base_domain/Debug/";
const bool kServeFiles = true;
// One name from the file gives three addresses: slb_rd "slb-rd.test" becomes https on 9667, http
// on 8600 and, without a scheme, 9669. The last entry is the hosts.ini preset, since tug_of_war_rd
// is empty in the file.
const Expected kLoaded = {"https://slb-rd.test:9667/",
                          "http://slb-rd.test:8600/",
                          "slb-rd.test:9669/",
                          "http://gaze-front-rd.test",
                          "http://qpz-rd.test:80/gazeDuel/exitGazeduelGame",
                          "http://push-rd.test:8180/destroyRoomData",
                          "http://draw-rd.test/game?",
                          "http://tug-rd.test:81/"};
#elif defined(LS_SCENARIO_DEV)
const char kConfig[] = "ENV = dev\n";
const char kContentFolder[] = "/cdn/client/base_domain/";
const bool kServeFiles = true;
// Every environment but RD and PD keeps the presets; the games use the PD values.
const Expected kLoaded = {
    "http://dev-course.test/",   "http://dev-room.test/", "dev-push.test:1/", "", "", "",
    "http://draw-pd.test/game?", "http://tug-pd.test:82/"};
#else
// With an empty config file the PD values are the expected ones.
const char kConfig[] = "";
const char kContentFolder[] = "/cdn/client/base_domain/";
#if defined(LS_SCENARIO_PD_MISSING)
// No route is added then, so both downloads are answered with 404.
const bool kServeFiles = false;
#else
const bool kServeFiles = true;
#endif
const Expected kLoaded = {"https://slb-pd.test:9667/",
                          "http://slb-pd.test:8600/",
                          "slb-pd.test:9669/",
                          "http://gaze-front-pd.test",
                          "http://qpz-pd.test:80/gazeDuel/exitGazeduelGame",
                          "http://push-pd.test:8180/destroyRoomData",
                          "http://draw-pd.test/game?",
                          "http://tug-pd.test:82/"};
#endif

// What ServerConfig gives before (or without) a domain file.
Expected fallback()
{
    const LS::ServerConfig *server = LS::ServerConfig::GetInstance();
    const bool rd = server->GetEnv() == LS::ServerConfig::RD;
    return {server->GetBackEndServiceHost(),
            server->GetRoomServiceHost(),
            server->GetWSCourseServiceHost(),
            server->GetGazeDuelFrontUrl(),
            server->GetGazeDuelExitUrl(),
            server->GetWSPushDestroyRoomUrl(),
            rd ? QStringLiteral("http://draw-rd.test:83/index.html?")
               : QStringLiteral("http://draw-pd.test:84/index.html?"),
            rd ? QStringLiteral("http://tug-rd.test:81/")
               : QStringLiteral("http://tug-pd.test:82/")};
}

Expected current()
{
    // The call from fallbackBeforeTheFile is the first use of DomainConfig in the run;
    // initTestCase asks only ServerConfig.
    DomainConfig *config = DomainConfig::GetInstance();
    return {config->GetBackEndServiceHost(),  config->GetRoomServiceHost(),
            config->GetWSCourseServiceHost(), config->GetGazeDuelFrontUrl(),
            config->GetGazeDuelQpzUrl(),      config->GetWSPushUrl(),
            config->GetDrawGuessHostBase(),   config->GetTugOfWarHostBase()};
}

// A failed QCOMPARE returns from this function only: the fields after it go unchecked and the
// calling slot runs on, though the test is already marked as failed.
void compare(const Expected &actual, const Expected &expected)
{
    QCOMPARE(actual.backEnd, expected.backEnd);
    QCOMPARE(actual.room, expected.room);
    QCOMPARE(actual.push, expected.push);
    QCOMPARE(actual.gazeFront, expected.gazeFront);
    QCOMPARE(actual.gazeQpz, expected.gazeQpz);
    QCOMPARE(actual.wsPush, expected.wsPush);
    QCOMPARE(actual.drawGuess, expected.drawGuess);
    QCOMPARE(actual.tugOfWar, expected.tugOfWar);
}

QByteArray readFile(const QString &path)
{
    // The marker keeps a file that cannot be opened apart from an empty one.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &data)
{
    // Does not create folders, so the parent has to exist; a partial write counts as failure.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

// QtTest runs the slots in the order they are declared, and they share one DomainConfig. The
// fallback check has to come before the downloads are waited for, and the parser rows come last
// because they overwrite the loaded hosts.
class tst_DomainConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fallbackBeforeTheFile();
    void afterTheDownloads();
    void parseDomainConfig_data();
    void parseDomainConfig();

private:
    QString domainPath() const;

    LocalService m_service;
    // Plays the resources folder of the installation: hosts.ini and the earlier upload.json are
    // put here, and the new upload.json has to replace the latter.
    QTemporaryDir m_resources;
    // Taken in initTestCase, before DomainConfig is first used, and compared again after failed
    // downloads.
    Expected m_fallback;
};

QString tst_DomainConfig::domainPath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/domain.json");
}

void tst_DomainConfig::initTestCase()
{
    // The service has to run first, because its base address is written into hosts.ini below.
    QVERIFY(m_service.start());
    const QString folder = QString::fromLatin1(kContentFolder);
    if (kServeFiles) {
        ScriptedReply domain = ScriptedReply::json(kDomainJson);
        domain.delayMs = 300; // the getters are asked before it arrives
        m_service.addRoute(QStringLiteral("GET"), folder + QStringLiteral("domain.json"), domain);
        m_service.addRoute(QStringLiteral("GET"), folder + QStringLiteral("upload.json"),
                           ScriptedReply::json(kUploadJson));
    }

    const QString base = m_service.baseUrl();
    // Every host has its own name or port, so a wrong result shows which entry it came from. The
    // base address ends in a slash, which makes "%1cdn/" match the routes starting with "/cdn/".
    QVERIFY(writeFile(m_resources.filePath(QStringLiteral("hosts.ini")),
                      QStringLiteral("CONTENT_BASE_URL=%1cdn/\n"
                                     "HTTP_COURSE_SERVICE_HOST_PD=http://pd-course-1.test/\n"
                                     "HTTP_COURSE_SERVICE_HOST_PD_V2=http://pd-course-2.test/\n"
                                     "HTTP_COURSE_SERVICE_HOST_DEV=http://dev-course.test/\n"
                                     "HTTP_ROOM_SERVICE_HOST_DEV=http://dev-room.test/\n"
                                     "WS_COURSE_SERVICE_HOST_DEV=dev-push.test:1/\n"
                                     "HTTP_DRAW_GUESS_FRONT_RD=draw-rd.test:83\n"
                                     "HTTP_DRAW_GUESS_FRONT_PD=draw-pd.test:84\n"
                                     "HTTP_TUG_OF_WAR_FRONT_RD=tug-rd.test:81\n"
                                     "HTTP_TUG_OF_WAR_FRONT_PD=tug-pd.test:82\n")
                          .arg(base)
                          .toUtf8()));
    // Recognisable content: it must survive failed downloads and be gone after good ones.
    QVERIFY(writeFile(m_resources.filePath(QStringLiteral("upload.json")), "earlier"));
    // Set before fallback() first asks ServerConfig, so that the hosts come from this folder.
    LS::InstallSettings::SetResourcesDir(m_resources.path());

    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(QDir().mkpath(appData));
    // Has to be in place before ServerConfig is first used, since a later change of the
    // environment would not be seen.
    QVERIFY(writeFile(appData + QStringLiteral("/config"), kConfig));
    // A copy from an earlier run is never read.
    QVERIFY(writeFile(domainPath(), R"({"slb_pd":"stale.test","slb_rd":"stale.test"})"));

    LS::GlobalNetworkManager::GetInstance()->startThread();
    m_fallback = fallback();
}

// The engine stops while the application lives, as the program's own end stops it.
void tst_DomainConfig::cleanupTestCase()
{
    LS::GlobalNetworkManager::GetInstance()->exitThread();
}

void tst_DomainConfig::fallbackBeforeTheFile()
{
#if !defined(LS_SCENARIO_DEV) && !defined(LS_SCENARIO_RD)
    // PD without hosts of its own: the first host of the failover list.
    QCOMPARE(m_fallback.backEnd, QStringLiteral("http://pd-course-1.test/"));
#endif
    // No event loop has run since DomainConfig was first asked, and the reply is held back 300 ms,
    // so these values cannot come from the download.
    compare(current(), m_fallback);
    QCOMPARE(DomainConfig::GetInstance()->GetCourseServiceInterface(),
             m_fallback.backEnd + QStringLiteral("api/v1/course/"));
}

void tst_DomainConfig::afterTheDownloads()
{
    DomainConfig *config = DomainConfig::GetInstance();
    LS::GlobalDownloadManager *registry = LS::GlobalDownloadManager::getInstance();
    const QString uploadPath = LS::UploadConfig::localFilePath();
    // The upload file lives in the resources folder, unlike domain.json, which goes to the
    // application data folder.
    QCOMPARE(uploadPath, m_resources.filePath(QStringLiteral("upload.json")));
    if (!kServeFiles) {
        // Announced before the wait below lets the errors arrive. QtTest also fails the slot if an
        // announced message never comes, so both failures have to be logged.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral(
                                                "domain\\.json\\] failed,code =404,errMsg=")));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral(
                                                "upload\\.json\\] failed,code =404,msg=")));
    }
    // Both halves are needed: the requests are recorded before the delayed reply is sent, and the
    // registry alone would also look empty before a download had begun.
    QTRY_VERIFY_WITH_TIMEOUT(m_service.requests().size() == 2 &&
                                 !registry->isRepeatTask(domainPath()) &&
                                 !registry->isRepeatTask(uploadPath),
                             10000);
    // Gives handlers still queued after the registry dropped the paths time to run.
    QTest::qWait(20);

    if (!kServeFiles) {
        // Nothing loaded: the fallbacks stay, and the earlier files are left as they were.
        compare(current(), m_fallback);
        QCOMPARE(readFile(uploadPath), QByteArray("earlier"));
        QVERIFY(readFile(domainPath()).contains("stale.test"));
        // The copy on disk names "stale.test" as slb_pd, so an empty value shows that it was not
        // loaded.
        QVERIFY(config->GetSlbPd().isEmpty());
        return;
    }
    QCOMPARE(readFile(uploadPath), kUploadJson);
    QCOMPARE(readFile(domainPath()), kDomainJson);
    compare(current(), kLoaded);
    QCOMPARE(config->GetNetdiskServiceInterface(),
             kLoaded.backEnd + QStringLiteral("api/v1/netdisk/"));
    QCOMPARE(config->GetStatisticServiceInterface(),
             kLoaded.backEnd + QStringLiteral("api/v1/statics/new_event"));
    QCOMPARE(config->GetClassPd(), QStringLiteral("7"));
    QCOMPARE(config->GetClassRd(), QStringLiteral("class-rd.test"));
    // Guards the choice of folder: under RD a request outside "Debug/" would fail here.
    for (const auto &request : m_service.requests())
        QVERIFY2(request.path.startsWith(QString::fromLatin1(kContentFolder)),
                 qPrintable(request.path));
}

void tst_DomainConfig::parseDomainConfig_data()
{
    // slbRd is only looked at in rows where parsed is true; the rejected rows leave it empty.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QString>("slbRd");

    // Valid JSON, but refused because the top level is not an object.
    QTest::newRow("array") << QByteArray("[1,2]") << false << QString();
    QTest::newRow("not json") << QByteArray("{\"slb_rd\":") << false << QString();
    QTest::newRow("number") << QByteArray("{\"slb_rd\":12}") << true << QStringLiteral("12");
    QTest::newRow("boolean") << QByteArray("{\"slb_rd\":true}") << true << QStringLiteral("true");
    // A nested object has no text form here: the parse succeeds and the host becomes empty.
    QTest::newRow("object") << QByteArray("{\"slb_rd\":{\"a\":1}}") << true << QString();
    // A missing key also clears the host, so a good parse replaces the earlier values and does not
    // merge with them.
    QTest::newRow("empty object") << QByteArray("{}") << true << QString();
}

void tst_DomainConfig::parseDomainConfig()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, parsed);
    QFETCH(QString, slbRd);

    DomainConfig *config = DomainConfig::GetInstance();
    // Sets a known value in each row, so the result cannot be left over from the row before.
    QVERIFY(config->ParseDomainConfig(R"({"slb_rd":"before"})"));
    QCOMPARE(config->ParseDomainConfig(data), parsed);
    // A rejected document must change nothing: "[1,2]" leaves "before", while the number 12 turns
    // it into "12".
    QCOMPARE(config->GetSlbRd(), parsed ? slbRd : QStringLiteral("before"));
}

static int runTests(int argc, char **argv)
{
    // Application and test object end with this function, before main waits for the remaining
    // threads.
    QCoreApplication app(argc, argv);
    tst_DomainConfig tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

int main(int argc, char *argv[])
{
    const int rc = runTests(argc, argv);
    // Called after runTests has returned, so the test object and its service are already gone; the
    // test result is kept in rc meanwhile.
    LS::Test::waitUntilOtherThreadsEnd();
    return rc;
}
#include "tst_domainconfig.moc"
