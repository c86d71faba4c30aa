/*
 * Holds back channel-3 jobs that arrive ahead of their turn. With 5 expected, 7 and 6 are parked;
 * when 5 comes it passes, doJob dispatches it, and releaseParked then sends 6 and 7, leaving 8
 * expected.
 */
#include "WebSocketJobSequenceHelper.h"

#include "WebSocketJob.h"
#include "WebSocketJobDispatcher.h"

#include <QDebug>

namespace LS {

WebSocketJobSequenceHelper *WebSocketJobSequenceHelper::getInstance()
{
    static WebSocketJobSequenceHelper instance;
    return &instance;
}

WebSocketJobSequenceHelper::~WebSocketJobSequenceHelper()
{
    qDeleteAll(m_parked);
}

bool WebSocketJobSequenceHelper::doSequence(WebSocketJob *job)
{
    // A job the reliable helper has already refused must not advance the expected id.
    if (job->channel() != 3 || !job->dispatchable())
        return false;
    qInfo() << "Web Socket expectId : " << m_expectId;
    const unsigned int seq = job->sequenceId();
    if (seq == m_expectId) {
        ++m_expectId;
        return false;
    }
    if (seq < m_expectId)
        return false;
    job->setDispatchable(false);
    qInfo() << "Job Set Dispatchable For seqid > m_expectId";
    // The id is already waiting, so this copy stays with the caller, which deletes it because the
    // flag is off.
    if (m_parked.contains(seq))
        return false;
    m_parked.insert(seq, job);
    return true;
}

void WebSocketJobSequenceHelper::releaseParked()
{
    while (!m_parked.isEmpty() && m_parked.firstKey() == m_expectId) {
        WebSocketJob *job = m_parked.take(m_expectId);
        // Advanced before the dispatch, so a handler that runs another job meanwhile finds the map
        // and the expected id in step.
        ++m_expectId;
        job->setDispatchable(true);
        WebSocketJobDispatcher::getInstance()->dispatch(job);
    }
}

// Parked jobs below the new value are deleted undelivered; later ones stay and wait for the next
// releaseParked. A value of 1 drops them all, since they belong to the old numbering.
void WebSocketJobSequenceHelper::resetStartSeqId(unsigned int value)
{
    if (value == 1) {
        qDeleteAll(m_parked);
        m_parked.clear();
    }
    m_expectId = value;
    while (!m_parked.isEmpty() && m_parked.firstKey() < value)
        delete m_parked.take(m_parked.firstKey());
}

} // namespace LS
