#pragma once

#include <QString>

QT_BEGIN_NAMESPACE
class QUrl;
QT_END_NAMESPACE

namespace LS {

struct LoginResponse;

// Names of the per-account cache folders.
constexpr char COURSEWARE_DIR_NAME[] = "coursewares";
constexpr char REPLAY_DIR_NAME[] = "replays";
constexpr char TEMP_DIR_NAME[] = "temp";

// The business role the user service gives an account; the client only copies it.
enum UserBizRole : int {
    BizRoleNone = 0,
};

// The logged-in user and the per-account folders. Exists only while somebody is
// logged in; fetch it through Get() at each use and keep no pointer.
class UserConfig
{
public:
    static UserConfig *Create(const QString &account);
    static UserConfig *Configure(const LoginResponse &response);
    static UserConfig *Get();
    static void Destroy();

    // Where a picture downloaded from the URL is kept in the temp folder: one file per address.
    static QString UrlToLocalPath(const QUrl &url);
    // Reduces outside text (an account, a file name from a URL) to one harmless path
    // component, so that it never names a place outside its folder.
    static QString SafePathComponent(const QString &name);

    QString GetAccount() const { return m_account; }
    quint32 GetUid() const { return m_uid; }
    QString GetToken() const { return m_token; }
    QString GetPhotoUrl() const { return m_photoUrl; }
    QString GetNickName() const { return m_nickName; }
    UserBizRole GetBizRole() const { return m_bizRole; }
    int GetBizType() const { return m_bizType; }
    int GetMonitorRole() const { return m_monitorRole; }

    void SetAccount(const QString &account) { m_account = account; }
    void SetUid(quint32 uid) { m_uid = uid; }
    void SetToken(const QString &token);
    void SetPhotoUrl(const QString &url) { m_photoUrl = url; }
    void SetNickName(const QString &nickName) { m_nickName = nickName; }
    void SetBizRole(UserBizRole role) { m_bizRole = role; }
    void SetBizType(int type) { m_bizType = type; }
    void SetMonitorRole(int role) { m_monitorRole = role; }

    QString GetUserConfigDir() const { return m_userConfigDir; }
    QString GetCWSaveDir() const;
    QString GetReplayFileSaveDir() const { return m_replayDir; }
    // The recording of a course in the replay folder, "<course id>.rec"; the course id is
    // reduced to one path component, so the file never lies outside that folder.
    QString GetReplayFilePath(const QString &courseId) const;
    QString GetTempDataSaveDir() const { return m_tempDir; }

    // A small INI file per account beside its caches.
    QString GetUserIniDir() const;
    void SaveIniConfig(QString key, QString value);
    int GetIniConfig(QString key);

private:
    explicit UserConfig(const QString &account);

    QString m_userConfigDir;
    QString m_account;
    quint32 m_uid = 0;
    QString m_token;
    QString m_photoUrl;
    QString m_nickName;
    UserBizRole m_bizRole = BizRoleNone;
    int m_bizType = 0;
    QString m_coursewareDir;
    QString m_replayDir;
    QString m_tempDir;
    int m_monitorRole = 0;
};

} // namespace LS
