// Request building, failover URL rewriting, gzip, URL encoding, the JSON record
// converters and the error texts: everything of the network layer that needs no peer.

#include "Http/Global/HttpErrorCode.h"
#include "Http/Global/HttpHeader.h"
#include "Http/Global/HttpLogMask.h"
#include "Http/Global/HttpReply.h"
#include "Http/Global/HttpRequest.h"
#include "Http/Global/HttpRoomServiceErrorCode.h"
#include "Http/Global/HttpUtil.h"
#include "Http/Global/JSONValueConverter.h"
#include "UserConfig.h"

#include "Base/InstallSettings.h"
#include "Base/Locale.h"

#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

namespace {

// Compresses the data in one deflate call and returns a complete gzip stream. The uncompress tests
// use it for their input, so nothing here checks zlib's return codes.
QByteArray gzip(const QByteArray &data)
{
    z_stream stream{};
    // Window bits 31 means 15 + 16: a 32 KB window, plus 16 to ask zlib for a gzip header and
    // trailer. With 15 alone the result would be a zlib stream and not gzip.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream, because the bound depends on the settings chosen
    // above. The buffer has to hold the whole result, since deflate is called once with Z_FINISH
    // and never gets more room.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 32, Qt::Uninitialized);
    // next_in is not const in zlib's default declaration, hence the const_cast; deflate only reads
    // from it.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts the buffer to the bytes really written. Without this the uninitialised rest would
    // follow the gzip trailer.
    out.truncate(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Builds an expected header list from C strings. Each text ends at its first NUL, so a NUL cannot
// be written into an expected line this way.
QList<QByteArray> lines(std::initializer_list<const char *> texts)
{
    QList<QByteArray> result;
    for (const char *text : texts)
        result.append(QByteArray(text));
    return result;
}

// Records of the shapes the service clients declare.
struct Common
{
    // The defaults of both members are marks: a record that still holds -1 or "unset" after a
    // conversion shows that the converter did not write that member.
    int code = -1;
    QString msg = QStringLiteral("unset");
    // Ties each JSON name to a member pointer, so that Convert can write straight into the record
    // it is given. The tests never call this themselves.
    static void RegisterJSONConverter(LS::JSONValueConverter<Common> *c)
    {
        c->registerField(QStringLiteral("code"), &Common::code);
        c->registerField(QStringLiteral("msg"), &Common::msg);
    }
};

// Serves both as a single nested record (Listing::head) and as the element type of an array
// (Listing::items), so one registration covers both uses.
struct Item
{
    QString name;
    quint64 size = 0;
    bool shared = false;
    static void RegisterJSONConverter(LS::JSONValueConverter<Item> *c)
    {
        c->registerField(QStringLiteral("name"), &Item::name);
        c->registerField(QStringLiteral("size"), &Item::size);
        c->registerField(QStringLiteral("shared"), &Item::shared);
    }
};

// Uses each kind of registration the tests cover: plain field, nested record, array of records and
// array of plain values. The number types differ on purpose in width and sign, as the values in
// convertListing need them.
struct Listing
{
    int code = -1;
    Item head;
    QVector<Item> items;
    QVector<int> ids;
    QVector<QString> tags;
    qint64 time = 0;
    double ratio = 0;
    unsigned int uid = 0;
    static void RegisterJSONConverter(LS::JSONValueConverter<Listing> *c)
    {
        c->registerField(QStringLiteral("code"), &Listing::code);
        // Nested records and arrays have their own register calls because their JSON value has to
        // be an object or an array; convertFailures shows that other shapes make Convert return
        // false.
        c->registerNestedField(QStringLiteral("head"), &Listing::head);
        c->registerRepeatedMessage(QStringLiteral("items"), &Listing::items);
        c->registerRepeatedField(QStringLiteral("ids"), &Listing::ids);
        c->registerRepeatedField(QStringLiteral("tags"), &Listing::tags);
        c->registerField(QStringLiteral("time"), &Listing::time);
        c->registerField(QStringLiteral("ratio"), &Listing::ratio);
        c->registerField(QStringLiteral("uid"), &Listing::uid);
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot with the suffix _data
// fills a table first, and the slot of the same name then runs once per row. A new test needs its
// slot declared here, and its table slot must carry exactly that name plus _data.
class tst_HttpUnits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void headerLines();
    void requestHeaders_data();
    void requestHeaders();
    void routingAndHost_data();
    void routingAndHost();
    void failoverUrl_data();
    void failoverUrl();
    void failoverWithoutAlternative();
    void replyErrorState_data();
    void replyErrorState();

    void uncompress_data();
    void uncompress();
    void uncompressBound();
    void encodedUrl_data();
    void encodedUrl();
    void logMask_data();
    void logMask();
    void logMaskSignedInToken();

    void convertCommon_data();
    void convertCommon();
    void convertListing();
    void convertFailures_data();
    void convertFailures();
    void repeatedFieldsAppend();

    void serviceErrorText_data();
    void serviceErrorText();
    void roomErrorText_data();
    void roomErrorText();

private:
    // A member, so the directory lasts as long as the test object: its path is handed to
    // InstallSettings and must stay valid for the whole run. The directory is deleted with the
    // object.
    QTemporaryDir m_resources;
};

// Runs once before the other slots. It writes the hosts file, points the installation settings at
// its directory and then loads the Chinese texts that the error text tests compare with.
void tst_HttpUnits::initTestCase()
{
    // Three service hosts, so replies made from their URLs have alternatives.
    QFile ini(m_resources.filePath(QStringLiteral("hosts.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("HTTP_COURSE_SERVICE_HOST_PD=http://127.0.0.1:9667/\n"
              "HTTP_COURSE_SERVICE_HOST_PD_V2=https://127.0.0.1:9668/\n"
              "HTTP_COURSE_SERVICE_HOST_PD_V4=http://127.0.0.1:9669/\n");
    // Closing flushes the buffered text, so the file is complete on disk before its directory is
    // announced.
    ini.close();
    LS::InstallSettings::SetResourcesDir(m_resources.path());
    LS::Locale::GetInstance()->Init(QStringLiteral(":/Locales/zh-CN.txt"));
}

void tst_HttpUnits::cleanup()
{
    // The user is global state. Qt Test calls cleanup after each data row, even when a check has
    // failed and left the test early, so a signed-in user cannot reach the next row. The "nobody"
    // row, for example, expects no uid and no token line.
    LS::UserConfig::Destroy();
}

void tst_HttpUnits::headerLines()
{
    using LS::HttpHeader;
    QCOMPARE(HttpHeader::getHeader(0, QStringLiteral("application/json")),
             QStringLiteral("Content-Type:application/json"));
    QCOMPARE(HttpHeader::getHeader(1, QStringLiteral("12")), QStringLiteral("Content-Length:12"));
    // The number 9 has to give the same line as the name "Connection" passed by hand, which ties
    // the numbered form to the raw one.
    QCOMPARE(HttpHeader::getHeader(9, QStringLiteral("close")),
             HttpHeader::getRawHeader(QStringLiteral("Connection"), QStringLiteral("close")));
    // A number without a header name gives an empty string and not a line such as ":x".
    QCOMPARE(HttpHeader::getHeader(5, QStringLiteral("x")), QString());
}

void tst_HttpUnits::requestHeaders_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<quint32>("uid");
    QTest::addColumn<QString>("token");
    // The lists are compared element by element, so the order counts as well: Connection, then
    // uid, then token, then Content-Type.
    QTest::addColumn<QList<QByteArray>>("expected");

    QTest::newRow("nobody") << false << 0u << QString()
                            << lines({"Connection:close", "Content-Type:application/json"});
    QTest::newRow("user") << true << 4096u << QStringLiteral("tk-1")
                          << lines({"Connection:close", "ls-uid:4096", "ls-token:tk-1",
                                    "Content-Type:application/json"});
    // Being signed in decides whether the uid line is sent, so uid 0 still gives "ls-uid:0". The
    // token line depends on the token itself and is left out when that is empty.
    QTest::newRow("uid 0, empty token")
        << true << 0u << QString()
        << lines({"Connection:close", "ls-uid:0", "Content-Type:application/json"});
    // The token has five characters with a NUL in the middle. The header line stops at the NUL, so
    // "ab" is sent and "cd" is dropped.
    QTest::newRow("token cut at NUL")
        << true << 7u << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")
        << lines({"Connection:close", "ls-uid:7", "ls-token:ab", "Content-Type:application/json"});
    // U+00E9 is one character in the QString but the two bytes C3 A9 in the header, which rules
    // out a Latin-1 conversion.
    QTest::newRow("token as UTF-8 bytes")
        << true << 7u << QStringLiteral("\u00e9")
        << lines({"Connection:close", "ls-uid:7", "ls-token:\xc3\xa9",
                  "Content-Type:application/json"});
}

void tst_HttpUnits::requestHeaders()
{
    QFETCH(bool, loggedIn);
    QFETCH(quint32, uid);
    QFETCH(QString, token);
    QFETCH(QList<QByteArray>, expected);

    // The user has to be in place before the request sets its headers, because uid and token come
    // from UserConfig and not from a parameter.
    if (loggedIn) {
        LS::UserConfig *user = LS::UserConfig::Create(QStringLiteral("13800000000"));
        user->SetUid(uid);
        user->SetToken(token);
    }
    LS::HttpRequest request;
    request.setJsonRequestHeader();
    QCOMPARE(request.header(), expected);

    // Copies are independent values: a copy sent twice shares nothing mutable.
    LS::HttpRequest copy = request;
    copy.setHeader(QStringLiteral("X-Extra:1"));
    QCOMPARE(request.header(), expected);
    // The copy gains exactly one line while the original still equals the expected list, so adding
    // a header appends to the copy's own list.
    QCOMPARE(copy.header().size(), expected.size() + 1);
}

void tst_HttpUnits::routingAndHost_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("routing");
    QTest::addColumn<QString>("host");

    QTest::newRow("service call")
        << QStringLiteral("https://svc.example:9667/api/v1/course/get_user_courses?x=1")
        << QStringLiteral("get_user_courses") << QStringLiteral("https://svc.example:9667/");
    // The routing name is the decoded last path segment: "a%20b" in the address becomes "a b".
    QTest::newRow("encoded command")
        << QStringLiteral("http://127.0.0.1:80/api/a%20b") << QStringLiteral("a b")
        << QStringLiteral("http://127.0.0.1:80/");
    // The routing name is what follows the last slash of the path, so a path ending in a slash
    // gives an empty name and not "api".
    QTest::newRow("trailing slash")
        << QStringLiteral("http://h/api/") << QString() << QStringLiteral("http://h/");
    QTest::newRow("user info kept") << QStringLiteral("http://u@h:1/p#frag") << QStringLiteral("p")
                                    << QStringLiteral("http://u@h:1/");
    // Bases are remembered by the URL's start: each start keeps its own, however alike.
    QTest::newRow("same start, other path")
        << QStringLiteral("http://u@h:1/q/r?s=1") << QStringLiteral("r")
        << QStringLiteral("http://u@h:1/");
    QTest::newRow("other port") << QStringLiteral("http://u@h:2/p") << QStringLiteral("p")
                                << QStringLiteral("http://u@h:2/");
    QTest::newRow("query right after the host")
        << QStringLiteral("http://h?retry=1") << QString() << QStringLiteral("http://h/");
    // Scheme and host come back in lower case, as URL parsing normalises them.
    QTest::newRow("upper case") << QStringLiteral("HTTP://H/x") << QStringLiteral("x")
                                << QStringLiteral("http://h/");
    // Without a scheme "h/x" parses as a relative path, so there is no host and the base is only
    // "/".
    QTest::newRow("no scheme") << QStringLiteral("h/x") << QStringLiteral("x")
                               << QStringLiteral("/");
}

void tst_HttpUnits::routingAndHost()
{
    QFETCH(QString, url);
    LS::HttpRequest request;
    request.setUrl(url);
    QTEST(request.routing(), "routing");
    QTEST(request.host(), "host");
}

void tst_HttpUnits::failoverUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    // Three hosts are configured. The one in use is not an alternative, which leaves two, and the
    // switch uses up one of them, so each row ends with 1.
    QTest::addColumn<int>("alternativesLeft");

    // The hosts of the installation: :9667 current, then https :9668, then :9669.
    QTest::newRow("query replaced by its own plus retry")
        << QStringLiteral("http://127.0.0.1:9667/api/v1/user/login?a=b")
        << QStringLiteral("https://127.0.0.1:9668/api/v1/user/login?a=b&retry=1") << 1;
    QTest::newRow("no query") << QStringLiteral("http://127.0.0.1:9667/api/v1/user/login")
                              << QStringLiteral("https://127.0.0.1:9668/api/v1/user/login?retry=1")
                              << 1;
    // "%26" has to stay encoded. Decoded, it would become "&" and split the value of q into two
    // parameters. The retry mark goes into the query and therefore before the fragment.
    QTest::newRow("encoded parameters and fragment kept")
        << QStringLiteral("http://127.0.0.1:9667/p?q=a%26b%20c#top")
        << QStringLiteral("https://127.0.0.1:9668/p?q=a%26b%20c&retry=1#top") << 1;
    // From :9668 the alternatives are :9667 and :9669, in the order of the file, so the first
    // switch goes to :9667. The old retry=1 is removed before the new one is added at the end, so
    // repeated switches do not pile up marks.
    QTest::newRow("second retry keeps one mark")
        << QStringLiteral("https://127.0.0.1:9668/p?retry=1&k=v")
        << QStringLiteral("http://127.0.0.1:9667/p?k=v&retry=1") << 1;
}

void tst_HttpUnits::failoverUrl()
{
    QFETCH(QString, url);
    LS::HttpRequest request;
    request.setUrl(url);
    request.setData("{}");
    LS::HttpReply reply;
    reply.setRequest(request);
    QVERIFY(!reply.alternativeHosts().contains(request.host()));
    // Fills the reply with the remains of a failed attempt: a partial body, a header line, error 7
    // and the stop flag. The checks after the switch could not show a reset if these were still at
    // their defaults.
    reply.attach("partial", 7);
    reply.attachHeader("HTTP/1.1 200 OK\r\n", 17);
    reply.setResult(7, 0);
    reply.setStopped(true);

    // The switch does two things at once: it rewrites the URL of the reply's own request and
    // clears the result of the last attempt. The request can then be sent again with the same body
    // and headers.
    QVERIFY(reply.transServiceHost());
    QTEST(reply.request().url(), "expected");
    QTEST(reply.alternativeHosts().size(), "alternativesLeft");
    QCOMPARE(reply.error(), 0);
    QCOMPARE(reply.httpError(), 0);
    QVERIFY(reply.resp().isEmpty());
    QVERIFY(reply.respHeaders().isEmpty());
    QVERIFY(!reply.isStopped());
    QCOMPARE(reply.request().content(), QByteArray("{}"));
    QCOMPARE(reply.request().header(), request.header());
}

// An address that does not start with one of the configured hosts has no alternatives. The switch
// then returns false and changes nothing: the URL stays the same and the error 7 is still there to
// report.
void tst_HttpUnits::failoverWithoutAlternative()
{
    LS::HttpRequest request;
    request.setUrl(QStringLiteral("http://127.0.0.1:1/room/enter?x=1"));
    LS::HttpReply reply;
    reply.setRequest(request);
    reply.setResult(7, 0);
    QVERIFY(reply.alternativeHosts().isEmpty());
    QVERIFY(!reply.transServiceHost());
    QCOMPARE(reply.request().url(), request.url());
    QCOMPARE(reply.error(), 7);
}

void tst_HttpUnits::replyErrorState_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("hasError");

    QTest::newRow("ok") << 0 << 200 << false;
    // This row and the next have the same code 42 and differ only in the status. With status 200
    // the stop counts as no error; with status 0, where no answer came, it does.
    QTest::newRow("stopped download") << 42 << 200 << false;
    QTest::newRow("stopped before any answer") << 42 << 0 << true;
    QTest::newRow("server error") << 0 << 500 << true;
    QTest::newRow("refused") << 7 << 0 << true;
}

void tst_HttpUnits::replyErrorState()
{
    QFETCH(int, code);
    QFETCH(int, status);
    LS::HttpReply reply;
    reply.setResult(code, status);
    QTEST(reply.hasError(), "hasError");
    // The two queries must be exact opposites, so callers may use either one.
    QCOMPARE(reply.noError(), !reply.hasError());
    // Checked for every row, the successful one included: errorString never returns null here.
    QVERIFY(reply.errorString() != nullptr);
}

void tst_HttpUnits::uncompress_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    QByteArray large;
    // Grows the text to at least 100000 bytes, so that unpacking it takes more than a single step.
    // The running number keeps the rows from being identical.
    for (int i = 0; large.size() < 100000; ++i)
        large += "{\"row\":" + QByteArray::number(i) + ",\"name\":\"lesson\"},";
    const QByteArray json = "{\"code\":0,\"msg\":\"ok\"}";
    const QByteArray packed = gzip(json);
    QByteArray damaged = gzip(large);
    // XOR with a value other than zero changes the byte whatever it was. The middle of the stream
    // is hit, so the gzip header stays valid and the damage shows only while unpacking.
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x5a);
    damaged[damaged.size() / 2 + 1] = char(damaged[damaged.size() / 2 + 1] ^ 0x5a);

    QTest::newRow("small gzip") << packed << json;
    QTest::newRow("gzip larger than one step") << gzip(large) << large;
    QTest::newRow("plain json passes") << json << json;
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // The gzip trailer is 8 bytes, a checksum and a length. Cutting 6 leaves the compressed data
    // whole but the trailer incomplete. The result is still the input as it was and not the text
    // that could have been unpacked.
    QTest::newRow("truncated stream as it was")
        << packed.left(packed.size() - 6) << packed.left(packed.size() - 6);
    QTest::newRow("truncated large stream as it was")
        << gzip(large).left(3000) << gzip(large).left(3000);
    QTest::newRow("damaged stream as it was") << damaged << damaged;
    // The gzip header zlib writes here is 10 bytes long, so this input is recognised as gzip but
    // holds no data at all.
    QTest::newRow("header only") << packed.left(10) << packed.left(10);
}

void tst_HttpUnits::uncompress()
{
    QFETCH(QByteArray, input);
    QTEST(LS::HttpUtil::uncompressByteResp(input), "expected");
}

// The limit is inclusive: 100000 bytes pass with a limit of 100000 and fail with 99999. The same
// output buffer is used for both calls, so the last check also shows that a failure empties what
// an earlier success left in it.
void tst_HttpUnits::uncompressBound()
{
    const QByteArray text(100000, 'a');
    QByteArray out;
    QVERIFY(LS::HttpUtil::inflateBounded(gzip(text), &out, text.size()));
    QCOMPARE(out, text);
    QVERIFY(!LS::HttpUtil::inflateBounded(gzip(text), &out, text.size() - 1));
    QVERIFY(out.isEmpty());
}

void tst_HttpUnits::encodedUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");

    QTest::newRow("blank in path") << QStringLiteral("http://cdn.example/a b/c.pdf")
                                   << QStringLiteral("http://cdn.example/a%20b/c.pdf");
    QTest::newRow("root only") << QStringLiteral("http://cdn.example/")
                               << QStringLiteral("http://cdn.example/");
    QTest::newRow("empty") << QString() << QString();
    // Non-ASCII characters are encoded as their UTF-8 bytes, three for each of the two here. The
    // characters "+", "(" and ")" are encoded too, while the slashes stay as separators and the
    // port is untouched.
    QTest::newRow("non-ASCII and reserved")
        << QStringLiteral("https://cdn.example:8443/课件/x+y(1).pptx")
        << QStringLiteral("https://cdn.example:8443/%E8%AF%BE%E4%BB%B6/x%2By%281%29.pptx");
    QTest::newRow("unreserved kept")
        << QStringLiteral("http://h/a-b_c.d~e") << QStringLiteral("http://h/a-b_c.d~e");
    // The file store answers with addresses it has already encoded.
    QTest::newRow("already encoded, non-ASCII")
        << QStringLiteral("http://127.0.0.1:8080/files/_%E6%88%AA%E5%9B%BE_-1.png")
        << QStringLiteral("http://127.0.0.1:8080/files/_%E6%88%AA%E5%9B%BE_-1.png");
    // An existing escape is kept exactly as written: "%2f" is neither decoded to a slash, which
    // would change the path, nor turned into "%2F".
    QTest::newRow("already encoded, lower-case escape")
        << QStringLiteral("http://h/a%2fb%20c.pdf") << QStringLiteral("http://h/a%2fb%20c.pdf");
    QTest::newRow("plain non-ASCII name")
        << QStringLiteral("http://127.0.0.1:8080/files/截图-2024.png")
        << QStringLiteral("http://127.0.0.1:8080/files/%E6%88%AA%E5%9B%BE-2024.png");
    // Encoding is decided piece by piece and not for the whole address: the valid escapes stay
    // while the blank beside them becomes "%20".
    QTest::newRow("escape beside a blank") << QStringLiteral("http://h/%E6%88%AA 1.png")
                                           << QStringLiteral("http://h/%E6%88%AA%201.png");
    // A percent sign counts as an escape only with two hex digits after it. Here ".p" follows, so
    // the sign itself becomes "%25".
    QTest::newRow("stray percent")
        << QStringLiteral("http://h/100%.pdf") << QStringLiteral("http://h/100%25.pdf");
    QTest::newRow("query kept") << QStringLiteral("http://h/课件/a.pdf?v=2")
                                << QStringLiteral("http://h/%E8%AF%BE%E4%BB%B6/a.pdf?v=2");
    // An address whose authority does not parse stays as it came, which nothing loads;
    // never its path alone.
    QTest::newRow("blank in host") << QStringLiteral("http://cdn example//other.example/x.png")
                                   << QStringLiteral("http://cdn example//other.example/x.png");
    QTest::newRow("backslash in host") << QStringLiteral("http://cdn.example\\other.example/x.png")
                                       << QStringLiteral("http://cdn.example\\other.example/x.png");
    QTest::newRow("port not a number") << QStringLiteral("http://cdn.example:x/files/a.png")
                                       << QStringLiteral("http://cdn.example:x/files/a.png");
}

void tst_HttpUnits::encodedUrl()
{
    QFETCH(QString, url);
    QTEST(LS::HttpUtil::getEncodedUrl(url), "expected");
}

void tst_HttpUnits::logMask_data()
{
    QTest::addColumn<bool>("url");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The token value contains an escaped quote. Masking has to run to the real closing quote;
    // stopping at the escaped one would leave the "d" in the log. The nested password shows that
    // depth does not matter.
    QTest::newRow("token and password")
        << false << R"({"code":0,"token":"abc\"d","user":{"password":"p","uid":5}})"
        << R"({"code":0,"token":"***","user":{"password":"***","uid":5}})";
    // A number is replaced by a quoted "***", so the masked text is still valid JSON. The blank
    // after the colon stays.
    QTest::newRow("numeric verification code") << false << R"({"verify_code": 123456, "msg":"x"})"
                                               << R"({"verify_code": "***", "msg":"x"})";
    // Only a name followed by its value counts. The word "token" inside a message text is left
    // alone.
    QTest::newRow("nothing secret") << false << R"({"code":3,"msg":"token expired"})"
                                    << R"({"code":3,"msg":"token expired"})";
    // The text need not be JSON from its first byte: the names are also found behind the start of
    // a log line.
    QTest::newRow("push message in a log line")
        << false << R"(handle noti msgid:150 buf_len:31 data:{"token":"t1","reason":2})"
        << R"(handle noti msgid:150 buf_len:31 data:{"token":"***","reason":2})";
    QTest::newRow("url query token") << true << "http://h/p?a=1&token=s3cr3t"
                                     << "http://h/p?a=1&token=***";
    QTest::newRow("url nothing secret") << true << "http://h/p?a=1#top"
                                        << "http://h/p?a=1#top";
    QTest::newRow("url signed")
        << true << "https://cdn.example/c/a.zip?Expires=9&OSSAccessKeyId=K1&Signature=ab%2Bc"
        << "https://cdn.example/c/a.zip?Expires=9&OSSAccessKeyId=***&Signature=***";
    // Parameters are masked behind the "#" as well, where a page may carry a query of its own.
    QTest::newRow("url token after #") << true << "http://h/cw/index.html#/play?id=3&token=abc"
                                       << "http://h/cw/index.html#/play?id=3&token=***";
    QTest::newRow("url fragment parameters") << true << "http://h/p?x=1#access_token=t&mode=2"
                                             << "http://h/p?x=1#access_token=***&mode=2";

    // A reply's size is its sender's choice: a line holds the first 1024 bytes and the length,
    // still masked where the cut runs through a secret.
    const QString pad = QString(1000, QLatin1Char('x'));
    const QString reply =
        R"({"msg":")" + pad + R"(","list":")" + QString(1 << 23, QLatin1Char('y')) + "\"}";
    // The length in brackets is that of the whole reply: 8388608 filler bytes, 1000 of padding and
    // 20 of JSON around them give 8389628. The text is plain ASCII, so size() equals the number of
    // bytes.
    QTest::newRow("8 MB reply") << false << reply
                                << reply.left(1024) +
                                       QStringLiteral("\u2026 (%1 bytes)").arg(reply.size());
    const QString secret =
        R"({"msg":")" + pad + R"(","token":"one two three four five six seven"})";
    // The cut falls inside the secret: 8 bytes of opening, 1000 of padding and 11 up to the value
    // make 1019, so only "one t" lies within the first 1024. That value has no closing quote left,
    // yet it is masked and gets its quote back.
    QTest::newRow("reply cut through a secret")
        << false << secret
        << R"({"msg":")" + pad + R"(","token":"***")" +
               QStringLiteral("\u2026 (%1 bytes)").arg(secret.size());
    const QString url = QStringLiteral("http://h/p?a=") + QString(1 << 20, QLatin1Char('a'));
    // Addresses are cut at 1024 like replies, but the length is given in characters, since maskUrl
    // works on a QString and maskJson on bytes.
    QTest::newRow("long address") << true << url
                                  << url.left(1024) +
                                         QStringLiteral("\u2026 (%1 characters)").arg(url.size());
}

void tst_HttpUnits::logMask()
{
    QFETCH(bool, url);
    QFETCH(QString, text);
    if (url)
        QTEST(LS::HttpLogMask::maskUrl(text), "expected");
    else
        QTEST(QString::fromUtf8(LS::HttpLogMask::maskJson(text.toUtf8())), "expected");
}

void tst_HttpUnits::logMaskSignedInToken()
{
    using LS::HttpLogMask::maskJson;
    using LS::HttpLogMask::maskUrl;
    const QString token = QStringLiteral("tk-7f3a9c");
    // From here on the token is also masked by its value, wherever it appears. The names around it
    // in the texts below are not ones the masking knows.
    LS::UserConfig::Create(QStringLiteral("13800000000"))->SetToken(token);
    // Replies that give the token in their text, or under a name of their own.
    const QByteArray freeText =
        R"({"code":401,"msg":"session s1-9 is unknown, token )" + token.toUtf8() + R"( expired"})";
    // Only the token's own value is replaced; the session number in the same sentence stays
    // readable.
    QCOMPARE(maskJson(freeText),
             QByteArray(R"({"code":401,"msg":"session s1-9 is unknown, token *** expired"})"));
    QCOMPARE(maskJson("X-Auth: " + token.toUtf8()), QByteArray("X-Auth: ***"));
    QCOMPARE(maskUrl(QStringLiteral("http://h/p?t=") + token), QStringLiteral("http://h/p?t=***"));
    // A token the cut runs through is gone too.
    const QByteArray padded = QByteArray(1020, 'x') + token.toUtf8();
    // The token starts at byte 1020, so the cut at 1024 leaves only "tk-7". Looking for the whole
    // token in the shortened text would miss that remainder.
    QVERIFY(!maskJson(padded).contains("tk-"));

    // A new token replaces the old one; signed out, nothing is masked by value.
    LS::UserConfig::Get()->SetToken(QStringLiteral("tk-second"));
    QCOMPARE(maskJson("X-Auth: tk-second"), QByteArray("X-Auth: ***"));
    LS::UserConfig::Destroy();
    // After signing out there is no value to look for, and the name "X-Auth" alone is no reason to
    // mask.
    QCOMPARE(maskJson("X-Auth: tk-second"), QByteArray("X-Auth: tk-second"));
}

void tst_HttpUnits::convertCommon_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("msg");

    const QString unset = QStringLiteral("unset");
    QTest::newRow("empty object") << QByteArray("{}") << true << -1 << unset;
    // An array as the document is valid JSON without any named field, so it is accepted like an
    // empty object and changes nothing.
    QTest::newRow("array document") << QByteArray("[]") << true << -1 << unset;
    QTest::newRow("not json") << QByteArray("{code:") << false << -1 << unset;
    QTest::newRow("empty text") << QByteArray() << false << -1 << unset;
    QTest::newRow("lenient types")
        << QByteArray("{\"code\":\"7\",\"msg\":12}") << true << 7 << QStringLiteral("12");
    // The first rejected field ends the conversion, so msg stays "unset" although its value would
    // have been fine.
    QTest::newRow("object for int fails first")
        << QByteArray("{\"code\":{},\"msg\":\"x\"}") << false << -1 << unset;
    // A failure does not undo earlier fields: code is already 3 when msg is rejected. After a
    // false result the record may be half filled and should not be used.
    QTest::newRow("later rejection keeps earlier")
        << QByteArray("{\"code\":3,\"msg\":[1]}") << false << 3 << unset;
    QTest::newRow("null and missing skipped")
        << QByteArray("{\"code\":null}") << true << -1 << unset;
    // An empty string overwrites the default, unlike null or a missing name, which leave it.
    QTest::newRow("empty string is a value")
        << QByteArray("{\"msg\":\"\"}") << true << -1 << QStringLiteral("");
    // Text that is not a number converts to 0 and still counts as success, so 0 in a record does
    // not prove that the service sent 0.
    QTest::newRow("text that is no number")
        << QByteArray("{\"code\":\"abc\"}") << true << 0 << unset;
}

void tst_HttpUnits::convertCommon()
{
    QFETCH(QByteArray, json);
    Common record;
    LS::JSONValueConverter<Common> converter;
    // The members are compared after a failed Convert as well, because the table also fixes what a
    // failure leaves behind.
    QTEST(converter.Convert(json, &record), "ok");
    QTEST(record.code, "code");
    QTEST(record.msg, "msg");
}

void tst_HttpUnits::convertListing()
{
    // The values probe the edges: 4294967295 fits only an unsigned 32-bit member, the time needs
    // 64 bits, "extra" is a name nobody registered, and the arrays mix strings and numbers.
    const QByteArray json = R"({"code":0,
        "head":{"name":"top","size":null,"shared":1},
        "items":[{"name":"a","size":18446744073709551615},{"name":"b","extra":true}],
        "ids":[1,"2",3.0],"tags":["x",5],"time":1700000000123,"ratio":0.5,"uid":4294967295})";
    Listing record;
    // Set to something other than the default, so that a skipped null can be told from a null
    // written as 0.
    record.head.size = 99;
    LS::JSONValueConverter<Listing> converter;
    QVERIFY(converter.Convert(json, &record));
    QCOMPARE(record.code, 0);
    QCOMPARE(record.head.name, QStringLiteral("top"));
    QCOMPARE(record.head.size, quint64(99)); // null inside a nested record leaves the member
    QCOMPARE(record.head.shared, true);
    QCOMPARE(record.items.size(), 2);
    QCOMPARE(record.items.at(0).name, QStringLiteral("a"));
    QCOMPARE(record.items.at(1).name, QStringLiteral("b"));
    // The second item has no size, so it keeps the default of a newly made Item.
    QCOMPARE(record.items.at(1).size, quint64(0));
    QCOMPARE(record.ids, (QVector<int>{1, 2, 3}));
    QCOMPARE(record.tags, (QVector<QString>{QStringLiteral("x"), QStringLiteral("5")}));
    QCOMPARE(record.time, Q_INT64_C(1700000000123));
    QCOMPARE(record.ratio, 0.5);
    QCOMPARE(record.uid, 4294967295u);
}

void tst_HttpUnits::convertFailures_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QVector<int>>("ids");
    QTest::addColumn<int>("items");

    // Elements are appended one by one: 1 goes in, "a" becomes 0, the object is rejected and 4 is
    // never read. That leaves {1, 0}.
    QTest::newRow("object element stops the array")
        << QByteArray(R"({"ids":[1,"a",{},4]})") << QVector<int>{1, 0} << 0;
    QTest::newRow("array for a nested record")
        << QByteArray(R"({"head":[1]})") << QVector<int>() << 0;
    QTest::newRow("scalar for an array") << QByteArray(R"({"ids":5})") << QVector<int>() << 0;
    // The first item is already in the list when the second one fails. The failed item is not
    // added and the third is not reached, so one remains.
    QTest::newRow("element record fails")
        << QByteArray(R"({"items":[{"name":"a"},{"name":{}},{"name":"c"}]})") << QVector<int>()
        << 1;
    QTest::newRow("element not an object")
        << QByteArray(R"({"items":[{"name":"a"},3]})") << QVector<int>() << 1;
}

void tst_HttpUnits::convertFailures()
{
    QFETCH(QByteArray, json);
    Listing record;
    LS::JSONValueConverter<Listing> converter;
    QVERIFY(!converter.Convert(json, &record));
    QTEST(record.ids, "ids");
    QTEST(int(record.items.size()), "items");
}

// Arrays are added to what the member already holds: {9} becomes {9, 1, 2} and then {9, 1, 2, 3}.
// A caller who wants only the new reply has to pass a fresh record. An empty array is accepted and
// adds nothing.
void tst_HttpUnits::repeatedFieldsAppend()
{
    Listing record;
    record.ids = {9};
    LS::JSONValueConverter<Listing> converter;
    QVERIFY(converter.Convert(QByteArray(R"({"ids":[1,2],"items":[]})"), &record));
    QVERIFY(converter.Convert(QByteArray(R"({"ids":[3]})"), &record));
    QCOMPARE(record.ids, (QVector<int>{9, 1, 2, 3}));
    QVERIFY(record.items.isEmpty());
}

void tst_HttpUnits::serviceErrorText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    const QString server = QStringLiteral("服务器的提示");
    // The server's own message is shown from code 91 on. The rows for 90 and 91 mark that edge: 90
    // falls back to the general text although a message came along.
    QTest::newRow("91 with message") << 91 << server << server;
    QTest::newRow("200 with message") << 200 << server << server;
    QTest::newRow("90 with message") << 90 << server << QStringLiteral("未知错误:90");
    // A high code without a message also falls back to the general text with its number, so the
    // user never sees an empty error.
    QTest::newRow("91 without message") << 91 << QString() << QStringLiteral("未知错误:91");
    // A code with a text of its own uses that text, whatever the server sent.
    QTest::newRow("3 ignores message") << 3 << server << QStringLiteral("验证失败，请重新登录");
    QTest::newRow("7 shares the text of 3")
        << 7 << QString() << QStringLiteral("验证失败，请重新登录");
    QTest::newRow("16") << 16 << QString() << QStringLiteral("错误的请求参数");
    QTest::newRow("54 last entry") << 54 << QString() << QStringLiteral("修改姓名过于频繁");
    // The codes with texts have gaps, as 37 shows below the last entry 54. Gaps get the general
    // text with the number.
    QTest::newRow("37 has none") << 37 << QString() << QStringLiteral("未知错误:37");
    QTest::newRow("56 has none") << 56 << QString() << QStringLiteral("未知错误:56");
    QTest::newRow("0") << 0 << QString() << QStringLiteral("未知错误:0");
    QTest::newRow("-1") << -1 << QString() << QStringLiteral("未知错误:-1");
}

void tst_HttpUnits::serviceErrorText()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    QTEST(LS::HttpErrorCode::GetErrorCodeDetail(code, message), "expected");
}

void tst_HttpUnits::roomErrorText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");

    // Room codes are negative and have their own table: -1 has a text here, while the service
    // table treats -1 as unknown.
    QTest::newRow("-1") << -1 << QStringLiteral("验证信息过期，请重新登录");
    QTest::newRow("-3") << -3 << QStringLiteral("课程还没开始");
    QTest::newRow("-4 has none") << -4 << QStringLiteral("未知错误:-4");
    QTest::newRow("-11") << -11 << QStringLiteral("请于开课前30分钟之内进入课堂");
    QTest::newRow("1 is not a room code") << 1 << QStringLiteral("未知错误:1");
}

void tst_HttpUnits::roomErrorText()
{
    QFETCH(int, code);
    QTEST(LS::HttpRoomServiceErrorCode::GetErrorCodeDetail(code), "expected");
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_HttpUnits)
#include "tst_httpunits.moc"
