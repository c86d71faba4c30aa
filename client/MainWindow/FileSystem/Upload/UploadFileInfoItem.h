#pragma once

#include <QString>

class QFileInfo;

namespace LS {

// One file queued for upload into the cloud drive: where it comes from, where it goes,
// how far it got and why it cannot go.
class UploadFileInfoItem
{
public:
    enum UploadFileErr {
        NoError = 0,
        ReadError = 1,
        IsFolder = 2,
        EmptyFile = 3,
        Exceed100M = 4,
        SlideDeckExceed30M = 5,
        Rejected = 6,
        NameTooLong = 7,
        InvalidCharacter = 8,
        InvalidType = 9,
        PreCheckFailed = 10,
        FileChanged = 11,
        FileMissing = 12,
    };

    // What the file was when it was hashed: an upload sends those bytes or none.
    struct Stamp
    {
        qint64 size = -1;
        qint64 modified = -1; // ms since 1970
        bool operator==(const Stamp &other) const
        {
            return size == other.size && modified == other.modified;
        }
        bool operator!=(const Stamp &other) const { return !(*this == other); }
    };
    static Stamp stampOf(const QString &localPath);

    UploadFileInfoItem(const QString &localPath, const QString &cloudPath, long long size);

    // Null when the local file does not exist; otherwise an item already checked.
    static UploadFileInfoItem *createFileInfoItem(const QString &uploadDir,
                                                  const QString &localPath);

    // Sets the error by the file's name, kind and size; returns whether it may go.
    bool checkFileError(const QFileInfo &file);
    void setErrAndValid(UploadFileErr err);
    // The service refused the file's name (pre-check code 35).
    void setRejected(int code);
    // Starts the item over with the file as it is now.
    void restore(const QString &localPath);

    QString errMsg() const;
    QString getRatio() const;

    QString getLocalPath() const { return m_localPath; }
    // The target folder followed by the file's name.
    QString getCloudPath() const { return m_cloudPath; }
    QString getMd5() const { return m_md5; }
    void setMd5(const QString &md5) { m_md5 = md5; }
    // The file as it was hashed.
    void setStamp(const Stamp &stamp) { m_stamp = stamp; }
    // FileMissing or FileChanged when the file is gone (or unreadable) or no longer what was
    // hashed; NoError otherwise.
    UploadFileErr checkFileUnchanged() const;
    qint64 getSize() const { return m_size; }
    int getProgress() const { return m_progress; }
    void setProgress(int progress) { m_progress = progress; }
    bool isDone() const { return m_done; }
    void setDone(bool done) { m_done = done; }
    bool isValid() const { return m_valid; }
    UploadFileErr getError() const { return m_error; }
    // Another client of the account sends the file: the row follows how far it got.
    bool isSentElsewhere() const { return m_sentElsewhere; }
    void setSentElsewhere(bool elsewhere) { m_sentElsewhere = elsewhere; }

private:
    QString m_localPath;
    QString m_cloudPath;
    QString m_md5;
    Stamp m_stamp;
    qint64 m_size = 0;
    int m_progress = 0;
    bool m_done = false;
    bool m_valid = true;
    bool m_sentElsewhere = false;
    UploadFileErr m_error = NoError;
};

} // namespace LS
