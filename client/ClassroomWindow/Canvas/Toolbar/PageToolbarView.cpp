/*
 * Shows the current page and the total, and turns clicks and typed numbers into
 * currentPageChanged(). The arrows go through requestPage(), which updates the bar first and emits
 * only if setCurrentPage() accepted the page. Return emits the typed number without changing
 * m_currentPage, so the bar waits for its owner's setCurrentPage(). The total has to be set before
 * the page, since pages above m_totalPage are refused and it starts at 0. Hovering fades the whole
 * bar in and out through one opacity effect.
 */
#include "PageToolbarView.h"

#include "Common/CustomLineEdit.h"

#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>

namespace LS {
namespace {

const qreal kFadedOpacity = 0.3;
const int kFadeMs = 150;

QPushButton *pageButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(24, 24);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// No start value is set, so a fade begins at the opacity of the moment and an interrupted one
// turns round without a jump.
QPropertyAnimation *fade(QGraphicsOpacityEffect *effect, qreal to, QObject *parent)
{
    auto *animation = new QPropertyAnimation(effect, "opacity", parent);
    animation->setDuration(kFadeMs);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    animation->setEndValue(to);
    return animation;
}

} // namespace

PageToolbarView::PageToolbarView(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("MainBoardToolbarView"));
    setFixedSize(188, 30);
    setCursor(Qt::ArrowCursor);

    m_prevButton = pageButton(QStringLiteral("PrevPageButton"), this);
    m_nextButton = pageButton(QStringLiteral("NextPageButton"), this);
    m_totalLabel = new QLabel(this);
    m_totalLabel->setObjectName(QStringLiteral("TotalPageLabel"));
    m_totalLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pageEdit = new CustomLineEdit(this);
    m_pageEdit->setObjectName(QStringLiteral("CurrentPageEdit"));
    m_pageEdit->setFixedSize(30, 20);
    m_pageEdit->setAlignment(Qt::AlignCenter);
    m_pageEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    // No page is valid until the total is known.
    m_pageValidator = new QIntValidator(1, 0, this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(m_prevButton);
    layout->addSpacing(20);
    layout->addWidget(m_pageEdit);
    layout->addSpacing(6);
    layout->addWidget(m_totalLabel);
    layout->addSpacing(20);
    layout->addWidget(m_nextButton);
    layout->addStretch();

    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setEnabled(true);
    effect->setOpacity(kFadedOpacity);
    setGraphicsEffect(effect);
    m_fadeIn = fade(effect, 1.0, this);
    m_fadeOut = fade(effect, kFadedOpacity, this);

    // At either end the page asked for, 0 or total + 1, is refused by setCurrentPage() and nothing
    // is emitted.
    connect(m_prevButton, &QPushButton::clicked, this, [this] { requestPage(m_currentPage - 1); });
    connect(m_nextButton, &QPushButton::clicked, this, [this] { requestPage(m_currentPage + 1); });
    m_pageEdit->setValidator(m_pageValidator);
    connect(m_pageEdit, &QLineEdit::returnPressed, this, &PageToolbarView::onReturnPressed);
}

// Updates the label and the range the edit accepts; the current page and the arrows stay as they
// are until setCurrentPage() accepts a page.
bool PageToolbarView::setTotalPage(int total)
{
    if (total == m_totalPage)
        return false;
    m_totalPage = total;
    m_totalLabel->setText(QStringLiteral("/") + QString::number(total));
    m_pageValidator->setRange(1, total);
    return true;
}

bool PageToolbarView::setCurrentPage(int page)
{
    qDebug() << "setCurrentPage: page: " << page << " totalPage:" << m_totalPage;
    // After an arrow click the owner's confirmation names the page already shown and ends here
    // with false.
    if (page < 1 || page > m_totalPage || page == m_currentPage)
        return false;
    m_currentPage = page;
    // With a total of 5, page 1 disables the previous button, page 5 the next one, and pages 2 to
    // 4 leave both enabled.
    m_prevButton->setEnabled(page != 1);
    m_nextButton->setEnabled(page != m_totalPage);
    m_pageEdit->setText(QString::number(page));
    return true;
}

void PageToolbarView::requestPage(int page)
{
    if (setCurrentPage(page))
        emit currentPageChanged(page);
}

void PageToolbarView::onReturnPressed()
{
    // Only an accepted number gets here; the owner confirms it once the content moved.
    focusParent();
    // Unlike the arrows, this also reports the page already shown. If the owner does not confirm,
    // m_currentPage keeps the old page and leaveEvent() puts its number back.
    emit currentPageChanged(m_pageEdit->text().toInt());
}

// Takes the keyboard away from the page edit, so later keys go to the parent.
void PageToolbarView::focusParent()
{
    if (parentWidget())
        parentWidget()->setFocus();
}

void PageToolbarView::enterEvent(QEvent *event)
{
    QFrame::enterEvent(event);
    // Both animations drive the same opacity, so the opposite one is stopped before this one
    // starts.
    m_fadeOut->stop();
    m_fadeIn->start();
}

void PageToolbarView::leaveEvent(QEvent *event)
{
    QFrame::leaveEvent(event);
    focusParent();
    m_fadeIn->stop();
    m_fadeOut->start();
    // A number typed but not confirmed is dropped.
    m_pageEdit->setText(m_currentPage > 0 ? QString::number(m_currentPage) : QString());
}

} // namespace LS
