#pragma once

#include <cstddef>

// Mixes the random credential key with the installation's token key; the
// credential service applies the same mix to check the X-Token header.
inline void
mix_upload_token(const unsigned char random[32], const unsigned char key[32], unsigned char out[32])
{
    for (size_t i = 0; i < 32; ++i) {
        const unsigned char x = static_cast<unsigned char>(random[i] ^ key[i]);
        const unsigned shift = i % 7 + 1;
        const unsigned char rotated = static_cast<unsigned char>((x << shift) | (x >> (8 - shift)));
        out[i] = static_cast<unsigned char>((rotated + 3 * i + 11) ^ key[(i + 13) % 32]);
    }
}
