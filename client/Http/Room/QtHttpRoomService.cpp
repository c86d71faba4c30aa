/*
 * Sends the room commands through the shared network manager and reports each outcome as a signal.
 * A command method builds a JSON body and gives post() a handler, which runs when the reply
 * finishes. The handler first lets failed() sort out failed transfers, then fills a new response
 * record through parseEnvelope and emits it. An answer that the service refused, or that cannot be
 * read, also arrives as a response, so receivers must look at its code.
 */
#include "QtHttpRoomService.h"

#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Global/HttpHeader.h"
#include "Http/Global/HttpLogMask.h"
#include "Http/Global/HttpReply.h"
#include "Http/Global/HttpRequest.h"
#include "Http/Global/HttpRoomServiceErrorCode.h"
#include "Http/ServiceReplyRules.h"

#include "Common/DomainConfig.h"

#include "SystemInfo.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace LS {
namespace {

const char kClientVersion[] = LS_CLIENT_VERSION;

QString commandUrl(const QString &command)
{
    // Host and command are joined with no separator, so the configured host must bring its own
    // trailing slash.
    return QUrl(DomainConfig::GetInstance()->GetRoomServiceHost() + command).toString();
}

// The machine as the room service records it, as a compact JSON text.
QString deviceData()
{
    const QJsonObject data{
        {QStringLiteral("brand"), QString::fromStdString(Base::SystemInfo::GetBrand())},
        {QStringLiteral("model"), QString::fromStdString(Base::SystemInfo::GetModel())},
        {QStringLiteral("ver"), QLatin1String(kClientVersion)},
        {QStringLiteral("net_type"), 5},
        {QStringLiteral("sys_type"), 70},
    };
    // Returned as text because ConnectRoom puts it in a string field: the request body then holds
    // JSON escaped inside JSON.
    return QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
}

QByteArray indented(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// The first test in every handler. True means that the failure is already logged and the caller
// has only to emit its net-error signal and stop.
bool failed(const HttpReply *reply, const char *what)
{
    if (!reply->hasError())
        return false;
    qWarning().noquote() << what << "failed, error:" << reply->error()
                         << "msg:" << QString::fromUtf8(reply->errorString());
    return true;
}

QString errorText(const HttpReply *reply)
{
    return QString::fromUtf8(reply->errorString());
}

} // namespace

QtHttpRoomService::QtHttpRoomService(QObject *parent) : QObject(parent) {}

void QtHttpRoomService::ConnectRoom(ConnectRoomRequest request)
{
    // The token is a secret: the log only tells whether one was given.
    qInfo().noquote() << "ConnectRoom room_id:" << request.room_id << "uid:" << request.uid
                      << "token:" << (request.token.isEmpty() ? "" : "***");
    const QJsonObject body{{QStringLiteral("uid"), request.uid},
                           {QStringLiteral("roomid"), request.room_id},
                           {QStringLiteral("data"), deviceData()}};
    // Copied out because the handler runs after request is gone. The mode is not sent to the
    // service; it is handed back with the answer, so the receiver need not remember which call it
    // belongs to.
    const CourseMode mode = request.course_mode;
    post(QStringLiteral("connectRoom"), indented(body), [this, mode](HttpReply *reply) {
        if (failed(reply, "ConnectRoom")) {
            emit signal_connectRoomNetError(reply->error(), errorText(reply));
            return;
        }
        auto response = QSharedPointer<ConnectRoomResponse>::create();
        qInfo().noquote() << "ConnectRoom response:" << HttpLogMask::maskJson(reply->resp());
        QJsonObject object;
        // Only a string is taken as data; an object or a missing key gives the empty text. When
        // the envelope cannot be read, the record still goes out with its defaults, code -1 among
        // them.
        if (parseEnvelope(reply->resp(), response.data(), &object))
            response->data = object.value(QStringLiteral("data")).toString();
        emit signal_connectRoomResponse(response, mode);
    });
}

void QtHttpRoomService::CreateRoom(const CreateRoomRequest &request)
{
    const QJsonObject body{{QStringLiteral("tid"), request.tid},
                           {QStringLiteral("uid"), request.uid},
                           {QStringLiteral("orderid"), request.orderid}};
    post(QStringLiteral("createRoom"), indented(body), [this](HttpReply *reply) {
        if (failed(reply, "CreateRoom")) {
            emit signal_createRoomNetError(reply->error(), errorText(reply));
            return;
        }
        auto response = QSharedPointer<CreateRoomResponse>::create();
        QJsonObject object;
        // The id is read from the top level of the answer, unlike the status fields that
        // GetRoomStatus takes from inside "data". A missing or non-numeric id gives 0.
        if (parseEnvelope(reply->resp(), response.data(), &object))
            response->roomid = object.value(QStringLiteral("roomid")).toInt();
        emit signal_createRoomResponse(response);
    });
}

void QtHttpRoomService::DestroyRoom(const DestroyRoomRequest &request)
{
    const QJsonObject body{{QStringLiteral("roomid"), request.roomid}};
    post(QStringLiteral("destroyRoom"), indented(body), [this](HttpReply *reply) {
        if (failed(reply, "DestroyRoom")) {
            emit signal_destroyRoomNetError(reply->error(), errorText(reply));
            return;
        }
        auto response = QSharedPointer<DestroyRoomResponse>::create();
        QJsonObject object;
        // The result can be ignored here: no field beyond the envelope is wanted, and an
        // unreadable body leaves the code at -1.
        parseEnvelope(reply->resp(), response.data(), &object);
        emit signal_destroyRoomResponse(response);
    });
}

void QtHttpRoomService::GetRoomStatus(const RoomStatusRequest &request)
{
    const QJsonObject body{{QStringLiteral("roomid"), request.roomid}};
    post(QStringLiteral("getRoomInfo"), indented(body), [this](HttpReply *reply) {
        if (failed(reply, "GetRoomStatus")) {
            emit signal_getRoomStatusNetError(reply->error(), errorText(reply));
            return;
        }
        auto response = QSharedPointer<RoomStatusResponse>::create();
        QJsonObject object;
        if (parseEnvelope(reply->resp(), response.data(), &object)) {
            // A missing "data" acts as an empty object, so status becomes 0 and uids stays empty.
            // A status of 0 therefore means something only together with the code.
            const QJsonObject data = object.value(QStringLiteral("data")).toObject();
            response->status = data.value(QStringLiteral("status")).toInt();
            const QJsonArray uids = data.value(QStringLiteral("uids")).toArray();
            // Read as double because the ids are unsigned: 3000000000 lies beyond the signed
            // 32-bit range, where toInt would give 0.
            for (const QJsonValue &uid : uids)
                response->uids.append(uint(uid.toDouble()));
        }
        emit signal_getRoomStatusResponse(response);
    });
}

void QtHttpRoomService::mkHeader(HttpRequest &request)
{
    request.setHeader(
        HttpHeader::getRawHeader(QStringLiteral("Connection"), QStringLiteral("close")));
}

// Fills the fields common to all answers and leaves the whole object in *object, from which the
// caller reads what belongs to its own command. When it returns false, neither output has been
// touched.
bool QtHttpRoomService::parseEnvelope(const QByteArray &body,
                                      RoomCommonResponse *resp,
                                      QJsonObject *object)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return false;
    *object = document.object();
    // An absent code keeps the record's initial -1 and a malformed one reads as -1, so neither can
    // pass for the accepted code 0.
    ServiceReplyRules::readCode(*object, resp->code);
    resp->success = object->value(QStringLiteral("success")).toInt();
    resp->msg = object->value(QStringLiteral("msg")).toString();
    // The service's two early-entry limits read as "no such room" to the user.
    if (resp->code == -10 || resp->code == -11)
        resp->code = -3;
    // Looked up after the mapping above, so that an answer with -10 or -11 carries the text for
    // -3.
    resp->detail = HttpRoomServiceErrorCode::GetErrorCodeDetail(resp->code);
    return true;
}

void QtHttpRoomService::post(const QString &command, const QByteArray &body, Handler handler)
{
    // Its header list starts with the connection-close line that mkHeader would add; then the
    // user's session, as every other service sees it: the room's data (a ticket into a room
    // that the service holds) is for the logged-in user alone. No content type.
    HttpRequest request;
    request.setSessionHeaders();
    request.setUrl(commandUrl(command));
    request.setData(body);
    HttpReply *reply = GlobalNetworkManager::GetInstance()->post(request);
    // Deletion is only queued when the reply finishes, so the handler connected next still gets a
    // live reply. This connection does not depend on the service object, so the reply is released
    // even if the service is destroyed first.
    connect(reply, &HttpReply::finished, reply, &QObject::deleteLater);
    // With this as context, Qt drops the handler once the service is destroyed; the handlers emit
    // through that pointer and must not run later.
    connect(reply, &HttpReply::finished, this, [reply, handler] { handler(reply); });
}

} // namespace LS
