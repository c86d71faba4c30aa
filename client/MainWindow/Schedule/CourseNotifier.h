#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>

namespace LS {

// Receives course push notices for the schedule.
class CourseNotifier : public QObject
{
    Q_OBJECT
public:
    explicit CourseNotifier(QObject *parent = nullptr);

    // The latest notice of the given id, kept for the schedule view.
    QJsonObject latestObject(int id) const { return m_latest.value(id); }

public slots:
    void parseMsgObject(int id, const QJsonObject &obj);

private:
    QHash<int, QJsonObject> m_latest;
};

} // namespace LS
