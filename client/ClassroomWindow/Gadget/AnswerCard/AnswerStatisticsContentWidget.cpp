/*
 * Stacks the summary of one question and its detail table as two pages and switches between them.
 * The summary's changePage signal leads to the table, and the back button above the table leads
 * back. Both pages are built from the same status and later refreshed together through
 * updateData().
 */
#include "AnswerStatisticsContentWidget.h"

#include "AnswerStatisticsSummary.h"
#include "AnswerStatisticsTableView.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace LS {

AnswerStatisticsContentWidget::AnswerStatisticsContentWidget(int question,
                                                             const AnswerCardGadgetStatus &status,
                                                             QWidget *parent)
    : AnswerAnimationStacked(parent), m_question(question)
{
    m_summary = new AnswerStatisticsSummary(question, status, this);
    // Added before the details so that it gets index 0, the value of SummaryPage; the switches
    // below depend on this order.
    addWidget(m_summary);

    auto *details = new QWidget(this);
    m_backBtn = new QPushButton(details);
    m_backBtn->setObjectName(QStringLiteral("AnswerStatisticsContentWidget_btn"));
    m_backBtn->setFixedSize(20, 20);
    m_backBtn->setCursor(Qt::PointingHandCursor);
    m_backBtn->setFocusPolicy(Qt::NoFocus);
    m_table = new AnswerStatisticsTableView(question, status, details);
    auto *layout = new QVBoxLayout(details);
    layout->setContentsMargins(26, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_backBtn, 0, Qt::AlignLeft);
    layout->addSpacing(15);
    layout->addWidget(m_table, 0, Qt::AlignLeft);
    layout->addStretch();
    addWidget(details);

    setCurrentIndexWithoutAni(SummaryPage);
    connect(m_summary, &AnswerStatisticsSummary::changePage, this,
            [this] { setCurrentIndex(TablePage); });
    connect(m_backBtn, &QPushButton::clicked, this, [this] { setCurrentIndex(SummaryPage); });
}

// Updates the hidden page as well, so switching pages needs no refresh.
void AnswerStatisticsContentWidget::updateData(const AnswerCardGadgetStatus &status)
{
    m_summary->updateSummary(m_question, status);
    m_table->updateData(m_question, status);
}

} // namespace LS
