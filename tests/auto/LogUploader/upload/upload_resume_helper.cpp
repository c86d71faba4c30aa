// Uploads one file with the upload library and exits once its upload has ended; tests kill it
// part-way and start it again to check the resume.
// Usage: upload_resume_helper <log dir> <config dir> <token key> [option...]
//   file=<path>          the file to hand over (none: only what the library resumes)
//   md5=<hex>            hand it over with this hash, as the cloud drive does; when the
//                        hand-over is refused (the file went), cancel the upload, as the
//                        drive does, and end
//   header=<name>=<value> a header of the hand-over (repeatable; default: a log upload's)
//   env=<name>           the environment of "upload.json" (default pd)
//   after                hand the file over only once the upload the library resumed has
//                        ended, as the log uploader may after a restart
//   linger=<ms>          stay that long after the end, so that whatever the library does
//                        next shows
//   io                   print at the end how many bytes the process read ("read <bytes>")
//   list                 print what waiting_uploads lists at the start ("waiting <path>
//                        elsewhere" or "waiting <path> here") and end at once
//   pause                after the first chunk the store took, print "paused" and send no
//                        further until a line comes on the standard input
// The hand-over's result is printed as "hand-over <result>" once the call returned; just before
// the call, "handing over" goes to the standard error. Every report is printed as
// "progress <percent>"; a change of what waiting_uploads lists, which reports no hand-over, as
// "waiting changed".
#include "upload_sdk.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> g_ended{false};
bool g_pause = false;

struct Options
{
    std::string file;
    std::string md5;
    std::string env = "pd";
    std::map<std::string, std::string> headers;
    bool after = false;
    bool io = false;
    bool list = false;
    int lingerMs = 0;
};

// The bytes read through read calls so far, files and sockets alike.
long long bytesRead()
{
    FILE *io = fopen("/proc/self/io", "r");
    long long read = -1;
    if (io) {
        if (fscanf(io, "rchar: %lld", &read) != 1)
            read = -1;
        fclose(io);
    }
    return read;
}

bool startsWith(const char *text, const char *prefix, const char **rest)
{
    const size_t length = strlen(prefix);
    if (strncmp(text, prefix, length) != 0)
        return false;
    *rest = text + length;
    return true;
}

bool handOver(const Options &options)
{
    std::map<std::string, std::string> headers = options.headers;
    if (headers.empty())
        headers = {{"X-Key-Biz", "log"}, {"X-Key-Uid", "7"}};
    const char *path = options.file.c_str();
    fprintf(stderr, "handing over\n");
    const int result = options.md5.empty() ? upload_file(path, headers)
                                           : upload_file_hashed(path, headers, options.md5.c_str());
    printf("hand-over %d\n", result);
    fflush(stdout);
    return result == 0;
}

void onProgress(const char *, int percent, void *)
{
    if (percent == UPLOAD_WAITING_CHANGED) {
        printf("waiting changed\n");
        fflush(stdout);
        return;
    }
    printf("progress %d\n", percent);
    fflush(stdout);
    // Reported by the sending thread between two chunks: the upload waits here.
    if (g_pause && percent >= 0 && percent < 100) {
        g_pause = false;
        printf("paused\n");
        fflush(stdout);
        char line[16];
        if (!fgets(line, sizeof line, stdin))
            return;
    }
    if (percent == 100 || percent == UPLOAD_FILE_CHANGED)
        g_ended = true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4)
        return 2;
    Options options;
    for (int i = 4; i < argc; ++i) {
        const char *rest = nullptr;
        if (startsWith(argv[i], "file=", &rest)) {
            options.file = rest;
        } else if (startsWith(argv[i], "md5=", &rest)) {
            options.md5 = rest;
        } else if (startsWith(argv[i], "env=", &rest)) {
            options.env = rest;
        } else if (startsWith(argv[i], "linger=", &rest)) {
            options.lingerMs = atoi(rest);
        } else if (startsWith(argv[i], "header=", &rest)) {
            const char *equals = strchr(rest, '=');
            if (!equals)
                return 2;
            options.headers[std::string(rest, equals)] = equals + 1;
        } else if (strcmp(argv[i], "after") == 0) {
            options.after = true;
        } else if (strcmp(argv[i], "io") == 0) {
            options.io = true;
        } else if (strcmp(argv[i], "list") == 0) {
            options.list = true;
        } else if (strcmp(argv[i], "pause") == 0) {
            g_pause = true;
        } else {
            return 2;
        }
    }
    set_upload_token_key(argv[3]);
    // Before the start: an upload the library resumes at its start may end before the start has
    // returned, and its report would go to nobody.
    register_progress(onProgress, nullptr);
    if (!init_upload_sdk(argv[1], argv[2], nullptr, options.env.c_str()))
        return 3;
    if (options.list) {
        std::vector<waiting_upload> waiting;
        waiting_uploads(waiting);
        for (const waiting_upload &upload : waiting)
            printf("waiting %s %s\n", upload.path.c_str(), upload.elsewhere ? "elsewhere" : "here");
        fflush(stdout);
        destroy_upload_sdk();
        return 0;
    }
    const bool handsOver = !options.file.empty();
    if (handsOver && !options.after && !handOver(options)) {
        if (options.md5.empty())
            return 4;
        printf("cancel %d\n", cancel_upload(options.file.c_str()));
        g_ended = true;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!g_ended && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (handsOver && options.after && !handOver(options))
        return 4;
    if (options.lingerMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(options.lingerMs));
    destroy_upload_sdk();
    if (options.io)
        printf("read %lld\n", bytesRead());
    return g_ended ? 0 : 5;
}
