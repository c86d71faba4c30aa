// Uploads one file with the upload library and exits once it is on the store;
// tests kill it part-way and start it again to check the resume. Like the log uploader, a
// restart may hand the same file over again, at once or only once the upload that the
// library resumed has ended ("after"); it may stay a while after the upload (linger, in ms),
// so that whatever the library does next shows.
// Usage: upload_resume_helper <log dir> <config dir> <token key> [file [linger [after]]]
#include "upload_sdk.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

std::atomic<bool> g_done{false};

bool handOver(const char *path)
{
    std::map<std::string, std::string> headers{{"X-Key-Biz", "log"}, {"X-Key-Uid", "7"}};
    return upload_file(path, headers) == 0;
}

void onProgress(const char *, int percent, void *)
{
    printf("progress %d\n", percent);
    fflush(stdout);
    if (percent == 100)
        g_done = true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4)
        return 2;
    set_upload_token_key(argv[3]);
    if (!init_upload_sdk(argv[1], argv[2], nullptr, "pd"))
        return 3;
    register_progress(onProgress, nullptr);
    const bool afterwards = argc > 6 && strcmp(argv[6], "after") == 0;
    if (argc > 4 && !afterwards && !handOver(argv[4]))
        return 4;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!g_done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (afterwards && !handOver(argv[4]))
        return 4;
    if (argc > 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(atoi(argv[5])));
    destroy_upload_sdk();
    return g_done ? 0 : 5;
}
