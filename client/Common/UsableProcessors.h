#pragma once

#include <QByteArray>

namespace LS {

// The processors this process may run on: those of its affinity mask (taskset, a
// container's cpuset), bounded by its control group's processor quota. A machine's count
// would give a process pinned to two of eight processors seven helpers fighting over two.
int usableProcessors();

// The whole processors a control group's quota allows, from its "cpu.max" ("max 100000",
// "150000 100000"); 0 without a quota.
int processorsOfQuota(const QByteArray &cpuMax);

} // namespace LS
