/*
 * Turns update and hotfix information from JSON into structures, compares version numbers, gives
 * the base URL and the patch folder, checks a URL's source, and brings up the main program. Both
 * parsers go through ParseObject, which rejects malformed JSON; single fields that are missing
 * become empty, 0 or false without an error. Nothing here downloads anything or keeps state
 * between calls.
 */
#include "UpdateUtility.h"

#include "Base/AppChannel.h"
#include "Base/InstallSettings.h"
#include "Base/update/UpdateDefine.h"

#include <QDir>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QVariant>

namespace LS {

namespace {

QString Text(const QJsonObject &object, const char *key)
{
    // The detour through QVariant also accepts numbers and booleans, for which
    // QJsonValue::toString would give an empty text.
    return object.value(QLatin1String(key)).toVariant().toString();
}

// Sizes may come as numbers or as texts of digits.
quint64 Size(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toVariant().toULongLong();
}

bool Flag(const QJsonObject &object, const char *key)
{
    // A flag may also come as text: an empty one, "0" and "false" read as false, other text as
    // true.
    return object.value(QLatin1String(key)).toVariant().toBool();
}

UpdateEntry ParseUpdateEntry(const QJsonObject &object)
{
    UpdateEntry entry;
    entry.version = Text(object, VERSION_SECTION);
    entry.date = Text(object, DATE_SECTION);
    entry.installer = Text(object, INSTALLER_SECTION);
    entry.diffPatch = Text(object, DIFF_PATCH_SECTION);
    entry.diffPatchSize = Size(object, DIFF_PATCH_SIZE_SECTION);
    entry.totalPatch = Text(object, TOTAL_PATCH_SECTION);
    entry.totalPatchSize = Size(object, TOTAL_PATCH_SIZE_SECTION);
    entry.md5File = Text(object, MD5_SECTION);
    entry.configUrl = Text(object, CONFIG_SECTION);
    entry.updateLog = Text(object, LOG_SECTION);
    entry.forceUpdate = Flag(object, FORCE_UPDATE_SECTION);
    entry.totalUpdate = Flag(object, TOTAL_UPDATE_SECTION);
    return entry;
}

// Writes to `object` only on success. Valid JSON with an array at its top is refused as well.
bool ParseObject(const QByteArray &json, QJsonObject &object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    object = document.object();
    return true;
}

} // namespace

bool UpdateUtility::ParseUpdateInfo(const QByteArray &json, UpdateInfo &info)
{
    QJsonObject object;
    if (!ParseObject(json, object))
        return false;
    info.latestVersion = Text(object, LATEST_VERSION_SECTION);
    info.installer = Text(object, INSTALLER_SECTION);
    // A missing "patches" gives an empty array, so the parse still succeeds, without patches.
    const QJsonArray patches = object.value(QLatin1String(PATCHES_SECTION)).toArray();
    // Prepending reverses the order of the file: entries A, B, C end up as C, B, A.
    for (const QJsonValue &patch : patches)
        info.patches.prepend(ParseUpdateEntry(patch.toObject()));
    return true;
}

// Returns 1, -1 or 0 for a left version that is higher, lower or equal. Parts are compared as
// numbers from the left: 1.10 is above 1.9, because 10 > 9, and 1.2 equals 1.2.0.
int UpdateUtility::CompareVersion(const QString &left, const QString &right)
{
    const QStringList leftParts = left.trimmed().split(QLatin1Char('.'));
    const QStringList rightParts = right.trimmed().split(QLatin1Char('.'));
    const int count = qMax(leftParts.size(), rightParts.size());
    for (int i = 0; i < count; ++i) {
        // A missing part, or one that is not a number, counts as 0.
        const int l = leftParts.value(i).toInt();
        const int r = rightParts.value(i).toInt();
        if (l != r)
            return l > r ? 1 : -1;
    }
    return 0;
}

bool UpdateUtility::ParseHotfixInfo(const QByteArray &json, HotfixInfo &info)
{
    QJsonObject object;
    if (!ParseObject(json, object))
        return false;
    info.targetVersion = Text(object, "target_version");
    info.packageUrl = Text(object, "package_url");
    info.packageMd5 = Text(object, "package_md5");
    const QJsonArray files = object.value(QLatin1String("file_info")).toArray();
    // A hotfix that lists no files is an error. The version and package fields of `info` are
    // already filled by then, so only the result tells whether `info` is usable.
    if (files.isEmpty())
        return false;
    for (const QJsonValue &file : files) {
        const QJsonObject entry = file.toObject();
        info.files.append({Text(entry, "file_name"), Text(entry, "file_md5")});
    }
    return true;
}

void UpdateUtility::StartMainProc(const QString &programDir)
{
    // Our client marks itself as running but takes no messages: one that runs, or is ending,
    // is no reason to leave the user without the client asked for.
    if (AppChannel::SendAppMsg(QLatin1String(MAIN_APP_IDENTIFIER), QLatin1String(APP_SHOW_MSG)))
        return;
    const QString argument = QLatin1String(CMD_LINE_ARG_NO_CHECK_UPDATE) + QStringLiteral("=1");
    // Started detached, so the client goes on running after this process ends; the program folder
    // is also its working directory.
    QProcess::startDetached(QDir(programDir).filePath(QLatin1String(MAIN_RPOC_EXE)),
                            QStringList(argument), programDir);
}

QString UpdateUtility::UpdateBaseUrl()
{
    // Strips however many slashes end the setting, so that one slash stands between host and path.
    QString host = InstallSettings::Get()->Value(QStringLiteral("UPDATE_BASE_URL"));
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + QLatin1String(UPDATE_BASE_URL_MAC);
}

// Ends with a slash, so a file name can be appended directly.
QString UpdateUtility::UpdatePatchDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/update/update_patch/");
}

bool UpdateUtility::IsTrustedSource(const QUrl &url)
{
    if (url.scheme() == QLatin1String("https"))
        return !url.host().isEmpty();
    // Plain http is accepted only for a loopback address written as an IP address. QHostAddress
    // does not resolve names, so "localhost" gives a null address and is refused.
    return url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

} // namespace LS
