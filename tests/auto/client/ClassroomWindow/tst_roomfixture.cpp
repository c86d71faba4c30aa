// The room fixture and the demo content behind it: every checksum the service hands out
// is that of the bytes it serves, the recording plays in the stand-in, an upload becomes
// a drive entry that converts (with its push), and a refused room entry is told.

#include "Common/FileSystemUploader.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/FileSystem/FileSystemHttpHelper.h"
#include "MainWindow/FileSystem/Upload/UploadFileInfoItem.h"
#include "WebSocket/Job/WebSocketJobDispatcher.h"

#include "DemoState.h"
#include "RoomFixture.h"

#include "IZoneFrame.h"

#include <QCryptographicHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <unzip.h>

using LS::Test::kDemoLive;
using LS::Test::kDemoPast;
using LS::Test::kDemoTeacher;
using LS::Test::RoomFixture;

namespace {

// Upper bound in milliseconds for one network answer or one polled condition. The waits end as
// soon as the condition holds, so a high value only costs time when something fails.
constexpr int kWaitMs = 10000;

// Gives the sum as lower-case hex, and the comparisons with the service's sums are case-sensitive.
QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// The files of a zip with their sizes; empty when it is not one.
QMap<QString, qint64> zipEntries(const QByteArray &zip)
{
    // unzOpen64 takes a path, so the bytes have to go to disk first. The temporary file is deleted
    // when this object goes out of scope, after the archive has been closed.
    QTemporaryFile file;
    QMap<QString, qint64> entries;
    // The flush matters: the archive is opened through a second handle, which would not see bytes
    // still held in this object's buffer.
    if (!file.open() || file.write(zip) != zip.size() || !file.flush())
        return entries;
    unzFile archive = unzOpen64(QFile::encodeName(file.fileName()).constData());
    if (!archive)
        return entries;
    // The loop ends at the end of the list or at the first error, so a damaged archive yields the
    // entries read up to that point.
    for (int more = unzGoToFirstFile(archive); more == UNZ_OK; more = unzGoToNextFile(archive)) {
        unz_file_info64 info;
        // Zeroed, and passed below as one byte shorter, so that a name filling the whole buffer
        // still ends in a zero. Names longer than 511 bytes are cut.
        char name[512] = {};
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name - 1, nullptr, 0, nullptr,
                                    0) != UNZ_OK)
            break;
        // The size is that of the unpacked content. A directory entry would be listed with 0 and
        // so fail the caller's check for empty files.
        entries.insert(QString::fromUtf8(name), qint64(info.uncompressed_size));
    }
    unzClose(archive);
    return entries;
}

} // namespace

// Qt Test runs the slots in the order they are declared, between initTestCase and cleanupTestCase.
// They share one m_room, so a test that enters a room or changes a setting has to undo it before
// the next one starts.
class tst_RoomFixture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void contentMatchesItsChecksums();
    void recordingPlaysInTheStandIn();
    void uploadBecomesConvertingDriveEntry();
    void refusedEntryIsTold();
    void servedEntryCarriesTheClass();

private:
    // Returns an empty array on a timeout or any network error, so callers can treat empty as
    // failed. The status, when asked for, is filled in even then.
    QByteArray get(const QString &url, int *status = nullptr);
    QJsonObject call(const QString &path, const QJsonObject &body);

    RoomFixture m_room;
    QNetworkAccessManager m_net;
};

void tst_RoomFixture::initTestCase()
{
    QVERIFY(m_room.start(RoomFixture::Push | RoomFixture::FileStore | RoomFixture::ServedRooms));
    // call() and the upload both act under this uid, so a wrong login shows up here and not as
    // puzzling drive contents later.
    QCOMPARE(m_room.uid(), kDemoTeacher.uid);
}

void tst_RoomFixture::cleanupTestCase()
{
    m_room.stop();
}

QByteArray tst_RoomFixture::get(const QString &url, int *status)
{
    QNetworkReply *reply = m_net.get(QNetworkRequest(QUrl(url)));
    // Attaching the spy after the request is sent loses nothing: the reply finishes from the event
    // loop, which does not run before wait().
    QSignalSpy done(reply, &QNetworkReply::finished);
    const bool finished = done.wait(kWaitMs);
    // Without an HTTP answer the attribute is invalid and this gives 0. An error answer such as
    // 404 still reports its code.
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Both tests are needed: a reply that timed out is still running and has no error yet, and its
    // partial body must not pass for the content.
    const QByteArray body =
        finished && reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    reply->deleteLater();
    return body;
}

// A JSON call of the logged-in user to one of the demo routes.
QJsonObject tst_RoomFixture::call(const QString &path, const QJsonObject &body)
{
    // The base URL ends in a slash, so the path is given without a leading one.
    QNetworkRequest request(QUrl(m_room.baseUrl() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("ls-uid", QByteArray::number(m_room.uid()));
    QNetworkReply *reply = m_net.post(request, QJsonDocument(body).toJson());
    QSignalSpy done(reply, &QNetworkReply::finished);
    done.wait(kWaitMs);
    // An answer that is not a JSON object, or none in time, becomes an empty object, whose values
    // read as 0, an empty string or an empty array.
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer;
}

void tst_RoomFixture::contentMatchesItsChecksums()
{
    // Drive files, the public one too: the checksums of the bytes behind their URLs.
    int packages = 0;
    const QStringList paths{
        QStringLiteral("/课件/第一课.pdf"), QStringLiteral("/课件/分数练习.pptx"),
        QStringLiteral("/欢迎.png"),
        QString(QString::fromUtf8(LS::Test::kDemoPublicFolder) + QStringLiteral("/课堂规范.pdf"))};
    for (const QString &path : paths) {
        const QJsonObject file =
            call(QStringLiteral("api/v1/netdisk/get_file"), {{"filepath", path}})
                .value("file")
                .toObject();
        const QByteArray bytes = get(file.value("fileurl").toString());
        QVERIFY2(!bytes.isEmpty(), qPrintable(path));
        QCOMPARE(file.value("file_size").toInt(), bytes.size());
        const QJsonObject sums = call(QStringLiteral("api/v1/netdisk/preload_md5"),
                                      {{"uid", qint64(m_room.uid())}, {"net_path", path}});
        QCOMPARE(sums.value("md5").toString(), md5Of(bytes));
        const QString zipUrl = file.value("trans_zip_url").toString();
        // The package's sum and its URL go together: either both are given or neither is.
        QCOMPARE(sums.value("zip_md5").toString().isEmpty(), zipUrl.isEmpty());
        if (zipUrl.isEmpty())
            continue;
        // A slide package: an index page and no empty file.
        const QByteArray zip = get(zipUrl);
        QCOMPARE(sums.value("zip_md5").toString(), md5Of(zip));
        const QMap<QString, qint64> entries = zipEntries(zip);
        QVERIFY(entries.contains(QStringLiteral("index.html")));
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            QVERIFY2(it.value() > 0, qPrintable(it.key()));
        QVERIFY(!get(file.value("transurl").toString()).isEmpty());
        ++packages;
    }
    // Exactly one of the four paths has a package. Without this count the package checks above
    // could be skipped for all of them and the test would still pass.
    QCOMPARE(packages, 1);

    // Course records: the main courseware, its package and the teacher's picture.
    QCOMPARE(call(QStringLiteral("api/v1/course/operate_mates"),
                  {{"course_id", kDemoLive.id}, {"cmd", 1}, {"net_path", "/课件/分数练习.pptx"}})
                 .value("code")
                 .toInt(),
             0);
    const QJsonArray courses = call(QStringLiteral("api/v1/course/get_user_courses"), {{"kind", 1}})
                                   .value("course_list")
                                   .toArray();
    QVERIFY(!courses.isEmpty());
    // Courses without courseware or without a package are passed over below, so this flag proves
    // that at least one package was compared.
    bool zipChecked = false;
    for (const QJsonValue &value : courses) {
        const QJsonObject mate = value.toObject().value("mate_info").toObject();
        const QJsonObject teacher = value.toObject().value("teacher_info").toObject();
        // A failed download gives no bytes and therefore a null image, so this covers both the URL
        // and the picture format.
        QVERIFY(!QImage::fromData(get(teacher.value("photo_url").toString())).isNull());
        if (mate.value("net_path").toString().isEmpty())
            continue;
        QCOMPARE(mate.value("md5").toString(), md5Of(get(mate.value("origin_url").toString())));
        if (!mate.value("trans_zip_url").toString().isEmpty()) {
            QCOMPARE(mate.value("trans_zip_md5").toString(),
                     md5Of(get(mate.value("trans_zip_url").toString())));
            zipChecked = true;
        }
    }
    QVERIFY(zipChecked);

    // The recording of the past class.
    const QJsonObject past =
        call(QStringLiteral("api/v1/course/playback_record"), {{"course_id", kDemoPast.id}})
            .value("info")
            .toObject()
            .value("course_info")
            .toObject();
    const QByteArray recording = get(past.value("recordurl").toString());
    QVERIFY(recording.startsWith("ZONTRA-RECORDING"));
    QCOMPARE(past.value("record_md5").toString(), md5Of(recording));
    QVERIFY(past.value("record_dura").toInt() > 0);

    // Gift pictures and the chat word list.
    const QJsonArray gifts =
        call(QStringLiteral("api/v1/score/get_available_gift_list"), {}).value("items").toArray();
    QCOMPARE(gifts.size(), 3);
    for (const QJsonValue &gift : gifts)
        QVERIFY(!QImage::fromData(get(gift.toObject().value("item_url").toString())).isNull());
    const QByteArray words = get(m_room.baseUrl() + "cdn/client/SensityWords/sensi_words.txt");
    QVERIFY(words.split('\n').size() > 3);
    // Splitting on line feeds must give whole words: a final line feed would add an empty word,
    // and a carriage return would stay stuck to the end of a word.
    QVERIFY(!words.endsWith('\n') && !words.contains('\r'));
}

void tst_RoomFixture::recordingPlaysInTheStandIn()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("past.rec"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(get(m_room.baseUrl() + QStringLiteral("cdn/replays/%1.rec").arg(kDemoPast.id)));
    // Closed before the replay opens the path, so that the buffered bytes are on disk.
    file.close();

    // The bridge outlives this test, so the connections hang on a local object and end with it.
    // The lambdas refer to local variables.
    QObject receiver;
    QStringList seen;
    LS::ZoneFrameWrapper *bridge = m_room.bridge();
    connect(bridge, &LS::ZoneFrameWrapper::signal_on_remote_user_add, &receiver,
            [&](LS::UserInfo user) { seen << QString::fromStdString(user.name); });
    connect(bridge, &LS::ZoneFrameWrapper::signal_on_chat_message, &receiver,
            [&] { seen << QStringLiteral("chat"); });
    bool finished = false;
    connect(bridge, &LS::ZoneFrameWrapper::signal_on_rep_finished_notify, &receiver,
            [&] { finished = true; });
    // About a minute of class, played quickly.
    Zontra::Test::setReplaySpeed(100);
    Zontra::ConnectRoomInfo info;
    info.uid = 88888888;
    info.room_id = kDemoPast.room;
    info.replay = true;
    info.replay_path = QFile::encodeName(path).toStdString();
    QVERIFY(m_room.frame()->open_replay(info));
    QVERIFY(m_room.waitFor([&] { return finished; }));
    // The exact list checks order and number together: three people, each added once, then five
    // chat messages.
    QCOMPARE(seen, (QStringList{"王老师", "小明", "小红", "chat", "chat", "chat", "chat", "chat"}));
    m_room.leave();
}

void tst_RoomFixture::uploadBecomesConvertingDriveEntry()
{
    // Connected before the upload starts, so that the first notice is not missed.
    QVERIFY(m_room.connectPushChannel());
    // Held converting until the entry was looked at: a busy machine may take longer than
    // any delay between the upload's end and the listing.
    LS::Test::DemoState *demo = m_room.demo();
    demo->holdTranscoding(true);
    // A failing check returns from the test at once. The guard still lifts the hold then, which
    // would otherwise stay on the shared demo state.
    const auto release = qScopeGuard([demo] { demo->holdTranscoding(false); });
    QObject receiver; // ends the connections with the test
    QList<QJsonObject> notices;
    connect(LS::WebSocketJobDispatcher::getInstance(), &LS::WebSocketJobDispatcher::fileSysNotify,
            &receiver, [&](int id, QString data) {
                QJsonObject notice = QJsonDocument::fromJson(data.toUtf8()).object();
                // The id arrives beside the JSON text, so it is stored in the object to keep each
                // notice in one piece.
                notice.insert(QStringLiteral("id"), id);
                notices << notice;
            });

    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("新课.pptx"));
    // 307207 bytes, an odd size, so that cutting the file into even blocks leaves a short last
    // one.
    QByteArray content(300 * 1024 + 7, Qt::Uninitialized);
    // i * 31 alone repeats every 256 bytes. The slow i / 977 term shifts the pattern, so lost or
    // swapped blocks show: byte 0 is 0, while byte 1024 is 1.
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 31 + i / 977);
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();
    const QString cloudPath = QStringLiteral("/课件/新课.pptx");

    // The pre-check asks for the file; then the uploader sends it to the file store.
    LS::FileSystemHttpHelper drive;
    // -1 stands for no reply yet. A code other than 0 is the answer that calls for the upload.
    int precheck = -1;
    connect(&drive, &LS::FileSystemHttpHelper::uploadFileReply, &receiver,
            [&](QSharedPointer<LS::FSUploadFileResponse> reply) { precheck = reply->code; });
    drive.uploadFile({QStringLiteral("/课件"), QStringLiteral("新课.pptx"), md5Of(content),
                      unsigned(content.size())});
    QTRY_VERIFY_WITH_TIMEOUT(precheck != -1, kWaitMs);
    QVERIFY(precheck != 0);
    LS::UploadFileInfoItem item(local, cloudPath, content.size());
    item.setMd5(md5Of(content));
    LS::FileSystemUploader *uploader = LS::FileSystemUploader::getInstance();
    QVERIFY(uploader);
    int percent = 0;
    connect(uploader, &LS::FileSystemUploader::signal_fileUploadProgress, &receiver,
            [&](const QString &path, int ratio) {
                // The uploader is shared, and its progress is told apart by the local path.
                if (path == local)
                    percent = ratio;
            });
    QVERIFY(uploader->uploadFile(std::to_string(m_room.uid()), &item));
    QTRY_COMPARE_WITH_TIMEOUT(percent, 100, 30000);

    // A new entry of the folder, served from the store, converting until the delay is up.
    auto entryOf = [&]() -> QJsonObject {
        const QJsonArray files =
            call(QStringLiteral("api/v1/netdisk/cd_pc"), {{"cd_dir", "/课件"}, {"public", 0}})
                .value("files")
                .toArray();
        for (const QJsonValue &f : files) {
            if (f.toObject().value("filepath").toString() == cloudPath)
                return f.toObject();
        }
        return QJsonObject();
    };
    QJsonObject entry;
    // The assignment sits inside the polled expression, so each try lists again and entry keeps
    // the one that was found.
    QTRY_VERIFY_WITH_TIMEOUT(!(entry = entryOf()).isEmpty(), kWaitMs);
    QCOMPARE(entry.value("trans_status").toInt(), 1);
    QVERIFY(entry.value("fileurl").toString().startsWith(m_room.baseUrl() + "files/"));
    QCOMPARE(entry.value("file_size").toInt(), content.size());
    QCOMPARE(get(entry.value("fileurl").toString()), content);
    int status = 0;
    get(m_room.baseUrl() + QStringLiteral("files/nothing-here"), &status);
    QCOMPARE(status, 404);

    QTRY_VERIFY_WITH_TIMEOUT(!notices.isEmpty(), kWaitMs);
    // Notice 118 goes with trans_status 1, while the conversion is held. Notice 119 goes with 2,
    // once it is done.
    QCOMPARE(notices.first().value("id").toInt(), 118);
    QCOMPARE(notices.first().value("filepath").toString(), cloudPath);
    QCOMPARE(notices.first().value("trans_status").toInt(), 1);

    demo->holdTranscoding(false);
    QTRY_VERIFY_WITH_TIMEOUT(notices.last().value("id").toInt() == 119, kWaitMs);
    // One notice for each of the two stages, with no repeats.
    QCOMPARE(notices.size(), 2);
    QCOMPARE(notices.last().value("filepath").toString(), cloudPath);
    QCOMPARE(notices.last().value("trans_status").toInt(), 2);
    // The earlier copy still says 1, so the entry is read again.
    entry = entryOf();
    QCOMPARE(entry.value("trans_status").toInt(), 2);
    QVERIFY(entry.value("trans_zip_url").toString().endsWith(QStringLiteral(".pptx.zip")));
    QCOMPARE(notices.last().value("trans_zip_url"), entry.value("trans_zip_url"));
}

void tst_RoomFixture::refusedEntryIsTold()
{
    // The failure is used up by one attempt: the first enter is refused and the second goes
    // through.
    Zontra::Test::failNext(Zontra::Test::ConnectRoom, 107);
    QVERIFY(!m_room.enter(9));
    QVERIFY(m_room.enter(6));
    Zontra::UserInfo self;
    QCOMPARE(m_room.frame()->get_local_user(self), 0);
    QCOMPARE(self.role, 6);
    QCOMPARE(self.state, uint32_t(Zontra::USER_CHAT));
    Zontra::Test::Participant &teacher = m_room.participant(10005, 9, "代课老师");
    QCOMPARE(m_room.users().size(), size_t(2));
    const auto present = teacher.eventsOf("add_user"); // the client was there before it
    QCOMPARE(present.size(), size_t(1));
    QCOMPARE(present.front().a, m_room.uid());
    m_room.leave();
    QVERIFY(m_room.users().empty());
}

// Through the local service's room host: the client enters over a socket, a scripted pupil
// joins over one, and what each does reaches the other.
void tst_RoomFixture::servedEntryCarriesTheClass()
{
    m_room.setServed(true);
    // Runs on early returns too, and leaves the room before switching the mode back for later use
    // of the fixture.
    const auto inTheProcessAgain = qScopeGuard([this] {
        m_room.leave();
        m_room.setServed(false);
    });
    QVERIFY(m_room.enter(9));
    Zontra::Test::Participant &pupil = m_room.participant(10002, 6, "小明");
    QVERIFY(pupil.joined());
    // Over sockets the news of an arrival takes time, so both sides are waited for instead of
    // being checked at once.
    QVERIFY(m_room.waitFor([&] { return m_room.users().size() == 2; }));
    QVERIFY(m_room.waitFor([&] { return !pupil.eventsOf("add_user").empty(); }));
    QCOMPARE(pupil.eventsOf("add_user").front().a, m_room.uid());

    QSignalSpy messages(m_room.bridge(), &LS::ZoneFrameWrapper::signal_on_ctrl_message);
    QCOMPARE(pupil.sendCtrl(0, "{\"cmd\":1}"), 0);
    // The message may already have come in during sendCtrl. wait() sees only later signals, so the
    // count is looked at first.
    QVERIFY(messages.count() > 0 || messages.wait(10000));
    QCOMPARE(messages.first().first().toUInt(), 10002u);
    QCOMPARE(m_room.frame()->kv_set(7, "x", 1), 0);
    QVERIFY(m_room.waitFor([&] { return !pupil.eventsOf("kv_op_notify").empty(); }));
    QCOMPARE(m_room.store().at(7), std::string("x"));
}

// The test class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(tst_RoomFixture)
#include "tst_roomfixture.moc"
