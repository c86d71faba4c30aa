/*
 * Works out how many processors this process can really use. usableProcessors counts the affinity
 * mask, then looks for a control group quota in up to three places and lowers the count to it.
 * Each file's text goes through processorsOfQuota, where 0 means no quota and lets the search go
 * on.
 */
#include "UsableProcessors.h"

#include <QFile>
#include <QList>
#include <QThread>

#include <sched.h>

namespace LS {

namespace {

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, which processorsOfQuota turns into 0.
    return file.open(QIODevice::ReadOnly) ? file.read(256) : QByteArray();
}

} // namespace

int processorsOfQuota(const QByteArray &cpuMax)
{
    const QList<QByteArray> fields = cpuMax.simplified().split(' ');
    // Empty text splits into one empty field, so a missing file ends here.
    if (fields.size() != 2)
        return 0;
    bool quotaRead = false;
    bool periodRead = false;
    const qint64 quota = fields.at(0).toLongLong(&quotaRead);
    const qint64 period = fields.at(1).toLongLong(&periodRead);
    // "max" fails to parse as a number, and the older hierarchy's -1 for no limit is caught by the
    // sign test.
    if (!quotaRead || !periodRead || quota <= 0 || period <= 0)
        return 0;
    // The division rounds down: "150000 100000" gives 1. "50000 100000" gives 0, which is raised
    // to 1 because 0 would mean no quota. The upper bound of 65536 keeps the result within int.
    return int(qBound<qint64>(1, quota / period, 1 << 16));
}

int usableProcessors()
{
    int count = 0;
    cpu_set_t mask;
    CPU_ZERO(&mask);
    // The call fails when the kernel's mask is larger than cpu_set_t; count then stays 0 and Qt's
    // figure is used.
    if (sched_getaffinity(0, sizeof(mask), &mask) == 0)
        count = CPU_COUNT(&mask);
    if (count <= 0)
        count = QThread::idealThreadCount();
    // The unified hierarchy names the process's group; the older one keeps the quota apart.
    int quota = 0;
    const QList<QByteArray> groups = readSmallFile(QStringLiteral("/proc/self/cgroup")).split('\n');
    for (const QByteArray &line : groups) {
        if (line.startsWith("0::")) {
            // Skips the three characters of "0::", so "0::/user.slice" gives "/user.slice", which
            // already has its leading slash.
            const QString group = QString::fromUtf8(line.mid(3)).trimmed();
            quota = processorsOfQuota(
                readSmallFile(QStringLiteral("/sys/fs/cgroup%1/cpu.max").arg(group)));
            break;
        }
    }
    // Covers a group path that cannot be found below the mounted hierarchy, as can happen inside a
    // container.
    if (quota == 0)
        quota = processorsOfQuota(readSmallFile(QStringLiteral("/sys/fs/cgroup/cpu.max")));
    if (quota == 0) {
        // Joins the two older files into the "quota period" form of cpu.max; if either is missing,
        // fewer than two fields remain and the result is 0.
        const QByteArray v1 =
            readSmallFile(QStringLiteral("/sys/fs/cgroup/cpu/cpu.cfs_quota_us")).trimmed() + ' ' +
            readSmallFile(QStringLiteral("/sys/fs/cgroup/cpu/cpu.cfs_period_us")).trimmed();
        quota = processorsOfQuota(v1);
    }
    // A quota only ever lowers the count: 8 processors with a quota of 2 give 2, while 2
    // processors with a quota of 4 stay at 2.
    if (quota > 0 && quota < count)
        count = quota;
    return qMax(1, count);
}

} // namespace LS
