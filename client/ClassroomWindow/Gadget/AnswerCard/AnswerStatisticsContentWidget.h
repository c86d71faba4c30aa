/*
 * Declares the two-page view of a single question, whose index is set once and passed to both
 * pages on every update. The accessors hand out child widgets that remain owned by this view.
 */
#pragma once

#include "ClassroomWindow/Gadget/AnswerCard/Common/AnswerAnimationStacked.h"
#include "Http/Gadget/GadgetRecords.h"

class QPushButton;

namespace LS {

class AnswerStatisticsSummary;
class AnswerStatisticsTableView;

// One question of the statistics: the summary, and behind it the detail table.
class AnswerStatisticsContentWidget : public AnswerAnimationStacked
{
    Q_OBJECT
public:
    // The values are used as stack indexes and must match the order of the addWidget() calls in
    // the constructor.
    enum Page { SummaryPage = 0, TablePage = 1 };

    AnswerStatisticsContentWidget(int question,
                                  const LS::AnswerCardGadgetStatus &status,
                                  QWidget *parent = nullptr);

    void updateData(const LS::AnswerCardGadgetStatus &status);

    int question() const { return m_question; }
    AnswerStatisticsSummary *summary() const { return m_summary; }
    AnswerStatisticsTableView *table() const { return m_table; }
    QPushButton *backButton() const { return m_backBtn; }

private:
    // Counts from 0, as it indexes each student's answer list directly.
    const int m_question;
    AnswerStatisticsSummary *m_summary = nullptr;
    AnswerStatisticsTableView *m_table = nullptr;
    QPushButton *m_backBtn = nullptr;
};

} // namespace LS
