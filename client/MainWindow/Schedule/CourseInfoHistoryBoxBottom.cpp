/*
 * Fills the lower strip of a past course's card: an icon that tells whether a recording exists
 * and, for the host, the attendance in percent. fillContent() drives it: it picks the icon's style
 * name, lets setClassRate() show or hide the middle button and has redoBtmLayout() rebuild the
 * row. A null course leaves the strip as it was.
 */
#include "CourseInfoHistoryBoxBottom.h"

#include "MainWindow/Schedule/Object/CourseInfoObject.h"
#include "UserConfig.h"

#include "Common/RoundCornerMark.h"

#include "Base/Locale.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QStyle>

namespace LS {
namespace {

// Style rules that select by object name are not looked up again when the name changes, so rename
// the widget first and then call this.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

CourseInfoHistoryBoxBottom::CourseInfoHistoryBoxBottom(QWidget *parent)
    : CourseInfoBoxBottom(parent)
{
}

void CourseInfoHistoryBoxBottom::fillContent(QSharedPointer<const CourseInfoObject> course)
{
    if (!course)
        return;
    m_cwBtn->setObjectName(course->info().recordurl.isEmpty()
                               ? QStringLiteral("CourseInfoNoHistoryIcon")
                               : QStringLiteral("CourseInfoHistoryIcon"));
    repolish(m_cwBtn);
    m_cwBtn->setFixedSize(30, 25);
    m_cwBtn->setEnabled(false);
    setClassRate(course);
    m_cornerMark->hide();
    redoBtmLayout();
}

void CourseInfoHistoryBoxBottom::setClassRate(QSharedPointer<const CourseInfoObject> &course)
{
    const UserConfig *user = UserConfig::Get();
    const CourseInfo &info = course->info();
    // A member count of zero must not reach the division below, and an attendance of zero hides
    // the button instead of showing 0 %.
    if (!user || user->GetUid() != info.host_uid || info.on_course_cnt <= 0 ||
        info.class_member_cnt <= 0) {
        m_midBtn->hide();
        return;
    }
    m_midBtn->setObjectName(QStringLiteral("CourseInfoHistoryText"));
    m_midBtn->setFlat(true);
    repolish(m_midBtn);
    // Truncated, not rounded: 2 of 3 is 66 %.
    const float rate = float(info.on_course_cnt) / float(info.class_member_cnt) * 100.0f;
    m_midBtn->setText(Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_ON_COURSE_RATE")) +
                      QStringLiteral("  ") + QString::number(int(rate)) + QLatin1Char('%'));
    m_midBtn->show();
}

void CourseInfoHistoryBoxBottom::redoBtmLayout()
{
    // takeAt() hands over the layout item, not the widget in it, so the buttons survive. Without
    // this, each fill would add another set of spacers.
    while (QLayoutItem *item = m_row->takeAt(0))
        delete item;
    m_row->addSpacing(13);
    m_row->addWidget(m_cwBtn);
    m_row->addStretch();
    m_row->addWidget(m_midBtn);
    m_row->addSpacing(16);
}

} // namespace LS
