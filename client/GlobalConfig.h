#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QVariant>

#include <functional>

QT_BEGIN_NAMESPACE
class QObject;
class QSettings;
QT_END_NAMESPACE

namespace LS {

// The per-machine settings in "userdata.ini" in the application-data folder:
// the remembered login, cache folders, chosen devices and display switches.
//
// A remembered password never goes into the file: it lives in the system
// keychain under the account, and the file keeps only the account and the mode.
class GlobalConfig
{
public:
    enum PasswordMode {
        NoPassword = 0,
        EncodedPassword = 1, // the typed password mixed with the account
        ServicePassword = 2, // the password form a code login handed out
    };

    using LoginInfoCallback =
        std::function<void(const QString &account, const QByteArray &pwd, int flag)>;

    static GlobalConfig *GetInstance();
    ~GlobalConfig();

    // Remembers the account at once; the password and its mode follow once the
    // keychain holds the password. Without a keychain the mode stays 0.
    void SetUserLoginInfo(const QString &account, const QByteArray &pwd, int flag);
    // The account and mode as the file holds them; pwd is never a secret here.
    void GetUserLoginInfo(QString &account, QByteArray &pwd, int &flag);
    // The remembered login with its password from the keychain, handed to done
    // on context's thread. A password that cannot be read comes back empty with
    // mode 0, so no automatic login is offered.
    void FetchUserLoginInfo(QObject *context, LoginInfoCallback done);

    void setNickNameInfo(const QString &nickName);
    QString getNickNameInfo();
    void setAvatarInfo(const QString &avatar);
    QString getAvatarInfo();

    QString GetDataCacheDir();
    void SetDataCacheDir(const QString &dir);
    QString GetMediaCacheDir();
    void SetMediaCacheDir(const QString &dir);

    void SetSelectMic(const QString &name);
    QString GetSelectMic();
    void SetSelectSpeaker(const QString &name);
    QString GetSelectSpeaker();
    void SetSelectCamera(const QString &name);
    QString GetSelectCamera();
    void SetDevsDetectedFlag(int flag);
    int GetDevsDetectedFlag();

    void SetUploadOpenHistory(const QString &dir);
    QString GetUploadOpenOpenHistory();

    void SetEnableFaceBeauty(bool enable);
    bool IsFaceBeautyEnabled();
    void SetEnableFaceMirror(bool enable);
    bool IsFaceMirrorEnabled();
    void SetAutoGLEnable(bool enable);
    bool IsAutoGLEnabled();
    void SetHighDpiScalingEnable(bool enable);
    bool IsHighDpiScalingEnabled();

    void SetHighestSuperSwine(int score);
    int GetHighestSuperSwine();

    // How long a keychain operation may take before it counts as failed.
    static constexpr int kKeychainTimeoutMs = 10000;

private:
    GlobalConfig();
    GlobalConfig(const GlobalConfig &) = delete;
    GlobalConfig &operator=(const GlobalConfig &) = delete;

    QVariant value(const QString &group, const QString &key, const QVariant &defaultValue);
    void setValue(const QString &group, const QString &key, const QVariant &value, bool flush);
    void CheckDataCacheDir();
    void WriteLoginEntries(const QString &account, int flag);
    void StorePassword(const QString &account, const QByteArray &pwd, int flag, quint64 generation);
    void ForgetPassword(const QString &account);

    QMutex m_mutex;
    QSettings *m_settings = nullptr;
    QObject *m_jobContext = nullptr;
    quint64 m_loginGeneration = 0;
};

} // namespace LS
