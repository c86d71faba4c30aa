#pragma once

// What the unpacking benchmarks share: their packages of random files, their baseline, a plain
// minizip loop (open entry, read 4096-byte blocks, write with stdio) with no checks and no
// temporary names, and their timing.

#include "ZipFixture.h"

#include <QFileInfo>
#include <QString>

#include <unzip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

// Writes a package of files of the same size named by their index, their bytes drawn from 64
// symbols (deflate keeps about three quarters of them) in the seed's sequence; its size in
// bytes, or -1 when it could not be written.
inline qint64 writeRandomZip(const QString &path,
                             int count,
                             int size,
                             unsigned seed,
                             const std::function<QString(int)> &nameOf)
{
    std::mt19937 random(seed);
    QList<ZipFixture::Entry> entries;
    for (int i = 0; i < count; ++i) {
        QByteArray data(size, Qt::Uninitialized);
        for (char &c : data)
            c = char('0' + (random() & 63));
        entries.append({nameOf(i).toUtf8(), data, 0});
    }
    if (!ZipFixture::write(path, entries))
        return -1;
    return QFileInfo(path).size();
}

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
