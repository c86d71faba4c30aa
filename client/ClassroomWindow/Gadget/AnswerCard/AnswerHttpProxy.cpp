/*
 * Carries the card's requests to the course service and turns the replies into signals. Preparing,
 * committing and ending are posted from here, and their outcomes are told apart by the route of
 * the reply. Reading the status and destroying the card go through an owned gadget helper, whose
 * signals are passed on unchanged. Both paths use the course id stored in that helper, so
 * setCourseId has to come before any request. Status fetches can be immediate or merged by a
 * timer.
 */
#include "AnswerHttpProxy.h"

#include "Common/DomainConfig.h"
#include "Common/Zone/RoomUser.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Gadget/GadgetHttpHelper.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Global/HttpReply.h"
#include "Http/Global/HttpRequest.h"
#include "Http/ServiceReplyRules.h"

#include "IZoneFrame.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QTimer>

#include <map>

namespace LS {
namespace {

// The routes serve twice: they are appended to the service address when posting and compared with
// the reply's route when it comes back.
const QString kPrepareCard = QStringLiteral("prepare_card");
const QString kCommitAnswer = QStringLiteral("commit_answer");
const QString kDestroyClassTool = QStringLiteral("destroy_class_tool");

QJsonArray toArray(const QVector<QString> &strings)
{
    QJsonArray array;
    for (const QString &s : strings)
        array.append(s);
    return array;
}

// The room's students as participant keys, in uid order; false when the room cannot tell.
// The keys name each student as the student's own client does ("uid/name" with the name as
// the room has it), so that the service matches them; they are never shown as they stand.
bool readParticipants(QVector<QString> &participants)
{
    Zontra::IZoneFrame *zone = ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface();
    std::map<uint32_t, Zontra::UserInfo> users;
    // A missing room or a failed read is reported as false, which differs from a room without
    // students: that returns true with no keys, and the card is still prepared.
    if (!zone || zone->get_user_map(users) != 0)
        return false;
    // The map is sorted by its key, which gives the uid order. A student with uid 7 named Ann
    // becomes "7/Ann"; other roles are skipped.
    for (const auto &entry : users) {
        if (IsStudent(entry.second.role))
            participants.append(QString::number(entry.first) + QLatin1Char('/') +
                                QString::fromStdString(entry.second.name));
    }
    return true;
}

} // namespace

AnswerHttpProxy::AnswerHttpProxy(QObject *parent) : HttpHelperBase(parent)
{
    m_gadgetHelper = new GadgetHttpHelper(QString(), this);
    // Signals are connected straight to signals, so listeners need to know only this object, not
    // the helper behind it.
    connect(m_gadgetHelper, &GadgetHttpHelper::answercardStatusUpdated, this,
            &AnswerHttpProxy::answercardStatusUpdated);
    connect(m_gadgetHelper, &GadgetHttpHelper::destroyGadgetSucceed, this,
            &AnswerHttpProxy::destroyGadgetSucceed);
    connect(m_gadgetHelper, &GadgetHttpHelper::destroyGadgetFailed, this,
            &AnswerHttpProxy::destroyGadgetFailed);
}

void AnswerHttpProxy::setCourseId(const QString &courseId)
{
    m_gadgetHelper->setCourseId(courseId);
}

QString AnswerHttpProxy::courseId() const
{
    return m_gadgetHelper->courseId();
}

void AnswerHttpProxy::prepareCard(AnswerCardPrepareRequest &request)
{
    // The course and the participants are always filled in here, replacing whatever the caller put
    // there.
    request.course_id = courseId();
    // readParticipants only appends, so keys left from an earlier use of the request would be sent
    // again.
    request.participants.clear();
    if (!readParticipants(request.participants)) {
        qWarning() << "prepareCard: the room's users cannot be read";
        // Answered after the caller has finished its own steps, as a reply would be.
        QMetaObject::invokeMethod(
            this, [this] { emit prepareCardNetError(); }, Qt::QueuedConnection);
        return;
    }
    prepareCardImpl(request);
}

void AnswerHttpProxy::prepareCardImpl(const AnswerCardPrepareRequest &request)
{
    post(kPrepareCard, {{QStringLiteral("course_id"), request.course_id},
                        {QStringLiteral("options"), toArray(request.options)},
                        {QStringLiteral("results"), toArray(request.results)},
                        {QStringLiteral("participants"), toArray(request.participants)}});
}

void AnswerHttpProxy::commitAnswer(AnswerCardCommitAnswerRequest &request)
{
    request.course_id = courseId();
    // The key identifies the local student and is set here, so callers supply nothing but the
    // answer.
    request.student_key = GadgetHttpHelper::getStringKey();
    post(kCommitAnswer, {{QStringLiteral("course_id"), request.course_id},
                         {QStringLiteral("answer"), request.answer},
                         {QStringLiteral("student_key"), request.student_key}});
}

void AnswerHttpProxy::endAnswer()
{
    // Ending shares its route with the removal of class tools and is told apart by the type in the
    // body. Its reply comes back to this object as endAnswerResp, while destroyAnswerCard reports
    // through the helper's signals.
    post(kDestroyClassTool,
         {{QStringLiteral("course_id"), courseId()}, {QStringLiteral("type"), kEndCardType}});
}

void AnswerHttpProxy::destroyAnswerCard()
{
    m_gadgetHelper->destroyAnswerCard();
}

// An immediate call fetches at once and leaves the timer alone. Other calls only leave a mark for
// the next timeout: three calls within one interval lead to a single fetch, which also covers the
// last of them.
void AnswerHttpProxy::fetchAnswerCardStatus(bool immediately)
{
    if (immediately) {
        m_gadgetHelper->fetchAllGadgetStatus();
        return;
    }
    m_pending = true;
    // Created on first use and then kept, so the timeout is connected only once.
    if (!m_statusTimer) {
        m_statusTimer = new QTimer(this);
        m_statusTimer->setInterval(kStatusIntervalMs);
        connect(m_statusTimer, &QTimer::timeout, this, &AnswerHttpProxy::onTimeout);
    }
    // Starting a running timer would restart its interval, and a steady flow of commits could then
    // put off the fetch again and again.
    if (!m_statusTimer->isActive())
        m_statusTimer->start();
}

void AnswerHttpProxy::onTimeout()
{
    // The timer keeps repeating, so intervals in which nobody asked for a status pass without a
    // request.
    if (!m_pending)
        return;
    // Reset before the fetch, so a request made from here on counts for the next interval.
    m_pending = false;
    m_gadgetHelper->fetchAllGadgetStatus();
}

// Stops only the repeating timer. A later delayed fetch starts it again.
void AnswerHttpProxy::stopRequestTiemr()
{
    if (m_statusTimer)
        m_statusTimer->stop();
}

bool AnswerHttpProxy::isStatusTimerActive() const
{
    return m_statusTimer && m_statusTimer->isActive();
}

void AnswerHttpProxy::post(const QString &route, const QJsonObject &body)
{
    // This object is handed over as the receiver, so the outcome arrives in processReply or
    // processNetError.
    GlobalNetworkManager::postJsonRequest(DomainConfig::GetInstance()->GetCourseServiceInterface() +
                                              route,
                                          QJsonDocument(body).toJson(QJsonDocument::Compact), this);
}

void AnswerHttpProxy::processReply(HttpReply *reply)
{
    const QString route = reply->request().routing();
    // Starts as a failure: 0 means success to the listeners, so a reply counts as accepted only
    // when a code of 0 was read from it.
    qint32 code = -1;
    ServiceReplyRules::readCode(QJsonDocument::fromJson(reply->resp()).object(), code);
    qInfo().noquote() << "AnswerHttpProxy reply of" << route << "code:" << code;
    if (route == kPrepareCard)
        emit prepareCardResp(code);
    else if (route == kCommitAnswer)
        emit commitAnswerResp(code);
    else if (route == kDestroyClassTool)
        emit endAnswerResp(code);
}

// Called when no usable reply came, which is why these signals carry no code. The card roles treat
// them like a refusal.
void AnswerHttpProxy::processNetError(HttpReply *reply)
{
    const QString route = reply->request().routing();
    qInfo().noquote() << "AnswerHttpProxy network failure of" << route
                      << "code:" << ServiceReplyRules::failureCode(*reply);
    if (route == kPrepareCard)
        emit prepareCardNetError();
    else if (route == kCommitAnswer)
        emit commitAnswerNetError();
    else
        emit endAnswerNetError();
}

} // namespace LS
