#pragma once

#include <QString>

namespace LS {

// The logged-in user and the per-account folders. Exists only while somebody is
// logged in; fetch it through Get() at each use and keep no pointer.
class UserConfig
{
public:
    static UserConfig *Create(const QString &account);
    static UserConfig *Get();
    static void Destroy();

    QString GetAccount() const { return m_account; }
    quint32 GetUid() const { return m_uid; }
    QString GetToken() const { return m_token; }

    void SetAccount(const QString &account) { m_account = account; }
    void SetUid(quint32 uid) { m_uid = uid; }
    void SetToken(const QString &token) { m_token = token; }

    QString GetUserConfigDir() const { return m_userConfigDir; }
    QString GetCWSaveDir() const;
    QString GetTempDataSaveDir() const { return m_tempDir; }

private:
    explicit UserConfig(const QString &account);

    QString m_userConfigDir;
    QString m_account;
    quint32 m_uid = 0;
    QString m_token;
    QString m_coursewareDir;
    QString m_tempDir;
};

} // namespace LS
