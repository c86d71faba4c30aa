#pragma once

#include <QString>

namespace LS {

struct MateInfo;

// The cache entry of one courseware file: where it is downloaded from and, from
// its name and the MD5 of its URL, where it lies in the user's courseware folder.
class CoursewareCacheNecessaryInfo
{
public:
    CoursewareCacheNecessaryInfo() = default;
    explicit CoursewareCacheNecessaryInfo(const MateInfo &mate);
    CoursewareCacheNecessaryInfo(const QString &name, const QString &url);

    void reset(const QString &name, const QString &url);

    bool checkValid() const;
    bool isCompressionTask() const;
    QString cachedPath() const;
    bool checkCached() const;

    QString url() const { return m_url; }
    QString md5() const { return m_md5; }
    QString name() const { return m_name; }

private:
    QString m_url;
    QString m_md5;
    QString m_name;
};

// Courseware folder + name + "_" + md5; empty while nobody is logged in.
QString mkLocalDownloadPath(const QString &name, const QString &md5);
// Courseware folder + name; empty while nobody is logged in.
QString mkUncompressDirPath(const QString &name);

} // namespace LS
