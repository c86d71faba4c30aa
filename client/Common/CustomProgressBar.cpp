/*
 * Paints a level bar from stored settings: paintEvent() works out how many segments fit, how many
 * the value fills and where each one goes, then draws them through the virtual DrawBar().
 * SetValue() asks for a repaint; the other setters only store, so their changes show at the next
 * paint.
 */
#include "CustomProgressBar.h"

#include <QPainter>

namespace LS {

CustomProgressBar::CustomProgressBar(QWidget *parent) : QFrame(parent) {}

void CustomProgressBar::SetRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void CustomProgressBar::SetValue(int value)
{
    m_value = value;
    update();
}

int CustomProgressBar::SegmentCount() const
{
    if (m_minimum >= m_maximum || m_barLength <= 0)
        return 0;
    const bool horizontal = m_direction == LeftToRight || m_direction == RightToLeft;
    const int extent = horizontal ? width() : height();
    const int step = m_barLength + m_gap;
    if (step <= 0)
        return 0;
    // The last segment needs no gap after it, hence the added m_gap: 196 pixels with length 6 and
    // gap 4 give 200 / 10 = 20 segments, 195 give 19.
    return qMax(0, (extent + m_gap) / step);
}

int CustomProgressBar::FilledSegmentCount() const
{
    // A range ending at 0 or below cannot be divided by; out-of-range values
    // fill nothing or everything rather than drawing past the widget.
    if (m_maximum <= 0)
        return 0;
    const int n = SegmentCount();
    // The product is taken in 64 bits so that a large value cannot overflow int. With 20 segments
    // and a maximum of 100, a value of 54 gives 10, as the division truncates.
    return qBound(0, int(qint64(m_value) * n / m_maximum), n);
}

QRect CustomProgressBar::SegmentRect(int index) const
{
    const int offset = index * (m_barLength + m_gap);
    switch (m_direction) {
    case RightToLeft:
        return QRect(width() - m_barLength - offset, 0, m_barLength, height());
    case BottomToTop:
        return QRect(0, height() - m_barLength - offset, width(), m_barLength);
    case TopToBottom:
        return QRect(0, offset, width(), m_barLength);
    case LeftToRight:
    default:
        return QRect(offset, 0, m_barLength, height());
    }
}

void CustomProgressBar::paintEvent(QPaintEvent *event)
{
    const int n = SegmentCount();
    if (n <= 0)
        return;
    const int k = FilledSegmentCount();
    {
        // QFrame::paintEvent() opens a painter of its own on this widget, so this one must end
        // with the block first.
        QPainter painter(this);
        for (int i = 0; i < k; ++i)
            DrawBar(painter, SegmentRect(i), m_barColor);
        if (m_displayBackBar) {
            for (int i = k; i < n; ++i)
                DrawBar(painter, SegmentRect(i), m_backColor);
        }
    }
    QFrame::paintEvent(event);
}

void CustomProgressBar::DrawBar(QPainter &painter, const QRect &rect, const QColor &color)
{
    painter.setPen(QPen(color, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(color);
    painter.drawRect(rect);
}

} // namespace LS
