#pragma once

#include "ClassroomWindow/Board/BoardIndicator.h"
#include "ClassroomWindow/Board/IBoardPenEventHandler.h"

#include <QPixmap>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace LS {

// Where the local smart pen is: a pen picture in the local writing colour that hides
// itself once the pen has been quiet for a moment.
class BoardPenIndicator : public BoardIndicator, public IBoardPenEventHandler
{
    Q_OBJECT
public:
    explicit BoardPenIndicator(BoardIndicatorLayer *layer);

    void handlePenEvent(const PenEvent *event) override;

    QRectF rect() const override;
    void draw(QPainter *painter) override;

    static const int kHideDelayMs = 2500;

private:
    void refreshPixmap();

    QPixmap m_pixmap;
    QTimer *m_hideTimer = nullptr;
};

} // namespace LS
