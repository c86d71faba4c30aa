#pragma once

#include "ClassroomWindow/Board/BoardGlobal.h"
#include "ClassroomWindow/Board/BoardIndicator.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QPixmap>
#include <QStaticText>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace LS {

// A pen picture with the writer's name that follows another participant's strokes and
// hides itself shortly after the last one.
class BoardWritingIndicator : public BoardIndicator
{
    Q_OBJECT
public:
    BoardWritingIndicator(int userId, BoardIndicatorLayer *layer);

    // A new segment of the writer ended at `position` (scene coordinates).
    void refresh(BoardColor color, const QPointF &position);
    QString getName() const { return m_name; }

    QRectF rect() const override;
    void draw(QPainter *painter) override;

    // The pen picture of a colour code; other codes leave `pixmap` as it is.
    static void pixmapForColor(int color, QPixmap &pixmap);

    static const int kHideDelayMs = 500;

private:
    QPixmap m_pixmap;
    QString m_name;
    // The name laid out once for the font it is drawn in.
    QStaticText m_nameText;
    QFont m_nameFont;
    qreal m_nameAscent = 0;
    QColor m_textColor;
    BoardColor m_color = BoardColorBlack;
    // Runs from the first segment of a writing on; a segment only notes when it came.
    QTimer *m_hideTimer = nullptr;
    QElapsedTimer m_lastSegment;
};

} // namespace LS
