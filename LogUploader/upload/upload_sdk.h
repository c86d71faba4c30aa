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
// UPLOAD_FILE_CHANGED when the file is no longer what was handed over: a file handed over with
// its hash whose bytes changed, or a file that is gone or may no longer be read when its turn
// comes (it is dropped, and the store completes nothing of it).
// Every hand-over that upload_file or upload_file_hashed took is answered with one end: 100,
// UPLOAD_FILE_CHANGED, or -1 for an upload that the caller then cancels. A hand-over of a file
// the store already holds is answered with 100 too.
// UPLOAD_WAITING_CHANGED is no report of a hand-over: what waiting_uploads lists of the file
// changed by itself (another process on the folder sent it further, let go of it so that it now
// waits here, or ended it).
enum { UPLOAD_FILE_CHANGED = -2, UPLOAD_WAITING_CHANGED = -5 };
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
// worker. Only the bytes that were hashed are stored: the library hashes what it sends and
// completes the upload only when that is the caller's MD5. A file whose bytes change from its
// hand-over on, also while the program does not run, ends with UPLOAD_FILE_CHANGED; new time
// stamps alone do not end it.
int upload_file_hashed(const char *path,
                       std::map<std::string, std::string> &headers,
                       const char *md5);
int cancel_upload(const char *path);

// An upload an earlier run left unfinished that was handed over with its caller's hash. It waits
// at the next start, sending nothing, until its caller hands the file over again with the same
// headers and hash (upload_file_hashed; it then goes on where it stopped) or cancels it.
// Also an upload that another process on the same folder sends (`elsewhere`): this one sends
// nothing of it while that one holds it, and takes it up, waiting as above, once that one let
// go of it unfinished.
struct waiting_upload
{
    std::string path;
    std::map<std::string, std::string> headers;
    std::string md5;
    bool elsewhere = false;
    // Of an upload sent elsewhere: how far that process got, 0 to 99.
    int percent = 0;
};
// The uploads that wait so, oldest first; -1 when the library is not initialised.
int waiting_uploads(std::vector<waiting_upload> &uploads);
int fetch_file(const FileKey &key, std::vector<filemeta> &metas);
void destroy_upload_sdk();
