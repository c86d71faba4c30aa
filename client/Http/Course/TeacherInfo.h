#pragma once

#include <QString>

namespace LS {

// The teacher of a course as the course list shows it.
struct TeacherInfo
{
    QString photo_url;
    QString nick_name;
};

} // namespace LS
