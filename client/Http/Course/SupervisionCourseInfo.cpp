#include "SupervisionCourseInfo.h"

#include "Http/Global/JSONValueConverter.h"

namespace LS {

void SupervisionCourseInfo::RegisterJSONConverter(
    JSONValueConverter<SupervisionCourseInfo> *converter)
{
    converter->registerField(QStringLiteral("room_id"), &SupervisionCourseInfo::room_id);
    converter->registerField(QStringLiteral("course_id"), &SupervisionCourseInfo::course_id);
    converter->registerField(QStringLiteral("nick_name"), &SupervisionCourseInfo::nick_name);
    converter->registerField(QStringLiteral("subject"), &SupervisionCourseInfo::subject);
    converter->registerField(QStringLiteral("course_time"), &SupervisionCourseInfo::course_time);
    converter->registerField(QStringLiteral("host_uid"), &SupervisionCourseInfo::host_uid);
}

} // namespace LS
