/*
 * Holds what media controls share: the mm:ss time texts, the words for a failure and the jump on a
 * slider press. A widget passes its events to handleSliderPress() from its own event filter.
 */
#include "BoardMediaWidget.h"

#include "Base/Locale.h"

#include <QMouseEvent>
#include <QSlider>

namespace LS {
namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString clock(int seconds)
{
    // 3725 seconds give 62:05, as hours are not split off.
    return twoDigits(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60);
}

} // namespace

BoardMediaWidget::BoardMediaWidget(QGraphicsItem *parent) : QGraphicsProxyWidget(parent) {}

QString BoardMediaWidget::audioTimeText(int pos, int time)
{
    return QStringLiteral("<font color='#333333'>%1</font><font color='#BFBFBF'>/%2</font>")
        .arg(clock(pos), clock(time));
}

QString BoardMediaWidget::playerTimeText(int pos, int time)
{
    return QStringLiteral("<font color='#FFFFFF'>%1</font><font color='#FFFFFF'> / %2</font>")
        .arg(clock(pos), clock(time));
}

QString BoardMediaWidget::failureText(const QString &tip)
{
    return tip.isEmpty() ? Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_LOAD_FAILED"))
                         : tip;
}

bool BoardMediaWidget::handleSliderPress(QSlider *slider, QObject *watched, QEvent *event)
{
    if (!slider || watched != slider || event->type() != QEvent::MouseButtonPress)
        return false;
    // Guards the division below.
    const int width = slider->width();
    if (width <= 0)
        return false;
    const auto *press = static_cast<QMouseEvent *>(event);
    // The pressed share of the width is mapped onto the range: x 261 on a slider 522 wide with a
    // range of 0 to 200 gives 0.5 and so second 100.
    const double share = double(qRound(press->localPos().x())) / width;
    emit progressSliderDragged(
        int(slider->minimum() + share * (slider->maximum() - slider->minimum())));
    // The slider still handles the press as usual.
    return false;
}

} // namespace LS
