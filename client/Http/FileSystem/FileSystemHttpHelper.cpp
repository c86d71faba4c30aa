/*
 * Turns drive operations into JSON POST requests and their answers into typed signals. A call
 * builds a small body and hands it to send() with a command name and the slot for the answer; the
 * slot runs on the reply's finished signal. It sorts out failures first, then parses the body into
 * a shared record and emits it. Except for a move, a refusal by the service still arrives in the
 * ordinary reply signal, so listeners must check the record's code. Deletes of files and folders
 * also count down one shared number, whose fall to zero ends a batch.
 */
#include "FileSystemHttpHelper.h"

#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Global/HttpLogMask.h"
#include "Http/Global/HttpReply.h"
#include "Http/Global/HttpRequest.h"
#include "Http/Global/HttpUtil.h"
#include "Http/Global/JSONValueConverter.h"
#include "Http/ServiceReplyRules.h"
#include "UserConfig.h"

#include "Common/DomainConfig.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cmath>
#include <limits>

namespace LS {
namespace {

// Joins the two texts as they are: any "/" between the service address and the command must come
// from the configured address.
QString commandUrl(const QString &command)
{
    return QUrl(DomainConfig::GetInstance()->GetNetdiskServiceInterface() + command).toString();
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray indented(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// Logs a failed transfer; true when the reply carries no answer to read.
bool failed(const HttpReply *reply, bool isFailure, const char *slot)
{
    // The caller decides what counts as a failure and passes it in, because the slots do not all
    // use the same test.
    if (!isFailure)
        return false;
    qWarning().noquote() << slot << "failed, code:" << reply->error()
                         << "msg:" << QString::fromUtf8(reply->errorString());
    return true;
}

// Guards the upload pre-check. A code of 0 passes; 1.5 fails the trunc comparison, 3000000000
// exceeds the largest qint32 (2147483647), and "0" as text is not a JSON number.
bool hasIntegralCode(const QJsonDocument &document)
{
    // On a document that is not an object, object() gives an empty one, so this lookup is harmless
    // before the isObject() test below.
    const QJsonValue code = document.object().value(QLatin1String("code"));
    if (!document.isObject() || !code.isDouble())
        return false;
    const double value = code.toDouble();
    return std::trunc(value) == value && value >= std::numeric_limits<qint32>::min() &&
           value <= std::numeric_limits<qint32>::max();
}

QString errorText(const HttpReply *reply)
{
    return QString::fromUtf8(reply->errorString());
}

// Fills only code and msg, through the base record's converter. The delete, create and transcode
// records have no fields of their own, so this pass is all they need.
template<typename R> void convertCommon(const QByteArray &body, R *resp)
{
    JSONValueConverter<FSCommonResponse>().Convert(body, resp);
}

// Two passes over the same body are needed: a derived record registers only its own fields, so its
// converter alone would leave code at its initial -1.
template<typename R> void convertAll(const QByteArray &body, R *resp)
{
    convertCommon(body, resp);
    JSONValueConverter<R>().Convert(body, resp);
}

// Rewrites the three web addresses in place; filepath is a drive path, not an address, and stays
// as received.
void encodeAddresses(FSFileResponse *file)
{
    file->fileurl = HttpUtil::getEncodedUrl(file->fileurl);
    file->transurl = HttpUtil::getEncodedUrl(file->transurl);
    file->trans_zip_url = HttpUtil::getEncodedUrl(file->trans_zip_url);
}

} // namespace

FileSystemHttpHelper::FileSystemHttpHelper(QObject *parent) : QObject(parent) {}

void FileSystemHttpHelper::cd(const QString &dir)
{
    qInfo().noquote() << "cd:" << dir;
    send(QStringLiteral("cd"), mkJsonBody(QStringLiteral("cd_dir"), dir),
         &FileSystemHttpHelper::slotCDResponse);
}

// Shares its slot with cd(), so the answer comes through cdReply or cdNetError too. The flag
// travels as the number 1 or 0, not as a JSON boolean.
void FileSystemHttpHelper::cd_pc(const QString &dir, bool isPublic)
{
    QJsonObject body;
    body.insert(QStringLiteral("cd_dir"), dir);
    body.insert(QStringLiteral("public"), isPublic ? 1 : 0);
    send(QStringLiteral("cd_pc"), compact(body), &FileSystemHttpHelper::slotCDResponse);
}

void FileSystemHttpHelper::fetchFile(const QString &filePath)
{
    const UserConfig *user = UserConfig::Get();
    // The body needs the user's business type, so without a user config nothing is sent and no
    // signal follows.
    if (!user)
        return;
    qInfo().noquote() << "fetchFile:" << filePath;
    QJsonObject body;
    // The key is "filepath" here but "file_path" in the delete and transcode commands; the
    // spellings belong to the commands and are not interchangeable.
    body.insert(QStringLiteral("filepath"), filePath);
    body.insert(QStringLiteral("biz_type"), user->GetBizType());
    send(QStringLiteral("get_file"), compact(body), &FileSystemHttpHelper::slotFetchFileResponse);
}

// Each call uses up one count of deleteTaskCount when its reply finishes, so set the count before
// sending the batch.
void FileSystemHttpHelper::delDir(const QString &dir)
{
    qInfo().noquote() << "delDir:" << dir;
    send(QStringLiteral("del_dir"), mkJsonBody(QStringLiteral("del_dir"), dir),
         &FileSystemHttpHelper::slotDelDirResponse);
}

// Draws on the same count as delDir(): a batch of two folders and three files needs a count of 5.
void FileSystemHttpHelper::delFile(const QString &filePath)
{
    qInfo().noquote() << "delFile:" << filePath;
    send(QStringLiteral("del_file"), mkJsonBody(QStringLiteral("file_path"), filePath),
         &FileSystemHttpHelper::slotDelFileResponse);
}

void FileSystemHttpHelper::createDir(const QString &dir)
{
    qInfo().noquote() << "createDir:" << dir;
    send(QStringLiteral("create_dir"), mkJsonBody(QStringLiteral("create_dir"), dir),
         &FileSystemHttpHelper::slotCreateDirResponse);
}

void FileSystemHttpHelper::transCode(const QString &filePath)
{
    qInfo().noquote() << "transCode:" << filePath;
    send(QStringLiteral("trans_code"), mkJsonBody(QStringLiteral("file_path"), filePath),
         &FileSystemHttpHelper::slotTransCodeResponse);
}

// Sends only the file's description, not its content; the answer tells the caller how to go on.
void FileSystemHttpHelper::uploadFile(const FSUploadFileRequest &request)
{
    qInfo().noquote() << "uploadFile: dir:" << request.upload_dir << "name:" << request.filename
                      << "md5:" << request.md5;
    QJsonObject body;
    body.insert(QStringLiteral("upload_dir"), request.upload_dir);
    body.insert(QStringLiteral("filename"), request.filename);
    body.insert(QStringLiteral("md5"), request.md5);
    // QJsonValue has no constructor for unsigned int, and the wider signed type keeps large sizes
    // intact: 3000000000 bytes would turn negative in a 32-bit int.
    body.insert(QStringLiteral("file_size"), qint64(request.file_size));
    send(QStringLiteral("upload_file"), indented(body),
         &FileSystemHttpHelper::slotUploadFileResponse);
}

void FileSystemHttpHelper::moveFile(const QString &srcPath, const QString &destPath)
{
    QJsonObject body;
    body.insert(QStringLiteral("src_path"), srcPath);
    body.insert(QStringLiteral("dest_path"), destPath);
    // Built once, so that the logged text is exactly what is sent.
    const QByteArray text = compact(body);
    qDebug().noquote() << "moveFile:" << QString::fromUtf8(text);
    send(QStringLiteral("move_file"), text, &FileSystemHttpHelper::slotMoveFileResponse);
}

// Builds a body with a single text field. QJsonObject does the escaping, so quotes or backslashes
// in a path cannot break the JSON.
QByteArray FileSystemHttpHelper::mkJsonBody(const QString &key, const QString &value)
{
    QJsonObject body;
    body.insert(key, value);
    return indented(body);
}

// A null request is ignored.
void FileSystemHttpHelper::mkHeader(HttpRequest *request)
{
    if (request)
        request->setJsonRequestHeader();
}

// The common way out for every command. The body must already be serialized JSON, and the slot
// must be a member of this class that takes the reply.
void FileSystemHttpHelper::send(const QString &command, const QByteArray &body, ReplySlot slot)
{
    HttpRequest request;
    request.setUrl(commandUrl(command));
    request.setJsonRequestHeader();
    request.setData(body);
    HttpReply *reply = GlobalNetworkManager::GetInstance()->post(request);
    // Released even when this client is gone before the answer comes.
    connect(reply, &HttpReply::finished, reply, &QObject::deleteLater);
    // With this as context, Qt drops the connection when the client is destroyed, so the slot
    // cannot run on a dead object. The reply is still valid inside the slot, since deleteLater()
    // waits for the event loop, but its pointer must not be kept afterwards.
    connect(reply, &HttpReply::finished, this, [this, reply, slot] { (this->*slot)(reply); });
}

// Emits only when the count lands exactly on 0. From 2, the second reply emits; a delete sent with
// the count at 0 takes it to -1 and emits nothing.
void FileSystemHttpHelper::countDeleteDown()
{
    --deleteTaskCount;
    if (deleteTaskCount == 0)
        emit deleteTaskFinished();
}

// Receives the answers of both cd() and cd_pc().
void FileSystemHttpHelper::slotCDResponse(HttpReply *reply)
{
    if (failed(reply, reply->hasError(), "slotCDResponse")) {
        emit cdNetError(reply->error(), errorText(reply));
        return;
    }
    auto resp = QSharedPointer<FSCDResponse>::create();
    // This body goes through uncompressByteResp() before parsing, while the other slots read
    // resp() directly.
    parseCDResp(HttpUtil::uncompressByteResp(reply->resp()), resp.data());
    emit cdReply(resp);
}

void FileSystemHttpHelper::slotFetchFileResponse(HttpReply *reply)
{
    if (failed(reply, reply->hasError(), "slotFetchFileResponse")) {
        emit fetchFileNetError(reply->error(), errorText(reply));
        return;
    }
    // The body is masked before it is logged; keep that when adding log lines for replies.
    qInfo().noquote() << "slotFetchFileResponse" << HttpLogMask::maskJson(reply->resp());
    auto resp = QSharedPointer<FSGetFileResponse>::create();
    parseGetFileResp(reply->resp(), resp.data());
    emit fetchFileReply(resp);
}

// Every outcome of a delete counts: a batch always ends with deleteTaskFinished().
void FileSystemHttpHelper::slotDelDirResponse(HttpReply *reply)
{
    if (failed(reply, reply->hasError(), "slotDelDirResponse")) {
        emit delDirNetError(reply->error(), errorText(reply));
    } else {
        qInfo().noquote() << "slotDelDirResponse" << HttpLogMask::maskJson(reply->resp());
        auto resp = QSharedPointer<FSDelDirResponse>::create();
        parseDelDirResp(reply->resp(), resp.data());
        emit delDirReply(resp);
    }
    // Counted after the reply or error signal, so a listener has seen the last result before
    // deleteTaskFinished() arrives.
    countDeleteDown();
}

void FileSystemHttpHelper::slotDelFileResponse(HttpReply *reply)
{
    // Only a transport failure counts here; another HTTP status is read as an answer.
    if (failed(reply, reply->error() != 0, "slotDelFileResponse")) {
        emit delFileNetError(reply->error(), errorText(reply));
    } else {
        qInfo().noquote() << "slotDelFileResponse" << HttpLogMask::maskJson(reply->resp());
        auto resp = QSharedPointer<FSDelFileResponse>::create();
        parseDelFileResp(reply->resp(), resp.data());
        emit delFileReply(resp);
    }
    // Reached on both branches: an early return above would leave the batch one short and its end
    // would never be signalled.
    countDeleteDown();
}

void FileSystemHttpHelper::slotCreateDirResponse(HttpReply *reply)
{
    if (failed(reply, reply->hasError(), "slotCreateDirResponse")) {
        emit createDirNetError(reply->error(), errorText(reply));
        return;
    }
    qInfo().noquote() << "slotCreateDirResponse" << HttpLogMask::maskJson(reply->resp());
    auto resp = QSharedPointer<FSCreateDirResponse>::create();
    parseCreateDirResp(reply->resp(), resp.data());
    emit createDirReply(resp);
}

void FileSystemHttpHelper::slotTransCodeResponse(HttpReply *reply)
{
    if (failed(reply, reply->hasError(), "slotTransCodeResponse")) {
        emit transCodeNetError(reply->error(), errorText(reply));
        return;
    }
    qInfo().noquote() << "slotTransCodeResponse" << HttpLogMask::maskJson(reply->resp());
    auto resp = QSharedPointer<FSTransCodeResponse>::create();
    parseTransCodeResp(reply->resp(), resp.data());
    emit transCodeReply(resp);
}

// Only an object with an integral code answers the pre-check: anything else would read
// as "upload it", so it is a failed pre-check.
void FileSystemHttpHelper::slotUploadFileResponse(HttpReply *reply)
{
    if (reply->hasError()) {
        emit uploadFileNetError();
        return;
    }
    qInfo().noquote() << "slotUploadFileResponse" << HttpLogMask::maskJson(reply->resp());
    const QJsonDocument document = QJsonDocument::fromJson(reply->resp());
    // Checked on the raw JSON, before the conversion, because the finished record no longer shows
    // whether the service sent a proper code.
    if (!hasIntegralCode(document)) {
        qWarning() << "slotUploadFileResponse: no result code in the answer";
        emit uploadFileNetError();
        return;
    }
    auto resp = QSharedPointer<FSUploadFileResponse>::create();
    parseUploadFileResp(reply->resp(), resp.data());
    emit uploadFileReply(resp);
}

// A move the service refused (or answered unreadably) is a failure, not a success.
void FileSystemHttpHelper::slotMoveFileResponse(HttpReply *reply)
{
    if (failed(reply, reply->hasError(), "slotMoveFileResponse")) {
        emit moveFileNetError();
        return;
    }
    qInfo().noquote() << "slotMoveFileResponse" << HttpLogMask::maskJson(reply->resp());
    // The code starts at -1, so a body from which no code can be read fails the test below instead
    // of passing for success.
    FSCommonResponse resp;
    convertCommon(reply->resp(), &resp);
    if (resp.code != 0) {
        qWarning().noquote() << "slotMoveFileResponse refused, code:" << resp.code
                             << "msg:" << resp.msg;
        emit moveFileNetError();
        return;
    }
    emit moveFileReply();
}

// Files are encoded one by one after the conversion; the loop needs a reference, as a copy would
// lose the change. Folders carry no addresses.
void FileSystemHttpHelper::parseCDResp(const QByteArray &body, FSCDResponse *resp)
{
    convertAll(body, resp);
    for (FSFileResponse &file : resp->files)
        encodeAddresses(&file);
}

// The single file gets the same treatment as those of a listing, so listeners receive addresses in
// one form from both commands.
void FileSystemHttpHelper::parseGetFileResp(const QByteArray &body, FSGetFileResponse *resp)
{
    convertAll(body, resp);
    encodeAddresses(&resp->file);
}

void FileSystemHttpHelper::parseDelDirResp(const QByteArray &body, FSDelDirResponse *resp)
{
    convertCommon(body, resp);
}

void FileSystemHttpHelper::parseDelFileResp(const QByteArray &body, FSDelFileResponse *resp)
{
    convertCommon(body, resp);
}

void FileSystemHttpHelper::parseCreateDirResp(const QByteArray &body, FSCreateDirResponse *resp)
{
    convertCommon(body, resp);
}

void FileSystemHttpHelper::parseTransCodeResp(const QByteArray &body, FSTransCodeResponse *resp)
{
    convertCommon(body, resp);
}

// Takes code and msg as well as the record's own file_path. It does not repeat the slot's check of
// the code, so a direct caller has to judge the body itself.
void FileSystemHttpHelper::parseUploadFileResp(const QByteArray &body, FSUploadFileResponse *resp)
{
    convertAll(body, resp);
}

// Works on an object that is already parsed, unlike the other parse functions, and reads code and
// msg by the shared service rules instead of a converter.
void FileSystemHttpHelper::parseCommonResp(QJsonObject &object, FSCommonResponse *resp)
{
    ServiceReplyRules::readCode(object, resp->code);
    ServiceReplyRules::withKey(object, "msg", [resp](const QJsonValue &value) {
        resp->msg = ServiceReplyRules::textConversion(value);
    });
}

} // namespace LS
