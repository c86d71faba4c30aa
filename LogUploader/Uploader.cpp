#include "Uploader.h"

#include "Base/AppChannel.h"
#include "Base/AppIdentity.h"
#include "Base/InstallSettings.h"
#include "Base/ServerConfig.h"
#include "upload_sdk.h"

#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace LS {

namespace {

constexpr int kPassIntervalMs = 5000;
// On a first start the client fetches the upload configuration only after it
// has started this program.
constexpr int kConfigPollMs = 1000;
constexpr int kConfigWaitMs = 5 * 60 * 1000;
constexpr int kRefused = -3;
constexpr int kComplete = 100;

Uploader *g_uploader = nullptr;

std::string Utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

} // namespace

void callback(const char *file, int percent, void *user)
{
    Q_UNUSED(user)
    if (g_uploader)
        emit g_uploader->uploadProgressChanged(QString::fromUtf8(file), percent);
}

Uploader::Uploader()
{
    connect(this, &Uploader::uploadProgressChanged, this, &Uploader::OnUploadProgress,
            Qt::QueuedConnection);
    g_uploader = this;
}

Uploader::~Uploader()
{
    if (m_timer && m_timer->isActive())
        m_timer->stop();
    // Joins the library's threads, so no progress report arrives after this.
    destroy_upload_sdk();
    g_uploader = nullptr;
    m_record.UnInit();
}

bool Uploader::Start()
{
    m_dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                QStringLiteral("/log_uploader");
    QDir().mkpath(m_dataDir);
    m_configDir = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources");
    if (!m_record.Init())
        return false;
    if (QFileInfo::exists(m_configDir + QStringLiteral("/upload.json")))
        return StartUploads();
    // With nothing to send there is no configuration to wait for.
    CheckExitCondition();
    WaitForConfig();
    return true;
}

void Uploader::WaitForConfig()
{
    qInfo() << "waiting for the upload configuration in" << m_configDir;
    auto *poll = new QTimer(this);
    poll->setInterval(kConfigPollMs);
    QElapsedTimer waited;
    waited.start();
    connect(poll, &QTimer::timeout, this, [this, poll, waited] {
        const bool present = QFileInfo::exists(m_configDir + QStringLiteral("/upload.json"));
        if (!present && !waited.hasExpired(kConfigWaitMs))
            return;
        poll->deleteLater();
        if (!present || !StartUploads())
            QCoreApplication::exit(0);
    });
    poll->start();
}

bool Uploader::StartUploads()
{
    if (!set_upload_token_key(InstallSettings::Get()
                                  ->Value(QStringLiteral("UPLOAD_TOKEN_KEY"))
                                  .toLatin1()
                                  .constData()))
        qWarning() << "no valid upload token key in the installation settings";
    const bool ok = init_upload_sdk(Utf8(m_dataDir), Utf8(m_configDir), nullptr,
                                    Utf8(ServerConfig::GetInstance()->GetLogUploadEnv()).c_str());
    qDebug() << "data_dir" << m_dataDir << "config_dir" << m_configDir << "init_upload_sdk result"
             << (ok ? "true" : "false");
    if (!ok)
        return false;
    register_progress(callback, nullptr);

    m_timer = new QTimer(this);
    m_timer->setInterval(kPassIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &Uploader::OnUploadFileTimer);
    m_timer->start();
    OnUploadFileTimer();
    return true;
}

void Uploader::OnUploadFileTimer()
{
    QVector<LogUploadRecord::UploadRecord> records;
    if (m_record.GetRecord(records)) {
        for (const LogUploadRecord::UploadRecord &record : qAsConst(records)) {
            if (record.flag != LogUploadRecord::FLAG_READY)
                continue;
            // Taken before the hand-over, so that a change during it shows next time.
            const QFileInfo info(record.filePath);
            const FileStamp stamp{info.size(), info.lastModified()};
            const auto handed = m_handedOver.constFind(record.filePath);
            // The library may have just finished this file, its result still on the
            // way: handing it over again would upload it a second time.
            if (handed != m_handedOver.constEnd() && *handed == stamp)
                continue;
            const int result = UploadLogFile(record);
            if (result == kRefused)
                FinishRecord(record.filePath, false);
            else if (result == 0 && info.exists())
                m_handedOver.insert(record.filePath, stamp);
        }
    }
    CheckExitCondition();
}

std::map<std::string, std::string>
Uploader::UploadHeaders(const LogUploadRecord::UploadRecord &record)
{
    const QString orderId =
        !record.v1.isEmpty()
            ? record.v1
            : record.userPhoneNum + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    return {
        {"X-Key-Biz", "lessOra"},
        {"X-Key-Order-Id", Utf8(orderId)},
        {"X-File-Type", Utf8(record.logType)},
        {"X-Marlo-Create-Time", Utf8(record.createTime)},
        {"X-Marlo-Platform", Utf8(record.platform)},
        {"X-Marlo-Key", Utf8(record.key)},
        {"X-Marlo-V1", Utf8(record.v1)},
        {"X-Marlo-V2", Utf8(record.v2)},
        {"X-Marlo-Uid", Utf8(record.uid)},
        {"X-Marlo-User-Name", Utf8(record.userName)},
        {"X-Key-Telephone", Utf8(record.userPhoneNum)},
        {"X-Marlo-Os", Utf8(record.system)},
        {"X-Marlo-App", Utf8(record.version)},
        {"X-Marlo-Model", Utf8(record.model)},
        {"Forward-Service-Name", "default"},
    };
}

int Uploader::UploadLogFile(const LogUploadRecord::UploadRecord &record)
{
    if (!QFile::exists(record.filePath)) {
        m_record.DeleteRecord(record.filePath);
        return 0;
    }
    std::map<std::string, std::string> headers = UploadHeaders(record);
    return upload_file(record.filePath.toUtf8().constData(), headers);
}

void Uploader::OnUploadProgress(const QString &file_path, int ratio)
{
    if (ratio != kComplete)
        return;
    FinishRecord(file_path, true);
}

// A file the library refused loses its record but stays on disk: only an uploaded
// crash report is removed.
void Uploader::FinishRecord(const QString &path, bool uploaded)
{
    m_handedOver.remove(path);
    m_record.DeleteRecord(path);
    if (uploaded && path.endsWith(QStringLiteral("crash"), Qt::CaseInsensitive))
        QFile::remove(path);
    CheckExitCondition();
}

void Uploader::CheckExitCondition()
{
    // A running client still writes the log of its run: that record waits until the client has
    // ended, however it ended, and the client's mark goes with its process.
    if (!AppChannel::IsAppRunning(QLatin1String(MAIN_APP_IDENTIFIER)))
        m_record.CheckUploadRecord();
    QVector<LogUploadRecord::UploadRecord> records;
    m_record.GetRecord(records);
    if (!records.isEmpty())
        return;
    // Queued: the first check runs before the event loop, which would miss a direct exit.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace LS
