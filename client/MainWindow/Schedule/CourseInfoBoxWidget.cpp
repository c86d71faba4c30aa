/*
 * Joins the upper and bottom parts into one course card and keeps them in step with a shared
 * course object. initByCourseInfo lays out the parts, fills them and then connects the signals;
 * later changes of the course come back through updateUI or setStatus. Beyond display, the card
 * fetches the teacher's photo, sends a newly chosen courseware to the server and shows its result.
 * An event filter on the upper part brings up the entry mask, while the card's own enter and leave
 * events run the shadow.
 */
#include "CourseInfoBoxWidget.h"

#include "CourseInfoBoxBottom.h"
#include "CourseInfoBoxUpper.h"
#include "CourseInfoBoxUpperMask.h"
#include "CourseMateWidget.h"

#include "MainWindow/MainWindow.h"
#include "MainWindow/Schedule/Data/CourseDownloadManager.h"
#include "MainWindow/Schedule/Data/CourseDownloadTag.h"
#include "MainWindow/Schedule/Object/CourseInfoObject.h"
#include "UserConfig.h"

#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/CustomAroundShadowEffect.h"
#include "Common/ToastWidget.h"
#include "Http/Course/CourseHttpHelper.h"
#include "Http/Course/CourseRequest.h"
#include "Http/Course/CourseResponse.h"

#include "Base/Locale.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFileInfo>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QUrl>

namespace LS {
namespace {

const int kToastMs = 3000;
const int kShadowAniMs = 250;
const QColor kShadowColor(187, 196, 211);
const double kShadowStartDistance = 8;

struct ShadowRange
{
    double distance;
    double blurRadius;
};

// The two ends of the hover animation: no offset and no blur at rest, offset 3 and blur 20 under
// the pointer.
const ShadowRange kRest{0, 0};
const ShadowRange kHover{3, 20};

// The property is looked up by name at run time, so the names passed in must match properties that
// the shadow effect declares.
QPropertyAnimation *shadowAnimation(CustomAroundShadowEffect *shadow,
                                    const QByteArray &property,
                                    double from,
                                    double to,
                                    QObject *parent)
{
    auto *animation = new QPropertyAnimation(shadow, property, parent);
    animation->setDuration(kShadowAniMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    return animation;
}

// The two animations run together and belong to the group, which in turn belongs to the given
// parent.
QParallelAnimationGroup *shadowGroup(CustomAroundShadowEffect *shadow,
                                     const ShadowRange &from,
                                     const ShadowRange &to,
                                     QObject *parent)
{
    auto *group = new QParallelAnimationGroup(parent);
    group->addAnimation(shadowAnimation(shadow, "_distance", from.distance, to.distance, group));
    group->addAnimation(
        shadowAnimation(shadow, "_blurRadius", from.blurRadius, to.blurRadius, group));
    return group;
}

} // namespace

CourseInfoBoxWidget::CourseInfoBoxWidget(QWidget *parent)
    : QFrame(parent), m_courseClient(new CourseHttpHelper(this))
{
    setObjectName(QStringLiteral("CourseInfoBoxWidget"));
    setFixedSize(270, 152);
}

// The order matters: filling needs the parts and the course that layoutParts stores, and the
// connections need them too. Call it once per card, since a second run would add new parts and
// connect the signals again.
void CourseInfoBoxWidget::initByCourseInfo(QSharedPointer<const CourseInfoObject> course)
{
    layoutParts(new CourseInfoBoxUpper(this), new CourseInfoBoxBottom(this), course);
    updateUI();
    createConnections();
}

void CourseInfoBoxWidget::layoutParts(CourseInfoBoxUpper *upper,
                                      CourseInfoBoxBottom *bottom,
                                      QSharedPointer<const CourseInfoObject> course)
{
    m_upper = upper;
    // The filter lets the card see the pointer enter and leave the upper part without subclassing
    // it.
    m_upper->installEventFilter(this);
    m_bottom = bottom;
    m_course = course;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_upper);
    column->addWidget(m_bottom);
}

void CourseInfoBoxWidget::updateUI()
{
    if (!m_course)
        return;
    m_upper->fillContent(m_course);
    m_bottom->fillContent(m_course);
    setStatus();
    // The photo comes after fillContent, which resets it to the default picture. In the other
    // order a photo already on disk would be overwritten.
    tryDownloadTeacherPhoto(m_course);
}

void CourseInfoBoxWidget::fillContent(QSharedPointer<const CourseInfoObject> course)
{
    m_course = course;
    updateUI();
}

void CourseInfoBoxWidget::setRole(BoxRole role)
{
    m_role = role;
}

void CourseInfoBoxWidget::setStatus()
{
    m_upper->adjustStatus(m_course);
}

void CourseInfoBoxWidget::createConnections()
{
    // The button and the HTTP client are connected even without a course; their slots check for a
    // missing course where they need one.
    connect(m_bottom->coursewareButton(), &QPushButton::clicked, this,
            &CourseInfoBoxWidget::onOptionMate);
    connect(m_courseClient, &CourseHttpHelper::setMateReply, this,
            &CourseInfoBoxWidget::onSetMateReply);
    connect(m_courseClient, &CourseHttpHelper::setMateNetError, this,
            &CourseInfoBoxWidget::onSetMateNetError);
    const CourseInfoObject *course = m_course.data();
    if (!course)
        return;
    connect(course, &CourseInfoObject::updated, this, &CourseInfoBoxWidget::slotCourseInfoUpdated);
    connect(course, &CourseInfoObject::deleted, this, &CourseInfoBoxWidget::infoBoxDeleted);
    connect(course, &CourseInfoObject::alreadyStart, this, &CourseInfoBoxWidget::slotAlreadyStart);
    connect(course, &CourseInfoObject::almostStart, this, &CourseInfoBoxWidget::slotAlmostStart);
    connect(course, &CourseInfoObject::over, this, &CourseInfoBoxWidget::slotCourseOver);
}

// A finished course leaves the list by the same signal as a deleted one, so whoever holds the
// cards needs a single handler.
void CourseInfoBoxWidget::slotCourseOver()
{
    emit infoBoxDeleted();
}

void CourseInfoBoxWidget::slotAlreadyStart()
{
    setStatus();
}

void CourseInfoBoxWidget::slotAlmostStart()
{
    setStatus();
}

void CourseInfoBoxWidget::slotCourseInfoUpdated()
{
    updateUI();
    ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom();
    // The open classroom is updated only when it belongs to this very course; changes to other
    // courses leave it alone.
    if (classroom && m_course &&
        classroom->GetCourseInfo().course_id == m_course->info().course_id) {
        classroom->UpdateCourseInfo(m_course->info());
    }
}

// An empty address or an empty local path leaves the default picture in place. A file already on
// disk is shown at once, and otherwise the download's end triggers the same step.
void CourseInfoBoxWidget::tryDownloadTeacherPhoto(QSharedPointer<const CourseInfoObject> course)
{
    if (!course)
        return;
    const QString url = course->info().teacher.photo_url;
    if (url.isEmpty())
        return;
    const QString localPath = UserConfig::UrlToLocalPath(QUrl(url));
    if (localPath.isEmpty())
        return;
    // Remembered before the download starts, because the finish slot loads this path and not one
    // carried by the signal.
    m_photoPath = localPath;
    if (QFileInfo::exists(localPath)) {
        m_upper->setTeacherPhoto(localPath);
        return;
    }
    startDownload(url, localPath);
}

void CourseInfoBoxWidget::startDownload(const QString &url, const QString &localPath)
{
    CourseDownloadTag *tag = CourseDownloadManager::getInstance()->downloadFile(url, localPath);
    if (tag) {
        // A unique connection keeps the slot from running twice per signal if the manager hands
        // back a tag this card already watches.
        connect(tag, &CourseDownloadTag::downloadFinished, this,
                &CourseInfoBoxWidget::slotPhotoDownloadFinished, Qt::UniqueConnection);
    }
}

void CourseInfoBoxWidget::slotPhotoDownloadFinished()
{
    // An older photo that arrives late does not replace the one the card now shows.
    if (!m_photoPath.isEmpty() && QFileInfo::exists(m_photoPath))
        m_upper->setTeacherPhoto(m_photoPath);
}

// The chooser is a shared instance, so it is told which course it serves before it is shown. Cards
// with a role other than DefaultRole do not open it.
void CourseInfoBoxWidget::onOptionMate()
{
    CourseMateWidget *chooser = CourseMateWidget::GetInstance();
    if (m_role != DefaultRole || !chooser || !m_course)
        return;
    chooser->setOwnerCourseId(m_course->info().course_id);
    chooser->Refresh();
    chooser->show();
    // This connection stays after the choice, so several cards may hear one selection, and
    // slotMateSelected sorts them out by course id. Being unique, it does not send a request twice
    // after the chooser is opened again.
    connect(chooser, &CourseMateWidget::signal_fileSelected, this,
            &CourseInfoBoxWidget::slotMateSelected, Qt::UniqueConnection);
}

void CourseInfoBoxWidget::slotMateSelected(QString ownerId, QString netPath, bool isPublic)
{
    const UserConfig *user = UserConfig::Get();
    // Dropped here are choices meant for another card, an empty path, and the courseware the
    // course already has, which would cost a request without changing anything.
    if (!m_course || ownerId != m_course->info().course_id || !user || netPath.isEmpty() ||
        netPath == m_course->info().mate.net_path) {
        return;
    }
    CourseMateRequest request;
    request.course_id = m_course->info().course_id;
    request.mateCmd = CourseMateRequest::SET_MATE;
    request.net_path = netPath;
    request.biz_type = user->GetBizType();
    request.is_public = isPublic ? 1 : 0;
    m_courseClient->setMate(request);
}

void CourseInfoBoxWidget::onSetMateReply(QSharedPointer<CourseMateResponse> resp)
{
    // Any code other than 0 is taken as a refusal, and the card goes on showing its present
    // courseware.
    if (!resp || resp->code != 0 || !m_course)
        return;
    // The course object is shared read-only with the cards; the holder that owns it
    // takes the new courseware from this signal.
    emit const_cast<CourseInfoObject *>(m_course.data())->mateHttpUpdated(resp);
    // The host view fits because the button that opens the chooser is disabled for students. The
    // path comes from the reply, so the card shows what the server stored.
    m_bottom->setMate(resp->mate_info.net_path, CourseInfoBoxBottom::HostView);
}

void CourseInfoBoxWidget::onSetMateNetError(int code, QString msg)
{
    Q_UNUSED(code)
    Q_UNUSED(msg)
    ToastWidget::Display(
        toastParent(),
        Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_SET_MATE_NET_ERROR")), kToastMs);
}

// Climbs two levels if it can: the grandparent, else the parent, else the card itself, so the
// result is not null.
QWidget *CourseInfoBoxWidget::toastParent()
{
    QWidget *parent = parentWidget();
    if (parent && parent->parentWidget())
        return parent->parentWidget();
    return parent ? parent : this;
}

void CourseInfoBoxWidget::createUpperMask()
{
    if (m_mask)
        return;
    // The mask is a child of the upper part, so it shares its coordinates. Moving the pointer onto
    // it sends the upper part no Leave event, which would otherwise hide the mask at once.
    m_mask = new CourseInfoBoxUpperMask(m_upper);
    m_mask->initStartBtn();
    m_mask->hide();
    connect(m_mask, &CourseInfoBoxUpperMask::startBtnClicked, this, [this] { enterClass(); });
}

void CourseInfoBoxWidget::enterClass()
{
    MainWindow *window = MainWindow::GetMainWindow();
    if (window && m_course)
        window->EnterRoom(m_course->info());
    // The mask is hidden even when no main window was found, and its next showing asks again
    // whether a class is open.
    if (m_mask)
        m_mask->hide();
}

// Handles Enter and Leave of the upper part. Returning true ends their handling here, while other
// events, and a card without a course, take the usual path.
bool CourseInfoBoxWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_upper || !m_course)
        return QFrame::eventFilter(watched, event);
    if (event->type() == QEvent::Leave) {
        if (m_mask && m_mask->isVisible())
            m_mask->hide();
        return true;
    }
    if (event->type() != QEvent::Enter)
        return QFrame::eventFilter(watched, event);
    // A finished course without a recording has nothing to enter.
    const CourseInfo &info = m_course->info();
    if (info.recordurl.isEmpty() && info.flag == CourseStatusOver)
        return QFrame::eventFilter(watched, event);
    // Made at the first hover, so cards that the pointer does not visit carry no mask.
    if (!m_mask)
        createUpperMask();
    m_mask->setGeometry(m_upper->rect());
    // Raised above the labels and the photo, which are its siblings in the upper part.
    m_mask->raise();
    m_mask->show();
    return true;
}

// Builds the effect and both animation groups at first use. The groups are created together with
// the shadow, so testing the shadow alone tells whether all three exist.
void CourseInfoBoxWidget::ensureShadow()
{
    if (m_shadow)
        return;
    m_shadow = new CustomAroundShadowEffect(this);
    m_shadow->setColor(kShadowColor);
    m_shadow->setDistance(kShadowStartDistance);
    m_shadow->setBlurRadius(0);
    // The card takes ownership of the effect here. It stays disabled until the first enter or
    // leave, so a card not yet touched is drawn without it.
    setGraphicsEffect(m_shadow);
    m_shadow->setEnabled(false);
    m_enterGroup = shadowGroup(m_shadow, kRest, kHover, this);
    m_leaveGroup = shadowGroup(m_shadow, kHover, kRest, this);
}

void CourseInfoBoxWidget::enterEvent(QEvent *event)
{
    ensureShadow();
    // Both groups drive the same two properties, so the opposite one must stop first or the two
    // would overwrite each other's values. They are started without a deletion policy and can
    // therefore be run again at every hover.
    m_leaveGroup->stop();
    m_shadow->setEnabled(true);
    m_enterGroup->start();
    QFrame::enterEvent(event);
}

void CourseInfoBoxWidget::leaveEvent(QEvent *event)
{
    // Needed here as well, since a leave that arrives without an earlier enter would find null
    // groups.
    ensureShadow();
    m_enterGroup->stop();
    m_shadow->setEnabled(true);
    m_leaveGroup->start();
    QFrame::leaveEvent(event);
}

} // namespace LS
