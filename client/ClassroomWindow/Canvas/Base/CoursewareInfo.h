#pragma once

#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "Common/Sync/BaseCmd.h"

#include <QString>
#include <QVector>

namespace LS {

// The description of one courseware window, mirrored in the room by its meta record.
struct CoursewareInfo
{
    quint16 cw_id = 0;
    quint16 cw_zorder = 0;
    bool operable = false;
    bool pen_operable = false;
    quint32 cw_flags = 0; // bit 0 main board, bit 1 main courseware
    quint32 uid = 0;      // the creator
    CoursewareType cw_type = CW_UNKNOWN;
    QString cw_netpath; // the file's path in the cloud drive
    QString cw_name;
    QString cw_ori_url;
    QString cw_conv_url;
    QString cw_package_url;
    QVector<CWBookmarkItem> bookmarks;
};

} // namespace LS
