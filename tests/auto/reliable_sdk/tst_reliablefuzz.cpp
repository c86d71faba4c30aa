// Random and mutated frames through the parser, the protocol window and the
// socket's receive ring. Built with AddressSanitizer: any read or write past a
// buffer ends the run.

#include "CCommonSocket.h"
#include "CMessageParser.h"
#include "CReliableWindow.h"

#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace ReliableSdk;

namespace {

using Bytes = std::vector<uchar>;

// The length field counts what follows it, not itself: 12 more header bytes plus the body, so a
// 5-byte body gives a length of 17 in a frame of 21 bytes.
Bytes frame(uint16_t msgid, uint16_t channel, uint32_t uid, uint32_t seq, const Bytes &body)
{
    Bytes out(16 + body.size());
    wb_mach_put_4(out.data(), uint32_t(12 + body.size()));
    wb_mach_put_2(out.data() + 4, msgid);
    wb_mach_put_2(out.data() + 6, channel);
    wb_mach_put_4(out.data() + 8, uid);
    wb_mach_put_4(out.data() + 12, seq);
    std::copy(body.begin(), body.end(), out.begin() + 16);
    return out;
}

// The seed fixes the sequence, so a failing run can be repeated with the same standard library.
// All draws come from one generator, so adding or reordering a draw in next() changes the frames
// that follow.
class Fuzzer
{
public:
    explicit Fuzzer(uint32_t seed) : m_random(seed) {}

    // Gives 0 to n - 1. Zero is handled apart because n - 1 would wrap to 0xFFFFFFFF and open the
    // whole range.
    uint32_t below(uint32_t n)
    {
        return n ? std::uniform_int_distribution<uint32_t>(0, n - 1)(m_random) : 0;
    }

    Bytes randomBytes(size_t n)
    {
        Bytes out(n);
        for (uchar &b : out)
            b = uchar(below(256));
        return out;
    }

    // A frame the engine knows, possibly damaged.
    Bytes next()
    {
        static const uint16_t ids[] = {10, 11,  12,  13,  14,  15,  16,
                                       17, 101, 111, 119, 150, 160, 0xFFFF};
        // One input in ten is plain noise of 0 to 63 bytes, which also covers inputs shorter than
        // the 16-byte header.
        const uint32_t kind = below(10);
        if (kind == 0)
            return randomBytes(below(64));
        const uint16_t msgid = ids[below(sizeof(ids) / sizeof(ids[0]))];
        const uint16_t channel = uint16_t(below(5));
        // Three in four numbers fall in 0 to 39, so the window meets repeats and small gaps often;
        // the rest come from nearly the whole 32-bit range.
        const uint32_t seq = below(4) == 0 ? below(0xFFFFFFFFu) : below(40);
        const size_t bodySize = below(8) == 0 ? below(10300) : below(24);
        Bytes f = frame(msgid, channel, below(100), seq, randomBytes(bodySize));
        // Draws 4 and 5 fall to the default, so about a third of these frames go out undamaged.
        switch (below(6)) {
        case 0: // flip some bytes
            for (uint32_t i = 0, n = 1 + below(4); i < n; ++i)
                f[below(uint32_t(f.size()))] ^= uchar(1 + below(255));
            break;
        case 1: // cut short
            f.resize(below(uint32_t(f.size())));
            break;
        case 2: { // lie about the length
            // Values on both sides of 12, the length of a frame without a body, and of 16384, plus
            // 0xFFFFFFFF, which gives 3 in 32 bits once the 4 bytes of the length field are added.
            // The below(9) draw must match the number of entries.
            static const uint32_t lengths[] = {0,     1,     11,         12,        13,
                                               16384, 16385, 0x7FFFFFFF, 0xFFFFFFFF};
            const uint32_t len = below(2) ? lengths[below(9)] : below(20000);
            if (f.size() >= 4)
                wb_mach_put_4(f.data(), len);
            break;
        }
        case 3: { // append trailing garbage
            const Bytes tail = randomBytes(below(32));
            f.insert(f.end(), tail.begin(), tail.end());
            break;
        }
        default:
            break;
        }
        return f;
    }

private:
    std::mt19937 m_random;
};

class NullSocket : public ISocketHandler
{
public:
    int send_message(uchar *data, uint len) override
    {
        // Touch every byte so that a frame built past its buffer shows up.
        for (uint i = 0; i < len; ++i)
            checksum += data[i];
        ++sent;
        return 0;
    }
    uint socket_status() override { return 2; }
    uint reconnect_count() override { return 0; }
    int out_buf_len() override { return 0; }

    unsigned sent = 0;
    unsigned checksum = 0;
};

class CountingReceiver : public IMessageRecver, public IReliableWindowStatusCallBack
{
public:
    // len leaves out the NUL, so the buffer behind data has to hold len + 1 bytes. A failed
    // QCOMPARE returns from this method only: the test is marked failed, the message is not
    // counted and the test's loop goes on.
    void on_message(ushort, uchar *data, uint len) override
    {
        // The body must be readable up to and including its terminating NUL.
        QCOMPARE(int(data[len]), 0);
        ++delivered;
    }
    void on_window_status(int) override {}

    unsigned delivered = 0;
};

} // namespace

class tst_ReliableFuzz : public QObject
{
    Q_OBJECT

private slots:
    void parserAndWindow();
    void receiveRing();
    void reliableChannelRemembersABoundedWindow();
};

// Feeds each input to the parser directly and then to a window that lives through the whole run,
// so state left by one frame meets the next.
void tst_ReliableFuzz::parserAndWindow()
{
    Fuzzer fuzz(20261213);
    CMessageParser parser;
    NullSocket socket;
    CountingReceiver receiver;
    CReliableWindow window(&socket, &parser, &receiver, &receiver);
    CMessageParser windowParser;
    unsigned parsed = 0;
    for (int i = 0; i < 100000; ++i) {
        const Bytes bytes = fuzz.next();
        // Exact-size heap copies, so that reading one byte too far is caught.
        std::unique_ptr<uchar[]> input(new uchar[bytes.size() + (bytes.empty() ? 1 : 0)]);
        std::copy(bytes.begin(), bytes.end(), input.get());
        // The body buffer has just the room the received bytes allow, so a parser that trusted the
        // length field would overrun it: 20 input bytes leave 4 for the body. Inputs of 16 bytes
        // or fewer get one byte.
        const size_t bodyCapacity = bytes.size() > 16 ? bytes.size() - 16 : 1;
        std::unique_ptr<uchar[]> body(new uchar[bodyCapacity]);
        MessageHeader header{};
        uint bodyLen = 0;
        // 0xFFFF means the frame was rejected. For an accepted one, the body and the 16 header
        // bytes must fit in the input; trailing garbage may leave some bytes over.
        if (parser.parse_message(input.get(), uint(bytes.size()), &header, body.get(), bodyLen) !=
            0xFFFF) {
            ++parsed;
            QVERIFY(bodyLen + 16 <= bytes.size());
        }
        window.on_recv_message(input.get(), uint(bytes.size()));
    }
    // Lower limits on what got through, so that the run cannot pass by having nearly everything
    // rejected.
    QVERIFY(parsed > 10000);
    QVERIFY(receiver.delivered > 1000);
    QVERIFY(socket.sent > 1000);
}

void tst_ReliableFuzz::receiveRing()
{
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), length), 0);
    QCOMPARE(::listen(listener, 4), 0);
    QCOMPARE(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const int port = ntohs(address.sin_port);

    Fuzzer fuzz(7);
    unsigned frames = 0;
    for (int round = 0; round < 200; ++round) {
        CCommonSocket socket(nullptr);
        QVERIFY(socket.Create("127.0.0.1", port, 1, false));
        socket.CreateSuccess(false);
        const int peer = ::accept(listener, nullptr, nullptr);
        QVERIFY(peer >= 0);
        Bytes stream;
        for (int i = 0; i < 100; ++i) {
            const Bytes f = fuzz.next();
            stream.insert(stream.end(), f.begin(), f.end());
        }
        size_t written = 0;
        // Write in random pieces and take frames out between them, until the
        // socket gives up on a broken length or the stream is used up.
        while (socket.socket_status() == SocketConnected) {
            if (written < stream.size()) {
                const size_t piece =
                    std::min<size_t>(stream.size() - written, 1 + fuzz.below(9000));
                // MSG_NOSIGNAL turns a write to a connection the socket has already closed into an
                // error; without it SIGPIPE would end the test.
                const ssize_t n = ::send(peer, stream.data() + written, piece, MSG_NOSIGNAL);
                if (n > 0)
                    written += size_t(n);
            }
            bool progress = false;
            for (;;) {
                // Reaches past 16388, a length field plus the 16384 bytes it may announce, so both
                // too small and ample buffers occur.
                const int capacity = 1 + int(fuzz.below(16400));
                std::unique_ptr<uchar[]> out(new uchar[size_t(capacity)]);
                int len = capacity;
                if (!socket.ReceiveMsg(out.get(), len))
                    break;
                QVERIFY(len <= capacity);
                ++frames;
                progress = true;
            }
            if (!progress && written >= stream.size())
                break;
        }
        ::close(peer);
        socket.Destroy(false, 0);
    }
    ::close(listener);
    // 20000 frames are generated, but a broken length can end a round early, so only a small share
    // has to arrive.
    QVERIFY(frames > 100);
}

void tst_ReliableFuzz::reliableChannelRemembersABoundedWindow()
{
    // A server counting down: no frame is ever more than the window behind the newest.
    CMessageParser parser;
    NullSocket socket;
    CountingReceiver receiver;
    CReliableWindow window(&socket, &parser, &receiver, &receiver);
    const uint32_t first = 1000000;
    const unsigned count = 5000;
    // Runs from 1000000 down to 995001. Each number is new and one lower than the last, so all
    // 5000 have to be delivered although they come in falling order.
    for (uint32_t seq = first; seq > first - count; --seq) {
        Bytes f = frame(119, 2, 42, seq, Bytes{'x'});
        window.on_recv_message(f.data(), uint(f.size()));
    }
    QCOMPARE(receiver.delivered, count);
    QVERIFY2(window.seen_count() <= CReliableWindow::kSeenWindow + 1,
             QByteArray::number(quint64(window.seen_count())).constData());

    // The latest frame is still known again.
    Bytes again = frame(119, 2, 42, first - count + 1, Bytes{'x'});
    // This repeats the loop's last number, 995001, so it has to be dropped and the count stays at
    // 5000.
    window.on_recv_message(again.data(), uint(again.size()));
    QCOMPARE(receiver.delivered, count);
}

QTEST_GUILESS_MAIN(tst_ReliableFuzz)
#include "tst_reliablefuzz.moc"
