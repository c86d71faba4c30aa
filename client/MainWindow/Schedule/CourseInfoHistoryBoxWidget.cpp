/*
 * Builds the card of a past course from the history variants of its parts and starts the replay.
 * initByCourseInfo() lays out and fills the parts, createUpperMask() adds the mask with the replay
 * button, and a click on it ends in OnClickWatchReplay(), which either tells why there is no
 * replay or hands the course to the main window.
 */
#include "CourseInfoHistoryBoxWidget.h"

#include "CourseInfoHistorBoxUpperMask.h"
#include "CourseInfoHistoryBoxBottom.h"
#include "CourseInfoHistoryBoxUpper.h"

#include "MainWindow/MainWindow.h"
#include "MainWindow/Schedule/Object/CourseInfoObject.h"

#include "Common/ToastWidget.h"

#include "Base/Locale.h"

namespace LS {
namespace {

const int kToastMs = 3000;

} // namespace

CourseInfoHistoryBoxWidget::CourseInfoHistoryBoxWidget(QWidget *parent)
    : CourseInfoBoxWidget(parent)
{
    setObjectName(QStringLiteral("CourseInfoHistoryBoxWidget"));
}

void CourseInfoHistoryBoxWidget::initByCourseInfo(QSharedPointer<const CourseInfoObject> course)
{
    // A past course only changes through updates: it is neither deleted nor started
    // from here, and its courseware is not chosen any more.
    layoutParts(new CourseInfoHistoryBoxUpper(this), new CourseInfoHistoryBoxBottom(this), course);
    fillContent(course);
    if (course)
        connect(course.data(), &CourseInfoObject::updated, this, &CourseInfoBoxWidget::updateUI);
}

void CourseInfoHistoryBoxWidget::createUpperMask()
{
    // One mask per card: a second call would otherwise stack another one on the upper part and
    // leave the first behind.
    if (m_mask)
        return;
    m_mask = new CourseInfoHistorBoxUpperMask(m_upper);
    m_mask->initStartBtn();
    m_mask->hide();
    connect(m_mask, &CourseInfoBoxUpperMask::startBtnClicked, this,
            &CourseInfoHistoryBoxWidget::OnClickWatchReplay);
}

void CourseInfoHistoryBoxWidget::OnClickWatchReplay()
{
    if (!m_course)
        return;
    const CourseInfo &info = m_course->info();
    const char *refusal = nullptr;
    // The order decides the message: a course not marked as recorded is refused as such, and only
    // a marked one without an address counts as not ready yet.
    if (info.isrecord != 1)
        refusal = "IDS_COURSE_REPLAY_NOT_SET";
    else if (info.recordurl.isEmpty())
        refusal = "IDS_COURSE_REPLAY_NOT_READY";
    if (refusal) {
        ToastWidget::Display(toastParent(),
                             Locale::GetInstance()->GetStringFromID(QLatin1String(refusal)),
                             kToastMs);
        // A refused click leaves the mask in place; it is hidden only on the way out below.
        return;
    }
    if (MainWindow *window = MainWindow::GetMainWindow())
        window->EnterRoomReplay(info);
    if (m_mask)
        m_mask->hide();
}

} // namespace LS
