#pragma once

#include <QMetaType>
#include <QString>

namespace LS {

template<typename R> class JSONValueConverter;

// One running class as the supervision list shows it.
struct SupervisionCourseInfo
{
    int room_id = 0;
    QString course_id;
    QString nick_name;
    int subject = 0;
    quint32 course_time = 0;
    quint32 host_uid = 0;

    static void RegisterJSONConverter(JSONValueConverter<SupervisionCourseInfo> *converter);
};

} // namespace LS

Q_DECLARE_METATYPE(LS::SupervisionCourseInfo)
