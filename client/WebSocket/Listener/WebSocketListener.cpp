/*
 * Connects the push engine's C-style interface to Qt. Connect starts the engine with this object
 * as its event sink; the engine's callbacks then update the status and are passed on as signals.
 * Callbacks run on the engine's worker thread while other threads read the status and set the
 * heartbeat value, so each of the two has its own mutex.
 */
#include "WebSocketListener.h"

#include "Http/Global/HttpLogMask.h"
#include "UserConfig.h"

#include "Base/log/Log.h"

#include "ReliableFrame.h"
#include "reliable_log.h"

#include <QDebug>

#include <stdio.h>
#include <string.h>

namespace LS {

// Masks the text before any level is chosen, so no branch writes the raw message. Levels without a
// case are logged as info.
void logFunc(int level, const char *text)
{
    // The engine's lines carry whole messages.
    const QString masked = QString::fromUtf8(HttpLogMask::maskJson(text));
    switch (level) {
    case ReliableSdk::SdkLogDebug:
        qDebug().noquote() << "ws log :" << masked;
        break;
    case ReliableSdk::SdkLogWarning:
    case ReliableSdk::SdkLogError:
        qWarning().noquote() << "ws log :" << masked;
        break;
    default:
        qInfo().noquote() << "ws log :" << masked;
        break;
    }
}

WebSocketListener::WebSocketListener(const QString &address, QObject *parent) : QObject(parent)
{
    // Splits at the last colon: "host:8080/" gives "host" and, once the slash is removed, "8080".
    // Without a colon the whole text is the host and the port stays empty.
    const int colon = address.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        m_host = address.left(colon);
        m_port = address.mid(colon + 1);
    } else {
        m_host = address;
    }
    m_port.remove(QLatin1Char('/'));
}

WebSocketListener::~WebSocketListener()
{
    // The engine reports to this object from its worker: it must be gone first.
    if (ReliableSdk::current_event_sink() == this)
        reliable_destroy();
}

// Without a user the text has an empty account and uid 0, so it can be logged at any time.
QString WebSocketListener::userText() const
{
    const UserConfig *user = UserConfig::Get();
    return QStringLiteral("user account:%1,uid:%2")
        .arg(user ? user->GetAccount() : QString())
        .arg(user ? user->GetUid() : 0);
}

// Returns true once the engine has started, which does not yet mean connected: on_connect_notify
// sets Connected later. The status is set before reliable_init because the worker may report
// during that call, and a later write would overwrite its result.
bool WebSocketListener::Connect()
{
    setStatus(Connecting);
    // A frame's own lines are wanted only where debug lines are written at all.
    reliable_set_debug_log(Log::GetInstance()->WritesDebugLines());
    const QByteArray host = m_host.toUtf8();
    // A port that is not a number from 0 to 65535 becomes 0 in toUShort.
    const int rc = reliable_init(this, &logFunc, host.constData(), m_port.toUShort());
    qInfo().noquote() << "WebSocketListener::Connect():reliable_init=>" << userText()
                      << ",ret code:" << rc;
    if (rc == 0)
        return true;
    // This code also tears the engine down through disconnect; other failures just mark the
    // connection closed.
    if (rc == -1) {
        disconnect();
        return false;
    }
    setStatus(Closed);
    return false;
}

void WebSocketListener::disconnect()
{
    reliable_destroy();
    setStatus(Closed);
    qInfo().noquote() << "WebSocketListener::disconnect():reliable_destroy()=>" << userText();
}

// The two signals tell only whether the engine could be started; connected follows separately when
// the link is up.
void WebSocketListener::reconnect()
{
    setStatus(Reconnecting);
    if (Connect())
        emit reconnectSucceed();
    else
        emit reconnectFailed();
}

// Unlike reconnect, shuts the running engine down before starting it again.
void WebSocketListener::destroyAndReconncet()
{
    reliable_destroy();
    qInfo().noquote() << "WebSocketListener::destroyAndReconncet():reliable_destroy()=>"
                      << userText();
    reconnect();
}

void WebSocketListener::setToken(const uchar *data, uint len)
{
    reliable_set_token(data, len);
}

void WebSocketListener::setHeartBeatStatus(WSUserStatus status)
{
    std::lock_guard<std::mutex> lock(m_heartBeatMutex);
    m_heartBeatStatus = status;
}

int WebSocketListener::heartBeatStatus() const
{
    std::lock_guard<std::mutex> lock(m_heartBeatMutex);
    return m_heartBeatStatus;
}

WebSocketListener::WebSocketState WebSocketListener::status() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_state;
}

// Compares a snapshot; the worker may change the status right after.
bool WebSocketListener::statusEquals(WebSocketState state) const
{
    return status() == state;
}

bool WebSocketListener::isClosed() const
{
    return statusEquals(Closed);
}

void WebSocketListener::setStatus(WebSocketState state)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_state = state;
}

void WebSocketListener::on_connect_notify(unsigned int code)
{
    // The status lock is released before the signal goes out, so a directly connected slot can
    // call status() without blocking on it.
    setStatus(Connected);
    emit connected(code);
}

void WebSocketListener::on_disconnect_notify()
{
    setStatus(Closed);
    emit disconnected();
}

void WebSocketListener::on_reconnect_notify(unsigned int code)
{
    emit reconnected(code);
}

void WebSocketListener::on_error(unsigned int code)
{
    // Code 4 alone changes the status; with other codes the signal is the only effect.
    if (code == 4)
        setStatus(Closed);
    emit error(code);
}

// The bytes are decoded into a QString here, so receivers on other threads do not depend on the
// engine's buffer.
void WebSocketListener::on_message(unsigned short msgid, const unsigned char *data, unsigned short)
{
    emit messageReceived(msgid, QString::fromUtf8(reinterpret_cast<const char *>(data)));
}

void WebSocketListener::get_heartbeat_status(unsigned char *buf,
                                             unsigned short capacity,
                                             unsigned short &len)
{
    const int written =
        snprintf(reinterpret_cast<char *>(buf), capacity, "{\"status\":%d}", heartBeatStatus());
    // snprintf returns the full length even when it had to cut the text. Status 3 gives 12
    // characters: with a capacity of 64 the length is 12, with a capacity of 8 it is 7, the last
    // byte being the terminator.
    len = static_cast<unsigned short>(written < 0 ? 0 : qMin(written, int(capacity) - 1));
}

} // namespace LS
