/*
 * Translates between the client and the slide player page in both directions. parse() reads the
 * page's JSON text into a flat message, filling just the members its type carries, and the
 * PPTPlayerScript functions build the JavaScript calls that go the other way. Neither side keeps
 * state or runs anything: the caller dispatches on the type and hands the script to the page.
 */
#include "PPTPlayerMessage.h"

#include "Common/JsLiteral.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace LS {
namespace {

// Whole numbers only; anything else (a fraction, another JSON type, absent) reads as 0.
int readInt(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // The range is tested before the cast, since converting a double that does not fit an int is
    // undefined. 3.0 reads as 3, while 3.5 and 3000000000 read as 0.
    if (std::floor(number) != number || std::fabs(number) > 2147483647.0)
        return 0;
    return int(number);
}

bool readBool(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toBool(false);
}

QString readString(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

} // namespace

bool PPTPlayerMessage::parse(const QString &text, PPTPlayerMessage *out)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    // A fraction such as 1.5 passes this test, but then reads as 0 and is refused by the default
    // case below.
    if (!object.value(QLatin1String("type")).isDouble())
        return false;
    // Filled as a local first, so that *out stays untouched when the type is refused.
    PPTPlayerMessage message;
    message.type = readInt(object, "type");
    switch (message.type) {
    case Init:
        message.totalSlides = readInt(object, "total_slides");
        message.totalTime = readInt(object, "total_time");
        message.width = readInt(object, "width");
        message.height = readInt(object, "height");
        message.eventTrigger = readBool(object, "event_trigger");
        message.version = readInt(object, "version");
        break;
    case SlideChange:
        message.slide = readInt(object, "slide");
        break;
    case MoveToNextAnim:
    case MoveToPreAnim:
        message.step = readInt(object, "step");
        break;
    case SlideEnd:
        message.slide = readInt(object, "slide");
        message.presEnd = readInt(object, "pres_end");
        break;
    case MediaState:
        message.id = readString(object, "id");
        message.isPlay = readBool(object, "is_play");
        message.pos = object.value(QLatin1String("pos")).toDouble(0);
        break;
    case TriggerEvent:
        message.triggerId = readInt(object, "id");
        break;
    case ProgressInfo:
        message.slide = readInt(object, "slide");
        message.step = readInt(object, "step");
        message.reportProgress = readBool(object, "report_progress");
        break;
    case H5TriggerEvent:
        message.slide = readInt(object, "slide");
        message.xpath = readString(object, "xpath");
        break;
    case LoadingStart:
    case LoadingEnd:
    case ProgressChange:
    case PlayingStart:
    case PlayingEnd:
    case SlideOutlineLoad:
        break;
    default:
        return false;
    }
    *out = message;
    return true;
}

namespace PPTPlayerScript {

QString clickCount(int slide)
{
    return QStringLiteral("Presentation.ClickCount(%1)").arg(slide);
}

QString gotoStep(int slide, int step)
{
    // The page's function takes the step first and the slide second, the reverse of this
    // signature: gotoStep(3, 2) gives window.GotoStep(2, 3, 1).
    return QStringLiteral("window.GotoStep(%1, %2, %3)").arg(step).arg(slide).arg(1);
}

QString next()
{
    return QStringLiteral("Presentation.Next()");
}

QString prev()
{
    return QStringLiteral("Presentation.Prev()");
}

QString activeClick(int slide, const QString &xpath)
{
    // The xpath goes in last, so no later arg() can replace a place marker inside it.
    return QStringLiteral("activeClick(%1,%2)").arg(slide).arg(JsStringLiteral(xpath));
}

// The position comes in milliseconds and leaves in seconds: 1500 becomes 1.5.
QString setMediaState(const QString &id, bool play, double posMs)
{
    // One substitution pass: a later arg() would also replace place markers inside the id.
    return QStringLiteral("window.SetMediaState(%1, %2, %3)")
        .arg(JsStringLiteral(id), QString::number(play ? 1 : 0), QString::number(posMs / 1000.0));
}

QString runTrigger(int triggerId)
{
    return QStringLiteral("Presentation.RunTrigger(%1)").arg(triggerId);
}

QString play()
{
    return QStringLiteral("Presentation.Play()");
}

QString pause()
{
    return QStringLiteral("Presentation.Pause()");
}

} // namespace PPTPlayerScript

} // namespace LS
