/*
 * Builds a window from a title bar, a content widget and a bottom bar stacked in one vertical
 * layout, on top of ResizableWidget, which receives the border and title bar sizes. Closing is
 * done here, whereas minimising and maximising are only signalled, so a listener has to carry them
 * out.
 */
#include "UIView.h"

#include "Base/Locale.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace LS {

namespace {
constexpr int BorderMargin = 5;
constexpr int TitleBarHeight = 25;
constexpr int ButtonSide = 20;
} // namespace

UIView::UIView(QWidget *parent,
               const QSize &size,
               const QSize &minimumSize,
               const QSize &maximumSize)
    : ResizableWidget(BorderMargin, TitleBarHeight, parent, size, minimumSize, maximumSize)
{
    // An accepted close deletes the view, so it must be created with new, and a plain pointer to
    // it dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    init();
    initEvents();
}

void UIView::init()
{
    // The layout marks the view as built; a second call would otherwise create another set of
    // widgets.
    if (m_mainLayout)
        return;
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(BorderMargin, BorderMargin, BorderMargin, BorderMargin);
    m_mainLayout->setSpacing(0);

    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("titleBar"));
    m_titleBar->setFixedHeight(TitleBarHeight);
    auto titleLayout = new QHBoxLayout(m_titleBar);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);

    m_titleLabel = new QLabel(m_titleBar);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFixedHeight(TitleBarHeight);
    m_minimizeBtn = new QPushButton(
        Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_MINIMIZE_ICON")), m_titleBar);
    m_minimizeBtn->setFixedSize(ButtonSide, ButtonSide);
    m_closeBtn = new QPushButton(
        Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_CLOSE_ICON")), m_titleBar);
    m_closeBtn->setFixedSize(ButtonSide, ButtonSide);
    titleLayout->addWidget(m_titleLabel);
    titleLayout->addWidget(m_minimizeBtn);
    titleLayout->addWidget(m_closeBtn);

    m_mainLayout->addWidget(m_titleBar);
}

// Unique connections: calling this again must not close or minimise twice per click.
void UIView::initEvents()
{
    connect(m_closeBtn, &QPushButton::clicked, this, &QWidget::close, Qt::UniqueConnection);
    connect(m_minimizeBtn, &QPushButton::clicked, this, &UIView::signal_minimize,
            Qt::UniqueConnection);
}

void UIView::setTitle(const QString &title)
{
    m_title = title;
    m_titleLabel->setText(title);
}

void UIView::setContent(QWidget *content)
{
    // The first content stays: a later one is ignored and remains with its caller. An accepted one
    // becomes a child of the view through the layout.
    if (m_content || !content)
        return;
    m_content = content;
    // Index 1 is right below the title bar, so the content lands above the bottom bar even when
    // that was set first.
    m_mainLayout->insertWidget(1, content);
}

void UIView::setBottomBar(QWidget *bottomBar)
{
    if (m_bottomBar || !bottomBar)
        return;
    m_bottomBar = bottomBar;
    m_mainLayout->addWidget(bottomBar);
}

void UIView::mouseDoubleClickEvent(QMouseEvent *event)
{
    ResizableWidget::mouseDoubleClickEvent(event);
    // Both the geometry and the event position are in the view's coordinates. With the margin of 5
    // and the height of 25, the bar covers y from 5 to 29.
    if (m_titleBar->geometry().contains(event->pos()))
        emit signal_maximizeOrRestore();
}

void UIView::paintEvent(QPaintEvent *event)
{
    ResizableWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(QStringLiteral("#4f5058")));
    painter.setBrush(QColor(QStringLiteral("#3c3c3c")));
    // The outline reaches one pixel beyond the rectangle's size: for a width of 100 the rectangle
    // is 99 wide and its right line falls on the last column, 99. With a corner at width() - 1
    // that line would be cut off.
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
}

void UIView::closeEvent(QCloseEvent *event)
{
    // Emitted before the base class handles the event, while the view still exists for its
    // receivers.
    emit signal_close();
    ResizableWidget::closeEvent(event);
}

} // namespace LS
