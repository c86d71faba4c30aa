#include "AnswerCardBaseWidget.h"

#include "ClassroomWindow/ClassroomWindow.h"

namespace LS {

AnswerCardBaseWidget::AnswerCardBaseWidget(QWidget *parent) : ShadowDlg(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Changing between full screen and window mode re-creates the classroom's native
    // window, which takes tool windows down with it.
    if (ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom()) {
        connect(classroom, &ClassroomWindow::signal_enterFullScreen, this, [this] { show(); });
        connect(classroom, &ClassroomWindow::signal_leaveFullScreen, this, [this] { show(); });
    }
}

} // namespace LS
