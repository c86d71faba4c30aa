/*
 * Declares the Qt object through which the client talks to the course service. A request method
 * builds a JSON body and gives it to post() together with a slot; once the reply finishes, that
 * slot emits the command's NetError signal, or has a parse method fill a new record and emits it
 * with the Reply signal. Request methods return nothing, so a caller must be connected to the
 * signals before the answer arrives. A NetError signal carries just a code and a text, so it does
 * not tell which of several pending calls of that kind failed.
 */
#pragma once

#include "Http/Course/CourseRequest.h"
#include "Http/Course/CourseResponse.h"

#include <QObject>
#include <QSharedPointer>

#include <functional>

// The macros place the forward declarations in Qt's own namespace when Qt was built with one;
// without them the names would then declare different classes.
QT_BEGIN_NAMESPACE
class QJsonDocument;
class QJsonObject;
QT_END_NAMESPACE

namespace LS {

// Forward declarations are enough, as this header uses both classes only through pointers.
class HttpReply;
class HttpRequest;

// The client of the course service, and the readers that turn its replies and
// the course objects of push messages into records.
class CourseHttpHelper : public QObject
{
    Q_OBJECT
public:
    // A parent deletes this object along with itself. Answers still pending then reach no slot,
    // because post() connects them with this object as context.
    explicit CourseHttpHelper(QObject *parent = nullptr);

    // Requests: each posts one JSON body and answers with its reply signal whenever
    // the transfer completed (whatever the service's code), or its failure signal.
    void operateCourse(const CourseOperateRequest &request);
    // This and setCourseDone both end in operateCourse, where request.kind, not the method called,
    // decides what is sent and which signals answer. With kind COURSE_DONE, delCourse would be
    // answered by setCourseDoneReply.
    void delCourse(const CourseOperateRequest &request);
    void setCourseDone(const CourseOperateRequest &request);
    void updateCourse(const CourseUpdateRequest &request);
    void createCourse(const CreateCourseRequest &request);
    // request.cmd selects the operation and its signal pair, here and in the four named variants
    // below, which log and forward without setting cmd.
    void operateUser(const CourseUserRequest &request);
    void queryUser(const CourseUserRequest &request);
    void updateUser(const CourseUserRequest &request);
    void addUser(const CourseUserRequest &request);
    void delUser(const CourseUserRequest &request);
    // As with users, request.mateCmd rather than the method's name selects the operation and its
    // signals.
    void operateMate(const CourseMateRequest &request);
    void queryMate(const CourseMateRequest &request);
    void setMate(const CourseMateRequest &request);
    void delMate(const CourseMateRequest &request);
    void queryCourseList(const CourseListRequest &request);
    void callName(const CallNameRequest &request);
    void joinCourse(const JoinCourseRequest &request);
    void fetchCourseInfo(const FetchCourseInfoRequest &request);
    void fetchCoursewareMd5(const FetchCoursewareMd5Request &request);
    // Asks for the totals and page figures of the history; getPageIndexCourse asks for the part at
    // an offset. searchCoursePaged and getPageIndexSearchResult form the same pair for a course
    // name.
    void getCoursePagedMeta(const GetCoursePagedMetaRequest &request);
    void getPageIndexCourse(const GetPageIndexCoursesRequest &request);
    void searchCoursePaged(const SearchCoursePagedRequest &request);
    void getPageIndexSearchResult(const GetPageIndexSearchResultRequest &request);
    void getCourseReplayPublicUrl(const GetCourseReplayPublicUrlRequest &request);
    void createTrial(const CreateTrialRequest &request);
    void reportEcho(const EchoReportRequest &request);
    void getPraiseRequest(const GetPraiseRequest &request);
    void givePraiseRequest(const GivePraiseRequest &request);

    // Needs no client object, and ignores a null request.
    static void mkHeader(HttpRequest *request);

    // Course objects: "course_info", "mate_info" and "teacher_info".
    static void parseCourseInfoInterface(const QJsonObject &object, CourseInfo &info);
    // Takes the outer object that holds the three keys, whereas parseCourseInfo takes the object
    // found under course_info.
    static void parseCourseAllInfo(const QJsonObject &object, CourseInfo &info);
    static void parseCourseInfo(const QJsonObject &object, CourseInfo &info);
    static void parseCourseMateInfo(const QJsonObject &object, MateInfo &mate);
    static void parseCourseTeacherInfo(const QJsonObject &object, TeacherInfo &teacher);

    // resp must not be null, since the record is dereferenced once there is something to read. The
    // overloads differ in argument order: raw bytes come before the record, a parsed document
    // after it.
    void parseCourseBaseResponse(const QByteArray &body, QSharedPointer<CourseBaseResponse> resp);
    void parseCourseBaseResponse(QSharedPointer<CourseBaseResponse> resp, const QJsonDocument &doc);
    // Also serves records derived from CourseCommonResponse, such as those for operating on and
    // updating a course, since QSharedPointer converts to the base type.
    void parseCourseCommonResponse(QSharedPointer<CourseCommonResponse> resp,
                                   const QJsonDocument &doc);
    void parseCourseCommonResponse(const QByteArray &body,
                                   QSharedPointer<CourseCommonResponse> resp);
    void parseCreateCourseResponse(const QByteArray &body,
                                   QSharedPointer<CreateCourseResponse> resp);
    void parseCourseUserResponse(const QByteArray &body, QSharedPointer<CourseUserResponse> resp);
    void parseCourseMateResponse(const QByteArray &body, QSharedPointer<CourseMateResponse> resp);
    // Appends to course_list, so pass a new record for each reply.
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
    // Appends to praises and adds to praise_sum, so a reused record would count earlier entries
    // again.
    void parseGetPraiseResponse(const QByteArray &body, QSharedPointer<GetPraiseResponse> resp);
    void parseGivePraiseResponse(const QByteArray &body, QSharedPointer<GivePraiseResponse> resp);

signals:
    // Parameter types are spelt with LS:: because moc records them as text, and string-based
    // connects compare that text. A queued connection also needs the type known to Qt's meta-type
    // system.
    void delCourseReply(QSharedPointer<LS::CourseOperateResponse> resp);
    // code is the transfer error from HttpReply::error(), not the code inside a service reply; the
    // other NetError signals carry the same.
    void delCourseNetError(int code, QString msg);
    void setCourseDoneReply(QSharedPointer<LS::CourseOperateResponse> resp);
    void setCourseDoneNetError(int code, QString msg);
    void updateCourseReply(QSharedPointer<LS::CourseUpdateResponse> resp);
    void updateCourseNetError(int code, QString msg);
    void createCourseReply(QSharedPointer<LS::CreateCourseResponse> resp);
    void createCourseNetError(int code, QString msg);
    void addUserReply(QSharedPointer<LS::CourseUserResponse> resp);
    void addUserNetError(int code, QString msg);
    void delUserReply(QSharedPointer<LS::CourseUserResponse> resp);
    void delUserNetError(int code, QString msg);
    void queryUserReply(QSharedPointer<LS::CourseUserResponse> resp);
    void queryUserNetError(int code, QString msg);
    void updateUserReply(QSharedPointer<LS::CourseUserResponse> resp);
    void updateUserNetError(int code, QString msg);
    void setMateReply(QSharedPointer<LS::CourseMateResponse> resp);
    void setMateNetError(int code, QString msg);
    void delMateReply(QSharedPointer<LS::CourseMateResponse> resp);
    void delMateNetError(int code, QString msg);
    void queryMateReply(QSharedPointer<LS::CourseMateResponse> resp);
    void queryMateNetError(int code, QString msg);
    void courseListReply(QSharedPointer<LS::CourseListResponse> resp);
    void courseListNetError(int code, QString msg);
    void callNameReply(QSharedPointer<LS::CallNameResponse> resp);
    void callNameNetError(int code, QString msg);
    void joinCourseReply(QSharedPointer<LS::JoinCourseResponse> resp);
    void joinCourseNetError(int code, QString msg);
    void fetchCourseInfoReply(QSharedPointer<LS::FetchCourseInfoResponse> resp);
    void fetchCourseInfoNetError(int code, QString msg);
    void fetchCoursewareMd5Reply(QSharedPointer<LS::FetchCoursewareMd5Response> resp);
    void fetchCoursewareMd5NetError(int code, QString msg);
    void getCoursePagedMetaReply(QSharedPointer<LS::GetCoursePagedMetaResponse> resp);
    void getCoursePagedMetaNetError(int code, QString msg);
    void getPageIndexCoursesReply(QSharedPointer<LS::GetPageIndexCoursesResponse> resp);
    void getPageIndexCoursesNetError(int code, QString msg);
    void searchCoursePagedReply(QSharedPointer<LS::SearchCoursePagedResponse> resp);
    void searchCoursePagedNetError(int code, QString msg);
    // Takes a non-const reference, so the emitter needs a named pointer instead of a temporary.
    // Directly connected receivers share that pointer, and a change made by one is seen by the
    // next.
    void getPageIndexSearchResultReply(QSharedPointer<LS::GetPageIndexSearchResultResponse> &resp);
    void getPageIndexSearchResultNetError(int code, QString msg);
    // Passed by reference like getPageIndexSearchResultReply, with the same demand on the emitter.
    void getCourseReplayPublicUrlReply(QSharedPointer<LS::GetCourseReplayPublicUrlResponse> &resp);
    void getCourseReplayPublicUrlNetError(int code, QString msg);
    void createTrialReply(QSharedPointer<LS::CreateTrialResponse> resp);
    void createTrialNetError(int code, QString msg);
    void reportEchoReply(QSharedPointer<LS::CourseBaseResponse> resp);
    void reportEchoNetError(int code, QString msg);
    void getPraiseReply(QSharedPointer<LS::GetPraiseResponse> resp);
    void getPraiseNetError(int code, QString message);
    void givePraiseReply(QSharedPointer<LS::GivePraiseResponse> resp);
    void givePraiseNetError(int code, QString message);

private:
    using ReplySlot = std::function<void(HttpReply *)>;

    // Takes slot by value, because a copy of it goes into the connection and runs after post() has
    // returned.
    void post(const QString &url, const QJsonObject &body, ReplySlot slot);

    // cmd is handed along because both operations share one address and one slot, and the reply is
    // not asked which of them it answers.
    void slotOperateCourseResponse(HttpReply *reply, LS::CourseOperateRequest::OperateCmd cmd);
    void slotCourseUpdateResponse(HttpReply *reply);
    void slotCreateResponse(HttpReply *reply);
    void slotUserResponse(HttpReply *reply, LS::CourseUserRequest::UserCmd cmd);
    // cmd is an int here, matching how mateCmd is captured, while the user slot takes the enum.
    void slotMateResponse(HttpReply *reply, int cmd);
    void slotCourseListReponse(HttpReply *reply);
    void slotCallNameResponse(HttpReply *reply);
    void slotJoinCourseResponse(HttpReply *reply);
    void slotFetchCourseInfoResponse(HttpReply *reply);
    void slotFetchCoursewareMd5Response(HttpReply *reply);
    void slotGetCoursePagedMetaResponse(HttpReply *reply);
    void slotGetPageIndexCoursesResponse(HttpReply *reply);
    void slotSearchCoursePagedResponse(HttpReply *reply);
    void slotGetPageIndexSearchResultResponse(HttpReply *reply);
    void slotGetCourseReplayPublicUrlResponse(HttpReply *reply);
    void slotCreateTrialResponse(HttpReply *reply);
    void slotReportEchoResponse(HttpReply *reply);
    void slotGetPraiseResponse(HttpReply *reply);
    void slotGivePraiseResponse(HttpReply *reply);
};

} // namespace LS
