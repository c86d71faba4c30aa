#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace LS {
namespace Test {

// Every warning the process writes while one of these lives (one at a time).
class CapturedWarnings
{
public:
    CapturedWarnings() { m_previous = qInstallMessageHandler(&CapturedWarnings::keep); }
    ~CapturedWarnings()
    {
        qInstallMessageHandler(m_previous);
        lines().clear();
    }
    CapturedWarnings(const CapturedWarnings &) = delete;
    CapturedWarnings &operator=(const CapturedWarnings &) = delete;

    QStringList matching(const QString &part) const { return lines().filter(part); }

private:
    static QStringList &lines()
    {
        static QStringList kept;
        return kept;
    }
    static void keep(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg)
            lines().append(message);
    }

    QtMessageHandler m_previous = nullptr;
};

} // namespace Test
} // namespace LS
