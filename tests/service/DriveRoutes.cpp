// The cloud drive: folders, files, moves and deletes, the upload pre-check and the
// checksums of courseware.

#include "DemoState.h"
#include "FileStore.h"
#include "LocalService.h"
#include "ServiceClientRoutes.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QMutexLocker>

#include <algorithm>

namespace LS {
namespace Test {
namespace {

// Folders are named as the service names them: starting and ending with "/", the root
// "/". A request may name a folder without the trailing "/".
QString folderPath(QString path)
{
    // An empty path becomes "/", so a call that names no folder works on the root, and "/a"
    // becomes "/a/".
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// The folder that holds an entry, a file or a folder.
QString parentOf(QString path)
{
    // The trailing slash goes first, or a folder would be its own parent: "/a/b/" is cut to
    // "/a/b", and the text up to its last slash gives "/a/".
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // The root is cut down to an empty string, where no slash is found, so the parent of "/" is
    // "/" again.
    return slash < 0 ? QStringLiteral("/") : path.left(slash + 1);
}

// The root has no entry in the drive, so it is answered before the lookup. Other paths need the
// trailing "/" that folder entries carry, which is why callers pass them through folderPath or
// parentOf first.
bool isFolder(DemoState &s, const QString &path, unsigned int uid)
{
    if (path == QLatin1String("/"))
        return true;
    const DemoDriveEntry *e = s.entry(path, uid);
    return e && e->dir;
}

// Serves both listing routes. The drive is one flat list, so a folder's direct children are found
// by comparing each entry's parent with the folder; deeper entries have another parent and drop
// out. Without withPublicFlag, the caller's own entries and the public ones come back mixed, and
// the "public" field of the request is ignored.
QJsonObject listFolder(DemoState &s, const DemoCall &call, bool withPublicFlag)
{
    const QString dir = folderPath(DemoState::str(call.body, "cd_dir"));
    const bool publicArea = withPublicFlag && DemoState::num(call.body, "public") != 0;
    if (!isFolder(s, dir, call.uid))
        return DemoState::refused(30, QStringLiteral("no such folder"));
    QJsonArray files;
    QJsonArray dirs;
    for (const DemoDriveEntry &e : qAsConst(s.drive())) {
        // The list holds the entries of all users, and two users may have the same path, so the
        // owner has to be compared as well as the folder. Owner 0 is the public area.
        if (parentOf(e.path) != dir || (e.owner != call.uid && e.owner != 0))
            continue;
        // The user's own root also shows the public area's folders, which lead the listing.
        const bool publicFolderAtRoot = dir == QLatin1String("/") && e.dir && e.isPublic;
        // With "public" 0 at the root, a private file passes, a public folder passes by the
        // exception above and a public file is dropped. With "public" 1, private entries are
        // dropped everywhere.
        if (withPublicFlag && e.isPublic != publicArea && !publicFolderAtRoot)
            continue;
        if (e.dir)
            dirs.append(QJsonObject{{QStringLiteral("dir"), e.path},
                                    {QStringLiteral("create_time"), qint64(e.created)},
                                    {QStringLiteral("public"), e.isPublic}});
        else
            files.append(s.fileObject(e, call.base));
    }
    return DemoState::ok({{QStringLiteral("cd_dir"), dir},
                          {QStringLiteral("files"), files},
                          {QStringLiteral("dirs"), dirs},
                          {QStringLiteral("public"), publicArea}});
}

QJsonObject getFile(DemoState &s, const DemoCall &call)
{
    const DemoDriveEntry *file = s.entry(DemoState::str(call.body, "filepath"), call.uid);
    if (!file || file->dir)
        return DemoState::refused(31, QStringLiteral("no such file"));
    return DemoState::ok({{QStringLiteral("file"), s.fileObject(*file, call.base)}});
}

QJsonObject createDir(DemoState &s, const DemoCall &call)
{
    const QString path = folderPath(DemoState::str(call.body, "create_dir"));
    // The shortest name that passes is "/a/", three characters long. The root itself fails on its
    // size, and so does an empty request, which folderPath has turned into "/". A double slash
    // would mean a folder without a name.
    if (!path.startsWith(QLatin1Char('/')) || path.size() < 3 ||
        path.contains(QStringLiteral("//")))
        return DemoState::refused(32, QStringLiteral("bad folder name"));
    // Folders are made one level at a time: "/a/b/" is refused until "/a/" exists.
    if (!isFolder(s, parentOf(path), call.uid))
        return DemoState::refused(30, QStringLiteral("no such folder"));
    // The lookup also finds public entries, so a user cannot make a folder at a path where a
    // public one is already visible.
    if (s.entry(path, call.uid))
        return DemoState::refused(33, QStringLiteral("folder exists"));
    DemoDriveEntry e;
    e.path = path;
    e.dir = true;
    e.owner = call.uid;
    e.created = unsigned(QDateTime::currentSecsSinceEpoch());
    // Must be set before keepDrive runs, as it marks the entry as one that outlasts a restart.
    e.kept = true;
    s.drive() << e;
    s.keepDrive();
    return DemoState::ok();
}

// The flag picks both the request field to read and the kind of entry expected, so the file route
// refuses a folder and the folder route refuses a file.
QJsonObject deleteEntry(DemoState &s, const DemoCall &call, bool dir)
{
    QString path = DemoState::str(call.body, dir ? "del_dir" : "file_path");
    if (dir)
        path = folderPath(path);
    const DemoDriveEntry *e = s.entry(path, call.uid);
    // Seeing an entry is not enough to delete it: the lookup also returns public entries, which
    // belong to owner 0 and are refused here.
    if (!e || e->dir != dir || e->owner != call.uid)
        return DemoState::refused(34, QStringLiteral("cannot delete"));
    // A folder goes with everything in it.
    s.drive().erase(std::remove_if(s.drive().begin(), s.drive().end(),
                                   [&](const DemoDriveEntry &x) {
                                       // The path of a folder ends with "/", so the prefix test
                                       // for "/a/" takes "/a/x.txt" but leaves "/ab/x.txt" alone.
                                       return x.owner == call.uid &&
                                              (x.path == path || (dir && x.path.startsWith(path)));
                                   }),
                    s.drive().end());
    s.keepDrive();
    return DemoState::ok();
}

// Moves and renames are the same thing here: the paths are rewritten in place and no stored bytes
// are touched. "dest_path" is the full new path including the name, not the folder to move into.
QJsonObject moveEntry(DemoState &s, const DemoCall &call)
{
    QString src = DemoState::str(call.body, "src_path");
    QString dest = DemoState::str(call.body, "dest_path");
    const DemoDriveEntry *e = s.entry(src, call.uid);
    // A folder may be named without its trailing "/", so a path that matches nothing is tried a
    // second time as a folder.
    if (!e) {
        src = folderPath(src);
        e = s.entry(src, call.uid);
    }
    if (!e || e->owner != call.uid)
        return DemoState::refused(35, QStringLiteral("cannot move"));
    const bool dir = e->dir;
    if (dir)
        dest = folderPath(dest);
    // A folder cannot go below itself: moving "/a/" to "/a/b/" would leave it inside a folder that
    // moves along with it. The prefix test needs the trailing "/" on both paths, which dest has
    // just been given.
    if (s.entry(dest, call.uid) || (dir && dest.startsWith(src)))
        return DemoState::refused(36, QStringLiteral("target exists"));
    if (!isFolder(s, parentOf(dest), call.uid))
        return DemoState::refused(30, QStringLiteral("no such folder"));
    // A folder takes everything in it along.
    for (DemoDriveEntry &x : s.drive()) {
        if (x.owner != call.uid)
            continue;
        // Moving "/a/" to "/b/" turns "/a/x/y.txt" into "/b/" plus "x/y.txt". A file has nothing
        // below it, so only the exact match applies to it.
        if (x.path == src)
            x.path = dest;
        else if (dir && x.path.startsWith(src))
            x.path = dest + x.path.mid(src.size());
    }
    s.keepDrive();
    return DemoState::ok();
}

// Starts no conversion; it only confirms that the caller can see the file. Conversion is scheduled
// when an upload arrives, in takeUpload.
QJsonObject transCode(DemoState &s, const DemoCall &call)
{
    return s.entry(DemoState::str(call.body, "file_path"), call.uid)
               ? DemoState::ok()
               : DemoState::refused(31, QStringLiteral("no such file"));
}

// The pre-check only: the upload itself goes to the file store.
QJsonObject uploadPreCheck(DemoState &s, const DemoCall &call)
{
    const QString path =
        folderPath(DemoState::str(call.body, "upload_dir")) + DemoState::str(call.body, "filename");
    // A file already at that path needs no upload, so nothing is noted as expected and the caller
    // gets the path with a success answer.
    if (s.entry(path, call.uid))
        return DemoState::ok({{QStringLiteral("file_path"), path}});
    // takeUpload accepts a finished upload only if this pair is in the set, so the uploader has to
    // send the same uid and path in its headers. Asking twice leaves a single pair.
    s.expectedUploads().insert(qMakePair(call.uid, path));
    return {{QStringLiteral("code"), 1},
            {QStringLiteral("msg"), QStringLiteral("upload needed")},
            {QStringLiteral("file_path"), path}};
}

QJsonObject preloadMd5(DemoState &s, const DemoCall &call)
{
    const QString path = DemoState::str(call.body, "net_path");
    const DemoDriveEntry *file = s.entry(path, unsigned(DemoState::num(call.body, "uid")));
    if (!file || file->dir)
        return DemoState::refused(31, QStringLiteral("no such file"));
    // The address comes from the same record that the listings hand out, so the checksum belongs
    // to the package a client would download.
    const QString zipUrl =
        s.fileObject(*file, call.base).value(QStringLiteral("trans_zip_url")).toString();
    return DemoState::ok({{QStringLiteral("md5"), s.fileMd5(*file)},
                          {QStringLiteral("zip_md5"), s.urlMd5(zipUrl, call.base)}});
}

// Looks nothing up: the source address comes back with the lifetime appended, so an "expire_sec"
// of 60 adds "?expire=60".
QJsonObject recordUrl(DemoState &, const DemoCall &call)
{
    const QString src = DemoState::str(call.body, "src_url");
    if (src.isEmpty())
        return DemoState::refused(37, QStringLiteral("no recording"));
    return DemoState::ok({{QStringLiteral("dest_url"),
                           QString(src + QStringLiteral("?expire=") +
                                   QString::number(DemoState::num(call.body, "expire_sec")))}});
}
// The state of a file as push messages 118 and 119 carry it, its addresses below the base URL
// that names the service to the client it goes to.
std::function<QJsonObject(const QString &base)> fileStatus(DemoState &s, const DemoDriveEntry &file)
{
    // An empty base leaves the addresses relative, so that the returned function can put each
    // client's own base in front of them.
    const QJsonObject record = s.fileObject(file, QString());
    const QString transUrl = record.value(QStringLiteral("transurl")).toString();
    const QString zipUrl = record.value(QStringLiteral("trans_zip_url")).toString();
    // The function returned may run after the drive has changed, so it holds copies and no
    // reference to the entry.
    const QString path = file.path;
    const int status = file.transStatus;
    return [transUrl, zipUrl, path, status](const QString &base) {
        // An empty address stays empty; with the base in front it would look like a real one.
        const auto below = [&base](const QString &relative) {
            return relative.isEmpty() ? relative : base + relative;
        };
        return QJsonObject{{QStringLiteral("filepath"), path},
                           {QStringLiteral("trans_status"), status},
                           {QStringLiteral("upload_status"), 2},
                           {QStringLiteral("trans_result_code"), 0},
                           {QStringLiteral("trans_url"), below(transUrl)},
                           {QStringLiteral("trans_result_msg"), QString()},
                           {QStringLiteral("trans_zip_url"), below(zipUrl)}};
    };
}

// Runs later on the service's thread and takes the state's lock itself, so it must not be called
// while that lock is held.
void finishTranscoding(const std::weak_ptr<DemoState> &weak,
                       unsigned int owner,
                       const QString &path)
{
    const std::shared_ptr<DemoState> state = weak.lock();
    if (!state)
        return;
    QMutexLocker locker(&state->lock);
    // Looked up afresh by path, because the drive may have grown or shrunk since the conversion
    // was scheduled and a pointer kept from then could dangle.
    DemoDriveEntry *file = state->entry(path, owner);
    if (!file || file->transStatus != 1)
        return; // deleted or replaced meanwhile
    file->transStatus = 2;
    state->push(owner, 119, fileStatus(*state, *file));
}

// An upload the pre-check asked for becomes a drive entry in the folder it named.
void takeUpload(const std::weak_ptr<DemoState> &weak, const FileStore::CompletedUpload &upload)
{
    const std::shared_ptr<DemoState> state = weak.lock();
    if (!state)
        return;
    const unsigned int owner = upload.request.header("X-Marlo-Uid").toUInt();
    const QString path = QString::fromUtf8(upload.request.header("X-Marlo-Filepath"));
    QFile file(upload.path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The bytes are read before the lock is taken, so a large file does not hold up the routes.
    const QByteArray bytes = file.readAll();

    QMutexLocker locker(&state->lock);
    // Taking the pair out is also the test: an upload without a pre-check, or a second one after
    // the pair was used, makes no entry.
    if (!state->expectedUploads().remove(qMakePair(owner, path)))
        return;
    auto &drive = state->drive();
    // Keeps one entry per owner and path. Another user's file at the same path stays.
    drive.erase(
        std::remove_if(drive.begin(), drive.end(),
                       [&](const DemoDriveEntry &e) { return e.path == path && e.owner == owner; }),
        drive.end());
    DemoDriveEntry entry;
    entry.path = path;
    entry.owner = owner;
    entry.created = unsigned(QDateTime::currentSecsSinceEpoch());
    entry.size = unsigned(bytes.size());
    entry.storeKey = upload.fileKey;
    entry.md5 =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    entry.transStatus = DemoState::isTranscoded(path) ? 1 : 2;
    entry.kept = true;
    drive << entry;
    state->keepDrive();
    if (entry.transStatus != 1)
        return;
    // Clients hear of the file twice: 118 now, while it converts, and 119 from finishTranscoding.
    // Files that need no conversion send neither.
    state->push(owner, 118, fileStatus(*state, entry));
    // Called with the lock still held, as scheduleTranscodeEnd requires. The closure holds the
    // state weakly, so a pending conversion does not keep it alive.
    state->scheduleTranscodeEnd([weak, owner, path] { finishTranscoding(weak, owner, path); });
}

} // namespace

// Call this from outside a route, since restoring takes the state's lock. The path has to be set
// before the restore, and the store must already know its completed files, because entries whose
// bytes it cannot find are not taken back.
void linkUploadsToDrive(FileStore &store,
                        const std::shared_ptr<DemoState> &state,
                        const QString &keptFile)
{
    if (!keptFile.isEmpty()) {
        state->setKeptDriveFile(keptFile);
        state->restoreKeptDrive([&store](const QString &key) { return store.storedFile(key); });
    }
    // The store's listener holds the state weakly, so the store does not prolong its life; uploads
    // that finish after the state is gone are ignored by takeUpload.
    const std::weak_ptr<DemoState> weak = state;
    store.setCompletionListener(
        [weak](const FileStore::CompletedUpload &upload) { takeUpload(weak, upload); });
}

void registerDriveRoutes(LocalService &service, const std::shared_ptr<DemoState> &state)
{
    const QString post = QStringLiteral("POST");
    const QString drive = QStringLiteral("/api/v1/netdisk/");
    // addDemoRoute runs each handler under the state's lock, so the functions above use the drive
    // without locking and must not take the lock again.
    const auto on = [&](const QString &path, DemoRoute route) {
        addDemoRoute(service, state, post, drive + path, std::move(route));
    };
    on(QStringLiteral("cd"),
       [](DemoState &s, const DemoCall &call) { return listFolder(s, call, false); });
    on(QStringLiteral("cd_pc"),
       [](DemoState &s, const DemoCall &call) { return listFolder(s, call, true); });
    on(QStringLiteral("get_file"), &getFile);
    on(QStringLiteral("create_dir"), &createDir);
    on(QStringLiteral("del_dir"),
       [](DemoState &s, const DemoCall &call) { return deleteEntry(s, call, true); });
    on(QStringLiteral("del_file"),
       [](DemoState &s, const DemoCall &call) { return deleteEntry(s, call, false); });
    on(QStringLiteral("move_file"), &moveEntry);
    on(QStringLiteral("trans_code"), &transCode);
    on(QStringLiteral("upload_file"), &uploadPreCheck);
    on(QStringLiteral("preload_md5"), &preloadMd5);
    on(QStringLiteral("get_record_url"), &recordUrl);
}

} // namespace Test
} // namespace LS
