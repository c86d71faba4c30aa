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

// The value of a secret in force under a role (the signed-in user's token): both masks
// replace it wherever it appears, whatever a reply calls it. An empty value ends the role.
void setSecretValue(const QString &role, const QString &value);

} // namespace HttpLogMask
} // namespace LS
