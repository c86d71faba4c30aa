#pragma once

#include "ClassroomWindow/Board/MultiplePageBoardView.h"

namespace LS {

// The answer sheet's board: one page per student.
class AnswerSheetBoardView : public MultiplePageBoardView
{
    Q_OBJECT
public:
    explicit AnswerSheetBoardView(QWidget *parent);

    // Announces the page before turning to it.
    void setPage(int page);
    // Lays out the pages and declares the board ready.
    void setPages(int pages);

signals:
    void pageChanged(int page);
};

} // namespace LS
