/*
 * Unpacks a zip with minizip on a pool thread and reports the result on the thread that made the
 * task. run() calls the static uncompress(), which walks the entries in order, checks each name
 * against the target folder and creates a folder or writes a file. The first entry that fails ends
 * the walk with false; what was written until then stays for the caller to remove. The result
 * signals go through TaskHandOver, whose events event() receives.
 */
#include "UncompressZipTask.h"

#include "Common/TaskHandOver.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unzip.h>

#include <vector>

namespace LS {
namespace {

constexpr int kChunk = 4096;
constexpr uLong kDosFolder = 0x10;
constexpr uLong kUnixTypeMask = 0170000;
constexpr uLong kUnixFolder = 0040000;

bool IsFolderEntry(const unz_file_info64 &info, const QString &name)
{
    // The upper 16 bits hold the Unix mode: 040755 masked with 0170000 gives 0040000, a folder,
    // while 0100644 gives 0100000, a file.
    const uLong unixMode = info.external_fa >> 16;
    return (info.external_fa & kDosFolder) != 0 || (unixMode & kUnixTypeMask) == kUnixFolder ||
           name.endsWith(QLatin1Char('/'));
}

// The entry's path below destDir, or empty when the name is absolute or leaves it.
QString SafeTarget(const QString &destDir, const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(name))
        return QString();
    // Whole parts are compared, so "a/../b" is refused and "a..b" passes.
    const QStringList parts = name.split(QLatin1Char('/'));
    if (parts.contains(QStringLiteral("..")))
        return QString();
    return destDir + QLatin1Char('/') + name;
}

bool ExtractCurrent(unzFile zip, const QString &target)
{
    // A package may list a file without an entry for its folder, so the parent is made here.
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    QFile out(target);
    if (!out.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return false;
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    char buffer[kChunk];
    int read = 0;
    bool ok = true;
    while ((read = unzReadCurrentFile(zip, buffer, kChunk)) > 0) {
        if (out.write(buffer, read) != read) {
            ok = false;
            break;
        }
    }
    // A write error leaves the loop with read above zero, so ok carries it; a negative read is
    // minizip's own error.
    if (read < 0)
        ok = false;
    // Reports a checksum mismatch once the whole entry has been read.
    if (unzCloseCurrentFile(zip) != UNZ_OK)
        ok = false;
    return ok;
}

bool ExtractAll(unzFile zip, const QString &destDir)
{
    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK)
        return false;
    if (global.number_entry == 0)
        return true;
    if (unzGoToFirstFile(zip) != UNZ_OK)
        return false;
    for (;;) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        // The first call gives the name's length, the second fills the name; the extra byte keeps
        // it zero-terminated.
        std::vector<char> nameBuffer(info.size_filename + 1, '\0');
        if (unzGetCurrentFileInfo64(zip, &info, nameBuffer.data(), uLong(nameBuffer.size()),
                                    nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        QString name = QString::fromUtf8(nameBuffer.data());
        // Must come before SafeTarget, which splits at '/' only: "..\x" would otherwise pass as a
        // single part.
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString target = SafeTarget(destDir, name);
        if (target.isEmpty()) {
            qWarning() << "refusing package entry outside its folder:" << name;
            return false;
        }
        if (IsFolderEntry(info, name)) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!ExtractCurrent(zip, target)) {
            return false;
        }
        const int next = unzGoToNextFile(zip);
        if (next == UNZ_END_OF_LIST_OF_FILE)
            return true;
        if (next != UNZ_OK)
            return false;
    }
}

// An archive without entries is its end record alone, which minizip cannot open.
bool IsEmptyArchive(const QString &zipPath)
{
    QFile file(zipPath);
    // The end record has 22 fixed bytes and a comment whose length fits 16 bits; a 5-byte comment
    // makes a file of 27 bytes.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 22 || file.size() > 22 + 0xffff)
        return false;
    const QByteArray head = file.read(22);
    const uchar *p = reinterpret_cast<const uchar *>(head.constData());
    const int entries = p[10] | (p[11] << 8);
    const int comment = p[20] | (p[21] << 8);
    return head.startsWith(QByteArray("PK\x05\x06", 4)) && entries == 0 &&
           file.size() == 22 + comment;
}

} // namespace

UncompressZipTask::UncompressZipTask(const QString &zipPath, const QString &destDir)
    : m_zipPath(zipPath), m_destDir(destDir)
{
    // Deleted on its own thread once its signal is out (TaskHandOver), not by the pool.
    setAutoDelete(false);
}

bool UncompressZipTask::uncompress(const QString &zipPath, const QString &destDir)
{
    unzFile zip = unzOpen64(zipPath.toUtf8().constData());
    // minizip also gives no handle for a missing or damaged file; that stays a failure, and only
    // an empty package passes.
    if (!zip)
        return IsEmptyArchive(zipPath);
    const bool ok = ExtractAll(zip, QDir::cleanPath(destDir));
    unzClose(zip);
    return ok;
}

void UncompressZipTask::run()
{
    if (!uncompress(m_zipPath, m_destDir)) {
        TaskHandOver::finish(this, [this] { onUncompressFailed(); });
        return;
    }
    qInfo() << "Uncompress Course Cache Success";
    TaskHandOver::finish(this, [this] { emit taskFinished(); });
}

bool UncompressZipTask::event(QEvent *event)
{
    return TaskHandOver::deliver(event) || QObject::event(event);
}

void UncompressZipTask::onUncompressFailed()
{
    qCritical() << "Uncompress Course Cache Failed";
    emit taskFailed();
}

} // namespace LS
