/*
 * Connects the drive's upload code to the upload library. The first getInstance call sets the
 * library up for the logged-in user and registers the progress callback; after that, files are
 * handed over with a set of headers, and the library's reports come back through the callback as
 * Qt signals. The same headers are read back to recognise drive uploads in the library's waiting
 * list. One global pointer, shared with the library's worker thread, holds the bridge.
 */
#include "FileSystemUploader.h"

#include "MainWindow/FileSystem/Upload/UploadFileInfoItem.h"
#include "UserConfig.h"

#include "Base/InstallSettings.h"
#include "Base/ServerConfig.h"

#include "upload_sdk.h"

#include <QDebug>

#include <atomic>
#include <map>

namespace LS {
namespace {

const char kClientVersion[] = LS_CLIENT_VERSION;

// Atomic because the library's worker thread reads it in ProgressCallback while another thread may
// set or clear it.
std::atomic<FileSystemUploader *> g_uploader{nullptr};

std::string Utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

void ProgressCallback(const char *file, int percent, void *user)
{
    // The library's worker thread: only an existing bridge is told; creating one
    // here would initialise the library from inside itself.
    if (FileSystemUploader *uploader = g_uploader.load())
        uploader->OnFileUploadProgress(file, percent, user);
}

} // namespace

FileSystemUploader *FileSystemUploader::getInstance()
{
    if (FileSystemUploader *uploader = g_uploader.load())
        return uploader;
    auto *uploader = new FileSystemUploader;
    // Published before init, because init registers the callback and a report may arrive before it
    // returns; with the pointer still null, ProgressCallback would drop that report.
    g_uploader = uploader;
    if (!uploader->init()) {
        // A failed setup leaves no bridge behind: this call gives null, and the next one tries the
        // whole setup again.
        g_uploader = nullptr;
        delete uploader;
        return nullptr;
    }
    return uploader;
}

bool FileSystemUploader::Create()
{
    return getInstance() != nullptr;
}

void FileSystemUploader::Destroy()
{
    // The destructor joins the library's threads while the pointer still serves them.
    delete g_uploader.load();
    g_uploader = nullptr;
}

FileSystemUploader::~FileSystemUploader()
{
    destroy_upload_sdk();
}

bool FileSystemUploader::init()
{
    // The setup needs the user's directory, uid and account, so the user config must exist before
    // the first getInstance call.
    const UserConfig *user = UserConfig::Get();
    if (!user) {
        qCritical() << "init upload sdk failed, user config not created";
        return false;
    }
    const std::string logDir = Utf8(user->GetUserConfigDir());
    const std::string configDir = Utf8(InstallSettings::ResourcesDir());
    TrackInfo track;
    track.client_ver = kClientVersion;
    track.uid = int(user->GetUid());
    track.user_text = Utf8(user->GetAccount());

    // The key is handed over before init_upload_sdk. A rejected key is logged but does not stop
    // the setup.
    if (!set_upload_token_key(InstallSettings::Get()
                                  ->Value(QStringLiteral("UPLOAD_TOKEN_KEY"))
                                  .toLatin1()
                                  .constData()))
        qWarning() << "no valid upload token key in the installation settings";
    const bool ok =
        init_upload_sdk(logDir, configDir, &track,
                        Utf8(ServerConfig::GetInstance()->GetNetDiskUploadEnv()).c_str());
    qInfo().noquote() << "upload_dir" << QString::fromStdString(logDir) << "config_dir"
                      << QString::fromStdString(configDir) << "init_upload_sdk result"
                      << (ok ? "true" : "false");
    if (ok)
        register_progress(&ProgressCallback, nullptr);
    return ok;
}

// waitingUploads reads X-Key-Biz, X-Marlo-Filepath, X-Marlo-Md5 and X-Marlo-Filesize back. A
// change to their names or format must be made there too, or unfinished uploads are no longer
// recognised.
std::map<std::string, std::string> FileSystemUploader::uploadHeaders(const std::string &uid,
                                                                     const UploadFileInfoItem &item)
{
    const UserConfig *user = UserConfig::Get();
    const QString cloudPath = item.getCloudPath();
    QString fileKey = cloudPath;
    // The file key is the cloud path flattened: "a/b.txt" becomes "a_b.txt", while
    // X-Marlo-Filepath keeps the slashes.
    fileKey.replace(QLatin1Char('/'), QLatin1Char('_'));
    return {
        {"X-Key-Biz", "lessOra"},
        {"X-Key-Uid", uid},
        {"X-Key-Filekey", Utf8(fileKey)},
        {"X-File-Type", "7"},
        {"Forward-Service-Name", Utf8(ServerConfig::GetInstance()->GetNetDiskServiceName())},
        {"X-Marlo-Uid", uid},
        {"X-Marlo-Md5", Utf8(item.getMd5())},
        {"X-Marlo-Filepath", Utf8(cloudPath)},
        {"X-Marlo-Filesize", std::to_string(item.getSize())},
        {"X-Status-Notify", "1"},
        {"X-Key-Telephone", user ? Utf8(user->GetAccount()) : std::string()},
    };
}

bool FileSystemUploader::uploadFile(const std::string &uid, const UploadFileInfoItem *item)
{
    if (!item)
        return false;
    std::map<std::string, std::string> headers = uploadHeaders(uid, *item);
    const std::string localPath = Utf8(item->getLocalPath());
    // The pre-check has hashed the file already; the library takes that hash and does
    // not keep the caller waiting.
    const std::string md5 = Utf8(item->getMd5());
    const int ret = md5.empty() ? upload_file(localPath.c_str(), headers)
                                : upload_file_hashed(localPath.c_str(), headers, md5.c_str());
    qInfo().noquote() << "upload_file localPathUtf8:" + item->getLocalPath() +
                             ",ret:" + QString::number(ret);
    return ret == 0;
}

bool FileSystemUploader::cancelUploadFile(const QString &localPath)
{
    // A non-zero answer counts as success here, the reverse of upload_file, where 0 does.
    return cancel_upload(Utf8(localPath).c_str()) != 0;
}

QList<FileSystemUploader::WaitingUpload> FileSystemUploader::waitingUploads() const
{
    std::vector<waiting_upload> waiting;
    QList<WaitingUpload> uploads;
    // A failed query gives an empty list, which callers cannot tell from having no waiting
    // uploads.
    if (waiting_uploads(waiting) != 0)
        return uploads;
    for (const waiting_upload &upload : waiting) {
        // A missing header reads as an empty string, so an entry without a path, a size or
        // X-Key-Biz fails the tests below and is skipped.
        const auto header = [&upload](const char *name) {
            const auto it = upload.headers.find(name);
            return it == upload.headers.end() ? QString() : QString::fromStdString(it->second);
        };
        // Only the drive's own uploads: they say where they go and which bytes they are.
        WaitingUpload drive;
        drive.localPath = QString::fromStdString(upload.path);
        drive.cloudPath = header("X-Marlo-Filepath");
        drive.md5 = QString::fromStdString(upload.md5);
        bool sized = false;
        drive.size = header("X-Marlo-Filesize").toLongLong(&sized);
        drive.elsewhere = upload.elsewhere;
        // Capped at 99 so that an upload still waiting never shows as complete: 100 becomes 99,
        // and a negative value becomes 0.
        drive.percent = qBound(0, upload.percent, 99);
        if (header("X-Key-Biz") != QLatin1String("lessOra") || drive.cloudPath.isEmpty() ||
            header("X-Marlo-Md5") != drive.md5 || !sized)
            continue;
        uploads << drive;
    }
    return uploads;
}

void FileSystemUploader::OnFileUploadProgress(const char *file, int percent, void *)
{
    // The two named codes are tested before the sign and the percentage, so neither can be taken
    // for a failure or for progress. Each report ends in exactly one signal.
    if (percent == UPLOAD_WAITING_CHANGED) {
        emit signal_waitingUploadsChanged();
        return;
    }
    if (percent == UPLOAD_FILE_CHANGED) {
        // fromUtf8 copies the name, so a queued signal does not depend on the library's buffer.
        emit signal_fileUploadChanged(QString::fromUtf8(file));
        return;
    }
    if (percent < 0) {
        emit signal_fileUploadFailed(QString::fromUtf8(file));
        return;
    }
    emit signal_fileUploadProgress(QString::fromUtf8(file), percent);
}

} // namespace LS
