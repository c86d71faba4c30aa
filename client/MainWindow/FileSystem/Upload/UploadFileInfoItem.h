#pragma once

#include <QString>

namespace LS {

// One file queued for upload into the cloud drive.
class UploadFileInfoItem
{
public:
    UploadFileInfoItem(const QString &localPath, const QString &cloudPath, long long size)
        : m_localPath(localPath), m_cloudPath(cloudPath), m_size(size)
    {
    }

    QString getLocalPath() const { return m_localPath; }
    // The target folder followed by the file's name.
    QString getCloudPath() const { return m_cloudPath; }
    QString getMd5() const { return m_md5; }
    void setMd5(const QString &md5) { m_md5 = md5; }
    qint64 getSize() const { return m_size; }

private:
    QString m_localPath;
    QString m_cloudPath;
    QString m_md5;
    qint64 m_size = 0;
};

} // namespace LS
