// The cloud-drive client against the local service: request lines and bodies,
// reading listings and files, failures, delete batches and moves.

#include "Http/FileSystem/FileSystemHttpHelper.h"

#include "ServiceClientFixture.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace ServiceClientTest;
using LS::FileSystemHttpHelper;

using FsCall = std::function<void(FileSystemHttpHelper &)>;
// Lets an FsCall travel through QVariant, which is how Qt Test stores data columns;
// addColumn<FsCall> and QFETCH(FsCall, ...) depend on it.
Q_DECLARE_METATYPE(FsCall)

namespace {

// Ends in a slash, so a bare command name can be appended to give the full request path. The same
// string is the prefix of the fallback route set in init().
const QString kBase = QStringLiteral("/api/v1/netdisk/");

// Splices the arguments in as raw JSON, so both must already be complete arrays. The result has
// code 0 and public true, with public placed after the two lists; a row that expects isPublic to
// be false therefore shows that reading ended before that field.
QByteArray listing(const QByteArray &files, const QByteArray &dirs = "[]")
{
    return "{\"code\":0,\"msg\":\"ok\",\"cd_dir\":\"/docs\",\"files\":" + files +
           ",\"dirs\":" + dirs + ",\"public\":true}";
}

} // namespace

// Qt Test runs the private slots in order of declaration and pairs each one with the slot of the
// same name plus "_data", calling it once per row. Helpers are created afresh inside each test,
// while the service and the logged-in user are shared by the whole class.
class tst_FileSystemClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void requests_data();
    void requests();
    void listings_data();
    void listings();
    void fetchedFile();
    void uploadPreCheck();
    void failures_data();
    void failures();
    void deleteBatch_data();
    void deleteBatch();
    void moveOutcome_data();
    void moveOutcome();
    void fetchFileWithoutUser();

private:
    Fixture m_fixture;
};

// Runs once before the tests. The service has to be up and a user logged in before any request
// test, because requests() compares the uid and token headers.
void tst_FileSystemClient::initTestCase()
{
    // QSignalSpy keeps signal arguments as QVariants, so each response pointer type must be
    // registered before a spy can record it and value<>() can read it back.
    qRegisterMetaType<QSharedPointer<LS::FSCDResponse>>();
    qRegisterMetaType<QSharedPointer<LS::FSGetFileResponse>>();
    qRegisterMetaType<QSharedPointer<LS::FSDelDirResponse>>();
    qRegisterMetaType<QSharedPointer<LS::FSDelFileResponse>>();
    qRegisterMetaType<QSharedPointer<LS::FSCreateDirResponse>>();
    qRegisterMetaType<QSharedPointer<LS::FSTransCodeResponse>>();
    qRegisterMetaType<QSharedPointer<LS::FSUploadFileResponse>>();
    QVERIFY(m_fixture.start());
    Fixture::logIn();
}

// Runs before each test function and each data row, so routes and recorded requests from one row
// do not reach the next.
void tst_FileSystemClient::init()
{
    m_fixture.reset();
    // A default success answer for each command under kBase. Tests that need another answer add a
    // route for the exact path and rely on it being chosen over this prefix.
    m_fixture.service.addPrefixRoute(QStringLiteral("POST"), kBase,
                                     jsonReply("{\"code\":0,\"msg\":\"ok\"}"));
}

// Each row holds a call, the command it should reach, whether the body is sent as compact JSON,
// and the expected body. The compact rows are cd_pc and move_file; the others expect false.
void tst_FileSystemClient::requests_data()
{
    QTest::addColumn<FsCall>("call");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<QJsonObject>("body");

    // Non-ASCII characters and a space check that a drive path arrives in the body unchanged, with
    // no percent-encoding.
    const QString path = QStringLiteral("/课件/week 1.pdf");
    QTest::newRow("cd") << FsCall([](FileSystemHttpHelper &h) { h.cd(QStringLiteral("/a")); })
                        << "cd" << false << QJsonObject{{"cd_dir", "/a"}};
    // The bool argument is expected as the number 1 or 0. QJsonObject comparison tells a number
    // from a boolean, so sending true would fail here.
    QTest::newRow("cd_pc public") << FsCall([](FileSystemHttpHelper &h) {
        h.cd_pc(QStringLiteral("/"), true);
    }) << "cd_pc" << true << QJsonObject{{"cd_dir", "/"}, {"public", 1}};
    QTest::newRow("cd_pc private")
        << FsCall([](FileSystemHttpHelper &h) { h.cd_pc(QStringLiteral("/b"), false); }) << "cd_pc"
        << true << QJsonObject{{"cd_dir", "/b"}, {"public", 0}};
    QTest::newRow("del_dir") << FsCall([](FileSystemHttpHelper &h) { h.delDir("/old"); })
                             << "del_dir" << false << QJsonObject{{"del_dir", "/old"}};
    // Captures path by value because the row's call runs after requests_data() has returned and
    // its locals are gone.
    QTest::newRow("del_file") << FsCall([=](FileSystemHttpHelper &h) { h.delFile(path); })
                              << "del_file" << false << QJsonObject{{"file_path", path}};
    QTest::newRow("create_dir") << FsCall([](FileSystemHttpHelper &h) { h.createDir("/new"); })
                                << "create_dir" << false << QJsonObject{{"create_dir", "/new"}};
    QTest::newRow("trans_code") << FsCall([=](FileSystemHttpHelper &h) { h.transCode(path); })
                                << "trans_code" << false << QJsonObject{{"file_path", path}};
    QTest::newRow("upload_file") << FsCall([](FileSystemHttpHelper &h) {
        LS::FSUploadFileRequest request;
        request.upload_dir = QStringLiteral("/docs");
        request.filename = QStringLiteral("a.pdf");
        request.md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
        // Fits an unsigned 32-bit integer but exceeds the signed maximum of 2147483647; passing
        // through a signed 32-bit int would turn it into -1294967296. The expected body writes it
        // as a double, the form in which QJsonValue compares numbers.
        request.file_size = 3000000000u;
        h.uploadFile(request);
    }) << "upload_file" << false
                                 << QJsonObject{{"upload_dir", "/docs"},
                                                {"filename", "a.pdf"},
                                                {"md5", "0123456789abcdef0123456789abcdef"},
                                                {"file_size", 3000000000.0}};
    QTest::newRow("move_file") << FsCall([](FileSystemHttpHelper &h) { h.moveFile("/a", "/b/a"); })
                               << "move_file" << true
                               << QJsonObject{{"src_path", "/a"}, {"dest_path", "/b/a"}};
}

// Makes the row's call and then inspects what the service recorded. The reply is not examined
// here, so the default route from init() is enough.
void tst_FileSystemClient::requests()
{
    QFETCH(FsCall, call);
    QFETCH(QString, command);
    QFETCH(bool, compact);
    QFETCH(QJsonObject, body);

    FileSystemHttpHelper helper;
    call(helper);
    const RecordedRequest request = m_fixture.take(kBase + command);
    QCOMPARE(request.method, QStringLiteral("POST"));
    // Compared as parsed objects, so key order and white space do not matter; the next check looks
    // at the raw bytes for the layout.
    QCOMPARE(bodyOf(request), body);
    QCOMPARE(isCompact(request.body), compact);
    QCOMPARE(request.header("ls-uid"), QByteArray::number(kUid));
    QCOMPARE(request.header("ls-token"), token());
    QCOMPARE(request.header("Content-Type"), QByteArrayLiteral("application/json"));
    QCOMPARE(request.header("Connection"), QByteArrayLiteral("close"));
}

// The code column is the code in the response object: the service's own value when the body is a
// JSON object, or -1 when it is not.
void tst_FileSystemClient::listings_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("gzip");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("files"); // filepath of each file
    QTest::addColumn<int>("dirs");
    QTest::addColumn<bool>("isPublic");

    const QByteArray two = "[{\"filepath\":\"/docs/a.pdf\",\"trans_status\":2},"
                           "{\"filepath\":\"/docs/b.ppt\",\"trans_status\":1}]";
    // The folder's own public flag is false while the listing's is true, so mixing up the two
    // levels would show in the isPublic column.
    const QByteArray dirs = "[{\"dir\":\"/docs/x\",\"create_time\":5,\"public\":false}]";
    QTest::newRow("plain") << listing(two, dirs) << false << 0
                           << QStringList{"/docs/a.pdf", "/docs/b.ppt"} << 1 << true;
    QTest::newRow("gzip") << listing(two, dirs) << true << 0
                          << QStringList{"/docs/a.pdf", "/docs/b.ppt"} << 1 << true;
    QTest::newRow("empty arrays") << listing("[]") << false << 0 << QStringList() << 0 << true;
    // Missing lists read as empty, and public given as the number 1 counts as true.
    QTest::newRow("no lists") << QByteArray("{\"code\":0,\"public\":1}") << false << 0
                              << QStringList() << 0 << true;
    // A null or absent trans_status does not drop the file or stop the reading: both paths are
    // kept and public is still read as true.
    QTest::newRow("null status keeps reading")
        << listing("[{\"filepath\":\"/a\",\"trans_status\":null},{\"filepath\":\"/b\"}]") << false
        << 0 << QStringList{"/a", "/b"} << 0 << true;
    // A non-object element ends the reading at that point but keeps what came before. "/a" stays,
    // "/c" is lost, the one folder passed in is not read (0 dirs), and public stays false although
    // the body says true. The code is still 0.
    QTest::newRow("string element stops the record")
        << listing("[{\"filepath\":\"/a\"},\"oops\",{\"filepath\":\"/c\"}]", dirs) << false << 0
        << QStringList{"/a"} << 0 << false;
    QTest::newRow("service error") << QByteArray("{\"code\":12,\"msg\":\"no such folder\"}")
                                   << false << 12 << QStringList() << 0 << false;
    // This and the next two rows cover bodies that are not a JSON object: markup, a valid JSON
    // array and nothing at all. They still arrive through cdReply, with code -1 and empty lists,
    // and not through cdNetError.
    QTest::newRow("not json") << QByteArray("<html>") << false << -1 << QStringList() << 0 << false;
    QTest::newRow("array") << QByteArray("[1,2]") << false << -1 << QStringList() << 0 << false;
    QTest::newRow("empty body") << QByteArray() << false << -1 << QStringList() << 0 << false;
}

// Whatever the body holds, an answered request must end in cdReply with no cdNetError; the content
// is then compared with the row.
void tst_FileSystemClient::listings()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, gzip);
    m_fixture.service.addRoute(QStringLiteral("POST"), kBase + QStringLiteral("cd_pc"),
                               jsonReply(body, 200, gzip));

    FileSystemHttpHelper helper;
    QSignalSpy replies(&helper, &FileSystemHttpHelper::cdReply);
    QSignalSpy errors(&helper, &FileSystemHttpHelper::cdNetError);
    helper.cd_pc(QStringLiteral("/docs"), false);
    // The helper works asynchronously, so the spies are attached before the call and wait() runs
    // the event loop until the reply signal arrives.
    QVERIFY(replies.wait(kWaitMs));
    QCOMPARE(errors.count(), 0);

    const auto resp = replies.first().first().value<QSharedPointer<LS::FSCDResponse>>();
    // QTEST compares the value with the named column of the current row, which is why these
    // columns are not fetched above.
    QTEST(resp->code, "code");
    QStringList files;
    for (const LS::FSFileResponse &file : resp->files)
        files << file.filepath;
    QTEST(files, "files");
    QTEST(resp->dirs.size(), "dirs");
    QTEST(resp->is_public, "isPublic");
}

void tst_FileSystemClient::fetchedFile()
{
    // Addresses come out with their path percent-encoded, "/" kept; the drive path stays.
    m_fixture.service.addRoute(
        QStringLiteral("POST"), kBase + QStringLiteral("get_file"),
        jsonReply(QStringLiteral("{\"code\":0,\"file\":{\"fileurl\":\"http://h/f/第 1 课.pdf\","
                                 "\"filepath\":\"/第 1 课.pdf\",\"transurl\":\"\","
                                 "\"trans_zip_url\":\"http://h/z/a b.zip\",\"trans_status\":\"2\","
                                 "\"upload_status\":2,\"file_size\":3000000000,\"public\":1}}")
                      .toUtf8()));
    FileSystemHttpHelper helper;
    QSignalSpy replies(&helper, &FileSystemHttpHelper::fetchFileReply);
    helper.fetchFile(QStringLiteral("/第 1 课.pdf"));
    QVERIFY(replies.wait(kWaitMs));
    const auto resp = replies.first().first().value<QSharedPointer<LS::FSGetFileResponse>>();
    QCOMPARE(resp->code, 0);
    // Only the characters that need it are encoded, as UTF-8 bytes: 第 becomes %E7%AC%AC, the space
    // %20 and 课 %E8%AF%BE, while the digit, the slashes and ".pdf" stay.
    QCOMPARE(resp->file.fileurl, QStringLiteral("http://h/f/%E7%AC%AC%201%20%E8%AF%BE.pdf"));
    QCOMPARE(resp->file.filepath, QStringLiteral("/第 1 课.pdf"));
    // An empty address stays empty after encoding.
    QCOMPARE(resp->file.transurl, QString());
    QCOMPARE(resp->file.trans_zip_url, QStringLiteral("http://h/z/a%20b.zip"));
    // The body sends trans_status as the string "2" and upload_status as the number 2; both must
    // read as 2.
    QCOMPARE(resp->file.trans_status, 2u);
    QCOMPARE(resp->file.upload_status, 2u);
    QCOMPARE(resp->file.file_size, 3000000000u);
    QVERIFY(resp->file.is_public);
}

// A non-zero code in an answered request is a reply, not a network error: the caller gets code,
// msg and file_path through uploadFileReply and must check the code itself.
void tst_FileSystemClient::uploadPreCheck()
{
    m_fixture.service.addRoute(
        QStringLiteral("POST"), kBase + QStringLiteral("upload_file"),
        jsonReply("{\"code\":35,\"msg\":\"refused\",\"file_path\":\"/docs/a.pdf\"}"));
    FileSystemHttpHelper helper;
    QSignalSpy replies(&helper, &FileSystemHttpHelper::uploadFileReply);
    helper.uploadFile(LS::FSUploadFileRequest());
    QVERIFY(replies.wait(kWaitMs));
    const auto resp = replies.first().first().value<QSharedPointer<LS::FSUploadFileResponse>>();
    QCOMPARE(resp->code, 35);
    QCOMPARE(resp->msg, QStringLiteral("refused"));
    QCOMPARE(resp->file_path, QStringLiteral("/docs/a.pdf"));
}

// Signals are stored as text because each row names a different pair, which one typed column of
// member pointers could not hold.
void tst_FileSystemClient::failures_data()
{
    QTest::addColumn<FsCall>("call");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("status"); // 0: the connection drops
    QTest::addColumn<QByteArray>("replySignal");
    QTest::addColumn<QByteArray>("errorSignal");
    QTest::addColumn<bool>("transportCode"); // the error signal carries a non-zero code

    const auto cdPc = FsCall([](FileSystemHttpHelper &h) { h.cd_pc("/", false); });
    const auto del = FsCall([](FileSystemHttpHelper &h) { h.delDir("/x"); });
    const auto delF = FsCall([](FileSystemHttpHelper &h) { h.delFile("/x"); });
    const auto mk = FsCall([](FileSystemHttpHelper &h) { h.createDir("/x"); });
    const auto up = FsCall([](FileSystemHttpHelper &h) { h.uploadFile({}); });
    const auto trans = FsCall([](FileSystemHttpHelper &h) { h.transCode("/x"); });
    const auto fetch = FsCall([](FileSystemHttpHelper &h) { h.fetchFile("/x"); });
// Builds what the SIGNAL() macro gives: the digit of QSIGNAL_CODE followed by the signature, as
// the string constructor of QSignalSpy requires. QT_STRINGIFY expands the macro to its digit
// first, while #s takes the signature as written; the comma in "int, QString" is protected by the
// signature's own parentheses.
#define SIG(s) QByteArray(QT_STRINGIFY(QSIGNAL_CODE) #s)
    QTest::newRow("cd dropped") << cdPc << "cd_pc" << 0
                                << SIG(cdReply(QSharedPointer<LS::FSCDResponse>))
                                << SIG(cdNetError(int, QString)) << true;
    // With an HTTP error status the connection itself worked, so the error signal is expected to
    // carry code 0; dropped connections expect a non-zero code.
    QTest::newRow("cd status 500")
        << cdPc << "cd_pc" << 500 << SIG(cdReply(QSharedPointer<LS::FSCDResponse>))
        << SIG(cdNetError(int, QString)) << false;
    QTest::newRow("del_dir status 500")
        << del << "del_dir" << 500 << SIG(delDirReply(QSharedPointer<LS::FSDelDirResponse>))
        << SIG(delDirNetError(int, QString)) << false;
    QTest::newRow("create_dir dropped")
        << mk << "create_dir" << 0 << SIG(createDirReply(QSharedPointer<LS::FSCreateDirResponse>))
        << SIG(createDirNetError(int, QString)) << true;
    QTest::newRow("trans_code dropped")
        << trans << "trans_code" << 0
        << SIG(transCodeReply(QSharedPointer<LS::FSTransCodeResponse>))
        << SIG(transCodeNetError(int, QString)) << true;
    QTest::newRow("get_file status 404")
        << fetch << "get_file" << 404 << SIG(fetchFileReply(QSharedPointer<LS::FSGetFileResponse>))
        << SIG(fetchFileNetError(int, QString)) << false;
    // uploadFileNetError() has no arguments, so for this row failures() skips the transportCode
    // comparison.
    QTest::newRow("upload_file dropped")
        << up << "upload_file" << 0
        << SIG(uploadFileReply(QSharedPointer<LS::FSUploadFileResponse>))
        << SIG(uploadFileNetError()) << true;
    QTest::newRow("del_file dropped")
        << delF << "del_file" << 0 << SIG(delFileReply(QSharedPointer<LS::FSDelFileResponse>))
        << SIG(delFileNetError(int, QString)) << true;
#undef SIG
}

// Each failure must raise the error signal and leave the reply signal silent.
void tst_FileSystemClient::failures()
{
    QFETCH(FsCall, call);
    QFETCH(QString, command);
    QFETCH(int, status);
    QFETCH(QByteArray, replySignal);
    QFETCH(QByteArray, errorSignal);
    QFETCH(bool, transportCode);

    // The error statuses come with a body of code 0, so a helper that read the body without
    // looking at the status would emit a reply and fail the count below.
    m_fixture.service.addRoute(QStringLiteral("POST"), kBase + command,
                               status ? jsonReply("{\"code\":0}", status) : dropped());
    FileSystemHttpHelper helper;
    QSignalSpy replies(&helper, replySignal.constData());
    QSignalSpy errors(&helper, errorSignal.constData());
    call(helper);
    QVERIFY(errors.wait(kWaitMs));
    QCOMPARE(replies.count(), 0);
    // An error signal without parameters is recorded as an empty argument list, and calling
    // first() on that would be invalid.
    if (!errors.first().isEmpty())
        QCOMPARE(errors.first().first().toInt() != 0, transportCode);
}

// The position in the list selects the command: even indexes delete a folder, odd ones a file. In
// {200, 0, 200} the dropped request is therefore the file delete.
void tst_FileSystemClient::deleteBatch_data()
{
    QTest::addColumn<QList<int>>("outcomes"); // HTTP status per delete; 0 drops the connection

    QTest::newRow("all answered") << QList<int>{200, 200, 200};
    QTest::newRow("one dropped") << QList<int>{200, 0, 200};
    QTest::newRow("status 500 on del_dir") << QList<int>{500, 200, 200};
}

// Checks that a batch announces its end once, after the last delete, whether the single deletes
// succeed or fail. The slots append to one list, so the sequence of signals across all five can be
// checked.
void tst_FileSystemClient::deleteBatch()
{
    QFETCH(QList<int>, outcomes);

    FileSystemHttpHelper helper;
    QStringList order;
    connect(&helper, &FileSystemHttpHelper::delDirReply, this, [&] { order << "dir"; });
    connect(&helper, &FileSystemHttpHelper::delDirNetError, this, [&] { order << "dirError"; });
    connect(&helper, &FileSystemHttpHelper::delFileReply, this, [&] { order << "file"; });
    connect(&helper, &FileSystemHttpHelper::delFileNetError, this, [&] { order << "fileError"; });
    connect(&helper, &FileSystemHttpHelper::deleteTaskFinished, this, [&] { order << "finished"; });

    // One request at a time, so each reply's own signal is seen before the next goes out.
    helper.pendingDeleteCount = outcomes.size();
    // pendingDeleteCount has been set to the batch size before this loop, so the helper knows the
    // total before the first delete goes out.
    for (int i = 0; i < outcomes.size(); ++i) {
        const bool dir = i % 2 == 0;
        const QString command = dir ? QStringLiteral("del_dir") : QStringLiteral("del_file");
        // The route is set again on each pass so that two folder deletes in one batch can have
        // different outcomes, as in {500, 200, 200}. The answered ones carry a non-zero code, so a
        // delete refused by the service also has to count towards the end of the batch.
        m_fixture.service.addRoute(QStringLiteral("POST"), kBase + command,
                                   outcomes.at(i) ? jsonReply("{\"code\":3}", outcomes.at(i))
                                                  : dropped());
        const int before = order.size();
        if (dir)
            helper.delDir(QStringLiteral("/d%1").arg(i));
        else
            helper.delFile(QStringLiteral("/f%1").arg(i));
        // Waits for any new entry, success or error, before the next pass changes the route.
        QTRY_VERIFY_WITH_TIMEOUT(order.size() > before, kWaitMs);
    }
    // The last delete's own signal ends the loop, and "finished" may still be on its way, so it
    // gets its own wait.
    QTRY_COMPARE_WITH_TIMEOUT(order.count(QStringLiteral("finished")), 1, kWaitMs);
    QCOMPARE(order.last(), QStringLiteral("finished"));
    // One signal per delete plus "finished": three deletes give 4 entries. An extra or missing
    // signal changes the size.
    QCOMPARE(order.size(), outcomes.size() + 1);
    // The helper's task counter must be back at zero when the batch is over.
    QCOMPARE(helper.deleteTaskCount, 0);
}

// Only an HTTP success with an explicit code 0 counts as moved. A missing code is a failure, and
// so is code 0 sent with status 502.
void tst_FileSystemClient::moveOutcome_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status"); // 0 drops the connection
    QTest::addColumn<bool>("moved");

    QTest::newRow("accepted") << QByteArray("{\"code\":0}") << 200 << true;
    QTest::newRow("refused") << QByteArray("{\"code\":21,\"msg\":\"exists\"}") << 200 << false;
    QTest::newRow("no code") << QByteArray("{\"msg\":\"?\"}") << 200 << false;
    QTest::newRow("not json") << QByteArray("oops") << 200 << false;
    QTest::newRow("status 502") << QByteArray("{\"code\":0}") << 502 << false;
    QTest::newRow("dropped") << QByteArray() << 0 << false;
}

// Unlike a listing, where a non-zero code still comes through the reply signal, a refused or
// unreadable move is reported through moveFileNetError.
void tst_FileSystemClient::moveOutcome()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(bool, moved);

    m_fixture.service.addRoute(QStringLiteral("POST"), kBase + QStringLiteral("move_file"),
                               status ? jsonReply(body, status) : dropped());
    FileSystemHttpHelper helper;
    QSignalSpy replies(&helper, &FileSystemHttpHelper::moveFileReply);
    QSignalSpy errors(&helper, &FileSystemHttpHelper::moveFileNetError);
    helper.moveFile(QStringLiteral("/a"), QStringLiteral("/b/a"));
    // Waits on the sum because the row decides which of the two signals comes. With a total of 1,
    // checking replies alone also settles the number of errors.
    QTRY_COMPARE_WITH_TIMEOUT(replies.count() + errors.count(), 1, kWaitMs);
    QCOMPARE(replies.count(), moved ? 1 : 0);
}

// With no user configured, fetchFile() must send nothing and emit neither signal, so a caller
// cannot count on an answer in that state.
void tst_FileSystemClient::fetchFileWithoutUser()
{
    LS::UserConfig::Destroy();
    FileSystemHttpHelper helper;
    QSignalSpy replies(&helper, &FileSystemHttpHelper::fetchFileReply);
    QSignalSpy errors(&helper, &FileSystemHttpHelper::fetchFileNetError);
    helper.fetchFile(QStringLiteral("/a.pdf"));
    // A marker request shows that nothing went out before it.
    helper.cd(QStringLiteral("/"));
    // An empty method would mean that the marker was not recorded, and the search for get_file
    // below would then prove nothing.
    QVERIFY(!m_fixture.take(kBase + QStringLiteral("cd")).method.isEmpty());
    // Keeps the event loop running a little longer, so a late get_file request or a queued signal
    // would still be noticed.
    QTest::qWait(50);
    for (const RecordedRequest &request : m_fixture.service.requests())
        QVERIFY(!request.path.endsWith(QLatin1String("get_file")));
    QCOMPARE(replies.count() + errors.count(), 0);
    // Restores the user removed above, because login happens once in initTestCase() and init()
    // does not repeat it.
    Fixture::logIn();
}

// Supplies a main() with a QCoreApplication, which gives the event loop that the network calls and
// spies need without a display. The moc file is included after it because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_FileSystemClient)
#include "tst_filesystemclient.moc"
