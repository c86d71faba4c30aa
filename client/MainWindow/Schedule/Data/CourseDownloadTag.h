#pragma once

#include <QObject>
#include <QString>

namespace LS {

// One picture download of the course cards, shared by every card that asked for
// the same file while it runs; it announces the end and then goes away.
class CourseDownloadTag : public QObject
{
    Q_OBJECT
public:
    CourseDownloadTag(const QString &url, const QString &localPath, QObject *parent = nullptr);

    const QString &url() const { return m_url; }
    const QString &localPath() const { return m_localPath; }
    void setLocalPath(const QString &path) { m_localPath = path; }

signals:
    void downloadFinished();
    void downloadNetError();

private:
    QString m_url;
    QString m_localPath;
};

} // namespace LS
