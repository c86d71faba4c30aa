#pragma once

#include <QString>

namespace LS {

template<typename R> class JSONValueConverter;

// What a source page sends when a web courseware is picked on it.
struct WebCourseInfoMsg
{
    QString url;
    QString courseName;

    static void RegisterJSONConverter(JSONValueConverter<WebCourseInfoMsg> *converter);
};

} // namespace LS
