/*
 * Derives from a courseware record, or from a name and URL, the address to download and the path
 * in the cache. The path joins the user's courseware folder, the name and the URL's MD5, so a
 * changed URL leads to another path. It is built anew at each call from the current user, and is
 * empty while there is none.
 */
#include "CoursewareCacheNecessaryInfo.h"

#include "Http/Course/MateInfo.h"
#include "Http/Download/Manager/DownloadTask.h"
#include "UserConfig.h"

#include "Base/FileUtility.h"

#include <QFileInfo>
#include <QUrl>

namespace LS {
namespace {

QString UrlMd5(const QString &url)
{
    return url.isEmpty() ? QString() : FileUtility::GetFileUrlMd5(url.toUtf8());
}

} // namespace

CoursewareCacheNecessaryInfo::CoursewareCacheNecessaryInfo(const MateInfo &mate)
{
    // The zip counts only with its MD5 set too; that MD5 is just a condition here, as m_md5 is
    // hashed from the URL.
    if (!mate.trans_zip_md5.isEmpty() && !mate.trans_zip_url.isEmpty())
        m_url = mate.trans_zip_url;
    else if (!mate.trans_url.isEmpty())
        m_url = mate.trans_url;
    else
        m_url = mate.origin_url;
    m_md5 = UrlMd5(DownloadTask::encodedUrl(m_url));
    m_name = QUrl(mate.net_path).fileName(QUrl::FullyDecoded);
}

CoursewareCacheNecessaryInfo::CoursewareCacheNecessaryInfo(const QString &name, const QString &url)
{
    reset(name, url);
}

void CoursewareCacheNecessaryInfo::reset(const QString &name, const QString &url)
{
    m_name = name;
    m_url = url;
    m_md5 = UrlMd5(url);
}

bool CoursewareCacheNecessaryInfo::checkValid() const
{
    return !m_url.isEmpty() && !m_name.isEmpty();
}

bool CoursewareCacheNecessaryInfo::isCompressionTask() const
{
    // Plain, case-sensitive test of the URL's end: "x.zip" passes, "x.ZIP" and "x.zip?v=1" do not.
    return m_url.endsWith(QLatin1String(".zip"), Qt::CaseSensitive);
}

QString CoursewareCacheNecessaryInfo::cachedPath() const
{
    return mkLocalDownloadPath(m_name, m_md5);
}

bool CoursewareCacheNecessaryInfo::checkCached() const
{
    const QString path = cachedPath();
    return !path.isEmpty() && QFileInfo::exists(path);
}

QString mkLocalDownloadPath(const QString &name, const QString &md5)
{
    const QString base = mkUncompressDirPath(name);
    return base.isEmpty() ? QString() : base + QLatin1Char('_') + md5;
}

QString mkUncompressDirPath(const QString &name)
{
    const UserConfig *user = UserConfig::Get();
    return user ? user->GetCWSaveDir() + name : QString();
}

} // namespace LS
