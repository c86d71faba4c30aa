/*
 * Names temporary files so that their owner can be recognised later, and deletes those whose owner
 * is gone. A name carries a tag for the machine and pid namespace, the process id and a running
 * number. The cleanup parses names back and removes an entry if its process has ended or if it is
 * older than the age limit, so newPath and the pattern must change together.
 */
#include "ProcessTemporary.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <atomic>
#include <cerrno>
#include <limits>

#include <signal.h>
#include <unistd.h>

namespace LS {
namespace {

// Numbers this process's names: each call gets one of its own.
std::atomic<quint64> g_lastName{0};

// A process id means something only within its namespace. readlink adds no terminating zero, so
// the returned length bounds the text; a failure gives an empty part.
QByteArray pidNamespace()
{
    char link[64];
    const ssize_t length = ::readlink("/proc/self/ns/pid", link, sizeof(link));
    return length > 0 ? QByteArray(link, int(length)) : QByteArray();
}

QByteArray machineId()
{
    QFile file(QStringLiteral("/etc/machine-id"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// "<base>.<owner>-<pid>-<n>.tmp", and "<base>.<pid>-<n>.tmp", which names no owner (a client
// of an earlier version wrote it).
const QRegularExpression &namePattern()
{
    // "a.zip.0123abcd-812-3.tmp" yields base "a.zip", owner "0123abcd" and pid 812;
    // "a.zip.812-3.tmp" yields an empty owner.
    static const QRegularExpression pattern(
        QStringLiteral("^(.+)\\.(?:([0-9a-f]{8})-)?(\\d{1,10})-\\d{1,20}\\.tmp$"));
    return pattern;
}

bool ownerEnded(const QString &owner, qint64 pid)
{
    // An empty or foreign owner is left to the age check, as its pid says nothing here. Zero and
    // negative values must not reach kill, where they address process groups.
    if (owner != ProcessTemporary::ownerTag() || pid <= 0 ||
        pid > std::numeric_limits<pid_t>::max() || pid == QCoreApplication::applicationPid())
        return false;
    // Signal 0 delivers nothing and only tests for existence. A process of another user fails with
    // EPERM, not ESRCH, and so counts as running.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// An unreadable time or one in the future counts as young, so the entry stays.
bool olderThanAnyWork(const QFileInfo &info)
{
    const QDateTime modified = info.lastModified();
    return modified.isValid() && modified.secsTo(QDateTime::currentDateTimeUtc()) >
                                     ProcessTemporary::kUnknownOwnerAgeSecs;
}

// The orphaned temporaries in folder; only those of base when one is given.
void removeOrphaned(const QDir &folder, const QString &base)
{
    const QFileInfoList entries = folder.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (!name.endsWith(QLatin1String(".tmp")) ||
            (!base.isEmpty() && !name.startsWith(base + QLatin1Char('.'))))
            continue;
        const QRegularExpressionMatch match = namePattern().match(name);
        // The prefix test is not enough: with base "a", the temporaries of "a.b" also start with
        // "a.", and only the captured base tells them apart.
        if (!match.hasMatch() || (!base.isEmpty() && match.captured(1) != base))
            continue;
        if (ownerEnded(match.captured(2), match.captured(3).toLongLong()) ||
            olderThanAnyWork(entry))
            ProcessTemporary::remove(entry.absoluteFilePath());
    }
}

} // namespace

QString ProcessTemporary::ownerTag()
{
    // Computed once per process. The line breaks keep the parts apart, and eight lowercase hex
    // digits are what the pattern expects.
    static const QString tag =
        QString::fromLatin1(QCryptographicHash::hash(QSysInfo::machineHostName().toUtf8() + '\n' +
                                                         machineId() + '\n' + pidNamespace(),
                                                     QCryptographicHash::Md5)
                                .toHex()
                                .left(8));
    return tag;
}

// Only builds the name, beside the target so that a rename stays in one folder. The four-argument
// arg() fills all places at once, so a "%2" inside path is left alone.
QString ProcessTemporary::newPath(const QString &path)
{
    return QStringLiteral("%1.%2-%3-%4.tmp")
        .arg(path, ownerTag(), QString::number(QCoreApplication::applicationPid()),
             QString::number(++g_lastName));
}

void ProcessTemporary::remove(const QString &path)
{
    const QFileInfo info(path);
    // isDir() follows links, so a link to a folder is excluded here and only the link itself is
    // deleted.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(path);
}

// The path must end in a file name: with a trailing slash the base is empty, and the whole folder
// is swept.
void ProcessTemporary::removeOrphans(const QString &path)
{
    const QFileInfo target(path);
    removeOrphaned(target.dir(), target.fileName());
}

void ProcessTemporary::removeOrphansIn(const QString &folder)
{
    removeOrphaned(QDir(folder), QString());
}

} // namespace LS
