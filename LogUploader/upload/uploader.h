#pragma once

#include "CTrack.h"
#include "MD5.h"
#include "upload_sdk.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
struct stat;
struct sqlite3_stmt;

extern int MAJOR_VERSION;
extern int MINOR_VERSION;
extern int REVISION_VERSION;

// Set between a successful init_upload_sdk and destroy_upload_sdk.
extern int init_sdk;

// What identifies a file's content without reading it: a change of its bytes changes its size,
// its modification time or at least its change time, which nobody can set back.
struct file_stamp
{
    int64_t size = -1;
    int64_t mtime = -1; // ns since 1970
    int64_t ctime = -1; // ns since 1970
    uint64_t dev = 0;
    uint64_t ino = 0;
    bool operator==(const file_stamp &other) const
    {
        return size == other.size && mtime == other.mtime && ctime == other.ctime &&
               dev == other.dev && ino == other.ino;
    }
    bool operator!=(const file_stamp &other) const { return !(*this == other); }
    bool same_file(const file_stamp &other) const { return dev == other.dev && ino == other.ino; }
};

struct resume_record
{
    std::string file_path;
    std::string session_id;
    std::string token;
    std::string url;
    std::string ext_headers;
    std::string md5;
    bool range_known = false;
    uint32_t offset = 0;
    int32_t tick_count = 10;
    int32_t tick_threshold = 10;
    int32_t file_size = 0;
    // The file as it was when md5 was taken (for a caller's hash: at its hand-over).
    file_stamp stamp;
    // The caller hashed the file: exactly those bytes go, or the upload ends as changed.
    bool hashed_by_caller = false;
    // Found no longer to be what the caller hashed before its transfer began.
    bool changed = false;
    // Attempts in a row that failed without an accepted chunk.
    int32_t failed_attempts = 0;
    // The MD5 of the first hashed_to bytes of the file as this session sent them (bytes the
    // store held before this run are read from the file); the last chunk goes only when the
    // whole makes md5.
    MD5 sent;
    uint32_t hashed_to = 0;
    // The end of the bytes sent in the session, also by an earlier run: the store can hold no
    // more of it.
    uint32_t sent_to = 0;
    // The bytes are hashed as they are sent (into `sent`). A file the library hashed itself
    // needs it only once its stamp no longer tells that the file is as it was hashed.
    bool verify_sent = true;
    // This process holds the record's lock: it alone sends it and writes its row. A record
    // another process on the folder holds waits, as its row was, until that one lets go.
    bool held = false;
    // Resumed with its caller's hash: it sends nothing until its caller hands it over again.
    bool parked = false;
};

class uploader
{
public:
    uploader();
    virtual ~uploader();
    uploader(const uploader &) = delete;
    uploader &operator=(const uploader &) = delete;

    bool init(std::string log_dir, std::string config_dir, const TrackInfo *info, const char *env);
    int upload_file(const char *path, std::map<std::string, std::string> &headers);
    int upload_file_hashed(const char *path,
                           std::map<std::string, std::string> &headers,
                           const char *md5);
    int cancel_upload(const char *path);
    int fetch_file(const FileKey &key, std::vector<filemeta> &metas);
    void register_progress(upload_progress_callback callback, void *user);
    std::vector<waiting_upload> waiting_uploads() const;
    void destroy();

    // Results of the transfer that end the upload: the caller's hashed file changed, or the
    // file is gone or unreadable; nothing more is sent.
    static constexpr int kFileChanged = -3;
    static constexpr int kFileGone = -4;
    // The transfer of one record to the file store, on the worker thread.
    int upload_file(resume_record *record);

    // Opens the path for reading without waiting: a named pipe in a file's place would keep
    // an open for reading waiting for a writer. -1 when it cannot be opened; the type is the
    // caller's to check.
    static int open_for_reading(const char *path, struct stat *info);
    static file_stamp stamp_of(const struct stat &info);
    static int check_file_valid(const char *path);
    // As check_file_valid, and stamps the file as it is opened.
    static int check_file(const char *path, file_stamp *stamp);
    // Whether the open file, or the one now at the record's path, is no longer the one whose
    // bytes the caller hashed. Time stamps alone are no change: before the transfer (not
    // `sending`) a file whose times moved is read again, and its new stamp kept when its bytes
    // are those hashed; while it is sent, its bytes are checked as they go. A file removed from
    // its path still reads as it was.
    static bool file_changed(FILE *file, resume_record &record, bool sending);
    // Whether the open file's stamp is no longer the one taken when it was hashed.
    static bool moved(FILE *file, const resume_record &record);
    // The MD5 of the first `size` bytes of the file: what an upload of that many bytes sends,
    // also when the file grows meanwhile, as a log does (-1: all of it). Empty when it holds
    // fewer, or is no regular file.
    static std::string prefix_md5(const std::string &path, int64_t size);
    // The MD5 of the file's first stamp.size bytes, and whether its stamp alone will tell that
    // they are still those bytes: it will when the file stayed as stamped while it was hashed
    // and its last change came long enough before, so that any later one shows in its change
    // time, however coarse the clock that sets it.
    static std::string
    hash_stamped(const std::string &path, const file_stamp &stamp, bool *stamp_holds);
    static int get_content_range(const std::string &text,
                                 unsigned int &start,
                                 unsigned int &end,
                                 unsigned int &total);

    bool set_token_key(const char *hex_key);

private:
    struct Binding;

    // A hand-over on its way to the worker; the caller of upload_file waits for its
    // result, the caller of upload_file_hashed does not.
    struct request
    {
        std::string path;
        std::map<std::string, std::string> headers;
        std::string md5;  // empty: the worker hashes the file
        file_stamp stamp; // with the caller's md5: the file at its hand-over
        bool waited = false;
        bool done = false;
        int result = 0;
    };

    // A row of upload_resume with what the tables beside it keep of it.
    struct stored_row
    {
        resume_record record;
        std::string sent_session;
        uint32_t sent_to = 0;
    };
    bool init_sqlite_db();
    // The rows, or the row of one path.
    std::vector<stored_row> read_rows(const std::string *path);
    void resume_records();
    // The checks of a row at its resume; false when the row went.
    bool resume_row(stored_row &row);
    // Takes up a record another process held once it lets go, as its row then is; false when
    // the row went with it (the record is then out of the queue and `it` is the next one).
    bool adopt(std::list<resume_record>::iterator &it);
    // Adopts what others let go of, and now and then reads how far they got with the rest.
    void adopt_waiting();
    // How far the session of a row got, 0 to 99, by what its sender noted before the bytes went.
    static int sent_percent(const stored_row &row, int size);
    // A record another process holds: how far that one got, told to the caller when it moved.
    void follow(const resume_record &record);

    // One process at a time sends a record and writes its row: it holds the record's lock, a
    // byte of the lock file in the folder, from when it queues the record until it ends.
    // False when another process holds it.
    bool hold(const std::string &path);
    void release(const std::string &path);
    static uint64_t lock_place(const std::string &path);
    bool lock_byte(uint64_t place, short type);
    void upload_main_thread();
    // One pass over the queue: counts the pauses down and sends the first record due;
    // true when the next pass should follow at once.
    bool run_pass();
    void hand_over(const std::shared_ptr<request> &r);
    void wake();
    // Takes the waiting requests; true when one replaced a queued record.
    bool check_upload_params();
    // The result of take_request for a file another process holds.
    static constexpr int kDeferred = 1;
    int take_request(const request &r, bool &replaced);
    void take_deferred();
    bool check_cancel_request(const char *current);
    // Ends a record with its one report (100 or UPLOAD_FILE_CHANGED), which also answers the
    // hand-overs of the same upload still waiting to be taken.
    void end_record(resume_record *record, int percent);
    // A hand-over not taken yet sends the file with headers other than `ext`.
    bool awaits_other_destination(const std::string &path, const std::string &ext);
    // Before the last chunk goes: the bytes sent and to be sent make the record's md5.
    static bool whole_is_hashed(resume_record *record, const char *last, uint32_t length);
    // Brings the record's hash of the sent bytes up to `offset`.
    static bool hash_up_to(FILE *file, resume_record *record, uint32_t offset);
    // A file uploaded without a caller's hash whose content changed: it starts over with its
    // new content and a new session.
    int start_over(resume_record *record);
    // An upload whose headers tell the store the hash of its bytes completes with those bytes
    // or not at all, also where its record does not carry the caller's mark (a database of
    // the previous version kept none).
    void hold_to_declared_md5(resume_record &record);
    // A record whose caller hashed it waits at a start for its caller, who alone can put its
    // row back in its list: sent without it, it would reach the store unseen.
    void park(resume_record &record);
    void unpark(resume_record &record);
    // The list waiting_uploads gives: one entry per path.
    void list_waiting(const resume_record &record, bool elsewhere, int percent);
    void unlist_waiting(const std::string &path);
    void insert_record(const resume_record &record);
    void delete_record(const std::string &path);
    void drop_side_tables();
    void reset_record(resume_record *record);
    // Kept before the bytes go, so that a later run knows how far the session may have got.
    void note_sent(resume_record *record, uint32_t end);
    void pin_record(void *easy, resume_record *record);
    // False when no callback was there to tell.
    bool report_progress(const std::string &path, int percent);

    int getca(std::string &credential, TrackMarkUploadFailData &fail);
    CURLcode retry_dns_resolve(void *easy, std::string &url, int kind);
    std::string fallback_url(int kind, const std::string &url) const;

    bool exec(const char *sql);
    bool run(const char *sql, const std::vector<std::string> &texts);

    // The statements run while it lives go to the database as one: the outermost scope begins
    // them and ends them. When one of a whole scope's statements fails, none of them lands (a
    // kill in between lands none either).
    class WriteScope
    {
    public:
        WriteScope(uploader &owner, bool whole);
        ~WriteScope();
        WriteScope(const WriteScope &) = delete;
        WriteScope &operator=(const WriteScope &) = delete;

    private:
        uploader &m_owner;
    };
    int m_write_depth = 0;
    bool m_write_whole = false;
    bool m_write_failed = false;

    const std::string m_create_resume_sql;
    const std::string m_create_version_sql;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    const uint32_t m_chunk_size;

    std::string caproxy_url;
    std::string uploader_url;
    std::string fileservice_url;
    std::string upload_back_host;

    std::list<resume_record> m_queue;
    // The parked records and those another process holds, as callers may ask for them from
    // their threads.
    mutable std::mutex m_waiting_mutex;
    std::vector<waiting_upload> m_waiting;
    // When the records another process holds are looked at next (worker thread only).
    std::chrono::steady_clock::time_point m_next_follow;
    int m_lock_fd = -1;
    std::set<std::string> m_held;
    // Paths held, by their byte of the lock file.
    std::map<uint64_t, int> m_lock_holders;
    // Hand-overs of records another process holds, taken once it lets go.
    std::deque<std::shared_ptr<request>> m_deferred;
    // A hand-over added a record since the worker last looked (worker thread only).
    bool m_queued_anew = false;
    CTrack m_track;
    std::thread *m_worker = nullptr;

    std::deque<std::shared_ptr<request>> m_requests;
    std::mutex m_request_mutex;
    std::mutex m_interface_mutex;
    std::condition_variable m_request_cond;
    // Wakes the worker before its pass is due: a request, a cancel or the end.
    std::condition_variable m_wake;
    bool m_wakeup = false;
    std::atomic<bool> m_running{false};
    std::string m_cancel_path;
    bool m_cancel_pending = false;
    std::mutex m_cancel_mutex;
    std::condition_variable m_cancel_cond;

    std::mutex m_callback_mutex;
    upload_progress_callback m_progress = nullptr;
    void *m_progress_user = nullptr;

    std::mutex m_key_mutex;
    std::vector<unsigned char> m_token_key;
};

extern uploader g_uploader;
