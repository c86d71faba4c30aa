// One executable per scenario: ServerConfig reads "config" once per process.
#include "Base/AvailableServerConfig.h"
#include "Base/InstallSettings.h"
#include "Base/ServerConfig.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using LS::AvailableServerConfig;
using LS::ServerConfig;

namespace {

// One config file together with the answers ServerConfig must give after reading it. Each build of
// the test picks a single row by name through LS_SCENARIO.
struct Scenario
{
    const char *name;
    QByteArray config; // empty: no file at all
    ServerConfig::ServerEnv env;
    // Expected fields; "@KEY" stands for the installation setting KEY.
    const char *backEnd;
    const char *push;
    const char *room;
    // This field and uploadEnv are compared as they stand, without the "@KEY" lookup.
    const char *netDiskName;
    const char *uploadEnv;
    const char *gazeDuelFront;
    // The number after DOMAIN_DEBUG, or 0 when the key is missing or its value is no number, such
    // as "abc".
    int domainDebug;
};

// The rows also fix how the file is parsed. Spaces and tabs around key and value are dropped, and
// both line endings work. A known ENV wins over host keys, so env_pd ignores the host it names. In
// five_keys the upload environment is present but empty, which still completes the set. In
// two_equals one bad line costs the whole set, yet DOMAIN_DEBUG on its own line is still read as
// 7.
const Scenario kScenarios[] = {
    {"noconfig", QByteArray(), ServerConfig::PD, "@HTTP_COURSE_SERVICE_HOST_PD",
     "@WS_COURSE_SERVICE_HOST_PD", "@HTTP_ROOM_SERVICE_HOST_PD", "veltro_netdisk_pd", "pd",
     "@HTTP_GAZEDUEL_FRONT_PD", 0},
    {"env_dev", "ENV=dev\n", ServerConfig::DEV, "@HTTP_COURSE_SERVICE_HOST_DEV",
     "@WS_COURSE_SERVICE_HOST_DEV", "@HTTP_ROOM_SERVICE_HOST_DEV", "lessora_netdisk02", "test", "",
     0},
    {"env_test", "ENV = test\r\nDOMAIN_DEBUG = 1\r\n", ServerConfig::TEST,
     "@HTTP_COURSE_SERVICE_HOST_TEST", "@WS_COURSE_SERVICE_HOST_TEST",
     "@HTTP_ROOM_SERVICE_HOST_TEST", "lessora_netdisk", "test", "", 1},
    {"env_rd", "// picks RD\n  ENV\t=  rd  \n", ServerConfig::RD, "@HTTP_COURSE_SERVICE_HOST_RD",
     "@WS_COURSE_SERVICE_HOST_RD", "@HTTP_ROOM_SERVICE_HOST_RD", "lessora_netdisk", "rd",
     "@HTTP_GAZEDUEL_FRONT_RD", 0},
    {"env_pd", "ENV=pd\nHTTP_COURSE_SERVICE_HOST=http://ignored/\n", ServerConfig::PD,
     "@HTTP_COURSE_SERVICE_HOST_PD", "@WS_COURSE_SERVICE_HOST_PD", "@HTTP_ROOM_SERVICE_HOST_PD",
     "veltro_netdisk_pd", "pd", "@HTTP_GAZEDUEL_FRONT_PD", 0},
    {"env_aliyuntest", "ENV=aliyuntest\n", ServerConfig::ALIYUNTEST,
     "@HTTP_COURSE_SERVICE_HOST_ALIYUN_TEST", "@WS_COURSE_SERVICE_HOST_ALIYUN_TEST",
     "@HTTP_ROOM_SERVICE_HOST_ALIYUN_TEST", "lessora_netdisk_aliyun_test", "rd", "", 0},
    // Case matters; without the five host keys an unknown ENV means PD.
    {"env_upper", "ENV=RD\n", ServerConfig::PD, "@HTTP_COURSE_SERVICE_HOST_PD",
     "@WS_COURSE_SERVICE_HOST_PD", "@HTTP_ROOM_SERVICE_HOST_PD", "veltro_netdisk_pd", "pd",
     "@HTTP_GAZEDUEL_FRONT_PD", 0},
    {"five_keys",
     "HTTP_COURSE_SERVICE_HOST = http://127.0.0.1:1/\nWS_COURSE_SERVICE_HOST=127.0.0.1:2/\n"
     "HTTP_ROOM_SERVICE_HOST=http://127.0.0.1:3/\nNETDISK_SERVICE_NAME=disk\n"
     "NETDISK_SERVICE_UPLOAD_ENV=\n",
     ServerConfig::PD, "http://127.0.0.1:1/", "127.0.0.1:2/", "http://127.0.0.1:3/", "disk", "",
     "", 0},
    // A host with "=" in it makes its line invalid, so the set is incomplete.
    {"two_equals",
     "HTTP_COURSE_SERVICE_HOST = http://127.0.0.1:1/?a=b\nWS_COURSE_SERVICE_HOST=127.0.0.1:2/\n"
     "HTTP_ROOM_SERVICE_HOST=http://127.0.0.1:3/\nNETDISK_SERVICE_NAME=disk\n"
     "NETDISK_SERVICE_UPLOAD_ENV=x\nDOMAIN_DEBUG=7\n",
     ServerConfig::PD, "@HTTP_COURSE_SERVICE_HOST_PD", "@WS_COURSE_SERVICE_HOST_PD",
     "@HTTP_ROOM_SERVICE_HOST_PD", "veltro_netdisk_pd", "pd", "@HTTP_GAZEDUEL_FRONT_PD", 7},
    // Comments in the first column only; blank lines go on; a line that decodes to
    // nothing (a NUL byte first) ends the reading.
    {"comments_and_stop",
     QByteArray("//ENV=dev\n //ENV=test\n\nDOMAIN_DEBUG=abc\n\0ENV=rd\n", 45), ServerConfig::PD,
     "@HTTP_COURSE_SERVICE_HOST_PD", "@WS_COURSE_SERVICE_HOST_PD", "@HTTP_ROOM_SERVICE_HOST_PD",
     "veltro_netdisk_pd", "pd", "@HTTP_GAZEDUEL_FRONT_PD", 0},
};

// Turns an expected field into the text to compare. "@HTTP_ROOM_SERVICE_HOST_RD" loses its first
// character and is looked up as a setting, while "disk" or an empty text is returned unchanged.
// The lookup needs the hosts file, so initTestCase() must have run.
QString Expand(const char *value)
{
    const QString text = QString::fromLatin1(value);
    if (!text.startsWith(QLatin1Char('@')))
        return text;
    return LS::InstallSettings::Get()->Value(text.mid(1));
}

// qFatal() ends the program, so a name missing from the table stops the test and no return is
// needed after the loop.
const Scenario &Current()
{
    for (const Scenario &s : kScenarios) {
        if (qstrcmp(s.name, LS_SCENARIO) == 0)
            return s;
    }
    qFatal("unknown scenario %s", LS_SCENARIO);
}

} // namespace

class tst_ServerConfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void environmentAndHosts();
    void failoverRotation();
    void fixedValues();

private:
    // A member, so that the folder stays on disk until the last test has run.
    QTemporaryDir m_resources;
};

// Both files must be in place before a test first calls ServerConfig::GetInstance(), because a
// config written later would not be read.
void tst_ServerConfig::initTestCase()
{
    QVERIFY(m_resources.isValid());
    // Every setting gets a value that names itself, so a wrong preset shows.
    QFile hosts(m_resources.filePath(QStringLiteral("hosts.ini")));
    QVERIFY(hosts.open(QIODevice::WriteOnly));
    for (const char *key : {"HTTP_COURSE_SERVICE_HOST_DEV", "HTTP_COURSE_SERVICE_HOST_TEST",
                            "HTTP_COURSE_SERVICE_HOST_RD", "HTTP_COURSE_SERVICE_HOST_ALIYUN_TEST",
                            "HTTP_COURSE_SERVICE_HOST_PD", "HTTP_COURSE_SERVICE_HOST_PD_V2",
                            "HTTP_COURSE_SERVICE_HOST_PD_V4", "WS_COURSE_SERVICE_HOST_DEV",
                            "WS_COURSE_SERVICE_HOST_TEST", "WS_COURSE_SERVICE_HOST_RD",
                            "WS_COURSE_SERVICE_HOST_PD", "WS_COURSE_SERVICE_HOST_ALIYUN_TEST",
                            "HTTP_ROOM_SERVICE_HOST_DEV", "HTTP_ROOM_SERVICE_HOST_TEST",
                            "HTTP_ROOM_SERVICE_HOST_RD", "HTTP_ROOM_SERVICE_HOST_PD",
                            "HTTP_ROOM_SERVICE_HOST_ALIYUN_TEST", "HTTP_GAZEDUEL_FRONT_RD",
                            "HTTP_GAZEDUEL_FRONT_PD"}) {
        // The key is part of its own value: the setting HTTP_GAZEDUEL_FRONT_RD ends in
        // "/HTTP_GAZEDUEL_FRONT_RD/", so a mix-up names the setting that was used.
        hosts.write(QByteArray(key) + "=http://127.0.0.1:9/" + key + "/\n");
    }
    // Closing writes out the buffered lines before the settings are pointed at this folder.
    hosts.close();
    LS::InstallSettings::SetResourcesDir(m_resources.path());

    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(QDir().mkpath(dataDir));
    const Scenario &scenario = Current();
    // Tests for null, not for empty: the noconfig row has a null array and gets no file, while an
    // empty but non-null text would create an empty one.
    if (!scenario.config.isNull()) {
        QFile config(dataDir + QStringLiteral("/config"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(scenario.config);
    }
}

void tst_ServerConfig::environmentAndHosts()
{
    const Scenario &s = Current();
    const ServerConfig *config = ServerConfig::GetInstance();
    QCOMPARE(config->GetEnv(), s.env);
    QCOMPARE(config->GetBackEndServiceHost(), Expand(s.backEnd));
    QCOMPARE(config->GetWSCourseServiceHost(), Expand(s.push));
    QCOMPARE(config->GetRoomServiceHost(), Expand(s.room));
    QCOMPARE(config->GetNetDiskServiceName(), QString::fromLatin1(s.netDiskName));
    QCOMPARE(config->GetNetDiskUploadEnv(), QString::fromLatin1(s.uploadEnv));
    QCOMPARE(config->GetGazeDuelFrontUrl(), Expand(s.gazeDuelFront));
    QCOMPARE(config->GetDomainDebug(), s.domainDebug);
    // The path is appended directly to the host, so the host has to end in a slash.
    QCOMPARE(config->GetCourseServiceInterface(), Expand(s.backEnd) + QStringLiteral("api/v1/course/"));
}

// Follows the order of three hosts A, B and C. Reporting B changes nothing while A is current.
// Reporting A and then B, each current at that moment, sends them to the back in turn: A B C
// becomes B C A, then C A B.
void tst_ServerConfig::failoverRotation()
{
    AvailableServerConfig *hosts = AvailableServerConfig::Get();
    const QStringList initial = hosts->allAvailableCourseService();
    QCOMPARE(initial.size(), 3);

    hosts->setCurrentUnavailable(initial.at(1)); // not current: no change
    QCOMPARE(hosts->allAvailableCourseService(), initial);

    hosts->setCurrentUnavailable(initial.at(0));
    hosts->setCurrentUnavailable(initial.at(1));
    QCOMPARE(hosts->currentAvailableCourseService(), initial.at(2));
    QCOMPARE(hosts->allAvailableCourseService(),
             QStringList({initial.at(2), initial.at(0), initial.at(1)}));

    const ServerConfig *config = ServerConfig::GetInstance();
    // A host that is no longer current still brings back the full set of three; a host outside the
    // set gives an empty list.
    QCOMPARE(config->GetUsableServiceHost(initial.at(0)).size(), 3);
    QVERIFY(config->GetUsableServiceHost(QStringLiteral("http://elsewhere/")).isEmpty());

    // Choosing A moves it to the front and leaves the others in their order, so C A B becomes A C
    // B.
    hosts->setCurrentAvailableCourseService(initial.at(0));
    QCOMPARE(hosts->allAvailableCourseService(), initial.mid(0, 1) + QStringList({initial.at(2), initial.at(1)}));
}

void tst_ServerConfig::fixedValues()
{
    ServerConfig *config = ServerConfig::GetInstance();
    // Stays "pd" in each scenario, unlike the net disk's upload environment, which follows ENV.
    QCOMPARE(config->GetLogUploadEnv(), QStringLiteral("pd"));
    // Indexed by the enum's numeric value, so the order must match ServerEnv; index 0 is a filler
    // that no expected environment uses.
    static const char *const names[] = {"?", "CONFIG", "DEV", "TEST", "RD", "PD", "ALIYUNTEST"};
    QCOMPARE(config->GetEnvStr(), QString::fromLatin1(names[config->GetEnv()]));

    // Values are saved as text and read back as numbers: "42" gives 42, while "forty" and a key
    // never saved both give 0. A caller can't tell those two cases from a stored 0.
    config->SaveIniConfig(QStringLiteral("answer"), QStringLiteral("42"));
    config->SaveIniConfig(QStringLiteral("word"), QStringLiteral("forty"));
    QCOMPARE(config->GetIniConfig(QStringLiteral("answer")), 42);
    QCOMPARE(config->GetIniConfig(QStringLiteral("word")), 0);
    QCOMPARE(config->GetIniConfig(QStringLiteral("missing")), 0);
}

QTEST_GUILESS_MAIN(tst_ServerConfig)
#include "tst_serverconfig.moc"
