/*
 * Acknowledges jobs on channels 2 and 3 and marks repeated or outdated ones as not dispatchable.
 * It deletes nothing itself: doJob reads the flag afterwards and disposes of the job. What counts
 * as outdated comes from the start ids, what counts as repeated from a bounded set of ids per
 * channel.
 */
#include "WebSocketJobReliableHelper.h"

#include "WebSocketJob.h"
#include "WebSocketStartSequenceId.h"

#include "WebSocket/GlobalWebSocketManager.h"

#include "UserConfig.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace LS {

WebSocketJobReliableHelper *WebSocketJobReliableHelper::getInstacne()
{
    static WebSocketJobReliableHelper instance;
    return &instance;
}

// Without a user there is no uid to send, so no acknowledgement goes out, yet the job is still
// filtered as usual.
void WebSocketJobReliableHelper::doAck(const WebSocketJob *job)
{
    const UserConfig *user = UserConfig::Get();
    if (!user)
        return;
    const QJsonObject ack{{QStringLiteral("channel"), job->channel()},
                          {QStringLiteral("seq"), qint64(job->sequenceId())}};
    // The acknowledgement has the same shape as an incoming message: msgdata is itself JSON text,
    // nested as a string.
    const QJsonObject message{
        {QStringLiteral("msgdata"), QString::fromUtf8(QJsonDocument(ack).toJson())},
        {QStringLiteral("msgid"), int(WS_MsgID_Ack)},
        {QStringLiteral("uid"), qint64(user->GetUid())}};
    GlobalWebSocketManager::getInstance()->sendMsg(WS_MsgID_Ack, QJsonDocument(message).toJson());
}

void WebSocketJobReliableHelper::doJobReliable(WebSocketJob *job)
{
    if (!job->reliable())
        return;
    // Comes before the checks, so a repeated message is acknowledged again even though it is then
    // dropped.
    doAck(job);
    const int channel = job->channel();
    const unsigned int start = WebSocketStartSequenceId::startId(WebSocketChannel(channel));
    // With a start id of 40, id 39 is dropped here and 40 goes on.
    if (job->sequenceId() < start) {
        qInfo() << "Job Set Dispatchable For StartSeqId"
                << "JobSeq : " << job->sequenceId() << "StartSeqId : " << start;
        job->setDispatchable(false);
        return;
    }
    // The index fits the four sets because reliable() admits channels 2 and 3 alone.
    std::set<unsigned int> &seen = m_seen[channel];
    if (seen.count(job->sequenceId()) > 0) {
        qInfo() << "Job Set Dispatchable For History "
                << "seqId : " << job->sequenceId();
        job->setDispatchable(false);
        return;
    }
    seen.insert(job->sequenceId());
    // The 1024th id pushes out the lowest, which keeps the set at 1023.
    if (seen.size() > size_t(kMaxRemembered))
        seen.erase(seen.begin());
}

// A value of 1 forgets the ids of all channels, as low numbers will come again and must not pass
// for repeats. With 40, channel 3 forgets 38 and 39 but keeps 41, so a repeat of 41 is still
// caught.
void WebSocketJobReliableHelper::resetStartSeqId(unsigned int value)
{
    if (value == 1) {
        for (std::set<unsigned int> &seen : m_seen)
            seen.clear();
        return;
    }
    std::set<unsigned int> &ordered = m_seen[WS_Channel_Sequence];
    for (auto it = ordered.begin(); it != ordered.end();) {
        if (*it < value)
            it = ordered.erase(it);
        else
            ++it;
    }
}

} // namespace LS
