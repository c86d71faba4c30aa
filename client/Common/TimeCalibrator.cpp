/*
 * Asks the service for its time, keeps the difference from the local clock and hands out times in
 * one fixed zone. The reply to calibrate() sets the offset that calibratedCurrentDateTime() adds,
 * while currentDateTime() and fromTime_t() ignore it. The state lives in a single instance, which
 * the static getters share.
 */
#include "TimeCalibrator.h"

#include "Common/DomainConfig.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Global/HttpReply.h"
#include "Http/ServiceReplyRules.h"
#include "UserConfig.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>

namespace LS {

namespace {

const QByteArray &ServiceZoneId()
{
    static const QByteArray id("UTC+08:00");
    return id;
}

bool ZoneAvailable()
{
    static const bool available = QTimeZone::isTimeZoneIdAvailable(ServiceZoneId());
    return available;
}

QDateTime InServiceZone(const QDateTime &time)
{
    // Where the system doesn't know the zone, times come out in the machine's own zone: the same
    // instant, but another wall-clock reading.
    if (!ZoneAvailable())
        return time.toLocalTime();
    static const QTimeZone zone(ServiceZoneId());
    return time.toTimeZone(zone);
}

} // namespace

TimeCalibrator *TimeCalibrator::getInstance()
{
    static TimeCalibrator instance;
    return &instance;
}

TimeCalibrator::TimeCalibrator() : HttpHelperBase(nullptr) {}

void TimeCalibrator::calibrate()
{
    UserConfig *user = UserConfig::Get();
    if (!user)
        return;
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("uid"), double(user->GetUid())}})
            .toJson(QJsonDocument::Compact);
    GlobalNetworkManager::postJsonRequest(DomainConfig::GetInstance()->GetUserServiceInterface() +
                                              QStringLiteral("keepalive"),
                                          body, this);
}

QDateTime TimeCalibrator::calibratedCurrentDateTime()
{
    TimeCalibrator *self = getInstance();
    // Without an offset in force this is the plain local clock. With an offset of 10, a local
    // second 1050 is returned as 1060.
    if (!self->m_calibrated)
        return currentDateTime();
    return InServiceZone(QDateTime::currentDateTime().addSecs(self->m_offset));
}

QDateTime TimeCalibrator::fromTime_t(uint seconds)
{
    // Taken as UTC: a local time would consult the system's zone files for nothing.
    return InServiceZone(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));
}

QDateTime TimeCalibrator::currentDateTime()
{
    return fromTime_t(uint(QDateTime::currentSecsSinceEpoch()));
}

bool TimeCalibrator::isChinaTimeZone()
{
    // Goes by the zone's country, not its offset: Singapore's zone is also at UTC+8 but gives
    // false.
    return QTimeZone::systemTimeZone().country() == QLocale::China;
}

void TimeCalibrator::calibrateLocalTimeByServerTime(qint64 serverSecs)
{
    // Zero is also what toLongLong() yields for an unreadable value, so a malformed time leaves
    // the earlier offset in force.
    if (serverSecs <= 0)
        return;
    const qint64 localSecs = QDateTime::currentSecsSinceEpoch();
    qDebug() << "local time" << localSecs;
    m_offset = serverSecs - localSecs;
    // True means that a correction is in use, not that a server time has arrived: server 1000
    // against local 1005 gives -5, which is within tolerance, so the local clock stands.
    m_calibrated = qAbs(m_offset) > kToleranceSecs;
}

void TimeCalibrator::processReply(HttpReply *reply)
{
    const QJsonObject answer = QJsonDocument::fromJson(reply->resp()).object();
    const QJsonValue code = answer.value(QStringLiteral("code"));
    const QJsonValue serverNow = answer.value(QStringLiteral("server_now_ts"));
    qInfo() << "slotTimeCalibrator: code" << code.toVariant() << "server_now_ts"
            << serverNow.toVariant();
    // A reply without a code or a time counts as failed, and an earlier calibration then stays as
    // it was.
    if (!code.isUndefined() && ServiceReplyRules::number(code, -1) == 0 &&
        !serverNow.isUndefined()) {
        calibrateLocalTimeByServerTime(serverNow.toVariant().toLongLong());
        return;
    }
    qInfo() << "TokenKeepAlive Error Code :" << reply->error();
}

void TimeCalibrator::processNetError(HttpReply *)
{
    // Unlike a failed answer, a network error drops the correction; the next usable reply computes
    // the offset afresh.
    m_calibrated = false;
}

} // namespace LS
