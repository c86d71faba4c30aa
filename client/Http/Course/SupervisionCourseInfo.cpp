/*
 * Binds the JSON keys of one supervision entry to the members of SupervisionCourseInfo, so that a
 * JSONValueConverter can fill a record from a reply. The teacher's name passes through a converter
 * of its own before it is stored; the other five fields are registered without one.
 */
#include "SupervisionCourseInfo.h"

#include "Common/Sync/ForeignText.h"
#include "Http/Global/JSONValueConverter.h"

namespace LS {

namespace {

// The teacher's name as the service gave it, made fit for one line of a tile.
class NameConverter : public ValueConverter<QString>
{
public:
    bool convert(const QVariant &value, QString *out) const override
    {
        // Only the variant's type is tested, so an empty text still passes; on failure *out stays
        // untouched.
        if (!value.canConvert<QString>())
            return false;
        // A null out skips the store but still reports success.
        if (out)
            *out = ForeignText::name(value.toString());
        return true;
    }
};

} // namespace

void SupervisionCourseInfo::RegisterJSONConverter(
    JSONValueConverter<SupervisionCourseInfo> *converter)
{
    converter->registerField(QStringLiteral("room_id"), &SupervisionCourseInfo::room_id);
    converter->registerField(QStringLiteral("course_id"), &SupervisionCourseInfo::course_id);
    converter->registerField(QStringLiteral("nick_name"), &SupervisionCourseInfo::nick_name,
                             new NameConverter);
    converter->registerField(QStringLiteral("subject"), &SupervisionCourseInfo::subject);
    converter->registerField(QStringLiteral("course_time"), &SupervisionCourseInfo::course_time);
    converter->registerField(QStringLiteral("host_uid"), &SupervisionCourseInfo::host_uid);
}

} // namespace LS
