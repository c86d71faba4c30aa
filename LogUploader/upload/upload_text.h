#pragma once

#include <string>
#include <strings.h>

// Small text checks shared by the upload entry points and the transfer code.
namespace upload_text {

// Header values and names must not carry a line break into a request.
inline bool hasLineBreak(const std::string &text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// The last part of a path with either separator.
inline std::string baseName(const std::string &path)
{
    size_t pos = path.rfind('\\');
    if (pos == std::string::npos)
        pos = path.rfind('/');
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

// 32 hexadecimal characters.
inline bool isMd5(const std::string &md5)
{
    return md5.size() == 32 && md5.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

inline bool isHttps(const std::string &url)
{
    return strncasecmp(url.c_str(), "https://", 8) == 0;
}

} // namespace upload_text
