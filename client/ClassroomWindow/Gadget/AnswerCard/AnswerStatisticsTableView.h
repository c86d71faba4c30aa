#pragma once

#include "Http/Gadget/GadgetRecords.h"

#include <QTableView>

namespace LS {

class AnswerStatisticsTableModel;

// The detail table of one question: who answered what, and how fast.
class AnswerStatisticsTableView : public QTableView
{
    Q_OBJECT
public:
    AnswerStatisticsTableView(int question,
                              const LS::AnswerCardGadgetStatus &status,
                              QWidget *parent = nullptr);

    void updateData(int question, const LS::AnswerCardGadgetStatus &status);
    AnswerStatisticsTableModel *statisticsModel() const { return m_model; }

private:
    void setColumnWidths();

    AnswerStatisticsTableModel *m_model = nullptr;
};

} // namespace LS
