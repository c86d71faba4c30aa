#pragma once

#include "GlobalConfig.h"
#include "Http/ServiceHostSetup.h"
#include "LoginWindow/PasswordEncoder.h"

#include "UserServiceRoutes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace LS {
namespace Test {

// The first demo account as the remembered login, so that the client logs in by itself. Needs
// a keychain (the test runs inside with-keychain.sh).
inline void rememberDemoLogin()
{
    const DemoAccount demo = demoAccounts().first();
    GlobalConfig *config = GlobalConfig::GetInstance();
    config->SetUserLoginInfo(demo.phone,
                             PasswordEncoder::encrypt(demo.phone.toUtf8(), demo.password.toUtf8()),
                             GlobalConfig::EncodedPassword);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QString account;
            QByteArray unused;
            int mode = 0;
            config->GetUserLoginInfo(account, unused, mode);
            return mode == GlobalConfig::EncodedPassword;
        }(),
        10000);
}

// A temporary program bundle holding the real client beside a stand-in log uploader,
// with its installation settings pointing at a local service. The client shares the
// caller's application-data folder, so the caller's application name must be the
// client's.
class ClientBundle
{
public:
    ClientBundle(const QString &clientProgram,
                 const QString &frameworksDir,
                 const QString &baseUrl,
                 const QString &pushAddress = QStringLiteral("127.0.0.1:1/"))
    {
        const QDir root(m_dir.path());
        root.mkpath(QStringLiteral("Contents/MacOS"));
        m_programDir = root.filePath(QStringLiteral("Contents/MacOS"));
        const QString resources = root.filePath(QStringLiteral("Contents/Resources"));
        m_program = m_programDir + QStringLiteral("/marlo_classroom");
        // A hard link keeps the program's own folder the bundle's; copy where none can be made.
        if (::link(QFile::encodeName(clientProgram).constData(),
                   QFile::encodeName(m_program).constData()) != 0)
            QFile::copy(clientProgram, m_program);
        QFile::link(frameworksDir, root.filePath(QStringLiteral("Contents/Frameworks")));
        writeFile(m_programDir + QStringLiteral("/marlo_classroom_loguploader"),
                  "#!/bin/sh\nexit 0\n", true);
        m_ok = pointClientAt(baseUrl, resources, pushAddress);
        QFile hosts(resources + QStringLiteral("/hosts.ini"));
        m_ok = m_ok && hosts.open(QIODevice::Append);
        hosts.write("UPDATE_BASE_URL=" + baseUrl.toUtf8() + "update/\n");
        hosts.close();
        writeFile(resources + QStringLiteral("/version"), "2.0.2.20", false);
    }

    bool isValid() const { return m_ok && QFile::exists(m_program); }
    QString program() const { return m_program; }

    // Puts the given log uploader in place of the stand-in.
    bool useLogUploader(const QString &program) const
    {
        const QString target = m_programDir + QStringLiteral("/marlo_classroom_loguploader");
        return QFile::remove(target) && QFile::copy(program, target);
    }

    // Appends a line to the installation's settings.
    bool addSetting(const QByteArray &line) const
    {
        QFile hosts(resourcesDir() + QStringLiteral("/hosts.ini"));
        return hosts.open(QIODevice::Append) && hosts.write(line + '\n') == line.size() + 1;
    }

    QString resourcesDir() const
    {
        return QDir(m_dir.path()).filePath(QStringLiteral("Contents/Resources"));
    }

    static QString logDir()
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
               QStringLiteral("/log");
    }

    // Starts the client; log lines written from now on are searched by waitForLog. The client's
    // standard error goes to the caller's and its output nowhere, unless terminalReadable is
    // set: then both are kept, merged, to be read from the process.
    bool start(QProcess &process, const QStringList &arguments = {}, bool terminalReadable = false)
    {
        m_knownLogs = QDir(logDir()).entryList(QDir::Files);
        process.setProgram(m_program);
        process.setArguments(arguments);
        process.setWorkingDirectory(m_programDir);
        if (terminalReadable) {
            process.setProcessChannelMode(QProcess::MergedChannels);
        } else {
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.setStandardOutputFile(QProcess::nullDevice());
        }
        process.start();
        return process.waitForStarted(10000);
    }

    // The client's log files made since the last start.
    QStringList newLogFiles() const
    {
        QStringList files;
        const QStringList logs = QDir(logDir()).entryList({QStringLiteral("*.txt")}, QDir::Files);
        for (const QString &name : logs) {
            if (!m_knownLogs.contains(name))
                files << logDir() + QLatin1Char('/') + name;
        }
        return files;
    }

    QString newLogText() const
    {
        QString text;
        for (const QString &path : newLogFiles()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

    bool waitForLog(const QString &marker, int timeoutMs) const
    {
        return QTest::qWaitFor([&] { return newLogText().contains(marker); }, timeoutMs);
    }

    // Ends the client the way a session ending does; true when it shut down cleanly.
    static bool terminate(QProcess &process, int timeoutMs = 15000)
    {
        process.terminate();
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            return false;
        }
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

private:
    static void writeFile(const QString &path, const QByteArray &content, bool executable)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(content);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
    }

    QTemporaryDir m_dir;
    QString m_programDir;
    QString m_program;
    QStringList m_knownLogs;
    bool m_ok = false;
};

} // namespace Test
} // namespace LS
