#pragma once

#include <map>
#include <string>
#include <vector>

// Values copied into the tracking records; a null pointer stands for defaults.
struct TrackInfo
{
    std::string client_ver;
    int uid = 0;
    std::string user_text;
    int room_id = 0;
};

struct FileKey
{
    std::string business;
    std::string user_id;
    std::string order_id;
    std::string file_key;
};

struct filemeta
{
    std::string file_url;
    std::string detail;
};

// percent: 0 to 100 as parts are accepted; -1 once a file has failed several attempts
// in a row (it stays queued and is tried again unless it is cancelled);
// UPLOAD_FILE_CHANGED when a file handed over with its hash changed before all of it
// was sent (it is dropped, and the store completes nothing of it).
enum { UPLOAD_FILE_CHANGED = -2 };
typedef void (*upload_progress_callback)(const char *file, int percent, void *user);

// The installation's token key: 64 hexadecimal characters (32 bytes). Without a
// valid key every credential request fails. Returns whether the key was taken.
bool set_upload_token_key(const char *hex_key);

bool init_upload_sdk(std::string log_dir,
                     std::string config_dir,
                     const TrackInfo *info,
                     const char *env);
void register_progress(upload_progress_callback callback, void *user);
int upload_file(const char *path, std::map<std::string, std::string> &headers);
// As upload_file for a file whose MD5 (32 hexadecimal characters) the caller has taken
// already: the file is not hashed again, and the call returns without waiting for the
// worker. A file the worker cannot take after all is reported with a percentage of -1.
// Only the bytes that were hashed are sent: a file whose size, modification time or
// identity changes from its hand-over on ends with UPLOAD_FILE_CHANGED.
int upload_file_hashed(const char *path,
                       std::map<std::string, std::string> &headers,
                       const char *md5);
int cancel_upload(const char *path);
int fetch_file(const FileKey &key, std::vector<filemeta> &metas);
void destroy_upload_sdk();
