/*
 * Checks the widgets and helpers around a classroom seat by building them directly and reading
 * back sizes, texts, positions and signals. Popup tests cover the button row, its labels,
 * placement and delayed hiding; the others cover the praise counter, built-in assets, grid
 * allocation, seat sizes and the team list. Qt Test runs the private slots in declaration order,
 * and a _data slot feeds its rows to the test of the same name. The grid, teams, manager and
 * praise totals are shared through singletons or static functions, so values left by one test can
 * be seen by a later one.
 */
#include "ClassroomWindow/Camera/PeerFunctionView.h"
#include "ClassroomWindow/Camera/PeerView.h"
#include "ClassroomWindow/Camera/PeerViewArea.h"
#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "ClassroomWindow/Camera/Praise/PeerPraiseView.h"
#include "ClassroomWindow/Canvas/Gadgets/PKGroupMember.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/LottieView.h"
#include "SkinTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace LS;

// The seat's parts that need no room: the teacher's popup, the praise count, the canvas
// grid and the seat sizes.
class tst_SeatWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void popupRowsByRole_data();
    void popupRowsByRole();
    void popupButtonStates();
    void popupPlacement_data();
    void popupPlacement();
    void popupStaysWhenPointerMovesOntoIt();
    void praiseCountShowsAfterTheEffect();
    void praiseAssetsAreBuiltIn();
    void canvasGridFillsColumnsFirst();
    void seatSizesWithoutCanvas();
    void teamsAreRecordedAndCleared();
    void praiseQuotaStartsFreshWithEachClass();
};

void tst_SeatWidgets::initTestCase()
{
    // Runs once before the other slots, so the skin is in place before the first widget is built.
    Test::applySkin();
}

void tst_SeatWidgets::popupRowsByRole_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QStringList>("buttons");
    // The lists are in left-to-right order, because the test compares them with the buttons sorted
    // by x.
    const QStringList staff = {"FunctionStageButton", "FunctionMicrophoneButton",
                               "FunctionReportEchoButton", "FunctionAuthorizeAllButton",
                               "FunctionAuthorizePenButton"};
    QTest::newRow("teacher") << 9
                             << QStringList{"FunctionStageButton", "FunctionMicrophoneButton",
                                            "FunctionCloseAllMicrophonesButton",
                                            "FunctionOpenAllMicrophonesButton"};
    QTest::newRow("staff") << 12 << staff;
    QTest::newRow("student") << 6 << staff + QStringList{"FunctionGivePraisingButton"};
    QTest::newRow("other role") << 3 << staff + QStringList{"FunctionGivePraisingButton"};
}

void tst_SeatWidgets::popupRowsByRole()
{
    QFETCH(int, role);
    QFETCH(QStringList, buttons);
    // The window is declared first so that it is destroyed last: the seat on the stack leaves its
    // parent before the parent deletes its remaining children.
    QWidget window;
    QWidget seat(&window);
    PeerFunctionView popup(role, &seat, &window);

    QStringList names;
    QList<QPushButton *> row = popup.findChildren<QPushButton *>();
    // findChildren returns the buttons in child order, which need not be the order on screen, so
    // they are sorted by x. The popup is never shown here, which means positions and width must
    // already be final after construction.
    std::sort(row.begin(), row.end(),
              [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
    for (QPushButton *button : row) {
        names << button->objectName();
        QCOMPARE(button->size(), QSize(24, 24));
        QVERIFY(!button->toolTip().isEmpty());
    }
    QCOMPARE(names, buttons);
    // Buttons of 24 with gaps of 4 and margins of 6.
    QCOMPARE(popup.width(), buttons.size() * 24 + (buttons.size() - 1) * 4 + 12);
    QCOMPARE(popup.height(), 36);

    // Hiding the give-praise button narrows the row; a button the row lacks changes nothing.
    const int width = popup.width();
    // For a student the row shrinks from 6 * 24 + 5 * 4 + 12 = 176 to 148, one button and one gap
    // less. The teacher's row has no such button and stays at 120.
    popup.setFunctionButtonVisible(PeerFunctionView::GivePraisingButton, false);
    QCOMPARE(popup.width(), buttons.contains("FunctionGivePraisingButton") ? width - 28 : width);
}

void tst_SeatWidgets::popupButtonStates()
{
    QWidget window;
    QWidget seat(&window);
    PeerFunctionView student(6, &seat, &window);
    PeerFunctionView teacher(9, &seat, &window);
    QSignalSpy stage(&student, &PeerFunctionView::stageButtonClicked);
    QSignalSpy praise(&student, &PeerFunctionView::givePraisingButtonClicked);

    QPushButton *stageButton = student.button(PeerFunctionView::StageButton);
    QCOMPARE(stageButton->toolTip(), QStringLiteral("上台"));
    // Setting the state from code checks the button and changes its tooltip but must not emit a
    // click with true: the first recorded signal below has to be the one from click().
    student.setStageButtonState(true);
    QVERIFY(stageButton->isChecked());
    QCOMPARE(stageButton->toolTip(), QStringLiteral("下台"));
    // click() toggles the checked button before the signal goes out, so the argument is false.
    stageButton->click();
    QCOMPARE(stage.takeFirst().at(0).toBool(), false); // the state after the click
    student.setAuthorizePenButtonState(true);
    QCOMPARE(student.button(PeerFunctionView::AuthorizePenButton)->toolTip(),
             QStringLiteral("取消授权笔"));
    student.button(PeerFunctionView::GivePraisingButton)->click();
    QCOMPARE(praise.count(), 1);

    // The teacher's own row has no board or pen buttons to set.
    teacher.setAuthorizeAllButtonState(true);
    // button() gives null for a button the role does not have, so callers have to test the result;
    // the setter above copes with the missing button itself.
    QVERIFY(!teacher.button(PeerFunctionView::AuthorizeAllButton));
}

void tst_SeatWidgets::popupPlacement_data()
{
    QTest::addColumn<QRect>("seatRect");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QPoint>("expected");
    // A staff row: five buttons, 148 x 36, in a 600 x 400 window.
    QTest::newRow("below, centred") << QRect(100, 50, 180, 135) << false << QPoint(116, 187);
    // Below the seat the popup would end at 385 + 2 + 36 = 423, past the window's 400, so its
    // bottom is aligned with the seat's instead: 385 - 36 = 349.
    QTest::newRow("over the seat's lower part at the window's bottom")
        << QRect(100, 250, 180, 135) << false << QPoint(116, 349);
    // The popup is wider than this seat. With right edges aligned x is 100 + 120 - 148 = 72, so
    // the excess goes to the left; centred, as in the next row, it is 100 - 14 = 86.
    QTest::newRow("vertical strip, narrower seat: right edges aligned")
        << QRect(100, 50, 120, 90) << true << QPoint(72, 142);
    QTest::newRow("horizontal strip, narrower seat: centred")
        << QRect(100, 50, 120, 90) << false << QPoint(86, 142);
}

void tst_SeatWidgets::popupPlacement()
{
    QFETCH(QRect, seatRect);
    QFETCH(bool, vertical);
    QFETCH(QPoint, expected);
    QWidget window;
    window.resize(600, 400);
    QWidget seat(&window);
    seat.setGeometry(seatRect);
    PeerFunctionView popup(12, &seat, &window);
    popup.setVertical(vertical);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(popup.size(), QSize(148, 36));
    // Qt shows child widgets together with their parent unless they were hidden explicitly, so
    // this proves that the popup hides itself when it is built.
    QVERIFY(!popup.isVisible()); // not with its window
    popup.show();
    // The popup takes its final position at once; what moves is the container inside it, which is
    // why the next check has to wait.
    QCOMPARE(popup.pos(), expected);
    // The row slides down into view.
    QTRY_COMPARE(popup.findChild<QFrame *>("FunctionContainer")->pos(), QPoint(0, 0));
}

void tst_SeatWidgets::popupStaysWhenPointerMovesOntoIt()
{
    QWidget window;
    window.resize(600, 400);
    QWidget seat(&window);
    seat.setGeometry(10, 10, 180, 135);
    PeerFunctionView popup(6, &seat, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    popup.show();
    // hide() only starts a delay, while close() further down acts immediately. Entering the popup
    // within the delay has to cancel the hiding, or the pointer could never reach the buttons.
    popup.hide(); // the pointer left the seat...
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&popup, &enter); // ...and reached the popup within 100 ms
    // Waits well past the 100 ms delay, so a hide that was not cancelled would have happened by
    // now.
    QTest::qWait(400);
    QVERIFY(popup.isVisible());

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&popup, &leave);
    QTRY_VERIFY(!popup.isVisible());
    popup.show();
    popup.close(); // at once
    QVERIFY(!popup.isVisible());
}

void tst_SeatWidgets::praiseCountShowsAfterTheEffect()
{
    QWidget seat;
    seat.resize(180, 135);
    // The seat owns the view through the parent link and deletes it, so the test does not.
    auto *view = new PeerPraiseView(10002, &seat);
    view->resize(seat.size());
    seat.show();
    QVERIFY(QTest::qWaitForWindowExposed(&seat));
    auto *icon = view->findChild<QLabel *>("PraiseIcon");
    auto *label = view->findChild<QLabel *>("PraiseLabel");
    // The seat is already on screen, so the labels are hidden explicitly and not just because
    // their parent is.
    QVERIFY(icon->isHidden() && label->isHidden());

    view->setPraiseCount(2);
    QCOMPARE(label->text(), QStringLiteral("×2"));
    QVERIFY(icon->isVisible() && label->isVisible());

    // Three praises within a second: one effect, the count follows a second after it.
    QSignalSpy started(view, &PeerPraiseView::animationStarted);
    view->setPraised();
    QTest::qWait(100);
    view->setPraised();
    view->setPraised();
    QCOMPARE(started.count(), 1);
    QVERIFY(view->findChild<LottieView *>());
    // About 600 ms after the first praise the old count must still stand: the total is held back
    // until the effect is over.
    QTest::qWait(500);
    QCOMPARE(label->text(), QStringLiteral("×2"));
    // All three praises count although they shared one effect: 2 + 3 = 5.
    QTRY_COMPARE_WITH_TIMEOUT(label->text(), QStringLiteral("×5"), 2000);
    QCOMPARE(view->praiseCount(), 5);

    view->setPraiseCount(0);
    QVERIFY(icon->isHidden() && label->isHidden());
}

void tst_SeatWidgets::praiseAssetsAreBuiltIn()
{
    QFile sound(QStringLiteral(":/sound/Praise.wav"));
    QVERIFY(sound.open(QIODevice::ReadOnly));
    // A WAV file begins with "RIFF", four bytes of size and then "WAVE", so twelve bytes cover
    // both marks.
    const QByteArray header = sound.read(12);
    QVERIFY(header.startsWith("RIFF") && header.endsWith("WAVE"));
    QVERIFY(QFile::exists(QStringLiteral(":/Lottie/PraiseAnimation.json")));
    QVERIFY(QFile::exists(QStringLiteral(":/Image/Praise/PraisedButton.png")));
}

void tst_SeatWidgets::canvasGridFillsColumnsFirst()
{
    PeerViewArea *area = PeerViewArea::getInstance();
    // 320 x 240 seats without a canvas: 2 rows and 4 columns on 1487 x 700.
    area->reset(QSize(1487, 700));
    QCOMPARE(area->rows(), 2);
    QCOMPARE(area->columns(), 4);
    QVector<QPoint> taken;
    for (int i = 0; i < 4; ++i) {
        const auto cell = area->nextPosition();
        // Points are written as (column, row), so the expected order goes down column 0 before it
        // moves on to column 1.
        taken << QPoint(cell.column, cell.row);
    }
    QCOMPARE(taken, (QVector<QPoint>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));

    // A returned cell is the first free one again.
    area->addPosition({1, 0});
    const auto again = area->nextPosition();
    QCOMPARE(QPoint(again.column, again.row), QPoint(0, 1));

    // Full: the top-left cell without taking anything.
    for (int i = 0; i < 4; ++i)
        area->nextPosition();
    QCOMPARE(area->freeCount(), 0);
    const auto fallback = area->nextPosition();
    QCOMPARE(QPoint(fallback.column, fallback.row), QPoint(0, 0));

    // A negative size leaves the grid as it is; a reset frees every cell.
    area->reset(QSize(-1, 700));
    QCOMPARE(area->freeCount(), 0);
    area->reset(QSize(1487, 700));
    QCOMPARE(area->freeCount(), 8);
}

void tst_SeatWidgets::seatSizesWithoutCanvas()
{
    // Also with a classroom whose canvas does not exist yet.
    for (bool classroom : {false, true}) {
        std::unique_ptr<ClassroomWindow> window(classroom ? new ClassroomWindow : nullptr);
        QCOMPARE(PeerView::realPeerViewBigSizeForCanvas(), QSize(320, 240));
        QCOMPARE(PeerView::realPeerViewNormalSize(nullptr), QSize(180, 135));
        QCOMPARE(PeerView::peerViewMinSize(), QSize(80, 60));
        QCOMPARE(PeerView::transToStandardSize(QSize(400, 300)), QSize(400, 300));
        QCOMPARE(PeerView::adjustPeerViewSizeForCanvas(QSize(400, 300)), QSize(400, 300));
        // QSize(0, 0) is a valid size and passes through unchanged, while the default QSize() is
        // (-1, -1), which is invalid and gets the default seat size.
        QCOMPARE(PeerView::adjustPeerViewSizeForCanvas(QSize(0, 0)), QSize(0, 0));
        QCOMPARE(PeerView::adjustPeerViewSizeForCanvas(QSize()), QSize(320, 240));
    }
}

void tst_SeatWidgets::teamsAreRecordedAndCleared()
{
    PKGroupMember *members = PKGroupMember::get();
    members->addMember(10002, 0);
    members->addMember(10004, 1);
    members->addMember(10004, 0); // replaces
    QCOMPARE(members->groupToMemberUid(10002), 0);
    QCOMPARE(members->groupToMemberUid(10004), 0);
    // Group 0 is a real team, so -1 is what stands for a member without one.
    QCOMPARE(members->groupToMemberUid(10005), -1);
    members->clear();
    QCOMPARE(members->groupToMemberUid(10002), -1);

    // Leaving the class clears the teams and ends the manager; clearing again makes none.
    PeerViewManager::Destroy();
    members->clear();
    QVERIFY(!PeerViewManager::IsCreated());
}

void tst_SeatWidgets::praiseQuotaStartsFreshWithEachClass()
{
    // These counts are static and not tied to a view, so without a reset the total of 10 and the
    // current 4 would carry over into the next class.
    PeerPraiseView::setTotalPraiseCount(10);
    PeerPraiseView::setCurrentPraiseCount(3);
    PeerPraiseView::increaseCurrentPraiseCount();
    QCOMPARE(PeerPraiseView::getCurrentPraiseCount(), 4);
    // Leaving a class ends its manager; the next class, with praise or without, starts at 0.
    PeerViewManager::GetInstance();
    PeerViewManager::Destroy();
    QCOMPARE(PeerPraiseView::getTotalPraiseCount(), 0);
    QCOMPARE(PeerPraiseView::getCurrentPraiseCount(), 0);
}

// Qt Test's main creates the application object before running the slots. The .moc include after
// it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_SeatWidgets)
#include "tst_seatwidgets.moc"
