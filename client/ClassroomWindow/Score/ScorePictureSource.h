#pragma once

#include <QString>

namespace LS {

// Where the pictures of gifts and score cards come from. Their addresses arrive from the
// service and from other clients, so only web addresses are fetched, each into the file
// that its whole address names.
class ScorePictureSource
{
public:
    static bool isFetchable(const QString &url);
    // The file the picture is kept in; empty for an address that is not fetched.
    static QString localPath(const QString &url);
};

} // namespace LS
