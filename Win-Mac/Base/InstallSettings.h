#pragma once

#include <QHash>
#include <QString>

namespace LS {

// The installation's own settings: endpoints of the service environments, the
// content-network and update base URLs, the upload token key and the crash-report
// folder. They live in "hosts.ini" in the bundle's Resources folder; every key has
// a build-time default.
class InstallSettings
{
public:
    static InstallSettings *Get();

    // The bundle's Resources and Frameworks folders, next to the program folder.
    static QString ResourcesDir();
    static QString FrameworksDir();
    // Lets a test run with its own Resources folder; call before the first Get().
    static void SetResourcesDir(const QString &dir);
    // Lets a test load the plug-ins it built.
    static void SetFrameworksDir(const QString &dir);
    // The version named by the bundle's "version" file, which an update rewrites: up to a zero
    // byte, without surrounding white space. Null when the file cannot be read.
    static QString BundleVersion();

    QString Value(const QString &key) const;
    QString FilePath() const { return m_filePath; }

private:
    InstallSettings();

    QString m_filePath;
    QHash<QString, QString> m_values;
};

} // namespace LS
