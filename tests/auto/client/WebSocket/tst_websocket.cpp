/*
 * Runs the client's push channel against a local PushService and checks what reaches the
 * application. The first tests need no connection: they parse addresses, hand messages straight to
 * the dispatcher and run jobs that reorder and filter them. The later ones create the channel
 * through GlobalWebSocketManager, let the service send, refuse, kick out or disappear, and read
 * the frames that came back. The manager, the dispatcher and the service are shared by the whole
 * process, so a connecting test has to end its channel and clear the recorded frames before the
 * next one starts.
 */
#include "WebSocket/GlobalWebSocketManager.h"
#include "WebSocket/Job/WebSocketCourseDispatchAgent.h"
#include "WebSocket/Job/WebSocketJob.h"
#include "WebSocket/Job/WebSocketJobDispatcher.h"
#include "WebSocket/Listener/WebSocketListener.h"

#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/ClassroomWindowNotifier.h"
#include "LoginWindow/LoginWindow.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/Schedule/Data/CourseNotifier.h"
#include "MainWindow/Schedule/ScheduleViewManager.h"
#include "SupervisionWindow/SupervisionPageManager.h"
#include "UserConfig.h"

#include "Base/Locale.h"

#include "PushService.h"
#include "reliable_log.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace LS;
using LS::Test::PushFrame;
using LS::Test::PushService;

// Qt Test runs the slots in the order they are declared, and state such as remembered sequence
// numbers lasts from one to the next. The forced logout test stands last because it ends the login
// that the others share.
class tst_WebSocket : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void listenerAddress_data();
    void listenerAddress();
    void routing_data();
    void routing();
    void supervisionRecords_data();
    void supervisionRecords();
    void receiversFollowTheDispatcher();
    void resumedLoginCheck_data();
    void resumedLoginCheck();
    void jobLayerOrdersAndFilters();
    void jobLayerForgetsOldestFirst();

    void connectLogsInAndReportsPresence();
    void engineLinesByLevel();
    void presenceFollowsTheClassroom();
    void pushedMessagesReachTheirReceivers();
    void orderedNoticesAfterLoggingInAgain();
    void kickOutForcesLogout();
    void unansweredConnectRebuildsTheConnection();
    void refusedConnectIsFatal();
    void createRetriesUntilConnectedAndDestroyStopsIt();
    void forcedLogoutReachesTheLoginWindow_data();
    void forcedLogoutReachesTheLoginWindow();

private:
    void logIn();
    void waitConnected();
    // Pass false when the service refused or ended the session, since no logout frame is expected
    // then.
    void destroyChannel(bool loggedIn = true);

    // Owned by the test object through its QObject parent.
    PushService *m_service = nullptr;
    // Kept so that a stopped service can come back on the same port; the client's configured
    // address does not change during the run.
    quint16 m_port = 0;
};

// The order matters: the service must be listening before its address, port included, can be
// written to the config file, and the file must be complete before anything reads the environment.
void tst_WebSocket::initTestCase()
{
    m_service = new PushService(this);
    QVERIFY(m_service->start());
    m_port = m_service->port();
    // The push host comes from the service environment, which is read once per process.
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(QDir().mkpath(dataDir));
    QFile config(dataDir + QStringLiteral("/config"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // The HTTP hosts point at port 1 of the loopback address, so requests made by the windows
    // under test stay on this machine.
    config.write("HTTP_COURSE_SERVICE_HOST = http://127.0.0.1:1/\n"
                 "WS_COURSE_SERVICE_HOST = " +
                 m_service->address().toLatin1() +
                 "\n"
                 "HTTP_ROOM_SERVICE_HOST = http://127.0.0.1:1/\n"
                 "NETDISK_SERVICE_NAME = disk\n"
                 "NETDISK_SERVICE_UPLOAD_ENV = test\n");
    // Closing flushes the buffered text to disk, so a later reader finds the whole file.
    config.close();

    // The forced logout test looks up its toast text in this table.
    Locale::GetInstance()->Init(QStringLiteral(":/Locales/zh-CN.txt"));
    logIn();
}

// The uid 42 and the token come back in the frames the service records. The token holds a
// non-ASCII letter so that its encoding is tested too: U+00E9 has to arrive as the two UTF-8 bytes
// C3 A9.
void tst_WebSocket::logIn()
{
    UserConfig *user = UserConfig::Create(QStringLiteral("13800000000"));
    user->SetUid(42);
    user->SetToken(QStringLiteral("tok\u00e9n"));
}

void tst_WebSocket::cleanupTestCase()
{
    // Ends a channel that a test left open when it stopped at a failed check.
    GlobalWebSocketManager::getInstance()->destroy();
}

// Waits for both ends: the service has received the connect message 100, and the listener has
// taken in the answer. The first wait means something only if earlier frames were cleared, because
// an old 100 would satisfy it at once.
void tst_WebSocket::waitConnected()
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->received(100).isEmpty(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(GlobalWebSocketManager::getInstance()->listener()->status(),
                              WebSocketListener::Connected, 5000);
}

// Ends the channel and checks how it said goodbye. Waiting until the service has lost its client
// means that a logout frame sent before the close has already been recorded when the list is read.
void tst_WebSocket::destroyChannel(bool loggedIn)
{
    GlobalWebSocketManager::getInstance()->destroy();
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->hasClient(), 5000);
    // The logout message goes out before the connection closes.
    const QList<PushFrame> logouts = m_service->received(103);
    // Cleared before the checks, because a failing QCOMPARE returns from this helper at once and
    // would leave old frames for the next test.
    m_service->clearReceived();
    QCOMPARE(logouts.size(), loggedIn ? 1 : 0);
    if (loggedIn)
        QCOMPARE(logouts.first().body, QByteArray("{\n    \"uid\": 42\n}\n"));
}

// The address is split at its last colon and a slash after the port is dropped, so "a:b:9669"
// gives host "a:b" and port "9669".
void tst_WebSocket::listenerAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");

    QTest::newRow("port with slash") << "push.example.com:9669/"
                                     << "push.example.com"
                                     << "9669";
    QTest::newRow("port") << "push.example.com:9670"
                          << "push.example.com"
                          << "9670";
    QTest::newRow("no port") << "push.example.com"
                             << "push.example.com"
                             << "";
    QTest::newRow("last colon counts") << "a:b:9669"
                                       << "a:b"
                                       << "9669";
    // With nothing in front of the colon there is no split: the whole text, slash included, stays
    // the host and the port is empty.
    QTest::newRow("leading colon") << ":9669/"
                                   << ":9669/"
                                   << "";
}

void tst_WebSocket::listenerAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, host);
    QFETCH(QString, port);
    const WebSocketListener listener(address, nullptr);
    QCOMPARE(listener.host(), host);
    QCOMPARE(listener.port(), port);
}

// The signal column holds a key from the spy list in routing(); an empty string means that none of
// the spied signals may fire. For some ids the body decides as well: 112 goes to the history with
// flag 1 and to the future courses with flag 0 or no flag.
void tst_WebSocket::routing_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("signal");

    const QString plain = QStringLiteral("{}");
    QTest::newRow("101") << 101 << R"({"start_seq":0})"
                         << "login";
    QTest::newRow("111") << 111 << plain << "future";
    QTest::newRow("112 history") << 112 << R"({"course":{"course_info":{"flag":1}}})"
                                 << "historyUpdate";
    QTest::newRow("112 future") << 112 << R"({"course":{"course_info":{"flag":0}}})"
                                << "future";
    QTest::newRow("112 no flag") << 112 << plain << "future";
    QTest::newRow("113 history") << 113 << R"({"course_flag":1})"
                                 << "historyDelete";
    QTest::newRow("113 future") << 113 << R"({"course_flag":0})"
                                << "future";
    QTest::newRow("114") << 114 << plain << "future";
    // A class_type of 1 silences the course message, while the same id with class_type 2 is passed
    // on.
    QTest::newRow("115 trial") << 115 << R"({"course":{"course_info":{"class_type":1}}})"
                               << "";
    QTest::newRow("115 regular") << 115 << R"({"course":{"course_info":{"class_type":2}}})"
                                 << "future";
    QTest::newRow("114 trial") << 114 << R"({"course":{"course_info":{"class_type":1}}})"
                               << "";
    QTest::newRow("116") << 116 << plain << "future";
    QTest::newRow("117") << 117 << plain << "future";
    // A body that cannot be parsed is still announced, as if the fields that choose the route were
    // missing.
    QTest::newRow("117 not JSON") << 117 << "not json"
                                  << "future";
    QTest::newRow("118") << 118 << plain << "fileSys";
    QTest::newRow("119") << 119 << plain << "fileSys";
    QTest::newRow("120") << 120 << plain << "historyList";
    for (int id = 121; id <= 124; ++id)
        QTest::newRow(qPrintable(QString::number(id))) << id << plain << "score";
    QTest::newRow("150") << 150 << "anything"
                         << "forceLogout";
    QTest::newRow("160") << 160 << R"({"room_id":7})"
                         << "supervisionAdded";
    QTest::newRow("161") << 161 << R"({"room_id":7})"
                         << "supervisionRemoved";
    // Several of these sit right beside a handled range, such as 110 before 111 and 125 after 124,
    // so a range check that is off by one shows up here.
    for (int id : {0, 10, 100, 102, 103, 105, 110, 125, 151, 162})
        QTest::newRow(qPrintable(QStringLiteral("ignored %1").arg(id))) << id << plain << "";
}

// Spies on every listed signal at once, so a message that reaches a second receiver besides the
// right one fails too. No row names "course", which means courseMsgNotify has to stay silent for
// each id.
void tst_WebSocket::routing()
{
    QFETCH(int, id);
    QFETCH(QString, body);
    QFETCH(QString, signal);

    WebSocketJobDispatcher *dispatcher = WebSocketJobDispatcher::getInstance();
    WebSocketCourseDispatchAgent *agent = dispatcher->courseAgent();
    const QList<QPair<QString, std::shared_ptr<QSignalSpy>>> spies = {
        {"login",
         std::make_shared<QSignalSpy>(dispatcher, &WebSocketJobDispatcher::loginResponseNotify)},
        {"fileSys",
         std::make_shared<QSignalSpy>(dispatcher, &WebSocketJobDispatcher::fileSysNotify)},
        {"score", std::make_shared<QSignalSpy>(dispatcher, &WebSocketJobDispatcher::scoreNotify)},
        {"forceLogout",
         std::make_shared<QSignalSpy>(dispatcher, &WebSocketJobDispatcher::forceLogoutNotify)},
        {"course",
         std::make_shared<QSignalSpy>(dispatcher, &WebSocketJobDispatcher::courseMsgNotify)},
        {"future",
         std::make_shared<QSignalSpy>(agent, &WebSocketCourseDispatchAgent::futureCourseNotify)},
        {"historyUpdate", std::make_shared<QSignalSpy>(
                              agent, &WebSocketCourseDispatchAgent::historyCourseUpdateNotify)},
        {"historyDelete", std::make_shared<QSignalSpy>(
                              agent, &WebSocketCourseDispatchAgent::historyCourseDeleteNotify)},
        {"historyList", std::make_shared<QSignalSpy>(
                            agent, &WebSocketCourseDispatchAgent::historyListUpdatedNotify)},
        {"supervisionAdded",
         std::make_shared<QSignalSpy>(agent,
                                      &WebSocketCourseDispatchAgent::supervisionCourseAddedNotify)},
        {"supervisionRemoved",
         std::make_shared<QSignalSpy>(
             agent, &WebSocketCourseDispatchAgent::supervisionCourseRemovedNotify)},
    };

    // The counts are read right after this call without running the event loop, so the signals
    // have to be emitted synchronously.
    dispatcher->dispatch(static_cast<WebSocketMsgId>(id), body);

    for (const auto &entry : spies) {
        QCOMPARE(entry.second->count(), entry.first == signal ? 1 : 0);
        if (entry.first != signal)
            continue;
        // The arguments differ by signal: fileSys must carry exactly the id and the body, score
        // the id as an enum value. In the last branch a first argument that is not an int, such as
        // the record of a supervision signal, is left alone; supervisionRecords() checks that one.
        const QList<QVariant> args = entry.second->first();
        if (signal == QLatin1String("login"))
            QCOMPARE(args.at(0).toString(), body);
        else if (signal == QLatin1String("fileSys"))
            QCOMPARE(args, (QList<QVariant>{id, body}));
        else if (signal == QLatin1String("score"))
            QCOMPARE(args.at(0).value<WebSocketMsgId>(), WebSocketMsgId(id));
        else if (!args.isEmpty() && args.at(0).type() == QVariant::Int)
            QCOMPARE(args.at(0).toInt(), id);
    }
}

void tst_WebSocket::supervisionRecords_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("roomId");
    QTest::addColumn<QString>("courseId");
    QTest::addColumn<QString>("nickName");
    QTest::addColumn<int>("subject");
    QTest::addColumn<uint>("courseTime");
    QTest::addColumn<uint>("hostUid");

    // 4000000000 is above 2147483647, the largest signed 32-bit value, so the row fails if the
    // time passes through a signed int.
    QTest::newRow("all fields")
        << R"({"room_id":7,"course_id":"c-1","nick_name":"Li","subject":3,"course_time":4000000000,"host_uid":99})"
        << 7 << "c-1"
        << "Li" << 3 << 4000000000u << 99u;
    // A null name and absent fields both end up as the empty or zero default.
    QTest::newRow("missing and null") << R"({"room_id":8,"nick_name":null})" << 8 << ""
                                      << "" << 0 << 0u << 0u;
    // Even an unreadable body produces one signal, carrying a record of defaults, so receivers
    // must cope with room 0.
    QTest::newRow("not JSON") << "garbage" << 0 << ""
                              << "" << 0 << 0u << 0u;
}

void tst_WebSocket::supervisionRecords()
{
    QFETCH(QString, body);
    QFETCH(int, roomId);
    QFETCH(QString, courseId);
    QFETCH(QString, nickName);
    QFETCH(int, subject);
    QFETCH(uint, courseTime);
    QFETCH(uint, hostUid);

    QSignalSpy added(WebSocketJobDispatcher::getInstance()->courseAgent(),
                     &WebSocketCourseDispatchAgent::supervisionCourseAddedNotify);
    WebSocketJobDispatcher::getInstance()->dispatch(WS_MsgID_SupervisionCourseStarted_Noti, body);
    QCOMPARE(added.count(), 1);
    const SupervisionCourseInfo info = added.first().at(0).value<SupervisionCourseInfo>();
    QCOMPARE(info.room_id, roomId);
    QCOMPARE(info.course_id, courseId);
    QCOMPARE(info.nick_name, nickName);
    QCOMPARE(info.subject, subject);
    QCOMPARE(info.course_time, courseTime);
    QCOMPARE(info.host_uid, hostUid);
}

// The two receivers are only constructed here, never connected by the test: they hook themselves
// up to the dispatcher and have to exist before the first message is dispatched.
void tst_WebSocket::receiversFollowTheDispatcher()
{
    WebSocketJobDispatcher *dispatcher = WebSocketJobDispatcher::getInstance();
    SupervisionPageManager pages;
    CourseNotifier courses;
    dispatcher->dispatch(WS_MsgID_SupervisionCourseStarted_Noti,
                         R"({"room_id":1,"course_id":"c1"})");
    dispatcher->dispatch(WS_MsgID_SupervisionCourseStarted_Noti,
                         R"({"room_id":2,"course_id":"c2"})");
    // Room 1 is announced a second time and must not be listed twice: three messages leave two
    // courses. The finish message for room 1 then leaves room 2 alone.
    dispatcher->dispatch(WS_MsgID_SupervisionCourseStarted_Noti,
                         R"({"room_id":1,"course_id":"c1"})");
    QCOMPARE(pages.courses().size(), 2);
    dispatcher->dispatch(WS_MsgID_SupervisionCourseFinished_Noti,
                         R"({"room_id":1,"course_id":"c1"})");
    QCOMPARE(pages.courses().size(), 1);
    QCOMPARE(pages.courses().first().room_id, 2);

    // Course pushes wait for the schedule's first load, then come out in the order received.
    QSignalSpy added(&courses, &CourseNotifier::courseAdded);
    dispatcher->dispatch(WS_MsgID_CourseAdded_Noti,
                         R"({"course":{"course_info":{"course_id":"c1"}}})");
    dispatcher->dispatch(WS_MsgID_CourseAdded_Noti,
                         R"({"course":{"course_info":{"course_id":"c2"}}})");
    QCOMPARE(added.count(), 0);
    // Releases what was held back: the count goes from 0 to 2 within this call.
    courses.onScheduleViewReady();
    QCOMPARE(added.count(), 2);
    QCOMPARE(added.at(0).at(0).value<CourseInfo>().course_id, QStringLiteral("c1"));
    QCOMPARE(added.at(1).at(0).value<CourseInfo>().course_id, QStringLiteral("c2"));
}

// A login counts as resumed with start_seq 0 and reconnect 1. The "no start" row makes sure that a
// missing start_seq is not taken for 0.
void tst_WebSocket::resumedLoginCheck_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("resumed");
    QTest::newRow("resumed") << R"({"start_seq":0,"reconnect":1})" << true;
    QTest::newRow("fresh") << R"({"start_seq":1,"reconnect":2})" << false;
    QTest::newRow("no start") << R"({"reconnect":1})" << false;
    QTest::newRow("not JSON") << "x" << false;
}

void tst_WebSocket::resumedLoginCheck()
{
    QFETCH(QString, body);
    QFETCH(bool, resumed);
    QCOMPARE(ScheduleViewManager::isResumedLogin(body), resumed);
}

// Feeds jobs in by hand, without a connection. Channel 3 delivers in sequence order, channel 2
// drops repeated sequence numbers, and channel 1 passes its message through.
void tst_WebSocket::jobLayerOrdersAndFilters()
{
    QVERIFY(!WebSocketJob::createJob(QString()));
    const auto job = [](int msgid, int channel, uint seq, const QString &data) {
        return QStringLiteral(R"({"msgid":%1,"uid":42,"seq":%2,"channel":%3,"msgdata":"%4"})")
            .arg(msgid)
            .arg(seq)
            .arg(channel)
            .arg(data);
    };
    // Valid JSON is not enough: with nothing but a msgid the job is marked as an error.
    std::unique_ptr<WebSocketJob> broken(new WebSocketJob(QByteArray(R"({"msgid":119})")));
    QVERIFY(broken->isErrorJob());
    // The five extra bytes start with a NUL, and the parser has to stop there instead of choking
    // on the rest.
    const WebSocketJob viaBytes(job(119, 2, 1, "x").toUtf8() + QByteArray("\0junk", 5));
    QVERIFY(!viaBytes.isErrorJob());
    QVERIFY(viaBytes.reliable());

    QSignalSpy files(WebSocketJobDispatcher::getInstance(), &WebSocketJobDispatcher::fileSysNotify);
    // On channel 3, numbers 2 and 3 wait until 1 arrives, then all come out as one, two, three. On
    // channel 2 the second 9 is dropped although its text differs, so the number decides and not
    // the content. The order of the result follows from that: one, two, three, nine, notice.
    const QStringList inputs = {job(119, 3, 2, "two"),        job(119, 3, 3, "three"),
                                job(119, 3, 1, "one"),        job(119, 2, 9, "nine"),
                                job(119, 2, 9, "nine again"), job(118, 1, 0, "notice")};
    for (const QString &text : inputs)
        WebSocketJob::createJob(text)->doJob();
    QStringList delivered;
    for (const QList<QVariant> &args : files)
        delivered.append(args.at(1).toString());
    QCOMPARE(delivered, (QStringList{"one", "two", "three", "nine", "notice"}));
}

void tst_WebSocket::jobLayerForgetsOldestFirst()
{
    // One more id than the helper remembers: only the oldest may be forgotten,
    // so every recent id sent again must still be dropped.
    const auto job = [](uint seq) {
        return QStringLiteral(R"({"msgid":119,"uid":42,"seq":%1,"channel":2,"msgdata":"m"})")
            .arg(seq);
    };
    // Far from the number 9 already used on channel 2. The loop includes both ends, so it sends
    // 1024 ids, 50000 to 51023.
    const uint first = 50000;
    const uint count = 1023;
    for (uint seq = first; seq <= first + count; ++seq)
        WebSocketJob::createJob(job(seq))->doJob();
    // Created after the first round, so it counts just the repeats. These start at 50001 and leave
    // out the oldest id, which may have been forgotten.
    QSignalSpy files(WebSocketJobDispatcher::getInstance(), &WebSocketJobDispatcher::fileSysNotify);
    for (uint seq = first + 1; seq <= first + count; ++seq)
        WebSocketJob::createJob(job(seq))->doJob();
    QCOMPARE(files.count(), 0);
}

void tst_WebSocket::connectLogsInAndReportsPresence()
{
    // An existing classroom is what makes the client report status 3 after logging in. Without
    // one, presenceFollowsTheClassroom() sees no such frame from connecting alone.
    ClassroomWindow classroom;
    GlobalWebSocketManager *manager = GlobalWebSocketManager::getInstance();
    manager->create();
    waitConnected();
    QTRY_COMPARE_WITH_TIMEOUT(m_service->received(105).size(), 1, 5000);
    const QList<PushFrame> frames = m_service->received();
    QList<int> order;
    for (const PushFrame &frame : frames)
        order.append(frame.msgid);
    // The presence message may not overtake the connect message. indexOf() gives -1 for a missing
    // id, which would pass as "before", but waitConnected() has already looked for the 100.
    QVERIFY(order.indexOf(100) < order.indexOf(105));
    QCOMPARE(m_service->received(100).first().body,
             QByteArray("{\n    \"client_type\": 10,\n    \"reconnect\": 2,\n"
                        "    \"token\": \"tok\xc3\xa9n\",\n    \"uid\": 42\n}\n"));
    QCOMPARE(m_service->received(105).first().body, QByteArray("{\n    \"status\": 3\n}\n"));
    QCOMPARE(manager->listener()->heartBeatStatus(), 3);
    destroyChannel();
}

// The engine's lines reach the log at their level, masked; a frame's own lines are debug lines,
// which the log file never holds, so the engine does not even make them.
void tst_WebSocket::engineLinesByLevel()
{
    // Static because a message handler is a plain function pointer, so the lambda cannot capture a
    // local list.
    static QList<QPair<QtMsgType, QString>> seen;
    seen.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            seen.append({type, text});
        });
    logFunc(ReliableSdk::SdkLogDebug, "handle reliable msgid:121 seq:3");
    logFunc(ReliableSdk::SdkLogInfo, R"(login {"token":"tok"})");
    logFunc(ReliableSdk::SdkLogError, "refused frame");
    // Put back before the checks, so that a failing one does not leave the test's handler
    // installed.
    qInstallMessageHandler(previous);
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen.at(0).first, QtDebugMsg);
    QCOMPARE(seen.at(1).first, QtInfoMsg);
    // The search text ends in a quote so that it matches the token's value and not the key
    // "token", where "tok" is followed by "en".
    QVERIFY(!seen.at(1).second.contains(QStringLiteral("tok\"")));
    QCOMPARE(seen.at(2).first, QtWarningMsg);

    // Switched on first, so the check below proves that starting the channel switches it off.
    reliable_set_debug_log(true);
    GlobalWebSocketManager *manager = GlobalWebSocketManager::getInstance();
    manager->create();
    waitConnected();
    QVERIFY(!ReliableSdk::debug_log_enabled());
    destroyChannel();
}

void tst_WebSocket::presenceFollowsTheClassroom()
{
    GlobalWebSocketManager *manager = GlobalWebSocketManager::getInstance();
    // Entering before the channel is up: the message is refused, the heartbeat keeps the status.
    emit ClassroomWindowNotifier::getInstance()->currentClassroomWindowChanged(nullptr);
    QCOMPARE(manager->listener()->heartBeatStatus(), 3);
    // The listener writes compact JSON into the caller's buffer and returns its length in len;
    // exactly that many bytes are compared.
    unsigned char text[512] = {};
    unsigned short len = 0;
    manager->listener()->get_heartbeat_status(text, sizeof(text), len);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(text), len), QByteArray("{\"status\":3}"));

    manager->create();
    waitConnected();
    // The status stands at 3 from above, so each of the three signals changes it: closed gives 2,
    // a current classroom 3, course over 2. One frame is expected for each, in that order.
    emit ClassroomWindowNotifier::getInstance()->classroomWindowClosed();
    emit ClassroomWindowNotifier::getInstance()->currentClassroomWindowChanged(nullptr);
    emit ClassroomWindowNotifier::getInstance()->classroomCourseOver();
    QTRY_COMPARE_WITH_TIMEOUT(m_service->received(105).size(), 3, 5000);
    QList<QByteArray> bodies;
    for (const PushFrame &frame : m_service->received(105))
        bodies.append(frame.body.simplified());
    // simplified() has folded the line breaks and indents of the sent JSON into single spaces.
    QCOMPARE(bodies,
             (QList<QByteArray>{"{ \"status\": 2 }", "{ \"status\": 3 }", "{ \"status\": 2 }"}));
    destroyChannel();
}

void tst_WebSocket::pushedMessagesReachTheirReceivers()
{
    GlobalWebSocketManager::getInstance()->create();
    waitConnected();
    WebSocketJobDispatcher *dispatcher = WebSocketJobDispatcher::getInstance();
    QSignalSpy login(dispatcher, &WebSocketJobDispatcher::loginResponseNotify);
    QSignalSpy future(dispatcher->courseAgent(), &WebSocketCourseDispatchAgent::futureCourseNotify);
    QSignalSpy force(dispatcher, &WebSocketJobDispatcher::forceLogoutNotify);
    m_service->sendMessage(111, 3, R"({"course":{"name":"\u6570\u5b66"}})");
    m_service->sendMessage(150, 2, "{}");
    // Message 150 was sent last, so once it has arrived the 111 must have been handled, and its
    // count is checked without another wait. The signal alone does not end the channel:
    // destroyChannel() still expects a normal logout.
    QTRY_COMPARE_WITH_TIMEOUT(force.count(), 1, 5000);
    QCOMPARE(future.count(), 1);
    QCOMPARE(future.first()
                 .at(1)
                 .toJsonObject()
                 .value(QStringLiteral("course"))
                 .toObject()
                 .value(QStringLiteral("name"))
                 .toString(),
             QString::fromUtf8("\xe6\x95\xb0\xe5\xad\xa6"));
    // The client has to acknowledge what it received, on channel 2 and channel 3 alike.
    QTRY_VERIFY_WITH_TIMEOUT(m_service->unacknowledged().isEmpty(), 5000);

    destroyChannel();
}

// A logout and a new login make a new connection whose login answer says where the ordered
// stream starts; what the service sends next must begin there, or it waits for a gap forever.
void tst_WebSocket::orderedNoticesAfterLoggingInAgain()
{
    QSignalSpy fileSys(WebSocketJobDispatcher::getInstance(),
                       &WebSocketJobDispatcher::fileSysNotify);
    for (int login = 1; login <= 2; ++login) {
        GlobalWebSocketManager::getInstance()->create();
        waitConnected();
        m_service->sendMessage(119, 3, R"({"file_path":"/a.pdf","status":2})");
        m_service->sendMessage(118, 3, R"({"file_path":"/b.pdf"})");
        // The spy lives through both rounds, so the total is 2 after the first login and 4 after
        // the second.
        QTRY_COMPARE_WITH_TIMEOUT(fileSys.count(), 2 * login, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_service->unacknowledged().isEmpty(), 5000);
        destroyChannel();
    }
}

void tst_WebSocket::kickOutForcesLogout()
{
    GlobalWebSocketManager::getInstance()->create();
    waitConnected();
    QSignalSpy force(WebSocketJobDispatcher::getInstance(),
                     &WebSocketJobDispatcher::forceLogoutNotify);
    m_service->kickOut();
    QTRY_COMPARE_WITH_TIMEOUT(force.count(), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->hasClient(), 5000);
    // The service ended this session itself, so the client must not send a logout for it.
    destroyChannel(false);
}

void tst_WebSocket::unansweredConnectRebuildsTheConnection()
{
    GlobalWebSocketManager *manager = GlobalWebSocketManager::getInstance();
    manager->create();
    waitConnected();
    // Read once the first connection stands, so the one extra connection counted below is the
    // rebuilt one.
    const int before = m_service->connectionCount();
    // Error 1 tears the connection down and builds a new one at once.
    manager->listener()->on_error(1);
    QTRY_COMPARE_WITH_TIMEOUT(m_service->connectionCount(), before + 1, 15000);
    // Nothing was cleared in between: one connect message comes from the old connection and one
    // from the new. The single logout that destroyChannel() expects then shows that tearing down
    // the old connection sent none.
    QTRY_COMPARE_WITH_TIMEOUT(m_service->received(100).size(), 2, 5000);
    destroyChannel();
}

// A refusal is final, unlike an unreachable service: one fatal error, the connection dropped, and
// by then no second attempt.
void tst_WebSocket::refusedConnectIsFatal()
{
    m_service->setConnectAnswer(PushService::Refuse);
    GlobalWebSocketManager *manager = GlobalWebSocketManager::getInstance();
    QSignalSpy fatal(manager, &GlobalWebSocketManager::websocketFatalError);
    const int before = m_service->connectionCount();
    manager->create();
    QTRY_COMPARE_WITH_TIMEOUT(fatal.count(), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->hasClient(), 5000);
    QCOMPARE(m_service->connectionCount(), before + 1);
    // The service is shared, so later tests need it to accept again.
    m_service->setConnectAnswer(PushService::Accept);
    destroyChannel(false);
}

void tst_WebSocket::createRetriesUntilConnectedAndDestroyStopsIt()
{
    GlobalWebSocketManager *manager = GlobalWebSocketManager::getInstance();
    m_service->stop();
    const int before = m_service->connectionCount();

    // A failed create() is retried 2 s later, and again until the service answers.
    manager->create();
    // Longer than the 2 s delay, so the first retry still finds nobody listening. The service
    // returns at about 2.5 s and the next retry, at about 4 s, falls well inside the 5 s wait.
    // Attempts made while it was down do not reach its count, hence before + 1.
    QTest::qWait(2500);
    QVERIFY(m_service->start(m_port));
    QTRY_COMPARE_WITH_TIMEOUT(m_service->connectionCount(), before + 1, 5000);
    waitConnected();
    destroyChannel();

    // After destroy() a pending retry does nothing.
    m_service->stop();
    manager->create();
    manager->destroy();
    QVERIFY(m_service->start(m_port));
    // Again past the 2 s mark, when a retry that survived destroy() would have connected to the
    // service now running.
    QTest::qWait(2500);
    QCOMPARE(m_service->connectionCount(), before + 1);
}

// Each row is a block of raw bytes, so the last one can hand over both frames in a single send.
void tst_WebSocket::forcedLogoutReachesTheLoginWindow_data()
{
    QTest::addColumn<QByteArray>("frames");
    const QByteArray forceLogout = PushFrame::build(150, 2, 42, 1, "{}");
    const QByteArray kickOut = PushFrame::build(15, 1, 42, 0, QByteArray());
    QTest::newRow("message 150") << forceLogout;
    QTest::newRow("kick-out") << kickOut;
    // Both reach the dispatcher, the second after the main window has closed.
    QTest::newRow("message 150, then kick-out") << forceLogout + kickOut;
}

// Follows a forced logout through the real windows: the main window closes and is deleted, the
// connection drops, and one login window shows the reason. This holds for two logout frames in a
// row as well, which must not open a second window or add a second toast.
void tst_WebSocket::forcedLogoutReachesTheLoginWindow()
{
    QFETCH(QByteArray, frames);
    const auto visibleLoginWindows = [] {
        QList<LoginWindow *> found;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto login = qobject_cast<LoginWindow *>(window); login && login->isVisible())
                found << login;
        }
        return found;
    };
    // Each row ends with the user configuration gone, so the next one has to log in again.
    if (!UserConfig::Get())
        logIn();

    // As after a login: the main window starts the session, the push channel among it.
    QPointer<MainWindow> mainWindow = new MainWindow;
    mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    mainWindow->show();
    waitConnected();

    m_service->sendRaw(frames);
    // The pointer turns null only when the window is deleted, which WA_DeleteOnClose ties to its
    // being closed.
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow.isNull(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->hasClient(), 5000);
    // Whatever the channel still had queued for the ended session opens nothing more.
    QTest::qWait(200);
    const QList<LoginWindow *> logins = visibleLoginWindows();
    QCOMPARE(logins.size(), 1);
    LoginWindow *login = logins.first();
    const QString reason =
        Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_FORCE_LOGOUT_CLASSROOM"));
    // Guards the comparison below, which would mean little if the text were missing from the
    // locale table.
    QVERIFY(!reason.isEmpty());
    QStringList toasts;
    for (QLabel *label : login->findChildren<QLabel *>(QStringLiteral("ToastWidgetLabel")))
        toasts << label->text();
    QCOMPARE(toasts, QStringList{reason});
    QVERIFY(!UserConfig::Get());
    login->grab().save(QDir::temp().filePath(QStringLiteral("tst_websocket_forced_logout.png")));

    login->close();
    // Carries out pending deleteLater() calls now, so that no window from this row is left over
    // for the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // This test does not go through destroyChannel(), so it clears the frames itself; otherwise
    // waitConnected() in the next row would find the old connect message.
    m_service->clearReceived();
}

// Supplies the QApplication that the classroom, main and login windows need.
QTEST_MAIN(tst_WebSocket)
#include "tst_websocket.moc"
