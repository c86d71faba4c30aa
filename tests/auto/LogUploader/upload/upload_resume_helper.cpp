// Uploads one file with the upload library and exits once it is on the store;
// tests kill it part-way and start it again to check the resume.
// Usage: upload_resume_helper <log dir> <config dir> <token key> [file]
#include "upload_sdk.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

std::atomic<bool> g_done{false};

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
    if (argc > 4) {
        std::map<std::string, std::string> headers{{"X-Key-Biz", "log"}, {"X-Key-Uid", "7"}};
        if (upload_file(argv[4], headers) != 0)
            return 4;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!g_done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    destroy_upload_sdk();
    return g_done ? 0 : 5;
}
