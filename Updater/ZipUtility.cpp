#include "ZipUtility.h"

#include "Base/FileUtility.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unzip.h>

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

bool ExtractFolder(const QString &target)
{
    return QDir(target).exists() || QDir().mkpath(target);
}

QFile::Permissions EntryPermissions(const QString &name)
{
    const QFile::Permissions readable =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (!name.startsWith(kProgramFolder))
        return readable;
    return readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
}

// Copies the open entry to `out`; with no `out` its data is read and dropped. The entry is
// closed, which checks its CRC, before anything is put in place.
bool CopyEntry(unzFile archive, const QString &name, QIODevice *out)
{
    char buffer[kChunkSize];
    bool ok = out != nullptr;
    int read = 0;
    while ((read = unzReadCurrentFile(archive, buffer, sizeof(buffer))) > 0) {
        if (ok && out->write(buffer, read) != read)
            ok = false;
    }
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

bool ExtractFile(unzFile archive, const QString &name, const QString &target)
{
    if (unzOpenCurrentFile(archive) != UNZ_OK) {
        qCritical() << "unzOpenCurrentFile failed:" << name;
        return false;
    }
    // A folder that cannot be made shows as a file that cannot be written.
    QDir().mkpath(QFileInfo(target).absolutePath());
    // The whole patch is synced once it is all unpacked.
    return FileUtility::WriteFileUnsynced(target, EntryPermissions(name), [&](QIODevice *out) {
        return CopyEntry(archive, name, out);
    });
}

// Unpacks the archive's current entry; false when it could not be written.
bool ExtractEntry(unzFile archive, const QString &outDir)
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
        return ExtractFolder(target);
    return ExtractFile(archive, name, target);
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

    bool allWritten = true;
    for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
        if (!ExtractEntry(archive, outDir))
            allWritten = false;
        if (i + 1 < global.number_entry && unzGoToNextFile(archive) != UNZ_OK) {
            qCritical() << "unzGoToNextFile failed";
            allWritten = false;
            break;
        }
    }
    unzClose(archive);
    // One sync for the whole patch before it is copied into the bundle.
    return allWritten && FileUtility::SyncToDisk(outDir);
}

} // namespace LS
