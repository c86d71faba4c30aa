#include "upload_log.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

int g_write_log = 0;
FILE *g_info_log = nullptr;
FILE *g_err_log = nullptr;

namespace {

// Shorter values are no secrets: as such they would mask that text in every line. It is also
// the shortest piece of a secret that is masked where an echo cuts one short.
const size_t kMinSecretLength = 8;

std::mutex g_secrets_mutex;
// The secrets in use, as they are.
std::vector<std::string> g_secrets;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int hexAt(const std::string &text, size_t pos, size_t digits)
{
    if (pos + digits > text.size())
        return -1;
    int value = 0;
    for (size_t i = pos; i < pos + digits; ++i) {
        const int digit = hexValue(text[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// The length of a percent-escape or JSON escape at pos and the character it stands for; 0 when
// none begins there.
size_t escapeAt(const std::string &text, size_t pos, char *character)
{
    int value = -1;
    size_t length = 0;
    if (text[pos] == '%') {
        value = hexAt(text, pos + 1, 2);
        length = 3;
    } else if (text[pos] == '\\' && pos + 1 < text.size()) {
        const char next = text[pos + 1];
        if (next == 'u') {
            value = hexAt(text, pos + 2, 4);
            value = value < 0x80 ? value : -1;
            length = 6;
        } else if (next == '"' || next == '\\' || next == '/') {
            value = next;
            length = 2;
        }
    }
    if (value < 0)
        return 0;
    *character = char(value);
    return length;
}

// A text with its escapes undone, and for each of its characters the span of the text it
// came from.
struct Unescaped
{
    std::string text;
    std::vector<std::pair<size_t, size_t>> spans;
};

Unescaped unescaped(const std::string &text)
{
    Unescaped out;
    for (size_t pos = 0; pos < text.size();) {
        char character = text[pos];
        const size_t length = std::max<size_t>(escapeAt(text, pos, &character), 1);
        out.text += character;
        out.spans.emplace_back(pos, pos + length);
        pos += length;
    }
    return out;
}

using Pieces = std::unordered_set<std::string_view>;

// Where the text holds a piece of a secret; spans give the text's positions in the line.
void findPieces(const std::string &text,
                const std::vector<std::pair<size_t, size_t>> *spans,
                const Pieces &pieces,
                std::vector<std::pair<size_t, size_t>> &covered)
{
    for (size_t pos = 0; pos + kMinSecretLength <= text.size(); ++pos) {
        if (!pieces.count(std::string_view(text.data() + pos, kMinSecretLength)))
            continue;
        const size_t last = pos + kMinSecretLength - 1;
        covered.emplace_back(spans ? (*spans)[pos].first : pos,
                             spans ? (*spans)[last].second : last + 1);
    }
}

// Every piece of a secret in use that a line shows, as it is or percent- or JSON-escaped, cut
// short or whole. Where secrets overlap or one holds another (a token that begins with the
// session id), all of what any of them covers goes: nothing of the longer one is left.
void maskValues(std::string &text)
{
    std::vector<std::pair<size_t, size_t>> covered;
    {
        std::lock_guard<std::mutex> lock(g_secrets_mutex);
        if (g_secrets.empty())
            return;
        Pieces pieces;
        for (const std::string &secret : g_secrets) {
            for (size_t pos = 0; pos + kMinSecretLength <= secret.size(); ++pos)
                pieces.insert(std::string_view(secret.data() + pos, kMinSecretLength));
        }
        findPieces(text, nullptr, pieces, covered);
        const Unescaped plain = unescaped(text);
        if (plain.text.size() != text.size())
            findPieces(plain.text, &plain.spans, pieces, covered);
    }
    if (covered.empty())
        return;
    std::sort(covered.begin(), covered.end());
    std::string masked;
    size_t done = 0;
    for (size_t i = 0; i < covered.size();) {
        const size_t start = covered[i].first;
        size_t end = covered[i].second;
        for (++i; i < covered.size() && covered[i].first <= end; ++i)
            end = std::max(end, covered[i].second);
        masked.append(text, done, start - done);
        masked += "***";
        done = end;
    }
    masked.append(text, done, std::string::npos);
    text = std::move(masked);
}

void writeTo(FILE *file, const char *format, va_list args)
{
    if (!file)
        return;
    va_list copy;
    va_copy(copy, args);
    const int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return;
    std::string line(size_t(length), '\0');
    vsnprintf(&line[0], line.size() + 1, format, args);
    maskValues(line);
    fwrite(line.data(), 1, line.size(), file);
    fflush(file);
}

size_t skipSpaces(const std::string &text, size_t pos)
{
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    return pos;
}

// Position after a quote at pos, also when escaped as \" inside a string.
size_t afterQuote(const std::string &text, size_t pos, bool *escaped)
{
    if (pos + 1 < text.size() && text[pos] == '\\' && text[pos + 1] == '"') {
        *escaped = true;
        return pos + 2;
    }
    if (pos < text.size() && text[pos] == '"') {
        *escaped = false;
        return pos + 1;
    }
    return std::string::npos;
}

size_t findNoCase(const std::string &text, const char *name, size_t from)
{
    const size_t length = strlen(name);
    for (size_t pos = from; pos + length <= text.size(); ++pos) {
        if (strncasecmp(text.c_str() + pos, name, length) == 0)
            return pos;
    }
    return std::string::npos;
}

// Masks the value after each "name: value" or "name": "value", also when the text
// is JSON carried inside a JSON string (escaped quotes) or echoed header lines.
void maskNamed(std::string &text, const char *name)
{
    size_t pos = 0;
    while ((pos = findNoCase(text, name, pos)) != std::string::npos) {
        pos += strlen(name);
        bool escaped = false;
        size_t p = afterQuote(text, pos, &escaped);
        p = skipSpaces(text, p == std::string::npos ? pos : p);
        if (p >= text.size() || text[p] != ':')
            continue;
        p = skipSpaces(text, p + 1);
        size_t end;
        const size_t quoted = afterQuote(text, p, &escaped);
        if (quoted != std::string::npos) {
            p = end = quoted;
            if (escaped) {
                end = text.find("\\\"", p);
            } else {
                while (end < text.size() && text[end] != '"')
                    end += text[end] == '\\' ? 2 : 1;
            }
        } else {
            // A header line's value: up to the line end, also an escaped one.
            end = text.find_first_of("\r\n\\\",}", p);
            if (end == p)
                continue;
        }
        if (end == std::string::npos || end > text.size())
            end = text.size();
        text.replace(p, end - p, "***");
        pos = p + 3;
    }
}

// The library's log files hold request details: only their owner may read them.
FILE *openOwnerOnly(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    ::fchmod(fd, 0600); // a file left by an earlier run may be wider
    FILE *file = fdopen(fd, "w");
    if (!file)
        ::close(fd);
    return file;
}

} // namespace

void log_info(const char *format, ...)
{
    if (g_write_log != 1)
        return;
    va_list args;
    va_start(args, format);
    writeTo(g_info_log, format, args);
    va_end(args);
}

void log_error(const char *format, ...)
{
    if (g_write_log == 0)
        return;
    va_list args;
    va_start(args, format);
    writeTo(g_err_log, format, args);
    va_end(args);
}

void open_upload_logs(const std::string &dir)
{
    if (!g_info_log)
        g_info_log = openOwnerOnly(dir + "/upload_info.log");
    if (!g_err_log)
        g_err_log = openOwnerOnly(dir + "/upload_error.log");
}

void close_upload_logs()
{
    if (g_info_log)
        fclose(g_info_log);
    if (g_err_log)
        fclose(g_err_log);
    g_info_log = nullptr;
    g_err_log = nullptr;
}

std::string mask_secrets(std::string text)
{
    const size_t size = text.size();
    // Values before the cut, which would leave the start of one that it runs through.
    maskValues(text);
    // The answer's size is the other side's choice: its start is cut first, so that a
    // secret the cut runs through is still masked to the end.
    if (size > kLogExcerptBytes) {
        size_t length = kLogExcerptBytes;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
        text.resize(length);
    }
    // "token" also covers the X-Token header.
    for (const char *name : {"session_id", "session-id", "token"})
        maskNamed(text, name);
    if (size > kLogExcerptBytes)
        text += "\xe2\x80\xa6 (" + std::to_string(size) + " bytes)";
    return text;
}

std::string mask_value(const std::string &secret)
{
    return secret.empty() ? std::string() : std::string("***");
}

LogSecrets::~LogSecrets()
{
    std::lock_guard<std::mutex> lock(g_secrets_mutex);
    for (const std::string &value : m_added) {
        const auto it = std::find(g_secrets.begin(), g_secrets.end(), value);
        if (it != g_secrets.end())
            g_secrets.erase(it);
    }
}

void LogSecrets::add(const std::string &value)
{
    if (value.size() < kMinSecretLength)
        return;
    std::lock_guard<std::mutex> lock(g_secrets_mutex);
    m_added.push_back(value);
    g_secrets.push_back(value);
}
