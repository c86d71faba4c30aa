#pragma once

#include "ClassroomWindow/Canvas/CoursewareType.h"

#include <QString>

#include <limits>

namespace LS {

struct FSDirResponse;
struct FSFileResponse;

// One entry of a cloud-drive folder listing, a file or a sub-folder, with the texts
// the file table shows. Its path is its only identity.
class FileItem
{
public:
    enum FILE_TYPE {
        FILE_TYPE_OTHER = 0,
        FILE_TYPE_FOLDER = 1,
        FILE_TYPE_DOC = 2,
        FILE_TYPE_PDF = 3,
        FILE_TYPE_PPT = 4,
        FILE_TYPE_VIDEO = 5,
        FILE_TYPE_AUDIO = 6,
        FILE_TYPE_IMAGE = 7,
        FILE_TYPE_HTML = 8,
    };

    FileItem() = default;
    FileItem(const QString &name,
             const QString &path,
             const QString &sizeText,
             const QString &timeText,
             const QString &transUrl,
             const QString &transZipUrl,
             unsigned int transStatus,
             unsigned int uploadStatus,
             FILE_TYPE type,
             int transResultCode,
             bool isPublic);
    FileItem(const QString &name,
             FILE_TYPE type,
             const QString &timeText,
             const FSFileResponse &file);

    static FileItem *createFileItem(const FSFileResponse &file);
    static FileItem *createFileItem(const FSDirResponse &dir);
    static FILE_TYPE getFileTypeFor(const QString &path);
    static QString transFileSizeUnit(long long size, FILE_TYPE type);
    static QString getCtimeString(int seconds);
    static bool isCoursewareType(FILE_TYPE type);
    static bool isCoursewareType(CoursewareType type);
    static bool isTranscoded(FILE_TYPE type);
    static bool isTranscoded(CoursewareType type);

    // Takes over the other record's service fields; the check mark and the public
    // flag stay this record's own.
    void clone(const FileItem *other);

    QString getPath() const { return m_path; }
    QString getFileUrl() const { return m_fileUrl; }
    QString getTransUrl() const { return m_transUrl; }
    QString getTransZipUrl() const { return m_transZipUrl; }
    int getTransStatus() const { return m_transStatus; }
    void setTransStatus(int status) { m_transStatus = status; }
    int getUploadStatus() const { return m_uploadStatus; }
    void setUploadStatus(int status) { m_uploadStatus = status; }
    QString getTimeText() const { return m_timeText; }
    // The minute the time text shows, counted on the service's wall clock; kNoTime when
    // the text holds no time. Read from the text once, when not known from the start.
    static constexpr qint64 kNoTime = std::numeric_limits<qint64>::min();
    qint64 createMinute() const;
    QString getName() const { return m_name; }
    QString getSizeText() const { return m_sizeText; }
    FILE_TYPE getFileType() const { return m_type; }
    bool isChecked() const { return m_checked; }
    void setChecked(bool checked) { m_checked = checked; }
    int transResultCode() const { return m_transResultCode; }
    void setTransResultCode(int code) { m_transResultCode = code; }

    QString getFileStatusString() const;

    // Listing order: public folders, other folders, files; within each, newest first.
    bool operator<(const FileItem &other) const;
    bool sortByTime(const FileItem &other) const;
    bool sortByName(const FileItem &other) const;

    bool isFolder() const { return m_type == FILE_TYPE_FOLDER; }
    bool isPublic() const { return m_public; }
    bool isCoursewareType() const { return isCoursewareType(m_type); }
    bool isCannotOpenBeforeTranscoded() const;
    bool isTransSucceeded() const { return m_transStatus == 2; }
    bool isUploadSucceeded() const { return m_uploadStatus == 2; }
    bool isValidCreateTime() const;

private:
    QString m_path;
    QString m_fileUrl;
    QString m_transUrl;
    QString m_transZipUrl;
    int m_transStatus = 0;
    int m_uploadStatus = 0;
    QString m_timeText;
    QString m_name;
    QString m_sizeText;
    FILE_TYPE m_type = FILE_TYPE_OTHER;
    bool m_checked = false;
    int m_transResultCode = 0;
    bool m_public = false;
    static constexpr qint64 kUnread = kNoTime + 1;
    mutable qint64 m_createMinute = kUnread;
};

} // namespace LS
