#pragma once

// Graph events written byte by byte at their documented offsets, independent of the
// client's structures, so that a test compares the layout and not the code with itself.

#include <QByteArray>
#include <QtEndian>

namespace GraphBytes {

template<typename T> void put(QByteArray &bytes, int offset, T value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

template<typename T> T get(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

struct Write
{
    quint8 version = 2;
    qint16 board = 1;
    quint8 flags = 0x04;
    quint16 page = 0;
    quint8 color = 2;
    quint32 unit = 1;
    qint32 x1 = 0;
    qint32 y1 = 0;
    qint32 x2 = 0;
    qint32 y2 = 0;
    qint8 width = 2;

    // 30 bytes in version 2 and later, 28 in version 1.
    QByteArray bytes() const
    {
        QByteArray b(version == 1 ? 28 : 30, '\0');
        put<quint8>(b, 0, 11);
        put<quint8>(b, 1, version);
        put<qint16>(b, 2, board);
        put<quint8>(b, 4, flags);
        put<quint16>(b, 5, page);
        put<quint8>(b, 7, color);
        put<quint32>(b, 8, unit);
        put<qint32>(b, 12, x1);
        put<qint32>(b, 16, y1);
        put<qint32>(b, 20, x2);
        put<qint32>(b, 24, y2);
        if (version != 1)
            put<qint8>(b, 28, width);
        return b;
    }
};

inline QByteArray erase(qint16 board, quint32 unit, quint32 writer)
{
    QByteArray b(12, '\0');
    put<quint8>(b, 0, 12);
    put<quint8>(b, 1, 1);
    put<qint16>(b, 2, board);
    put<quint64>(b, 4, quint64(unit) << 32 | writer);
    return b;
}

inline QByteArray pointer(qint16 board, quint16 page, qint32 x, qint32 y)
{
    QByteArray b(14, '\0');
    put<quint8>(b, 0, 1);
    put<quint8>(b, 1, 1);
    put<qint16>(b, 2, board);
    put<quint16>(b, 4, page);
    put<qint32>(b, 6, x);
    put<qint32>(b, 10, y);
    return b;
}

} // namespace GraphBytes
