#include "ProgramLog.h"

#include "Base/PrivatePath.h"
#include "Base/log/Log.h"
#include "Base/log/LogLine.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace LS {

namespace {

// Kept open until the process ends: a message may come from any thread at any time, up to
// the last static destructor.
std::atomic<int> g_fd{-1};
// Plain characters, which no static destructor takes away.
char g_pidPrefix[24] = {};

} // namespace

QString ProgramLog::FilePath(const QString &name)
{
    return Log::LogFolder() + QLatin1Char('/') + name + QStringLiteral(".log");
}

bool ProgramLog::Open(const QString &name)
{
    if (g_fd.load() >= 0)
        return true;
    const QString path = FilePath(name);
    PrivatePath::MakeDir(Log::LogFolder());
    if (QFileInfo(path).size() > MAX_FILE_SIZE) {
        const QString old = path + QStringLiteral(".old");
        QFile::remove(old);
        QFile::rename(path, old);
    }
    PrivatePath::MakeFile(path);
    // Each line is one write at the end of the file, so processes sharing it never mix lines.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::snprintf(g_pidPrefix, sizeof(g_pidPrefix), "[%lld] ",
                  static_cast<long long>(QCoreApplication::applicationPid()));
    g_fd.store(fd);
    qInstallMessageHandler(&ProgramLog::Handle);
    return true;
}

void ProgramLog::Handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogLevel level;
    if (!LogLine::LevelOf(type, &level))
        return;
    thread_local bool bufferGone = false;
    thread_local LogLineBuffer buffer(bufferGone);
    QByteArray own;
    QByteArray &line = bufferGone ? own : buffer.bytes;
    LogLine::Format(line, level, context.file, context.line, QLatin1String(g_pidPrefix) + message);
    const char *data = line.constData();
    qint64 left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(g_fd.load(), data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= written;
    }
}

} // namespace LS
