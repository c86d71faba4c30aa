#pragma once

#include "Http/Gadget/GadgetRecords.h"
#include "Http/Global/HttpHelperBase.h"

#include <QString>
#include <QVector>

class QJsonObject;
class QTimer;

namespace LS {

class GadgetHttpHelper;

// What the teacher's client sends to prepare a card. The caller fills the options and
// results; the proxy fills the course and the participants.
struct AnswerCardPrepareRequest
{
    QString course_id;
    QVector<QString> options;
    QVector<QString> results;
    QVector<QString> participants; // participant keys "uid/name"
};

// One student's answer to the current question. The caller fills the answer.
struct AnswerCardCommitAnswerRequest
{
    QString course_id;
    QString student_key;
    QString answer;
};

// The answer card's calls to the course service's classroom-tool commands, and the
// card's state, asked for at once or at most once a second.
class AnswerHttpProxy : public HttpHelperBase
{
    Q_OBJECT
public:
    static constexpr int kStatusIntervalMs = 1000;
    // The card type the tool commands know for ending a card (4 removes it).
    static constexpr int kEndCardType = 3;

    explicit AnswerHttpProxy(QObject *parent = nullptr);

    void setCourseId(const QString &courseId);
    QString courseId() const;

    // Every student in the room takes part. A room whose users cannot be read fails the
    // prepare as a network failure would.
    void prepareCard(AnswerCardPrepareRequest &request);
    void prepareCardImpl(const AnswerCardPrepareRequest &request);
    void commitAnswer(AnswerCardCommitAnswerRequest &request);
    void endAnswer();
    void destroyAnswerCard();
    // At once, or marked for the next tick of the status timer.
    void fetchAnswerCardStatus(bool immediately);
    void stopRequestTiemr();
    bool isStatusTimerActive() const;

signals:
    void prepareCardResp(int code);
    void commitAnswerResp(int code);
    void endAnswerResp(int code);
    void prepareCardNetError();
    void commitAnswerNetError();
    void endAnswerNetError();
    void answercardStatusUpdated(const LS::AnswerCardGadgetStatus &status);
    void destroyGadgetSucceed();
    void destroyGadgetFailed();

protected:
    void processReply(HttpReply *reply) override;
    void processNetError(HttpReply *reply) override;

private slots:
    void onTimeout();

private:
    void post(const QString &route, const QJsonObject &body);

    GadgetHttpHelper *m_gadgetHelper = nullptr;
    QTimer *m_statusTimer = nullptr;
    bool m_pending = false;
};

} // namespace LS
