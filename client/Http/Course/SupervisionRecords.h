#pragma once

#include "SupervisionCourseInfo.h"

#include <QMetaType>
#include <QString>
#include <QVector>

namespace LS {

// One subject a class may belong to.
struct SubjectInfo
{
    int subject_id = 0;
    QString subject_name;

    static void RegisterJSONConverter(JSONValueConverter<SubjectInfo> *converter);
};

// The classes running now.
struct GetSupervisionInfoResponse
{
    int code = -1;
    QString msg;
    QVector<SupervisionCourseInfo> infos;

    static void RegisterJSONConverter(JSONValueConverter<GetSupervisionInfoResponse> *converter);
};

struct GetSubjectListReponse
{
    int code = -1;
    QString msg;
    QVector<SubjectInfo> infos;

    static void RegisterJSONConverter(JSONValueConverter<GetSubjectListReponse> *converter);
};

// Where the peek service streams thumbnails of running classes ("host:port").
struct MonitorHostAddress
{
    int code = 0;
    QString msg;
    QString service_addr;

    static void RegisterJSONConverter(JSONValueConverter<MonitorHostAddress> *converter);
};

} // namespace LS

Q_DECLARE_METATYPE(LS::SubjectInfo)
