#pragma once

#include <QString>
#include <QVector>

namespace LS {

extern const char FIELD_ID[];
extern const char FIELD_LOG_TYPE[];
extern const char FIELD_CREATE_TIME[];
extern const char FIELD_PLATFORM[];
extern const char FIELD_KEY[];
extern const char FIELD_V1[];
extern const char FIELD_V2[];
extern const char FIELD_UID[];
extern const char FIELD_USER_NAME[];
extern const char FIELD_USER_PHONE_NUM[];
extern const char FIELD_SYSTEM[];
extern const char FIELD_VERSION[];
extern const char FIELD_MODEL[];
extern const char FIELD_FILEPATH[];
extern const char FIELD_FLAG[];

// The list of log files and crash reports waiting for upload, shared by the client
// and the log uploader through one SQLite file in the "log" folder. Used on the
// thread that ran Init.
class LogUploadRecord
{
public:
    static const char CONNECTION_NAME[];
    static const char TABLE_NAME[];

    enum LogType { LOG_TYPE_OTHER = 11, LOG_TYPE_CLIENT_LOG = 15, LOG_TYPE_CRASH = 16 };
    enum Flag { FLAG_WRITING = 0, FLAG_READY = 1 };

    struct UploadRecord
    {
        QString logType;
        QString createTime;
        QString platform;
        QString key;
        QString v1;
        QString v2;
        QString uid;
        QString userName;
        QString userPhoneNum;
        QString system;
        QString version;
        QString model;
        QString filePath;
        int flag = 0;
    };

    struct UserInfo
    {
        unsigned int uid = 0;
        QString phoneNum;
        QString nickName;
    };

    static QString DatabasePath();

    bool Init();
    void UnInit();

    void SetEnv(const QString &env) { m_env = env; }
    void SetVersion(const QString &version) { m_version = version; }
    void SetKey(const QString &key) { m_key = key; }
    void SetUserInfo(const UserInfo &info) { m_userInfo = info; }

    bool AddLogFile(const QString &path, int logType, int flag);
    bool AddRecord(const UploadRecord &record);
    bool DeleteRecord(const QString &path);
    bool GetRecord(QVector<UploadRecord> &records);
    bool UpdateRecordFlag(const QString &path, int flag);
    bool UpdateRecordOrderId(const QString &path, const QString &orderId);
    // Marks ready every record still being written whose writer has ended.
    void CheckUploadRecord();

    // A writer holds its open log file (a descriptor of it) for as long as it writes; the hold
    // goes with the descriptor, also when the writer is killed. Another client of the same user
    // running beside it then leaves that record alone.
    static bool HoldWhileWriting(int fd);
    static bool IsBeingWritten(const QString &path);

private:
    bool m_isOpen = false;
    QString m_env;
    QString m_version;
    QString m_key;
    UserInfo m_userInfo;
    QString m_orderId;
};

} // namespace LS
