/*
 * Tests the popup boxes, bottom bar, tab bar and toolbar of the classroom window's canvas as live
 * widgets on a real window. Before each data row init() builds that window, the test puts its
 * widgets on it, and cleanup() resets the shared board settings and deletes it. Helper functions
 * send hover events, find and click items inside a box's Qt Quick scene, and read which tool is
 * selected. Tests then compare signals, geometry, shared settings and pixels, waiting on the event
 * loop where timers or animations are involved. Two tests also save their pictures to LS_GRAB_DIR.
 */
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardShapeFactory.h"
#include "ClassroomWindow/Canvas/Toolbar/GadgetBoxView.h"
#include "ClassroomWindow/Canvas/Toolbar/PenBoxView.h"
#include "ClassroomWindow/Canvas/Toolbar/PraiseBoxView.h"
#include "ClassroomWindow/Canvas/Toolbar/ScreenshotBoxView.h"
#include "ClassroomWindow/Canvas/Toolbar/ShapeBoxView.h"
#include "ClassroomWindow/Canvas/Toolbar/TextBoxView.h"
#include "ClassroomWindow/MainBottombarView.h"
#include "ClassroomWindow/MainTabView.h"
#include "ClassroomWindow/MainTabbarView.h"
#include "ClassroomWindow/MainToolbarButton.h"
#include "ClassroomWindow/MainToolbarView.h"
#include "SkinTestSupport.h"

#include <QBoxLayout>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

using namespace LS;

namespace {

// Hover as the window system reports it: enter and leave events on the widget.
void enter(QWidget *widget)
{
    // The three points are the local, scene and global positions. They are fixed at (1, 1), so a
    // handler that reads them does not learn where the widget really is.
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    // sendEvent() runs the handlers before it returns, so a test can check the result on its next
    // line. The event stays on the stack, which postEvent() would not allow.
    QCoreApplication::sendEvent(widget, &event);
}

// Delivered synchronously like enter(). A leave event has no position, so a plain QEvent is
// enough.
void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// The visual item of a scene by object name, or by its "tooltip" text.
QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    // Lets callers pass rootObject() straight in: a null root simply counts as "not found".
    if (!item)
        return nullptr;
    // An item without a "tooltip" property yields an empty string here, and an unnamed item has an
    // empty object name, so the name looked for must not be empty or the first such item would
    // match.
    if (item->objectName() == name || item->property("tooltip").toString() == name)
        return item;
    // The search goes depth first and tests a parent before its children, so with duplicate names
    // the outer item wins, then the one in the earlier sibling's subtree.
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Clicks the middle of a scene item in its box.
bool clickItem(BoxView *box, const QString &name)
{
    QQuickItem *item = findItem(box->rootObject(), name);
    // Item visibility includes that of the parent items, so an entry in a hidden row is refused
    // too. Refusing makes the caller's QVERIFY fail instead of sending the click to whatever lies
    // at that spot.
    if (!item || !item->isVisible())
        return false;
    // The scene point is used directly as a point in the box widget, which holds while the scene
    // starts at the widget's top left corner and is not scaled. An item at (10, 20) of size 30 x
    // 10 is clicked at (25, 25).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    // True means that the click was sent. Whether anything reacted is for the caller to check.
    return true;
}

// Returns the file name of the item's picture, which tells a pressed button from a released one. A
// missing item gives an empty string: that fails a comparison with a file name but passes a check
// that "Pressed" is absent.
QString pictureOf(BoxView *box, const QString &name)
{
    QQuickItem *item = findItem(box->rootObject(), name);
    return item ? item->property("source").toUrl().fileName() : QString();
}

using LS::Test::drawnWithRealGlyphs;

// QVERIFY returns from this function only. A failed save marks the running test as failed, yet the
// caller carries on with its next line.
void save(const QImage &image, const QString &name)
{
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    // LS_GRAB_DIR must be a string literal macro, because "/" is joined to it by literal
    // concatenation at compile time.
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/") + name));
}

// Turns the kind names of the data tables into boxes. The parent owns the result, so callers never
// delete it.
BoxView *makeBox(const QString &kind, QWidget *anchor, QWidget *parent)
{
    if (kind == QLatin1String("pen"))
        return new PenBoxView(anchor, parent);
    if (kind == QLatin1String("text"))
        return new TextBoxView(anchor, parent);
    if (kind == QLatin1String("shape"))
        return new ShapeBoxView(anchor, parent);
    if (kind == QLatin1String("praise")) {
        auto *box = new PraiseBoxView(anchor, parent);
        // Both entries are switched on because menuBoxesCloseBeforeReporting() clicks each of them
        // and clickItem() refuses hidden items.
        box->setPraiseCardButtonVisible(true);
        box->setPraiseListButtonVisible(true);
        return box;
    }
    if (kind == QLatin1String("gadget"))
        return new GadgetBoxView(anchor, parent);
    // The fallback for any name not matched above, so a misspelt kind in a data table yields a
    // screenshot box rather than an error.
    return new ScreenshotBoxView(anchor, parent);
}

// Records whether a box was still shown when one of its signals arrived.
class VisibilityProbe : public QObject
{
    Q_OBJECT
public:
    // The box is only watched, not owned, and must still exist whenever hit() runs.
    explicit VisibilityProbe(QWidget *box) : m_box(box) {}
    // One entry per signal received, so the list shows the count as well as the state: {false}
    // means exactly one signal, with the box already hidden.
    QList<bool> seen;
public slots:
    // A declared slot rather than a lambda, because the test picks the signal by name at run time
    // and connects through QMetaMethod, which needs a slot known to the meta-object.
    void hit() { seen.append(m_box->isVisible()); }

private:
    QWidget *m_box;
};

// Counts tabs by their objects: one that is closing stays in the list until it has been deleted,
// so tests that replace a tab first wait for the old one to vanish.
QList<QWidget *> tabsOf(MainTabbarView *bar)
{
    QList<QWidget *> tabs;
    for (MainTabView *tab : bar->findChildren<MainTabView *>())
        tabs.append(tab);
    return tabs;
}

// Matches the tooltip, which holds the full title, because the button's text may be shortened. The
// match is exact, so "一" does not find "一again". Null means no such tab, and tests use that to
// prove absence.
MainTabView *tabWithTitle(MainTabbarView *bar, const QString &title)
{
    for (MainTabView *tab : bar->findChildren<MainTabView *>()) {
        if (tab->toolTip() == title)
            return tab;
    }
    return nullptr;
}

// Looks a button up by object name. Most callers use the result without a null check, so the name
// must be one the toolbar really creates.
MainToolbarButton *toolButton(MainToolbarView *toolbar, const char *name)
{
    return toolbar->findChild<MainToolbarButton *>(QLatin1String(name));
}

// The selected tool: the one disabled button among tools 0 to 6.
int selectedTool(MainToolbarView *toolbar)
{
    // -1 stays when no tool is disabled and -2 reports more than one. Neither equals a tool id, so
    // both fail a comparison with an expected tool.
    int selected = -1;
    for (MainToolbarButton *button : toolbar->findChildren<MainToolbarButton *>()) {
        // A button without an "id" property would read as 0 and be taken for tool 0, so this
        // relies on the toolbar giving each button its id.
        const int id = button->property("id").toInt();
        // The selected tool is disabled so that it cannot be clicked again. The range leaves out
        // action buttons such as 50 and 100, which never become the selection.
        if (id >= 0 && id <= 6 && !button->isEnabled()) {
            if (selected != -1)
                return -2;
            selected = id;
        }
    }
    return selected;
}

// Turns recorded signals into the list of their first arguments in order of emission, so one
// comparison checks ids, count and order. The signal must have at least one argument.
QList<int> ids(const QSignalSpy &spy)
{
    QList<int> list;
    for (const QList<QVariant> &arguments : spy)
        list.append(arguments.first().toInt());
    return list;
}

// Finds the one box of a type directly under the window. Two boxes of the same type give null just
// as none does, so a duplicate fails a test; a box placed inside the toolbar is not found either.
template<typename Box> Box *boxOf(QWidget *window)
{
    const QList<Box *> boxes = window->findChildren<Box *>(QString(), Qt::FindDirectChildrenOnly);
    return boxes.size() == 1 ? boxes.first() : nullptr;
}

} // namespace

// QTest runs the private slots as tests in the order declared. A slot ending in _data fills the
// table for the slot of the same name, and init() and cleanup() run around every row, so rows
// share no widgets. A new test has to be declared here to be run.
class tst_CanvasBars : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void boxPlacement_data();
    void boxPlacement();
    void boxOpensOnHoverAndClosesLater();
    void menuBoxesCloseBeforeReporting_data();
    void menuBoxesCloseBeforeReporting();
    void pickerBoxesReportValuesAndStayOpen();
    void boxResetAndMinimal();

    void bottomBarButtonsByRole_data();
    void bottomBarButtonsByRole();
    void bottomBarHandUpLock();
    void bottomBarBadgeAndPositions();

    void tabKinds_data();
    void tabKinds();
    void tabbarWidthAndAddButton();
    void tabbarReplacesOnlyClosingTabs();
    void tabbarSelectionAndClicks();
    void tabbarNotOperable();
    void tabbarFades();
    void tabbarElidesLongTitles();

    void grabTabbarAboveBottombar();

    void toolbarModes_data();
    void toolbarModes();
    void toolbarStrips_data();
    void toolbarStrips();
    void toolbarReusesBoxes();
    void toolbarBoxChoicesBecomeIds_data();
    void toolbarBoxChoicesBecomeIds();
    void toolbarSettingsBeforeIds();
    void toolbarSelection();
    void toolbarFaded();
    void toolbarDirection();
    void toolbarFolding();
    void toolbarFitsItsLength_data();
    void toolbarFitsItsLength();
    void grabTeacherToolbar_data();
    void grabTeacherToolbar();

private:
    // With the default flags a teacher gets all six boxes. With both flags false the praise box is
    // not made, and a student never gets it.
    MainToolbarView *makeToolbar(bool teacher, bool card = true, bool list = true);

    // Parent and owner of the widgets that tests create with new. It is replaced for each row and
    // null between rows, so nothing may keep a pointer to it or its children.
    QWidget *m_window = nullptr;
};

// A toolbar placed as the canvas places it: vertical, at the right edge, centred.
MainToolbarView *tst_CanvasBars::makeToolbar(bool teacher, bool card, bool list)
{
    auto *toolbar = new MainToolbarView(m_window);
    // Has to come before setIdentity(), which decides from these flags whether to make the praise
    // box and which of its entries to show.
    toolbar->setPraiseEnabled(card, list);
    toolbar->setIdentity(teacher);
    toolbar->setDirection(true);
    toolbar->show();
    // Comes last because it needs the size that setDirection() produced. For a strip 76 pixels
    // wide, x is 1280 - 76 = 1204. A later resize does not move the strip again.
    toolbar->move(m_window->width() - toolbar->width(),
                  (m_window->height() - toolbar->height()) / 2);
    return toolbar;
}

void tst_CanvasBars::initTestCase()
{
    // Runs once before the first test, so the skin is in place before any widget is built.
    Test::applySkin();
}

void tst_CanvasBars::init()
{
    // Without a parent this is a top-level window, and cleanup() has to delete it.
    m_window = new QWidget;
    m_window->setAutoFillBackground(true);
    // A known light background for the pixel tests: its lightness is about 241, well above the
    // limits of 170 and 150 below which they count a pixel as dark.
    m_window->setPalette(QPalette(QColor(0xEF, 0xF0, 0xF4)));
    // grabTeacherToolbar() grabs this same rectangle from the screen with its own copy of the
    // numbers, so the two must change together.
    m_window->setGeometry(100, 100, 1280, 720);
    m_window->show();
    // Visibility checks and grabs need a window that is really on the screen. If this fails, QTest
    // skips the test body.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void tst_CanvasBars::cleanup()
{
    // These settings belong to the process, not to the window. Without the reset, a width or shape
    // chosen in one row would be the starting value of the next. cleanup() runs after a failed
    // test as well.
    BoardGlobalData::getInstance()->reset();
    BoardShapeFactory::reset();
    // Takes with it the toolbars, boxes and buttons made with new. Bars and boxes that a test kept
    // on the stack were destroyed when it returned and have already left the window's children.
    delete m_window;
    m_window = nullptr;
}

void tst_CanvasBars::boxPlacement_data()
{
    // Six kinds times two directions give twelve rows. "vertical" describes the box: true puts it
    // below its button, false to the left.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("vertical");
    for (const char *kind : {"pen", "text", "shape", "praise", "gadget", "screenshot"}) {
        QTest::addRow("%s below", kind) << QString::fromLatin1(kind) << true;
        QTest::addRow("%s left", kind) << QString::fromLatin1(kind) << false;
    }
}

void tst_CanvasBars::boxPlacement()
{
    QFETCH(QString, kind);
    QFETCH(bool, vertical);
    // The button sits inside a holder so that the box must add up the parents' offsets. In window
    // coordinates the button is at (500 + 40, 200 + 30) = (540, 230).
    auto *holder = new QWidget(m_window);
    holder->setGeometry(500, 200, 100, 100);
    auto *anchor = new QPushButton(holder);
    anchor->setGeometry(40, 30, 26, 26);
    holder->show();
    BoxView *box = makeBox(kind, anchor, m_window);
    QVERIFY(box->rootObject());
    // The box marks its button with this property on construction. It is the switch that hovering
    // looks at, as boxOpensOnHoverAndClosesLater() shows by clearing it.
    QCOMPARE(anchor->property("box").toBool(), true);
    box->setVertical(vertical);
    QCOMPARE(box->rootObject()->property("$vertical").toBool(), vertical);
    // Starts from a hidden box, so that the check after enter() proves that hovering opened it.
    box->hide();

    enter(anchor);
    QVERIFY(box->isVisible());
    // The widget takes its scene's size; the arrow adds to the side facing the button.
    QQuickItem *root = box->rootObject();
    const QSize size(int(root->width()), int(root->height()));
    QTRY_COMPARE(box->size(), size);
    // The root's first child is the panel without the arrow, so this relies on the order of items
    // in the scene.
    const QSize panel = root->childItems().first()->size().toSize();
    // Guards the sums below: an empty panel could satisfy them too.
    QVERIFY(panel.width() > 20 && panel.height() > 20);
    if (vertical) {
        // The arrow adds 6 pixels to the height for a box below and 7 to the width for a box at
        // the side. A 100 x 50 panel gives 100 x 56 or 107 x 50.
        QCOMPARE(size, panel + QSize(0, 6));
        // The box is centred on the button's middle, 540 + 13 = 553, and starts 12 pixels under
        // its lower edge, at 230 + 26 + 12 = 268. A box 200 wide would start at x = 453.
        QCOMPARE(box->pos(), QPoint(540 + 13 - size.width() / 2, 230 + 26 + 12));
    } else {
        QCOMPARE(size, panel + QSize(7, 0));
        // The same gap to the side: the box ends at 540 - 12 = 528 and is centred on y = 243, so
        // one 100 high starts at y = 193.
        QCOMPARE(box->pos(), QPoint(540 - size.width() - 12, 230 + 13 - size.height() / 2));
    }
}

void tst_CanvasBars::boxOpensOnHoverAndClosesLater()
{
    auto *anchor = new QPushButton(m_window);
    anchor->setGeometry(900, 300, 26, 26);
    anchor->show();
    // On the stack, so the box is destroyed at the end of the test, before cleanup() deletes its
    // button and window.
    PenBoxView box(anchor, m_window);
    box.hide();

    // Leaving the button closes the box 250 ms later.
    enter(anchor);
    QVERIFY(box.isVisible());
    leave(anchor);
    // 120 ms is well inside the 250 ms delay, and the wait of up to 400 ms after it leaves room
    // for a late timer.
    QTest::qWait(120);
    QVERIFY(box.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!box.isVisible(), 400);

    // Moving from the button onto the box keeps it open; leaving the box closes it.
    enter(anchor);
    leave(anchor);
    QTest::qWait(100);
    // The box is entered 100 ms into the delay. The 400 ms that follow run past the moment the
    // delay would have ended, so the box is still visible only if entering it called off the
    // closing.
    enter(&box);
    QTest::qWait(400);
    QVERIFY(box.isVisible());
    leave(&box);
    QTRY_VERIFY_WITH_TIMEOUT(!box.isVisible(), 400);

    // Coming back to the button while the box is closing keeps it.
    enter(anchor);
    leave(anchor);
    QTest::qWait(100);
    enter(anchor);
    // The same reasoning as for the box: 100 + 400 ms is beyond 250, so a closing that was not
    // called off would show here.
    QTest::qWait(400);
    QVERIFY(box.isVisible());
    leave(anchor);
    QTRY_VERIFY_WITH_TIMEOUT(!box.isVisible(), 400);

    // Without "box" on its button the box stays closed.
    anchor->setProperty("box", false);
    // The property is read when the pointer arrives, so it can be changed while the box exists.
    // The toolbar uses it to keep the pen and text boxes shut in its restricted modes.
    enter(anchor);
    QVERIFY(!box.isVisible());

    // A box without a button never opens by hovering and stays where it was put.
    ShapeBoxView loose(nullptr, m_window);
    loose.move(30, 40);
    loose.hide();
    enter(anchor);
    QVERIFY(!loose.isVisible());
    loose.show();
    QCOMPARE(loose.pos(), QPoint(30, 40));
}

void tst_CanvasBars::menuBoxesCloseBeforeReporting_data()
{
    // Entries of the gadget box are found by their tooltip text, the others by object name. The
    // signal is a normalised signature without the SIGNAL() macro, as indexOfSignal() expects it.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QByteArray>("signal");
    QTest::newRow("award card") << "praise"
                                << "PraiseCardItem" << QByteArray("praiseCardButtonClicked()");
    QTest::newRow("ranking") << "praise"
                             << "PraiseListItem" << QByteArray("praiseListButtonClicked()");
    QTest::newRow("screenshot") << "screenshot"
                                << "ScreenshotShowWindowItem"
                                << QByteArray("screenshotShowWindowButtonClicked()");
    QTest::newRow("screenshot hidden")
        << "screenshot"
        << "ScreenshotHideWindowItem" << QByteArray("screenshotHideWindowButtonClicked()");
    QTest::newRow("answer card") << "gadget" << QStringLiteral("答题卡")
                                 << QByteArray("answerCardButtonClicked()");
    QTest::newRow("timer") << "gadget" << QStringLiteral("计时器")
                           << QByteArray("clockButtonClicked()");
    QTest::newRow("dice") << "gadget" << QStringLiteral("掷骰子")
                          << QByteArray("diceButtonClicked()");
    QTest::newRow("race") << "gadget" << QStringLiteral("抢答器")
                          << QByteArray("raceButtonClicked()");
    QTest::newRow("answer sheet") << "gadget" << QStringLiteral("答题纸")
                                  << QByteArray("answerSheetButtonClicked()");
    QTest::newRow("screen share") << "gadget" << QStringLiteral("屏幕共享")
                                  << QByteArray("screenShareButtonClicked()");
}

void tst_CanvasBars::menuBoxesCloseBeforeReporting()
{
    QFETCH(QString, kind);
    QFETCH(QString, item);
    QFETCH(QByteArray, signal);
    auto *anchor = new QPushButton(m_window);
    anchor->setGeometry(900, 300, 26, 26);
    anchor->show();
    BoxView *box = makeBox(kind, anchor, m_window);
    enter(anchor);
    QVERIFY(box->isVisible());

    VisibilityProbe probe(box);
    const QMetaObject *meta = box->metaObject();
    const int index = meta->indexOfSignal(signal.constData());
    // -1 would mean that the box has no signal of that name, for example after a rename that
    // missed the table.
    QVERIFY(index >= 0);
    // Box and probe live in the same thread, so the connection is direct and hit() runs during the
    // emission. A queued call would see the box's state later and prove nothing about the order.
    QVERIFY(connect(box, meta->method(index), &probe,
                    probe.metaObject()->method(probe.metaObject()->indexOfSlot("hit()"))));
    QVERIFY(clickItem(box, item));
    // One signal, sent when the box was already hidden. Code that reacts to it, such as taking a
    // screenshot, therefore starts with the box closed.
    QCOMPARE(probe.seen, QList<bool>{false});
}

void tst_CanvasBars::pickerBoxesReportValuesAndStayOpen()
{
    auto *anchor = new QPushButton(m_window);
    anchor->setGeometry(900, 300, 26, 26);
    anchor->show();

    PenBoxView pen(anchor, m_window);
    QSignalSpy widths(&pen, &PenBoxView::widthChosen);
    QSignalSpy penColors(&pen, &PenBoxView::colorChosen);
    enter(anchor);
    QVERIFY(clickItem(&pen, QStringLiteral("Width3Button")));
    QVERIFY(clickItem(&pen, QStringLiteral("Color#48BD32")));
    QCOMPARE(widths.count(), 1);
    // The number in a button's name is its place in the row, not the width. The third one means 8
    // here, and elsewhere the first gives 2 and the fourth gives 14.
    QCOMPARE(widths.first().first().toInt(), 8);
    QCOMPARE(penColors.count(), 1);
    QCOMPARE(penColors.first().first().value<QColor>(), QColor(QStringLiteral("#48BD32")));
    QVERIFY(pen.isVisible());

    TextBoxView text(anchor, m_window);
    QSignalSpy sizes(&text, &TextBoxView::sizeChosen);
    QSignalSpy textColors(&text, &TextBoxView::colorChosen);
    // Shown directly instead of by hovering, because the pen box still on screen shares this
    // button.
    text.show();
    QVERIFY(clickItem(&text, QStringLiteral("Size4Button")));
    QVERIFY(clickItem(&text, QStringLiteral("Color#A429CA")));
    QCOMPARE(sizes.count(), 1);
    // The fourth size button stands for 70. toolbarSettingsBeforeIds() finds 40 behind the first.
    QCOMPARE(sizes.first().first().toInt(), 70);
    QCOMPARE(textColors.first().first().value<QColor>(), QColor(QStringLiteral("#A429CA")));

    // Every shape choice comes first as chosen(), then as its own signal.
    ShapeBoxView shape(anchor, m_window);
    shape.show();
    // One list for all five signals, because separate spies would give the counts but not the
    // order between different signals.
    QStringList order;
    connect(&shape, &ShapeBoxView::chosen, this, [&] { order << QStringLiteral("chosen"); });
    connect(&shape, &ShapeBoxView::shapeChosen, this,
            [&](int v) { order << QStringLiteral("shape %1").arg(v); });
    connect(&shape, &ShapeBoxView::styleChosen, this,
            [&](int v) { order << QStringLiteral("style %1").arg(v); });
    connect(&shape, &ShapeBoxView::widthChosen, this,
            [&](int v) { order << QStringLiteral("width %1").arg(v); });
    connect(&shape, &ShapeBoxView::colorChosen, this,
            [&](const QColor &c) { order << QStringLiteral("color %1").arg(c.name()); });
    QVERIFY(clickItem(&shape, QStringLiteral("Shape3Button")));
    QVERIFY(clickItem(&shape, QStringLiteral("Style2Button")));
    QVERIFY(clickItem(&shape, QStringLiteral("Width4Button")));
    QVERIFY(clickItem(&shape, QStringLiteral("Color#1D1E20")));
    // QColor::name() writes lower case, so the button named "Color#1D1E20" appears as "#1d1e20".
    // The toolbar depends on chosen() coming first: it selects the shape tool before it takes in
    // the value.
    QCOMPARE(order, QStringList({"chosen", "shape 3", "chosen", "style 2", "chosen", "width 14",
                                 "chosen", "color #1d1e20"}));
    QVERIFY(shape.isVisible());
}

void tst_CanvasBars::boxResetAndMinimal()
{
    // A box without a button has no hover handling, so nothing closes it while the test works
    // through its entries.
    ShapeBoxView shape(nullptr, m_window);
    shape.show();
    // The pressed choice is visible only in the picture's file name, so that name is what the
    // tests read. The first shape is the default.
    QCOMPARE(pictureOf(&shape, QStringLiteral("Shape1Button")),
             QStringLiteral("Shape1ButtonPressed.png"));
    QVERIFY(clickItem(&shape, QStringLiteral("Shape5Button")));
    QVERIFY(clickItem(&shape, QStringLiteral("Width3Button")));
    QCOMPARE(pictureOf(&shape, QStringLiteral("Shape5Button")),
             QStringLiteral("Shape5ButtonPressed.png"));
    // A row works like radio buttons: pressing the fifth shape must release the first.
    QVERIFY(!pictureOf(&shape, QStringLiteral("Shape1Button")).contains(QLatin1String("Pressed")));

    shape.reset();
    QCOMPARE(pictureOf(&shape, QStringLiteral("Shape1Button")),
             QStringLiteral("Shape1ButtonPressed.png"));
    QVERIFY(!pictureOf(&shape, QStringLiteral("Shape5Button")).contains(QLatin1String("Pressed")));
    // reset() covers the width row too; for shapes its default is the first width.
    QCOMPARE(pictureOf(&shape, QStringLiteral("Width1Button")),
             QStringLiteral("Width1ButtonPressed.png"));

    // The minimal form offers kind and style only.
    const int fullHeight = shape.height();
    shape.setMinimal(true);
    QCOMPARE(shape.rootObject()->property("$minimal").toBool(), true);
    // The row is hidden and not removed, so the item can still be found by name while minimal is
    // on.
    QVERIFY(!findItem(shape.rootObject(), QStringLiteral("Width1Button"))->isVisible());
    // A drop of more than 40 pixels proves that the box closes up around the hidden rows and does
    // not leave them blank. It is retried because the widget may take the scene's new size later.
    QTRY_VERIFY(shape.height() < fullHeight - 40);
    shape.setMinimal(false);
    QTRY_COMPARE(shape.height(), fullHeight);

    PenBoxView pen(nullptr, m_window);
    pen.show();
    // The pen starts at its second width, unlike the shape box, which starts at its first.
    QCOMPARE(pictureOf(&pen, QStringLiteral("Width2Button")),
             QStringLiteral("Width2ButtonPressed.png"));
    QVERIFY(clickItem(&pen, QStringLiteral("Width4Button")));
    pen.reset();
    QCOMPARE(pictureOf(&pen, QStringLiteral("Width2Button")),
             QStringLiteral("Width2ButtonPressed.png"));
    QVERIFY(!pictureOf(&pen, QStringLiteral("Width4Button")).contains(QLatin1String("Pressed")));
}

void tst_CanvasBars::bottomBarButtonsByRole_data()
{
    // The role numbers are those that setIdentity() takes. Of the four tried here, only 6 gets the
    // hand-up button.
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("handUp");
    QTest::newRow("student") << 6 << true;
    QTest::newRow("teacher") << 9 << false;
    QTest::newRow("staff") << 12 << false;
    QTest::newRow("observer") << 3 << false;
}

void tst_CanvasBars::bottomBarButtonsByRole()
{
    QFETCH(int, role);
    QFETCH(bool, handUp);
    MainBottombarView bar(m_window);
    bar.setIdentity(role);
    bar.show();
    auto *handUpButton = bar.findChild<QPushButton *>(QStringLiteral("BottomHandUpButton"));
    // isHidden() asks about the button's own state and does not depend on whether its parents are
    // on the screen.
    QCOMPARE(!handUpButton->isHidden(), handUp);
    QVERIFY(!bar.findChild<QPushButton *>(QStringLiteral("BottomChatRoomButton"))->isHidden());
    QVERIFY(!bar.findChild<QPushButton *>(QStringLiteral("BottomUserListButton"))->isHidden());
    QCOMPARE(handUpButton->toolTip(), QStringLiteral("举手"));
}

void tst_CanvasBars::bottomBarHandUpLock()
{
    MainBottombarView bar(m_window);
    bar.setIdentity(6);
    bar.show();
    QSignalSpy clicks(&bar, &MainBottombarView::buttonClicked);
    auto *handUp = bar.findChild<QPushButton *>(QStringLiteral("BottomHandUpButton"));

    QTest::mouseClick(handUp, Qt::LeftButton);
    QTest::mouseClick(handUp, Qt::LeftButton);
    // The first click disables the button, so the second one reports nothing.
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.first().first().toInt(), 1);
    QVERIFY(handUp->isChecked());
    QVERIFY(!handUp->isEnabled());

    // The lock lasts about five seconds: still on after 4.5, off by 5.5 at the latest. This makes
    // the test itself take about that long.
    QTest::qWait(4500);
    QVERIFY(!handUp->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(handUp->isEnabled(), 1000);
    QVERIFY(!handUp->isChecked());
    // The end of the lock clears both the checked and the disabled state, so the next click counts
    // as a new request.
    QTest::mouseClick(handUp, Qt::LeftButton);
    QCOMPARE(clicks.count(), 2);
}

void tst_CanvasBars::bottomBarBadgeAndPositions()
{
    MainBottombarView bar(m_window);
    bar.setIdentity(9);
    bar.move(900, 600);
    bar.show();
    QSignalSpy clicks(&bar, &MainBottombarView::buttonClicked);
    auto *chat = bar.findChild<QPushButton *>(QStringLiteral("BottomChatRoomButton"));
    auto *users = bar.findChild<QPushButton *>(QStringLiteral("BottomUserListButton"));
    auto *badge = chat->findChild<QLabel *>(QStringLiteral("ChatCountLabel"));
    QVERIFY(badge->isHidden());

    for (int i = 1; i <= 9; ++i)
        bar.increaseChatCount();
    QVERIFY(badge->isVisible());
    // The badge sits in the top right corner of a chat button 44 wide. One digit takes 20 pixels,
    // so x is 24; two or three digits take 28, so x is 16.
    QCOMPARE(badge->geometry(), QRect(44 - 20, 0, 20, 20));
    QCOMPARE(badge->text(), QStringLiteral("9"));
    bar.increaseChatCount();
    QCOMPARE(badge->geometry(), QRect(44 - 28, 0, 28, 20));
    QCOMPARE(badge->text(), QStringLiteral("10"));
    for (int i = 0; i < 95; ++i)
        bar.increaseChatCount();
    QCOMPARE(badge->geometry(), QRect(44 - 28, 0, 28, 20));
    // 10 messages plus 95 more. The number is written out in full, and three digits still fit the
    // 28 pixels.
    QCOMPARE(badge->text(), QStringLiteral("105"));

    // A click on the chat button empties the badge, whichever way it toggles.
    QTest::mouseClick(chat, Qt::LeftButton);
    QVERIFY(badge->isHidden());
    QCOMPARE(badge->text(), QStringLiteral("0"));
    // takeFirst() also removes the record. 2 is the chat button's id, as 1 is the hand-up button's
    // and 3 the user list's.
    QCOMPARE(clicks.takeFirst().first().toInt(), 2);
    // The first click checked the button, so this second one unchecks it. The badge must be
    // emptied in that direction too.
    bar.increaseChatCount();
    QTest::mouseClick(chat, Qt::LeftButton);
    QVERIFY(badge->isHidden());

    bar.setButtonPressed(3, true);
    QVERIFY(users->isChecked());
    bar.setButtonPressed(3, false);
    QVERIFY(!users->isChecked());
    // There is no button 7. The call has no result to compare; it must simply do nothing.
    bar.setButtonPressed(7, true);

    // Without a second argument the position is relative to the window, with one it is relative to
    // that widget. An unknown id gives (0, 0), so callers cannot tell it from a button at the
    // origin.
    QCOMPARE(bar.mapButtonPosition(2), chat->mapTo(m_window, QPoint(0, 0)));
    QCOMPARE(bar.mapButtonPosition(3, &bar), users->pos());
    QCOMPARE(bar.mapButtonPosition(4), QPoint(0, 0));
}

void tst_CanvasBars::tabKinds_data()
{
    // Bit 1 marks the main whiteboard and bit 2 the main courseware. With both set, the
    // whiteboard's narrow size is used. With neither set, as in 0x10, the tab is an ordinary one
    // and gets a cross.
    QTest::addColumn<uint>("flags");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("closable");
    QTest::newRow("main whiteboard") << 1u << QSize(60, 26) << false;
    QTest::newRow("main courseware") << 2u << QSize(142, 26) << false;
    QTest::newRow("both") << 3u << QSize(60, 26) << false;
    QTest::newRow("other") << 0u << QSize(142, 26) << true;
    QTest::newRow("other with high bits") << 0x10u << QSize(142, 26) << true;
}

void tst_CanvasBars::tabKinds()
{
    QFETCH(uint, flags);
    QFETCH(QSize, size);
    QFETCH(bool, closable);
    MainTabbarView bar(m_window);
    bar.show();
    bar.insertTab(11, QStringLiteral("课件"), flags);
    auto *tab = bar.findChild<MainTabView *>();
    QVERIFY(tab);
    // tabSize() is the size the tab will grow to, so it is right at once, while width() has to be
    // waited for.
    QCOMPARE(tab->tabSize(), size);
    QCOMPARE(tab->closeButton() != nullptr, closable);
    // Grown in, the tab ends at its full size with its title and cross shown.
    QTRY_COMPARE_WITH_TIMEOUT(tab->width(), size.width(), 1000);
    QTRY_VERIFY(tab->button()->isVisible());
    QCOMPARE(tab->height(), 26);
    if (closable)
        QVERIFY(tab->closeButton()->isVisible());
}

void tst_CanvasBars::tabbarWidthAndAddButton()
{
    MainTabbarView bar(m_window);
    bar.show();
    auto *add = bar.findChild<QPushButton *>(QStringLiteral("TabbarAddButton"));
    QCOMPARE(bar.height(), 35);
    QVERIFY(add->isHidden());

    bar.insertTab(1, QStringLiteral("白板"), 1);
    // 6 pixels at the left, the tab's 60 plus 10, and 32 at the right end make 108. Courseware and
    // file tabs take 142 + 10 = 152 each.
    QCOMPARE(bar.width(), 6 + 70 + 32);
    QVERIFY(!add->isHidden());
    bar.insertTab(2, QStringLiteral("课件"), 2);
    for (short id = 3; id <= 9; ++id)
        bar.insertTab(id, QStringLiteral("文件%1").arg(id), 0);
    // Nine tabs: 6 + 70 + 8 x 152 + 32 = 1324. The bar is now wider than the 1280 pixel window, as
    // nothing here limits it to its parent.
    QCOMPARE(bar.width(), 6 + 70 + 8 * 152 + 32);
    QVERIFY(!add->isHidden());
    QVERIFY(!bar.isReachedTabMax());

    // Ten tabs are the most the add button offers; more can still be inserted.
    bar.insertTab(10, QStringLiteral("文件10"), 0);
    QVERIFY(add->isHidden());
    QVERIFY(bar.isReachedTabMax());
    bar.insertTab(11, QStringLiteral("文件11"), 0);
    // The limit of ten governs the add button and isReachedTabMax(), not insertTab(), so whoever
    // calls insertTab() must check the limit where it matters.
    QCOMPARE(tabsOf(&bar).size(), 11);

    // A closing tab keeps its room until it has shrunk away.
    const int full = bar.width();
    bar.removeTab(11);
    QCOMPARE(bar.width(), full);
    QTRY_COMPARE_WITH_TIMEOUT(bar.width(), full - 152, 1000);
    // Eleven less one is ten, which still counts as full. The button returns once the next tab has
    // gone.
    QVERIFY(add->isHidden());
    bar.removeTab(10);
    QTRY_VERIFY_WITH_TIMEOUT(!add->isHidden(), 1000);
    // An id that is not in the bar is ignored.
    bar.removeTab(42);

    bar.removeAllTabs();
    // The two ends alone, 6 + 32. The current tab also goes back to 0.
    QCOMPARE(bar.width(), 38);
    QVERIFY(add->isHidden());
    QCOMPARE(bar.getCurrentTab(), short(0));
    bar.setOperable(true);
    // setOperable(true) shows the add button even on an empty bar, where it is otherwise hidden
    // until the first tab is inserted.
    QVERIFY(!add->isHidden());

    QSignalSpy added(&bar, &MainTabbarView::added);
    QSignalSpy pressed(&bar, &MainTabbarView::clicked);
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(added.count(), 1);
    // The add button reports twice: added() for its own job and clicked() for the press on the
    // bar.
    QCOMPARE(pressed.count(), 1);
}

void tst_CanvasBars::tabbarReplacesOnlyClosingTabs()
{
    MainTabbarView bar(m_window);
    bar.show();
    bar.insertTab(12, QStringLiteral("一"), 0);
    bar.insertTab(13, QStringLiteral("二"), 0);

    // A present id that was never closed: logged and left alone.
    MainTabView *first = tabWithTitle(&bar, QStringLiteral("一"));
    bar.insertTab(12, QStringLiteral("一again"), 0);
    QCOMPARE(tabsOf(&bar).size(), 2);
    QVERIFY(!tabWithTitle(&bar, QStringLiteral("一again")));

    // A shrinking tab is replaced at once and the new one goes to the end.
    bar.removeTab(12);
    // Arrives while the first tab 12 is still shrinking, so for a moment two tabs have the same
    // id.
    bar.insertTab(12, QStringLiteral("三"), 0);
    QTRY_VERIFY(!tabWithTitle(&bar, QStringLiteral("一")));
    MainTabView *third = tabWithTitle(&bar, QStringLiteral("三"));
    QVERIFY(third && third != first);
    // Longer than the shrinking lasts. When the old tab's animation ends, it must not remove the
    // new tab that took over its id.
    QTest::qWait(400);
    QVERIFY(tabWithTitle(&bar, QStringLiteral("三")));
    QVERIFY(third->x() > tabWithTitle(&bar, QStringLiteral("二"))->x());
    // Two tabs of 152 and the two ends, 342 in all: the replaced tab leaves no gap behind.
    QCOMPARE(bar.width(), 6 + 2 * 152 + 32);

    // An id once closed is replaced at once again, even when its present tab is not closing.
    bar.insertTab(12, QStringLiteral("四"), 0);
    QTRY_VERIFY(!tabWithTitle(&bar, QStringLiteral("三")));
    QVERIFY(tabWithTitle(&bar, QStringLiteral("四")));
    QCOMPARE(tabsOf(&bar).size(), 2);
}

void tst_CanvasBars::tabbarSelectionAndClicks()
{
    MainTabbarView bar(m_window);
    bar.show();
    bar.insertTab(1, QStringLiteral("白板"), 1);
    bar.insertTab(14, QStringLiteral("讲义"), 0);
    QSignalSpy clicked(&bar, &MainTabbarView::tabClicked);
    QSignalSpy pressed(&bar, &MainTabbarView::clicked);
    QSignalSpy closed(&bar, &MainTabbarView::tabClosed);
    MainTabView *board = tabWithTitle(&bar, QStringLiteral("白板"));
    MainTabView *notes = tabWithTitle(&bar, QStringLiteral("讲义"));
    QTRY_VERIFY(notes->button()->isVisible());

    bar.setCurrentTab(1);
    // As in the toolbar, the selected one is disabled, so clicking it cannot report a selection
    // again.
    QVERIFY(!board->button()->isEnabled());
    QTest::mouseClick(board->button(), Qt::LeftButton);
    QCOMPARE(clicked.count(), 0);

    QTest::mouseClick(notes->button(), Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().value<short>(), short(14));
    QCOMPARE(bar.getCurrentTab(), short(14));
    QVERIFY(board->button()->isEnabled());
    QVERIFY(!notes->button()->isEnabled());
    // Two clicks were sent and only one changed the selection. clicked() stands at two and
    // tabClicked() at one, so a listener must not take clicked() for a change of tab.
    QCOMPARE(pressed.count(), 2);

    // Selecting an absent id keeps it as the current one.
    bar.setCurrentTab(99);
    QCOMPARE(bar.getCurrentTab(), short(99));
    // With 99 as the current id no tab matches, so none is disabled and each can be clicked.
    QVERIFY(notes->button()->isEnabled());

    QTest::mouseClick(notes->closeButton(), Qt::LeftButton);
    bar.closeTab(14);
    bar.closeTab(1);
    bar.closeTab(77);
    // The cross, closeTab(14) and closeTab(1) each report once, and the unknown 77 reports
    // nothing. closeTab() works for the whiteboard too, although that tab has no cross. Tab 14 is
    // reported twice because it is still there after the first time.
    QCOMPARE(closed.count(), 3);
    QCOMPARE(closed.at(0).first().value<short>(), short(14));
    QCOMPARE(closed.at(2).first().value<short>(), short(1));
    // Closing is the owner's decision: the tab stays until removeTab.
    QCOMPARE(tabsOf(&bar).size(), 2);
}

void tst_CanvasBars::tabbarNotOperable()
{
    MainTabbarView bar(m_window);
    bar.show();
    bar.insertTab(15, QStringLiteral("讲义"), 0);
    MainTabView *tab = tabWithTitle(&bar, QStringLiteral("讲义"));
    QTRY_VERIFY(tab->closeButton()->isVisible());
    auto *add = bar.findChild<QPushButton *>(QStringLiteral("TabbarAddButton"));

    bar.setOperable(false);
    QVERIFY(tab->closeButton()->isHidden());
    QVERIFY(add->isHidden());
    // The whole bar lets the mouse through to what lies beneath it, so its tabs cannot be clicked
    // either.
    QVERIFY(bar.testAttribute(Qt::WA_TransparentForMouseEvents));
    // A tab added meanwhile comes without its cross, also after its animation.
    bar.insertTab(16, QStringLiteral("习题"), 0);
    MainTabView *later = tabWithTitle(&bar, QStringLiteral("习题"));
    // The growing animation shows a tab's cross when it ends. The wait goes past that point to
    // prove that it respects the bar's state.
    QTest::qWait(400);
    QVERIFY(later->closeButton()->isHidden());

    bar.setOperable(true);
    QVERIFY(!tab->closeButton()->isHidden());
    QVERIFY(!later->closeButton()->isHidden());
    QVERIFY(!add->isHidden());
    QVERIFY(!bar.testAttribute(Qt::WA_TransparentForMouseEvents));
}

void tst_CanvasBars::tabbarFades()
{
    MainTabbarView bar(m_window);
    bar.insertTab(1, QStringLiteral("白板"), 1);
    QElapsedTimer shown;
    // Started before show(), so the measured time can only be longer than the bar's own delay,
    // never shorter.
    shown.start();
    bar.show();
    // The bar has an opacity effect only while it is faded or fading; without one it is fully
    // opaque.
    auto opacity = [&bar]() -> double {
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(bar.graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    };

    // Shown, the bar fades a second later (never sooner), to 0.3 over 150 ms.
    QTRY_VERIFY_WITH_TIMEOUT(bar.graphicsEffect(), 5000);
    // The effect appears when the fade starts. The 50 ms of slack match the 5 percent by which a
    // coarse Qt timer may be off on one second.
    QVERIFY2(shown.elapsed() >= 950, QByteArray::number(shown.elapsed()));
    QTRY_COMPARE_WITH_TIMEOUT(opacity(), 0.3, 5000);

    // Entering makes it opaque at once; leaving starts the delay again.
    enter(&bar);
    QVERIFY(!bar.graphicsEffect());
    leave(&bar);
    QTest::qWait(500);
    enter(&bar);
    // 500 + 700 ms is 1200 ms after the pointer left, past the one second delay, so a delay that
    // entering had not cancelled would have started the fade.
    QTest::qWait(700);
    QVERIFY(!bar.graphicsEffect());

    // While the source picker is open the bar does not fade.
    bar.lockOpacity();
    leave(&bar);
    QTest::qWait(1300);
    QVERIFY(!bar.graphicsEffect());
    bar.unlockOpacity();
    // Unlocking starts the fade by itself: the pointer left while the bar was locked and no
    // further leave event will come.
    QTRY_VERIFY_WITH_TIMEOUT(bar.graphicsEffect(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(opacity(), 0.3, 5000);

    // Locking keeps a faded bar faded.
    bar.lockOpacity();
    QTest::qWait(200);
    QCOMPARE(opacity(), 0.3);
    // Full opacity removes the effect altogether instead of keeping one at 1.0.
    bar.setOpacity(1.0);
    QVERIFY(!bar.graphicsEffect());
}

void tst_CanvasBars::tabbarElidesLongTitles()
{
    MainTabbarView bar(m_window);
    bar.show();
    const QString longTitle = QStringLiteral("第三单元分数的加减法练习与讲解课件.pdf");
    const QString shortTitle = QStringLiteral("分数练习");
    // Flag 2 gives a tab without a cross and flag 0 one with it, so the two long titles have
    // different room.
    bar.insertTab(20, longTitle, 2);
    const QString secondTitle = QStringLiteral("第三单元分数的加减法练习与讲解（二）.pdf");
    bar.insertTab(21, secondTitle, 0);
    bar.insertTab(22, shortTitle, 0);
    MainTabView *mainTab = tabWithTitle(&bar, longTitle);
    MainTabView *closable = tabWithTitle(&bar, secondTitle);
    // Lets the tabs finish growing, so that the buttons have their final width when the texts are
    // measured.
    QTest::qWait(400);

    QFont font = mainTab->button()->font();
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    // Elided in the middle to the button's width less 15; a cross narrows the button.
    for (MainTabView *tab : {mainTab, closable}) {
        const QString shown = tab->button()->text();
        // U+2026 is the ellipsis. With the start and the ending both kept, the cut must be in the
        // middle, so the file type stays readable.
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(shown.startsWith(QStringLiteral("第三")));
        QVERIFY(shown.endsWith(QStringLiteral(".pdf")));
        QVERIFY(drawnWithRealGlyphs(font, shown));
        QVERIFY(metrics.horizontalAdvance(shown) <= tab->button()->width());
    }
    // 105 + 15 puts the button at 120 wide without a cross, and 89 + 15 at 104 with one, so the
    // cross costs 16 pixels.
    QVERIFY(metrics.horizontalAdvance(mainTab->button()->text()) <= 105);
    QVERIFY(metrics.horizontalAdvance(closable->button()->text()) <= 89);
    QCOMPARE(mainTab->toolTip(), longTitle);
    QCOMPARE(tabWithTitle(&bar, shortTitle)->button()->text(), shortTitle);
}

void tst_CanvasBars::grabTabbarAboveBottombar()
{
    auto *tabbar = new MainTabbarView(m_window);
    tabbar->move(0, 5);
    tabbar->show();
    tabbar->insertTab(1, QStringLiteral("白板"), 1);
    tabbar->insertTab(11, QStringLiteral("第三单元分数的加减法练习与讲解课件.pdf"), 2);
    tabbar->insertTab(12, QStringLiteral("课堂练习：分数比较大小（第二课时）.pptx"), 0);
    tabbar->insertTab(13, QStringLiteral("视频：分数的由来.mp4"), 0);
    tabbar->setCurrentTab(11);
    auto *bottombar = new MainBottombarView(m_window);
    bottombar->setIdentity(6);
    bottombar->show();
    // The layout may not have run yet, and the position below needs the bar's real size.
    bottombar->adjustSize();
    bottombar->move(m_window->width() - bottombar->width(),
                    m_window->height() - bottombar->height());
    // Twelve messages give a badge with two digits, the wider form, for the picture and the checks
    // below.
    for (int i = 0; i < 12; ++i)
        bottombar->increaseChatCount();
    bottombar->setButtonPressed(3, true);

    // Dark title pixels where a tab's text is.
    const auto darkInTitle = [this](const QImage &shot, MainTabView *tab) {
        // The button is mapped to the window because the picture is of the window. Coordinates are
        // used as pixels, so this needs a device pixel ratio of 1.
        const QRect text(tab->button()->mapTo(m_window, QPoint(0, 0)), tab->button()->size());
        int dark = 0;
        for (int y = text.top(); y <= text.bottom(); ++y) {
            for (int x = text.left(); x <= text.right(); ++x)
                dark += shot.pixelColor(x, y).lightness() < 170 ? 1 : 0;
        }
        return dark;
    };
    // Grabbed once every tab is shown and painted (a busy machine paints late); the window
    // itself, so that a window another test left on the screen cannot cover it. The pointer
    // rests on the bar, as it does when a person reads the titles: left alone, the bar fades
    // a second after it shows, and a busy machine may not have shown its tabs by then.
    enter(tabbar);
    QImage shot;
    const QList<MainTabView *> tabs = tabbar->findChildren<MainTabView *>();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // QTRY evaluates this function again and again. The picture is kept outside it, so the
            // checks that follow look at the very grab that passed.
            shot = m_window->grab().toImage();
            for (MainTabView *tab : tabs) {
                // A handful of dark pixels may be edges or borders, so more than 20 are asked for
                // before a title counts as painted.
                if (!tab->button()->isVisible() || darkInTitle(shot, tab) <= 20)
                    return false;
            }
            return true;
        }(),
        10000);
    save(shot, QStringLiteral("canvas-tabbar-bottombar.png"));

    // Every tab whole inside the bar and the window, its title drawn with real glyphs
    // and no wider than its button.
    const QRect bar(tabbar->pos(), tabbar->size());
    QVERIFY(m_window->rect().contains(bar));
    for (MainTabView *tab : tabbar->findChildren<MainTabView *>()) {
        // A tab's geometry is relative to the bar, so it is compared with a rectangle starting at
        // (0, 0) and not with the bar's place in the window.
        QVERIFY(QRect(QPoint(0, 0), bar.size()).contains(tab->geometry()));
        QPushButton *button = tab->button();
        QVERIFY(button->isVisible());
        QVERIFY(drawnWithRealGlyphs(button->font(), button->text()));
        QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) <= button->width());
        if (QPushButton *close = tab->closeButton())
            QVERIFY(tab->rect().contains(close->geometry()));
        QVERIFY2(darkInTitle(shot, tab) > 20, qPrintable(tab->toolTip()));
    }
    QVERIFY(m_window->rect().contains(QRect(bottombar->pos(), bottombar->size())));
    auto *chat = bottombar->findChild<QPushButton *>(QStringLiteral("BottomChatRoomButton"));
    auto *badge = chat->findChild<QLabel *>(QStringLiteral("ChatCountLabel"));
    QVERIFY(chat->rect().contains(badge->geometry()));
    QVERIFY(drawnWithRealGlyphs(badge->font(), badge->text()));
    // The badge's red over the chat button's corner.
    const QPoint badgeCentre = badge->mapTo(m_window, badge->rect().center());
    // With a badge 28 wide, the centre is at x = 13 and this point at 5: still on the red and
    // beside the digits.
    const QColor red = shot.pixelColor(badgeCentre + QPoint(-8, 0));
    QVERIFY2(red.red() > 200 && red.green() < 120, qPrintable(red.name()));
}

void tst_CanvasBars::toolbarModes_data()
{
    // "hidden" lists ids among tools 0 to 6; the screenshot button has its own column. In modes 1
    // and 2 the toolbar reports 0 first, from going back to the start, and then 2, because the pen
    // is selected.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<bool>("screenshot");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QList<int>>("emitted");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("normal");
    QTest::newRow("0 every tool") << 0 << QList<int>{} << true << "#ec3450" << QList<int>{0} << 0
                                  << true;
    QTest::newRow("1 pen only") << 1 << QList<int>{1, 3, 4, 6} << false << "#3381ff"
                                << QList<int>{0, 2} << 2 << false;
    QTest::newRow("2 answer sheet")
        << 2 << QList<int>{6} << false << "#3381ff" << QList<int>{0, 2} << 2 << false;
}

void tst_CanvasBars::toolbarModes()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, hidden);
    QFETCH(bool, screenshot);
    QFETCH(QString, color);
    QFETCH(QList<int>, emitted);
    QFETCH(int, selected);
    QFETCH(bool, normal);
    MainToolbarView *toolbar = makeToolbar(true);
    auto *pen = toolButton(toolbar, "ToolPenButton");
    auto *shape = toolButton(toolbar, "ToolShapeButton");
    // Leave settings that the mode must put back.
    toolButton(toolbar, "ToolEraserButton")->click();
    // Values that differ from the defaults of 4, 2 and 1 checked below, so a mode change that
    // forgot one of them would be noticed.
    BoardGlobalData::getInstance()->setWritingWidth(14);
    BoardShapeFactory::width = 8;
    BoardShapeFactory::setCurrentShape(BoardShapeDiamond);
    PenBoxView *penBox = boxOf<PenBoxView>(m_window);
    enter(pen);
    QVERIFY(clickItem(penBox, QStringLiteral("Width4Button")));
    leave(pen);
    // Waits out the closing delay. A pen box still open from here would spoil the hover check at
    // the end.
    QTRY_VERIFY(!penBox->isVisible());
    // Created after the preparation, so the eraser click and the pen's width choice are not in the
    // record.
    QSignalSpy clicks(toolbar, &MainToolbarView::buttonClicked);
    QSignalSpy adjust(toolbar, &MainToolbarView::needAdjust);

    toolbar->setOperationMode(mode);
    for (MainToolbarButton *button : toolbar->findChildren<MainToolbarButton *>()) {
        const int id = button->property("id").toInt();
        if (id >= 0 && id <= 6)
            QCOMPARE(button->isHidden(), hidden.contains(id));
    }
    QCOMPARE(!toolButton(toolbar, "ToolScreenshotButton")->isHidden(), screenshot);
    QCOMPARE(ids(clicks), emitted);
    QCOMPARE(selectedTool(toolbar), selected);
    BoardGlobalData *settings = BoardGlobalData::getInstance();
    QCOMPARE(settings->getWritingWidth(), 4);
    QCOMPARE(settings->getWritingColor().name(), color);
    QCOMPARE(settings->getTextSize(), 50);
    QCOMPARE(BoardShapeFactory::width, 2);
    QCOMPARE(int(BoardShapeFactory::shape), 1);
    QCOMPARE(BoardShapeFactory::color.name(), color);
    // This property alone decides whether hovering opens the box, so it must follow the mode for
    // the pen and the text tool.
    QCOMPARE(pen->property("box").toBool(), normal);
    QCOMPARE(toolButton(toolbar, "ToolTextButton")->property("box").toBool(), normal);

    // Every box is back at its defaults and minimal outside the normal mode.
    const QList<BoxView *> boxes = m_window->findChildren<BoxView *>();
    // A teacher with both praise flags has pen, text, shape, screenshot, gadget and praise boxes.
    // Modes change the existing boxes and add none.
    QCOMPARE(boxes.size(), 6);
    for (BoxView *box : boxes)
        QCOMPARE(box->rootObject()->property("$minimal").toBool(), !normal);
    QCOMPARE(pictureOf(penBox, QStringLiteral("Width2Button")),
             QStringLiteral("Width2ButtonPressed.png"));

    // The strip is resized to what it shows and then asks its owner to place it again.
    QCOMPARE(adjust.count(), 0);
    // Still zero right after the call and one a little later: the resizing is left to the event
    // loop. An owner that places the strip must therefore wait for needAdjust() and not read its
    // size straight after setOperationMode().
    QTRY_COMPARE(adjust.count(), 1);
    const auto *container = toolbar->findChild<QFrame *>(QStringLiteral("MainToolbarView"));
    QCOMPARE(container->size(), container->sizeHint());

    // Outside the normal mode the pen's box stays shut; the shape's opens where shown.
    enter(pen);
    QCOMPARE(penBox->isVisible(), normal);
    leave(pen);
    if (!shape->isHidden()) {
        enter(shape);
        QVERIFY(boxOf<ShapeBoxView>(m_window)->isVisible());
        leave(shape);
    }
}

void tst_CanvasBars::toolbarStrips_data()
{
    QTest::addColumn<bool>("teacher");
    QTest::addColumn<bool>("card");
    QTest::addColumn<bool>("list");
    QTest::addColumn<bool>("praiseBox");
    // Eight rows: both roles with each combination of the flags. The praise box exists for a
    // teacher as soon as one flag is set, and never for a student.
    for (bool card : {false, true}) {
        for (bool list : {false, true}) {
            QTest::addRow("student card %d list %d", card, list) << false << card << list << false;
            QTest::addRow("teacher card %d list %d", card, list)
                << true << card << list << (card || list);
        }
    }
}

void tst_CanvasBars::toolbarStrips()
{
    QFETCH(bool, teacher);
    QFETCH(bool, card);
    QFETCH(bool, list);
    QFETCH(bool, praiseBox);
    MainToolbarView *toolbar = makeToolbar(teacher, card, list);
    toolbar->setOperationMode(0);

    for (const char *name :
         {"ToolNoButton", "ToolSelectButton", "ToolPenButton", "ToolTextButton", "ToolShapeButton",
          "ToolEraserButton", "ToolPointerButton", "ToolScreenshotButton"})
        QVERIFY2(!toolButton(toolbar, name)->isHidden(), name);
    QCOMPARE(!toolButton(toolbar, "ToolGadgetButton")->isHidden(), teacher);
    QCOMPARE(!toolButton(toolbar, "ToolPraiseListButton")->isHidden(), praiseBox);
    QCOMPARE(toolButton(toolbar, "ToolPraiseListButton")->toolTip(), QStringLiteral("奖励"));

    // The boxes belong to the window, beside the strip.
    QVERIFY(toolbar->findChildren<BoxView *>().isEmpty());
    // A child widget is clipped to its parent, so a box inside the narrow strip would be cut off
    // at its edge. boxOf() accepts direct children of the window only.
    QVERIFY(boxOf<ScreenshotBoxView>(m_window));
    QVERIFY(boxOf<PenBoxView>(m_window));
    QVERIFY(boxOf<TextBoxView>(m_window));
    QVERIFY(boxOf<ShapeBoxView>(m_window));
    QCOMPARE(boxOf<GadgetBoxView>(m_window) != nullptr, teacher);
    PraiseBoxView *praise = boxOf<PraiseBoxView>(m_window);
    QCOMPARE(praise != nullptr, praiseBox);
    for (BoxView *box : m_window->findChildren<BoxView *>())
        QVERIFY(box->isHidden());
    if (praise) {
        // An item's visibility is a matter of its scene, so the entries can be checked while the
        // box widget itself is hidden.
        QCOMPARE(findItem(praise->rootObject(), QStringLiteral("PraiseCardItem"))->isVisible(),
                 card);
        QCOMPARE(findItem(praise->rootObject(), QStringLiteral("PraiseListItem"))->isVisible(),
                 list);
    }
}

void tst_CanvasBars::toolbarReusesBoxes()
{
    MainToolbarView *toolbar = makeToolbar(false, false, false);
    // A student has pen, text, shape and screenshot boxes. Setting the same role again must not
    // add a second set.
    QCOMPARE(m_window->findChildren<BoxView *>().size(), 4);
    toolbar->setIdentity(false);
    QCOMPARE(m_window->findChildren<BoxView *>().size(), 4);

    // Reconnected as the teacher: only the teacher's boxes are added.
    toolbar->setPraiseEnabled(false, true);
    // The new flags take effect only with this call, so the praise box appears here and not in
    // setPraiseEnabled().
    toolbar->setIdentity(true);
    QCOMPARE(m_window->findChildren<BoxView *>().size(), 6);
    PraiseBoxView *praise = boxOf<PraiseBoxView>(m_window);
    QVERIFY(praise);
    QVERIFY(!findItem(praise->rootObject(), QStringLiteral("PraiseCardItem"))->isVisible());

    // Again, with the course's flags changed: the same boxes, showing the new entries.
    toolbar->setPraiseEnabled(true, true);
    toolbar->setIdentity(true);
    QCOMPARE(m_window->findChildren<BoxView *>().size(), 6);
    // The same object as before, so pointers and connections to it stay valid across a
    // reconnection.
    QCOMPARE(boxOf<PraiseBoxView>(m_window), praise);
    QVERIFY(findItem(praise->rootObject(), QStringLiteral("PraiseCardItem"))->isVisible());
    QVERIFY(!toolButton(toolbar, "ToolPraiseListButton")->isHidden());

    // One choice still gives one id.
    QSignalSpy clicks(toolbar, &MainToolbarView::buttonClicked);
    praise->show();
    QVERIFY(clickItem(praise, QStringLiteral("PraiseListItem")));
    // If setIdentity() connected the kept box a second time, the list would read 502, 502.
    QCOMPARE(ids(clicks), QList<int>{502});

    toolbar->setIdentity(false);
    // Going back to student hides the two buttons but keeps their boxes for a later change of
    // role.
    QCOMPARE(m_window->findChildren<BoxView *>().size(), 6);
    QVERIFY(toolButton(toolbar, "ToolGadgetButton")->isHidden());
    QVERIFY(toolButton(toolbar, "ToolPraiseListButton")->isHidden());
}

void tst_CanvasBars::toolbarBoxChoicesBecomeIds_data()
{
    // Box entries share one signal with the tool buttons, so their ids must differ from the tools'
    // 0 to 6 and from 50 and 100, which the screenshot and gadget buttons themselves report.
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("id");
    QTest::newRow("screenshot") << "ToolScreenshotButton"
                                << "ScreenshotShowWindowItem" << 51;
    QTest::newRow("screenshot hidden") << "ToolScreenshotButton"
                                       << "ScreenshotHideWindowItem" << 52;
    QTest::newRow("dice") << "ToolGadgetButton" << QStringLiteral("掷骰子") << 101;
    QTest::newRow("race") << "ToolGadgetButton" << QStringLiteral("抢答器") << 102;
    QTest::newRow("timer") << "ToolGadgetButton" << QStringLiteral("计时器") << 103;
    QTest::newRow("answer card") << "ToolGadgetButton" << QStringLiteral("答题卡") << 104;
    QTest::newRow("answer sheet") << "ToolGadgetButton" << QStringLiteral("答题纸") << 105;
    QTest::newRow("screen share") << "ToolGadgetButton" << QStringLiteral("屏幕共享") << 106;
    QTest::newRow("award card") << "ToolPraiseListButton"
                                << "PraiseCardItem" << 501;
    QTest::newRow("ranking") << "ToolPraiseListButton"
                             << "PraiseListItem" << 502;
}

void tst_CanvasBars::toolbarBoxChoicesBecomeIds()
{
    QFETCH(QString, anchor);
    QFETCH(QString, item);
    QFETCH(int, id);
    MainToolbarView *toolbar = makeToolbar(true);
    toolbar->setOperationMode(0);
    // Done before the spy exists, so the pen's own id 2 is not in the record. It also gives the
    // last check a selection other than the default.
    toolButton(toolbar, "ToolPenButton")->click();
    QSignalSpy clicks(toolbar, &MainToolbarView::buttonClicked);
    auto *button = toolbar->findChild<MainToolbarButton *>(anchor);
    enter(button);
    BoxView *open = nullptr;
    // The boxes start hidden and a single button was entered, so the visible one belongs to that
    // button.
    for (BoxView *box : m_window->findChildren<BoxView *>()) {
        if (box->isVisible())
            open = box;
    }
    QVERIFY(open);
    QVERIFY(clickItem(open, item));
    QCOMPARE(ids(clicks), QList<int>{id});
    QVERIFY(!open->isVisible());
    // Actions leave the selected tool alone.
    QCOMPARE(selectedTool(toolbar), 2);
}

void tst_CanvasBars::toolbarSettingsBeforeIds()
{
    MainToolbarView *toolbar = makeToolbar(false);
    toolbar->setOperationMode(0);
    BoardGlobalData *settings = BoardGlobalData::getInstance();
    QList<QPair<int, int>> seen;
    QObject scope; // the toolbar outlives this function, `seen` does not
    // Each report is stored with the pen width at that very moment, which shows whether the
    // setting was written before or after the signal.
    connect(toolbar, &MainToolbarView::buttonClicked, &scope, [&](int id) {
        seen.append({id, settings->getWritingWidth()});
    });
    auto *pen = toolButton(toolbar, "ToolPenButton");
    PenBoxView *penBox = boxOf<PenBoxView>(m_window);

    // Chosen while another tool is selected: the pen is selected first, with the old
    // width, then reported again with the new one.
    enter(pen);
    QVERIFY(clickItem(penBox, QStringLiteral("Width3Button")));
    QCOMPARE(seen, (QList<QPair<int, int>>{{2, 4}, {2, 8}}));
    QCOMPARE(selectedTool(toolbar), 2);

    // Chosen with the pen selected: one report, after the width is stored.
    seen.clear();
    QVERIFY(clickItem(penBox, QStringLiteral("Width1Button")));
    // A listener that reads the settings when it gets id 2 therefore finds the new width.
    // Reporting first and storing afterwards would hand it the old one.
    QCOMPARE(seen, (QList<QPair<int, int>>{{2, 2}}));
    QVERIFY(clickItem(penBox, QStringLiteral("Color#A429CA")));
    QCOMPARE(settings->getWritingColor(), QColor(QStringLiteral("#A429CA")));

    // Text: size and colour go into the board settings, then the text tool is reported.
    seen.clear();
    TextBoxView *textBox = boxOf<TextBoxView>(m_window);
    textBox->show();
    QVERIFY(clickItem(textBox, QStringLiteral("Size1Button")));
    QCOMPARE(settings->getTextSize(), 40);
    QVERIFY(clickItem(textBox, QStringLiteral("Color#48BD32")));
    QCOMPARE(settings->getTextColor(), QColor(QStringLiteral("#48BD32")));
    // The size choice gives two reports, one for selecting the text tool and one for the new
    // value; the colour adds a third.
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen.first().first, 3);
    QCOMPARE(seen.last().first, 3);

    // Shape: the tool is reported for every choice; the choice goes to the shape tool.
    QSignalSpy clicks(toolbar, &MainToolbarView::buttonClicked);
    ShapeBoxView *shapeBox = boxOf<ShapeBoxView>(m_window);
    shapeBox->show();
    QVERIFY(clickItem(shapeBox, QStringLiteral("Shape4Button")));
    QVERIFY(clickItem(shapeBox, QStringLiteral("Style2Button")));
    QVERIFY(clickItem(shapeBox, QStringLiteral("Width3Button")));
    QVERIFY(clickItem(shapeBox, QStringLiteral("Color#1D1E20")));
    // Four choices, five reports: the first choice also switches from text to shape and is
    // reported once for that.
    QCOMPARE(ids(clicks), (QList<int>{4, 4, 4, 4, 4}));
    QCOMPARE(int(BoardShapeFactory::shape), 4);
    QCOMPARE(BoardShapeFactory::style, 2);
    QCOMPARE(BoardShapeFactory::width, 8);
    QCOMPARE(BoardShapeFactory::color, QColor(QStringLiteral("#1D1E20")));
    QVERIFY(shapeBox->isVisible());
}

void tst_CanvasBars::toolbarSelection()
{
    MainToolbarView *toolbar = makeToolbar(true);
    QSignalSpy clicks(toolbar, &MainToolbarView::buttonClicked);
    QCOMPARE(selectedTool(toolbar), 0);

    // A click on the selected tool emits nothing.
    QTest::mouseClick(toolButton(toolbar, "ToolNoButton"), Qt::LeftButton);
    QTest::mouseClick(toolButton(toolbar, "ToolSelectButton"), Qt::LeftButton);
    QTest::mouseClick(toolButton(toolbar, "ToolSelectButton"), Qt::LeftButton);
    QCOMPARE(ids(clicks), QList<int>{1});
    QCOMPARE(selectedTool(toolbar), 1);

    // 6 is the highest tool id. 7 and -1 belong to no tool and 50 is an action, so the selection
    // stays at 6 through the next three calls.
    toolbar->clickBoardButton(6);
    toolbar->clickBoardButton(7);
    toolbar->clickBoardButton(50);
    toolbar->clickBoardButton(-1);
    QCOMPARE(selectedTool(toolbar), 6);
    QTest::mouseClick(toolButton(toolbar, "ToolScreenshotButton"), Qt::LeftButton);
    QTest::mouseClick(toolButton(toolbar, "ToolGadgetButton"), Qt::LeftButton);
    QCOMPARE(selectedTool(toolbar), 6);
    toolbar->reset();
    // Only one 50 is expected, although clickBoardButton(50) and a click on the screenshot button
    // both came before. The final 0 is reset() reporting the return to the first tool.
    QCOMPARE(ids(clicks), (QList<int>{1, 6, 50, 100, 0}));
    QCOMPARE(selectedTool(toolbar), 0);
    QCOMPARE(toolButton(toolbar, "ToolEraserButton")->toolTip(), QStringLiteral("橡皮"));
}

void tst_CanvasBars::toolbarFaded()
{
    MainToolbarView *toolbar = makeToolbar(true);
    toolbar->setOperationMode(0);
    toolbar->clickBoardButton(2);
    QSignalSpy clicks(toolbar, &MainToolbarView::buttonClicked);

    toolbar->setFaded(true);
    // Fading drops the pen and selects tool 0 with a report, so no drawing tool stays active
    // behind buttons that cannot be clicked.
    QCOMPARE(ids(clicks), QList<int>{0});
    QCOMPARE(selectedTool(toolbar), 0);
    for (MainToolbarButton *button : toolbar->findChildren<MainToolbarButton *>()) {
        const int id = button->property("id").toInt();
        // Tools and the screenshot button fade; the gadget and praise buttons, with ids of 100 and
        // above, stay usable.
        const bool faded = id <= 6 || id == 50;
        QCOMPARE(button->isFaded(), faded);
        QCOMPARE(button->testAttribute(Qt::WA_TransparentForMouseEvents), faded);
    }
    // The mouse reaches what lies beneath a faded tool.
    auto *eraser = toolButton(toolbar, "ToolEraserButton");
    const QPoint centre = eraser->mapTo(m_window, eraser->rect().center());
    // childAt() passes over widgets that are transparent for the mouse, so it answers with what a
    // real click would hit.
    QVERIFY(m_window->childAt(centre) != eraser);
    auto *gadget = toolButton(toolbar, "ToolGadgetButton");
    QCOMPARE(m_window->childAt(gadget->mapTo(m_window, gadget->rect().center())), gadget);

    toolbar->setFaded(false);
    QCOMPARE(m_window->childAt(centre), eraser);
    QVERIFY(!eraser->isFaded());
    // Unfading reports nothing, and the pen selected before is not restored.
    QCOMPARE(ids(clicks), QList<int>{0});
}

void tst_CanvasBars::toolbarFitsItsLength_data()
{
    QTest::addColumn<int>("limit");
    QTest::newRow("no limit") << 0;
    QTest::newRow("roomy") << 1000;
    QTest::newRow("800x600 screen") << 438;
    QTest::newRow("shorter") << 300;
}

// A strip longer than its room closes up its gaps just enough; its items keep their size and
// order, and with room again it stands as before.
void tst_CanvasBars::toolbarFitsItsLength()
{
    QFETCH(int, limit);
    MainToolbarView *toolbar = makeToolbar(true);
    const auto *container = toolbar->findChild<QFrame *>(QStringLiteral("MainToolbarView"));
    // findChildren() lists the buttons in the order they were added as children. The loop below
    // relies on that being their order along the strip.
    const QList<MainToolbarButton *> items = container->findChildren<MainToolbarButton *>();
    QCOMPARE(items.size(), 10);
    toolbar->fitLength(0);
    const int natural = toolbar->height();
    // Makes sure that the limits of 438 and 300 really force the strip to shrink. By the sum in
    // toolbarDirection(), ten buttons need 444.
    QVERIFY(natural > 438);

    toolbar->fitLength(limit);
    if (limit == 0 || limit >= natural) {
        QCOMPARE(toolbar->height(), natural);
    } else {
        // Gaps shrink by whole pixels, so the strip may end a little under the limit, but by less
        // than one pixel per gap. From 444 with ten gaps of 15, a limit of 438 gives gaps of 14
        // and a height of 434; a limit of 300 gives no gaps and 294.
        QVERIFY2(toolbar->height() <= limit && toolbar->height() > limit - items.size(),
                 qPrintable(QString::number(toolbar->height())));
    }
    QCOMPARE(container->height(), toolbar->height());
    // An empty rectangle has its bottom at -1, so the first item passes at y = 0 or below.
    QRect previous;
    for (const MainToolbarButton *item : items) {
        QCOMPARE(item->size(), QSize(26, 26));
        QVERIFY(container->rect().contains(item->geometry()));
        QVERIFY(item->y() > previous.bottom());
        previous = item->geometry();
    }
    toolbar->fitLength(0);
    QCOMPARE(toolbar->height(), natural);
}

void tst_CanvasBars::toolbarDirection()
{
    // Built by hand because makeToolbar() already sets a direction, and the state before that is
    // checked here. No praise flags are set, so there are nine buttons.
    auto *toolbar = new MainToolbarView(m_window);
    toolbar->setIdentity(true);
    toolbar->show();
    QVERIFY(toolbar->styleSheet().isEmpty());
    QFile css(QStringLiteral(":/Css/VMainToolbarView.css"));
    QVERIFY(css.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString vertical = QString::fromUtf8(css.readAll());
    // Makes sure the file has real content, since two empty strings would also compare equal
    // below.
    QVERIFY(vertical.contains(QStringLiteral("QFrame#MainToolbarView")));
    auto *container = toolbar->findChild<QFrame *>(QStringLiteral("MainToolbarView"));
    auto *inner = qobject_cast<QBoxLayout *>(container->layout());
    auto *outer = qobject_cast<QBoxLayout *>(toolbar->layout());
    auto *toggle = toolbar->findChild<QPushButton *>(QStringLiteral("MainToolbarToggleButton"));

    toolbar->setDirection(true);
    QCOMPARE(toolbar->styleSheet(), vertical);
    QCOMPARE(outer->direction(), QBoxLayout::LeftToRight);
    QCOMPARE(inner->direction(), QBoxLayout::TopToBottom);
    QCOMPARE(inner->contentsMargins(), QMargins(7, 15, 7, 15));
    QCOMPARE(toggle->size(), QSize(24, 48));
    // Without praise: 9 buttons of 26 and the 30 x 2 separator, 15 apart, inside the
    // margins and the 1-pixel border.
    QCOMPARE(container->size(), QSize(1 + 7 + 30 + 7 + 1, 1 + 15 + 9 * 26 + 2 + 9 * 15 + 15 + 1));
    // The panel is 46 wide, and its height is 1 + 15 + 234 + 2 + 135 + 15 + 1 = 403. The toggle's
    // 24 and a further 6 beside it make the whole strip 76 wide.
    QCOMPARE(toolbar->size(), QSize(24 + container->width() + 6, container->height()));
    // The box's direction is the opposite of the strip's: a vertical strip opens its boxes to the
    // side, a horizontal one below.
    for (BoxView *box : m_window->findChildren<BoxView *>())
        QCOMPARE(box->rootObject()->property("$vertical").toBool(), false);

    // The same direction again changes nothing.
    toolbar->setStyleSheet(QString());
    // Style and size are spoiled on purpose. If the repeated call did any work, it would put them
    // right again.
    toolbar->resize(10, 10);
    toolbar->setDirection(true);
    QVERIFY(toolbar->styleSheet().isEmpty());
    QCOMPARE(toolbar->size(), QSize(10, 10));

    toolbar->setDirection(false);
    QVERIFY(toolbar->styleSheet().contains(QStringLiteral("QFrame#MainToolbarView")));
    QCOMPARE(outer->direction(), QBoxLayout::BottomToTop);
    QCOMPARE(inner->direction(), QBoxLayout::LeftToRight);
    QCOMPARE(inner->contentsMargins(), QMargins(15, 7, 15, 7));
    QCOMPARE(toggle->size(), QSize(48, 24));
    QCOMPARE(container->height(), 1 + 7 + 30 + 7 + 1);
    for (BoxView *box : m_window->findChildren<BoxView *>())
        QCOMPARE(box->rootObject()->property("$vertical").toBool(), true);
}

void tst_CanvasBars::toolbarFolding()
{
    MainToolbarView *toolbar = makeToolbar(true);
    auto *toggle = toolbar->findChild<QPushButton *>(QStringLiteral("MainToolbarToggleButton"));
    auto *container = toolbar->findChild<QFrame *>(QStringLiteral("MainToolbarView"));
    const QPoint home = toolbar->pos();
    // Folding moves the whole strip right by its panel and 8 pixels more: 46 + 8 = 54, from x =
    // 1204 to 1258. Only the toggle's end of it stays inside the 1280 pixel window.
    const QPoint folded = home + QPoint(container->width() + 8, 0);

    // The toggle shows only while the pointer is over the strip.
    QVERIFY(!toggle->styleSheet().contains(QStringLiteral("Toggle")));
    // The toggle is recognised by the picture named in its style sheet. Hidden means no picture,
    // so the widget itself is there all along and can be clicked.
    enter(toolbar);
    QVERIFY(toggle->styleSheet().contains(QStringLiteral("ToggleHInButton.png")));
    QTest::mouseClick(toggle, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(toggle->styleSheet().contains(QStringLiteral("ToggleHOutButton.png")),
                             1000);
    QCOMPARE(toolbar->pos(), folded);
    leave(toolbar);
    // A folded strip keeps its toggle without the pointer, as it is the only part left to bring
    // the strip back.
    QVERIFY(toggle->styleSheet().contains(QStringLiteral("ToggleHOutButton.png")));

    // The owner places the strip as if unfolded; adjust keeps it folded.
    toolbar->move(home);
    // With false the strip stays where it was put. With true the folding offset is added again,
    // though only while the strip is folded, as the check after unfolding shows.
    toolbar->adjust(false);
    QCOMPARE(toolbar->pos(), home);
    toolbar->adjust(true);
    QCOMPARE(toolbar->pos(), folded);

    QTest::mouseClick(toggle, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(toolbar->pos(), home, 1000);
    toolbar->adjust(true);
    QCOMPARE(toolbar->pos(), home);

    // Two quick clicks: out and back, ending where it started.
    QTest::mouseClick(toggle, Qt::LeftButton);
    // Short enough for the second click to arrive while the strip is still moving, so the way back
    // starts from a point in between and must still end exactly at home.
    QTest::qWait(60);
    QTest::mouseClick(toggle, Qt::LeftButton);
    QTest::qWait(400);
    QCOMPARE(toolbar->pos(), home);

    // A horizontal strip folds upwards by its height.
    toolbar->setDirection(false);
    // At y = 0 the strip touches the top edge, so moving up by the panel's height takes the panel
    // out of view.
    toolbar->move(300, 0);
    const int height = container->height();
    QTest::mouseClick(toggle, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(toggle->styleSheet().contains(QStringLiteral("ToggleVOutButton.png")),
                             1000);
    QCOMPARE(toolbar->pos(), QPoint(300, -height));
    toolbar->move(300, 0);
    toolbar->adjust(true);
    QCOMPARE(toolbar->pos(), QPoint(300, -height));
}

void tst_CanvasBars::grabTeacherToolbar_data()
{
    // An empty text means that the row checks the box's place and panel but no writing.
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<QString>("text");
    QTest::newRow("praise box") << "ToolPraiseListButton" << QStringLiteral("点赞排行");
    QTest::newRow("screenshot box") << "ToolScreenshotButton" << QStringLiteral("隐藏窗口截图");
    QTest::newRow("shape box") << "ToolShapeButton" << QString();
    QTest::newRow("toolbox") << "ToolGadgetButton" << QString();
    QTest::newRow("pen box") << "ToolPenButton" << QString();
}

void tst_CanvasBars::grabTeacherToolbar()
{
    QFETCH(QString, anchor);
    QFETCH(QString, text);
    MainToolbarView *toolbar = makeToolbar(true);
    toolbar->setOperationMode(0);
    // The strip is resized through the event loop after the mode is set. The box's position is
    // measured from the button, so the strip has to be settled at the window's edge first.
    QTRY_VERIFY(toolbar->x() + toolbar->width() == m_window->width());
    toolbar->clickBoardButton(2);
    // Brings up the fold toggle, which lies where the box opens. Without it the check that the box
    // is on top would prove less.
    enter(toolbar);
    auto *button = toolbar->findChild<MainToolbarButton *>(anchor);
    enter(button);
    BoxView *open = nullptr;
    for (BoxView *box : m_window->findChildren<BoxView *>()) {
        if (box->isVisible())
            open = box;
    }
    QVERIFY(open);

    // Dark pixels of the box's text item, where the text has one.
    const auto darkInText = [&](const QImage &shot) {
        if (text.isEmpty())
            return 0;
        // The item follows from the button: praise uses its list entry, anything else the
        // screenshot box's entry. A new row with text for another box needs its own case here.
        QQuickItem *item =
            findItem(open->rootObject(), anchor == QLatin1String("ToolPraiseListButton")
                                             ? QStringLiteral("PraiseListItem")
                                             : QStringLiteral("ScreenshotHideWindowItem"));
        if (!item)
            return 0;
        // The area is in scene coordinates; adding the box's position turns it into window
        // coordinates, which are those of the grabbed picture.
        const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        int dark = 0;
        for (int y = int(area.top()); y < int(area.bottom()); ++y) {
            for (int x = int(area.left()); x < int(area.right()); ++x)
                dark += shot.pixelColor(open->pos() + QPoint(x, y)).lightness() < 150 ? 1 : 0;
        }
        return dark;
    };
    // Grabbed once the box is on the screen at its scene's size, its panel and text painted:
    // the view draws its scene on later turns of the event loop, and a busy machine gets
    // there late.
    QImage shot;
    const QQuickItem *root = open->rootObject();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // Takes the window's rectangle from the screen itself, so the picture shows what is
            // really on top. It relies on the position and size set in init().
            shot = QGuiApplication::primaryScreen()->grabWindow(0, 100, 100, 1280, 720).toImage();
            const QRect box(open->pos(), open->size());
            return box.size() == QSize(int(root->width()), int(root->height())) &&
                   shot.pixelColor(box.left() + 4, box.center().y()) == QColor(Qt::white) &&
                   (text.isEmpty() || darkInText(shot) > 15);
        }(),
        10000);
    save(shot, QStringLiteral("canvas-toolbar-%1.png").arg(anchor));

    // The strip and its open box whole inside the window, the box left of its button,
    // clear of the strip's panel and above the fold toggle it may cover.
    const auto *container = toolbar->findChild<QFrame *>(QStringLiteral("MainToolbarView"));
    const QRect strip(toolbar->pos(), toolbar->size());
    const QRect panel(container->mapTo(m_window, QPoint(0, 0)), container->size());
    const QRect box(open->pos(), open->size());
    QVERIFY(m_window->rect().contains(strip));
    QVERIFY(m_window->rect().contains(box));
    QVERIFY(!box.intersects(panel));
    // childAt() returns the topmost widget, so this fails if the toggle or the strip were stacked
    // above the box.
    QCOMPARE(m_window->childAt(box.center()), open);
    const QRect anchorRect(button->mapTo(m_window, QPoint(0, 0)), button->size());
    // QRect::right() is the last pixel inside the box, hence the 1. The 12 is the same gap that
    // boxPlacement() checks.
    QCOMPARE(box.right() + 1 + 12, anchorRect.left());
    // Halving an odd and an even height rounds differently, so the two centres may be one pixel
    // apart.
    QVERIFY(qAbs(box.center().y() - anchorRect.center().y()) <= 1);
    // Every shown item inside the strip's panel.
    for (MainToolbarButton *item : toolbar->findChildren<MainToolbarButton *>()) {
        // Hidden buttons are left out because the layout does not place them, and their geometry
        // says nothing.
        if (!item->isHidden())
            QVERIFY(container->rect().contains(item->geometry()));
    }
    // The white panel of the box, and its text in real glyphs.
    QCOMPARE(shot.pixelColor(box.left() + 4, box.center().y()), QColor(Qt::white));
    if (!text.isEmpty()) {
        QFont font = QGuiApplication::font();
        font.setPixelSize(12);
        QVERIFY(drawnWithRealGlyphs(font, text));
        QVERIFY2(darkInText(shot) > 15, qPrintable(text));
    }
}

// Supplies main() with a QApplication, which widgets need. Including the moc output below is
// required because two Q_OBJECT classes are defined in a .cpp and not in a header.
QTEST_MAIN(tst_CanvasBars)
#include "tst_canvasbars.moc"
