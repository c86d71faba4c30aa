#pragma once

#include "ClassroomWindow/Canvas/Recognizer/RecognizerPlugin.h"
#include "ClassroomWindow/Canvas/Recognizer/RecognizerResult.h"

QT_BEGIN_NAMESPACE
class QPainterPath;
QT_END_NAMESPACE

namespace LS {

// A board's handle on the shared recogniser. The first one loads the library, the last
// one unloads it. GUI thread only.
class Recognizer
{
public:
    Recognizer();
    ~Recognizer();
    Recognizer(const Recognizer &) = delete;
    Recognizer &operator=(const Recognizer &) = delete;

    // Strokes shorter than 50 or longer than 5000 units are not sent to the library.
    RecognizerResult recognize(const QPainterPath &path) const;

    // Whether the library is held, that is whether any board recognises strokes.
    static bool isPluginLoaded();

private:
    RecognizerPointer m_recognizer;

    static int m_recognizerCount;
};

} // namespace LS
