/*
 * Sorts courseware by file suffix, hands out courseware and stacking ids, and converts between
 * local pixels and a fixed space of 19200 by 10800. The id counters and the local view size are
 * globals without a lock, so calls should come from one thread. Until SetLocalViewSize has given a
 * size, the conversions return their input unchanged.
 */
#include "CoursewareType.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace LS {
namespace {

const int kStandardWidth = 19200;
const int kStandardHeight = 10800;

quint16 g_maxCoursewareId = 0;
quint16 g_maxZOrderId = 0;
int g_localWidth = 0;
int g_localHeight = 0;

int toStandard(int value, int standard, int local)
{
    if (local == 0)
        return value;
    // The product is taken in 64 bits because an int would overflow from a value of 111849 on. The
    // division drops the fraction: 7 on a view 1500 wide gives 89, and fromStandard turns that
    // into 6.
    return static_cast<int>(static_cast<qint64>(value) * standard / local);
}

int fromStandard(int value, int standard, int local)
{
    if (local == 0)
        return value;
    return static_cast<int>(static_cast<qint64>(value) * local / standard);
}

} // namespace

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
    // The sets hold lower-case suffixes without a dot: "PDF" is found, ".pdf" ends as CW_UNKNOWN.
    // No suffix is in two sets, so their order doesn't matter.
    const QString key = suffix.toLower();
    for (const auto &kind : kinds) {
        if (kind.first->contains(key))
            return kind.second;
    }
    return CW_UNKNOWN;
}

void SetMaxCoursewareId(quint16 id)
{
    g_maxCoursewareId = id;
}

quint16 GetCurrMaxCoursewareId()
{
    return g_maxCoursewareId;
}

// Ids above the highest one come first, so a freed id isn't reused until the range is used up.
// Without inUse every id counts as free.
quint16 GenerateCoursewareId(const std::function<bool(quint16)> &inUse)
{
    const auto isFree = [&inUse](int id) { return !inUse || !inUse(quint16(id)); };
    // Counted in int, since a quint16 at 65535 would wrap to 0.
    const int above = std::max(int(g_maxCoursewareId) + 1, int(kFirstGeneratedCoursewareId));
    for (int id = above; id <= kLastCoursewareId; ++id) {
        if (isFree(id)) {
            g_maxCoursewareId = quint16(id);
            return quint16(id);
        }
    }
    // The second pass takes gaps lower down and leaves the maximum as it is.
    for (int id = kFirstGeneratedCoursewareId; id < above && id <= kLastCoursewareId; ++id) {
        if (isFree(id))
            return quint16(id);
    }
    // 0 tells the caller that no id is free.
    return 0;
}

void SetMaxZOrderId(quint16 id)
{
    g_maxZOrderId = id;
}

quint16 GetCurrMaxZOrderId()
{
    return g_maxZOrderId;
}

quint16 GenerateZOrderId()
{
    // The counter stays at 65535 instead of wrapping to 0, so from there on calls return the same
    // value.
    if (g_maxZOrderId < std::numeric_limits<quint16>::max())
        ++g_maxZOrderId;
    return g_maxZOrderId;
}

void SetLocalViewSize(int width, int height)
{
    g_localWidth = width;
    g_localHeight = height;
}

int TransformXToStandard(int x)
{
    return toStandard(x, kStandardWidth, g_localWidth);
}

int TransformYToStandard(int y)
{
    return toStandard(y, kStandardHeight, g_localHeight);
}

double TransformXToStandardReal(double x)
{
    return g_localWidth == 0 ? x : x * kStandardWidth / g_localWidth;
}

double TransformYToStandardReal(double y)
{
    return g_localHeight == 0 ? y : y * kStandardHeight / g_localHeight;
}

int TransformXFromStandard(int x)
{
    return fromStandard(x, kStandardWidth, g_localWidth);
}

int TransformYFromStandard(int y)
{
    return fromStandard(y, kStandardHeight, g_localHeight);
}

double TransformXFromStandardReal(double x)
{
    // Keeps the fraction the integer version drops, so the caller chooses the rounding: 89 on a
    // view 1500 wide gives 6.953125.
    return g_localWidth == 0 ? x : g_localWidth * x / kStandardWidth;
}

double TransformYFromStandardReal(double y)
{
    return g_localHeight == 0 ? y : g_localHeight * y / kStandardHeight;
}

} // namespace LS
