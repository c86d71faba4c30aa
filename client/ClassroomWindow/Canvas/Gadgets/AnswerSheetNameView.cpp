/*
 * Puts an icon and a plain-text label side by side in a frame that fits itself to its text: each
 * setLabel sets the words and then resizes the frame to the layout's new size hint.
 */
#include "AnswerSheetNameView.h"

#include <QHBoxLayout>
#include <QLabel>

namespace LS {

AnswerSheetNameView::AnswerSheetNameView(QWidget *parent) : QFrame(parent), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("AnswerSheetNameView"));
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("AnswerSheetIcon"));
    icon->setFixedSize(16, 19);
    icon->setPixmap(QPixmap(QStringLiteral(":/Image/AnswerSheet/TipIcon.png")));
    icon->setScaledContents(true);
    m_text->setObjectName(QStringLiteral("AnswerSheetName"));
    m_text->setTextFormat(Qt::PlainText);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(14, 4, 14, 4);
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    layout->addWidget(m_text, 0, Qt::AlignVCenter);
}

void AnswerSheetNameView::setLabel(const QString &text)
{
    m_text->setText(text);
    // The size hint needs the style sheet's font.
    ensurePolished();
    // The parent sheet has no layout to size this frame, so the frame does it itself.
    resize(layout()->sizeHint());
}

} // namespace LS
