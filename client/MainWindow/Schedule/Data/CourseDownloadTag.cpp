/*
 * Stores the url and path; the download manager emits the signals.
 */
#include "CourseDownloadTag.h"

namespace LS {

CourseDownloadTag::CourseDownloadTag(const QString &url, const QString &localPath, QObject *parent)
    : QObject(parent), m_url(url), m_localPath(localPath)
{
}

} // namespace LS
