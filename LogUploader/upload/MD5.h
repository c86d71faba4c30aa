/*
 * Declares an incremental MD5 hash with one-call helpers for buffers, strings and files.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The 16-byte digest of a buffer.
void md5bin(const void *data, size_t length, unsigned char *digest);

class MD5
{
public:
    MD5();

    void update(const void *data, size_t length);
    // Call it once, after the last update: it mixes the padding into the state. hexdigest calls it
    // too.
    void finish(unsigned char digest[16]);
    std::string hexdigest();

    static std::string md5(const void *data, size_t length);
    static std::string md5(std::string text);
    static std::string md5file(FILE *file);
    static std::string md5file(const char *path);
    static std::string md5sum6(const void *data, size_t length);
    static std::string md5sum6(std::string text);

private:
    void transform(const unsigned char block[64]);

    uint32_t m_state[4];
    // Bytes taken in so far; modulo 64, how many wait in m_buffer.
    uint64_t m_length = 0;
    unsigned char m_buffer[64];
};
