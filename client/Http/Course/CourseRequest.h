/*
 * Passive parameter records for the commands of the course service: a caller fills one in and
 * hands it on, and nothing here checks, converts or sends a value. Numbers, flags and enum members
 * have initializers, so a record built without arguments holds defined values, while its texts and
 * lists start out empty.
 */
#pragma once

#include <QString>
#include <QVector>

namespace LS {

// What the callers of the course service hand to its client, one record per command.

struct CourseOperateRequest
{
    enum OperateCmd {
        DELETE_COURSE = 1,
        COURSE_DONE = 2,
    };

    QString course_id;
    // A record whose kind is never set asks for COURSE_DONE, so a deletion has to be chosen
    // explicitly.
    OperateCmd kind = COURSE_DONE;
};

// Nothing in the record marks a field as left alone: an unset course_time is 0 and an unset
// course_name is empty, just as if the caller had chosen them.
struct CourseUpdateRequest
{
    QString course_id;
    qint64 course_time = 0;
    int duration = 0;
    QString course_name;
    unsigned int limit = 0;
    QString description;
};

struct CreateCourseRequest
{
    qint64 create_time = 0; // only logged
    qint64 course_time = 0;
    unsigned int create_uid = 0;
    QString create_phone;
    int duration = 0;
    QString course_name;
    unsigned int limit = 0;
    QString description;
};

struct CourseUserRequest
{
    enum UserCmd {
        ADD_USER = 1,
        DEL_USER = 2,
        QUERY_USER = 3,
        UPDATE_USER = 4,
    };

    QString course_id;
    UserCmd cmd = QUERY_USER;
    QVector<QString> phone_nos;
};

struct CourseMateRequest
{
    enum MateCmd {
        SET_MATE = 1,
        DEL_MATE = 2,
        QUERY_MATE = 3,
    };

    QString course_id;
    // Unlike CourseUserRequest, which defaults to its query, a record left as built means
    // SET_MATE, so a query must set QUERY_MATE. As a plain int it also accepts numbers outside
    // MateCmd.
    int mateCmd = SET_MATE;
    QString net_path;
    int biz_type = 0;
    int is_public = 0; // sent as "public"
};

struct CourseListRequest
{
    // The numbers agree with CourseListResponse::CourseKind, where KindFuture is 1 and KindHistory
    // is 0.
    int kind = 1; // 1 upcoming courses, 0 past ones
    QString phone_no;
    int version = 1;
};

struct CallNameRequest
{
    QString course_id;
    QVector<unsigned int> uids;
};

struct JoinCourseRequest
{
    QString invite_code;
};

struct FetchCourseInfoRequest
{
    QString course_id;
};

struct FetchCoursewareMd5Request
{
    unsigned int uid = 0;
    QString net_path;
};

// The paging requests always send version 1; their own version and type are only logged.
struct GetCoursePagedMetaRequest
{
    int type = 0;
    int version = 1;
};

struct GetPageIndexCoursesRequest
{
    unsigned int offset = 0; // page index
    int version = 1;
};

struct SearchCoursePagedRequest
{
    QString course_name;
    int version = 1;
};

struct GetPageIndexSearchResultRequest
{
    QString course_name;
    unsigned int offset = 0; // page index
    int version = 1;
};

struct GetCourseReplayPublicUrlRequest
{
    QString src_url;
    int expire_sec = 0;
};

struct CreateTrialRequest
{
    QString host_phone;
};

struct EchoReportRequest
{
    QString course_id;
    unsigned int room_id = 0;
    unsigned int teacher_id = 0;
    QString user_name;
    unsigned int uid = 0;
    QString brand;
    QString model;
    int net_type = 0;
    int sys_type = 0;
    bool headset = false;
};

struct GetPraiseRequest
{
    QString course_id;
};

struct GivePraiseRequest
{
    int uid = 0;
    QString course_id;
};

} // namespace LS
