/*
 * Turns the inherited upper part into the one of a past course. The constructor restyles the
 * inherited labels and replaces their layout; fillContent() lets the base class fill them and then
 * rewrites two: the invitation code label gets the length, and the time label is wrapped in a
 * start-time phrase.
 */
#include "CourseInfoHistoryBoxUpper.h"

#include "MainWindow/Schedule/Object/CourseInfoObject.h"

#include "Common/ElidedTextLabel.h"

#include "Base/LocaleText.h"

#include <QBoxLayout>
#include <QLabel>

namespace LS {
namespace {

const int kTitleWidth = 180;

} // namespace

CourseInfoHistoryBoxUpper::CourseInfoHistoryBoxUpper(QWidget *parent) : CourseInfoBoxUpper(parent)
{
    m_title->setObjectName(QStringLiteral("CourseInfoBox_upper14px_history"));
    m_title->setWordWrap(false);
    m_title->setElidedWidth(kTitleWidth);
    m_time->setObjectName(QStringLiteral("CourseInfoBox_upper12px_history"));
    m_time->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The label of the invitation code shows the length on a history card.
    m_inviteCode->setObjectName(QStringLiteral("CourseInfoBox_upper12px_history"));
    m_name->setObjectName(QStringLiteral("CourseInfoBox_upper12px_history_v2"));

    // A widget holds one layout at a time, so the inherited one has to go before the new row can
    // be installed on this widget. The labels are children of the widget, not of the layout, and
    // stay alive.
    delete layout();
    auto *timeRow = new QHBoxLayout;
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->setSpacing(0);
    timeRow->addWidget(m_time, 0, Qt::AlignLeft);
    timeRow->addWidget(m_inviteCode);

    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addSpacing(20);
    left->addWidget(m_title);
    left->addSpacing(5);
    left->addLayout(timeRow);
    left->addStretch();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 0, 8, 0);
    row->setSpacing(0);
    row->addLayout(left, 1);
    row->addLayout(createTeacherColumn());
    row->addSpacing(7);
}

// The recording's length counts in milliseconds, the planned one in seconds. A record_dura of
// 150000 gives 2, and one of 30000 gives 0, which is raised to 1; without a recording length, a
// duration of 5400 gives 90.
qint64 CourseInfoHistoryBoxUpper::lengthInMinutes(const CourseInfo &info)
{
    const qint64 minutes = info.record_dura != 0 ? info.record_dura / 60000 : info.duration / 60;
    return qMax<qint64>(1, minutes);
}

void CourseInfoHistoryBoxUpper::fillContent(QSharedPointer<const CourseInfoObject> course)
{
    CourseInfoBoxUpper::fillContent(course);
    if (!course)
        return;
    m_inviteCode->setText(
        text("IDS_COURSE_TIME")
            .arg(QString::number(lengthInMinutes(course->info())) + text("IDS_MINUTE")));
    m_inviteCode->show();
    // This wraps the text the label holds at the moment, so it must run once after each base class
    // fill; run twice in a row, it would nest the phrase.
    m_time->setText(text("IDS_START_ARGS").arg(m_time->text()));
}

bool CourseInfoHistoryBoxUpper::isUrgentState(QSharedPointer<const CourseInfoObject> &course)
{
    Q_UNUSED(course)
    return false;
}

} // namespace LS
