#include "LogExcerpt.h"

namespace LS {
namespace LogExcerpt {

QByteArray head(const QByteArray &utf8)
{
    if (utf8.size() <= kMaxBytes)
        return utf8;
    int length = kMaxBytes;
    // Back over continuation bytes, so that no character is cut in two.
    while (length > 0 && (uchar(utf8.at(length)) & 0xC0) == 0x80)
        --length;
    return utf8.left(length);
}

QString tail(qsizetype bytes)
{
    if (bytes <= kMaxBytes)
        return QString();
    return QStringLiteral("\u2026 (%1 bytes)").arg(bytes);
}

QString of(const QByteArray &utf8)
{
    return QString::fromUtf8(head(utf8)) + tail(utf8.size());
}

QString of(const QString &text)
{
    // A character takes at most three bytes (a pair of surrogates four), so only the start
    // is encoded and the length is given in characters.
    if (text.size() <= kMaxBytes / 3)
        return text;
    const QByteArray start = text.left(kMaxBytes).toUtf8();
    if (text.size() <= kMaxBytes && start.size() <= kMaxBytes)
        return text;
    return QString::fromUtf8(head(start)) +
           QStringLiteral("\u2026 (%1 characters)").arg(text.size());
}

} // namespace LogExcerpt
} // namespace LS
