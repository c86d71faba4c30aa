// The main window against the local service and the push channel: ending the login
// by every road, the nick-name rule and prompt, the user settings panel, the marks of
// the navigation bar, the menu, the about box and the content pages.

#include "MainWindow/AboutDlg.h"
#include "MainWindow/ContentWidget.h"
#include "MainWindow/FileSystem/FileSystemTransStateMsgBox.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/NavMenuWidget.h"
#include "MainWindow/NavNamedButton.h"
#include "MainWindow/NavWidget.h"
#include "MainWindow/NickNameValidator.h"
#include "MainWindow/NickSettingDialog.h"
#include "MainWindow/Schedule/Data/CourseDataHolder.h"
#include "MainWindow/Schedule/ScheduleViewV2.h"
#include "MainWindow/TokenKeeper/TokenKeeper.h"
#include "MainWindow/UserSettingWidget.h"

#include "ClassroomWindow/Canvas/PPT/CommonLoadingView.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/ClassroomWindowNotifier.h"
#include "ClassroomWindow/DeviceDetect/DeviceDetectMicWidget.h"
#include "ClassroomWindow/DeviceDetect/DeviceDetectView.h"
#include "ClassroomWindow/OurVeltro.h"
#include "Common/CommonTitleBar.h"
#include "Common/CustomEditBox.h"
#include "Common/CustomInputDlg.h"
#include "Common/RoundCornerMark.h"
#include "Common/ToastWidget.h"
#include "GlobalConfig.h"
#include "Http/Global/HttpErrorCode.h"
#include "LoginWindow/LoginWindow.h"
#include "SupervisionWindow/SupervisionWindow.h"
#include "UserConfig.h"

#include "Base/Locale.h"
#include "Base/ServerConfig.h"

#include "LocalService.h"
#include "PushService.h"
#include "RoomFixture.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace LS;
using LS::Test::RecordedRequest;
using LS::Test::RoomFixture;
using LS::Test::ScriptedReply;

namespace {

constexpr int kWaitMs = 10000;

// Looks texts up by id, so that expectations follow the current language instead of fixed wording.
QString text(const char *id)
{
    return Locale::GetInstance()->GetStringFromID(QLatin1String(id));
}

// Looks at direct children only, so a toast on the settings panel is not counted for the main
// window. A toast that has already gone is not listed, so callers must look while it is still
// shown.
QStringList toastTexts(const QWidget *widget)
{
    QStringList texts;
    const auto toasts = widget->findChildren<ToastWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (const ToastWidget *toast : toasts) {
        if (const auto *label = toast->findChild<QLabel *>(QStringLiteral("ToastWidgetLabel")))
            texts << label->text();
    }
    return texts;
}

// Hidden windows are left out, so a window that was closed but not yet deleted does not count as
// open.
template<typename T> QList<T *> visibleWindows()
{
    QList<T *> found;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *match = qobject_cast<T *>(window); match && match->isVisible())
            found << match;
    }
    return found;
}

// Types text as key presses, as an input method would hand over CJK characters.
void typeText(QWidget *widget, const QString &typed)
{
    // Each QChar goes out as its own key press with key code 0 and only the text set, so a field's
    // validator judges one character at a time. Characters outside the basic plane would be split
    // into two halves.
    for (QChar c : typed) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Gives an empty string when there is no title label, so the caller's comparison fails instead of
// crashing.
QString titleOf(const QWidget *dialog)
{
    const auto *label = dialog->findChild<QLabel *>(QStringLiteral("CommonTitleBarLabel"));
    return label ? label->text() : QString();
}

// What the profile routes answer while a test scripts them; they run on the
// service's thread.
struct ProfileScript
{
    QMutex mutex;
    int nickCode = 0;
    QString nickMsg;
    int photoCode = 0;
    QString photoUrl;
    // Body of the last upload, which the avatar route hands back as the picture. init does not
    // clear it.
    QByteArray avatar;
};

} // namespace

// One RoomFixture supplies the login, the HTTP service and the push channel for the whole run. A
// test opens a real main window, acts through its widgets or through push messages, and then polls
// toasts, recorded requests and QPointers that turn null on destruction. Ending the login destroys
// UserConfig, so init rebuilds it from the values saved in initTestCase, and cleanup waits for the
// push client to leave before it clears the records.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void logoutOpensTheLoginWindow_data();
    void logoutOpensTheLoginWindow();
    void forcedLogoutWaitsForTheClassroom();
    void plainCloseClosesTheSupervisionWindow();
    void validateName_data();
    void validateName();
    void namePromptBeforeAClass();
    void refusedNameInThePromptEntersNothing();
    void settingsPanelName_data();
    void settingsPanelName();
    void avatarUpload_data();
    void avatarUpload();
    void avatarReply_data();
    void avatarReply();
    void navigationAndPages();
    void courseMark();
    void deviceMark();
    void clearCache();
    void aboutBox();
    void transcodingFailure_data();
    void transcodingFailure();
    // Changes the service environment, so it runs last.
    void contentTitleNamesTheEnvironment_data();
    void contentTitleNamesTheEnvironment();

private:
    MainWindow *openMainWindow();
    Test::PushService *push() const { return m_room.push(); }
    QList<RecordedRequest> requests(const QString &command) const;

    RoomFixture m_room;
    // Shared with the route handlers, which hold their own copies, so the script lives as long as
    // a handler may still run.
    std::shared_ptr<ProfileScript> m_script = std::make_shared<ProfileScript>();
    // The login as the fixture made it, kept as copies because a logout destroys the UserConfig
    // they came from.
    QString m_account;
    quint32 m_uid = 0;
    QString m_token;
    QString m_nickName;
    // Holds the picture files that the avatar tests write, and is removed together with the test
    // object.
    QTemporaryDir m_files;
};

void tst_MainWindow::initTestCase()
{
    QVERIFY(m_room.start(RoomFixture::Push));
    // Entering a class then ends in a refusal toast, which namePromptBeforeAClass uses as proof
    // that entry was attempted.
    m_room.refuseClassroomEntry();
    const UserConfig *user = UserConfig::Get();
    m_account = user->GetAccount();
    m_uid = user->GetUid();
    m_token = user->GetToken();
    m_nickName = user->GetNickName();

    // A local copy of the shared pointer, so that the lambdas capture the script and not this test
    // object.
    const auto script = m_script;
    Test::LocalService *service = m_room.service();
    service->addHandler(QStringLiteral("POST"), QStringLiteral("/api/v1/user/update_nickname"),
                        [script](const RecordedRequest &) {
                            QMutexLocker locker(&script->mutex);
                            QJsonObject answer{{QStringLiteral("code"), script->nickCode}};
                            // Without a scripted message the field is absent from the answer, not
                            // empty.
                            if (!script->nickMsg.isEmpty())
                                answer.insert(QStringLiteral("msg"), script->nickMsg);
                            return ScriptedReply::json(QJsonDocument(answer).toJson());
                        });
    service->addHandler(
        QStringLiteral("POST"), QStringLiteral("/api/v1/user/upload_photo"),
        [script](const RecordedRequest &request) {
            QMutexLocker locker(&script->mutex);
            // The raw body is the picture itself, so the avatar route can return it unchanged and
            // a test can compare its size.
            script->avatar = request.body;
            return ScriptedReply::json(
                QJsonDocument(QJsonObject{{QStringLiteral("code"), script->photoCode},
                                          {QStringLiteral("url"), script->photoUrl}})
                    .toJson());
        });
    // Matched by prefix because the file name at the end comes from the address a test scripts.
    service->addPrefixHandler(QStringLiteral("GET"), QStringLiteral("/mw-avatars/"),
                              [script](const RecordedRequest &) {
                                  QMutexLocker locker(&script->mutex);
                                  ScriptedReply reply;
                                  reply.body = script->avatar;
                                  reply.setHeader("Content-Type", "image/png");
                                  return reply;
                              });
}

void tst_MainWindow::init()
{
    // A closed main window ends the login with it; each test starts logged in again
    // with the same session.
    if (!UserConfig::Get()) {
        UserConfig *user = UserConfig::Create(m_account);
        user->SetUid(m_uid);
        user->SetToken(m_token);
        user->SetNickName(m_nickName);
    }
    // Resets the script after the previous test, so each test starts with accepting answers and an
    // empty photo address.
    QMutexLocker locker(&m_script->mutex);
    m_script->nickCode = 0;
    m_script->nickMsg.clear();
    m_script->photoCode = 0;
    m_script->photoUrl.clear();
}

// Deletes whatever windows a test left open, failed or not, in an order that avoids deleting
// anything twice.
void tst_MainWindow::cleanup()
{
    // Goes first because a live classroom holds back a forced logout and the clearing of the
    // cache. Deleting null is harmless when none is open.
    delete ClassroomWindow::GetCurrentClassroom();
    // Main windows first: they take their menus and panels with them.
    QList<QPointer<QWidget>> windows;
    for (QWidget *window : QApplication::topLevelWidgets())
        windows << window;
    // Deleting a main window can take other listed windows along. Their QPointers then turn null,
    // and the second loop deletes null for them.
    for (const QPointer<QWidget> &window : windows) {
        if (qobject_cast<MainWindow *>(window))
            delete window.data();
    }
    // Carries out pending deleteLater calls now, so windows already due to go are gone before the
    // second loop reaches them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Waits before clearing: a logout message that arrived late would otherwise be counted in the
    // next test, and a leftover login message would end the wait in openMainWindow too early.
    QTRY_VERIFY_WITH_TIMEOUT(!push()->hasClient(), kWaitMs);
    push()->clearReceived();
    m_room.service()->clearRequests();
}

void tst_MainWindow::cleanupTestCase()
{
    m_room.stop();
}

// Returns once the push channel has sent its login, message 100, since push messages need a
// connected client. After a timeout it only warns and still returns the window.
MainWindow *tst_MainWindow::openMainWindow()
{
    auto *window = new MainWindow;
    // Closing then also destroys the window, which is what lets tests take a null QPointer as the
    // sign that it has closed.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    if (!QTest::qWaitFor([this] { return !push()->received(100).isEmpty(); }, kWaitMs))
        qWarning("The push channel did not log in");
    return window;
}

QList<RecordedRequest> tst_MainWindow::requests(const QString &command) const
{
    // The slash keeps the match to a whole last path segment, so a longer command that merely ends
    // the same is not found.
    QList<RecordedRequest> found;
    const QList<RecordedRequest> all = m_room.service()->requests();
    for (const RecordedRequest &request : all) {
        if (request.path.endsWith(QLatin1Char('/') + command))
            found << request;
    }
    return found;
}

void tst_MainWindow::logoutOpensTheLoginWindow_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("reason");
    // Expected number of channel logouts, message 103; -1 stands for a race in which 0 and 1 are
    // both accepted.
    QTest::addColumn<int>("channelLogouts");
    const QString forced = text("IDS_FORCE_LOGOUT_CLASSROOM");
    QTest::newRow("menu entry") << "menu" << QString() << 1;
    QTest::newRow("fatal error code") << "doLogout" << QStringLiteral("bye") << 1;
    QTest::newRow("push message 150") << "push150" << forced << 1;
    // The channel itself is gone after a kick-out; nothing is logged out on it.
    QTest::newRow("push kick-out") << "kickOut" << forced << 0;
    QTest::newRow("relogin fails") << "relogin" << text("IDS_LOGIN_TOKEN_EXPIRED") << 1;
    // The second notice reaches a window that has already closed: one login window.
    QTest::newRow("push 150, then kick-out") << "both" << forced << -1;
}

// Takes one road out of the session per row and expects the same end: the main window destroyed,
// the login gone, and one login window showing the reason, if there is one, as a toast.
void tst_MainWindow::logoutOpensTheLoginWindow()
{
    QFETCH(QString, road);
    QFETCH(QString, reason);
    QFETCH(int, channelLogouts);
    QPointer<MainWindow> window = openMainWindow();
    // openMainWindow only warns when the channel fails to log in, so that is verified here before
    // a push road relies on it.
    QVERIFY(!push()->received(100).isEmpty());

    if (road == QLatin1String("menu")) {
        window->navWidget()->menu()->logoutBtn()->click();
    } else if (road == QLatin1String("doLogout")) {
        window->doLogout(reason);
    } else if (road == QLatin1String("push150")) {
        push()->sendMessage(150, 2, "{}");
    } else if (road == QLatin1String("kickOut")) {
        push()->kickOut();
    } else if (road == QLatin1String("both")) {
        push()->sendMessage(150, 2, "{}");
        push()->kickOut();
    } else {
        // The service no longer knows the session (HTTP 401); with no remembered
        // password the relogin fails.
        UserConfig::Get()->SetToken(QStringLiteral("expired"));
        // Runs the keepalive at once instead of waiting for its timer.
        window->tokenKeeper()->slotTimeout();
    }

    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), kWaitMs);
    const QList<LoginWindow *> logins = visibleWindows<LoginWindow>();
    QCOMPARE(logins.size(), 1);
    QCOMPARE(toastTexts(logins.first()), reason.isEmpty() ? QStringList() : QStringList{reason});
    QVERIFY(!UserConfig::Get());
    // The push channel is logged out once at most, by the window's destruction.
    if (channelLogouts >= 0)
        QTRY_COMPARE_WITH_TIMEOUT(push()->received(103).size(), channelLogouts, kWaitMs);
    // Gives a late second logout or a second login window time to show up before the counts are
    // taken again.
    QTest::qWait(200);
    if (channelLogouts >= 0)
        QCOMPARE(push()->received(103).size(), channelLogouts);
    // Covers the row with -1, whose exact count was skipped above.
    QVERIFY(push()->received(103).size() <= 1);
    QCOMPARE(visibleWindows<LoginWindow>().size(), 1);
}

// With a classroom open the forced logout is only noted: the window stays and shows a tip, no
// login window appears and the channel stays logged in.
void tst_MainWindow::forcedLogoutWaitsForTheClassroom()
{
    QPointer<MainWindow> window = openMainWindow();
    auto *classroom = new ClassroomWindow;

    push()->sendMessage(150, 2, "{}");
    QTRY_COMPARE_WITH_TIMEOUT(toastTexts(window), QStringList{text("IDS_LEAVE_CLASS_TIP")},
                              kWaitMs);
    QVERIFY(window->isVisible());
    // The logout is already marked as pending although nothing has closed yet.
    QVERIFY(window->isLogout());
    QVERIFY(visibleWindows<LoginWindow>().isEmpty());
    QVERIFY(push()->received(103).isEmpty());

    // The classroom shows its own notice, goes, and hands the logout back.
    delete classroom;
    // Emitted after the classroom has been deleted, so the main window no longer finds one when it
    // takes up the logout again.
    emit ClassroomWindowNotifier::getInstance()->closeForforceLogout();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), kWaitMs);
    const QList<LoginWindow *> logins = visibleWindows<LoginWindow>();
    QCOMPARE(logins.size(), 1);
    QCOMPARE(toastTexts(logins.first()), QStringList{text("IDS_FORCE_LOGOUT_CLASSROOM")});
    QTRY_COMPARE_WITH_TIMEOUT(push()->received(103).size(), 1, kWaitMs);
}

void tst_MainWindow::plainCloseClosesTheSupervisionWindow()
{
    QPointer<MainWindow> window = openMainWindow();
    SupervisionWindow::showSupervisionWindow();
    QPointer<SupervisionWindow> supervision = SupervisionWindow::currentSupervisionWindow();
    // Without this check a supervision window that never opened would pass the null test below.
    QVERIFY(supervision);

    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull() && supervision.isNull(), kWaitMs);
    QVERIFY(!SupervisionWindow::supervisionWindowExist());
    // No logout: nothing opens in the main window's place.
    QVERIFY(visibleWindows<LoginWindow>().isEmpty());
}

// The rows fit a weight of 2 for an ideograph and 1 for a letter, with a limit of 12. Five
// ideographs and two letters make 12 and pass; one more letter makes 13 and fails.
void tst_MainWindow::validateName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("6 ideographs") << QStringLiteral("一二三四五六") << true;
    QTest::newRow("7 ideographs") << QStringLiteral("一二三四五六七") << false;
    QTest::newRow("12 letters") << QStringLiteral("abcdefABCDEF") << true;
    QTest::newRow("13 letters") << QStringLiteral("abcdefABCDEFg") << false;
    QTest::newRow("5 ideographs, 2 letters") << QStringLiteral("王老师小明ab") << true;
    QTest::newRow("5 ideographs, 3 letters") << QStringLiteral("王老师小明abc") << false;
    QTest::newRow("digit") << QStringLiteral("Tom1") << false;
    QTest::newRow("blank") << QStringLiteral("Tom Li") << false;
    QTest::newRow("punctuation") << QStringLiteral("王。") << false;
    QTest::newRow("empty") << QString() << false;
    // This is the first code point past the accepted ideographs, so it pins down the upper end of
    // the range.
    QTest::newRow("outside the ideograph range") << QStringLiteral("\u9FA6") << false;
    // In a regular expression a closing $ also matches before a final line feed, so these rows
    // make sure the whole string is judged.
    QTest::newRow("letters, line feed") << QStringLiteral("Tom\n") << false;
    QTest::newRow("ideographs, line feed") << QStringLiteral("张三\n") << false;
}

void tst_MainWindow::validateName()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    // The second argument decides about an empty name: refused with false here, accepted with true
    // at the end.
    QCOMPARE(NickNameValidator::validateName(name, false), valid);
    // As a field's validator: an empty field is fine, anything else as the rule says.
    NickNameValidator validator;
    int pos = 0;
    QString input = name;
    // The condition groups as (empty or valid). The validator never answers Intermediate for these
    // rows, and an Invalid answer makes a line edit drop the keystroke.
    QCOMPARE(validator.validate(input, pos),
             name.isEmpty() || valid ? QValidator::Acceptable : QValidator::Invalid);
    // The validator must judge the text without correcting it.
    QCOMPARE(input, name);
    QCOMPARE(NickNameValidator::validateName(QString(), true), true);
}

void tst_MainWindow::namePromptBeforeAClass()
{
    // The digit breaks the name rule. It is set before the window opens because showing the window
    // triggers the first prompt.
    UserConfig::Get()->SetNickName(QStringLiteral("Teacher1"));
    QPointer<MainWindow> window = openMainWindow();
    // Each show of the window asks for a name while the one on record breaks the rule.
    QTRY_COMPARE_WITH_TIMEOUT(window->findChildren<CustomInputDlg *>().size(), 1, kWaitMs);
    QCOMPARE(titleOf(window->findChild<CustomInputDlg *>()), text("IDS_SET_NAME_TIP"));
    // Removed so that the next search can only find the prompt that EnterRoom opens.
    delete window->findChild<CustomInputDlg *>();

    CourseInfo course;
    course.course_id = QStringLiteral("2001001");
    course.room_id = 50001;
    window->EnterRoom(course);
    // The prompt exists as soon as EnterRoom returns, so nothing is polled here.
    QCOMPARE(window->findChildren<CustomInputDlg *>().size(), 1);
    auto *prompt = window->findChild<CustomInputDlg *>();
    QCOMPARE(titleOf(prompt), text("IDS_ENTER_ROOM_SET_NAME_TIP"));
    auto *edit = prompt->findChild<QLineEdit *>(QStringLiteral("CommonEdit"));
    // The field's own limit counts characters, which suits 12 letters but would let 12 ideographs
    // through; the validator covers the rest.
    QCOMPARE(edit->maxLength(), 12);
    // The field refuses what breaks the rule, keystroke by keystroke.
    typeText(edit, QStringLiteral("李雷7"));
    QCOMPARE(edit->text(), QStringLiteral("李雷"));
    prompt->findChild<QPushButton *>(QStringLiteral("CommonBtn1"))->click();

    // Accepted: stored where the class check and the remembered login read it, and the
    // class is entered again (the launcher then reports what became of it).
    QTRY_COMPARE_WITH_TIMEOUT(UserConfig::Get()->GetNickName(), QStringLiteral("李雷"), kWaitMs);
    QCOMPARE(GlobalConfig::GetInstance()->getNickNameInfo(), QStringLiteral("李雷"));
    // The order matters: the name is accepted first and then the class is tried again. The refusal
    // toast is the only trace of that second attempt.
    QTRY_COMPARE_WITH_TIMEOUT(toastTexts(window),
                              (QStringList{text("IDS_SET_NAME_SUCCEED"),
                                           QString::fromUtf8(LS::Test::RoomFixture::kRoomRefusal)}),
                              kWaitMs);
    // One request for the whole prompt, so the refused digit and the second entry sent nothing
    // more.
    QCOMPARE(requests(QStringLiteral("update_nickname")).size(), 1);
    QCOMPARE(QJsonDocument::fromJson(requests(QStringLiteral("update_nickname")).first().body)
                 .object()
                 .value(QStringLiteral("nick_name"))
                 .toString(),
             QStringLiteral("李雷"));
}

void tst_MainWindow::refusedNameInThePromptEntersNothing()
{
    {
        // The lock ends with this block, because the handler on the service's thread needs the
        // same mutex to answer.
        QMutexLocker locker(&m_script->mutex);
        m_script->nickCode = 16;
        m_script->nickMsg = QStringLiteral("bad name");
    }
    UserConfig::Get()->SetNickName(QStringLiteral("Teacher1"));
    QPointer<MainWindow> window = openMainWindow();
    QTRY_VERIFY_WITH_TIMEOUT(window->findChild<CustomInputDlg *>(), kWaitMs);
    delete window->findChild<CustomInputDlg *>();
    CourseInfo course;
    course.course_id = QStringLiteral("2001001");
    window->EnterRoom(course);
    auto *prompt = window->findChild<CustomInputDlg *>();
    typeText(prompt->findChild<QLineEdit *>(QStringLiteral("CommonEdit")), QStringLiteral("李雷"));
    prompt->findChild<QPushButton *>(QStringLiteral("CommonBtn1"))->click();

    // The toast joins the general failure text and the detail for code 16 with a comma and a
    // blank.
    const QString expected = text("IDS_UPDATE_NAME_FAILED") + QStringLiteral(", ") +
                             HttpErrorCode::GetErrorCodeDetail(16, QStringLiteral("bad name"));
    QTRY_COMPARE_WITH_TIMEOUT(toastTexts(window), QStringList{expected}, kWaitMs);
    // A class entry made in spite of the refusal would add its own toast; the pause gives it time
    // to appear.
    QTest::qWait(100);
    QCOMPARE(toastTexts(window), QStringList{expected});
    QCOMPARE(UserConfig::Get()->GetNickName(), QStringLiteral("Teacher1"));
}

void tst_MainWindow::settingsPanelName_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("toast");
    QTest::newRow("accepted") << 0 << text("IDS_NICK_NAME_UPDATE_SUCCEED");
    QTest::newRow("refused") << 16
                             << text("IDS_UPDATE_NAME_FAILED") + QStringLiteral(", ") +
                                    HttpErrorCode::GetErrorCodeDetail(16, QStringLiteral("no"));
}

void tst_MainWindow::settingsPanelName()
{
    // Walks the rename through the panel and its dialog, with the service either accepting or
    // refusing the name.
    QFETCH(int, code);
    QFETCH(QString, toast);
    {
        QMutexLocker locker(&m_script->mutex);
        m_script->nickCode = code;
        // Sent with both codes, so the accepted row also shows that a message next to code 0 is
        // ignored.
        m_script->nickMsg = QStringLiteral("no");
    }
    QPointer<MainWindow> window = openMainWindow();
    NavWidget *nav = window->navWidget();
    // This call toggles the panel, so the one at the end of the test hides it again.
    nav->ShowAvatarSettingDlg();
    UserSettingWidget *panel = nav->userSetting();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->nickNameLabel()->text(), m_nickName);

    panel->editBtn()->click();
    auto *dialog = window->findChild<NickSettingDialog *>();
    QVERIFY(dialog);
    // The panel steps aside while the dialog is open, so its return later shows that the dialog
    // has gone.
    QVERIFY(!panel->isVisible());
    QCOMPARE(dialog->nameBox()->GetCurrText(), m_nickName);
    // An edit that breaks the rule turns the hint red and refuses confirmation.
    dialog->checkNickNameValidator(QString());
    // An empty name blocks confirmation here, although the field's validator lets an empty field
    // stand.
    QVERIFY(!dialog->confirmBtn()->isEnabled());
    QCOMPARE(dialog->hintLabel()->objectName(), QStringLiteral("NickSettingDialogTextV2"));
    // The check is called explicitly with the same text, so the result does not depend on whether
    // setting the text triggers it.
    dialog->nameBox()->SetCurrText(QStringLiteral("韩梅梅"));
    dialog->checkNickNameValidator(QStringLiteral("韩梅梅"));
    QVERIFY(dialog->confirmBtn()->isEnabled());
    QCOMPARE(dialog->hintLabel()->objectName(), QStringLiteral("NickSettingDialogText"));
    dialog->confirmBtn()->click();
    // The panel comes back when the dialog goes.
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), kWaitMs);

    QTRY_COMPARE_WITH_TIMEOUT(toastTexts(window), QStringList{toast}, kWaitMs);
    // A refused name must leave both the label and the stored login at the old name.
    const QString kept = code == 0 ? QStringLiteral("韩梅梅") : m_nickName;
    QCOMPARE(panel->nickNameLabel()->text(), kept);
    QCOMPARE(UserConfig::Get()->GetNickName(), kept);
    if (code == 0)
        QCOMPARE(GlobalConfig::GetInstance()->getNickNameInfo(), kept);

    // A second click on the avatar hides the panel.
    nav->ShowAvatarSettingDlg();
    QVERIFY(!panel->isVisible());
}

void tst_MainWindow::avatarUpload_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("refusal");
    // 2097152 is 2 * 1024 * 1024: the limit itself is allowed and one byte more is not.
    QTest::newRow("2 MiB picture") << qint64(2097152) << true << QString();
    QTest::newRow("one byte more") << qint64(2097153) << true << text("IDS_FILE_TOO_BIG");
    QTest::newRow("text named .png") << qint64(100) << false << text("IDS_INVALID_FORMAT");
    QTest::newRow("missing file") << qint64(-1) << false << text("IDS_OPEN_FILE_FAILED");
}

// Covers the local checks, which refuse before anything is sent, and the full path from upload
// through the stored address to the picture fetched back by the navigation bar.
void tst_MainWindow::avatarUpload()
{
    QFETCH(qint64, size);
    QFETCH(bool, picture);
    QFETCH(QString, refusal);
    QByteArray bytes;
    if (picture) {
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // Padding after the picture's end keeps it a readable picture.
    if (size >= 0)
        bytes.append(QByteArray(int(size) - bytes.size(), picture ? '\0' : 'x'));
    // The size is part of the name, so the row for the missing file, with size -1, cannot pick up
    // a file from another row.
    const QString path = m_files.filePath(QStringLiteral("avatar-%1.png").arg(size));
    // A size of -1 writes no file, which is how the missing file comes about.
    if (size >= 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    {
        QMutexLocker locker(&m_script->mutex);
        // The path matches the prefix route set up in initTestCase, so the download returns the
        // bytes just uploaded.
        m_script->photoUrl = m_room.baseUrl() + QStringLiteral("mw-avatars/avatar_x.png");
    }

    QPointer<MainWindow> window = openMainWindow();
    window->navWidget()->ShowAvatarSettingDlg();
    UserSettingWidget *panel = window->navWidget()->userSetting();
    panel->uploadAvatar(path);

    if (!refusal.isEmpty()) {
        // Refusals appear on the panel right away, without a round trip, while the result of a
        // real upload appears on the main window.
        QCOMPARE(toastTexts(panel), QStringList{refusal});
        QTest::qWait(200);
        QVERIFY(requests(QStringLiteral("upload_photo")).isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(requests(QStringLiteral("upload_photo")).size(), 1, kWaitMs);
    // The body includes the padding, so the file is sent as it is and not encoded again.
    QCOMPARE(requests(QStringLiteral("upload_photo")).first().body.size(), int(size));
    QTRY_COMPARE_WITH_TIMEOUT(toastTexts(window), QStringList{text("IDS_AVATAR_UPDATE_SUCCEED")},
                              kWaitMs);
    QCOMPARE(UserConfig::Get()->GetPhotoUrl(), m_script->photoUrl);
    // The panel keeps showing the local file that was chosen; only the navigation bar switches to
    // the downloaded copy.
    QCOMPARE(panel->avatarPath(), path);
    // The bar fetches the stored copy into the account's folder and records its checksum.
    const QString stored =
        UserConfig::Get()->GetUserConfigDir() + QDir::separator() + QStringLiteral("avatar_x.png");
    QTRY_COMPARE_WITH_TIMEOUT(window->navWidget()->avatarPath(), stored, kWaitMs);
    // The recorded value is the part of the name between the underscore and the extension:
    // avatar_x.png gives x.
    QCOMPARE(GlobalConfig::GetInstance()->getAvatarInfo(), QStringLiteral("x"));
}

// Both rows end the same way, so code 0 without an address counts as a failure. The refused row
// carries an address to show that it is not stored.
void tst_MainWindow::avatarReply_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("url");
    QTest::newRow("refused") << 16 << QStringLiteral("http://127.0.0.1:1/avatar_y.png");
    QTest::newRow("accepted without an address") << 0 << QString();
}

void tst_MainWindow::avatarReply()
{
    QFETCH(int, code);
    QFETCH(QString, url);
    {
        QMutexLocker locker(&m_script->mutex);
        m_script->photoCode = code;
        m_script->photoUrl = url;
    }
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = m_files.filePath(QStringLiteral("refused.png"));
    QVERIFY(image.save(path));
    // Gives the later comparison a known empty start, whatever the login held before.
    UserConfig::Get()->SetPhotoUrl(QString());

    QPointer<MainWindow> window = openMainWindow();
    window->navWidget()->ShowAvatarSettingDlg();
    UserSettingWidget *panel = window->navWidget()->userSetting();
    // Taken before the upload, since a failed one must leave the panel's picture alone.
    const QString before = panel->avatarPath();
    panel->uploadAvatar(path);

    QTRY_COMPARE_WITH_TIMEOUT(toastTexts(window), QStringList{text("IDS_AVATAR_UPDATE_NET_ERROR")},
                              kWaitMs);
    QCOMPARE(UserConfig::Get()->GetPhotoUrl(), QString());
    QCOMPARE(panel->avatarPath(), before);
}

void tst_MainWindow::navigationAndPages()
{
    QPointer<MainWindow> window = openMainWindow();
    NavWidget *nav = window->navWidget();
    ContentWidget *content = window->contentWidget();
    // The spy counts real page changes, so a click on the current page can be told apart from one
    // that does something.
    QSignalSpy clicks(nav, &NavWidget::btnClicked);

    // The current page's button stays checked and says nothing.
    nav->button(NavFutureSchedule)->click();
    QVERIFY(nav->button(NavFutureSchedule)->isChecked());
    QCOMPARE(clicks.size(), 0);

    // Showing the device page re-reads the devices; leaving it ends a running test.
    auto *devices = qobject_cast<DeviceDetectView *>(content->page(NavDeviceDetect));
    // Added while the device page is hidden, so the entry can only appear in its list if showing
    // the page reads the devices again.
    QVERIFY(Zontra::Test::addDevice(Zontra::Test::Microphone, "Headset Microphone"));
    nav->button(NavDeviceDetect)->click();
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks.last().first().toInt(), int(NavDeviceDetect));
    QCOMPARE(content->currentPage(), devices);
    QCOMPARE(devices->micPage()->deviceList()->itemText(2), QStringLiteral("Headset Microphone"));
    QVERIFY(!nav->button(NavFutureSchedule)->isChecked());
    devices->micPage()->detectButton()->click();
    QVERIFY(devices->micPage()->isDetecting());

    auto *history = qobject_cast<ScheduleViewV2 *>(content->page(NavHistorySchedule));
    nav->button(NavHistorySchedule)->click();
    QCOMPARE(content->currentPage(), history);
    QVERIFY(!devices->micPage()->isDetecting());
    // The simulated devices live outside the window, so this one is removed again for the tests
    // that follow.
    QVERIFY(Zontra::Test::removeDevice(Zontra::Test::Microphone, "Headset Microphone"));
    QCOMPARE(content->titleBar()->objectName(), QStringLiteral("ContentWidgetTitle"));

    nav->button(NavCloudDisk)->click();
    // The object name of the title bar differs on this page, so the bar must be renamed on each
    // change of page.
    QCOMPARE(content->titleBar()->objectName(), QStringLiteral("ContentWidgetTitleV2"));
    // The menu key has no page.
    QWidget *shown = content->currentPage();
    window->navTo(NavOptionMenu);
    QCOMPARE(content->currentPage(), shown);

    // The course mark selects the schedule page.
    nav->getCourseMark()->incrNumber(1);
    emit nav->getCourseMark()->clicked();
    QCOMPARE(content->currentPage(), content->page(NavFutureSchedule));
    QCOMPARE(clicks.last().first().toInt(), int(NavFutureSchedule));
    // A jump by way of the mark must also move the checked button, or the bar and the page would
    // disagree.
    QCOMPARE(nav->currentButton(), nav->button(NavFutureSchedule));
}

// A reset sets the count and a change adds to it. The mark hides at 0 and shows at most 99.
void tst_MainWindow::courseMark()
{
    QPointer<MainWindow> window = openMainWindow();
    RoundCornerMark *mark = window->navWidget()->getCourseMark();
    CourseDataHolder *courses = CourseDataHolder::getInstance();

    emit courses->incompleteCourseReset(0);
    QVERIFY(mark->isHidden());
    emit courses->incompleteCountChanged(1);
    QVERIFY(!mark->isHidden());
    QCOMPARE(mark->text(), QStringLiteral("1"));
    emit courses->incompleteCourseReset(100);
    QCOMPARE(mark->text(), QStringLiteral("99"));
    // A change of 0 on a count of 100 must leave the capped text at 99.
    emit courses->incompleteCountChanged(0);
    QCOMPARE(mark->text(), QStringLiteral("99"));
    // 2 with a change of -2 gives 0, so the mark hides after a change as well as after a reset.
    emit courses->incompleteCourseReset(2);
    emit courses->incompleteCountChanged(-2);
    QVERIFY(mark->isHidden());

    // Past 99 the badge still counts every course.
    emit courses->incompleteCourseReset(150);
    // 150 less 60 leaves 90. Had the count itself been cut to 99, the mark would show 39.
    for (int i = 0; i < 60; ++i)
        emit courses->incompleteCountChanged(-1);
    QCOMPARE(mark->text(), QStringLiteral("90"));
}

// The mark hides only when all three low bits of the flag are set: 7 hides it, while 3 lacks the
// bit worth 4 and 6 lacks the bit worth 1.
void tst_MainWindow::deviceMark()
{
    // Set before the window opens, because the mark's first state is taken from the stored flag.
    GlobalConfig::GetInstance()->SetDevsDetectedFlag(7);
    QPointer<MainWindow> window = openMainWindow();
    RoundCornerMark *mark = window->navWidget()->getDeviceMark();
    QVERIFY(mark->isHidden());
    auto *devices =
        qobject_cast<DeviceDetectView *>(window->contentWidget()->page(NavDeviceDetect));
    for (const auto &step :
         {std::make_pair(3, true), std::make_pair(7, false), std::make_pair(6, true)}) {
        // The value is stored before the signal goes out, since the signal carries no value and
        // the receiver has to read it.
        GlobalConfig::GetInstance()->SetDevsDetectedFlag(step.first);
        emit devices->deviceDetectedFlagChanged();
        QCOMPARE(!mark->isHidden(), step.second);
    }
    QCOMPARE(mark->size(), QSize(10, 10));
}

void tst_MainWindow::clearCache()
{
    QPointer<MainWindow> window = openMainWindow();
    NavMenuWidget *menu = window->navWidget()->menu();

    // During a class nothing is deleted.
    auto *classroom = new ClassroomWindow;
    menu->clearCacheBtn()->click();
    QVERIFY(menu->clearCacheBtn()->isEnabled());
    // No loading view exists yet, which shows that the refused click started nothing.
    QVERIFY(!window->loadingView());
    delete classroom;

    menu->clearCacheBtn()->click();
    // Disabled as soon as the click returns, so a second click cannot start another run; it is
    // enabled again when the work ends.
    QVERIFY(!menu->clearCacheBtn()->isEnabled());
    QVERIFY(window->loadingView() && window->loadingView()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(menu->clearCacheBtn()->isEnabled(), kWaitMs);
    // Checked without polling: the toast must already be there when the button comes back.
    QVERIFY(toastTexts(window).contains(text("IDS_CLEAR_CACHE_FINISHED")));
    QTRY_VERIFY_WITH_TIMEOUT(!window->loadingView()->isVisible(), kWaitMs);
}

void tst_MainWindow::aboutBox()
{
    QPointer<MainWindow> window = openMainWindow();
    QPushButton *about = window->navWidget()->menu()->aboutBtn();
    about->click();
    QTRY_VERIFY_WITH_TIMEOUT(window->aboutDlg() && window->aboutDlg()->isVisible(), kWaitMs);
    AboutDlg *box = window->aboutDlg();
    const QList<QLabel *> versions = box->findChildren<QLabel *>(QStringLiteral("AboutDlgVersion"));
    // Both labels share one object name, so the version is taken from the last one found.
    QCOMPARE(versions.size(), 2);
    QCOMPARE(versions.last()->text(), QStringLiteral("2.0.2.20"));

    // Logo: shake, shake with a remark, fall with a remark, then nothing.
    const QStringList remarks{QString(), text("IDS_DONT_TOUCH_ME"), text("IDS_I_FLY_THE_COOP"),
                              QString()};
    for (const QString &remark : remarks) {
        // Earlier toasts may still be on the box, so each click is judged by how many it adds.
        const int before = toastTexts(box).size();
        emit box->logo()->clicked();
        QCOMPARE(toastTexts(box).size(), before + (remark.isEmpty() ? 0 : 1));
        if (!remark.isEmpty())
            QCOMPARE(toastTexts(box).last(), remark);
    }
    // The counter starts at 3 and stops at 0, so the fourth click changes nothing.
    QCOMPARE(AboutDlg::logoClicksLeft(), 0);

    // Space, space, a pause of more than 3000 ms, space: no credits.
    QTest::keyRelease(box, Qt::Key_Space);
    QTest::keyRelease(box, Qt::Key_Space);
    QTest::qWait(3100);
    QTest::keyRelease(box, Qt::Key_Space);
    QVERIFY(window->findChildren<OurVeltro *>().isEmpty());
    // The late press begins a new series and counts as its first, so the two before the pause are
    // forgotten.
    QCOMPARE(box->spacePresses(), 1);
    // Other keys neither count nor reset.
    QTest::keyRelease(box, Qt::Key_A);
    QCOMPARE(box->spacePresses(), 1);
    // Two more within 3000 ms of each other open the credits and close the box.
    QTest::keyRelease(box, Qt::Key_Space);
    QTest::keyRelease(box, Qt::Key_Space);
    // The count goes from 1 to 3, which opens the credits, closes the box and sets the count back
    // to 0.
    QCOMPARE(window->findChildren<OurVeltro *>().size(), 1);
    QVERIFY(!box->isVisible());
    QCOMPARE(box->spacePresses(), 0);

    // Shown again: the same box, the logo back in place.
    about->click();
    QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), kWaitMs);
    // The box is hidden and reused, so showing it has to restore the logo's clicks and position
    // itself.
    QCOMPARE(window->aboutDlg(), box);
    QCOMPARE(AboutDlg::logoClicksLeft(), 3);
    QCOMPARE(box->logo()->pos(), QPoint(99, 72));
}

void tst_MainWindow::transcodingFailure_data()
{
    QTest::addColumn<int>("status");
    for (int status : {1, 2, 3, 4})
        QTest::addRow("status %d", status) << status;
}

// Sends a transcoding notice over the push channel; of the four statuses only 3 opens the message
// box.
void tst_MainWindow::transcodingFailure()
{
    QFETCH(int, status);
    QPointer<MainWindow> window = openMainWindow();
    const QJsonObject notice{{QStringLiteral("filepath"), QStringLiteral("/课件/第一课.pptx")},
                             {QStringLiteral("trans_status"), status},
                             {QStringLiteral("upload_status"), 2},
                             {QStringLiteral("trans_result_code"), 1003},
                             {QStringLiteral("trans_result_msg"), QStringLiteral("失败")}};
    push()->sendMessage(119, 2, QJsonDocument(notice).toJson(QJsonDocument::Compact));
    if (status != 3) {
        // No box is expected here, so there is nothing to poll for, and a fixed wait stands in for
        // it.
        QTest::qWait(500);
        QVERIFY(window->findChildren<FileSystemTransStateMsgBox *>().isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(window->findChildren<FileSystemTransStateMsgBox *>().size(), 1,
                              kWaitMs);
    auto *box = window->findChild<FileSystemTransStateMsgBox *>();
    // Only the last part of the path is shown, and the detail is the message from the notice.
    QCOMPARE(box->fileName(), QStringLiteral("第一课.pptx"));
    QCOMPARE(box->detail(), QStringLiteral("失败"));
}

void tst_MainWindow::contentTitleNamesTheEnvironment_data()
{
    QTest::addColumn<int>("env");
    QTest::addColumn<QString>("title");
    QTest::newRow("production") << int(ServerConfig::PD) << QString();
    QTest::newRow("rd") << int(ServerConfig::RD) << QStringLiteral("RD");
    QTest::newRow("test") << int(ServerConfig::TEST) << QStringLiteral("TEST");
}

void tst_MainWindow::contentTitleNamesTheEnvironment()
{
    QFETCH(int, env);
    QFETCH(QString, title);
    // Set before the widget is built, so its title bar carries the environment from the start.
    ServerConfig::GetInstance()->SetEnv(ServerConfig::ServerEnv(env));
    ContentWidget content;
    // The page title passed in is empty, so what remains is the environment's name alone, and
    // nothing at all in production.
    QCOMPARE(content.getContentTitle(QString()), title);
    QCOMPARE(content.titleBar()->findChild<QLabel *>()->text(), title);
    // This page renames the title bar, and the label must keep its text through that change.
    content.transTo(NavCloudDisk);
    QCOMPARE(content.titleBar()->findChild<QLabel *>()->text(), title);
}

// Widgets need a full QApplication, so this main is used and not the one without a GUI.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
