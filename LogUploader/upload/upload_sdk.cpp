/*
 * Public entry points that check their arguments and forward to the single g_uploader. Uploads
 * pass through checkRequest, which also fills in default headers, and the uploader queues them for
 * its worker thread. Until init_upload_sdk has succeeded, uploads, cancels and the waiting list
 * return -1; bad arguments to uploads and cancels give -2.
 */
#include "upload_sdk.h"

#include "upload_text.h"
#include "uploader.h"

#include <cstring>

using upload_text::baseName;
using upload_text::hasLineBreak;

bool set_upload_token_key(const char *hex_key)
{
    return g_uploader.set_token_key(hex_key);
}

bool init_upload_sdk(std::string log_dir,
                     std::string config_dir,
                     const TrackInfo *info,
                     const char *env)
{
    return g_uploader.init(std::move(log_dir), std::move(config_dir), info, env);
}

void register_progress(upload_progress_callback callback, void *user)
{
    g_uploader.register_progress(callback, user);
}

namespace {

// 0 when the request may go to the worker; the headers then hold their defaults too.
int checkRequest(const char *path, std::map<std::string, std::string> &headers)
{
    if (init_sdk == 0)
        return -1;
    // The path ends up in a header line (the file name), so it obeys the header rule.
    if (!path || hasLineBreak(path))
        return -2;
    for (const auto &header : headers) {
        if (hasLineBreak(header.first) || hasLineBreak(header.second))
            return -2;
    }
    // Tested before the defaults go in, since those would satisfy it. Given X-Key-Biz and
    // X-Key-Uid alone, the order id becomes "0" below.
    if (!headers.count("X-Key-Biz") ||
        (!headers.count("X-Key-Uid") && !headers.count("X-Key-Order-Id")))
        return -2;
    // emplace keeps a value the caller set; without one, /tmp/a.log gets the key a.log.
    headers.emplace("X-Key-Filekey", baseName(path));
    headers.emplace("X-Key-Uid", "0");
    headers.emplace("X-Key-Order-Id", "0");
    headers.emplace("Forward-Service-Name", "default");
    headers.emplace("X-Key-Telephone", "0");
    headers.emplace("X-Track-Step", "698");
    headers.emplace("X-File-Type", "0");
    return 0;
}

} // namespace

// Blocks until the worker answers. The uploader moves the headers out, so the caller's map comes
// back empty once the checks pass.
int upload_file(const char *path, std::map<std::string, std::string> &headers)
{
    const int checked = checkRequest(path, headers);
    return checked != 0 ? checked : g_uploader.upload_file(path, headers);
}

int upload_file_hashed(const char *path,
                       std::map<std::string, std::string> &headers,
                       const char *md5)
{
    const int checked = checkRequest(path, headers);
    if (checked != 0)
        return checked;
    if (!md5 || !upload_text::isMd5(md5))
        return -2;
    return g_uploader.upload_file_hashed(path, headers, md5);
}

int cancel_upload(const char *path)
{
    if (init_sdk == 0)
        return -1;
    if (!path)
        return -2;
    // Waits for the worker, so a progress callback, which runs on that thread, must not call this.
    return g_uploader.cancel_upload(path);
}

int waiting_uploads(std::vector<waiting_upload> &uploads)
{
    if (init_sdk == 0)
        return -1;
    uploads = g_uploader.waiting_uploads();
    return 0;
}

int fetch_file(const FileKey &key, std::vector<filemeta> &metas)
{
    // Either id is enough beside the business; -1 here means an incomplete key.
    if (key.business.empty() || (key.user_id.empty() && key.order_id.empty()))
        return -1;
    return g_uploader.fetch_file(key, metas);
}

void destroy_upload_sdk()
{
    g_uploader.destroy();
}
