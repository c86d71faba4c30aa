#pragma once

#include <QObject>
#include <QString>

namespace LS {

// Sends usage events to the statistics endpoint, one request per event; failures
// are only logged.
class Statistic : public QObject
{
    Q_OBJECT
public:
    struct EventData
    {
        quint32 EventID = 0;
        quint32 UID = 0;
        quint32 RoomID = 0; // the open class's room replaces it
        quint32 ClassID = 0;
        QString CourseID; // the open class's course replaces it
        qint32 Result = 0;
        QString Param1;
        QString Param2;
        QString Param3;
        QString ExtraData;
    };

    static Statistic *GetInstance();

    void PostEvent(const EventData &event);

private:
    Statistic() = default;
};

} // namespace LS
