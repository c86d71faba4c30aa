#pragma once

#include <QString>

namespace LS {

// One message of the slide player page, as read from its JSON text. Members the type does
// not carry keep their zero values.
struct PPTPlayerMessage
{
    enum Type {
        Init = 1,
        LoadingStart,
        LoadingEnd,
        SlideChange,
        MoveToNextAnim,
        MoveToPreAnim,
        ProgressChange,
        PlayingStart,
        PlayingEnd,
        SlideEnd,
        SlideOutlineLoad,
        MediaState,
        TriggerEvent,
        ProgressInfo,
        H5TriggerEvent,
    };

    int type = 0;
    int totalSlides = 0;
    int totalTime = 0;
    int width = 0;
    int height = 0;
    bool eventTrigger = false;
    int version = 0;
    int slide = 0;
    int step = 0;
    int presEnd = 0;
    QString id; // media element of a media state
    bool isPlay = false;
    double pos = 0; // seconds
    int triggerId = 0;
    bool reportProgress = false;
    QString xpath;

    // False for text that is no JSON object, has no numeric "type" or a type outside 1..15.
    static bool parse(const QString &text, PPTPlayerMessage *out);
};

// The scripts the client runs in the player page. Text from other participants goes in
// as string literals.
namespace PPTPlayerScript {
QString clickCount(int slide);
QString gotoStep(int slide, int step);
QString next();
QString prev();
QString activeClick(int slide, const QString &xpath);
QString setMediaState(const QString &id, bool play, double posMs);
QString runTrigger(int triggerId);
QString play();
QString pause();
} // namespace PPTPlayerScript

} // namespace LS
