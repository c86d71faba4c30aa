/*
 * Emits pageChanged before the base class turns the page, so listeners hear of it first; setPages
 * just forwards.
 */
#include "AnswerSheetBoardView.h"

namespace LS {

AnswerSheetBoardView::AnswerSheetBoardView(QWidget *parent) : MultiplePageBoardView(parent) {}

void AnswerSheetBoardView::setPage(int page)
{
    emit pageChanged(page);
    MultiplePageBoardView::setPage(page);
}

void AnswerSheetBoardView::setPages(int pages)
{
    MultiplePageBoardView::setPages(pages);
}

} // namespace LS
