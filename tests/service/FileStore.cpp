/*
 * Plays the server side of a chunked file upload and can be told to misbehave, so that an
 * uploader's retries can be tested. A client gets a session from credential, may ask tryUpload
 * whether the content is already there, sends its bytes through chunk into a part file named after
 * the session, and then finds the finished file's address through fetchMeta, from where
 * storedBytes serves it. Those first four handlers call takeFault before anything else, which
 * counts the request and picks a scripted or random fault. Sessions, finished files and fault
 * settings are shared under one mutex, which chunk releases before it tells the completion
 * listener.
 */
#include "FileStore.h"

#include "LocalService.h"
#include "upload_token.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace LS {
namespace Test {

namespace {

// The result code travels inside the body, apart from the HTTP status. Answers to chunks are plain
// text and do not use this, except where a fault cuts a reply short elsewhere.
QByteArray jsonAnswer(int statusCode, const QString &msg)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("status_code"), statusCode},
                                     {QStringLiteral("msg"), msg}})
        .toJson(QJsonDocument::Compact);
}

// Faults of a chunk's answer; other requests are answered normally.
bool chunkOnly(FileStore::Fault fault)
{
    // The JSON handlers go on as if there were no fault when they draw one of these, although
    // takeFault has already used it up and counted it.
    return fault == FileStore::WrongRange || fault == FileStore::StuckRange ||
           fault == FileStore::ClaimsMore || fault == FileStore::EarlyComplete;
}

// How far past what it holds a store that claims more takes itself to be.
const qint64 kClaimedMore = 600000;

} // namespace

FileStore::FileStore(const QString &dir, const QByteArray &tokenKeyHex) : m_dir(dir)
{
    QDir().mkpath(dir);
    const QByteArray key = QByteArray::fromHex(tokenKeyHex);
    // Both lengths are checked because fromHex skips characters that are not hex digits: 64
    // characters with a stray one among them decode to fewer than 32 bytes. Without a valid key,
    // tokenMatches turns every request down.
    m_keyValid = tokenKeyHex.size() == 64 && key.size() == 32;
    if (m_keyValid)
        std::copy(key.begin(), key.end(), m_key.begin());
    // The uploads completed before a restart are still served. Unfinished ones ("<session
    // id>.part") belonged to sessions that ended with the service: they go.
    static const QRegularExpression sessionPart(QStringLiteral("^s\\d+-[0-9a-f]+\\.part$"));
    const QStringList names = QDir(dir).entryList(QDir::Files);
    for (const QString &name : names) {
        // The pattern has to follow the ids that credential makes and the suffix partPath adds:
        // "s12-9f0c.part" is removed, while a finished upload named "notes.part" stays and is
        // served.
        if (sessionPart.match(name).hasMatch())
            QFile::remove(m_dir + QStringLiteral("/") + name);
        else
            m_complete.insert(name, m_dir + QStringLiteral("/") + name);
    }
}

// Scripted faults queue up per kind of request and are used in the order they were added, one for
// each request.
void FileStore::failNext(Request request, Fault fault, int times)
{
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < times; ++i)
        m_scripted[request].append(fault);
}

// The percentage is the chance per request, and maxFaults caps the total, so an uploader that
// keeps retrying gets through in the end. The same seed with the same order of requests gives the
// same faults.
void FileStore::setRandomFaults(quint32 seed, int percent, int maxFaults)
{
    QMutexLocker lock(&m_mutex);
    m_random.seed(seed);
    m_randomPercent = percent;
    m_randomLeft = maxFaults;
}

int FileStore::faultsInjected() const
{
    QMutexLocker lock(&m_mutex);
    return m_injected;
}

void FileStore::setChunkDelayMs(int ms)
{
    QMutexLocker lock(&m_mutex);
    m_chunkDelayMs = ms;
}

// Includes the requests that were answered with a fault, as takeFault counts before it chooses.
int FileStore::requestCount(Request request) const
{
    QMutexLocker lock(&m_mutex);
    return m_counts[request];
}

QString FileStore::storedFile(const QString &fileKey) const
{
    QMutexLocker lock(&m_mutex);
    // An unknown key gives an empty string, which callers take to mean that the file is not there.
    return m_complete.value(fileKey);
}

void FileStore::setCompletionListener(std::function<void(const CompletedUpload &)> listener)
{
    QMutexLocker lock(&m_mutex);
    m_completed = std::move(listener);
}

ScriptedReply FileStore::storedBytes(const RecordedRequest &request) const
{
    // Only keys of completed uploads are looked up: the path never comes from the request.
    const QString key = request.path.mid(int(qstrlen("/files/")));
    // storedFile takes the mutex for the lookup alone, so the file is opened and read without
    // holding up uploads.
    QFile file(storedFile(key));
    if (key.isEmpty() || !file.open(QIODevice::ReadOnly))
        return ScriptedReply::text("no such file", 404);
    return ScriptedReply::file(file, request, "application/octet-stream");
}

void FileStore::setCheckCompletedBytes(bool check)
{
    QMutexLocker lock(&m_mutex);
    m_checkBytes = check;
}

QStringList FileStore::takeCompletedWithOtherBytes()
{
    QMutexLocker lock(&m_mutex);
    // Hands over the list and empties it in one step under the lock, so each key is reported once.
    return std::exchange(m_otherBytes, QStringList());
}

qint64 FileStore::heldBytes(const QString &fileKey) const
{
    QMutexLocker lock(&m_mutex);
    // Several sessions may have sent the same key; the one that most recently sent its first chunk
    // counts. For an unknown key the lookup uses an empty id, which no session has, since ids
    // start with "s", and the result is 0.
    const auto it = m_sessions.constFind(m_latestSession.value(fileKey));
    return it == m_sessions.constEnd() ? 0 : it->held;
}

// baseUrl must end with "/": two addresses append to it directly, and the third drops its last
// character. The endpoints are stored under the name in env, which "in_use" points to.
QByteArray FileStore::uploadJson(const QString &baseUrl, const QString &env, int writeLog)
{
    const QJsonObject endpoints{
        {QStringLiteral("caproxy_url"), QString(baseUrl + QStringLiteral("ask_auth"))},
        {QStringLiteral("uploader_url"), QString(baseUrl + QStringLiteral("upload"))},
        {QStringLiteral("fileservice_url"), baseUrl.left(baseUrl.size() - 1)},
    };
    return QJsonDocument(QJsonObject{{QStringLiteral("in_use"), env},
                                     {QStringLiteral("write_log"), writeLog},
                                     {env, endpoints}})
        .toJson();
}

// Call it once per request and with the mutex held, since it changes the counters, the script and
// the random state.
FileStore::Fault FileStore::takeFault(Request request)
{
    ++m_counts[request];
    Fault fault = NoFault;
    if (!m_scripted[request].isEmpty()) {
        // A scripted fault goes before a random one and does not use up the random allowance.
        fault = m_scripted[request].takeFirst();
    } else if (m_randomLeft > 0 && int(m_random.bounded(100)) < m_randomPercent) {
        // The draw lies between 0 and 99, so 30 percent means 0 to 29, and 0 percent never hits.
        // The two lists hold four and five faults; the bounds used to index them below have to
        // change with them.
        static const Fault jsonFaults[] = {ServerError, BadJson, EmptyReply, DropMidReply, Refused};
        static const Fault chunkFaults[] = {ServerError, EmptyReply, DropMidReply, WrongRange};
        fault =
            request == Chunk ? chunkFaults[m_random.bounded(4)] : jsonFaults[m_random.bounded(5)];
        --m_randomLeft;
    }
    if (fault != NoFault)
        ++m_injected;
    return fault;
}

ScriptedReply FileStore::faultReply(Fault fault)
{
    ScriptedReply reply;
    switch (fault) {
    case ServerError:
        return ScriptedReply::text("internal error", 500);
    case BadJson:
        return ScriptedReply::json("{\"status_code\": 0, \"msg\"");
    case EmptyReply:
        reply.dropConnection = true;
        return reply;
    case DropMidReply:
        reply = ScriptedReply::json(jsonAnswer(0, QStringLiteral("cut short")));
        reply.truncate = true;
        return reply;
    case Refused:
        return ScriptedReply::json(jsonAnswer(-7, QStringLiteral("refused")));
    // Callers do not pass these: chunk shapes its own special answers, and the other handlers
    // filter them out with chunkOnly.
    case WrongRange:
    case StuckRange:
    case ClaimsMore:
    case EarlyComplete:
    case NoFault:
        break;
    }
    return ScriptedReply::text("no fault", 500);
}

bool FileStore::tokenMatches(const QByteArray &xKey, const QByteArray &xToken) const
{
    const QByteArray random = QByteArray::fromBase64(xKey);
    // mix_upload_token gets bare pointers without a length, so the decoded value must be exactly
    // 32 bytes before it is called.
    if (!m_keyValid || random.size() != 32)
        return false;
    unsigned char mixed[32];
    mix_upload_token(reinterpret_cast<const unsigned char *>(random.constData()), m_key.data(),
                     mixed);
    const QByteArray hex =
        QCryptographicHash::hash(QByteArray(reinterpret_cast<const char *>(mixed), 32),
                                 QCryptographicHash::Md5)
            .toHex();
    // The Base64 is made from the 32 hex characters of the digest, not from its 16 raw bytes, so a
    // matching token is 44 characters long.
    return hex.toBase64() == xToken;
}

ScriptedReply FileStore::credential(const RecordedRequest &request)
{
    QMutexLocker lock(&m_mutex);
    const Fault fault = takeFault(Credential);
    if (fault != NoFault && !chunkOnly(fault))
        return faultReply(fault);
    if (!tokenMatches(request.header("X-Key"), request.header("X-Token")))
        return ScriptedReply::json(jsonAnswer(403, QStringLiteral("token mismatch")));
    // Drawn afresh at every start: an uploader that resumes a session of an earlier start
    // never finds it handed to another upload.
    const QByteArray id = "s" + QByteArray::number(m_nextSession) + "-" +
                          QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    // The id and the token share one number, as in "s4-" and "t4-", so the counter moves on only
    // here, after both have used it.
    const QByteArray token = "t" + QByteArray::number(m_nextSession++) + "-" +
                             QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    // The total of -1 marks a session that has had no chunk yet; chunk fills in the empty fields
    // from the headers of the first one.
    m_sessions.insert(id, Session{token, QString(), QByteArray(), QByteArray(), QByteArray(),
                                  QByteArray(), -1, 0, false});
    // The session travels as JSON text inside the "msg" string, so a client has to parse twice.
    const QByteArray credential =
        QJsonDocument(QJsonObject{{QStringLiteral("session_id"), QString::fromLatin1(id)},
                                  {QStringLiteral("token"), QString::fromLatin1(token)}})
            .toJson(QJsonDocument::Compact);
    return ScriptedReply::json(jsonAnswer(0, QString::fromLatin1(credential)));
}

// Gives null both for an unknown id and for a token that does not belong to it. The pointer leads
// into m_sessions, so use it only while the mutex is held.
FileStore::Session *FileStore::sessionOf(const RecordedRequest &request)
{
    const auto it = m_sessions.find(request.header("Session-Id"));
    if (it == m_sessions.end() || it->token != request.header("X-Token"))
        return nullptr;
    return &*it;
}

ScriptedReply FileStore::tryUpload(const RecordedRequest &request)
{
    QMutexLocker lock(&m_mutex);
    const Fault fault = takeFault(TryUpload);
    if (fault != NoFault && !chunkOnly(fault))
        return faultReply(fault);
    if (!sessionOf(request))
        return ScriptedReply::json(jsonAnswer(-3, QStringLiteral("no such session")));
    // Status 0 means that the content is already stored and 1 that it has to be sent. Only uploads
    // finished since this store was created count here, as the constructor restores the names but
    // not these hashes.
    const bool stored = m_completeMd5s.contains(request.header("X-File-Md5"));
    return ScriptedReply::json(jsonAnswer(stored ? 0 : 1, QStringLiteral("ok")));
}

// Recomputes from the stored bytes what the uploader declared in its headers. An unreadable file
// counts as different.
bool FileStore::sentAsHashed(const QString &path, const Session &session)
{
    QFile file(path);
    QCryptographicHash bytes(QCryptographicHash::Md5);
    if (!file.open(QIODevice::ReadOnly) || !bytes.addData(&file))
        return false;
    const QByteArray md5 = bytes.result().toHex();
    // The drive's own checksum and size are compared only when the first chunk carried a checksum.
    // The size is compared as text, so it must be in plain decimal form.
    if (!session.driveMd5.isEmpty() &&
        (md5 != session.driveMd5 || QByteArray::number(file.size()) != session.driveSize))
        return false;
    // The declared hash is the MD5 of the file's hex MD5 followed by the key as sent, so the same
    // bytes under another key have another hash.
    return QCryptographicHash::hash(md5 + session.fileKeyHeader, QCryptographicHash::Md5).toHex() ==
           session.fileMd5;
}

QString FileStore::partPath(const QByteArray &sessionId) const
{
    return m_dir + QStringLiteral("/") + QString::fromLatin1(sessionId) + QStringLiteral(".part");
}

ScriptedReply FileStore::chunk(const RecordedRequest &request)
{
    QMutexLocker lock(&m_mutex);
    const Fault fault = takeFault(Chunk);
    // These two are answered before anything is stored, so the uploader has to send the chunk
    // again. The remaining faults take effect after the bytes are written, which leaves the
    // uploader and the store with different views of what is held.
    if (fault == ServerError || fault == EmptyReply)
        return faultReply(fault);
    const QByteArray sessionId = request.header("Session-Id");
    Session *session = sessionOf(request);
    if (!session)
        return ScriptedReply::text("unknown session", 403);

    static const QRegularExpression rangePattern(QStringLiteral("^bytes (\\d+)-(\\d+)/(\\d+)$"));
    const auto match = rangePattern.match(QString::fromLatin1(request.header("X-Content-Range")));
    if (!match.hasMatch())
        return ScriptedReply::text("bad range", 400);
    const qint64 first = match.captured(1).toLongLong();
    const qint64 last = match.captured(2).toLongLong();
    const qint64 total = match.captured(3).toLongLong();
    // Both ends of the range are inclusive: "bytes 0-99/250" needs a body of 100 bytes, and the
    // last position allowed is 249. A total of 0 can therefore never pass. The total must also
    // stay what the first chunk said.
    if (last < first || last >= total || request.body.size() != last - first + 1 ||
        (session->total >= 0 && session->total != total))
        return ScriptedReply::text("bad range", 400);
    // The first valid chunk settles what the session uploads; these headers are not read again on
    // later chunks.
    if (session->total < 0) {
        session->total = total;
        session->fileKeyHeader = request.header("X-Key-Filekey");
        // Only the last part of the key is kept, so "a/b/x.ppt" is stored as "x.ppt" directly in
        // the store's directory.
        session->fileKey = QFileInfo(QString::fromUtf8(session->fileKeyHeader)).fileName();
        session->fileMd5 = request.header("X-File-Md5");
        session->driveMd5 = request.header("X-Marlo-Md5");
        session->driveSize = request.header("X-Marlo-Filesize");
        m_latestSession.insert(session->fileKey, sessionId);
    }
    // Bytes must arrive without holes: with 100 held, a chunk starting at 150 is refused, while
    // one starting at 50 is a partial resend and is accepted.
    if (first > session->held)
        return ScriptedReply::text("gap in upload", 409);
    // With 100 bytes held, a chunk for 50-149 skips its first 50 bytes, writes the other 50 and
    // brings the count to 150. A chunk that lies wholly within what is held writes nothing but
    // still gets an answer.
    if (last + 1 > session->held) {
        // A session's first bytes start its part afresh, whatever a file of that name holds.
        QFile part(partPath(sessionId));
        const QIODevice::OpenMode mode =
            session->held == 0 ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::ReadWrite;
        if (!part.open(mode) || !part.seek(session->held) ||
            part.write(request.body.mid(int(session->held - first))) < 0)
            return ScriptedReply::text("store failed", 500);
        // Raised only after the write succeeded, so a failed chunk can be sent again from the same
        // position.
        session->held = last + 1;
    }

    if (fault == ClaimsMore && session->held < total - 1) {
        // Capped one byte short of the total, so the claim alone never finishes the upload: with
        // 500000 of 1000000 held it would be 1100000 and becomes 999999. The part file is
        // stretched to match, so the next chunk continues from there and the skipped bytes are
        // never sent.
        const qint64 claimed = std::min(session->held + kClaimedMore, total - 1);
        QFile part(partPath(sessionId));
        if (!part.open(QIODevice::ReadWrite) || !part.resize(claimed))
            return ScriptedReply::text("store failed", 500);
        session->held = claimed;
    }

    ScriptedReply reply;
    std::function<void()> tellCompletion;
    // Only the answer claims completion: the session stays open, no file is put in place and the
    // listener hears nothing.
    if (fault == EarlyComplete && session->held < total) {
        reply = ScriptedReply::text("complete", 200);
    } else if (session->complete) {
        // A last chunk sent again after its answer was lost gets the same answer, without a second
        // call to the listener.
        reply = ScriptedReply::text("complete", 200);
    } else if (session->held == total) {
        session->complete = true;
        const QString final = m_dir + QStringLiteral("/") + session->fileKey;
        // QFile::rename does not overwrite an existing file, so an earlier upload under the same
        // key has to go first.
        QFile::remove(final);
        const bool kept = QFile::rename(partPath(sessionId), final);
        m_complete.insert(session->fileKey, final);
        m_completeMd5s.insert(session->fileMd5);
        if (m_checkBytes && !sentAsHashed(final, *session))
            m_otherBytes << session->fileKey;
        reply = ScriptedReply::text("complete", 200);
        // The call is only prepared here, with its own copies of the listener and the upload,
        // because it runs after the mutex is released.
        if (kept && m_completed)
            tellCompletion = [listener = m_completed,
                              upload = CompletedUpload{session->fileKey, final, request}] {
                listener(upload);
            };
    } else {
        // Tells the uploader where to continue: with 100 of 250 bytes held the answer is
        // "0-99/250,stored" with status 201.
        reply = ScriptedReply::text(QByteArray::number(0) + "-" +
                                        QByteArray::number(session->held - 1) + "/" +
                                        QByteArray::number(total) + ",stored",
                                    201);
    }
    // Chunk answers are not JSON, so the two JSON faults are treated as a wrong range. This
    // replaces even the answer to the last chunk; the file is then complete although the uploader
    // was not told so.
    if (fault == WrongRange || fault == BadJson || fault == Refused) {
        const QByteArray size = QByteArray::number(total);
        // Unreadable, reversed, of another size, or claiming the whole file without a 200.
        const QByteArray garbage[] = {
            "garbage", "9-2/",        "0-10/1",
            "x-y/z",   "9-2/" + size, "0-" + QByteArray::number(total - 1) + "/" + size};
        reply = ScriptedReply::text(garbage[m_random.bounded(6)], 201);
    } else if (fault == StuckRange) {
        // Reports the first 1024 bytes however many are held, so an uploader that trusts it makes
        // no progress.
        reply = ScriptedReply::text("0-1023/" + QByteArray::number(total), 201);
    } else if (fault == DropMidReply) {
        reply.truncate = true;
    }
    reply.delayMs = m_chunkDelayMs;
    // The listener must run without this mutex: takeUpload takes the drive state's lock, while
    // restoreKeptDrive takes that lock and then calls storedFile, which needs this mutex. Holding
    // both in opposite orders could deadlock.
    lock.unlock();
    if (tellCompletion)
        tellCompletion();
    return reply;
}

ScriptedReply FileStore::fetchMeta(const RecordedRequest &request)
{
    QMutexLocker lock(&m_mutex);
    const Fault fault = takeFault(FetchMeta);
    if (fault != NoFault && !chunkOnly(fault))
        return faultReply(fault);
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QJsonObject credit = body.value(QStringLiteral("credit")).toObject();
    // The session id and token come in the body here, not in the headers, so sessionOf cannot be
    // used.
    const auto session =
        m_sessions.constFind(credit.value(QStringLiteral("session_id")).toString().toLatin1());
    if (session == m_sessions.constEnd() ||
        session->token != credit.value(QStringLiteral("token")).toString().toLatin1())
        return ScriptedReply::json(jsonAnswer(-3, QStringLiteral("no such session")));
    const QString key = body.value(QStringLiteral("file_key")).toString();
    QJsonArray metas;
    // A key that is not finished is no error: the status is still 0 and the list stays empty. The
    // address is relative, and the "business" value goes back unchanged as "detail".
    if (m_complete.contains(key)) {
        metas.append(
            QJsonObject{{QStringLiteral("fileurl"), QString(QStringLiteral("files/") + key)},
                        {QStringLiteral("detail"), body.value(QStringLiteral("business"))}});
    }
    QJsonObject answer{{QStringLiteral("status_code"), 0},
                       {QStringLiteral("msg"), QStringLiteral("ok")},
                       {QStringLiteral("filemetas"), metas}};
    return ScriptedReply::json(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

void registerFileStoreRoutes(LocalService &service, FileStore &store)
{
    // The handlers keep a bare pointer, so the store has to outlive the service's use of them.
    FileStore *s = &store;
    service.addHandler(QStringLiteral("GET"), QStringLiteral("/ask_auth"),
                       [s](const RecordedRequest &r) { return s->credential(r); });
    service.addHandler(QStringLiteral("GET"), QStringLiteral("/try_upload"),
                       [s](const RecordedRequest &r) { return s->tryUpload(r); });
    service.addHandler(QStringLiteral("POST"), QStringLiteral("/upload"),
                       [s](const RecordedRequest &r) { return s->chunk(r); });
    service.addHandler(QStringLiteral("POST"), QStringLiteral("/fetch_meta"),
                       [s](const RecordedRequest &r) { return s->fetchMeta(r); });
    // storedBytes cuts this prefix off by its length to get the key, so the two must stay the
    // same.
    service.addPrefixHandler(QStringLiteral("GET"), QStringLiteral("/files/"),
                             [s](const RecordedRequest &r) { return s->storedBytes(r); });
}

} // namespace Test
} // namespace LS
