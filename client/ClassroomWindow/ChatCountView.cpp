/*
 * Counts and paints the unread badge; each change of the count asks for a repaint, and
 * paintEvent() alone decides what is visible.
 */
#include "ChatCountView.h"

#include <QPainter>

namespace LS {

namespace {

constexpr int kSize = 26;
constexpr int kMaxShown = 99;

} // namespace

ChatCountView::ChatCountView(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kSize, kSize);
    // Clicks on the badge reach the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ChatCountView::clearCount()
{
    m_count = 0;
    update();
}

void ChatCountView::increaseCount()
{
    ++m_count;
    update();
}

void ChatCountView::paintEvent(QPaintEvent *)
{
    if (m_count <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area(0, 0, kSize, kSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0x4f, 0x4f, 230));
    painter.drawEllipse(area);
    painter.setPen(QColor(Qt::white));
    // The cap applies to the drawing only: at 120 the badge shows 99 while count() still returns
    // 120.
    painter.drawText(area, Qt::AlignCenter, QString::number(qMin(m_count, kMaxShown)));
}

} // namespace LS
