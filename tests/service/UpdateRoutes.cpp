/*
 * Serves update information and, in demo mode, a complete small update to go with it. The demo
 * path raises the version, packs the new number into a zip built in memory, describes that zip in
 * the JSON and adds a route for its bytes. Without demo mode the JSON comes from a file in
 * updateDir or falls back to an answer without patches. Everything is prepared at registration
 * except that file, which is read for each request.
 */
#include "UpdateRoutes.h"

#include "LocalService.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <zlib.h>

#include <climits>

namespace LS {
namespace Test {

namespace {

const QString kUpdateFolder = QStringLiteral("/update/client/classroom-mac/");
const QString kDemoPatch = QStringLiteral("demo_patch.zip");

QByteArray updateInfo(const QString &latest, const QJsonArray &patches = {})
{
    return QJsonDocument(QJsonObject{{QStringLiteral("latestVer"), latest},
                                     {QStringLiteral("installer"), QString()},
                                     {QStringLiteral("patches"), patches}})
        .toJson(QJsonDocument::Compact);
}

// Zip fields are little-endian: 0x0800 goes out as 00 08. put32 builds on this and sends the low
// half first.
void put16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xff)).append(char(value >> 8));
}

void put32(QByteArray &out, quint32 value)
{
    put16(out, quint16(value & 0xffff));
    put16(out, quint16(value >> 16));
}

} // namespace

QString nextDemoVersion(const QString &version)
{
    QStringList parts = version.trimmed().split(QLatin1Char('.'));
    bool number = false;
    // split keeps empty parts, so the list has at least one entry even for an empty version.
    const int last = parts.constLast().toInt(&number);
    // "1.2.9" becomes "1.2.10" and "1.2.beta" becomes "1.2.beta.1". INT_MAX also takes the ".1"
    // way, since adding one would overflow.
    if (!number || last < 0 || last == INT_MAX)
        return version.trimmed() + QStringLiteral(".1");
    parts.last() = QString::number(last + 1);
    return parts.join(QLatin1Char('.'));
}

QByteArray storedZip(const QString &name, const QByteArray &content)
{
    const QByteArray fileName = name.toUtf8();
    const quint32 crc = quint32(
        crc32(0, reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size())));
    // The run of fields that the local header and the directory entry have in common, in the same
    // order. Writing both from here keeps them equal; the two sizes match because nothing is
    // compressed.
    const auto common = [&](QByteArray &out) {
        put16(out, 20);     // version needed
        put16(out, 0x0800); // names in UTF-8
        put16(out, 0);      // stored
        put16(out, 0);      // time
        put16(out, 0x21);   // date: 1980-01-01
        put32(out, crc);
        put32(out, quint32(content.size()));
        put32(out, quint32(content.size()));
        put16(out, quint16(fileName.size()));
        put16(out, 0); // extra field
    };
    QByteArray zip;
    put32(zip, 0x04034b50);
    common(zip);
    zip += fileName + content;
    // The end record must point at the directory, so its position is taken before it is appended.
    // A one-byte name with two bytes of content puts it at 30 + 1 + 2 = 33.
    const quint32 directoryAt = quint32(zip.size());
    QByteArray directory;
    put32(directory, 0x02014b50);
    put16(directory, 20); // made by
    common(directory);
    put16(directory, 0); // comment
    put16(directory, 0); // disk
    put16(directory, 0); // internal attributes
    put32(directory, 0); // external attributes
    put32(directory, 0); // offset of the local header
    directory += fileName;
    zip += directory;
    // End record: two disk numbers, the entry count twice, then the directory's size and position
    // and an empty comment.
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, 1);
    put16(zip, 1);
    put32(zip, quint32(directory.size()));
    put32(zip, directoryAt);
    put16(zip, 0);
    return zip;
}

void registerUpdateRoutes(LocalService &service, const QString &updateDir, const QString &demoFrom)
{
    QByteArray answer = updateInfo(QStringLiteral(LS_CLIENT_VERSION));
    if (!demoFrom.isEmpty()) {
        const QString next = nextDemoVersion(demoFrom);
        // Size and MD5 below are taken from these same bytes that the route serves, so the entry
        // always matches the download.
        const QByteArray patch =
            storedZip(QStringLiteral("Contents/Resources/version"), next.toUtf8());
        const QJsonObject entry{
            {QStringLiteral("version"), next},
            {QStringLiteral("date"), QStringLiteral("2024-01-01")},
            {QStringLiteral("diffPatch"), kDemoPatch},
            {QStringLiteral("diffPatchSize"), patch.size()},
            {QStringLiteral("md5File"),
             QString::fromLatin1(QCryptographicHash::hash(patch, QCryptographicHash::Md5).toHex())},
            {QStringLiteral("updateLog"),
             QStringLiteral("演示更新：版本号从 %1 升到 %2").arg(demoFrom.trimmed(), next)},
            {QStringLiteral("forceUpdate"), false},
            {QStringLiteral("totalUpdate"), false}};
        answer = updateInfo(next, QJsonArray{entry});
        ScriptedReply zip;
        zip.setHeader("Content-Type", "application/zip");
        zip.body = patch;
        // From "1.4.2" the patch is served below the folder "1.4.3/", the same version the entry
        // names.
        service.addRoute(QStringLiteral("GET"),
                         kUpdateFolder + next + QLatin1Char('/') + kDemoPatch, zip);
    }
    for (const QString &name : {QStringLiteral("update_info"), QStringLiteral("update_info_qa")}) {
        // Demo mode wins over updateDir: served stays empty and the prepared answer is used.
        const QString served = updateDir.isEmpty() || !demoFrom.isEmpty()
                                   ? QString()
                                   : updateDir + QStringLiteral("/client/classroom-mac/") + name;
        service.addHandler(QStringLiteral("GET"), kUpdateFolder + name,
                           [served, answer](const RecordedRequest &) {
                               // Opened on each request, so a file added or replaced while the
                               // service runs takes effect at once.
                               QFile file(served);
                               if (!served.isEmpty() && file.open(QIODevice::ReadOnly))
                                   return ScriptedReply::json(file.readAll());
                               return ScriptedReply::json(answer);
                           });
    }
}

} // namespace Test
} // namespace LS
