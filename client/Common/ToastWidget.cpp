/*
 * Shows a short text over a parent widget and hides it when a timer runs out. Display() makes
 * toasts that delete themselves; a toast built to be kept is reused through SetText() and then
 * Restart(). The constructor leaves the toast hidden but already starts its time, so the caller
 * should show it at once.
 */
#include "ToastWidget.h"

#include "Common/PlainLabel.h"

#include <QDebug>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace LS {
namespace {

const int kToastHeight = 37;
const int kLabelMargin = 10;

} // namespace

ToastWidget::ToastWidget(QWidget *parent, const QString &text, int ms, bool deleteWhenDone)
    : QFrame(parent), m_durationMs(ms), m_deleteWhenDone(deleteWhenDone)
{
    setObjectName(QStringLiteral("ToastWidget"));
    // Toasts carry names and service messages: never markup.
    m_label = PlainLabel(text, this);
    m_label->setObjectName(QStringLiteral("ToastWidgetLabel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kLabelMargin, kLabelMargin, kLabelMargin, kLabelMargin);
    layout->addWidget(m_label);
    FitToText();

    if (parent) {
        // A toast larger than its parent starts at the edge: widths 200 and 260 would give -30,
        // which becomes 0.
        move(qMax(0, (parent->width() - width()) / 2), qMax(0, (parent->height() - height()) / 2));
    }
    // An explicit hide keeps Qt from showing this child along with its parent.
    hide();

    m_timer = new QTimer(this);
    m_timer->setInterval(m_durationMs);
    connect(m_timer, &QTimer::timeout, this, &ToastWidget::OnDisplayTimer);
    m_timer->start();
}

ToastWidget::~ToastWidget()
{
    if (m_timer->isActive())
        m_timer->stop();
}

void ToastWidget::Display(QWidget *parent, const QString &text, int ms)
{
    // A toast is a child of the widget it covers; without one there is nowhere to show it.
    if (!parent) {
        qWarning() << "Toast without a parent dropped:" << text;
        return;
    }
    auto *toast = new ToastWidget(parent, text, ms, true);
    toast->show();
    toast->raise();
}

void ToastWidget::SetText(const QString &text)
{
    m_label->setText(text);
    FitToText();
}

void ToastWidget::Restart()
{
    // Starting a running timer begins its full interval again.
    m_timer->start();
    show();
    raise();
}

QFontMetrics ToastWidget::TextMetrics() const
{
    // Before the first show the style sheet's font may not be applied yet, and the metrics would
    // be those of another font.
    m_label->ensurePolished();
    return m_label->fontMetrics();
}

void ToastWidget::FitToText()
{
    // The label's size hint depends on the style sheet's font.
    ensurePolished();
    // A label 120 wide gives a toast of 140, one margin on each side.
    setFixedSize(m_label->sizeHint().width() + 2 * kLabelMargin, kToastHeight);
}

void ToastWidget::OnDisplayTimer()
{
    hide();
    if (!m_deleteWhenDone)
        return;
    m_timer->stop();
    setParent(nullptr);
    deleteLater();
}

} // namespace LS
