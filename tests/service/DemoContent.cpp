// ls_demo_content <folder>: makes the local service's demo content in the folder.

#include "DemoContent.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>
#include <QTextStream>

#include <zip.h>

namespace LS {
namespace Test {

namespace {

// One stream for the whole program, created on first use. Callers end their messages with
// Qt::endl, which also flushes them.
QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

} // namespace

DemoContentWriter::DemoContentWriter(const QString &root) : m_root(root) {}

QString DemoContentWriter::path(const QString &relative) const
{
    return m_root + QLatin1Char('/') + relative;
}

// The bytes go to a temporary file that replaces the target only on commit, so a failed write
// leaves an existing file as it was. Missing parent folders are created first.
bool DemoContentWriter::write(const QString &relative, const QByteArray &bytes)
{
    const QString target = path(relative);
    QSaveFile file(target);
    if (!QDir().mkpath(QFileInfo(target).path()) || !file.open(QIODevice::WriteOnly) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        err() << "cannot write " << target << Qt::endl;
        return false;
    }
    return true;
}

// The picture is encoded in memory first, so a failed encoding never touches the disk.
bool DemoContentWriter::writePng(const QString &relative, const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        err() << "cannot draw " << relative << Qt::endl;
        return false;
    }
    return write(relative, png);
}

// Packs every file below the folder under its path relative to it, so the folder's own name is not
// in the archive. The archive grows in a ".part" file and takes its final name only when complete.
bool DemoContentWriter::zipFolder(const QString &folder, const QString &zipRelative)
{
    const QDir source(path(folder));
    QStringList files;
    QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << source.relativeFilePath(it.next());
    files.sort(); // the same package every time
    const QString target = path(zipRelative);
    const QString part = target + QStringLiteral(".part");
    zipFile zip = zipOpen64(QFile::encodeName(part).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const QString &name : qAsConst(files)) {
        QFile in(source.filePath(name));
        if (!in.open(QIODevice::ReadOnly)) {
            ok = false;
            break;
        }
        const QByteArray data = in.readAll();
        zip_fileinfo info = {};
        // Zip keeps Unix permissions in the upper 16 bits: a regular file, writable by its owner
        // and readable by all.
        info.external_fa = 0100644ul << 16;
        ok = zipOpenNewFileInZip64(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0,
                                   nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
             zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) == ZIP_OK;
        zipCloseFileInZip(zip);
        if (!ok)
            break;
    }
    zipClose(zip, nullptr);
    // The archive has been closed by now, which writes its directory. QFile::rename does not
    // overwrite, so an older package has to go first.
    if (!ok || (QFile::exists(target) && !QFile::remove(target)) || !QFile::rename(part, target)) {
        QFile::remove(part);
        err() << "cannot pack " << folder << Qt::endl;
        return false;
    }
    return true;
}

} // namespace Test
} // namespace LS

// Exits with 2 for wrong arguments, 1 when any step fails and 0 on success.
int main(int argc, char *argv[])
{
    // Pictures and documents are drawn without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        LS::Test::err() << "usage: ls_demo_content <folder>" << Qt::endl;
        return 2;
    }
    const QString root = QDir(args.at(1)).absolutePath();
    LS::Test::DemoContentWriter out(root);
    for (const LS::Test::DemoContentMaker make : LS::Test::demoContentMakers()) {
        if (!make(out))
            return 1;
    }
    // Packing comes after all makers have run, because it looks for the "*.h5" folders in the
    // finished content.
    QDirIterator packages(root, {QStringLiteral("*.h5")}, QDir::Dirs, QDirIterator::Subdirectories);
    while (packages.hasNext()) {
        const QString folder = QDir(root).relativeFilePath(packages.next());
        // Dropping the three characters of ".h5" turns "a/b.h5" into "a/b.zip" beside the folder.
        if (!out.zipFolder(folder, folder.left(folder.size() - 3) + QStringLiteral(".zip")))
            return 1;
    }
    // The marker is written last, so a run that fails earlier does not create it.
    return out.write(QStringLiteral(".complete"), QByteArrayLiteral("demo content\n")) ? 0 : 1;
}
