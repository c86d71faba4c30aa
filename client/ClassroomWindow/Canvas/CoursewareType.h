#pragma once

#include <QSet>
#include <QString>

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

// The highest courseware window id and z-order value in use; Generate... adds one and
// returns the new value.
void SetMaxCoursewareId(quint16 id);
quint16 GetCurrMaxCoursewareId();
quint16 GenerateCoursewareId();
void SetMaxZOrderId(quint16 id);
quint16 GetCurrMaxZOrderId();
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
