#include "ZipUtility.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <unzip.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LS {

namespace {

constexpr int kNameBufferSize = 256;
constexpr int kChunkSize = 1024;
const QLatin1String kProgramFolder("Contents/MacOS/");

// Archives made on other systems separate folders with "\".
QString NormalisedName(const char *raw)
{
    QString name = QString::fromUtf8(raw);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

// An entry may only name a place inside the output folder.
bool IsSafeName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false; // a drive letter
    const QStringList parts = name.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

mode_t EntryMode(const QString &name)
{
    return name.startsWith(kProgramFolder) ? 0755 : 0644;
}

bool WriteAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

// Copies the open entry to `fd`; with no file its data is read and dropped. The entry is
// closed, which checks its CRC. Small entries, most of a patch, go out in one write.
bool CopyEntry(unzFile archive, const QString &name, int fd)
{
    char buffer[64 * kChunkSize];
    size_t held = 0;
    bool ok = fd >= 0;
    int read = 0;
    while ((read = unzReadCurrentFile(archive, buffer + held, kChunkSize)) > 0) {
        held += size_t(read);
        if (held + kChunkSize > sizeof(buffer)) {
            ok = ok && WriteAll(fd, buffer, held);
            held = 0;
        }
    }
    ok = ok && WriteAll(fd, buffer, held);
    if (read < 0) {
        qCritical() << "unzReadCurrentFile failed:" << name << read;
        ok = false;
    }
    if (unzCloseCurrentFile(archive) != UNZ_OK) {
        qCritical() << "entry damaged:" << name;
        ok = false;
    }
    return ok;
}

// The folders known to exist below the output folder, so that each is made once.
class Folders
{
public:
    bool make(const QString &path)
    {
        if (m_made.contains(path))
            return true;
        if (!QDir().mkpath(path))
            return false;
        m_made.insert(path);
        return true;
    }

private:
    QSet<QString> m_made;
};

// The output folder as a whole is the temporary that the copy into the bundle commits, so an
// entry is written straight to its name; one that fails leaves nothing under it.
bool ExtractFile(unzFile archive, const QString &name, const QString &target, Folders &folders)
{
    if (unzOpenCurrentFile(archive) != UNZ_OK) {
        qCritical() << "unzOpenCurrentFile failed:" << name;
        return false;
    }
    // A folder that cannot be made shows as a file that cannot be opened.
    folders.make(target.left(target.lastIndexOf(QLatin1Char('/'))));
    const QByteArray path = QFile::encodeName(target);
    const int fd =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        qCritical() << "cannot write" << target << strerror(errno);
    bool ok = CopyEntry(archive, name, fd);
    if (fd >= 0) {
        ok = ::fchmod(fd, EntryMode(name)) == 0 && ok;
        ok = ::close(fd) == 0 && ok;
        if (!ok) {
            qCritical() << "cannot write" << target;
            ::unlink(path.constData());
        }
    }
    return ok;
}

// Unpacks the archive's current entry; false when it could not be written.
bool ExtractEntry(unzFile archive, const QString &outDir, Folders &folders)
{
    unz_file_info64 info;
    char rawName[kNameBufferSize] = {};
    if (unzGetCurrentFileInfo64(archive, &info, rawName, sizeof(rawName), nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
        qCritical() << "unzGetCurrentFileInfo64 failed";
        return false;
    }
    if (info.size_filename >= sizeof(rawName)) {
        qCritical() << "entry name too long, refused:"
                    << QString::fromUtf8(rawName, int(sizeof(rawName)));
        return false;
    }
    const QString name = NormalisedName(rawName);
    if (!IsSafeName(name)) {
        qCritical() << "entry outside the output folder, refused:" << name;
        return false;
    }
    const QString target = outDir + QLatin1Char('/') + name;
    if (name.endsWith(QLatin1Char('/')))
        return folders.make(target.left(target.size() - 1));
    return ExtractFile(archive, name, target, folders);
}

} // namespace

bool ZipUtility::ZipUncompress(QString zipPath, QString &outDir)
{
    const QFileInfo archiveInfo(zipPath);
    if (!archiveInfo.isFile())
        return false;
    if (archiveInfo.suffix().toLower() != QLatin1String("zip"))
        return false;
    outDir = zipPath.left(zipPath.lastIndexOf(QLatin1Char('.')));
    QDir().mkpath(outDir);

    zlib_filefunc64_def fileFunctions;
    fill_fopen64_filefunc(&fileFunctions);
    unzFile archive = unzOpen2_64(QFile::encodeName(zipPath).constData(), &fileFunctions);
    if (!archive) {
        qCritical() << "unzOpen file failed";
        return false;
    }
    unz_global_info64 global;
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK) {
        qCritical() << "unzGetGlobalInfo64 failed";
        unzClose(archive);
        return false;
    }

    Folders folders;
    bool allWritten = true;
    for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
        if (!ExtractEntry(archive, outDir, folders))
            allWritten = false;
        if (i + 1 < global.number_entry && unzGoToNextFile(archive) != UNZ_OK) {
            qCritical() << "unzGoToNextFile failed";
            allWritten = false;
            break;
        }
    }
    unzClose(archive);
    return allWritten;
}

} // namespace LS
