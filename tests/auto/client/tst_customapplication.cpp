/*
 * Exercises what LS::CustomQApplication and its style change in stock Qt behaviour: tooltip and
 * focus drawing, the line edit's context menu, gestures, QML enums, update clean-up, Qt's
 * translations and closing windows. The cases run inside one application object that main builds,
 * after the locale texts are loaded, and they reach it through static QApplication calls. Events
 * are sent straight to widgets while EventCounter records whether they got as far as the widget.
 * The application outlives each case, so translators installed by one case are still there for the
 * next.
 */
#include "CustomProxyStyle.h"
#include "CustomQApplication.h"

#include "Base/Locale.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QStyleOptionFocusRect>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <memory>
#include <vector>

namespace {

// Looks the text up in the table that main loads with Init, so call it while the tests run, not
// from a static initialiser.
QString Text(const char *id)
{
    return LS::Locale::GetInstance()->GetStringFromID(QLatin1String(id));
}

// Counts the context-menu and gesture events that reach a widget's normal delivery.
class EventCounter : public QObject
{
public:
    // Stays 0 when the application handles the event itself, because an object's event filters run
    // only once the application passes the event on.
    int contextMenus = 0;
    int gestures = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ContextMenu)
            ++contextMenus;
        if (event->type() == QEvent::NativeGesture || event->type() == QEvent::Gesture)
            ++gestures;
        // Returning false lets the event carry on to the widget, so counting does not alter what
        // is being tested.
        return false;
    }
};

// A window that will not close while the next one of its chain is open, as a main window
// refuses while its class runs.
class ChainedWindow : public QWidget
{
public:
    // Becomes null if that window is destroyed, so closeEvent never follows a dangling pointer.
    QPointer<QWidget> next;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (next && next->isVisible())
            event->ignore();
        else
            event->accept();
    }
};

} // namespace

class tst_CustomApplication : public QObject
{
    Q_OBJECT

private slots:
    void styleHints();
    void noFocusRectangle();
    void contextMenu_data();
    void contextMenu();
    void contextMenuTakesNormalPath_data();
    void contextMenuTakesNormalPath();
    void gesturesAreSwallowed();
    void registeredQuickTypes();
    void clearUpdateFiles();
    void qtTextsInChinese();
    void closeWindowsInTurn();
};

void tst_CustomApplication::styleHints()
{
    QStyle *style = QApplication::style();
    QVERIFY(qobject_cast<LS::CustomProxyStyle *>(style));
    QCOMPARE(style->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 50);
    QCOMPARE(style->styleHint(QStyle::SH_ToolTip_FallAsleepDelay), 50);
    QVERIFY(!QApplication::isEffectEnabled(Qt::UI_FadeTooltip));
    QVERIFY(!QApplication::isEffectEnabled(Qt::UI_AnimateTooltip));
}

void tst_CustomApplication::noFocusRectangle()
{
    // The copy below shares its pixels until the painter writes to the image; it then keeps the
    // plain white state, so any pixel the style draws makes the two differ.
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    const QImage before = image;
    QPainter painter(&image);
    QStyleOptionFocusRect option;
    option.rect = QRect(2, 2, 36, 36);
    option.palette = QApplication::palette();
    QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter);
    painter.end();
    QCOMPARE(image, before);
}

// The expected entries contain no "--", so a separator in the menu fails a row as surely as a
// wrong text. The Chinese rows expect the same lists as the others. A new row with qtInChinese
// false belongs before them, since the test installs translators and does not remove them.
void tst_CustomApplication::contextMenu_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("qtInChinese"); // Qt's own texts translated, as the client has them
    QTest::addColumn<QStringList>("entries");
    const QStringList all{Text("IDS_CUT"), Text("IDS_COPY"), Text("IDS_PASTE"),
                          Text("IDS_SELECT_ALL")};
    const QStringList readOnly{Text("IDS_COPY"), Text("IDS_SELECT_ALL")};
    QTest::newRow("editable") << false << false << all;
    QTest::newRow("read-only") << true << false << readOnly;
    // Translations stay installed from here on.
    QTest::newRow("editable, Qt in Chinese") << false << true << all;
    QTest::newRow("read-only, Qt in Chinese") << true << true << readOnly;
}

void tst_CustomApplication::contextMenu()
{
    QFETCH(bool, readOnly);
    QFETCH(bool, qtInChinese);
    QFETCH(QStringList, entries);
    if (qtInChinese)
        QVERIFY(LS::CustomQApplication::installQtTranslations());

    QLineEdit edit(QStringLiteral("some text"));
    edit.setReadOnly(readOnly);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    EventCounter counter;
    edit.installEventFilter(&counter);

    QStringList shown;
    QString menuName;
    bool translucent = false;
    // Queued before the event is sent because the menu is open only while sendEvent is running:
    // the callback fires from the menu's own event loop, notes what is shown and closes the menu
    // so that sendEvent can return. If no popup is active it leaves menuName empty, and the
    // comparison below fails.
    QTimer::singleShot(0, this, [&] {
        auto menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        menuName = menu->objectName();
        translucent = menu->testAttribute(Qt::WA_TranslucentBackground);
        const QList<QAction *> actions = menu->actions();
        for (QAction *action : actions)
            shown << (action->isSeparator() ? QStringLiteral("--") : action->text());
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
    QVERIFY(QApplication::sendEvent(&edit, &event));

    QCOMPARE(menuName, QStringLiteral("CustomLineEdit_menu"));
    QVERIFY(translucent);
    QCOMPARE(shown, entries);
    // Zero here, together with true from sendEvent, means the event was handled before the edit's
    // filters saw it.
    QCOMPARE(counter.contextMenus, 0);
    QVERIFY(!QApplication::activePopupWidget());
}

void tst_CustomApplication::contextMenuTakesNormalPath_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("policy");
    QTest::newRow("disabled") << false << int(Qt::DefaultContextMenu);
    QTest::newRow("no context menu") << true << int(Qt::NoContextMenu);
}

// The counterpart of contextMenu: for a disabled edit or one with NoContextMenu, the filter must
// see the event exactly once and no popup may appear. The result of sendEvent is not checked, as
// the widget may decline the event.
void tst_CustomApplication::contextMenuTakesNormalPath()
{
    QFETCH(bool, enabled);
    QFETCH(int, policy);

    QLineEdit edit;
    edit.setEnabled(enabled);
    edit.setContextMenuPolicy(Qt::ContextMenuPolicy(policy));
    EventCounter counter;
    edit.installEventFilter(&counter);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(&edit, &event);
    QCOMPARE(counter.contextMenus, 1);
    QVERIFY(!QApplication::activePopupWidget());
}

void tst_CustomApplication::gesturesAreSwallowed()
{
    QWidget widget;
    EventCounter counter;
    widget.installEventFilter(&counter);
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, nullptr, QPointF(1, 1), QPointF(1, 1),
                              QPointF(1, 1), 0.5, 0, 0);
    QVERIFY(QApplication::sendEvent(&widget, &pinch));
    QCOMPARE(counter.gestures, 0);
}

void tst_CustomApplication::registeredQuickTypes()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // A failed import makes create() return null, and the component's error text is then reported.
    // None of the expected numbers is 0, the default of a QML int, so a property left unset cannot
    // pass.
    component.setData("import QtQml 2.0\n"
                      "import Classroom 1.0\n"
                      "import LS.TimerGadget 1.0\n"
                      "QtObject {\n"
                      "  property int system: ChatDisplayView.SystemChatMessage\n"
                      "  property int teacher: ChatDisplayView.TeacherIdentity\n"
                      "  property int running: TimerGadget.Running\n"
                      "  property int finished: TimerGadget.Finished\n"
                      "}\n",
                      QUrl());
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("system").toInt(), 3);
    QCOMPARE(object->property("teacher").toInt(), 2);
    QCOMPARE(object->property("running").toInt(), 1);
    QCOMPARE(object->property("finished").toInt(), 2);
}

void tst_CustomApplication::clearUpdateFiles()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                           QStringLiteral("/update/update_patch/");
    // A directory whose name ends in .dmg must survive, so matching on the name alone is not
    // enough. Creating it also creates the parent folder that the files below need.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("folder.dmg")));
    const QStringList removed{QStringLiteral("a.dmg"), QStringLiteral("b.dmg")};
    // "c.dmg.part" contains .dmg without ending in it, so a plain substring match would wrongly
    // delete it.
    const QStringList kept{QStringLiteral("update_info"), QStringLiteral("c.dmg.part"),
                           QStringLiteral("d.zip")};
    for (const QString &name : removed + kept) {
        QFile file(folder + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    static_cast<LS::CustomQApplication *>(QCoreApplication::instance())->clearUpdateFiles();
    for (const QString &name : removed)
        QVERIFY2(!QFile::exists(folder + name), qPrintable(name));
    for (const QString &name : kept)
        QVERIFY2(QFile::exists(folder + name), qPrintable(name));
    QVERIFY(QFileInfo(folder + QStringLiteral("folder.dmg")).isDir());
}

// Qt's own dialogs and buttons speak the interface's language; installing twice stacks nothing.
void tst_CustomApplication::qtTextsInChinese()
{
    QVERIFY(LS::CustomQApplication::installQtTranslations());
    QVERIFY(LS::CustomQApplication::installQtTranslations());
    // One character from the CJK Unified Ideographs block is enough, so Latin letters or
    // punctuation in a translation do no harm.
    const auto chinese = [](const QString &text) {
        return std::any_of(text.begin(), text.end(),
                           [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
    };
    QVERIFY(chinese(QCoreApplication::translate("QFileDialog", "Look in:")));
    QVERIFY(chinese(QCoreApplication::translate("QFileDialog", "File &name:")));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    // Translators are counted as children of the application, so this also covers any that
    // contextMenu installed earlier.
    QCOMPARE(QCoreApplication::instance()->findChildren<QTranslator *>().size(), 1);
}

// Quitting closes every window, whatever order the application lists them in: a window that
// refuses while another is open closes once that one has.
void tst_CustomApplication::closeWindowsInTurn()
{
    // Each window points to the one made after it, and the last has no next and closes at once.
    // Asked in the order 0 to 5, only window 5 closes in the first pass, because 4 was asked while
    // 5 was still visible; that order needs six passes.
    std::vector<std::unique_ptr<ChainedWindow>> chain;
    for (int i = 0; i < 6; ++i) {
        chain.push_back(std::make_unique<ChainedWindow>());
        if (i > 0)
            chain[i - 1]->next = chain[i].get();
        chain.back()->show();
    }
    LS::CustomQApplication::closeWindows();
    for (const auto &window : chain)
        QVERIFY(!window->isVisible());
}

int main(int argc, char **argv)
{
    // Set before the application is built because AppDataLocation, where clearUpdateFiles works,
    // includes the application's name.
    QCoreApplication::setApplicationName(QStringLiteral("Veltro"));
    LS::CustomQApplication app(argc, argv);
    LS::Locale::GetInstance()->Init(QStringLiteral(":/Locales/zh-CN.txt"));
    tst_CustomApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_customapplication.moc"
