#pragma once

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace LogTestSupport {

inline QString DataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

inline QString LogDir()
{
    return DataDir() + QStringLiteral("/log");
}

inline QString UploaderMark()
{
    return qEnvironmentVariable("LS_TEST_SCRATCH") + QStringLiteral("/loguploader-started");
}

// Writes a file whose last change lies the given number of days back.
inline void MakeAgedFile(const QString &path, int days)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("old");
    file.flush(); // a later write would renew the time
    file.setFileTime(QDateTime::currentDateTime().addDays(-days),
                     QFileDevice::FileModificationTime);
}

} // namespace LogTestSupport
