#include "CoursewareType.h"

#include <utility>

namespace LS {

const QSet<QString> CW_IMAGE_SUFFIXES = {QStringLiteral("bmp"), QStringLiteral("png"),
                                         QStringLiteral("jpg"), QStringLiteral("jpeg")};
const QSet<QString> CW_AUDIO_SUFFIXES = {
    QStringLiteral("mp3"),  QStringLiteral("wav"), QStringLiteral("wma"), QStringLiteral("aac"),
    QStringLiteral("flac"), QStringLiteral("m4a"), QStringLiteral("oga"), QStringLiteral("opus")};
const QSet<QString> CW_VIDEO_SUFFIXES = {
    QStringLiteral("mp4"),  QStringLiteral("3gp"), QStringLiteral("mpg"), QStringLiteral("mpeg"),
    QStringLiteral("3g2"),  QStringLiteral("avi"), QStringLiteral("flv"), QStringLiteral("wmv"),
    QStringLiteral("h264"), QStringLiteral("m4v"), QStringLiteral("mj2"), QStringLiteral("mov"),
    QStringLiteral("ogg"),  QStringLiteral("ogv"), QStringLiteral("rm"),  QStringLiteral("qt"),
    QStringLiteral("vob"),  QStringLiteral("webm")};
const QSet<QString> CW_PPT_SUFFIXES = {QStringLiteral("pptx"), QStringLiteral("ppt"),
                                       QStringLiteral("pptm"), QStringLiteral("zip")};
const QSet<QString> CW_DOC_SUFFIXES = {QStringLiteral("docx"), QStringLiteral("doc")};
const QSet<QString> CW_PDF_SUFFIXES = {QStringLiteral("pdf")};
const QSet<QString> CW_HTML_SUFFIXES = {QStringLiteral("html")};

CoursewareType GetCoursewareTypeBySuffix(const QString &suffix)
{
    const std::pair<const QSet<QString> *, CoursewareType> kinds[] = {
        {&CW_PDF_SUFFIXES, CW_PDF}, {&CW_AUDIO_SUFFIXES, CW_AUDIO}, {&CW_VIDEO_SUFFIXES, CW_VIDEO},
        {&CW_PPT_SUFFIXES, CW_PPT}, {&CW_DOC_SUFFIXES, CW_WORD},    {&CW_IMAGE_SUFFIXES, CW_IMAGE},
        {&CW_HTML_SUFFIXES, CW_H5}};
    const QString key = suffix.toLower();
    for (const auto &kind : kinds) {
        if (kind.first->contains(key))
            return kind.second;
    }
    return CW_UNKNOWN;
}

} // namespace LS
