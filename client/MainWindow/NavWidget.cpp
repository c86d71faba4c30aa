/*
 * Runs the main window's narrow left column. A page click goes through navBtnClicked, which moves
 * the checked state and emits btnClicked when the page changes. The avatar comes from a local file
 * if one exists and is otherwise downloaded, with the result arriving in OnDownloadAvatarSucceed
 * or OnDownloadAvatarFailed. Display-mode choices from the options menu reach GlobalConfig only
 * through a message box callback. Marks, menu and settings panel are built by functions that
 * create them once, and the marks are positioned while painting.
 */
#include "NavWidget.h"

#include "MainWindow/MainWindow.h"
#include "MainWindow/MainWindowScalingSupport.h"
#include "MainWindow/NavMenuWidget.h"
#include "MainWindow/NavNamedButton.h"
#include "MainWindow/Schedule/Data/CourseDataHolder.h"
#include "MainWindow/UserSettingWidget.h"

#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/CustomMsgBox.h"
#include "Common/RoundCornerMark.h"
#include "Common/RoundImgLabel.h"
#include "Common/ToastWidget.h"
#include "DiskSpaceManager.h"
#include "GlobalConfig.h"
#include "Http/Download/DownloadHelper.h"
#include "UserConfig.h"

#include "Base/LocaleText.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace LS {
namespace {

const char kDefaultAvatar[] = ":/Image/Content/schedule/icon_infobox_avatar.png";
const int kToastMs = 3000;
const int kAllDevicesConfirmed = 7;

} // namespace

NavWidget::NavWidget(QWidget *parent) : QFrame(parent)
{
    m_downloader = new DownloadHelper(this);

    setObjectName(QStringLiteral("NavWidget"));
    setFixedSize(60, MainWindowScalingSupport::mainWindowSize().height());

    m_avatar = new RoundImgLabel(this);
    m_avatar->setFixedSize(40, 40);
    m_avatar->setRound(6, 6);
    m_avatar->drawBorder(Qt::white, 5);
    m_avatar->setCursor(Qt::PointingHandCursor);
    m_avatar->SetImgPath(QString::fromLatin1(kDefaultAvatar));

    // These calls fill m_buttons, which the layout and the connections below index by type, so
    // they have to come first.
    makeButton(NavFutureSchedule, "NavWidget_schedule", "IDS_MY_COURSE", 40);
    makeButton(NavHistorySchedule, "NavWidget_history", "IDS_HISTORY_CLASS", 40);
    makeButton(NavCloudDisk, "NavWidget_cloud", "IDS_MY_CLOUD_DISK", 40);
    makeButton(NavDeviceDetect, "NavWidget_dev", "IDS_DEVICE_DETECT", 40);
    makeButton(NavOptionMenu, "NavWidget_menu", "IDS_OPTION", 30);
    button(NavFutureSchedule)->setChecked(true);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(40);
    column->addWidget(m_avatar, 0, Qt::AlignHCenter);
    column->addSpacing(107);
    // Relies on the page types being consecutive, 0 to 3. The options button is placed separately,
    // below the stretch, so it sits at the bottom.
    for (int type = NavFutureSchedule; type <= NavDeviceDetect; ++type) {
        if (type != NavFutureSchedule)
            column->addSpacing(40);
        column->addWidget(m_buttons[type], 0, Qt::AlignHCenter);
    }
    column->addStretch();
    column->addWidget(m_buttons[NavOptionMenu], 0, Qt::AlignHCenter);
    column->addSpacing(40);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addLayout(column);
    row->addStretch();

    m_currentBtn = button(NavFutureSchedule);

    for (int type = NavFutureSchedule; type <= NavDeviceDetect; ++type) {
        // The page buttons share one slot; the pointer they send tells it which was pressed.
        connect(m_buttons[type], qOverload<NavNamedButton *>(&NavNamedButton::clicked), this,
                &NavWidget::navBtnClicked);
    }
    connect(m_buttons[NavOptionMenu], qOverload<NavNamedButton *>(&NavNamedButton::clicked), this,
            &NavWidget::menuBtnClicked);
    connect(m_avatar, &RoundImgLabel::clicked, this, &NavWidget::ShowAvatarSettingDlg);
    connect(m_downloader, &DownloadHelper::signal_downloadFileNetError, this,
            &NavWidget::OnDownloadAvatarFailed);
    connect(m_downloader, &DownloadHelper::signal_downloadFileSucceed, this,
            &NavWidget::OnDownloadAvatarSucceed);
    CourseDataHolder *courses = CourseDataHolder::getInstance();
    connect(courses, &CourseDataHolder::incompleteCountChanged, this,
            &NavWidget::onCourseCornerNeedChanged);
    connect(courses, &CourseDataHolder::incompleteCourseReset, this,
            &NavWidget::onCourseCornerNeedReset);
    connect(DiskSpaceManager::GetInstance(), &DiskSpaceManager::clearAllCacheFinished, this,
            &NavWidget::onClearCacheFinished);

    // Runs after the connections, so a download started here already has its success and failure
    // slots attached.
    SetUserAvatar();
    ensureNeedShowDeviceMark();
    createNavMenu();
}

// The menu and the settings panel are created without a parent and must be released here.
// deleteLater keeps the menu object alive until control is back in the event loop.
NavWidget::~NavWidget()
{
    if (m_menu)
        m_menu->deleteLater();
    delete m_userSetting;
}

NavNamedButton *
NavWidget::makeButton(NavType type, const char *objectName, const char *tipId, int side)
{
    auto *btn = new NavNamedButton(type, this);
    btn->setObjectName(QLatin1String(objectName));
    btn->setToolTip(text(tipId));
    btn->setFixedSize(side, side);
    m_buttons[type] = btn;
    return btn;
}

// Returns null for a value outside the enum, such as 5, instead of reading past the array.
NavNamedButton *NavWidget::button(NavType type) const
{
    return type >= NavFutureSchedule && type <= NavOptionMenu ? m_buttons[type] : nullptr;
}

void NavWidget::toast(const QString &message)
{
    ToastWidget::Display(window(), message, kToastMs);
}

void NavWidget::navBtnClicked(NavNamedButton *group)
{
    // Qt toggles a checkable button before it emits clicked, so pressing the current page's button
    // has just unchecked it. Checking it again must come before the early return, or the column
    // would show no current page.
    group->setChecked(true);
    if (group == m_currentBtn)
        return;
    if (m_currentBtn)
        m_currentBtn->setChecked(false);
    // Updated before the signal, so a slot that asks for currentButton() gets the new page.
    m_currentBtn = group;
    emit btnClicked(group->navType());
}

// The avatar file keeps the name the URL gives it, inside the account's folder.
QString NavWidget::localAvatarPath(const QString &url) const
{
    const UserConfig *user = UserConfig::Get();
    const QString name = QUrl(url).fileName();
    // The name is appended to the account folder, so one that is empty or stands for a directory
    // is refused; a URL ending in a slash, for instance, has no file name. The empty result tells
    // callers there is no usable file.
    if (!user || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return user->GetUserConfigDir() + QDir::separator() + name;
}

void NavWidget::SetUserAvatar()
{
    const UserConfig *user = UserConfig::Get();
    if (!user)
        return;
    m_avatarUrl = user->GetPhotoUrl();
    if (!m_avatarUrl.isEmpty()) {
        const QString local = localAvatarPath(m_avatarUrl);
        // The local copy is found by name alone, so a picture is fetched only when no file with
        // the name from its URL exists yet.
        if (!local.isEmpty() && QFileInfo::exists(local)) {
            m_avatarPath = local;
            setLoinAvatarInfo(local);
        } else {
            DownloadAvatar(m_avatarUrl);
        }
    }
    m_avatar->SetImgPath(m_avatarPath);
}

// Records the path and the avatar info only; the picture on screen is not changed here.
void NavWidget::setAvatarPath(QString path)
{
    m_avatarPath = path;
    setLoinAvatarInfo(path);
}

// The outcome is handled by the two slots connected in the constructor. A URL that yields no local
// name is dropped with a log warning and no message to the user.
void NavWidget::DownloadAvatar(QString url)
{
    const QString target = localAvatarPath(url);
    if (target.isEmpty()) {
        qWarning() << "NavWidget: no file to keep the avatar in for" << url;
        return;
    }
    m_downloader->setCoverExisted(false);
    m_downloader->DownloadFile(url, target);
}

// The stored picture is named "avatar_" + checksum + "." + suffix; the remembered
// avatar info is that checksum.
void NavWidget::setLoinAvatarInfo(QString path)
{
    const QString name = QFileInfo(path).fileName();
    const QString marker = QStringLiteral("avatar_");
    const int start = name.indexOf(marker);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (start < 0 || dot < 0) {
        // With no marker or no dot, the name up to its first dot is stored instead: "face.v2.png"
        // gives "face".
        GlobalConfig::GetInstance()->setAvatarInfo(QFileInfo(path).baseName());
        return;
    }
    // For "avatar_3fa9.png" start is 0, the marker is 7 long and dot is 11, so 4 characters are
    // taken from position 7: "3fa9".
    const QString checksum = name.mid(start + marker.size(), dot - start - marker.size());
    // A dot before the marker makes the length negative, which QString::mid takes as "to the end",
    // so "x.avatar_ab" would pass as "ab" without the first test. "avatar_.png" gives an empty
    // checksum. Both leave the stored info as it was.
    if (dot < start + marker.size() || checksum.isEmpty())
        return;
    GlobalConfig::GetInstance()->setAvatarInfo(checksum);
}

// Only tells the user; the current picture, path and avatar info remain.
void NavWidget::OnDownloadAvatarFailed()
{
    if (parentWidget())
        ToastWidget::Display(parentWidget(), text("IDS_AVATAR_DOWNLOAD_FAILED"), kToastMs);
}

void NavWidget::OnDownloadAvatarSucceed(QString avatar_local_path)
{
    m_avatarPath = avatar_local_path;
    setLoinAvatarInfo(avatar_local_path);
    m_avatar->SetImgPath(avatar_local_path);
}

// Creates the mark hidden on the first call and returns the same one afterwards. As a child of
// this widget it is deleted along with it.
RoundCornerMark *NavWidget::createCourseMark()
{
    if (!m_courseMark) {
        m_courseMark = new RoundCornerMark(7, 7, this);
        m_courseMark->hide();
        connect(m_courseMark, &RoundCornerMark::clicked, this, &NavWidget::onCourseMarkClicked);
    }
    return m_courseMark;
}

RoundCornerMark *NavWidget::createDeviceMark()
{
    if (!m_deviceMark) {
        m_deviceMark = new RoundCornerMark(-1, -1, this);
        m_deviceMark->setFixedSize(10, 10);
        m_deviceMark->hide();
    }
    return m_deviceMark;
}

RoundCornerMark *NavWidget::getCourseMark()
{
    return createCourseMark();
}

RoundCornerMark *NavWidget::getDeviceMark()
{
    return createDeviceMark();
}

// inc is a change to the number and not a total, so zero needs neither a mark nor a repaint.
void NavWidget::onCourseCornerNeedChanged(int inc)
{
    if (inc == 0)
        return;
    getCourseMark()->incrNumber(inc);
    // The repaint matters because paintEvent is what moves the mark to its button.
    update();
}

void NavWidget::onCourseCornerNeedReset(int count)
{
    RoundCornerMark *mark = getCourseMark();
    // count is a total while incrNumber adds, so the old number has to be cleared first.
    mark->clear();
    mark->incrNumber(count);
    update();
}

// Acts like a press on the schedule button: btnClicked goes out first if the page changes, and
// courseMarkClicked follows in either case.
void NavWidget::onCourseMarkClicked()
{
    navBtnClicked(button(NavFutureSchedule));
    emit courseMarkClicked();
}

void NavWidget::ensureNeedShowDeviceMark()
{
    RoundCornerMark *mark = getDeviceMark();
    // The mark is shown for each flag value other than 7, so 6 still shows it.
    mark->setVisible(GlobalConfig::GetInstance()->GetDevsDetectedFlag() != kAllDevicesConfirmed);
    update();
}

void NavWidget::onDeviceDetectedFlagChanged()
{
    ensureNeedShowDeviceMark();
}

// Places the marks from the buttons' current geometry, which the layout decides. Code that changes
// a mark therefore calls update() to get it positioned.
void NavWidget::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    RoundCornerMark *course = getCourseMark();
    RoundCornerMark *device = getDeviceMark();
    if (course->isVisible()) {
        const QRect schedule = button(NavFutureSchedule)->geometry();
        // Measured from the button's right edge: a 40-pixel button centred in the 60-pixel column
        // starts at 10, so the mark lands at 10 + 40 - 14 = 36.
        course->move(schedule.x() + schedule.width() - 14, schedule.top());
    }
    if (device->isVisible()) {
        const QRect dev = button(NavDeviceDetect)->geometry();
        // Here the offset gives 10 + 40 - 8 = 42, so the 10-pixel mark reaches 2 pixels past the
        // button's edge at 50.
        device->move(dev.x() + dev.width() - 8, dev.top());
    }
}

void NavWidget::createNavMenu()
{
    // Lets the function be called repeatedly; a second menu would leak the first and its
    // connections.
    if (m_menu)
        return;
    m_menu = new NavMenuWidget(nullptr);
    m_menu->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    m_menu->hide();
    connect(m_menu, &NavMenuWidget::logoutClicked, this, [this] {
        // The pop-up closes before listeners are told, so whatever they open does not compete with
        // it.
        m_menu->close();
        emit menuLogoutBtnClicked();
    });
    connect(m_menu, &NavMenuWidget::aboutClicked, this, [this] {
        m_menu->close();
        emit menuAboutBtnClicked();
    });
    connect(m_menu, &NavMenuWidget::clearCacheClicked, this,
            &NavWidget::onMenuClearCacheBtnClicked);
    connect(m_menu, &NavMenuWidget::autoGLOpened, this, &NavWidget::onAutoGLOpened);
    connect(m_menu, &NavMenuWidget::autoGLClosed, this, &NavWidget::onAutoGLClosed);
    connect(m_menu, &NavMenuWidget::highDPIOpened, this, &NavWidget::onHighDpiScalingOpened);
    connect(m_menu, &NavMenuWidget::highDPIClosed, this, &NavWidget::onHighDpiScalingClosed);
}

void NavWidget::menuBtnClicked(const NavNamedButton *btn)
{
    // The options button opens a menu; it is not a page and stays unchecked.
    m_buttons[NavOptionMenu]->setChecked(false);
    createNavMenu();
    // The button's position is relative to this widget and the menu is a top-level window, hence
    // the conversion to screen coordinates. The menu opens 50 pixels right of the button's left
    // edge and 47 above its top.
    m_menu->move(mapToGlobal(btn->pos()) + QPoint(50, -47));
    m_menu->show();
}

void NavWidget::onMenuClearCacheBtnClicked()
{
    m_menu->close();
    // Clearing is refused while a classroom is open; the user gets a message if there is a parent
    // to show it on.
    if (ClassroomWindow::IsInRoom()) {
        if (parentWidget())
            ToastWidget::Display(parentWidget(), text("IDS_LEAVE_CLASS_TIP"), kToastMs);
        return;
    }
    // Disabled before the work starts, so that a finish reported during the call still ends with
    // the entry enabled. onClearCacheFinished turns it on again.
    m_menu->setClearCacheBtnEnabled(false);
    DiskSpaceManager::GetInstance()->clearAllCache();
}

void NavWidget::onClearCacheFinished()
{
    if (m_menu)
        m_menu->setClearCacheBtnEnabled(true);
}

// The display modes take effect after a restart; the change is stored only once
// the user has confirmed the notice that says so.
void NavWidget::confirmRestart(const char *textId, void (*store)())
{
    QWidget *host = MainWindow::GetMainWindow() ? MainWindow::GetMainWindow() : window();
    CustomMsgBox::InformationWithShow(host, text("IDS_TIP"), text(textId), store, {},
                                      CustomMsgBox::ConfirmBtn);
}

void NavWidget::onAutoGLOpened()
{
    QWidget *host = MainWindow::GetMainWindow() ? MainWindow::GetMainWindow() : window();
    // The box may be answered after this widget is gone; the QPointer is null by then and the
    // callback does nothing.
    QPointer<NavWidget> self(this);
    // Opening takes two confirmations: this box, which can be cancelled, and then the restart
    // notice. The setting is written only after the second, while closing the mode asks just once.
    CustomMsgBox::InformationWithShow(
        host, text("IDS_ENSURE_OPEN_COMPATIBLE_MODE"), text("IDS_OPEN_COMPATIBLE_MODE_DETAIL"),
        [self] {
            if (self)
                self->confirmRestart("IDS_RESTART_TO_OPEN_COMPATIBLE_MODE",
                                     [] { GlobalConfig::GetInstance()->SetAutoGLEnable(true); });
        },
        {}, CustomMsgBox::ConfirmBtn | CustomMsgBox::CancelBtn);
}

void NavWidget::onAutoGLClosed()
{
    confirmRestart("IDS_RESTART_TO_CLOSE_COMPATIBLE_MODE",
                   [] { GlobalConfig::GetInstance()->SetAutoGLEnable(false); });
}

void NavWidget::onHighDpiScalingOpened()
{
    confirmRestart("IDS_RESTART_TO_OPEN_SYSTEM_DPI_SCALING",
                   [] { GlobalConfig::GetInstance()->SetHighDpiScalingEnable(true); });
}

void NavWidget::onHighDpiScalingClosed()
{
    confirmRestart("IDS_RESTART_TO_CLOSE_SYSTEM_DPI_SCALING",
                   [] { GlobalConfig::GetInstance()->SetHighDpiScalingEnable(false); });
}

void NavWidget::createUserSetting()
{
    if (m_userSetting)
        return;
    m_userSetting = new UserSettingWidget(nullptr);
    connect(m_userSetting, &UserSettingWidget::nickNameUpdated, this,
            [this] { toast(text("IDS_NICK_NAME_UPDATE_SUCCEED")); });
    connect(m_userSetting, &UserSettingWidget::updateNickNameFailed, this,
            [this] { toast(text("IDS_NICK_NAME_NET_ERROR")); });
    // This signal brings its own message, which goes to the toast unchanged.
    connect(m_userSetting, &UserSettingWidget::updateNickNameRefused, this, &NavWidget::toast);
    connect(m_userSetting, &UserSettingWidget::avatarUpdated, this,
            [this](const QString &url, const QString &path) {
                toast(text("IDS_AVATAR_UPDATE_SUCCEED"));
                // The picture at hand is shown at once. The download then stores it under the name
                // from its URL, and OnDownloadAvatarSucceed switches path and label to that copy.
                m_avatar->SetImgPath(path);
                DownloadAvatar(url);
            });
    connect(m_userSetting, &UserSettingWidget::updateAvatarFailed, this,
            [this] { toast(text("IDS_AVATAR_UPDATE_NET_ERROR")); });
}

void NavWidget::ShowAvatarSettingDlg()
{
    createUserSetting();
    // A click on the avatar toggles the panel: a visible one is hidden and not moved.
    if (m_userSetting->isVisible()) {
        m_userSetting->hide();
        return;
    }
    // The panel starts 2 pixels right of the column, at x = 62 in this widget's coordinates,
    // converted because it is a top-level window.
    m_userSetting->move(mapToGlobal(QPoint(width() + 2, 41)));
    m_userSetting->show();
}

} // namespace LS
