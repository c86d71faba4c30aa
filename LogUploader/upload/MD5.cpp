/*
 * Computes MD5 digests of data that may arrive in pieces. update collects bytes into 64-byte
 * blocks and transform folds each full block into the four state words; finish adds the padding
 * and the length and writes the state out. The static helpers run that sequence on a fresh object
 * for a buffer, a string or a file.
 */
#include "MD5.h"

#include <cstring>

namespace {

// c has to lie between 1 and 31, since a shift by 32 is undefined; the rounds use 4 to 23.
inline uint32_t rotl(uint32_t x, int c)
{
    return (x << c) | (x >> (32 - c));
}

// One constant for each of the 64 steps, used in index order.
const uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

std::string toHex(const unsigned char digest[16])
{
    static const char digits[] = "0123456789abcdef";
    std::string hex(32, '0');
    for (int i = 0; i < 16; ++i) {
        hex[2 * i] = digits[digest[i] >> 4];
        hex[2 * i + 1] = digits[digest[i] & 0x0f];
    }
    return hex;
}

} // namespace

void md5bin(const void *data, size_t length, unsigned char *digest)
{
    MD5 md5;
    md5.update(data, length);
    md5.finish(digest);
}

MD5::MD5() : m_state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

// Expands to two statements and evaluates some arguments more than once: use it as a full
// statement inside braces, with plain variables for a to d.
#define MD5_STEP(f, a, b, c, d, x, t, s)                                                           \
    (a) += f((b), (c), (d)) + (x) + (t);                                                           \
    (a) = rotl((a), (s)) + (b)
// Takes the bits of y where x has a 1 and those of z elsewhere; MD5_G does the same with z
// choosing between x and y.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

void MD5::transform(const unsigned char block[64])
{
    uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
        // Put together byte by byte, lowest first, so the result depends neither on the byte order
        // of the machine nor on the alignment of block.
        m[i] = uint32_t(block[4 * i]) | (uint32_t(block[4 * i + 1]) << 8) |
               (uint32_t(block[4 * i + 2]) << 16) | (uint32_t(block[4 * i + 3]) << 24);
    }
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    // Unrolled by rounds of four steps; the word order and shifts follow the tables.
    for (int i = 0; i < 16; i += 4) {
        // The variables trade places in the argument list instead of being moved after each step;
        // after four steps the names line up again.
        MD5_STEP(MD5_F, a, b, c, d, m[i], kSines[i], 7);
        MD5_STEP(MD5_F, d, a, b, c, m[i + 1], kSines[i + 1], 12);
        MD5_STEP(MD5_F, c, d, a, b, m[i + 2], kSines[i + 2], 17);
        MD5_STEP(MD5_F, b, c, d, a, m[i + 3], kSines[i + 3], 22);
    }
    for (int i = 16; i < 32; i += 4) {
        // The four indexes are 5 * step + 1 for steps i to i + 3: at i = 16 they pick words 1, 6,
        // 11 and 0.
        MD5_STEP(MD5_G, a, b, c, d, m[(5 * i + 1) % 16], kSines[i], 5);
        MD5_STEP(MD5_G, d, a, b, c, m[(5 * i + 6) % 16], kSines[i + 1], 9);
        MD5_STEP(MD5_G, c, d, a, b, m[(5 * i + 11) % 16], kSines[i + 2], 14);
        MD5_STEP(MD5_G, b, c, d, a, m[(5 * i + 16) % 16], kSines[i + 3], 20);
    }
    for (int i = 32; i < 48; i += 4) {
        // Here the index is 3 * step + 5: at i = 32 it picks words 5, 8, 11 and 14.
        MD5_STEP(MD5_H, a, b, c, d, m[(3 * i + 5) % 16], kSines[i], 4);
        MD5_STEP(MD5_H, d, a, b, c, m[(3 * i + 8) % 16], kSines[i + 1], 11);
        MD5_STEP(MD5_H, c, d, a, b, m[(3 * i + 11) % 16], kSines[i + 2], 16);
        MD5_STEP(MD5_H, b, c, d, a, m[(3 * i + 14) % 16], kSines[i + 3], 23);
    }
    for (int i = 48; i < 64; i += 4) {
        // Here the index is 7 * step: at i = 48 it picks words 0, 7, 14 and 5.
        MD5_STEP(MD5_I, a, b, c, d, m[(7 * i) % 16], kSines[i], 6);
        MD5_STEP(MD5_I, d, a, b, c, m[(7 * i + 7) % 16], kSines[i + 1], 10);
        MD5_STEP(MD5_I, c, d, a, b, m[(7 * i + 14) % 16], kSines[i + 2], 15);
        MD5_STEP(MD5_I, b, c, d, a, m[(7 * i + 21) % 16], kSines[i + 3], 21);
    }
    // The block's result is added to the old state, modulo 2^32, which chains the blocks together.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void MD5::update(const void *data, size_t length)
{
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    // Taken before m_length grows, as it is the fill level of m_buffer. With 50 bytes held and 100
    // arriving, 14 complete the buffer, 64 are hashed straight from the input and 22 are kept.
    size_t used = size_t(m_length % 64);
    m_length += length;
    if (used) {
        const size_t take = std::min(length, 64 - used);
        memcpy(m_buffer + used, bytes, take);
        bytes += take;
        length -= take;
        if (used + take < 64)
            return;
        transform(m_buffer);
    }
    for (; length >= 64; bytes += 64, length -= 64)
        transform(bytes);
    memcpy(m_buffer, bytes, length);
}

void MD5::finish(unsigned char digest[16])
{
    // Saved first, because the padding goes through update and would be counted too.
    const uint64_t bits = m_length * 8;
    static const unsigned char padding[64] = {0x80};
    const size_t used = size_t(m_length % 64);
    // Fills up to 8 bytes short of a block end: 10 bytes used take 46 of padding, 60 used take 60
    // and spill into another block. At least one byte goes in, the 0x80.
    update(padding, used < 56 ? 56 - used : 120 - used);
    unsigned char tail[8];
    for (int i = 0; i < 8; ++i)
        tail[i] = static_cast<unsigned char>(bits >> (8 * i));
    // Completes the last block, so update runs transform on it before the state is read.
    update(tail, 8);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<unsigned char>(m_state[i] >> (8 * j));
    }
}

std::string MD5::hexdigest()
{
    unsigned char digest[16];
    finish(digest);
    return toHex(digest);
}

std::string MD5::md5(const void *data, size_t length)
{
    MD5 md5;
    md5.update(data, length);
    return md5.hexdigest();
}

std::string MD5::md5(std::string text)
{
    return md5(text.data(), text.size());
}

// Reads from the stream's current position and leaves closing it to the caller.
std::string MD5::md5file(FILE *file)
{
    MD5 md5;
    unsigned char block[1024];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0)
        md5.update(block, got);
    return md5.hexdigest();
}

std::string MD5::md5file(const char *path)
{
    FILE *file = fopen(path, "rb");
    // The empty string cannot be mistaken for a digest, which has 32 characters.
    if (!file)
        return std::string();
    // Blocks of 1024 bytes through a larger stream buffer: fewer system calls.
    char buffer[1 << 16];
    // Has to come before the first read, and buffer has to outlive the stream, which is closed
    // below.
    setvbuf(file, buffer, _IOFBF, sizeof buffer);
    std::string result = md5file(file);
    fclose(file);
    return result;
}

std::string MD5::md5sum6(const void *data, size_t length)
{
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    unsigned char digest[16];
    md5bin(data, length, digest);
    std::string result(6, '0');
    // One character for each of the first six digest bytes: 255 % 62 is 7, so 0xff gives "7".
    // Different inputs share a result far more often than with the full digest.
    for (int i = 0; i < 6; ++i)
        result[i] = alphabet[digest[i] % 62];
    return result;
}

std::string MD5::md5sum6(std::string text)
{
    return md5sum6(text.data(), text.size());
}
