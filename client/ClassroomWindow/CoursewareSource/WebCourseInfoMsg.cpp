/*
 * Ties the JSON keys of a page's message to the struct's fields, so that the converter can fill
 * them.
 */
#include "WebCourseInfoMsg.h"

#include "Http/Global/JSONValueConverter.h"

namespace LS {

void WebCourseInfoMsg::RegisterJSONConverter(JSONValueConverter<WebCourseInfoMsg> *converter)
{
    converter->registerField(QStringLiteral("url"), &WebCourseInfoMsg::url);
    converter->registerField(QStringLiteral("courseName"), &WebCourseInfoMsg::courseName);
}

} // namespace LS
