#pragma once

#include <QObject>
#include <QString>

namespace LS {

// Keeps the schedule views up to date with the push channel.
class ScheduleViewManager : public QObject
{
    Q_OBJECT
public:
    explicit ScheduleViewManager(QObject *parent = nullptr);

    // True for a login answer that reports a resumed login.
    static bool isResumedLogin(const QString &msgData);

public slots:
    void onloginNotify(QString msgData);
};

} // namespace LS
