/*
 * Draws a filled rounded badge behind the label's text and keeps the count which that text shows.
 * The count goes on past the display cap, hides the badge at zero or below and picks its size. The
 * badge can also change place, through two animations of its position or through arrow keys that
 * step it inside the parent until Return takes it back.
 */
#include "RoundCornerMark.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QRandomGenerator>

namespace LS {
namespace {

const QSize kSmallSize(18, 13);
const QSize kLargeSize(24, 15);
const int kMaxShown = 99;
const int kBounceMs = 500;
const int kMoveMs = 150;
const int kKeyStep = 20;

} // namespace

RoundCornerMark::RoundCornerMark(int xRadius, int yRadius, QWidget *parent)
    : ClickableLabel(parent), m_xRadius(xRadius), m_yRadius(yRadius)
{
    setObjectName(QStringLiteral("RoundCornerMark"));
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
}

void RoundCornerMark::setRound(int xRadius, int yRadius)
{
    m_xRadius = xRadius;
    m_yRadius = yRadius;
}

void RoundCornerMark::setColor(QColor color)
{
    m_color = color;
    update();
}

void RoundCornerMark::incrNumber(int n)
{
    // The kept count is used while the text is still the one set here, since the text loses what
    // lies above 99: 98 plus 5 shows 99, and minus 2 then gives 101, not 97. Other text is parsed,
    // and counts as 0 when it is no number.
    const int d = (text() == m_numberText ? m_number : text().toInt()) + n;
    // Clamped so that surplus decrements do not build up: 3 minus 5 gives 0, and one more shows 1.
    m_number = qMax(d, 0);
    if (d <= 0) {
        m_numberText = QStringLiteral("0");
        setText(m_numberText);
        hide();
        return;
    }
    setFixedSize(d <= 9 ? kSmallSize : kLargeSize);
    m_numberText = QString::number(qMin(d, kMaxShown));
    setText(m_numberText);
    show();
}

void RoundCornerMark::startColorAni(const QPoint &from, const QPoint &to)
{
    if (m_bounceAni)
        return;
    m_bounceAni = new QPropertyAnimation(this, "pos", this);
    m_bounceAni->setDuration(kBounceMs);
    m_bounceAni->setEasingCurve(QEasingCurve::InOutCirc);
    m_bounceAni->setStartValue(from);
    m_bounceAni->setKeyValueAt(0.5, to);
    m_bounceAni->setEndValue(from);
    connect(m_bounceAni, &QPropertyAnimation::finished, this, [this] {
        QRandomGenerator *random = QRandomGenerator::global();
        setColor(QColor(random->bounded(256), random->bounded(256), random->bounded(256)));
        // The animation deletes itself once stopped, so the pointer must be cleared, which also
        // lets the next bounce start.
        m_bounceAni = nullptr;
        setFocus(Qt::OtherFocusReason);
    });
    m_bounceAni->start(QAbstractAnimation::DeleteWhenStopped);
}

void RoundCornerMark::moveTo(QPoint target)
{
    if (m_moveAni)
        return;
    m_moveAni = new QPropertyAnimation(this, "pos", this);
    m_moveAni->setDuration(kMoveMs);
    m_moveAni->setStartValue(pos());
    m_moveAni->setEndValue(target);
    connect(m_moveAni, &QPropertyAnimation::finished, this, [this] { m_moveAni = nullptr; });
    m_moveAni->start(QAbstractAnimation::DeleteWhenStopped);
    raise();
}

bool RoundCornerMark::event(QEvent *event)
{
    if (event->type() == QEvent::KeyRelease)
        OnKeyRelease(static_cast<QKeyEvent *>(event)->key());
    return ClickableLabel::event(event);
}

void RoundCornerMark::OnKeyRelease(int key)
{
    // The first key release records the starting place, and Return clears it so that a later key
    // records anew.
    if (m_savedPos.isNull())
        m_savedPos = pos();
    const QWidget *parent = parentWidget();
    QPoint p = pos();
    switch (key) {
    case Qt::Key_Return:
        if (m_savedPos.isNull())
            return;
        move(m_savedPos);
        m_savedPos = QPoint();
        return;
    case Qt::Key_Left:
        p.rx() = qMax(0, p.x() - kKeyStep);
        break;
    case Qt::Key_Up:
        p.ry() = qMax(0, p.y() - kKeyStep);
        break;
    case Qt::Key_Right:
        if (!parent)
            return;
        // Keeps the right edge inside: at width 24 in a parent 200 wide, a step from x 170 stops
        // at 176.
        p.rx() = qMin(parent->width() - width(), p.x() + kKeyStep);
        break;
    case Qt::Key_Down:
        if (!parent)
            return;
        p.ry() = qMin(parent->height() - height(), p.y() + kKeyStep);
        break;
    default:
        return;
    }
    move(p);
}

void RoundCornerMark::paintEvent(QPaintEvent *event)
{
    {
        // This painter must end before the base class paints the text on the same widget, hence
        // the block.
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setPen(Qt::transparent);
        painter.setBrush(m_color);
        if (m_xRadius > 0 && m_yRadius > 0)
            painter.drawRoundedRect(QRect(0, 0, width(), height()), m_xRadius, m_yRadius);
        else
            painter.drawEllipse(rect());
    }
    ClickableLabel::paintEvent(event);
}

} // namespace LS
