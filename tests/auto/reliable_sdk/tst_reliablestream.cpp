/*
 * Checks the byte stream, the frame builders and parser, the host name check and the socket's
 * receive ring against exact expected bytes and states. Data-driven tests take their rows from the
 * matching _data slot. Socket tests run over real loopback TCP: Connection holds both ends, the
 * server's end writes bytes, and receive() polls ReceiveMsg until a whole frame comes out. Input
 * frames are built with Qt's endian functions and not with the SDK's own writers, so a byte-order
 * mistake shared by writer and reader would still show. Time comes from a fake clock that moves
 * only when a test adds to it.
 */
#include "CCommonSocket.h"
#include "CMessageParser.h"
#include "bin_stream.h"
#include "host_check.h"
#include "reliable_clock.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <memory>
#include <vector>

using namespace ReliableSdk;

namespace {

// Microseconds, starting at 1000 seconds. Tests only move it forward and nothing sets it back, so
// a test must work from any later start.
std::atomic<int64_t> g_now{1000LL * 1000000};

int64_t fakeClock()
{
    return g_now.load();
}

QByteArray
frameBytes(quint16 msgid, quint16 channel, quint32 uid, quint32 seq, const QByteArray &body)
{
    QByteArray bytes(16, Qt::Uninitialized);
    uchar *p = reinterpret_cast<uchar *>(bytes.data());
    qToBigEndian<quint32>(quint32(12 + body.size()), p);
    qToBigEndian<quint16>(msgid, p + 4);
    qToBigEndian<quint16>(channel, p + 6);
    qToBigEndian<quint32>(uid, p + 8);
    qToBigEndian<quint32>(seq, p + 12);
    return bytes + body;
}

// totalLen leaves out its own 4 bytes, so rawFrame(16, 'q') is 20 bytes long. The rest of the
// header is filled like the body, which is enough for the ring tests, where the length alone marks
// the boundary.
QByteArray rawFrame(quint32 totalLen, char fill)
{
    QByteArray bytes(int(totalLen) + 4, fill);
    qToBigEndian<quint32>(totalLen, reinterpret_cast<uchar *>(bytes.data()));
    return bytes;
}

class StatusRecorder : public ISocketStatusCallBack
{
public:
    void on_socket_status(int status) override { statuses.push_back(status); }
    std::vector<int> statuses;
};

// A connected CCommonSocket and the server's end of it.
struct Connection
{
    // Declared before the socket, which is given its address, so that it is destroyed after it.
    StatusRecorder sink;
    CCommonSocket socket{&sink};
    QTcpServer server;
    // Owned by the server, as sockets from nextPendingConnection() are, so nothing here deletes
    // it.
    QTcpSocket *peer = nullptr;

    // The server must listen before Create, so that the kernel can take the connection into the
    // backlog; only afterwards does the server object pick it up. A false result leaves peer
    // unusable, so callers have to stop there.
    bool open()
    {
        if (!server.listen(QHostAddress::LocalHost, 0))
            return false;
        if (!socket.Create("127.0.0.1", server.serverPort(), 3, false))
            return false;
        socket.CreateSuccess(false);
        if (!server.waitForNewConnection(3000))
            return false;
        peer = server.nextPendingConnection();
        return peer != nullptr;
    }

    // QTcpSocket only queues the bytes; without the wait they could stay there until an event loop
    // runs.
    void serverWrite(const QByteArray &bytes)
    {
        peer->write(bytes);
        peer->waitForBytesWritten(3000);
    }

    // Polls until a whole frame came out of the ring, or the time is up.
    QByteArray receive(int capacity = 16388, int timeoutMs = 3000)
    {
        std::vector<uchar> out(static_cast<size_t>(capacity));
        QByteArray frame;
        (void)QTest::qWaitFor(
            [&] {
                // Set again for each poll, as ReceiveMsg takes the room in len and returns the
                // frame's size in it. The default room of 16388 is a 4-byte length field plus
                // 16384.
                int len = capacity;
                if (!socket.ReceiveMsg(out.data(), len))
                    return false;
                frame = QByteArray(reinterpret_cast<const char *>(out.data()), len);
                return true;
            },
            timeoutMs);
        // Still empty if the time ran out, which some tests use to check that nothing arrives.
        // qWaitFor runs the event loop between polls, so the server's end can flush what it still
        // holds.
        return frame;
    }
};

} // namespace

class tst_ReliableStream : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { set_clock_source(&fakeClock); }
    void cleanupTestCase() { set_clock_source(nullptr); }

    void integerRoundTrip();
    void readsPastTheEndLeaveTheStream();
    void dataItems_data();
    void dataItems();
    void growResetMove();

    void builders_data();
    void builders();
    void parserRoundTrip_data();
    void parserRoundTrip();
    void parserRejectsShortFrames_data();
    void parserRejectsShortFrames();
    void bodyWords();

    void hostCheck_data();
    void hostCheck();

    void ringWrap_data();
    void ringWrap();
    void partialFrameWaits();
    void invalidLengthDropsConnection_data();
    void invalidLengthDropsConnection();
    void frameLargerThanBufferIsSkipped();
    void overLimitFrameIsRefused_data();
    void overLimitFrameIsRefused();
    void sendOverflowDropsConnection();
    void createFailsAndRemembersFirstHost();
    void reconnectIsRateLimited();
};

void tst_ReliableStream::integerRoundTrip()
{
    bin_stream_t s;
    QCOMPARE(wb_bin_stream_init(&s), 0);
    wb_mach_uint8_write(&s, 0xAB);
    wb_mach_int16_write(&s, -2);
    wb_mach_uint32_write(&s, 0x01020304);
    wb_mach_int64_write(&s, -5);
    wb_mach_uint64_write(&s, 0x0102030405060708ULL);
    // -2 as 16 bits is FF FE, and the 32-bit value follows most significant byte first, with no
    // padding or type marks between them. The reads below therefore have to use the same widths in
    // the same order.
    const uchar expectedStart[] = {0xAB, 0xFF, 0xFE, 0x01, 0x02, 0x03, 0x04};
    QCOMPARE(QByteArray(reinterpret_cast<char *>(s.buffer), 7),
             QByteArray(reinterpret_cast<const char *>(expectedStart), 7));
    uint8_t a = 0;
    int16_t b = 0;
    uint32_t c = 0;
    int64_t d = 0;
    uint64_t e = 0;
    wb_mach_uint8_read(&s, &a);
    wb_mach_int16_read(&s, &b);
    wb_mach_uint32_read(&s, &c);
    wb_mach_int64_read(&s, &d);
    wb_mach_uint64_read(&s, &e);
    QCOMPARE(a, uint8_t(0xAB));
    QCOMPARE(b, int16_t(-2));
    QCOMPARE(c, 0x01020304u);
    QCOMPARE(d, int64_t(-5));
    QCOMPARE(e, 0x0102030405060708ULL);
    QCOMPARE(wb_bin_stream_available_read(&s), uint64_t(0));
    wb_bin_stream_destroy(&s);
}

void tst_ReliableStream::readsPastTheEndLeaveTheStream()
{
    bin_stream_t s;
    wb_bin_stream_init(&s);
    wb_mach_uint16_write(&s, 7);
    uint32_t wide = 99;
    // Two bytes are stored and four asked for: the read fails, sets its output to 0 instead of
    // leaving the 99, and consumes nothing.
    QVERIFY(wb_mach_uint32_read(&s, &wide) != 0);
    QCOMPARE(wide, 0u);
    uchar block[4];
    QCOMPARE(wb_mach_block_read(&s, block, 3), uint16_t(0xFFFF));
    QCOMPARE(s.rsize, uint64_t(0));
    uint16_t narrow = 0;
    QCOMPARE(wb_mach_uint16_read(&s, &narrow), 0);
    QCOMPARE(narrow, uint16_t(7));
    wb_bin_stream_destroy(&s);
}

void tst_ReliableStream::dataItems_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<bool>("truncate");
    QTest::addColumn<int>("result");

    // Items carry their own length, so a reader can refuse one before copying. A capacity equal to
    // the size is enough, and 0xFFFF marks a failure.
    QTest::newRow("fits") << QByteArray("token") << 5 << false << 5;
    QTest::newRow("empty") << QByteArray() << 0 << false << 0;
    QTest::newRow("capacity too small") << QByteArray("token") << 4 << false << 0xFFFF;
    QTest::newRow("bytes missing") << QByteArray("token") << 16 << true << 0xFFFF;
}

void tst_ReliableStream::dataItems()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, capacity);
    QFETCH(bool, truncate);
    QFETCH(int, result);

    bin_stream_t s;
    wb_bin_stream_init(&s);
    QCOMPARE(wb_mach_data_write(&s, reinterpret_cast<const uchar *>(stored.constData()),
                                size_t(stored.size())),
             0);
    // Hides the last byte: the stored length still says 5 but only 4 bytes follow, so ample
    // capacity does not help.
    if (truncate)
        wb_bin_stream_set_used_size(&s, s.used - 1);
    // One byte more than the capacity told to the reader, so that out[0] exists even for a
    // capacity of 0; the 0xEE fill shows whether anything was written.
    std::vector<uchar> out(size_t(capacity) + 1, 0xEE);
    QCOMPARE(int(wb_mach_data_read(&s, out.data(), size_t(capacity))), result);
    if (result == stored.size())
        QCOMPARE(QByteArray(reinterpret_cast<char *>(out.data()), result), stored);
    else
        QCOMPARE(out[0], uchar(0xEE)); // nothing copied
    wb_bin_stream_destroy(&s);
}

void tst_ReliableStream::growResetMove()
{
    bin_stream_t s;
    wb_bin_stream_init(&s);
    QCOMPARE(s.capacity, uint64_t(1024));
    const QByteArray big(3000, 'x');
    wb_mach_block_write(&s, reinterpret_cast<const uchar *>(big.constData()), size_t(big.size()));
    // 3000 bytes outgrow 1024 and 2048, and 4096 is the next doubling. The check gives -1 for this
    // grown buffer and 0 after the reset, which drops the content and brings the capacity back to
    // 1024.
    QCOMPARE(s.capacity, uint64_t(4096));
    QCOMPARE(wb_bin_stream_check(&s), -1);
    wb_bin_stream_reset(&s, 1);
    QCOMPARE(wb_bin_stream_check(&s), 0);
    QCOMPARE(s.capacity, uint64_t(1024));
    QCOMPARE(s.used, uint64_t(0));

    // Unread bytes move to the front once more than a quarter of the buffer was read.
    const QByteArray some(600, 'y');
    wb_mach_block_write(&s, reinterpret_cast<const uchar *>(some.constData()), 600);
    std::vector<uchar> sink(300);
    wb_mach_block_read(&s, sink.data(), 300);
    // 300 bytes read is more than 256, a quarter of 1024, so the other 300 move to the front and
    // the read position returns to the start.
    wb_bin_stream_move(&s);
    QCOMPARE(s.rsize, uint64_t(0));
    QCOMPARE(s.used, uint64_t(300));
    QCOMPARE(s.rpos, s.buffer);
    wb_mach_block_read(&s, sink.data(), 300);
    wb_bin_stream_move(&s);
    QCOMPARE(s.used, uint64_t(0));
    wb_bin_stream_destroy(&s);
    QCOMPARE(s.buffer, static_cast<uchar *>(nullptr));
}

void tst_ReliableStream::builders_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("expected");

    // Each row is length, message number, channel, uid, sequence number and body. The length here
    // is 0x12 = 18: the 12 header bytes after the length field plus a 6-byte body, which gives the
    // sequence number 7 again and then 2 in 16 bits.
    QTest::newRow("ack") << "ack"
                         << QByteArray::fromHex("00000012"
                                                "000a"
                                                "0002"
                                                "0000002a"
                                                "00000007"
                                                "00000007"
                                                "0002");
    QTest::newRow("connect") << "connect"
                             << QByteArray::fromHex("00000014"
                                                    "0010"
                                                    "0001"
                                                    "0000002a"
                                                    "00000000"
                                                    "00000001"
                                                    "00000000");
    // 0x15 = 21 is 12 + 4 + 2 + 3: the body repeats the uid 42 and puts a 16-bit length before the
    // token, with no terminating NUL.
    QTest::newRow("reconnect") << "reconnect"
                               << QByteArray::fromHex("00000015"
                                                      "000b"
                                                      "0001"
                                                      "0000002a"
                                                      "00000000"
                                                      "0000002a"
                                                      "0003"
                                                      "746f6b");
    QTest::newRow("heartbeat") << "heartbeat"
                               << QByteArray::fromHex("00000018"
                                                      "000d"
                                                      "0001"
                                                      "0000002a"
                                                      "00000000"
                                                      "0000002a"
                                                      "0002"
                                                      "746b"
                                                      "0002"
                                                      "7b7d");
    QTest::newRow("message") << "message"
                             << QByteArray::fromHex("0000000e"
                                                    "0069"
                                                    "0001"
                                                    "00000000"
                                                    "00000005"
                                                    "6162");
    QTest::newRow("empty message") << "empty"
                                   << QByteArray::fromHex("0000000c"
                                                          "0066"
                                                          "0001"
                                                          "00000000"
                                                          "00000001");
}

void tst_ReliableStream::builders()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, expected);

    CMessageParser parser;
    // The builders are told no capacity, so the caller has to provide enough room; the longest row
    // here is 28 bytes. len only returns the size.
    uchar out[256];
    uint len = 0;
    const uchar token[] = {'t', 'o', 'k'};
    const uchar tk[] = {'t', 'k'};
    const uchar status[] = {'{', '}'};
    const uchar body[] = {'a', 'b'};
    if (kind == QLatin1String("ack"))
        parser.pack_common_ack(2, 10, 7, 42, out, len);
    else if (kind == QLatin1String("connect"))
        parser.pack_connect_req(1, 16, 0, 42, 1, 0, out, len);
    else if (kind == QLatin1String("reconnect"))
        parser.pack_reconnect_req(1, 11, 0, 42, token, 3, out, len);
    else if (kind == QLatin1String("heartbeat"))
        parser.pack_heartbeat_req(1, 13, 0, 42, tk, 2, status, 2, out, len);
    else if (kind == QLatin1String("message"))
        parser.pack_message(1, 105, 5, body, 2, out, len);
    else
        parser.pack_message(1, 102, 1, nullptr, 0, out, len);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(out), int(len)).toHex(), expected.toHex());
}

void tst_ReliableStream::parserRoundTrip_data()
{
    QTest::addColumn<int>("msgid");
    QTest::addColumn<int>("channel");
    QTest::addColumn<uint>("uid");
    QTest::addColumn<uint>("seq");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("notice") << 111 << 1 << 42u << 0u << QByteArray(R"({"a":1})");
    QTest::newRow("reliable, empty body") << 119 << 2 << 7u << 300u << QByteArray();
    // The explicit size keeps the zero byte in the body, where a plain literal would end at once.
    QTest::newRow("ordered, binary")
        << 121 << 3 << 0xFFFFFFFFu << 0x80000001u << QByteArray("\x00\xff\x01", 3);
    // The limit applies to the whole frame: 16 header bytes plus 10224 of body make 10240, while
    // total_len is 10236.
    QTest::newRow("largest accepted") << 150 << 1 << 1u << 1u << QByteArray(10240 - 16, 'z');
}

void tst_ReliableStream::parserRoundTrip()
{
    QFETCH(int, msgid);
    QFETCH(int, channel);
    QFETCH(uint, uid);
    QFETCH(uint, seq);
    QFETCH(QByteArray, body);

    const QByteArray frame = frameBytes(quint16(msgid), quint16(channel), uid, seq, body);
    CMessageParser parser;
    MessageHeader header{};
    std::vector<uchar> out(size_t(frame.size()));
    uint bodyLen = 0;
    const uint rc = parser.parse_message(reinterpret_cast<const uchar *>(frame.constData()),
                                         uint(frame.size()), &header, out.data(), bodyLen);
    // The body length comes back twice, as the result and in bodyLen. A result of 0 is a valid
    // frame with an empty body, not an error.
    QCOMPARE(rc, uint(body.size()));
    QCOMPARE(bodyLen, uint(body.size()));
    QCOMPARE(header.total_len, uint(12 + body.size()));
    QCOMPARE(int(header.msgid), msgid);
    QCOMPARE(int(header.channel), channel);
    QCOMPARE(header.uid, uid);
    QCOMPARE(header.seq, seq);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(out.data()), int(bodyLen)), body);
}

void tst_ReliableStream::parserRejectsShortFrames_data()
{
    QTest::addColumn<QByteArray>("frame");

    const QByteArray whole = frameBytes(111, 1, 1, 1, "abcdef");
    QTest::newRow("body cut") << whole.left(whole.size() - 1);
    QTest::newRow("header cut") << whole.left(10);
    QByteArray tiny = whole;
    // 11 less the 12 header bytes would wrap to 0xFFFFFFFF as an unsigned body length.
    qToBigEndian<quint32>(11, reinterpret_cast<uchar *>(tiny.data()));
    QTest::newRow("total_len below header") << tiny;
    QByteArray huge = whole;
    // Adding 4 for the length field wraps to 3 in 32 bits, which would seem to fit in the 22 bytes
    // given.
    qToBigEndian<quint32>(0xFFFFFFFF, reinterpret_cast<uchar *>(huge.data()));
    QTest::newRow("total_len wraps") << huge;
}

void tst_ReliableStream::parserRejectsShortFrames()
{
    QFETCH(QByteArray, frame);
    CMessageParser parser;
    MessageHeader header{};
    std::vector<uchar> body(64, 0xEE);
    uint bodyLen = 77;
    QCOMPARE(parser.parse_message(reinterpret_cast<const uchar *>(frame.constData()),
                                  uint(frame.size()), &header, body.data(), bodyLen),
             0xFFFFu);
    QCOMPARE(body[0], uchar(0xEE));
}

void tst_ReliableStream::bodyWords()
{
    CMessageParser parser;
    const QByteArray body = QByteArray::fromHex("00000001"
                                                "00000005");
    const uchar *p = reinterpret_cast<const uchar *>(body.constData());
    uint value = 0;
    // parse_connect_resp takes the first word of the body, parse_reconnect_resp the second, and
    // parse_optinal_data the word at the pointer it is given.
    QCOMPARE(parser.parse_connect_resp(p, 8, value), 0);
    QCOMPARE(value, 1u);
    QCOMPARE(parser.parse_reconnect_resp(p, 8, value), 0);
    QCOMPARE(value, 5u);
    QCOMPARE(parser.parse_optinal_data(p + 4, 4, value), 0);
    QCOMPARE(value, 5u);
    value = 9;
    // Seven bytes do not hold the second word. Unlike the 32-bit stream read above, a failure
    // leaves the output as it was.
    QVERIFY(parser.parse_reconnect_resp(p, 7, value) != 0);
    QCOMPARE(value, 9u);
}

void tst_ReliableStream::hostCheck_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("valid");

    QTest::newRow("plain") << "push.example.com" << true;
    QTest::newRow("country code") << "a.b.cn" << true;
    // Case matters in the last label only; capitals in other labels pass, as the next row shows.
    QTest::newRow("upper-case top label") << "push.example.COM" << false;
    QTest::newRow("upper case elsewhere") << "Push.Example.com" << true;
    QTest::newRow("unknown top label") << "push.example.invalidtld" << false;
    QTest::newRow("punycode top label") << "example.xn--fiqs8s" << true;
    QTest::newRow("two dots") << "a..com" << false;
    QTest::newRow("leading dot") << ".a.com" << false;
    QTest::newRow("trailing dot") << "a.com." << false;
    QTest::newRow("label starts with -") << "-a.com" << false;
    QTest::newRow("label ends with -") << "a-.com" << false;
    QTest::newRow("ends with -") << "a.com-" << false;
    QTest::newRow("inner -") << "a-b.com" << true;
    QTest::newRow("underscore") << "a_b.com" << true;
    QTest::newRow("bad character") << "a b.com" << false;
    QTest::newRow("label of 63") << QString(63, QLatin1Char('a')) + ".com" << true;
    QTest::newRow("label of 64") << QString(64, QLatin1Char('a')) + ".com" << false;
    // Four times 62 plus the 5 of b.com is 253. In the 254 row the extra a makes the first label
    // 62 long, still within 63, so only the total can cause the refusal.
    const QString label61 = QString(61, QLatin1Char('a')) + QLatin1Char('.');
    const QString long253 = label61 + label61 + label61 + label61 + QStringLiteral("b.com");
    QTest::newRow("253 characters") << long253 << true;
    QTest::newRow("254 characters") << QStringLiteral("a") + long253 << false;
    QTest::newRow("top label only") << "com" << true;
    QTest::newRow("dotted IPv4 is not a name") << "127.0.0.1" << false;
}

void tst_ReliableStream::hostCheck()
{
    QFETCH(QString, host);
    QFETCH(bool, valid);
    QCOMPARE(is_valid_host_name(host.toLatin1().constData()), valid);
}

void tst_ReliableStream::ringWrap_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("bodySize");

    // Frames consumed first move the ring's start to just before its end.
    QTest::newRow("length field wraps") << QList<int>{16388, 16388, 16388, 16370} << 40;
    // Here 65520 bytes are consumed first, so the 16-byte header ends exactly at 65536 and the
    // body starts at 0. In the row above it is 65534, which splits the 4-byte length field two and
    // two.
    QTest::newRow("body wraps") << QList<int>{16388, 16388, 16388, 16356} << 100;
    // 65496 plus this frame's 40 bytes is 65536, so the next frame starts at 0. All three sums
    // depend on a ring of 65536 bytes and have to change with its size.
    QTest::newRow("ends at the ring's end") << QList<int>{16388, 16388, 16388, 16332} << 24;
}

void tst_ReliableStream::ringWrap()
{
    QFETCH(QList<int>, before);
    QFETCH(int, bodySize);

    Connection c;
    QVERIFY(c.open());
    for (int size : before) {
        // size includes the length field, so the announced length is 4 less. Each frame is taken
        // out before the next is sent, so the ring's start moves on by size each time.
        c.serverWrite(rawFrame(quint32(size - 4), 'p'));
        QCOMPARE(c.receive().size(), size);
    }
    QByteArray body(bodySize, Qt::Uninitialized);
    for (int i = 0; i < bodySize; ++i)
        body[i] = char(i);
    const QByteArray frame = frameBytes(120, 2, 9, 3, body);
    const QByteArray next = frameBytes(121, 3, 9, 4, "after");
    c.serverWrite(frame + next);
    QCOMPARE(c.receive(), frame);
    QCOMPARE(c.receive(), next);
    QCOMPARE(c.socket.ring_count(), 0);
}

void tst_ReliableStream::partialFrameWaits()
{
    Connection c;
    QVERIFY(c.open());
    const QByteArray frame = rawFrame(16, 'q');
    // 17 of 20 bytes: the length is complete but the frame is not, so the bytes have to stay in
    // the ring until the last 3 arrive.
    c.serverWrite(frame.left(17));
    QVERIFY(c.receive(16388, 200).isEmpty());
    QCOMPARE(c.socket.ring_count(), 17);
    c.serverWrite(frame.mid(17));
    QCOMPARE(c.receive(), frame);
}

void tst_ReliableStream::invalidLengthDropsConnection_data()
{
    QTest::addColumn<quint32>("totalLen");
    QTest::newRow("zero") << 0u;
    QTest::newRow("shorter than a header") << 11u;
    // 131073 breaks the connection, while the 100012 of the over-limit test below is passed over:
    // lengths above 16384 are skipped up to a point, and past it they count as a broken stream.
    QTest::newRow("more than a few of the largest frames") << 8u * 16384 + 1;
    QTest::newRow("past any frame") << 16u * 1024 * 1024 + 1;
}

void tst_ReliableStream::invalidLengthDropsConnection()
{
    QFETCH(quint32, totalLen);
    Connection c;
    QVERIFY(c.open());
    QByteArray bogus(40, 'r');
    qToBigEndian<quint32>(totalLen, reinterpret_cast<uchar *>(bogus.data()));
    c.serverWrite(bogus);
    QVERIFY(c.receive(16388, 300).isEmpty());
    // The stream has no usable boundary any more: the socket closes for a reconnect.
    QCOMPARE(c.socket.socket_status(), uint(SocketDisconnected));
    QCOMPARE(c.socket.ring_count(), 0);
    QCOMPARE(c.sink.statuses,
             (std::vector<int>{SocketConnected, SocketClosed, SocketDisconnected}));
    QTRY_COMPARE_WITH_TIMEOUT(c.peer->state(), QAbstractSocket::UnconnectedState, 3000);
}

void tst_ReliableStream::frameLargerThanBufferIsSkipped()
{
    Connection c;
    QVERIFY(c.open());
    const QByteArray large = frameBytes(119, 2, 1, 1, QByteArray(200, 'L'));
    const QByteArray small = frameBytes(119, 2, 1, 2, "ok");
    c.serverWrite(large + small);
    // The caller's buffer holds 100 bytes: the large frame is passed over, never copied.
    QCOMPARE(c.receive(100), small);
    // The 216-byte frame is lost to this caller, who gets the next one instead, but the connection
    // stays up because the frame's end was known.
    QCOMPARE(c.socket.socket_status(), uint(SocketConnected));
}

void tst_ReliableStream::overLimitFrameIsRefused_data()
{
    QTest::addColumn<int>("bodySize");
    QTest::newRow("one byte over") << 16385 - 12;
    // A total_len of 100012 cannot wait in the ring as a whole, so the frame has to be passed over
    // as it arrives.
    QTest::newRow("larger than the ring") << 100000;
}

void tst_ReliableStream::overLimitFrameIsRefused()
{
    QFETCH(int, bodySize);
    Connection c;
    QVERIFY(c.open());
    const QByteArray large = frameBytes(121, 3, 42, 5, QByteArray(bodySize, 'L'));
    const QByteArray largest = frameBytes(121, 3, 42, 6, QByteArray(16384 - 12, 'M'));
    const QByteArray small = frameBytes(121, 3, 42, 7, "ok");
    const QByteArray stream = large + largest + small;
    // Written in pieces, so that passing over the refused bytes spans several reads.
    for (int at = 0; at < stream.size(); at += 7000)
        c.serverWrite(stream.mid(at, 7000));

    // Only the refused frame's header comes out, marked, so that it can be acknowledged.
    QCOMPARE(c.receive(), large.left(16));
    // The flag belongs to the latest ReceiveMsg, so it has to be read before the next one: the
    // frame that follows clears it.
    QVERIFY(c.socket.last_refused());
    // The frames behind it arrive whole, the largest the protocol allows among them.
    QCOMPARE(c.receive(), largest);
    QVERIFY(!c.socket.last_refused());
    QCOMPARE(c.receive(), small);
    QCOMPARE(c.socket.skip_remaining(), 0);
    QCOMPARE(c.socket.socket_status(), uint(SocketConnected));
}

void tst_ReliableStream::sendOverflowDropsConnection()
{
    Connection c;
    QVERIFY(c.open());
    // The peer never reads: once the kernel stops taking bytes they wait in the
    // socket's buffer, and a send that does not fit beside them drops the connection.
    std::vector<uchar> chunk(5000, 's');
    int accepted = 0;
    // The bound of 100000 sends ends the loop if the socket keeps accepting; the check below then
    // fails the test.
    while (c.socket.SendMsg(chunk.data(), int(chunk.size())) && accepted < 100000)
        ++accepted;
    QVERIFY(accepted < 100000);
    QCOMPARE(c.socket.socket_status(), uint(SocketDisconnected));
    // The drop also empties the send buffer, so no bytes of the old stream wait there for a later
    // connection, and further sends give -1.
    QCOMPARE(c.socket.out_buf_len(), 0);
    QCOMPARE(c.socket.send_message(chunk.data(), 10), -1);
}

void tst_ReliableStream::createFailsAndRemembersFirstHost()
{
    QTcpServer first;
    QTcpServer second;
    QVERIFY(first.listen(QHostAddress::LocalHost, 0));
    QVERIFY(second.listen(QHostAddress::LocalHost, 0));
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = closed.serverPort();
    closed.close();

    StatusRecorder sink;
    CCommonSocket socket(&sink);
    // A null host fails without any notification, whereas the refused connection below reports
    // SocketClosed.
    QVERIFY(!socket.Create(nullptr, 1, 1, false));
    QVERIFY(sink.statuses.empty());
    QVERIFY(!socket.Create("127.0.0.1", closedPort, 1, false));
    QCOMPARE(sink.statuses, std::vector<int>{SocketClosed});
    QVERIFY(!socket.Create("no-such-host.invalidtld", 1, 1, false));

    // Reconnect has to go back to this host, although the second Create connects elsewhere later.
    QVERIFY(socket.Create("127.0.0.1", first.serverPort(), 1, true));
    QVERIFY(socket.Create("127.0.0.1", second.serverPort(), 1, false));
    QVERIFY(first.waitForNewConnection(3000));
    QVERIFY(second.waitForNewConnection(3000));
    // Cleared away so that a connection seen later can only come from Reconnect.
    delete first.nextPendingConnection();
    delete second.nextPendingConnection();
    socket.CreateSuccess(false);
    socket.Destroy(true, 0);

    // Moves the clock past the minimum gap between attempts, so the rate limit cannot hold this
    // one back.
    g_now += 5 * 1000000LL;
    QVERIFY(socket.Reconnect());
    QVERIFY(first.waitForNewConnection(3000));
    QVERIFY(!second.hasPendingConnections());
    QCOMPARE(socket.socket_status(), uint(SocketReconnected));
    socket.Destroy(false, 0);
}

void tst_ReliableStream::reconnectIsRateLimited()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = closed.serverPort();

    StatusRecorder sink;
    CCommonSocket socket(&sink);
    QVERIFY(socket.Create("127.0.0.1", closedPort, 1, false));
    QVERIFY(closed.waitForNewConnection(3000));
    socket.CreateSuccess(false);
    closed.close();
    socket.Destroy(true, 4);
    sink.statuses.clear();

    g_now += 10 * 1000000LL;
    QVERIFY(!socket.Reconnect()); // nothing listens any more
    // All four Reconnect calls return false, so the count is what tells a failed attempt from a
    // call that was held back.
    QCOMPARE(socket.reconnect_count(), 1u);
    QCOMPARE(sink.statuses, (std::vector<int>{SocketClosed, SocketDisconnected}));
    QVERIFY(!socket.Reconnect()); // same second: not even tried
    g_now += 1000000LL;
    QVERIFY(!socket.Reconnect()); // next second: still not tried
    QCOMPARE(socket.reconnect_count(), 1u);
    // Two seconds after the first attempt the next one is made; one second was not enough.
    g_now += 1000000LL;
    QVERIFY(!socket.Reconnect());
    QCOMPARE(socket.reconnect_count(), 2u); // failures accumulate
}

QTEST_GUILESS_MAIN(tst_ReliableStream)
#include "tst_reliablestream.moc"
