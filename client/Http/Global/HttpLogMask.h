#pragma once

#include <QByteArray>
#include <QString>

namespace LS {

// Log lines leave the machine with the log uploader: requests and replies are written
// with their secrets (tokens, passwords, codes, keys) masked, and cut to the start that
// a log line holds of text from others.
namespace HttpLogMask {

QByteArray maskJson(const QByteArray &body);
QString maskUrl(const QString &url);

} // namespace HttpLogMask
} // namespace LS
