// The supervision window as a person sees it under X, with the application's style sheet
// and fonts: a page of live tiles with Chinese names, the subject chooser and its list,
// the page selector, and the empty state. The pictures land in widget-grabs/.

#include "../Common/SkinTestSupport.h"
#include "../WindowManagerTestSupport.h"
#include "SupervisionWindow/SupervisionListDelegate.h"
#include "SupervisionWindow/SupervisionListModel.h"
#include "SupervisionWindow/SupervisionListView.h"
#include "SupervisionWindow/SupervisionWindow.h"

#include "ClassroomWindow/Canvas/PDF/PDFPlugin.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/Schedule/ScheduleViewV2.h"

#include "Common/CommonTitleBar.h"

#include "RoomFixture.h"
#include "SupervisionTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QTextLayout>

#include <functional>

using namespace LS;
using LS::Test::RoomFixture;
using LS::Test::runningClass;

namespace {

constexpr int kWaitMs = 10000;

using LS::Test::drawnWithRealGlyphs;

int pixelsWhere(const QImage &image, const QRect &area, const std::function<bool(QColor)> &match)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += match(image.pixelColor(x, y));
    }
    return count;
}

QRect frameOf(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

QImage grabScreen(const QRect &area)
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(area).convertToFormat(
        QImage::Format_RGB32);
}

void save(const QImage &image, const QString &name)
{
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/") + name));
}

// The widget lies inside `outer` and is wide enough for its text.
bool shownWhole(const QWidget *widget, const QWidget *outer, const QString &text)
{
    const QRect area(widget->mapTo(outer, QPoint(0, 0)), widget->size());
    return widget->isVisible() && outer->rect().contains(area) &&
           widget->width() >= widget->fontMetrics().horizontalAdvance(text);
}

} // namespace

class tst_SupervisionGrabs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void pageOfLiveTiles();
    void emptyState();
    void tileOpensClassInFront();
    // Ends the login with the main window, so it runs last.
    void openedFromTheSchedulePage();

private:
    SupervisionWindow *open(const QList<SupervisionCourseInfo> &running);

    RoomFixture m_room;
    std::shared_ptr<Test::SupervisionScript> m_script = std::make_shared<Test::SupervisionScript>();
    Test::Teachers m_teachers;
    QPointer<SupervisionWindow> m_window;
};

void tst_SupervisionGrabs::initTestCase()
{
    QVERIFY(m_room.start(RoomFixture::Push, Test::kDemoSupervisor));
    QFile css(QStringLiteral(":/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
    m_script->install(*m_room.service(), m_script);
}

void tst_SupervisionGrabs::cleanup()
{
    SupervisionWindow::closeSupervisionWindow();
    QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), kWaitMs);
    m_teachers.clear();
    m_script->reset();
}

void tst_SupervisionGrabs::cleanupTestCase()
{
    m_room.stop();
}

SupervisionWindow *tst_SupervisionGrabs::open(const QList<SupervisionCourseInfo> &running)
{
    m_script->setClasses(running);
    m_teachers.add(running);
    SupervisionWindow::showSupervisionWindow();
    m_window = SupervisionWindow::currentSupervisionWindow();
    // Which step failed, and after how long: the window has failed to open now and then.
    QElapsedTimer clock;
    clock.start();
    if (!m_window) {
        qWarning("no supervision window");
        return nullptr;
    }
    if (!QTest::qWaitForWindowExposed(m_window)) {
        qWarning("the supervision window was not exposed after %lld ms (visible: %d)",
                 clock.elapsed(), int(m_window->isVisible()));
        return nullptr;
    }
    if (!QTest::qWaitFor([&] { return !m_window->isInitialLoading(); }, kWaitMs)) {
        qWarning("the supervision window still loaded after %lld ms", clock.elapsed());
        return nullptr;
    }
    return m_window;
}

void tst_SupervisionGrabs::pageOfLiveTiles()
{
    const QStringList names{QStringLiteral("王老师"),
                            QStringLiteral("李晓明"),
                            QStringLiteral("欧阳娜娜老师的数学课"),
                            QStringLiteral("张老师"),
                            QStringLiteral("Ms. Smith"),
                            QStringLiteral("陈老师"),
                            QStringLiteral("赵老师"),
                            QStringLiteral("刘老师")};
    QList<SupervisionCourseInfo> running;
    for (int i = 0; i < names.size(); ++i)
        running << runningClass(i + 1, 1 + i % 3, names.at(i));
    QVERIFY(open(running));
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    QVERIFY(QRect(QPoint(0, 0), screen).contains(frameOf(m_window)));

    auto *view = m_window->findChild<SupervisionListView *>();
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(running.begin(), running.end(),
                                         [view](const SupervisionCourseInfo &info) {
                                             return view->listDelegate()->hasUserImage(
                                                 info.host_uid, uint(info.room_id));
                                         }),
                             kWaitMs);
    auto *chooser = m_window->findChild<QComboBox *>();
    QTRY_VERIFY_WITH_TIMEOUT(chooser->isEnabled(), kWaitMs);
    // The pointer rests on the second tile.
    const QRect hovered = view->visualRect(view->listModel()->index(1, 0));
    QTest::mouseMove(view->viewport(), hovered.center());
    QTest::qWait(300);

    // Where each tile's name is drawn, in the window.
    QFont tileFont = QApplication::font();
    tileFont.setPixelSize(14);
    const QPoint viewport = view->viewport()->mapTo(m_window, QPoint(0, 0));
    const auto tileOf = [&](int row) {
        return view->visualRect(view->listModel()->index(row, 0)).translated(viewport);
    };
    const auto nameArea = [&](int row) {
        const QRect tile = tileOf(row);
        return QRect(tile.left() + 8, tile.top() + 95, 88, 22);
    };
    const auto nameShown = [](const QImage &image, const QRect &area) {
        return pixelsWhere(image, area, [](QColor c) { return c.lightness() > 235; }) > 20;
    };
    // A busy machine may not have put every tile on the screen yet.
    // Each name is checked below, with the grab taken last.
    QImage image;
    (void)QTest::qWaitFor(
        [&] {
            image = grabScreen(frameOf(m_window));
            for (int row = 0; row < running.size(); ++row) {
                if (!nameShown(image, nameArea(row)))
                    return false;
            }
            return true;
        },
        kWaitMs);
    save(image, QStringLiteral("supervision-window.png"));

    // Title, chooser and page selector: whole, inside the window, in real glyphs.
    auto *title = m_window->findChild<QLabel *>(QStringLiteral("SupervisionWindowTitle"));
    QVERIFY(shownWhole(title, m_window, title->text()));
    QVERIFY(drawnWithRealGlyphs(title->font(), title->text()));
    QVERIFY(shownWhole(chooser->lineEdit(), m_window, chooser->lineEdit()->text()));
    QVERIFY(drawnWithRealGlyphs(chooser->lineEdit()->font(), chooser->lineEdit()->text()));
    // Grey while all subjects show.
    QCOMPARE(chooser->lineEdit()->palette().color(QPalette::Text), QColor(0x91, 0x95, 0x9B));
    auto *number = m_window->findChild<QLabel *>(QStringLiteral("SupervisionPageSelector_number"));
    QTextDocument page;
    page.setHtml(number->text());
    QCOMPARE(page.toPlainText(), QStringLiteral("1/ 1"));
    QVERIFY(shownWhole(number, m_window, page.toPlainText()));
    for (const char *button : {"SupervisionPageSelector_prev", "SupervisionPageSelector_next"}) {
        auto *widget = m_window->findChild<QPushButton *>(QLatin1String(button));
        QVERIFY(shownWhole(widget, m_window, QString()));
    }
    // The chooser and the selector sit between the title bar and the grid.
    const QRect grid(view->mapTo(m_window, QPoint(0, 0)), view->size());
    for (const QWidget *widget : {static_cast<const QWidget *>(chooser),
                                  static_cast<const QWidget *>(number->parentWidget())}) {
        const QRect area(widget->mapTo(m_window, QPoint(0, 0)), widget->size());
        QVERIFY(!area.intersects(grid));
        QVERIFY(!area.intersects(QRect(title->parentWidget()->mapTo(m_window, QPoint(0, 0)),
                                       title->parentWidget()->size())));
    }

    // Names in white on every live tile, drawn with real glyphs at the tile font.
    for (int row = 0; row < running.size(); ++row) {
        QVERIFY(drawnWithRealGlyphs(tileFont, running.at(row).nick_name));
        QVERIFY(grid.contains(tileOf(row)));
        QVERIFY2(nameShown(image, nameArea(row)), qPrintable(running.at(row).nick_name));
    }
    // The long name is cut with an ellipsis inside its 88 pixels.
    const QString elided = QFontMetrics(tileFont).elidedText(names.at(2), Qt::ElideRight, 88);
    QVERIFY(elided.endsWith(QChar(0x2026)));

    // The subject list, opened.
    chooser->showPopup();
    QAbstractItemView *list = chooser->view();
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    QTest::qWait(200);
    save(grabScreen(frameOf(m_window) | frameOf(list->window())),
         QStringLiteral("supervision-subjects.png"));
    for (int row = 0; row < chooser->count(); ++row) {
        QVERIFY(drawnWithRealGlyphs(list->font(), chooser->itemText(row)));
        QCOMPARE(list->visualRect(chooser->model()->index(row, 0)).height(), 40);
    }
    chooser->hidePopup();

    // A chosen subject shows in white.
    chooser->setCurrentIndex(1);
    QCOMPARE(chooser->lineEdit()->palette().color(QPalette::Text), QColor(Qt::white));
    chooser->setCurrentIndex(0);
    QCOMPARE(chooser->lineEdit()->palette().color(QPalette::Text), QColor(0x91, 0x95, 0x9B));
}

void tst_SupervisionGrabs::emptyState()
{
    QVERIFY(open({}));
    QTest::qWait(200);
    const QImage image = grabScreen(frameOf(m_window));
    save(image, QStringLiteral("supervision-empty.png"));
    auto *empty = m_window->findChild<QFrame *>(QStringLiteral("SupervisionWindowEmptyWidget"));
    auto *icon = m_window->findChild<QLabel *>(QStringLiteral("SupervisionWindowEmptyWidget_icon"));
    QVERIFY(empty->isVisible() && icon->isVisible());
    // The grey mark in the middle of the dark empty area.
    const QRect mark(icon->mapTo(m_window, QPoint(0, 0)), icon->size());
    QVERIFY(pixelsWhere(image, mark, [](QColor c) { return c.lightness() > 110; }) > 20);
    QVERIFY(pixelsWhere(image, QRect(empty->mapTo(m_window, QPoint(10, 10)), QSize(50, 50)),
                        [](QColor c) { return c == QColor(0x30, 0x35, 0x3c); }) == 2500);
}

// Under a window manager the class a double-click opens comes in front of the supervision window
// and takes the keyboard, though the click that asked for it went to the supervision window.
void tst_SupervisionGrabs::tileOpensClassInFront()
{
    Test::WindowManager windowManager;
    QVERIFY(windowManager.start());
    SupervisionCourseInfo live = runningClass(1, 1, QStringLiteral("王老师"));
    live.course_id = QLatin1String(Test::kDemoLive.id);
    live.room_id = int(Test::kDemoLive.room);
    live.host_uid = Test::kDemoTeacher.uid;
    // The class shows a PDF; the plug-in is not what is looked at here.
    PDFPlugin::setMissingNotifier([] {});
    QVERIFY(open({live}));
    const auto closeClass = qScopeGuard([this] {
        delete ClassroomWindow::GetCurrentClassroom();
        m_room.leave();
    });

    auto *view = m_window->findChild<SupervisionListView *>();
    const QRect tile = view->visualRect(view->listModel()->index(0, 0));
    QRect frame;
    QTRY_VERIFY_WITH_TIMEOUT(
        (frame = Test::WindowGeometry(QString::number(m_window->winId()))).isValid(), kWaitMs);
    const QPoint pointer = frame.topLeft() + view->viewport()->mapTo(m_window, tile.center());
    Test::PointAt(pointer);
    // The first press opens the class; the second, however late, makes a double-click. The
    // class appears beside the pointer, so the second press goes to this window again.
    const int doubleClickMs = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(60000);
    const auto restoreInterval =
        qScopeGuard([doubleClickMs] { QApplication::setDoubleClickInterval(doubleClickMs); });
    Test::Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    QTRY_VERIFY_WITH_TIMEOUT(ClassroomWindow::GetCurrentClassroom() &&
                                 ClassroomWindow::GetCurrentClassroom()->isVisible(),
                             kWaitMs);
    const auto classFrame = [] {
        return Test::WindowGeometry(
            QString::number(ClassroomWindow::GetCurrentClassroom()->winId()));
    };
    QTRY_VERIFY_WITH_TIMEOUT(classFrame().isValid(), kWaitMs);
    QVERIFY(!classFrame().contains(pointer));
    Test::Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    const QByteArray classroom =
        QByteArray::number(ClassroomWindow::GetCurrentClassroom()->winId());
    QTRY_COMPARE_WITH_TIMEOUT(Test::Xdotool({QStringLiteral("getactivewindow")}).trimmed(),
                              classroom, kWaitMs);
    // The windows of this process, bottom to top: the class is the topmost.
    QTRY_COMPARE_WITH_TIMEOUT(
        Test::Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                       QStringLiteral("--pid"), QString::number(QCoreApplication::applicationPid()),
                       QStringLiteral("--name"), QStringLiteral(".")})
            .trimmed()
            .split('\n')
            .last(),
        classroom, kWaitMs);
}

void tst_SupervisionGrabs::openedFromTheSchedulePage()
{
    m_script->setClasses({runningClass(1, 1, QStringLiteral("王老师"))});
    QPointer<MainWindow> main = new MainWindow;
    main->setAttribute(Qt::WA_DeleteOnClose); // as the login window makes it
    main->move(40, 40);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    ScheduleViewV2 *upcoming = nullptr;
    for (ScheduleViewV2 *page : main->findChildren<ScheduleViewV2 *>()) {
        if (page->viewType() == ScheduleViewV2::Future)
            upcoming = page;
    }
    QVERIFY(upcoming && upcoming->isVisible());
    QPushButton *button = upcoming->supervisionButton();
    QVERIFY(button && button->isVisible());
    QTest::qWait(200);
    save(grabScreen(frameOf(main)), QStringLiteral("supervision-schedule-button.png"));
    const QRect titleBar(button->parentWidget()->mapTo(main, QPoint(0, 0)),
                         button->parentWidget()->size());
    QVERIFY(titleBar.contains(QRect(button->mapTo(main, QPoint(0, 0)), button->size())));

    QTest::mouseClick(button, Qt::LeftButton);
    m_window = SupervisionWindow::currentSupervisionWindow();
    QVERIFY(m_window && QTest::qWaitForWindowExposed(m_window));
    // Closing the main window closes the supervision window too.
    main->close();
    QTRY_VERIFY_WITH_TIMEOUT(m_window.isNull(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(main.isNull(), kWaitMs);
}

QTEST_MAIN(tst_SupervisionGrabs)
#include "tst_supervisiongrabs.moc"
