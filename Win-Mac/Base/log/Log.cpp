#include "Log.h"

#include "Base/AppIdentity.h"
#include "Base/InstallSettings.h"
#include "Base/ServerConfig.h"
#include "Base/log/LogUploadRecord.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdarg>
#include <cstdio>

namespace LS {

namespace {

const char kVersion[] = LS_CLIENT_VERSION;
const char kDebugArgument[] = "-debug";
const char kFileTimeFormat[] = "yyyy_MM_dd_hh_mm_ss_zzz";
const char kLineTimeFormat[] = "yyyy-MM-dd hh:mm:ss.zzz";
constexpr int kParamBufferSize = 4096;

const char *const kLevelTags[] = {"[DEBUG]", "[INFO]", "[WARNING]", "[ERROR]"};

QString CrashReportFolder()
{
    const QString configured = InstallSettings::Get()->Value(QStringLiteral("CRASH_REPORT_DIR"));
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/crash");
}

} // namespace

void outputMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogLevel level;
    switch (type) {
    case QtDebugMsg:
        level = LOG_LEVEL_DEBUG;
        break;
    case QtInfoMsg:
        level = LOG_LEVEL_INFO;
        break;
    case QtWarningMsg:
        level = LOG_LEVEL_WARNING;
        break;
    case QtCriticalMsg:
    case QtFatalMsg:
        level = LOG_LEVEL_ERROR;
        break;
    default:
        return;
    }
    const QString text = QStringLiteral("File:(%1) Line:(%2)")
                             .arg(QString::fromUtf8(context.file), QString::number(context.line)) +
                         QStringLiteral("  ") + message;
    Log *log = Log::GetInstance();
    if (type != QtFatalMsg) {
        log->LogMsg(level, text);
        return;
    }
    // Qt aborts right after a fatal message: write it before that happens.
    log->SetSync(true);
    log->LogMsg(level, text);
}

bool MinidumpCallback(const char *dumpDir, const char *dumpId, void *context, bool succeeded)
{
    if (succeeded && context) {
        const std::string path = std::string(dumpDir) + "/" + dumpId + ".dmp";
        static_cast<Log *>(context)->OnCrashHandler(std::string(), path);
    }
    return false;
}

void CrashHandlerCb(const std::string &crashInfo, const std::string &dumpPath)
{
    Log::GetInstance()->OnCrashHandler(crashInfo, dumpPath);
}

Log *Log::GetInstance()
{
    static Log instance;
    return &instance;
}

Log::Log() = default;

Log::~Log()
{
    if (m_handlerInstalled.exchange(false))
        qInstallMessageHandler(nullptr);
    StopWriter();
    CloseFile();
}

void Log::SetKey(const QString &key)
{
    m_key = key;
    if (m_record)
        m_record->SetKey(key);
}

QString Log::LogFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/log");
}

bool Log::Init()
{
    const QString folder = LogFolder();
    if (QCoreApplication::arguments().contains(QLatin1String(kDebugArgument))) {
        m_debug = true;
    } else {
        CreateLogFile(folder);
        {
            QMutexLocker locker(&m_queueMutex);
            m_running = true;
        }
        start();
        qInstallMessageHandler(outputMessage);
        m_handlerInstalled = true;
    }
    qCritical() << " version:" << kVersion << "  " << __DATE__ << " / " << __TIME__;
    CreateConnections();
    InitLogRecord();
    StartUploadProc();
    return true;
}

void Log::UnInit()
{
    if (m_handlerInstalled.exchange(false))
        qInstallMessageHandler(nullptr);
    StopWriter();
    CloseFile();
    QString path;
    {
        QMutexLocker locker(&m_writeMutex);
        path = m_logFilePath;
    }
    if (!m_record)
        return;
    if (!path.isEmpty())
        m_record->UpdateRecordFlag(path, LogUploadRecord::FLAG_READY);
    m_record->UnInit();
}

void Log::StopWriter()
{
    {
        // Under the mutex, so that a writer that just found the queue empty cannot
        // miss the wake-up.
        QMutexLocker locker(&m_queueMutex);
        if (!m_running)
            return;
        m_running = false;
        m_queueCondition.wakeAll();
    }
    wait();
}

void Log::LogMsg(LogLevel level, const QString &text)
{
    const QString line = GetFormattedMsg(level, text);
    if (m_debug) {
        QMessageLogger().debug().noquote() << line;
        return;
    }
    if (level == LOG_LEVEL_DEBUG || !m_hasStream)
        return;
    if (m_sync) {
        WriteLines(QStringList(line));
        return;
    }
    QMutexLocker locker(&m_queueMutex);
    m_queue.append(line);
    m_queueCondition.wakeAll();
}

void Log::LogMsgWithParam(LogLevel level, const char *format, ...)
{
    char buffer[kParamBufferSize] = {};
    va_list args;
    va_start(args, format);
    // Output longer than the buffer is cut off, never written past it.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    LogMsg(level, QString::fromUtf8(buffer));
}

QString Log::GetFormattedMsg(LogLevel level, const QString &text) const
{
    const QString time = QDateTime::currentDateTime().toString(QLatin1String(kLineTimeFormat));
    const QLatin1String tag(level >= LOG_LEVEL_DEBUG && level <= LOG_LEVEL_ERROR ? kLevelTags[level]
                                                                                 : "");
    return time + tag + QLatin1Char(':') + text + QStringLiteral("\r\n");
}

void Log::run()
{
    for (;;) {
        QStringList batch;
        {
            QMutexLocker locker(&m_queueMutex);
            while (m_queue.isEmpty() && m_running)
                m_queueCondition.wait(&m_queueMutex);
            batch.swap(m_queue);
            if (batch.isEmpty() && !m_running)
                return;
        }
        WriteLines(batch);
    }
}

void Log::WriteLines(const QStringList &lines)
{
    QMutexLocker locker(&m_writeMutex);
    if (!m_textStream)
        return;
    for (const QString &line : lines) {
        if (m_logFile->size() >= MAX_FILE_SIZE)
            RollOver();
        if (!m_textStream)
            return;
        *m_textStream << line;
    }
    m_textStream->flush();
}

// A full file is kept as it is and the log goes on in a new one.
void Log::RollOver()
{
    const QString oldPath = m_logFilePath;
    const QString newPath = QFileInfo(oldPath).absolutePath() + QLatin1Char('/') + m_key +
                            QLatin1Char('_') +
                            QDateTime::currentDateTime().toString(QLatin1String(kFileTimeFormat)) +
                            QStringLiteral(".txt");
    m_textStream->flush();
    CloseFile();
    m_logFilePath = newPath;
    OpenFile(newPath);
    QMetaObject::invokeMethod(
        this, [this, oldPath, newPath] { OnRolledOver(oldPath, newPath); }, Qt::QueuedConnection);
}

void Log::OnRolledOver(const QString &oldPath, const QString &newPath)
{
    if (!m_record)
        return;
    m_record->UpdateRecordFlag(oldPath, LogUploadRecord::FLAG_READY);
    m_record->AddLogFile(newPath, LogUploadRecord::LOG_TYPE_CLIENT_LOG,
                         LogUploadRecord::FLAG_WRITING);
}

bool Log::OpenFile(const QString &path)
{
    m_logFile = new QFile(path);
    if (!m_logFile->open(QIODevice::WriteOnly))
        return false;
    m_textStream = new QTextStream(m_logFile);
    m_textStream->setCodec("utf-8");
    m_hasStream = true;
    return true;
}

void Log::CloseFile()
{
    m_hasStream = false;
    delete m_textStream;
    m_textStream = nullptr;
    delete m_logFile;
    m_logFile = nullptr;
}

bool Log::IsMaxFileSize() const
{
    QMutexLocker locker(&m_writeMutex);
    return m_logFile && m_logFile->size() >= MAX_FILE_SIZE;
}

bool Log::CreateLogFile(const QString &folder)
{
    QDir().mkpath(folder);
    ClearLogFile(folder, KEEP_DAYS);
    QMutexLocker locker(&m_writeMutex);
    CloseFile();
    m_logFilePath = folder + QLatin1Char('/') + m_key + QLatin1Char('_') +
                    QDateTime::currentDateTime().toString(QLatin1String(kFileTimeFormat)) +
                    QStringLiteral(".txt");
    return OpenFile(m_logFilePath);
}

void Log::ClearLogFile(const QString &folder, int days)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    const QDate today = QDate::currentDate();
    const QFileInfoList files = dir.entryInfoList(
        {QStringLiteral("*.txt"), QStringLiteral("*.dmp")}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        if (file.lastModified().date().daysTo(today) > days)
            QFile::remove(file.absoluteFilePath());
    }
}

void Log::CreateConnections()
{
    m_creatorThreadId = QThread::currentThreadId();
    qCritical() << "CreateConnections QThread::currentThreadId()  " << m_creatorThreadId;
    connect(this, &Log::crashHappened, this, &Log::OnCrashHappened,
            Qt::ConnectionType(Qt::BlockingQueuedConnection | Qt::UniqueConnection));
}

bool Log::InitLogRecord()
{
    if (m_record)
        m_record->UnInit();
    m_record.reset(new LogUploadRecord);
    m_record->SetKey(m_key);
    m_record->SetEnv(ServerConfig::GetInstance()->GetEnvStr());
    m_record->SetVersion(QLatin1String(kVersion));
    if (!m_record->Init())
        return false;
    m_record->CheckUploadRecord();
    return true;
}

void Log::StartUploadProc()
{
    const QString program =
        QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QDir::separator() +
                                 QLatin1String(LOG_UPLOADER_EXE));
    if (QProcess::startDetached(program, QStringList()))
        qInfo() << "Start log process succeed";
    else
        qCritical() << "Start log process failed";
}

void Log::SetUserInfo(unsigned int uid, const QString &phoneNum, const QString &nickName)
{
    if (!m_record)
        return;
    LogUploadRecord::UserInfo info;
    info.uid = uid;
    info.phoneNum = phoneNum;
    info.nickName = nickName;
    m_record->SetUserInfo(info);
    uploadMacDumps();
    QString path;
    {
        QMutexLocker locker(&m_writeMutex);
        path = m_logFilePath;
    }
    if (!path.isEmpty())
        m_record->AddLogFile(path, LogUploadRecord::LOG_TYPE_CLIENT_LOG,
                             LogUploadRecord::FLAG_WRITING);
}

void Log::uploadMacDumps()
{
    const QDir dir(CrashReportFolder());
    const QFileInfoList reports = dir.entryInfoList(
        {QLatin1String(MAIN_RPOC_EXE) + QStringLiteral("*.crash")}, QDir::Files, QDir::NoSort);
    for (const QFileInfo &report : reports) {
        QFile file(report.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly))
            m_record->AddLogFile(report.absoluteFilePath(), LogUploadRecord::LOG_TYPE_CRASH,
                                 LogUploadRecord::FLAG_READY);
    }
}

void Log::SetOrderId(const QString &orderId)
{
    if (!m_record)
        return;
    QString path;
    {
        QMutexLocker locker(&m_writeMutex);
        path = m_logFilePath;
    }
    m_record->UpdateRecordOrderId(path, orderId);
}

void Log::OnCrashHandler(const std::string &crashInfo, const std::string &dumpPath)
{
    qCritical() << "OnCrashHandler QThread::currentThreadId()  " << QThread::currentThreadId();
    const QString info = QString::fromStdString(crashInfo);
    const QString path = QString::fromStdString(dumpPath);
    if (QThread::currentThreadId() == m_creatorThreadId)
        OnCrashHappened(info, path);
    else
        emit crashHappened(info, path);
}

void Log::OnCrashHappened(QString crash_info, QString dump_file_path)
{
    Q_UNUSED(crash_info)
    qCritical() << "OnCrashHappened QThread::currentThreadId()  " << QThread::currentThreadId();
    SetSync(true);
    qCritical() << "!!!Crash happens, file:" << dump_file_path;
}

} // namespace LS
