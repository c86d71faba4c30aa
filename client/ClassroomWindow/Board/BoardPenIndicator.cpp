/*
 * Shows a pen picture where the local pen last was: each pen event shows the item, moves it to the
 * event's second point and restarts a 2500 ms timer that hides it; the picture is rebuilt whenever
 * the global writing colour changes.
 */
#include "BoardPenIndicator.h"

#include "ClassroomWindow/Board/BoardGlobal.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardWritingIndicator.h"
#include "ClassroomWindow/Board/PenEvent.h"

#include <QPainter>
#include <QTimer>

namespace LS {
namespace {

const qreal kMargin = 50;

} // namespace

BoardPenIndicator::BoardPenIndicator(BoardIndicatorLayer *layer) : BoardIndicator(layer)
{
    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(kHideDelayMs);
    connect(m_hideTimer, &QTimer::timeout, this, [this] { hide(); });
    refreshPixmap();
    connect(BoardGlobalData::getInstance(), &BoardGlobalData::writingColorChanged, this,
            &BoardPenIndicator::refreshPixmap);
}

void BoardPenIndicator::refreshPixmap()
{
    const BoardColor color = castFromColor(BoardGlobalData::getInstance()->getWritingColor());
    BoardWritingIndicator::pixmapForColor(color, m_pixmap);
    update();
}

void BoardPenIndicator::handlePenEvent(const PenEvent *event)
{
    if (!event)
        return;
    show();
    // Starting a running timer begins its interval anew: with events at 0 and 2000 ms the picture
    // hides at 4500 ms.
    m_hideTimer->start();
    setPos(event->getPoint2());
}

QRectF BoardPenIndicator::rect() const
{
    return QRectF(m_pixmap.rect()).adjusted(-kMargin, -kMargin, kMargin, kMargin);
}

void BoardPenIndicator::draw(QPainter *painter)
{
    if (painter)
        painter->drawPixmap(0, 0, m_pixmap);
}

} // namespace LS
