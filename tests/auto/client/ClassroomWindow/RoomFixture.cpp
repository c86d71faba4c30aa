/*
 * Builds the surroundings of a classroom test and takes them down again. start() runs the local
 * services, writes their addresses into the client's settings, logs a user in and initialises the
 * bridge; enter() joins a room and waits for its snapshot; leave() clears the room between tests
 * and stop() undoes start(). Room events pass first into the bridge's queue and then through this
 * thread's event loop, so the settling methods have to see to both. The static write, send and
 * flood methods build records by hand and send them through a scripted participant, not through
 * the client under test.
 */
#include "RoomFixture.h"

#include "StallMeter.h"

#include "../Http/ServiceHostSetup.h"

#include "Base/Locale.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "Common/FileSystemUploader.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Login/LoginHttpHelper.h"
#include "LoginWindow/LoginData.h"
#include "UserConfig.h"
#include "WebSocket/GlobalWebSocketManager.h"
#include "WebSocket/Listener/WebSocketListener.h"

#include "DemoState.h"
#include "FileStore.h"
#include "LocalService.h"
#include "LocalServiceThread.h"
#include "PushService.h"
#include "PushServiceThread.h"
#include "RoomHosting.h"
#include "ScriptedReply.h"
#include "UserServiceRoutes.h"

#include "Board/GraphEventBytes.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Sync/BoardSyncEvent.h"
#include "Common/Sync/CWStateSyncCmd.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/Sync/SyncKeySpace.h"
#include "IZoneFrame.h"
#include "ZontraRoomHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QTest>

#include <chrono>
#include <future>

namespace LS {
namespace Test {

namespace {

// A fresh upload token key per run, shared by the client's settings and the store.
QByteArray randomTokenKey()
{
    QByteArray key(32, Qt::Uninitialized);
    for (char &byte : key)
        byte = char(QRandomGenerator::global()->bounded(256));
    // Hex turns the 32 bytes into 64 plain digits, so the key fits in a NAME=value settings line;
    // a raw random byte could be a newline and cut it short.
    return key.toHex();
}

} // namespace

RoomFixture::RoomFixture() = default;

RoomFixture::~RoomFixture()
{
    // Harmless after an explicit stop(), which clears m_started and so makes this call return at
    // once.
    stop();
}

namespace {

// A further line of the client's "config" file in the application-data folder.
bool appendToConfig(const QByteArray &line)
{
    QFile config(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                 QStringLiteral("/config"));
    // Append mode keeps the lines already in the file, and a write shorter than the line counts as
    // failure.
    return config.open(QIODevice::Append) && config.write(line) == line.size();
}

} // namespace

QString RoomFixture::demoContentDir()
{
    // Only the first root is returned, while start() serves every root of the list.
    return demoContentRoots().first();
}

bool RoomFixture::start(int extras, const DemoPerson &user)
{
    // A second start() without a stop() between is refused before anything is touched, and so is
    // one whose temporary folder could not be made.
    if (m_started || !m_dir.isValid())
        return false;
    LS::Locale::GetInstance()->Init(QStringLiteral(":/Locales/zh-CN.txt"));

    // Content roots and routes are registered before startAndWait() below, so the first request
    // already finds them.
    m_service.reset(new LocalServiceThread);
    LocalService *service = m_service->service();
    // The fixture's own content comes first: the upload configuration names this store
    // (the settings choose its "test" environment).
    service->addContentRoot(m_dir.filePath(QStringLiteral("content")));
    for (const QString &root : demoContentRoots())
        service->addContentRoot(root);
    // The check returned by the user service's routes goes into the demo state, so that the client
    // routes can judge the sessions which that service hands out at login.
    const SessionCheck sessions = registerUserServiceRoutes(*service);
    m_demo = registerServiceClientRoutes(*service);
    m_demo->setSessionCheck(sessions);
    if (extras & ServedRooms) {
        if (!startRoomHosting(*m_demo, RoomHosting()))
            return false;
        // Set only once the host runs: setServed(true) has no effect without it, and stop() uses
        // it to decide whether there is hosting to end.
        m_hosting = true;
    }
    // Collects NAME=value lines, each with its own newline, from the optional parts below;
    // pointClientAt() receives them in one piece.
    QByteArray settings;
    if (extras & FileStore) {
        const QByteArray key = randomTokenKey();
        // The class name is qualified because inside RoomFixture a plain FileStore means the
        // enumerator of Extra.
        m_store.reset(new LS::Test::FileStore(m_dir.filePath(QStringLiteral("store")), key));
        registerFileStoreRoutes(*service, *m_store);
        linkUploadsToDrive(*m_store, m_demo);
        settings += "UPLOAD_TOKEN_KEY=" + key + '\n';
    }
    // The service has to run before the settings are completed, since the lines that follow are
    // built from its baseUrl().
    if (!m_service->startAndWait())
        return false;
    // The chat's word list comes from this service's content network.
    settings +=
        "HTTP_SENSITY_WORD_URL=" + baseUrl().toUtf8() + "cdn/client/SensityWords/sensi_words.txt\n";
    // Without Push the client still gets a push address, on a loopback port where the fixture
    // starts nothing.
    QString pushHost = QStringLiteral("127.0.0.1:1/");
    if (extras & Push) {
        m_push.reset(new PushServiceThread);
        if (!m_push->startAndWait())
            return false;
        pushHost = m_push->service()->address();
        PushService *channel = m_push->service();
        // The fixture's one client is the user every notice is for.
        m_demo->setPushSink([channel](unsigned int, quint16 id, const DemoState::PushBody &body) {
            channel->sendMessage(id, 3, body(QStringLiteral("127.0.0.1")));
        });
    }

    if (extras & RdEnvironment) {
        // Paths are joined straight onto this base, so baseUrl() has to end with a slash. These
        // lines only supply the addresses; the ENV line that selects "rd" is appended after
        // pointClientAt() has run.
        const QByteArray base = baseUrl().toLatin1();
        settings += "HTTP_COURSE_SERVICE_HOST_RD=" + base +
                    "\nWS_COURSE_SERVICE_HOST_RD=" + pushHost.toLatin1() +
                    "\nHTTP_ROOM_SERVICE_HOST_RD=" + base + "\nHTTP_GAZEDUEL_FRONT_RD=" + base +
                    "gazeDuel/front/" + "\nHTTP_GAZEDUEL_QPZ_RD=" + base +
                    "gazeDuel/exitGazeduelGame" + "\nHTTP_WSPUSH_RD=" + base + "destroyRoomData\n";
    }
    if (!pointClientAt(baseUrl(), resourcesDir(), pushHost, settings))
        return false;
    if ((extras & RdEnvironment) && !appendToConfig("ENV = rd\n"))
        return false;
    if (m_store) {
        const QByteArray uploadJson =
            LS::Test::FileStore::uploadJson(baseUrl(), QStringLiteral("test"));
        // The same bytes go to the client's Resources folder and into the fixture's own content
        // root, so the file read locally and the one fetched from the service name the same store.
        for (const QString &path :
             {resourcesDir(), m_dir.filePath(QStringLiteral("content/client/base_domain"))}) {
            QFile json(path + QStringLiteral("/upload.json"));
            if (!QDir().mkpath(path) || !json.open(QIODevice::WriteOnly) ||
                json.write(uploadJson) != uploadJson.size())
                return false;
        }
    }
    LS::GlobalNetworkManager::GetInstance()->startThread();
    // Set before the login, so that stop() also cleans up after a login or bridge Init() that
    // fails. start() then returns false although the network thread and the services are running,
    // and they run on until stop() or the destructor.
    m_started = true;
    return logIn(user) && LS::ZoneFrameWrapper::GetInstance()->Init();
}

// Through the client's own login, so that the session is one the user service knows.
bool RoomFixture::logIn(const DemoPerson &user)
{
    LS::LoginHttpHelper login;
    bool answered = false;
    LS::LoginResponse response;
    // The handler writes to locals of this method; the connection lasts no longer than login,
    // which is a local too.
    QObject::connect(&login, &LS::LoginHttpHelper::signal_loginResponse,
                     [&](const LS::LoginResponse &answer) {
                         response = answer;
                         answered = true;
                     });
    LS::LoginData data;
    data.populate(QString::fromLatin1(user.phone), QStringLiteral("123456"), false);
    login.Login(data);
    if (!waitFor([&] { return answered; }, 10000) || response.code != 0)
        return false;
    // Configure() sets up the UserConfig from which enter() later takes the nickname. Comparing
    // the uid catches a login that succeeded but gave a different account from the one the test
    // asked for.
    m_uid = LS::UserConfig::Configure(response)->GetUid();
    return m_uid == user.uid;
}

void RoomFixture::stop()
{
    if (!m_started)
        return;
    // Must run while m_started is still true: frame() returns null without it, and leave() would
    // then not take the client out of the room.
    leave();
    m_started = false;
    LS::ZoneFrameWrapper::GetInstance()->UnInit();
    LS::ZoneFrameWrapper::DestroyInstance();
    // The manager is destroyed only if connectPushChannel() created its channel.
    if (m_pushChannel)
        LS::GlobalWebSocketManager::getInstance()->destroy();
    m_pushChannel = false;
    if (m_store)
        LS::FileSystemUploader::Destroy();
    LS::UserConfig::Destroy();
    // The client's network thread ends before the services it talks to are stopped.
    LS::GlobalNetworkManager::GetInstance()->exitThread();
    // The sink holds a bare pointer to the push service, so it is emptied before m_push is
    // destroyed; a later drive notice would otherwise call into a deleted object.
    if (m_demo)
        m_demo->setPushSink({});
    m_push.reset();
    if (m_service)
        m_service->stopAndWait();
    // Hosting ends after the service has stopped answering but while m_demo still exists, because
    // stopRoomHosting() works on it.
    if (m_hosting)
        stopRoomHosting(*m_demo);
    // m_served is cleared too, so a later start() without ServedRooms joins rooms in the process
    // again.
    m_hosting = m_served = false;
    m_service.reset();
    m_store.reset();
    m_demo.reset();
}

bool RoomFixture::connectPushChannel()
{
    if (!m_push || !m_started)
        return false;
    LS::GlobalWebSocketManager *channel = LS::GlobalWebSocketManager::getInstance();
    channel->create();
    // Recorded before the wait, so that stop() destroys the channel even when the connection never
    // comes up.
    m_pushChannel = true;
    return waitFor(
        [&] {
            // Both ends have to agree: the service has received a message with id 100 and the
            // client's listener reports Connected.
            return !m_push->service()->received(100).isEmpty() &&
                   channel->listener()->status() == LS::WebSocketListener::Connected;
        },
        10000);
}

bool RoomFixture::enter(int role, uint32_t state, const DemoCourseIds &course, int snapshotWaitMs)
{
    Zontra::IZoneFrame *zone = frame();
    if (!zone || !m_uid)
        return false;
    // Lets a test enter again without leave(). Only the client goes out here; scripted
    // participants stay in m_participants.
    zone->leave_room();
    m_room = course.room;
    m_courseId = QLatin1String(course.id);
    // Role and state bits are preset before connect_room(), so that they already hold when the
    // room admits the user.
    Zontra::Test::presetUser(m_room, m_uid, role, state);

    Zontra::ConnectRoomInfo info;
    info.uid = m_uid;
    info.room_id = m_room;
    info.course_id = course.id;
    {
        // The block gives the demo lock back before the waits below, during which the service's
        // routes may need it. For an unknown course the name stays empty.
        QMutexLocker locker(&m_demo->lock);
        if (const DemoCourse *known = m_demo->course(m_courseId))
            info.course_name = known->name.toStdString();
    }
    // This is all that an in-process entry carries; a served one adds the host's address and a
    // ticket issued for this room, uid and role.
    QJsonObject data{{QStringLiteral("role"), role}, {QStringLiteral("course_id"), m_courseId}};
    if (m_served) {
        data.insert(QStringLiteral("room_addr"),
                    QStringLiteral("127.0.0.1:%1").arg(Zontra::Host::port()));
        data.insert(QStringLiteral("room_token"),
                    QString::fromStdString(Zontra::Host::issueTicket(m_room, m_uid, role)));
    }
    info.room_data = QJsonDocument(data).toJson(QJsonDocument::Compact).toStdString();
    info.nick_name = LS::UserConfig::Get()->GetNickName().toStdString();

    // Received on this thread, so everything the bridge signalled before has arrived too.
    QObject receiver;
    // Both handlers below capture these locals and have receiver as their context, so they are
    // disconnected when it goes at the end of the call. The bridge outlives the call, and without
    // that each enter() would leave handlers on it that point to dead locals.
    uint32_t result = 0;
    bool connected = false;
    bool complete = false;
    QObject::connect(bridge(), &LS::ZoneFrameWrapper::signal_on_connect_notify, &receiver,
                     [&](uint code) {
                         connected = true;
                         result = code;
                     });
    QObject::connect(bridge(), &LS::ZoneFrameWrapper::signal_on_graph_sync_data, &receiver,
                     [&] { complete = true; });
    // A refusal may come at once from this call or later through the connect signal. Either way
    // m_room and m_courseId keep the new room until the next enter() or leave().
    if (zone->connect_room(info) != 0)
        return false;
    // A connect code of 0 does not end the wait, since the snapshot is still to come. A code such
    // as 5 ends it at once instead of using up snapshotWaitMs, and the check of result after it
    // turns that into false.
    if (!waitFor([&] { return complete || (connected && result != 0); }, snapshotWaitMs) ||
        result != 0)
        return false;
    // The boards put the snapshot's strokes back a slice at a time.
    return waitFor([] { return !LS::BoardViewManager::getInstance()->isSynchronizing(); }, 60000);
}

void RoomFixture::leave()
{
    if (Zontra::IZoneFrame *zone = frame())
        zone->leave_room();
    // Destroys the participants, so references handed out by participant() are invalid from here
    // on.
    m_participants.clear();
    // Comes after the departures and before the rooms are reset, so that events of this test,
    // those departures among them, are delivered now and not in the middle of the next test.
    settle();
    Zontra::Test::resetRooms();
    // The members of the next test send with their whole allowances, as in a process of its
    // own: within one run they outlast entering a room again.
    if (LS::ZoneFrameWrapper *line = bridge())
        line->SetRateClock({});
    // m_served is left as it is: the next enter() takes the same way into the room unless the test
    // calls setServed() again.
    m_room = 0;
    m_courseId.clear();
}

// Joins the room of the last enter(), so that call comes first; before it m_room is 0. The
// reference stays valid while further participants join, because each object sits behind its own
// unique_ptr.
Zontra::Test::Participant &
RoomFixture::participant(uint32_t uid, int32_t role, const std::string &name, uint32_t state)
{
    if (m_served) {
        // The host gives the role with the ticket, and the state bits as preset.
        Zontra::Test::presetUser(m_room, uid, role, state);
        m_participants.push_back(std::make_unique<Zontra::Test::Participant>(
            "127.0.0.1", Zontra::Host::port(), m_room, uid,
            Zontra::Host::issueTicket(m_room, uid, role), name));
    } else {
        // In the process there is no ticket: role and state go straight to the participant.
        m_participants.push_back(
            std::make_unique<Zontra::Test::Participant>(m_room, uid, role, name, state));
    }
    return *m_participants.back();
}

void RoomFixture::settle()
{
    Zontra::Test::drain();
    // The bridge has those events in its line now; it tells a long burst a share per turn.
    do {
        // Delivers only queued calls, so timers, painting and input do not run in between. The
        // body runs at least once, and goes on until the bridge has nothing pending, since one
        // pass may tell only part of a burst.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    } while (bridge()->hasPendingRoomEvents());
}

bool RoomFixture::settleInTurns(int ms)
{
    // The drain blocks, so it runs on another thread while this one keeps its event loop turning.
    // The future of std::async waits in its destructor: after a timeout the method still returns
    // only when the drain has ended.
    std::future<void> drained = std::async(std::launch::async, [] { Zontra::Test::drain(); });
    // The drained events are in the bridge's line before the drain ends; turns of the event
    // loop after that tell them.
    bool drainedBeforeThisTurn = false;
    return waitFor(
        [&] {
            // Looks at the flag from the previous check before updating it, so at least one turn
            // of the event loop lies between seeing the drain finished and reporting success. If
            // the third check finds the drain ready, it still answers false; the fourth answers
            // true if the bridge's queue is empty by then.
            const bool settled = drainedBeforeThisTurn && !bridge()->hasPendingRoomEvents();
            drainedBeforeThisTurn =
                drained.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            return settled;
        },
        ms);
}

bool RoomFixture::waitFor(const std::function<bool()> &condition, int ms)
{
    // The limit is stretched by the slowdown factor: with a factor of 3, a wait of 10000 ms may
    // last 30000. A condition that already holds returns at once.
    return QTest::qWaitFor(condition, ms * LS::Test::kInstrumentedSlowdown);
}

// This and the two readers below go by m_room, so a test has to look before leave() sets it to 0.
std::map<uint32_t, std::string> RoomFixture::store() const
{
    return Zontra::Test::roomStore(m_room);
}

std::vector<std::pair<uint32_t, std::string>> RoomFixture::graphLog() const
{
    return Zontra::Test::roomGraphLog(m_room);
}

std::vector<Zontra::UserInfo> RoomFixture::users() const
{
    return Zontra::Test::roomUsers(m_room);
}

LS::ZoneFrameWrapper *RoomFixture::bridge() const
{
    return LS::ZoneFrameWrapper::GetInstance();
}

Zontra::IZoneFrame *RoomFixture::frame() const
{
    // Null before start() and from stop() on; enter() then returns false and leave() skips
    // leave_room().
    return m_started ? bridge()->GetZoneFrameInterface() : nullptr;
}

LocalService *RoomFixture::service() const
{
    return m_service ? m_service->service() : nullptr;
}

QString RoomFixture::baseUrl() const
{
    return m_service ? m_service->baseUrl() : QString();
}

PushService *RoomFixture::push() const
{
    return m_push ? m_push->service() : nullptr;
}

QString RoomFixture::resourcesDir() const
{
    // Lies in the temporary folder, so it is removed together with the fixture.
    return m_dir.filePath(QStringLiteral("Resources"));
}

void RoomFixture::refuseClassroomEntry()
{
    // Needs a started fixture, since service() is null before that. The refusal text is pasted
    // into the JSON unescaped, so kRoomRefusal must not contain quotes or backslashes.
    service()->addRoute(QStringLiteral("POST"), QStringLiteral("/connectRoom"),
                        ScriptedReply::json(QByteArray(R"({"code":-10,"success":0,"msg":")") +
                                            kRoomRefusal + "\"}"));
    service()->addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/netdisk/get_record_url"),
        ScriptedReply::json(QByteArray(R"({"code":37,"msg":")") + kRoomRefusal + "\"}"));
}

// ---- A participant who means harm ----

namespace {

std::string wire(const BaseCmd &cmd)
{
    return ConvertSyncCmdToJson(&cmd).toStdString();
}

std::string wire(const QByteArray &bytes)
{
    // The length is passed along because graph events are binary, and a zero byte would end a
    // string built from the pointer alone.
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// The key of a window record: the space's top byte and the id's low 24 bits, as a client
// that writes whatever id it likes would form it.
uint32_t windowKey(uint32_t space, int id)
{
    // In space 0x06000000, id 5 gives 0x06000005 and id -1 gives 0x06FFFFFF. Ids that differ only
    // in the top byte share a key: 0x01000005 lands on that of 5.
    return space | (uint32_t(id) & ~SyncKeySpace::SpaceMask);
}

} // namespace

int RoomFixture::writeCoursewareMeta(
    Participant &from, int id, int zorder, int kind, const QString &name, const QString &url)
{
    CWMetaSyncCmd meta;
    // The record carries the id in full while the key keeps only its low 24 bits, so for negative
    // or very large ids the two differ.
    meta.cw_id = id;
    meta.cw_zorder = zorder;
    meta.cw_type = kind;
    meta.uid = qint32(from.uid());
    meta.cw_name = name;
    meta.cw_ori_url = url;
    meta.cw_conv_url = url;
    return from.kvSet(windowKey(SyncKeySpace::CoursewareDesc, id), wire(meta));
}

int RoomFixture::writeCoursewareState(Participant &from, int id, int zorder)
{
    // Only id and z-order are set; the other fields go out with the command's defaults.
    MainViewSyncCommand state;
    state.cw_id = id;
    state.cw_zorder = zorder;
    return from.kvSet(windowKey(SyncKeySpace::CoursewareState, id), wire(state));
}

int RoomFixture::writeCoursewareTotal(Participant &from, int maxId)
{
    CWTotalStateSyncCmd total;
    total.max_id = maxId;
    // The key holds no id, so each call replaces the room's one total record, whatever windows
    // really exist.
    return from.kvSet(SyncKeySpace::CoursewareTotalState, wire(total));
}

int RoomFixture::writeSeatLayout(
    Participant &from, uint32_t uid, int x, int y, int width, int height)
{
    UserCameraStateItem seat;
    seat.uid = qint32(uid);
    seat.x = x;
    seat.y = y;
    seat.width = width;
    seat.height = height;
    UserCameraStateCmd layout;
    // The list holds just this seat and there is one key for the layout, so the write replaces the
    // seats of all other users.
    layout.data = {seat};
    return from.kvSet(SyncKeySpace::CameraSeats, wire(layout));
}

int RoomFixture::writeRotatingStage(Participant &from, int seconds)
{
    RotateStageData stage;
    stage.is_on = true;
    // Passed on unchecked, so a test can send zero or a negative interval.
    stage.time = seconds;
    return from.kvSet(SyncKeySpace::RotateStage, wire(stage));
}

int RoomFixture::deleteContest(Participant &from)
{
    return from.kvDelete(SyncKeySpace::PKMeta);
}

int RoomFixture::sendErase(Participant &from, int16_t board, uint32_t unit, uint32_t writer)
{
    return from.sendGraph(true, wire(GraphBytes::erase(board, unit, writer)));
}

int RoomFixture::sendPointer(Participant &from, int16_t board, int32_t x, int32_t y)
{
    return from.sendGraph(false, wire(GraphBytes::pointer(board, 0, x, y)));
}

int RoomFixture::sendControl(Participant &from, uint32_t to, const BaseCmd &cmd)
{
    return from.sendCtrl(to, wire(cmd));
}

// ---- A participant who repeats itself, or sends what it may not ----

namespace {

// The first refusal of the calls, 0 when every one was taken.
int firstRefusal(int sofar, int answer)
{
    // Answers of 0, -3 and -5 give -3. Callers write the send as the second argument, so it is
    // carried out even after an earlier refusal.
    return sofar != 0 ? sofar : answer;
}

} // namespace

int RoomFixture::floodWindow(Participant &from, int id, int times, bool endOpen)
{
    int refusal = 0;
    for (int i = 0; i < times; ++i) {
        // The z-order rises with each round, so no description equals the one before. With times =
        // 3 the values are 100, 101 and 102, and endOpen adds 103, which makes ten calls in all.
        refusal = firstRefusal(refusal, writeCoursewareMeta(from, id, 100 + i));
        refusal =
            firstRefusal(refusal, from.kvDelete(windowKey(SyncKeySpace::CoursewareState, id)));
        refusal = firstRefusal(refusal, from.kvDelete(windowKey(SyncKeySpace::CoursewareDesc, id)));
    }
    if (endOpen)
        refusal = firstRefusal(refusal, writeCoursewareMeta(from, id, 100 + times));
    return refusal;
}

int RoomFixture::floodSheetStudents(
    Participant &from, int firstPage, int pages, uint32_t uid, int times)
{
    int refusal = 0;
    for (int i = 0; i < times; ++i) {
        // Each round goes through all pages before the next begins: firstPage 2, pages 3 and times
        // 2 write pages 2, 3, 4, 2, 3, 4.
        for (int page = firstPage; page < firstPage + pages; ++page) {
            AnswerSheetUserCmd user;
            user.id = qint32(uid);
            user.page = page;
            refusal = firstRefusal(refusal,
                                   from.kvSet(SyncKeySpace::AnswerSheetUserKey(page), wire(user)));
        }
    }
    return refusal;
}

int RoomFixture::writeSheetBoard(Participant &from, int boardId)
{
    AnswerSheetBoardCmd board;
    board.boardId = boardId;
    return from.kvSet(SyncKeySpace::AnswerSheetBoard, wire(board));
}

int RoomFixture::writeSheetAction(Participant &from, int page, int action)
{
    AnswerSheetActionCmd record;
    record.page = page;
    record.action = action;
    // The page is in the record and not in the key, so an action for one page replaces the last
    // one for another.
    return from.kvSet(SyncKeySpace::AnswerSheetAction, wire(record));
}

int RoomFixture::setSheetRunning(Participant &from, bool running)
{
    // Turning the sheet off is an operation of its own that names the bit to clear; no zero value
    // is written.
    return from.stateOp(running ? Zontra::STATE_OP_SET_ROOM_BITS : Zontra::STATE_OP_CLEAR_ROOM_BITS,
                        0, Zontra::ROOM_ANSWER_SHEET);
}

int RoomFixture::sendCongratulations(Participant &from, int times)
{
    ScoreSyncCmd congratulation;
    congratulation.uid = from.uid();
    congratulation.user_name = QStringLiteral("小明");
    congratulation.item_url = QStringLiteral("http://127.0.0.1:1/gift.png");
    int refusal = 0;
    for (int i = 0; i < times; ++i)
        refusal = firstRefusal(refusal, sendControl(from, 0, congratulation));
    return refusal;
}

int RoomFixture::sendBareControl(Participant &from, uint32_t to, int type)
{
    // Written by hand so that a type number without a command class can be sent too; type 7 ends
    // in "type":7,"ver":1. The to_uid in the body stays 0, and only the argument of sendCtrl()
    // carries the target.
    return from.sendCtrl(to, R"({"data":{},"to_uid":0,"type":)" + std::to_string(type) +
                                 R"(,"ver":1})");
}

// ---- Sizes and characters beyond what this client sends ----

std::string RoomFixture::longName(int characters)
{
    // The character is one QChar but three bytes in UTF-8, so longName(100) is 300 bytes long.
    return QString(characters, QChar(0x540d)).toStdString();
}

std::string RoomFixture::twoLineName()
{
    return "小明\n第二行";
}

std::string RoomFixture::overridingName()
{
    // The escape takes exactly four hex digits, so the name is "Bob", the override character and
    // then "live".
    return "Bob\u202elive";
}

int RoomFixture::writeTextObject(Participant &from,
                                 int16_t board,
                                 int16_t objectId,
                                 const QString &text)
{
    BoardTextSyncEvent record;
    record.cw_id = board;
    record.object_id = objectId;
    record.creator_id = qint32(from.uid());
    record.z = 12;
    record.pos_x = 2000;
    record.pos_y = 2000;
    record.width = 3000;
    record.height = 600;
    record.font_size = 24;
    record.value = text;
    // The key comes from the object id alone and the board is only in the record, so one id used
    // on two boards addresses the same entry. Position and size are fixed, so objects with
    // different ids on one board lie on top of each other.
    return from.kvSet(SyncKeySpace::BoardObjectKey(objectId), wire(record));
}

} // namespace Test
} // namespace LS
