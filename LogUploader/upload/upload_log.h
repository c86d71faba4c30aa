#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The library's own two log files. 1 writes both, any other non-zero value only
// the error file, 0 neither.
extern int g_write_log;
extern FILE *g_info_log;
extern FILE *g_err_log;

void log_info(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Whether log_info writes anything.
inline bool info_logged()
{
    return g_write_log == 1;
}
void log_error(const char *format, ...) __attribute__((format(printf, 1, 2)));

void open_upload_logs(const std::string &dir);
void close_upload_logs();

// What a log line holds of an answer or request: its first bytes and its length.
constexpr size_t kLogExcerptBytes = 1024;

// Replaces with "***" the values of session ids and tokens, whether JSON members
// (also inside a JSON text carried as a string) or header lines that an answer
// echoes, so that no credential reaches a log. Names match without regard to case.
// The values of the secrets in use (LogSecrets) are replaced wherever they appear.
// A text longer than kLogExcerptBytes keeps its start and its length.
std::string mask_secrets(std::string text);

// The session ids, tokens and credentials of the requests in progress, for as long as the
// object lives: no log line carries them or any piece of them of 8 characters or more, whatever
// name (or none) the store gives them, as they are, percent-encoded or escaped in a JSON string.
// Values of fewer than 8 characters are no secrets.
class LogSecrets
{
public:
    LogSecrets() = default;
    ~LogSecrets();
    LogSecrets(const LogSecrets &) = delete;
    LogSecrets &operator=(const LogSecrets &) = delete;

    void add(const std::string &value);

private:
    std::vector<std::string> m_added;
};
// "***" for a non-empty secret, the empty text otherwise.
std::string mask_value(const std::string &secret);
