/*
 * Lays out one bookmark row and turns mouse input on it into signals that carry the position
 * stored in m_item. The label shows the description, shortened to fit, and the background colour
 * follows the pointer through the palette.
 */
#include "BookmarkItem.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace LS {
namespace {

const int kLabelWidth = 100;
const int kButtonSide = 15;

QPushButton *makeButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(kButtonSide, kButtonSide);
    // Makes the layout measure from the button's full rectangle rather than from the margins a
    // platform style may report, so the 5-pixel gaps hold.
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

BookmarkItem::BookmarkItem(const CWBookmarkItem &item, int height, QWidget *parent)
    : QFrame(parent), m_item(item)
{
    setFixedHeight(height);
    setAutoFillBackground(true);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("BookmarkItemLabel"));
    m_label->setTextFormat(Qt::PlainText);
    // The width has to be fixed before SetText() runs in this constructor, since the text is
    // measured against it.
    m_label->setFixedWidth(kLabelWidth);
    m_editButton = makeButton(QStringLiteral("BookmarkItemEditBtn"), this);
    m_deleteButton = makeButton(QStringLiteral("BookmarkItemDeleteBtn"), this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The fixed parts take 16 + 100 + 15 + 5 + 15 + 5 = 156 pixels; the stretch absorbs the rest
    // and keeps the buttons at the right edge.
    layout->addSpacing(16);
    layout->addWidget(m_label, 0, Qt::AlignVCenter);
    layout->addStretch();
    layout->addWidget(m_editButton, 0, Qt::AlignVCenter);
    layout->addSpacing(5);
    layout->addWidget(m_deleteButton, 0, Qt::AlignVCenter);
    layout->addSpacing(5);

    connect(m_editButton, &QPushButton::clicked, this,
            [this] { emit signal_editClicked(m_item.pos); });
    connect(m_deleteButton, &QPushButton::clicked, this,
            [this] { emit signal_deleteClicked(m_item.pos); });
    SetText(item.desc);
    SetNormalState();
}

// Changes only what is shown: m_item keeps its old description, and GetItemData() returns that
// one.
void BookmarkItem::SetText(const QString &text)
{
    // The label's font comes from the style sheet, which applies on polishing.
    m_label->ensurePolished();
    const QFontMetrics metrics(m_label->font());
    if (metrics.horizontalAdvance(text) > m_label->width()) {
        m_label->setText(metrics.elidedText(text, Qt::ElideRight, m_label->width()));
        m_label->setToolTip(text);
        return;
    }
    m_label->setText(text);
}

void BookmarkItem::SetNormalState()
{
    setBackground(QColor(255, 255, 255));
}

void BookmarkItem::SetHoverState()
{
    setBackground(QColor(245, 245, 245));
}

void BookmarkItem::setBackground(const QColor &color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    setPalette(palette);
}

// Qt sends the row no leave event while the pointer is over its own label or buttons, so the hover
// colour holds there.
void BookmarkItem::enterEvent(QEvent *event)
{
    SetHoverState();
    QFrame::enterEvent(event);
}

void BookmarkItem::leaveEvent(QEvent *event)
{
    SetNormalState();
    QFrame::leaveEvent(event);
}

// A left click on either button is consumed by that button and does not arrive here as a row
// click.
void BookmarkItem::mouseReleaseEvent(QMouseEvent *event)
{
    emit signal_itemClicked(m_item.pos);
    QFrame::mouseReleaseEvent(event);
}

} // namespace LS
