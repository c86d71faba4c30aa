#include "CoursewareSourceWidget.h"

namespace LS {

CoursewareSourceWidget::CoursewareSourceWidget(QWidget *parent) : ShadowDlg(parent) {}

void CoursewareSourceWidget::onOpenCoursewareSucceed() {}

void CoursewareSourceWidget::onOpenCoursewareFailed() {}

} // namespace LS
