/*
 * Lays out the folders an updater test works in and reads back what the updater did to them. The
 * bundle, the update folder, the update information file and the record left by the started client
 * lie below one root. The object holds nothing but that root, so its methods go to the disk and
 * see what other programs changed in the meantime. A test creates the folders, installs programs,
 * publishes patch files and then writes the update information whose entries name those files.
 * Failed writes come back as false and are left to the caller to check.
 */
#pragma once

#include "ZipTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace LS {
namespace Test {

// A temporary application bundle for the updater (Contents/MacOS, Resources with
// "version" and "hosts.ini", Frameworks) and the update folder the local service
// serves under "/update/".
class UpdaterTestBundle
{
public:
    // Stores the path and no more: nothing is created before create() runs, and nothing is removed
    // on destruction.
    explicit UpdaterTestBundle(const QString &root) : m_root(root) {}

    QString contents() const { return m_root + QStringLiteral("/Veltro/Contents"); }
    // Ends in a slash, unlike resourcesDir(), because callers append a file name to it directly.
    QString programDir() const { return contents() + QStringLiteral("/MacOS/"); }
    QString resourcesDir() const { return contents() + QStringLiteral("/Resources"); }
    QString updateRoot() const { return m_root + QStringLiteral("/updates"); }
    QString updateInfoPath() const { return m_root + QStringLiteral("/update_info.json"); }
    QString clientRecord() const { return m_root + QStringLiteral("/client-started"); }

    // Can run again on an existing bundle: mkpath accepts folders that are there, and hosts.ini is
    // written anew, so settings from an earlier call do not linger. extraSettings has to bring its
    // own line ends.
    bool create(const QString &updateBaseUrl, const QByteArray &extraSettings = QByteArray()) const
    {
        for (const char *folder : {"/MacOS", "/Resources", "/Frameworks"}) {
            if (!QDir().mkpath(contents() + QLatin1String(folder)))
                return false;
        }
        return QDir().mkpath(platformFolder()) &&
               writeFile(resourcesDir() + QStringLiteral("/hosts.ini"),
                         "UPDATE_BASE_URL=" + updateBaseUrl.toUtf8() + "\n" + extraSettings);
    }

    bool install(const QString &program, const QString &name) const
    {
        const QString target = programDir() + name;
        // QFile::copy refuses to overwrite, so an earlier copy has to go first. The copy takes
        // over the permissions of the source, which keeps the program executable.
        QFile::remove(target);
        return QFile::copy(program, target);
    }

    QString platformFolder() const
    {
        return updateRoot() + QStringLiteral("/client/classroom-mac");
    }

    // Serves a file of an entry's version folder.
    bool publish(const QString &version, const QString &name, const QByteArray &content) const
    {
        const QString folder = platformFolder() + QLatin1Char('/') + version;
        return QDir().mkpath(folder) && writeFile(folder + QLatin1Char('/') + name, content);
    }

    // The digest is taken over the finished archive, not over its entries, and is written as
    // lower-case hex. md5 stays untouched when the archive cannot be written.
    bool publishZip(const QString &version,
                    const QString &name,
                    const ZipEntries &entries,
                    QByteArray *md5 = nullptr) const
    {
        const QString folder = platformFolder() + QLatin1Char('/') + version;
        const QString path = folder + QLatin1Char('/') + name;
        if (!QDir().mkpath(folder) || !WriteZip(path, entries))
            return false;
        if (md5) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            *md5 = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
        }
        return true;
    }

    // Entries in file order (the updater works through them in reverse).
    bool writeUpdateInfo(const QList<QJsonObject> &entries) const
    {
        QJsonArray patches;
        for (const QJsonObject &entry : entries)
            patches.append(entry);
        QJsonObject info{{QStringLiteral("latestVer"), QStringLiteral("2.0.5")},
                         {QStringLiteral("installer"), QStringLiteral("Veltro.dmg")},
                         {QStringLiteral("patches"), patches}};
        return writeFile(updateInfoPath(), QJsonDocument(info).toJson());
    }

    bool setVersion(const QByteArray &version) const
    {
        return writeFile(resourcesDir() + QStringLiteral("/version"), version);
    }
    // Returns the bytes as stored, a trailing newline included, so "2.0.3\n" and "2.0.3" compare
    // as different.
    QByteArray version() const { return readFile(resourcesDir() + QStringLiteral("/version")); }

    // The stand-in client's record: its working folder, then its arguments.
    QStringList clientStart() const
    {
        const QByteArray content = readFile(clientRecord());
        // A record that cannot be opened reads as null: the client has not started yet.
        if (content.isNull())
            return QStringList();
        QStringList lines = QString::fromUtf8(content).split(QLatin1Char('\n'));
        // Each line of the record ends in a newline, so the split leaves an empty last piece:
        // "/dir\na=1\n" gives three pieces, of which two are kept.
        lines.removeLast();
        return lines;
    }

    // Replaces what the file held. The parent folder must exist, and a short write counts as a
    // failure.
    static bool writeFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QString m_root;
};

// diffPatchSize follows from the name alone: 1024 with a patch, 0 without one, whatever the real
// length of the archive.
inline QJsonObject PatchEntry(const QString &version,
                              const QString &diffPatch = QString(),
                              const QString &configUrl = QString(),
                              bool force = false,
                              const QString &md5 = QString())
{
    return QJsonObject{
        {QStringLiteral("version"), version},
        {QStringLiteral("date"), QStringLiteral("2026-12-01")},
        {QStringLiteral("diffPatch"), diffPatch},
        {QStringLiteral("diffPatchSize"), diffPatch.isEmpty() ? 0 : 1024},
        {QStringLiteral("md5File"), md5},
        {QStringLiteral("configUrl"), configUrl},
        {QStringLiteral("updateLog"), QString(QStringLiteral("更新内容 ") + version)},
        {QStringLiteral("forceUpdate"), force},
        {QStringLiteral("totalUpdate"), false}};
}

} // namespace Test
} // namespace LS
