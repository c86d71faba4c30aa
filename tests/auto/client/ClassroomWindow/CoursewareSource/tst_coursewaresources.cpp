// The courseware sources in a room: the service's list and its filter, and the identity
// put into web addresses.

#include "../Canvas/Base/tst_coursewareroom.h"

#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/CoursewareSource/CoursewareHostConfig.h"
#include "ClassroomWindow/CoursewareSource/CoursewareSourceUrlMaker.h"
#include "Http/Global/HttpLogMask.h"
#include "LocalService.h"
#include "ScriptedReply.h"
#include "UserConfig.h"

#include <QSignalSpy>
#include <QTest>

using namespace LS;

namespace {

// This path serves both to pick the list requests out of the service's record and as the key of
// the scripted routes, so counting and scripting concern the same endpoint.
const QString kSourceInfo = QStringLiteral("/api/v1/netdisk/get_source_info");

// Keeps the order and any duplicates, so comparing the result with an expected list checks number
// and order of the sources as well as their names.
QStringList namesOf(const QVector<CoursewareSourceInfo> &sources)
{
    QStringList names;
    for (const CoursewareSourceInfo &source : sources)
        names << source.name;
    return names;
}

// Lists the local service's host as a source, as an answer of the service does.
void listServiceHost(const QString &base)
{
    CoursewareSourceInfo source;
    // The base has to end in a slash, as the path is appended directly. The pages whose addresses
    // are tested have other paths, so a match can come only from the origin.
    source.url = base + QStringLiteral("cdn/page.html");
    // The list is static state that outlives the calling test. Each call replaces it, so a test
    // that depends on it sets it anew.
    CoursewareSourceUrlMaker::setListedSources({source});
}

// "{uid}", "{token}" and "{course}" stand for the logged-in user's values.
QString expand(QString text)
{
    // The values are read when the text is expanded, not when the data rows are built. Rows can
    // therefore be written before any room is entered.
    const UserConfig *user = UserConfig::Get();
    text.replace(QStringLiteral("{uid}"), QString::number(user->GetUid()));
    text.replace(QStringLiteral("{token}"), user->GetToken());
    return text;
}

} // namespace

void tst_CoursewareRoom::sourcesOfTheService()
{
    // Drops what the service has recorded so far, so the count below covers only the requests made
    // from here on.
    m_room.service()->clearRequests();
    CoursewareHostConfig config(nullptr);
    QSignalSpy updated(&config, &CoursewareHostConfig::configUpdated);
    QSignalSpy failed(&config, &CoursewareHostConfig::configUpdateFailed);
    config.updateConfig();
    // The second call comes before the event loop has run, so the first request is still open. The
    // two must merge into one request and one signal.
    config.updateConfig();
    QVERIFY(updated.wait(8000));
    // Leaves time for a surplus answer to arrive. Without this wait the size check could pass
    // while a second answer was still on its way.
    QTest::qWait(300);
    QCOMPARE(updated.size(), 1);
    QCOMPARE(failed.size(), 0);
    int requests = 0;
    for (const Test::RecordedRequest &request : m_room.service()->requests())
        requests += request.path == kSourceInfo ? 1 : 0;
    QCOMPARE(requests, 1);

    // The demo accounts are of business type 1.
    const auto sources = updated.first().first().value<QVector<CoursewareSourceInfo>>();
    // The parentheses around the list are needed: the preprocessor would otherwise split the
    // macro's arguments at the comma within the braces.
    QCOMPARE(namesOf(sources),
             (QStringList{QStringLiteral("公共资源"), QStringLiteral("精品课件")}));
    QVERIFY(sources.first().url.startsWith(m_room.baseUrl()));
    QCOMPARE(sources.first().parameters.size(), 3);
    // Nothing in this test calls setListedSources; listing the hosts is left to the successful
    // update.
    QVERIFY(CoursewareSourceUrlMaker::isListedSourceHost(QUrl(m_room.baseUrl())));

    // A request may follow the answer; a transport failure is reported and ends it too.
    Test::ScriptedReply dropped;
    dropped.dropConnection = true;
    m_room.service()->addRoute(QStringLiteral("GET"), kSourceInfo, dropped);
    config.updateConfig();
    QVERIFY(failed.wait(8000));
    // The scripted routes replace the demo's for the rest of the run.
    m_room.service()->addRoute(QStringLiteral("GET"), kSourceInfo,
                               Test::ScriptedReply::json(R"({"sourceInfo":[{"name":"x"}]})"));
    // Goes out only if the failure has ended the previous update; a config still counting itself
    // as busy would swallow the call and the wait would time out.
    config.updateConfig();
    QVERIFY(updated.wait(8000));
    // The spy still holds the first answer, so the newest one is read with last(). The source has
    // no whitelist and therefore passes the filter.
    QCOMPARE(namesOf(updated.last().first().value<QVector<CoursewareSourceInfo>>()),
             QStringList{"x"});
}

void tst_CoursewareRoom::parseResponse_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("names");

    // Unreadable bodies and a missing list give an empty result, the same as a list without
    // sources.
    QTest::newRow("not JSON") << QByteArray("<html>") << QStringList();
    QTest::newRow("no list") << QByteArray(R"({"code":0})") << QStringList();
    QTest::newRow("list is no array")
        << QByteArray(R"({"sourceInfo":{"name":"a"}})") << QStringList();
    QTest::newRow("two") << QByteArray(R"({"sourceInfo":[{"name":"a","url":"u"},{"name":"b"}]})")
                         << QStringList{"a", "b"};
    QTest::newRow("number as text, null left empty")
        << QByteArray(R"({"sourceInfo":[{"name":12,"url":null}]})") << QStringList{"12"};
    // Parsing ends at the first bad element but keeps what came before it: from "a", a bare text
    // and "c" only "a" remains, although "c" is well formed.
    QTest::newRow("stops at an element that is no object")
        << QByteArray(R"({"sourceInfo":[{"name":"a"},"b",{"name":"c"}]})") << QStringList{"a"};
    QTest::newRow("stops at an object where text belongs")
        << QByteArray(R"({"sourceInfo":[{"name":"a"},{"name":{"x":1}},{"name":"c"}]})")
        << QStringList{"a"};
    // The element with the bad field is itself dropped, even though its name "b" was readable.
    QTest::newRow("stops at parameters that are no array")
        << QByteArray(R"({"sourceInfo":[{"name":"a"},{"name":"b","parameters":"uid"}]})")
        << QStringList{"a"};
    QTest::newRow("stops at a whitelist that is no array")
        << QByteArray(R"({"sourceInfo":[{"name":"a","biz_whitelist":3}]})") << QStringList();
}

void tst_CoursewareRoom::parseResponse()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, names);
    QCOMPARE(namesOf(CoursewareHostConfig::parseResponse(body)), names);
}

void tst_CoursewareRoom::sourceFilter()
{
    // The two raw strings are joined by the compiler into one JSON body of four sources.
    const QVector<CoursewareSourceInfo> sources = CoursewareHostConfig::parseResponse(
        R"({"sourceInfo":[{"name":"a","biz_whitelist":[1,3]},{"name":"b"},)"
        R"({"name":"c","biz_whitelist":[]},{"name":"d","biz_whitelist":["2"]}]})");
    QCOMPARE(sources.size(), 4);
    // A whitelist entry given as text is converted, so "2" counts as business type 2.
    QCOMPARE(sources.at(3).biz_whitelist, QVector<int>{2});
    UserConfig *user = UserConfig::Get();
    // The user's configuration is shared by the tests, so the type is kept here and put back at
    // the end.
    const int type = user->GetBizType();
    user->SetBizType(3);
    // Type 3 is in the whitelist of "a". A missing whitelist ("b") and an empty one ("c") both
    // mean no restriction, while "d" admits type 2 alone.
    QCOMPARE(namesOf(CoursewareHostConfig::sourceFilter(sources)), (QStringList{"a", "b", "c"}));
    user->SetBizType(2);
    QCOMPARE(namesOf(CoursewareHostConfig::sourceFilter(sources)), (QStringList{"b", "c", "d"}));
    user->SetBizType(type);
}

void tst_CoursewareRoom::addresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("withCourse");
    QTest::addColumn<QString>("expected");

    const QString h = m_room.baseUrl(); // a listed source's host
    // The expected role is 1 in these rows because the test enters the room with role 9.
    QTest::newRow("no query") << h + "p.html" << false
                              << h + "p.html?uid={uid}&token={token}&role=1";
    QTest::newRow("own items first")
        << h + "p.html?a=1&b=2" << false << h + "p.html?a=1&b=2&uid={uid}&token={token}&role=1";
    // To QUrl everything after the "#" is fragment, so this query is not its query(). The items
    // must join the one after the route instead of starting another before the "#".
    QTest::newRow("query after a route")
        << h + "index.html#/list?tab=2" << false
        << h + "index.html#/list?tab=2&uid={uid}&token={token}&role=1";
    QTest::newRow("route without a query")
        << h + "index.html#/list" << false << h + "index.html#/list?uid={uid}&token={token}&role=1";
    // All three identity items are taken out wherever they stand, x=1 stays, and the user's own
    // values follow in fixed order.
    QTest::newRow("foreign identity replaced once, at the end")
        << h + "p.html?uid=7&x=1&token=abc&role=0" << false
        << h + "p.html?x=1&uid={uid}&token={token}&role=1";
    QTest::newRow("with the course")
        << h + "p.html?courseid=1&k=v" << true
        << h + "p.html?k=v&uid={uid}&token={token}&role=1&courseid=2001001";
    // Only the token depends on the listing; uid and role are added for any host.
    QTest::newRow("unlisted host gets no token and loses one")
        << "http://example.invalid/p.html?token=abc&k=v" << false
        << "http://example.invalid/p.html?k=v&uid={uid}&role=1";
    QTest::newRow("another port of the host is not listed")
        << "http://127.0.0.1:1/p.html" << false << "http://127.0.0.1:1/p.html?uid={uid}&role=1";
}

void tst_CoursewareRoom::addresses()
{
    QFETCH(QString, address);
    QFETCH(bool, withCourse);
    QFETCH(QString, expected);

    QVERIFY(m_room.enter(9));
    listServiceHost(m_room.baseUrl());
    // The window is never handed to the URL maker, which has to find the course through the living
    // classroom. It must exist, with its course set, before the address is made.
    auto *classroom = new ClassroomWindow;
    CourseInfo course;
    course.course_id = QStringLiteral("2001001");
    classroom->UpdateCourseInfo(course);
    const QUrl made = withCourse ? CoursewareSourceUrlMaker::makeSourceCommonUrl(QUrl(address))
                                 : CoursewareSourceUrlMaker::makeRoleCommonUrl(QUrl(address));
    // Deleted before the first comparison: a failing QCOMPARE returns at once and would leave the
    // window behind, and the check after it needs the classroom gone.
    delete classroom;
    QCOMPARE(made.toString(), expand(expected));
    // Without a classroom there is no course id.
    QVERIFY(!CoursewareSourceUrlMaker::makeSourceCommonUrl(QUrl(address))
                 .toString()
                 .contains(QLatin1String("courseid")));
    // The log form never shows the token.
    const QString logged = HttpLogMask::maskUrl(made.toString());
    QVERIFY(!logged.contains(UserConfig::Get()->GetToken()));
    // The mask must appear exactly when the address carries a token, so rows with an unlisted host
    // expect neither.
    QCOMPARE(logged.contains(QLatin1String("token=***")),
             made.toString().contains(QLatin1String("token=")));
}

void tst_CoursewareRoom::roleValues_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("text");
    QTest::newRow("student") << 6 << "0";
    QTest::newRow("teacher") << 9 << "1";
    QTest::newRow("role 12") << 12 << "2";
    QTest::newRow("role 3") << 3 << "3";
    // An unmapped role still yields a role item, with an empty value. A missing item would give an
    // empty list instead of a list with one empty text.
    QTest::newRow("other") << 5 << "";
}

void tst_CoursewareRoom::roleValues()
{
    QFETCH(int, role);
    QFETCH(QString, text);
    QVERIFY(m_room.enter(role));
    // The address brings its own role=9. Since all values of the item are compared, a leftover
    // would show up as a second entry.
    const QUrl made = CoursewareSourceUrlMaker::makeRoleCommonUrl(QUrl("http://h/p?role=9"));
    const QUrlQuery query(made.query());
    QCOMPARE(query.allQueryItemValues(QStringLiteral("role")), QStringList{text});
}

// The token goes only where a listed source's scheme, host and port all lead: a page on
// the TLS port of a listed host, reached without TLS, would carry it in clear.
void tst_CoursewareRoom::tokenOnlyForASourcesOrigin_data()
{
    QTest::addColumn<QString>("address"); // "{base}": the local service, "{tls}" with TLS
    QTest::addColumn<bool>("token");
    QTest::newRow("listed source") << "https://cw.example/lesson?x=1" << true;
    QTest::newRow("its default port named") << "https://cw.example:443/lesson" << true;
    // QUrl lowers the case of scheme and host when parsing, so this is the same origin as the
    // listed one.
    QTest::newRow("scheme and host in capitals") << "HTTPS://CW.EXAMPLE/lesson" << true;
    QTest::newRow("plain http on the TLS port") << "http://cw.example:443/lesson" << false;
    QTest::newRow("web socket on the TLS port") << "ws://cw.example:443/lesson" << false;
    QTest::newRow("secure web socket") << "wss://cw.example/lesson" << false;
    QTest::newRow("plain http") << "http://cw.example/lesson" << false;
    QTest::newRow("another port") << "https://cw.example:8443/lesson" << false;
    QTest::newRow("the local service's plain source") << "{base}cdn/h5cw/lesson" << true;
    // Host and port equal those of the listed local source; the scheme alone withholds the token.
    QTest::newRow("the local service's port with TLS") << "{tls}cdn/h5cw/lesson" << false;
}

void tst_CoursewareRoom::tokenOnlyForASourcesOrigin()
{
    QFETCH(QString, address);
    QFETCH(bool, token);
    QVERIFY(m_room.enter(6));
    CoursewareSourceInfo remote;
    remote.url = QStringLiteral("https://cw.example/list.html");
    CoursewareSourceInfo local;
    local.url = m_room.baseUrl() + QStringLiteral("cdn/page.html");
    CoursewareSourceUrlMaker::setListedSources({remote, local});
    address.replace(QStringLiteral("{base}"), m_room.baseUrl());
    // The inner QString is a copy, because replace() changes the string it is called on.
    address.replace(
        QStringLiteral("{tls}"),
        QString(m_room.baseUrl()).replace(QStringLiteral("http:"), QStringLiteral("https:")));
    const QUrlQuery query(CoursewareSourceUrlMaker::makeRoleCommonUrl(QUrl(address)).query());
    // queryItemValue gives an empty text for a missing item, which is what the rows without a
    // token expect.
    QCOMPARE(query.queryItemValue(QStringLiteral("token")),
             token ? UserConfig::Get()->GetToken() : QString());
}

void tst_CoursewareRoom::tokenOnlyForListedHosts()
{
    QVERIFY(m_room.enter(9));
    // Before any answer of the source configuration no host is trusted with the token.
    CoursewareSourceUrlMaker::setListedSources({});
    // The page already carries a token, so the first check shows its removal and the second its
    // replacement by the user's own.
    const QUrl page(m_room.baseUrl() + QStringLiteral("p.html?token=old"));
    QCOMPARE(QUrlQuery(CoursewareSourceUrlMaker::makeRoleCommonUrl(page).query())
                 .hasQueryItem(QStringLiteral("token")),
             false);
    listServiceHost(m_room.baseUrl());
    QCOMPARE(QUrlQuery(CoursewareSourceUrlMaker::makeRoleCommonUrl(page).query())
                 .queryItemValue(QStringLiteral("token")),
             UserConfig::Get()->GetToken());

    // Outside a room the role is left out; a role item already there is still removed.
    m_room.leave();
    const QUrl made = CoursewareSourceUrlMaker::makeRoleCommonUrl(QUrl("http://h/p?role=1"));
    QVERIFY(!QUrlQuery(made.query()).hasQueryItem(QStringLiteral("role")));

    // Removing the token keeps everything else, in the query and after a route.
    QCOMPARE(CoursewareSourceUrlMaker::removeTokenParameter(QUrl("http://h/p?a=1&token=t&b=2"))
                 .toString(),
             QStringLiteral("http://h/p?a=1&b=2"));
    QCOMPARE(CoursewareSourceUrlMaker::removeTokenParameter(QUrl("http://h/i#/r?a=1&token=t"))
                 .toString(),
             QStringLiteral("http://h/i#/r?a=1"));
    // With no query to edit the address stays as it is, without a bare "?" at its end.
    QCOMPARE(CoursewareSourceUrlMaker::removeParameterDirectly(QUrl("http://h/p"), "a").toString(),
             QStringLiteral("http://h/p"));
}

void tst_CoursewareRoom::equalSourceUrls_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");
    QTest::newRow("differ in the token") << "http://h/p?uid=1&token=a"
                                         << "http://h/p?uid=1&token=b" << true;
    // A missing token equals any token, so a page's address matches before and after the token is
    // added.
    QTest::newRow("one without a token") << "http://h/p?uid=1&token=a"
                                         << "http://h/p?uid=1" << true;
    QTest::newRow("token after a route") << "http://h/i#/r?uid=1&token=a"
                                         << "http://h/i#/r?uid=1" << true;
    // Only the token is ignored: uid=1 against uid=2 makes two different sources although their
    // tokens agree.
    QTest::newRow("differ in another item") << "http://h/p?uid=1&token=a"
                                            << "http://h/p?uid=2&token=a" << false;
    QTest::newRow("differ in the path") << "http://h/p?token=a"
                                        << "http://h/q?token=a" << false;
}

void tst_CoursewareRoom::equalSourceUrls()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    QCOMPARE(CoursewareSourceUrlMaker::isEqualSourceUrl(QUrl(a), QUrl(b)), equal);
}
