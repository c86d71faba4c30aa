#pragma once

// Tests that need a real window manager on their X display: openbox for the length of a
// test, and xdotool to point, click and ask where the manager put a window.

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

namespace LS {
namespace Test {

// Runs xdotool to the end; its standard output, or a null array when it failed.
inline QByteArray Xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        return QByteArray();
    }
    const QByteArray out = tool.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

// openbox for the length of a test, in charge once it names the current desktop.
class WindowManager
{
public:
    bool start()
    {
        m_process.start(QStringLiteral("openbox"), QStringList());
        return m_process.waitForStarted(10000) &&
               QTest::qWaitFor([] { return !Xdotool({QStringLiteral("get_desktop")}).isNull(); },
                               10000);
    }
    ~WindowManager()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }

private:
    QProcess m_process;
};

// The frame of a window as the X server has it (where the window manager put it).
inline QRect WindowGeometry(const QString &window)
{
    const QString shell = QString::fromLatin1(
        Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}));
    const auto value = [&shell](const char *key) {
        const QRegularExpressionMatch match =
            QRegularExpression(QLatin1String(key) + QStringLiteral("=(\\d+)")).match(shell);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
}

inline void PointAt(const QPoint &p)
{
    Xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
}

} // namespace Test
} // namespace LS
