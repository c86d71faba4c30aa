// The supervision client against the local service: GET requests with the user's
// headers, the running classes, the subjects and the peek address.

#include "Http/Course/SupervisionHttpHelper.h"

#include "ServiceClientFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace ServiceClientTest;
using LS::SupervisionHttpHelper;

// Needed for the spies to store these vectors as signal arguments and for value<>() to take them
// out again in the tests.
Q_DECLARE_METATYPE(QVector<LS::SupervisionCourseInfo>)
Q_DECLARE_METATYPE(QVector<LS::SubjectInfo>)

namespace {
const QString kBase = QStringLiteral("/api/v1/course/");
}

// The reply tests count a success signal and a failure signal together and wait until the total is
// 1. Knowing one count then gives the other, so checking a single spy is enough.
class tst_SupervisionClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void requests_data();
    void requests();
    void runningClasses_data();
    void runningClasses();
    void subjects_data();
    void subjects();
    void peekAddress_data();
    void peekAddress();

private:
    Fixture m_fixture;
};

void tst_SupervisionClient::initTestCase()
{
    // Has to run before a spy is attached to a signal with these argument types; otherwise the spy
    // could not record them.
    qRegisterMetaType<QVector<LS::SupervisionCourseInfo>>();
    qRegisterMetaType<QVector<LS::SubjectInfo>>();
    QVERIFY(m_fixture.start());
    Fixture::logIn();
}

void tst_SupervisionClient::init()
{
    m_fixture.reset();
}

void tst_SupervisionClient::requests_data()
{
    // Selects the method to call in requests(): 0 and 1 are tested by value, and any other number
    // means fetchMonitorHost().
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("command");
    QTest::newRow("running classes") << 0 << "get_rtclass";
    QTest::newRow("subjects") << 1 << "get_subject";
    QTest::newRow("peek address") << 2 << "get_monitor_addr";
}

void tst_SupervisionClient::requests()
{
    QFETCH(int, which);
    QFETCH(QString, command);
    // Answers any command under the base path, so a wrong command name is not caught by a failed
    // reply but by take(), which asks for the exact path.
    m_fixture.service.addPrefixRoute(QStringLiteral("GET"), kBase, jsonReply("{\"code\":0}"));
    SupervisionHttpHelper helper;
    if (which == 0)
        helper.fetchFullCourse();
    else if (which == 1)
        helper.fetchSubjectList();
    else
        helper.fetchMonitorHost();
    const RecordedRequest request = m_fixture.take(kBase + command);
    QCOMPARE(request.method, QStringLiteral("GET"));
    // A GET request has nothing to send in its body; the user is identified by the two headers
    // alone.
    QVERIFY(request.body.isEmpty());
    QCOMPARE(request.header("ls-uid"), QByteArray::number(kUid));
    QCOMPARE(request.header("ls-token"), token());
}

void tst_SupervisionClient::runningClasses_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status"); // 0 drops the connection
    QTest::addColumn<bool>("gzip");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("courses");

    // The second class has an object where the course id should be. Reading stops there: "c1" is
    // kept, and "c3" is lost although it is well formed. The reply as a whole still counts as a
    // success because its code is 0.
    const QByteArray three =
        "{\"code\":0,\"infos\":[{\"course_id\":\"c1\",\"room_id\":\"5\",\"host_uid\":3000000000,"
        "\"nick_name\":\"Ann\",\"subject\":2,\"course_time\":1700000000},"
        "{\"course_id\":{\"x\":1}},{\"course_id\":\"c3\"}]}";
    // No running class is a valid answer and gives the success signal with an empty vector, not
    // the failure signal.
    QTest::newRow("empty list") << QByteArray("{\"code\":0,\"infos\":[]}") << 200 << false << true
                                << QStringList();
    QTest::newRow("bad second class") << three << 200 << false << true << QStringList{"c1"};
    QTest::newRow("gzip") << three << 200 << true << true << QStringList{"c1"};
    // Differs from the first row just by the missing code, and that alone turns the success into a
    // failure.
    QTest::newRow("no code") << QByteArray("{\"infos\":[]}") << 200 << false << false
                             << QStringList();
    QTest::newRow("service code") << QByteArray("{\"code\":7}") << 200 << false << false
                                  << QStringList();
    QTest::newRow("not json") << QByteArray("x") << 200 << false << false << QStringList();
    QTest::newRow("status 500") << QByteArray("{\"code\":0}") << 500 << false << false
                                << QStringList();
    QTest::newRow("dropped") << QByteArray() << 0 << false << false << QStringList();
}

void tst_SupervisionClient::runningClasses()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(bool, gzip);
    QFETCH(bool, ok);
    QFETCH(QStringList, courses);

    m_fixture.service.addRoute(QStringLiteral("GET"), kBase + QStringLiteral("get_rtclass"),
                               status ? jsonReply(body, status, gzip) : dropped());
    SupervisionHttpHelper helper;
    QSignalSpy finished(&helper, &SupervisionHttpHelper::fetchCourseFinished);
    QSignalSpy failed(&helper, &SupervisionHttpHelper::fetchCourseNetError);
    helper.fetchFullCourse();
    // Waiting for either signal lets good and bad rows share this test. With a total of 1, a
    // finished count of 0 means that the failure signal came.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count() + failed.count(), 1, kWaitMs);
    QCOMPARE(finished.count(), ok ? 1 : 0);
    if (!ok)
        return;
    const auto infos = finished.first().first().value<QVector<LS::SupervisionCourseInfo>>();
    QStringList ids;
    for (const auto &info : infos)
        ids << info.course_id;
    QCOMPARE(ids, courses);
    // The "empty list" row gets here with no element, and first() must not be called on an empty
    // vector.
    if (!infos.isEmpty()) {
        // The reply has the room id as the text "5", and it must arrive as a number.
        QCOMPARE(infos.first().room_id, 5);
        // 3000000000 is above the signed 32-bit limit of 2147483647, so the host's uid has to be
        // unsigned.
        QCOMPARE(infos.first().host_uid, 3000000000u);
        QCOMPARE(infos.first().nick_name, QStringLiteral("Ann"));
        QCOMPARE(infos.first().course_time, 1700000000u);
    }
}

void tst_SupervisionClient::subjects_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("names");

    // The first id is a number and the second is the text "2"; both forms have to be read.
    QTest::newRow("two") << QByteArray(
                                "{\"code\":0,\"infos\":[{\"subject_id\":1,\"subject_name\":"
                                "\"Math\"},{\"subject_id\":\"2\",\"subject_name\":\"Art\"}]}")
                         << true << QStringList{"Math", "Art"};
    QTest::newRow("no code") << QByteArray("{\"infos\":[]}") << false << QStringList();
    // Status 200 with nothing in the body is a failure, not an empty list of subjects.
    QTest::newRow("empty body") << QByteArray() << false << QStringList();
}

void tst_SupervisionClient::subjects()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(QStringList, names);

    m_fixture.service.addRoute(QStringLiteral("GET"), kBase + QStringLiteral("get_subject"),
                               jsonReply(body));
    SupervisionHttpHelper helper;
    QSignalSpy finished(&helper, &SupervisionHttpHelper::fetchSubjectFinished);
    QSignalSpy failed(&helper, &SupervisionHttpHelper::fetchSubjectNetError);
    helper.fetchSubjectList();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count() + failed.count(), 1, kWaitMs);
    QCOMPARE(finished.count(), ok ? 1 : 0);
    if (!ok)
        return;
    QStringList seen;
    const auto infos = finished.first().first().value<QVector<LS::SubjectInfo>>();
    for (const auto &info : infos)
        seen << info.subject_name;
    QCOMPARE(seen, names);
    // Counts on each row with ok set having at least two subjects, the second with id 2. A new
    // successful row of another shape would need this check moved or made conditional.
    QCOMPARE(infos.at(1).subject_id, 2);
}

void tst_SupervisionClient::peekAddress_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");      // 0 drops the connection
    QTest::addColumn<QString>("address"); // empty: the failure signal

    QTest::newRow("address") << QByteArray("{\"code\":0,\"service_addr\":\"127.0.0.1:9700\"}")
                             << 200 << "127.0.0.1:9700";
    // Unlike the class and subject lists, this reply may lack its code: a usable address is
    // enough. Without an address, as in the next row, it fails.
    QTest::newRow("no code, address")
        << QByteArray("{\"service_addr\":\"10.0.0.2:80\"}") << 200 << "10.0.0.2:80";
    QTest::newRow("no code, no address") << QByteArray("{}") << 200 << QString();
    QTest::newRow("empty address")
        << QByteArray("{\"code\":0,\"service_addr\":\"\"}") << 200 << QString();
    // An address needs a port: "host" alone is refused although the code is 0.
    QTest::newRow("no port") << QByteArray("{\"code\":0,\"service_addr\":\"host\"}") << 200
                             << QString();
    QTest::newRow("not json") << QByteArray("<html>") << 200 << QString();
    // A code that is present and not 0 wins over a well-formed address. Only a missing code is
    // overlooked.
    QTest::newRow("service code") << QByteArray("{\"code\":4,\"service_addr\":\"127.0.0.1:1\"}")
                                  << 200 << QString();
    QTest::newRow("dropped") << QByteArray() << 0 << QString();
}

void tst_SupervisionClient::peekAddress()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, address);

    m_fixture.service.addRoute(QStringLiteral("GET"), kBase + QStringLiteral("get_monitor_addr"),
                               status ? jsonReply(body, status) : dropped());
    SupervisionHttpHelper helper;
    QSignalSpy replied(&helper, &SupervisionHttpHelper::fetchMonitorHostReply);
    QSignalSpy failed(&helper, &SupervisionHttpHelper::fetchMonitorHostNetError);
    helper.fetchMonitorHost();
    QTRY_COMPARE_WITH_TIMEOUT(replied.count() + failed.count(), 1, kWaitMs);
    // An empty expected address stands for failure, so such a row ends here and has no reply
    // argument to read.
    if (address.isEmpty()) {
        QCOMPARE(failed.count(), 1);
        return;
    }
    QCOMPARE(replied.count(), 1);
    // The address is passed on as one string, host and port together, just as the service sent it.
    QCOMPARE(replied.first().first().toString(), address);
}

QTEST_GUILESS_MAIN(tst_SupervisionClient)
#include "tst_supervisionclient.moc"
