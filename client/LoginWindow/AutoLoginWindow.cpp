/*
 * Performs a login with credentials handed in at construction and shows its progress through
 * setOnState. The constructor only prepares the window; the request starts when login() is called.
 * The helper's signals then decide the path: success stores the global state and opens the main
 * window after a short delay, a refusal opens the login window with the reason, and a network
 * failure shows a retry button that calls login() again. On success and refusal this window closes
 * and deletes itself.
 */
#include "AutoLoginWindow.h"

#include "LoginData.h"
#include "LoginWindow.h"

#include "Common/LottieView.h"
#include "Common/RoundImgLabel.h"
#include "Http/Global/HttpErrorCode.h"
#include "Http/Login/LoginHttpHelper.h"
#include "MainWindow/MainWindow.h"
#include "UserConfig.h"

#include "Base/LocaleText.h"

#include <QDebug>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace LS {

namespace {

const char kDefaultAvatar[] = ":/Image/Login/icon_login_avatar.png";

} // namespace

// Creates the widgets without placing them; the first setOnState call for Logining or NetError
// fills the layout.
AutoLoginWindow::AutoLoginWindow(const QString &account,
                                 const QString &password,
                                 GlobalConfig::PasswordMode mode,
                                 QWidget *parent)
    : ShadowDlg(parent)
    , m_account(account)
    , m_password(password)
    , m_loginHelper(new LoginHttpHelper(this))
    , m_avatar(new RoundImgLabel(m_contentFrame))
    , m_msgLabel(new QLabel(m_contentFrame))
    , m_loading(new LottieView(QStringLiteral(":/Image/Login/logining.json"),
                               LottieView::AutoPlay | LottieView::FixedSize,
                               m_contentFrame))
    , m_layout(new QVBoxLayout(m_contentFrame))
    , m_closeDelayTimer(new QTimer(this))
    , m_mode(mode)
{
    connect(m_loginHelper, &LoginHttpHelper::signal_loginResponse, this,
            &AutoLoginWindow::slotLoginFinished);
    connect(m_loginHelper, &LoginHttpHelper::signal_loginNetworkError, this,
            &AutoLoginWindow::slotLoginNetError);

    m_closeDelayTimer->setInterval(kCloseDelayMs);
    m_closeDelayTimer->setSingleShot(true);
    connect(m_closeDelayTimer, &QTimer::timeout, this, &AutoLoginWindow::slotCloseDelayTimeout);

    setObjectName(QStringLiteral("AutoLoginWindow"));
    m_contentFrame->setObjectName(QStringLiteral("AutoLoginWindowContent"));
    // Closing deletes the window along with its child helper and timer, so a late answer or
    // timeout cannot reach it. It must therefore be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    SetDisplayBtns(CloseBtn);
    setWindowIcon(QIcon(QStringLiteral(":/Icon/logo.ico")));
    setWindowTitle(text("IDS_APP_NAME"));
    setFixedSize(332, 458);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_avatar->setRound(6, 6);
    m_avatar->setFixedSize(100, 100);
    setAvatar();

    m_msgLabel->setObjectName(QStringLiteral("AutoLoginWindow_msg"));
    m_msgLabel->setProperty("state", QStringLiteral("logining"));
    m_msgLabel->setText(text("IDS_LOGINNING_V2"));
    // Hidden until repaintMsgForState shows it on entering a state.
    m_msgLabel->hide();
}

void AutoLoginWindow::showEvent(QShowEvent *event)
{
    ShadowDlg::showEvent(event);
    qInfo() << "AutoLoginWindow shown";
}

void AutoLoginWindow::setAvatar()
{
    QString path;
    const QString avatar = GlobalConfig::GetInstance()->getAvatarInfo();
    if (!avatar.isEmpty()) {
        // The config is created before the login because its folder is where the stored picture is
        // looked up. slotLoginFinished destroys it again if the service refuses the account.
        UserConfig::Create(m_account);
        path = findAvatarWithMd5(UserConfig::Get()->GetUserConfigDir(), avatar);
    }
    if (path.isEmpty())
        path = QLatin1String(kDefaultAvatar);
    m_avatar->SetImgPath(path);
}

// Returns the first file whose name contains avatar, or an empty string when the folder or a match
// is missing. The listing is unsorted, so which of several matches wins is not defined. An empty
// avatar would match every name; setAvatar rules that out beforehand.
QString AutoLoginWindow::findAvatarWithMd5(const QString &folder, const QString &avatar) const
{
    const QDir dir(folder);
    if (!dir.exists())
        return QString();
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Unsorted);
    for (const QFileInfo &file : files) {
        if (file.fileName().contains(avatar))
            return file.absoluteFilePath();
    }
    return QString();
}

void AutoLoginWindow::login()
{
    setOnState(Logining);
    LoginData data;
    // In ServicePassword mode the password is passed on unchanged; in other modes populate hashes
    // it first.
    data.populate(m_account, m_password, m_mode == GlobalConfig::ServicePassword);
    m_loginHelper->Login(data);
}

void AutoLoginWindow::setOnState(LoginState state)
{
    // Stored before the branches so that LoggedIn, which changes nothing on screen, is still
    // recorded for slotCloseDelayTimeout.
    m_state = state;
    if (state == Logining) {
        repaintMsgForState(QStringLiteral("logining"));
        m_msgLabel->setText(text("IDS_LOGINNING_V2"));
    } else if (state == NetError) {
        repaintMsgForState(QStringLiteral("neterror"));
        m_msgLabel->setText(text("IDS_NET_ERROR_V2"));
    } else {
        return;
    }
    relayoutForState(state);
}

void AutoLoginWindow::repaintMsgForState(const QString &state)
{
    m_msgLabel->setProperty("state", state);
    // Qt does not re-evaluate style sheet rules on a dynamic property by itself; unpolish and
    // polish make the new state take effect.
    style()->unpolish(m_msgLabel);
    style()->polish(m_msgLabel);
    m_msgLabel->show();
}

// Empties the layout and fills it again, since the two states differ in spacing and in the last
// widget: the animation or the retry button.
void AutoLoginWindow::relayoutForState(LoginState state)
{
    while (QLayoutItem *item = m_layout->takeAt(0))
        delete item; // the widgets stay; only their layout items go
    m_layout->addSpacing(100);
    m_layout->addWidget(m_avatar, 0, Qt::AlignHCenter);
    m_layout->addSpacing(40);
    m_layout->addWidget(m_msgLabel, 0, Qt::AlignHCenter);
    if (state == Logining) {
        m_layout->addSpacing(40);
        m_layout->addWidget(m_loading, 0, Qt::AlignHCenter);
        // Null until a network failure has first asked for the button.
        if (m_retryBtn)
            m_retryBtn->hide();
        m_loading->show();
    } else {
        m_layout->addSpacing(60);
        // getRetryBtn creates the button if needed, so this must come before m_retryBtn is used
        // below.
        m_layout->addWidget(getRetryBtn(), 0, Qt::AlignHCenter);
        m_loading->hide();
        m_retryBtn->show();
    }
    m_layout->addStretch();
}

QPushButton *AutoLoginWindow::getRetryBtn()
{
    if (!m_retryBtn) {
        m_retryBtn = new QPushButton(text("IDS_RETRY"), m_contentFrame);
        m_retryBtn->setFixedSize(98, 36);
        m_retryBtn->setObjectName(QStringLiteral("CommonBtn1"));
        connect(m_retryBtn, &QPushButton::clicked, this, &AutoLoginWindow::login);
    }
    return m_retryBtn;
}

void AutoLoginWindow::slotLoginFinished(const LoginResponse &response)
{
    if (response.code == 0) {
        onLoginDone(response);
        return;
    }
    // Drops the config setAvatar may have created, so the refused account does not stay the
    // current user.
    if (UserConfig::Get())
        UserConfig::Destroy();
    showLoginWindow(HttpErrorCode::GetErrorCodeDetail(response.code, response.msg));
}

void AutoLoginWindow::onLoginDone(const LoginResponse &response)
{
    // Set before the timer starts, so the main window opened at its timeout finds the login data
    // in place.
    LoginWindow::setGlobalState(response);
    setOnState(LoggedIn);
    m_closeDelayTimer->start();
}

void AutoLoginWindow::showLoginWindow(const QString &text)
{
    // No parent, because this window is about to delete itself and would take a child along. The
    // new window is shown before close(), since a Qt application by default quits when its last
    // visible window closes.
    auto loginWindow = new LoginWindow(nullptr);
    loginWindow->setOnLogout(text);
    loginWindow->show();
    loginWindow->activateWindow();
    close();
}

void AutoLoginWindow::slotLoginNetError()
{
    setOnState(NetError);
}

void AutoLoginWindow::slotCloseDelayTimeout()
{
    // The main window opens only from LoggedIn; in another state the timeout just closes this
    // window.
    if (m_state == LoggedIn) {
        auto mainWindow = new MainWindow(nullptr);
        mainWindow->setAttribute(Qt::WA_DeleteOnClose);
        mainWindow->show();
        mainWindow->activateWindow();
    }
    close();
}

} // namespace LS
