/*
 * Turns one JSON push message into a job and takes it through the whole chain. Parsing happens on
 * construction. doJob then applies a new start sequence id if the message brings one, lets the
 * reliable helper acknowledge and de-duplicate the job, lets the sequence helper order it, and
 * hands it to the dispatcher. Both helpers answer through the job's dispatchable flag.
 */
#include "WebSocketJob.h"

#include "WebSocketJobDispatcher.h"
#include "WebSocketJobReliableHelper.h"
#include "WebSocketJobSequenceHelper.h"
#include "WebSocketStartSequenceId.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace LS {

// The job has to live on the heap, because doJob deletes it or hands it on to an owner that will.
WebSocketJob *WebSocketJob::createJob(const QString &text)
{
    return text.isEmpty() ? nullptr : new WebSocketJob(text);
}

WebSocketJob::WebSocketJob(const QString &text)
{
    parseMessage(text);
}

WebSocketJob::WebSocketJob(const QByteArray &bytes)
{
    const int end = bytes.indexOf('\0');
    parseMessage(QString::fromUtf8(end < 0 ? bytes : bytes.left(end)));
}

void WebSocketJob::parseMessage(const QString &text)
{
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    m_msgId = object.value(QStringLiteral("msgid")).toInt(-1);
    const QJsonValue uid = object.value(QStringLiteral("uid"));
    const QJsonValue seq = object.value(QStringLiteral("seq"));
    const QJsonValue channel = object.value(QStringLiteral("channel"));
    const QJsonValue msgdata = object.value(QStringLiteral("msgdata"));
    // Text that is not a JSON object parses to an empty object and so ends here as an error. A
    // missing msgid alone is no error; the id stays -1.
    if (uid.isUndefined() || seq.isUndefined() || channel.isUndefined() || !msgdata.isString()) {
        m_error = true;
        return;
    }
    // Read through double, since toInt would fall back to 0 for ids beyond the int range, such as
    // 3000000000.
    m_uid = uint(uid.toDouble());
    m_seq = uint(seq.toDouble());
    m_channel = channel.toInt();
    m_msgdata = msgdata.toString();
}

void WebSocketJob::doSpecificJob()
{
    if (m_msgId != 101)
        return;
    const QJsonObject data = QJsonDocument::fromJson(m_msgdata.toUtf8()).object();
    if (!data.contains(QStringLiteral("start_seq")))
        return;
    const uint start = uint(data.value(QStringLiteral("start_seq")).toDouble());
    // 1 restarts the numbering of all channels; another value, say 40, moves channel 3 alone.
    if (start == 1)
        WebSocketStartSequenceId::resetAll();
    else
        WebSocketStartSequenceId::setStartId(WS_Channel_Sequence, start);
    WebSocketJobReliableHelper::getInstacne()->resetStartSeqId(start);
    WebSocketJobSequenceHelper::getInstance()->resetStartSeqId(start);
}

void WebSocketJob::doJob()
{
    if (m_error) {
        delete this;
        return;
    }
    // Runs ahead of the filters, so the message that brings a new start id is itself judged by it.
    doSpecificJob();
    WebSocketJobReliableHelper::getInstacne()->doJobReliable(this);
    WebSocketJobSequenceHelper *sequence = WebSocketJobSequenceHelper::getInstance();
    const bool parked = sequence->doSequence(this);
    // A parked job now belongs to the sequence helper; a dropped one has no other owner and goes
    // here.
    if (!m_dispatchable) {
        if (!parked)
            delete this;
        return;
    }
    qInfo() << "Web Socket Job SeqId : " << m_seq << "ChannelId : " << m_channel;
    WebSocketJobDispatcher::getInstance()->dispatch(this); // deletes the job
    // The job is gone by now, so only the local pointer may be used. Its dispatch may have closed
    // the gap that parked jobs were waiting for.
    sequence->releaseParked();
}

} // namespace LS
