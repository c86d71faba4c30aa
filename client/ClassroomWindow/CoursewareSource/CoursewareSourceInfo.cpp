/*
 * Ties the JSON keys of a source record to the fields of CoursewareSourceInfo, so that a converter
 * can fill them.
 */
#include "CoursewareSourceInfo.h"

#include "Http/Global/JSONValueConverter.h"

namespace LS {

// The keys must match the service's spelling. List fields need registerRepeatedField, single
// values registerField.
void CoursewareSourceInfo::RegisterJSONConverter(
    JSONValueConverter<CoursewareSourceInfo> *converter)
{
    converter->registerField(QStringLiteral("url"), &CoursewareSourceInfo::url);
    converter->registerField(QStringLiteral("name"), &CoursewareSourceInfo::name);
    converter->registerRepeatedField(QStringLiteral("parameters"),
                                     &CoursewareSourceInfo::parameters);
    converter->registerField(QStringLiteral("normal_icon"), &CoursewareSourceInfo::normal_icon);
    converter->registerField(QStringLiteral("checked_icon"), &CoursewareSourceInfo::checked_icon);
    converter->registerRepeatedField(QStringLiteral("biz_whitelist"),
                                     &CoursewareSourceInfo::biz_whitelist);
}

} // namespace LS
