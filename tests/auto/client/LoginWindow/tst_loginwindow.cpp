/*
 * Plays whole login flows with real windows against a local service. A test fills a page and
 * starts the login, the request goes through the network manager to m_service, and the flow ends
 * in a MainWindow, a toast or another login window. The tests then check the visible windows, the
 * recorded requests and the login kept in GlobalConfig. Routes, requests, the user object and the
 * remembered login are shared, so init() and cleanup() reset them around each flow.
 */
#include "LoginWindow/AutoLoginWindow.h"
#include "LoginWindow/LoginBodyWidget.h"
#include "LoginWindow/LoginEdit.h"
#include "LoginWindow/LoginEditWidget.h"
#include "LoginWindow/LoginTabButton.h"
#include "LoginWindow/LoginVerifyEditWidget.h"
#include "LoginWindow/LoginVerifyWidget.h"
#include "LoginWindow/LoginWindow.h"
#include "LoginWindow/PasswordEncoder.h"

#include "GlobalConfig.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "MainWindow/MainWindow.h"
#include "UserConfig.h"

#include "Base/Locale.h"

#include "../Http/ServiceHostSetup.h"
#include "LocalService.h"
#include "UserServiceRoutes.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace LS;
using LS::Test::LocalService;
using LS::Test::RecordedRequest;
using LS::Test::ScriptedReply;

namespace {

// Upper limit in milliseconds for one wait. A wait ends as soon as its condition holds, so the
// full time passes just on a failure.
constexpr int kWait = 15000;

QString Text(const char *id)
{
    return Locale::GetInstance()->GetStringFromID(QLatin1String(id));
}

// Returns the first visible top-level window of type T, or nullptr. Closed windows that still wait
// for deletion are hidden and so not found. With two visible windows of one type, which one comes
// back is not defined.
template<typename T> T *VisibleWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto found = qobject_cast<T *>(window); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// Collects the text of each toast label below the window, at any depth, so the size of the list is
// the number of toasts present.
QStringList ToastTexts(QWidget *window)
{
    QStringList texts;
    const QList<QLabel *> labels =
        window->findChildren<QLabel *>(QStringLiteral("ToastWidgetLabel"));
    for (QLabel *label : labels)
        texts << label->text();
    return texts;
}

// Builds the digest as the login record does, from Latin-1 bytes to lower-case hex, for comparison
// with the pwd field of a request.
QString Md5(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex());
}

} // namespace

class tst_LoginWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void opensOnCodePage();
    void tabsCarryTheAccount();
    void passwordLogin();
    void refusedPasswordLogin_data();
    void refusedPasswordLogin();
    void passwordLoginNetworkError();
    void codeLoginWithCountdown();
    void codeLoginRefusals_data();
    void codeLoginRefusals();
    void automaticLogin_data();
    void automaticLogin();
    void refusedAutomaticLogin();
    void automaticLoginRetry();
    void logoutBackToLoginWindow();

private:
    QList<RecordedRequest> requests(const QString &command) const;
    void remember(const QString &account, const QByteArray &pwd, int flag);
    MainWindow *waitForMainWindow();

    // True when LS_TEST_KEYCHAIN is exactly 1. Without a keychain no password is remembered, so
    // the expected mode falls to 0 and the tests that need a stored password are skipped.
    bool m_keychain = false;
    LocalService m_service;
    QTemporaryDir m_resources;
    Test::DemoAccount m_account;
};

// The steps build on each other: the service must run before its base address is used, and the
// client is pointed at it before the network thread starts. The string table has to be loaded here
// because codeLoginRefusals_data() already looks up a text.
void tst_LoginWindow::initTestCase()
{
    m_keychain = qgetenv("LS_TEST_KEYCHAIN") == "1";
    Locale::GetInstance()->Init(QStringLiteral(":/Locales/zh-CN.txt"));
    QVERIFY(m_service.start());
    QVERIFY(Test::pointClientAt(m_service.baseUrl(), m_resources.path()));
    GlobalNetworkManager::GetInstance()->startThread();
    m_account = Test::demoAccounts().first();
}

// Delivers the events still queued for this thread before the network thread ends.
void tst_LoginWindow::cleanupTestCase()
{
    QCoreApplication::sendPostedEvents();
    GlobalNetworkManager::GetInstance()->exitThread();
}

// Runs before each test function and each row. Clearing the routes removes what an earlier test
// added, such as the dropping login route, and clearing the requests lets each test count from 0.
void tst_LoginWindow::init()
{
    m_service.clearRoutes();
    Test::registerUserServiceRoutes(m_service);
    m_service.clearRequests();
}

void tst_LoginWindow::cleanup()
{
    // Close what a flow left open; the main window's destruction ends the session.
    QApplication::closeAllWindows();
    // A window with WA_DeleteOnClose is just queued for deletion when it closes. Delivering those
    // events here runs the destructors before the user object goes and before the next flow looks
    // for visible windows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UserConfig::Destroy();
    // An empty account without a password puts the remembered login back to the state of a first
    // start.
    remember(QString(), QByteArray(), GlobalConfig::NoPassword);
}

// Selects the recorded requests by the last part of their path. The slash in front matters: login
// matches /api/v1/user/login but not a path ending in /code_login.
QList<RecordedRequest> tst_LoginWindow::requests(const QString &command) const
{
    QList<RecordedRequest> result;
    const auto all = m_service.requests();
    for (const RecordedRequest &request : all) {
        if (request.path.endsWith(QLatin1Char('/') + command))
            result << request;
    }
    return result;
}

// Stores a login and waits until it reads back the same, so a test does not start on a
// half-written one. On a timeout the macro returns from this helper, not from the calling test.
void tst_LoginWindow::remember(const QString &account, const QByteArray &pwd, int flag)
{
    GlobalConfig *config = GlobalConfig::GetInstance();
    config->SetUserLoginInfo(account, pwd, flag);
    // The mode is written once the keychain holds the password.
    const int expected = m_keychain ? flag : GlobalConfig::NoPassword;
    // The macro evaluates the lambda anew on each try, so the store is read again each time.
    // Starting mode at -1 keeps an unset value from passing as NoPassword.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QString stored;
            QByteArray unused;
            int mode = -1;
            config->GetUserLoginInfo(stored, unused, mode);
            return stored == account && mode == expected;
        }(),
        kWait);
}

// Processes events while it waits and returns nullptr on a timeout, which the callers turn into a
// failure with QVERIFY.
MainWindow *tst_LoginWindow::waitForMainWindow()
{
    if (!QTest::qWaitFor([] { return VisibleWindow<MainWindow>() != nullptr; }, kWait))
        return nullptr;
    return VisibleWindow<MainWindow>();
}

void tst_LoginWindow::opensOnCodePage()
{
    LoginWindow window;
    // The window lives on the stack, so closing it must not delete it.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(window.size(), QSize(332, 458));
    QCOMPARE(window.objectName(), QStringLiteral("LoginWindow"));
    QCOMPARE(window.windowTitle(), Text("IDS_APP_NAME"));
    // Page 0 is the code login behind verifyTab and page 1 the password login behind simpleTab.
    QCOMPARE(window.currentPage(), 0);
    QVERIFY(window.verifyTab()->isChecked());
    QVERIFY(!window.simpleTab()->isChecked());
    QCOMPARE(window.verifyTab()->width(), 96);
    QCOMPARE(window.simpleTab()->width(), 56);
}

// Switching tabs copies the account to the other page, in both directions, and without its blanks:
// " 138 0000\t0001" arrives as 13800000001.
void tst_LoginWindow::tabsCarryTheAccount()
{
    LoginWindow window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.verifyPage()->setAccount(QStringLiteral(" 138 0000\t0001"));
    window.simpleTab()->click();
    QCOMPARE(window.currentPage(), 1);
    QCOMPARE(window.simplePage()->getAccountEdit()->text(), QStringLiteral("13800000001"));
    QCOMPARE(window.simpleTab()->width(), 96);
    QCOMPARE(window.verifyTab()->width(), 56);

    window.simplePage()->setAccount(QStringLiteral("13900000009 "));
    window.verifyTab()->click();
    QCOMPARE(window.currentPage(), 0);
    QCOMPARE(window.verifyPage()->getAccountEdit()->text(), QStringLiteral("13900000009"));
    QCOMPARE(window.simpleTab()->width(), 56);
}

void tst_LoginWindow::passwordLogin()
{
    // The window deletes itself after a login, so it is created with new, and the QPointer turns
    // null when it is gone.
    QPointer<LoginWindow> window = new LoginWindow;
    window->show();
    window->simpleTab()->click();
    window->simplePage()->setAccount(m_account.phone);
    window->simplePage()->setPassword(m_account.password);
    // Return in the password edit starts the login without a click on the button.
    QTest::keyClick(window->simplePage()->getPasswordEdit()->lineEdit(), Qt::Key_Return);

    QVERIFY(waitForMainWindow());
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), kWait);
    QVERIFY(UserConfig::Get());
    QCOMPARE(UserConfig::Get()->GetUid(), m_account.uid);
    QVERIFY(!UserConfig::Get()->GetToken().isEmpty());

    const QList<RecordedRequest> logins = requests(QStringLiteral("login"));
    QCOMPARE(logins.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(logins.at(0).body).object();
    // The request carries the MD5 hex digest and not the typed password.
    QCOMPARE(body.value(QStringLiteral("pwd")).toString(), Md5(m_account.password));

    // Remembered for the next start: the account, and the password where a keychain is.
    QString account;
    QByteArray unused;
    int mode = -1;
    // The comma expression first reads the store into account and mode, then compares the mode,
    // and it does so on each try. The login is stored in its own time, so a single read could come
    // too early.
    QTRY_VERIFY_WITH_TIMEOUT((GlobalConfig::GetInstance()->GetUserLoginInfo(account, unused, mode),
                              mode == (m_keychain ? int(GlobalConfig::EncodedPassword) : 0)),
                             kWait);
    QCOMPARE(account, m_account.phone);
}

void tst_LoginWindow::refusedPasswordLogin_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("toast");
    // An empty reply leaves the normal login route in place, which refuses the password itself.
    QTest::newRow("wrong password") << QByteArray() << true;
    // A code that ends the session is not shown while no main window exists.
    QTest::newRow("fatal code") << QByteArray("{\"code\":7,\"msg\":\"expired\"}") << false;
}

void tst_LoginWindow::refusedPasswordLogin()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, toast);
    // This route takes over from the registered one for this row; init() removes it again before
    // the next.
    if (!reply.isEmpty())
        m_service.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/user/login"),
                           ScriptedReply::json(reply));

    QPointer<LoginWindow> window = new LoginWindow;
    window->show();
    window->simpleTab()->click();
    window->simplePage()->setAccount(m_account.phone);
    window->simplePage()->setPassword(QStringLiteral("not-the-password"));
    window->simplePage()->getLoginBtn()->click();
    // The reply can be handled once events run again, so these three checks see the page during
    // the login: locked, with the other text, and with no way to switch tabs.
    QVERIFY(!window->simplePage()->isEnabled());
    QCOMPARE(window->simplePage()->getLoginBtn()->text(), Text("IDS_LOGINNING"));
    QVERIFY(!window->verifyTab()->isEnabled());

    // The page becoming usable again marks the end of the attempt; the toast is checked after
    // that.
    QTRY_VERIFY_WITH_TIMEOUT(window->simplePage()->isEnabled(), kWait);
    QCOMPARE(window->simplePage()->getLoginBtn()->text(), Text("IDS_LOGIN"));
    QVERIFY(window->verifyTab()->isEnabled());
    QCOMPARE(ToastTexts(window).size(), toast ? 1 : 0);
    if (toast)
        QVERIFY(!ToastTexts(window).first().isEmpty());
    QVERIFY(!VisibleWindow<MainWindow>());
    QVERIFY(!UserConfig::Get());

    QString account;
    QByteArray unused;
    int mode = -1;
    GlobalConfig::GetInstance()->GetUserLoginInfo(account, unused, mode);
    // cleanup() had emptied the store, so the account can come from this attempt alone: a refused
    // password login still remembers the account, but no password.
    QCOMPARE(account, m_account.phone);
    QCOMPARE(mode, 0);
}

void tst_LoginWindow::passwordLoginNetworkError()
{
    ScriptedReply drop;
    // The service closes the connection without an answer, which the client sees as a transport
    // failure and not as a refusal.
    drop.dropConnection = true;
    m_service.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/user/login"), drop);

    QPointer<LoginWindow> window = new LoginWindow;
    window->show();
    window->simpleTab()->click();
    window->simplePage()->setAccount(m_account.phone);
    window->simplePage()->setPassword(m_account.password);
    window->simplePage()->getLoginBtn()->click();
    QTRY_VERIFY_WITH_TIMEOUT(window->simplePage()->isEnabled(), kWait);
    // Two attempts fail but the user sees one toast, since the first failure stays silent.
    QCOMPARE(ToastTexts(window), QStringList{Text("IDS_NET_ERROR")});
    // The first transport failure is retried once, silently.
    QCOMPARE(requests(QStringLiteral("login")).size(), 2);
}

void tst_LoginWindow::codeLoginWithCountdown()
{
    QPointer<LoginWindow> window = new LoginWindow;
    window->show();
    LoginVerifyWidget *page = window->verifyPage();
    LoginVerifyEditWidget *code = page->getVerifyEdit();
    // At 5 ms a step the 60 steps take about 300 ms. The check below that the button is still
    // blocked has to fall within that time, so a shorter interval would leave less room for it.
    code->getTimer()->setInterval(5);
    page->setAccount(m_account.phone);

    code->sideButton()->click();
    // No events have run since the click, so the countdown starts with the click itself and does
    // not wait for the service.
    QCOMPARE(code->sideButton()->text(), Text("IDS_REFETCH") + QStringLiteral("(59)"));
    QTRY_COMPARE_WITH_TIMEOUT(requests(QStringLiteral("get_msg_code")).size(), 1, kWait);
    QVERIFY(!code->sideButton()->isEnabled());

    page->setPassword(Test::demoVerificationCode());
    page->getLoginBtn()->click();
    QVERIFY(waitForMainWindow());
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), kWait);
    QCOMPARE(UserConfig::Get()->GetAccount(), m_account.phone);

    QString account;
    QByteArray unused;
    int mode = -1;
    // A code login has no typed password to keep. What is remembered is the service's form of it,
    // hence a different mode from the one after a password login.
    QTRY_VERIFY_WITH_TIMEOUT((GlobalConfig::GetInstance()->GetUserLoginInfo(account, unused, mode),
                              mode == (m_keychain ? int(GlobalConfig::ServicePassword) : 0)),
                             kWait);
    QCOMPARE(account, m_account.phone);
}

// The sent column counts the code_login requests expected. An empty toast column means that any
// toast text will do.
void tst_LoginWindow::codeLoginRefusals_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<int>("sent");
    // The account has 10 digits and is refused before a request goes out, so 0 are sent.
    QTest::newRow("account too short") << "1380000000"
                                       << "1234" << Text("IDS_PLEASE_ENTER_TRUE_PHONE_NUMER") << 0;
    QTest::newRow("wrong code") << "13800000001"
                                << "9999" << QString() << 1;
}

void tst_LoginWindow::codeLoginRefusals()
{
    QFETCH(QString, account);
    QFETCH(QString, code);
    QFETCH(QString, toast);
    QFETCH(int, sent);

    // Remembers a third account, different from both rows, so that an overwrite by the refused
    // login would show.
    remember(QStringLiteral("13800000002"), QByteArray(), GlobalConfig::NoPassword);
    QPointer<LoginWindow> window = new LoginWindow;
    window->show();
    window->verifyPage()->setAccount(account);
    window->verifyPage()->setPassword(code);
    window->verifyPage()->getLoginBtn()->click();
    // Covers both rows: the local refusal and the one that has to come back from the service.
    QTRY_VERIFY_WITH_TIMEOUT(!ToastTexts(window).isEmpty(), kWait);
    if (!toast.isEmpty())
        QCOMPARE(ToastTexts(window), QStringList{toast});
    QVERIFY(window->verifyPage()->isEnabled());
    QCOMPARE(requests(QStringLiteral("code_login")).size(), sent);

    // A refusal keeps what was remembered.
    QString remembered;
    QByteArray unused;
    int mode = -1;
    GlobalConfig::GetInstance()->GetUserLoginInfo(remembered, unused, mode);
    QCOMPARE(remembered, QStringLiteral("13800000002"));
}

void tst_LoginWindow::automaticLogin_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("typed password") << int(GlobalConfig::EncodedPassword);
    QTest::newRow("service password form") << int(GlobalConfig::ServicePassword);
}

// Goes from a remembered password through the automatic login window to the main window, for both
// stored forms.
void tst_LoginWindow::automaticLogin()
{
    if (!m_keychain)
        QSKIP("without a keychain no password is remembered, so no automatic login starts");
    QFETCH(int, mode);
    // What must arrive at the service: the digest of the typed password, or the service's own form
    // unchanged.
    const QString sent = mode == GlobalConfig::EncodedPassword
                             ? Md5(m_account.password)
                             : Test::servicePasswordForm(m_account);
    // A typed password is stored transformed with the phone number as the key. The transform
    // undoes itself, so the client can get the password back and hash it; the service's form is
    // stored as it is sent.
    const QByteArray stored =
        mode == GlobalConfig::EncodedPassword
            ? PasswordEncoder::encrypt(m_account.phone.toUtf8(), m_account.password.toUtf8())
            : sent.toUtf8();
    remember(m_account.phone, stored, mode);

    QPointer<LoginWindow> window = new LoginWindow;
    window->show();
    QVERIFY(window->tryAutoLogin());
    // Checked right after the call, because the login window goes away once events run again.
    QCOMPARE(window->simplePage()->getAccount(), m_account.phone);
    QTRY_VERIFY_WITH_TIMEOUT(VisibleWindow<AutoLoginWindow>(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), kWait);
    QPointer<AutoLoginWindow> autoLogin = VisibleWindow<AutoLoginWindow>();

    QTRY_COMPARE_WITH_TIMEOUT(autoLogin->state(), AutoLoginWindow::LoggedIn, kWait);
    // The login has succeeded, but a timer still holds the window open with its logging-in look.
    // The main window must not appear before that delay ends, so these checks have to follow the
    // state change directly.
    QVERIFY(autoLogin->closeDelayTimer()->isActive());
    QCOMPARE(autoLogin->messageLabel()->property("state").toString(), QStringLiteral("logining"));
    QVERIFY(!VisibleWindow<MainWindow>());
    QVERIFY(waitForMainWindow());
    QTRY_VERIFY_WITH_TIMEOUT(autoLogin.isNull(), kWait);

    const QList<RecordedRequest> logins = requests(QStringLiteral("login"));
    QCOMPARE(logins.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(logins.at(0).body).object().value(QStringLiteral("pwd")),
             QJsonValue(sent));
}

// A remembered password that the service refuses must not leave the user stuck: a login window
// comes back and the stored password is dropped.
void tst_LoginWindow::refusedAutomaticLogin()
{
    if (!m_keychain)
        QSKIP("needs a keychain to remember a password");
    remember(m_account.phone,
             PasswordEncoder::encrypt(m_account.phone.toUtf8(), QByteArrayLiteral("stale")),
             GlobalConfig::EncodedPassword);

    // This pointer is not used after tryAutoLogin(), since the window is replaced during the flow.
    auto window = new LoginWindow;
    window->show();
    QVERIFY(window->tryAutoLogin());
    // The refusal leads to a new login window with the account and the reason.
    QTRY_VERIFY_WITH_TIMEOUT(
        [] {
            // The first login window can still be visible at this point but shows no toast. Asking
            // for a toast as well makes sure the new window is the one found.
            LoginWindow *found = VisibleWindow<LoginWindow>();
            return found && !ToastTexts(found).isEmpty();
        }(),
        kWait);
    LoginWindow *fallback = VisibleWindow<LoginWindow>();
    QCOMPARE(fallback->verifyPage()->getAccount(), m_account.phone);
    QVERIFY(!VisibleWindow<AutoLoginWindow>());
    QVERIFY(!UserConfig::Get());

    QString account;
    QByteArray unused;
    int mode = -1;
    GlobalConfig::GetInstance()->GetUserLoginInfo(account, unused, mode);
    QCOMPARE(account, m_account.phone);
    // The account stays but the mode falls back to 0, so the refused password is not tried again
    // at the next start.
    QCOMPARE(mode, 0);
}

// Builds the automatic login window directly with an account and a plain password, so unlike the
// two tests above it needs no keychain.
void tst_LoginWindow::automaticLoginRetry()
{
    ScriptedReply drop;
    drop.dropConnection = true;
    m_service.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/user/login"), drop);

    QPointer<AutoLoginWindow> window = new AutoLoginWindow(m_account.phone, m_account.password,
                                                           GlobalConfig::EncodedPassword, nullptr);
    window->show();
    window->login();
    // login() sets this state itself, before an answer can arrive.
    QCOMPARE(window->state(), AutoLoginWindow::Logining);
    QTRY_COMPARE_WITH_TIMEOUT(window->state(), AutoLoginWindow::NetError, kWait);
    QCOMPARE(window->messageLabel()->text(), Text("IDS_NET_ERROR_V2"));
    // The label carries its state as a property beside the text, so both have to change together.
    QCOMPARE(window->messageLabel()->property("state").toString(), QStringLiteral("neterror"));
    QVERIFY(window->getRetryBtn()->isVisible());
    QCOMPARE(requests(QStringLiteral("login")).size(), 2); // one silent retry

    // The retry sends the same login again; the service is back.
    m_service.clearRoutes();
    Test::registerUserServiceRoutes(m_service);
    // The window keeps the account and password, so the retry needs no new input and goes on to
    // the main window.
    window->getRetryBtn()->click();
    QCOMPARE(window->state(), AutoLoginWindow::Logining);
    QVERIFY(waitForMainWindow());
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), kWait);
}

// Starts from a session made by hand instead of a real login, then logs out and expects the login
// window back.
void tst_LoginWindow::logoutBackToLoginWindow()
{
    LoginResponse response;
    response.code = 0;
    response.uid = m_account.uid;
    response.phoneno = m_account.phone;
    response.token = QStringLiteral("token");
    // Sets up the user object from the response, as the main window needs it; the last checks see
    // it gone again.
    LoginWindow::setGlobalState(response);
    // Stores a mode other than 0 where a keychain is, so that the reset by the logout can be seen
    // at the end.
    remember(m_account.phone, QByteArrayLiteral("form"), GlobalConfig::ServicePassword);

    QPointer<MainWindow> mainWindow = new MainWindow;
    // Without this attribute closing would just hide the window, and the wait for the QPointer to
    // turn null would time out.
    mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    mainWindow->show();
    mainWindow->doLogout(QStringLiteral("bye"));

    // Looked up without waiting: doLogout() must show the login window before it returns, with the
    // message it was given as a toast.
    LoginWindow *login = VisibleWindow<LoginWindow>();
    QVERIFY(login);
    QCOMPARE(ToastTexts(login), QStringList{QStringLiteral("bye")});
    QCOMPARE(login->simplePage()->getAccount(), m_account.phone);
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow.isNull(), kWait);
    QVERIFY(!UserConfig::Get());
    QString account;
    QByteArray unused;
    int mode = -1;
    GlobalConfig::GetInstance()->GetUserLoginInfo(account, unused, mode);
    QCOMPARE(account, m_account.phone);
    // A logout forgets the password but keeps the account, so the login page is already filled in.
    QCOMPARE(mode, 0);
}

QTEST_MAIN(tst_LoginWindow)

#include "tst_loginwindow.moc"
