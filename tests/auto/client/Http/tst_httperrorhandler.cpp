// The shared reaction to failed service calls: toasts with the error text, and the
// logout of the main window on the codes that end the login while no class is open.

#include "Http/Global/HttpErrorHandler.h"

#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/ToastWidget.h"
#include "MainWindow/MainWindow.h"

#include "Base/Locale.h"

#include <QLabel>
#include <QTest>

namespace {

// Data rows are set up before any window of the test exists, so they name the widget to pass, and
// handleError() translates the name into a pointer.
enum class Target { None, MainWindow, ChildOfMain, Stranger };

// findChildren() searches the whole subtree, so a toast on a child widget is also found when the
// main window is asked. A toast without the named label adds no text.
QStringList toastTexts(const QWidget *widget)
{
    QStringList texts;
    const auto toasts = widget->findChildren<LS::ToastWidget *>();
    for (const LS::ToastWidget *toast : toasts) {
        if (const auto *label = toast->findChild<QLabel *>(QStringLiteral("ToastWidgetLabel")))
            texts << label->text();
    }
    return texts;
}

} // namespace

Q_DECLARE_METATYPE(Target)

class tst_HttpErrorHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void isFatal_data();
    void isFatal();
    void handleError_data();
    void handleError();
    void registration();
    void forceLogout();
};

void tst_HttpErrorHandler::initTestCase()
{
    // Toast texts and logout reasons are looked up by id in this table. The expected strings in
    // the rows are its Chinese texts, so it has to be loaded before the first row.
    LS::Locale::GetInstance()->Init(QStringLiteral(":/Locales/zh-CN.txt"));
}

void tst_HttpErrorHandler::isFatal_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("fatal");
    for (int code : {2, 3, 4, 7, 56})
        QTest::addRow("%d", code) << code << true;
    // Includes the neighbours of the fatal codes, such as 1 and 5 around 2 to 4, or 55 and 57
    // around 56, so that a range check in place of the exact codes would be noticed.
    for (int code : {0, 1, 5, 6, 8, 55, 57, -1})
        QTest::addRow("%d", code) << code << false;
}

void tst_HttpErrorHandler::isFatal()
{
    QFETCH(int, code);
    QTEST(LS::HttpErrorHandler::isFatal(code), "fatal");
}

void tst_HttpErrorHandler::handleError_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<Target>("target");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("inClass");
    QTest::addColumn<QString>("logoutReason"); // null: no logout
    QTest::addColumn<QString>("toast");        // null: no toast anywhere

    const QString expired = QStringLiteral("验证信息过期，请重新登录");
    const QString busy = QStringLiteral("服务繁忙");
    QTest::newRow("fatal, no class: logout")
        << 4 << Target::None << QString() << true << false << expired << QString();
    // A logout takes its reason from the code, so the message passed along is not used. Compare
    // the row with a message in class, where the message wins over the text of the code.
    QTest::newRow("fatal, message ignored: logout")
        << 4 << Target::None << busy << true << false << expired << QString();
    // An open class keeps the user logged in even on a fatal code. The error is then shown like
    // any other, here on the registered main window as no widget was given.
    QTest::newRow("fatal in class: only the text")
        << 4 << Target::None << QString() << true << true << QString() << expired;
    QTest::newRow("fatal in class with message")
        << 56 << Target::MainWindow << busy << true << true << QString() << busy;
    QTest::newRow("message shown")
        << 16 << Target::MainWindow << busy << true << false << QString() << busy;
    QTest::newRow("code text shown") << 16 << Target::MainWindow << QString() << true << false
                                     << QString() << QStringLiteral("错误的请求参数");
    QTest::newRow("nobody registered, no widget")
        << 16 << Target::None << QString() << false << false << QString() << QString();
    QTest::newRow("fatal from a child, nobody registered: its main window logs out")
        << 3 << Target::ChildOfMain << QString() << false << false
        << QStringLiteral("验证失败，请重新登录") << QString();
    // With nobody registered, the main window is looked for above the widget. A stranger has none,
    // so there is neither a logout nor a toast, unlike the child in the row above.
    QTest::newRow("fatal from a stranger, nobody registered: dropped")
        << 3 << Target::Stranger << QString() << false << false << QString() << QString();
    QTest::newRow("fatal from a stranger: the registered window logs out")
        << 2 << Target::Stranger << QString() << true << false
        << QStringLiteral("内部错误，请重新登录") << QString();
    QTest::newRow("stranger gets its own toast")
        << 91 << Target::Stranger << busy << true << false << QString() << busy;
}

void tst_HttpErrorHandler::handleError()
{
    QFETCH(int, code);
    QFETCH(Target, target);
    QFETCH(QString, message);
    QFETCH(bool, registered);
    QFETCH(bool, inClass);
    QFETCH(QString, logoutReason);
    QFETCH(QString, toast);

    // Constructing the window already registers it as the handler, which is why the rows with a
    // registration do nothing further and the others have to undo it.
    LS::MainWindow mainWindow;
    mainWindow.resize(800, 600);
    mainWindow.show();
    if (!registered)
        LS::HttpErrorHandler::unregister(&mainWindow);
    QWidget child(&mainWindow);
    QWidget stranger;
    stranger.resize(400, 300);
    // The window is created but not shown: its existence is what counts as an open class. It is
    // destroyed before the main window, in reverse order of declaration.
    QScopedPointer<LS::ClassroomWindow> classroom(inClass ? new LS::ClassroomWindow : nullptr);

    QWidget *widget = nullptr;
    QWidget *toastHost = &mainWindow;
    switch (target) {
    case Target::None:
        break;
    case Target::MainWindow:
        widget = &mainWindow;
        break;
    case Target::ChildOfMain:
        widget = &child;
        toastHost = &child;
        break;
    case Target::Stranger:
        widget = &stranger;
        toastHost = &stranger;
        break;
    }

    LS::HttpErrorHandler::handleError(code, widget, message);

    QCOMPARE(mainWindow.isLogout(), !logoutReason.isNull());
    QCOMPARE(mainWindow.logoutReason(), logoutReason.isNull() ? QString() : logoutReason);
    QCOMPARE(mainWindow.isVisible(), logoutReason.isNull());
    QCOMPARE(toastTexts(toastHost), toast.isNull() ? QStringList() : QStringList{toast});
    // For the child, the toast is also found through the main window, its ancestor, so the main
    // window must be free of toasts just for the stranger.
    if (toastHost != &mainWindow)
        QVERIFY(toastTexts(&mainWindow).isEmpty() || toastHost == &child);
}

void tst_HttpErrorHandler::registration()
{
    auto *first = new LS::MainWindow;
    QWidget other;
    LS::HttpErrorHandler::registerHandlerWindow(nullptr); // keeps the registration
    LS::HttpErrorHandler::unregister(&other);             // not the registered one
    LS::HttpErrorHandler::handleError(16, nullptr, QString());
    QCOMPARE(toastTexts(first).size(), 1);

    // Gone with the window: calls without a widget do nothing any more.
    delete first;
    LS::MainWindow second;
    // The new window registered itself on construction. Taken out again, it must stay untouched by
    // the fatal call without a widget below.
    LS::HttpErrorHandler::unregister(&second);
    LS::HttpErrorHandler::handleError(4, nullptr, QString());
    QVERIFY(!second.isLogout());
    QVERIFY(toastTexts(&second).isEmpty());

    // The toast goes away by itself after 3000 ms.
    LS::HttpErrorHandler::handleError(16, &second, QString());
    QCOMPARE(toastTexts(&second).size(), 1);
    // 5000 ms leave two seconds beyond the lifetime of the toast, so a slow machine does not fail
    // the check.
    QTRY_VERIFY_WITH_TIMEOUT(toastTexts(&second).isEmpty(), 5000);
}

void tst_HttpErrorHandler::forceLogout()
{
    LS::MainWindow mainWindow;
    mainWindow.show();
    mainWindow.slotForceLogout();
    QVERIFY(mainWindow.isLogout());
    QCOMPARE(mainWindow.logoutReason(), LS::Locale::GetInstance()->GetStringFromID(
                                            QStringLiteral("IDS_FORCE_LOGOUT_CLASSROOM")));
    // Without this, a lookup that returns an empty text would pass the comparison above, with both
    // sides empty.
    QVERIFY(!mainWindow.logoutReason().isEmpty());
    QVERIFY(!mainWindow.isVisible());
}

// Real widgets are shown here, which needs the full QApplication that this macro creates when
// QtWidgets is in use.
QTEST_MAIN(tst_HttpErrorHandler)
#include "tst_httperrorhandler.moc"
