/*
 * Keeps a SQLite table of files to upload, with the user and system details that belong to each.
 * Init has to succeed first: it opens a named connection and creates the table, and the other
 * methods then look the connection up by name instead of holding a handle. AddLogFile copies the
 * values set on the object into a new row; later changes and deletions find their rows by file
 * path. A row's flag moves from writing to ready, and CheckUploadRecord takes that step for rows
 * whose file is no longer locked by a writer.
 */
#include "LogUploadRecord.h"

#include "Base/PrivatePath.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QSysInfo>
#include <QVariant>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace LS {

// Column names, used to create the table and to read and update rows. AddRecord names no columns
// and relies on their order in the table instead.
const char FIELD_ID[] = "id";
const char FIELD_LOG_TYPE[] = "logType";
const char FIELD_CREATE_TIME[] = "createTime";
const char FIELD_PLATFORM[] = "platform";
const char FIELD_KEY[] = "key";
const char FIELD_V1[] = "v1";
const char FIELD_V2[] = "v2";
const char FIELD_UID[] = "uid";
const char FIELD_USER_NAME[] = "userName";
const char FIELD_USER_PHONE_NUM[] = "userPhoneNum";
const char FIELD_SYSTEM[] = "system";
const char FIELD_VERSION[] = "version";
const char FIELD_MODEL[] = "model";
const char FIELD_FILEPATH[] = "filePath";
const char FIELD_FLAG[] = "flag";

const char LogUploadRecord::CONNECTION_NAME[] = "sqlite1";
const char LogUploadRecord::TABLE_NAME[] = "LogUploadRecord_v2";

namespace {

const char kNoPhoneNumber[] = "88888888";
const char kPlatform[] = "MAC";
// Creation time of a file whose creation time cannot be read.
const char kUnknownCreateTime[] = "4294967295";

// Passing false keeps the lookup from opening a closed connection. The returned object is a handle
// on the shared connection, so none may be left when removeDatabase is called.
QSqlDatabase Database()
{
    return QSqlDatabase::database(QLatin1String(LogUploadRecord::CONNECTION_NAME), false);
}

QString TableName()
{
    return QLatin1String(LogUploadRecord::TABLE_NAME);
}

// Sets one column of the record for `path`; a failure is logged after `failure`.
bool SetColumnForPath(const char *column,
                      const QVariant &value,
                      const QString &path,
                      const char *failure)
{
    QSqlQuery query(Database());
    // A column name cannot be bound as a value, so it goes into the text and must come from the
    // constants above. The value and the path are bound, so quotes in them need no escaping.
    query.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                      .arg(TableName(), QLatin1String(column), QLatin1String(FIELD_FILEPATH)));
    query.addBindValue(value);
    query.addBindValue(path);
    if (!query.exec()) {
        qCritical() << failure << path << ", error: " << query.lastError().driverText();
        return false;
    }
    // Also reached when no row has this path: an update that matches nothing is not an SQL error.
    return true;
}

QString FileCreateTime(const QString &path)
{
    // The birth time is invalid when the file is missing or its file system does not record one.
    const QDateTime created = QFileInfo(path).birthTime();
    if (!created.isValid())
        return QLatin1String(kUnknownCreateTime);
    return QString::number(created.toSecsSinceEpoch());
}

} // namespace

QString LogUploadRecord::DatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QDir::separator() +
           QStringLiteral("log") + QDir::separator() + QStringLiteral("upload_info");
}

bool LogUploadRecord::Init()
{
    const QString connectionName = QLatin1String(CONNECTION_NAME);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    if (!db.isValid()) {
        qCritical() << "Cann't add log upload database" << db.lastError().text();
        return false;
    }
    const QString path = DatabasePath();
    // SQLite can create a missing database file, but not the folder around it.
    PrivatePath::MakeDir(QFileInfo(path).absolutePath());
    PrivatePath::MakeFile(path);
    db.setDatabaseName(path);
    if (!db.open()) {
        qCritical() << "Cann't open log upload database" << db.lastError().text();
        // Qt expects no handle to refer to a connection that is being removed, so db is emptied
        // first.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        return false;
    }
    // One call of arg takes at most nine strings, hence two: the first fills %1 to %9, the second
    // %10 to %16. The resulting order of columns is id, thirteen texts, flag; AddRecord depends on
    // it.
    const QString create =
        QStringLiteral(
            "create table if not exists %1(%2 INTEGER PRIMARY KEY autoincrement,%3 varchar, %4 "
            "varchar, %5 varchar,%6 varchar, %7 varchar, %8 varchar, %9 varchar,%10 varchar, %11 "
            "varchar, %12 varchar, %13 varchar,%14 varchar, %15 varchar, %16 integer)")
            .arg(TableName(), QLatin1String(FIELD_ID), QLatin1String(FIELD_LOG_TYPE),
                 QLatin1String(FIELD_CREATE_TIME), QLatin1String(FIELD_PLATFORM),
                 QLatin1String(FIELD_KEY), QLatin1String(FIELD_V1), QLatin1String(FIELD_V2),
                 QLatin1String(FIELD_UID))
            .arg(QLatin1String(FIELD_USER_NAME), QLatin1String(FIELD_USER_PHONE_NUM),
                 QLatin1String(FIELD_SYSTEM), QLatin1String(FIELD_VERSION),
                 QLatin1String(FIELD_MODEL), QLatin1String(FIELD_FILEPATH),
                 QLatin1String(FIELD_FLAG));
    QSqlQuery query(db);
    if (!query.exec(create)) {
        // The error text is fetched before the query is reset. The query refers to the connection
        // as well, so both it and db must let go before the removal.
        const QString error = query.lastError().driverText();
        query = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        qCritical() << "Create log upload table failed," << error;
        return false;
    }
    m_isOpen = true;
    return true;
}

void LogUploadRecord::UnInit()
{
    // Makes a second call, or one after a failed Init, do nothing.
    if (!m_isOpen)
        return;
    {
        // The inner block ends this handle's life before removeDatabase runs.
        QSqlDatabase db = Database();
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(CONNECTION_NAME));
    m_isOpen = false;
}

bool LogUploadRecord::AddLogFile(const QString &path, int logType, int flag)
{
    if (m_userInfo.phoneNum.isEmpty()) {
        // Crash reports and files of type "other" can do without a phone number; a file of another
        // type is refused here, before the database is touched.
        if (logType != LOG_TYPE_CRASH && logType != LOG_TYPE_OTHER)
            return false;
        m_userInfo.phoneNum = QLatin1String(kNoPhoneNumber);
    }
    UploadRecord record;
    record.logType = QString::number(logType);
    record.createTime = FileCreateTime(path);
    record.platform = QLatin1String(kPlatform);
    record.key = m_key;
    // The order id goes into v1, the column that UpdateRecordOrderId changes later.
    record.v1 = m_orderId;
    record.v2 = m_env;
    record.uid = QString::number(m_userInfo.uid);
    record.userName = m_userInfo.nickName;
    record.userPhoneNum = m_userInfo.phoneNum;
    record.system = QSysInfo::prettyProductName();
    record.version = m_version;
    record.model = QSysInfo::currentCpuArchitecture();
    record.filePath = path;
    record.flag = flag;
    return AddRecord(record);
}

bool LogUploadRecord::AddRecord(const UploadRecord &record)
{
    QSqlQuery query(Database());
    // Fifteen values in the order of the table's columns. A column added in Init needs a
    // placeholder and a value at the same position here.
    query.prepare(
        QStringLiteral("insert into %1 values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(TableName()));
    const QString texts[] = {
        record.logType, record.createTime, record.platform, record.key,          record.v1,
        record.v2,      record.uid,        record.userName, record.userPhoneNum, record.system,
        record.version, record.model,      record.filePath};
    // Placeholder 0 is the id, which SQLite assigns.
    query.bindValue(0, QVariant());
    // The thirteen texts take placeholders 1 to 13, which leaves index at 14 for the flag.
    int index = 1;
    for (const QString &text : texts)
        query.bindValue(index++, text);
    query.bindValue(index, record.flag);
    if (!query.exec()) {
        qCritical() << "Insert log record failed, reason:" << query.lastError().driverText();
        return false;
    }
    qInfo() << "Add one upload record: " << record.filePath;
    return true;
}

// Removes every row with this path. Finding none counts as success too, so true does not prove
// that there was a row.
bool LogUploadRecord::DeleteRecord(const QString &path)
{
    QSqlQuery query(Database());
    query.prepare(QStringLiteral("delete from %1 where %2 = ?")
                      .arg(TableName(), QLatin1String(FIELD_FILEPATH)));
    query.addBindValue(path);
    if (!query.exec()) {
        qCritical() << "Delete record failed, filePath: " << path
                    << ", error: " << query.lastError().driverText();
        return false;
    }
    qInfo() << "Delete record  succeed. " << path;
    return true;
}

// Appends to `records` without clearing it. When the query fails, the list is left as it was.
bool LogUploadRecord::GetRecord(QVector<UploadRecord> &records)
{
    QSqlQuery query(Database());
    if (!query.exec(QStringLiteral("select * from %1").arg(TableName())))
        return false;
    // Fields are read by name, so the order of the columns does not matter here, unlike in
    // AddRecord.
    const auto text = [&query](const char *field) {
        return query.value(QLatin1String(field)).toString();
    };
    while (query.next()) {
        UploadRecord record;
        record.logType = text(FIELD_LOG_TYPE);
        record.createTime = text(FIELD_CREATE_TIME);
        record.platform = text(FIELD_PLATFORM);
        record.key = text(FIELD_KEY);
        record.v1 = text(FIELD_V1);
        record.v2 = text(FIELD_V2);
        record.uid = text(FIELD_UID);
        record.userName = text(FIELD_USER_NAME);
        record.userPhoneNum = text(FIELD_USER_PHONE_NUM);
        record.system = text(FIELD_SYSTEM);
        record.version = text(FIELD_VERSION);
        record.model = text(FIELD_MODEL);
        record.filePath = text(FIELD_FILEPATH);
        record.flag = query.value(QLatin1String(FIELD_FLAG)).toInt();
        records.append(record);
    }
    return true;
}

bool LogUploadRecord::UpdateRecordFlag(const QString &path, int flag)
{
    if (!SetColumnForPath(FIELD_FLAG, flag, path, "UpdateRecordFlag failed, filePath: "))
        return false;
    qInfo() << "UpdateRecordFlag succeed. file_path:" << path << ",flag:" << flag;
    return true;
}

bool LogUploadRecord::UpdateRecordOrderId(const QString &path, const QString &orderId)
{
    // Kept even when the update below fails or matches no row, so that files added afterwards
    // carry the new order id.
    m_orderId = orderId;
    if (!SetColumnForPath(FIELD_V1, orderId, path, "UpdateRecordOrderId failed, filePath: "))
        return false;
    qInfo() << "UpdateRecordOrderId succeed.file_path : " << path << ",order_id=" << orderId;
    return true;
}

void LogUploadRecord::CheckUploadRecord()
{
    // The rows are copied out first, so that no select is still open on the table while the loop
    // updates it.
    QVector<UploadRecord> records;
    if (!GetRecord(records))
        return;
    for (const UploadRecord &record : qAsConst(records)) {
        // The flag alone is not enough: a writer that was killed leaves it at FLAG_WRITING, but
        // its lock is gone. A file that has been deleted counts as not being written, so its row
        // becomes ready too.
        if (record.flag == FLAG_WRITING && !IsBeingWritten(record.filePath))
            UpdateRecordFlag(record.filePath, FLAG_READY);
    }
}

// Takes an exclusive lock without waiting; false for an invalid descriptor or when the lock cannot
// be had at once. The lock belongs to the open file, so it lasts until the last duplicate of the
// descriptor is closed.
bool LogUploadRecord::HoldWhileWriting(int fd)
{
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

bool LogUploadRecord::IsBeingWritten(const QString &path)
{
    // Non-blocking, so that something other than a file in the log's place cannot hold us.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A file that cannot be opened is reported as not being written.
    if (fd < 0)
        return false;
    // A shared lock is refused with EWOULDBLOCK while a writer has its exclusive one; other errors
    // count as not held. Being shared, it keeps two checkers from taking each other for a writer.
    // The file was opened anew, so this also detects a writer in the same process. Closing the
    // descriptor gives up a lock obtained here.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace LS
