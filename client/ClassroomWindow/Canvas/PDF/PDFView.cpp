#include "PDFView.h"

namespace LS {

PDFView::PDFView(ClassMode mode, const CoursewareInfo &info, QWidget *parent)
    : CoursewareBaseWidget(mode, info, parent)
{
}

} // namespace LS
