/*
 * Keeps one process-wide list of hosts, read from the install settings when Get is first called.
 * Readers share the lock and get copies; the two setters reorder the list under the write lock.
 */
#include "AvailableServerConfig.h"

#include "InstallSettings.h"

namespace LS {

AvailableServerConfig *AvailableServerConfig::Get()
{
    static AvailableServerConfig instance;
    return &instance;
}

AvailableServerConfig::AvailableServerConfig()
{
    const InstallSettings *settings = InstallSettings::Get();
    // The PD_V3 host is known but deliberately not part of the failover list.
    m_hosts << settings->Value(QStringLiteral("HTTP_COURSE_SERVICE_HOST_PD"))
            << settings->Value(QStringLiteral("HTTP_COURSE_SERVICE_HOST_PD_V2"))
            << settings->Value(QStringLiteral("HTTP_COURSE_SERVICE_HOST_PD_V4"));
}

QString AvailableServerConfig::currentAvailableCourseService() const
{
    QReadLocker locker(&m_lock);
    // value(0) gives an empty string for an empty list, where first() would not be allowed.
    return m_hosts.value(0);
}

QStringList AvailableServerConfig::allAvailableCourseService() const
{
    QReadLocker locker(&m_lock);
    return m_hosts;
}

// With A, B, C and A failing, the order becomes B, C, A; a late report about A then changes
// nothing.
void AvailableServerConfig::setCurrentUnavailable(const QString &host)
{
    QWriteLocker locker(&m_lock);
    // Another reply may already have rotated this host away.
    if (m_hosts.isEmpty() || m_hosts.first() != host)
        return;
    m_hosts.removeFirst();
    m_hosts.append(host);
}

void AvailableServerConfig::setCurrentAvailableCourseService(const QString &host)
{
    QWriteLocker locker(&m_lock);
    m_hosts.removeAll(host);
    m_hosts.prepend(host);
}

} // namespace LS
