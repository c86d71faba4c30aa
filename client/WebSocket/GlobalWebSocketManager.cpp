/*
 * Runs the push connection from login to logout. create() opens it through the listener and keeps
 * retrying; once connected, the manager logs the user in, hands over the token and reports
 * classroom presence. Incoming messages go to the job dispatcher, while errors and failed
 * reconnects lead to repair. m_active gates the delayed retries and that repair, so destroy()
 * clears it first. The user is looked up at each send, so the user record must exist before the
 * connection comes up and last until destroy() has sent the logout.
 */
#include "GlobalWebSocketManager.h"

#include "WebSocket/Job/WebSocketJobDispatcher.h"
#include "WebSocket/Listener/WebSocketListener.h"

#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/ClassroomWindowNotifier.h"
#include "Common/DomainConfig.h"
#include "Http/Global/HttpLogMask.h"
#include "UserConfig.h"

#include "Base/Locale.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>
#include <QTimer>

namespace LS {

namespace {

const int kRetryIntervalMs = 2000;
GlobalWebSocketManager *g_instance = nullptr;

// Also works with nobody logged in: the account is then empty and the uid 0.
QString userDescription(const char *accountLabel, const char *uidLabel)
{
    const UserConfig *user = UserConfig::Get();
    return QLatin1String(accountLabel) + (user ? user->GetAccount() : QString()) +
           QLatin1String(uidLabel) + QString::number(user ? user->GetUid() : 0);
}

} // namespace

GlobalWebSocketManager *GlobalWebSocketManager::getInstance()
{
    if (!g_instance) {
        g_instance = new GlobalWebSocketManager;
        // Ends while the event loop's objects still exist, so the engine's worker
        // stops before the listener it reports to.
        qAddPostRoutine([] {
            delete g_instance;
            g_instance = nullptr;
        });
    }
    return g_instance;
}

QString GlobalWebSocketManager::pushServiceAddress()
{
    return DomainConfig::GetInstance()->GetWSCourseServiceHost();
}

// The push address is read once, here, so it must be configured before the first getInstance().
// The listener and the timer are children of this object and are freed with it.
GlobalWebSocketManager::GlobalWebSocketManager()
    : m_listener(new WebSocketListener(pushServiceAddress(), this))
    , m_reconnectTimer(new QTimer(this))
{
    connect(m_listener, &WebSocketListener::connected, this, &GlobalWebSocketManager::onConnected);
    connect(m_listener, &WebSocketListener::disconnected, this,
            &GlobalWebSocketManager::onDisConnected);
    connect(m_listener, &WebSocketListener::messageReceived, this,
            &GlobalWebSocketManager::onMessageReceived);
    connect(m_listener, &WebSocketListener::error, this, &GlobalWebSocketManager::onError);
    connect(m_listener, &WebSocketListener::reconnectFailed, this,
            &GlobalWebSocketManager::onReconnectFailed);
    connect(m_listener, &WebSocketListener::reconnectSucceed, this,
            &GlobalWebSocketManager::onReconnectSucceed);

    ClassroomWindowNotifier *notifier = ClassroomWindowNotifier::getInstance();
    connect(notifier, &ClassroomWindowNotifier::currentClassroomWindowChanged, this,
            &GlobalWebSocketManager::slotEnterRoom);
    // Closing the window and the end of the course both count as leaving, so one class may report
    // it twice.
    connect(notifier, &ClassroomWindowNotifier::classroomWindowClosed, this,
            &GlobalWebSocketManager::slotLeaveRoom);
    connect(notifier, &ClassroomWindowNotifier::classroomCourseOver, this,
            &GlobalWebSocketManager::slotLeaveRoom);

    m_reconnectTimer->setInterval(kRetryIntervalMs);
    connect(m_reconnectTimer, &QTimer::timeout, this, [this] {
        if (!m_active) {
            m_reconnectTimer->stop();
            return;
        }
        m_listener->reconnect();
    });
}

GlobalWebSocketManager::~GlobalWebSocketManager()
{
    // Cleared before the listener is touched, so an error or failed reconnect reported during
    // teardown starts no new attempt.
    m_active = false;
    m_reconnectTimer->stop();
    m_listener->disconnect();
}

void GlobalWebSocketManager::create()
{
    m_active = true;
    // Makes a retry left over from an earlier create() stale. If that one waits with number 1 and
    // this call raises the count to 2, it gives up when it fires; otherwise two retry loops would
    // run side by side.
    ++m_createChain;
    if (!m_listener->Connect())
        scheduleCreate();
}

void GlobalWebSocketManager::scheduleCreate()
{
    // Captured by value to compare with the member two seconds later. The retry calls Connect()
    // rather than create(), so the number stays the same along the chain.
    const quint64 chain = m_createChain;
    QTimer::singleShot(kRetryIntervalMs, this, [this, chain] {
        if (!m_active || chain != m_createChain)
            return;
        if (!m_listener->Connect())
            scheduleCreate();
    });
}

void GlobalWebSocketManager::destroy()
{
    m_active = false;
    ++m_createChain;
    m_reconnectTimer->stop();
    // Must come before the disconnect, as the logout travels over this channel, and needs the user
    // record, so call destroy() before UserConfig::Destroy().
    logoutWebSocket();
    m_listener->disconnect();
}

// An empty argument means the current user's token; with nobody logged in the listener keeps what
// it has.
void GlobalWebSocketManager::setReliableToken(QString token)
{
    if (token.isEmpty()) {
        const UserConfig *user = UserConfig::Get();
        if (!user)
            return;
        token = user->GetToken();
    }
    // The length passed on counts UTF-8 bytes, which can be more than the characters in the
    // string.
    const QByteArray bytes = token.toUtf8();
    m_listener->setToken(reinterpret_cast<const uchar *>(bytes.constData()), uint(bytes.size()));
}

int GlobalWebSocketManager::sendJson(WebSocketMsgId id, const QJsonObject &object)
{
    return sendMsg(id, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

void GlobalWebSocketManager::loginWebSocket()
{
    const UserConfig *user = UserConfig::Get();
    if (!user)
        return;
    // The uid is widened to qint64 because an unsigned 32-bit value such as 3000000000 does not
    // fit a signed int.
    sendJson(WS_MsgID_Login_Req, QJsonObject{{QStringLiteral("client_type"), 10},
                                             {QStringLiteral("reconnect"), 2},
                                             {QStringLiteral("token"), user->GetToken()},
                                             {QStringLiteral("uid"), qint64(user->GetUid())}});
}

void GlobalWebSocketManager::logoutWebSocket()
{
    const UserConfig *user = UserConfig::Get();
    if (!user)
        return;
    sendJson(WS_MsgID_Logout_Req, QJsonObject{{QStringLiteral("uid"), qint64(user->GetUid())}});
}

void GlobalWebSocketManager::keepWebSocketAlive()
{
    const UserConfig *user = UserConfig::Get();
    if (!user)
        return;
    sendJson(WS_MsgID_KeepAlive_Req, QJsonObject{{QStringLiteral("token"), user->GetToken()}});
}

void GlobalWebSocketManager::sendUserStatusChanged(WSUserStatus status)
{
    if (!UserConfig::Get())
        return;
    const QJsonObject object{{QStringLiteral("status"), int(status)}};
    sendJson(WS_MsgID_UserStatus_Req, object);
    // Only the status is logged; the login and keep-alive messages carry the token and are not
    // written out here.
    qInfo().noquote() << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

int GlobalWebSocketManager::sendMsg(WebSocketMsgId id, const QByteArray &data)
{
    // The send function wants a writable pointer. Calling data() on this copy detaches it, so the
    // caller's bytes cannot be changed.
    QByteArray bytes = data;
    return reliable_send_message(static_cast<unsigned short>(id),
                                 reinterpret_cast<unsigned char *>(bytes.data()),
                                 unsigned(bytes.size()));
}

void GlobalWebSocketManager::retryInitConnection()
{
    // Goes through create(), so it starts a new chain and replaces a retry that is still waiting.
    // Nothing happens if destroy() ran in the meantime.
    QTimer::singleShot(kRetryIntervalMs, this, [this] {
        if (m_active)
            create();
    });
}

void GlobalWebSocketManager::createWebSocketConnection()
{
    // A single attempt: the result is dropped and m_active stays as it was, so automatic repair
    // still depends on create().
    m_listener->Connect();
}

void GlobalWebSocketManager::destroyWebSocketConnection()
{
    destroy();
}

void GlobalWebSocketManager::onConnected()
{
    loginWebSocket();
    setReliableToken(QString());
    qInfo() << "GlobalWebSocket connect successful";
    // Entering a room is otherwise reported only at the moment it happens, so a user already in
    // class when the connection comes up would go unreported.
    if (ClassroomWindow::GetCurrentClassroom()) {
        m_listener->setHeartBeatStatus(WS_UserStatus_InClassroom);
        sendUserStatusChanged(WS_UserStatus_InClassroom);
    }
}

void GlobalWebSocketManager::onDisConnected()
{
    qInfo() << "GlobalWebSocket disconnected";
}

void GlobalWebSocketManager::onMessageReceived(uint msgid, QString msg)
{
    qInfo().noquote() << "Msg Recevied Time: "
                      << QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    qInfo().noquote() << "Msg Content :" << QString::fromUtf8(HttpLogMask::maskJson(msg.toUtf8()));
    WebSocketJobDispatcher::getInstance()->dispatch(static_cast<WebSocketMsgId>(msgid), msg);
}

void GlobalWebSocketManager::onError(uint code)
{
    qInfo() << "ws on error: " << code;
    // Of these codes only 1 rebuilds the connection, and 5 is merely logged. Codes not listed, 0
    // included, are announced as a fatal error with the wrong-version text.
    switch (code) {
    case 1:
        // After a logout the channel stays closed.
        if (!m_active)
            return;
        m_listener->destroyAndReconncet();
        qInfo().noquote() << "ReconnectFailedTooManyTimes info=>"
                          << userDescription("user account:", ", user uid:");
        return;
    case 2:
        onForceLogout();
        return;
    case 5:
        qInfo().noquote() << "ReconnectFailed info=>"
                          << userDescription("user phone:", ", user uid:");
        return;
    default:
        emit websocketFatalError(
            Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_WS_WRONG_VERSION")));
        return;
    }
}

void GlobalWebSocketManager::onKeepAliveTimeout()
{
    keepWebSocketAlive();
}

void GlobalWebSocketManager::onReconnectTimeout()
{
    m_listener->Connect();
}

void GlobalWebSocketManager::slotEnterRoom()
{
    // The listener gets the status even with nobody logged in, whereas the message below is then
    // skipped.
    m_listener->setHeartBeatStatus(WS_UserStatus_InClassroom);
    sendUserStatusChanged(WS_UserStatus_InClassroom);
}

void GlobalWebSocketManager::slotLeaveRoom()
{
    m_listener->setHeartBeatStatus(WS_UserStatus_NotInClassroom);
    sendUserStatusChanged(WS_UserStatus_NotInClassroom);
}

void GlobalWebSocketManager::onForceLogout()
{
    // Takes the same route as a pushed notice but with empty text, so a handler of this id must
    // not expect JSON.
    WebSocketJobDispatcher::getInstance()->dispatch(WS_MsgID_ForceLogout_Noti, QString());
}

void GlobalWebSocketManager::onReconnectFailed()
{
    // Each tick tries again until a reconnect succeeds. start() on a running timer would begin the
    // interval anew, so frequent failures could keep postponing the next try.
    if (m_active && !m_reconnectTimer->isActive())
        m_reconnectTimer->start();
}

void GlobalWebSocketManager::onReconnectSucceed()
{
    m_reconnectTimer->stop();
}

} // namespace LS
