/*
 * Shows a small pop-up in the lower right corner of the primary screen that announces a course and
 * leads into its classroom. showOnDesktop() slides it in from the right edge. The close button, a
 * press on the bottom part, the end or removal of the course, entry into its room and the
 * destruction of an allied card all lead to startCloseAnimation(), which fades the window and then
 * closes it, and closing deletes it. The content is filled at construction and again at each
 * update of the course.
 */
#include "CourseDesktopWidget.h"

#include "CourseDesktopWidgetBtm.h"
#include "CourseDesktopWidgetUpper.h"
#include "CourseInfoBoxWidget.h"

#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/ClassroomWindowNotifier.h"
#include "Common/RoundImgLabel.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/Schedule/Data/CourseDownloadManager.h"
#include "MainWindow/Schedule/Data/CourseDownloadTag.h"
#include "MainWindow/Schedule/Object/CourseInfoObject.h"
#include "UserConfig.h"

#include "Base/LocaleText.h"

#include <QEvent>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace LS {
namespace {

const char kDefaultAvatar[] = ":/Image/Content/schedule/icon_infobox_avatar.png";
constexpr int kSlideMs = 500;
constexpr int kRightGap = 290;  // its width and 10 px to the edge
constexpr int kBottomGap = 170; // its height and 10 px above the bottom
constexpr int kHiddenBottomGap = 150;

QRect availableArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

CourseDesktopWidget::CourseDesktopWidget(QSharedPointer<const CourseInfoObject> course,
                                         QWidget *parent)
    : ShadowDlg(parent), m_course(std::move(course))
{
    setObjectName(QStringLiteral("CourseDesktopWidget"));
    // kRightGap and kBottomGap are built on this size: 280 + 10 and 160 + 10. A new size needs new
    // gaps.
    setFixedSize(280, 160);
    SetMovable(false);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // close() at the end of the fade deletes the object, so a plain pointer kept elsewhere dangles
    // from then on.
    setAttribute(Qt::WA_DeleteOnClose);

    m_contentFrame->setObjectName(QStringLiteral("CourseDesktopWidgetContent"));
    m_upper = new CourseDesktopWidgetUpper(m_contentFrame);
    m_btm = new CourseDesktopWidgetBtm(m_contentFrame);
    m_btm->installEventFilter(this);
    auto *layout = new QVBoxLayout(m_contentFrame);
    layout->setContentsMargins(5, 5, 5, 0);
    layout->setSpacing(0);
    layout->addWidget(m_upper);
    layout->addWidget(m_btm);

    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(1.0);
    // Drawn through the effect only while fading.
    m_opacity->setEnabled(false);
    setGraphicsEffect(m_opacity);

    const QRect area = availableArea();
    // On an available area of 1920 x 1040 at 0,0 the window waits at 1920,890, just right of the
    // area; the slide then runs from 1920,870 to 1630,870.
    move(area.x() + area.width(), area.y() + area.height() - kHiddenBottomGap);
    m_slideAni = new QPropertyAnimation(this, "pos", this);
    m_slideAni->setDuration(kSlideMs);
    m_slideAni->setStartValue(slideStart(area));
    m_slideAni->setEndValue(restingPosition(area));
    m_fadeAni = new QPropertyAnimation(m_opacity, "opacity", this);
    m_fadeAni->setStartValue(1.0);
    // No duration is set, so Qt's default of 250 ms holds. The fade stops at 0.1 and close()
    // removes the rest.
    m_fadeAni->setEndValue(0.1);
    connect(m_fadeAni, &QPropertyAnimation::finished, this, &QWidget::close);

    connect(m_upper->closeButton(), &QPushButton::clicked, this,
            &CourseDesktopWidget::startCloseAnimation);
    if (m_course) {
        const CourseInfoObject *object = m_course.data();
        connect(object, &CourseInfoObject::deleted, this,
                &CourseDesktopWidget::startCloseAnimation);
        connect(object, &CourseInfoObject::over, this, &CourseDesktopWidget::startCloseAnimation);
        // Reads m_course at the time of the signal; this as the context ends the connection with
        // the window.
        connect(object, &CourseInfoObject::updated, this, [this] { fillContent(m_course); });
    }
    connect(ClassroomWindowNotifier::getInstance(),
            &ClassroomWindowNotifier::currentClassroomWindowChanged, this,
            &CourseDesktopWidget::slotClassroomChanged);
    fillContent(m_course);
}

QPoint CourseDesktopWidget::slideStart(const QRect &available)
{
    return {available.x() + available.width(), available.y() + available.height() - kBottomGap};
}

QPoint CourseDesktopWidget::restingPosition(const QRect &available)
{
    return {available.x() + available.width() - kRightGap,
            available.y() + available.height() - kBottomGap};
}

void CourseDesktopWidget::showOnDesktop()
{
    show();
    m_slideAni->start();
}

void CourseDesktopWidget::setWaitingStatus()
{
    QLabel *status = m_upper->statusLabel();
    status->setObjectName(QStringLiteral("CourseDesktopWidgetUpper_upper14px"));
    // A stylesheet selector on the object name is not applied again when the name changes;
    // unpolish and polish make the style look it up anew.
    status->style()->unpolish(status);
    status->style()->polish(status);
    status->setText(text("IDS_CLASS_START_SOON"));
}

void CourseDesktopWidget::setInClassStatus()
{
    // Changes only the text: a style set by setWaitingStatus() stays.
    m_upper->statusLabel()->setText(text("IDS_CLASS_ALREADY_START"));
}

void CourseDesktopWidget::ally(const CourseInfoBoxWidget *card)
{
    // No pointer to the card is kept; its destroyed signal is all that is needed, and a null card
    // leaves the pop-up on its own.
    if (card)
        connect(card, &QObject::destroyed, this, &CourseDesktopWidget::startCloseAnimation);
}

void CourseDesktopWidget::startCloseAnimation()
{
    // Switched on here and not off again, since the window closes when the fade ends.
    m_opacity->setEnabled(true);
    // A second cause while the fade runs changes nothing.
    if (m_fadeAni->state() != QAbstractAnimation::Running)
        m_fadeAni->start();
}

void CourseDesktopWidget::fillContent(const QSharedPointer<const CourseInfoObject> &course)
{
    if (!course)
        return;
    const CourseInfo &info = course->info();
    m_upper->setTitle(info.course_name);
    // Set first on each fill, so a former teacher's photo does not stay when the new one is
    // missing or still loading.
    m_upper->photo()->SetImgPath(QLatin1String(kDefaultAvatar));
    m_upper->nameLabel()->setText(info.teacher.nick_name.isEmpty() ? QStringLiteral("-")
                                                                   : info.teacher.nick_name);
    const QString url = info.teacher.photo_url;
    // One photo is one file, shared with the course cards.
    m_photoPath = url.isEmpty() ? QString() : UserConfig::UrlToLocalPath(QUrl(url));
    if (m_photoPath.isEmpty())
        return;
    if (QFileInfo::exists(m_photoPath)) {
        m_upper->photo()->SetImgPath(m_photoPath);
        return;
    }
    // Without a tag the default picture stays. UniqueConnection keeps repeated fills from
    // connecting the same tag twice.
    if (CourseDownloadTag *tag =
            CourseDownloadManager::getInstance()->downloadFile(url, m_photoPath))
        connect(tag, &CourseDownloadTag::downloadFinished, this,
                &CourseDesktopWidget::slotPhotoDownloadFinished, Qt::UniqueConnection);
}

void CourseDesktopWidget::slotPhotoDownloadFinished()
{
    // A photo asked for before the course changed does not replace the current one.
    if (!m_photoPath.isEmpty() && QFileInfo::exists(m_photoPath))
        m_upper->photo()->SetImgPath(m_photoPath);
}

void CourseDesktopWidget::slotClassroomChanged(const ClassroomWindow *wnd)
{
    // A null window or another course's room leaves the pop-up open.
    if (wnd && m_course && wnd->GetCurrRoomId() == m_course->info().room_id)
        startCloseAnimation();
}

bool CourseDesktopWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_btm)
        return ShadowDlg::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        // The cursor is set on the whole pop-up; the bottom part shows it as long as it has none
        // of its own.
        setCursor(Qt::PointingHandCursor);
        break;
    case QEvent::Leave:
        setCursor(Qt::ArrowCursor);
        break;
    case QEvent::MouseButtonPress:
        // The pop-up goes whatever the entry then reports; its notices show on the
        // main window.
        if (MainWindow *window = MainWindow::GetMainWindow(); window && m_course)
            window->EnterRoom(m_course->info());
        startCloseAnimation();
        event->accept();
        // The press ends here and does not reach the bottom part itself.
        return true;
    default:
        break;
    }
    return ShadowDlg::eventFilter(watched, event);
}

} // namespace LS
