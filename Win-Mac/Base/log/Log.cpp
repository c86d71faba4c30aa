#include "Log.h"

#include "Base/AppIdentity.h"
#include "Base/InstallSettings.h"
#include "Base/PrivatePath.h"
#include "Base/ServerConfig.h"
#include "Base/log/LogUploadRecord.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace LS {

namespace {

const char kVersion[] = LS_CLIENT_VERSION;
const char kDebugArgument[] = "-debug";
constexpr int kParamBufferSize = 4096;
thread_local bool t_writing = false;

// What is kept of the lines said before the log opens.
constexpr int kMaxEarlyBytes = 1 << 20;

// The handler that was in place before the log's: it hears the warnings said after the log
// has closed. Null means Qt's own output.
QtMessageHandler g_handlerBeforeLog = nullptr;

// Once the log is closed, information and debug lines have no file to go to and are dropped;
// warnings and worse still reach the terminal (or whoever handled messages before the log).
void OutputAfterClose(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    if (g_handlerBeforeLog) {
        g_handlerBeforeLog(type, context, message);
        return;
    }
    const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
}

QString FileTimeStamp()
{
    return LogLine::FormatTime(QDateTime::currentDateTime(), '_', '_', '_', '_');
}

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
    if (!LogLine::LevelOf(type, &level))
        return;
    Log *log = Log::GetInstance();
    QString explanation;
    if (!context.file && log->IsRepeatOfOncePerRun(message, &explanation))
        return;
    if (!explanation.isEmpty() && level != LOG_LEVEL_ERROR) {
        log->LogMsg(LOG_LEVEL_INFO,
                    explanation + QStringLiteral(" (") + message + QLatin1Char(')'));
        return;
    }
    // Qt aborts right after a fatal message: write it before that happens.
    if (type == QtFatalMsg)
        log->SetSync(true);
    // Qt's own messages come without a source location; none is made up for them.
    log->LogMsg(level, message, context.file, context.line);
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
    QMutexLocker locker(&m_writeMutex);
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

void Log::InstallHandler()
{
    if (m_handlerInstalled.exchange(true))
        return;
    const QtMessageHandler before = qInstallMessageHandler(outputMessage);
    if (before != &outputMessage && before != &OutputAfterClose)
        g_handlerBeforeLog = before;
}

void Log::KeepEarlyLines()
{
    if (QCoreApplication::arguments().contains(QLatin1String(kDebugArgument)))
        return;
    {
        QMutexLocker locker(&m_queueMutex);
        if (m_running)
            return;
        m_keepingEarly = true;
    }
    InstallHandler();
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
        InstallHandler();
    }
    // An update rewrites the bundle's version file, not this program: a log that gave only the
    // number built in would read as a failed update.
    const QString bundleVersion = InstallSettings::BundleVersion();
    if (bundleVersion.isNull() || bundleVersion == QLatin1String(kVersion)) {
        qInfo() << " version:" << kVersion << "  " << __DATE__ << " / " << __TIME__;
    } else {
        // Quoted, so that whatever the file holds stays on this line.
        qInfo() << " version:" << kVersion << "  " << __DATE__ << " / " << __TIME__
                << " bundle version:" << bundleVersion.left(32);
    }
    CreateConnections();
    {
        // Said before the file opened: written now, after the log's first lines.
        QMutexLocker locker(&m_queueMutex);
        m_keepingEarly = false;
        if (m_running && !m_early.isEmpty()) {
            m_queue.append(m_early);
            m_queueCondition.wakeAll();
        }
        m_early.clear();
    }
    InitLogRecord();
    StartUploadProc();
    return true;
}

void Log::UnInit()
{
    if (m_handlerInstalled.exchange(false))
        qInstallMessageHandler(OutputAfterClose);
    StopWriter();
    QString path;
    {
        // A thread that logs right now writes directly; it waits for this.
        QMutexLocker locker(&m_writeMutex);
        CloseFile();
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
        // miss the wake-up. Lines logged from now on are written directly, and
        // the writer drains the queue before it ends.
        QMutexLocker locker(&m_queueMutex);
        if (!m_running)
            return;
        m_running = false;
        m_queueCondition.wakeAll();
    }
    wait();
}

void Log::LogMsg(LogLevel level, const QString &text, const char *file, int line)
{
    if (m_debug) {
        QByteArray formatted;
        LogLine::Format(formatted, level, file, line, text);
        QMessageLogger().debug().noquote() << QString::fromUtf8(formatted);
        return;
    }
    if (level == LOG_LEVEL_DEBUG)
        return;
    // Formatted into this thread's own buffer and copied into the queue's: a line costs no
    // allocation once both have grown.
    thread_local bool bufferGone = false;
    thread_local LogLineBuffer buffer(bufferGone);
    QByteArray own;
    QByteArray &formatted = bufferGone ? own : buffer.bytes;
    LogLine::Format(formatted, level, file, line, text);
    // A message raised while this thread writes (Qt's own warnings) is queued, since
    // the write lock is not recursive. Whether a file is open is the writer's
    // question: during a roll-over there is briefly none.
    if (m_sync && !t_writing) {
        WriteLines(formatted);
        return;
    }
    {
        QMutexLocker locker(&m_queueMutex);
        if (m_running) {
            const bool wasEmpty = m_queue.isEmpty();
            m_queue.append(formatted);
            // The writer only waits on an empty queue.
            if (wasEmpty)
                m_queueCondition.wakeAll();
            return;
        }
        if (m_keepingEarly) {
            if (m_early.size() + formatted.size() <= kMaxEarlyBytes)
                m_early.append(formatted);
            return;
        }
    }
    // No writer (stopped, or not started yet): the line goes to the file here while
    // it is open, so none is left in a queue that nobody reads. Waiting for a
    // stopping writer first keeps each thread's lines in order.
    if (t_writing)
        return;
    wait();
    WriteLines(formatted);
}

void Log::WriteOncePerRun(const QString &prefix, const QString &explanation)
{
    QMutexLocker locker(&m_oncePerRunMutex);
    if (!m_oncePerRunPrefixes.contains(prefix))
        m_oncePerRunPrefixes << prefix;
    if (!explanation.isEmpty())
        m_oncePerRunExplanations.insert(prefix, explanation);
    m_hasOncePerRun = true;
}

bool Log::IsRepeatOfOncePerRun(const QString &message, QString *explanation)
{
    if (!m_hasOncePerRun)
        return false;
    QMutexLocker locker(&m_oncePerRunMutex);
    for (const QString &prefix : qAsConst(m_oncePerRunPrefixes)) {
        if (!message.startsWith(prefix))
            continue;
        if (m_oncePerRunWritten.contains(prefix))
            return true;
        m_oncePerRunWritten << prefix;
        if (explanation)
            *explanation = m_oncePerRunExplanations.value(prefix);
        return false;
    }
    return false;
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

void Log::run()
{
    // Two buffers take turns: the queue fills one while the other is written.
    QByteArray batch;
    for (;;) {
        {
            QMutexLocker locker(&m_queueMutex);
            while (m_queue.isEmpty() && m_running)
                m_queueCondition.wait(&m_queueMutex);
            batch.swap(m_queue);
            if (batch.isEmpty() && !m_running)
                return;
        }
        WriteLines(batch);
        batch.resize(0);
    }
}

void Log::WriteLines(const QByteArray &lines)
{
    QMutexLocker locker(&m_writeMutex);
    t_writing = true;
    const auto done = qScopeGuard([] { t_writing = false; });
    if (!m_fileOpen)
        return;
    // One size query per batch; the lines written since are counted.
    qint64 size = m_logFile->size();
    int from = 0;
    while (from < lines.size()) {
        if (size >= MAX_FILE_SIZE) {
            RollOver();
            if (!m_fileOpen)
                return;
            size = m_logFile->size();
        }
        // A line that starts below the limit is written whole; the next one goes to a new file.
        int to = lines.size();
        if (size + (to - from) > MAX_FILE_SIZE) {
            const int lastByteBelow = from + int(MAX_FILE_SIZE - size) - 1;
            const int lineEnd = lines.indexOf('\n', lastByteBelow);
            to = lineEnd < 0 ? lines.size() : lineEnd + 1;
        }
        m_logFile->write(lines.constData() + from, to - from);
        size += to - from;
        from = to;
    }
    m_logFile->flush();
}

// A full file is kept as it is and the log goes on in a new one.
void Log::RollOver()
{
    const QString oldPath = m_logFilePath;
    const QString newPath = NewFilePath(QFileInfo(oldPath).absolutePath());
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
    PrivatePath::MakeFile(path);
    m_logFile = new QFile(path);
    m_fileOpen = m_logFile->open(QIODevice::WriteOnly);
    // Another client of this user that starts meanwhile then leaves this run's record alone.
    if (m_fileOpen)
        LogUploadRecord::HoldWhileWriting(m_logFile->handle());
    return m_fileOpen;
}

void Log::CloseFile()
{
    m_fileOpen = false;
    delete m_logFile; // flushes and closes
    m_logFile = nullptr;
}

bool Log::IsMaxFileSize() const
{
    QMutexLocker locker(&m_writeMutex);
    return m_fileOpen && m_logFile->size() >= MAX_FILE_SIZE;
}

QString Log::NewFilePath(const QString &folder) const
{
    return folder + QLatin1Char('/') + m_key + QLatin1Char('_') + FileTimeStamp() +
           QStringLiteral(".txt");
}

bool Log::CreateLogFile(const QString &folder)
{
    PrivatePath::MakeDir(folder);
    ClearLogFile(folder, KEEP_DAYS);
    QMutexLocker locker(&m_writeMutex);
    CloseFile();
    m_logFilePath = NewFilePath(folder);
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
    qInfo() << "CreateConnections QThread::currentThreadId()  " << m_creatorThreadId;
    connect(this, &Log::crashHappened, this, &Log::OnCrashHappened,
            Qt::ConnectionType(Qt::BlockingQueuedConnection | Qt::UniqueConnection));
}

namespace {

// Starts a program that outlives this one in a session of its own, as a detached start does,
// without copying this process: the client's address space is large, and the two forks of a
// detached start stalled its start-up by a fifth of a second and more under load. setsid,
// started by posix_spawn (which shares the memory until the exec), forks itself, which is cheap,
// and leaves the program to nobody to wait for.
bool StartDetached(const QString &program)
{
    static const char kSetsid[] = "/usr/bin/setsid";
    if (::access(kSetsid, X_OK) != 0)
        return QProcess::startDetached(program, QStringList());
    QByteArray path = QFile::encodeName(program);
    if (::access(path.constData(), X_OK) != 0)
        return false;
    char name[] = "setsid";
    char fork[] = "--fork";
    char *argv[] = {name, fork, path.data(), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, kSetsid, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (failed)
        return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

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
    if (StartDetached(program))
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
