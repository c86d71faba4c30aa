/*
 * Turns bytes into padded Base64 text and back. Encoding maps three bytes to four characters;
 * decoding looks each character up in a reverse table built from the alphabet, skips what is not
 * in it and reports no error.
 */
#include "Base64.h"

namespace {

std::array<unsigned char, 256> makeDecodeTable(const std::string &alphabet)
{
    std::array<unsigned char, 256> table;
    // 255 marks a byte outside the alphabet; real values end at 63, so the two cannot clash.
    table.fill(255);
    for (size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<unsigned char>(i);
    return table;
}

} // namespace

const std::string Base64::Base64Table =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Has to stay below Base64Table: statics of one source file are initialised in the order of their
// definition, and this one reads the other.
const std::array<unsigned char, 256> Base64::DecodeTable = makeDecodeTable(Base64::Base64Table);

std::string Base64::encodeFromArray(const char *data, size_t length)
{
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const unsigned char *in = reinterpret_cast<const unsigned char *>(data);
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const unsigned v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One byte left over gives two characters and "==", two give three and "=": "M" becomes
    // "TQ==".
    if (i < length) {
        const bool two = i + 1 < length;
        const unsigned v = (in[i] << 16) | (two ? in[i + 1] << 8 : 0);
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += two ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Base64::encode(const std::string &data)
{
    return encodeFromArray(data.data(), data.size());
}

std::string Base64::decode(const std::string &text)
{
    std::string out;
    unsigned value = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=' && count >= 2)
            break;
        const unsigned char bits = DecodeTable[static_cast<unsigned char>(c)];
        if (bits == 255)
            continue;
        value = (value << 6) | bits;
        if (++count == 4) {
            out += char(value >> 16);
            out += char((value >> 8) & 0xff);
            out += char(value & 0xff);
            value = 0;
            count = 0;
        }
    }
    // Two characters hold 12 bits, the last 4 of them filler: "TQ" gives 1232, and 1232 >> 4 is
    // 77, "M". A single left-over character is too short for a byte and is dropped.
    if (count == 2) {
        out += char(value >> 4);
    } else if (count == 3) {
        out += char(value >> 10);
        out += char((value >> 2) & 0xff);
    }
    return out;
}
