/*
 * Turns seven score commands into JSON posts and their replies into signals. A public method
 * builds the body and hands it with its command name to post(), which names this helper as the
 * receiver. On the way back processReply() and processNetError() find the command again from the
 * request's routing and pick the parser or the failure signal that belongs to it. A parser reads
 * the body into a record and accepts code 0 alone as success. Nothing is remembered per request,
 * so the command name is the only link between the two halves.
 */
#include "ScoreHttpHelper.h"

#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Global/HttpReply.h"
#include "Http/Global/JSONValueConverter.h"

#include "Common/DomainConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace LS {

// These names serve twice: post() appends one to the service address, and the reply handlers
// compare it with the request's routing. Sending a command under a literal of its own would leave
// its reply without a match.
const QString ScoreHttpHelper::kGetClassMemberGiftInfo =
    QStringLiteral("get_class_member_score_gift_info");
const QString ScoreHttpHelper::kDistributeScoreCard =
    QStringLiteral("teacher_commit_course_score_reward");
const QString ScoreHttpHelper::kDistributeScoreTips = QStringLiteral("send_choose_score_gift_tips");
const QString ScoreHttpHelper::kGetGiftList = QStringLiteral("get_available_gift_list");
const QString ScoreHttpHelper::kGetUserScoreInfo = QStringLiteral("get_user_score_info");
const QString ScoreHttpHelper::kSetTargetReward = QStringLiteral("user_set_target_reward");
const QString ScoreHttpHelper::kPkOverGiveScore = QStringLiteral("pk_over_give_score");

namespace {

// uids stay unsigned on the wire, so a uid of 2^31 or more is not negative.
QJsonArray unsignedUids(const QVector<unsigned int> &uids)
{
    QJsonArray array;
    // 3000000000 goes out as 3000000000; through int it would become -1294967296. The cast also
    // settles the overload, since QJsonValue has no constructor for unsigned int.
    for (unsigned int uid : uids)
        array.append(qint64(uid));
    return array;
}

// Reads the common pair, then the record's own members, into a fresh record.
template<typename R> R parseRecord(const HttpReply *reply)
{
    const QByteArray body = reply->resp();
    R record;
    // Two passes are needed because a derived record registers its own members only. Without this
    // one code would keep its initial -1 and a good reply would be reported as a failure. R must
    // derive from ScoreCommonResponse for the pointer to convert.
    JSONValueConverter<ScoreCommonResponse>().Convert(body, &record);
    JSONValueConverter<R>().Convert(body, &record);
    return record;
}

// Serves the commands whose success signal carries no data: code decides the outcome and the rest
// of the body is not read.
ScoreCommonResponse parseCommon(const HttpReply *reply)
{
    ScoreCommonResponse record;
    JSONValueConverter<ScoreCommonResponse>().Convert(reply->resp(), &record);
    return record;
}

} // namespace

ScoreHttpHelper::ScoreHttpHelper(QObject *parent) : HttpHelperBase(parent) {}

void ScoreHttpHelper::post(const QString &path, const QJsonObject &body)
{
    // Passing this as the client ties the reply to the helper's lifetime: the manager holds it
    // through a QPointer, so a helper destroyed before the answer is skipped and the reply is
    // still released. Address and path are joined with nothing between them, so any separator has
    // to come from the configured address.
    GlobalNetworkManager::postJsonRequest(DomainConfig::GetInstance()->GetScoreServiceInterface() +
                                              path,
                                          QJsonDocument(body).toJson(QJsonDocument::Compact), this);
}

void ScoreHttpHelper::getClassMemberGiftInfo(const QString &courseId)
{
    post(kGetClassMemberGiftInfo, {{QStringLiteral("course_id"), courseId}});
}

void ScoreHttpHelper::distributeScoreCard(const QString &courseId,
                                          unsigned int teacherUid,
                                          QVector<unsigned int> studentUids)
{
    post(kDistributeScoreCard, {{QStringLiteral("course_id"), courseId},
                                {QStringLiteral("teacher_uid"), qint64(teacherUid)},
                                {QStringLiteral("student_uids"), unsignedUids(studentUids)}});
}

void ScoreHttpHelper::distributeScoreTips(const QString &courseId,
                                          const QVector<unsigned int> &studentUids)
{
    // The list is called stu_uids here but student_uids in the two commands that give scores, so
    // the bodies cannot share one builder as they stand.
    post(kDistributeScoreTips, {{QStringLiteral("course_id"), courseId},
                                {QStringLiteral("stu_uids"), unsignedUids(studentUids)}});
}

void ScoreHttpHelper::getGiftList(unsigned int uid)
{
    post(kGetGiftList, {{QStringLiteral("uid"), qint64(uid)}});
}

void ScoreHttpHelper::getUserScoreInfo(unsigned int uid)
{
    post(kGetUserScoreInfo, {{QStringLiteral("uid"), qint64(uid)}});
}

void ScoreHttpHelper::setTargetReward(long long targetItemId, QString courseId, unsigned int uid)
{
    post(kSetTargetReward, {{QStringLiteral("uid"), qint64(uid)},
                            {QStringLiteral("target_item_id"), qint64(targetItemId)},
                            {QStringLiteral("course_id"), courseId}});
}

void ScoreHttpHelper::pkOverGiveScore(const QString &courseId,
                                      const QVector<unsigned int> &studentUids)
{
    // This command takes its uids as signed 32-bit numbers.
    QJsonArray uids;
    // The cast wraps from 2^31 upwards: 2147483647 stays as it is, while 2147483648 is sent as
    // -2147483648. unsignedUids() would send the positive number instead, so it cannot replace
    // this loop.
    for (unsigned int uid : studentUids)
        uids.append(int(uid));
    post(kPkOverGiveScore,
         {{QStringLiteral("course_id"), courseId}, {QStringLiteral("student_uids"), uids}});
}

// Picks the parser by command. A routing that matches no branch ends here without a signal, so a
// new command needs its branch both here and in processNetError().
void ScoreHttpHelper::processReply(HttpReply *reply)
{
    if (!reply)
        return;
    const QString routing = reply->request().routing();
    if (routing == kGetClassMemberGiftInfo)
        parseGetUserGiftInfo(reply);
    else if (routing == kDistributeScoreCard)
        parseDistributeScoreCard(reply);
    else if (routing == kDistributeScoreTips)
        parseDistributeScoreTips(reply);
    else if (routing == kGetGiftList)
        parseGetGiftList(reply);
    else if (routing == kGetUserScoreInfo)
        parseGetUserScoreInfo(reply);
    else if (routing == kSetTargetReward)
        parseSetUserTargetReward(reply);
    else if (routing == kPkOverGiveScore)
        parsePKOverGiveScore(reply);
}

// Mirrors the table in processReply() for calls that failed in transfer. It reads the request
// alone, never the body, because the failure signals have no arguments.
void ScoreHttpHelper::processNetError(HttpReply *reply)
{
    if (!reply)
        return;
    const QString routing = reply->request().routing();
    if (routing == kGetClassMemberGiftInfo)
        emit getUserGiftInfoNetError();
    else if (routing == kDistributeScoreCard)
        emit distributeScoreCardNetError();
    else if (routing == kDistributeScoreTips)
        emit distributeScoreTipsNetError();
    else if (routing == kGetGiftList)
        emit getGiftListNetError();
    else if (routing == kGetUserScoreInfo)
        emit getUserScoreInfoNetError();
    else if (routing == kSetTargetReward)
        emit setTargetRewardNetError();
    else if (routing == kPkOverGiveScore)
        emit pkOverGiveScoreNetError();
}

void ScoreHttpHelper::parseGetUserGiftInfo(const HttpReply *reply)
{
    // The record is a non-const local because the signal takes it by non-const reference. It dies
    // when this method returns, so a directly connected receiver that wants to keep the data must
    // copy it.
    auto record = parseRecord<GetUserGiftInfoResponse>(reply);
    // A refusal by the service raises the same signal as a failed transfer, so receivers cannot
    // tell the two apart.
    if (record.code == 0)
        emit getUserGiftInfoResp(record);
    else
        emit getUserGiftInfoNetError();
}

void ScoreHttpHelper::parseDistributeScoreCard(const HttpReply *reply)
{
    if (parseCommon(reply).code == 0)
        emit distributeScoreCardResp();
    else
        emit distributeScoreCardNetError();
}

void ScoreHttpHelper::parseDistributeScoreTips(const HttpReply *reply)
{
    if (parseCommon(reply).code == 0)
        emit distributeScoreTipsResp();
    else
        emit distributeScoreTipsNetError();
}

void ScoreHttpHelper::parseGetGiftList(const HttpReply *reply)
{
    auto record = parseRecord<GetAvailableGiftListResponse>(reply);
    // The code alone decides: a reply with code 0 and an empty gift list is still reported as a
    // success.
    if (record.code == 0)
        emit getGiftListResp(record);
    else
        emit getGiftListNetError();
}

void ScoreHttpHelper::parseGetUserScoreInfo(const HttpReply *reply)
{
    auto record = parseRecord<GetUserScoreInfoResponse>(reply);
    if (record.code == 0)
        emit getUserScoreInfoResp(record);
    else
        emit getUserScoreInfoNetError();
}

void ScoreHttpHelper::parseSetUserTargetReward(const HttpReply *reply)
{
    // Takes the full record rather than parseCommon() because the success signal hands on the
    // item_id from the reply.
    auto record = parseRecord<SetTargetRewardResp>(reply);
    if (record.code == 0)
        emit setTargetRewardResp(record);
    else
        emit setTargetRewardNetError();
}

void ScoreHttpHelper::parsePKOverGiveScore(const HttpReply *reply)
{
    if (parseCommon(reply).code == 0)
        emit pkOverGiveScoreSucceed();
    else
        emit pkOverGiveScoreNetError();
}

} // namespace LS
