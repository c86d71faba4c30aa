/*
 * Drives the frameless dialogs and their shadow, mask and fade helpers as real widgets, and
 * compares geometry, visibility, signals and grabbed pixels with values worked out by hand. The
 * skin is applied once before the tests, and after that each test builds its own widgets, so no
 * dialog outlives the test that made it. Input is either posted straight to a widget or made by
 * moving the real cursor. Checks that depend on the window system or on timers wait for exposure,
 * a signal or a state change first.
 */
#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/CustomAroundShadowEffect.h"
#include "Common/MaskLayerDlg.h"
#include "Common/MaskLayerWidget.h"
#include "Common/MovableFramelessDlg.h"
#include "Common/OpacityAniDlg.h"
#include "Common/RoundCornerDlg.h"
#include "Common/ShadowDlg.h"
#include "Common/ShadowView.h"
#include "SkinTestSupport.h"

#include <QCursor>
#include <QDesktopWidget>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace LS;

namespace {

// Inherits the constructors and opens up the content frame, which outside code cannot reach. The
// returned pointer is borrowed and is good only while the dialog lives.
class ProbeShadowDlg : public ShadowDlg
{
public:
    using ShadowDlg::ShadowDlg;
    QFrame *content() const { return m_contentFrame; }
};

// Counts the window-button operations a click reaches.
class ButtonProbeDlg : public MovableFramelessDlg
{
public:
    using MovableFramelessDlg::MovableFramelessDlg;
    int closes = 0;
    int minimizes = 0;

protected:
    // Neither override calls its base version, so a click is only counted here. Since the closed
    // signal is still expected once per click, it has to come from outside this handler.
    void OnCloseClicked() override { ++closes; }
    void OnMinimizeClicked() override { ++minimizes; }
};

// Searches the whole child tree by object name and gives null when there is no match. The tests
// use that null to prove that a button was not created.
QPushButton *btn(QWidget *dlg, const char *name)
{
    return dlg->findChild<QPushButton *>(QLatin1String(name));
}

// The type in the search matters: only a QLabel with this name matches. The result is widened to
// QWidget because the callers need no more than geometry and visibility.
QWidget *maskLabel(QWidget *dlg, const char *name)
{
    return dlg->findChild<QLabel *>(QLatin1String(name));
}

} // namespace

// Qt Test runs a slot once per row of the table built by the slot with the same name plus "_data".
// A column name must therefore match the variable in QFETCH exactly, and its type must match too.
class tst_FramelessDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void dragging_data();
    void dragging();
    void keyFiltering_data();
    void keyFiltering();
    void centerToParent_data();
    void centerToParent();
    void windowButtons();
    void hoverZone_data();
    void hoverZone();
    void btnSizeActsOnFirstButton();
    void shadowDlgContentFillsDialog();
    void staysOnTopOverFullScreenClassroom_data();
    void staysOnTopOverFullScreenClassroom();
    void maskFollowsDialog();
    void maskWidget();
    void shadowEffectBounds();
    void shadowViewFrame();
    void roundCornerMask();
    void fadingDialog_data();
    void fadingDialog();
};

void tst_FramelessDlg::initTestCase()
{
    // Has to come before any dialog is built, because windowButtons expects button sizes that come
    // from the style sheet.
    Test::applySkin();
}

void tst_FramelessDlg::dragging_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("movable");
    QTest::addColumn<bool>("moves");

    // The rows pin the drag strip's lower edge: a press at y = 40 still drags and one at y = 41
    // does not. Buttons travel as int and are cast back in the test.
    QTest::newRow("left in strip") << QPoint(100, 10) << int(Qt::LeftButton) << true << true;
    QTest::newRow("left at last strip row")
        << QPoint(100, 40) << int(Qt::LeftButton) << true << true;
    QTest::newRow("left below strip") << QPoint(100, 41) << int(Qt::LeftButton) << true << false;
    QTest::newRow("right in strip") << QPoint(100, 10) << int(Qt::RightButton) << true << false;
    QTest::newRow("not movable") << QPoint(100, 10) << int(Qt::LeftButton) << false << false;
}

void tst_FramelessDlg::dragging()
{
    QFETCH(QPoint, press);
    QFETCH(int, button);
    QFETCH(bool, movable);
    QFETCH(bool, moves);

    MovableFramelessDlg dlg;
    dlg.SetMovable(movable);
    dlg.resize(300, 200);
    dlg.move(100, 100);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Read after exposure rather than assumed to be (100, 100), since a window manager may place
    // the window elsewhere. The later checks are all relative to this point.
    const QPoint start = dlg.pos();

    // The pointer moves by `delta` on the screen while the button is held.
    auto moveBy = [&dlg](QPoint globalFrom, QPoint delta, Qt::MouseButtons held) {
        const QPoint global = globalFrom + delta;
        // The local position is worked out anew from the dialog's current place, because the
        // dialog slides under the pointer. After a first drag step of (30, 20) the pointer is back
        // over the pixel that was pressed. A move event names no button of its own; the held ones
        // go in the buttons argument.
        QMouseEvent move(QEvent::MouseMove, dlg.mapFromGlobal(global), global, Qt::NoButton, held,
                         Qt::NoModifier);
        // Delivery is synchronous, so the position can be compared without running the event loop.
        QApplication::sendEvent(&dlg, &move);
        return global;
    };
    const QPoint delta(30, 20);
    QTest::mousePress(&dlg, Qt::MouseButton(button), Qt::NoModifier, press);
    QPoint global = moveBy(dlg.mapToGlobal(press), delta, Qt::MouseButton(button));
    // The second step starts where the first ended, so the dialog must follow the pointer by the
    // full (60, 40). A drag that lost or doubled a step would end elsewhere.
    global = moveBy(global, delta, Qt::MouseButton(button));
    QTest::mouseRelease(&dlg, Qt::MouseButton(button), Qt::NoModifier, dlg.mapFromGlobal(global));
    QCOMPARE(dlg.pos(), moves ? start + 2 * delta : start);

    // After the release, moving the pointer no longer drags.
    const QPoint afterRelease = dlg.pos();
    // Continues from the last pointer position with no button held, so a drag state left over
    // after the release would show up as a shift of (30, 20).
    moveBy(global, delta, Qt::NoButton);
    QCOMPARE(dlg.pos(), afterRelease);
}

void tst_FramelessDlg::keyFiltering_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("escapeEnabled");
    QTest::addColumn<bool>("enterEnabled");
    QTest::addColumn<bool>("rejects");
    QTest::addColumn<bool>("pressesDefault");
    // Compared only in rows where the key neither rejects the dialog nor presses the default
    // button.
    QTest::addColumn<bool>("swallowed");

    QTest::newRow("escape blocked")
        << int(Qt::Key_Escape) << false << false << false << false << true;
    QTest::newRow("escape enabled")
        << int(Qt::Key_Escape) << true << false << true << false << true;
    QTest::newRow("return blocked")
        << int(Qt::Key_Return) << false << false << false << false << true;
    QTest::newRow("enter blocked")
        << int(Qt::Key_Enter) << false << false << false << false << true;
    QTest::newRow("return enabled")
        << int(Qt::Key_Return) << false << true << false << true << true;
    // Both enable flags are on here, which shows that neither of them lets the space key through.
    QTest::newRow("space always blocked")
        << int(Qt::Key_Space) << true << true << false << false << true;
    QTest::newRow("letter passes on")
        << int(Qt::Key_A) << false << false << false << false << false;
}

void tst_FramelessDlg::keyFiltering()
{
    QFETCH(int, key);
    QFETCH(bool, escapeEnabled);
    QFETCH(bool, enterEnabled);
    QFETCH(bool, rejects);
    QFETCH(bool, pressesDefault);
    QFETCH(bool, swallowed);

    MovableFramelessDlg dlg;
    dlg.SetEscapeEnable(escapeEnabled);
    dlg.SetEnterEnable(enterEnabled);
    auto *defaultBtn = new QPushButton(QStringLiteral("ok"), &dlg);
    // QDialog answers Return and Enter by clicking its visible default button, so a click on this
    // one shows that the key got through to the base class.
    defaultBtn->setDefault(true);
    QSignalSpy clicked(defaultBtn, &QPushButton::clicked);
    QSignalSpy rejected(&dlg, &QDialog::rejected);
    // The dialog has to be on screen: QDialog skips a default button that is not visible, and the
    // "return enabled" row would then see no click.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    // A new key event starts out accepted. Clearing that first means an accepted event afterwards
    // was taken during delivery, while the letter key must come back still not accepted.
    event.setAccepted(false);
    QApplication::sendEvent(&dlg, &event);

    QCOMPARE(rejected.count(), rejects ? 1 : 0);
    QCOMPARE(clicked.count(), pressesDefault ? 1 : 0);
    // Once the dialog was rejected or the button clicked, that signal already shows what became of
    // the key, so the accepted flag is left alone.
    if (!rejects && !pressesDefault)
        QCOMPARE(event.isAccepted(), swallowed);
}

void tst_FramelessDlg::centerToParent_data()
{
    QTest::addColumn<QPoint>("parentOffset"); // from the available area's top-left
    QTest::addColumn<QSize>("parentSize");
    QTest::addColumn<QSize>("dlgSize");
    QTest::addColumn<QString>("expect"); // which rule places the dialog

    // Relative to the available area, the dialog goes to x = 100 + (400 - 200) / 2 = 200 and y =
    // 100 + (300 - 100) / 2 = 200.
    QTest::newRow("centred") << QPoint(100, 100) << QSize(400, 300) << QSize(200, 100) << "centre";
    // The gaps are 201 and 201, and integer division makes both halves 100, so the place is the
    // same as in the row above.
    QTest::newRow("odd gap truncates")
        << QPoint(100, 100) << QSize(401, 301) << QSize(200, 100) << "centre";
    // Centring gives (-300 + 100, -200 + 100) = (-200, -100), outside on both axes, so both are
    // pulled back to the corner.
    QTest::newRow("past left and top")
        << QPoint(-300, -200) << QSize(400, 300) << QSize(200, 100) << "topleft";
    // The 10000 is only a placeholder; the test replaces it once the screen width is known.
    QTest::newRow("past right edge")
        << QPoint(10000, 100) << QSize(400, 300) << QSize(200, 100) << "right";
    // On a screen lower than the dialog both vertical edges overflow. The bottom rule is expected
    // to win, which puts the top of the dialog above the screen.
    QTest::newRow("taller than screen")
        << QPoint(100, 100) << QSize(400, 300) << QSize(200, 5000) << "bottom";
}

void tst_FramelessDlg::centerToParent()
{
    QFETCH(QPoint, parentOffset);
    QFETCH(QSize, parentSize);
    QFETCH(QSize, dlgSize);
    QFETCH(QString, expect);

    QWidget parent;
    const QRect avail = QApplication::desktop()->availableGeometry(&parent);
    // Half of the parent hangs over the right edge. The centred dialog starts at width - 200 + 100
    // = width - 100, so half of its 200 pixels would be off the screen.
    if (expect == QLatin1String("right"))
        parentOffset.setX(avail.width() - parentSize.width() / 2);
    parent.setGeometry(QRect(avail.topLeft() + parentOffset, parentSize));
    auto *child = new QWidget(&parent); // a dialog over an inner widget centres on its window
    MovableFramelessDlg dlg(child);
    // The size is fixed before showing, because the expected place is computed from it and is
    // compared straight after show(), with no event loop in between.
    dlg.setFixedSize(dlgSize);
    dlg.show();

    const QRect top(parent.pos(), parent.size()); // the window's position includes its frame
    const QPoint centred(top.x() + (top.width() - dlgSize.width()) / 2,
                         top.y() + (top.height() - dlgSize.height()) / 2);
    // Each rule overrides only the axis it concerns, except "topleft", which replaces both.
    // QRect::right() and bottom() are the last pixel inside, so a dialog placed by them stops one
    // pixel short of the edge.
    QPoint want = centred;
    if (expect == QLatin1String("topleft"))
        want = avail.topLeft();
    else if (expect == QLatin1String("right"))
        want.setX(avail.right() - dlgSize.width());
    else if (expect == QLatin1String("bottom"))
        want.setY(avail.bottom() - dlgSize.height());
    QCOMPARE(dlg.pos(), want);

    // Without a parent the dialog stays where it was put.
    MovableFramelessDlg lone;
    lone.resize(100, 100);
    lone.move(avail.topLeft() + QPoint(33, 44));
    lone.show();
    QCOMPARE(lone.pos(), avail.topLeft() + QPoint(33, 44));
}

void tst_FramelessDlg::windowButtons()
{
    ButtonProbeDlg dlg;
    dlg.SetDisplayBtns(MovableFramelessDlg::CloseBtn | MovableFramelessDlg::MinimizeBtn);
    dlg.resize(300, 200);
    QSignalSpy closed(&dlg, &MovableFramelessDlg::closed);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    QPushButton *close = btn(&dlg, "CommonWndCloseBtnMac");
    QPushButton *min = btn(&dlg, "CommonWndMinBtnMac");
    QVERIFY(close && min);
    // Only the requested buttons may exist, so the lookup for the full-screen one must give null.
    QVERIFY(!btn(&dlg, "WndFullScreenBtnMac"));
    // Without focus the window buttons stay out of the tab order and do not take keys away from
    // the dialog's own controls.
    QCOMPARE(close->focusPolicy(), Qt::NoFocus);
    // 12-pixel buttons from the style sheet, centred in the 40-pixel strip, 8 apart.
    QCOMPARE(close->geometry(), QRect(15, 14, 12, 12));
    // Across, 15 + 12 + 8 = 35; down, (40 - 12) / 2 = 14. The mask labels below must cover the
    // same rectangles, since they stand in for the buttons while those are hidden.
    QCOMPARE(min->geometry(), QRect(35, 14, 12, 12));
    QCOMPARE(maskLabel(&dlg, "CloseBtnMask")->geometry(), QRect(15, 14, 12, 12));
    QCOMPARE(maskLabel(&dlg, "MinBtnMask")->geometry(), QRect(35, 14, 12, 12));

    close->click();
    min->click();
    QCOMPARE(dlg.closes, 1);
    // Counted although the overridden handler emits nothing.
    QCOMPARE(closed.count(), 1);
    QCOMPARE(dlg.minimizes, 1);

    // Closing by other means does not report the close button.
    dlg.close();
    QCOMPARE(closed.count(), 1);
}

void tst_FramelessDlg::hoverZone_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<bool>("near");

    // Together the rows describe a corner zone 80 wide and 30 high whose far edges are exclusive:
    // x = 79 and y = 29 are in, x = 80 or y = 30 is out.
    QTest::newRow("origin") << QPoint(0, 0) << true;
    QTest::newRow("last corner pixel") << QPoint(79, 29) << true;
    QTest::newRow("one right") << QPoint(80, 10) << false;
    QTest::newRow("one below") << QPoint(10, 30) << false;
    QTest::newRow("far") << QPoint(200, 150) << false;
}

void tst_FramelessDlg::hoverZone()
{
    QFETCH(QPoint, pointer);
    QFETCH(bool, near);

    MovableFramelessDlg dlg;
    dlg.SetDisplayBtns(MovableFramelessDlg::CloseBtn | MovableFramelessDlg::MinimizeBtn |
                       MovableFramelessDlg::FullScreenBtn);
    dlg.resize(300, 200);
    // Moves the dialog away from the screen's corner, so that the real cursor can reach the points
    // used below.
    dlg.move(200, 150);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QPushButton *close = btn(&dlg, "CommonWndCloseBtnMac");
    QPushButton *full = btn(&dlg, "WndFullScreenBtnMac");
    QPushButton *leave = btn(&dlg, "WndLeaveFullScreenBtnMac");
    QWidget *closeMask = maskLabel(&dlg, "CloseBtnMask");
    QWidget *fullMask = maskLabel(&dlg, "FullScreenBtnMask");
    QVERIFY(close && full && leave && closeMask && fullMask);

    // Start from the opposite state so that the poll has to change it.
    QCursor::setPos(dlg.mapToGlobal(near ? QPoint(250, 150) : QPoint(5, 5)));
    // Visibility follows a poll of the cursor and not an event sent here, so the check keeps the
    // event loop running for up to two seconds.
    QTRY_COMPARE_WITH_TIMEOUT(close->isVisible(), !near, 2000);
    QCursor::setPos(dlg.mapToGlobal(pointer));
    QTRY_COMPARE_WITH_TIMEOUT(close->isVisible(), near, 2000);
    // These are read at once, without another wait: masks and buttons must switch in the same step
    // as the close button.
    QCOMPARE(closeMask->isVisible(), !near);
    QCOMPARE(fullMask->isVisible(), !near);
    QCOMPARE(full->isVisible(), near);
    // Outside full screen the leave button stays hidden wherever the pointer is.
    QVERIFY(!leave->isVisible());

    if (!near)
        return;
    // In full screen the leave button takes the full-screen button's place.
    dlg.SetWindowState(MovableFramelessDlg::FullScreen);
    // The pointer is still in the corner zone, so the buttons are in their visible state and only
    // the choice between these two changes.
    QTRY_VERIFY_WITH_TIMEOUT(leave->isVisible() && !full->isVisible(), 2000);
    QCOMPARE(leave->pos(), full->pos());
}

void tst_FramelessDlg::btnSizeActsOnFirstButton()
{
    MovableFramelessDlg dlg;
    dlg.SetDisplayBtns(MovableFramelessDlg::CloseBtn | MovableFramelessDlg::MinimizeBtn |
                       MovableFramelessDlg::FullScreenBtn);
    // With several bits set only one button is resized. Close wins over minimize here, and full
    // screen wins over minimize in the next call, which leaves the minimize button at its default
    // minimum of (0, 0).
    dlg.SetBtnSize(MovableFramelessDlg::CloseBtn | MovableFramelessDlg::MinimizeBtn, QSize(20, 20));
    dlg.SetBtnSize(MovableFramelessDlg::MinimizeBtn | MovableFramelessDlg::FullScreenBtn,
                   QSize(16, 16));
    dlg.SetBtnSize(8, QSize(30, 30)); // no button bit: nothing
    QCOMPARE(btn(&dlg, "CommonWndCloseBtnMac")->minimumSize(), QSize(20, 20));
    QCOMPARE(btn(&dlg, "WndFullScreenBtnMac")->minimumSize(), QSize(16, 16));
    QCOMPARE(btn(&dlg, "CommonWndMinBtnMac")->minimumSize(), QSize(0, 0));
}

void tst_FramelessDlg::shadowDlgContentFillsDialog()
{
    QWidget parent;
    ProbeShadowDlg withParent(&parent);
    ProbeShadowDlg alone;
    QCOMPARE(withParent.shadowWidth(), 0);
    QVERIFY(withParent.windowFlags().testFlag(Qt::Tool));
    // Qt::Tool is a window type made of several bits, and testFlag also holds for a type such as
    // Qt::SplashScreen that contains them all. Comparing windowType() settles it.
    QVERIFY(!alone.windowFlags().testFlag(Qt::Tool) || alone.windowType() != Qt::Tool);
    QVERIFY(withParent.windowFlags().testFlag(Qt::FramelessWindowHint));

    withParent.resize(320, 240);
    withParent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&withParent));
    QCOMPARE(withParent.content()->geometry(), withParent.rect());
    const QImage shot = withParent.grab().toImage();
    // The two opposite corners are the pixels that a shadow rim or a rounded edge would change
    // first. In a 320 x 240 dialog the last one is (319, 239).
    QCOMPARE(shot.pixelColor(0, 0), QColor(Qt::white));
    QCOMPARE(shot.pixelColor(319, 239), QColor(Qt::white));
}

void tst_FramelessDlg::staysOnTopOverFullScreenClassroom_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("visible box") << true;
    QTest::newRow("hidden box") << false;
}

// Changing a widget's window flags hides it in Qt. A visible box must therefore be shown again
// after each switch, while a hidden one must not pop up because of it.
void tst_FramelessDlg::staysOnTopOverFullScreenClassroom()
{
    QFETCH(bool, shown);

    ClassroomWindow classroom;
    auto *inner = new QWidget(&classroom);
    // The dialog's parent is a widget inside the classroom window, so the link to the window has
    // to be found through the parent chain. The second dialog has no parent and serves as the
    // control.
    ShadowDlg dlg(inner);
    ShadowDlg other(nullptr);
    classroom.show();
    if (shown)
        dlg.show();

    emit classroom.signal_enterFullScreen();
    QVERIFY(dlg.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(dlg.isVisible(), shown);
    // The on-top hint must be added to the existing flags, not replace them.
    QVERIFY(dlg.windowFlags().testFlag(Qt::Tool));
    QVERIFY(!other.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    emit classroom.signal_restoreNormalWindow();
    QVERIFY(!dlg.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(dlg.isVisible(), shown);
}

void tst_FramelessDlg::maskFollowsDialog()
{
    QWidget parent;
    auto *layout = new QVBoxLayout(&parent);
    layout->setContentsMargins(5, 6, 7, 8);
    parent.resize(400, 300);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));

    // Both pointers are QPointers because the test ends by checking deletion: they turn null when
    // their object is destroyed.
    QPointer<MaskLayerDlg> dlg = new MaskLayerDlg(&parent);
    QPointer<QFrame> mask = parent.findChild<QFrame *>(QStringLiteral("MaskLayerFrame"));
    QVERIFY(mask);
    QCOMPARE(mask->parentWidget(), &parent);
    // The mask fills the parent minus the layout margins. From corner (5, 6) to corner (392, 291)
    // it is 388 x 286, which is 400 - 5 - 7 by 300 - 6 - 8.
    QCOMPARE(mask->geometry(), QRect(QPoint(5, 6), QPoint(400 - 1 - 7, 300 - 1 - 8)));
    QVERIFY(!mask->isVisible());

    dlg->show();
    QVERIFY(mask->isVisible());
    dlg->hide();
    QVERIFY(!mask->isVisible());

    dlg->SetMaskEnabled(false);
    dlg->show();
    QVERIFY(!mask->isVisible());
    // Hidden again before the mask is switched back on, so the next part starts with both out of
    // sight.
    dlg->hide();
    dlg->SetMaskEnabled(true);

    // Moved to another parent, the mask follows and covers it whole; the box
    // stays a window of its own.
    QWidget other;
    other.resize(200, 100);
    // In QWidget this overload clears the window type, which would embed the box in its new
    // parent. The check on isWindow() guards against that.
    dlg->setParent(&other);
    QCOMPARE(mask->parentWidget(), &other);
    QCOMPARE(mask->size(), QSize(200, 100));
    QVERIFY(dlg->isWindow());

    delete dlg;
    // The mask is a child of the other widget, which is still alive, so the dialog has to delete
    // it itself, and at once, since no event loop runs here.
    QVERIFY(!mask);
}

void tst_FramelessDlg::maskWidget()
{
    QWidget window;
    window.resize(400, 300);
    auto *panel = new MaskLayerWidget(&window);
    panel->setGeometry(100, 100, 50, 50);
    // An explicitly hidden child stays hidden when its window is shown, so the panel and its mask
    // appear only on the later show().
    panel->hide();
    QFrame *mask = window.findChild<QFrame *>(QStringLiteral("MaskLayerFrame"));
    QVERIFY(mask);
    // Until a rectangle is set the mask covers the whole window.
    QCOMPARE(mask->geometry(), QRect(0, 0, 400, 300));
    panel->SetMaskRect(QRect(10, 10, 100, 100));
    QCOMPARE(mask->geometry(), QRect(10, 10, 100, 100));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    panel->show();
    QVERIFY(mask->isVisible());
    // The panel is above its own mask.
    QCOMPARE(window.childAt(120, 120), panel);
    panel->hide();
    QVERIFY(!mask->isVisible());

    // A panel deleted while shown leaves no darkened window behind.
    panel->show();
    delete panel;
    // The mask is read after the panel is gone, so it must outlive the panel and merely be hidden.
    QVERIFY(!mask->isVisible());
}

void tst_FramelessDlg::shadowEffectBounds()
{
    CustomAroundShadowEffect effect(nullptr);
    const QRectF r(10, 10, 100, 50);
    // The bounds grow on each side by blur radius plus distance, 14 by default. With 2.0 and 0.5
    // set below the growth is 2.5, and with both at zero the rectangle is unchanged.
    QCOMPARE(effect.boundingRectFor(r), r.adjusted(-14, -14, 14, 14));
    // setProperty() returns true only for a declared property; an unknown name would become a
    // dynamic one and give false.
    QVERIFY(effect.setProperty("_blurRadius", 2.0));
    QVERIFY(effect.setProperty("_distance", 0.5));
    QCOMPARE(effect.boundingRectFor(r), r.adjusted(-2.5, -2.5, 2.5, 2.5));
    effect.setBlurRadius(0);
    effect.setDistance(0);
    QCOMPARE(effect.boundingRectFor(r), r);

    // Drawn on a widget, the shadow darkens the area around it.
    QWidget canvas;
    canvas.resize(200, 200);
    canvas.setStyleSheet(QStringLiteral("background: white;"));
    auto *card = new QFrame(&canvas);
    card->setStyleSheet(QStringLiteral("background: white;"));
    card->setGeometry(50, 50, 100, 100);
    auto *shadow = new CustomAroundShadowEffect(card);
    shadow->setColor(QColor(0, 0, 0, 255));
    // The widget takes ownership of the effect.
    card->setGraphicsEffect(shadow);
    const QImage shot = canvas.grab().toImage();
    // The card begins at x = 50, so x = 46 lies 4 pixels outside it, within the 14-pixel reach.
    // The point (5, 5) is 45 pixels away and must stay untouched.
    QVERIFY(shot.pixelColor(46, 100).lightness() < 250);
    QCOMPARE(shot.pixelColor(100, 100), QColor(Qt::white));
    QCOMPARE(shot.pixelColor(5, 5), QColor(Qt::white));
}

void tst_FramelessDlg::shadowViewFrame()
{
    ShadowView view;
    view.resize(120, 80);
    auto *content = view.findChild<QFrame *>(QStringLiteral("ShadowViewContent"));
    QVERIFY(content);
    view.show();
    QCOMPARE(content->geometry(), QRect(5, 5, 110, 70));
    const QImage shot = view.grab().toImage();
    // A faint shadow in the 5-pixel rim, white inside it.
    QVERIFY(shot.pixelColor(4, 40).alpha() > 0);
    // A fully transparent pixel reads as black and would pass this check alone, which is why alpha
    // is tested first.
    QVERIFY(shot.pixelColor(4, 40).lightness() < 255);
    QCOMPARE(shot.pixelColor(5, 40), QColor(Qt::white));
    // The last content pixel: 5 + 110 - 1 = 114 and 5 + 70 - 1 = 74.
    QCOMPARE(shot.pixelColor(114, 74), QColor(Qt::white));
}

void tst_FramelessDlg::roundCornerMask()
{
    RoundCornerDlg dlg;
    dlg.SetRadius(10);
    dlg.setFixedSize(100, 60);
    dlg.show();
    const QRegion mask = dlg.mask();
    // With radius 10 the corner pixel is about 14 from the arc's centre at (10, 10), so it is cut
    // off. The points in the middle of the top and left edges lie on straight parts and stay.
    QVERIFY(!mask.contains(QPoint(0, 0)));
    QVERIFY(!mask.contains(QPoint(99, 59)));
    QVERIFY(mask.contains(QPoint(50, 30)));
    QVERIFY(mask.contains(QPoint(50, 0)));
    QVERIFY(mask.contains(QPoint(0, 30)));
}

void tst_FramelessDlg::fadingDialog_data()
{
    QTest::addColumn<bool>("autoShow");
    QTest::newRow("fades in") << true;
    QTest::newRow("auto show off") << false;
}

void tst_FramelessDlg::fadingDialog()
{
    QFETCH(bool, autoShow);
    QWidget parent;
    parent.setGeometry(100, 100, 400, 300);
    parent.show();
    OpacityAniDlg dlg(&parent);
    dlg.setAutoShowAni(autoShow);
    dlg.resize(100, 100);
    dlg.move(0, 0);
    QSignalSpy shown(&dlg, &OpacityAniDlg::showAniFinished);
    dlg.show();
    if (autoShow) {
        QVERIFY(shown.wait(2000));
        // Centring over the parent gives about (250, 200), so (0, 0) would mean that it did not
        // happen.
        QVERIFY(dlg.pos() != QPoint(0, 0)); // centred as usual
    } else {
        // Waits the full 200 ms to show that no animation ran. The dialog also stays where it was
        // put, so centring is tied to the same switch.
        QVERIFY(!shown.wait(200));
        QCOMPARE(dlg.pos(), QPoint(0, 0));
    }
    // Closing waits for the fade-out, then closes.
    QElapsedTimer clock;
    clock.start();
    // close() has to block until the fade is over: the dialog is already hidden when it returns.
    // The lower time limit below tells a real fade from an immediate close.
    QVERIFY(dlg.close());
    QVERIFY(!dlg.isVisible());
    QVERIFY(clock.elapsed() >= 40);
}

QTEST_MAIN(tst_FramelessDlg)
#include "tst_framelessdlg.moc"
