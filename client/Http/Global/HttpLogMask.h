#pragma once

#include <QByteArray>
#include <QString>

namespace LS {

// Log lines leave the machine with the log uploader: whole requests and replies
// are written with their secrets (tokens, passwords, codes, keys) masked.
namespace HttpLogMask {

QByteArray maskJson(const QByteArray &body);
QString maskUrl(const QString &url);

} // namespace HttpLogMask
} // namespace LS
