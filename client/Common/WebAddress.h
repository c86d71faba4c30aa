#pragma once

#include <QUrl>

namespace LS {

// Whether an address from a room record may be loaded as a page: only web addresses are,
// never local files or other schemes a page's profile might serve.
inline bool IsWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace LS
