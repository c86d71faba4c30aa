/*
 * Plays the user service: login by password or by code, keep-alive, nick names, pictures and user
 * info, for a fixed set of demo accounts. A login creates a token in the shared UserState; later
 * requests send uid and token as headers, and sessionUid turns them back into an account or 0.
 * Every handler runs under the state's mutex, taken where the routes are registered, so the
 * functions here rely on it being held. Only the tokens can outlive a restart, in the session
 * file; nick names, pictures and code times are kept in memory.
 */
#include "UserServiceRoutes.h"

#include "LocalService.h"
#include "ServiceClientRoutes.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QUuid>

#include <memory>

namespace LS {
namespace Test {
namespace {

const QString kUserBase = QStringLiteral("/api/v1/user/");
// Shorter than the lifetime, so a new code can be asked for while the previous request still
// counts.
const int kCodeCooldownSecs = 60;
const int kCodeLifetimeSecs = 300;

// Result codes of the user service.
enum Code {
    Ok = 0,
    EmptyAccountOrPassword = 8,
    RequestCheckFailed = 9,
    WrongAccountOrPassword = 11,
    UnknownAccount = 12,
    InvalidParam = 16,
    WaitMoment = 43,
    WrongCode = 44,
    CodeExpired = 51,
};

QString md5Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

// The value the client sends to show the request comes from it.
QString requestCheck(const QString &phone, const QString &version, const QString &ctype)
{
    // Ends in upper case, and callers compare case-sensitively, so a client has to send upper-case
    // digits.
    return md5Hex((phone + QLatin1Char('|') + version + QLatin1Char('|') + ctype).toLatin1())
        .toUpper();
}

// Shared by all handlers and by the returned session check. The members and helpers do no locking
// of their own; the mutex is not recursive, so taking it again inside a handler would deadlock.
struct UserState
{
    QMutex mutex;
    // This state's own copy: a changed nick name lasts as long as the state and starts over with
    // the next one.
    QList<DemoAccount> accounts = demoAccounts();
    LocalService *service = nullptr;
    QHash<quint32, QString> photos;     // uid -> the picture's path below the service's root
    QHash<QString, quint32> sessions;   // token -> uid
    QString sessionFile;                // where sessions outlive a restart; empty: nowhere
    QHash<QString, qint64> codeSentAt;  // phone -> seconds
    QHash<QString, QByteArray> avatars; // file key -> picture

    // Gives a pointer into accounts, or null for an unknown phone. It stays usable as long as the
    // list is not added to, reordered or replaced.
    DemoAccount *byPhone(const QString &phone)
    {
        for (DemoAccount &account : accounts) {
            if (account.phone == phone)
                return &account;
        }
        return nullptr;
    }
    DemoAccount *byUid(quint32 uid)
    {
        for (DemoAccount &account : accounts) {
            if (account.uid == uid)
                return &account;
        }
        return nullptr;
    }
};

ScriptedReply jsonReply(const QJsonObject &object)
{
    return ScriptedReply::json(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

ScriptedReply codeReply(int code, const QString &msg = QString())
{
    QJsonObject object{{QStringLiteral("code"), code}};
    if (!msg.isEmpty())
        object.insert(QStringLiteral("msg"), msg);
    return jsonReply(object);
}

// Runs before the routes exist, so it needs no lock. A missing or unreadable file, or one that
// holds no JSON object, simply leaves no sessions.
void loadSessions(UserState &state)
{
    QFile file(state.sessionFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = saved.constBegin(); it != saved.constEnd(); ++it) {
        const quint32 uid = quint32(it.value().toDouble());
        // 0 means "no session" throughout, so an entry that is not a usable number is dropped.
        if (uid != 0)
            state.sessions.insert(it.key(), uid);
    }
}

// The tokens are secrets: the file is written whole and readable by its owner only.
void saveSessions(const UserState &state)
{
    if (state.sessionFile.isEmpty())
        return;
    QJsonObject saved;
    for (auto it = state.sessions.constBegin(); it != state.sessions.constEnd(); ++it)
        saved.insert(it.key(), qint64(it.value()));
    // QSaveFile replaces the old file only on commit, so a failed write keeps the earlier
    // sessions. Permissions are narrowed before any token is written. A failure is only logged,
    // and the login goes on with the session in memory.
    QSaveFile file(state.sessionFile);
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        file.write(QJsonDocument(saved).toJson(QJsonDocument::Compact)) < 0 || !file.commit())
        qWarning("Cannot keep the sessions in %s", qPrintable(state.sessionFile));
}

// A user's picture, by the address the asker reached the service at; empty without one.
QString photoUrl(const UserState &state, quint32 uid, const RecordedRequest &request)
{
    // Stored paths carry no host, so the same picture gets the address that suits each asker. They
    // have no leading slash either; the base address has to end in one.
    const QString path = state.photos.value(uid);
    return path.isEmpty() ? path : state.service->baseUrlFor(request) + path;
}

QJsonObject
loginAnswer(UserState &state, const DemoAccount &account, const RecordedRequest &request)
{
    // Each login adds a session and leaves the account's earlier tokens valid, so one person can
    // be logged in on several clients. Id128 gives 32 hex digits without braces or dashes.
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    state.sessions.insert(token, account.uid);
    saveSessions(state);
    return QJsonObject{
        {QStringLiteral("code"), Ok},
        {QStringLiteral("msg"), QStringLiteral("ok")},
        {QStringLiteral("uid"), qint64(account.uid)},
        {QStringLiteral("phoneno"), account.phone},
        {QStringLiteral("token"), token},
        {QStringLiteral("photo_url"), photoUrl(state, account.uid, request)},
        {QStringLiteral("nick_name"), account.nickName},
        {QStringLiteral("biz_role"), account.bizRole},
        {QStringLiteral("biz_type"), account.bizType},
        {QStringLiteral("monitor"), account.monitor},
    };
}

bool isLiveSession(const UserState &state, quint32 uid, const QString &token)
{
    const auto it = state.sessions.constFind(token);
    // The token must belong to the uid that is claimed; a live token sent with another uid fails.
    return it != state.sessions.constEnd() && it.value() == uid && uid != 0;
}

// The uid of a request whose uid and token headers name a live session; 0 otherwise.
quint32 sessionUid(UserState &state, const RecordedRequest &request)
{
    const QString token = QString::fromUtf8(request.header("ls-token"));
    // A missing or malformed number becomes 0, which isLiveSession turns down.
    const quint32 uid = request.header("ls-uid").toUInt();
    return isLiveSession(state, uid, token) ? uid : 0;
}

ScriptedReply unauthorised()
{
    // Carries HTTP status 401, while refusals made by codeReply keep status 200 and tell the
    // result only in the body.
    return ScriptedReply::json(R"({"code":3,"msg":"token invalid"})", 401);
}

QJsonObject bodyOf(const RecordedRequest &request)
{
    // A body that is not a JSON object yields an empty one, so its fields read as empty and the
    // handlers' own checks deal with them.
    return QJsonDocument::fromJson(request.body).object();
}

ScriptedReply login(UserState &state, const RecordedRequest &request)
{
    const QJsonObject body = bodyOf(request);
    const QString phone = body.value(QLatin1String("phone")).toString();
    const QString pwd = body.value(QLatin1String("pwd")).toString();
    if (phone.isEmpty() || pwd.isEmpty())
        return codeReply(EmptyAccountOrPassword);
    const DemoAccount *account = state.byPhone(phone);
    if (!account)
        return codeReply(UnknownAccount);
    // Accepts the MD5 of the password or the service's own form. The second is what codeLogin
    // returns as "pwd", so a client that logged in by code can use it for later password logins.
    if (pwd != md5Hex(account->password.toLatin1()) && pwd != servicePasswordForm(*account))
        return codeReply(WrongAccountOrPassword);
    return jsonReply(loginAnswer(state, *account, request));
}

ScriptedReply getMsgCode(UserState &state, const RecordedRequest &request)
{
    const QJsonObject body = bodyOf(request);
    const QString phone = body.value(QLatin1String("phone")).toString();
    if (body.value(QLatin1String("verify_code")).toString() !=
        requestCheck(phone, body.value(QLatin1String("ver")).toString(),
                     body.value(QLatin1String("ctype")).toString()))
        return codeReply(RequestCheckFailed);
    if (!state.byPhone(phone))
        return codeReply(UnknownAccount);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const auto sent = state.codeSentAt.constFind(phone);
    // Sent at second 1000 and asked again at 1015, cd_secs is 60 - 15 = 45. From 1060 on the
    // request is accepted.
    if (sent != state.codeSentAt.constEnd() && now - sent.value() < kCodeCooldownSecs) {
        return jsonReply(
            {{QStringLiteral("code"), WaitMoment},
             {QStringLiteral("cd_secs"), int(kCodeCooldownSecs - (now - sent.value()))}});
    }
    // Only the time is recorded, since the code itself is fixed. It starts both the cooldown and
    // the lifetime.
    state.codeSentAt.insert(phone, now);
    return codeReply(Ok);
}

ScriptedReply codeLogin(UserState &state, const RecordedRequest &request)
{
    const QJsonObject body = bodyOf(request);
    const QString phone = body.value(QLatin1String("phone")).toString();
    if (body.value(QLatin1String("verify_code")).toString() !=
        requestCheck(phone, body.value(QLatin1String("ver")).toString(),
                     body.value(QLatin1String("ctype")).toString()))
        return codeReply(RequestCheckFailed);
    const DemoAccount *account = state.byPhone(phone);
    if (!account)
        return codeReply(UnknownAccount);
    const auto sent = state.codeSentAt.constFind(phone);
    // A phone that never asked for a code gets the same answer as one whose code is too old.
    // Exactly 300 seconds still passes.
    if (sent == state.codeSentAt.constEnd() ||
        QDateTime::currentSecsSinceEpoch() - sent.value() > kCodeLifetimeSecs)
        return codeReply(CodeExpired);
    // A wrong code leaves the entry in place, so the user can try again until the lifetime ends.
    if (body.value(QLatin1String("code")).toString() != demoVerificationCode())
        return codeReply(WrongCode);
    // Makes the code good for one login. It also ends the cooldown, so a new code can be asked for
    // at once.
    state.codeSentAt.remove(phone);
    QJsonObject answer = loginAnswer(state, *account, request);
    answer.insert(QStringLiteral("pwd"), servicePasswordForm(*account));
    return jsonReply(answer);
}

ScriptedReply keepAlive(UserState &state, const RecordedRequest &request)
{
    if (!sessionUid(state, request))
        return unauthorised();
    // Sends back the same token, neither renewed nor extended. The time is in seconds here, unlike
    // the milliseconds of get_class_tool.
    return jsonReply({{QStringLiteral("code"), Ok},
                      {QStringLiteral("token"), QString::fromUtf8(request.header("ls-token"))},
                      {QStringLiteral("server_now_ts"), QDateTime::currentSecsSinceEpoch()}});
}

ScriptedReply uploadPhoto(UserState &state, const RecordedRequest &request)
{
    const quint32 uid = sessionUid(state, request);
    if (!uid)
        return unauthorised();
    const QString key = QString::fromUtf8(request.header("X-Key-Filekey"));
    // The key becomes the last part of the picture's address, so it must be a single path segment.
    // The picture is the raw body, not JSON.
    if (!key.startsWith(QLatin1String("avatar_")) || key.contains(QLatin1Char('/')) ||
        request.body.isEmpty())
        return codeReply(InvalidParam);
    // The bytes are stored by key and the uid only points to them, so a new upload under the same
    // key replaces what the old address shows.
    state.avatars.insert(key, request.body);
    state.photos.insert(uid, QStringLiteral("avatars/") + key);
    return jsonReply(
        {{QStringLiteral("code"), Ok}, {QStringLiteral("url"), photoUrl(state, uid, request)}});
}

ScriptedReply updateNickname(UserState &state, const RecordedRequest &request)
{
    const quint32 uid = sessionUid(state, request);
    if (!uid)
        return unauthorised();
    const QString nick = bodyOf(request).value(QLatin1String("nick_name")).toString();
    // Trimming serves the emptiness check only; the name is stored with its spaces.
    if (nick.trimmed().isEmpty())
        return codeReply(InvalidParam);
    state.byUid(uid)->nickName = nick;
    return codeReply(Ok);
}

ScriptedReply getUserInfo(UserState &state, const RecordedRequest &request)
{
    if (!sessionUid(state, request))
        return unauthorised();
    QJsonArray infos;
    const QJsonArray uids = bodyOf(request).value(QLatin1String("uids")).toArray();
    for (const QJsonValue &uid : uids) {
        const DemoAccount *account = state.byUid(quint32(uid.toDouble()));
        // Unknown uids are left out without an error, so infos can be shorter than the request.
        // The rest keep the request's order, repeats included.
        if (!account)
            continue;
        infos.append(
            QJsonObject{{QStringLiteral("uid"), qint64(account->uid)},
                        {QStringLiteral("photo_url"), photoUrl(state, account->uid, request)},
                        {QStringLiteral("nick_name"), account->nickName}});
    }
    return jsonReply({{QStringLiteral("code"), Ok}, {QStringLiteral("infos"), infos}});
}

ScriptedReply newEvent(UserState &state, const RecordedRequest &request)
{
    if (!sessionUid(state, request))
        return unauthorised();
    // Only checks that the event has a numeric id; nothing about it is kept.
    if (!bodyOf(request).value(QLatin1String("EventID")).isDouble())
        return codeReply(InvalidParam);
    return codeReply(Ok);
}

// Needs no session, so a picture loads from its plain address. "/avatars/avatar_7" looks up
// "avatar_7".
ScriptedReply avatar(UserState &state, const RecordedRequest &request)
{
    const QString key = request.path.mid(int(qstrlen("/avatars/")));
    const auto it = state.avatars.constFind(key);
    if (it == state.avatars.constEnd())
        return ScriptedReply::text("not found", 404);
    ScriptedReply reply;
    reply.body = it.value();
    // The upload's own type is not recorded, so every picture goes out as plain bytes.
    reply.setHeader("Content-Type", "application/octet-stream");
    return reply;
}

} // namespace

QList<DemoAccount> demoAccounts()
{
    // The people the class routes know, so a login and its classes name the same person.
    const auto account = [](const DemoPerson &person, int bizRole, int monitor) {
        // Values go by position, so they must follow the order of DemoAccount's members. Phones
        // are plain digits, but the names hold Chinese text and need UTF-8.
        return DemoAccount{QString::fromLatin1(person.phone),
                           QStringLiteral("123456"),
                           person.uid,
                           QString::fromUtf8(person.nickName),
                           bizRole,
                           1,
                           monitor};
    };
    return {
        account(kDemoTeacher, 1, 0),
        account(kDemoStudent, 2, 0),
        account(kDemoSupervisor, 3, 1),
        account(kDemoStudent2, 2, 0),
    };
}

QString demoVerificationCode()
{
    return QStringLiteral("1234");
}

QString servicePasswordForm(const DemoAccount &account)
{
    // The phone is part of the hash, so accounts that share a password still get different forms,
    // and the prefix sets it apart from the plain MD5 that login also takes.
    return md5Hex(
        (QStringLiteral("service-form:") + account.phone + QLatin1Char(':') + account.password)
            .toUtf8());
}

// Creates the state and hands shares of it to the handlers and the returned check, so it lives
// until the last of them goes. The state points back to the service without owning it.
SessionCheck registerUserServiceRoutes(LocalService &service, const QString &sessionFile)
{
    auto state = std::make_shared<UserState>();
    state->sessionFile = sessionFile;
    state->service = &service;
    if (!sessionFile.isEmpty())
        loadSessions(*state);
    // Wraps a handler so that the lock is held for its whole run. Handlers can therefore use
    // pointers and iterators into the state until they return.
    const auto route = [&service,
                        state](const QString &path,
                               ScriptedReply (*handler)(UserState &, const RecordedRequest &)) {
        service.addHandler(QStringLiteral("POST"), path,
                           [state, handler](const RecordedRequest &r) {
                               QMutexLocker locker(&state->mutex);
                               return handler(*state, r);
                           });
    };
    route(kUserBase + QStringLiteral("login"), &login);
    route(kUserBase + QStringLiteral("code_login"), &codeLogin);
    route(kUserBase + QStringLiteral("get_msg_code"), &getMsgCode);
    route(kUserBase + QStringLiteral("keepalive"), &keepAlive);
    route(kUserBase + QStringLiteral("update_nickname"), &updateNickname);
    route(kUserBase + QStringLiteral("get_user_info"), &getUserInfo);
    route(QStringLiteral("/api/v1/statics/new_event"), &newEvent);
    service.addHandler(QStringLiteral("POST"), kUserBase + QStringLiteral("upload_photo"),
                       [state](const RecordedRequest &r) {
                           QMutexLocker locker(&state->mutex);
                           return uploadPhoto(*state, r);
                       });
    service.addPrefixHandler(QStringLiteral("GET"), QStringLiteral("/avatars/"),
                             [state](const RecordedRequest &r) {
                                 QMutexLocker locker(&state->mutex);
                                 return avatar(*state, r);
                             });
    // Lets other routes ask whether a uid and token are live. It takes the same lock, so it must
    // not be called from inside one of the handlers above.
    return [state](quint32 uid, const QString &token) {
        QMutexLocker locker(&state->mutex);
        return isLiveSession(*state, uid, token);
    };
}

} // namespace Test
} // namespace LS
