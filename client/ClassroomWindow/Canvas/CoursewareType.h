#pragma once

#include <QSet>
#include <QString>

#include <functional>

namespace LS {

// The kinds of courseware, stored and sent as integers.
enum CoursewareType {
    CW_UNKNOWN = 0,
    CW_BOARD = 1,
    CW_PDF = 2,
    CW_WORD = 3,
    CW_PPT = 4,
    CW_AUDIO = 5,
    CW_VIDEO = 6,
    CW_H5 = 7,
    CW_IMAGE = 8,
};

// Lower-case file suffixes without the dot, one set per kind; no suffix is in two sets.
extern const QSet<QString> CW_IMAGE_SUFFIXES;
extern const QSet<QString> CW_AUDIO_SUFFIXES;
extern const QSet<QString> CW_VIDEO_SUFFIXES;
extern const QSet<QString> CW_PPT_SUFFIXES;
extern const QSet<QString> CW_DOC_SUFFIXES;
extern const QSet<QString> CW_PDF_SUFFIXES;
extern const QSet<QString> CW_HTML_SUFFIXES;

// The kind of a file by the text after the last "." of its name, in any letter
// case; CW_UNKNOWN when no set holds it. The whiteboard is never a suffix's kind.
CoursewareType GetCoursewareTypeBySuffix(const QString &suffix);

// Ids below the first generated one belong to the fixed windows; a deleted key names its
// window by its low 12 bits, so no window id goes past the last.
constexpr quint16 kFirstGeneratedCoursewareId = 11;
constexpr quint16 kLastCoursewareId = 0xFFF;
// Z-orders taken from the room stay at or below this: the raises of a whole class never
// bring the counter from there to its end.
constexpr quint16 kHighestRoomZOrder = 0xF000;

// The highest courseware window id and z-order value in use.
void SetMaxCoursewareId(quint16 id);
quint16 GetCurrMaxCoursewareId();
// The next id above the highest that `inUse` does not hold, raising the counter to it; once
// the ids run out, the lowest free one from the first generated id on. 0 when every id is
// taken. The counter never goes down.
quint16 GenerateCoursewareId(const std::function<bool(quint16)> &inUse = {});
void SetMaxZOrderId(quint16 id);
quint16 GetCurrMaxZOrderId();
// Adds one and returns the new value; at the end of its range the value stays.
quint16 GenerateZOrderId();

// Positions travel between clients in a standard space of 19200 by 10800 units laid over
// the local canvas, whose size in pixels is set here. While a side is 0, conversions
// along it return their argument.
void SetLocalViewSize(int width, int height);
int TransformXToStandard(int x);
int TransformYToStandard(int y);
double TransformXToStandardReal(double x);
double TransformYToStandardReal(double y);
int TransformXFromStandard(int x);
int TransformYFromStandard(int y);
// Lengths in standard units, such as a pen width, convert with the X form.
double TransformXFromStandardReal(double x);
double TransformYFromStandardReal(double y);

} // namespace LS
