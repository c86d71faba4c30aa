#pragma once

#include "ClassroomWindow/Canvas/CoursewareType.h"

#include <QString>

namespace LS {

// The description of one courseware window.
struct CoursewareInfo
{
    CoursewareType cw_type = CW_UNKNOWN;
    QString cw_name;
    QString cw_ori_url;
    QString cw_conv_url;
    QString cw_package_url;
};

} // namespace LS
