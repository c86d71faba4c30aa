/*
 * Sends score commands and reports their outcome by signals, one pair of success and failure for
 * each command. The caller connects to the pair and then calls the method, which returns nothing,
 * so the signals are its only answer. Signals do not say which call they answer: two calls of the
 * same command in flight look alike to the receiver unless the record itself tells them apart.
 */
#pragma once

#include "Http/Global/HttpHelperBase.h"
#include "ScoreRecords.h"

#include <QString>
#include <QVector>

class QJsonObject;

namespace LS {

// Client of the score service: score cards, gift choices and contest scores.
// Replies are routed by their request's command; a failure signal carries nothing.
class ScoreHttpHelper : public HttpHelperBase
{
    Q_OBJECT
public:
    // Public, so other code can compare a request's routing with the same constants the helper
    // uses.
    static const QString kGetClassMemberGiftInfo;
    static const QString kDistributeScoreCard;
    static const QString kDistributeScoreTips;
    static const QString kGetGiftList;
    static const QString kGetUserScoreInfo;
    static const QString kSetTargetReward;
    static const QString kPkOverGiveScore;

    explicit ScoreHttpHelper(QObject *parent = nullptr);

    void getClassMemberGiftInfo(const QString &courseId);
    void distributeScoreCard(const QString &courseId,
                             unsigned int teacherUid,
                             QVector<unsigned int> studentUids);
    void distributeScoreTips(const QString &courseId, const QVector<unsigned int> &studentUids);
    void getGiftList(unsigned int uid);
    void getUserScoreInfo(unsigned int uid);
    void setTargetReward(long long targetItemId, QString courseId, unsigned int uid);
    void pkOverGiveScore(const QString &courseId, const QVector<unsigned int> &studentUids);

signals:
    // The record arrives by non-const reference to a local of the parser, valid during the emit
    // only. Receivers of one emit share it, so a change made by one is seen by the next.
    void getUserGiftInfoResp(LS::GetUserGiftInfoResponse &resp);
    void getUserGiftInfoNetError();
    void distributeScoreCardResp();
    void distributeScoreCardNetError();
    void distributeScoreTipsResp();
    void distributeScoreTipsNetError();
    void getGiftListResp(LS::GetAvailableGiftListResponse &resp);
    void getGiftListNetError();
    void getUserScoreInfoResp(LS::GetUserScoreInfoResponse &resp);
    void getUserScoreInfoNetError();
    void setTargetRewardResp(LS::SetTargetRewardResp &resp);
    void setTargetRewardNetError();
    void pkOverGiveScoreSucceed();
    void pkOverGiveScoreNetError();

protected:
    // Both overrides ignore a null reply and a command they do not know.
    void processReply(HttpReply *reply) override;
    void processNetError(HttpReply *reply) override;

private:
    // Common exit of the public methods; path must be one of the command constants, or the reply
    // finds no handler.
    void post(const QString &path, const QJsonObject &body);

    void parseGetUserGiftInfo(const HttpReply *reply);
    void parseDistributeScoreCard(const HttpReply *reply);
    void parseDistributeScoreTips(const HttpReply *reply);
    void parseGetGiftList(const HttpReply *reply);
    void parseGetUserScoreInfo(const HttpReply *reply);
    void parseSetUserTargetReward(const HttpReply *reply);
    void parsePKOverGiveScore(const HttpReply *reply);
};

} // namespace LS
