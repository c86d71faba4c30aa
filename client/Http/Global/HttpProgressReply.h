#pragma once

#include "HttpReply.h"

#include <atomic>

namespace LS {

// The reply of a download: its body holds only the latest chunk, which the
// download task writes out from modify().
class HttpProgressReply : public HttpReply
{
    Q_OBJECT
public:
    explicit HttpProgressReply(QObject *parent = nullptr);

    void attach(const char *data, size_t len) override;

    qint64 total() const { return m_total; }
    qint64 now() const { return m_now; }
    qint64 progress() const;

    // Called on the engine thread by the transfer-info callback.
    void setProgress(qint64 total, qint64 now);

signals:
    void progressChanged();

private:
    std::atomic<qint64> m_total{0};
    std::atomic<qint64> m_now{0};
};

} // namespace LS
