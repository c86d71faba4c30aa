/*
 * Requests a text-message code and turns the reply into one of four signals. fetchMsgCode posts
 * the phone with a digest from getVerifyCode, and the finished reply goes to
 * slotFetchMsgCodeResponse, which separates failed transfers, success, a demand to wait and other
 * refusals. The two parsing methods each read the raw body by themselves, so nothing is kept
 * between requests.
 */
#include "VerifyHttpHelper.h"

#include "Common/DomainConfig.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Global/HttpErrorCode.h"
#include "Http/Global/HttpHeader.h"
#include "Http/Global/HttpLogMask.h"
#include "Http/Global/HttpReply.h"
#include "Http/Global/HttpRequest.h"
#include "Http/ServiceReplyRules.h"
#include "LoginWindow/TerminalTypeDef.h"

#include "Base/Locale.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace LS {
namespace {

namespace Rules = ServiceReplyRules;

const int kWaitCode = 43;
const int kDefaultWaitSecs = 60;

} // namespace

VerifyHttpHelper::VerifyHttpHelper(QObject *parent) : QObject(parent) {}

// Joins phone, client version and terminal type with "|" and gives the MD5 as 32 uppercase hex
// digits: phone 555, version V and type 2 hash the text "555|V|2". fetchMsgCode sends the same
// three values beside the digest, so both places must take them from the same source.
QString VerifyHttpHelper::getVerifyCode(const QString &phone)
{
    const QString text = phone + QLatin1Char('|') + QStringLiteral(LS_CLIENT_VERSION) +
                         QLatin1Char('|') +
                         QString::number(TerminalTypeDef::getLoginTerminalType());
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex().toUpper());
}

void VerifyHttpHelper::fetchMsgCode(const QString &phone)
{
    const QJsonObject body{
        {QStringLiteral("phone"), phone},
        {QStringLiteral("verify_code"), getVerifyCode(phone)},
        {QStringLiteral("ver"), QStringLiteral(LS_CLIENT_VERSION)},
        {QStringLiteral("ctype"), QString::number(TerminalTypeDef::getLoginTerminalType())},
    };
    HttpRequest request;
    request.setUrl(DomainConfig::GetInstance()->GetUserServiceInterface() +
                   QStringLiteral("get_msg_code"));
    request.setHeader(HttpHeader::getHeader(0, QStringLiteral("application/json")));
    request.setData(QJsonDocument(body).toJson(QJsonDocument::Compact));
    HttpReply *reply = GlobalNetworkManager::GetInstance()->post(request);
    // The deleteLater below takes effect only back in the event loop, so the slot can still read
    // the reply. With this as context, the slot is skipped once the helper is destroyed.
    connect(reply, &HttpReply::finished, this, [this, reply] { slotFetchMsgCodeResponse(reply); });
    connect(reply, &HttpReply::finished, reply, &QObject::deleteLater);
}

void VerifyHttpHelper::slotFetchMsgCodeResponse(HttpReply *reply)
{
    if (reply->hasError()) {
        emit fetchMsgCodeNetError(Rules::failureCode(*reply), Rules::failureText(*reply));
        return;
    }
    qInfo().noquote() << "Fetch Msg Code Response :" << HttpLogMask::maskJson(reply->resp());
    const int code = parseFetchMsgCodeResult(reply->resp());
    if (code == 0) {
        emit fetchMsgCodeSucceed();
        return;
    }
    const QString detail = HttpErrorCode::GetErrorCodeDetail(code, QString());
    if (code == kWaitCode) {
        const QString wait = Locale::GetInstance()
                                 ->GetStringFromID(QStringLiteral("IDS_FETCH_MSG_WAIT_AMONMENT"))
                                 .arg(getFetchMsgRemaingSecs(reply->resp()));
        emit fetchMsgCodeWaitAmonment(detail + wait);
        return;
    }
    emit fetchMsgCodeRejected(detail);
}

int VerifyHttpHelper::parseFetchMsgCodeResult(const QByteArray &body)
{
    // Stays -1 when the body is no JSON object or has no code, so an unreadable answer is reported
    // as a rejection, not a success. A code sent as text, such as "0", also reads as -1.
    qint32 code = -1;
    Rules::readCode(QJsonDocument::fromJson(body).object(), code);
    return code;
}

int VerifyHttpHelper::getFetchMsgRemaingSecs(const QByteArray &body)
{
    // The default holds only while cd_secs is absent: no key gives 60 and the number 30 gives 30,
    // but a present value that is no whole number, such as the text "30", gives 0.
    int secs = kDefaultWaitSecs;
    Rules::withKey(QJsonDocument::fromJson(body).object(), "cd_secs",
                   [&secs](const QJsonValue &value) { secs = Rules::number(value); });
    return secs;
}

} // namespace LS
