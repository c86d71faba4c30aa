/*
 * Keeps an integer pos for each course id in an SQLite table, with a copy of the table in
 * m_records. Init has to succeed first: it opens a named connection, creates the table if needed
 * and loads its rows. Changes go to the database and reach m_records only when the statement
 * succeeded, and GetRecords answers from that copy without a query.
 */
#include "ReplayRecord.h"

#include "UserConfig.h"

#include <QDebug>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace LS {
namespace {

// Connection names are shared by the whole process, and adding a name again replaces the earlier
// connection, so only one initialised ReplayRecord may exist at a time.
const char kConnectionName[] = "replay_record";
const char kTable[] = "replay_record";
const char kCourseId[] = "course_id";
const char kPos[] = "pos";

QString ConnectionName()
{
    return QLatin1String(kConnectionName);
}

QSqlDatabase Database()
{
    // With false the lookup does not open a closed connection; opening is left to Init.
    return QSqlDatabase::database(ConnectionName(), false);
}

// A statement naming the table as %1 and its two columns as %2 and %3, not all of them in each.
QString Statement(const char *text)
{
    // For example, "update %1 set %3 = ? where %2 = ?" becomes "update replay_record set pos = ?
    // where course_id = ?". The question marks stay for bound values.
    return QString::fromLatin1(text)
        .replace(QLatin1String("%1"), QLatin1String(kTable))
        .replace(QLatin1String("%2"), QLatin1String(kCourseId))
        .replace(QLatin1String("%3"), QLatin1String(kPos));
}

void RemoveConnection()
{
    {
        // The handle lives in its own block because removeDatabase needs all handles to the
        // connection gone; otherwise Qt warns that it is still in use.
        QSqlDatabase db = Database();
        db.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName());
}

} // namespace

ReplayRecord::ReplayRecord(QObject *parent) : QObject(parent) {}

ReplayRecord::~ReplayRecord()
{
    // When opening or creating the table failed, Init has already removed the connection.
    if (m_initialized)
        RemoveConnection();
}

bool ReplayRecord::Init()
{
    if (m_initialized)
        return true;
    const UserConfig *user = UserConfig::Get();
    // Without a user there is no directory for the file; Init can be called again later.
    if (!user)
        return false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName());
        if (!db.isValid())
            return false;
        db.setDatabaseName(user->GetReplayFileSaveDir() + QDir::separator() +
                           QLatin1String(kTable));
        if (!db.open()) {
            qCritical() << "Cann't open replay record database" << db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(ConnectionName());
            return false;
        }
        QSqlQuery query(db);
        // Rows from earlier runs are kept, and the primary key allows one row per course.
        if (!query.exec(Statement("create table if not exists %1(%2 varchar PRIMARY KEY, %3 "
                                  "integer)"))) {
            qCritical() << "Create replay record table failed," << query.lastError().driverText();
            // The query holds on to the connection as well, so both are emptied before it is
            // removed.
            query = QSqlQuery();
            db = QSqlDatabase();
            RemoveConnection();
            return false;
        }
    }
    // Has to come before the flag is set, because LoadRecords refuses to run afterwards.
    LoadRecords();
    m_initialized = true;
    return true;
}

bool ReplayRecord::LoadRecords()
{
    if (m_initialized)
        return false;
    QSqlQuery query(Database());
    if (!query.exec(Statement("select * from %1")))
        return false;
    while (query.next()) {
        Record record;
        record.course_id = query.value(QLatin1String(kCourseId)).toString();
        record.pos = query.value(QLatin1String(kPos)).toInt();
        m_records.insert(record.course_id, record);
    }
    return true;
}

bool ReplayRecord::GetRecords(QHash<QString, Record> &records) const
{
    if (!m_initialized)
        return false;
    // The caller gets its own copy, so changing it does not alter m_records; on failure the
    // argument is left as it was.
    records = m_records;
    return true;
}

bool ReplayRecord::AddOrUpdateRecord(const Record &record)
{
    // The copy in memory decides between insert and update. Before Init it is empty, so the call
    // ends in AddRecord, which returns false.
    return m_records.contains(record.course_id) ? UpdateRecord(record) : AddRecord(record);
}

bool ReplayRecord::AddRecord(const Record &record)
{
    if (!m_initialized)
        return false;
    QSqlQuery query(Database());
    // The values follow the column order of the table: course id, then pos. An id that already has
    // a row violates the primary key, and the insert fails.
    query.prepare(Statement("insert into %1 values(?, ?)"));
    query.addBindValue(record.course_id);
    query.addBindValue(record.pos);
    if (!query.exec()) {
        qCritical() << "Insert replay record failed, reason:" << query.lastError().driverText();
        return false;
    }
    m_records.insert(record.course_id, record);
    qInfo() << "Add one replay record: " << record.course_id << record.pos;
    return true;
}

bool ReplayRecord::UpdateRecord(const Record &record)
{
    if (!m_initialized)
        return false;
    // Bound, so that a course id with quotes in it names only its own row.
    QSqlQuery query(Database());
    query.prepare(Statement("update %1 set %3 = ? where %2 = ?"));
    // Bound in the order of the question marks, so pos comes before the course id here.
    query.addBindValue(record.pos);
    query.addBindValue(record.course_id);
    if (!query.exec()) {
        qCritical() << "Update replay record failed, course_id: " << record.course_id
                    << ", error: " << query.lastError().driverText();
        return false;
    }
    m_records.insert(record.course_id, record);
    qInfo() << "Update one replay record: " << record.course_id << record.pos;
    return true;
}

// An id without a row is no error: the statement matches nothing, and the result is still true.
bool ReplayRecord::DeleteRecord(const QString &course_id)
{
    if (!m_initialized)
        return false;
    QSqlQuery query(Database());
    query.prepare(Statement("delete from %1 where %2 = ?"));
    query.addBindValue(course_id);
    if (!query.exec()) {
        qCritical() << "Delete replay record failed, course_id: " << course_id
                    << ", error: " << query.lastError().driverText();
        return false;
    }
    m_records.remove(course_id);
    qInfo() << "Delete one replay record: " << course_id;
    return true;
}

} // namespace LS
