/*
 * Reads and changes the state of a course's classroom tools through JSON POST requests. Each
 * request names the course and goes through post(), which routes the finished reply to a member
 * slot. The status query is the only one that repeats: a failed or refused answer starts a timer
 * that asks again until a valid answer arrives, which is then split into one signal for the tools
 * and one for the answer card. Start, result and destroy requests are sent once and report success
 * or failure by signal.
 */
#include "GadgetHttpHelper.h"

#include "Common/Zone/RoomUser.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Global/HttpLogMask.h"
#include "Http/Global/HttpReply.h"
#include "Http/Global/HttpRequest.h"
#include "Http/Global/HttpUtil.h"
#include "Http/ServiceReplyRules.h"

#include "Common/DomainConfig.h"

#include "IZoneFrame.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace LS {
namespace {

// Broken JSON or a top-level array gives an empty object, so later lookups yield undefined values
// instead of an error.
QJsonObject parseObject(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

// A 64-bit time stamp may come as a number or as a numeric text.
qint64 toInt64(const QJsonValue &value)
{
    // Goes through a double, which is exact for whole numbers up to 2^53 (9007199254740992); a
    // stamp like 1700000000000 keeps its last digit.
    if (value.isDouble())
        return qint64(value.toDouble());
    // Text that is not a whole number gives 0.
    if (value.isString())
        return value.toString().toLongLong();
    // A missing key or any other type also counts as 0.
    return 0;
}

// Keeps one entry per array item: an item that is not an object becomes an entry with empty text
// and time 0 rather than being skipped.
QVector<AnswerCardUserAnswer> parseAnswers(const QJsonArray &array)
{
    QVector<AnswerCardUserAnswer> answers;
    answers.reserve(array.size());
    for (const QJsonValue &item : array) {
        const QJsonObject object = item.toObject();
        AnswerCardUserAnswer answer;
        answer.answer = object.value(QStringLiteral("answer")).toString();
        answer.answer_ts = toInt64(object.value(QStringLiteral("answer_ts")));
        answers.append(answer);
    }
    return answers;
}

// Also called when the transfer went well but the service refused; the logged code and message
// then describe the transfer, not the refusal.
void warnFailed(const char *slot, const HttpReply *reply)
{
    qWarning().noquote() << slot << "failed, code:" << reply->error()
                         << "msg:" << QString::fromUtf8(reply->errorString());
}

} // namespace

GadgetHttpHelper::GadgetHttpHelper(const QString &courseId, QObject *parent)
    : QObject(parent), m_courseId(courseId)
{
}

// Also the target of the retry timer. The student key is built anew on each call, so a retry picks
// up a local user who has become available since.
void GadgetHttpHelper::fetchAllGadgetStatus()
{
    qInfo() << "fetchAllGadgetStatus";
    const QJsonObject body{{QStringLiteral("course_id"), m_courseId},
                           {QStringLiteral("student_key"), getStringKey()}};
    post(QStringLiteral("get_class_tool"), body, &GadgetHttpHelper::fetchAllGadgetStatusReply);
}

void GadgetHttpHelper::destroyGadget(GadgetType type)
{
    qInfo() << "destroyGadget, type:" << int(type);
    const QJsonObject body{{QStringLiteral("course_id"), m_courseId},
                           {QStringLiteral("type"), int(type)}};
    post(QStringLiteral("destroy_class_tool"), body, &GadgetHttpHelper::destroyGadgetStatusReply);
}

void GadgetHttpHelper::destroyAnswerCard()
{
    destroyGadget(GadgetAnswerCard);
}

void GadgetHttpHelper::sendDiceGadgetPlayRequest(const DiceGadgetPlayRequest &request)
{
    qInfo() << "sendDiceGadgetPlayRequest, number:" << request.number;
    // Capturing by reference is fine here: sendGadgetRequest() runs the function before it
    // returns, and only the reply comes later.
    sendGadgetRequest(QStringLiteral("sifter_result"), [&request](QJsonObject &body) {
        body.insert(QStringLiteral("number"), request.number);
    });
}

void GadgetHttpHelper::sendRaceGadgetStartRequest(const RaceGadgetStartRequest &request)
{
    qInfo() << "sendRaceGadgetStartRequest, student count:" << request.role;
    sendGadgetRequest(QStringLiteral("preemptive_answer"), [&request](QJsonObject &body) {
        body.insert(QStringLiteral("role"), request.role);
    });
}

void GadgetHttpHelper::sendRaceGadgetFinishRequest(const RaceGadgetFinishRequest &request)
{
    qInfo() << "sendRaceGadgetFinishRequest, flag:" << request.choice_flag
            << ",uid:" << request.uid;
    sendGadgetRequest(QStringLiteral("preemptive_choice"), [&request](QJsonObject &body) {
        body.insert(QStringLiteral("uid"), request.uid);
        body.insert(QStringLiteral("choice_flag"), request.choice_flag);
    });
}

void GadgetHttpHelper::sendTimerGadgetStartRequest(const TimerGadgetStartRequest &request)
{
    qInfo() << "sendTimerGadgetStartRequest, time:" << request.counter_cnt;
    sendGadgetRequest(QStringLiteral("start_counter"), [&request](QJsonObject &body) {
        body.insert(QStringLiteral("counter_cnt"), request.counter_cnt);
    });
}

// Gives "<uid>/<name>", for example "12/Ann", the form parseKey() takes apart. It is empty when
// there is no zone, when the local user cannot be read (a result other than 0), or when that user
// is not a student.
QString GadgetHttpHelper::getStringKey()
{
    Zontra::IZoneFrame *zone = ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface();
    if (!zone)
        return QString();
    Zontra::UserInfo self;
    if (zone->get_local_user(self) != 0 || !IsStudent(self.role))
        return QString();
    return QString::number(self.uid) + QLatin1Char('/') + QString::fromStdString(self.name);
}

// Split at the first "/" only: a name may hold a "/" of its own.
GadgetStudentKey GadgetHttpHelper::parseKey(const QString &key)
{
    // Without a "/" the key is returned as constructed, with nothing taken from the text.
    GadgetStudentKey result;
    const int slash = key.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return result;
    // "12/a/b" gives uid 12 and name "a/b". If the part before the slash is not a number, toUInt()
    // gives 0.
    result.uid = key.leftRef(slash).toUInt();
    result.name = key.mid(slash + 1);
    return result;
}

// Creates the timer on first need and keeps it for later rounds. Connecting inside this block
// matters: a connect on every call would send several queries per tick.
void GadgetHttpHelper::startRetry()
{
    if (!m_retryTimer) {
        m_retryTimer = new QTimer(this);
        m_retryTimer->setInterval(kRetryIntervalMs);
        connect(m_retryTimer, &QTimer::timeout, this, &GadgetHttpHelper::fetchAllGadgetStatus);
    }
    // On a running timer this restarts the interval, so the next query comes a full interval after
    // the latest failure. The timer repeats until pauseRetry() stops it.
    m_retryTimer->start();
}

// The timer does not exist before the first failure, hence the test.
void GadgetHttpHelper::pauseRetry()
{
    if (m_retryTimer)
        m_retryTimer->stop();
}

bool GadgetHttpHelper::isRetrying() const
{
    return m_retryTimer && m_retryTimer->isActive();
}

void GadgetHttpHelper::makeHeader(HttpRequest &request)
{
    request.setJsonRequestHeader();
}

// Only code 0 is success; callers treat a refusal like a failed transfer.
bool GadgetHttpHelper::isVaildStatus(const QJsonObject &doc)
{
    return ServiceReplyRules::number(doc.value(QStringLiteral("code")), -1) == 0;
}

// fill adds the command's own fields after the course id and may be empty, which leaves a body
// with the course id alone.
void GadgetHttpHelper::sendGadgetRequest(const QString &path,
                                         const std::function<void(QJsonObject &)> &fill)
{
    QJsonObject body{{QStringLiteral("course_id"), m_courseId}};
    if (fill)
        fill(body);
    post(path, body, &GadgetHttpHelper::onGadgetOperationResponse);
}

void GadgetHttpHelper::post(const QString &path, const QJsonObject &body, ReplySlot slot)
{
    HttpRequest request;
    request.setUrl(DomainConfig::GetInstance()->GetCourseServiceInterface() + path);
    request.setJsonRequestHeader();
    request.setData(QJsonDocument(body).toJson(QJsonDocument::Compact));
    HttpReply *reply = GlobalNetworkManager::GetInstance()->post(request);
    // Released even when this client is gone before the answer comes.
    connect(reply, &HttpReply::finished, reply, &QObject::deleteLater);
    // this as context ends the connection with the client, so the slot never runs on a destroyed
    // object. The reply lives until control returns to the event loop; a slot must not store it.
    connect(reply, &HttpReply::finished, this, [this, reply, slot] { (this->*slot)(reply); });
}

void GadgetHttpHelper::fetchAllGadgetStatusReply(HttpReply *reply)
{
    if (reply->noError()) {
        // Stopped as soon as the transfer succeeds, before the body is judged; an answer with a
        // bad code falls through to startRetry() below and sets the timer going again.
        pauseRetry();
        const QByteArray body = HttpUtil::uncompressByteResp(reply->resp());
        qInfo().noquote() << "fetchAllGadgetStatusReply:" << HttpLogMask::maskJson(body);
        const QJsonObject doc = parseObject(body);
        if (isVaildStatus(doc)) {
            parseGadgetsState(doc);
            // Emitted after the tools' state. If the answer has no "answer_card", this parses an
            // empty object and listeners get a status with zeros and empty lists.
            parseAnswerCardStatus(doc.value(QStringLiteral("answer_card")).toObject());
            return;
        }
    }
    warnFailed("fetchAllGadgetStatusReply", reply);
    startRetry();
}

void GadgetHttpHelper::onGadgetOperationResponse(HttpReply *reply)
{
    if (reply->noError()) {
        qInfo().noquote() << "onGadgetOperationResponse:" << HttpLogMask::maskJson(reply->resp());
        if (isVaildStatus(parseObject(reply->resp()))) {
            emit gadgetOperationOk();
            return;
        }
    }
    warnFailed("onGadgetOperationResponse", reply);
    emit gadgetOperationError();
}

// Announces the result twice, by the general operation signals and by those for destroying.
// Success sends the general one first, failure sends it last.
void GadgetHttpHelper::destroyGadgetStatusReply(HttpReply *reply)
{
    if (reply->noError()) {
        qInfo().noquote() << "destroyGadgetStatusReply:" << HttpLogMask::maskJson(reply->resp());
        if (isVaildStatus(parseObject(reply->resp()))) {
            emit gadgetOperationOk();
            emit destroyGadgetSucceed();
            return;
        }
    }
    warnFailed("destroyGadgetStatusReply", reply);
    emit destroyGadgetFailed();
    emit gadgetOperationError();
}

void GadgetHttpHelper::parseGadgetsState(const QJsonObject &doc)
{
    GadgetsInitialState state;
    const QJsonObject dice = doc.value(QStringLiteral("sifter")).toObject();
    // A missing or empty section leaves the initial values of the state untouched; a section
    // without a result gives -1, so that 0 is not mistaken for one.
    if (!dice.isEmpty())
        state.diceNumber = dice.value(QStringLiteral("sifter_result")).toInt(-1);

    const QJsonObject race = doc.value(QStringLiteral("preempt_answer")).toObject();
    if (!race.isEmpty()) {
        state.raceWinnerId = race.value(QStringLiteral("preempt_choice")).toInt();
        state.raceTotalTime = race.value(QStringLiteral("preempt_last_time")).toInt();
        state.racePrepareTime = race.value(QStringLiteral("preempt_prepare_time")).toInt();
        // A missing remaining time becomes -1, while the race fields above fall back to 0.
        state.raceRemainTime = race.value(QStringLiteral("preempt_remain")).toInt(-1);
        const QJsonArray uids = race.value(QStringLiteral("preempt_uids")).toArray();
        for (const QJsonValue &uid : uids)
            state.raceParticipantIdList.append(uid.toInt());
        // A race that ended without a winner says so in its choice flag.
        if (state.racePrepareTime != -1 && race.value(QStringLiteral("choice_flag")).toInt() == -1)
            state.raceWinnerId = -1;
    }

    const QJsonObject timer = doc.value(QStringLiteral("counter")).toObject();
    if (!timer.isEmpty()) {
        state.timerDefaultTime = timer.value(QStringLiteral("last_counter_cnt")).toInt();
        // Falls back to -1 as in the race, which keeps "no value" apart from a countdown that has
        // reached 0.
        state.timerCurrentTime = timer.value(QStringLiteral("counter_remain")).toInt(-1);
    }
    emit gadgetsStatePrepared(state);
}

// Tolerates missing parts: absent numbers become 0 and absent arrays become empty lists, and the
// signal is emitted in any case.
void GadgetHttpHelper::parseAnswerCardStatus(const QJsonObject &card)
{
    AnswerCardGadgetStatus status;
    status.card_flag = card.value(QStringLiteral("card_flag")).toInt();
    status.card_start_ts = toInt64(card.value(QStringLiteral("card_start_ts")));
    status.server_now_ts = toInt64(card.value(QStringLiteral("server_now_ts")));
    status.user_answers = parseAnswers(card.value(QStringLiteral("user_answers")).toArray());
    const QJsonArray options = card.value(QStringLiteral("card_option")).toArray();
    for (const QJsonValue &option : options)
        status.card_option.append(option.toString());
    const QJsonArray results = card.value(QStringLiteral("card_result")).toArray();
    for (const QJsonValue &result : results)
        status.card_result.append(result.toString());

    // Each key has the "<uid>/<name>" form and each value is that student's list of answers.
    const QJsonObject map = card.value(QStringLiteral("user_answers_map")).toObject();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QVector<AnswerCardUserAnswer> answers = parseAnswers(it.value().toArray());
        const GadgetStudentKey key = parseKey(it.key());
        // A second key of the same uid brings its answers; the first key's name stays.
        auto existing = status.user_answers_map.find(key);
        // The later list replaces the earlier one whole; they are not merged. After "7/Al" and
        // then "7/Bo", the entry is still named Al but holds Bo's answers.
        if (existing != status.user_answers_map.end())
            existing.value() = answers;
        else
            status.user_answers_map.insert(key, answers);
    }
    emit answercardStatusUpdated(status);
}

} // namespace LS
