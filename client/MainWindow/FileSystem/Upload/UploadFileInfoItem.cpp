/*
 * Holds the state of one upload and decides from the local file whether it may go. An item is made
 * and checked in createFileInfoItem, is later given an MD5 and a stamp through its setters, and is
 * compared with the disk again in checkFileUnchanged. Errors go through setErrAndValid, which
 * keeps m_valid and m_error in step, and restore clears the progress and checks the file anew.
 */
#include "UploadFileInfoItem.h"

#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "MainWindow/FileSystem/FileItem.h"

#include "Base/Locale.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace LS {
namespace {

// Counted in UTF-16 units with the suffix included: 50 pass, 51 do not.
constexpr int kMaxNameLength = 50;
// Both size limits are themselves refused: a slide deck of exactly 31457280 bytes is already too
// large.
constexpr qint64 kMaxSlideDeckSize = 30 * 1024 * 1024;
constexpr qint64 kMaxFileSize = 100 * 1024 * 1024;
// A line break cannot go into the upload's headers.
const QString kForbiddenCharacters = QStringLiteral("\"*/:<>?\\|\r\n");

} // namespace

UploadFileInfoItem::UploadFileInfoItem(const QString &localPath,
                                       const QString &cloudPath,
                                       long long size)
    : m_localPath(localPath), m_cloudPath(cloudPath), m_size(size)
{
}

UploadFileInfoItem *UploadFileInfoItem::createFileInfoItem(const QString &uploadDir,
                                                           const QString &localPath)
{
    const QFileInfo file(localPath);
    if (localPath.isEmpty() || !file.exists())
        return nullptr;
    // A file that fails the check still yields an item, which carries the error; the caller owns
    // it.
    auto *item = new UploadFileInfoItem(localPath, uploadDir + file.fileName(), file.size());
    item->checkFileError(file);
    return item;
}

bool UploadFileInfoItem::checkFileError(const QFileInfo &file)
{
    const QString name = file.fileName();
    UploadFileErr err = NoError;
    // The first match wins, so the order picks the message: a 120 MB slide deck is reported as
    // SlideDeckExceed30M, because that test comes before the general limit.
    if (name.size() > kMaxNameLength)
        err = NameTooLong;
    else if (!file.exists())
        err = FileMissing;
    else if (!file.isReadable())
        err = ReadError;
    else if (file.isDir())
        err = IsFolder;
    else if (file.size() == 0)
        err = EmptyFile;
    else if (file.size() >= kMaxSlideDeckSize &&
             FileItem::getFileTypeFor(m_localPath) == FileItem::FILE_TYPE_PPT)
        err = SlideDeckExceed30M;
    else if (file.size() >= kMaxFileSize)
        err = Exceed100M;
    else if (GetCoursewareTypeBySuffix(file.suffix()) == CW_UNKNOWN)
        err = InvalidType;
    else if (std::any_of(name.cbegin(), name.cend(),
                         [](QChar c) { return kForbiddenCharacters.contains(c); }))
        err = InvalidCharacter;
    setErrAndValid(err);
    return m_valid;
}

UploadFileInfoItem::Stamp UploadFileInfoItem::stampOf(const QString &localPath)
{
    const QFileInfo file(localPath);
    Stamp stamp;
    if (!file.exists())
        return stamp;
    stamp.size = file.size();
    stamp.modified = file.lastModified().toMSecsSinceEpoch();
    return stamp;
}

UploadFileInfoItem::UploadFileErr UploadFileInfoItem::checkFileUnchanged() const
{
    // A missing file gives size -1, the same as a stamp never set, so it is caught before the
    // comparison, which would find the two equal.
    const Stamp now = stampOf(m_localPath);
    // A file that may no longer be read is as good as gone: it has to be picked again.
    if (now.size < 0 || !QFileInfo(m_localPath).isReadable())
        return FileMissing;
    return now == m_stamp ? NoError : FileChanged;
}

void UploadFileInfoItem::setErrAndValid(UploadFileErr err)
{
    m_error = err;
    m_valid = err == NoError;
}

void UploadFileInfoItem::setRejected(int code)
{
    // Other codes are ignored, and an error found earlier is kept.
    if (code == 35 && m_error == NoError)
        setErrAndValid(Rejected);
}

void UploadFileInfoItem::restore(const QString &localPath)
{
    const QFileInfo file(localPath);
    // checkFileError reads m_localPath to find the file type, so the new path goes in first.
    // m_cloudPath stays as it was.
    m_localPath = localPath;
    m_done = false;
    m_sentElsewhere = false;
    setErrAndValid(NoError);
    m_size = file.size();
    m_progress = 0;
    m_md5.clear();
    m_stamp = Stamp();
    checkFileError(file);
}

QString UploadFileInfoItem::errMsg() const
{
    // Indexed by UploadFileErr, so a new error needs its key at the same position and the bound
    // below raised.
    static const char *const keys[] = {
        nullptr,
        "IDS_READ_FILE_ERROR",
        "IDS_CAN_NOT_UPLOAD_DIR",
        "IDS_FILE_CAN_NOT_EMPTY",
        "IDS_FILE_EXCEED_100M",
        "IDS_PPT_EXCEED_30M",
        "IDS_UPLOAD_FILE_NAME_INVALID",
        "IDS_FILENAME_TOO_LONG",
        "IDS_UPLOAD_INVALID_FILE_NAME",
        "IDS_UPLOAD_FILE_INVALID_TYPE",
        "IDS_NET_ERROR_PLEASE_RETRY",
        "IDS_UPLOAD_FILE_CHANGED",
        "IDS_SERVER_FILE_NOT_EXIST",
    };
    if (m_error <= NoError || m_error > FileMissing)
        return QString();
    return Locale::GetInstance()->GetStringFromID(QLatin1String(keys[m_error]));
}

QString UploadFileInfoItem::getRatio() const
{
    return QString::number(m_progress) + QLatin1Char('%');
}

} // namespace LS
