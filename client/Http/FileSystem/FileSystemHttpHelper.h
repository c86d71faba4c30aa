/*
 * Declares an asynchronous client whose calls return nothing; results arrive later as signals, so
 * connect to these before calling. The private slots tie each command to its signals, while the
 * static parse functions need no instance and fill a record that the caller owns. Signals carry no
 * request id, so two calls of the same kind can be told apart only by what their records hold.
 * Deletes share a public counter that marks the end of a batch.
 */
#pragma once

#include "FileSystemRecords.h"

#include <QByteArray>
#include <QObject>
#include <QSharedPointer>
#include <QString>

class QJsonObject;

namespace LS {

class HttpReply;
class HttpRequest;

// Client of the cloud drive: one POST per call, each answer as a record in a
// signal, a transport failure in the call's second signal.
class FileSystemHttpHelper : public QObject
{
    Q_OBJECT
public:
    explicit FileSystemHttpHelper(QObject *parent = nullptr);

    void cd(const QString &dir);
    // Answers through the signals of cd().
    void cd_pc(const QString &dir, bool isPublic);
    // Without a user config nothing is sent and neither signal comes.
    void fetchFile(const QString &filePath);
    void delDir(const QString &dir);
    void delFile(const QString &filePath);
    void createDir(const QString &dir);
    void transCode(const QString &filePath);
    void uploadFile(const FSUploadFileRequest &request);
    void moveFile(const QString &srcPath, const QString &destPath);

    static QByteArray mkJsonBody(const QString &key, const QString &value);
    static void mkHeader(HttpRequest *request);

    // resp must point to a record: its fields are accessed directly after the conversion.
    static void parseCDResp(const QByteArray &body, FSCDResponse *resp);
    static void parseGetFileResp(const QByteArray &body, FSGetFileResponse *resp);
    static void parseDelDirResp(const QByteArray &body, FSDelDirResponse *resp);
    static void parseDelFileResp(const QByteArray &body, FSDelFileResponse *resp);
    static void parseCreateDirResp(const QByteArray &body, FSCreateDirResponse *resp);
    static void parseTransCodeResp(const QByteArray &body, FSTransCodeResponse *resp);
    static void parseUploadFileResp(const QByteArray &body, FSUploadFileResponse *resp);
    static void parseCommonResp(QJsonObject &object, FSCommonResponse *resp);

    // Delete replies still awaited in the current batch; the owner sets it first.
    int deleteTaskCount = 0;
    // A second name for the same int, not a second count: a write through either shows in both.
    int &pendingDeleteCount = deleteTaskCount;

signals:
    void cdReply(QSharedPointer<LS::FSCDResponse> resp);
    void cdNetError(int code, QString msg);
    void fetchFileReply(QSharedPointer<LS::FSGetFileResponse> resp);
    void fetchFileNetError(int code, QString msg);
    void delDirReply(QSharedPointer<LS::FSDelDirResponse> resp);
    void delDirNetError(int code, QString msg);
    void delFileReply(QSharedPointer<LS::FSDelFileResponse> resp);
    void delFileNetError(int code, QString msg);
    void createDirReply(QSharedPointer<LS::FSCreateDirResponse> resp);
    void createDirNetError(int code, QString msg);
    void transCodeReply(QSharedPointer<LS::FSTransCodeResponse> resp);
    void transCodeNetError(int code, QString msg);
    void commonReply(QSharedPointer<LS::FSCommonResponse> resp);
    void uploadFileReply(QSharedPointer<LS::FSUploadFileResponse> resp);
    // Also emitted when the answer holds no whole-number code.
    void uploadFileNetError();
    // Comes after the last delete's own reply or error signal.
    void deleteTaskFinished();
    void moveFileReply();
    // Covers a move the service refused as well as a failed transfer.
    void moveFileNetError();

private:
    using ReplySlot = void (FileSystemHttpHelper::*)(HttpReply *);

    // Posts the body and routes the finished reply to slot.
    void send(const QString &command, const QByteArray &body, ReplySlot slot);
    void countDeleteDown();

    void slotCDResponse(HttpReply *reply);
    void slotFetchFileResponse(HttpReply *reply);
    void slotDelDirResponse(HttpReply *reply);
    void slotDelFileResponse(HttpReply *reply);
    void slotCreateDirResponse(HttpReply *reply);
    void slotTransCodeResponse(HttpReply *reply);
    void slotUploadFileResponse(HttpReply *reply);
    void slotMoveFileResponse(HttpReply *reply);
};

} // namespace LS

// Let QVariant and queued connections carry the records. The macro specializes a global Qt
// template, so it has to stand outside the namespace.
Q_DECLARE_METATYPE(QSharedPointer<LS::FSCDResponse>)
Q_DECLARE_METATYPE(QSharedPointer<LS::FSGetFileResponse>)
Q_DECLARE_METATYPE(QSharedPointer<LS::FSDelDirResponse>)
Q_DECLARE_METATYPE(QSharedPointer<LS::FSDelFileResponse>)
Q_DECLARE_METATYPE(QSharedPointer<LS::FSCreateDirResponse>)
Q_DECLARE_METATYPE(QSharedPointer<LS::FSTransCodeResponse>)
Q_DECLARE_METATYPE(QSharedPointer<LS::FSCommonResponse>)
Q_DECLARE_METATYPE(QSharedPointer<LS::FSUploadFileResponse>)
