/*
 * Fills and styles the top of a course card. fillContent writes the course's data and resets the
 * photo to a default picture, so a real photo has to be set after it through setTeacherPhoto.
 * adjustStatus is separate: it asks isUrgentState and, if that holds, switches the labels and the
 * frame to the urgent style through a dynamic property. Subclasses can change which states count
 * as urgent and which status text is shown by overriding the two virtual methods.
 */
#include "CourseInfoBoxUpper.h"

#include "MainWindow/Schedule/Object/CourseInfoObject.h"

#include "Common/ElidedTextLabel.h"
#include "Common/RoundImgLabel.h"
#include "Common/TimeCalibrator.h"

#include "Base/Locale.h"

#include <QBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVariant>

namespace LS {
namespace {

const char kDefaultAvatar[] = ":/Image/Content/schedule/icon_infobox_avatar.png";
const char kUrgentProperty[] = "urgent";
const int kPhotoSide = 44;
const int kPhotoRadius = 6;
const int kNameWidth = 80;
const int kTitleMinWidth = 160;
const int kUrgentBorderWidth = 5;

} // namespace

CourseInfoBoxUpper::CourseInfoBoxUpper(QWidget *parent)
    : QFrame(parent)
    , m_title(new ElidedTextLabel(this))
    , m_time(new QLabel(this))
    , m_status(new QLabel(this))
    , m_inviteCode(new QLabel(this))
    , m_photo(new RoundImgLabel(this))
    , m_name(new ElidedTextLabel(this))
{
    setObjectName(QStringLiteral("CourseInfoBox_upper"));
    // This height and the 46 pixels of the bottom part add up to the card's fixed 152.
    setFixedSize(270, 106);

    m_title->setObjectName(QStringLiteral("CourseInfoBox_upper14px"));
    m_title->setMinimumWidth(kTitleMinWidth);
    m_title->setWordWrap(true);
    m_time->setObjectName(QStringLiteral("CourseInfoBox_time"));
    m_time->setAlignment(Qt::AlignCenter);
    m_status->setObjectName(QStringLiteral("CourseInfoBox_upper12px"));
    // The status label stays hidden until adjustStatus has a text that is not empty.
    m_status->hide();
    m_inviteCode->setObjectName(QStringLiteral("CourseInfoBox_upper12px"));
    m_inviteCode->setTextFormat(Qt::PlainText);
    m_photo->setFixedSize(kPhotoSide, kPhotoSide);
    m_photo->setRound(kPhotoRadius, kPhotoRadius);
    m_name->setObjectName(QStringLiteral("CourseInfoBox_upper12px"));
    m_name->setElidedWidth(kNameWidth);
    m_name->setAlignment(Qt::AlignCenter);

    auto *timeRow = new QHBoxLayout;
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->setSpacing(0);
    timeRow->addWidget(m_time, 0, Qt::AlignBottom);
    timeRow->addSpacing(6);
    timeRow->addWidget(m_status, 0, Qt::AlignBottom);
    timeRow->addSpacing(5);
    timeRow->addWidget(m_inviteCode, 0, Qt::AlignBottom);
    timeRow->addStretch();

    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addSpacing(14);
    left->addWidget(m_title);
    left->addSpacing(10);
    left->addLayout(timeRow);
    left->addStretch();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 0, 8, 0);
    row->setSpacing(0);
    // The stretch factor gives spare width to the left column, which pushes the teacher column to
    // the right edge.
    row->addLayout(left, 1);
    row->addLayout(createTeacherColumn());
    row->addSpacing(7);
}

// The returned layout has no parent yet; adding it to the row passes its ownership on.
QVBoxLayout *CourseInfoBoxUpper::createTeacherColumn()
{
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addSpacing(16);
    right->addWidget(m_photo, 0, Qt::AlignHCenter);
    right->addSpacing(4);
    right->addWidget(m_name, 0, Qt::AlignHCenter);
    right->addStretch();
    return right;
}

void CourseInfoBoxUpper::fillContent(QSharedPointer<const CourseInfoObject> course)
{
    if (!course)
        return;
    const CourseInfo &info = course->info();
    showInvitationCode(info);
    m_title->setText(info.course_name);
    // The start time is in seconds since the epoch and is shown on the 24-hour clock, so five past
    // three in the afternoon reads 15:05.
    m_time->setText(
        TimeCalibrator::fromTime_t(uint(info.course_time)).toString(QStringLiteral("hh:mm")));
    // The default comes first at every fill, so a teacher without a photo does not keep the
    // picture of an earlier fill.
    m_photo->SetImgPath(QLatin1String(kDefaultAvatar));
    m_name->setText(info.teacher.nick_name.isEmpty() ? QStringLiteral("-")
                                                     : info.teacher.nick_name);
}

// Both branches set the visibility, because a refill may bring a code to a card that had none or
// take it away.
void CourseInfoBoxUpper::showInvitationCode(const CourseInfo &info)
{
    if (info.invitationCode.isEmpty()) {
        m_inviteCode->hide();
        return;
    }
    m_inviteCode->setText(
        Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_INVITE_CODE")) +
        QLatin1Char(' ') + info.invitationCode);
    m_inviteCode->show();
}

// A null course is not urgent. adjustStatus depends on this, since it reads the course after this
// test without checking it again.
bool CourseInfoBoxUpper::isUrgentState(QSharedPointer<const CourseInfoObject> &course)
{
    if (!course)
        return false;
    const qint32 flag = course->info().flag;
    return flag == CourseStatusAlmostStart || flag == CourseStatusStarted;
}

// The base card has no status text, which keeps its status label hidden even when it is urgent. A
// subclass returns a text here to show one.
QString CourseInfoBoxUpper::getMsgTextForStatus(CourseStatusFlag flag)
{
    Q_UNUSED(flag)
    return QString();
}

void CourseInfoBoxUpper::adjustStatus(QSharedPointer<const CourseInfoObject> course)
{
    if (!isUrgentState(course))
        return;
    // Urgent is for good: a card never turns back to the ordinary look.
    for (QLabel *label : {static_cast<QLabel *>(m_time), static_cast<QLabel *>(m_title),
                          m_inviteCode, static_cast<QLabel *>(m_name), m_status}) {
        setLabelUrgentProperty(label);
    }
    // The frame needs the property as well as its labels, so that style rules for its own
    // background or border can match.
    setProperty(kUrgentProperty, true);
    style()->unpolish(this);
    style()->polish(this);
    update();

    const QString text = getMsgTextForStatus(CourseStatusFlag(course->info().flag));
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
    m_photo->drawBorder(Qt::white, kUrgentBorderWidth);
}

// Setting a dynamic property does not re-evaluate the style sheet, so the label is unpolished and
// polished again for rules on "urgent" to apply.
void CourseInfoBoxUpper::setLabelUrgentProperty(QLabel *label)
{
    label->setProperty(kUrgentProperty, true);
    label->style()->unpolish(label);
    label->style()->polish(label);
}

void CourseInfoBoxUpper::setTeacherPhoto(const QString &path)
{
    m_photo->SetImgPath(path);
}

// By the time of showing, the style sheet has given the label its font. The code copies that font
// and changes its hinting alone, so family and size stay as styled.
void CourseInfoBoxUpper::showEvent(QShowEvent *event)
{
    QFont font = m_time->font();
    font.setHintingPreference(QFont::PreferNoHinting);
    m_time->setFont(font);
    QFrame::showEvent(event);
}

} // namespace LS
