#pragma once

#include <QReadWriteLock>
#include <QStringList>

namespace LS {

// The ordered list of PD back-end hosts; the first is the current one. A host
// that fails is rotated to the end. Safe to use from any thread.
class AvailableServerConfig
{
public:
    static AvailableServerConfig *Get();

    QString currentAvailableCourseService() const;
    QStringList allAvailableCourseService() const;
    void setCurrentUnavailable(const QString &host);
    void setCurrentAvailableCourseService(const QString &host);

private:
    AvailableServerConfig();

    mutable QReadWriteLock m_lock;
    QStringList m_hosts;
};

} // namespace LS
