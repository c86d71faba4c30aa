#pragma once

#include "Http/Course/CourseResponse.h"

#include <QObject>
#include <QSharedPointer>

QT_BEGIN_NAMESPACE
class QJsonDocument;
class QJsonObject;
QT_END_NAMESPACE

namespace LS {

// The client of the course service, and the readers that turn its replies and
// the course objects of push messages into records.
class CourseHttpHelper : public QObject
{
    Q_OBJECT
public:
    explicit CourseHttpHelper(QObject *parent = nullptr);

    // Course objects: "course_info", "mate_info" and "teacher_info".
    static void parseCourseInfoInterface(const QJsonObject &object, CourseInfo &info);
    static void parseCourseAllInfo(const QJsonObject &object, CourseInfo &info);
    static void parseCourseInfo(const QJsonObject &object, CourseInfo &info);
    static void parseCourseMateInfo(const QJsonObject &object, MateInfo &mate);
    static void parseCourseTeacherInfo(const QJsonObject &object, TeacherInfo &teacher);

    void parseCourseBaseResponse(const QByteArray &body, QSharedPointer<CourseBaseResponse> resp);
    void parseCourseBaseResponse(QSharedPointer<CourseBaseResponse> resp, const QJsonDocument &doc);
    void parseCourseCommonResponse(QSharedPointer<CourseCommonResponse> resp,
                                   const QJsonDocument &doc);
    void parseCourseCommonResponse(const QByteArray &body,
                                   QSharedPointer<CourseCommonResponse> resp);
    void parseCreateCourseResponse(const QByteArray &body,
                                   QSharedPointer<CreateCourseResponse> resp);
    void parseCourseUserResponse(const QByteArray &body, QSharedPointer<CourseUserResponse> resp);
    void parseCourseMateResponse(const QByteArray &body, QSharedPointer<CourseMateResponse> resp);
    void parseCourseListResponse(const QByteArray &body, QSharedPointer<CourseListResponse> resp);
    void parseCallNameResponse(const QByteArray &body, QSharedPointer<CallNameResponse> resp);
    void parseJoinCourseResponse(const QByteArray &body, QSharedPointer<JoinCourseResponse> resp);
    void parseJoinHistoryCourseResponse(const QByteArray &body,
                                        QSharedPointer<FetchCourseInfoResponse> resp);
    void parseFetchCoursewareMd5Response(const QByteArray &body,
                                         QSharedPointer<FetchCoursewareMd5Response> resp);
    void parseGetCoursePagedMetaResponse(const QByteArray &body,
                                         QSharedPointer<GetCoursePagedMetaResponse> resp);
    void parseCoursePageIndexResponse(const QByteArray &body,
                                      QSharedPointer<GetPageIndexCoursesResponse> resp);
    void parseSearchCoursePageIndexResponse(const QByteArray &body,
                                            QSharedPointer<GetPageIndexSearchResultResponse> resp);
    void
    parseGetCourseReplayPublicUrlResponse(const QByteArray &body,
                                          QSharedPointer<GetCourseReplayPublicUrlResponse> resp);
    void parseCreateTrialResponse(const QByteArray &body, QSharedPointer<CreateTrialResponse> resp);
    void parseGetPraiseResponse(const QByteArray &body, QSharedPointer<GetPraiseResponse> resp);
    void parseGivePraiseResponse(const QByteArray &body, QSharedPointer<GivePraiseResponse> resp);
};

} // namespace LS
