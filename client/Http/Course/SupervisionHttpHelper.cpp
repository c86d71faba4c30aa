/*
 * Asks the course service for the running classes, the subject list and the monitor address, and
 * turns the answers into signals. Each request passes this object along; processReply and
 * processNetError then pick the branch by comparing the request's routing with the command names
 * that also built the URL. A handler parses the body into a record and emits the data when code is
 * 0, otherwise the same signal that a network failure gives, so listeners see one kind of failure.
 */
#include "SupervisionHttpHelper.h"

#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Global/HttpReply.h"
#include "Http/Global/JSONValueConverter.h"

#include "Common/DomainConfig.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace LS {

// Each of the three fetch names both ends a request URL and identifies its reply, so the two uses
// must share the constant.
const QString SupervisionHttpHelper::kFetchFullCourse = QStringLiteral("get_rtclass");
const QString SupervisionHttpHelper::kFetchSubjectList = QStringLiteral("get_subject");
const QString SupervisionHttpHelper::kCreateCourse = QStringLiteral("create");
const QString SupervisionHttpHelper::kFetchMonitorHost = QStringLiteral("get_monitor_addr");

namespace {

QString commandUrl(const QString &command)
{
    // Plain concatenation adds no slash, so the interface text has to bring its own separator.
    return DomainConfig::GetInstance()->GetCourseServiceInterface() + command;
}

// "host:port" with a host and a port the peek service can be reached at.
bool isUsableAddress(const QString &address)
{
    // The last colon separates the port, so "[::1]:8080" keeps its inner colons in the host. A
    // result of -1 means no colon and 0 means an empty host, as in ":8080"; both are rejected.
    const int colon = address.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    bool ok = false;
    const uint port = address.midRef(colon + 1).toUInt(&ok);
    // An empty or non-numeric port, as in "host:", clears ok, while 0 and 70000 parse but fail the
    // range check.
    return ok && port > 0 && port <= 65535;
}

} // namespace

SupervisionHttpHelper::SupervisionHttpHelper(QObject *parent) : HttpHelperBase(parent) {}

void SupervisionHttpHelper::fetchFullCourse()
{
    GlobalNetworkManager::getUrlRequest(commandUrl(kFetchFullCourse), this);
}

void SupervisionHttpHelper::fetchSubjectList()
{
    GlobalNetworkManager::getUrlRequest(commandUrl(kFetchSubjectList), this);
}

void SupervisionHttpHelper::fetchMonitorHost()
{
    GlobalNetworkManager::getUrlRequest(commandUrl(kFetchMonitorHost), this);
}

// Requests a one-hour course starting now. No signal reports the outcome, because neither
// dispatcher below tests for kCreateCourse.
void SupervisionHttpHelper::testCreateCourse(unsigned int uid)
{
    // The cast of uid picks the qint64 constructor of QJsonValue; an unsigned int would be
    // ambiguous between its numeric overloads.
    const QJsonObject body{
        {QStringLiteral("create_uid"), qint64(uid)},
        {QStringLiteral("course_name"), QStringLiteral("test")},
        {QStringLiteral("course_time"), QDateTime::currentSecsSinceEpoch()},
        {QStringLiteral("duration"), 3600},
        {QStringLiteral("limit"), 10},
    };
    GlobalNetworkManager::postJsonRequest(commandUrl(kCreateCourse),
                                          QJsonDocument(body).toJson(QJsonDocument::Compact), this);
}

void SupervisionHttpHelper::processReply(HttpReply *reply)
{
    if (!reply)
        return;
    const QString routing = reply->request().routing();
    if (routing == kFetchFullCourse)
        onFetchCourseReply(reply);
    else if (routing == kFetchSubjectList)
        onFetchSubjectReply(reply);
    else if (routing == kFetchMonitorHost)
        onFetchMonitorHostReply(reply);
}

void SupervisionHttpHelper::processNetError(HttpReply *reply)
{
    if (!reply)
        return;
    const QString routing = reply->request().routing();
    if (routing == kFetchFullCourse)
        emit fetchCourseNetError();
    else if (routing == kFetchSubjectList)
        emit fetchSubjectNetError();
    else if (routing == kFetchMonitorHost)
        emit fetchMonitorHostNetError();
}

void SupervisionHttpHelper::onFetchCourseReply(HttpReply *reply)
{
    GetSupervisionInfoResponse record;
    JSONValueConverter<GetSupervisionInfoResponse>().Convert(reply->resp(), &record);
    if (record.code == 0)
        emit fetchCourseFinished(record.infos);
    else
        emit fetchCourseNetError();
}

void SupervisionHttpHelper::onFetchSubjectReply(HttpReply *reply)
{
    GetSubjectListReponse record;
    JSONValueConverter<GetSubjectListReponse>().Convert(reply->resp(), &record);
    if (record.code == 0)
        emit fetchSubjectFinished(record.infos);
    else
        emit fetchSubjectNetError();
}

// An answer without a usable address gives the window nothing to connect to, so it
// is a failure like a refused one.
void SupervisionHttpHelper::onFetchMonitorHostReply(HttpReply *reply)
{
    MonitorHostAddress record;
    JSONValueConverter<MonitorHostAddress>().Convert(reply->resp(), &record);
    if (record.code == 0 && isUsableAddress(record.service_addr)) {
        emit fetchMonitorHostReply(record.service_addr);
        return;
    }
    // The signal carries no cause, so only this log line tells a refusal (code not 0) from an
    // unusable address.
    qWarning().noquote() << "fetchMonitorHost failed, code:" << record.code
                         << "address:" << record.service_addr;
    emit fetchMonitorHostNetError();
}

} // namespace LS
