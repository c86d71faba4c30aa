#pragma once

#include <array>
#include <cstddef>
#include <string>

// Standard Base64 with "=" padding. The client takes encodeFromArray from the
// real-time library, which exports the same class; the log uploader links this one.
class Base64
{
public:
    static const std::string Base64Table;
    static const std::array<unsigned char, 256> DecodeTable;

    static std::string encodeFromArray(const char *data, size_t length);
    static std::string encode(const std::string &data);
    static std::string decode(const std::string &text);
};
