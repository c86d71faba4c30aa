/*
 * Passes its parent on to LayerBoardView and adds nothing else.
 */
#include "MultiplePageBoardView.h"

namespace LS {

MultiplePageBoardView::MultiplePageBoardView(QWidget *parent) : LayerBoardView(parent) {}

} // namespace LS
