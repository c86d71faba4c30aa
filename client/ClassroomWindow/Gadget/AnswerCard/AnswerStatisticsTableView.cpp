/*
 * Shows the rows of its own AnswerStatisticsTableModel in a fixed-size table that can be neither
 * edited nor selected. New statuses go straight to the model, and a model reset leads back here to
 * restore the column widths. The model is a child of the view and goes with it.
 */
#include "AnswerStatisticsTableView.h"

#include "AnswerStatisticsTableModel.h"

#include <QHeaderView>

namespace LS {

AnswerStatisticsTableView::AnswerStatisticsTableView(int question,
                                                     const AnswerCardGadgetStatus &status,
                                                     QWidget *parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("AnswerStatisticsTableView"));
    setFixedSize(360, 315);
    // The rows keep the order in which participants were listed: no sorting.
    m_model = new AnswerStatisticsTableModel(this);
    setModel(m_model);

    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(45);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setFixedHeight(27);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    setColumnWidths();
    // A reset of the model gives the header its default sections again.
    connect(m_model, &QAbstractItemModel::modelReset, this,
            &AnswerStatisticsTableView::setColumnWidths);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    // Filling comes after the connection above, so the reset caused by the first rows already
    // restores the widths.
    updateData(question, status);
}

// Of the 360 pixels, 116 and 130 are fixed and the last column stretches over the remaining 114,
// less the frame and a vertical scroll bar.
void AnswerStatisticsTableView::setColumnWidths()
{
    QHeaderView *header = horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    header->resizeSection(0, 116);
    header->resizeSection(1, 130);
}

void AnswerStatisticsTableView::updateData(int question, const AnswerCardGadgetStatus &status)
{
    m_model->update(question, status);
}

} // namespace LS
