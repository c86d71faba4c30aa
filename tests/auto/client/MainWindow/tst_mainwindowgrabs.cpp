// The main window as a person sees it under X, with the application's style sheet
// and fonts: the window with the settings panel open, the options menu, the nick-name
// dialog, the name prompt and the about box. The pictures land in widget-grabs/.

#include "../Common/SkinTestSupport.h"
#include "MainWindow/AboutDlg.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/NavMenuWidget.h"
#include "MainWindow/NavNamedButton.h"
#include "MainWindow/NavWidget.h"
#include "MainWindow/NickSettingDialog.h"
#include "MainWindow/UserSettingWidget.h"

#include "ClassroomWindow/OurVeltro.h"
#include "Common/CustomEditBox.h"
#include "Common/CustomInputDlg.h"
#include "Common/RoundImgLabel.h"
#include "UserConfig.h"

#include "LocalService.h"
#include "RoomFixture.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextLayout>

using namespace LS;
using LS::Test::RoomFixture;

namespace {

// Upper limit for the polling waits; a condition that comes true sooner ends its wait at once, so
// the full time is spent only on failure.
constexpr int kWaitMs = 10000;

using LS::Test::drawnWithRealGlyphs;

// The label shows all of its text, inside `frame`.
bool shownWhole(const QLabel *label, const QWidget *frame)
{
    // mapTo() needs `frame` to be an ancestor of the label; the result is the label's rectangle in
    // the frame's own coordinates.
    const QRect area(label->mapTo(frame, QPoint(0, 0)), label->size());
    // Being inside the frame is not enough: a label 80 wide whose text asks for 90 is cut off, so
    // the width is checked against the size hint too.
    return label->isVisible() && label->width() >= label->sizeHint().width() &&
           frame->rect().contains(area);
}

// Counts the matching pixels of `area`, given in image coordinates. QRect's bottom() and right()
// are the last row and column inside it, hence `<=`: a 10 by 10 area at (5, 5) visits 5 to 14 both
// ways, and an empty one counts 0.
int pixelsWhere(const QImage &image, const QRect &area, const std::function<bool(QColor)> &match)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (match(image.pixelColor(x, y)))
                ++count;
        }
    }
    return count;
}

// Grabs the whole screen and cuts `area` out of it, so separate top-level windows appear as they
// overlap. Global coordinates serve directly as image coordinates, which holds while the primary
// screen starts at (0, 0) with a pixel ratio of 1.
QImage grabScreen(const QRect &area)
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(area).convertToFormat(
        QImage::Format_RGB32);
}

// A failing QVERIFY in here marks the running test as failed but returns only from this helper;
// the calling test goes on.
void save(const QImage &image, const QString &name)
{
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/") + name));
}

// The window's client area in global coordinates, without the title bar or borders a window
// manager adds.
QRect frameOf(const QWidget *window)
{
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

} // namespace

// The tests share one main window and run in the order of their declaration. Each one closes what
// it opened, because the next expects the plain window, and the settings panel in particular is
// toggled rather than opened.
class tst_MainWindowGrabs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void mainWindowWithSettingsPanel();
    void optionsMenu();
    void nickNameDialog();
    void namePrompt();
    void aboutBox();

private:
    RoomFixture m_room;
    // Becomes null if the window is destroyed elsewhere or was never made, so cleanupTestCase()
    // can delete it in either case.
    QPointer<MainWindow> m_window;
};

// The order matters: the service runs first, then the style sheet is set, and the photo address is
// stored before the window is built. The last wait ends once the navigation bar has a path for the
// picture.
void tst_MainWindowGrabs::initTestCase()
{
    QVERIFY(m_room.start(RoomFixture::Push));
    // The application's style sheet, as the client loads it (the fixture loaded the texts).
    QFile css(QStringLiteral(":/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));

    // A profile picture named as the service names them, served by the local service.
    QImage picture(120, 120, QImage::Format_RGB32);
    picture.fill(QColor(0xF5, 0xA6, 0x23));
    {
        // The inner block ends the painter before the picture is encoded below.
        QPainter painter(&picture);
        QFont font = painter.font();
        font.setPixelSize(64);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("王"));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QString name =
        QStringLiteral("avatar_") +
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()) +
        QStringLiteral(".png");
    // The handler outlives this function, so it holds its own copy of the bytes. Matching by
    // prefix spares it from knowing the hashed file name.
    m_room.service()->addPrefixHandler(QStringLiteral("GET"), QStringLiteral("/grab-avatars/"),
                                       [bytes](const Test::RecordedRequest &) {
                                           Test::ScriptedReply reply;
                                           reply.body = bytes;
                                           reply.setHeader("Content-Type", "image/png");
                                           return reply;
                                       });
    UserConfig::Get()->SetPhotoUrl(m_room.baseUrl() + QStringLiteral("grab-avatars/") + name);

    m_window = new MainWindow;
    m_window->move(40, 40);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->navWidget()->avatarPath().isEmpty(), kWaitMs);
}

// The window goes first, then objects waiting in deleteLater(), and the service last, so that none
// of them is torn down after the service has stopped.
void tst_MainWindowGrabs::cleanupTestCase()
{
    delete m_window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_room.stop();
}

void tst_MainWindowGrabs::mainWindowWithSettingsPanel()
{
    NavWidget *nav = m_window->navWidget();
    nav->ShowAvatarSettingDlg();
    UserSettingWidget *panel = nav->userSetting();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    // The pictures arrive some time after the widgets are shown; grabbing before both labels have
    // a pixmap would miss the orange looked for below.
    QTRY_VERIFY_WITH_TIMEOUT(!panel->avatar()->pixmap(Qt::ReturnByValue).isNull(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!nav->avatar()->pixmap(Qt::ReturnByValue).isNull(), kWaitMs);
    // An exposed window need not have its final contents on the screen yet, so painting gets a
    // moment before the grab.
    QTest::qWait(300);

    // The panel may reach beyond the main window, so the grab covers both; the top left corner of
    // this union is the image's origin.
    const QRect area = frameOf(m_window) | frameOf(panel);
    const QImage image = grabScreen(area);
    save(image, QStringLiteral("main-window-settings.png"));

    // The panel's texts are whole, inside the panel, and drawn with real glyphs.
    const QLabel *nick = panel->nickNameLabel();
    QCOMPARE(nick->text(), QStringLiteral("王老师"));
    QVERIFY(shownWhole(nick, panel));
    QVERIFY(drawnWithRealGlyphs(nick, nick->text()));
    const auto *account = panel->findChild<QLabel *>(QStringLiteral("UserSettingAccount"));
    QVERIFY(shownWhole(account, panel));
    QVERIFY(panel->rect().contains(QRect(panel->uploadBtn()->pos(), panel->uploadBtn()->size())));
    QVERIFY(panel->uploadBtn()->width() >= panel->uploadBtn()->sizeHint().width());
    QVERIFY(drawnWithRealGlyphs(panel->uploadBtn(), panel->uploadBtn()->text()));
    // mapTo() gives panel coordinates however deeply the button is nested, where pos() would be
    // relative to its direct parent.
    const QRect nickRow(panel->editBtn()->mapTo(panel, QPoint(0, 0)), panel->editBtn()->size());
    QVERIFY(panel->rect().contains(nickRow));
    QVERIFY(!nickRow.intersects(QRect(nick->mapTo(panel, QPoint(0, 0)), nick->size())));

    // Dark name pixels where the nick name is, in the picture of the screen.
    const QPoint origin = panel->mapToGlobal(QPoint(0, 0)) - area.topLeft();
    const QRect nickArea(origin + nick->mapTo(panel, QPoint(0, 0)), nick->size());
    QVERIFY(pixelsWhere(image, nickArea, [](QColor c) { return c.lightness() < 120; }) > 30);
    // The picture uploaded for the profile shows in the panel (orange).
    const QRect avatarArea(origin + panel->avatar()->pos(), panel->avatar()->size());
    // The bounds bracket the fill colour set in initTestCase(), red 245, green 166, blue 35, with
    // room for smoothing at the edges. The white character does not count.
    QVERIFY(pixelsWhere(image, avatarArea, [](QColor c) {
                return c.red() > 220 && c.green() > 140 && c.green() < 190 && c.blue() < 80;
            }) > 1000);

    // The navigation bar: dark column, the checked schedule button in blue.
    const QPoint windowOrigin = m_window->mapToGlobal(QPoint(0, 0)) - area.topLeft();
    const QWidget *schedule = nav->button(NavFutureSchedule);
    const QRect scheduleArea(windowOrigin + schedule->mapTo(m_window, QPoint(0, 0)),
                             schedule->size());
    QVERIFY(pixelsWhere(image, scheduleArea,
                        [](QColor c) { return c.blue() > 200 && c.red() < 90; }) > 400);
    // Relies on the values between these two enumerators being contiguous and each having a
    // button; a type added between them is checked as well.
    for (int type = NavFutureSchedule; type <= NavOptionMenu; ++type) {
        const QWidget *button = nav->button(NavType(type));
        QVERIFY(nav->rect().contains(QRect(button->pos(), button->size())));
    }
    // The same call that opened the panel closes it again, which leaves it hidden for the tests
    // that follow.
    nav->ShowAvatarSettingDlg();
    QVERIFY(!panel->isVisible());
}

void tst_MainWindowGrabs::optionsMenu()
{
    NavWidget *nav = m_window->navWidget();
    nav->button(NavOptionMenu)->click();
    NavMenuWidget *menu = nav->menu();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::qWait(200);
    save(grabScreen(frameOf(m_window) | frameOf(menu)), QStringLiteral("main-window-menu.png"));
    for (QPushButton *entry : {menu->clearCacheBtn(), menu->logoutBtn(), menu->aboutBtn()}) {
        QVERIFY(entry->isVisible());
        // Compares with the bare text width, so style sheet padding is not part of the demand.
        QVERIFY(entry->width() >= entry->fontMetrics().horizontalAdvance(entry->text()));
        QVERIFY(drawnWithRealGlyphs(entry, entry->text()));
    }
    menu->close();
}

void tst_MainWindowGrabs::nickNameDialog()
{
    NavWidget *nav = m_window->navWidget();
    nav->ShowAvatarSettingDlg();
    nav->userSetting()->editBtn()->click();
    auto *dialog = m_window->findChild<NickSettingDialog *>();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // The trailing digit makes the name unacceptable, which brings up the hint and disables the
    // confirm button, both checked below.
    dialog->checkNickNameValidator(QStringLiteral("王老师1"));
    QTest::qWait(200);
    save(grabScreen(frameOf(m_window)), QStringLiteral("nick-name-dialog.png"));
    // Typing replaces the selected name at once.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->nameBox()->isAncestorOf(QApplication::focusWidget()), kWaitMs);
    QVERIFY(shownWhole(dialog->hintLabel(), dialog));
    QVERIFY(drawnWithRealGlyphs(dialog->hintLabel(), dialog->hintLabel()->text()));
    QVERIFY(!dialog->confirmBtn()->isEnabled());
    dialog->close();
    // Closing the dialog brings the settings panel back. The wait has to come before the next
    // call, which toggles: with the panel still hidden it would open it instead of closing it.
    QTRY_VERIFY_WITH_TIMEOUT(nav->userSetting()->isVisible(), kWaitMs);
    nav->ShowAvatarSettingDlg();
}

void tst_MainWindowGrabs::namePrompt()
{
    m_window->showNickNameSetting(CourseInfo());
    auto *prompt = m_window->findChild<CustomInputDlg *>();
    QVERIFY(prompt);
    QVERIFY(QTest::qWaitForWindowExposed(prompt));
    QTest::qWait(200);
    save(grabScreen(frameOf(m_window)), QStringLiteral("name-prompt.png"));
    const QList<QLabel *> labels = prompt->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        // shownWhole() fails for hidden labels, so those and the empty ones are left out here.
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        QVERIFY2(shownWhole(label, prompt), qPrintable(label->text()));
        QVERIFY(drawnWithRealGlyphs(label, label->text()));
    }
    prompt->close();
}

void tst_MainWindowGrabs::aboutBox()
{
    // click() works on a button that is not on screen, so the menu need not be opened first.
    m_window->navWidget()->menu()->aboutBtn()->click();
    // The dialog pointer is tested before its visibility because it can be null while the wait
    // polls.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->aboutDlg() && m_window->aboutDlg()->isVisible(), kWaitMs);
    AboutDlg *about = m_window->aboutDlg();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QTest::qWait(200);
    save(grabScreen(frameOf(m_window)), QStringLiteral("about-box.png"));
    const QList<QLabel *> labels = about->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        // Only empty labels are skipped, so a hidden label that has text fails the test.
        if (label->text().isEmpty())
            continue;
        QVERIFY2(shownWhole(label, about), qPrintable(label->text()));
        QVERIFY(drawnWithRealGlyphs(label, label->text()));
    }
    // The space bar reaches the box, whatever had the focus before: three open the credits.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), about, kWaitMs);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(m_window->findChildren<OurVeltro *>().size(), 1);
    QVERIFY(!about->isVisible());
    // Removes the credits window so that it does not stay open over the main window.
    delete m_window->findChild<OurVeltro *>();
}

// QTEST_MAIN creates the QApplication that the style sheet and widgets need; the .moc is included
// because the Q_OBJECT class lives in a .cpp file.
QTEST_MAIN(tst_MainWindowGrabs)
#include "tst_mainwindowgrabs.moc"
