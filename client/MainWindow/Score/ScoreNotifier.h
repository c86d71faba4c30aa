#pragma once

#include "Http/Gadget/ScoreRecords.h"
#include "WebSocket/WebSocketDefine.h"

#include <QObject>
#include <QString>

class QByteArray;

namespace LS {

// Receives the score and gift push notices of the account's push channel and re-emits
// each as its record. Every classroom score object keeps one of its own.
class ScoreNotifier : public QObject
{
    Q_OBJECT
public:
    explicit ScoreNotifier(QObject *parent = nullptr);

    static GetScoreCardNotifyResp parseGetGiftScoreCardNotify(const QByteArray &body);
    static GetGiftItemNotifyResp parseUserGetGiftItemNotify(const QByteArray &body);
    static GetAvailableGiftListResponse parseGiftListNotify(const QByteArray &body);
    static FinishedChooseGiftNotifyResp parseFinishedChooseGiftNotify(const QByteArray &body);

signals:
    void studentGetScoreCard(LS::GetScoreCardNotifyResp resp);
    void getGiftItem(LS::GetGiftItemNotifyResp resp);
    void studentNeedChooseGift(LS::GetAvailableGiftListResponse resp);
    void teacherWhenStudentFinishChooseGift(LS::FinishedChooseGiftNotifyResp resp);
    // No push emits this one; it is offered to the score objects.
    void teacherShouldSendCard();
    // Score cards came for a student who has chosen no gift to work towards.
    void studentNotChooseGift();

public slots:
    void onScoreNotify(LS::WebSocketMsgId id, QString msgData);

private:
    void onScoreCard(const QByteArray &body);
};

} // namespace LS
