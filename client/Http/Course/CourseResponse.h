/*
 * Gives the commands of the course service result records built by inheritance: the base carries
 * the outcome, one layer adds the course id, and the paged listings and searches share one page
 * layout. Payload members keep their defaults until something fills them, so an empty list or a
 * zero total says nothing unless code is 0. Copying a record into a base type drops the derived
 * payload.
 */
#pragma once

#include "Http/Course/CourseInfo.h"
#include "Http/Course/MateInfo.h"
#include "Http/Course/PraiseInfo.h"

#include <QList>
#include <QString>
#include <QVector>

namespace LS {

// The answers of the course service, one record per command. A record starts
// with code -1; a caller tells success by code 0.
struct CourseBaseResponse
{
    // Lets a derived record be deleted through a CourseBaseResponse pointer and makes dynamic_cast
    // usable on the hierarchy.
    virtual ~CourseBaseResponse() = default;

    qint32 code = -1;
    QString msg;
    QString detail; // the user text for code and msg
};

struct CourseCommonResponse : CourseBaseResponse
{
    QString course_id;
};

struct CourseUpdateResponse : CourseCommonResponse
{
};

struct CourseOperateResponse : CourseCommonResponse
{
};

struct CreateCourseResponse : CourseCommonResponse
{
    qint64 room_id = 0;
};

struct CourseUserResponse : CourseCommonResponse
{
    QVector<QString> phone_nos;
};

struct CourseMateResponse : CourseCommonResponse
{
    MateInfo mate_info;
};

struct JoinCourseResponse : CourseCommonResponse
{
    CourseInfo info;
};

struct FetchCourseInfoResponse : CourseCommonResponse
{
    CourseInfo info;
};

struct CourseListResponse : CourseBaseResponse
{
    enum CourseKind : int {
        // KindUnknown and KindHistory are the same value, so a record whose kind was never set
        // reads as a history list, and a switch cannot have a case for both.
        KindUnknown = 0,
        KindHistory = 0,
        KindFuture = 1,
    };

    CourseKind kind = KindUnknown;
    QVector<CourseInfo> course_list;
};

struct CallNameResponse : CourseBaseResponse
{
};

struct GivePraiseResponse : CourseBaseResponse
{
};

struct FetchCoursewareMd5Response : CourseBaseResponse
{
    QString md5;
    QString zip_md5;
};

// Also the base of the three other paged answers, so a member changed here changes in those too.
struct GetCoursePagedMetaResponse : CourseBaseResponse
{
    qint64 total = 0;
    qint32 pages = 0;
    qint32 page_size = 0;
    QVector<CourseInfo> course_list;
};

struct SearchCoursePagedResponse : GetCoursePagedMetaResponse
{
};

struct GetPageIndexCoursesResponse : GetCoursePagedMetaResponse
{
    qint32 offset = 0;
};

struct GetPageIndexSearchResultResponse : GetCoursePagedMetaResponse
{
    qint32 offset = 0;
};

struct GetCourseReplayPublicUrlResponse : CourseBaseResponse
{
    QString dest_url;
};

struct CreateTrialResponse : CourseBaseResponse
{
    qint32 try_interval = 0;
    CourseInfo info;
};

struct GetPraiseResponse : CourseBaseResponse
{
    qint32 total = 0;
    // Stored apart from the list: praises of 2 and 3 give 5, but editing praises later does not
    // update it.
    qint32 praise_sum = 0; // the sum over praises
    QList<PraiseInfo> praises;
};

} // namespace LS
