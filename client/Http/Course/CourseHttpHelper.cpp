/*
 * Turns the course service's JSON replies, and the course objects nested in them, into response
 * records. A body reader parses the bytes, has the shared code and message filled by readBase,
 * then adds the fields of its own command; course objects go through parseCourseAllInfo, which
 * hands each nested part to its own reader. Records belong to the caller and are filled in place,
 * so a field that no reader writes keeps the value it had. A malformed body is not reported: it
 * becomes a null document, in which the readers find no keys.
 */
#include "CourseHttpHelper.h"

#include "Http/Global/HttpUtil.h"
#include "Http/ServiceReplyRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace LS {
namespace {

namespace Rules = ServiceReplyRules;
using Rules::withKey;

// The member is written only inside the callback, so it keeps its value when withKey does not call
// it. The fallback is passed on to Rules::number.
void readNumber(const QJsonObject &object, const char *key, qint32 &member, qint32 fallback = 0)
{
    withKey(object, key, [&](const QJsonValue &v) { member = Rules::number(v, fallback); });
}

// A template so that members of different integer types can share it; the Int(...) cast makes the
// change of type explicit in one place.
template<typename Int> void readConversion(const QJsonObject &object, const char *key, Int &member)
{
    withKey(object, key, [&](const QJsonValue &v) { member = Int(Rules::conversion(v)); });
}

void readText(const QJsonObject &object, const char *key, QString &member)
{
    withKey(object, key, [&](const QJsonValue &v) { member = Rules::text(v); });
}

// Differs from readText only in the rule applied to the value; parseCourseInfo uses it for the two
// phone fields.
void readTextConversion(const QJsonObject &object, const char *key, QString &member)
{
    withKey(object, key, [&](const QJsonValue &v) { member = Rules::textConversion(v); });
}

// Takes the value as text first and encodes it afterwards, so the member already holds the encoded
// form.
void readEncodedUrl(const QJsonObject &object, const char *key, QString &member)
{
    withKey(object, key,
            [&](const QJsonValue &v) { member = HttpUtil::getEncodedUrl(Rules::text(v)); });
}

// For empty or malformed input fromJson returns a null document, whose isObject() is false and
// whose object() is empty. The readers rely on both.
QJsonDocument parseBody(const QByteArray &body)
{
    return QJsonDocument::fromJson(body);
}

// A msg that is not a string is ignored, so resp.msg keeps its earlier value instead of being
// cleared by toString().
void readBase(const QJsonObject &object, CourseBaseResponse &resp)
{
    Rules::readCode(object, resp.code);
    withKey(object, "msg", [&](const QJsonValue &v) {
        if (v.isString())
            resp.msg = v.toString();
    });
}

// Appends without clearing, so a record used twice would collect both replies. Elements that are
// not objects are skipped: [{...}, null, {...}] adds two courses, so list positions need not match
// those in the JSON array.
void readCourseList(const QJsonObject &object, QVector<CourseInfo> &list)
{
    const QJsonValue value = object.value(QLatin1String("course_list"));
    if (!value.isArray())
        return;
    // Const, so the range-for takes const iterators and does not detach the shared data.
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            continue;
        CourseInfo info;
        CourseHttpHelper::parseCourseAllInfo(element.toObject(), info);
        list.append(info);
    }
}

void readPagedMeta(const QJsonObject &object, GetCoursePagedMetaResponse &resp)
{
    readBase(object, resp);
    withKey(object, "total", [&](const QJsonValue &v) { resp.total = Rules::number(v); });
    readNumber(object, "pages", resp.pages);
    readNumber(object, "page_size", resp.page_size);
    readCourseList(object, resp.course_list);
}

} // namespace

CourseHttpHelper::CourseHttpHelper(QObject *parent) : QObject(parent) {}

// Forwards unchanged, so a change to parseCourseAllInfo reaches the callers of both names.
void CourseHttpHelper::parseCourseInfoInterface(const QJsonObject &object, CourseInfo &info)
{
    parseCourseAllInfo(object, info);
}

// Each part is read only if it is an object, independently of the others: with just teacher_info
// present, info.teacher is filled and the rest of info stays as it was.
void CourseHttpHelper::parseCourseAllInfo(const QJsonObject &object, CourseInfo &info)
{
    const QJsonValue course = object.value(QLatin1String("course_info"));
    if (course.isObject())
        parseCourseInfo(course.toObject(), info);
    const QJsonValue mate = object.value(QLatin1String("mate_info"));
    if (mate.isObject())
        parseCourseMateInfo(mate.toObject(), info.mate);
    const QJsonValue teacher = object.value(QLatin1String("teacher_info"));
    if (teacher.isObject())
        parseCourseTeacherInfo(teacher.toObject(), info.teacher);
}

// Expects the inner course_info object, not the one that wraps it.
void CourseHttpHelper::parseCourseInfo(const QJsonObject &object, CourseInfo &info)
{
    readConversion(object, "create_uid", info.create_uid);
    readTextConversion(object, "create_phone", info.create_phone);
    readConversion(object, "host_uid", info.host_uid);
    readTextConversion(object, "host_phone", info.host_phone);
    readText(object, "course_id", info.course_id);
    readConversion(object, "room_id", info.room_id);
    // A JSON null leaves the code already in info; other values go through Rules::text.
    withKey(object, "invitationCode", [&](const QJsonValue &v) {
        if (!v.isNull())
            info.invitationCode = Rules::text(v);
    });
    // Accepts a string only, so a null or a number leaves the earlier name.
    withKey(object, "course_name", [&](const QJsonValue &v) {
        if (v.isString())
            info.course_name = v.toString();
    });
    readConversion(object, "course_time", info.course_time);
    readNumber(object, "duration", info.duration);
    readNumber(object, "flag", info.flag);
    readNumber(object, "isrecord", info.isrecord);
    readText(object, "recordurl", info.recordurl);
    readText(object, "record_md5", info.record_md5);
    readConversion(object, "record_dura", info.record_dura);
    readNumber(object, "can_give_score", info.can_give_score);
    // Only a converted value of exactly 1 turns this on; 0, 2 or -1 give false.
    withKey(object, "isallowgood",
            [&](const QJsonValue &v) { info.isallowgood = Rules::conversion(v) == 1; });
    // The fallback is -1 here, which keeps it apart from a class type of 0.
    readNumber(object, "class_type", info.class_type, -1);
    readNumber(object, "classmode", info.classmode);
    readNumber(object, "class_member_cnt", info.class_member_cnt);
    readNumber(object, "on_course_cnt", info.on_course_cnt);
    readNumber(object, "stagecount", info.stagecount);
}

// origin_url and trans_url are encoded on the way in, while trans_zip_url stays as Rules::text
// returns it, so users of the record must not treat the three alike.
void CourseHttpHelper::parseCourseMateInfo(const QJsonObject &object, MateInfo &mate)
{
    readText(object, "net_path", mate.net_path);
    readEncodedUrl(object, "origin_url", mate.origin_url);
    readEncodedUrl(object, "trans_url", mate.trans_url);
    readNumber(object, "trans_status", mate.trans_status);
    readText(object, "trans_zip_url", mate.trans_zip_url);
    readText(object, "trans_zip_md5", mate.trans_zip_md5);
    readText(object, "md5", mate.md5);
}

void CourseHttpHelper::parseCourseTeacherInfo(const QJsonObject &object, TeacherInfo &teacher)
{
    readText(object, "photo_url", teacher.photo_url);
    withKey(object, "nick_name", [&](const QJsonValue &v) { teacher.nick_name = Rules::name(v); });
}

void CourseHttpHelper::parseCourseBaseResponse(const QByteArray &body,
                                               QSharedPointer<CourseBaseResponse> resp)
{
    if (body.isEmpty())
        return;
    parseCourseBaseResponse(resp, parseBody(body));
}

void CourseHttpHelper::parseCourseBaseResponse(QSharedPointer<CourseBaseResponse> resp,
                                               const QJsonDocument &doc)
{
    if (doc.isObject())
        readBase(doc.object(), *resp);
}

// doc.object() is empty when the document is not an object, so readText needs no check before it.
void CourseHttpHelper::parseCourseCommonResponse(QSharedPointer<CourseCommonResponse> resp,
                                                 const QJsonDocument &doc)
{
    parseCourseBaseResponse(resp, doc);
    readText(doc.object(), "course_id", resp->course_id);
}

void CourseHttpHelper::parseCourseCommonResponse(const QByteArray &body,
                                                 QSharedPointer<CourseCommonResponse> resp)
{
    if (body.isEmpty())
        return;
    parseCourseCommonResponse(resp, parseBody(body));
}

void CourseHttpHelper::parseCreateCourseResponse(const QByteArray &body,
                                                 QSharedPointer<CreateCourseResponse> resp)
{
    if (body.isEmpty())
        return;
    const QJsonDocument doc = parseBody(body);
    // Hands on the parsed document rather than the bytes, so one parse serves both steps.
    parseCourseCommonResponse(resp, doc);
    if (doc.isObject())
        readConversion(doc.object(), "room_id", resp->room_id);
}

// Phone numbers are appended in array order, duplicates included. Entries that are not strings are
// dropped, so an array of two strings and a number adds two.
void CourseHttpHelper::parseCourseUserResponse(const QByteArray &body,
                                               QSharedPointer<CourseUserResponse> resp)
{
    if (body.isEmpty())
        return;
    const QJsonDocument doc = parseBody(body);
    parseCourseCommonResponse(resp, doc);
    const QJsonValue phones = doc.object().value(QLatin1String("phone_nos"));
    if (!phones.isArray())
        return;
    const QJsonArray array = phones.toArray();
    for (const QJsonValue &phone : array) {
        if (phone.isString())
            resp->phone_nos.append(phone.toString());
    }
}

void CourseHttpHelper::parseCourseMateResponse(const QByteArray &body,
                                               QSharedPointer<CourseMateResponse> resp)
{
    if (body.isEmpty())
        return;
    const QJsonDocument doc = parseBody(body);
    parseCourseCommonResponse(resp, doc);
    // A mate_info of another type becomes an empty object through toObject(), and the mate reader
    // then finds no keys.
    withKey(doc.object(), "mate_info",
            [&](const QJsonValue &v) { parseCourseMateInfo(v.toObject(), resp->mate_info); });
}

void CourseHttpHelper::parseCourseListResponse(const QByteArray &body,
                                               QSharedPointer<CourseListResponse> resp)
{
    if (body.isEmpty())
        return;
    const QJsonDocument doc = parseBody(body);
    if (!doc.isObject())
        return;
    const QJsonObject object = doc.object();
    readBase(object, *resp);
    // The number is cast straight to CourseKind, so the enumerators must carry the values the
    // service sends.
    withKey(object, "kind", [&](const QJsonValue &v) {
        resp->kind = CourseListResponse::CourseKind(Rules::conversion(v));
    });
    readCourseList(object, resp->course_list);
}

void CourseHttpHelper::parseCallNameResponse(const QByteArray &body,
                                             QSharedPointer<CallNameResponse> resp)
{
    if (body.isEmpty())
        return;
    readBase(parseBody(body).object(), *resp);
}

void CourseHttpHelper::parseJoinCourseResponse(const QByteArray &body,
                                               QSharedPointer<JoinCourseResponse> resp)
{
    if (body.isEmpty())
        return;
    const QJsonDocument doc = parseBody(body);
    parseCourseCommonResponse(resp, doc);
    // info wraps course_info, mate_info and teacher_info. Without it toObject() gives an empty
    // object, and resp->info stays as created.
    parseCourseAllInfo(doc.object().value(QLatin1String("info")).toObject(), resp->info);
}

void CourseHttpHelper::parseJoinHistoryCourseResponse(const QByteArray &body,
                                                      QSharedPointer<FetchCourseInfoResponse> resp)
{
    if (body.isEmpty())
        return;
    const QJsonDocument doc = parseBody(body);
    parseCourseCommonResponse(resp, doc);
    parseCourseAllInfo(doc.object().value(QLatin1String("info")).toObject(), resp->info);
}

// Goes through the base reader rather than the common one, so no course_id is taken from this
// reply.
void CourseHttpHelper::parseFetchCoursewareMd5Response(
    const QByteArray &body, QSharedPointer<FetchCoursewareMd5Response> resp)
{
    if (body.isEmpty())
        return;
    const QJsonDocument doc = parseBody(body);
    parseCourseBaseResponse(resp, doc);
    readText(doc.object(), "md5", resp->md5);
    readText(doc.object(), "zip_md5", resp->zip_md5);
}

void CourseHttpHelper::parseGetCoursePagedMetaResponse(
    const QByteArray &body, QSharedPointer<GetCoursePagedMetaResponse> resp)
{
    if (body.isEmpty())
        return;
    const QJsonDocument doc = parseBody(body);
    if (doc.isObject())
        readPagedMeta(doc.object(), *resp);
}

// Fills the paged fields first, then parses the body again for offset, because the first step does
// not hand back its document.
void CourseHttpHelper::parseCoursePageIndexResponse(
    const QByteArray &body, QSharedPointer<GetPageIndexCoursesResponse> resp)
{
    parseGetCoursePagedMetaResponse(body, resp);
    readNumber(parseBody(body).object(), "offset", resp->offset);
}

// Takes the same two steps as parseCoursePageIndexResponse for another record type; a change to
// one usually belongs in both.
void CourseHttpHelper::parseSearchCoursePageIndexResponse(
    const QByteArray &body, QSharedPointer<GetPageIndexSearchResultResponse> resp)
{
    parseGetCoursePagedMetaResponse(body, resp);
    readNumber(parseBody(body).object(), "offset", resp->offset);
}

void CourseHttpHelper::parseGetCourseReplayPublicUrlResponse(
    const QByteArray &body, QSharedPointer<GetCourseReplayPublicUrlResponse> resp)
{
    if (body.isEmpty())
        return;
    const QJsonDocument doc = parseBody(body);
    parseCourseBaseResponse(resp, doc);
    readText(doc.object(), "dest_url", resp->dest_url);
}

void CourseHttpHelper::parseCreateTrialResponse(const QByteArray &body,
                                                QSharedPointer<CreateTrialResponse> resp)
{
    if (body.isEmpty())
        return;
    const QJsonDocument doc = parseBody(body);
    parseCourseBaseResponse(resp, doc);
    const QJsonObject object = doc.object();
    parseCourseAllInfo(object.value(QLatin1String("info")).toObject(), resp->info);
    // try_interval sits beside info in the outer object, not inside it.
    readNumber(object, "try_interval", resp->try_interval);
}

// Needs no early return for an empty body, since the null document yields empty objects and
// arrays. total is assigned outside withKey, so a missing key still overwrites it with what
// Rules::number makes of an undefined value.
void CourseHttpHelper::parseGetPraiseResponse(const QByteArray &body,
                                              QSharedPointer<GetPraiseResponse> resp)
{
    const QJsonDocument doc = parseBody(body);
    parseCourseBaseResponse(resp, doc);
    const QJsonObject object = doc.object();
    resp->total = Rules::number(object.value(QLatin1String("total")));
    const QJsonArray praises = object.value(QLatin1String("praises")).toArray();
    // An element that is not an object still adds an entry, read from an empty object, so as many
    // entries are appended as the array has.
    for (const QJsonValue &element : praises) {
        const QJsonObject entry = element.toObject();
        PraiseInfo praise;
        praise.uid = Rules::number(entry.value(QLatin1String("uid")));
        praise.praise = Rules::number(entry.value(QLatin1String("praise")));
        resp->praises.append(praise);
        // Adds to the sum already in the record: entries of 3 and 5 raise a sum of 0 to 8. It
        // comes from the list alone and is not compared with total.
        resp->praise_sum += praise.praise;
    }
}

void CourseHttpHelper::parseGivePraiseResponse(const QByteArray &body,
                                               QSharedPointer<GivePraiseResponse> resp)
{
    if (body.isEmpty())
        return;
    parseCourseBaseResponse(resp, parseBody(body));
}

} // namespace LS
