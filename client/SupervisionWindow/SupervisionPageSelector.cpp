/*
 * Shows the page number and count and turns clicks into page requests. A click changes the
 * selector's own page number at once and then emits a signal, so this copy and the manager's must
 * move in step; pageMateUpdated sets both values afresh, while pageCountIncreased changes just the
 * total. Every change is followed by setRichText() and setBtnState(), which derive label and
 * buttons from the two fields.
 */
#include "SupervisionPageSelector.h"

#include "SupervisionCourseManager.h"

#include "Base/DebugUtility.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace LS {
namespace {

QPushButton *pageButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(34, 34);
    button->setCursor(Qt::PointingHandCursor);
    // No page is known yet; setBtnState() enables the buttons once there is one to turn to.
    button->setEnabled(false);
    return button;
}

bool pageInRange(int current, int total)
{
    // Page 0 is in range even with no pages, which is how an empty list is reported.
    return current >= 0 && current < qMax(1, total);
}

} // namespace

SupervisionPageSelector::SupervisionPageSelector(SupervisionCourseManager *manager, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("SupervisionPageSelector"));
    m_prevBtn = pageButton(QStringLiteral("SupervisionPageSelector_prev"), this);
    m_nextBtn = pageButton(QStringLiteral("SupervisionPageSelector_next"), this);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("SupervisionPageSelector_number"));
    m_pageLabel->setTextFormat(Qt::RichText);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    m_pageLabel->setMinimumWidth(88);
    setRichText();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_prevBtn);
    layout->addWidget(m_pageLabel);
    layout->addWidget(m_nextBtn);

    connect(m_prevBtn, &QPushButton::clicked, this, &SupervisionPageSelector::onPrevBtnClicked);
    connect(m_nextBtn, &QPushButton::clicked, this, &SupervisionPageSelector::onNextBtnClicked);
    connect(manager, &SupervisionPageManager::pageMateUpdated, this,
            [this](int current, int total) { updatePageSelector(current, total); });
    connect(manager, &SupervisionPageManager::pageCountIncreased, this,
            [this](int total) { updatePageSelector(m_currentPage, total); });
    adjustSize();
}

void SupervisionPageSelector::setRichText()
{
    // Pages count from 0 but are shown from 1: page 0 of 3 reads 1/ 3, while no pages at all read
    // 0/ 0.
    const int shown = m_totalPage <= 0 ? m_currentPage : m_currentPage + 1;
    m_pageLabel->setText(QStringLiteral("<font color=\"white\">%1</font>"
                                        "<font color=\"#4A5059\">/ %2</font>")
                             .arg(shown)
                             .arg(m_totalPage));
}

void SupervisionPageSelector::setBtnState()
{
    // With one page or none both buttons stay off; on page 1 of 3 both are on.
    m_nextBtn->setEnabled(m_currentPage < m_totalPage - 1);
    m_prevBtn->setEnabled(m_currentPage > 0);
}

void SupervisionPageSelector::onPrevBtnClicked()
{
    --m_currentPage;
    qLogAssert(pageInRange(m_currentPage, m_totalPage),
               QStringLiteral("SupervisionPageSelector: error on onPrevBtnClicked"));
    // The label and buttons are settled before the signal, so listeners find the selector already
    // on the new page.
    setRichText();
    setBtnState();
    emit previousPage();
}

void SupervisionPageSelector::onNextBtnClicked()
{
    ++m_currentPage;
    qLogAssert(pageInRange(m_currentPage, m_totalPage),
               QStringLiteral("SupervisionPageSelector: error on onNextBtnClicked"));
    setRichText();
    setBtnState();
    emit nextPage();
}

void SupervisionPageSelector::updatePageSelector(int currentPage, int totalPage)
{
    m_currentPage = currentPage;
    m_totalPage = totalPage;
    qLogAssert(pageInRange(currentPage, totalPage),
               QStringLiteral("updatePageSelector: error page"));
    setRichText();
    setBtnState();
}

} // namespace LS
