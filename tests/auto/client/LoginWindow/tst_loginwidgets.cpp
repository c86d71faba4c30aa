/*
 * Drives the login page, its edits, the code edit with its countdown and a tab button directly,
 * with no window or service around them. Each test builds its own widget, acts on it through
 * setters, simulated keys or clicks, and checks the button state, texts and signals that follow.
 * The loaded string table is the state they share: the widgets show texts from it and Text() looks
 * up the expected ones, so initTestCase must load it first.
 */
#include "LoginWindow/LoginBodyWidget.h"
#include "LoginWindow/LoginEdit.h"
#include "LoginWindow/LoginEditWidget.h"
#include "LoginWindow/LoginTabButton.h"
#include "LoginWindow/LoginVerifyEditWidget.h"

#include "Base/Locale.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Looks the expected text up by its id, so a reworded translation does not break a test.
QString Text(const char *id)
{
    return LS::Locale::GetInstance()->GetStringFromID(QLatin1String(id));
}

} // namespace

class tst_LoginWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loginButtonFollowsBothEdits_data();
    void loginButtonFollowsBothEdits();
    void typedInput_data();
    void typedInput();
    void accountLosesSpacesAndTabs();
    void enterKeyAsksToLogin();
    void loggingInLook();
    void passwordVisibility();
    void countdown();
    void countdownBlocksTheButton();
    void tabButtonWidth();
};

void tst_LoginWidgets::initTestCase()
{
    // The path starting with a colon is a Qt resource, so the string table must be built into the
    // test program.
    LS::Locale::GetInstance()->Init(QStringLiteral(":/Locales/zh-CN.txt"));
}

void tst_LoginWidgets::loginButtonFollowsBothEdits_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("both empty") << QString() << QString() << false;
    QTest::newRow("account only") << "13800000000" << QString() << false;
    QTest::newRow("password only") << QString() << "secret" << false;
    QTest::newRow("both") << "13800000000"
                          << "secret" << true;
    // The button goes by the raw text, so a single space enables it although getAccount() leaves
    // spaces out. The code behind the button can still meet an empty account.
    QTest::newRow("spaces count as text") << " "
                                          << " " << true;
}

// Both edits are filled before the row's values are set. The button is then enabled, so rows with
// an empty edit prove that clearing the text disables it again, not just that it started disabled.
void tst_LoginWidgets::loginButtonFollowsBothEdits()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(bool, enabled);

    LS::LoginBodyWidget page;
    page.init();
    QVERIFY(!page.getLoginBtn()->isEnabled());
    page.setAccount(QStringLiteral("1"));
    page.setPassword(QStringLiteral("1"));
    page.setAccount(account);
    page.setPassword(password);
    QCOMPARE(page.getLoginBtn()->isEnabled(), enabled);
}

void tst_LoginWidgets::typedInput_data()
{
    QTest::addColumn<int>("edit"); // 0 account, 1 password
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("account digits") << 0 << "13800000000"
                                    << "13800000000";
    // A refused letter does not end the input: the 8 typed after the a is still taken, which
    // leaves 138.
    QTest::newRow("account letters refused") << 0 << "13a8"
                                             << "138";
    // The edit keeps blanks as typed; they go when the account is read through getAccount().
    QTest::newRow("account surrounding blanks") << 0 << " 138 "
                                                << " 138 ";
    // 17 digits are typed and the first 15 stay; in the next row 26 letters become 20.
    QTest::newRow("account at most 15") << 0 << "12345678901234567"
                                        << "123456789012345";
    QTest::newRow("password at most 20") << 1 << "abcdefghijklmnopqrstuvwxyz"
                                         << "abcdefghijklmnopqrst";
}

void tst_LoginWidgets::typedInput()
{
    QFETCH(int, edit);
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    LS::LoginBodyWidget page;
    page.init();
    LS::LoginEditWidget *target = edit == 0 ? page.getAccountEdit() : page.getPasswordEdit();
    // Sends one key after the other, so the rules for each character act as they do for a user.
    QTest::keyClicks(target->lineEdit(), typed);
    QCOMPARE(target->text(), kept);
}

// Blanks leave the account wherever they stand, also between the digits, but a password keeps them
// because they may belong to it.
void tst_LoginWidgets::accountLosesSpacesAndTabs()
{
    LS::LoginBodyWidget page;
    page.init();
    page.setAccount(QStringLiteral(" \t138 0000\t0000 "));
    QCOMPARE(page.getAccount(), QStringLiteral("13800000000"));
    page.setPassword(QStringLiteral(" pass word "));
    QCOMPARE(page.getPassword(), QStringLiteral(" pass word "));
}

// Return on the main keys and Enter on the keypad each ask once, and an ordinary letter does not.
// Both edits are still empty when the first two keys arrive, so loginStart does not depend on the
// login button being enabled.
void tst_LoginWidgets::enterKeyAsksToLogin()
{
    LS::LoginBodyWidget page;
    page.init();
    QSignalSpy starts(&page, &LS::LoginBodyWidget::loginStart);
    QTest::keyClick(page.getAccountEdit()->lineEdit(), Qt::Key_Return);
    QTest::keyClick(page.getPasswordEdit()->lineEdit(), Qt::Key_Enter);
    QTest::keyClick(page.getPasswordEdit()->lineEdit(), Qt::Key_A);
    QCOMPARE(starts.count(), 2);
}

// setOnLogin() disables the whole page and changes the button text, and releaseOnLogin() undoes
// both. A login that fails must call the second or the page stays locked.
void tst_LoginWidgets::loggingInLook()
{
    LS::LoginBodyWidget page;
    page.init();
    page.setOnLogin();
    QCOMPARE(page.getLoginBtn()->text(), Text("IDS_LOGINNING"));
    QVERIFY(!page.isEnabled());
    page.releaseOnLogin();
    QCOMPARE(page.getLoginBtn()->text(), Text("IDS_LOGIN"));
    QVERIFY(page.isEnabled());
}

// The side button switches between hidden and readable text, starting hidden. The line edit also
// has no context menu.
void tst_LoginWidgets::passwordVisibility()
{
    LS::LoginEditWidget edit(LS::LoginEditWidget::Password);
    QCOMPARE(edit.lineEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(edit.lineEdit()->contextMenuPolicy(), Qt::NoContextMenu);
    edit.sideButton()->click();
    QCOMPARE(edit.lineEdit()->echoMode(), QLineEdit::Normal);
    edit.sideButton()->click();
    QCOMPARE(edit.lineEdit()->echoMode(), QLineEdit::Password);
}

void tst_LoginWidgets::countdown()
{
    LS::LoginVerifyEditWidget edit;
    QPushButton *button = edit.sideButton();
    QCOMPARE(button->text(), Text("IDS_FETCH_MSG_CODE"));
    QVERIFY(button->isEnabled());

    QStringList texts;
    // Qt calls slots in the order they were connected, and the edit's own handler comes first.
    // Each entry is therefore the text after that step, which is why the list starts with 58 and
    // not 59.
    connect(edit.getTimer(), &QTimer::timeout, this, [&] { texts << button->text(); });
    // startTimer() keeps this interval, so the 60 steps fit well within the 5 seconds allowed
    // below.
    edit.getTimer()->setInterval(1);
    edit.startTimer();
    QCOMPARE(button->text(), Text("IDS_REFETCH") + QStringLiteral("(59)"));
    QVERIFY(!button->isEnabled());

    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 5000);
    // 59 shown at the start, then 58..0, and the 60th step ends the countdown.
    QCOMPARE(texts.size(), 60);
    QCOMPARE(texts.at(0), Text("IDS_REFETCH") + QStringLiteral("(58)"));
    // Entry n shows 58 - n, so entry 58 shows 0 and entry 59, the last, shows the normal text
    // again.
    QCOMPARE(texts.at(58), Text("IDS_REFETCH") + QStringLiteral("(0)"));
    QCOMPARE(texts.last(), Text("IDS_FETCH_MSG_CODE"));
    QVERIFY(!edit.getTimer()->isActive());

    // A second countdown starts from 59 again.
    edit.startTimer();
    QCOMPARE(button->text(), Text("IDS_REFETCH") + QStringLiteral("(59)"));
    edit.stopTimer();
}

// Two things decide whether the code button can be clicked: a running countdown and
// setVerifyEnabled(). The countdown wins while it runs.
void tst_LoginWidgets::countdownBlocksTheButton()
{
    LS::LoginVerifyEditWidget edit;
    QSignalSpy asks(&edit, &LS::LoginVerifyEditWidget::fetchMsgCode);
    // The click just emits the signal; in this test the countdown starts with the separate
    // startTimer() call.
    edit.sideButton()->click();
    QCOMPARE(asks.count(), 1);

    edit.startTimer();
    edit.setVerifyEnabled(true);
    QVERIFY(!edit.sideButton()->isEnabled());

    // Stopping early restores the text and lets the last setVerifyEnabled(true) take effect.
    edit.stopTimer();
    QVERIFY(edit.sideButton()->isEnabled());
    QCOMPARE(edit.sideButton()->text(), Text("IDS_FETCH_MSG_CODE"));
    edit.setVerifyEnabled(false);
    QVERIFY(!edit.sideButton()->isEnabled());
    edit.setVerifyEnabled(true);
    QVERIFY(edit.sideButton()->isEnabled());
    edit.startTimer();
    // A stopped countdown does not resume; it starts from 59 again.
    QCOMPARE(edit.sideButton()->text(), Text("IDS_REFETCH") + QStringLiteral("(59)"));
}

// A tab is 56 wide while unchecked and 96 once checked, with the height unchanged, so a window's
// layout has to allow for the change on each switch.
void tst_LoginWidgets::tabButtonWidth()
{
    LS::LoginTabButton tab(LS::LoginTabButton::VerifyTab);
    QCOMPARE(tab.objectName(), QStringLiteral("LoginTabButton_verify"));
    QCOMPARE(tab.size(), QSize(56, 24));
    tab.click();
    QVERIFY(tab.isChecked());
    QCOMPARE(tab.size(), QSize(96, 24));
    QCOMPARE(LS::LoginTabButton(LS::LoginTabButton::SimpleTab).objectName(),
             QStringLiteral("LoginTabButton_simple"));
}

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(tst_LoginWidgets)

#include "tst_loginwidgets.moc"
