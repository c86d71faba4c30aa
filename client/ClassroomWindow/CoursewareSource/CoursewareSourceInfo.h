#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

namespace LS {

template<typename R> class JSONValueConverter;

// One extension source of web courseware: a page of the service shown as a tab of the
// courseware picker.
struct CoursewareSourceInfo
{
    QString url;
    QString name;
    QVector<QString> parameters; // names of query parameters, kept with the record only
    QString normal_icon;
    QString checked_icon;
    QVector<int> biz_whitelist; // business types that see the source; empty: all

    static void RegisterJSONConverter(JSONValueConverter<CoursewareSourceInfo> *converter);
};

} // namespace LS

Q_DECLARE_METATYPE(QVector<LS::CoursewareSourceInfo>)
