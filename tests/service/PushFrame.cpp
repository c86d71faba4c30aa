/*
 * Converts between push frames and their bytes, with build() and take() sharing one big-endian
 * header layout.
 */
#include "PushFrame.h"

#include <QtEndian>

namespace LS {
namespace Test {

QByteArray
PushFrame::build(quint16 msgid, quint16 channel, quint32 uid, quint32 seq, const QByteArray &body)
{
    QByteArray bytes(16, Qt::Uninitialized);
    uchar *p = reinterpret_cast<uchar *>(bytes.data());
    // The length leaves out its own 4 bytes: a 5-byte body gives 17, for 21 bytes in all.
    qToBigEndian<quint32>(quint32(12 + body.size()), p);
    qToBigEndian<quint16>(msgid, p + 4);
    qToBigEndian<quint16>(channel, p + 6);
    qToBigEndian<quint32>(uid, p + 8);
    qToBigEndian<quint32>(seq, p + 12);
    return bytes + body;
}

bool PushFrame::take(QByteArray &buffer, PushFrame *frame)
{
    if (buffer.size() < 16)
        return false;
    const uchar *p = reinterpret_cast<const uchar *>(buffer.constData());
    const quint32 totalLen = qFromBigEndian<quint32>(p);
    // Widened to 64 bits so that a huge length cannot wrap. On false the buffer stays untouched,
    // ready for more input.
    if (totalLen < 12 || qint64(totalLen) + 4 > buffer.size())
        return false;
    frame->totalLen = totalLen;
    frame->msgid = qFromBigEndian<quint16>(p + 4);
    frame->channel = qFromBigEndian<quint16>(p + 6);
    frame->uid = qFromBigEndian<quint32>(p + 8);
    frame->seq = qFromBigEndian<quint32>(p + 12);
    frame->body = buffer.mid(16, int(totalLen) - 12);
    buffer.remove(0, int(totalLen) + 4);
    return true;
}

} // namespace Test
} // namespace LS
