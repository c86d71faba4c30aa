#pragma once

#include "RecordedRequest.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace LS {
namespace Test {

class LocalService;
struct ScriptedReply;

// The service's file store: upload credentials, try_upload, chunk uploads that
// are kept on disk, and the stored-copy query. It can misbehave on demand.
// Handlers run on the service's thread; the rest may be called from any thread.
class FileStore
{
public:
    enum Request { Credential, TryUpload, Chunk, FetchMeta, RequestCount };
    enum Fault {
        NoFault,
        ServerError,  // HTTP 500
        BadJson,      // an answer that is not the expected JSON
        EmptyReply,   // connection closed before any answer
        DropMidReply, // answer cut short (a chunk is kept before)
        WrongRange,   // chunk kept, 201 with a range that makes no sense
        Refused,      // "status_code" other than 0
        StuckRange,   // chunk kept, 201 with the range of the first 1024 bytes, every time
        // A store that lies. The chunk is kept, then the store takes itself to hold 600,000
        // bytes more than it was sent (a hole) and answers so, or answers 200 "complete"
        // although bytes are missing.
        ClaimsMore,
        EarlyComplete,
    };

    // tokenKeyHex: the 64 hexadecimal characters the client's library holds too. The
    // uploads that dir already holds complete are served as before.
    FileStore(const QString &dir, const QByteArray &tokenKeyHex);

    void failNext(Request request, Fault fault, int times = 1);
    // Every request fails with the given chance until maxFaults faults were injected.
    void setRandomFaults(quint32 seed, int percent, int maxFaults);
    int faultsInjected() const;
    void setChunkDelayMs(int ms);
    int requestCount(Request request) const;

    // The completed copy of an upload, by the file key it was sent with.
    QString storedFile(const QString &fileKey) const;

    // Told of every upload that completes, on the service's thread, after the answer's
    // state is settled (the request is the last chunk's, with the uploader's headers).
    struct CompletedUpload
    {
        QString fileKey;
        QString path;
        RecordedRequest request;
    };
    void setCompletionListener(std::function<void(const CompletedUpload &)> listener);
    // Bytes held for the newest session of a file key that is not complete yet.
    qint64 heldBytes(const QString &fileKey) const;
    // Checks every upload that completes from now on against the hashes it was sent under
    // (X-File-Md5: the MD5 of the file's MD5 and its file key; and the cloud drive's
    // X-Marlo-Md5 and X-Marlo-Filesize when it has them), as a store that trusts the uploader
    // would not. Off by default: it reads each completed file once more.
    void setCheckCompletedBytes(bool check);
    // The file keys of checked uploads completed with other bytes than their hash says, since
    // the last call.
    QStringList takeCompletedWithOtherBytes();

    // "upload.json" that points the upload library at this store.
    static QByteArray
    uploadJson(const QString &baseUrl, const QString &env = QStringLiteral("pd"), int writeLog = 1);

    ScriptedReply credential(const RecordedRequest &request);
    ScriptedReply tryUpload(const RecordedRequest &request);
    ScriptedReply chunk(const RecordedRequest &request);
    ScriptedReply fetchMeta(const RecordedRequest &request);
    // GET /files/<key>: the bytes of a completed upload.
    ScriptedReply storedBytes(const RecordedRequest &request) const;

private:
    struct Session
    {
        QByteArray token;
        QString fileKey;
        QByteArray fileKeyHeader;
        QByteArray fileMd5;
        QByteArray driveMd5;
        QByteArray driveSize;
        qint64 total = -1;
        qint64 held = 0;
        bool complete = false;
    };

    Fault takeFault(Request request);
    bool tokenMatches(const QByteArray &xKey, const QByteArray &xToken) const;
    Session *sessionOf(const RecordedRequest &request);
    QString partPath(const QByteArray &sessionId) const;
    static bool sentAsHashed(const QString &path, const Session &session);
    static ScriptedReply faultReply(Fault fault);

    const QString m_dir;
    std::array<unsigned char, 32> m_key{};
    bool m_keyValid = false;

    mutable QMutex m_mutex;
    QHash<QByteArray, Session> m_sessions;
    QHash<QString, QByteArray> m_latestSession;
    QSet<QByteArray> m_completeMd5s;
    QHash<QString, QString> m_complete;
    QList<Fault> m_scripted[RequestCount];
    int m_counts[RequestCount] = {};
    QRandomGenerator m_random;
    int m_randomPercent = 0;
    int m_randomLeft = 0;
    int m_injected = 0;
    int m_chunkDelayMs = 0;
    int m_nextSession = 1;
    bool m_checkBytes = false;
    QStringList m_otherBytes;
    std::function<void(const CompletedUpload &)> m_completed;
};

void registerFileStoreRoutes(LocalService &service, FileStore &store);

} // namespace Test
} // namespace LS
