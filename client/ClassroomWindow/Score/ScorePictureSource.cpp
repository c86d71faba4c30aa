#include "ScorePictureSource.h"

#include "UserConfig.h"

#include <QUrl>

namespace LS {

bool ScorePictureSource::isFetchable(const QString &url)
{
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    return address.isValid() && !address.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString ScorePictureSource::localPath(const QString &url)
{
    return isFetchable(url) ? UserConfig::UrlToLocalPath(QUrl(url)) : QString();
}

} // namespace LS
