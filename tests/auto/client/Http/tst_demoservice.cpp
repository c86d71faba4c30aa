// The demo routes of the local service through the real clients: one account's
// schedule, drive, tools, scores, supervision and room entry stay consistent.

#include "Http/Course/CourseHttpHelper.h"
#include "Http/Course/SupervisionHttpHelper.h"
#include "Http/FileSystem/FileSystemHttpHelper.h"
#include "Http/Gadget/GadgetHttpHelper.h"
#include "Http/Gadget/ScoreHttpHelper.h"
#include "Http/Room/QtHttpRoomService.h"

#include "Base/Locale.h"

#include "DemoState.h"
#include "RoomHosting.h"
#include "ServiceClientFixture.h"
#include "ServiceClientRoutes.h"
#include "ZontraRoomHost.h"
#include "ZontraTestControl.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace ServiceClientTest;
using LS::Test::kDemoLive;
using LS::Test::kDemoPast;
using LS::Test::kDemoSoon;
using LS::Test::kDemoStudent;
using LS::Test::kDemoStudent2;
using LS::Test::kDemoSupervisor;
using LS::Test::kDemoTeacher;
using LS::Test::kDemoTrial;

// Needed for value() to take these types back out of a QVariant. The macro has to stand outside
// any namespace and before the first such use; initTestCase() adds the registration at run time.
Q_DECLARE_METATYPE(QVector<LS::SupervisionCourseInfo>)
Q_DECLARE_METATYPE(QSharedPointer<LS::ConnectRoomResponse>)

namespace {

// Replaces the one current user of the process, so the old one is destroyed first. A test that
// switches accounts has to switch back, because later tests expect the teacher. The token must
// match the one the session check in roomEntryThroughTheRoomHost() accepts.
void logInAs(const LS::Test::DemoPerson &account)
{
    LS::UserConfig::Destroy();
    LS::UserConfig *user = LS::UserConfig::Create(QString::fromUtf8(account.phone));
    user->SetUid(account.uid);
    user->SetToken(QStringLiteral("demo-token"));
}

// Removes the oldest recorded signal and returns its first argument. The spy must not be empty, so
// wait for a signal first. R has to be the type the signal carries, otherwise the pointer comes
// back null.
template<typename R> QSharedPointer<R> first(QSignalSpy &spy)
{
    return spy.takeFirst().first().value<QSharedPointer<R>>();
}

} // namespace

// The slots run in the order declared and share one service with one demo state, so what a test
// changes there stays for the next ones. Moving or adding a slot can change what later ones find.
class tst_DemoService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void schedule();
    void supervision();
    void drive();
    void tools();
    void scores();
    void roomEntry_data();
    void roomEntry();
    void roomEntryThroughTheRoomHost_data();
    void roomEntryThroughTheRoomHost();

private:
    Fixture m_fixture;
    // Kept so that the last test can install a session check and start the room hosting on the
    // state behind the running routes.
    std::shared_ptr<LS::Test::DemoState> m_demo;
};

// Qt Test runs this once before the other slots. It leaves the service running, the routes and
// content in place and the teacher logged in.
void tst_DemoService::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariants and needs their types known at run time, so
    // this comes before any spy is created.
    qRegisterMetaType<QVector<LS::SupervisionCourseInfo>>();
    qRegisterMetaType<QSharedPointer<LS::ConnectRoomResponse>>();
    qRegisterMetaType<QSharedPointer<LS::FSCDResponse>>();
    qRegisterMetaType<QSharedPointer<LS::FSGetFileResponse>>();
    qRegisterMetaType<QSharedPointer<LS::FSCreateDirResponse>>();
    qRegisterMetaType<LS::GadgetsInitialState>();
    qRegisterMetaType<LS::CourseMode>();
    // drive() looks up the prefix of the public folder in these texts.
    LS::Locale::GetInstance()->Init(QStringLiteral(":/Locales/zh-CN.txt"));
    QVERIFY(m_fixture.start());
    m_demo = LS::Test::registerServiceClientRoutes(m_fixture.service);
    for (const QString &root : LS::Test::demoContentRoots())
        m_fixture.service.addContentRoot(root);
    logInAs(kDemoTeacher);
}

// Follows one account through its class lists, a past class with its recording and the praise,
// then lets a student join the live class.
void tst_DemoService::schedule()
{
    LS::CourseHttpHelper helper;
    // Replies are kept in order of arrival, and the checks below rely on that order.
    QList<QSharedPointer<LS::CourseListResponse>> lists;
    QSharedPointer<LS::FetchCourseInfoResponse> past;
    QSharedPointer<LS::GetPraiseResponse> praise;
    connect(&helper, &LS::CourseHttpHelper::courseListReply, this,
            [&](QSharedPointer<LS::CourseListResponse> r) { lists << r; });
    connect(&helper, &LS::CourseHttpHelper::fetchCourseInfoReply, this,
            [&](QSharedPointer<LS::FetchCourseInfoResponse> r) { past = r; });
    connect(&helper, &LS::CourseHttpHelper::getPraiseReply, this,
            [&](QSharedPointer<LS::GetPraiseResponse> r) { praise = r; });
    helper.queryCourseList({1, QString::fromUtf8(kDemoTeacher.phone), 1});
    // The first list must have arrived before the second is requested. Otherwise the two replies
    // could swap places and lists.at(0) would not be the list of three classes.
    QTRY_COMPARE_WITH_TIMEOUT(lists.size(), 1, kWaitMs);
    helper.queryCourseList({0, QString::fromUtf8(kDemoTeacher.phone), 1});
    helper.fetchCourseInfo({QLatin1String(kDemoPast.id)});
    helper.getPraiseRequest({QLatin1String(kDemoLive.id)});
    // These three requests run side by side. Each reply goes to its own place, so their order does
    // not matter.
    QTRY_VERIFY_WITH_TIMEOUT(lists.size() == 2 && past && praise, kWaitMs);

    // Course ids are digits and invitation codes six digits, as the client's boxes take them.
    QStringList upcoming;
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    static const QRegularExpression sixDigits(QStringLiteral("^\\d{6}$"));
    for (const LS::CourseInfo &info : qAsConst(lists.at(0)->course_list)) {
        upcoming << info.course_id;
        QVERIFY(digits.match(info.course_id).hasMatch());
        QVERIFY(sixDigits.match(info.invitationCode).hasMatch());
    }
    // The order counts as well as the content: the live class comes first and the trial last,
    // which the uses of first() and last() below depend on.
    QCOMPARE(upcoming, (QStringList{kDemoLive.id, kDemoSoon.id, kDemoTrial.id}));
    const LS::CourseInfo live = lists.at(0)->course_list.first();
    QCOMPARE(live.room_id, kDemoLive.room);
    QCOMPARE(live.flag, 3);
    QCOMPARE(live.mate.net_path, QStringLiteral("/课件/第一课.pdf"));
    QCOMPARE(lists.at(0)->course_list.last().class_type, 1);
    QCOMPARE(lists.at(1)->course_list.size(), 1);
    QCOMPARE(past->code, 0);
    QCOMPARE(past->info.isrecord, 1);
    // Only the end of the URL is compared, which leaves the service's address in front of it open.
    QVERIFY(past->info.recordurl.endsWith(QStringLiteral("/cdn/replays/%1.rec").arg(kDemoPast.id)));
    // About a minute of a class to pause and seek in: strokes, chat, and a second whiteboard
    // opened and the first brought back.
    QVERIFY2(past->info.record_dura >= 55000 && past->info.record_dura <= 75000,
             qPrintable(QString::number(past->info.record_dura)));
    // Opens the recording straight from the service's content folder, under the same name as in
    // the URL, without downloading it.
    QFile recording(
        m_fixture.service.contentFile(QStringLiteral("replays/%1.rec").arg(kDemoPast.id)));
    QVERIFY(recording.open(QIODevice::ReadOnly));
    // Counts the lines by their second field. The two sets collect window ids from the "kv" lines,
    // one for each form of key.
    QMap<QByteArray, int> kinds;
    QSet<QByteArray> windows;
    QSet<QByteArray> raisedWindows;
    // The first line is skipped. A line with fewer than three fields, such as the empty piece
    // after the last line break, is passed over in the loop.
    for (const QByteArray &line : recording.readAll().split('\n').mid(1)) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3)
            continue;
        ++kinds[fields.at(1)];
        // Other kinds of line get the key 0. That is why the second branch below asks for "kv"
        // again: without it, each of those lines would add a window "0".
        const quint32 key = fields.at(1) == "kv" ? fields.at(2).toUInt() : 0;
        // The top byte tells the form of the key and the low 16 bits hold the window. 0x01000002,
        // written as 16777218 in the file, adds "2" to windows; a plain key 2 adds the same "2" to
        // raisedWindows.
        if (key >> 24 == 0x01)
            windows << QByteArray::number(key & 0xFFFF);
        else if (fields.at(1) == "kv" && key >> 24 == 0)
            raisedWindows << QByteArray::number(key);
    }
    QVERIFY(kinds.value("graph") >= 50);
    QVERIFY(kinds.value("chat") >= 3);
    QCOMPARE(windows.size(), 2);
    // Both sets hold decimal text, so they can be compared directly: each of the two windows has
    // to occur under both forms of key.
    QCOMPARE(raisedWindows, windows);
    QCOMPARE(praise->total, 10);
    QCOMPARE(praise->praise_sum, 3);

    // A student joins by the live class's invitation code and then sees it.
    logInAs(kDemoStudent2);
    QSharedPointer<LS::JoinCourseResponse> joined;
    connect(&helper, &LS::CourseHttpHelper::joinCourseReply, this,
            [&](QSharedPointer<LS::JoinCourseResponse> r) { joined = r; });
    // The helper from above is used again under the new account; the live class is found by its
    // invitation code alone.
    helper.joinCourse({QLatin1String(kDemoLive.invite)});
    QTRY_VERIFY_WITH_TIMEOUT(joined, kWaitMs);
    QCOMPARE(joined->code, 0);
    QCOMPARE(joined->info.course_id, QLatin1String(kDemoLive.id));
    // The tests that follow expect the teacher to be logged in.
    logInAs(kDemoTeacher);
}

// Only the live class may be listed as running, although the schedule holds further ones. Of the
// monitor address, just the arrival of the reply is checked.
void tst_DemoService::supervision()
{
    LS::SupervisionHttpHelper helper;
    QSignalSpy classes(&helper, &LS::SupervisionHttpHelper::fetchCourseFinished);
    QSignalSpy address(&helper, &LS::SupervisionHttpHelper::fetchMonitorHostReply);
    helper.fetchFullCourse();
    helper.fetchMonitorHost();
    QTRY_VERIFY_WITH_TIMEOUT(classes.count() == 1 && address.count() == 1, kWaitMs);
    const auto running = classes.first().first().value<QVector<LS::SupervisionCourseInfo>>();
    QCOMPARE(running.size(), 1);
    QCOMPARE(running.first().course_id, QLatin1String(kDemoLive.id));
    // This record keeps the room as a signed int, hence the cast.
    QCOMPARE(running.first().room_id, int(kDemoLive.room));
    QCOMPARE(running.first().host_uid, kDemoTeacher.uid);
}

// The steps build on one another: a folder is created, the picture is moved into it, fetched from
// there and then deleted along with the folder. Changing one step alters what the later ones find.
void tst_DemoService::drive()
{
    LS::FileSystemHttpHelper helper;
    QSignalSpy listings(&helper, &LS::FileSystemHttpHelper::cdReply);
    // Asks for one folder and waits for its listing, so requests and replies stay paired. On a
    // timeout the result is a null pointer. Taking the reply out of the spy keeps the next call
    // from reading an old one.
    const auto list = [&](const QString &dir, bool isPublic) {
        helper.cd_pc(dir, isPublic);
        return listings.wait(kWaitMs) ? first<LS::FSCDResponse>(listings)
                                      : QSharedPointer<LS::FSCDResponse>();
    };

    auto root = list(QStringLiteral("/"), false);
    QVERIFY(root);
    QCOMPARE(root->code, 0);
    // Two folders of the user's own and the public folder, and a picture.
    QCOMPARE(root->dirs.size(), 3);
    QCOMPARE(root->files.size(), 1);
    auto shared = list(QStringLiteral("/"), true);
    QCOMPARE(shared->dirs.size(), 1);
    QVERIFY(shared->is_public);
    const auto publicRow = std::find_if(root->dirs.begin(), root->dirs.end(),
                                        [](const LS::FSDirResponse &d) { return d.is_public; });
    // Has to be checked before the iterator is used in the next line.
    QVERIFY(publicRow != root->dirs.end());
    QCOMPARE(publicRow->dir, shared->dirs.first().dir);
    const auto rules = list(publicRow->dir, true);
    QCOMPARE(rules->files.size(), 1);
    QVERIFY(rules->files.first().filepath.endsWith(QStringLiteral("/课堂规范.pdf")));
    // The public folder carries the prefix by which the client knows public courseware.
    const QString publicPrefix = QLatin1Char('/') + LS::Locale::GetInstance()->GetStringFromID(
                                                        QStringLiteral("IDS_PUBLIC_DIR_HEADER"));
    // If the text were missing, the prefix would be a bare "/" and every absolute path would pass
    // the two checks below.
    QVERIFY(publicPrefix.size() > 1);
    QVERIFY(shared->dirs.first().dir.startsWith(publicPrefix));
    QVERIFY(list(shared->dirs.first().dir, true)->files.first().filepath.startsWith(publicPrefix));

    QSignalSpy created(&helper, &LS::FileSystemHttpHelper::createDirReply);
    helper.createDir(QStringLiteral("/新建"));
    QVERIFY(created.wait(kWaitMs));
    QCOMPARE(first<LS::FSCreateDirResponse>(created)->code, 0);

    QSignalSpy moved(&helper, &LS::FileSystemHttpHelper::moveFileReply);
    QSignalSpy notMoved(&helper, &LS::FileSystemHttpHelper::moveFileNetError);
    // The target is a full path with the file name, not just the folder.
    helper.moveFile(QStringLiteral("/欢迎.png"), QStringLiteral("/新建/欢迎.png"));
    QVERIFY(moved.wait(kWaitMs));
    // The same move again: the picture is no longer at the old path, so this one has to end in the
    // error signal.
    helper.moveFile(QStringLiteral("/欢迎.png"), QStringLiteral("/新建/欢迎.png"));
    QVERIFY(notMoved.wait(kWaitMs));

    QSignalSpy fetched(&helper, &LS::FileSystemHttpHelper::fetchFileReply);
    helper.fetchFile(QStringLiteral("/新建/欢迎.png"));
    QVERIFY(fetched.wait(kWaitMs));
    const auto file = first<LS::FSGetFileResponse>(fetched);
    QCOMPARE(file->code, 0);
    // The path in the URL is percent-encoded UTF-8: the folder name's first character U+65B0
    // becomes %E6%96%B0. The slashes between the parts stay.
    QVERIFY(file->file.fileurl.endsWith(QLatin1String("/cdn/drive/%E6%96%B0%E5%BB%BA/"
                                                      "%E6%AC%A2%E8%BF%8E.png")));

    QSignalSpy finished(&helper, &LS::FileSystemHttpHelper::deleteTaskFinished);
    // Set by hand to match the single delDir() call that follows, before that call is made.
    helper.deleteTaskCount = 1;
    helper.delDir(QStringLiteral("/新建"));
    QVERIFY(finished.wait(kWaitMs));
    root = list(QStringLiteral("/"), false);
    QCOMPARE(root->dirs.size(), 3);
    // The picture went with the folder it had been moved into, so the root has no file left, while
    // the folder count is back at 3.
    QCOMPARE(root->files.size(), 0);
}

// The helper is tied to the live class when it is constructed. Each operation is confirmed before
// the next request goes out, so the fetched state already includes it.
void tst_DemoService::tools()
{
    LS::GadgetHttpHelper helper(QLatin1String(kDemoLive.id));
    QSignalSpy done(&helper, &LS::GadgetHttpHelper::gadgetOperationOk);
    QSignalSpy states(&helper, &LS::GadgetHttpHelper::gadgetsStatePrepared);
    helper.sendDiceGadgetPlayRequest({4});
    QVERIFY(done.wait(kWaitMs));
    helper.sendTimerGadgetStartRequest({90});
    QVERIFY(done.wait(kWaitMs));
    helper.fetchAllGadgetStatus();
    QVERIFY(states.wait(kWaitMs));
    auto state = states.takeFirst().first().value<LS::GadgetsInitialState>();
    QCOMPARE(state.diceNumber, 4);
    QCOMPARE(state.timerDefaultTime, 90);

    helper.destroyGadget(LS::GadgetDice);
    QVERIFY(done.wait(kWaitMs));
    helper.fetchAllGadgetStatus();
    QVERIFY(states.wait(kWaitMs));
    state = states.takeFirst().first().value<LS::GadgetsInitialState>();
    // -1 stands for no dice. Only the dice was destroyed; the timer set to 90 has to be there
    // still.
    QCOMPARE(state.diceNumber, -1);
    QCOMPARE(state.timerCurrentTime, 90);
}

// Sends three independent requests and waits for all the answers together.
void tst_DemoService::scores()
{
    LS::ScoreHttpHelper helper;
    // Zero and an empty list mean that no answer has come yet. That works because the expected
    // answers, 3 gifts and the target 3, are not zero.
    int gifts = 0;
    qint64 target = 0;
    QVector<unsigned int> members;
    // The response is passed by reference, so the lambda copies out just the value the checks
    // need.
    connect(&helper, &LS::ScoreHttpHelper::getGiftListResp, this,
            [&](LS::GetAvailableGiftListResponse &r) { gifts = r.items.size(); });
    connect(&helper, &LS::ScoreHttpHelper::setTargetRewardResp, this,
            [&](LS::SetTargetRewardResp &r) { target = r.item_id; });
    connect(&helper, &LS::ScoreHttpHelper::getUserGiftInfoResp, this,
            [&](LS::GetUserGiftInfoResponse &r) {
                for (const auto &info : qAsConst(r.infos))
                    members << info.uid;
            });
    helper.getGiftList(kDemoStudent.uid);
    helper.setTargetReward(3, QLatin1String(kDemoLive.id), kDemoStudent.uid);
    helper.getClassMemberGiftInfo(QLatin1String(kDemoLive.id));
    QTRY_VERIFY_WITH_TIMEOUT(gifts && target && !members.isEmpty(), kWaitMs);
    QCOMPARE(gifts, 3);
    QCOMPARE(target, 3);
    QVERIFY(members.contains(kDemoStudent.uid));
}

// Code 0 goes with a role: 9 for the host, 6 for a student, 3 for an observer. The refusals have
// negative codes that differ by reason, and the role 0.
void tst_DemoService::roomEntry_data()
{
    QTest::addColumn<int>("room");
    QTest::addColumn<uint>("uid");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("role");

    QTest::newRow("host of the live class") << int(kDemoLive.room) << kDemoTeacher.uid << 0 << 9;
    QTest::newRow("student of the live class") << int(kDemoLive.room) << kDemoStudent.uid << 0 << 6;
    // Monitoring staff look in as observers: not counted as students, changing nothing.
    QTest::newRow("supervisor looking in") << int(kDemoLive.room) << kDemoSupervisor.uid << 0 << 3;
    // The u suffix matters: Qt Test insists that a value has exactly the type of its column, and a
    // plain 99 would be an int.
    QTest::newRow("outsider") << int(kDemoLive.room) << 99u << -6 << 0;
    QTest::newRow("student two hours early") << int(kDemoSoon.room) << kDemoStudent.uid << -3 << 0;
    QTest::newRow("no such room") << 1 << kDemoStudent.uid << -2 << 0;
}

// The teacher stays logged in for each row, yet the answer follows the uid written into the
// request.
void tst_DemoService::roomEntry()
{
    QFETCH(int, room);
    QFETCH(uint, uid);
    QFETCH(int, role);

    LS::QtHttpRoomService client;
    QSignalSpy answers(&client, &LS::QtHttpRoomService::signal_connectRoomResponse);
    LS::ConnectRoomRequest request;
    request.room_id = room;
    request.uid = int(uid);
    client.ConnectRoom(request);
    QVERIFY(answers.wait(kWaitMs));
    const auto response = first<LS::ConnectRoomResponse>(answers);
    QTEST(response->code, "code");
    // The room data is JSON text inside a string member and has to be parsed separately. Without a
    // role in it, toInt() gives 0, the value the refusal rows expect.
    const QJsonObject data = QJsonDocument::fromJson(response->data.toUtf8()).object();
    QCOMPARE(data.value(QStringLiteral("role")).toInt(), role);
}

void tst_DemoService::roomEntryThroughTheRoomHost_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<uint>("asker"); // whose session the request carries
    QTest::addColumn<int>("code");

    QTest::newRow("the teacher") << true << kDemoTeacher.uid << 0;
    // The asker is not used in this row, because nobody is logged in.
    QTest::newRow("no session") << false << 0u << -1;
    // The pupil has a session, but the request asks for entry as the teacher.
    QTest::newRow("a pupil's session for the teacher") << true << kDemoStudent.uid << -1;
}

// With the rooms held by the service's room host, the room data names the host and gives the
// logged-in user a ticket into the class's room with its role; a request without that user's
// session gets no ticket.
void tst_DemoService::roomEntryThroughTheRoomHost()
{
    QFETCH(bool, loggedIn);
    QFETCH(uint, asker);
    QFETCH(int, code);

    // logInAs() gives each account the same token, so the pupil's row cannot be refused for its
    // token text. What sets it apart is whose session it is.
    m_demo->setSessionCheck([](quint32 uid, const QString &token) {
        return token == QStringLiteral("demo-token") && uid != 0;
    });
    QVERIFY(LS::Test::startRoomHosting(*m_demo, LS::Test::RoomHosting()));
    // Runs on every way out from here on: a failed check, the early return for refused rows and
    // the normal end. The participant below is declared later and so is destroyed before the rooms
    // are reset.
    const auto stop = qScopeGuard([this] {
        LS::Test::stopRoomHosting(*m_demo);
        m_demo->setSessionCheck({});
        Zontra::Test::resetRooms();
        logInAs(kDemoTeacher);
    });
    // Leaves no user at all, which is the state the row without a session needs.
    LS::UserConfig::Destroy();
    if (loggedIn)
        logInAs(asker == kDemoStudent.uid ? kDemoStudent : kDemoTeacher);

    LS::QtHttpRoomService client;
    QSignalSpy answers(&client, &LS::QtHttpRoomService::signal_connectRoomResponse);
    LS::ConnectRoomRequest request;
    // Each row asks for the same room and the same user; only the session behind the request
    // changes.
    request.room_id = int(kDemoLive.room);
    request.uid = int(kDemoTeacher.uid);
    client.ConnectRoom(request);
    QVERIFY(answers.wait(kWaitMs));
    const auto response = first<LS::ConnectRoomResponse>(answers);
    QCOMPARE(response->code, code);
    // A refused request has no ticket to try out, so these rows end here.
    if (code != 0)
        return;
    const QJsonObject data = QJsonDocument::fromJson(response->data.toUtf8()).object();
    QCOMPARE(data.value(QStringLiteral("room_addr")).toString(),
             QStringLiteral("127.0.0.1:%1").arg(Zontra::Host::port()));
    // The ticket lets its user into the room, as the teacher.
    Zontra::Test::Participant member(
        "127.0.0.1", Zontra::Host::port(), kDemoLive.room, kDemoTeacher.uid,
        data.value(QStringLiteral("room_token")).toString().toStdString(), "t");
    QVERIFY(member.joined());
    const std::vector<Zontra::UserInfo> users = Zontra::Test::roomUsers(kDemoLive.room);
    // Guards the access to users[0], since a failed QCOMPARE leaves the function.
    QCOMPARE(users.size(), size_t(1));
    // The role is taken from the room's own list of users and not from the reply, so it is the one
    // the ticket really brought.
    QCOMPARE(users[0].role, int32_t(Zontra::ROLE_TEACHER));
}

// The QCoreApplication made here supplies the event loop on which the replies and the timed waits
// depend.
QTEST_GUILESS_MAIN(tst_DemoService)
#include "tst_demoservice.moc"
