#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QDateTime;
QT_END_NAMESPACE

namespace LS {

enum LogLevel {
    LOG_LEVEL_DEBUG = 0,
    LOG_LEVEL_INFO = 1,
    LOG_LEVEL_WARNING = 2,
    LOG_LEVEL_ERROR = 3
};

// The form of a line in the programs' log files, in UTF-8: time, level tag, ":", the source
// location when there is one, the text, CR and LF. Every log call pays for the formatting on the
// caller's thread, so it avoids Qt's general-purpose conversions.
class LogLine
{
public:
    // Replaces out's content (keeping what it has allocated) with one line.
    static void
    Format(QByteArray &out, LogLevel level, const char *file, int line, const QString &text);
    // The level of a Qt message type; false for a type that has none.
    static bool LevelOf(QtMsgType type, LogLevel *level);
    // "yyyy-MM-dd hh:mm:ss.zzz" with the given separators.
    static QString
    FormatTime(const QDateTime &time, char dateSep, char middle, char timeSep, char msSep);
};

// A thread's own buffer for its lines, which keeps what it has allocated from one line to the
// next. A thread's thread_local objects are destroyed when it ends, and for the thread that
// calls exit() before the destructors of statics run, which may still log: `gone` (a
// thread_local bool, which lasts as long as its thread) tells from then on that the buffer is
// no more, and the caller formats into one of its own.
class LogLineBuffer
{
public:
    explicit LogLineBuffer(bool &gone) : m_gone(gone) {}
    ~LogLineBuffer() { m_gone = true; }
    LogLineBuffer(const LogLineBuffer &) = delete;
    LogLineBuffer &operator=(const LogLineBuffer &) = delete;

    QByteArray bytes;

private:
    bool &m_gone;
};

} // namespace LS
