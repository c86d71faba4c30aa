/*
 * Sends avatar, nick name and profile look-up requests through one shared Post step and turns each
 * finished reply into a result signal or an error signal. A service refusal travels differently by
 * request: avatar and nick name changes deliver it in the response record's code, while the
 * look-up sends it through its error signal. The handlers use this helper as their connection
 * context, so once it is destroyed no handler runs on it, and Post still has the reply freed.
 */
#include "AvatarSettingHttpHelper.h"

#include "Common/DomainConfig.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Global/HttpErrorCode.h"
#include "Http/Global/HttpErrorHandler.h"
#include "Http/Global/HttpHeader.h"
#include "Http/Global/HttpLogMask.h"
#include "Http/Global/HttpReply.h"
#include "Http/Global/HttpRequest.h"
#include "Http/Global/HttpUtil.h"
#include "Http/ServiceReplyRules.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace LS {
namespace {

namespace Rules = ServiceReplyRules;

// The code, message and user text of a profile change's answer.
template<typename Record> QSharedPointer<Record> ReadChangeResponse(const QByteArray &body)
{
    // A body that is not a JSON object parses to an empty object here, not to an error, so the
    // reads below then work on missing keys.
    auto record = QSharedPointer<Record>::create();
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    Rules::readCode(object, record->code);
    record->msg = Rules::text(object.value(QLatin1String("msg")));
    // Derived from code and msg, so both must be filled first.
    record->detail = HttpErrorCode::GetErrorCodeDetail(record->code, record->msg);
    return record;
}

} // namespace

AvatarSettingHttpHelper::AvatarSettingHttpHelper(QObject *parent) : QObject(parent) {}

void AvatarSettingHttpHelper::makeRequest(const QString &command, HttpRequest *request)
{
    // The command is appended as it stands; no separator is added between it and the service
    // address.
    request->setUrl(
        QUrl(DomainConfig::GetInstance()->GetUserServiceInterface() + command).toString());
    request->setJsonRequestHeader();
}

// Sets the same JSON header as makeRequest but leaves the URL alone.
void AvatarSettingHttpHelper::MakeHeader(HttpRequest *request)
{
    request->setJsonRequestHeader();
}

// Builds and sends one request. The returned reply frees itself after finishing, so callers only
// connect to it and must not delete it or keep the pointer. An empty fileKey leaves the key header
// out.
HttpReply *AvatarSettingHttpHelper::Post(const QString &command,
                                         const QByteArray &body,
                                         const QString &fileKey)
{
    HttpRequest request;
    makeRequest(command, &request);
    if (!fileKey.isEmpty()) {
        // The header line is sent byte for byte: keep the key's UTF-8 bytes.
        request.setHeader(QStringLiteral("X-Key-Filekey:") + QString::fromLatin1(fileKey.toUtf8()));
    }
    request.setData(body);
    HttpReply *reply = GlobalNetworkManager::GetInstance()->post(request);
    // Released whatever happens, also when this client is gone before the answer.
    connect(reply, &HttpReply::finished, reply, &QObject::deleteLater);
    // Handlers that callers connect after this still find a live reply, because deleteLater takes
    // effect only once control is back in the event loop.
    return reply;
}

void AvatarSettingHttpHelper::UploadAvatar(const QString &filePath, const QByteArray &data)
{
    qInfo().noquote() << "UploadAvatar"
                      << " file_name:" << filePath;
    // The key follows from the content: the picture bytes of "me.png" give "avatar_", 32 hex
    // digits and ".png", so the same bytes with the same suffix give the same key. Only the text
    // after the last dot counts as suffix.
    const QString fileKey =
        QStringLiteral("avatar_") +
        QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex()) +
        QLatin1Char('.') + QFileInfo(filePath).suffix();
    HttpReply *reply = Post(QStringLiteral("upload_photo"), data, fileKey);
    // filePath is captured by value and handed back in the signal, so the receiver can tell which
    // upload was answered.
    connect(reply, &HttpReply::finished, this, [this, reply, filePath] {
        if (reply->hasError()) {
            const int code = Rules::failureCode(*reply);
            const QString text = Rules::failureText(*reply);
            qWarning().noquote() << "UploadAvatar error:" << code << " msg:" << text;
            emit signal_uploadAvatarNetError(code, text);
            return;
        }
        qInfo().noquote() << "UploadAvatar response:" << HttpLogMask::maskJson(reply->resp());
        // Reached for any reply without a transport error, so receivers must still check the
        // record's code before using the url.
        auto record = ReadChangeResponse<UploadAvatarResponse>(reply->resp());
        // ReadChangeResponse fills only the fields both change answers share, so the body is
        // parsed again for the url.
        record->url = Rules::text(
            QJsonDocument::fromJson(reply->resp()).object().value(QLatin1String("url")));
        emit signal_uploadAvatarResponse(record, filePath);
    });
}

void AvatarSettingHttpHelper::UpdateNickName(const QString &nickName)
{
    qInfo().noquote() << "UpdateNickName, nick name: " << nickName;
    const QJsonObject body{{QStringLiteral("nick_name"), nickName}};
    HttpReply *reply =
        Post(QStringLiteral("update_nickname"), QJsonDocument(body).toJson(QJsonDocument::Compact));
    connect(reply, &HttpReply::finished, this, [this, reply, nickName] {
        if (reply->hasError()) {
            const int code = Rules::failureCode(*reply);
            const QString text = Rules::failureText(*reply);
            qWarning().noquote() << "UpdateNickName error:" << code << " msg:" << text;
            emit signal_updateNicknameNetError(code, text);
            return;
        }
        qInfo().noquote() << "UpdateNickName response:" << HttpLogMask::maskJson(reply->resp());
        // As with the avatar, a refused name also arrives here, so nickName is the requested name
        // and counts as changed only when the code says so.
        emit signal_updateNicknameResponse(ReadChangeResponse<UpdateNickResponse>(reply->resp()),
                                           nickName);
    });
}

void AvatarSettingHttpHelper::fetchUserInfo(const QVector<uint32_t> &uids)
{
    qInfo() << "fetchUserInfo";
    QJsonArray array;
    // Widening to 64 bits keeps large ids positive: 3000000000 is sent as such, while a signed
    // 32-bit cast would make it -1294967296. An empty list still sends a request, with an empty
    // array.
    for (uint32_t uid : uids)
        array.append(qint64(uid));
    const QJsonObject body{{QStringLiteral("uids"), array}};
    HttpReply *reply =
        Post(QStringLiteral("get_user_info"), QJsonDocument(body).toJson(QJsonDocument::Compact));
    connect(reply, &HttpReply::finished, this, [this, reply] { slotFetchUserInfoResponse(reply); });
}

// Returns true for code 0 alone; another code goes to the shared error handler before false is
// returned. The start value of -1 keeps success from being the default.
bool AvatarSettingHttpHelper::handleHttpCode(const QJsonObject &object)
{
    qint32 code = -1;
    Rules::readCode(object, code);
    if (code == 0)
        return true;
    HttpErrorHandler::handleError(code, nullptr, QString());
    return false;
}

// Checks in order: transport error, then service code, then content. Each early exit emits the
// error signal, so a caller waiting for the look-up is told in every case.
void AvatarSettingHttpHelper::slotFetchUserInfoResponse(HttpReply *reply)
{
    if (reply->hasError()) {
        const QString text = Rules::failureText(*reply);
        qWarning().noquote() << "AvatarSettingHttpHelper::slotFetchUserInfoResponse failed: "
                             << text;
        emit signal_fetchUserInfoNetError(Rules::failureCode(*reply), text);
        return;
    }
    // Unlike the change requests, the body goes through uncompressByteResp first; the log and the
    // parser must both use its result, not the raw reply.
    const QByteArray body = HttpUtil::uncompressByteResp(reply->resp());
    qInfo().noquote() << "AvatarSettingHttpHelper::slotFetchUserInfoResponse: "
                      << HttpLogMask::maskJson(body);
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    if (!handleHttpCode(object)) {
        // A refusal still ends the request for its caller, with the service's code and text.
        qint32 code = -1;
        // handleHttpCode returns only a bool, so the code is read again for the signal.
        Rules::readCode(object, code);
        emit signal_fetchUserInfoNetError(code, Rules::text(object.value(QLatin1String("msg"))));
        return;
    }

    auto record = QSharedPointer<UserInfoResponse>::create();
    record->code = 0;
    // A missing or non-array "infos" gives an empty array, and the look-up then succeeds with no
    // profiles.
    const QJsonArray infos = object.value(QLatin1String("infos")).toArray();
    for (const QJsonValue &element : infos) {
        // An element that is not an object becomes an empty one and still adds an entry, so infos
        // keeps one entry per array element.
        const QJsonObject entry = element.toObject();
        UserProfileInfo info;
        info.uid = Rules::number(entry.value(QLatin1String("uid")));
        info.photo_url = Rules::text(entry.value(QLatin1String("photo_url")));
        info.nick_name = Rules::name(entry.value(QLatin1String("nick_name")));
        record->infos.append(info);
    }
    emit signal_fetchUserInfoResponse(record);
}

} // namespace LS
