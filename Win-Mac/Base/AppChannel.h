#pragma once

#include <QObject>
#include <QString>

namespace LS {

// The sending side for programs that do not hold the mark they talk to.
class AppChannel : public QObject
{
    Q_OBJECT

public:
    static bool IsAppRunning(const QString &id);
    static bool SendAppMsg(const QString &id, const QString &message);

private:
    friend class SingleApplication;
    // Sends one message over one connection to the server named id.
    static bool WriteMessage(const QString &id, const QString &message);
};

} // namespace LS
