#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

namespace LS {
namespace Test {

class LocalService;
struct DemoPerson;

// One call as a demo route sees it.
struct DemoCall
{
    unsigned int uid = 0; // from the "ls-uid" header
    QString token;        // from the "ls-token" header
    QString host;         // the host the caller reached the service by, without the port
    QJsonObject body;
    QString base; // "http://<host>:<port>/"
};

struct DemoCourse
{
    QString id; // digits only, as the client's course-id boxes accept
    unsigned int room = 0;
    QString name;
    qint64 start = 0;
    int duration = 0;
    unsigned int host = 0;
    QVector<unsigned int> members;
    int classType = 0;
    int classMode = 0;
    QString invite; // six digits
    int subject = 1;
    QString mate; // drive path of the main courseware
    bool recorded = false;
    bool done = false;
    QMap<unsigned int, int> praises;
};

struct DemoDriveEntry
{
    QString path;
    bool dir = false;
    bool isPublic = false;
    unsigned int created = 0;
    unsigned int size = 0;
    unsigned int owner = 0; // 0: the public area
    QString storeKey;       // an upload kept by the file store; else served from the content
    QString md5;            // of an upload's bytes; content files are hashed when served
    int transStatus = 2;    // 1 converting, 2 converted
    bool kept = false;      // made by a user (an upload or a folder): outlasts a restart
};

// The answer card of one course as the course service keeps it.
struct DemoAnswerCard
{
    int flag = 0; // 0 none, 1 answering, 2 ended
    QStringList options;
    QStringList results;
    qint64 startTs = 0;
    QMap<unsigned int, QString> participants; // uid -> participant key "uid/name"
    QMap<unsigned int, QJsonArray> answers;   // uid -> [{"answer", "answer_ts"}]
};

// The data every demo area shares: the people, the courses, the cloud drive and the
// content the service serves. Routes run one at a time under `lock` (addDemoRoute takes
// it), so an area keeps its own state in its route closures without a lock of its own.
class DemoState
{
public:
    explicit DemoState(LocalService *service);

    QMutex lock;

    static QJsonObject ok(QJsonObject object = {});
    static QJsonObject refused(int code, const QString &msg);
    static QString str(const QJsonObject &body, const char *key);
    static qint64 num(const QJsonObject &body, const char *key);
    static const DemoPerson *person(unsigned int uid);
    static const DemoPerson *personByPhone(const QString &phone);

    // Courses.
    QVector<DemoCourse> &courses() { return m_courses; }
    DemoCourse *course(const QString &id);
    DemoCourse *courseByRoom(unsigned int room);
    DemoCourse &addCourse(const QString &name, qint64 start, int duration, unsigned int host);
    static bool takesPart(const DemoCourse &course, unsigned int uid);
    // 1 over, 2 about to start (within half an hour), 3 running, 0 later.
    static int flagOf(const DemoCourse &course);
    QJsonObject courseObject(const DemoCourse &course, const QString &base);
    QJsonArray
    coursesOf(unsigned int uid, bool past, const QString &nameFilter, const QString &base);

    // Cloud drive.
    QVector<DemoDriveEntry> &drive() { return m_drive; }
    // The entry at that path that the uid may see (its own or a public one).
    DemoDriveEntry *entry(const QString &path, unsigned int uid);
    QJsonObject fileObject(const DemoDriveEntry &file, const QString &base);
    QString fileUrl(const DemoDriveEntry &file, const QString &base) const;
    // The MD5 of the bytes a file's URL serves, and of what a URL of this service serves.
    QString fileMd5(const DemoDriveEntry &file);
    QString urlMd5(const QString &url, const QString &base);

    // Where the entries users made are kept, so that a restarted service lists them again
    // (empty: they last as long as the service). Call keepDrive after each change.
    void setKeptDriveFile(const QString &path) { m_keptDriveFile = path; }
    void keepDrive() const;
    // Takes back the entries an earlier run kept, each upload only while storedFile still
    // finds its bytes by its store key, with the folders that lead to them. Takes the lock.
    void restoreKeptDrive(const std::function<QString(const QString &storeKey)> &storedFile);

    // Whether the service transcodes a file of that name (slide decks, documents, audio
    // and video).
    static bool isTranscoded(const QString &path);
    // Uploads a pre-check asked for, as (uid, drive path), until they complete.
    QSet<QPair<unsigned int, QString>> &expectedUploads() { return m_expectedUploads; }

    // Push messages go to the user's clients once a push channel is linked. The two
    // setters take the lock themselves (call them from outside a route).
    // The sink makes the body for each client from the host that client reached the push
    // channel by; push() makes it from the base URL that names the service by that host.
    using PushBody = std::function<QByteArray(const QString &host)>;
    void setPushSink(
        std::function<void(unsigned int uid, quint16 messageId, const PushBody &body)> sink);
    void push(unsigned int uid,
              quint16 messageId,
              std::function<QJsonObject(const QString &base)> body) const;
    // A body that names no address of the service.
    void push(unsigned int uid, quint16 messageId, const QJsonObject &body) const
    {
        push(uid, messageId, [body](const QString &) { return body; });
    }
    // The user service's sessions, for the service's other channels; any thread.
    void setSessionCheck(std::function<bool(unsigned int uid, const QString &token)> check)
    {
        m_sessionCheck = std::move(check);
    }
    bool isLiveSession(unsigned int uid, const QString &token) const
    {
        return m_sessionCheck && m_sessionCheck(uid, token);
    }
    // How long a new upload of a transcoded kind stays converting.
    void setTranscodeDelayMs(int ms);
    int transcodeDelayMs() const { return m_transcodeDelayMs; }
    // While held, new uploads stay converting whatever the delay, so that a caller can look
    // at them in that state; releasing finishes the held ones on the service's thread.
    // Takes the lock itself.
    void holdTranscoding(bool hold);
    // Runs finish on the service's thread when a new upload's conversion ends: after the
    // delay, or on release while held. Call it with the lock held.
    void scheduleTranscodeEnd(std::function<void()> finish);

    // The MD5 and size of the bytes served at "<content prefix><relative>"; an empty MD5
    // when nothing is served there.
    QString contentMd5(const QString &relative);
    qint64 contentSize(const QString &relative);
    // The length of a recording served there, from its last event.
    qint64 recordingLengthMs(const QString &relative);

    // The answer cards by course id.
    QMap<QString, DemoAnswerCard> &answerCards() { return m_answerCards; }

    LocalService *service() const { return m_service; }

    // Whether the call comes from the logged-in user it names.
    bool hasSession(const DemoCall &call) const { return isLiveSession(call.uid, call.token); }
    // The port of the room host that holds the classes' rooms; 0 when there is none (each
    // client's rooms are then in its own process). Set before the service starts.
    void setRoomHostPort(quint16 port) { m_roomHostPort = port; }
    quint16 roomHostPort() const { return m_roomHostPort; }

private:
    LocalService *const m_service;
    quint16 m_roomHostPort = 0;
    QVector<DemoCourse> m_courses;
    QVector<DemoDriveEntry> m_drive;
    QString m_keptDriveFile;
    struct ContentFile
    {
        QString md5;
        qint64 size = 0;
        qint64 recordingMs = 0;
    };
    ContentFile content(const QString &relative);

    QHash<QString, ContentFile> m_content; // filled on first use
    QSet<QPair<unsigned int, QString>> m_expectedUploads;
    std::function<void(unsigned int, quint16, const PushBody &)> m_push;
    std::function<bool(unsigned int, const QString &)> m_sessionCheck;
    int m_transcodeDelayMs = 3000;
    bool m_holdTranscoding = false;
    QVector<std::function<void()>> m_heldTranscodes;
    unsigned int m_nextRoom = 50100;
    int m_nextCourse = 1;
    QMap<QString, DemoAnswerCard> m_answerCards;
};

// Where the demo content is served from below the content prefix: the folder the build
// generates (pictures, drive files, slide packages, the word list, recordings), then the
// content kept with the sources (domain and upload configuration).
QStringList demoContentRoots();

using DemoRoute = std::function<QJsonObject(DemoState &, const DemoCall &)>;

// Answers `method path` with the route's JSON, run under the state's lock.
void addDemoRoute(LocalService &service,
                  const std::shared_ptr<DemoState> &state,
                  const QString &method,
                  const QString &path,
                  DemoRoute route);

// What each area's routes file exports; its .cmake fragment names it with
// ls_add_demo_routes, and registerServiceClientRoutes calls every one in turn.
using DemoRouteArea = void (*)(LocalService &, const std::shared_ptr<DemoState> &);
// Every area, in the order of their fragments (written by the build).
std::vector<DemoRouteArea> demoRouteAreas();

} // namespace Test
} // namespace LS
