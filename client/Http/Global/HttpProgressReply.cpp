/*
 * Keeps the latest chunk and the byte counts of a download.
 */
#include "HttpProgressReply.h"

namespace LS {

HttpProgressReply::HttpProgressReply(QObject *parent) : HttpReply(parent) {}

void HttpProgressReply::attach(const char *data, size_t len)
{
    m_resp.clear();
    m_resp.append(data, int(len));
}

qint64 HttpProgressReply::progress() const
{
    // Read once, so the zero test and the division use the same total while the engine thread may
    // update it.
    const qint64 size = m_total;
    return size > 0 ? m_now / size : 0;
}

void HttpProgressReply::setProgress(qint64 total, qint64 now)
{
    m_total = total;
    m_now = now;
}

} // namespace LS
