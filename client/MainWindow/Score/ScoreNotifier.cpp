#include "ScoreNotifier.h"

#include "Base/log/LogExcerpt.h"
#include "Http/Global/JSONValueConverter.h"
#include "WebSocket/Job/WebSocketJobDispatcher.h"

#include <QDebug>

namespace LS {
namespace {

// Fields read before a value of the wrong type stay; the ones after it keep their
// defaults.
template<typename R> bool read(const QByteArray &body, R *record)
{
    return JSONValueConverter<R>().Convert(body, record);
}

template<typename R> R parsed(const QByteArray &body)
{
    R record;
    read(body, &record);
    return record;
}

} // namespace

ScoreNotifier::ScoreNotifier(QObject *parent) : QObject(parent)
{
    connect(WebSocketJobDispatcher::getInstance(), &WebSocketJobDispatcher::scoreNotify, this,
            &ScoreNotifier::onScoreNotify);
}

GetScoreCardNotifyResp ScoreNotifier::parseGetGiftScoreCardNotify(const QByteArray &body)
{
    return parsed<GetScoreCardNotifyResp>(body);
}

GetGiftItemNotifyResp ScoreNotifier::parseUserGetGiftItemNotify(const QByteArray &body)
{
    return parsed<GetGiftItemNotifyResp>(body);
}

GetAvailableGiftListResponse ScoreNotifier::parseGiftListNotify(const QByteArray &body)
{
    return parsed<GetAvailableGiftListResponse>(body);
}

FinishedChooseGiftNotifyResp ScoreNotifier::parseFinishedChooseGiftNotify(const QByteArray &body)
{
    return parsed<FinishedChooseGiftNotifyResp>(body);
}

void ScoreNotifier::onScoreNotify(LS::WebSocketMsgId id, QString msgData)
{
    const QByteArray body = msgData.toUtf8();
    switch (id) {
    case WS_MsgID_ScoreCard_Noti:
        onScoreCard(body);
        break;
    case WS_MsgID_ScoreGift_Noti:
        emit getGiftItem(parseUserGetGiftItemNotify(body));
        break;
    case WS_MsgID_ChooseScoreGiftTips_Noti:
        qInfo().noquote() << "LS::WS_MsgID_ChooseScoreGiftTips_Noti :" << LogExcerpt::of(msgData);
        emit studentNeedChooseGift(parseGiftListNotify(body));
        break;
    case WS_MsgID_ScoreGiftChosen_Noti:
        emit teacherWhenStudentFinishChooseGift(parseFinishedChooseGiftNotify(body));
        break;
    default:
        break;
    }
}

// A card list that is unreadable, holds no card or has no target would end in a
// congratulation for a target nobody reached: it is dropped. Cards without a target went
// to a student who has chosen no gift, who is told so.
void ScoreNotifier::onScoreCard(const QByteArray &body)
{
    GetScoreCardNotifyResp resp;
    if (!read(body, &resp) || resp.score_list.isEmpty() || resp.max_score <= 0) {
        qWarning() << "ScoreNotifier: score card push dropped, cards:" << resp.score_list.size()
                   << "max score:" << resp.max_score;
        if (!resp.score_list.isEmpty() && resp.max_score <= 0)
            emit studentNotChooseGift();
        return;
    }
    emit studentGetScoreCard(resp);
}

} // namespace LS
