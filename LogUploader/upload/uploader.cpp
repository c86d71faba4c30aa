#include "uploader.h"

#include "MD5.h"
#include "upload_json.h"
#include "upload_log.h"
#include "upload_text.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

int MAJOR_VERSION = 1;
int MINOR_VERSION = 3;
int REVISION_VERSION = 0;
int init_sdk = 0;

uploader g_uploader;

using upload_json::isInt;
using upload_json::isString;
using upload_text::hasLineBreak;

namespace {

const char kDefaultTrackUrl[] = "http://track.filestore.invalid/track";
const char kDefaultBackHost[] = "upload-back.filestore.invalid";
const int kMaxFileSize = 0x1FFFFFFF;
const int kBusyTimeoutMs = 10000;
// Older than this, a file's last change is told apart from any later one by its change time,
// which the kernel sets from a clock that moves in steps of a few milliseconds.
const int64_t kSettledNs = 100 * 1000 * 1000;
const int32_t kLongestPause = 9000;
// After this many failed attempts in a row the caller hears of it once (a percentage of
// -1); the record stays queued and keeps its pause, so a caller that wants to go on
// waiting need not do anything.
const int32_t kReportedFailures = 5;
// How often the records another process holds are read for how far it got.
constexpr std::chrono::milliseconds kFollowInterval(500);

void unlist(std::vector<waiting_upload> &listed, const std::string &path)
{
    listed.erase(
        std::remove_if(listed.begin(), listed.end(),
                       [&path](const waiting_upload &upload) { return upload.path == path; }),
        listed.end());
}

std::string fileMd5(const std::string &path)
{
    // An unreadable file hashes to the empty text, which never matches a stored MD5.
    return uploader::prefix_md5(path, -1);
}

// The MD5 of the first `size` bytes of an open file; empty when it holds fewer.
std::string md5Of(int fd, int64_t size)
{
    MD5 md5;
    std::vector<char> block(1 << 16);
    for (int64_t done = 0; done < size;) {
        const size_t want = size_t(std::min<int64_t>(int64_t(block.size()), size - done));
        const ssize_t got = ::pread(fd, block.data(), want, off_t(done));
        if (got <= 0)
            return std::string();
        md5.update(block.data(), size_t(got));
        done += got;
    }
    return md5.hexdigest();
}

int64_t nanoseconds(const struct timespec &time)
{
    return int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The header in which a caller tells the store the hash of the bytes it hands over.
const char kDeclaredMd5Header[] = "X-Marlo-Md5";

// The paths whose upload carries its caller's hash.
const char kCreateCallerHashSql[] =
    "CREATE TABLE IF NOT EXISTS upload_caller_hash(file_path VARCHAR(64) PRIMARY KEY);";
// How far each upload's session got: the end of the bytes sent in it.
const char kCreateSentSql[] = "CREATE TABLE IF NOT EXISTS upload_sent(file_path VARCHAR(64) "
                              "PRIMARY KEY,session_id VARCHAR(32),sent_to INT);";
// The tables beside upload_resume, which go with it.
const char *const kSideTables[] = {"upload_caller_hash", "upload_sent"};

std::string columnText(sqlite3_stmt *stmt, int column)
{
    const unsigned char *text = sqlite3_column_text(stmt, column);
    return text ? std::string(reinterpret_cast<const char *>(text)) : std::string();
}

bool readFile(const std::string &path, std::string &content)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char block[4096];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0)
        content.append(block, got);
    fclose(file);
    return true;
}

// The headers of a hand-over as its record keeps them; the same headers give the same text.
std::string headerText(const std::map<std::string, std::string> &headers)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    for (const auto &header : headers) {
        w.Key(header.first.c_str(), rapidjson::SizeType(header.first.size()));
        w.String(header.second.c_str(), rapidjson::SizeType(header.second.size()));
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The resume database holds upload sessions: only its owner may read it.
void prepareOwnerOnlyFile(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    ::chmod(path.c_str(), 0600);
}

} // namespace

file_stamp uploader::stamp_of(const struct stat &info)
{
    file_stamp stamp;
    stamp.size = int64_t(info.st_size);
    stamp.mtime = nanoseconds(info.st_mtim);
    stamp.ctime = nanoseconds(info.st_ctim);
    stamp.dev = uint64_t(info.st_dev);
    stamp.ino = uint64_t(info.st_ino);
    return stamp;
}

uploader::uploader()
    : m_create_resume_sql(
          "CREATE TABLE IF NOT EXISTS upload_resume(file_path VARCHAR(64) PRIMARY KEY,session_id "
          "VARCHAR(32),token VARCHAR(256),url VARCHAR(128),ext_headers VARCHAR(1024) NOT NULL,md5 "
          "VARCHAR(64) NOT NULL);")
    , m_create_version_sql("CREATE TABLE IF NOT EXISTS upload_version(major_ver INT NOT "
                           "NULL,minor_ver INT NOT NULL,revis_ver INT NOT NULL);")
    , m_chunk_size(262144)
{
}

uploader::~uploader()
{
    destroy();
}

bool uploader::set_token_key(const char *hex_key)
{
    std::vector<unsigned char> key;
    const size_t length = hex_key ? strlen(hex_key) : 0;
    bool valid = length == 64;
    for (size_t i = 0; valid && i < length; i += 2) {
        char pair[3] = {hex_key[i], hex_key[i + 1], 0};
        char *end = nullptr;
        const long byte = strtol(pair, &end, 16);
        valid = end == pair + 2 && isxdigit(static_cast<unsigned char>(pair[0]));
        key.push_back(static_cast<unsigned char>(byte));
    }
    std::lock_guard<std::mutex> lock(m_key_mutex);
    m_token_key = valid ? key : std::vector<unsigned char>();
    return valid;
}

bool uploader::init(std::string log_dir,
                    std::string config_dir,
                    const TrackInfo *info,
                    const char *env)
{
    if (m_running) {
        log_info("upload sdk is already initialised\n");
        return true;
    }
    if (!log_dir.empty() && log_dir.back() == '\0')
        log_dir.pop_back();
    if (!config_dir.empty() && config_dir.back() == '\0')
        config_dir.pop_back();
    open_upload_logs(log_dir);

    const std::string configPath = config_dir + "/upload.json";
    std::string content;
    if (!readFile(configPath, content)) {
        log_error("open file=%s failed\n", configPath.c_str());
        return false;
    }
    rapidjson::Document config;
    config.Parse(content.c_str(), content.size());
    if (config.HasParseError() || !config.IsObject() || !isString(config, "in_use") ||
        !isInt(config, "write_log")) {
        log_error("config file is incorrect\n");
        return false;
    }
    g_write_log = config["write_log"].GetInt();

    const std::string envName = env ? env : config["in_use"].GetString();
    auto envIt = config.FindMember(envName.c_str());
    if (envIt == config.MemberEnd()) {
        log_error("config file has no env=%s\n", envName.c_str());
        return false;
    }
    const rapidjson::Value &endpoints = envIt->value;
    if (!endpoints.IsObject() || !isString(endpoints, "caproxy_url") ||
        !isString(endpoints, "uploader_url") || !isString(endpoints, "fileservice_url")) {
        log_error("config file is incorrect\n");
        return false;
    }
    caproxy_url = endpoints["caproxy_url"].GetString();
    uploader_url = endpoints["uploader_url"].GetString();
    fileservice_url = endpoints["fileservice_url"].GetString();
    m_track.track_url = upload_json::text(config, "track_url", kDefaultTrackUrl);
    upload_back_host = upload_json::text(config, "upload_back_host", kDefaultBackHost);

    m_track.env_num = envName == "pd" ? 3 : 2;
    m_track.terminal = 4;
    m_track.client_ver = info ? info->client_ver : "1.0.0";
    m_track.uid = info ? info->uid : 123456;
    m_track.user_text = info ? info->user_text : "123456";
    m_track.room_id = info ? info->room_id : 123456;

    if (!m_db) {
        const std::string dbPath = log_dir + "/upload.db";
        prepareOwnerOnlyFile(dbPath);
        if (sqlite3_open_v2(dbPath.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            log_error("open sqlite3 db failed\n");
            sqlite3_close(m_db);
            m_db = nullptr;
            return false;
        }
        // Another process on the same folder holds the database for a moment at most.
        sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
        // A write per chunk (how far its session got) costs no sync of the disk with a
        // write-ahead log; a kill loses none of it.
        exec("PRAGMA journal_mode=WAL;");
        exec("PRAGMA synchronous=NORMAL;");
    }
    if (m_lock_fd < 0)
        m_lock_fd = ::open((log_dir + "/upload.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    {
        WriteScope write(*this, false);
        init_sqlite_db();
    }

    m_track.Start();
    m_running = true;
    if (!m_worker)
        m_worker = new std::thread(&uploader::upload_main_thread, this);
    init_sdk = 1;
    return true;
}

bool uploader::exec(const char *sql)
{
    // A statement left open would lock the tables that the next one changes.
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        log_error("sqlite exec failed: %s, sql=%s\n", error ? error : "", sql);
        sqlite3_free(error);
        m_write_failed = true;
        return false;
    }
    return true;
}

uploader::WriteScope::WriteScope(uploader &owner, bool whole) : m_owner(owner)
{
    m_owner.m_write_whole = m_owner.m_write_whole || whole;
    if (m_owner.m_write_depth++ > 0)
        return;
    m_owner.m_write_failed = false;
    // Taken for writing at once: a reading transaction of two processes could not both write.
    m_owner.exec("BEGIN IMMEDIATE;");
}

uploader::WriteScope::~WriteScope()
{
    if (--m_owner.m_write_depth > 0)
        return;
    const bool undo = m_owner.m_write_whole && m_owner.m_write_failed;
    m_owner.m_write_whole = false;
    if (undo)
        log_error("a record was not written whole, nothing of it is kept.\n");
    m_owner.exec(undo ? "ROLLBACK;" : "COMMIT;");
}

bool uploader::run(const char *sql, const std::vector<std::string> &texts)
{
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
        log_error("sqlite prepare failed: %s, sql=%s\n", sqlite3_errmsg(m_db), sql);
        m_write_failed = true;
        return false;
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        sqlite3_bind_text(m_stmt, int(i + 1), texts[i].c_str(), int(texts[i].size()),
                          SQLITE_TRANSIENT);
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        log_error("sqlite step failed: %s, sql=%s\n", sqlite3_errmsg(m_db), sql);
        m_write_failed = true;
        return false;
    }
    return true;
}

bool uploader::init_sqlite_db()
{
    run("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='upload_version';", {});
    if (sqlite3_column_int(m_stmt, 0) == 0) {
        exec("DROP TABLE IF EXISTS upload_resume;");
        drop_side_tables();
        log_info("version table is not exist, delete original database.\n");
    }
    exec(m_create_version_sql.c_str());

    run("SELECT * FROM upload_version;", {});
    if (sqlite3_data_count(m_stmt) >= 3 && sqlite3_column_int(m_stmt, 0) != -1) {
        const int major = sqlite3_column_int(m_stmt, 0);
        const int minor = sqlite3_column_int(m_stmt, 1);
        log_info("last version: %d.%d.%d\n", major, minor, sqlite3_column_int(m_stmt, 2));
        if (major == 1 && minor == 0) {
            exec("DROP TABLE upload_resume;");
            drop_side_tables();
        }
        if (major == 1 && minor == 1) {
            exec("CREATE TABLE temp AS SELECT file_path, session_id, token, url, ext_headers FROM "
                 "upload_resume;");
            exec("DROP TABLE upload_resume;");
            exec("ALTER TABLE temp RENAME TO upload_resume;");
        }
        if (major == 1 && (minor == 1 || minor == 2)) {
            exec("ALTER TABLE upload_resume ADD md5 VARCHAR(64) DEFAULT 'hello' NOT NULL;");
            std::vector<std::string> paths;
            if (run("SELECT * FROM upload_resume;", {})) {
                while (sqlite3_data_count(m_stmt) > 0) {
                    paths.push_back(columnText(m_stmt, 0));
                    if (sqlite3_step(m_stmt) != SQLITE_ROW)
                        break;
                }
            }
            for (const std::string &path : paths)
                run("UPDATE upload_resume SET md5=? WHERE file_path=?;", {fileMd5(path), path});
        }
    }
    exec("DELETE FROM upload_version;");
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    if (sqlite3_prepare_v2(m_db,
                           "INSERT INTO upload_version(major_ver, minor_ver, revis_ver) VALUES(?, "
                           "?, ?);",
                           -1, &m_stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_int(m_stmt, 1, MAJOR_VERSION);
        sqlite3_bind_int(m_stmt, 2, MINOR_VERSION);
        sqlite3_bind_int(m_stmt, 3, REVISION_VERSION);
        sqlite3_step(m_stmt);
    }
    exec(m_create_resume_sql.c_str());
    exec(kCreateCallerHashSql);
    exec(kCreateSentSql);
    for (const char *table : kSideTables) {
        const std::string sql = std::string("DELETE FROM ") + table +
                                " WHERE file_path NOT IN (SELECT file_path FROM upload_resume);";
        exec(sql.c_str());
    }

    m_queue.clear();
    {
        std::lock_guard<std::mutex> lock(m_waiting_mutex);
        m_waiting.clear();
    }
    resume_records();
    return true;
}

std::vector<uploader::stored_row> uploader::read_rows(const std::string *path)
{
    std::string sql = "SELECT r.file_path, r.session_id, r.token, r.url, r.ext_headers, r.md5, "
                      "c.file_path IS NOT NULL, s.session_id, s.sent_to FROM upload_resume r "
                      "LEFT JOIN upload_caller_hash c ON c.file_path=r.file_path "
                      "LEFT JOIN upload_sent s ON s.file_path=r.file_path";
    sql += path ? " WHERE r.file_path=?;" : ";";
    std::vector<stored_row> rows;
    if (!run(sql.c_str(), path ? std::vector<std::string>{*path} : std::vector<std::string>()))
        return rows;
    while (sqlite3_data_count(m_stmt) >= 9) {
        stored_row row;
        resume_record &r = row.record;
        r.file_path = columnText(m_stmt, 0);
        r.session_id = columnText(m_stmt, 1);
        r.token = columnText(m_stmt, 2);
        r.url = columnText(m_stmt, 3);
        r.ext_headers = columnText(m_stmt, 4);
        r.md5 = columnText(m_stmt, 5);
        r.hashed_by_caller = sqlite3_column_int(m_stmt, 6) != 0;
        row.sent_session = columnText(m_stmt, 7);
        row.sent_to = uint32_t(sqlite3_column_int64(m_stmt, 8));
        rows.push_back(std::move(row));
        if (sqlite3_step(m_stmt) != SQLITE_ROW)
            break;
    }
    return rows;
}

void uploader::resume_records()
{
    for (stored_row &row : read_rows(nullptr)) {
        resume_record &r = row.record;
        if (!hold(r.file_path)) {
            // Another process on this folder has it; it is taken up here once that one let go.
            log_info("file=%s is sent by another process, it waits.\n", r.file_path.c_str());
            r.file_size = std::max(check_file_valid(r.file_path.c_str()), 0);
            list_waiting(r, true, sent_percent(row, r.file_size));
            m_queue.push_back(std::move(r));
            continue;
        }
        r.held = true;
        if (resume_row(row))
            m_queue.push_back(std::move(r));
        else
            release(r.file_path);
    }
}

bool uploader::resume_row(stored_row &row)
{
    resume_record &r = row.record;
    hold_to_declared_md5(r);
    const int size = check_file(r.file_path.c_str(), &r.stamp);
    if (size < 1 && !r.hashed_by_caller) {
        log_error("file=%s is invalid, delete this record.\n", r.file_path.c_str());
        delete_record(r.file_path);
        return false;
    }
    if (hasLineBreak(r.ext_headers) || r.ext_headers.find("\\r") != std::string::npos ||
        r.ext_headers.find("\\n") != std::string::npos) {
        log_error("ext_headers=%s has illegal chars, delete this record.\n", r.ext_headers.c_str());
        delete_record(r.file_path);
        return false;
    }
    bool stampHolds = false;
    const std::string md5 =
        size < 1 ? std::string() : hash_stamped(r.file_path, r.stamp, &stampHolds);
    r.verify_sent = r.hashed_by_caller || !stampHolds;
    if (md5 != r.md5 && r.hashed_by_caller) {
        // Its caller hashed other bytes: it hears that the upload ends as changed.
        log_error("file=%s is no longer what was hashed, its upload ends.\n", r.file_path.c_str());
        r.changed = true;
    } else if (md5 != r.md5) {
        run("UPDATE upload_resume SET session_id='', token='', url='', md5=? WHERE file_path=?;",
            {md5, r.file_path});
        r.md5 = md5;
        r.session_id.clear();
        r.token.clear();
        r.url.clear();
    }
    if (!r.url.empty() && upload_text::isHttps(uploader_url) && !upload_text::isHttps(r.url)) {
        // Pinned in clear although uploads are encrypted: start over with a new session.
        log_error("upload url of %s is not encrypted, start over.\n", r.file_path.c_str());
        reset_record(&r);
    }
    r.file_size = std::max(size, 0);
    if (!r.session_id.empty() && row.sent_session == r.session_id)
        r.sent_to = row.sent_to;
    if (r.hashed_by_caller)
        park(r);
    log_info("continue to upload, file_path=%s, session_id=%s, token=%s, upload_url=%s, "
             "ext_headers=%s, md5=%s\n",
             r.file_path.c_str(), mask_value(r.session_id).c_str(), mask_value(r.token).c_str(),
             r.url.c_str(), r.ext_headers.c_str(), r.md5.c_str());
    return true;
}

bool uploader::adopt(std::list<resume_record>::iterator &it)
{
    if (it->held)
        return true;
    const std::string path = it->file_path;
    // A hand-over being taken holds the lock already, and keeps it until that hand-over ends,
    // whatever became of the row: let go of here, a third process could send the record too.
    const bool forHandOver = m_held.count(path) != 0;
    if (!hold(path))
        return true;
    // Listed as sent elsewhere no more: it waits here now, or it is gone.
    unlist_waiting(path);
    std::vector<stored_row> rows = read_rows(&path);
    const bool kept = !rows.empty() && resume_row(rows.front());
    if (kept) {
        rows.front().record.held = true;
        *it = std::move(rows.front().record);
    } else {
        // The other process ended it.
        if (!forHandOver)
            release(path);
        it = m_queue.erase(it);
    }
    report_progress(path, UPLOAD_WAITING_CHANGED);
    return kept;
}

void uploader::adopt_waiting()
{
    const auto now = std::chrono::steady_clock::now();
    const bool follows = now >= m_next_follow;
    if (follows)
        m_next_follow = now + kFollowInterval;
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if (!adopt(it))
            continue;
        if (follows && !it->held)
            follow(*it);
        ++it;
    }
}

int uploader::sent_percent(const stored_row &row, int size)
{
    const resume_record &r = row.record;
    if (size < 1 || r.session_id.empty() || row.sent_session != r.session_id)
        return 0;
    return int(std::min<int64_t>(99, int64_t(row.sent_to) * 100 / size));
}

void uploader::follow(const resume_record &record)
{
    const std::vector<stored_row> rows = read_rows(&record.file_path);
    // Ended meanwhile: it is adopted, or found gone, once the other process let go.
    if (rows.empty())
        return;
    const int percent = sent_percent(rows.front(), record.file_size);
    {
        std::lock_guard<std::mutex> lock(m_waiting_mutex);
        const auto listed = std::find_if(
            m_waiting.begin(), m_waiting.end(),
            [&record](const waiting_upload &upload) { return upload.path == record.file_path; });
        if (listed == m_waiting.end() || listed->percent == percent)
            return;
        listed->percent = percent;
    }
    report_progress(record.file_path, UPLOAD_WAITING_CHANGED);
}

uint64_t uploader::lock_place(const std::string &path)
{
    // FNV-1a: one byte of the lock file per path, far apart enough never to meet in practice.
    uint64_t hash = 14695981039346656037ull;
    for (const char c : path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash & ((uint64_t(1) << 62) - 1);
}

bool uploader::lock_byte(uint64_t place, short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(place);
    lock.l_len = 1;
    if (::fcntl(m_lock_fd, F_OFD_SETLK, &lock) == 0)
        return true;
    if (errno == EAGAIN || errno == EACCES)
        return false;
    // Locks that the file system does not keep: each process goes its own way, as before.
    log_error("upload lock failed: %s\n", strerror(errno));
    return true;
}

bool uploader::hold(const std::string &path)
{
    if (m_lock_fd < 0 || m_held.count(path))
        return true;
    const uint64_t place = lock_place(path);
    int &holders = m_lock_holders[place];
    if (holders == 0 && !lock_byte(place, F_WRLCK)) {
        m_lock_holders.erase(place);
        return false;
    }
    ++holders;
    m_held.insert(path);
    return true;
}

void uploader::release(const std::string &path)
{
    if (!m_held.erase(path))
        return;
    const uint64_t place = lock_place(path);
    if (--m_lock_holders[place] > 0)
        return;
    m_lock_holders.erase(place);
    lock_byte(place, F_UNLCK);
}

void uploader::park(resume_record &record)
{
    record.parked = true;
    list_waiting(record, false, 0);
}

void uploader::unpark(resume_record &record)
{
    record.parked = false;
    unlist_waiting(record.file_path);
}

void uploader::list_waiting(const resume_record &record, bool elsewhere, int percent)
{
    waiting_upload upload;
    upload.path = record.file_path;
    upload.md5 = record.md5;
    upload.elsewhere = elsewhere;
    upload.percent = percent;
    rapidjson::Document ext;
    ext.Parse(record.ext_headers.c_str(), record.ext_headers.size());
    if (ext.IsObject()) {
        for (auto it = ext.MemberBegin(); it != ext.MemberEnd(); ++it) {
            if (it->value.IsString())
                upload.headers[it->name.GetString()] = it->value.GetString();
        }
    }
    // In one step: a caller asking meanwhile finds the entry before or after, never none.
    std::lock_guard<std::mutex> lock(m_waiting_mutex);
    unlist(m_waiting, record.file_path);
    m_waiting.push_back(std::move(upload));
}

void uploader::unlist_waiting(const std::string &path)
{
    std::lock_guard<std::mutex> lock(m_waiting_mutex);
    unlist(m_waiting, path);
}

std::vector<waiting_upload> uploader::waiting_uploads() const
{
    std::lock_guard<std::mutex> lock(m_waiting_mutex);
    return m_waiting;
}

void uploader::hold_to_declared_md5(resume_record &record)
{
    rapidjson::Document ext;
    ext.Parse(record.ext_headers.c_str(), record.ext_headers.size());
    const std::string declared = upload_json::text(ext, kDeclaredMd5Header);
    if (!upload_text::isMd5(declared))
        return;
    if (!record.hashed_by_caller) {
        run("INSERT OR REPLACE INTO upload_caller_hash(file_path) VALUES(?);", {record.file_path});
        record.hashed_by_caller = true;
    }
    if (declared == record.md5)
        return;
    // Its session was opened for other bytes than those the caller stands for.
    log_error("file=%s was queued with another hash than its caller's, its upload starts "
              "over.\n",
              record.file_path.c_str());
    run("UPDATE upload_resume SET session_id='', token='', url='', md5=? WHERE file_path=?;",
        {declared, record.file_path});
    record.md5 = declared;
    record.session_id.clear();
    record.token.clear();
    record.url.clear();
}

bool uploader::file_changed(FILE *file, resume_record &record, bool sending)
{
    struct stat opened;
    if (::fstat(fileno(file), &opened) != 0)
        return true;
    const file_stamp now = stamp_of(opened);
    // Another file put in its place; one that was only removed still reads as it was.
    struct stat named;
    if (::stat(record.file_path.c_str(), &named) == 0 && !stamp_of(named).same_file(now))
        return true;
    if (now == record.stamp)
        return false;
    if (now.size != record.file_size || !now.same_file(record.stamp))
        return true;
    // Only its times moved, as when a backup or a virus scanner looks at it: the bytes decide.
    // Before a transfer they are read once, so that a file rewritten at its size ends before
    // it is sent; while it is sent they are hashed as they go, and the last chunk goes only
    // when they make the hash.
    if (!sending && md5Of(fileno(file), now.size) != record.md5)
        return true;
    struct stat after;
    if (sending || (::fstat(fileno(file), &after) == 0 && stamp_of(after) == now))
        record.stamp = now;
    log_info("file %s was touched, its bytes are those hashed.\n", record.file_path.c_str());
    return false;
}

std::string
uploader::hash_stamped(const std::string &path, const file_stamp &stamp, bool *stamp_holds)
{
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const bool settled = now - stamp.ctime > kSettledNs;
    std::string md5 = prefix_md5(path, stamp.size);
    struct stat after;
    *stamp_holds = settled && ::stat(path.c_str(), &after) == 0 && stamp_of(after) == stamp;
    return md5;
}

std::string uploader::prefix_md5(const std::string &path, int64_t size)
{
    struct stat info;
    const int fd = open_for_reading(path.c_str(), &info);
    if (fd < 0)
        return std::string();
    std::string md5 = S_ISREG(info.st_mode) ? md5Of(fd, size < 0 ? info.st_size : size) : "";
    ::close(fd);
    return md5;
}

int uploader::open_for_reading(const char *path, struct stat *info)
{
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && ::fstat(fd, info) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void uploader::insert_record(const resume_record &record)
{
    WriteScope write(*this, true);
    run("INSERT INTO upload_resume(file_path, session_id, token, url, ext_headers, md5) "
        "VALUES(?, '', '', '', ?, ?);",
        {record.file_path, record.ext_headers, record.md5});
    if (record.hashed_by_caller)
        run("INSERT OR REPLACE INTO upload_caller_hash(file_path) VALUES(?);", {record.file_path});
}

void uploader::delete_record(const std::string &path)
{
    WriteScope write(*this, true);
    run("DELETE FROM upload_resume WHERE file_path=?;", {path});
    for (const char *table : kSideTables)
        run((std::string("DELETE FROM ") + table + " WHERE file_path=?;").c_str(), {path});
}

void uploader::drop_side_tables()
{
    for (const char *table : kSideTables)
        exec((std::string("DROP TABLE IF EXISTS ") + table + ";").c_str());
}

int uploader::check_file_valid(const char *path)
{
    return check_file(path, nullptr);
}

int uploader::check_file(const char *path, file_stamp *stamp)
{
    struct stat info;
    const int fd = open_for_reading(path, &info);
    if (fd < 0) {
        log_error("open file %s for upload failed\n", path);
        return -1;
    }
    ::close(fd);
    if (stamp)
        *stamp = stamp_of(info);
    const int64_t size = S_ISREG(info.st_mode) ? int64_t(info.st_size) : 0;
    if (size < 1 || size > kMaxFileSize) {
        log_error("file(%s) size=%d is not invalid\n", path,
                  static_cast<int>(size > INT32_MAX ? INT32_MAX : size));
        return -2;
    }
    return static_cast<int>(size);
}

int uploader::upload_file(const char *path, std::map<std::string, std::string> &headers)
{
    auto r = std::make_shared<request>();
    r->path = path;
    r->headers = std::move(headers);
    headers.clear();
    r->waited = true;
    hand_over(r);
    std::unique_lock<std::mutex> lock(m_request_mutex);
    m_request_cond.wait(lock, [&r] { return r->done; });
    return r->result;
}

int uploader::upload_file_hashed(const char *path,
                                 std::map<std::string, std::string> &headers,
                                 const char *md5)
{
    // Checked and stamped here, on the caller's thread: what the caller hashed is the file as
    // it is now, not as the worker finds it once the running transfer lets it take the request.
    auto r = std::make_shared<request>();
    if (check_file(path, &r->stamp) < 1)
        return -3;
    r->path = path;
    r->headers = std::move(headers);
    headers.clear();
    r->md5 = md5;
    hand_over(r);
    return 0;
}

void uploader::hand_over(const std::shared_ptr<request> &r)
{
    std::lock_guard<std::mutex> lock(m_request_mutex);
    m_requests.push_back(r);
    m_wakeup = true;
    m_wake.notify_one();
}

void uploader::wake()
{
    std::lock_guard<std::mutex> lock(m_request_mutex);
    m_wakeup = true;
    m_wake.notify_one();
}

bool uploader::check_upload_params()
{
    bool replaced = false;
    for (;;) {
        std::shared_ptr<request> r;
        {
            std::lock_guard<std::mutex> lock(m_request_mutex);
            if (m_requests.empty())
                break;
            r = m_requests.front();
            m_requests.pop_front();
        }
        // Hashing runs without the lock: new requests are taken meanwhile.
        int result = take_request(*r, replaced);
        if (result == kDeferred) {
            // Queued behind the other process's upload of the file.
            m_deferred.push_back(r);
            result = 0;
        }
        if (r->waited) {
            std::lock_guard<std::mutex> lock(m_request_mutex);
            r->result = result;
            r->done = true;
            m_request_cond.notify_all();
        } else if (result != 0) {
            report_progress(r->path, -1);
        }
    }
    return replaced;
}

void uploader::take_deferred()
{
    for (auto it = m_deferred.begin(); it != m_deferred.end();) {
        bool replaced = false;
        const int result = take_request(**it, replaced);
        if (result == kDeferred) {
            ++it;
            continue;
        }
        if (result != 0 && !(*it)->waited)
            report_progress((*it)->path, -1);
        it = m_deferred.erase(it);
    }
}

int uploader::take_request(const request &r, bool &replaced)
{
    const std::string &path = r.path;
    const bool hashedByCaller = !r.md5.empty();
    file_stamp stamp = r.stamp;
    // Stamped before hashing, so that a change while hashing shows at the next request.
    if (!hashedByCaller && check_file(path.c_str(), &stamp) < 1) {
        log_error("file=%s is invalid, return failure.\n", path.c_str());
        return -3;
    }
    if (!hold(path))
        return kDeferred;
    const int size = static_cast<int>(stamp.size);
    const std::string ext = headerText(r.headers);
    auto queued = m_queue.begin();
    while (queued != m_queue.end() && queued->file_path != path)
        ++queued;
    // A record another process held is taken up as its row now is.
    if (queued != m_queue.end() && !adopt(queued))
        queued = m_queue.end();
    // The same file for another destination, such as an upload an earlier run left unfinished:
    // the caller now reports this hand-over, so its destination replaces the queued one, with a
    // session of its own.
    const bool elsewhere = queued != m_queue.end() && queued->ext_headers != ext;
    // A file waiting on a failing store is handed over again and again: hash it only when it
    // is no longer as it was stamped.
    if (queued != m_queue.end() && !elsewhere && !hashedByCaller && queued->stamp == stamp)
        return 0;
    bool stampHolds = false;
    const std::string md5 = hashedByCaller ? r.md5 : hash_stamped(path, stamp, &stampHolds);
    if (queued != m_queue.end() && !elsewhere && queued->md5 == md5) {
        if (queued->parked) {
            // Its caller is back: it goes on where it stopped.
            unpark(*queued);
            m_queued_anew = true;
        }
        if (!hashedByCaller) {
            queued->stamp = stamp;
            queued->verify_sent = queued->verify_sent || !stampHolds;
        } else if (!queued->hashed_by_caller) {
            queued->hashed_by_caller = true;
            run("INSERT OR REPLACE INTO upload_caller_hash(file_path) VALUES(?);", {path});
        }
        return 0;
    }
    if (elsewhere) {
        log_info("file=%s is handed over with other headers, its queued upload gives way.\n",
                 path.c_str());
    }

    resume_record record;
    record.file_path = path;
    record.ext_headers = ext;
    record.md5 = md5;
    record.file_size = size;
    record.stamp = stamp;
    record.hashed_by_caller = hashedByCaller;
    record.verify_sent = hashedByCaller || !stampHolds;
    record.held = true;
    {
        // The queued record gives way to this one in one step.
        WriteScope write(*this, true);
        if (queued != m_queue.end())
            delete_record(path);
        insert_record(record);
    }
    if (queued != m_queue.end()) {
        unpark(*queued);
        m_queue.erase(queued);
        replaced = true;
    }
    m_queue.push_back(std::move(record));
    m_queued_anew = true;
    return 0;
}

int uploader::cancel_upload(const char *path)
{
    std::lock_guard<std::mutex> iface(m_interface_mutex);
    {
        std::lock_guard<std::mutex> lock(m_cancel_mutex);
        m_cancel_path = path;
        m_cancel_pending = true;
    }
    wake();
    std::unique_lock<std::mutex> lock(m_cancel_mutex);
    m_cancel_cond.wait(lock, [this] { return !m_cancel_pending; });
    return 0;
}

bool uploader::check_cancel_request(const char *current)
{
    std::lock_guard<std::mutex> lock(m_cancel_mutex);
    if (!m_cancel_pending)
        return false;
    const std::string path = m_cancel_path;
    {
        // A hand-over the worker has not taken yet goes too; nobody waits for it.
        std::lock_guard<std::mutex> requests(m_request_mutex);
        for (auto it = m_requests.begin(); it != m_requests.end();) {
            if ((*it)->path == path && !(*it)->waited)
                it = m_requests.erase(it);
            else
                ++it;
        }
    }
    m_deferred.erase(std::remove_if(m_deferred.begin(), m_deferred.end(),
                                    [&path](const std::shared_ptr<request> &deferred) {
                                        return deferred->path == path;
                                    }),
                     m_deferred.end());
    auto queued = m_queue.begin();
    while (queued != m_queue.end() && queued->file_path != path)
        ++queued;
    // The row of an upload that another process sends is that process's to end.
    const bool ours = queued != m_queue.end() ? queued->held : hold(path);
    if (ours) {
        delete_record(path);
        release(path);
    }
    if (queued != m_queue.end()) {
        unpark(*queued);
        m_queue.erase(queued);
    }
    m_cancel_path.clear();
    m_cancel_pending = false;
    m_cancel_cond.notify_all();
    return current && path == current;
}

void uploader::register_progress(upload_progress_callback callback, void *user)
{
    std::lock_guard<std::mutex> lock(m_callback_mutex);
    m_progress = callback;
    m_progress_user = user;
}

bool uploader::report_progress(const std::string &path, int percent)
{
    upload_progress_callback callback;
    void *user;
    {
        std::lock_guard<std::mutex> lock(m_callback_mutex);
        callback = m_progress;
        user = m_progress_user;
    }
    if (callback)
        callback(path.c_str(), percent, user);
    return callback != nullptr;
}

void uploader::upload_main_thread()
{
    // A pass counts down the pauses of failing records; passes stay this far apart,
    // counted from the end of the one before, however often requests wake the worker.
    const auto passInterval = std::chrono::milliseconds(100);
    auto nextPass = std::chrono::steady_clock::now();
    while (m_running) {
        check_upload_params();
        check_cancel_request(nullptr);
        // A file handed over goes at once, not at the next pass.
        if (std::exchange(m_queued_anew, false))
            nextPass = std::chrono::steady_clock::now();
        if (std::chrono::steady_clock::now() >= nextPass) {
            const bool again = run_pass();
            nextPass = std::chrono::steady_clock::now();
            if (!again)
                nextPass += passInterval;
        }
        std::unique_lock<std::mutex> lock(m_request_mutex);
        m_wake.wait_until(lock, nextPass, [this] { return m_wakeup || !m_running; });
        m_wakeup = false;
    }
    // Nobody is left waiting for a request the worker will never take.
    std::lock_guard<std::mutex> lock(m_request_mutex);
    for (const std::shared_ptr<request> &r : m_requests) {
        r->result = -1;
        r->done = true;
    }
    m_requests.clear();
    m_request_cond.notify_all();
}

bool uploader::run_pass()
{
    adopt_waiting();
    take_deferred();
    resume_record *next = nullptr;
    for (resume_record &r : m_queue) {
        ++r.tick_count;
        if (!next && r.held && !r.parked && r.tick_count >= r.tick_threshold)
            next = &r;
    }
    if (!next)
        return false;
    const std::string path = next->file_path;
    const int result = upload_file(next);
    log_error("upload_file file=%s,ret=%d .\n", path.c_str(), result);
    if (result > 0)
        return true;
    if (result == kFileChanged || result == kFileGone) {
        // Sending it again would store bytes that nobody hashed, or none at all.
        end_record(next, UPLOAD_FILE_CHANGED);
        return false;
    }
    if (result < 0) {
        if (next->tick_threshold <= kLongestPause)
            next->tick_threshold *= 2;
        next->tick_count = 0;
        if (++next->failed_attempts == kReportedFailures) {
            log_error("upload_file file=%s failed %d times in a row.\n", path.c_str(),
                      kReportedFailures);
            report_progress(path, -1);
        }
        return false;
    }
    end_record(next, 100);
    return false;
}

void uploader::end_record(resume_record *record, int percent)
{
    const std::string path = record->file_path;
    const std::string ext = record->ext_headers;
    const std::string md5 = record->md5;
    const file_stamp stamp = record->stamp;
    delete_record(path);
    m_queue.remove_if([record](const resume_record &r) { return &r == record; });
    release(path);

    // A hand-over of the same upload that came while its last request was on its way is
    // answered by this end: the same bytes, hashed by its caller or still as they were stamped.
    struct stat now;
    const bool unchanged =
        percent == 100 && ::stat(path.c_str(), &now) == 0 && stamp_of(now) == stamp;
    {
        std::lock_guard<std::mutex> lock(m_request_mutex);
        for (auto it = m_requests.begin(); it != m_requests.end();) {
            const request &r = **it;
            const bool same = r.path == path && headerText(r.headers) == ext &&
                              (r.md5.empty() ? unchanged : r.md5 == md5);
            if (!same) {
                ++it;
                continue;
            }
            (*it)->done = true;
            it = m_requests.erase(it);
        }
        m_request_cond.notify_all();
    }
    // A hand-over for another destination that came while the last chunk was on its way is
    // what the caller waits for now: this completion is not its.
    if (percent == 100 && awaits_other_destination(path, ext))
        log_info("file=%s reached its earlier destination; a newer hand-over waits.\n",
                 path.c_str());
    else
        report_progress(path, percent);
}

bool uploader::awaits_other_destination(const std::string &path, const std::string &ext)
{
    std::lock_guard<std::mutex> lock(m_request_mutex);
    for (const std::shared_ptr<request> &r : m_requests) {
        if (r->path == path && headerText(r->headers) != ext)
            return true;
    }
    return false;
}

void uploader::destroy()
{
    if (m_running.exchange(false) && m_worker) {
        wake();
        m_worker->join();
        delete m_worker;
        m_worker = nullptr;
    }
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    // Closing the lock file lets go of every record this process held.
    if (m_lock_fd >= 0)
        ::close(m_lock_fd);
    m_lock_fd = -1;
    m_held.clear();
    m_lock_holders.clear();
    m_deferred.clear();
    m_track.Stop();
    close_upload_logs();
    init_sdk = 0;
}
