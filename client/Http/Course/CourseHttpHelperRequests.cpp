// The request side of the course service client: building and posting each
// command and turning its reply into the command's signal. The readers of the
// replies are in CourseHttpHelper.cpp.

#include "CourseHttpHelper.h"

#include "Common/DomainConfig.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Global/HttpErrorCode.h"
#include "Http/Global/HttpLogMask.h"
#include "Http/Global/HttpReply.h"
#include "Http/Global/HttpRequest.h"
#include "Http/Global/HttpUtil.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace LS {
namespace {

// The paging commands always ask for this version of the answer.
constexpr int kPagingVersion = 1;

// The level at which readReply logs a reply body; None leaves it out. Failed transfers do not
// depend on it, as failed() logs those itself.
enum class BodyLog { Info, Debug, None };

// Joins by plain concatenation. The commands have no leading slash, so the configured address has
// to end with its own separator; the same holds for backEndUrl and netdiskUrl.
QString courseUrl(const QString &command)
{
    return DomainConfig::GetInstance()->GetCourseServiceInterface() + command;
}

// For operateCourse and reportEcho, which go to the back-end host instead of the course service.
QString backEndUrl(const QString &command)
{
    return DomainConfig::GetInstance()->GetBackEndServiceHost() + command;
}

// For the courseware checksums and the replay address, which the netdisk service answers.
QString netdiskUrl(const QString &command)
{
    return DomainConfig::GetInstance()->GetNetdiskServiceInterface() + command;
}

// Decodes as UTF-8, so characters outside ASCII survive in the log and in the NetError signals.
QString errorText(const HttpReply *reply)
{
    return QString::fromUtf8(reply->errorString());
}

// A transfer that failed carries no answer; the service's own codes travel in the record.
bool failed(const HttpReply *reply, const char *slot)
{
    // Zero means the transfer completed, even if the service refused the command: a refusal is a
    // code in the body and leads to the Reply signal.
    if (reply->error() == 0)
        return false;
    // Logged here for all the slots; the caller still has to emit its own NetError signal and
    // return.
    qWarning().noquote() << slot << "failed:" << errorText(reply);
    return true;
}

// Builds the record for a completed reply: inflates the body if asked, logs it masked, lets parse
// fill a new R, then adds the error detail. R must have code, msg and detail. Call it after
// failed() has returned false, since it does not look at the transfer error.
template<typename R, typename Parse>
QSharedPointer<R>
readReply(const HttpReply *reply, const char *slot, bool inflate, BodyLog log, Parse parse)
{
    // Each reply gets a record of its own, which matters because several parsers append to lists.
    // The shared pointer spares receivers from having to free it.
    auto resp = QSharedPointer<R>::create();
    // The flag has to match how the service sends that command's answer, because the parsers
    // expect plain JSON. Each slot passes it as a constant.
    const QByteArray body = inflate ? HttpUtil::uncompressByteResp(reply->resp()) : reply->resp();
    // Masking comes after inflating, since it works on the JSON text and not on compressed bytes.
    if (log == BodyLog::Info)
        qInfo().noquote() << slot << HttpLogMask::maskJson(body);
    else if (log == BodyLog::Debug)
        qDebug().noquote() << slot << HttpLogMask::maskJson(body);
    parse(body, resp);
    // Must follow parse, which fills code and msg; earlier, the detail would be derived from the
    // record's initial values. An empty body also gets here, and then those initial values are
    // what is used.
    resp->detail = HttpErrorCode::GetErrorCodeDetail(resp->code, resp->msg);
    return resp;
}

// Keeps order and duplicates; an empty vector gives an empty array rather than a null.
QJsonArray stringArray(const QVector<QString> &texts)
{
    QJsonArray array;
    for (const QString &text : texts)
        array.append(text);
    return array;
}

} // namespace

// Ignores a null request. post() sets this header itself, so requests sent through it need no call
// to this.
void CourseHttpHelper::mkHeader(HttpRequest *request)
{
    if (request)
        request->setJsonRequestHeader();
}

// The path by which each command of this client leaves. The answer is not awaited here but handled
// by slot when finished is emitted. body is serialized before the function returns, so it need not
// outlive the call.
void CourseHttpHelper::post(const QString &url, const QJsonObject &body, ReplySlot slot)
{
    HttpRequest request;
    request.setUrl(url);
    request.setJsonRequestHeader();
    // Compact leaves out the indentation and line breaks that toJson adds by default; the bytes
    // are UTF-8.
    request.setData(QJsonDocument(body).toJson(QJsonDocument::Compact));
    // The connections below are made only after this call returns, so they count on finished not
    // having been emitted by then.
    HttpReply *reply = GlobalNetworkManager::GetInstance()->post(request);
    // Released even when this client is gone before the answer comes.
    connect(reply, &HttpReply::finished, reply, &QObject::deleteLater);
    // With this as context object, Qt drops the connection when the client is destroyed, so a slot
    // that captured this does not run on a dead object. reply and slot are captured by value
    // because these locals are gone when the signal comes.
    connect(reply, &HttpReply::finished, this, [reply, slot] { slot(reply); });
}

// Posts kind as the operation. slotOperateCourseResponse has signals for DELETE_COURSE and
// COURSE_DONE; another kind is posted too, but no signal follows.
void CourseHttpHelper::operateCourse(const CourseOperateRequest &request)
{
    qInfo().noquote() << "operateCourse course_id:" << request.course_id
                      << "kind:" << int(request.kind);
    // Copied because request is a reference that may no longer be valid when the reply arrives;
    // operateUser and operateMate copy their command for the same reason.
    const auto cmd = request.kind;
    post(backEndUrl(QStringLiteral("operate_course")),
         {{QStringLiteral("course_id"), request.course_id},
          {QStringLiteral("kind"), int(request.kind)}},
         [this, cmd](HttpReply *reply) { slotOperateCourseResponse(reply, cmd); });
}

// Logs and forwards. request.kind must already be DELETE_COURSE, as it is neither set nor checked
// here.
void CourseHttpHelper::delCourse(const CourseOperateRequest &request)
{
    qInfo().noquote() << "delCourse course_id:" << request.course_id;
    operateCourse(request);
}

// Needs request.kind to be COURSE_DONE; otherwise the answer comes through the delete signals or
// through none.
void CourseHttpHelper::setCourseDone(const CourseOperateRequest &request)
{
    qInfo().noquote() << "setCourseDone course_id:" << request.course_id;
    operateCourse(request);
}

// Sends all six fields on each call and cannot mark one as unchanged, so the caller has to fill in
// the whole request.
void CourseHttpHelper::updateCourse(const CourseUpdateRequest &request)
{
    qInfo().noquote() << "updateCourse course_id:" << request.course_id
                      << "course_time:" << request.course_time;
    post(courseUrl(QStringLiteral("update_course")),
         {{QStringLiteral("course_id"), request.course_id},
          {QStringLiteral("course_time"), request.course_time},
          {QStringLiteral("duration"), request.duration},
          {QStringLiteral("course_name"), request.course_name},
          {QStringLiteral("limit"), qint64(request.limit)},
          {QStringLiteral("description"), request.description}},
         [this](HttpReply *reply) { slotCourseUpdateResponse(reply); });
}

// The reply carries the new course_id and room_id, which parseCreateCourseResponse reads into the
// record.
void CourseHttpHelper::createCourse(const CreateCourseRequest &request)
{
    qInfo().noquote() << "createCourse create_time:" << request.create_time
                      << "course_time:" << request.course_time << "name:" << request.course_name;
    // create_uid and limit are cast to qint64 because QJsonValue has constructors for int, qint64
    // and double but none for unsigned types, where the choice would be ambiguous. The wide type
    // also keeps large values: 3000000000 is sent as 3000000000.
    post(courseUrl(QStringLiteral("create_course")),
         {{QStringLiteral("create_uid"), qint64(request.create_uid)},
          {QStringLiteral("create_phone"), request.create_phone},
          {QStringLiteral("course_time"), request.course_time},
          {QStringLiteral("duration"), request.duration},
          {QStringLiteral("course_name"), request.course_name},
          {QStringLiteral("limit"), qint64(request.limit)},
          {QStringLiteral("description"), request.description}},
         [this](HttpReply *reply) { slotCreateResponse(reply); });
}

// Common sender of the user operations. phone_nos is present in each body, as an empty array when
// cmd is not one of the three below, so numbers set on a query are not sent.
void CourseHttpHelper::operateUser(const CourseUserRequest &request)
{
    // Only adding, deleting and updating name members; a query sends none.
    const bool withPhones = request.cmd == CourseUserRequest::ADD_USER ||
                            request.cmd == CourseUserRequest::DEL_USER ||
                            request.cmd == CourseUserRequest::UPDATE_USER;
    const auto cmd = request.cmd;
    post(
        courseUrl(QStringLiteral("operate_users")),
        {{QStringLiteral("course_id"), request.course_id},
         {QStringLiteral("cmd"), int(request.cmd)},
         {QStringLiteral("phone_nos"), withPhones ? stringArray(request.phone_nos) : QJsonArray()}},
        [this, cmd](HttpReply *reply) { slotUserResponse(reply, cmd); });
}

// The method's name affects only the log line: cmd must be QUERY_USER for queryUserReply to
// follow.
void CourseHttpHelper::queryUser(const CourseUserRequest &request)
{
    qInfo().noquote() << "queryUser course_id:" << request.course_id << "cmd:" << int(request.cmd)
                      << "phones:"
                      << QStringList(request.phone_nos.toList()).join(QLatin1Char(','));
    operateUser(request);
}

// Expects cmd to be UPDATE_USER, which also makes operateUser include the phone numbers.
void CourseHttpHelper::updateUser(const CourseUserRequest &request)
{
    qInfo().noquote() << "updateUser course_id:" << request.course_id << "cmd:" << int(request.cmd)
                      << "phones:"
                      << QStringList(request.phone_nos.toList()).join(QLatin1Char(','));
    operateUser(request);
}

// Expects cmd to be ADD_USER; the members to add are those in request.phone_nos.
void CourseHttpHelper::addUser(const CourseUserRequest &request)
{
    qInfo().noquote() << "addUser course_id:" << request.course_id << "cmd:" << int(request.cmd)
                      << "phones:"
                      << QStringList(request.phone_nos.toList()).join(QLatin1Char(','));
    operateUser(request);
}

// Expects cmd to be DEL_USER. With QUERY_USER the numbers would be left out and the query signals
// would answer.
void CourseHttpHelper::delUser(const CourseUserRequest &request)
{
    qInfo().noquote() << "delUser course_id:" << request.course_id << "cmd:" << int(request.cmd)
                      << "phones:"
                      << QStringList(request.phone_nos.toList()).join(QLatin1Char(','));
    operateUser(request);
}

// Common sender of the courseware operations. biz_type and public go along with each command,
// net_path only with those in the range tested below.
void CourseHttpHelper::operateMate(const CourseMateRequest &request)
{
    QJsonObject body{{QStringLiteral("course_id"), request.course_id},
                     {QStringLiteral("cmd"), request.mateCmd},
                     {QStringLiteral("biz_type"), request.biz_type},
                     {QStringLiteral("public"), request.is_public}};
    // Rests on the order of the enumerators: an operation declared between SET_MATE and QUERY_MATE
    // sends net_path as well, one declared outside them does not.
    if (request.mateCmd >= CourseMateRequest::SET_MATE &&
        request.mateCmd <= CourseMateRequest::QUERY_MATE)
        body.insert(QStringLiteral("net_path"), request.net_path);
    const int cmd = request.mateCmd;
    post(courseUrl(QStringLiteral("operate_mates")), body,
         [this, cmd](HttpReply *reply) { slotMateResponse(reply, cmd); });
}

// Needs mateCmd to be QUERY_MATE to be answered by the query signals; it is not set here.
void CourseHttpHelper::queryMate(const CourseMateRequest &request)
{
    qInfo().noquote() << "queryMate course_id:" << request.course_id << "cmd:" << request.mateCmd
                      << "net_path:" << request.net_path;
    operateMate(request);
}

// Needs mateCmd to be SET_MATE. That is the lower end of the range in operateMate, so net_path is
// part of the body.
void CourseHttpHelper::setMate(const CourseMateRequest &request)
{
    qInfo().noquote() << "setMate course_id:" << request.course_id << "cmd:" << request.mateCmd
                      << "net_path:" << request.net_path;
    operateMate(request);
}

// Needs mateCmd to be DEL_MATE; slotMateResponse picks the delete signals from that value alone.
void CourseHttpHelper::delMate(const CourseMateRequest &request)
{
    qInfo().noquote() << "delMate course_id:" << request.course_id << "cmd:" << request.mateCmd
                      << "net_path:" << request.net_path;
    operateMate(request);
}

// parseCourseListResponse stores the kind found in the reply beside the list, so a receiver with
// several lists pending can tell them apart by it.
void CourseHttpHelper::queryCourseList(const CourseListRequest &request)
{
    qInfo().noquote() << "queryCourseList kind:" << request.kind << "account:" << request.phone_no;
    post(courseUrl(QStringLiteral("get_user_courses")),
         {{QStringLiteral("kind"), request.kind},
          {QStringLiteral("phone_no"), request.phone_no},
          {QStringLiteral("version"), request.version}},
         [this](HttpReply *reply) { slotCourseListReponse(reply); });
}

void CourseHttpHelper::callName(const CallNameRequest &request)
{
    qInfo().noquote() << "callName course_id:" << request.course_id
                      << "count:" << request.uids.size();
    QJsonArray uids;
    // QJsonArray takes no unsigned int, so each id is sent as a signed one. Up to 2147483647 it is
    // unchanged; with 32-bit ints, 3000000000 goes out as -1294967296.
    for (unsigned int uid : request.uids)
        uids.append(int(uid));
    post(courseUrl(QStringLiteral("call_name")),
         {{QStringLiteral("course_id"), request.course_id}, {QStringLiteral("uids"), uids}},
         [this](HttpReply *reply) { slotCallNameResponse(reply); });
}

// Only the invite code is sent; course_id and the full course object come back in the reply.
void CourseHttpHelper::joinCourse(const JoinCourseRequest &request)
{
    qInfo().noquote() << "joinCourse";
    post(courseUrl(QStringLiteral("join_course")),
         {{QStringLiteral("invite_code"), request.invite_code}},
         [this](HttpReply *reply) { slotJoinCourseResponse(reply); });
}

// The command is playback_record, and its reply is laid out like that of joinCourse.
// parseJoinHistoryCourseResponse reads it.
void CourseHttpHelper::fetchCourseInfo(const FetchCourseInfoRequest &request)
{
    qInfo().noquote() << "fetchCourseInfo course_id:" << request.course_id;
    post(courseUrl(QStringLiteral("playback_record")),
         {{QStringLiteral("course_id"), request.course_id}},
         [this](HttpReply *reply) { slotFetchCourseInfoResponse(reply); });
}

// The reply brings two checksums, md5 and zip_md5, for the file named by net_path.
void CourseHttpHelper::fetchCoursewareMd5(const FetchCoursewareMd5Request &request)
{
    qInfo().noquote() << "fetchCoursewareMd5 uid:" << request.uid
                      << "net_path:" << request.net_path;
    post(netdiskUrl(QStringLiteral("preload_md5")),
         {{QStringLiteral("uid"), qint64(request.uid)},
          {QStringLiteral("net_path"), request.net_path}},
         [this](HttpReply *reply) { slotFetchCoursewareMd5Response(reply); });
}

// request.type and request.version appear in the log only; the body holds nothing but the fixed
// paging version.
void CourseHttpHelper::getCoursePagedMeta(const GetCoursePagedMetaRequest &request)
{
    qInfo().noquote() << "getCoursePagedMeta type:" << request.type
                      << "version:" << request.version;
    post(courseUrl(QStringLiteral("history_meta")), {{QStringLiteral("version"), kPagingVersion}},
         [this](HttpReply *reply) { slotGetCoursePagedMetaResponse(reply); });
}

// The reply carries an offset of its own, which parseCoursePageIndexResponse stores, so a receiver
// can place pages that arrive out of order.
void CourseHttpHelper::getPageIndexCourse(const GetPageIndexCoursesRequest &request)
{
    qInfo().noquote() << "getPageIndexCourse offset:" << request.offset
                      << "version:" << request.version;
    post(courseUrl(QStringLiteral("history_page")),
         {{QStringLiteral("offset"), qint64(request.offset)},
          {QStringLiteral("version"), kPagingVersion}},
         [this](HttpReply *reply) { slotGetPageIndexCoursesResponse(reply); });
}

// The search counterpart of getCoursePagedMeta, answered in the same layout.
void CourseHttpHelper::searchCoursePaged(const SearchCoursePagedRequest &request)
{
    qInfo().noquote() << "searchCoursePaged name:" << request.course_name
                      << "version:" << request.version;
    post(courseUrl(QStringLiteral("search_meta")),
         {{QStringLiteral("course_name"), request.course_name},
          {QStringLiteral("version"), kPagingVersion}},
         [this](HttpReply *reply) { slotSearchCoursePagedResponse(reply); });
}

// The course name has to be given again for each page, because this client keeps no state of a
// running search.
void CourseHttpHelper::getPageIndexSearchResult(const GetPageIndexSearchResultRequest &request)
{
    qInfo().noquote() << "getPageIndexSearchResult name:" << request.course_name
                      << "offset:" << request.offset << "version:" << request.version;
    post(courseUrl(QStringLiteral("search_page")),
         {{QStringLiteral("course_name"), request.course_name},
          {QStringLiteral("offset"), qint64(request.offset)},
          {QStringLiteral("version"), kPagingVersion}},
         [this](HttpReply *reply) { slotGetPageIndexSearchResultResponse(reply); });
}

// The log line holds expire_sec but not src_url. The address asked for arrives as dest_url in the
// reply.
void CourseHttpHelper::getCourseReplayPublicUrl(const GetCourseReplayPublicUrlRequest &request)
{
    qInfo().noquote() << "getCourseReplayPublicUrl expire_sec:" << request.expire_sec;
    post(netdiskUrl(QStringLiteral("get_record_url")),
         {{QStringLiteral("src_url"), request.src_url},
          {QStringLiteral("expire_sec"), request.expire_sec}},
         [this](HttpReply *reply) { slotGetCourseReplayPublicUrlResponse(reply); });
}

// The reply holds a complete course object, so no further request is needed to learn the details
// of the new course.
void CourseHttpHelper::createTrial(const CreateTrialRequest &request)
{
    qInfo().noquote() << "createTrial host:" << request.host_phone;
    post(courseUrl(QStringLiteral("create_trial")),
         {{QStringLiteral("host_phone"), request.host_phone}},
         [this](HttpReply *reply) { slotCreateTrialResponse(reply); });
}

void CourseHttpHelper::reportEcho(const EchoReportRequest &request)
{
    qInfo().noquote() << "reportEcho course_id:" << request.course_id
                      << "room_id:" << request.room_id << "uid:" << request.uid;
    // The service takes these ids as signed 32-bit numbers.
    const QJsonObject data{{QStringLiteral("brand"), request.brand},
                           {QStringLiteral("model"), request.model},
                           {QStringLiteral("net_type"), request.net_type},
                           {QStringLiteral("sys_type"), request.sys_type},
                           {QStringLiteral("headset"), request.headset}};
    // The keys courseid, roomid and teacherid have no underscore, unlike course_id in the other
    // commands. Renaming them for uniformity would change what the service receives.
    post(backEndUrl(QStringLiteral("echo_report")),
         {{QStringLiteral("courseid"), request.course_id},
          {QStringLiteral("roomid"), int(request.room_id)},
          {QStringLiteral("teacherid"), int(request.teacher_id)},
          {QStringLiteral("user_name"), request.user_name},
          {QStringLiteral("uid"), int(request.uid)},
          {QStringLiteral("data"), data}},
         [this](HttpReply *reply) { slotReportEchoResponse(reply); });
}

// The reply lists one entry per uid beside a total; the record also gets a sum worked out from the
// entries.
void CourseHttpHelper::getPraiseRequest(const GetPraiseRequest &request)
{
    qInfo().noquote() << "getPraiseRequest course_id:" << request.course_id;
    post(courseUrl(QStringLiteral("get_praise")),
         {{QStringLiteral("course_id"), request.course_id}},
         [this](HttpReply *reply) { slotGetPraiseResponse(reply); });
}

// Only code and msg are read from the answer, so a caller that wants the new figures has to send
// getPraiseRequest afterwards.
void CourseHttpHelper::givePraiseRequest(const GivePraiseRequest &request)
{
    qInfo().noquote() << "givePraiseRequest course_id:" << request.course_id
                      << "uid:" << request.uid;
    post(courseUrl(QStringLiteral("give_praise")),
         {{QStringLiteral("uid"), request.uid}, {QStringLiteral("course_id"), request.course_id}},
         [this](HttpReply *reply) { slotGivePraiseResponse(reply); });
}

// One slot for two operations, told apart by the cmd that operateCourse captured. Other kinds
// return before the reply is looked at; the reply is still released, through the deleteLater
// connection made in post().
void CourseHttpHelper::slotOperateCourseResponse(HttpReply *reply,
                                                 CourseOperateRequest::OperateCmd cmd)
{
    const bool isDelete = cmd == CourseOperateRequest::DELETE_COURSE;
    if (!isDelete && cmd != CourseOperateRequest::COURSE_DONE)
        return;
    if (failed(reply, "slotOperateCourseResponse")) {
        if (isDelete)
            emit delCourseNetError(reply->error(), errorText(reply));
        else
            emit setCourseDoneNetError(reply->error(), errorText(reply));
        return;
    }
    const auto resp = readReply<CourseOperateResponse>(
        reply, "slotOperateCourseResponse", false, BodyLog::Info,
        [this](const QByteArray &body, QSharedPointer<CourseOperateResponse> r) {
            // Calls the overload for documents directly. An empty body gives a null document, so
            // it needs no check of its own.
            parseCourseCommonResponse(r, QJsonDocument::fromJson(body));
        });
    if (isDelete)
        emit delCourseReply(resp);
    else
        emit setCourseDoneReply(resp);
}

// Shows the pattern of the slots below: after a failed transfer emit NetError and return, so that
// one answer does not raise both signals; otherwise emit the record. The lambda runs inside
// readReply, before the emit, so capturing this does not outlast the call.
void CourseHttpHelper::slotCourseUpdateResponse(HttpReply *reply)
{
    if (failed(reply, "slotCourseUpdateResponse")) {
        emit updateCourseNetError(reply->error(), errorText(reply));
        return;
    }
    emit updateCourseReply(readReply<CourseUpdateResponse>(
        reply, "slotCourseUpdateResponse", false, BodyLog::Info,
        [this](const QByteArray &body, QSharedPointer<CourseUpdateResponse> r) {
            parseCourseCommonResponse(r, QJsonDocument::fromJson(body));
        }));
}

// The body reaches the parser as received, since this command's answer is not inflated.
void CourseHttpHelper::slotCreateResponse(HttpReply *reply)
{
    if (failed(reply, "slotCreateResponse")) {
        emit createCourseNetError(reply->error(), errorText(reply));
        return;
    }
    emit createCourseReply(readReply<CreateCourseResponse>(
        reply, "slotCreateResponse", false, BodyLog::Info,
        [this](const QByteArray &body, QSharedPointer<CreateCourseResponse> r) {
            parseCreateCourseResponse(body, r);
        }));
}

// Chooses the signal pair by cmd first, so that the failure and reply steps below are written once
// for the four operations.
void CourseHttpHelper::slotUserResponse(HttpReply *reply, CourseUserRequest::UserCmd cmd)
{
    using Reply = void (CourseHttpHelper::*)(QSharedPointer<CourseUserResponse>);
    using Failure = void (CourseHttpHelper::*)(int, QString);
    // Each case must set both pointers, as they are called below without a check.
    Reply replySignal = nullptr;
    Failure failureSignal = nullptr;
    switch (cmd) {
    case CourseUserRequest::ADD_USER:
        replySignal = &CourseHttpHelper::addUserReply;
        failureSignal = &CourseHttpHelper::addUserNetError;
        break;
    case CourseUserRequest::DEL_USER:
        replySignal = &CourseHttpHelper::delUserReply;
        failureSignal = &CourseHttpHelper::delUserNetError;
        break;
    case CourseUserRequest::QUERY_USER:
        replySignal = &CourseHttpHelper::queryUserReply;
        failureSignal = &CourseHttpHelper::queryUserNetError;
        break;
    case CourseUserRequest::UPDATE_USER:
        replySignal = &CourseHttpHelper::updateUserReply;
        failureSignal = &CourseHttpHelper::updateUserNetError;
        break;
    // Returning here keeps an unknown cmd from reaching the calls below with null pointers.
    default:
        return;
    }
    if (failed(reply, "slotUserResponse")) {
        // Signals are ordinary member functions, so they can be called through a member pointer;
        // emit itself expands to nothing.
        emit(this->*failureSignal)(reply->error(), errorText(reply));
        return;
    }
    emit(this->*replySignal)(readReply<CourseUserResponse>(
        reply, "slotUserResponse", false, BodyLog::Info,
        [this](const QByteArray &body, QSharedPointer<CourseUserResponse> r) {
            parseCourseUserResponse(body, r);
        }));
}

// Built like slotUserResponse. A new courseware operation needs a case here as well as a place in
// the range test of operateMate, or its answer raises no signal.
void CourseHttpHelper::slotMateResponse(HttpReply *reply, int cmd)
{
    using Reply = void (CourseHttpHelper::*)(QSharedPointer<CourseMateResponse>);
    using Failure = void (CourseHttpHelper::*)(int, QString);
    Reply replySignal = nullptr;
    Failure failureSignal = nullptr;
    switch (cmd) {
    case CourseMateRequest::SET_MATE:
        replySignal = &CourseHttpHelper::setMateReply;
        failureSignal = &CourseHttpHelper::setMateNetError;
        break;
    case CourseMateRequest::DEL_MATE:
        replySignal = &CourseHttpHelper::delMateReply;
        failureSignal = &CourseHttpHelper::delMateNetError;
        break;
    case CourseMateRequest::QUERY_MATE:
        replySignal = &CourseHttpHelper::queryMateReply;
        failureSignal = &CourseHttpHelper::queryMateNetError;
        break;
    default:
        return;
    }
    if (failed(reply, "slotMateResponse")) {
        emit(this->*failureSignal)(reply->error(), errorText(reply));
        return;
    }
    emit(this->*replySignal)(readReply<CourseMateResponse>(
        reply, "slotMateResponse", false, BodyLog::Info,
        [this](const QByteArray &body, QSharedPointer<CourseMateResponse> r) {
            parseCourseMateResponse(body, r);
        }));
}

// Inflates the body and leaves it out of the log altogether, the one slot to do so.
void CourseHttpHelper::slotCourseListReponse(HttpReply *reply)
{
    if (failed(reply, "slotCourseListReponse")) {
        emit courseListNetError(reply->error(), errorText(reply));
        return;
    }
    emit courseListReply(readReply<CourseListResponse>(
        reply, "slotCourseListReponse", true, BodyLog::None,
        [this](const QByteArray &body, QSharedPointer<CourseListResponse> r) {
            parseCourseListResponse(body, r);
        }));
}

// The record carries only the service's verdict, code and msg, plus the detail that readReply
// derives from them.
void CourseHttpHelper::slotCallNameResponse(HttpReply *reply)
{
    if (failed(reply, "slotCallNameResponse")) {
        emit callNameNetError(reply->error(), errorText(reply));
        return;
    }
    emit callNameReply(readReply<CallNameResponse>(
        reply, "slotCallNameResponse", false, BodyLog::Info,
        [this](const QByteArray &body, QSharedPointer<CallNameResponse> r) {
            parseCallNameResponse(body, r);
        }));
}

// A refused code also arrives here as joinCourseReply, so receivers have to check the record's
// code before using resp->info.
void CourseHttpHelper::slotJoinCourseResponse(HttpReply *reply)
{
    if (failed(reply, "slotJoinCourseResponse")) {
        emit joinCourseNetError(reply->error(), errorText(reply));
        return;
    }
    emit joinCourseReply(readReply<JoinCourseResponse>(
        reply, "slotJoinCourseResponse", false, BodyLog::Info,
        [this](const QByteArray &body, QSharedPointer<JoinCourseResponse> r) {
            parseJoinCourseResponse(body, r);
        }));
}

// Fills a FetchCourseInfoResponse through the history reader, not parseJoinCourseResponse, whose
// record type is a different one.
void CourseHttpHelper::slotFetchCourseInfoResponse(HttpReply *reply)
{
    if (failed(reply, "slotFetchCourseInfoResponse")) {
        emit fetchCourseInfoNetError(reply->error(), errorText(reply));
        return;
    }
    emit fetchCourseInfoReply(readReply<FetchCourseInfoResponse>(
        reply, "slotFetchCourseInfoResponse", false, BodyLog::Info,
        [this](const QByteArray &body, QSharedPointer<FetchCourseInfoResponse> r) {
            parseJoinHistoryCourseResponse(body, r);
        }));
}

// Although its request goes to the netdisk service, the answer is handled like the plain ones: not
// inflated, and logged masked.
void CourseHttpHelper::slotFetchCoursewareMd5Response(HttpReply *reply)
{
    if (failed(reply, "slotFetchCoursewareMd5Response")) {
        emit fetchCoursewareMd5NetError(reply->error(), errorText(reply));
        return;
    }
    emit fetchCoursewareMd5Reply(readReply<FetchCoursewareMd5Response>(
        reply, "slotFetchCoursewareMd5Response", false, BodyLog::Info,
        [this](const QByteArray &body, QSharedPointer<FetchCoursewareMd5Response> r) {
            parseFetchCoursewareMd5Response(body, r);
        }));
}

// The inflated body is logged at debug level only, so it does not show where the log is limited to
// info.
void CourseHttpHelper::slotGetCoursePagedMetaResponse(HttpReply *reply)
{
    if (failed(reply, "slotGetCoursePagedMetaResponse")) {
        emit getCoursePagedMetaNetError(reply->error(), errorText(reply));
        return;
    }
    emit getCoursePagedMetaReply(readReply<GetCoursePagedMetaResponse>(
        reply, "slotGetCoursePagedMetaResponse", true, BodyLog::Debug,
        [this](const QByteArray &body, QSharedPointer<GetCoursePagedMetaResponse> r) {
            parseGetCoursePagedMetaResponse(body, r);
        }));
}

// Inflation matters twice over here, as parseCoursePageIndexResponse parses the body once for the
// list and again for offset.
void CourseHttpHelper::slotGetPageIndexCoursesResponse(HttpReply *reply)
{
    if (failed(reply, "slotGetPageIndexCoursesResponse")) {
        emit getPageIndexCoursesNetError(reply->error(), errorText(reply));
        return;
    }
    emit getPageIndexCoursesReply(readReply<GetPageIndexCoursesResponse>(
        reply, "slotGetPageIndexCoursesResponse", true, BodyLog::Debug,
        [this](const QByteArray &body, QSharedPointer<GetPageIndexCoursesResponse> r) {
            parseCoursePageIndexResponse(body, r);
        }));
}

// Reuses the history parser, which works because SearchCoursePagedResponse converts to
// GetCoursePagedMetaResponse. Unlike the history slots it logs the body at info level.
void CourseHttpHelper::slotSearchCoursePagedResponse(HttpReply *reply)
{
    if (failed(reply, "slotSearchCoursePagedResponse")) {
        emit searchCoursePagedNetError(reply->error(), errorText(reply));
        return;
    }
    emit searchCoursePagedReply(readReply<SearchCoursePagedResponse>(
        reply, "slotSearchCoursePagedResponse", true, BodyLog::Info,
        [this](const QByteArray &body, QSharedPointer<SearchCoursePagedResponse> r) {
            parseGetCoursePagedMetaResponse(body, r);
        }));
}

void CourseHttpHelper::slotGetPageIndexSearchResultResponse(HttpReply *reply)
{
    if (failed(reply, "slotGetPageIndexSearchResultResponse")) {
        emit getPageIndexSearchResultNetError(reply->error(), errorText(reply));
        return;
    }
    // Kept in a local because the signal takes a non-const reference, to which the temporary
    // returned by readReply could not bind.
    auto resp = readReply<GetPageIndexSearchResultResponse>(
        reply, "slotGetPageIndexSearchResultResponse", true, BodyLog::Debug,
        [this](const QByteArray &body, QSharedPointer<GetPageIndexSearchResultResponse> r) {
            parseSearchCoursePageIndexResponse(body, r);
        });
    emit getPageIndexSearchResultReply(resp);
}

void CourseHttpHelper::slotGetCourseReplayPublicUrlResponse(HttpReply *reply)
{
    if (failed(reply, "slotGetCourseReplayPublicUrlResponse")) {
        emit getCourseReplayPublicUrlNetError(reply->error(), errorText(reply));
        return;
    }
    // A named pointer for the same reason as in slotGetPageIndexSearchResultResponse; emitting the
    // call's result directly would not compile.
    auto resp = readReply<GetCourseReplayPublicUrlResponse>(
        reply, "slotGetCourseReplayPublicUrlResponse", true, BodyLog::Info,
        [this](const QByteArray &body, QSharedPointer<GetCourseReplayPublicUrlResponse> r) {
            parseGetCourseReplayPublicUrlResponse(body, r);
        });
    emit getCourseReplayPublicUrlReply(resp);
}

// Unlike the answer to createCourse, this one is inflated before it is parsed.
void CourseHttpHelper::slotCreateTrialResponse(HttpReply *reply)
{
    if (failed(reply, "slotCreateTrialResponse")) {
        emit createTrialNetError(reply->error(), errorText(reply));
        return;
    }
    emit createTrialReply(readReply<CreateTrialResponse>(
        reply, "slotCreateTrialResponse", true, BodyLog::Info,
        [this](const QByteArray &body, QSharedPointer<CreateTrialResponse> r) {
            parseCreateTrialResponse(body, r);
        }));
}

// Uses CourseBaseResponse itself as the record, since the report has no result beyond code and
// msg.
void CourseHttpHelper::slotReportEchoResponse(HttpReply *reply)
{
    if (failed(reply, "slotReportEchoResponse")) {
        emit reportEchoNetError(reply->error(), errorText(reply));
        return;
    }
    emit reportEchoReply(readReply<CourseBaseResponse>(
        reply, "slotReportEchoResponse", true, BodyLog::Info,
        [this](const QByteArray &body, QSharedPointer<CourseBaseResponse> r) {
            parseCourseBaseResponse(body, r);
        }));
}

// The parser adds to praise_sum, so the sum is right only because readReply supplies a new record
// each time.
void CourseHttpHelper::slotGetPraiseResponse(HttpReply *reply)
{
    if (failed(reply, "slotGetPraiseResponse")) {
        emit getPraiseNetError(reply->error(), errorText(reply));
        return;
    }
    emit getPraiseReply(readReply<GetPraiseResponse>(
        reply, "slotGetPraiseResponse", true, BodyLog::Info,
        [this](const QByteArray &body, QSharedPointer<GetPraiseResponse> r) {
            parseGetPraiseResponse(body, r);
        }));
}

// Inflates first, like slotGetPraiseResponse, but the parser then takes nothing beyond code and
// msg.
void CourseHttpHelper::slotGivePraiseResponse(HttpReply *reply)
{
    if (failed(reply, "slotGivePraiseResponse")) {
        emit givePraiseNetError(reply->error(), errorText(reply));
        return;
    }
    emit givePraiseReply(readReply<GivePraiseResponse>(
        reply, "slotGivePraiseResponse", true, BodyLog::Info,
        [this](const QByteArray &body, QSharedPointer<GivePraiseResponse> r) {
            parseGivePraiseResponse(body, r);
        }));
}

} // namespace LS
