/*
 * Offers one course's classroom tools as a set of command methods and answers with signals. The
 * course id and the retry timer are the only state an object keeps. A request is described by a
 * path, a JSON body and a member function for its reply, so a new command needs no dispatch table.
 * The two parse methods take JSON already decoded, and the tools' state and the answer card's
 * leave through separate signals.
 */
#pragma once

#include "GadgetRecords.h"

#include <QObject>
#include <QString>

#include <functional>

class QJsonObject;
class QTimer;

namespace LS {

class HttpReply;
class HttpRequest;

// Client of the classroom-tool commands of one course: fetches the tools' state
// (retrying every 2 s until the service answers) and reports each tool action.
class GadgetHttpHelper : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRetryIntervalMs = 2000;

    explicit GadgetHttpHelper(const QString &courseId, QObject *parent = nullptr);

    void fetchAllGadgetStatus();
    void destroyGadget(LS::GadgetType type);
    void destroyAnswerCard();
    void sendDiceGadgetPlayRequest(const DiceGadgetPlayRequest &request);
    void sendRaceGadgetStartRequest(const RaceGadgetStartRequest &request);
    void sendRaceGadgetFinishRequest(const RaceGadgetFinishRequest &request);
    void sendTimerGadgetStartRequest(const TimerGadgetStartRequest &request);

    // Replaces the stored id and nothing else: no request is sent and the retry timer is not
    // touched.
    void setCourseId(const QString &courseId) { m_courseId = courseId; }
    QString courseId() const { return m_courseId; }

    // The local student's key ("uid/name"); empty for anybody but a student.
    static QString getStringKey();
    static GadgetStudentKey parseKey(const QString &key);

    void startRetry();
    void pauseRetry();
    bool isRetrying() const;

    static void makeHeader(HttpRequest &request);

    void parseGadgetsState(const QJsonObject &doc);
    void parseAnswerCardStatus(const QJsonObject &card);
    static bool isVaildStatus(const QJsonObject &doc);

signals:
    void answercardStatusUpdated(const LS::AnswerCardGadgetStatus &status);
    void destroyGadgetSucceed();
    void destroyGadgetFailed();
    void gadgetOperationOk();
    void gadgetOperationError();
    void gadgetsStatePrepared(const LS::GadgetsInitialState &state);

private:
    using ReplySlot = void (GadgetHttpHelper::*)(HttpReply *);

    // The callback receives the JSON object by reference, so a command can add its own members to
    // it.
    void sendGadgetRequest(const QString &path, const std::function<void(QJsonObject &)> &fill);
    void post(const QString &path, const QJsonObject &body, ReplySlot slot);

    void onGadgetOperationResponse(HttpReply *reply);
    void fetchAllGadgetStatusReply(HttpReply *reply);
    void destroyGadgetStatusReply(HttpReply *reply);

    QString m_courseId;
    QTimer *m_retryTimer = nullptr;
};

} // namespace LS
