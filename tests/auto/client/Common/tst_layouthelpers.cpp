/*
 * Checks where a wrapping layout puts its items and how a table's drag delegate reacts to a press,
 * move and release. The layout tests call the layout directly and need no visible window. The drag
 * tests use a shown table with the delegate filtering its viewport's events; hand-made mouse
 * events go in there, and the delegate's callbacks are recorded for comparison. Each drag test
 * starts from a new table, so the recorded counts begin at zero.
 */
#include "Common/FlowLayout.h"
#include "Common/TableDragDelegate.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace LS;

namespace {

using Cell = QPair<int, int>;

class ProbeDragDelegate : public TableDragDelegate
{
public:
    explicit ProbeDragDelegate(QTableView *view) : TableDragDelegate(view) {}

    int framesCreated = 0;
    int framesSet = 0;
    // The stored indexes stay meaningful only while the model keeps its shape; the tests do not
    // change it after setup.
    QList<QModelIndex> updates;
    QList<QModelIndex> drops;
    QLabel *frame = nullptr;

    // The label is a child of the viewport, so its position is in the same coordinates as the
    // mouse events. It starts hidden, so a visible frame means that the delegate has shown it.
    QWidget *createDisplayFrame() override
    {
        ++framesCreated;
        frame = new QLabel(QStringLiteral("moving"), view()->viewport());
        frame->hide();
        return frame;
    }
    void setDisplayFrame() override { ++framesSet; }
    void updateDisplayFrame(const QModelIndex &index) override { updates.append(index); }
    QSize iconSize() const override { return QSize(16, 16); }
    void onMouseRelease(QModelIndex index) override { drops.append(index); }
    // Row 2 is the one that refuses to be dragged; rowDrop relies on that number.
    bool canMove(const QModelIndex &index) const override { return index.row() != 2; }
};

// The button argument is the one that caused the event, and buttons is the set held afterwards. A
// move therefore passes NoButton with the held button, and a release passes the button with an
// empty set.
void sendMouse(QWidget *w,
               QEvent::Type type,
               const QPoint &pos,
               Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent ev(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &ev);
}

struct DragFixture
{
    DragFixture()
    {
        model.setRowCount(4);
        model.setColumnCount(3);
        view.setModel(&model);
        view.resize(400, 300);
        view.setMouseTracking(true);
        delegate = new ProbeDragDelegate(&view);
        // An item view gets its mouse events on the viewport, so a filter on the view itself would
        // not see them.
        view.viewport()->installEventFilter(delegate);
        // Shown so that the rows and columns are laid out and visualRect() gives usable
        // rectangles.
        view.show();
    }
    // The result is in viewport coordinates. A cell outside the model has an empty rectangle, so
    // callers must deal with (-1, -1) themselves.
    QPoint centreOf(const Cell &cell) const
    {
        return view.visualRect(model.index(cell.first, cell.second)).center();
    }

    // Declared before the view, so it is destroyed after it and the view never outlives its model.
    QStandardItemModel model;
    QTableView view;
    ProbeDragDelegate *delegate;
};

} // namespace

class tst_LayoutHelpers : public QObject
{
    Q_OBJECT
private slots:
    void flowWrapping_data();
    void flowWrapping();
    void flowHeightForParentWidth_data();
    void flowHeightForParentWidth();
    void flowSpacing();
    void flowSizes();
    void rowDrop_data();
    void rowDrop();
    void frameThreshold_data();
    void frameThreshold();
    void frameFollowsEnteredRow();
};

void tst_LayoutHelpers::flowWrapping_data()
{
    QTest::addColumn<QList<QSize>>("items");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("areaWidth");
    QTest::addColumn<QList<QPoint>>("positions");
    QTest::addColumn<int>("height");

    // Spacing 10 across, 5 down, in every row.
    const QSize box(100, 20);
    // The third box would span from 220 to 320, past 300, so it drops to y = 20 + 5 = 25 and the
    // total height is 25 + 20 = 45.
    QTest::newRow("two fit, the third wraps") << QList<QSize>{box, box, box} << 0 << 300
                                              << QList<QPoint>{{0, 0}, {110, 0}, {0, 25}} << 45;
    // The limit is QRect::right(), which is 299 for a width of 300. The second item starts at 145
    // + 10 = 155, and 155 + 145 = 300 is over it; one pixel less, as in the next row, gives 299
    // and stays.
    QTest::newRow("x + width past the right edge wraps")
        << QList<QSize>{{145, 20}, {145, 20}} << 0 << 300 << QList<QPoint>{{0, 0}, {0, 25}} << 45;
    QTest::newRow("x + width on the right edge stays")
        << QList<QSize>{{145, 20}, {144, 20}} << 0 << 300 << QList<QPoint>{{0, 0}, {155, 0}} << 20;
    QTest::newRow("too wide: a line of its own")
        << QList<QSize>{{50, 20}, {400, 20}, {50, 20}} << 0 << 300
        << QList<QPoint>{{0, 0}, {0, 25}, {0, 50}} << 70;
    // An item that is first on its line is never wrapped, however wide, so no empty line appears
    // above it.
    QTest::newRow("too wide first")
        << QList<QSize>{{400, 20}, {50, 20}} << 0 << 300 << QList<QPoint>{{0, 0}, {0, 25}} << 45;
    // The second line starts below the tallest item of the first: 40 + 5 = 45, and 45 + 20 = 65 in
    // all.
    QTest::newRow("the tallest item sets the line")
        << QList<QSize>{{100, 20}, {100, 40}, {100, 20}} << 0 << 300
        << QList<QPoint>{{0, 0}, {110, 0}, {0, 45}} << 65;
    // The margin shifts the start and is counted at both ends: x = 7 + 100 + 10 = 117, y = 7 + 20
    // + 5 = 32, height = 32 + 20 + 7 = 59.
    QTest::newRow("margins") << QList<QSize>{box, box, box} << 7 << 300
                             << QList<QPoint>{{7, 7}, {117, 7}, {7, 32}} << 59;
}

void tst_LayoutHelpers::flowWrapping()
{
    QFETCH(QList<QSize>, items);
    QFETCH(int, margin);
    QFETCH(int, areaWidth);
    QFETCH(QList<QPoint>, positions);
    QFETCH(int, height);

    QWidget parent;
    // The parent needs the same width as the area, because heightForWidth() goes by the parent and
    // not by its argument.
    parent.resize(areaWidth, 400);
    auto layout = new FlowLayout(&parent, margin, 10, 5);
    for (const QSize &size : items)
        layout->addItem(new QSpacerItem(size.width(), size.height()));
    // Called by hand, so the items are placed without the window being shown.
    layout->setGeometry(QRect(0, 0, areaWidth, 400));

    for (int i = 0; i < items.size(); ++i)
        QCOMPARE(layout->itemAt(i)->geometry(), QRect(positions.at(i), items.at(i)));
    QCOMPARE(layout->heightForWidth(areaWidth), height);
}

void tst_LayoutHelpers::flowHeightForParentWidth_data()
{
    QTest::addColumn<bool>("entireRect");
    QTest::addColumn<int>("height");

    // The parent is 300 wide with 50-pixel side margins; two 120-pixel items fit on one
    // line across the whole width but not inside the margins.
    QTest::newRow("contents rectangle") << false << 45;
    QTest::newRow("entire rectangle") << true << 20;
}

void tst_LayoutHelpers::flowHeightForParentWidth()
{
    QFETCH(bool, entireRect);

    QWidget parent;
    parent.resize(300, 200);
    parent.setContentsMargins(50, 0, 50, 0);
    // This attribute makes a layout use the whole widget and ignore its contents margins.
    parent.setAttribute(Qt::WA_LayoutOnEntireRect, entireRect);
    auto layout = new FlowLayout(&parent, 0, 10, 5);
    layout->addItem(new QSpacerItem(120, 20));
    layout->addItem(new QSpacerItem(120, 20));

    QVERIFY(layout->hasHeightForWidth());
    // The width asked about plays no part: the parent's own width decides.
    QTEST(layout->heightForWidth(500), "height");
    QTEST(layout->heightForWidth(50), "height");
}

void tst_LayoutHelpers::flowSpacing()
{
    FlowLayout detached(0, 4, 6);
    QCOMPARE(detached.horizontalSpacing(), 4);
    // Negative values are ignored, so the spacing given at construction stays in force.
    detached.setHorizontalSpacing(-1);
    detached.setVerticalSpacing(-3);
    QCOMPARE(detached.horizontalSpacing(), 4);
    QCOMPARE(detached.verticalSpacing(), 6);

    // Negative spacing at construction means unset. With neither a widget nor an outer layout to
    // ask, the answer remains -1; the cases below take it from the style and from the enclosing
    // layout.
    FlowLayout unset(0, -1, -1);
    QCOMPARE(unset.horizontalSpacing(), -1);
    QCOMPARE(unset.verticalSpacing(), -1);

    QWidget parent;
    auto onWidget = new FlowLayout(&parent, 0, -1, -1);
    QCOMPARE(onWidget->horizontalSpacing(),
             parent.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &parent));
    QCOMPARE(onWidget->verticalSpacing(),
             parent.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &parent));

    // A widget of its own: the first one already has a layout and would not take this one.
    QWidget host;
    auto outer = new QVBoxLayout(&host);
    outer->setSpacing(13);
    auto nested = new FlowLayout(0, -1, -1);
    outer->addLayout(nested);
    QCOMPARE(nested->horizontalSpacing(), 13);
    QCOMPARE(nested->verticalSpacing(), 13);
}

void tst_LayoutHelpers::flowSizes()
{
    FlowLayout empty(3, 0, 0);
    // An empty layout gives 5, not 6: this matches a default QSize of -1 plus twice the margin of
    // 3.
    QCOMPARE(empty.minimumSize(), QSize(5, 5));
    QCOMPARE(empty.expandingDirections(), Qt::Orientations());

    FlowLayout layout(3, 0, 0);
    layout.addItem(new QSpacerItem(100, 20, QSizePolicy::Fixed, QSizePolicy::Fixed));
    layout.addItem(new QSpacerItem(50, 40, QSizePolicy::Fixed, QSizePolicy::Fixed));
    // Each axis takes its largest item: width 100 from the first and height 40 from the second,
    // plus 3 on every side.
    QCOMPARE(layout.minimumSize(), QSize(106, 46));
    QCOMPARE(layout.sizeHint(), layout.minimumSize());
    QCOMPARE(layout.count(), 2);
    QVERIFY(!layout.itemAt(2));
    QVERIFY(!layout.itemAt(-1));
    QVERIFY(!layout.takeAt(5));
    // takeAt() hands the item to the caller, who must delete it. The items after it move up, so
    // the second becomes index 0.
    delete layout.takeAt(0);
    QCOMPARE(layout.count(), 1);
    QCOMPARE(layout.itemAt(0)->sizeHint(), QSize(50, 40));
}

void tst_LayoutHelpers::rowDrop_data()
{
    QTest::addColumn<Cell>("press");
    QTest::addColumn<Cell>("release"); // (-1, -1): below the last row
    QTest::addColumn<Cell>("dropped"); // (-1, -1): no drop
    QTest::addColumn<int>("framesSet");

    const Cell none(-1, -1);
    QTest::newRow("onto another row") << Cell(0, 0) << Cell(1, 0) << Cell(1, 0) << 1;
    QTest::newRow("onto another cell of the row") << Cell(0, 0) << Cell(0, 2) << Cell(0, 2) << 1;
    // No drop is reported, yet the frame was prepared once, so preparing it belongs to the press
    // and not to the drop. The refused row below stops before that and counts zero.
    QTest::newRow("back on the pressed cell") << Cell(1, 1) << Cell(1, 1) << none << 1;
    QTest::newRow("a row that may not move") << Cell(2, 0) << Cell(1, 0) << none << 0;
    QTest::newRow("released outside the rows") << Cell(0, 0) << none << none << 1;
}

void tst_LayoutHelpers::rowDrop()
{
    QFETCH(Cell, press);
    QFETCH(Cell, release);
    QFETCH(Cell, dropped);

    DragFixture f;
    QWidget *viewport = f.view.viewport();
    const QPoint start = f.centreOf(press);
    // Four rows do not fill the 300-pixel view, so a point 5 pixels above the bottom lies under
    // the last row and hits no cell.
    const QPoint end = release.first < 0 ? QPoint(10, viewport->height() - 5) : f.centreOf(release);

    sendMouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // A long way round, past the threshold, before coming to the release point.
    sendMouse(viewport, QEvent::MouseMove, start + QPoint(80, 60), Qt::NoButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    // The frame pointer stays null if the press was refused. In the row that returns to the
    // pressed cell the frame must still be visible here, so the threshold is not applied again
    // once it has been passed.
    const bool dragging = f.delegate->frame && f.delegate->frame->isVisible();
    QCOMPARE(dragging, press.first != 2);
    if (dragging)
        QCOMPARE(f.delegate->frame->pos(), end);
    sendMouse(viewport, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);

    QTEST(f.delegate->framesSet, "framesSet");
    if (dropped.first < 0) {
        QVERIFY(f.delegate->drops.isEmpty());
    } else {
        QCOMPARE(f.delegate->drops.size(), 1);
        QCOMPARE(f.delegate->drops.first(), f.model.index(dropped.first, dropped.second));
    }
    // The release must hide the frame whether or not a drop was reported.
    if (f.delegate->frame)
        QVERIFY(f.delegate->frame->isHidden());

    // The drag is over: moving and releasing again does nothing.
    sendMouse(viewport, QEvent::MouseMove, f.centreOf(Cell(3, 0)), Qt::NoButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, f.centreOf(Cell(3, 0)), Qt::LeftButton,
              Qt::NoButton);
    // The same totals as before: the second release must not repeat the drop.
    QCOMPARE(f.delegate->drops.size(), dropped.first < 0 ? 0 : 1);
    QVERIFY(!f.delegate->frame || f.delegate->frame->isHidden());
}

void tst_LayoutHelpers::frameThreshold_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("shown");

    const int left = Qt::LeftButton;
    // The frame appears once either axis alone exceeds 5 pixels. Moving (5, 5) covers about 7
    // diagonally and still does not count, while (6, 0) does.
    QTest::newRow("5 on both axes") << QPoint(5, 5) << left << false;
    QTest::newRow("-5 on both axes") << QPoint(-5, -5) << left << false;
    QTest::newRow("6 across") << QPoint(6, 0) << left << true;
    QTest::newRow("6 up") << QPoint(0, -6) << left << true;
    QTest::newRow("right button") << QPoint(30, 30) << int(Qt::RightButton) << false;
}

void tst_LayoutHelpers::frameThreshold()
{
    QFETCH(QPoint, offset);
    QFETCH(int, button);
    QFETCH(bool, shown);

    DragFixture f;
    QWidget *viewport = f.view.viewport();
    const QPoint start = f.centreOf(Cell(1, 1));
    const auto b = Qt::MouseButton(button);
    sendMouse(viewport, QEvent::MouseButtonPress, start, b, b);
    sendMouse(viewport, QEvent::MouseMove, start + offset, Qt::NoButton, b);
    // A frame that was created but is still hidden counts as not shown, the same as no frame at
    // all.
    QCOMPARE(f.delegate->frame && f.delegate->frame->isVisible(), shown);
}

void tst_LayoutHelpers::frameFollowsEnteredRow()
{
    DragFixture f;
    // With no press before it, entering a row must not reach the frame.
    emit f.view.entered(f.model.index(1, 0));
    QVERIFY(f.delegate->updates.isEmpty());

    const QPoint start = f.centreOf(Cell(0, 0));
    sendMouse(f.view.viewport(), QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // The pointer has not moved since the press, so updates begin with the press and do not wait
    // for the threshold.
    emit f.view.entered(f.model.index(3, 1));
    QCOMPARE(f.delegate->updates, QList<QModelIndex>{f.model.index(3, 1)});

    // The frame is made once and prepared for each drag.
    sendMouse(f.view.viewport(), QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    sendMouse(f.view.viewport(), QEvent::MouseButtonPress, f.centreOf(Cell(1, 0)), Qt::LeftButton,
              Qt::LeftButton);
    QCOMPARE(f.delegate->framesCreated, 1);
    // Two presses, so it was prepared twice, while the count above shows that the same label was
    // used again.
    QCOMPARE(f.delegate->framesSet, 2);
}

QTEST_MAIN(tst_LayoutHelpers)
#include "tst_layouthelpers.moc"
