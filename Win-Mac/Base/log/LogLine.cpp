/*
 * Builds one log line as UTF-8 bytes in a buffer that the caller supplies. Format empties the
 * buffer and lets the helpers append to it, so the order of its calls is the layout of the line.
 * The only state kept between calls is each thread's own cache of the time stamp up to the second,
 * which is why no lock is taken. FormatTime writes the stamp that this cache holds, and LevelOf
 * turns Qt's message types into the levels Format accepts.
 */
#include "LogLine.h"

#include <QDateTime>

#include <cstdio>

namespace LS {

namespace {

// Indexed by LogLevel, so the order must follow the enum's values 0 to 3.
const char *const kLevelTags[] = {"[DEBUG]", "[INFO]", "[WARNING]", "[ERROR]"};

// The line's time stamp. Turning the clock into local time costs microseconds, so
// each thread does it once per second and adds the milliseconds itself.
void AppendLineTime(QByteArray &out)
{
    thread_local qint64 cachedSecond = -1;
    thread_local bool cacheGone = false;
    // Its destructor sets cacheGone. A line logged on this thread after that uses the local `own`
    // and works out the prefix anew each time.
    thread_local LogLineBuffer cache(cacheGone); // up to and including the '.'
    QByteArray own;
    QByteArray &cachedPrefix = cacheGone ? own : cache.bytes;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = now / 1000;
    if (second != cachedSecond || cacheGone) {
        // Of the 23 characters the first 20 are kept: 10 for the date, a space, 8 for the time and
        // the '.'.
        cachedPrefix =
            LogLine::FormatTime(QDateTime::fromMSecsSinceEpoch(second * 1000), '-', ' ', ':', '.')
                .left(20)
                .toLatin1();
        cachedSecond = second;
    }
    // Always three digits: 47 ms gives 0, 4 and 7.
    const int ms = int(now % 1000);
    out.append(cachedPrefix);
    out.append(char('0' + ms / 100));
    out.append(char('0' + ms / 10 % 10));
    out.append(char('0' + ms % 10));
}

// QString::toUtf8 without the temporary array: the text goes straight into the line.
void AppendUtf8(QByteArray &out, const QString &text)
{
    const int start = out.size();
    out.resize(start + text.size() * 3); // the most a UTF-16 unit takes
    char *p = out.data() + start;
    const QChar *c = text.constData();
    const QChar *end = c + text.size();
    for (; c < end; ++c) {
        uint u = c->unicode();
        if (u < 0x80) {
            *p++ = char(u);
            continue;
        }
        if (u < 0x800) {
            *p++ = char(0xC0 | (u >> 6));
            *p++ = char(0x80 | (u & 0x3F));
            continue;
        }
        // A valid pair becomes one character of four bytes, within the six reserved for its two
        // units. The extra ++c skips the second half.
        if (QChar::isHighSurrogate(u) && c + 1 < end && c[1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(ushort(u), c[1].unicode());
            ++c;
            *p++ = char(0xF0 | (u >> 18));
            *p++ = char(0x80 | ((u >> 12) & 0x3F));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
            continue;
        }
        // Half a pair has no UTF-8 form, so U+FFFD takes its place and the line stays valid UTF-8.
        if (QChar::isSurrogate(u))
            u = QChar::ReplacementCharacter;
        *p++ = char(0xE0 | (u >> 12));
        *p++ = char(0x80 | ((u >> 6) & 0x3F));
        *p++ = char(0x80 | (u & 0x3F));
    }
    // Cuts off what was reserved but not used: a two-byte character leaves one byte over.
    out.resize(int(p - out.constData()));
}

void AppendNumber(QByteArray &out, int value)
{
    // The longest int, -2147483648, takes 11 characters and the terminating zero.
    char digits[12];
    const int length = std::snprintf(digits, sizeof(digits), "%d", value);
    out.append(digits, length);
}

} // namespace

void LogLine::Format(
    QByteArray &out, LogLevel level, const char *file, int line, const QString &text)
{
    out.resize(0);
    AppendLineTime(out);
    if (level >= LOG_LEVEL_DEBUG && level <= LOG_LEVEL_ERROR)
        out.append(kLevelTags[level]);
    out.append(':');
    if (file) {
        out.append("File:(");
        out.append(file);
        out.append(") Line:(");
        AppendNumber(out, line);
        out.append(")  ");
    }
    AppendUtf8(out, text);
    out.append("\r\n");
}

bool LogLine::LevelOf(QtMsgType type, LogLevel *level)
{
    switch (type) {
    case QtDebugMsg:
        *level = LOG_LEVEL_DEBUG;
        return true;
    case QtInfoMsg:
        *level = LOG_LEVEL_INFO;
        return true;
    case QtWarningMsg:
        *level = LOG_LEVEL_WARNING;
        return true;
    case QtCriticalMsg:
    case QtFatalMsg:
        *level = LOG_LEVEL_ERROR;
        return true;
    }
    return false;
}

QString
LogLine::FormatTime(const QDateTime &time, char dateSep, char middle, char timeSep, char msSep)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    // Starts uninitialized, so the calls below must fill all 23 places: 10 for the date, 8 for the
    // time, 3 for the milliseconds and 2 separators between them.
    QString out(23, Qt::Uninitialized);
    QChar *p = out.data();
    // Fills the field from its right end, which gives the leading zeros: 7 at width 2 becomes
    // "07". Digits beyond the width are dropped.
    const auto digits = [&p](int value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            p[i] = QLatin1Char(char('0' + value % 10));
            value /= 10;
        }
        p += width;
    };
    const auto separator = [&p](char c) { *p++ = QLatin1Char(c); };
    digits(date.year(), 4);
    separator(dateSep);
    digits(date.month(), 2);
    separator(dateSep);
    digits(date.day(), 2);
    separator(middle);
    digits(clock.hour(), 2);
    separator(timeSep);
    digits(clock.minute(), 2);
    separator(timeSep);
    digits(clock.second(), 2);
    separator(msSep);
    digits(clock.msec(), 3);
    return out;
}

} // namespace LS
