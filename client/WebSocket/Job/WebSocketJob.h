#pragma once

#include <QByteArray>
#include <QString>

namespace LS {

// One push message given as JSON text ({"msgid", "uid", "seq", "channel",
// "msgdata"}), acknowledged, de-duplicated and ordered at the JSON level
// before it is dispatched.
class WebSocketJob
{
public:
    // Null for an empty text.
    static WebSocketJob *createJob(const QString &text);
    explicit WebSocketJob(const QString &text);
    // The bytes up to the first NUL, as UTF-8.
    explicit WebSocketJob(const QByteArray &bytes);
    virtual ~WebSocketJob() = default;

    int msgId() const { return m_msgId; }
    unsigned int uid() const { return m_uid; }
    unsigned int sequenceId() const { return m_seq; }
    int channel() const { return m_channel; }
    QString msgdata() const { return m_msgdata; }
    bool reliable() const { return m_channel == 2 || m_channel == 3; }
    bool dispatchable() const { return m_dispatchable; }
    void setDispatchable(bool dispatchable) { m_dispatchable = dispatchable; }
    bool isErrorJob() const { return m_error; }

    // Acknowledges, filters and orders the job, then dispatches what may go
    // on. The job is consumed: dispatched and deleted, parked for a later
    // dispatch, or deleted. Error jobs are deleted untouched.
    void doJob();

protected:
    virtual void doSpecificJob();

private:
    void parseMessage(const QString &text);

    int m_msgId = -1;
    unsigned int m_uid = 0;
    unsigned int m_seq = 0;
    int m_channel = 0;
    QString m_msgdata;
    bool m_dispatchable = true;
    bool m_error = false;
};

} // namespace LS
