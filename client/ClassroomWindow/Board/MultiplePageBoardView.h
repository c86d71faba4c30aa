#pragma once

#include "ClassroomWindow/Board/LayerBoardView.h"

namespace LS {

// The paged board of the answer sheet.
class MultiplePageBoardView : public LayerBoardView
{
    Q_OBJECT
public:
    explicit MultiplePageBoardView(QWidget *parent);
};

} // namespace LS
