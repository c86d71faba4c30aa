/*
 * Stores settings in an ini file and passwords in the system keychain, and keeps the two in step.
 * Reads and writes of settings take one mutex, because they share a QSettings object whose current
 * group is state; a method that holds the lock must not call another that takes it. Keychain work
 * is asynchronous: jobs start on the thread of m_jobContext, and the answer to a read or write
 * races a timeout through a shared flag. A login is first saved without a password mode, and the
 * mode follows only after the keychain has confirmed the password.
 */
#include "GlobalConfig.h"

#include "Base/PrivatePath.h"

#include <qt5keychain/keychain.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

namespace LS {
namespace {

const QString kUserInfo = QStringLiteral("user_info");
const QString kDataCacheDir = QStringLiteral("DATACACHEDIR");
const QString kMediaCacheDir = QStringLiteral("MEDIACACHEDIR");
const QString kDevice = QStringLiteral("DEVICE");

QString AppDataDir()
{
    // The path depends on the application's name, so that name has to be set before the store is
    // first used.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString SettingsPath()
{
    return AppDataDir() + QDir::separator() + QStringLiteral("userdata.ini");
}

// The file must exist owner-only before the first save: a save keeps the mode of
// the file it replaces.
QSettings *OpenSettings()
{
    PrivatePath::MakeDir(AppDataDir());
    PrivatePath::MakeFile(SettingsPath());
    return new QSettings(SettingsPath(), QSettings::IniFormat);
}

QString KeychainService()
{
    // Entries are found by service and account together: under another application name, earlier
    // passwords would not be found.
    return QCoreApplication::applicationName();
}

template<typename Fn> void CallOn(QObject *context, Fn fn)
{
    // Queued even when the caller is on context's thread, so fn runs later, from that thread's
    // event loop. If context is destroyed first, the call is dropped and fn is destroyed with it.
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

// A keychain job handed to the job context's thread. It becomes the context's child when it
// starts, so that one the keyring never answers goes with the context instead of outliving
// it; one that the end of the program overtakes before it starts goes with the call that would
// have started it.
struct PendingJob
{
    QKeychain::Job *job = nullptr;
    ~PendingJob() { delete job; }
};

void StartJob(QObject *context, QKeychain::Job *job, std::function<void()> beforeStart = {})
{
    // An object can be moved only from the thread it lives in and only while it has no parent, so
    // this comes before the hand-over, and setParent() after it on the context's thread.
    job->moveToThread(context->thread());
    // Shared, because the queued function may be copied: all copies refer to one holder, so the
    // job is deleted once at most.
    auto pending = std::make_shared<PendingJob>();
    pending->job = job;
    CallOn(context, [pending, context, beforeStart] {
        // Taking the job out leaves null in the holder, whose destructor then has nothing to
        // delete once the context owns the job.
        QKeychain::Job *starting = std::exchange(pending->job, nullptr);
        starting->setParent(context);
        if (beforeStart)
            beforeStart();
        starting->start();
    });
}

} // namespace

GlobalConfig *GlobalConfig::GetInstance()
{
    static GlobalConfig instance;
    return &instance;
}

GlobalConfig::GlobalConfig() : m_settings(OpenSettings()), m_jobContext(new QObject)
{
    // The settings object saves its changes in an event on its own thread, and keychain
    // answers are handled there too: that must be the GUI thread, which runs as long as
    // the program, whichever thread made the store.
    if (QCoreApplication::instance()) {
        QThread *gui = QCoreApplication::instance()->thread();
        m_settings->moveToThread(gui);
        m_jobContext->moveToThread(gui);
    }
    // Reads and writes settings, so it needs the members set up above.
    CheckDataCacheDir();
}

GlobalConfig::~GlobalConfig()
{
    // The context goes first: its child jobs and the connections made on it end with it, so no
    // late answer reaches the settings object after that is deleted.
    delete m_jobContext;
    delete m_settings;
}

QVariant GlobalConfig::value(const QString &group, const QString &key, const QVariant &defaultValue)
{
    QMutexLocker locker(&m_mutex);
    // beginGroup() changes the object for all its users: without the lock, a second thread's group
    // would nest inside the first, and its key would be sought under both names.
    m_settings->beginGroup(group);
    const QVariant result = m_settings->value(key, defaultValue);
    m_settings->endGroup();
    return result;
}

void GlobalConfig::setValue(const QString &group,
                            const QString &key,
                            const QVariant &value,
                            bool flush)
{
    QMutexLocker locker(&m_mutex);
    m_settings->beginGroup(group);
    m_settings->setValue(key, value);
    m_settings->endGroup();
    // Without flush, QSettings writes the change later by itself; with it, the write is made
    // before the call returns.
    if (flush)
        m_settings->sync();
}

void GlobalConfig::CheckDataCacheDir()
{
    QString dir = GetDataCacheDir();
    const QFileInfo info(dir);
    // A first start finds an empty path, and a stored folder may have been removed or become
    // read-only. In these cases the application-data folder replaces the stored choice.
    if (dir.isEmpty() || !info.isDir() || !info.isWritable()) {
        dir = AppDataDir() + QDir::separator();
        SetDataCacheDir(dir);
        QDir().mkpath(dir);
    }
    // Derived anew whenever the store is made, so a folder set through SetMediaCacheDir lasts
    // until the next start. A cache folder /data/c gives /data/c/Medias.
    SetMediaCacheDir(dir + QStringLiteral("/Medias"));
}

void GlobalConfig::WriteLoginEntries(const QString &account, int flag)
{
    // One lock over the whole group keeps account and mode together for a reader; separate
    // setValue() calls would release it between them.
    QMutexLocker locker(&m_mutex);
    m_settings->beginGroup(kUserInfo);
    m_settings->setValue(QStringLiteral("account"), account);
    m_settings->setValue(QStringLiteral("pwd"), QByteArray());
    m_settings->setValue(QStringLiteral("flag"), flag);
    m_settings->endGroup();
    m_settings->sync();
}

void GlobalConfig::SetUserLoginInfo(const QString &account, const QByteArray &pwd, int flag)
{
    QString oldAccount;
    QByteArray unused;
    int oldFlag = NoPassword;
    // Read before the write below replaces it, as the old account names the keychain entry to
    // delete.
    GetUserLoginInfo(oldAccount, unused, oldFlag);

    quint64 generation = 0;
    {
        QMutexLocker locker(&m_mutex);
        // Numbers this change. If a second call raises the count from 1 to 2 while the first
        // password is still being stored, the first answer carries 1, no longer matches and writes
        // nothing.
        generation = ++m_loginGeneration;
    }
    // Until the keychain confirms, the file says that no password is kept, so a failure or an
    // early exit leaves no mode behind without its password.
    WriteLoginEntries(account, NoPassword);

    if (!oldAccount.isEmpty() && oldAccount != account)
        ForgetPassword(oldAccount);
    // With nothing to store, the account's own entry is deleted as well, so an earlier password
    // does not outlive this choice. An empty account names no entry.
    if (flag == NoPassword || pwd.isEmpty() || account.isEmpty()) {
        if (!account.isEmpty())
            ForgetPassword(account);
        return;
    }
    StorePassword(account, pwd, flag, generation);
}

void GlobalConfig::StorePassword(const QString &account,
                                 const QByteArray &pwd,
                                 int flag,
                                 quint64 generation)
{
    // The first of answer and timeout decides: a keyring that never answers (one without a
    // login collection) leaves the password unremembered, and says so.
    auto answered = std::make_shared<bool>(false);
    auto *job = new QKeychain::WritePasswordJob(KeychainService());
    job->setKey(account);
    job->setBinaryData(pwd);
    QObject::connect(job, &QKeychain::Job::finished, m_jobContext,
                     [this, account, flag, generation, answered](QKeychain::Job *done) {
                         // Answer and timeout both run on the context's thread, so the plain bool
                         // needs no lock.
                         if (*answered)
                             return;
                         *answered = true;
                         if (done->error() != QKeychain::NoError) {
                             qWarning() << "GlobalConfig: keychain unavailable, password not "
                                           "remembered:"
                                        << done->errorString();
                             return;
                         }
                         bool current = false;
                         {
                             QMutexLocker locker(&m_mutex);
                             // The lock ends with this block: WriteLoginEntries takes the same
                             // mutex, which is not recursive, and would otherwise block for good.
                             current = generation == m_loginGeneration;
                         }
                         // A later change of the remembered login wins.
                         if (current)
                             WriteLoginEntries(account, flag);
                     });
    QObject *context = m_jobContext;
    StartJob(m_jobContext, job, [context, answered] {
        // The wait counts from the start of the job, not from the call, as the job may first sit
        // in the thread's event queue. An answer after 10000 ms is ignored, and the mode stays
        // NoPassword.
        QTimer::singleShot(kKeychainTimeoutMs, context, [answered] {
            if (*answered)
                return;
            *answered = true;
            qWarning() << "GlobalConfig: the keychain did not answer in time, password not "
                          "remembered";
        });
    });
}

void GlobalConfig::ForgetPassword(const QString &account)
{
    auto *job = new QKeychain::DeletePasswordJob(KeychainService());
    job->setKey(account);
    // The result is not listened for: SetUserLoginInfo has already written NoPassword, so the file
    // does not depend on it.
    StartJob(m_jobContext, job);
}

void GlobalConfig::GetUserLoginInfo(QString &account, QByteArray &pwd, int &flag)
{
    QMutexLocker locker(&m_mutex);
    m_settings->beginGroup(kUserInfo);
    account = m_settings->value(QStringLiteral("account"), QString()).toString();
    pwd = m_settings->value(QStringLiteral("pwd"), QByteArray()).toByteArray();
    flag = m_settings->value(QStringLiteral("flag"), 0).toInt();
    m_settings->endGroup();
}

void GlobalConfig::FetchUserLoginInfo(QObject *context, LoginInfoCallback done)
{
    QString account;
    QByteArray unused;
    int flag = NoPassword;
    GetUserLoginInfo(account, unused, flag);
    // Without an account or a mode there is nothing to ask the keychain for. The reply is still
    // queued, so on this path too done runs after the call and not inside it.
    if (account.isEmpty() || flag == NoPassword) {
        CallOn(context, [done, account] { done(account, QByteArray(), NoPassword); });
        return;
    }

    // The first of answer and timeout decides; the other finds the call answered.
    auto answered = std::make_shared<bool>(false);
    const QPointer<QObject> guard(context);
    auto *job = new QKeychain::ReadPasswordJob(KeychainService());
    job->setKey(account);
    // With context as the receiver, the answer is handled on its thread, which may differ from the
    // job's; if context is destroyed first, done is not called.
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [done, account, flag, answered](QKeychain::Job *finished) {
                         if (*answered)
                             return;
                         *answered = true;
                         const auto *read = static_cast<QKeychain::ReadPasswordJob *>(finished);
                         const QByteArray pwd = read->error() == QKeychain::NoError
                                                    ? read->binaryData()
                                                    : QByteArray();
                         // A failed read and an empty entry end alike: the caller gets the account
                         // with NoPassword. The mode in the file is left as it is, so the next
                         // call asks the keychain again.
                         if (pwd.isEmpty()) {
                             qWarning() << "GlobalConfig: no remembered password:"
                                        << finished->errorString();
                             done(account, QByteArray(), NoPassword);
                             return;
                         }
                         done(account, pwd, flag);
                     });
    // Set before the job is handed over, so here the wait includes the time the job spends queued.
    QTimer::singleShot(kKeychainTimeoutMs, context, [done, account, answered] {
        if (*answered)
            return;
        *answered = true;
        qWarning() << "GlobalConfig: the keychain did not answer in time";
        done(account, QByteArray(), NoPassword);
    });
    StartJob(m_jobContext, job);
}

void GlobalConfig::setNickNameInfo(const QString &nickName)
{
    // Shares the group with the login, but WriteLoginEntries does not touch this key, so the name
    // stays when the account changes.
    setValue(kUserInfo, QStringLiteral("nick_name"), nickName, false);
}

QString GlobalConfig::getNickNameInfo()
{
    return value(kUserInfo, QStringLiteral("nick_name"), QString()).toString();
}

void GlobalConfig::setAvatarInfo(const QString &avatar)
{
    setValue(kUserInfo, QStringLiteral("avatar"), avatar, false);
}

QString GlobalConfig::getAvatarInfo()
{
    return value(kUserInfo, QStringLiteral("avatar"), QString()).toString();
}

QString GlobalConfig::GetDataCacheDir()
{
    return value(kDataCacheDir, kDataCacheDir, QString()).toString();
}

void GlobalConfig::SetDataCacheDir(const QString &dir)
{
    // Only records the path: the folder is not created here, and the media folder does not follow
    // until CheckDataCacheDir runs again.
    setValue(kDataCacheDir, kDataCacheDir, dir, false);
}

QString GlobalConfig::GetMediaCacheDir()
{
    return value(kMediaCacheDir, kMediaCacheDir, QString()).toString();
}

void GlobalConfig::SetMediaCacheDir(const QString &dir)
{
    setValue(kMediaCacheDir, kMediaCacheDir, dir, false);
}

void GlobalConfig::SetSelectMic(const QString &name)
{
    setValue(kDevice, QStringLiteral("MIC"), name, false);
}

QString GlobalConfig::GetSelectMic()
{
    return value(kDevice, QStringLiteral("MIC"), QString()).toString();
}

void GlobalConfig::SetSelectSpeaker(const QString &name)
{
    setValue(kDevice, QStringLiteral("SPEAKER"), name, false);
}

QString GlobalConfig::GetSelectSpeaker()
{
    return value(kDevice, QStringLiteral("SPEAKER"), QString()).toString();
}

void GlobalConfig::SetSelectCamera(const QString &name)
{
    setValue(kDevice, QStringLiteral("CAMERA"), name, false);
}

QString GlobalConfig::GetSelectCamera()
{
    return value(kDevice, QStringLiteral("CAMERA"), QString()).toString();
}

void GlobalConfig::SetDevsDetectedFlag(int flag)
{
    setValue(kDevice, QStringLiteral("DEVICE_DETECTED_FLAG"), flag, false);
}

int GlobalConfig::GetDevsDetectedFlag()
{
    // A missing entry reads as 0, and so does a text that is not a number.
    return value(kDevice, QStringLiteral("DEVICE_DETECTED_FLAG"), 0).toInt();
}

void GlobalConfig::SetUploadOpenHistory(const QString &dir)
{
    setValue(QStringLiteral("UPLOAD_OPEN_DIR"), QStringLiteral("UPLOAD_OPEN_DIR"), dir, false);
}

QString GlobalConfig::GetUploadOpenOpenHistory()
{
    return value(QStringLiteral("UPLOAD_OPEN_DIR"), QStringLiteral("UPLOAD_OPEN_DIR"), QString())
        .toString();
}

void GlobalConfig::SetEnableFaceBeauty(bool enable)
{
    // The getter spells out the same group and key again; the two have to change together, or the
    // switch reads as false.
    setValue(QStringLiteral("FACE_BEAUTY"), QStringLiteral("FACE_BEAUTY_ENABLE_V2"), enable, false);
}

bool GlobalConfig::IsFaceBeautyEnabled()
{
    // Once reloaded from the file the value is the text "true" or "false", which toBool()
    // converts.
    return value(QStringLiteral("FACE_BEAUTY"), QStringLiteral("FACE_BEAUTY_ENABLE_V2"), false)
        .toBool();
}

void GlobalConfig::SetEnableFaceMirror(bool enable)
{
    // Flushed at once, as are the two switches below, while the face beauty switch waits for the
    // next save.
    setValue(QStringLiteral("FACE_MIRROR"), QStringLiteral("FACE_MIRROR"), enable, true);
}

bool GlobalConfig::IsFaceMirrorEnabled()
{
    return value(QStringLiteral("FACE_MIRROR"), QStringLiteral("FACE_MIRROR"), false).toBool();
}

void GlobalConfig::SetAutoGLEnable(bool enable)
{
    setValue(QStringLiteral("AUTO_OPENGL_V4"), QStringLiteral("AUTO_OPENGL_V4"), enable, true);
}

bool GlobalConfig::IsAutoGLEnabled()
{
    return value(QStringLiteral("AUTO_OPENGL_V4"), QStringLiteral("AUTO_OPENGL_V4"), false)
        .toBool();
}

void GlobalConfig::SetHighDpiScalingEnable(bool enable)
{
    setValue(QStringLiteral("HIGH_DPI_SCALING"), QStringLiteral("HIGH_DPI_SCALING"), enable, true);
}

bool GlobalConfig::IsHighDpiScalingEnabled()
{
    return value(QStringLiteral("HIGH_DPI_SCALING"), QStringLiteral("HIGH_DPI_SCALING"), false)
        .toBool();
}

void GlobalConfig::SetHighestSuperSwine(int score)
{
    // Overwrites the stored score without comparing: after 50, a call with 30 leaves 30.
    setValue(QStringLiteral("HIGHEST_SUPER_SWINE"), QStringLiteral("HIGHEST_SUPER_SWINE"), score,
             false);
}

int GlobalConfig::GetHighestSuperSwine()
{
    return value(QStringLiteral("HIGHEST_SUPER_SWINE"), QStringLiteral("HIGHEST_SUPER_SWINE"), 0)
        .toInt();
}

} // namespace LS
