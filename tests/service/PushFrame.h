#pragma once

#include <QByteArray>
#include <QMetaType>

namespace LS {
namespace Test {

// One frame of the push channel as the push service sees it.
struct PushFrame
{
    quint32 totalLen = 0;
    quint16 msgid = 0;
    quint16 channel = 0;
    quint32 uid = 0;
    quint32 seq = 0;
    QByteArray body;
    int connection = 0; // 1 for the first accepted connection, 2 for the next, ...

    // The bytes of a frame on the wire: 16-byte big-endian header, then the body.
    static QByteArray
    build(quint16 msgid, quint16 channel, quint32 uid, quint32 seq, const QByteArray &body);
    // Cuts one frame off the front of buffer; false while it is incomplete.
    static bool take(QByteArray &buffer, PushFrame *frame);
};

} // namespace Test
} // namespace LS

Q_DECLARE_METATYPE(LS::Test::PushFrame)
