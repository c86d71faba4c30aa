#pragma once

#include "CTrack.h"
#include "upload_sdk.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

extern int MAJOR_VERSION;
extern int MINOR_VERSION;
extern int REVISION_VERSION;

// Set between a successful init_upload_sdk and destroy_upload_sdk.
extern int init_sdk;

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
    // Modification time (ns) of the file when md5 was taken; -1 when unknown.
    int64_t file_mtime = -1;
    // Attempts in a row that failed without an accepted chunk.
    int32_t failed_attempts = 0;
    // Taken from the database at start: an upload of an earlier run.
    bool resumed = false;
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
    void destroy();

    // The transfer of one record to the file store, on the worker thread.
    int upload_file(resume_record *record);

    static int check_file_valid(const char *path);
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
        std::string md5; // empty: the worker hashes the file
        bool waited = false;
        bool done = false;
        int result = 0;
    };

    bool init_sqlite_db();
    void resume_records();
    void upload_main_thread();
    // One pass over the queue: counts the pauses down and sends the first record due;
    // true when the next pass should follow at once.
    bool run_pass();
    void hand_over(const std::shared_ptr<request> &r);
    void wake();
    // Takes the waiting requests; true when one replaced a queued record.
    bool check_upload_params();
    int take_request(const request &r, bool &replaced);
    bool check_cancel_request(const char *current);
    // A hand-over not taken yet sends the file with headers other than `ext`.
    bool awaits_other_destination(const std::string &path, const std::string &ext);
    void delete_record(const std::string &path);
    void reset_record(resume_record *record);
    void pin_record(void *easy, resume_record *record);
    // False when no callback was there to tell.
    bool report_progress(const std::string &path, int percent);

    int getca(std::string &credential, TrackMarkUploadFailData &fail);
    CURLcode retry_dns_resolve(void *easy, std::string &url, int kind);
    std::string fallback_url(int kind, const std::string &url) const;

    bool exec(const char *sql);
    bool run(const char *sql, const std::vector<std::string> &texts);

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
    // Uploads of an earlier run that ended in this one, by path: a caller that hands the same
    // file over again (not knowing that it is on the store already) gets it as done.
    struct finished_upload
    {
        std::string ext_headers;
        std::string md5;
        bool told = false;
    };
    std::map<std::string, finished_upload> m_resumed_done;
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
