/*
 * Decides whether a string is an acceptable host name in one pass over its labels, then looks the
 * last label up in a delimited list of top-level domains.
 */
#include "host_check.h"

#include <string.h>

#include "tld_list.inc"

namespace ReliableSdk {

namespace {

bool isLabelChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           c == '-';
}

bool isKnownTopLevel(const char *label, size_t length)
{
    // Framed as "|label|" so that a label never matches part of another.
    char framed[70];
    // The limit also protects the array: 63 characters, two bars and the terminator take 66 of its
    // 70 bytes.
    if (length == 0 || length > 63)
        return false;
    framed[0] = '|';
    memcpy(framed + 1, label, length);
    framed[length + 1] = '|';
    framed[length + 2] = '\0';
    return strstr(kTopLevelDomains, framed) != nullptr;
}

} // namespace

bool is_valid_host_name(const char *host)
{
    const size_t length = host ? strlen(host) : 0;
    if (length == 0 || length > 253 || host[0] == '.' || host[length - 1] == '.' ||
        host[length - 1] == '-')
        return false;
    size_t labelStart = 0;
    // Runs up to and including the terminator, which closes the last label as a dot closes the
    // others. In "a-b.com" the dot at 3 ends a label of length 3, and the terminator at 7 ends
    // "com".
    for (size_t i = 0; i <= length; ++i) {
        const char c = host[i];
        if (c == '.' || c == '\0') {
            const size_t labelLength = i - labelStart;
            // The empty-label test comes first, so host[i - 1] is read only inside the label.
            if (labelLength == 0 || labelLength > 63 || host[i - 1] == '-')
                return false;
            if (c == '\0')
                return isKnownTopLevel(host + labelStart, labelLength);
            labelStart = i + 1;
            continue;
        }
        if (!isLabelChar(c) || (c == '-' && i == labelStart))
            return false;
    }
    return false;
}

} // namespace ReliableSdk
