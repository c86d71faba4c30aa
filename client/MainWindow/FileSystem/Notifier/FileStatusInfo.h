#pragma once

#include <QMetaType>
#include <QString>

namespace LS {

// The state of one cloud file as a cloud-drive push notice reports it.
struct FileStatusInfo
{
    QString filepath;
    int trans_status = 0;  // 1 and 4 converting, 2 done, 3 failed
    int upload_status = 0; // 1 being processed, 2 uploaded
    int trans_result_code = 0;
    QString trans_url;
    QString trans_result_msg;
    QString trans_zip_url;
};

} // namespace LS

Q_DECLARE_METATYPE(LS::FileStatusInfo)
