#pragma once

#include <QByteArray>
#include <QString>

namespace LS {

// What a log line shows of text that someone else wrote: a room record, a push, a service
// reply, a web page. Its size is the writer's choice and the log leaves the machine, so a
// line holds its start and its length, never more.
namespace LogExcerpt {

constexpr int kMaxBytes = 1024;

// The text whole when it is short; else its first kMaxBytes bytes, cut at a character, an
// ellipsis and its length (in bytes; in characters for a QString).
QString of(const QByteArray &utf8);
QString of(const QString &text);

// The same in two steps, for lines that rework the start before they log it (masking): the
// start of the text, and what follows it in the line ("… (N bytes)", or nothing).
QByteArray head(const QByteArray &utf8);
QString tail(qsizetype bytes);

} // namespace LogExcerpt
} // namespace LS
