/*
 * Sends synthesised mouse, key, wheel and pen input to board views and checks what the scene
 * signals, where items end up and what gets drawn. Strokes leave the scene as writingWrited and
 * pointer positions as pointerMove; signal spies collect them for comparison with positions worked
 * out by hand. Probe counts the calls a board makes on an item, while Element is a plain filled
 * object that can be edited and removed. The current tool, the writing colour and width and the
 * table of views live in singletons, so cleanup() resets them between tests. Positions come in two
 * units: scene pixels, and layer units in which a 16:9 page measures 1920 x 1080.
 */
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardGlobalResource.h"
#include "ClassroomWindow/Board/BoardIndicatorLayer.h"
#include "ClassroomWindow/Board/BoardMouseIndicator.h"
#include "ClassroomWindow/Board/BoardObjectLayer.h"
#include "ClassroomWindow/Board/BoardPenIndicator.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardStandardObject.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Board/BoardWritingIndicator.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Board/LayerBoardView.h"
#include "ClassroomWindow/Board/PenEvent.h"
#include "ClassroomWindow/Board/PlainBoardView.h"
#include "ClassroomWindow/Canvas/Toolbar/PageToolbarView.h"
#include "SkinTestSupport.h"

#include <QElapsedTimer>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using namespace LS;

namespace {

// A layer object that records what the board asks of it.
class Probe : public BoardLayerObject
{
public:
    Probe(bool squeezable, BoardLayer *layer, const QRectF &area = QRectF(0, 0, 100, 100))
        : BoardLayerObject(squeezable, layer), m_area(area)
    {
        // Without this flag QGraphicsItem ignores setSelected(true), and
        // deleteRemovesTheSelection() could not put a probe in the selection.
        setFlag(ItemIsSelectable);
    }
    QRectF rect() const override { return m_area; }
    QPainterPath shape() const override
    {
        // An empty outline falls back to the base class's shape, so a probe behaves like an
        // ordinary item until a test fills the outline in.
        return outline.isEmpty() ? BoardLayerObject::shape() : outline;
    }
    void draw(QPainter *) override {}
    void squeeze() override { ++squeezed; }
    void unsqueeze() override { ++unsqueezed; }
    // Counts the call and does nothing else, so the probe stays in its scene and stays selected. A
    // second delete key therefore reaches it again.
    void processRemoving() override { ++removals; }
    void handleAddedToSceneEvent(QGraphicsScene *scene) override { added.append(scene); }
    void handleRemovedFromSceneEvent(QGraphicsScene *scene) override { removed.append(scene); }

    // A shape smaller than the rectangle, when set.
    QPainterPath outline;
    // The counters are compared for exact values, so a call made twice fails a test just as a
    // missing one does.
    int squeezed = 0;
    int unsqueezed = 0;
    int removals = 0;
    // The scenes are kept in order of arrival, which shows both how often a notice came and which
    // scene it named.
    QList<QGraphicsScene *> added;
    QList<QGraphicsScene *> removed;

private:
    QRectF m_area;
};

// The smallest standard object that can be drawn: a yellow 200 x 100 rectangle. Being a
// BoardStandardObject, it is reported through elementRemoved when deleted, unlike a Probe.
class Element : public BoardStandardObject
{
public:
    explicit Element(BoardLayer *layer) : BoardStandardObject(false, layer) {}
    QRectF rect() const override { return QRectF(0, 0, 200, 100); }
    void draw(QPainter *painter) override { painter->fillRect(rect(), Qt::yellow); }
};

// Calls draw() directly, without a view, so a hidden item can be pictured too. The image is as
// large as the item's rectangle.
QImage drawn(BoardObject *object)
{
    QImage image(object->rect().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Moves the rectangle's corner to the image's origin. A marker whose rectangle starts at (-50,
    // -50) would otherwise lose what it draws left of and above its own origin.
    painter.translate(-object->rect().topLeft());
    object->draw(&painter);
    return image;
}

// Builds the image that drawn() should give for a pen marker: the bare pixmap with a transparent
// margin of 50 on each side. QImage compares size and format as well as pixels, so both must match
// those used in drawn().
QImage penPicture(BoardGlobalResource::BoardResource resource)
{
    const QPixmap pixmap = BoardGlobalResource::getInstance()->getPixmapResource(resource);
    QImage image(pixmap.width() + 100, pixmap.height() + 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawPixmap(50, 50, pixmap);
    return image;
}

// Coarse timers may fire up to 5 % early.
qint64 coarse(int ms)
{
    // Integer arithmetic: 1000 ms becomes 950 ms, the least time a test may accept.
    return ms * 95 / 100;
}

// Sends the release alone, straight to the scene, so neither a shown view nor keyboard focus is
// needed and the scene has to act on the release.
void sendKeyRelease(QGraphicsScene *scene, int key)
{
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(scene, &release);
}

// Unpacks the first argument of each recorded signal, in the order sent. The spy must watch a
// signal whose first argument is a BoardWritingData; for another type value() would quietly return
// a default one.
QList<BoardWritingData> segments(const QSignalSpy &spy)
{
    QList<BoardWritingData> result;
    for (const QList<QVariant> &arguments : spy)
        result.append(arguments.at(0).value<BoardWritingData>());
    return result;
}

} // namespace

// The scene, its layers, the views and the markers, driven by synthesised input.
class tst_BoardScene : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void layerFit_data();
    void layerFit();
    void itemsHearOfTheirScene();

    void toolChanges_data();
    void toolChanges();
    void penToolDrawsWithClampedMoves();
    void pointerToolFollowsTheMouse();
    void pointerGoesOutOnceAFrame();
    void deleteRemovesTheSelection();
    void squeezingFollowsTheVisibleArea();
    void penEventsReachTheLayerAndTheMarker();

    void viewsRegisterUnderTheirId();
    void layerViewPages();
    void pageRatio_data();
    void pageRatio();
    void offsetConversions_data();
    void offsetConversions();
    void passThroughWhileNoTool();
    void plainBoardPageBar();
    void resizeKeepsThePage();
    void wheelScrollsOnlyTheWhiteboard();

    void markerHideTimers();
    void markerPictures();
    void grabPlainBoard();

private:
    // Declared outside the slots section, so Qt Test does not run it as a test of its own.
    std::unique_ptr<LayerBoardView> layerView(int pages = 3);
};

void tst_BoardScene::initTestCase()
{
    // QSignalSpy stores arguments by their meta-type; with the type registered, segments() can
    // read the strokes back.
    qRegisterMetaType<BoardWritingData>();
    Test::applySkin();
}

// Runs after each test and each data row. The view table is emptied before the tool is set back,
// so that change reaches no registered view. Deferred deletions are carried out last, which keeps
// objects from one test from dying in the middle of the next.
void tst_BoardScene::cleanup()
{
    BoardViewManager::getInstance()->reset();
    BoardViewManager::getInstance()->setAction(BoardActionNone);
    BoardGlobalData::getInstance()->reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Gives a shown 800 x 450 view, so a page is 450 pixels high and the default three pages make
// 1350. It returns null when the window does not appear, because QVERIFY can't be used in a
// function that returns a value; callers check the pointer themselves.
std::unique_ptr<LayerBoardView> tst_BoardScene::layerView(int pages)
{
    auto view = std::make_unique<LayerBoardView>(nullptr);
    view->resize(800, 450);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    view->setPages(pages);
    return view;
}

// The expected scale is the scene's width over 1920 and its height over 1080 times the page count.
// For two pages in 3840 x 1080 that is 3840 / 1920 = 2 across and 1080 / 2160 = 0.5 down.
void tst_BoardScene::layerFit_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<QSizeF>("scene");
    QTest::addColumn<QPointF>("scale");
    // With no pages the formula would divide by zero, and an empty scene would give a scale of 0,
    // which can't be inverted. Both rows expect the scale to stay at 1.
    QTest::newRow("no pages keeps the identity") << 0 << QSizeF(960, 540) << QPointF(1, 1);
    QTest::newRow("empty scene keeps the identity") << 3 << QSizeF(0, 0) << QPointF(1, 1);
    QTest::newRow("100 pages of 960 x 540") << 100 << QSizeF(960, 54000) << QPointF(0.5, 0.5);
    QTest::newRow("one page of 1920 x 1080") << 1 << QSizeF(1920, 1080) << QPointF(1, 1);
    QTest::newRow("two wide pages") << 2 << QSizeF(3840, 1080) << QPointF(2, 0.5);
}

void tst_BoardScene::layerFit()
{
    QFETCH(int, pages);
    QFETCH(QSizeF, scene);
    QFETCH(QPointF, scale);
    LayerBoardView view(nullptr);
    view.setPageDetail(pages, 0);
    // The scene rectangle is set after the page count, and the scale has to be right without any
    // further call.
    view.getScene()->setSceneRect(QRectF(QPointF(0, 0), scene));
    BoardObjectLayer *layer = view.getScene()->getObjectLayer();
    QCOMPARE(QPointF(layer->getScaleX(), layer->getScaleY()), scale);
    QCOMPARE(layer->transform(), QTransform::fromScale(scale.x(), scale.y()));
    // The lower right corner of the first page in layer units. For the two wide pages it lands on
    // (3840, 540).
    const QPointF corner = layer->mapToScene(QPointF(1920, 1080));
    QCOMPARE(corner, QPointF(1920 * scale.x(), 1080 * scale.y()));
    // The layer's own conversions must agree with the item transform and undo each other.
    QCOMPARE(layer->transformFromScaled(QPointF(1920, 1080)), corner);
    QCOMPARE(layer->transformToScaled(corner), QPointF(1920, 1080));
    // The indicator layer is never scaled.
    QCOMPARE(view.getScene()->getIndicatorLayer()->transform(), QTransform());
}

void tst_BoardScene::itemsHearOfTheirScene()
{
    LayerBoardView view(nullptr);
    BoardScene *scene = view.getScene();
    // Made without a layer, so that addItem() below is what first brings it into a scene.
    auto *probe = new Probe(false, nullptr);
    scene->addItem(probe);
    QCOMPARE(probe->added, QList<QGraphicsScene *>{scene});
    scene->removeItem(probe);
    QCOMPARE(probe->removed, QList<QGraphicsScene *>{scene});
    QCOMPARE(probe->added.size(), 1);

    auto *faded = new Probe(false, scene->getObjectLayer());
    // Marking an object as removed fades it and can be taken back; it does not leave the scene, as
    // destroy() makes it do.
    faded->setRemoved(true);
    QCOMPARE(faded->opacity(), 0.4);
    faded->setRemoved(false);
    QCOMPARE(faded->opacity(), 1.0);

    QSignalSpy gone(faded, &BoardObject::destroyed);
    faded->destroy();
    QCOMPARE(gone.count(), 1);
    // The item is out of its scene as soon as destroy() returns, yet the object is still called
    // here, so destroy() must not free it on the spot.
    QVERIFY(!faded->scene());
    // removeItem() hands ownership back to the caller, so nothing else would free this probe.
    delete probe;
}

// The numbers are BoardAction values, named in the row titles: 1 selects, 3 points and 13 is the
// pen. The expected words stand in the order in which toolChanges() collects them, pointer signals
// first.
void tst_BoardScene::toolChanges_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("expected");
    QTest::newRow("select to pen prepares") << 1 << 13 << "prepared";
    QTest::newRow("pen to select releases") << 13 << 1 << "released";
    QTest::newRow("select to pointer shows") << 1 << 3 << "show";
    QTest::newRow("pointer to select hides") << 3 << 1 << "hide";
    QTest::newRow("pointer to pen hides and prepares") << 3 << 13 << "hide prepared";
    QTest::newRow("pen to pointer shows and releases") << 13 << 3 << "show released";
    QTest::newRow("pen to pen changes nothing") << 13 << 13 << "";
}

void tst_BoardScene::toolChanges()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, expected);
    LayerBoardView view(nullptr);
    BoardScene *scene = view.getScene();
    scene->setAction(BoardAction(from));
    // The state is read, and the signals connected below, after the first tool is set. What that
    // first change causes is therefore not counted.
    const bool wasPrepared = scene->getWritingLayer()->isPrepared();
    QStringList seen;
    connect(scene, &BoardScene::pointerShow, this, [&] { seen << "show"; });
    connect(scene, &BoardScene::pointerHide, this, [&] { seen << "hide"; });
    scene->setAction(BoardAction(to));
    // The writing layer's state is compared before and after instead of being heard as a signal.
    // This is why "prepared" and "released" come last in the result, which says nothing about the
    // order inside the scene.
    const bool prepared = scene->getWritingLayer()->isPrepared();
    if (prepared && !wasPrepared)
        seen << "prepared";
    if (!prepared && wasPrepared)
        seen << "released";
    QCOMPARE(seen.join(' '), expected);
    QCOMPARE(int(scene->getAction()), to);
}

void tst_BoardScene::penToolDrawsWithClampedMoves()
{
    auto view = layerView();
    QVERIFY(view);
    view->setPage(1); // scrolled to 450
    QCOMPARE(view->getVerticalScrollBarPosition(), 450);
    BoardViewManager::getInstance()->setAction(BoardActionPen);
    // The view takes over the manager's tool on registering, so a tool chosen before the view had
    // an id still applies.
    view->setId(7);
    QCOMPARE(view->getAction(), BoardActionPen);
    QSignalSpy writes(view->getScene(), &BoardScene::writingWrited);

    // Window-level input, so that moves carry the pressed button and stay with the view
    // when they leave it.
    QWindow *window = view->windowHandle();
    // A drag with the right button must not draw.
    QTest::mousePress(window, Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseMove(window, QPoint(120, 100));
    QTest::mouseRelease(window, Qt::RightButton, {}, QPoint(120, 100));
    QCOMPARE(writes.count(), 0);

    // The press sends nothing by itself. It fixes the starting point, which goes out as point1 of
    // the first move.
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(window, QPoint(150, 120));
    QTest::mouseMove(window, QPoint(160, -50)); // above the view
    QTest::mouseMove(window, QPoint(900, 600)); // beyond the right and bottom edges
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(900, 600));
    QTest::mouseMove(window, QPoint(300, 300)); // after the release: nothing
    const QList<BoardWritingData> sent = segments(writes);
    // Three moves, then the release ends the stroke on its (clamped) point.
    QCOMPARE(sent.size(), 4);
    const quint32 unit = sent.first().unitId;
    // Strokes are numbered from 1; the marker segments of a hovering pen carry 0, as
    // penEventsReachTheLayerAndTheMarker() shows.
    QCOMPARE(unit, 1u);
    for (const BoardWritingData &segment : sent) {
        QCOMPARE(segment.flags, quint8(BoardWritingData::Smooth));
        QCOMPARE(segment.unitId, unit);
        // Colour code 2 and a width of 4 are what the board writes with here, where the test sets
        // neither.
        QCOMPARE(segment.color, castToColor(2));
        QCOMPARE(segment.width, 4.0);
    }
    // Scene positions include the scroll: y is 100 + 450 = 550.
    QCOMPARE(sent.at(0).point1, QPointF(100, 550));
    QCOMPARE(sent.at(0).point2, QPointF(150, 570));
    // Scrolled by 450: the top bound is 460, the others 10 inside the view.
    QCOMPARE(sent.at(1).point2, QPointF(160, 460));
    // Each segment starts at the clamped end of the one before, so the stroke has no gap where the
    // mouse left the view.
    QCOMPARE(sent.at(2).point1, QPointF(160, 460));
    // x is held at 800 - 10 = 790 and y at 450 + 450 - 10 = 890.
    QCOMPARE(sent.at(2).point2, QPointF(790, 890));
    QCOMPARE(sent.at(3).point1, QPointF(790, 890));
    QCOMPARE(sent.at(3).point2, QPointF(790, 890));

    // The next stroke takes the next unit id.
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(window, QPoint(20, 20));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(segments(writes).last().unitId, 2u);
}

void tst_BoardScene::pointerToolFollowsTheMouse()
{
    auto view = layerView();
    QVERIFY(view);
    BoardScene *scene = view->getScene();
    QSignalSpy shown(scene, &BoardScene::pointerShow);
    QSignalSpy moved(scene, &BoardScene::pointerMove);
    QSignalSpy hidden(scene, &BoardScene::pointerHide);
    view->setAction(BoardActionPointer);
    // Qt delivers moves without a pressed button only while mouse tracking is on, and the pointer
    // tool follows just such moves.
    QVERIFY(view->hasMouseTracking());
    QCOMPARE(shown.count(), 1);
    QTest::mouseMove(view->viewport(), QPoint(200, 100));
    QTest::mouseMove(view->viewport(), QPoint(210, 120));
    // The second position may be held back until the next frame, so the test waits for it instead
    // of reading the count at once.
    QTRY_COMPARE(moved.count(), 2);
    QCOMPARE(moved.last().at(0).toPointF(), QPointF(210, 120));
    view->setAction(BoardActionSelect);
    QVERIFY(!view->hasMouseTracking());
    QCOMPARE(hidden.count(), 1);
    QCOMPARE(shown.count(), 1);

    // A remote pointer: shown once, placed with its picture centred on the position.
    BoardMouseIndicator *marker = scene->getMouseIndicator();
    QVERIFY(!marker->isVisible());
    scene->showPointer();
    // Showing is not a toggle: a second call leaves the marker visible.
    scene->showPointer();
    QVERIFY(marker->isVisible());
    view->setPageDetail(3, 0);
    scene->movePointer(QPointF(400, 225));
    // The 800 x 450 page is 1920 x 1080 layer units: scale 2.4 both ways.
    QCOMPARE(marker->pos(), QPointF(960 - 16, 540 - 16));
    scene->hidePointer();
    QVERIFY(!marker->isVisible());
}

// A 1,000 Hz mouse moves the pointer: the room hears of it once a frame at most, of its
// latest position last, and of no position after the pointer is put away.
void tst_BoardScene::pointerGoesOutOnceAFrame()
{
    auto view = layerView();
    QVERIFY(view);
    BoardScene *scene = view->getScene();
    QSignalSpy moved(scene, &BoardScene::pointerMove);
    QSignalSpy hidden(scene, &BoardScene::pointerHide);
    view->setAction(BoardActionPointer);
    QElapsedTimer clock;
    clock.start();
    // Moves arrive far faster than frames, about 1 ms or more apart, each at a position different
    // from the one before.
    for (int i = 0; i < 500; ++i) {
        QTest::mouseMove(view->viewport(), QPoint(100 + i % 300, 100 + i % 200));
        QTest::qWait(1);
    }
    const qint64 movingMs = clock.elapsed();
    // The last move, at (299, 199), must still go out although no further move follows to push it.
    QTRY_COMPARE(moved.last().at(0).toPointF(), QPointF(100 + 499 % 300, 100 + 499 % 200));
    // One position per 16 ms, plus two for the partial frames at either end: 1000 ms allow 62 + 2
    // = 64. The clock is read again after the last position has arrived, so the time spent waiting
    // for it counts too.
    const qint64 frames = clock.elapsed() / 16 + 2;
    QVERIFY2(moved.count() <= frames,
             qPrintable(QStringLiteral("%1 positions sent in %2 ms of moving")
                            .arg(moved.count())
                            .arg(movingMs)));

    QTest::mouseMove(view->viewport(), QPoint(50, 50));
    // Follows the move before it within the same frame, so a position is likely still waiting when
    // the tool changes.
    QTest::mouseMove(view->viewport(), QPoint(60, 60));
    const int before = moved.count();
    view->setAction(BoardActionSelect);
    QCOMPARE(hidden.count(), 1);
    // Long enough for about three frames, in which a position still waiting would show up as an
    // extra signal.
    QTest::qWait(50);
    QCOMPARE(moved.count(), before);
}

// Delete and Backspace act on the selection. Standard objects leave the scene and are announced
// with elementRemoved, while another layer object is asked through processRemoving() and decides
// for itself.
void tst_BoardScene::deleteRemovesTheSelection()
{
    LayerBoardView view(nullptr);
    BoardScene *scene = view.getScene();
    scene->setSceneRect(0, 0, 800, 450);
    auto *picture = new Element(scene->getObjectLayer());
    auto *text = new Element(scene->getObjectLayer());
    auto *stroke = new Probe(false, scene->getObjectLayer());
    auto *untouched = new Probe(false, scene->getObjectLayer());
    picture->setCreatorId(0); // the local user's: editable, so selectable
    text->setCreatorId(0);
    QVERIFY(picture->isEditable());
    scene->setAction(BoardActionSelect);
    for (QGraphicsItem *item : QList<QGraphicsItem *>{picture, text, stroke})
        item->setSelected(true);
    QSignalSpy removed(scene, &BoardScene::elementRemoved);

    // Escape outside the shape tool goes nowhere.
    sendKeyRelease(scene, Qt::Key_Escape);
    QCOMPARE(scene->selectedItems().size(), 3);

    sendKeyRelease(scene, Qt::Key_Delete);
    // The two elements are announced; the stroke is selected too but does not count here.
    QCOMPARE(removed.count(), 2);
    QCOMPARE(stroke->removals, 1);
    QCOMPARE(untouched->removals, 0);
    QVERIFY(!picture->scene());
    QVERIFY(!text->scene());

    // Backspace works like Delete. The probe is still selected because its processRemoving()
    // leaves it in place, so its count goes up to 2.
    sendKeyRelease(scene, Qt::Key_Backspace);
    QCOMPARE(stroke->removals, 2);
}

// Squeezing drops an item's content while it is out of view and unsqueezing brings it back. Each
// happens on a change of state, so the exact counts also show that no item is told twice.
void tst_BoardScene::squeezingFollowsTheVisibleArea()
{
    auto view = layerView();
    QVERIFY(view);
    BoardScene *scene = view->getScene();
    // Layer units: 1920 x 1080 per page; the picture sits on the first page.
    auto *picture = new Probe(true, scene->getObjectLayer(), QRectF(0, 0, 400, 300));
    picture->setPos(100, 100);
    auto *later = new Probe(true, scene->getObjectLayer(), QRectF(0, 0, 400, 300));
    // Its top is at 2260 layer units, on the third page, which spans 2160 to 3240.
    later->setPos(100, 2 * 1080 + 100);
    // A squeezable object starts hidden; its content is first asked for when it is shown within
    // the visible area.
    QVERIFY(!picture->isVisible());
    picture->show();
    later->show();
    QCOMPARE(picture->unsqueezed, 1);
    QCOMPARE(later->unsqueezed, 0); // outside the visible area
    // Only the lower end of its rectangle reaches the third page; its shape does not. What
    // is in view goes by rectangles, which is cheap to ask of every item on a scroll.
    auto *reaching = new Probe(true, scene->getObjectLayer(), QRectF(0, 0, 400, 300));
    reaching->outline.addRect(0, 0, 400, 20);
    // The rectangle runs from 1910 to 2210 and so reaches 50 units into the third page, while the
    // outline already ends at 1930.
    reaching->setPos(100, 2 * 1080 - 250);
    reaching->show();

    // The visible area moves from 0 to 1080 units down to 2160 to 3240: the picture leaves it, and
    // the other two enter.
    view->setPage(2);
    QCOMPARE(picture->squeezed, 1);
    QCOMPARE(later->unsqueezed, 1);
    QCOMPARE(reaching->unsqueezed, 1);
    view->setPage(0);
    QCOMPARE(picture->unsqueezed, 2);
    QCOMPARE(later->squeezed, 1);

    // Hiding the board drops the content of what is in view, and only that comes back.
    view->squeeze();
    // The picture is in view again after the return to the first page, so it is squeezed a second
    // time. The later one was squeezed on that return and stays at 1.
    QCOMPARE(picture->squeezed, 2);
    QCOMPARE(later->squeezed, 1);
    view->unsqueeze();
    QCOMPARE(picture->unsqueezed, 3);
    QCOMPARE(later->unsqueezed, 1);
}

void tst_BoardScene::penEventsReachTheLayerAndTheMarker()
{
    auto view = layerView();
    QVERIFY(view);
    view->setPage(1);
    BoardScene *scene = view->getScene();
    QSignalSpy writes(scene, &BoardScene::writingWrited);
    BoardGlobalData::getInstance()->setWritingWidth(8);

    // Starts and ends on the same point and comes without a pen-down: it neither shows the marker
    // nor sends a segment, as the count of 1 after the hover confirms.
    const PenEvent still(PenEvent::Writing, QPointF(5, 5), QPointF(5, 5), 0, 1.0);
    view->handlePenEvent(&still);
    QVERIFY(!scene->getPenIndicator()->isVisible());

    const PenEvent hover(PenEvent::Hovering, QPointF(10, 20), QPointF(12, 24), 0, 1.5);
    view->handlePenEvent(&hover);
    QCOMPARE(writes.count(), 1);
    const BoardWritingData marker = segments(writes).first();
    QCOMPARE(marker.flags, quint8(0x03));
    QCOMPARE(marker.unitId, 0u);
    // A width of 8 pixels has the width code 3, so the sample's 1.5 becomes 4.5.
    QCOMPARE(marker.width, 1.5 * 3);           // sample width times the width code of 8 pixels
    // y is 24 + 450 = 474, as the view stands on its second page.
    QCOMPARE(marker.point2, QPointF(12, 474)); // shifted by the scroll position
    QVERIFY(scene->getPenIndicator()->isVisible());
    QCOMPARE(scene->getPenIndicator()->pos(), QPointF(12, 474));

    const PenEvent down(PenEvent::Down, QPointF(12, 24), QPointF(12, 24));
    const PenEvent write(PenEvent::Writing, QPointF(12, 24), QPointF(14, 30), 0, 2.0);
    const PenEvent up(PenEvent::Up, QPointF(14, 30), QPointF(14, 30));
    view->handlePenEvent(&down);
    view->handlePenEvent(&write);
    view->handlePenEvent(&up);
    view->handlePenEvent(&write); // after the pen is up: nothing
    // The hover and one written sample. Pen-down and pen-up send nothing of their own here, unlike
    // the release of the mouse, which adds a closing segment.
    QCOMPARE(writes.count(), 2);
    const BoardWritingData ink = segments(writes).last();
    QCOMPARE(ink.flags, quint8(0x01));
    QCOMPARE(ink.width, 6.0);
    QCOMPARE(ink.unitId, 1u);
}

void tst_BoardScene::viewsRegisterUnderTheirId()
{
    BoardViewManager *manager = BoardViewManager::getInstance();
    manager->setAction(BoardActionSelect);
    auto first = std::make_unique<LayerBoardView>(nullptr);
    // The manager already has a tool, but a view without an id is not in its table and does not
    // hear of it.
    QCOMPARE(first->getAction(), BoardActionNone); // not registered yet
    first->setId(3);
    QCOMPARE(first->getId(), short(3));
    QCOMPARE(first->getEventHandler()->getTargetId(), short(3));
    QCOMPARE(first->getAction(), BoardActionSelect);

    auto second = std::make_unique<LayerBoardView>(nullptr);
    second->setId(3); // replaces the first in the routing table
    manager->setAction(BoardActionEraser);
    QCOMPARE(second->getAction(), BoardActionEraser);
    // The replaced view keeps its last tool, because changes under id 3 now go to its successor.
    QCOMPARE(first->getAction(), BoardActionSelect);

    // The replaced view leaving must not take its successor's registration with it.
    first.reset();
    manager->setAction(BoardActionText);
    QCOMPARE(second->getAction(), BoardActionText);

    // A view that changes its id answers to the new one only.
    second->setId(4);
    auto third = std::make_unique<LayerBoardView>(nullptr);
    third->setId(3);
    // This view was registered under 3 and then under 4. When it goes, the entry for 3 belongs to
    // the third view and must survive.
    second.reset();
    manager->setAction(BoardActionShape);
    QCOMPARE(third->getAction(), BoardActionShape);

    manager->reset();
    manager->setAction(BoardActionPen);
    // reset() empties the table without touching the views, so this one keeps its tool and hears
    // of no further change.
    QCOMPARE(third->getAction(), BoardActionShape);
    auto fourth = std::make_unique<LayerBoardView>(nullptr);
    fourth->setId(9);
    // The manager still works after a reset: a newly registered view picks up the current tool.
    QCOMPARE(fourth->getAction(), BoardActionPen);
}

void tst_BoardScene::layerViewPages()
{
    auto view = std::make_unique<LayerBoardView>(nullptr);
    view->resize(1600, 900);
    QSignalSpy ready(view.get(), &BoardView::ready);
    QVERIFY(!view->isReady());
    // A page count of zero or less is ignored, so the view does not become ready with nothing to
    // show.
    view->setPages(0);
    view->setPages(-2);
    QCOMPARE(ready.count(), 0);
    QVERIFY(!view->isReady());
    view->setPages(5);
    QCOMPARE(ready.count(), 1);
    QVERIFY(view->isReady());
    QCOMPARE(view->getLayerHeight(), 4500);
    QCOMPARE(view->getScene()->sceneRect(), QRectF(0, 0, 1600, 4500));
    view->setPage(3);
    QCOMPARE(view->page(), 3);
    // Pages count from 0: page 3 starts at 3 x 900 = 2700.
    QCOMPARE(view->getLayerPosition(), 2700);
    // Five pages are numbered 0 to 4. A page outside that range is ignored, not clamped to the
    // nearest, so the view stays on 3.
    view->setPage(5);
    view->setPage(-1);
    QCOMPARE(view->page(), 3);
    view->setVerticalScrollBarPosition(-10);
    QCOMPARE(view->getLayerPosition(), 2700);
}

void tst_BoardScene::pageRatio_data()
{
    QTest::addColumn<double>("given");
    QTest::addColumn<double>("stored");
    QTest::newRow("0 is 16:9") << 0.0 << 16.0 / 9.0;
    // Zero is recognised with a tolerance; otherwise a rounding error would be stored as a tiny
    // negative ratio.
    QTest::newRow("nearly 0 is 16:9") << -1e-13 << 16.0 / 9.0;
    QTest::newRow("1.5") << 1.5 << 1.5;
}

void tst_BoardScene::pageRatio()
{
    QFETCH(double, given);
    QFETCH(double, stored);
    LayerBoardView view(nullptr);
    view.setPageDetail(10, given);
    QCOMPARE(view.getPageCount(), 10);
    QCOMPARE(view.getPageRatio(), stored);
}

// A page of -1 asks for the page to be worked out. With 900 pixel pages, 1850 lies on page 2 at
// 1850 - 1800 = 50; counted from page 1 it is 1850 - 900 = 950. Above the board the page stays 0
// and y stays negative, so the way back still gives the same position.
void tst_BoardScene::offsetConversions_data()
{
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("offsetPage");
    QTest::addColumn<QPointF>("offset");
    QTest::newRow("page from the position") << QPointF(100, 1850) << -1 << 2 << QPointF(100, 50);
    QTest::newRow("page given") << QPointF(100, 1850) << 1 << 1 << QPointF(100, 950);
    QTest::newRow("first page") << QPointF(0, 0) << -1 << 0 << QPointF(0, 0);
    QTest::newRow("above the board") << QPointF(-5, -20) << -1 << 0 << QPointF(-5, -20);
}

void tst_BoardScene::offsetConversions()
{
    QFETCH(QPointF, position);
    QFETCH(int, page);
    QFETCH(int, offsetPage);
    QFETCH(QPointF, offset);
    LayerBoardView layer(nullptr);
    layer.resize(1600, 900);
    layer.setPages(5);
    PlainBoardView plain(nullptr);
    plain.resize(1600, 900);
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    // Both kinds of view have 900 pixel pages here, so one table serves them, and converting back
    // must return the position even when the page was given.
    for (BoardView *view : {static_cast<BoardView *>(&layer), static_cast<BoardView *>(&plain)}) {
        const BoardOffset converted = view->convertPositionToOffset(position, page);
        QCOMPARE(int(converted.page), offsetPage);
        QCOMPARE(QPointF(converted.x, converted.y), offset);
        QCOMPARE(view->convertOffsetToPosition(converted), position);
    }
    // Before the first layout the pages have no height: no division by zero.
    LayerBoardView unsized(nullptr);
    const BoardOffset early = unsized.convertPositionToOffset(position, -1);
    QCOMPARE(int(early.page), 0);
}

void tst_BoardScene::passThroughWhileNoTool()
{
    LayerBoardView layer(nullptr);
    QVERIFY(!layer.testAttribute(Qt::WA_TransparentForMouseEvents));
    // A fresh view takes the mouse; setting "no tool" is what lets clicks through to whatever lies
    // below the board.
    layer.setAction(BoardActionNone);
    QVERIFY(layer.testAttribute(Qt::WA_TransparentForMouseEvents));
    layer.setAction(BoardActionText);
    QVERIFY(!layer.testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(layer.viewport()->cursor().shape(), Qt::IBeamCursor);
    layer.setAction(BoardActionPen);
    QCOMPARE(layer.viewport()->cursor().shape(), Qt::BitmapCursor);
    BoardGlobalData::getInstance()->setWritingColor(castToColor(0));
    // With colour code 0 the pen shows the plain arrow instead of a bitmap. The tool is set again
    // after the colour, and the cursor is checked after both steps.
    layer.setAction(BoardActionPen);
    QCOMPARE(layer.viewport()->cursor().shape(), Qt::ArrowCursor);

    // The whiteboard takes clicks whatever the tool.
    PlainBoardView plain(nullptr);
    plain.setAction(BoardActionNone);
    QVERIFY(!plain.testAttribute(Qt::WA_TransparentForMouseEvents));
}

void tst_BoardScene::plainBoardPageBar()
{
    PlainBoardView view(nullptr);
    view.resize(1600, 900);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    PageToolbarView *bar = view.getPageToolbar();
    QCOMPARE(bar->getTotalPage(), 50);
    QCOMPARE(bar->getCurrentPage(), 1);
    QCOMPARE(view.getBoardHeight(), 45000);
    QCOMPARE(bar->pos(), QPoint((1600 - 188) / 2, 900 - 30 - 11));
    QSignalSpy moved(&view, &PlainBoardView::boardPositionChanged);

    // The bar counts from 1, so the top of page index 2 reads 3.
    view.setBoardPosition(2 * 900);
    QCOMPARE(bar->getCurrentPage(), 3);
    QCOMPARE(moved.count(), 1);
    // 2699 is the last pixel position that still belongs to the third page; 2700 would start the
    // fourth.
    view.setBoardPosition(2 * 900 + 899);
    QCOMPARE(bar->getCurrentPage(), 3);

    // Typing 5 in the bar scrolls to the top of page 5.
    auto *edit = bar->findChild<QLineEdit *>(QStringLiteral("CurrentPageEdit"));
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("5"));
    // Return commits the typed number: page 5 starts at 4 x 900 = 3600.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(view.getBoardPosition(), 4 * 900);
    QCOMPARE(bar->getCurrentPage(), 5);

    // The bar shows while the board may be used; the badge while it may not.
    auto *badge = view.findChild<QLabel *>(QStringLiteral("BoardIcon"));
    QVERIFY(badge); // nobody in a room is the teacher here
    view.setAllOperable(false);
    QVERIFY(!bar->isVisible());
    QVERIFY(badge->isVisible());
    QVERIFY(!view.verticalScrollBar()->isEnabled());
    view.setAllOperable(true);
    QVERIFY(bar->isVisible());
    QVERIFY(!badge->isVisible());
}

void tst_BoardScene::resizeKeepsThePage()
{
    PlainBoardView view(nullptr);
    view.resize(1600, 900);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setBoardPosition(9000);
    QCOMPARE(view.getBoardPosition(), 9000);
    view.resize(1600, 450);
    // The new height may arrive through the event loop, so the test waits for it before reading
    // the position.
    QTRY_COMPARE(view.getPageHeight(), 450);
    // The page is kept, not the pixel position: 9000 / 900 is page index 10, and 10 x 450 = 4500.
    // The bar shows that page as 11.
    QCOMPARE(view.getBoardPosition(), 4500);
    QCOMPARE(view.getScene()->sceneRect(), QRectF(0, 0, 1600, 50 * 450));
    QCOMPARE(view.getPageToolbar()->getCurrentPage(), 11);
    // The layers follow: one page is still 1080 layer units tall.
    const QPointF pageTwo = view.getScene()->getObjectLayer()->mapToScene(QPointF(0, 1080));
    QCOMPARE(pageTwo, QPointF(0, 450));

    auto layer = layerView(4);
    QVERIFY(layer);
    layer->setPage(3);
    layer->resize(400, 225);
    // Four pages of 225 make 900, and page 3 then starts at 675.
    QTRY_COMPARE(layer->getLayerHeight(), 900);
    QCOMPARE(layer->getLayerPosition(), 675);
}

void tst_BoardScene::wheelScrollsOnlyTheWhiteboard()
{
    // The scene leaves the wheel to the view: the whiteboard scrolls, a layer board turns
    // its pages only when told to.
    PlainBoardView plain(nullptr);
    plain.resize(800, 450);
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    auto layer = layerView();
    QVERIFY(layer);
    for (BoardView *view :
         {static_cast<BoardView *>(&plain), static_cast<BoardView *>(layer.get())}) {
        // An angle delta of -120 is one notch of an ordinary wheel turned towards the user, which
        // scrolls down.
        QWheelEvent wheel(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &wheel);
    }
    QVERIFY(plain.getBoardPosition() > 0);
    QCOMPARE(layer->getLayerPosition(), 0);
}

void tst_BoardScene::markerHideTimers()
{
    LayerBoardView view(nullptr);
    BoardScene *scene = view.getScene();
    // Declared after the view so that it is destroyed first. The other way round, the layer would
    // delete a child that lives on the stack.
    BoardWritingIndicator writer(42, scene->getIndicatorLayer());
    QElapsedTimer clock;
    for (int i = 0; i < 3; ++i) {
        writer.refresh(BoardColorGreen, QPointF(100 + i, 100));
        // Started anew after each refresh, so the time checked below runs from the last one and
        // shows that a refresh restarts the delay.
        clock.start();
        QVERIFY(writer.isVisible());
        QTest::qWait(300);
        QVERIFY(writer.isVisible()); // strokes every 300 ms keep it up
    }
    QTRY_VERIFY_WITH_TIMEOUT(!writer.isVisible(), 3000);
    QVERIFY(clock.elapsed() >= coarse(BoardWritingIndicator::kHideDelayMs));
    QCOMPARE(writer.pos(), QPointF(102, 100));

    BoardPenIndicator *pen = scene->getPenIndicator();
    const PenEvent hover(PenEvent::Hovering, QPointF(1, 1), QPointF(40, 50));
    scene->handlePenEvent(&hover);
    clock.start();
    QVERIFY(pen->isVisible());
    QCOMPARE(pen->pos(), QPointF(40, 50));
    QTRY_VERIFY_WITH_TIMEOUT(!pen->isVisible(), 6000);
    QVERIFY(clock.elapsed() >= coarse(BoardPenIndicator::kHideDelayMs));
}

void tst_BoardScene::markerPictures()
{
    LayerBoardView view(nullptr);
    BoardScene *scene = view.getScene();
    // Without a room nobody is the teacher: a student's blue pen, nameless.
    BoardWritingIndicator writer(42, scene->getIndicatorLayer());
    QCOMPARE(writer.rect(), QRectF(-50, -50, 250, 200));
    const QImage blue = drawn(&writer);
    // Colour 0 keeps the picture.
    writer.refresh(BoardColorBlack, QPointF(0, 0));
    // Compared pixel by pixel with the picture from before any refresh.
    QCOMPARE(drawn(&writer), blue);
    writer.refresh(BoardColorPurple, QPointF(0, 0));
    QVERIFY(drawn(&writer) != blue);

    // The local pen's marker follows the writing colour at once, hidden or not.
    BoardPenIndicator *pen = scene->getPenIndicator();
    QVERIFY(!pen->isVisible());
    QCOMPARE(drawn(pen), penPicture(BoardGlobalResource::PenBlue));
    // Setting the colour is enough: the marker is neither refreshed nor shown before it is drawn
    // again.
    BoardGlobalData::getInstance()->setWritingColor(castToColor(BoardColorDark));
    QCOMPARE(drawn(pen), penPicture(BoardGlobalResource::PenBlack));
}

void tst_BoardScene::grabPlainBoard()
{
    PlainBoardView view(nullptr);
    view.resize(960, 540);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Switching off and on again leaves the page bar visible, which the last check needs.
    view.setAllOperable(false);
    view.setAllOperable(true);
    BoardScene *scene = view.getScene();
    scene->showPointer();
    scene->movePointer(QPointF(480, 270));
    const PenEvent hover(PenEvent::Hovering, QPointF(0, 0), QPointF(200, 200));
    scene->handlePenEvent(&hover);
    auto *writer = new BoardWritingIndicator(1, scene->getIndicatorLayer());
    writer->refresh(BoardColorGreen, QPointF(640, 160));
    auto *element = new Element(scene->getObjectLayer());
    // In layer units. On a 960 x 540 page the scale is 0.5, so the element appears at (600, 350).
    element->setPos(1200, 700);
    QTest::qWait(50);

    const QImage image = view.grab().toImage();
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/plain-board.png")));
    // The sheet is light grey; the page bar sits dark at the bottom centre.
    QCOMPARE(image.pixelColor(20, 100), QColor(QStringLiteral("#F6F7F8")));
    const QRect bar = view.getPageToolbar()->geometry();
    QVERIFY(image.pixelColor(bar.left() + 4, bar.center().y()).lightness() < 200);
}

// The test class is local to this source file, so other code gets it as a plain QObject. It has no
// parent; the caller has to delete it.
QObject *createBoardSceneTest()
{
    return new tst_BoardScene;
}

#include "tst_boardscene.moc"
