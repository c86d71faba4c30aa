#include "upload_log.h"

#include <cstdarg>

int g_write_log = 0;
FILE *g_info_log = nullptr;
FILE *g_err_log = nullptr;

namespace {

void writeTo(FILE *file, const char *format, va_list args)
{
    if (!file)
        return;
    vfprintf(file, format, args);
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

void maskMember(std::string &text, const std::string &key)
{
    size_t pos = 0;
    while ((pos = text.find(key, pos)) != std::string::npos) {
        pos += key.size();
        bool escaped = false;
        size_t p = afterQuote(text, pos, &escaped);
        if (p == std::string::npos)
            continue;
        p = skipSpaces(text, p);
        if (p >= text.size() || text[p] != ':')
            continue;
        p = afterQuote(text, skipSpaces(text, p + 1), &escaped);
        if (p == std::string::npos)
            continue;
        size_t end = p;
        if (escaped) {
            end = text.find("\\\"", p);
        } else {
            while (end < text.size() && text[end] != '"')
                end += text[end] == '\\' ? 2 : 1;
        }
        if (end == std::string::npos || end > text.size())
            end = text.size();
        text.replace(p, end - p, "***");
        pos = p + 3;
    }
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
        g_info_log = fopen((dir + "/upload_info.log").c_str(), "w");
    if (!g_err_log)
        g_err_log = fopen((dir + "/upload_error.log").c_str(), "w");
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
    maskMember(text, "session_id");
    maskMember(text, "token");
    return text;
}

std::string mask_value(const std::string &secret)
{
    return secret.empty() ? std::string() : std::string("***");
}
