/*
 * Keeps the demo service's world in memory: the courses, the drive, the cached facts about content
 * files and the hooks for push messages and transcoding. The constructor fills in the demo data,
 * and uploads kept from an earlier run are merged over it afterwards. A request passes through the
 * wrapper that addDemoRoute installs, which parses it, holds the state's lock while the route runs
 * and serialises the reply. The lookups, object builders and push take no lock themselves and
 * count on that one, while the setters and the restore lock on their own. Pointers and references
 * handed out point into the live lists, so they should not be kept across an append or erase.
 */
#include "DemoState.h"

#include "LocalService.h"
#include "ServiceClientRoutes.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cctype>

namespace LS {
namespace Test {
namespace {

constexpr qint64 kMinute = 60;

const DemoPerson kPeople[] = {kDemoTeacher, kDemoStudent, kDemoStudent2, kDemoSupervisor};

QString suffixOf(const QString &path)
{
    // Lower case makes "A.PDF" and "a.pdf" alike. A path without a dot, such as the folder "/课件/",
    // gives an empty suffix, which matches neither list below.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.mid(dot + 1).toLower();
}

bool isSlideDeck(const QString &path)
{
    static const QStringList suffixes{"pptx", "ppt", "pptm", "zip"};
    return suffixes.contains(suffixOf(path));
}

// The path below the content prefix that a URL of this service names; empty for others.
QString contentPathOf(const QString &url, const QString &base)
{
    // The base ends with "/", so a URL of base + "cdn/drive/a.zip" gives "drive/a.zip". Nothing is
    // percent-decoded here.
    const QString prefix = base + QStringLiteral("cdn/");
    return url.startsWith(prefix) ? url.mid(prefix.size()) : QString();
}

} // namespace

// Tells whether fileObject may fill in "transurl". PDF and PNG files are in neither list, so
// theirs stays empty even when their status is 2.
bool DemoState::isTranscoded(const QString &path)
{
    static const QStringList others{"doc", "docx", "mp3", "wav", "wma", "aac",  "flac", "m4a",
                                    "oga", "opus", "mp4", "3gp", "mpg", "mpeg", "avi",  "flv",
                                    "wmv", "m4v",  "mov", "ogg", "ogv", "webm"};
    return isSlideDeck(path) || others.contains(suffixOf(path));
}

DemoState::DemoState(LocalService *service) : m_service(service)
{
    // Rounded down to a whole minute, so course times have no odd seconds: 1000 s becomes 1000 /
    // 60 * 60 = 960 s. All demo times are offsets from this one moment, so they fit the day the
    // service is started.
    const qint64 epoch = QDateTime::currentSecsSinceEpoch() / kMinute * kMinute;
    const unsigned int t = kDemoTeacher.uid;
    const unsigned int s1 = kDemoStudent.uid;
    const unsigned int s2 = kDemoStudent2.uid;
    // Returns a reference into m_courses for the extra fields to be set. Finish with it before the
    // next call, because another append may move the courses.
    const auto demo = [this](const DemoCourseIds &ids, const char *name, qint64 start,
                             int duration) -> DemoCourse & {
        DemoCourse c;
        c.id = QLatin1String(ids.id);
        c.room = ids.room;
        c.invite = QLatin1String(ids.invite);
        c.name = QString::fromUtf8(name);
        c.start = start;
        c.duration = duration;
        c.host = kDemoTeacher.uid;
        m_courses << c;
        return m_courses.last();
    };

    // Started ten minutes ago and lasts 45, so flagOf reports it as running for about the next 35
    // minutes of the service's life.
    DemoCourse &live = demo(kDemoLive, "数学：分数的加减", epoch - 10 * kMinute, 45 * 60);
    live.members = {s1, s2};
    live.classMode = 2;
    // Only a drive path. It is looked up when courseObject builds a reply, so the entry may be
    // added later than the course.
    live.mate = QStringLiteral("/课件/第一课.pdf");
    live.praises = {{s1, 2}, {s2, 1}};

    // Two hours ahead, so flagOf gives 0 at first and turns to 2 once 30 minutes or less remain.
    DemoCourse &soon = demo(kDemoSoon, "语文：古诗两首", epoch + 120 * kMinute, 40 * 60);
    soon.members = {s1};
    soon.subject = 2;

    DemoCourse &past = demo(kDemoPast, "英语：自然拼读", epoch - 24 * 60 * kMinute, 45 * 60);
    past.members = {s1, s2};
    past.subject = 3;
    past.recorded = true;
    past.done = true;

    DemoCourse &trial = demo(kDemoTrial, "试听课", epoch + 24 * 60 * kMinute, 30 * 60);
    trial.members = {s2};
    trial.classType = 1;
    trial.classMode = 3;
    Q_UNUSED(t)

    const unsigned int created = unsigned(epoch - 3 * 24 * 60 * kMinute);
    const QString publicFolder = QString::fromUtf8(kDemoPublicFolder);
    // Owner 0 marks a public entry, which entry() finds for every user. The size, checksum and
    // store key are not set here: without a store key, the first two are read from the content
    // file when asked for.
    const auto add = [&](const QString &path, bool dir, unsigned int owner) {
        DemoDriveEntry e;
        e.path = path;
        e.dir = dir;
        e.owner = owner;
        e.isPublic = owner == 0;
        e.created = created;
        m_drive << e;
    };
    // Folder paths end with "/", as the service names them.
    add(QStringLiteral("/课件/"), true, kDemoTeacher.uid);
    add(QStringLiteral("/课件/第一课.pdf"), false, kDemoTeacher.uid);
    add(QStringLiteral("/课件/分数练习.pptx"), false, kDemoTeacher.uid);
    add(QStringLiteral("/截图/"), true, kDemoTeacher.uid);
    add(QStringLiteral("/欢迎.png"), false, kDemoTeacher.uid);
    add(publicFolder + QLatin1Char('/'), true, 0);
    add(publicFolder + QStringLiteral("/课堂规范.pdf"), false, 0);
}

// Works on its own copy of the object and replaces any "code" or "msg" the caller had put in it.
QJsonObject DemoState::ok(QJsonObject object)
{
    object.insert(QStringLiteral("code"), 0);
    object.insert(QStringLiteral("msg"), QStringLiteral("ok"));
    return object;
}

QJsonObject DemoState::refused(int code, const QString &msg)
{
    return {{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}};
}

// A missing key or a value that is not a string gives an empty string, so a number sent as the
// value reads as empty too.
QString DemoState::str(const QJsonObject &body, const char *key)
{
    return body.value(QLatin1String(key)).toString();
}

// Goes through double, as JSON numbers do, so integers are exact up to 2^53. A missing key or a
// number sent as a string gives 0.
qint64 DemoState::num(const QJsonObject &body, const char *key)
{
    return qint64(body.value(QLatin1String(key)).toDouble());
}

// The result points into the constant table and stays valid; an unknown uid gives null, which
// callers must check.
const DemoPerson *DemoState::person(unsigned int uid)
{
    for (const DemoPerson &p : kPeople) {
        if (p.uid == uid)
            return &p;
    }
    return nullptr;
}

const DemoPerson *DemoState::personByPhone(const QString &phone)
{
    for (const DemoPerson &p : kPeople) {
        if (QLatin1String(p.phone) == phone)
            return &p;
    }
    return nullptr;
}

DemoCourse *DemoState::course(const QString &id)
{
    for (DemoCourse &c : m_courses) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

DemoCourse *DemoState::courseByRoom(unsigned int room)
{
    for (DemoCourse &c : m_courses) {
        if (c.room == room)
            return &c;
    }
    return nullptr;
}

// The id and room come from running counters and the invite follows from the room: room 1234 would
// get "701234". No members are set, so takesPart is true for the host alone until the caller adds
// some. The reference is good until the next append.
DemoCourse &DemoState::addCourse(const QString &name, qint64 start, int duration, unsigned int host)
{
    DemoCourse c;
    c.id = QString::number(2002000 + m_nextCourse++);
    c.room = m_nextRoom++;
    c.invite = QString::number(700000 + c.room);
    c.name = name;
    c.start = start;
    c.duration = duration;
    c.host = host;
    m_courses << c;
    return m_courses.last();
}

// The host is tested separately because the demo courses do not list the host among the members;
// the member counts sent to the client leave the host out as well.
bool DemoState::takesPart(const DemoCourse &c, unsigned int uid)
{
    return c.host == uid || c.members.contains(uid);
}

// Gives 1 for over, 3 for running, 2 for starting within 30 minutes and 0 for later. A 40-minute
// course at 10:00 is 0 at 9:29, 2 from 9:30, 3 from 10:00 and 1 from 10:40. The done mark is
// tested first, so a course closed early counts as over at once.
int DemoState::flagOf(const DemoCourse &c)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (c.done || now >= c.start + c.duration)
        return 1;
    if (now >= c.start)
        return 3;
    return c.start - now <= 30 * kMinute ? 2 : 0;
}

QJsonObject DemoState::courseObject(const DemoCourse &c, const QString &base)
{
    const DemoPerson *host = person(c.host);
    const QString hostPhone = host ? QString::fromUtf8(host->phone) : QString();
    QJsonObject info{
        {QStringLiteral("create_uid"), qint64(c.host)},
        {QStringLiteral("create_phone"), hostPhone},
        {QStringLiteral("host_uid"), qint64(c.host)},
        {QStringLiteral("host_phone"), hostPhone},
        {QStringLiteral("course_id"), c.id},
        {QStringLiteral("room_id"), qint64(c.room)},
        {QStringLiteral("invitationCode"), c.invite},
        {QStringLiteral("course_name"), c.name},
        {QStringLiteral("course_time"), c.start},
        {QStringLiteral("duration"), c.duration},
        {QStringLiteral("flag"), flagOf(c)},
        {QStringLiteral("isrecord"), c.recorded ? 1 : 0},
        {QStringLiteral("can_give_score"), 1},
        {QStringLiteral("isallowgood"), 1},
        {QStringLiteral("class_type"), c.classType},
        {QStringLiteral("classmode"), c.classMode},
        {QStringLiteral("class_member_cnt"), c.members.size()},
        {QStringLiteral("on_course_cnt"), flagOf(c) == 3 ? c.members.size() : 0},
        {QStringLiteral("stagecount"), 6},
    };
    // The URL, checksum and length all name the same content file. The last two come from one
    // cached read, so they agree with each other.
    if (c.recorded) {
        const QString recording = QStringLiteral("replays/") + c.id + QStringLiteral(".rec");
        info.insert(QStringLiteral("recordurl"),
                    QString(base + QStringLiteral("cdn/") + recording));
        info.insert(QStringLiteral("record_md5"), contentMd5(recording));
        info.insert(QStringLiteral("record_dura"), recordingLengthMs(recording));
    }
    QJsonObject mate;
    // Looked up as the host, not as the user who asks, so students also get the file from the
    // teacher's drive. With no path, or when the entry is gone, "mate_info" stays an empty object.
    if (const DemoDriveEntry *file = c.mate.isEmpty() ? nullptr : entry(c.mate, c.host)) {
        const QJsonObject record = fileObject(*file, base);
        // Empty unless the file is a transcoded slide deck; urlMd5 then returns an empty checksum
        // instead of looking for a file.
        const QString zipUrl = record.value(QStringLiteral("trans_zip_url")).toString();
        mate = {{QStringLiteral("net_path"), c.mate},
                {QStringLiteral("origin_url"), record.value(QStringLiteral("fileurl"))},
                {QStringLiteral("trans_url"), record.value(QStringLiteral("transurl"))},
                {QStringLiteral("trans_status"), record.value(QStringLiteral("trans_status"))},
                {QStringLiteral("trans_zip_url"), zipUrl},
                {QStringLiteral("trans_zip_md5"), urlMd5(zipUrl, base)},
                {QStringLiteral("md5"), fileMd5(*file)}};
    }
    const QJsonObject teacher{
        {QStringLiteral("photo_url"), QString(base + QStringLiteral("cdn/avatars/") +
                                              QString::number(c.host) + QStringLiteral(".png"))},
        {QStringLiteral("nick_name"), host ? QString::fromUtf8(host->nickName) : QString()}};
    return {{QStringLiteral("course_info"), info},
            {QStringLiteral("mate_info"), mate},
            {QStringLiteral("teacher_info"), teacher}};
}

QJsonArray
DemoState::coursesOf(unsigned int uid, bool past, const QString &nameFilter, const QString &base)
{
    QVector<const DemoCourse *> chosen;
    for (const DemoCourse &c : qAsConst(m_courses)) {
        // A course appears in exactly one of the two lists: flag 1 puts it in the past list, any
        // other flag in the upcoming one. It moves over by itself as the clock passes its end.
        if (!takesPart(c, uid) || (flagOf(c) == 1) != past)
            continue;
        if (!nameFilter.isEmpty() && !c.name.contains(nameFilter))
            continue;
        chosen << &c;
    }
    // Upcoming courses soonest first, past ones latest first.
    std::sort(chosen.begin(), chosen.end(), [past](const DemoCourse *a, const DemoCourse *b) {
        // Courses with equal start times come in no fixed order, since std::sort is not stable.
        return past ? a->start > b->start : a->start < b->start;
    });
    QJsonArray list;
    for (const DemoCourse *c : qAsConst(chosen))
        list.append(courseObject(*c, base));
    return list;
}

// Compares the whole path, so a folder is found only with its trailing "/": "/课件/" matches and
// "/课件" does not. The first match wins, be it the user's own or a public one. The pointer is valid
// until m_drive changes.
DemoDriveEntry *DemoState::entry(const QString &path, unsigned int uid)
{
    for (DemoDriveEntry &e : m_drive) {
        if (e.path == path && (e.owner == uid || e.owner == 0))
            return &e;
    }
    return nullptr;
}

// Rewrites the whole list on each call, so deletions are kept as well. Only entries marked kept
// are written, because the constructor makes the demo ones anew. Takes no lock, so the caller must
// hold it.
void DemoState::keepDrive() const
{
    if (m_keptDriveFile.isEmpty())
        return;
    QJsonArray entries;
    for (const DemoDriveEntry &e : m_drive) {
        if (!e.kept)
            continue;
        entries.append(QJsonObject{{QStringLiteral("path"), e.path},
                                   {QStringLiteral("dir"), e.dir},
                                   {QStringLiteral("owner"), qint64(e.owner)},
                                   {QStringLiteral("created"), qint64(e.created)},
                                   {QStringLiteral("size"), qint64(e.size)},
                                   {QStringLiteral("key"), e.storeKey},
                                   {QStringLiteral("md5"), e.md5}});
    }
    // QSaveFile replaces the old file only on commit, so a failed write leaves the previous list
    // in place. The failure is logged and the drive in memory goes on unchanged.
    QSaveFile file(m_keptDriveFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(entries).toJson()) < 0 ||
        !file.commit())
        qWarning("The drive could not be kept in %s", qPrintable(m_keptDriveFile));
}

// Merges the kept entries over the demo drive. storedFile turns a store key into the path of its
// data, and an empty answer means the data is gone. Must run after the constructor has added the
// demo entries, because it replaces or keeps those.
void DemoState::restoreKeptDrive(const std::function<QString(const QString &)> &storedFile)
{
    QMutexLocker locker(&lock);
    QFile file(m_keptDriveFile);
    if (m_keptDriveFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    // Text that is not a JSON array gives an empty one, so a damaged file restores nothing.
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();
    // The parent folder with its trailing "/": "/a/b/c.pdf" gives "/a/b/", then "/a/", then "/",
    // whose length of 1 ends the loop below.
    const auto folderOf = [](QString path) {
        if (path.endsWith(QLatin1Char('/')))
            path.chop(1);
        return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    };
    for (const QJsonValue &value : entries) {
        const QJsonObject o = value.toObject();
        DemoDriveEntry e;
        e.path = o.value(QStringLiteral("path")).toString();
        e.dir = o.value(QStringLiteral("dir")).toBool();
        e.owner = unsigned(o.value(QStringLiteral("owner")).toDouble());
        e.created = unsigned(o.value(QStringLiteral("created")).toDouble());
        e.size = unsigned(o.value(QStringLiteral("size")).toDouble());
        e.storeKey = o.value(QStringLiteral("key")).toString();
        e.md5 = o.value(QStringLiteral("md5")).toString();
        e.kept = true;
        // Drops an entry that breaks the drive's rules: an absolute path longer than "/", a real
        // owner (0 is public), a trailing "/" on folders and on nothing else, and stored data
        // behind each file.
        if (!e.path.startsWith(QLatin1Char('/')) || e.path.size() < 2 || e.owner == 0 ||
            e.dir != e.path.endsWith(QLatin1Char('/')) ||
            (!e.dir && (e.storeKey.isEmpty() || storedFile(e.storeKey).isEmpty())))
            continue;
        // Matches the owner too, so a user's file never replaces a public entry or another user's
        // with the same path.
        const auto same =
            std::find_if(m_drive.begin(), m_drive.end(), [&](const DemoDriveEntry &x) {
                return x.path == e.path && x.owner == e.owner;
            });
        // An upload over a demo file replaced it before the restart too.
        if (same != m_drive.end() && e.dir)
            continue;
        if (same != m_drive.end())
            m_drive.erase(same);
        m_drive << e;
        // A folder moved away from under its uploads comes back as the user's own.
        for (QString folder = folderOf(e.path); folder.size() > 1; folder = folderOf(folder)) {
            // Public folders count as present too. For "/x/y/f.pdf" with neither folder there,
            // "/x/y/" and then "/x/" are added; if the list names one of them later, the check
            // above skips it, so the order of entries in the file does not lead to doubles.
            if (entry(folder, e.owner))
                continue;
            DemoDriveEntry made;
            made.path = folder;
            made.dir = true;
            made.owner = e.owner;
            made.created = e.created;
            made.kept = true;
            m_drive << made;
        }
    }
}

// An upload is served by its store key, percent-encoded whole so that a "/" in the key becomes
// "%2F" and stays one path segment. A demo file is served from the content folder; its path
// already begins with "/", so none is added.
QString DemoState::fileUrl(const DemoDriveEntry &file, const QString &base) const
{
    if (!file.storeKey.isEmpty())
        return base + QStringLiteral("files/") +
               QString::fromLatin1(QUrl::toPercentEncoding(file.storeKey));
    return base + QStringLiteral("cdn/drive") + file.path;
}

// A transcoded file is served as it is; a slide deck also as a package of web slides
// (the demo deck's own package, or that of the demo deck for an uploaded one).
QJsonObject DemoState::fileObject(const DemoDriveEntry &file, const QString &base)
{
    const QString url = fileUrl(file, base);
    QString transUrl;
    QString zipUrl;
    // Both URLs stay empty until the status is 2, so a client sees no result before transcoding
    // has ended.
    if (file.transStatus == 2 && isTranscoded(file.path)) {
        transUrl = url;
        if (isSlideDeck(file.path)) {
            // The demo deck leads to "分数练习.pptx.h5/index.html" and "分数练习.pptx.zip", the names the
            // content maker gives its package. An upload has no package of its own, so it borrows
            // this one.
            const QString deck =
                file.storeKey.isEmpty() ? file.path : QStringLiteral("/课件/分数练习.pptx");
            transUrl = base + QStringLiteral("cdn/drive") + deck + QStringLiteral(".h5/index.html");
            zipUrl = base + QStringLiteral("cdn/drive") + deck + QStringLiteral(".zip");
        }
    }
    // The entry of a demo file holds no size, so it is taken from the file on disk; an upload
    // carries its own.
    const qint64 size = file.storeKey.isEmpty() ? contentSize(QStringLiteral("drive") + file.path)
                                                : qint64(file.size);
    return {{QStringLiteral("fileurl"), url},
            {QStringLiteral("filepath"), file.path},
            {QStringLiteral("transurl"), transUrl},
            {QStringLiteral("trans_zip_url"), zipUrl},
            {QStringLiteral("trans_status"), file.transStatus},
            {QStringLiteral("create_time"), qint64(file.created)},
            {QStringLiteral("file_size"), size},
            {QStringLiteral("upload_status"), 2},
            {QStringLiteral("trans_result_code"), 0},
            {QStringLiteral("public"), file.isPublic}};
}

// Reads a content file once and remembers its checksum, size and length. It changes m_content, so
// it too needs the caller to hold the lock.
DemoState::ContentFile DemoState::content(const QString &relative)
{
    const auto known = m_content.constFind(relative);
    if (known != m_content.constEnd())
        return *known;
    ContentFile info;
    QFile file(m_service->contentFile(relative));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        info.md5 =
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
        info.size = bytes.size();
        // A recording's lines start with their time; the last one ends it.
        const QList<QByteArray> lines = bytes.trimmed().split('\n');
        // The first line is a header, so a time needs at least two lines. Trimming first matters:
        // a final line end would leave an empty last line and a length of 0. A last line starting
        // "61000 " gives 61000 ms. Other files get a meaningless value here that nobody asks for.
        if (lines.size() > 1)
            info.recordingMs = lines.last().split(' ').first().toLongLong();
        // Only a successful read is remembered, so a file that could not be opened is tried again
        // next time.
        m_content.insert(relative, info); // content does not change while the service runs
    }
    return info;
}

void DemoState::setPushSink(std::function<void(unsigned int, quint16, const PushBody &)> sink)
{
    QMutexLocker locker(&lock);
    m_push = std::move(sink);
}

// The body is not built here but when the sink asks, because its URLs depend on the host name
// given then. It may run after this call returns, so it must own what it captures. Without a sink
// the message is dropped.
void DemoState::push(unsigned int uid,
                     quint16 messageId,
                     std::function<QJsonObject(const QString &base)> body) const
{
    if (!m_push)
        return;
    // Copied now, so the function handed to the sink does not need this object.
    const quint16 port = m_service->port();
    m_push(uid, messageId, [port, body = std::move(body)](const QString &host) {
        const QString base = QStringLiteral("http://%1/").arg(hostAndPort(host, port));
        return QJsonDocument(body(base)).toJson(QJsonDocument::Compact);
    });
}

// Applies to transcodes scheduled from now on; timers already running keep their old delay.
void DemoState::setTranscodeDelayMs(int ms)
{
    QMutexLocker locker(&lock);
    m_transcodeDelayMs = ms;
}

// Holding affects only transcodes scheduled afterwards. Letting go swaps the waiting list out
// under the lock, so each one is finished once and new ones go to the timer again.
void DemoState::holdTranscoding(bool hold)
{
    QVector<std::function<void()>> released;
    {
        QMutexLocker locker(&lock);
        m_holdTranscoding = hold;
        if (!hold)
            released.swap(m_heldTranscodes);
    }
    // The finishing calls take the lock themselves, so they run queued, not from here.
    for (const std::function<void()> &finish : released)
        QMetaObject::invokeMethod(m_service, finish, Qt::QueuedConnection);
}

// Reads the hold flag and changes the waiting list without locking, so call it with the lock held.
// The service is the timer's context: finish runs in its thread, and not at all if it is destroyed
// first.
void DemoState::scheduleTranscodeEnd(std::function<void()> finish)
{
    if (m_holdTranscoding)
        m_heldTranscodes.append(std::move(finish));
    else
        QTimer::singleShot(m_transcodeDelayMs, m_service, std::move(finish));
}

QString DemoState::fileMd5(const DemoDriveEntry &file)
{
    return file.storeKey.isEmpty() ? contentMd5(QStringLiteral("drive") + file.path) : file.md5;
}

QString DemoState::urlMd5(const QString &url, const QString &base)
{
    return contentMd5(contentPathOf(url, base));
}

QString DemoState::contentMd5(const QString &relative)
{
    // An empty path means there is no such file, as for a URL outside the content prefix, and must
    // not reach the content lookup.
    return relative.isEmpty() ? QString() : content(relative).md5;
}

qint64 DemoState::contentSize(const QString &relative)
{
    return content(relative).size;
}

qint64 DemoState::recordingLengthMs(const QString &relative)
{
    return content(relative).recordingMs;
}

QStringList demoContentRoots()
{
    // Both folders are fixed by the build through macros; the generated content is named before
    // the one in the sources.
    return {QStringLiteral(LS_DEMO_CONTENT_DIR), QStringLiteral(LS_SOURCE_CONTENT_DIR)};
}

// Wraps a route so that it deals only in JSON and the state. The handler shares ownership of the
// state, but holds the service by plain pointer, so the service must outlive it.
void addDemoRoute(LocalService &service,
                  const std::shared_ptr<DemoState> &state,
                  const QString &method,
                  const QString &path,
                  DemoRoute route)
{
    LocalService *owner = &service;
    service.addHandler(method, path, [owner, state, route](const RecordedRequest &request) {
        DemoCall call;
        // A missing or malformed header gives 0, which is no demo person's lookup result but does
        // match public drive entries.
        call.uid = request.header("ls-uid").toUInt();
        call.token = QString::fromUtf8(request.header("ls-token"));
        call.host = owner->hostOf(request);
        // A body that is not a JSON object becomes an empty one, so routes read empty strings and
        // zeros from it.
        call.body = QJsonDocument::fromJson(request.body).object();
        call.base = owner->baseUrlFor(request);
        QJsonObject reply;
        {
            // Routes run one at a time under this lock. They must not call the methods that lock
            // for themselves, such as holdTranscoding or setPushSink, which would ask for it a
            // second time. The reply is serialised after it is released.
            QMutexLocker locker(&state->lock);
            reply = route(*state, call);
        }
        return ScriptedReply::json(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    });
}

} // namespace Test
} // namespace LS
