#pragma once

#include <QString>

namespace LS {

// A course's main courseware: a file of the cloud drive.
struct MateInfo
{
    QString net_path;
    QString origin_url; // path percent-encoded
    QString trans_url;  // path percent-encoded
    qint32 trans_status = 0;
    QString trans_zip_url;
    QString trans_zip_md5;
    QString md5;
};

} // namespace LS
