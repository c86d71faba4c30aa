/*
 * Lets a test check which warnings were written and which were not. A message handler is a plain
 * function pointer without an object, so the lines and their mutex are static and shared, and the
 * destructor empties them for the next instance.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

namespace LS {
namespace Test {

// Every warning the process writes while one of these lives (one at a time), from any thread.
class CapturedWarnings
{
public:
    CapturedWarnings() { m_previous = qInstallMessageHandler(&CapturedWarnings::keep); }
    ~CapturedWarnings()
    {
        qInstallMessageHandler(m_previous);
        std::lock_guard<std::mutex> lock(mutex());
        lines().clear();
    }
    CapturedWarnings(const CapturedWarnings &) = delete;
    CapturedWarnings &operator=(const CapturedWarnings &) = delete;

    QStringList matching(const QString &part) const
    {
        std::lock_guard<std::mutex> lock(mutex());
        // The filtered list is a copy, usable after the lock is released; matching is
        // case-sensitive.
        return lines().filter(part);
    }

private:
    static QStringList &lines()
    {
        static QStringList kept;
        return kept;
    }
    static std::mutex &mutex()
    {
        static std::mutex guard;
        return guard;
    }
    static void keep(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        // Other kinds are swallowed, not passed on.
        if (type != QtWarningMsg)
            return;
        std::lock_guard<std::mutex> lock(mutex());
        lines().append(message);
    }

    QtMessageHandler m_previous = nullptr;
};

} // namespace Test
} // namespace LS
