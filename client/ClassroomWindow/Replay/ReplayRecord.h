#pragma once

#include <QHash>
#include <QObject>
#include <QString>

namespace LS {

// Where the user stopped watching each course's replay, kept in the SQLite file
// "replay_record" of the replay folder. Every call answers false until Init succeeds,
// so a window whose store could not open simply remembers nothing.
class ReplayRecord : public QObject
{
    Q_OBJECT
public:
    struct Record
    {
        QString course_id;
        int pos = 0; // seconds
    };

    explicit ReplayRecord(QObject *parent = nullptr);
    ~ReplayRecord() override;

    bool Init();
    bool LoadRecords();
    bool GetRecords(QHash<QString, Record> &records) const;
    bool AddOrUpdateRecord(const Record &record);
    bool AddRecord(const Record &record);
    bool UpdateRecord(const Record &record);
    bool DeleteRecord(const QString &course_id);

    bool IsInitialized() const { return m_initialized; }

private:
    bool m_initialized = false;
    QHash<QString, Record> m_records;
};

} // namespace LS
