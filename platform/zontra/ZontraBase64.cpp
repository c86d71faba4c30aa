// The client takes Base64::encodeFromArray from this library; the declaration is the
// upload library's, so both stay the same function.
#pragma GCC visibility push(default)
#include "../../LogUploader/upload/Base64.h"
#pragma GCC visibility pop

// Encodes with padding and no line breaks; null data gives an empty string whatever the length.
std::string Base64::encodeFromArray(const char *data, size_t length)
{
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    if (!data)
        return text;
    // Rounds up to whole groups of four characters: 4 bytes need 8.
    text.reserve((length + 2) / 3 * 4);
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    size_t i = 0;
    for (; i + 2 < length; i += 3) {
        // Three bytes form 24 bits, cut into four 6-bit indices: "Man" is 0x4D616E, giving 19, 22,
        // 5, 46, or "TWFu".
        const unsigned value = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        text.push_back(alphabet[value >> 18 & 0x3F]);
        text.push_back(alphabet[value >> 12 & 0x3F]);
        text.push_back(alphabet[value >> 6 & 0x3F]);
        text.push_back(alphabet[value & 0x3F]);
    }
    if (i < length) {
        // One or two bytes remain, with the missing low bits zero: "M" gives "TQ==", "Ma" gives
        // "TWE=".
        unsigned value = bytes[i] << 16;
        if (i + 1 < length)
            value |= bytes[i + 1] << 8;
        text.push_back(alphabet[value >> 18 & 0x3F]);
        text.push_back(alphabet[value >> 12 & 0x3F]);
        text.push_back(i + 1 < length ? alphabet[value >> 6 & 0x3F] : '=');
        text.push_back('=');
    }
    return text;
}
