/*
 * Turns the file and folder records of the service into table entries, deriving name, type, size
 * text and time text once at creation. Entries also carry the creation minute, which sorting
 * compares instead of the text. It comes from the factory methods, or is parsed from the time text
 * on first use and then cached. Upload and conversion states are plain numbers that the status
 * methods interpret.
 */
#include "FileItem.h"

#include "Common/TimeCalibrator.h"
#include "Http/FileSystem/FileSystemRecords.h"

#include "Base/LocaleText.h"

#include <QDateTime>

namespace LS {
namespace {

const QString kNoValue = QStringLiteral("-");

// Drops one trailing slash first, so "/a/b/" gives "b" rather than an empty name. Without any
// slash, lastIndexOf() is -1 and the whole text is returned.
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

// Read as a wall-clock time without a zone: both sides of a comparison are in the same
// one, and a local-time parse could reject a time that a daylight-saving change skips.
qint64 minuteOfText(const QString &text)
{
    if (!isValidTimeText(text))
        return FileItem::kNoTime;
    // The formats must match what timeTextOf() writes. For example "1970/01/02 00:01" is 86460
    // seconds, which gives minute 1441.
    const QString date = text.section(QLatin1Char(' '), 0, 0);
    const QString time = text.section(QLatin1Char(' '), 1);
    const QDateTime parsed(QDate::fromString(date, QStringLiteral("yyyy/MM/dd")),
                           QTime::fromString(time, QStringLiteral("hh:mm")), Qt::UTC);
    return parsed.isValid() ? parsed.toSecsSinceEpoch() / 60 : FileItem::kNoTime;
}

// The text of a creation time and the wall-clock minute it shows, from one conversion.
QString timeTextOf(int seconds, qint64 *minute)
{
    // Zero and negative times count as not set and show the dash.
    if (seconds <= 0) {
        *minute = FileItem::kNoTime;
        return kNoValue;
    }
    // The zone offset is added before dividing, so the minute agrees with what minuteOfText()
    // would read from the same text. With an offset of eight hours, 60 seconds becomes (60 +
    // 28800) / 60 = 481, shown as 08:01.
    const QDateTime time = TimeCalibrator::fromTime_t(uint(seconds));
    const QDate day = time.date();
    const QTime clock = time.time();
    *minute = (qint64(seconds) + time.offsetFromUtc()) / 60;
    return QString::asprintf("%04d/%02d/%02d %02d:%02d", day.year(), day.month(), day.day(),
                             clock.hour(), clock.minute());
}

} // namespace

// Leaves the file URL empty and the creation minute unread; createMinute() parses the time text
// when it is first asked.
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

// The caller owns the result, which is never null: a record without a path gives a default entry
// with an empty path and type FILE_TYPE_OTHER.
FileItem *FileItem::createFileItem(const FSFileResponse &file)
{
    if (file.filepath.isEmpty())
        return new FileItem;
    qint64 minute = kNoTime;
    const QString time = timeTextOf(int(file.create_time), &minute);
    auto *item =
        new FileItem(lastComponent(file.filepath), getFileTypeFor(file.filepath), time, file);
    // Storing the minute now spares the sort from parsing the text again.
    item->m_createMinute = minute;
    return item;
}

FileItem *FileItem::createFileItem(const FSDirResponse &dir)
{
    if (dir.dir.isEmpty())
        return new FileItem;
    qint64 minute = kNoTime;
    const QString time = timeTextOf(dir.create_time, &minute);
    // Upload status 2 makes a folder count as uploaded, and conversion status 0 keeps its status
    // text empty.
    auto *item = new FileItem(lastComponent(dir.dir), dir.dir, kNoValue, time, QString(), QString(),
                              0, 2, FILE_TYPE_FOLDER, 0, dir.is_public);
    item->m_createMinute = minute;
    return item;
}

FileItem::FILE_TYPE FileItem::getFileTypeFor(const QString &path)
{
    // Cutting off the folders first keeps a dot in a folder name from being taken for a suffix:
    // "/a.b/readme" has none and is FILE_TYPE_OTHER.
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
    // The integer division below would give 1 for 1024 to 2047 bytes; smaller non-zero sizes are
    // shown as 1.0KB too.
    if (size <= 2047)
        return QStringLiteral("1.0KB");
    static const char *const units[] = {"KB", "MB", "GB"};
    float value = float(size / 1024);
    int unit = 0;
    // The comparison is strict, so exactly 1024 KB stays "1024.0KB". A size of 1536000 bytes is
    // 1500 KB, then about 1.46, shown as "1.5MB". Anything above 1024 GB runs out of units and
    // gives an empty text.
    while (value / 1024.0f > 1.0f) {
        value /= 1024.0f;
        if (++unit == 3)
            return QString();
    }
    return QString::asprintf("%.1f", double(value)) + QLatin1String(units[unit]);
}

QString FileItem::getCtimeString(int seconds)
{
    qint64 minute = kNoTime;
    return timeTextOf(seconds, &minute);
}

bool FileItem::isCoursewareType(FILE_TYPE type)
{
    // Depends on the enum order: the types from DOC to IMAGE must stay contiguous, with folders
    // and HTML outside. The overload for CoursewareType lists the same kinds by name, so the two
    // change together.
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

// PDF files and images are courseware but are not in this set. The overload below must name the
// same four kinds.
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
    // The cached minute travels with its time text; copying only the text would leave this entry
    // sorting by its old time.
    m_createMinute = other->m_createMinute;
    m_name = other->m_name;
    m_sizeText = other->m_sizeText;
    m_type = other->m_type;
    m_transResultCode = other->m_transResultCode;
}

QString FileItem::getFileStatusString() const
{
    // Upload state is tested first, so a file still being handled shows that whatever its
    // conversion status is. Statuses 1 and 4 both read as converting, and a status not named here
    // gives an empty text.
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
    // Lower ranks come first, and time is compared only within one rank.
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
    const qint64 mine = createMinute();
    const qint64 theirs = other.createMinute();
    // Records of one minute, and records without a time among themselves, go by name;
    // a record without a readable time follows every record with one.
    if (mine == theirs)
        return sortByName(other);
    // The minutes differ here, so at most one is kNoTime. True places this entry first: a dated
    // one before an undated one, and minute 481 before 480.
    if (mine == kNoTime || theirs == kNoTime)
        return theirs == kNoTime;
    return theirs < mine;
}

qint64 FileItem::createMinute() const
{
    // kUnread differs from kNoTime, so a text that holds no time is also remembered and not parsed
    // at every comparison.
    if (m_createMinute == kUnread)
        m_createMinute = minuteOfText(m_timeText);
    return m_createMinute;
}

bool FileItem::sortByName(const FileItem &other) const
{
    // Compares character codes, so case matters and "B" comes before "a".
    return m_name < other.m_name;
}

bool FileItem::isCannotOpenBeforeTranscoded() const
{
    return (m_type == FILE_TYPE_VIDEO || m_type == FILE_TYPE_AUDIO) &&
           (m_transStatus == 1 || m_transStatus == 3);
}

bool FileItem::isValidCreateTime() const
{
    // Checks only for an empty text or the dash; the text is not parsed, so a true result does not
    // promise that createMinute() finds a time.
    return isValidTimeText(m_timeText);
}

} // namespace LS
