/*
 * Drives the floating widgets (movable, scalable, resizable, draggable and the UIView shell) with
 * synthetic mouse events and checks their geometry, cursors and signals. Small helpers build the
 * events and hand them straight to a widget, and two probe subclasses expose hooks and state that
 * the assertions read. Most behaviour is laid out as data tables: a _data slot fills rows, and the
 * slot of the same name runs once per row with a freshly built widget. A drag is a press, some
 * moves and then a release or a Leave event, in that order, because end-of-drag reports come with
 * the last step.
 */
#include "Common/CustomAroundShadowEffect.h"
#include "Common/DraggableWidget.h"
#include "Common/MoveableWidget.h"
#include "Common/ResizableWidget.h"
#include "Common/ScalableWidget.h"
#include "Common/ScaleHelper.h"
#include "Common/UIView.h"
#include "SkinTestSupport.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using namespace LS;

namespace {

// Delivers the event synchronously, so the widget has finished reacting when this returns and the
// stack-allocated event is still alive while it is used. It bypasses window-system hit testing,
// which lets tests drive widgets that were never shown.
void sendMouse(QWidget *w,
               QEvent::Type type,
               const QPointF &local,
               const QPointF &screen,
               Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    // The local position is passed a second time as the window position, so handlers under test
    // must work from the local or the screen position. For a move, button is NoButton and the held
    // button appears in buttons, as Qt does for real moves.
    QMouseEvent ev(type, local, local, screen, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &ev);
}

// Counts the onMoveIn and onMoveOut hooks and lets a test limit where a drag may begin. With the
// default height of -1 every press position is accepted.
class ProbeMoveable : public MoveableWidget
{
public:
    using MoveableWidget::MoveableWidget;
    int ins = 0;
    int outs = 0;
    int dragAreaHeight = -1; // where a drag may start; negative: anywhere

    void onMoveIn() override { ++ins; }
    void onMoveOut() override { ++outs; }
    bool isMoveable(const QPoint &p) override
    {
        // The limit itself still counts as inside: with a height of 20, y 20 may start a drag and
        // y 21 may not.
        return dragAreaHeight < 0 || p.y() <= dragAreaHeight;
    }
};

// Forces the size cursor on, so hovering is answered with a grip shape, and exposes the scaler's
// mode so a test can check which grip a press has picked.
class ProbeScalable : public ScalableWidget
{
public:
    using ScalableWidget::ScalableWidget;
    bool isShouldShowSizeCursor() const override { return true; }
    int gripMode() const { return scaler()->scaleMode(); }
};

// Presses the left button on the widget, then moves the pointer by each step in turn.
void dragBy(QWidget *w, const QList<QPoint> &steps, const QPoint &local = QPoint(5, 5))
{
    QPoint screen(2000, 2000);
    sendMouse(w, QEvent::MouseButtonPress, local, screen, Qt::LeftButton, Qt::LeftButton);
    for (const QPoint &step : steps) {
        screen += step;
        sendMouse(w, QEvent::MouseMove, local, screen, Qt::NoButton, Qt::LeftButton);
    }
}

// The release carries screen position (0, 0), far from where the drag went. Tests that compare the
// position afterwards therefore also show that a release does not move the widget.
void releaseLeft(QWidget *w)
{
    sendMouse(w, QEvent::MouseButtonRelease, QPoint(5, 5), QPoint(), Qt::LeftButton, Qt::NoButton);
}

} // namespace

// Qt Test finds the tests through the private slots and pairs each table with its test by the
// _data suffix, so a renamed test needs its table renamed too.
class tst_FloatingWidgets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void dragStaysInBound_data();
    void dragStaysInBound();
    void dragRefused_data();
    void dragRefused();
    void boundReports_data();
    void boundReports();
    void scaleByGrip_data();
    void scaleByGrip();
    void pressOnGripWithoutMoveReportsNothing();
    void moveWithoutGripDrags();
    void hoverCursor_data();
    void hoverCursor();
    void resizableAction_data();
    void resizableAction();
    void resizableDrag_data();
    void resizableDrag();
    void resizableChildGetsArrow();
    void uiViewShell();
    void uiViewClose();
    void draggableWidget();
};

// Qt Test calls this slot once, before the first test, so the skin call comes ahead of every
// widget built here.
void tst_FloatingWidgets::initTestCase()
{
    Test::applySkin();
}

void tst_FloatingWidgets::dragStaysInBound_data()
{
    QTest::addColumn<QRect>("bound");
    QTest::addColumn<bool>("topCheck");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("step");
    QTest::addColumn<QPoint>("expected");

    // The widget is 100 x 75, and its position plus its size must stay below the area's size. At x
    // 890 a step of 10 gives 890 + 10 + 100 = 1000 and is dropped, while a step of 9 gives 999 and
    // is taken. Vertically, 520 + 4 + 75 = 599 passes and one pixel more does not.
    const QRect area(0, 0, 1000, 600);
    QTest::newRow("right edge: step dropped, not shortened")
        << area << true << QPoint(890, 100) << QPoint(10, 0) << QPoint(890, 100);
    QTest::newRow("right edge: last allowed pixel")
        << area << true << QPoint(890, 100) << QPoint(9, 0) << QPoint(899, 100);
    QTest::newRow("axes are dropped separately")
        << area << true << QPoint(890, 100) << QPoint(10, 5) << QPoint(890, 105);
    QTest::newRow("left edge") << area << true << QPoint(5, 100) << QPoint(-10, 0)
                               << QPoint(5, 100);
    QTest::newRow("bottom edge dropped")
        << area << true << QPoint(100, 520) << QPoint(0, 5) << QPoint(100, 520);
    QTest::newRow("bottom edge allowed")
        << area << true << QPoint(100, 520) << QPoint(0, 4) << QPoint(100, 524);
    QTest::newRow("top check on") << area << true << QPoint(100, 5) << QPoint(0, -10)
                                  << QPoint(100, 5);
    // Turning the check off frees the top edge alone: y may become -5 here, but the next row shows
    // that the bottom limit still holds.
    QTest::newRow("top check off")
        << area << false << QPoint(100, 5) << QPoint(0, -10) << QPoint(100, -5);
    QTest::newRow("top check off keeps the bottom")
        << area << false << QPoint(100, 520) << QPoint(0, 5) << QPoint(100, 520);
    // A null rectangle means no limit, so 100 + 5000 and 5 - 5000 are taken as they are.
    QTest::newRow("no bound area")
        << QRect() << true << QPoint(100, 5) << QPoint(5000, -5000) << QPoint(5100, -4995);
    // The area's own offset of (200, 200) plays no part. If it did, a widget at (10, 10) would
    // already be outside and could not move to (5, 5).
    QTest::newRow("area always starts at the parent's origin")
        << QRect(200, 200, 1000, 600) << true << QPoint(10, 10) << QPoint(-5, -5) << QPoint(5, 5);
}

void tst_FloatingWidgets::dragStaysInBound()
{
    QFETCH(QRect, bound);
    QFETCH(bool, topCheck);
    QFETCH(QPoint, start);
    QFETCH(QPoint, step);
    QFETCH(QPoint, expected);

    QWidget parent;
    parent.resize(1000, 600);
    ProbeMoveable w(&parent);
    w.setGeometry(QRect(start, QSize(100, 75)));
    w.SetBoundRect(bound);
    w.setYBoundCheckEnabled(topCheck);
    QSignalSpy moved(&w, &MoveableWidget::moved);

    dragBy(&w, {step});
    QCOMPARE(w.pos(), expected);
    releaseLeft(&w);
    // One report is expected even in rows where the step was dropped and the widget stayed put: a
    // move event during the drag is enough, whatever its effect.
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).toPoint(), expected);
}

void tst_FloatingWidgets::dragRefused_data()
{
    QTest::addColumn<bool>("movable");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("dragAreaHeight");
    QTest::addColumn<QPoint>("local");

    QTest::newRow("not movable") << false << int(Qt::LeftButton) << -1 << QPoint(5, 5);
    QTest::newRow("right button") << true << int(Qt::RightButton) << -1 << QPoint(5, 5);
    // y 21 lies one pixel beyond the drag height of 20, which ProbeMoveable::isMoveable refuses.
    QTest::newRow("outside the drag area") << true << int(Qt::LeftButton) << 20 << QPoint(5, 21);
}

void tst_FloatingWidgets::dragRefused()
{
    QFETCH(bool, movable);
    QFETCH(int, button);
    QFETCH(int, dragAreaHeight);
    QFETCH(QPoint, local);

    QWidget parent;
    parent.resize(1000, 600);
    ProbeMoveable w(&parent);
    w.setGeometry(100, 100, 100, 75);
    w.SetMovable(movable);
    w.dragAreaHeight = dragAreaHeight;
    QSignalSpy moved(&w, &MoveableWidget::moved);

    // The same button is used for press, hold and release, so the right-button row is a complete
    // drag that differs from a valid one in the button alone.
    const auto b = Qt::MouseButton(button);
    sendMouse(&w, QEvent::MouseButtonPress, local, QPoint(500, 500), b, b);
    sendMouse(&w, QEvent::MouseMove, local, QPoint(530, 540), Qt::NoButton, b);
    sendMouse(&w, QEvent::MouseButtonRelease, local, QPoint(530, 540), b, Qt::NoButton);
    QCOMPARE(w.pos(), QPoint(100, 100));
    // A refused press must not open a drag at all, so the release has nothing to report either.
    QCOMPARE(moved.count(), 0);
}

// Two kinds of report are told apart. The signals go out per step: a downward step ending below
// the line gives lower, and a level or upward step ending above it gives upper. The ins and outs
// hooks are judged once, at the end of the drag, by where the widget finished.
void tst_FloatingWidgets::boundReports_data()
{
    QTest::addColumn<int>("bound");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<QPoint>>("steps");
    QTest::addColumn<bool>("endByLeave");
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("upper");
    QTest::addColumn<int>("ins");
    QTest::addColumn<int>("outs");
    QTest::addColumn<int>("movedCount");

    const int report = MoveableWidget::EventReport;
    const QList<QPoint> downOver{{0, 20}, {0, 20}, {0, 20}, {0, 20}};
    // From y 150: 170 and 190 are above the line, 210 and 230 below.
    QTest::newRow("each step below the line reports lower")
        << 200 << report << downOver << false << 2 << 0 << 0 << 1 << 1;
    QTest::newRow("leaving the widget ends the drag too")
        << 200 << report << downOver << true << 2 << 0 << 0 << 1 << 1;
    // The steps end at y 210 and then 170, so each signal fires once. The hooks see just the final
    // place above the line: one in and no out.
    QTest::newRow("down then back up")
        << 200 << report << QList<QPoint>{{0, 60}, {0, -40}} << false << 1 << 1 << 1 << 0 << 1;
    QTest::newRow("a level step above the line reports upper")
        << 200 << report << QList<QPoint>{{10, 0}} << false << 0 << 1 << 1 << 0 << 1;
    // The steps end at 180 and then 150. The first goes down without passing the line and reports
    // nothing, and the second goes up above it and reports upper. The final position equals the
    // start, so neither hook runs, though moved is still sent.
    QTest::newRow("back where it started: no side change")
        << 200 << report << QList<QPoint>{{0, 30}, {0, -30}} << false << 0 << 1 << 0 << 0 << 1;
    // A negative bound switches the line off: no signals and no hooks, while moved still arrives.
    QTest::newRow("no evented bound") << -1 << report << downOver << false << 0 << 0 << 0 << 0 << 1;
    QTest::newRow("silent mode") << 200 << int(MoveableWidget::EventSilent) << downOver << false
                                 << 0 << 0 << 0 << 0 << 1;
    QTest::newRow("press without a move")
        << 200 << report << QList<QPoint>() << false << 0 << 0 << 0 << 0 << 0;
}

void tst_FloatingWidgets::boundReports()
{
    QFETCH(int, bound);
    QFETCH(int, mode);
    QFETCH(QList<QPoint>, steps);
    QFETCH(bool, endByLeave);

    QWidget parent;
    parent.resize(1000, 600);
    ProbeMoveable w(&parent);
    w.setGeometry(100, 150, 100, 75);
    w.SetBoundRect(QRect(0, 0, 1000, 600));
    w.SetEventedBound(bound);
    w.SetEventMode(MoveableWidget::EnventMode(mode));
    QSignalSpy lower(&w, &MoveableWidget::moveToBoudingLower);
    QSignalSpy upper(&w, &MoveableWidget::moveToBoudingUpper);
    QSignalSpy moved(&w, &MoveableWidget::moved);

    dragBy(&w, steps);
    if (endByLeave) {
        // Leave takes the place of the release here and must produce the same counts, including a
        // single moved report.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&w, &leave);
    } else {
        releaseLeft(&w);
    }

    // QTEST fetches the expected value from the named column itself, which is why these columns
    // are not fetched above.
    QTEST(int(lower.count()), "lower");
    QTEST(int(upper.count()), "upper");
    QTEST(w.ins, "ins");
    QTEST(w.outs, "outs");
    QTEST(int(moved.count()), "movedCount");
    // The row without a move leaves the spy empty, and calling last() on an empty list is not
    // allowed.
    if (!moved.isEmpty())
        QCOMPARE(moved.last().at(0).toPoint(), w.pos());
    // Lying exactly on the line counts as above, and without a bound the answer is true at any
    // height.
    QCOMPARE(w.isAboveBound(), bound < 0 || w.y() <= bound);
}

void tst_FloatingWidgets::scaleByGrip_data()
{
    QTest::addColumn<QRect>("start");
    QTest::addColumn<QPoint>("press"); // in the widget
    // Numeric grip code reported by the scaler. Each corner has its own value, while the top and
    // right borders share 5 and the left and bottom borders share 6.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QPoint>("pointer"); // in the parent
    QTest::addColumn<QRect>("expected");

    // Covers x 100 to 199 and y 100 to 174, since QRect edges are inclusive. The corner opposite
    // the grip stays fixed, and sizes below count both end pixels: for the top-left grip, a
    // pointer at (60, 70) gives 199 - 60 + 1 = 140 by 174 - 70 + 1 = 105.
    const QRect mid(100, 100, 100, 75);
    QTest::newRow("bottom-right grows from the top-left")
        << QRect(0, 0, 100, 75) << QPoint(95, 70) << 3 << QPoint(199, 149) << QRect(0, 0, 200, 150);
    // Crossing the fixed corner is handled differently by grip: bottom-right shrinks to the
    // minimum size, whereas the other three corners leave the geometry untouched.
    QTest::newRow("bottom-right past the top-left gives the minimum")
        << mid << QPoint(95, 70) << 3 << QPoint(20, 20) << QRect(100, 100, 40, 30);
    QTest::newRow("bottom-right cut at the parent")
        << QRect(300, 200, 80, 60) << QPoint(75, 55) << 3 << QPoint(500, 400)
        << QRect(300, 200, 100, 75);
    QTest::newRow("top-left grows from the bottom-right")
        << mid << QPoint(2, 2) << 1 << QPoint(60, 70) << QRect(60, 70, 140, 105);
    QTest::newRow("top-left past the bottom-right leaves it")
        << mid << QPoint(2, 2) << 1 << QPoint(250, 250) << mid;
    QTest::newRow("top-left past the fixed corner on one axis leaves it")
        << mid << QPoint(2, 2) << 1 << QPoint(60, 250) << mid;
    // The pointer is held at the parent's corner (0, 0), which leaves 200 x 175. The largest 4:3
    // size in that is 200 x 150, and keeping the bottom edge at 174 puts the top at 25.
    QTest::newRow("top-left cut at the parent")
        << mid << QPoint(2, 2) << 1 << QPoint(-100, -100) << QRect(0, 25, 200, 150);
    QTest::newRow("top-left at the parent's corner keeps the minimum")
        << QRect(0, 0, 40, 30) << QPoint(2, 2) << 1 << QPoint(-5, -5) << QRect(0, 0, 40, 30);
    QTest::newRow("top-right grows from the bottom-left")
        << mid << QPoint(95, 2) << 2 << QPoint(259, 55) << QRect(100, 55, 160, 120);
    QTest::newRow("top-right past the bottom-left leaves it")
        << mid << QPoint(95, 2) << 2 << QPoint(50, 55) << mid;
    // The height available above the fixed bottom edge is 175, and 175 * 4 / 3 rounded down gives
    // a width of 233. This row is the reason the ratio check in the test needs a tolerance.
    QTest::newRow("top-right cut at the parent")
        << mid << QPoint(95, 2) << 2 << QPoint(600, -50) << QRect(100, 0, 233, 175);
    QTest::newRow("top border scales like top-right")
        << mid << QPoint(50, 2) << 5 << QPoint(259, 55) << QRect(100, 55, 160, 120);
    QTest::newRow("right border scales like top-right")
        << mid << QPoint(97, 40) << 5 << QPoint(259, 55) << QRect(100, 55, 160, 120);
    // The pointer spans 199 - 40 + 1 = 160 columns but just 90 rows, and the expected height is
    // 120. Here the width sets the size and the height follows from the 4:3 ratio.
    QTest::newRow("bottom-left grows from the top-right")
        << mid << QPoint(2, 70) << 4 << QPoint(40, 189) << QRect(40, 100, 160, 120);
    QTest::newRow("bottom-left past the top-right leaves it")
        << mid << QPoint(2, 70) << 4 << QPoint(250, 150) << mid;
    QTest::newRow("bottom-left cut at the parent")
        << mid << QPoint(2, 70) << 4 << QPoint(-300, 400) << QRect(0, 100, 200, 150);
    QTest::newRow("left border scales like bottom-left")
        << mid << QPoint(2, 40) << 6 << QPoint(40, 189) << QRect(40, 100, 160, 120);
    QTest::newRow("bottom border scales like bottom-left")
        << mid << QPoint(50, 70) << 6 << QPoint(40, 189) << QRect(40, 100, 160, 120);
    // A pointer at x 190 would leave 10 columns, so the width stops at 40. The right edge stays at
    // 199, which puts the left edge at 160.
    QTest::newRow("shrinking below the minimum stops at it")
        << mid << QPoint(2, 70) << 4 << QPoint(190, 110) << QRect(160, 100, 40, 30);
}

void tst_FloatingWidgets::scaleByGrip()
{
    QFETCH(QRect, start);
    QFETCH(QPoint, press);
    QFETCH(int, mode);
    QFETCH(QPoint, pointer);
    QFETCH(QRect, expected);

    // Serves as both the lower size limit and the source of the 4:3 aspect ratio that scaling
    // keeps.
    const QSize minSize(40, 30);
    QWidget parent;
    parent.resize(400, 300);
    ProbeScalable w(minSize, &parent);
    w.setGeometry(start);
    QSignalSpy changed(&w, &ScalableWidget::geometryChanged);

    QMouseEvent pressEvent(QEvent::MouseButtonPress, press, press, press, Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
    // Called directly instead of through an event, so the grip can be checked before anything
    // moves.
    w.onMousePressed(&pressEvent);
    QVERIFY(w.isShouldScale());
    QCOMPARE(w.gripMode(), mode);
    // Taken from the widget's position before the move, since scaling by a left or top grip shifts
    // the origin. The move is sent with screen position (0, 0), so the result has to come from the
    // local point.
    const QPoint local = pointer - w.pos();
    sendMouse(&w, QEvent::MouseMove, local, QPoint(), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(w.geometry(), expected);

    // What every grip promises: the aspect ratio (to Qt's whole-pixel scaling), the
    // minimum size, and the parent's area.
    const QRect g = w.geometry();
    // Cross-multiplied to avoid division. For 233 x 175 the difference is 6990 - 7000, or 10 in
    // size, which is under the limit of 40.
    QVERIFY2(qAbs(g.width() * minSize.height() - g.height() * minSize.width()) <
                 qMax(minSize.width(), minSize.height()),
             qPrintable(QStringLiteral("%1x%2").arg(g.width()).arg(g.height())));
    QVERIFY(g.width() >= minSize.width() && g.height() >= minSize.height());
    QVERIFY(QRect(0, 0, 400, 300).contains(g));

    QMouseEvent releaseEvent(QEvent::MouseButtonRelease, local, local, local, Qt::LeftButton,
                             Qt::NoButton, Qt::NoModifier);
    w.onMouseReleased(&releaseEvent);
    // A change is reported once, on release, and just when the geometry really differs, so rows
    // that end where they began expect no signal.
    QCOMPARE(changed.count(), expected != start ? 1 : 0);
    QVERIFY(!w.isShouldScale());
}

void tst_FloatingWidgets::pressOnGripWithoutMoveReportsNothing()
{
    QWidget parent;
    parent.resize(400, 300);
    ProbeScalable w(QSize(40, 30), &parent);
    w.setGeometry(100, 100, 100, 75);
    QSignalSpy changed(&w, &ScalableWidget::geometryChanged);

    QMouseEvent event(QEvent::MouseButtonPress, QPointF(95, 70), QPointF(95, 70), QPointF(),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    w.onMousePressed(&event);
    QVERIFY(w.isShouldScale());
    // The same event object serves for both calls. What matters is that no move came between them,
    // so the geometry is unchanged and nothing is reported.
    w.onMouseReleased(&event);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(w.geometry(), QRect(100, 100, 100, 75));
}

void tst_FloatingWidgets::moveWithoutGripDrags()
{
    QWidget parent;
    parent.resize(400, 300);
    ProbeScalable w(QSize(40, 30), &parent);
    w.setGeometry(100, 100, 100, 75);

    QMouseEvent event(QEvent::MouseButtonPress, QPointF(50, 40), QPointF(50, 40), QPointF(),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The point (50, 40) is clear of the borders, so no grip is taken and the drag that follows
    // moves the widget at its old size instead of scaling it.
    w.onMousePressed(&event);
    QVERIFY(!w.isShouldScale());
    dragBy(&w, {QPoint(10, 20)}, QPoint(50, 40));
    QCOMPARE(w.geometry(), QRect(110, 120, 100, 75));
}

// The rows probe a 100 x 75 widget at the limits of its grip bands. On the left and top, 9 is
// still border; at the bottom, y 66 is border and y 65 is inside.
void tst_FloatingWidgets::hoverCursor_data()
{
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<int>("shape");

    QTest::newRow("top-right corner") << QPointF(95, 2) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-left corner") << QPointF(2, 70) << int(Qt::SizeBDiagCursor);
    QTest::newRow("top-left corner") << QPointF(0, 0) << int(Qt::SizeFDiagCursor);
    QTest::newRow("bottom-right corner") << QPointF(99, 74) << int(Qt::SizeFDiagCursor);
    QTest::newRow("top border") << QPointF(50, 9) << int(Qt::SizeVerCursor);
    QTest::newRow("bottom border") << QPointF(50, 66) << int(Qt::SizeVerCursor);
    QTest::newRow("left border") << QPointF(9, 40) << int(Qt::SizeHorCursor);
    QTest::newRow("right border") << QPointF(91, 40) << int(Qt::SizeHorCursor);
    QTest::newRow("inside") << QPointF(50, 40) << int(Qt::SizeAllCursor);
    QTest::newRow("just inside the bottom border") << QPointF(50, 65) << int(Qt::SizeAllCursor);
    // The position is rounded to whole pixels before the test: 9.5 becomes 10, which is past the
    // left border, whereas cutting it to 9 would still hit the border.
    QTest::newRow("rounds halves away from zero") << QPointF(9.5, 40) << int(Qt::SizeAllCursor);
}

void tst_FloatingWidgets::hoverCursor()
{
    QFETCH(QPointF, pos);
    QFETCH(int, shape);

    ProbeScalable w(QSize(40, 30));
    w.resize(100, 75);
    // No row expects this shape, so it shows plainly whether a hover changed the cursor.
    w.setCursor(Qt::ForbiddenCursor);

    // With a button held the pointer is dragging, not hovering, and the cursor must stay as it
    // was.
    QMouseEvent held(QEvent::MouseMove, pos, pos, pos, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    w.onMouseHoverMove(&held);
    QCOMPARE(w.cursor().shape(), Qt::ForbiddenCursor);

    QMouseEvent hover(QEvent::MouseMove, pos, pos, pos, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    w.onMouseHoverMove(&hover);
    QCOMPARE(int(w.cursor().shape()), shape);
}

void tst_FloatingWidgets::resizableAction_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("action");

    // 200 x 150 with a 5-pixel border and a 25-pixel title area.
    QTest::newRow("top edge") << QPoint(100, 2) << 2;
    QTest::newRow("left edge") << QPoint(2, 75) << 3;
    QTest::newRow("right edge") << QPoint(197, 75) << 4;
    QTest::newRow("bottom edge") << QPoint(100, 147) << 5;
    QTest::newRow("top-left corner") << QPoint(2, 2) << 6;
    QTest::newRow("top-right corner") << QPoint(197, 2) << 7;
    QTest::newRow("bottom-left corner") << QPoint(2, 147) << 8;
    QTest::newRow("bottom-right corner") << QPoint(197, 147) << 9;
    // The title area starts below the top border, so it ends at 5 + 25 = 30: y 29 is still title
    // and y 30 is plain content.
    QTest::newRow("title area") << QPoint(100, 29) << 1;
    QTest::newRow("below the title") << QPoint(100, 30) << 0;
}

void tst_FloatingWidgets::resizableAction()
{
    QFETCH(QPoint, pos);
    QFETCH(int, action);

    ResizableWidget w(5, 25, nullptr, QSize(200, 150));
    w.show();
    QCOMPARE(int(w.getActionFromPoint(pos)), action);
}

void tst_FloatingWidgets::resizableDrag_data()
{
    QTest::addColumn<bool>("movable");
    QTest::addColumn<bool>("resizable");
    QTest::addColumn<QPoint>("press"); // in the widget
    QTest::addColumn<QPoint>("step");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<int>("movedCount");
    QTest::addColumn<int>("resizedCount");

    const QRect start(50, 50, 200, 150);
    QTest::newRow("title moves") << true << true << QPoint(100, 10) << QPoint(30, 20)
                                 << QRect(80, 70, 200, 150) << 1 << 0;
    QTest::newRow("title without a move")
        << true << true << QPoint(100, 10) << QPoint(0, 0) << start << 0 << 0;
    QTest::newRow("not movable") << false << true << QPoint(100, 10) << QPoint(30, 20) << start << 0
                                 << 0;
    // The edge goes to the pointer, not by the step. The pointer ends at (197 + 50, 147 + 50) =
    // (247, 197) in the widget, giving 248 x 198 and not 250 x 200.
    QTest::newRow("bottom-right corner")
        << true << true << QPoint(197, 147) << QPoint(50, 50) << QRect(50, 50, 248, 198) << 0 << 1;
    // The pointer ends at (-8, -18) in the widget, which is (42, 32) in the parent. The right and
    // bottom edges stay at 249 and 199, so the size becomes 249 - 42 + 1 = 208 by 168.
    QTest::newRow("top-left corner")
        << true << true << QPoint(2, 2) << QPoint(-10, -20) << QRect(42, 32, 208, 168) << 0 << 1;
    QTest::newRow("right edge keeps the height")
        << true << true << QPoint(197, 75) << QPoint(20, 40) << QRect(50, 50, 218, 150) << 0 << 1;
    // The pointer would leave 8 x 8 pixels, so the size stops at 100 x 80. It still counts as one
    // resize.
    QTest::newRow("minimum size holds") << true << true << QPoint(197, 147) << QPoint(-190, -140)
                                        << QRect(50, 50, 100, 80) << 0 << 1;
    QTest::newRow("not resizable")
        << true << false << QPoint(197, 147) << QPoint(50, 50) << start << 0 << 0;
}

void tst_FloatingWidgets::resizableDrag()
{
    QFETCH(bool, movable);
    QFETCH(bool, resizable);
    QFETCH(QPoint, press);
    QFETCH(QPoint, step);

    QWidget parent;
    parent.resize(600, 500);
    ResizableWidget w(5, 25, &parent, QSize(200, 150), QSize(100, 80), QSize(400, 300));
    w.move(50, 50);
    parent.show();
    w.setMovable(movable);
    w.setResizable(resizable);
    QSignalSpy moved(&w, &ResizableWidget::moved);
    QSignalSpy resized(&w, &ResizableWidget::resized);

    const QPoint screen(1000, 1000);
    sendMouse(&w, QEvent::MouseButtonPress, press, screen, Qt::LeftButton, Qt::LeftButton);
    // Local and screen positions advance by the same step, so both describe the same pointer place
    // relative to the widget before it moved.
    sendMouse(&w, QEvent::MouseMove, press + step, screen + step, Qt::NoButton, Qt::LeftButton);
    sendMouse(&w, QEvent::MouseButtonRelease, press + step, screen + step, Qt::LeftButton,
              Qt::NoButton);

    QTEST(w.geometry(), "expected");
    QTEST(int(moved.count()), "movedCount");
    QTEST(int(resized.count()), "resizedCount");
    // The release has to clear both states, including in rows where the drag was refused.
    QVERIFY(!w.isMoving() && !w.isResizing());
}

void tst_FloatingWidgets::resizableChildGetsArrow()
{
    ResizableWidget w(5, 25, nullptr, QSize(200, 150));
    auto child = new QLabel(&w);
    w.setCursor(Qt::SizeFDiagCursor);
    QEvent enter(QEvent::Enter);
    // A plain QLabel does not touch its parent's cursor, so the change must come from the
    // ResizableWidget watching its children, including one added after construction. Without it, a
    // size cursor picked up at the border would linger over the content.
    QCoreApplication::sendEvent(child, &enter);
    QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
}

void tst_FloatingWidgets::uiViewShell()
{
    UIView view(nullptr, QSize(300, 200));
    view.setTitle(QStringLiteral("Notes"));
    QCOMPARE(view.getTitle(), QStringLiteral("Notes"));
    QCOMPARE(view.getBorderMargin(), 5);
    QCOMPARE(view.getTitlebarHeight(), 25);

    auto titleBar = view.findChild<QWidget *>(QStringLiteral("titleBar"));
    QVERIFY(titleBar);
    // findChildren returns children in the order they were added, so index 0 is the minimize
    // button and index 1 the close button. The click checks here and in uiViewClose rely on that
    // order.
    const auto buttons = titleBar->findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(buttons.at(0)->text(), QStringLiteral("-"));
    QCOMPARE(buttons.at(1)->text(), QString(QChar(0xd7)));

    auto content = new QLabel;
    auto other = new QLabel;
    auto bottom = new QLabel;
    view.setContent(content);
    // The first content wins: a second call is ignored, so other never enters the layout and
    // getContent still returns the first label.
    view.setContent(other);
    view.setBottomBar(bottom);
    auto layout = qobject_cast<QVBoxLayout *>(view.layout());
    QCOMPARE(layout->indexOf(titleBar), 0);
    QCOMPARE(layout->indexOf(content), 1);
    QCOMPARE(layout->indexOf(other), -1);
    QCOMPARE(layout->indexOf(bottom), 2);
    QCOMPARE(view.getContent(), content);
    // The view did not take this label over, so the test still owns it and has to delete it.
    delete other;

    // Connecting again must not double what a click does.
    view.initEvents();
    QSignalSpy minimize(&view, &UIView::signal_minimize);
    buttons.at(0)->click();
    QCOMPARE(minimize.count(), 1);

    view.show();
    QSignalSpy maximize(&view, &UIView::signal_maximizeOrRestore);
    // A double click on the body must do nothing; just the title bar asks for maximize or restore.
    QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
    QCOMPARE(maximize.count(), 0);
    QTest::mouseDClick(titleBar, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    QCOMPARE(maximize.count(), 1);

    const QImage shot = view.grab().toImage();
    // The corner pixel lies in the 5-pixel border and the second one in the body, so the two
    // colours show that both are painted.
    QCOMPARE(QColor(shot.pixel(0, 0)), QColor(QStringLiteral("#4f5058")));
    QCOMPARE(QColor(shot.pixel(150, 150)), QColor(QStringLiteral("#3c3c3c")));
}

void tst_FloatingWidgets::uiViewClose()
{
    // Must live on the heap, because closing destroys the view. QPointer turns null when that
    // happens, which is how the test notices it.
    QPointer<UIView> view = new UIView(nullptr, QSize(300, 200));
    view->show();
    QSignalSpy closed(view.data(), &UIView::signal_close);
    view->findChild<QWidget *>(QStringLiteral("titleBar"))
        ->findChildren<QPushButton *>()
        .at(1)
        ->click();
    QCOMPARE(closed.count(), 1);
    // Deletion may wait for the event loop, so this keeps processing events until the pointer is
    // null or five seconds have passed.
    QTRY_VERIFY_WITH_TIMEOUT(view.isNull(), 5000);
}

void tst_FloatingWidgets::draggableWidget()
{
    QWidget parent;
    parent.resize(800, 600);
    DraggableWidget w(&parent);
    w.resize(300, 200);
    QCOMPARE(w.objectName(), QStringLiteral("DraggableWidget"));
    auto shadow = qobject_cast<CustomAroundShadowEffect *>(w.graphicsEffect());
    QVERIFY(shadow);
    QCOMPARE(shadow->blurRadius(), 10.0);
    QCOMPARE(shadow->distance(), 0.5);
    QCOMPARE(shadow->color(), QColor(72, 72, 72, 255));

    auto closeBtn = w.findChild<QPushButton *>(QStringLiteral("CommonWndCloseBtn"));
    QVERIFY(closeBtn);
    QCOMPARE(closeBtn->size(), QSize(12, 12));
    parent.show();
    w.show();
    // The button keeps to the right edge: its x is the widget's width of 300 less 25. Position and
    // visibility are read after show().
    QCOMPARE(closeBtn->pos(), QPoint(275, 10));
    QVERIFY(closeBtn->isVisible());

    // Dragged by its title strip only, and no end-of-drag report.
    w.move(100, 100);
    QSignalSpy moved(&w, &MoveableWidget::moved);
    // By default the strip that starts a drag reaches down to y 36, so the press at y 37 is
    // refused and the one at y 36 below moves the widget.
    dragBy(&w, {QPoint(10, 10)}, QPoint(50, 37));
    QCOMPARE(w.pos(), QPoint(100, 100));
    releaseLeft(&w);
    dragBy(&w, {QPoint(10, 10)}, QPoint(50, 36));
    QCOMPARE(w.pos(), QPoint(110, 110));
    releaseLeft(&w);
    QCOMPARE(moved.count(), 0);

    // A height of zero turns dragging off entirely: even a press at y 0 is refused.
    w.setTitleDraggableHeight(0);
    dragBy(&w, {QPoint(10, 10)}, QPoint(50, 0));
    QCOMPARE(w.pos(), QPoint(110, 110));
    releaseLeft(&w);

    closeBtn->click();
    QVERIFY(!w.isVisible());
}

// Supplies main() with a QApplication, which widgets need. The moc file has to be included because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_FloatingWidgets)
#include "tst_floatingwidgets.moc"
