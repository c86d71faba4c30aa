#pragma once

#include <QList>
#include <QString>
#include <QVector>

class QByteArray;

QT_BEGIN_NAMESPACE
class QUrl;
QT_END_NAMESPACE

namespace LS {

struct UpdateEntry
{
    QString version;
    QString date;
    QString installer;
    QString diffPatch;
    quint64 diffPatchSize = 0;
    QString totalPatch;
    quint64 totalPatchSize = 0;
    QString md5File;
    QString configUrl;
    QString updateLog;
    bool forceUpdate = false;
    bool totalUpdate = false;
};

struct UpdateInfo
{
    QString latestVersion;
    QString installer;
    QList<UpdateEntry> patches;
};

struct HotfixFileInfo
{
    QString fileName;
    QString fileMd5;
};

struct HotfixInfo
{
    QString targetVersion;
    QString packageUrl;
    QString packageMd5;
    QVector<HotfixFileInfo> files;
};

// Helpers shared by the client's update check and the updater.
class UpdateUtility
{
public:
    static bool ParseUpdateInfo(const QByteArray &json, UpdateInfo &info);
    // 1 when left is the newer version, -1 when right is, 0 when they are equal.
    static int CompareVersion(const QString &left, const QString &right);
    static bool ParseHotfixInfo(const QByteArray &json, HotfixInfo &info);
    // Brings a running client that takes messages to the front; otherwise starts the client
    // from programDir.
    static void StartMainProc(const QString &programDir);
    // The installation's update host followed by this platform's update folder.
    static QString UpdateBaseUrl();
    // Where update information and patches are downloaded, with a trailing "/".
    static QString UpdatePatchDir();
    // Update information, packages and the configuration files that name the
    // service hosts decide what runs and where data goes, so they must come over
    // verified TLS; plain http is accepted only from a loopback address.
    static bool IsTrustedSource(const QUrl &url);
};

} // namespace LS
