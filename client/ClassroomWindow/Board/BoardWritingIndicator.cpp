/*
 * Marks where another participant is writing with a pen picture and a name. Each segment goes
 * through refresh(), which moves and shows the item, restarts a clock and reloads the picture only
 * when the colour changes. A single-shot timer compares that clock with the hide delay and either
 * hides the item or waits for the rest. Drawing reuses the laid-out name until the painter's font
 * changes.
 */
#include "BoardWritingIndicator.h"

#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardGlobalResource.h"

#include <QPainter>
#include <QTextLayout>
#include <QTimer>

namespace LS {
namespace {

const int kMaxNameLength = 10;
const int kNamePixelSize = 15;

} // namespace

BoardWritingIndicator::BoardWritingIndicator(int userId, BoardIndicatorLayer *layer)
    : BoardIndicator(layer)
{
    BoardGlobalData *global = BoardGlobalData::getInstance();
    m_pixmap = BoardGlobalResource::getInstance()->getPixmapResource(
        global->isTeacher(userId) ? BoardGlobalResource::PenRed : BoardGlobalResource::PenBlue);
    m_name = global->getUserNameById(userId);
    // A name of 10 characters stays whole; one of 12 shows its first 10 and the dots.
    if (m_name.size() > kMaxNameLength)
        m_name = m_name.left(kMaxNameLength) + QStringLiteral("...");
    m_nameText.setText(m_name);
    // Names come from other participants: never markup.
    m_nameText.setTextFormat(Qt::PlainText);
    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(kHideDelayMs);
    connect(m_hideTimer, &QTimer::timeout, this, [this] {
        // With segments at 0 and 300 ms the timer fires at 500, finds 200 ms of quiet and waits
        // 300 more, so the item hides at 800.
        const qint64 quiet = m_lastSegment.elapsed();
        if (quiet >= kHideDelayMs)
            hide();
        else
            m_hideTimer->start(int(kHideDelayMs - quiet));
    });
}

void BoardWritingIndicator::pixmapForColor(int color, QPixmap &pixmap)
{
    BoardGlobalResource::BoardResource pen;
    if (BoardGlobalResource::penResource(color, pen))
        pixmap = BoardGlobalResource::getInstance()->getPixmapResource(pen);
}

void BoardWritingIndicator::refresh(BoardColor color, const QPointF &position)
{
    setPos(position);
    show();
    m_lastSegment.start();
    // The delay is passed each time because the timeout handler may have left a shorter interval
    // in the timer.
    if (!m_hideTimer->isActive())
        m_hideTimer->start(kHideDelayMs);
    if (color == m_color)
        return;
    m_color = color;
    m_textColor = castToColor(color);
    pixmapForColor(color, m_pixmap);
    update();
}

QRectF BoardWritingIndicator::rect() const
{
    // Spans -50 to 200 across and -50 to 150 down from the item's position; what draw() paints has
    // to fit in it.
    return QRectF(-50, -50, 250, 200);
}

void BoardWritingIndicator::draw(QPainter *painter)
{
    if (!painter)
        return;
    painter->drawPixmap(0, 0, m_pixmap);
    QFont font = painter->font();
    font.setPixelSize(kNamePixelSize);
    if (font != m_nameFont) {
        m_nameFont = font;
        m_nameText.prepare(QTransform(), font);
        // The text is placed by its top, which lies a line's ascent above the baseline; a
        // line of CJK takes the fallback font's, taller than the font's own.
        QTextLayout layout(m_name, font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        // Kept to turn the baseline into a top edge: an ascent of 14 puts the text's top at 36.
        m_nameAscent = line.ascent();
    }
    painter->setFont(font);
    painter->setPen(m_textColor);
    // The baseline starts at (0, 50).
    painter->drawStaticText(QPointF(0, 50 - m_nameAscent), m_nameText);
}

} // namespace LS
