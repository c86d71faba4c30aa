#include "FileItem.h"

#include "Common/TimeCalibrator.h"
#include "Http/FileSystem/FileSystemRecords.h"

#include "Base/Locale.h"

#include <QDateTime>

namespace LS {
namespace {

const QString kTimeFormat = QStringLiteral("yyyy/MM/dd hh:mm");
const QString kNoValue = QStringLiteral("-");

QString lastComponent(const QString &path)
{
    const QString trimmed = path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path;
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

FileItem::FILE_TYPE fileTypeOf(CoursewareType type)
{
    switch (type) {
    case CW_WORD:
        return FileItem::FILE_TYPE_DOC;
    case CW_PDF:
        return FileItem::FILE_TYPE_PDF;
    case CW_PPT:
        return FileItem::FILE_TYPE_PPT;
    case CW_VIDEO:
        return FileItem::FILE_TYPE_VIDEO;
    case CW_AUDIO:
        return FileItem::FILE_TYPE_AUDIO;
    case CW_IMAGE:
        return FileItem::FILE_TYPE_IMAGE;
    case CW_H5:
        return FileItem::FILE_TYPE_HTML;
    default:
        return FileItem::FILE_TYPE_OTHER;
    }
}

bool isValidTimeText(const QString &text)
{
    return !text.isEmpty() && text != kNoValue;
}

// Read without a time zone: both sides of a comparison are in the same one, and a
// local-time parse could reject a wall-clock time that a daylight-saving change skips.
QDateTime parseTimeText(const QString &text)
{
    const QString date = text.section(QLatin1Char(' '), 0, 0);
    const QString time = text.section(QLatin1Char(' '), 1);
    return QDateTime(QDate::fromString(date, QStringLiteral("yyyy/MM/dd")),
                     QTime::fromString(time, QStringLiteral("hh:mm")), Qt::UTC);
}

QString text(const char *id)
{
    return Locale::GetInstance()->GetStringFromID(QString::fromLatin1(id));
}

} // namespace

FileItem::FileItem(const QString &name,
                   const QString &path,
                   const QString &sizeText,
                   const QString &timeText,
                   const QString &transUrl,
                   const QString &transZipUrl,
                   unsigned int transStatus,
                   unsigned int uploadStatus,
                   FILE_TYPE type,
                   int transResultCode,
                   bool isPublic)
    : m_path(path)
    , m_transUrl(transUrl)
    , m_transZipUrl(transZipUrl)
    , m_transStatus(int(transStatus))
    , m_uploadStatus(int(uploadStatus))
    , m_timeText(timeText)
    , m_name(name)
    , m_sizeText(sizeText)
    , m_type(type)
    , m_transResultCode(transResultCode)
    , m_public(isPublic)
{
}

FileItem::FileItem(const QString &name,
                   FILE_TYPE type,
                   const QString &timeText,
                   const FSFileResponse &file)
    : m_path(file.filepath)
    , m_fileUrl(file.fileurl)
    , m_transUrl(file.transurl)
    , m_transZipUrl(file.trans_zip_url)
    , m_transStatus(int(file.trans_status))
    , m_uploadStatus(int(file.upload_status))
    , m_timeText(timeText)
    , m_name(name)
    , m_sizeText(transFileSizeUnit(file.file_size, type))
    , m_type(type)
    , m_transResultCode(file.trans_result_code)
    , m_public(file.is_public)
{
}

FileItem *FileItem::createFileItem(const FSFileResponse &file)
{
    if (file.filepath.isEmpty())
        return new FileItem;
    return new FileItem(lastComponent(file.filepath), getFileTypeFor(file.filepath),
                        getCtimeString(int(file.create_time)), file);
}

FileItem *FileItem::createFileItem(const FSDirResponse &dir)
{
    if (dir.dir.isEmpty())
        return new FileItem;
    return new FileItem(lastComponent(dir.dir), dir.dir, kNoValue, getCtimeString(dir.create_time),
                        QString(), QString(), 0, 2, FILE_TYPE_FOLDER, 0, dir.is_public);
}

FileItem::FILE_TYPE FileItem::getFileTypeFor(const QString &path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return FILE_TYPE_OTHER;
    return fileTypeOf(GetCoursewareTypeBySuffix(name.mid(dot + 1)));
}

QString FileItem::transFileSizeUnit(long long size, FILE_TYPE type)
{
    if (size == 0)
        return type == FILE_TYPE_FOLDER ? kNoValue : QStringLiteral("0KB");
    if (size <= 2047)
        return QStringLiteral("1.0KB");
    static const char *const units[] = {"KB", "MB", "GB"};
    float value = float(size / 1024);
    int unit = 0;
    while (value / 1024.0f > 1.0f) {
        value /= 1024.0f;
        if (++unit == 3)
            return QString();
    }
    return QString::asprintf("%.1f", double(value)) + QLatin1String(units[unit]);
}

QString FileItem::getCtimeString(int seconds)
{
    if (seconds <= 0)
        return kNoValue;
    return TimeCalibrator::fromTime_t(uint(seconds)).toString(kTimeFormat);
}

bool FileItem::isCoursewareType(FILE_TYPE type)
{
    return type >= FILE_TYPE_DOC && type <= FILE_TYPE_IMAGE;
}

bool FileItem::isCoursewareType(CoursewareType type)
{
    switch (type) {
    case CW_PDF:
    case CW_WORD:
    case CW_PPT:
    case CW_AUDIO:
    case CW_VIDEO:
    case CW_IMAGE:
        return true;
    default:
        return false;
    }
}

bool FileItem::isTranscoded(FILE_TYPE type)
{
    return type == FILE_TYPE_DOC || type == FILE_TYPE_PPT || type == FILE_TYPE_VIDEO ||
           type == FILE_TYPE_AUDIO;
}

bool FileItem::isTranscoded(CoursewareType type)
{
    return type == CW_WORD || type == CW_PPT || type == CW_AUDIO || type == CW_VIDEO;
}

void FileItem::clone(const FileItem *other)
{
    if (!other || other == this)
        return;
    m_path = other->m_path;
    m_fileUrl = other->m_fileUrl;
    m_transUrl = other->m_transUrl;
    m_transZipUrl = other->m_transZipUrl;
    m_transStatus = other->m_transStatus;
    m_uploadStatus = other->m_uploadStatus;
    m_timeText = other->m_timeText;
    m_name = other->m_name;
    m_sizeText = other->m_sizeText;
    m_type = other->m_type;
    m_transResultCode = other->m_transResultCode;
}

QString FileItem::getFileStatusString() const
{
    if (m_uploadStatus == 1)
        return text("IDS_FILE_HANDLING");
    if (m_transStatus == 1 || m_transStatus == 4)
        return text("IDS_FILE_CONVERTING");
    if (m_transStatus == 3)
        return text("IDS_CONVERT_FAILED");
    return QString();
}

bool FileItem::operator<(const FileItem &other) const
{
    const auto group = [](const FileItem &item) {
        if (!item.isFolder())
            return 2;
        return item.isPublic() ? 0 : 1;
    };
    const int mine = group(*this);
    const int theirs = group(other);
    if (mine != theirs)
        return mine < theirs;
    return sortByTime(other);
}

bool FileItem::sortByTime(const FileItem &other) const
{
    if ((!isValidTimeText(m_timeText) && !isValidTimeText(other.m_timeText)) ||
        m_timeText == other.m_timeText)
        return sortByName(other);
    const QDateTime mine = parseTimeText(m_timeText);
    const QDateTime theirs = parseTimeText(other.m_timeText);
    // An unreadable time counts as older than every readable one.
    if (!mine.isValid() || !theirs.isValid()) {
        if (mine.isValid() != theirs.isValid())
            return mine.isValid();
        return sortByName(other);
    }
    if (mine == theirs)
        return sortByName(other);
    return theirs < mine;
}

QDateTime FileItem::createTime() const
{
    return isValidTimeText(m_timeText) ? parseTimeText(m_timeText) : QDateTime();
}

bool FileItem::sortByName(const FileItem &other) const
{
    return m_name < other.m_name;
}

bool FileItem::isCannotOpenBeforeTranscoded() const
{
    return (m_type == FILE_TYPE_VIDEO || m_type == FILE_TYPE_AUDIO) &&
           (m_transStatus == 1 || m_transStatus == 3);
}

bool FileItem::isValidCreateTime() const
{
    return isValidTimeText(m_timeText);
}

} // namespace LS
