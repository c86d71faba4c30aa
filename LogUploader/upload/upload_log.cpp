#include "upload_log.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

int g_write_log = 0;
FILE *g_info_log = nullptr;
FILE *g_err_log = nullptr;

namespace {

// Shorter values are no secrets: as such they would mask that text in every line.
const size_t kMinSecretLength = 8;

std::mutex g_secrets_mutex;
// Every form of every secret in use.
std::vector<std::string> g_secrets;

// A text as a JSON string holds it; `solidus` also escapes "/", as some writers do.
std::string jsonEscaped(const std::string &text, bool solidus)
{
    std::string out;
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || (c == '/' && solidus)) {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escape[8];
            snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

// The forms in which a log line may show a secret: as it is, and as a JSON string holds it.
std::vector<std::string> formsOf(const std::string &secret)
{
    std::vector<std::string> forms{secret};
    for (const bool solidus : {false, true}) {
        std::string form = jsonEscaped(secret, solidus);
        if (std::find(forms.begin(), forms.end(), form) == forms.end())
            forms.push_back(std::move(form));
    }
    return forms;
}

// Every appearance of a secret in use, whatever surrounds it. Where secrets overlap or one
// holds another (a token that begins with the session id), all of what any of them covers
// goes: nothing of the longer one is left.
void maskValues(std::string &text)
{
    std::vector<std::pair<size_t, size_t>> covered;
    {
        std::lock_guard<std::mutex> lock(g_secrets_mutex);
        for (const std::string &secret : g_secrets) {
            for (size_t pos = 0; (pos = text.find(secret, pos)) != std::string::npos; ++pos)
                covered.emplace_back(pos, pos + secret.size());
        }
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
    for (std::string &form : formsOf(value)) {
        m_added.push_back(form);
        g_secrets.push_back(std::move(form));
    }
}
