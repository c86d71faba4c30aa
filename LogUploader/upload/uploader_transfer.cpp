/*
 * Sends local files to a store in ranges over HTTP with libcurl, and can also query the metadata
 * of files held there. A new upload takes a session id and token from the credential service, asks
 * the file service whether the upload is needed at all, then posts chunk after chunk, going on
 * where the store's last answer ended, until a 200 completes the file. The resume_record carries
 * session, address, offset, highest byte sent and running MD5 from one attempt to the next, and
 * the session is also written to the database for a restart. A file whose stamp moved is hashed
 * while it is sent, and its last chunk goes out only if the whole still matches the recorded MD5.
 * A request whose host name does not resolve is repeated against a back-up host.
 */
#include "uploader.h"

#include "Base64.h"
#include "MD5.h"
#include "upload_json.h"
#include "upload_log.h"
#include "upload_text.h"
#include "upload_token.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

// Serves as both body and header callback. It appends, so a string used for several requests must
// be cleared between them. libcurl aborts the transfer unless the callback returns the full byte
// count.
static size_t write_data(void *data, size_t size, size_t count, void *target)
{
    static_cast<std::string *>(target)->append(static_cast<const char *>(data), size * count);
    return size * count;
}

using upload_json::isInt;
using upload_json::isString;
using upload_json::text;
using upload_text::baseName;
using upload_text::hasLineBreak;
using upload_text::isHttps;

namespace {

// Seconds for one whole request, not for a pause in it. It is a long because curl_easy_setopt is
// variadic and reads this option as a long.
const long kRequestTimeout = 30;
// Bytes in the first request of a transfer whose state at the store is not yet known, so that
// little is sent before the store names the range it holds.
const int kProbeSize = 1024;
// Resolution keeps failing when the network is gone; the fallback is not worth more tries.
const int kResolveRetries = 3;
// Stands in for the back-up host outside the production environment.
const char kTestFallbackAddress[] = "127.0.0.1";

// Tells fallback_url which port and path the back-up host needs for the request at hand.
enum RequestKind { KindCredential = 1, KindTryUpload = 2, KindChunk = 3, KindFetchMeta = 4 };

int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // vsnprintf uses up the list it is given, so the measuring pass runs on a copy and leaves args
    // for the pass that writes.
    va_copy(copy, args);
    const int length = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // A negative length is a formatting error and gives an empty string. Otherwise the second pass
    // is told length + 1, because vsnprintf counts the terminator, which lands on the string's own
    // closing null.
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0)
        vsnprintf(&text[0], size_t(length) + 1, fmt, args);
    va_end(args);
    return text;
}

// A file name inside a quoted header parameter.
std::string quoted(const std::string &name)
{
    std::string out;
    for (const char c : name) {
        // Escapes the two characters that have a meaning inside quotes: the name a"b is sent as
        // a\"b, so the quote does not end the parameter early.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// Out of descriptors or memory, or a disk that failed to answer once: worth trying again.
bool passingFailure(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOMEM || error == EINTR ||
           error == EAGAIN || error == EIO;
}

bool secureRandom(unsigned char *bytes, size_t length)
{
    // getrandom may deliver fewer bytes than asked for, so the loop moves on by what it got until
    // the whole buffer is filled.
    while (length > 0) {
        const ssize_t got = getrandom(bytes, length, 0);
        if (got < 0)
            return false;
        bytes += got;
        length -= size_t(got);
    }
    return true;
}

// The credential and what it holds, kept out of the logs.
void addCredential(LogSecrets &secrets, const std::string &credential)
{
    // The whole string goes in first, so it is masked even when it is not JSON. The two members
    // are added on their own because they also turn up apart from it, in headers and answers.
    secrets.add(credential);
    rapidjson::Document parsed;
    parsed.Parse(credential.c_str(), credential.size());
    for (const char *name : {"session_id", "token"}) {
        if (isString(parsed, name))
            secrets.add(text(parsed, name));
    }
}

// A chunk as libcurl reads it to send, hashed on the way; a request sent again (libcurl does
// so once on a kept connection that the store had closed) starts its hash over.
class ChunkSource
{
public:
    // Keeps a pointer to the caller's bytes but its own copy of the MD5 state. The buffer must
    // therefore outlive the request, while a failed request leaves the caller's hash as it was. A
    // null before switches hashing off.
    ChunkSource(const char *data, size_t length, const MD5 *before)
        : m_data(data)
        , m_length(length)
        , m_hashing(before != nullptr)
        , m_before(before ? *before : MD5())
        , m_md5(m_before)
    {
    }

    // The MD5 before the chunk and its bytes read so far.
    const MD5 &hashed() const { return m_md5; }

    static size_t read(char *out, size_t size, size_t count, void *user)
    {
        auto *source = static_cast<ChunkSource *>(user);
        // Never hands out more than is left of the chunk. Once all of it is read the length is 0,
        // which tells libcurl that the body has ended.
        const size_t length = std::min(size * count, source->m_length - source->m_read);
        memcpy(out, source->m_data + source->m_read, length);
        if (source->m_hashing)
            source->m_md5.update(out, length);
        source->m_read += length;
        return length;
    }

    static int seek(void *user, curl_off_t offset, int origin)
    {
        auto *source = static_cast<ChunkSource *>(user);
        // Only absolute positions inside the chunk, its end included, are accepted. For others
        // libcurl is told that this source cannot seek.
        if (origin != SEEK_SET || offset < 0 || size_t(offset) > source->m_length)
            return CURL_SEEKFUNC_CANTSEEK;
        // An MD5 state cannot be wound back, so it restarts from the state before the chunk and
        // takes in again the bytes ahead of the new position. For a rewind to 0 that is none, and
        // the resent chunk is hashed just once.
        source->m_md5 = source->m_before;
        source->m_read = 0;
        if (source->m_hashing)
            source->m_md5.update(source->m_data, size_t(offset));
        source->m_read = size_t(offset);
        return CURL_SEEKFUNC_OK;
    }

private:
    const char *m_data;
    size_t m_length;
    size_t m_read = 0;
    bool m_hashing;
    // Must stay declared ahead of m_md5: members are initialised in declaration order, and m_md5
    // starts as a copy of this one.
    MD5 m_before;
    MD5 m_md5;
};

// Owns one curl handle for its scope, with certificate and host name checks switched on. It must
// not be copied, since both copies would clean up the same handle.
struct Easy
{
    Easy() : handle(curl_easy_init())
    {
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    }
    ~Easy() { curl_easy_cleanup(handle); }
    CURL *handle;
};

// Owns the header lines of a request. curl_slist_append copies each line, so temporaries may be
// passed in, but libcurl only keeps a pointer to the list, which has to live until the request is
// done.
struct HeaderList
{
    ~HeaderList() { reset(); }
    void add(const std::string &line) { list = curl_slist_append(list, line.c_str()); }
    void reset()
    {
        curl_slist_free_all(list);
        list = nullptr;
    }
    curl_slist *list = nullptr;
};

// The file to send, when it is a regular file; errno tells why not.
struct File
{
    explicit File(const char *path)
    {
        struct stat info;
        const int fd = uploader::open_for_reading(path, &info);
        // A directory, pipe or device is turned away here. errno is set after close, which might
        // overwrite it, and EINVAL is not among the passing failures, so upload_file reports such
        // a path as kFileGone.
        if (fd >= 0 && !S_ISREG(info.st_mode)) {
            ::close(fd);
            errno = EINVAL;
            return;
        }
        // From here the stream owns the descriptor and fclose closes both. Only when fdopen fails
        // must the descriptor be closed by hand.
        handle = fd >= 0 ? fdopen(fd, "rb") : nullptr;
        if (fd >= 0 && !handle)
            ::close(fd);
    }
    ~File()
    {
        if (handle)
            fclose(handle);
    }
    FILE *handle = nullptr;
};

} // namespace

// Only the scheme of the given url survives; host, port and path are replaced. A chunk sent over
// https, for example, goes to https on the back-up host, port 23620, path /upload. An unknown kind
// gets its url back unchanged.
std::string uploader::fallback_url(int kind, const std::string &url) const
{
    // An encrypted request stays encrypted on the back-up host.
    const std::string base =
        (isHttps(url) ? "https://" : "http://") +
        (m_track.env_num == 2 ? std::string(kTestFallbackAddress) : upload_back_host);
    switch (kind) {
    case KindCredential:
        return base + ":9501/ask_auth";
    case KindTryUpload:
        return base + ":11001/try_upload";
    case KindChunk:
        return base + ":23620/upload";
    case KindFetchMeta:
        return base + ":11001/fetch_meta";
    default:
        return url;
    }
}

// Performs the request once and, as long as the host name does not resolve, up to three more times
// at the back-up address, so four times at most. Other errors are returned at once. url is
// rewritten in place, so the caller's variable names the address that was tried last.
CURLcode uploader::retry_dns_resolve(void *easy, std::string &url, int kind)
{
    CURLcode res = curl_easy_perform(easy);
    for (int attempt = 0; res == CURLE_COULDNT_RESOLVE_HOST && attempt < kResolveRetries;
         ++attempt) {
        url = fallback_url(kind, url);
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        res = curl_easy_perform(easy);
    }
    return res;
}

// Fetches a credential and writes it to the output only when 0 is returned. On failure, fail holds
// the reason: -3 for a missing key or random bytes, a CURLcode for a failed transfer, -2 for an
// HTTP status other than 200, or the service's own status code, with -1 for a malformed answer.
int uploader::getca(std::string &credential, TrackMarkUploadFailData &fail)
{
    std::vector<unsigned char> key;
    {
        // The key is copied so that the lock is not held during the network request below.
        std::lock_guard<std::mutex> lock(m_key_mutex);
        key = m_token_key;
    }
    unsigned char random[32];
    // mix_upload_token is given bare pointers without a length, so a key of another size than 32
    // bytes is refused before it is used.
    if (key.size() != 32 || !secureRandom(random, sizeof random)) {
        fail.code = -3;
        fail.detail = key.size() != 32 ? "upload token key is not configured"
                                       : "no random bytes for the credential key";
        log_error("get credit data failed: %s\n", fail.detail.c_str());
        return 255;
    }
    unsigned char mixed[32];
    mix_upload_token(random, key.data(), mixed);

    HeaderList headers;
    // The service receives the random bytes in X-Key and an MD5 of their mix with the key in
    // X-Token. The key itself is put into neither header.
    headers.add("X-Key: " + Base64::encodeFromArray(reinterpret_cast<const char *>(random), 32));
    const std::string tokenHex = MD5::md5(mixed, sizeof mixed);
    headers.add("X-Token: " + Base64::encodeFromArray(tokenHex.data(), tokenHex.size()));

    Easy easy;
    std::string body;
    curl_easy_setopt(easy.handle, CURLOPT_URL, caproxy_url.c_str());
    curl_easy_setopt(easy.handle, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(easy.handle, CURLOPT_USERAGENT, "curl/7.47.0");
    curl_easy_setopt(easy.handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.handle, CURLOPT_TIMEOUT, kRequestTimeout);
    curl_easy_setopt(easy.handle, CURLOPT_WRITEFUNCTION, write_data);
    curl_easy_setopt(easy.handle, CURLOPT_WRITEDATA, &body);
    // The member itself is passed, not a copy, so once the back-up address has been taken, later
    // credential requests start there.
    const CURLcode res = retry_dns_resolve(easy.handle, caproxy_url, KindCredential);
    if (res != CURLE_OK) {
        fail.code = res;
        fail.detail = curl_easy_strerror(res);
        log_error("curl_easy_perform failed: %s, url=%s.\n", fail.detail.c_str(),
                  caproxy_url.c_str());
        return 255;
    }
    long status = 0;
    curl_easy_getinfo(easy.handle, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        fail.code = -2;
        fail.detail = format("get credit data failed with http status: %d", int(status));
        log_error("%s\n", fail.detail.c_str());
        return 254;
    }
    rapidjson::Document answer;
    answer.Parse(body.c_str(), body.size());
    const bool wellFormed =
        !answer.HasParseError() && isInt(answer, "status_code") && isString(answer, "msg");
    const int code = wellFormed ? answer["status_code"].GetInt() : -1;
    // The secrets are registered before the answer is logged below, since the answer contains the
    // credential that mask_secrets has to find.
    LogSecrets secrets;
    if (wellFormed && code == 0)
        addCredential(secrets, answer["msg"].GetString());
    log_info("get response succ: %s.\n", mask_secrets(body).c_str());
    if (!wellFormed || code != 0) {
        fail.code = code;
        fail.detail = format("get credit data failed, status: %d, msg: %s", code,
                             wellFormed ? answer["msg"].GetString() : "malformed answer");
        log_error("%s\n", fail.detail.c_str());
        return 253;
    }
    credential = answer["msg"].GetString();
    return 0;
}

// Drops the session in the database and in memory, so that the next attempt fetches a new
// credential and starts at byte 0. The MD5 state may stay as it is: hash_up_to starts it over when
// the offset lies before what was hashed.
void uploader::reset_record(resume_record *record)
{
    run("UPDATE upload_resume SET session_id='', token='', url='' WHERE file_path=?;",
        {record->file_path});
    record->session_id.clear();
    record->token.clear();
    record->url.clear();
    record->offset = 0;
    record->sent_to = 0;
}

// Raises the highest byte position ever handed out in this session; it never goes down here.
// upload_file checks the store's claims against it, so it has to be recorded before the bytes
// leave, or a restart could know of fewer bytes than the store rightly holds.
void uploader::note_sent(resume_record *record, uint32_t end)
{
    if (end <= record->sent_to)
        return;
    record->sent_to = end;
    run("INSERT OR REPLACE INTO upload_sent(file_path, session_id, sent_to) VALUES(?, ?, ?);",
        {record->file_path, record->session_id, std::to_string(end)});
}

// Splits an answer such as 1024-3023/5000 into start 1024, end 3023 and total 5000. The numbers
// need no cutting out, because atoi stops at the dash and the slash. Returns -1 without a dash, -2
// without a slash and -3 with nothing after it, all with the outputs untouched, and -4 for a total
// that reads as zero.
int uploader::get_content_range(const std::string &text,
                                unsigned int &start,
                                unsigned int &end,
                                unsigned int &total)
{
    const size_t dash = text.find('-');
    if (dash == std::string::npos)
        return -1;
    const size_t slash = text.find('/', dash + 1);
    if (slash == std::string::npos)
        return -2;
    if (slash + 1 >= text.size())
        return -3;
    start = static_cast<unsigned>(atoi(text.c_str()));
    end = static_cast<unsigned>(atoi(text.c_str() + dash + 1));
    total = static_cast<unsigned>(atoi(text.c_str() + slash + 1));
    return total == 0 ? -4 : 0;
}

// Makes one attempt at sending the file and leaves the record ready for the next. Returns 0 when
// the store has the file, 1 when stopped between chunks, kFileGone or kFileChanged when the file
// itself is the reason, and -1 or -2 for other failures.
int uploader::upload_file(resume_record *record)
{
    const std::string path = record->file_path;
    log_info("upload_file file=%s .\n", path.c_str());
    const std::string base = baseName(path);
    if (record->changed)
        return kFileChanged;
    // The file first: nothing is asked of the store for a file that is gone.
    File file(path.c_str());
    if (!file.handle) {
        // Saved at once, because logging may change errno before it is judged.
        const int error = errno;
        log_error("open file %s for upload failed\n", path.c_str());
        return passingFailure(error) ? -2 : kFileGone;
    }
    // Checked before anything is sent and after each chunk is read, so that every byte sent
    // was read from the file as it was hashed.
    bool sending = false;
    // Applies only to files whose hash came from the caller. For the others a change is found
    // through moved and the MD5, and answered by start_over. sending is captured by reference, so
    // the check before the loop passes false and those inside it pass true.
    const auto changed = [&] {
        if (!record->hashed_by_caller || !file_changed(file.handle, *record, sending))
            return false;
        log_error("file %s changed since it was hashed\n", path.c_str());
        return true;
    };
    if (changed())
        return kFileChanged;
    sending = true;

    rapidjson::Document ext;
    ext.Parse(record->ext_headers.c_str(), record->ext_headers.size());
    // Missing or broken extra headers count as an empty object, so that the defaults below can
    // still be added.
    if (ext.HasParseError() || !ext.IsObject())
        ext.SetObject();
    const TrackStep step =
        atoi(isString(ext, "X-Track-Step") ? ext["X-Track-Step"].GetString() : "698");
    const std::pair<const char *, std::string> defaults[] = {{"X-Key-Biz", "default"},
                                                             {"X-Key-Uid", "0"},
                                                             {"X-Key-Order-Id", "0"},
                                                             {"X-Key-Filekey", base},
                                                             {"X-Key-Telephone", "0"}};
    for (const auto &entry : defaults) {
        // Values the record brings along win; a default only fills a gap. The names are string
        // literals and can be referenced, while the values are copied into the document's
        // allocator.
        if (!ext.HasMember(entry.first)) {
            ext.AddMember(rapidjson::StringRef(entry.first),
                          rapidjson::Value(entry.second.c_str(), ext.GetAllocator()),
                          ext.GetAllocator());
        }
    }
    const std::string fileKey = text(ext, "X-Key-Filekey");
    m_track.uid = atoi(text(ext, "X-Key-Uid").c_str());
    m_track.order_id = text(ext, "X-Key-Order-Id");
    const std::string trackName = text(ext, "X-Key-Biz") + "_" + text(ext, "X-Key-Uid") + "_" +
                                  m_track.order_id + "_" + fileKey;

    // The session's id and token, whatever the store's answers call them.
    LogSecrets secrets;
    TrackMarkUploadFailData failMark;
    failMark.file_name = trackName.c_str();
    auto refuse = [&](int code, const std::string &detail) {
        failMark.code = code;
        failMark.detail = detail;
        m_track.TrackOrderState(step, TRACK_CODE_ANSWER_REFUSED, &failMark);
    };
    auto transferFailed = [&](CURLcode res) {
        failMark.code = res;
        failMark.detail = curl_easy_strerror(res);
        m_track.TrackOrderState(step, TRACK_CODE_TRANSFER_ERROR, &failMark);
        log_error("curl_easy_perform failed: %s.\n", failMark.detail.c_str());
        // An empty reply drops the session. After other errors, such as a timeout, a chunk's
        // session is kept, and the next attempt asks the store how far it got.
        if (res == CURLE_GOT_NOTHING)
            reset_record(record);
    };

    // A session id already in the record comes from an earlier attempt: no credential is fetched
    // and try_upload is skipped.
    bool pinned = !record->session_id.empty();
    if (!pinned) {
        std::string credential;
        rapidjson::Document parsed;
        if (getca(credential, failMark) == 0) {
            parsed.Parse(credential.c_str(), credential.size());
            // Id and token are written into header lines below, where a line break would end the
            // line and begin another header.
            if (parsed.HasParseError() || !isString(parsed, "session_id") ||
                !isString(parsed, "token") || hasLineBreak(text(parsed, "session_id")) ||
                hasLineBreak(text(parsed, "token"))) {
                failMark.code = -4;
                failMark.detail = "credential without a usable session";
                log_error("%s\n", failMark.detail.c_str());
                parsed.SetNull();
            }
        }
        // A new Document is null, and a rejected credential was set back to null, so this one test
        // covers both a failed getca and an unusable answer.
        if (!parsed.IsObject()) {
            m_track.TrackOrderState(step, TRACK_CODE_CREDENTIAL_FAILED, &failMark);
            return -1;
        }
        record->session_id = text(parsed, "session_id");
        record->token = text(parsed, "token");
        // A fresh session has been sent nothing yet, so a mark left by an older one must not count
        // for it.
        record->sent_to = 0;
    }
    secrets.add(record->session_id);
    secrets.add(record->token);
    if (record->url.empty())
        record->url = uploader_url;
    if (hasLineBreak(base)) {
        log_error("file name of %s has illegal chars\n", path.c_str());
        return -1;
    }

    // These lines stay the same for the whole loop, which works because every path that changes
    // the session also leaves the function. X-File-Md5 is not the file's MD5 itself but the MD5 of
    // that text followed by the file key.
    const std::string fixedHeaders[] = {
        "Session-Id: " + record->session_id,
        "X-Token: " + record->token,
        "Content-Disposition: attachment; filename=\"" + quoted(base) + "\"",
        "X-Client-Ts: " + std::to_string(nowMs()),
        "X-File-Md5: " + MD5::md5(record->md5 + fileKey),
        "X-Sdk-Version: " + std::to_string(MAJOR_VERSION) + "_" + std::to_string(MINOR_VERSION) +
            "_" + std::to_string(REVISION_VERSION),
    };
    // One handle serves all requests of this attempt, so libcurl can keep its connection open from
    // chunk to chunk. Options also persist, which is why each request sets its own method and url.
    Easy easy;
    std::vector<char> buffer(m_chunk_size);

    const int64_t transferStart = nowMs();
    const uint32_t fileSize = static_cast<uint32_t>(record->file_size);
    std::string body;
    std::string responseHeaders;
    HeaderList headers;
    bool askTryUpload = !pinned;
    // A session from before first asks the store what it holds, whatever the file's size: the
    // last answer may have been lost with the file already complete there.
    const bool askHeld = pinned;

    for (;;) {
        if (record->offset >= fileSize) {
            // Only a range the store never should have sent leads here: start over.
            log_error("offset %u is past the end of %s\n", record->offset, path.c_str());
            reset_record(record);
            return -1;
        }
        // With chunks of 2000 bytes, a new file of 5000 first sends 0-1023/5000. If the store
        // takes each range in full, 1024-3023/5000 and 3024-4999/5000 follow, the last cut to 1976
        // bytes. A new file that fits into one chunk needs no probe, but a resumed session sends
        // one for any size.
        const bool probe = !record->range_known && (askHeld || fileSize > m_chunk_size);
        uint32_t length = probe ? kProbeSize : m_chunk_size;
        if (record->offset + length > fileSize)
            length = fileSize - record->offset;
        const std::string range =
            format("%u-%u/%d", record->offset, record->offset + length - 1, record->file_size);
        // A short read counts as a failure too: the file then ends before the size in the record,
        // and the range announced for it could not be filled.
        const bool read = fseeko(file.handle, record->offset, SEEK_SET) == 0 &&
                          fread(buffer.data(), 1, length, file.handle) == length;
        // The stamp is compared only until it differs once. From then on verify_sent makes the MD5
        // decide, and it stays set for later attempts until start_over hashes the file afresh.
        if (read && !record->verify_sent && moved(file.handle, *record)) {
            log_info("file %s changed its stamp, its bytes are checked as they are sent.\n",
                     path.c_str());
            record->verify_sent = true;
        }
        if (!read || (record->verify_sent && !hash_up_to(file.handle, record, record->offset))) {
            log_error("read file %s failed\n", path.c_str());
            // Without a hash from the caller the file may be hashed again and sent as it is now.
            // With one, the hash is fixed, so the attempt ends as changed or as a plain failure.
            if (!record->hashed_by_caller)
                return start_over(record);
            return changed() ? kFileChanged : -1;
        }
        if (changed())
            return kFileChanged;
        // The request that completes the file goes only with the bytes that were hashed.
        if (record->offset + length == fileSize && record->verify_sent &&
            !whole_is_hashed(record, buffer.data(), length)) {
            log_error("file %s is not what was hashed\n", path.c_str());
            return record->hashed_by_caller ? kFileChanged : start_over(record);
        }

        // The list is rebuilt for each chunk because its range differs. The handle still points to
        // the freed list until CURLOPT_HTTPHEADER is set again below, so no request may be
        // performed in between.
        headers.reset();
        for (const std::string &line : fixedHeaders)
            headers.add(line);
        headers.add("X-Content-Range: bytes " + range);
        headers.add("Content-Type: application/octet-stream");
        for (auto it = ext.MemberBegin(); it != ext.MemberEnd(); ++it) {
            if (it->value.IsString())
                headers.add(std::string(it->name.GetString()) + ": " + it->value.GetString());
        }
        curl_easy_setopt(easy.handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy.handle, CURLOPT_TIMEOUT, kRequestTimeout);
        curl_easy_setopt(easy.handle, CURLOPT_HTTPHEADER, headers.list);
        curl_easy_setopt(easy.handle, CURLOPT_WRITEFUNCTION, write_data);
        curl_easy_setopt(easy.handle, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(easy.handle, CURLOPT_HEADERFUNCTION, write_data);
        curl_easy_setopt(easy.handle, CURLOPT_HEADERDATA, &responseHeaders);
        const int64_t iterationStart = nowMs();

        // Asked once per new session, with the same headers as the first chunk but as a GET
        // without a body. A negative status code, or none, is a refusal, 0 means that nothing
        // needs sending, and a positive one lets the chunks begin.
        if (askTryUpload) {
            askTryUpload = false;
            std::string url = fileservice_url + "/try_upload";
            curl_easy_setopt(easy.handle, CURLOPT_URL, url.c_str());
            curl_easy_setopt(easy.handle, CURLOPT_HTTPGET, 1L);
            const CURLcode res = retry_dns_resolve(easy.handle, url, KindTryUpload);
            if (res != CURLE_OK) {
                // Cleared on each failure of this request, so that the next attempt fetches a new
                // credential rather than treating this session as one the store already knows.
                record->session_id.clear();
                transferFailed(res);
                return -1;
            }
            long status = 0;
            curl_easy_getinfo(easy.handle, CURLINFO_RESPONSE_CODE, &status);
            if (status != 200) {
                const std::string detail =
                    format("try upload failed with http status: %d", int(status));
                log_error("%s\n", detail.c_str());
                refuse(int(status), detail);
                record->session_id.clear();
                return -1;
            }
            log_info("get response succ: %s.\n", mask_secrets(body).c_str());
            rapidjson::Document answer;
            answer.Parse(body.c_str(), body.size());
            const int code = isInt(answer, "status_code") ? answer["status_code"].GetInt() : -1;
            if (code < 0) {
                const std::string msg = text(answer, "msg");
                log_error(
                    "%s\n",
                    format("try upload failed, status: %d, msg: %s\n", code, msg.c_str()).c_str());
                refuse(code, msg);
                record->session_id.clear();
                return -1;
            }
            if (code == 0) {
                // Nothing is left to resume, so the record goes without a single chunk having been
                // sent.
                delete_record(path);
                log_info("try upload file=%s succ.\n", path.c_str());
                return 0;
            }
            // write_data appends, so the try_upload answer would otherwise stand in front of the
            // range in the first chunk's answer.
            body.clear();
            responseHeaders.clear();
            // Kept before the first chunk, so that a restart after an answer lost asks the
            // store about this session rather than opening another one.
            run("UPDATE upload_resume SET session_id=?, token=?, url=? WHERE file_path=?;",
                {record->session_id, record->token, record->url, path});
        }

        // The chunk's bytes are hashed as libcurl takes them to send, while the store takes in
        // the ones before; they count once it has taken the chunk. The last chunk's bytes were
        // hashed with the rest before it could go.
        const bool hashing = record->verify_sent && record->hashed_to == record->offset &&
                             record->offset + length < fileSize;
        ChunkSource source(buffer.data(), length, hashing ? &record->sent : nullptr);
        // Must come before the request: the store may take the bytes while its answer is lost, and
        // the mark has to cover them even then.
        note_sent(record, record->offset + length);
        curl_easy_setopt(easy.handle, CURLOPT_URL, record->url.c_str());
        curl_easy_setopt(easy.handle, CURLOPT_POST, 1L);
        // With no POSTFIELDS libcurl fetches the body through the read callback, and POSTFIELDSIZE
        // tells it the length in advance. The seek callback lets it send the same body again.
        curl_easy_setopt(easy.handle, CURLOPT_POSTFIELDS, nullptr);
        curl_easy_setopt(easy.handle, CURLOPT_POSTFIELDSIZE, long(length));
        curl_easy_setopt(easy.handle, CURLOPT_READFUNCTION, &ChunkSource::read);
        curl_easy_setopt(easy.handle, CURLOPT_READDATA, &source);
        curl_easy_setopt(easy.handle, CURLOPT_SEEKFUNCTION, &ChunkSource::seek);
        curl_easy_setopt(easy.handle, CURLOPT_SEEKDATA, &source);
        const CURLcode res = retry_dns_resolve(easy.handle, record->url, KindChunk);
        log_info("upload retry_dns_resolve res;%d .", int(res));
        if (res != CURLE_OK) {
            transferFailed(res);
            return -1;
        }
        long status = 0;
        curl_easy_getinfo(easy.handle, CURLINFO_RESPONSE_CODE, &status);
        log_info("upload curl_easy_getinfo http_status;%d .", int(status));

        // The store holds no byte of this session that was not sent to it: an answer that
        // says otherwise is no answer to go on from.
        const auto believeNoFurther = [&](const std::string &detail) {
            log_error("%s\n", detail.c_str());
            refuse(-1, detail);
            reset_record(record);
            return -1;
        };
        // After the probe of a 5000-byte file sent_to is 1024, so a 200 at that point is refused
        // and the session dropped rather than the record deleted.
        if (status == 200 && record->sent_to < fileSize) {
            return believeNoFurther(
                format("the store calls the file complete, but only %u of %u bytes were sent",
                       record->sent_to, fileSize));
        }
        if (status == 200) {
            delete_record(path);
            const int64_t spent = (nowMs() - transferStart) / 1000;
            log_info("upload file succeed for %s, spend_time: %lld, upload size: %u\n",
                     path.c_str(), static_cast<long long>(spent), length);
            TrackMarkUploadData progress;
            progress.file_name = trackName.c_str();
            progress.total_time = int(spent);
            // Bytes per second. The extra 10 ms keep the divisor from being zero for a chunk done
            // within the same millisecond: 2000 bytes in 90 ms give 2000 * 1000 / 100 = 20000.
            progress.speed = int(int64_t(length) * 1000 / (nowMs() - iterationStart + 10));
            progress.file_size = record->file_size;
            progress.ratio = 100;
            m_track.TrackOrderState(step, TRACK_CODE_UPLOAD_DONE, &progress);
            return 0;
        }
        if (status != 201) {
            const std::string detail =
                format("http return status code: %ld, the whole header: %s, body: %s", status,
                       responseHeaders.c_str(), body.c_str());
            // The answer may repeat the session id or token, so the text is masked before it goes
            // both to the log and into the tracking report.
            const std::string masked = mask_secrets(detail);
            log_error("%s\n", masked.c_str());
            refuse(int(status), masked);
            reset_record(record);
            return -1;
        }

        record->range_known = true;
        // The range stands before the first comma, if there is one. Without a comma, find gives
        // npos and substr takes the whole body.
        const std::string rangeText = body.substr(0, body.find(','));
        unsigned start = 0, end = 0, total = 0;
        const int parsed = get_content_range(rangeText, start, end, total);
        // A range that is reversed, or claims the whole file without completing
        // it, would leave nothing sensible to send next.
        if (parsed != 0 || total != fileSize || start > end || end + 1 >= fileSize) {
            // For 5000 bytes, 0-4999/5000 ends up here as well, since a complete file has to be
            // answered with 200. The session and offset are kept for the next attempt.
            const std::string detail =
                format("get content range failed, body: %s, ret_size=%u, file_size=%d",
                       body.c_str(), end, record->file_size);
            log_error("%s\n", detail.c_str());
            refuse(-1, detail);
            return -1;
        }
        // The range's end is inclusive, so 0-1023 continues at 1024. The store's word counts, not
        // what was just sent: if it kept only part of the chunk, the rest is read and sent again.
        const uint32_t nextOffset = end + 1;
        if (nextOffset > record->sent_to) {
            return believeNoFurther(format("the store claims bytes it was never sent, body: %s, "
                                           "sent: %u",
                                           mask_secrets(body).c_str(), record->sent_to));
        }
        if (nextOffset <= record->offset) {
            // A store that keeps answering the same range would get this chunk for
            // ever: wait like after any failure, then go on where the store says.
            const std::string detail =
                format("content range does not advance, body: %s, offset: %u", body.c_str(),
                       record->offset);
            log_error("%s\n", detail.c_str());
            refuse(-1, detail);
            // If chunk 1024-3023 is answered with 0-1023, this is 1024 again, and with a shorter
            // range it goes back. Returning here instead of looping lets the caller space out the
            // tries.
            record->offset = nextOffset;
            return -1;
        }
        const int64_t speed = int64_t(length) * 1000 / (nowMs() - iterationStart + 10);
        const int64_t spent = (nowMs() - transferStart) / 1000;
        // A line per chunk: the answer is masked only when the line is written.
        if (info_logged()) {
            log_info("upload partly succ. uploaded offset: %u, return next offset: %u, uploaded "
                     "size: %u, file_size: %d, responsedata: %s, rate: %d kb/s, "
                     "total_spend_time: %lld\n",
                     record->offset, nextOffset, length, record->file_size,
                     mask_secrets(body).c_str(), int(speed / 1024), static_cast<long long>(spent));
        }
        TrackMarkUploadData progress;
        progress.file_name = trackName.c_str();
        progress.total_time = int(spent);
        progress.speed = int(speed);
        progress.file_size = record->file_size;
        // nextOffset is below fileSize here, so the result stays under 100, the value reported on
        // completion. For 3024 of 5000 bytes it is 60.48, cut to 60.
        progress.ratio = int(nextOffset * 100.0 / fileSize);
        m_track.TrackOrderState(step, TRACK_CODE_CHUNK_ACCEPTED, &progress);
        report_progress(path, progress.ratio);
        if (hashing) {
            // The hash is taken over only now that the chunk was accepted, and state and position
            // move together. If the store kept just part of it, hashed_to ends up past the new
            // offset and hash_up_to begins again from zero.
            record->sent = source.hashed();
            record->hashed_to += length;
        }
        record->offset = nextOffset;

        // Done once, after the first chunk accepted in a new session, while the handle still knows
        // which server took it. A resumed session keeps the address it came with.
        if (!pinned) {
            pin_record(easy.handle, record);
            pinned = true;
        }
        body.clear();
        responseHeaders.clear();
        headers.reset();
        record->tick_count = 20;
        record->tick_threshold = 20;
        // Failures are counted in a row, so an accepted chunk sets the count back to zero.
        record->failed_attempts = 0;

        // Requests to stop are honoured between chunks, when the record's offset matches the
        // store's last answer, so a later call can go on from there.
        if (check_upload_params())
            return 1;
        if (check_cancel_request(path.c_str()))
            return 1;
        if (!m_running)
            return 1;
    }
}

// Brings record->sent to the MD5 of exactly the first offset bytes. With hashed_to at 1024 and
// offset at 3024 it reads the 2000 bytes between; with the two swapped it starts over and reads
// 1024. Returns false on a read error or when the file ends too early.
bool uploader::hash_up_to(FILE *file, resume_record *record, uint32_t offset)
{
    // The store went back to an earlier byte: what it holds before it is read again.
    if (record->hashed_to > offset) {
        record->sent = MD5();
        record->hashed_to = 0;
    }
    std::vector<char> block(1 << 16);
    while (record->hashed_to < offset) {
        const size_t want = std::min<size_t>(block.size(), offset - record->hashed_to);
        // pread takes its own position and leaves that of the descriptor alone. A short read is
        // fine, as the loop goes on from what it got.
        const ssize_t got = ::pread(fileno(file), block.data(), want, off_t(record->hashed_to));
        if (got <= 0)
            return false;
        record->sent.update(block.data(), size_t(got));
        record->hashed_to += uint32_t(got);
    }
    return true;
}

// Needs record->sent to cover all bytes before the last chunk, which hash_up_to sees to just
// before.
bool uploader::whole_is_hashed(resume_record *record, const char *last, uint32_t length)
{
    // Works on a copy, so that the record's state still ends before the chunk if the request fails
    // and the chunk has to be checked again.
    MD5 whole = record->sent;
    whole.update(last, length);
    return whole.hexdigest() == record->md5;
}

// Takes the file as it is now: new size, stamp and MD5, no session, offset 0. Used only where the
// hash did not come from the caller. Returns -1 so that a later attempt sends it, or kFileGone
// when check_file finds no file of at least one byte.
int uploader::start_over(resume_record *record)
{
    const std::string &path = record->file_path;
    file_stamp stamp;
    const int size = check_file(path.c_str(), &stamp);
    if (size < 1)
        return kFileGone;
    bool stampHolds = false;
    const std::string md5 = hash_stamped(path, stamp, &stampHolds);
    log_error("file %s changed while it was sent, its upload starts over.\n", path.c_str());
    run("UPDATE upload_resume SET session_id='', token='', url='', md5=? WHERE file_path=?;",
        {md5, path});
    record->md5 = md5;
    record->session_id.clear();
    record->token.clear();
    record->url.clear();
    record->offset = 0;
    record->sent_to = 0;
    record->range_known = false;
    record->file_size = size;
    record->stamp = stamp;
    // If the stamp did not hold while the file was hashed, the new MD5 may not fit what is read
    // later, so the next transfer checks its bytes from the start.
    record->verify_sent = !stampHolds;
    record->sent = MD5();
    record->hashed_to = 0;
    return -1;
}

// Looks at the open descriptor rather than the path, because that is where the bytes to send are
// read from. A failed fstat counts as moved, which leads to the MD5 check instead of skipping it.
bool uploader::moved(FILE *file, const resume_record &record)
{
    struct stat now;
    return ::fstat(fileno(file), &now) != 0 || stamp_of(now) != record.stamp;
}

void uploader::pin_record(void *easy, resume_record *record)
{
    // Plain HTTP chunks go straight to the server that took the first one; an
    // encrypted upload keeps its host name so that the certificate still matches.
    std::string url = record->url;
    // The string belongs to libcurl and is copied into host before the handle is used for another
    // request.
    char *ip = nullptr;
    long port = 0;
    if (!isHttps(url) && curl_easy_getinfo(easy, CURLINFO_PRIMARY_IP, &ip) == CURLE_OK && ip &&
        curl_easy_getinfo(easy, CURLINFO_PRIMARY_PORT, &port) == CURLE_OK) {
        // An IPv6 address contains colons and needs brackets in a url, or its end could not be
        // told from the port.
        const std::string host = strchr(ip, ':') ? "[" + std::string(ip) + "]" : std::string(ip);
        url = format("http://%s:%lu/upload", host.c_str(), static_cast<unsigned long>(port));
    }
    // Only the database gets the direct address. record->url keeps the host name, so the running
    // attempt goes on as before and a restart uses the server named here.
    run("UPDATE upload_resume SET session_id=?, token=?, url=? WHERE file_path=?;",
        {record->session_id, record->token, url, record->file_path});
}

// Appends one entry to metas for each file the service reports, without clearing what is already
// there. Returns 0 on success, 254 without a usable credential, 253 for a failed transfer and 252
// for an answer without a good status and a filemetas array.
int uploader::fetch_file(const FileKey &key, std::vector<filemeta> &metas)
{
    std::string credential;
    TrackMarkUploadFailData fail;
    if (getca(credential, fail) != 0)
        return 254;
    rapidjson::Document credit;
    credit.Parse(credential.c_str(), credential.size());
    if (credit.HasParseError() || !credit.IsObject())
        return 254;
    LogSecrets secrets;
    addCredential(secrets, credential);

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("business");
    w.String(key.business.c_str());
    w.Key("user_id");
    // Empty ids become 0, the value upload_file sends by default, so that a file uploaded without
    // them can be found again.
    w.String(key.user_id.empty() ? "0" : key.user_id.c_str());
    w.Key("order_id");
    w.String(key.order_id.empty() ? "0" : key.order_id.c_str());
    w.Key("file_key");
    w.String(key.file_key.c_str());
    w.Key("credit");
    // The parsed credential is written as a nested JSON object, not as a quoted string, which is
    // why anything but an object was turned away above.
    credit.Accept(w);
    w.EndObject();
    const std::string request(buffer.GetString(), buffer.GetSize());
    log_info("http request body: %s.\n", mask_secrets(request).c_str());

    HeaderList headers;
    headers.add("Content-Type: application/json");
    Easy easy;
    std::string body;
    // A local copy: a switch to the back-up host lasts for this call only, and the next one tries
    // the configured service first.
    std::string url = fileservice_url + "/fetch_meta";
    curl_easy_setopt(easy.handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.handle, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(easy.handle, CURLOPT_NOSIGNAL, 1L);
    // Setting this also makes the request a POST. libcurl does not copy the data, so request must
    // live until the transfer is over.
    curl_easy_setopt(easy.handle, CURLOPT_POSTFIELDS, request.c_str());
    curl_easy_setopt(easy.handle, CURLOPT_POSTFIELDSIZE, long(request.size()));
    curl_easy_setopt(easy.handle, CURLOPT_WRITEFUNCTION, write_data);
    curl_easy_setopt(easy.handle, CURLOPT_WRITEDATA, &body);
    const CURLcode res = retry_dns_resolve(easy.handle, url, KindFetchMeta);
    if (res != CURLE_OK) {
        log_error("curl_easy_perform failed: %s, url=%s\n", curl_easy_strerror(res), url.c_str());
        return 253;
    }
    log_info("get filemetas: %s.\n", mask_secrets(body).c_str());
    rapidjson::Document answer;
    answer.Parse(body.c_str(), body.size());
    const int code = isInt(answer, "status_code") ? answer["status_code"].GetInt() : -1;
    // The order matters: code is 0 only if a status_code was found in the answer, so HasMember is
    // not reached for a body that failed to parse.
    if (code != 0 || !answer.HasMember("filemetas") || !answer["filemetas"].IsArray()) {
        log_error("query filemetas failed, status:%d, msg:%s\n", code, text(answer, "msg").c_str());
        return 252;
    }
    for (const rapidjson::Value &item : answer["filemetas"].GetArray())
        metas.push_back(filemeta{text(item, "fileurl"), text(item, "detail")});
    return 0;
}
