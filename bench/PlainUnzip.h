#pragma once

// What the unpacking benchmarks share: their baseline, a plain minizip loop (open entry, read
// 4096-byte blocks, write with stdio) with no checks and no temporary names, and their timing.

#include <QString>

#include <unzip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

inline bool plainExtract(const QString &zipPath, const std::string &dest)
{
    unzFile zip = unzOpen64(zipPath.toUtf8().constData());
    if (!zip)
        return false;
    bool ok = unzGoToFirstFile(zip) == UNZ_OK;
    char name[512];
    char buffer[4096];
    while (ok) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
            ok = false;
            break;
        }
        const std::filesystem::path target = std::filesystem::path(dest) / name;
        std::filesystem::create_directories(target.parent_path());
        FILE *out = fopen(target.c_str(), "wb");
        if (!out || unzOpenCurrentFile(zip) != UNZ_OK) {
            if (out)
                fclose(out);
            ok = false;
            break;
        }
        int read = 0;
        while ((read = unzReadCurrentFile(zip, buffer, sizeof(buffer))) > 0)
            fwrite(buffer, 1, size_t(read), out);
        fclose(out);
        unzCloseCurrentFile(zip);
        const int next = unzGoToNextFile(zip);
        if (next == UNZ_END_OF_LIST_OF_FILE)
            break;
        ok = next == UNZ_OK;
    }
    unzClose(zip);
    return ok;
}

inline double timed(const std::function<bool()> &work, bool *ok)
{
    const auto begin = std::chrono::steady_clock::now();
    *ok = work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}
