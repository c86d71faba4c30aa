#pragma once

#include "LogLine.h"

#include <QHash>
#include <QMutex>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <string>

QT_BEGIN_NAMESPACE
class QFile;
QT_END_NAMESPACE

namespace LS {

class LogUploadRecord;

void outputMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);
bool MinidumpCallback(const char *dumpDir, const char *dumpId, void *context, bool succeeded);
void CrashHandlerCb(const std::string &crashInfo, const std::string &dumpPath);

// The client's file log: Qt's message handler formats each message on the calling
// thread and a writer thread appends it to one file per run in the "log" folder.
// Opening the log also keeps the log-upload records and starts the log uploader.
class Log : public QThread
{
    Q_OBJECT

public:
    static Log *GetInstance();
    ~Log() override;

    void SetKey(const QString &key);
    // From now until Init opens the file, lines are kept and then written after the log's
    // first ones, so that what a program says before its log opens reaches the log, not the
    // terminal. With "-debug" nothing is kept: the lines go to Qt's output.
    void KeepEarlyLines();
    bool Init();
    // Closes the file. What is said afterwards goes nowhere, unless it is a warning or worse.
    void UnInit();

    // One line; `file` and `line` name where it was logged (none without a file).
    void LogMsg(LogLevel level, const QString &text, const char *file = nullptr, int line = 0);
    void LogMsgWithParam(LogLevel level, const char *format, ...)
        __attribute__((format(printf, 3, 4)));

    // Of the messages without a source location (Qt's and other libraries') that begin with
    // `prefix`, the first of a run is written and the rest dropped: for a library that repeats
    // one complaint at every attempt. With an `explanation`, the first is written as
    // information that begins with it: for a complaint that tells of a state the program
    // expects, in words that do not say what it means.
    void WriteOncePerRun(const QString &prefix, const QString &explanation = QString());
    // Whether a message without a source location is to be dropped under that rule; the first
    // of its kind counts as written, and `explanation` gets the words given for it.
    bool IsRepeatOfOncePerRun(const QString &message, QString *explanation = nullptr);

    void SetUserInfo(unsigned int uid, const QString &phoneNum, const QString &nickName);
    void SetOrderId(const QString &orderId);
    void SetSync(bool sync) { m_sync = sync; }
    // Debug lines go to Qt's debug output ("-debug"); the file never holds them.
    bool WritesDebugLines() const { return m_debug; }
    bool IsMaxFileSize() const;

    void OnCrashHandler(const std::string &crashInfo, const std::string &dumpPath);

    // The "log" folder of the application-data folder, which every program's log files share.
    static QString LogFolder();

    static constexpr qint64 MAX_FILE_SIZE = 1048576000;
    static constexpr int KEEP_DAYS = 7;

signals:
    void crashHappened(QString crash_info, QString dump_file_path);

protected:
    void run() override;

private slots:
    void OnCrashHappened(QString crash_info, QString dump_file_path);

private:
    Log();

    bool CreateLogFile(const QString &folder);
    void ClearLogFile(const QString &folder, int days);
    void CreateConnections();
    bool InitLogRecord();
    void StartUploadProc();
    void uploadMacDumps();

    QString NewFilePath(const QString &folder) const;
    bool OpenFile(const QString &path);
    void CloseFile();
    void WriteLines(const QByteArray &lines);
    void RollOver();
    void OnRolledOver(const QString &oldPath, const QString &newPath);
    void StopWriter();
    void InstallHandler();

    std::atomic<bool> m_sync{false};
    bool m_debug = false;
    // File and path are guarded by m_writeMutex once the writer runs. Lines go to
    // the file as UTF-8 bytes without a byte-order mark.
    QFile *m_logFile = nullptr;
    QString m_logFilePath;
    QSharedPointer<LogUploadRecord> m_record;
    QString m_key;
    bool m_running = false;
    QMutex m_queueMutex;
    QWaitCondition m_queueCondition;
    QByteArray m_queue; // formatted lines, UTF-8
    // Lines said before Init, while KeepEarlyLines holds them; guarded by m_queueMutex.
    bool m_keepingEarly = false;
    QByteArray m_early;
    Qt::HANDLE m_creatorThreadId = nullptr;

    std::atomic<bool> m_hasOncePerRun{false};
    QMutex m_oncePerRunMutex;
    QStringList m_oncePerRunPrefixes;
    QHash<QString, QString> m_oncePerRunExplanations;
    QStringList m_oncePerRunWritten;

    std::atomic<bool> m_fileOpen{false};
    std::atomic<bool> m_handlerInstalled{false};
    // Keeps direct writes, the writer's batches and a rollover from interleaving.
    mutable QMutex m_writeMutex;
};

} // namespace LS
