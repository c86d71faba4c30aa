/*
 * Keeps the full text and shows a form cut to a pixel width. The tooltip test measures with the
 * same font as the cut, so the two agree on what fits.
 */
#include "ElidedTextLabel.h"

#include <QCursor>
#include <QToolTip>

namespace LS {
namespace {

const int kMeasurePixelSize = 14;
const int kDefaultElidedWidth = 300;

} // namespace

ElidedTextLabel::ElidedTextLabel(QWidget *parent) : QLabel(parent)
{
    // It shows names and titles of records: never markup.
    setTextFormat(Qt::PlainText);
}

QFontMetrics ElidedTextLabel::fontMeterics() const
{
    QFont measureFont = font();
    measureFont.setPixelSize(kMeasurePixelSize);
    return QFontMetrics(measureFont);
}

// A later setElidedWidth does not cut the text again, so set the width first. An unset width cuts
// at 300 and gives no tooltip.
void ElidedTextLabel::setText(const QString &text)
{
    m_fullText = text;
    const int width = m_elidedWidth > 0 ? m_elidedWidth : kDefaultElidedWidth;
    QLabel::setText(fontMeterics().elidedText(text, Qt::ElideRight, width));
}

void ElidedTextLabel::enterEvent(QEvent *event)
{
    if (m_showTip && !m_fullText.isEmpty() && m_elidedWidth > 0 &&
        fontMeterics().horizontalAdvance(m_fullText) > m_elidedWidth) {
        QToolTip::showText(QCursor::pos(), m_fullText);
    }
    QWidget::enterEvent(event);
}

} // namespace LS
