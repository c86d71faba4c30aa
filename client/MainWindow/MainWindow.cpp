/*
 * Runs the client's session from login to logout. The constructor creates the helper services,
 * publishes the window, builds the pages, wires the signals and then starts the keep-alive, the
 * web socket and the drive; the destructor shuts the global services down. Class entry goes
 * through the launcher, whose refusals return as toasts or as the nickname dialog, which can lead
 * back into the class. A logout records its reason and calls close, so closeEvent is where the end
 * of the session is refused or carried out and the login window opened.
 */
#include "MainWindow.h"

#include "MainWindow/AboutDlg.h"
#include "MainWindow/ContentWidget.h"
#include "MainWindow/FileSystem/FileSystemTransStateMsgBox.h"
#include "MainWindow/FileSystem/GlobalFileSystemModel.h"
#include "MainWindow/FileSystem/Notifier/FileSystemNotifier.h"
#include "MainWindow/FileSystem/Upload/FileSystemUploadTableModel.h"
#include "MainWindow/MainWindowScalingSupport.h"
#include "MainWindow/NavWidget.h"
#include "MainWindow/NickNameValidator.h"
#include "MainWindow/Schedule/Cache/MainCoursewareCacheManager.h"
#include "MainWindow/Schedule/CourseMateWidget.h"
#include "MainWindow/TokenKeeper/NetStatusListener.h"
#include "MainWindow/TokenKeeper/TokenKeeper.h"

#include "ClassroomWindow/Canvas/PPT/CommonLoadingView.h"
#include "ClassroomWindow/ClassroomLauncher.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/ClassroomWindowNotifier.h"
#include "Common/CustomInputDlg.h"
#include "Common/FileSystemUploader.h"
#include "Common/TimeCalibrator.h"
#include "Common/ToastWidget.h"
#include "Common/WindowPlacement.h"
#include "DiskSpaceManager.h"
#include "GlobalConfig.h"
#include "Http/Global/HttpErrorHandler.h"
#include "Http/Login/ReloginHttpHelper.h"
#include "Http/User/AvatarSettingHttpHelper.h"
#include "LoginWindow/LoginWindow.h"
#include "SupervisionWindow/SupervisionWindow.h"
#include "UserConfig.h"
#include "WebSocket/GlobalWebSocketManager.h"
#include "WebSocket/Job/WebSocketJobDispatcher.h"

#include "Base/AppIdentity.h"
#include "Base/LocaleText.h"
#include "Base/SingleApplication.h"

#include <QCloseEvent>
#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QStackedWidget>
#include <QTimer>

namespace LS {
namespace {

// Set by the constructor before the pages are built and cleared by the destructor, so
// GetMainWindow gives null outside that span.
MainWindow *g_mainWindow = nullptr;

const int kToastMs = 3000;
const int kLoadingHideDelayMs = 200;
const int kMaxNameLength = 12;
// The trans_status value that slotFileTransFailed reports; it ignores the others.
const int kTransFailed = 3;

// The drive's models and the upload library live as long as the program; the next
// account must find nothing of this one in them.
void forgetTheAccountsDrive()
{
    GlobalFileSystemModel::getInstance()->closeFolder();
    FileSystemUploadTableModel::getModelInstance()->cancelAll();
    // It holds the account's identity and keeps its records in the account's folder;
    // the next upload starts it for the account then logged in.
    FileSystemUploader::Destroy();
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : ShadowDlg(parent)
{
    m_fileSystemNotifier = new FileSystemNotifier(this);
    m_netStatusListener = new NetStatusListener({}, this);
    m_reloginHelper = new ReloginHttpHelper(this);
    m_launcher = new ClassroomLauncher(this);
    // The pages built next reach the window through GetMainWindow.
    g_mainWindow = this;
    initUI();
    m_launcher->setNameCheckingEnabled();
    // Needs both the widgets from initUI and the services made above, since it connects them by
    // pointer.
    createConnections();
    createTokenKeeper();
    CourseMateWidget::CreateInstance(this);
    // With no single-instance application object the window is simply left without its messages.
    if (SingleApplication *single = SingleApplication::GetSingleApp())
        connect(single, &SingleApplication::messageAvailable, this, &MainWindow::InitAppMsg);
    HttpErrorHandler::registerHandlerWindow(this);
    createWebSocketConnect();
    TimeCalibrator::getInstance()->calibrate();
    MainCoursewareCacheManager::create();
    GlobalFileSystemModel::getInstance()->cdRootPath();
    // Uploads the account left unfinished when the client last ended come back to its list.
    FileSystemUploadTableModel::getModelInstance()->takeUpWaitingUploads();
}

// The login's services stop here, once, in this order.
MainWindow::~MainWindow()
{
    // Only its own entry is cleared, so a newer window that has already registered keeps its
    // place.
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
    GlobalWebSocketManager::getInstance()->destroy();
    // Child objects are deleted by the base destructor, after this body, so the token keeper can
    // still be called here.
    m_tokenKeeper->stop();
    HttpErrorHandler::unregister(this);
    CourseMateWidget::DestroyInstance();
    // Only a logout clears the drive; after a plain close its models and the uploader are left as
    // they are.
    if (m_logout)
        forgetTheAccountsDrive();
    UserConfig::Destroy();
    MainCoursewareCacheManager::destroy();
    DiskSpaceManager::GetInstance()->stopTaskIfRunning();
}

MainWindow *MainWindow::GetMainWindow()
{
    return g_mainWindow;
}

void MainWindow::initUI()
{
    setObjectName(QStringLiteral("MainWindow"));
    setFixedSize(MainWindowScalingSupport::mainWindowSize());
    // Without a parent nothing else places the window, and a window manager may put it anywhere.
    centerOnPointerScreen(this);
    setWindowIcon(QIcon(QStringLiteral(":/Icon/logo.ico")));
    SetEdgePadding(30);
    SetDisplayBtns(CloseBtn | MinimizeBtn);
    setWindowTitle(text("IDS_APP_NAME"));

    auto *layout = new QHBoxLayout(m_contentFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_navWidget = new NavWidget(this);
    layout->addWidget(m_navWidget);
    m_navWidget->setFocus();
    m_stack = new QStackedWidget(m_contentFrame);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_contentWidget = new ContentWidget(m_stack);
    m_stack->addWidget(m_contentWidget);
    layout->addWidget(m_stack);
}

void MainWindow::createConnections()
{
    connect(m_navWidget, &NavWidget::btnClicked, this, &MainWindow::navTo);
    // The lambda is needed because a pointer to doLogout would not carry its default argument; the
    // reason stays empty.
    connect(m_navWidget, &NavWidget::menuLogoutBtnClicked, this, [this] { doLogout(); });
    // Queued, so the dialog opens from the event loop and not inside the menu's own handler.
    connect(m_navWidget, &NavWidget::menuAboutBtnClicked, this, &MainWindow::showAboutDlg,
            Qt::QueuedConnection);
    connect(m_contentWidget, &ContentWidget::deviceDetectedFlagChanged, m_navWidget,
            &NavWidget::onDeviceDetectedFlagChanged);
    connect(m_navWidget, &NavWidget::courseMarkClicked, m_contentWidget,
            &ContentWidget::forwardToSchedule);
    connect(WebSocketJobDispatcher::getInstance(), &WebSocketJobDispatcher::forceLogoutNotify, this,
            &MainWindow::slotForceLogout);
    connect(ClassroomWindowNotifier::getInstance(), &ClassroomWindowNotifier::closeForforceLogout,
            this, &MainWindow::slotForceLogout);
    connect(m_fileSystemNotifier, &FileSystemNotifier::fileStatusUpdated, this,
            &MainWindow::slotFileTransFailed);
    connect(m_netStatusListener, &NetStatusListener::httpFatalErrorOccurred, this,
            &MainWindow::relogin);
    connect(m_reloginHelper, &ReloginHttpHelper::reloginSucceed, this, &MainWindow::reloginSucceed);
    connect(m_reloginHelper, &ReloginHttpHelper::reloginFailed, this,
            [this] { doLogout(text("IDS_LOGIN_TOKEN_EXPIRED")); });
    connect(m_launcher, &ClassroomLauncher::enterRoomRejected, this, &MainWindow::toast);
    connect(m_launcher, &ClassroomLauncher::enterReplayRejected, this, &MainWindow::toast);
    // The refused course comes along, so that entry can go on once the name is accepted.
    connect(m_launcher, &ClassroomLauncher::checkNameRejected, this,
            &MainWindow::showNickNameSetting);
    connect(m_launcher, &ClassroomLauncher::fetchCourseInfoNetError, this,
            [this] { toast(text("IDS_FETCH_COURSE_INFO_NET_ERROR")); });
    DiskSpaceManager *disk = DiskSpaceManager::GetInstance();
    connect(disk, &DiskSpaceManager::clearAllCacheStart, this, &MainWindow::showLoadingView);
    connect(disk, &DiskSpaceManager::clearAllCacheFinished, this,
            &MainWindow::onClearCacheFinished);
}

void MainWindow::createTokenKeeper()
{
    m_tokenKeeper = new TokenKeeper(this);
    m_tokenKeeper->start();
}

void MainWindow::createWebSocketConnect()
{
    GlobalWebSocketManager::getInstance()->create();
}

void MainWindow::toast(const QString &message)
{
    ToastWidget::Display(this, message, kToastMs);
}

void MainWindow::navTo(int type)
{
    m_contentWidget->transTo(type);
}

void MainWindow::doLogout(QString detail)
{
    // Both fields are set before close, because closeEvent reads them while close is still
    // running.
    m_logout = true;
    m_logoutReason = detail;
    close();
}

void MainWindow::slotForceLogout()
{
    doLogout(text("IDS_FORCE_LOGOUT_CLASSROOM"));
}

void MainWindow::slotFileTransFailed(FileStatusInfo info)
{
    if (info.trans_status != kTransFailed)
        return;
    // Only the last part of the path is passed on: for D:/a/plan.pdf the box gets plan.pdf.
    auto *box = new FileSystemTransStateMsgBox(QFileInfo(info.filepath).fileName(),
                                               info.trans_result_code, info.trans_result_msg, this);
    box->show();
}

void MainWindow::relogin()
{
    // A rejected session during a class is left to the class.
    if (ClassroomWindow::IsInRoom())
        return;
    m_reloginHelper->relogin();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A close already carried out is accepted without the steps below; otherwise a second close
    // after a logout would open a second login window.
    if (m_closed) {
        event->accept();
        return;
    }
    // A running class refuses the close before the supervision window is closed or m_closed is
    // set, so a later close goes through all the steps.
    if (ClassroomWindow::IsInRoom()) {
        toast(text("IDS_LEAVE_CLASS_TIP"));
        event->ignore();
        return;
    }
    SupervisionWindow::closeSupervisionWindow();
    m_closed = true;
    if (m_logout) {
        // Without a parent, the login window is not deleted along with this one.
        auto *login = new LoginWindow(nullptr);
        login->setOnLogout(m_logoutReason);
        login->show();
        login->activateWindow();
    }
    event->accept();
}

void MainWindow::showEvent(QShowEvent *)
{
    m_closed = false;
    qInfo() << "MainWindow shown";
    // The zero timer puts the check off until the event loop runs again, after the show event has
    // been handled, and with this as context it is dropped if the window is destroyed first. The
    // blank CourseInfo means that no class is waiting for the name.
    QTimer::singleShot(0, this, [this] {
        if (!m_launcher->checkName())
            showNickNameSetting(CourseInfo());
    });
}

void MainWindow::EnterRoom(const CourseInfo &course)
{
    // Two refusals are told apart here: a classroom that already exists, and a launcher that is
    // busy. Other refusals arrive through the launcher's signals.
    if (ClassroomWindow::GetCurrentClassroom()) {
        toast(text("IDS_PLEASE_LEAVE_CLASS"));
        return;
    }
    if (m_launcher->launch(course) == ClassroomLauncher::Busy)
        toast(text("IDS_CLASSROOM_LAUNCHING"));
}

int MainWindow::EnterRoomReplay(const CourseInfo &course)
{
    return m_launcher->launchReplay(course);
}

void MainWindow::showNickNameSetting(CourseInfo course_info)
{
    auto *dialog = new CustomInputDlg(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(
        text(course_info.course_id.isEmpty() ? "IDS_SET_NAME_TIP" : "IDS_ENTER_ROOM_SET_NAME_TIP"));
    dialog->setValidator(new NickNameValidator(dialog));
    dialog->setContentTitle(text("IDS_SET_NAME_CONTENT_TIP"));
    dialog->setContentTip(text("IDS_SET_NAME_CONSTRAINT"));
    dialog->setMaxLength(kMaxNameLength);
    connect(dialog, &CustomInputDlg::ok, this, [this, course_info](const QString &name) {
        // The helper belongs to the window and not to the dialog, which deletes itself on closing,
        // so a reply can still be handled afterwards. The course is captured by value for the same
        // reason.
        auto *profile = new AvatarSettingHttpHelper(this);
        connect(profile, &AvatarSettingHttpHelper::signal_updateNicknameResponse, this,
                [this, profile, course_info](const QSharedPointer<UpdateNickResponse> &response,
                                             const QString &sent) {
                    const QString reason =
                        response->detail.isEmpty() ? response->msg : response->detail;
                    onNickNameReply(response->code, reason, sent, course_info);
                    // Not a plain delete, because the helper may still be emitting the signal that
                    // runs this lambda.
                    profile->deleteLater();
                });
        connect(profile, &AvatarSettingHttpHelper::signal_updateNicknameNetError, this,
                [this, profile] {
                    toast(text("IDS_SET_NAME_FAILED"));
                    profile->deleteLater();
                });
        // Sent only after both outcomes are connected.
        profile->UpdateNickName(name);
    });
    dialog->show();
}

void MainWindow::onNickNameReply(int code,
                                 const QString &reason,
                                 const QString &name,
                                 const CourseInfo &course)
{
    // Any code but 0 is a refusal: the stored name stays as it was and the course is not entered.
    if (code != 0) {
        toast(text("IDS_UPDATE_NAME_FAILED") + QStringLiteral(", ") + reason);
        return;
    }
    toast(text("IDS_SET_NAME_SUCCEED"));
    // There may be no user config; the global one is updated either way.
    if (UserConfig *user = UserConfig::Get())
        user->SetNickName(name);
    GlobalConfig::GetInstance()->setNickNameInfo(name);
    // Takes up the class entry that the name check had stopped; a name set without a course ends
    // here.
    if (!course.course_id.isEmpty())
        EnterRoom(course);
}

void MainWindow::showLoadingView()
{
    // Made on first use and kept for later calls; raising it puts it above the sibling widgets
    // that would cover it.
    if (!m_loadingView)
        m_loadingView = new CommonLoadingView(this);
    m_loadingView->raise();
    m_loadingView->show();
}

void MainWindow::onClearCacheFinished()
{
    toast(text("IDS_CLEAR_CACHE_FINISHED"));
    if (m_loadingView && m_loadingView->isVisible())
        m_loadingView->hide(kLoadingHideDelayMs);
}

void MainWindow::hideLoadingView()
{
    if (m_loadingView)
        m_loadingView->hide(kLoadingHideDelayMs);
}

void MainWindow::showAboutDlg()
{
    if (!m_aboutDlg)
        m_aboutDlg = new AboutDlg(this);
    m_aboutDlg->show();
}

void MainWindow::InitAppMsg(const QString &message)
{
    if (message != QLatin1String(APP_SHOW_MSG))
        return;
    // A classroom window comes before the main window, so during a class the user is taken to the
    // class.
    QWidget *target = ClassroomWindow::GetCurrentClassroom();
    if (!target)
        target = this;
    // show alone leaves a minimized window minimized, so that case needs showNormal.
    if (target->isMinimized()) {
        target->showNormal();
        return;
    }
    target->show();
    target->activateWindow();
}

} // namespace LS
