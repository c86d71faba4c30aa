#include "UploadFileInfoItem.h"

#include "ClassroomWindow/Canvas/CoursewareType.h"
#include "MainWindow/FileSystem/FileItem.h"

#include "Base/Locale.h"

#include <QFileInfo>

#include <algorithm>

namespace LS {
namespace {

constexpr int kMaxNameLength = 50;
constexpr qint64 kMaxSlideDeckSize = 30 * 1024 * 1024;
constexpr qint64 kMaxFileSize = 100 * 1024 * 1024;
const QString kForbiddenCharacters = QStringLiteral("\"*/:<>?\\|");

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
    auto *item = new UploadFileInfoItem(localPath, uploadDir + file.fileName(), file.size());
    item->checkFileError(file);
    return item;
}

bool UploadFileInfoItem::checkFileError(const QFileInfo &file)
{
    const QString name = file.fileName();
    UploadFileErr err = NoError;
    if (name.size() > kMaxNameLength)
        err = NameTooLong;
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

void UploadFileInfoItem::setErrAndValid(UploadFileErr err)
{
    m_error = err;
    m_valid = err == NoError;
}

void UploadFileInfoItem::setRejected(int code)
{
    if (code == 35 && m_error == NoError)
        setErrAndValid(Rejected);
}

void UploadFileInfoItem::restore(const QString &localPath)
{
    const QFileInfo file(localPath);
    m_localPath = localPath;
    m_done = false;
    setErrAndValid(NoError);
    m_size = file.size();
    m_progress = 0;
    checkFileError(file);
}

QString UploadFileInfoItem::errMsg() const
{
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
    };
    if (m_error <= NoError || m_error > PreCheckFailed)
        return QString();
    return Locale::GetInstance()->GetStringFromID(QLatin1String(keys[m_error]));
}

QString UploadFileInfoItem::getRatio() const
{
    return QString::number(m_progress) + QLatin1Char('%');
}

} // namespace LS
