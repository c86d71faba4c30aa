/*
 * Exercises the board's objects one kind at a time on a fresh whiteboard per test row, where a
 * mouse position is also a layer position. Objects come into being in two ways: through the input
 * a user would give under the current action, or built directly on the object layer with their
 * properties set as from a record. The tests then read back geometry, selection, signals or drawn
 * pixels. The id block, the current action and the shape settings are shared by the whole process,
 * so init() sets them up and cleanup() puts them back and carries out pending deletions. Rows
 * therefore do not depend on each other, apart from the temporary folder and the clipboard.
 */
#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"
#include "ClassroomWindow/Board/BoardArrowShapeObject.h"
#include "ClassroomWindow/Board/BoardBoundingLayer.h"
#include "ClassroomWindow/Board/BoardBoxShapeObject.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardLineShapeObject.h"
#include "ClassroomWindow/Board/BoardObjectLayer.h"
#include "ClassroomWindow/Board/BoardPolylineShapeObject.h"
#include "ClassroomWindow/Board/BoardRectangularBoundingBox.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardSelectionIndicator.h"
#include "ClassroomWindow/Board/BoardShapeFactory.h"
#include "ClassroomWindow/Board/BoardStickerObject.h"
#include "ClassroomWindow/Board/BoardTextItem.h"
#include "ClassroomWindow/Board/BoardTextObject.h"
#include "ClassroomWindow/Board/BoardToolBar.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Board/BoardWritingData.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Board/LayerBoardView.h"
#include "ClassroomWindow/Board/Object/Dynamic/Picture/BoardPictureLoader.h"
#include "ClassroomWindow/Board/Object/Dynamic/Picture/BoardPictureObject.h"
#include "ClassroomWindow/Board/PlainBoardView.h"
#include "SkinTestSupport.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QWindow>

#include <cmath>
#include <memory>

using namespace LS;

namespace {

// Any id but 0, which is the local user's, makes an object or a stroke foreign.
const quint32 kSomebodyElse = 7;

// An object of a fixed size, to drive the frames and the toolbar.
class Card : public BoardStandardObject
{
public:
    explicit Card(BoardLayer *layer) : BoardStandardObject(false, layer) {}
    // Stays the same whatever a frame asks for, so rectangularHandles() reads the new size from
    // the frame and not from the card.
    QRectF rect() const override { return QRectF(0, 0, 200, 100); }
    void draw(QPainter *painter) override { painter->fillRect(rect(), Qt::yellow); }
};

// A whiteboard as large as its layers, so that scene and layer coordinates coincide.
std::unique_ptr<PlainBoardView> board()
{
    // Null if the window is not exposed or does not become active in time; init() checks for it.
    auto view = std::make_unique<PlainBoardView>(nullptr);
    view->resize(1920, 1080);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    // Text editing depends on keyboard focus, and that needs an active window.
    view->activateWindow();
    if (!QTest::qWaitForWindowActive(view.get()))
        return nullptr;
    QCoreApplication::processEvents(); // the writing layer's deferred set-up
    return view;
}

// Needs at least one point. With just one, the loop is skipped and it becomes a click: press and
// release on the same spot, without a move.
void drag(QWidget *view, const QVector<QPoint> &points)
{
    QWindow *window = view->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, points.first());
    for (int i = 1; i < points.size(); ++i)
        QTest::mouseMove(window, points.at(i));
    QTest::mouseRelease(window, Qt::LeftButton, {}, points.last());
}

void click(QWidget *view, const QPoint &point)
{
    drag(view, {point});
}

void sendKey(QGraphicsScene *scene,
             QEvent::Type type,
             int key,
             Qt::KeyboardModifiers modifiers = {})
{
    // sendEvent delivers before it returns, so an event on the stack will do. It reaches the scene
    // directly, even while a mouse button is held.
    QKeyEvent event(type, key, modifiers);
    QCoreApplication::sendEvent(scene, &event);
}

void deleteLaterNow()
{
    // A null receiver stands for all objects. Without this, objects given to deleteLater would
    // live until control returns to an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Looks at the direct children of the object layer only. The list is empty if there is no match,
// so a caller that takes first() must have placed one.
template<typename T> QList<T *> objectsOf(BoardScene *scene)
{
    QList<T *> found;
    const QList<QGraphicsItem *> children = scene->getObjectLayer()->childItems();
    for (QGraphicsItem *item : children) {
        if (auto *object = dynamic_cast<T *>(item))
            found.append(object);
    }
    return found;
}

// Places a finished shape without the mouse, as if read from a record. Creator 0 is the local
// user, so the shape can be selected, resized and erased; the object layer owns it.
BoardShapeObject *
placeShape(BoardScene *scene, int kind, const QVector<QPointF> &points, int width = 2)
{
    BoardShapeObject *shape = BoardShapeFactory::createShapeOfKind(kind, scene->getObjectLayer());
    shape->setCreatorId(0);
    shape->setBorderProperties(width, 1, QColor(QStringLiteral("#EC3450")));
    shape->setPoints(points);
    return shape;
}

// The default tolerance only absorbs the rounding of floating-point geometry.
bool near(const QPointF &a, const QPointF &b, qreal tolerance = 0.01)
{
    return qAbs(a.x() - b.x()) <= tolerance && qAbs(a.y() - b.y()) <= tolerance;
}

// Draws the object alone on a transparent ground. Shifting by the top-left of its rect puts that
// corner on pixel (0, 0), so pixel positions in the tests are measured from there. The rect must
// not be empty.
QImage rendered(BoardObject *object)
{
    QImage image(object->rect().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(-object->rect().topLeft());
    object->draw(&painter);
    return image;
}

QString
writeImage(const QString &path, const QSize &size, const char *format, QColor color = Qt::darkCyan)
{
    // A one-bit picture keeps large sizes cheap to write and decode.
    QImage image(size, QImage::Format_Mono);
    // Index 0 is white and index 1 the wanted colour, so filling with 1 gives a plain picture of
    // that colour.
    image.setColorTable({QColor(Qt::white).rgb(), color.rgb()});
    image.fill(1);
    // An empty string tells the caller that the file could not be written.
    return image.save(path, format) ? path : QString();
}

} // namespace

// The board's standard objects on a shown whiteboard, driven by synthesised input: the
// frames and the toolbar, the rubber band and the eraser, shapes, stickers, text and
// pictures.
class tst_BoardObjects : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs these slots by name: initTestCase() once, init() and cleanup() around each test
    // and each of its rows, and a slot ending in _data to fill the table of the test it is named
    // after.
    void initTestCase();
    void init();
    void cleanup();

    void standardObjectPermissionAndToolbar();
    void rectangularHandles_data();
    void rectangularHandles();
    void handlesThroughTheMouse();
    void rubberBandSelects();
    void eraserRemovesThroughProcessRemoving();

    void dragCreatesEachKind_data();
    void dragCreatesEachKind();
    void guideAndSnapping();
    void clickOrEscapeLeavesNoShape();
    void shapeHitTests_data();
    void shapeHitTests();
    void shapeGeometry();

    void stickers();

    void textEditing();
    void textByteLimitAndPaste();
    void paintLooksOnlyAtShownTexts();
    void textsShownFromPictures_data();
    void textsShownFromPictures();
    void shownTextDrawsAsItsEditor_data();
    void shownTextDrawsAsItsEditor();

    void pictureDecodingFallbacks_data();
    void pictureDecodingFallbacks();
    void pictureInitialSizes_data();
    void pictureInitialSizes();
    void pictureRotationKeepsTheCentre();
    void pictureCacheNames_data();
    void pictureCacheNames();

    void boardObjectsAsSeen();

private:
    // Shared by the tests and deleted with the test object; each picture file in it is written
    // anew before it is used.
    QTemporaryDir m_dir;
    // Made by init() and destroyed by cleanup(), so objects left on its layers need no deletion in
    // the tests.
    std::unique_ptr<PlainBoardView> m_view;
};

void tst_BoardObjects::initTestCase()
{
    Test::applySkin();
    // A signal spy keeps arguments as variants, which works for these pointers only once their
    // type is registered.
    qRegisterMetaType<BoardStandardObject *>();
    QVERIFY(m_dir.isValid());
}

void tst_BoardObjects::init()
{
    // The local user (uid 0 without a login) owns a block of object ids.
    BoardGlobalData::getInstance()->setObjectIdBaseLimitValue(100, 60000);
    // Current shape, width and colour are static members and would otherwise carry over from an
    // earlier test.
    BoardShapeFactory::reset();
    m_view = board();
    QVERIFY(m_view);
}

void tst_BoardObjects::cleanup()
{
    // The view goes first, then the shared state it worked with. The deferred deletions come last,
    // so no object of this row is left when the next one starts.
    m_view.reset();
    BoardGlobalData::getInstance()->reset();
    BoardViewManager::getInstance()->reset();
    BoardShapeFactory::reset();
    deleteLaterNow();
}

void tst_BoardObjects::standardObjectPermissionAndToolbar()
{
    BoardScene *scene = m_view->getScene();
    auto *card = new Card(scene->getObjectLayer());
    // Until it is given a z of its own, an object reports -1 and lies at 1000000, above those that
    // have one. Setting the same value twice must change nothing.
    QCOMPARE(card->getZ(), -1);
    QCOMPARE(card->zValue(), 1000000.0);
    card->setZ(5);
    card->setZ(5);
    QCOMPARE(card->zValue(), 5.0);

    // Somebody else's object, for a user who is not the teacher: hands off.
    auto *foreign =
        new BoardStickerObject(BoardStickerObject::Star, Qt::red, scene->getObjectLayer());
    // The creator decides whether the local user may edit, so the flags, the hover events and the
    // toolbar all follow from this call.
    foreign->setCreatorId(kSomebodyElse);
    foreign->setSize(QSizeF(100, 95));
    QVERIFY(!foreign->isEditable());
    QVERIFY(!foreign->isEnabled());
    QVERIFY(!(foreign->flags() & QGraphicsItem::ItemIsMovable));
    QVERIFY(!(foreign->flags() & QGraphicsItem::ItemIsSelectable));
    QVERIFY(!foreign->acceptHoverEvents());
    QVERIFY(foreign->getBoundingBox());
    // The frame exists all the same but is fully transparent, so code that asks for it need not
    // handle null.
    QCOMPARE(foreign->getBoundingBox()->opacity(), 0.0);
    foreign->addToolButton({QStringLiteral("RotateButton"), QString(), [] {}});
    QVERIFY(foreign->getToolButtons().isEmpty());
    foreign->showToolBar();
    QVERIFY(!foreign->getToolBar());

    // The bar's top-left 10 units right of the object, its bottom on the object's bottom.
    card->setCreatorId(0);
    card->setPos(300, 400);
    int pressed = 0;
    card->addToolButton(
        {QStringLiteral("RotateButton"), QStringLiteral("旋转"), [&] { ++pressed; }});
    card->addToolButton({QStringLiteral("RotateButton"), QString(), [] {}});
    card->showToolBar();
    BoardToolBar *bar = card->getToolBar();
    QVERIFY(bar);
    card->adjustToolBar();
    const int height = bar->widget()->height();
    QVERIFY(height >= 56); // two buttons of 28, and the frame's border
    // The card covers x 300 to 500 and y 400 to 500: 500 + 10 = 510 gives the left edge of the
    // bar, and 500 less its height the top.
    QCOMPARE(bar->pos(), QPointF(510, 500 - height));
    // (520, 460) is past the card's right edge but on the bar, which is at least 56 high and so
    // starts at 444 or above. The bar counts as part of an object.
    QVERIFY(scene->isStandardObject(QPointF(520, 460)));
    // It follows the object as it moves.
    card->setPos(310, 400);
    // Ten units on with the card, without another call of adjustToolBar().
    QCOMPARE(bar->pos(), QPointF(520, 500 - height));
    bar->widget()->findChildren<QPushButton *>().first()->click();
    QCOMPARE(pressed, 1);
    card->hideToolBar();
    QVERIFY(!card->getToolBar());

    card->center();
    // (1920 - 200) / 2 = 860 and (1080 - 100) / 2 = 490.
    QCOMPARE(card->pos(), QPointF(860, 490));

    // A release on an object with a frame but without buttons shows no bar.
    auto *sticker =
        new BoardStickerObject(BoardStickerObject::Heart, Qt::red, scene->getObjectLayer());
    sticker->setCreatorId(0);
    // This size already has the heart's proportions of 6 to 5 and is kept as it is, which puts the
    // bottom-right control point at (1120, 700).
    sticker->setSize(QSizeF(120, 100));
    sticker->setPos(1000, 600);
    m_view->setAction(BoardActionSelect);
    click(m_view.get(), QPoint(1060, 650));
    QVERIFY(sticker->isSelected());
    // Selected alone and owned by the user, so its control points can be dragged.
    QVERIFY(sticker->getBoundingBox()->isAdjustable());
    QVERIFY(!sticker->getToolBar());

    // Removal by the user is refused while a control point is being dragged.
    QSignalSpy removed(scene, &BoardScene::elementRemoved);
    QWindow *window = m_view->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(1120, 700)); // bottom-right point
    QTest::mouseMove(window, QPoint(1180, 760));
    // The button is still down at this point. The same key that is refused now removes the sticker
    // after the release.
    QVERIFY(sticker->isEditing());
    sendKey(scene, QEvent::KeyRelease, Qt::Key_Delete);
    QCOMPARE(removed.count(), 0);
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(1180, 760));
    QVERIFY(!sticker->isEditing());
    sendKey(scene, QEvent::KeyRelease, Qt::Key_Delete);
    QCOMPARE(removed.count(), 1);
    QVERIFY(!sticker->scene());
}

// Points 0 to 3 are the corners top-left, top-right, bottom-left and bottom-right; 4 to 7 are the
// sides top, left, right and bottom. A side moves one edge freely; a corner keeps the aspect ratio
// and the opposite corner.
void tst_BoardObjects::rectangularHandles_data()
{
    QTest::addColumn<int>("point");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<QRectF>("result"); // in the object's coordinates before the drag

    // The object is 200 x 100 (aspect ratio 2).
    QTest::newRow("left side past the right one stops at the minimum")
        << 5 << QPointF(400, 50) << 50.0 << QRectF(150, 0, 50, 100);
    // The pointer asks for a width of 10 and gets 324, more than the object had before: the
    // minimum wins even when it makes the object grow.
    QTest::newRow("right side of the media player stops at its minimum")
        << 6 << QPointF(10, 50) << 324.0 << QRectF(0, 0, 324, 100);
    QTest::newRow("top side") << 4 << QPointF(20, 30) << 50.0 << QRectF(0, 30, 200, 70);
    QTest::newRow("bottom side") << 7 << QPointF(20, 160) << 50.0 << QRectF(0, 0, 200, 160);
    // A corner takes the larger of two sizes, one following x and one following y. Here x asks for
    // 100 x 50 and y for 200 x 100, so the object stays as it is.
    QTest::newRow("corner (100, 100)") << 3 << QPointF(100, 100) << 50.0 << QRectF(0, 0, 200, 100);
    // Now x asks for 300 x 150 and y for 200 x 100, and x wins.
    QTest::newRow("corner (300, 100)") << 3 << QPointF(300, 100) << 50.0 << QRectF(0, 0, 300, 150);
    QTest::newRow("corner (30, 20) under the minimum")
        << 3 << QPointF(30, 20) << 50.0 << QRectF(0, 0, 100, 50);
    // Dragged out to 300 wide, the height must be 150. With the bottom edge fixed at 100 the top
    // goes to -50, above the pointer's own y of 50.
    QTest::newRow("top-left corner, bottom-right anchored")
        << 0 << QPointF(-100, 50) << 50.0 << QRectF(-100, -50, 300, 150);
    QTest::newRow("top-right corner, bottom-left anchored")
        << 1 << QPointF(300, 80) << 50.0 << QRectF(0, -50, 300, 150);
    // 400 down asks for 800 x 400. The right edge stays at 200, so the left one moves to 200 - 800
    // = -600.
    QTest::newRow("bottom-left corner, top-right anchored")
        << 2 << QPointF(150, 400) << 50.0 << QRectF(-600, 0, 800, 400);
}

void tst_BoardObjects::rectangularHandles()
{
    QFETCH(int, point);
    QFETCH(QPointF, to);
    QFETCH(double, minimum);
    QFETCH(QRectF, result);
    auto *card = new Card(m_view->getScene()->getObjectLayer());
    card->setCreatorId(0);
    card->setPos(500, 500);
    // A frame of the test's own, separate from any the card may have. create() has to come before
    // the points can be moved.
    BoardRectangularBoundingBox box(BoardRectangularBoundingBox::Eight, card);
    box.create();
    box.setMinimumLength(minimum);
    box.adjustControlPoint(point, to);
    // The object takes over the shift, and the frame's rectangle starts at the origin again. In
    // the row for the top-left corner the card ends at (400, 450) with a frame of 300 x 150.
    QCOMPARE(card->pos(), QPointF(500, 500) + result.topLeft());
    QCOMPARE(box.getRect(), QRectF(QPointF(0, 0), result.size()));
}

void tst_BoardObjects::handlesThroughTheMouse()
{
    BoardScene *scene = m_view->getScene();
    BoardShapeObject *shape =
        placeShape(scene, BoardShapeRectangle, {QPointF(100, 100), QPointF(300, 200)});
    BoardShapeObject *other =
        placeShape(scene, BoardShapeRectangle, {QPointF(600, 100), QPointF(800, 200)});
    auto *box = qobject_cast<BoardRectangularBoundingBox *>(shape->getBoundingBox());
    QVERIFY(box);
    m_view->setAction(BoardActionSelect);

    // Hovering over the border shows the frame.
    QTest::mouseMove(m_view->windowHandle(), QPoint(101, 150));
    // The hover reaches the scene by way of the event loop, so the frame is waited for.
    QTRY_VERIFY(box->isVisible());

    // Two selected: frames, but no control points.
    shape->setSelected(true);
    other->setSelected(true);
    QVERIFY(box->isVisible());
    QVERIFY(!box->isAdjustable());
    // The click below has to select a single shape, since control points need a selection of one.
    scene->clearSelection();

    // On the left border. The inside of a rectangle does not react, as shapeHitTests() shows.
    click(m_view.get(), QPoint(100, 150));
    QVERIFY(shape->isSelected());
    QVERIFY(box->isAdjustable());
    // The hit area of a point is its square grown by 5 (the square reaches 5 units out).
    const QPointF corner = box->getRect().bottomRight();
    // The square reaches 5 units past the corner and the hit area another 5, which makes 10: 9
    // units out is still point 3, and 11 units out is none, reported as -1.
    QCOMPARE(box->getPointByPosition(corner + QPointF(9, 0), true), 3);
    QCOMPARE(box->getPointByPosition(corner + QPointF(11, 0), true), -1);

    // Dragging the bottom-right point: the aspect ratio stays, the top-left too.
    QSignalSpy resized(box, &BoardBoundingBox::resized);
    // The frame's corner is in the shape's coordinates; adding the shape's position gives the
    // place for the mouse.
    const QPoint handle = (shape->pos() + corner).toPoint();
    drag(m_view.get(), {handle, handle + QPoint(50, 20), handle + QPoint(100, 60)});
    // Two moves but one signal: resized comes once per drag, not with each step.
    QCOMPARE(resized.count(), 1);
    const QVector<QPointF> points = shape->getPoints();
    QVERIFY2(near(points.at(0), QPointF(100, 100)), qPrintable(QString::number(points.at(0).x())));
    const QSizeF size(points.at(1).x() - points.at(0).x(), points.at(1).y() - points.at(0).y());
    // The frame includes the border of 2, so the ratio kept is 202 to 102 and not 200 to 100.
    QVERIFY(qAbs(size.width() / size.height() - 202.0 / 102.0) < 0.05);
    // By the corner rule, 60 down from 102 asks for a height of 162 and a width of about 321, more
    // than the 100 to the right asks for, so the height decides.
    QVERIFY(size.height() > 150);
    QVERIFY(shape->hasFocus());
}

// A press on empty board starts a band, and a press on an object selects that object. The band
// takes in the circle and the line, which lie between (100, 100) and (300, 300), and leaves out
// the rectangle at 700.
void tst_BoardObjects::rubberBandSelects()
{
    BoardScene *scene = m_view->getScene();
    BoardShapeObject *first =
        placeShape(scene, BoardShapeCircle, {QPointF(100, 100), QPointF(200, 200)});
    BoardShapeObject *second =
        placeShape(scene, BoardShapeLine, {QPointF(250, 250), QPointF(300, 300)});
    BoardShapeObject *outside =
        placeShape(scene, BoardShapeRectangle, {QPointF(700, 700), QPointF(800, 800)});
    m_view->setAction(BoardActionSelect);
    QWindow *window = m_view->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(window, QPoint(200, 200));
    BoardSelectionIndicator *band = scene->getBoundingLayer()->getSelectionIndicator();
    QVERIFY(band);
    // From the press at (50, 50) to the pointer at (200, 200).
    QCOMPARE(band->rect(), QRectF(50, 50, 150, 150));
    QTest::mouseMove(window, QPoint(400, 400));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(400, 400));
    QVERIFY(first->isSelected());
    QVERIFY(second->isSelected());
    QVERIFY(!outside->isSelected());
    // The band is only marked for deletion at the release; it is gone for good once that deletion
    // is carried out.
    deleteLaterNow();
    QVERIFY(!scene->getBoundingLayer()->getSelectionIndicator());

    // A press on an object moves it instead of starting a band.
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(700, 750));
    QVERIFY(!scene->getBoundingLayer()->getSelectionIndicator());
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(700, 750));
    // The press has moved the selection, so what the band had selected is free again.
    QVERIFY(outside->isSelected());
    QVERIFY(!first->isSelected());
}

// Erasing takes two steps. While the button is down, what the pointer's path crosses is marked or
// unmarked; the release then removes what is still marked.
void tst_BoardObjects::eraserRemovesThroughProcessRemoving()
{
    BoardScene *scene = m_view->getScene();
    BoardWritingLayer *writing = scene->getWritingLayer();
    // Puts a level stroke of 60 units straight on the writing layer and returns its id, with the
    // unit in the upper 32 bits and the writer in the lower. Unit 1 of writer 7 is 4294967296 + 7
    // = 4294967303.
    const auto stroke = [&](quint32 unit, quint32 writer, const QPointF &from) {
        BoardWritingData data;
        data.flags = BoardWritingData::Smooth;
        data.width = 4;
        data.color = Qt::blue;
        data.unitId = unit;
        data.userId = writer;
        data.point1 = from;
        data.point2 = from + QPointF(60, 0);
        writing->addData(data);
        return quint64(unit) << 32 | writer;
    };
    const quint64 mine = stroke(1, 0, QPointF(150, 150));
    // Same unit number as the stroke above, so the two differ by their writer alone. The path from
    // (100, 100) to (500, 500) crosses both, at (150, 150) and at (200, 200).
    const quint64 theirs = stroke(1, kSomebodyElse, QPointF(150, 200));
    QPointer<BoardShapeObject> shape =
        placeShape(scene, BoardShapeRectangle, {QPointF(400, 400), QPointF(450, 450)});
    // The QPointer may be null after the removal; the plain address can still be compared with the
    // one the signal gave.
    BoardStandardObject *const shapeAddress = shape;
    QSignalSpy erased(scene, &BoardScene::writingErased);
    QList<BoardStandardObject *> removed;
    connect(scene, &BoardScene::elementRemoved, this,
            [&](BoardStandardObject *object) { removed.append(object); });

    m_view->setAction(BoardActionEraser);
    QWindow *window = m_view->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(100, 100));
    // One long move jumps over the strokes and the shape, so the eraser has to work along the line
    // between two positions and not just at the pointer.
    QTest::mouseMove(window, QPoint(500, 500));
    QVERIFY(writing->getUnit(mine)->isRemoved());
    QCOMPARE(writing->getUnit(mine)->opacity(), 0.4);
    QVERIFY(!writing->getUnit(theirs)->isRemoved()); // another writer's stroke is not ours
    QVERIFY(shape->isRemoved());
    // Passing back over the shape leaves it unmarked.
    QTest::mouseMove(window, QPoint(300, 300));
    // On the way back to (300, 300) the path crosses the shape a second time. It ends before the
    // stroke at 150, which stays marked.
    QVERIFY(!shape->isRemoved());
    QCOMPARE(shape->opacity(), 1.0);
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(300, 300));
    // One signal for the one stroke still marked at the release.
    QCOMPARE(erased.count(), 1);
    QCOMPARE(erased.first().first().toLongLong(), qlonglong(mine));
    QVERIFY(!writing->getUnit(mine));
    QVERIFY(writing->getUnit(theirs));
    // The shape was unmarked in time, so the release left it alone.
    QCOMPARE(removed.count(), 0);

    // A click without a move removes what lies under it.
    click(m_view.get(), QPoint(400, 425));
    QCOMPARE(removed, QList<BoardStandardObject *>{shapeAddress});
    QVERIFY(!shape || !shape->scene());
}

void tst_BoardObjects::dragCreatesEachKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVector<QPointF>>("points");
    const QVector<QPointF> diagonal{QPointF(100, 100), QPointF(300, 200)};
    // The six kinds that can be dragged out. They share one diagonal, and so the same expected
    // pair of points.
    QTest::newRow("line") << int(BoardShapeLine) << diagonal;
    QTest::newRow("arrow, the tip at the end") << int(BoardShapeArrow) << diagonal;
    QTest::newRow("circle") << int(BoardShapeCircle) << diagonal;
    QTest::newRow("rectangle") << int(BoardShapeRectangle) << diagonal;
    QTest::newRow("triangle") << int(BoardShapeTriangle) << diagonal;
    QTest::newRow("diamond") << int(BoardShapeDiamond) << diagonal;
}

void tst_BoardObjects::dragCreatesEachKind()
{
    QFETCH(int, kind);
    QFETCH(QVector<QPointF>, points);
    BoardScene *scene = m_view->getScene();
    // The factory's settings are static; the press of the next drag makes a shape from them.
    BoardShapeFactory::setCurrentShape(BoardShape(kind));
    BoardShapeFactory::width = 4;
    BoardShapeFactory::color = castToColor(BoardColorGreen);
    m_view->setAction(BoardActionShape);
    QSignalSpy added(scene, &BoardScene::elementAdded);
    // From the lower right to the upper left: the points still come out top-left first.
    drag(m_view.get(), {QPoint(300, 200), QPoint(250, 150), QPoint(100, 100)});
    QCOMPARE(added.count(), 1);
    auto *shape =
        dynamic_cast<BoardShapeObject *>(added.first().first().value<BoardStandardObject *>());
    QVERIFY(shape);
    QCOMPARE(shape->getType(), kind);
    // The first id of the block that init() sets up with a base of 100.
    QCOMPARE(shape->getObjectId(), quint16(101));
    QCOMPARE(shape->getBorderWidth(), 4);
    QCOMPARE(shape->getBorderColor(), castToColor(BoardColorGreen));
    QVERIFY(shape->getBoundingBox());
    QVector<QPointF> got = shape->getPoints();
    // For kinds up to the arrow the two points are ends, and which comes first is left open: they
    // are put in order of x before the comparison. The other kinds must deliver the top-left
    // corner first by themselves.
    if (kind <= BoardShapeArrow)
        std::sort(got.begin(), got.end(),
                  [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
    QCOMPARE(got, points);
}

// A circle's box gets help to become a square. How far width and height differ decides: 100 units
// show nothing, 40 show the guide, and 10 pull the box onto the diagonal.
void tst_BoardObjects::guideAndSnapping()
{
    BoardShapeFactory::setCurrentShape(BoardShapeCircle);
    m_view->setAction(BoardActionShape);
    QSignalSpy added(m_view->getScene(), &BoardScene::elementAdded);
    QWindow *window = m_view->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(100, 100));
    // elementAdded already comes with the press, so the unfinished circle can be watched through
    // the whole drag.
    auto *circle =
        dynamic_cast<BoardBoxShapeObject *>(added.first().first().value<BoardStandardObject *>());
    QVERIFY(circle);
    QSignalSpy created(circle, &BoardStandardObject::created);
    QVERIFY(circle->getGuideLine() && !circle->getGuideLine()->isVisible());

    // 40 units off the diagonal: the dotted guide shows, nothing snaps.
    QTest::mouseMove(window, QPoint(300, 260));
    QVERIFY(circle->getGuideLine()->isVisible());
    QVERIFY(!circle->getSnapMarker()->isVisible());
    // 200 wide and 160 high, as the mouse has it: the guide alone changes nothing.
    QCOMPARE(circle->getShapeRect(), QRectF(100, 100, 200, 160));
    // 100 units off: neither.
    QTest::mouseMove(window, QPoint(300, 200));
    QVERIFY(!circle->getGuideLine()->isVisible());
    // 10 units off: the box snaps onto the diagonal and the marker sits there.
    QTest::mouseMove(window, QPoint(300, 290));
    QVERIFY(circle->getSnapMarker()->isVisible());
    // The pointer gives 200 x 190, and the snapped square has their mean, 195. Its corner is at
    // 100 + 195 = 295, and the marker of 16 x 16 is centred there: 295 - 8 = 287.
    QCOMPARE(circle->getSnapMarker()->rect(), QRectF(287, 287, 16, 16));
    QCOMPARE(circle->getShapeRect(), QRectF(100, 100, 195, 195));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(300, 290));
    QCOMPARE(created.count(), 1);
    // Both are aids of the drawing and end with it.
    QVERIFY(!circle->getGuideLine() && !circle->getSnapMarker());
    // While drawn, the box is in layer coordinates with the object at the origin; at the release
    // the object itself moves to the box's top-left corner.
    QCOMPARE(circle->pos(), QPointF(100, 100));
    QCOMPARE(circle->getPoints(), (QVector<QPointF>{QPointF(100, 100), QPointF(295, 295)}));
}

void tst_BoardObjects::clickOrEscapeLeavesNoShape()
{
    BoardScene *scene = m_view->getScene();
    m_view->setAction(BoardActionShape);
    QSignalSpy added(scene, &BoardScene::elementAdded);
    for (BoardShape kind : {BoardShapeLine, BoardShapeRectangle}) {
        BoardShapeFactory::setCurrentShape(kind);
        click(m_view.get(), QPoint(500, 500));
        // Neither completed nor framed: nothing to announce.
        auto *shape =
            static_cast<BoardShapeObject *>(added.last().first().value<BoardStandardObject *>());
        // A completed shape gets a frame, so the missing one shows that the click was not taken
        // for a drawing.
        QVERIFY(!shape->getBoundingBox());
        QVERIFY(shape->getPoints().isEmpty() || shape->getPoints().first() == QPointF(0, 0));
        // A handler left behind would receive the mouse events of the next drawing.
        QVERIFY(!scene->getCurrentMouseHandler());
    }

    // Escape drops the shape being drawn; its later moves and release go nowhere.
    BoardShapeFactory::setCurrentShape(BoardShapeRectangle);
    QWindow *window = m_view->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(window, QPoint(200, 200));
    // Held by a QPointer because Escape ends the object's life while the test still asks about it.
    QPointer<BoardStandardObject> unfinished = added.last().first().value<BoardStandardObject *>();
    QSignalSpy created(unfinished.data(), &BoardStandardObject::created);
    sendKey(scene, QEvent::KeyRelease, Qt::Key_Escape);
    // Out of the scene at once, though the object itself lives until the deferred deletion below.
    // The mouse button is still down here.
    QVERIFY(!unfinished->scene());
    QTest::mouseMove(window, QPoint(250, 250));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(250, 250));
    QCOMPARE(created.count(), 0);
    deleteLaterNow();
    QVERIFY(!unfinished);

    // Polylines are never dragged out; no id left makes no shape either.
    BoardShapeFactory::setCurrentShape(BoardShapeClosedPolyline);
    // Null for a kind that cannot be dragged out; a caller has to reckon with it.
    QVERIFY(!BoardShapeFactory::createShape(scene->getObjectLayer()));
    BoardShapeFactory::setCurrentShape(BoardShapeLine);
    BoardGlobalData::getInstance()->reset();
    const int before = added.count();
    drag(m_view.get(), {QPoint(100, 100), QPoint(200, 200)});
    // The count stays the same because without an id the shape does not even reach the scene.
    QCOMPARE(added.count(), before);
    QVERIFY(!scene->getCurrentMouseHandler());
}

// Outlines react within some distance, insides do not. For the rectangle 20 units from the border
// still count, while its centre, 50 units from the nearest side, does not.
void tst_BoardObjects::shapeHitTests_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<bool>("hit");
    // Each shape spans (100, 100) to (300, 200) with a border of 2.
    QTest::newRow("rectangle, on the border")
        << int(BoardShapeRectangle) << QPointF(100, 150) << true;
    QTest::newRow("rectangle, 20 inside the border")
        << int(BoardShapeRectangle) << QPointF(120, 150) << true;
    QTest::newRow("rectangle, centre") << int(BoardShapeRectangle) << QPointF(200, 150) << false;
    QTest::newRow("rectangle, far away") << int(BoardShapeRectangle) << QPointF(600, 600) << false;
    QTest::newRow("circle, leftmost point") << int(BoardShapeCircle) << QPointF(100, 150) << true;
    QTest::newRow("circle, centre") << int(BoardShapeCircle) << QPointF(200, 150) << false;
    QTest::newRow("circle, beyond the corner of its box")
        << int(BoardShapeCircle) << QPointF(90, 90) << false;
    QTest::newRow("triangle, apex") << int(BoardShapeTriangle) << QPointF(200, 100) << true;
    // The left edge runs from (200, 100) down to (100, 200). The point (105, 105) is inside the
    // triangle's box but about 64 units from that edge.
    QTest::newRow("triangle, top-left corner of its box")
        << int(BoardShapeTriangle) << QPointF(105, 105) << false;
    QTest::newRow("diamond, right vertex") << int(BoardShapeDiamond) << QPointF(300, 150) << true;
    QTest::newRow("diamond, centre") << int(BoardShapeDiamond) << QPointF(200, 150) << false;
    QTest::newRow("line, on it") << int(BoardShapeLine) << QPointF(200, 150) << true;
    // The line rises 1 for every 2 across. (204, 143) is 4 right of and 7 above its middle, which
    // makes 18 / sqrt(5), about 8 units.
    QTest::newRow("line, 8 off it") << int(BoardShapeLine) << QPointF(204, 143) << true;
    // Straight above the middle by 50, which is 100 / sqrt(5), about 45 units, from the line.
    QTest::newRow("line, 45 off it") << int(BoardShapeLine) << QPointF(200, 100) << false;
    QTest::newRow("arrow, by the head's base") << int(BoardShapeArrow) << QPointF(280, 190) << true;
    QTest::newRow("arrow, middle") << int(BoardShapeArrow) << QPointF(200, 150) << true;
    QTest::newRow("arrow, off it") << int(BoardShapeArrow) << QPointF(120, 190) << false;
    // The vertices are (200, 100), (300, 200) and (100, 200), so (200, 200) is the middle of the
    // bottom edge.
    QTest::newRow("closed polyline, on an edge")
        << int(BoardShapeClosedPolyline) << QPointF(200, 200) << true;
    QTest::newRow("closed polyline, inside")
        << int(BoardShapeClosedPolyline) << QPointF(200, 170) << false;
    // (150, 150) lies exactly on the edge that would join the last vertex to the first, the one an
    // open polyline does not have.
    QTest::newRow("open polyline, on the open side")
        << int(BoardShapeOpenPolyline) << QPointF(150, 150) << false;
}

void tst_BoardObjects::shapeHitTests()
{
    QFETCH(int, kind);
    QFETCH(QPointF, at);
    QFETCH(bool, hit);
    BoardScene *scene = m_view->getScene();
    // Two points describe the other kinds by their box or their ends; a polyline needs its
    // vertices one by one.
    QVector<QPointF> points{QPointF(100, 100), QPointF(300, 200)};
    if (kind == BoardShapeClosedPolyline || kind == BoardShapeOpenPolyline)
        points = {QPointF(200, 100), QPointF(300, 200), QPointF(100, 200)};
    placeShape(scene, kind, points);
    QCOMPARE(scene->isStandardObject(at), hit);
}

void tst_BoardObjects::shapeGeometry()
{
    BoardScene *scene = m_view->getScene();
    BoardObjectLayer *layer = scene->getObjectLayer();

    // Border styles: dash patterns by width, any style but 1 reads back as dashed.
    struct Border
    {
        int width;
        int style;
        Qt::PenStyle penStyle;
        QVector<qreal> pattern;
        int readBack;
    };
    // Qt counts dash patterns in pen widths: {2, 2} at width 8 means 16 drawn and 16 left out, {3,
    // 3} at width 4 means 12, and {5, 5} at width 2 means 10. An empty pattern in the table is not
    // compared.
    const Border borders[] = {
        {8, 2, Qt::CustomDashLine, {2, 2}, 2}, {4, 7, Qt::CustomDashLine, {3, 3}, 2},
        {2, 2, Qt::CustomDashLine, {5, 5}, 2}, {6, 2, Qt::DashLine, {}, 2},
        {14, 1, Qt::SolidLine, {}, 1},
    };
    for (const Border &border : borders) {
        // Deleting the shape at the end of each pass also takes it off the layer.
        std::unique_ptr<BoardShapeObject> shape(
            BoardShapeFactory::createShapeOfKind(BoardShapeRectangle, layer));
        shape->setBorderProperties(border.width, border.style, Qt::black);
        QCOMPARE(shape->getBorderPen().style(), border.penStyle);
        if (!border.pattern.isEmpty())
            QCOMPARE(shape->getBorderPen().dashPattern(), border.pattern);
        QCOMPARE(shape->getBorderStyle(), border.readBack);
    }

    // Arrow heads by width; the shaft stops at the middle of the head's base.
    QCOMPARE(BoardArrowShapeObject::headSizeFor(14), 42);
    QCOMPARE(BoardArrowShapeObject::headSizeFor(3), 10);
    auto *arrow = static_cast<BoardArrowShapeObject *>(
        placeShape(scene, BoardShapeArrow, {QPointF(0, 0), QPointF(100, 0)}, 4));
    QCOMPARE(arrow->getHeadSize(), 20);
    // The head is an equilateral triangle with sides of 20, so it is 10 * sqrt(3), about 17.3,
    // long, and the shaft ends near x = 82.7.
    QVERIFY(near(arrow->getShaft().p2(), QPointF(100 - 10 * std::sqrt(3.0), 0)));
    QVERIFY(near(arrow->getHead().first(), QPointF(100, 0)));
    // The points handed on are the ends as given, with the tip at 100, and not the shortened
    // shaft.
    QCOMPARE(arrow->getPoints(), (QVector<QPointF>{QPointF(0, 0), QPointF(100, 0)}));
    // Without a length there is no head to point.
    arrow->setPoints({QPointF(50, 50), QPointF(50, 50)});
    QVERIFY(arrow->getHead().isEmpty());

    // A received rectangle is drawn with the corners it was sent with, so that sending
    // it on (after a move, say) gives the same points back.
    BoardShapeObject *rectangle =
        placeShape(scene, BoardShapeRectangle, {QPointF(100, 100), QPointF(300, 200)}, 4);
    QCOMPARE(rectangle->pos(), QPointF(100, 100));
    // The box counts from the object's own position, so it starts at (0, 0).
    QCOMPARE(static_cast<BoardBoxShapeObject *>(rectangle)->getShapeRect(), QRectF(0, 0, 200, 100));
    QCOMPARE(rectangle->getPoints(), (QVector<QPointF>{QPointF(100, 100), QPointF(300, 200)}));
    rectangle->setPoints({QPointF(1, 2)}); // not two points: ignored
    QCOMPARE(rectangle->pos(), QPointF(100, 100));

    // Polylines: placed at the top-left of their vertices.
    auto *polyline = static_cast<BoardPolylineShapeObject *>(placeShape(
        scene, BoardShapeOpenPolyline, {QPointF(10, 20), QPointF(30, 5), QPointF(0, 40)}));
    // The smallest x and the smallest y come from different vertices, 0 from the third and 5 from
    // the second, so no vertex need lie on the object's position.
    QCOMPARE(polyline->pos(), QPointF(0, 5));
    QCOMPARE(polyline->getPolygon(), QPolygonF({QPointF(10, 15), QPointF(30, 0), QPointF(0, 35)}));
    // With three vertices the last index is 2; index 3 is out of range and changes nothing.
    polyline->adjustVertex(3, QPointF(100, 100));
    // Given in the object's coordinates: (-10, 0) from the position (0, 5) is (-10, 5) on the
    // layer. That becomes the new top-left, and the other two vertices keep their places on the
    // layer although the object has moved.
    polyline->adjustVertex(2, QPointF(-10, 0));
    QCOMPARE(polyline->pos(), QPointF(-10, 5));
    QCOMPARE(polyline->getPoints(),
             (QVector<QPointF>{QPointF(10, 20), QPointF(30, 5), QPointF(-10, 5)}));
}

void tst_BoardObjects::stickers()
{
    BoardObjectLayer *layer = m_view->getScene()->getObjectLayer();
    const QColor red = castToColor(BoardColorRed);
    struct Size
    {
        BoardStickerObject::StickerType type;
        QSizeF asked;
        QSizeF got;
    };
    // A sticker keeps the proportions of its picture and grows to cover the size asked for. The
    // star takes the full width of 200 and needs 190 in height; the heart takes the full height of
    // 60 and needs 72 in width. The cloud is asked for in its own proportions.
    const Size sizes[] = {{BoardStickerObject::Star, {200, 100}, {200, 190}},
                          {BoardStickerObject::Heart, {30, 60}, {72, 60}},
                          {BoardStickerObject::Cloud, {187, 127}, {187, 127}}};
    for (const Size &size : sizes) {
        auto *sticker = new BoardStickerObject(size.type, red, layer);
        sticker->setSize(size.asked);
        QCOMPARE(sticker->getSize(), size.got);
        QCOMPARE(sticker->getBoundingBox()->getControlPoints().size(), 4);
    }

    // Recolouring: the cloud's outline takes the colour and its inside stays white; the
    // star and the heart are filled.
    BoardStickerObject cloud(BoardStickerObject::Cloud, red, layer);
    cloud.setSize(QSizeF(187, 127));
    const QImage cloudImage = rendered(&cloud);
    QCOMPARE(cloudImage.pixelColor(93, 80), QColor(Qt::white));
    QCOMPARE(cloudImage.pixelColor(3, 90).rgb(), red.rgb()); // on the left edge's outline
    BoardStickerObject star(BoardStickerObject::Star, red, layer);
    star.setSize(QSizeF(100, 95));
    // Near the middle of the star. rgb() leaves the alpha value out, so only the colour itself is
    // compared.
    QCOMPARE(rendered(&star).pixelColor(50, 55).rgb(), red.rgb());
    BoardStickerObject heart(BoardStickerObject::Heart, castToColor(BoardColorGreen), layer);
    heart.setSize(QSizeF(60, 50));
    QCOMPARE(rendered(&heart).pixelColor(30, 25).rgb(), castToColor(BoardColorGreen).rgb());

    // Type and colour are fixed once the picture is built.
    star.setStyle(BoardStickerObject::Heart, Qt::blue);
    QCOMPARE(star.getType(), int(BoardStickerObject::Star));
    QCOMPARE(star.getColor(), red);
    // No picture for an unknown type: it draws nothing and keeps no size.
    for (int type : {0, 4}) {
        BoardStickerObject none(layer);
        none.setStyle(type, red);
        QVERIFY(!none.hasPicture());
        none.setSize(QSizeF(100, 100));
        // Without a picture there are no proportions to apply, and the size stays at the invalid
        // one of a fresh QSizeF.
        QCOMPARE(none.getSize(), QSizeF(-1, -1));
    }
}

// Follows one text from the first click to its removal, with two short-lived ones in between.
// Losing the focus confirms an edit: the first confirmed content sends created, a later change
// sends modified, and no change sends neither. Escape goes back to the confirmed text instead.
void tst_BoardObjects::textEditing()
{
    BoardScene *scene = m_view->getScene();
    m_view->setAction(BoardActionText);
    QSignalSpy added(scene, &BoardScene::elementAdded);
    click(m_view.get(), QPoint(400, 300));
    QCOMPARE(added.count(), 1);
    auto *text =
        qobject_cast<BoardTextObject *>(added.first().first().value<BoardStandardObject *>());
    QVERIFY(text);
    QVERIFY(text->isEditing());
    QVERIFY(text->isSelected());
    QCOMPARE(text->getTextItem()->getFontSize(), 50);
    // The empty box is centred on the click, one unit to the right.
    const QSizeF empty = text->getTextItem()->getSize();
    QCOMPARE(text->pos(), QPointF(400 - empty.width() / 2 + 1, 300 - empty.height() / 2));
    QSignalSpy created(text, &BoardStandardObject::created);
    QSignalSpy modified(text, &BoardStandardObject::modified);

    // The blanks around the word are there to be trimmed when the text is confirmed.
    QTest::keyClicks(m_view.get(), QStringLiteral("  abc "));
    // A click beside the text only ends its editing.
    click(m_view.get(), QPoint(900, 700));
    // The text action is still set, yet this click makes no second text, because one was being
    // edited.
    QCOMPARE(added.count(), 1);
    QVERIFY(!text->isEditing());
    QCOMPARE(created.count(), 1);
    QCOMPARE(modified.count(), 0);
    QCOMPARE(text->getText(), QStringLiteral("abc"));
    // The confirmed text is what a later edit is compared with and what Escape brings back.
    QCOMPARE(text->getConfirmedText(), QStringLiteral("abc"));

    // Edited again: a changed text is a modification, an unchanged one is nothing.
    text->setEditing(true);
    // Takes off the c, so editing starts with the cursor at the end and nothing selected; with the
    // d this gives abd.
    QTest::keyClick(m_view.get(), Qt::Key_Backspace);
    QTest::keyClicks(m_view.get(), QStringLiteral("d"));
    // Taking the focus away ends the editing just as a click elsewhere does.
    scene->setFocusItem(nullptr);
    QCOMPARE(modified.count(), 1);
    QCOMPARE(text->getText(), QStringLiteral("abd"));
    text->setEditing(true);
    scene->setFocusItem(nullptr);
    QCOMPARE(modified.count(), 1);
    QCOMPARE(created.count(), 1);

    // Escape puts the confirmed text back.
    text->setEditing(true);
    QTest::keyClicks(m_view.get(), QStringLiteral("xyz"));
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QCOMPARE(text->getText(), QStringLiteral("abd"));
    QVERIFY(!text->isEditing());
    // Escape removes a text only if it was never confirmed; this one stays on the board.
    QVERIFY(text->scene());

    // The synchronised position is the text's own, inside the padding.
    text->setPosition(QPointF(110, 110));
    // The padding is 10 units on each side, so the object starts at 110 - 10 = 100.
    QCOMPARE(text->pos(), QPointF(100, 100));
    QCOMPARE(text->getPosition(), QPointF(110, 110));

    // A new text cancelled, or confirmed empty, goes away without being announced.
    click(m_view.get(), QPoint(1200, 300));
    QCOMPARE(added.count(), 2);
    QPointer<BoardTextObject> cancelled =
        qobject_cast<BoardTextObject *>(added.last().first().value<BoardStandardObject *>());
    QSignalSpy cancelledCreated(cancelled.data(), &BoardStandardObject::created);
    QTest::keyClicks(m_view.get(), QStringLiteral("tmp"));
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    // Either destroyed already or just taken off the scene and waiting for its deletion; both
    // count as gone.
    QVERIFY(!cancelled || !cancelled->scene());
    click(m_view.get(), QPoint(1200, 600));
    QCOMPARE(added.count(), 3);
    QPointer<BoardTextObject> blank =
        qobject_cast<BoardTextObject *>(added.last().first().value<BoardStandardObject *>());
    // Blanks alone are trimmed to nothing, so this text counts as empty.
    QTest::keyClicks(m_view.get(), QStringLiteral("   "));
    scene->setFocusItem(nullptr);
    QVERIFY(!blank || !blank->scene());
    QCOMPARE(cancelledCreated.count(), 0);

    // Emptying a confirmed text removes it and tells the others.
    text->setEditing(true);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(m_view.get(), Qt::Key_Backspace);
    scene->setFocusItem(nullptr);
    // One more than before. The text had been announced, so its end has to be announced as well.
    QCOMPARE(modified.count(), 2);
    QVERIFY(!text->scene());
}

void tst_BoardObjects::shownTextDrawsAsItsEditor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fontSize");
    QTest::newRow("latin") << QStringLiteral("abc") << 24;
    QTest::newRow("ideographs and latin") << QStringLiteral("白板上的文字 Text") << 50;
    QTest::newRow("two lines") << QStringLiteral("第一行\nsecond line, longer") << 36;
    // The line without characters still takes up its height in both ways of drawing.
    QTest::newRow("an empty line between") << QStringLiteral("a\n\nb") << 24;
    QTest::newRow("spaces inside") << QStringLiteral("a   b") << 24;
}

// A text that is only shown draws itself; once edited, its text item does: the board looks
// the same and the box has the same size either way.
void tst_BoardObjects::shownTextDrawsAsItsEditor()
{
    QFETCH(QString, text);
    QFETCH(int, fontSize);
    auto *object = new BoardTextObject(m_view->getScene()->getObjectLayer());
    object->setCreatorId(7);
    object->setText(text);
    object->setColor(castToColor(BoardColorRed));
    object->setFontSize(fontSize);
    object->setPosition(QPointF(200, 150));
    QCoreApplication::processEvents();
    const QRectF shownRect = object->rect();
    // Taken before the text item is asked for, because from then on the item does the drawing.
    const QImage shown = m_view->grab().toImage();

    // Asking for the item brings it into being, without starting an edit.
    QVERIFY(object->getTextItem());
    QCoreApplication::processEvents();
    QCOMPARE(object->rect(), shownRect);
    // The text survives the change to the item, except that blanks at either end go.
    QCOMPARE(object->getText(), text.trimmed());
    const QImage edited = m_view->grab().toImage();
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            differing += shown.pixel(x, y) != edited.pixel(x, y);
    }
    // Not one pixel may differ, so the two ways must agree on line breaks, baselines and
    // smoothing.
    QCOMPARE(differing, 0);
}

// A text that counts how often a paint looks at it.
class WatchedText : public BoardTextObject
{
public:
    using BoardTextObject::BoardTextObject;
    // Counts here because a paint that considers the text has to ask for its rectangle. The
    // function is const, which is why the counter is mutable.
    QRectF rect() const override
    {
        ++looks;
        return BoardTextObject::rect();
    }
    mutable int looks = 0;
};

// A paint looks only at the texts in the part of the board the view shows, however many the
// other pages hold; a text the room moves into view shows, one moved out leaves nothing
// behind, and one scrolled to shows.
void tst_BoardObjects::paintLooksOnlyAtShownTexts()
{
    // The viewport's height serves as the unit for going down the board: what lies whole pages
    // below is out of view.
    const int page = m_view->viewport()->height();
    const auto text = [this](const QString &value, const QPointF &at) {
        auto *made = new WatchedText(m_view->getScene()->getObjectLayer());
        made->setCreatorId(7);
        made->setText(value);
        made->setFontSize(40);
        made->setPosition(at);
        return made;
    };
    // Whether anything is on the screen in a part of the view: all of it the colour of its
    // corner. What the window shows, not the view drawn anew.
    const auto blank = [this](const QRect &area) {
        QWidget *viewport = m_view->viewport();
        // grabWindow() counts from the window's corner, while the areas in this test count from
        // the viewport's.
        const QPoint origin = viewport->mapTo(m_view.get(), QPoint());
        const QImage image = m_view->windowHandle()
                                 ->screen()
                                 ->grabWindow(m_view->winId(), origin.x(), origin.y(),
                                              viewport->width(), viewport->height())
                                 .toImage();
        // The corner pixel stands for the background, so an area must be chosen with its top-left
        // clear of text.
        const QRgb background = image.pixel(area.topLeft());
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (image.pixel(x, y) != background)
                    return false;
            }
        }
        return true;
    };
    WatchedText *shown = text(QStringLiteral("在这一页"), QPointF(100, 100));
    WatchedText *elsewhere = text(QStringLiteral("另一页"), QPointF(100, 3 * page + 100));
    QVector<WatchedText *> others;
    // Ten columns 150 apart and twenty rows one page apart, on the pages 5 to 24 below the top.
    for (int i = 0; i < 200; ++i)
        others << text(QString::number(i), QPointF(50 + i % 10 * 150, (5 + i / 10) * page));
    // The first paint may look at more than later ones, so it is done before the counters are set
    // to 0.
    QCoreApplication::processEvents();
    m_view->viewport()->grab();
    for (WatchedText *watched : qAsConst(others))
        watched->looks = 0;
    shown->looks = elsewhere->looks = 0;
    // repaint() paints before it returns, so the counters can be read straight after it.
    m_view->viewport()->repaint();
    // Shows that a paint took place at all; without it the zeros below would prove nothing.
    QVERIFY(shown->looks > 0);
    QCOMPARE(elsewhere->looks, 0);
    int looked = 0;
    for (WatchedText *watched : qAsConst(others))
        looked += watched->looks;
    QCOMPARE(looked, 0);

    const QRect around(500, 250, 400, 150);
    QVERIFY(blank(around));
    elsewhere->setPosition(QPointF(600, 300));
    // The screen is updated some time after the text has moved, so the check is repeated until it
    // holds.
    QTRY_VERIFY(!blank(around));
    const QRect where(90, 90, 300, 100);
    QVERIFY(!blank(where));
    shown->setPosition(QPointF(100, 4 * page));
    // The place the text has left must be painted over, though nothing is drawn there any more.
    QTRY_VERIFY(blank(where));

    // Brings the first row of numbers to the top of the view. Those at x 50, 200 and 350 fall into
    // the area checked.
    m_view->setVerticalScrollBarPosition(5 * page);
    QTRY_VERIFY(!blank(QRect(40, 0, 400, 100)));
}

void tst_BoardObjects::textsShownFromPictures_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("device pixel ratio 1") << 1.0;
    QTest::newRow("device pixel ratio 2") << 2.0;
}

// A board of texts looks the same drawn from the texts' pictures as drawn from their lines,
// at either device pixel ratio, wherever a text's origin falls within a pixel; a text that
// changes is drawn anew.
void tst_BoardObjects::textsShownFromPictures()
{
    QFETCH(qreal, ratio);
    const auto render = [this, ratio] {
        // The image has ratio times the pixels in each direction, and setDevicePixelRatio() keeps
        // its logical size equal to the view's.
        QImage image(m_view->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        // QGraphicsView has a render() of its own that takes a painter and hides the one of
        // QWidget, which draws onto an image; the cast reaches the latter.
        static_cast<QWidget *>(m_view.get())->render(&image);
        return image;
    };
    const auto differing = [](const QImage &a, const QImage &b) {
        int count = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x)
                count += a.pixel(x, y) != b.pixel(x, y);
        }
        return count;
    };
    struct Shown
    {
        QString text;
        int size;
        BoardColor color;
        QPointF at;
    };
    // Most origins have fractions, so the texts start between pixels: 120.25 becomes 240.5 at
    // ratio 2. Sizes, colours, empty lines and scripts vary as well.
    const QVector<Shown> board = {
        {QStringLiteral("abc"), 24, BoardColorRed, QPointF(40, 30)},
        {QStringLiteral("白板上的文字 Text"), 50, BoardColorBlue, QPointF(120.25, 90.5)},
        {QStringLiteral("第一行\nsecond line, longer"), 36, BoardColorBlack, QPointF(300.6, 200.3)},
        {QStringLiteral("a\n\nb"), 24, BoardColorGreen, QPointF(700.75, 40.1)},
        {QStringLiteral("分数的加减 1/2 + 1/3"), 18, BoardColorRed, QPointF(500.5, 400.9)},
    };
    QVector<BoardTextObject *> texts;
    for (const Shown &shown : board) {
        auto *text = new BoardTextObject(m_view->getScene()->getObjectLayer());
        text->setCreatorId(7);
        text->setText(shown.text);
        text->setColor(castToColor(shown.color));
        text->setFontSize(shown.size);
        text->setPosition(shown.at);
        texts << text;
    }
    QCoreApplication::processEvents();
    // The total over all texts, so it is the growth that counts and not the value.
    const qint64 before = BoardTextObject::picturesBytes();
    // The first paint draws from the lines and is the standard for those that follow.
    const QImage drawn = render();
    // Painted again unchanged, each text is shown from its picture from then on.
    render();
    QVERIFY(BoardTextObject::picturesBytes() > before);
    // The third paint is the first that can come wholly from pictures, and it must not differ by a
    // single pixel.
    QCOMPARE(differing(render(), drawn), 0);

    // A text changed is drawn anew, and then from a new picture.
    texts.at(1)->setColor(castToColor(BoardColorGreen));
    texts.at(2)->setText(QStringLiteral("改了 changed"));
    QCoreApplication::processEvents();
    const QImage changed = render();
    // Had the old pictures been shown again, there would be no difference here.
    QVERIFY(differing(changed, drawn) > 0);
    // This pass lets the new pictures be made; the next one is shown from them and compared.
    render();
    QCOMPARE(differing(render(), changed), 0);
}

void tst_BoardObjects::textByteLimitAndPaste()
{
    auto *text = new BoardTextObject(m_view->getScene()->getObjectLayer());
    text->setCreatorId(0);
    BoardTextItem *item = text->getTextItem();
    item->setEditing(true);
    // 84 characters of three bytes each would be 252: the last one typed goes again.
    for (int i = 0; i < 84; ++i) {
        // Key code 0 with a text, so the character arrives as text alone and not as a key with a
        // meaning of its own.
        QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("汉"));
        QCoreApplication::sendEvent(m_view.get(), &typed);
    }
    // The limit is 250 bytes of UTF-8. 83 characters make 249, and the 84th would make 252. 0x6C49
    // is the character typed.
    QCOMPARE(item->toPlainText(), QString(83, QChar(0x6C49)));
    QCOMPARE(item->getText().toUtf8().size(), 249);

    // A long paste is cut back before the cursor, in one go and not character by
    // character through nested changes.
    item->setText(QStringLiteral("ab"));
    QTextCursor cursor = item->textCursor();
    // Between the a and the b, so the pasted text has something on either side that must survive.
    cursor.setPosition(1);
    item->setTextCursor(cursor);
    QApplication::clipboard()->setText(QString(100000, QLatin1Char('x')));
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::sendEvent(m_view->getScene(), &paste);
    // The a, 248 of the pasted characters and the b: exactly 250 bytes. What goes is the end of
    // the paste, in front of the cursor, and not the b behind it.
    QCOMPARE(item->toPlainText().toUtf8().size(), 250);
    QVERIFY(item->toPlainText().startsWith(QLatin1Char('a')));
    QVERIFY(item->toPlainText().endsWith(QLatin1Char('b')));
    // Nothing to paste: nothing happens.
    QApplication::clipboard()->clear();
    item->setText(QStringLiteral("ab"));
    // The same event object is sent a second time, now with an empty clipboard.
    QCoreApplication::sendEvent(m_view->getScene(), &paste);
    QCOMPARE(item->toPlainText(), QStringLiteral("ab"));
}

void tst_BoardObjects::pictureDecodingFallbacks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format"); // empty: not a picture
    QTest::addColumn<bool>("decoded");
    QTest::newRow("PNG") << "plain.png" << QByteArray("png") << true;
    // Here and in the next row the suffix is wrong or missing, so decoding has to go by the
    // content.
    QTest::newRow("PNG named .jpg") << "misnamed.jpg" << QByteArray("png") << true;
    QTest::newRow("JPEG without a suffix") << "photo" << QByteArray("jpg") << true;
    QTest::newRow("not a picture") << "broken.png" << QByteArray() << false;
}

void tst_BoardObjects::pictureDecodingFallbacks()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(bool, decoded);
    const QString path = m_dir.filePath(name);
    if (format.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all");
    } else {
        // The format is passed by name, since the file name may have no suffix or a misleading
        // one.
        QVERIFY(!writeImage(path, QSize(300, 200), format.constData()).isEmpty());
    }
    BoardScene *scene = m_view->getScene();
    QSignalSpy added(scene, &BoardScene::elementAdded);
    const int id = m_view->addPicture(path);
    // A file that cannot be decoded gets its id all the same; whether there is a picture is asked
    // separately.
    QVERIFY(id > 0);
    QVERIFY(BoardScene::isUploadPending(id));
    auto *picture =
        qobject_cast<BoardPictureObject *>(added.first().first().value<BoardStandardObject *>());
    QVERIFY(picture);
    QCOMPARE(picture->getNotifierId(), id);
    QCOMPARE(picture->isOk(), decoded);
    // Without an image the picture is an object of size 0.
    QCOMPARE(picture->getSize(), decoded ? QSizeF(300, 200) : QSizeF(0, 0));
    // Either way it is framed, selected and shows its toolbar; not announced before its
    // upload.
    QVERIFY(picture->getBoundingBox());
    QVERIFY(picture->isSelected());
    QVERIFY(picture->getToolBar());
    QVERIFY(!picture->isPrepared());
    // A local file also goes to the clipboard.
    const QImage copied = QApplication::clipboard()->image();
    // The row with the broken file runs after three that have left an image on the clipboard, so a
    // null image there means the earlier one is gone too.
    QCOMPARE(copied.isNull(), !decoded);
    if (decoded)
        QCOMPARE(copied.size(), QSize(300, 200));
}

void tst_BoardObjects::pictureInitialSizes_data()
{
    QTest::addColumn<QSize>("view");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSizeF>("size");
    // The view shows 1920 x 1080 layer units.
    const QSize wide(1920, 1080);
    // Smaller than the view both ways, so it keeps its own size; pictures are scaled down but not
    // up.
    QTest::newRow("fits") << wide << 16.0 / 9 << QSize(1000, 500) << QSizeF(1000, 500);
    // 1920 / 3000 = 0.64, and 500 * 0.64 = 320.
    QTest::newRow("too wide") << wide << 16.0 / 9 << QSize(3000, 500) << QSizeF(1920, 320);
    // 1080 / 2000 = 0.54, and 800 * 0.54 = 432.
    QTest::newRow("too tall") << wide << 16.0 / 9 << QSize(800, 2000) << QSizeF(432, 1080);
    // The width asks for a factor of 0.48 and the height for 0.36; the smaller one fits both and
    // gives 1440 x 1080.
    QTest::newRow("both, wider view")
        << wide << 16.0 / 9 << QSize(4000, 3000) << QSizeF(1440, 1080);
    // A portrait page: 960 x 1706.67 pixels show 1920 x 3413.33 layer units. A picture
    // larger both ways is fitted inside, not stretched to the width past the bottom.
    QTest::newRow("both, taller view")
        << QSize(960, 1707) << 9.0 / 16 << QSize(4000, 8000) << QSizeF(1706.67, 3413.33);
}

void tst_BoardObjects::pictureInitialSizes()
{
    QFETCH(QSize, view);
    QFETCH(double, ratio);
    QFETCH(QSize, image);
    QFETCH(QSizeF, size);
    // A view of its own beside m_view, because size and page ratio change with each row.
    LayerBoardView layerView(nullptr);
    layerView.resize(view);
    layerView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&layerView));
    layerView.setPages(1);
    layerView.setPageDetail(1, ratio);
    // What the viewport shows, in layer units: the frame of reference for both the centring and
    // the fit.
    const QRectF visible = layerView.getScene()->getObjectLayer()->transformToScaled(
        QRectF(layerView.getViewportRect()));
    const QString path = writeImage(m_dir.filePath(QStringLiteral("size.png")), image, "png");
    QVERIFY(!path.isEmpty());
    QVERIFY(layerView.addPicture(path) > 0);
    auto *picture = objectsOf<BoardPictureObject>(layerView.getScene()).first();
    const QRectF placed(picture->pos(), picture->rect().size());
    // The viewport has whole pixels, so the units it shows are a fraction off; a tolerance of 1
    // takes that in.
    QVERIFY2(qAbs(placed.width() - size.width()) < 1 && qAbs(placed.height() - size.height()) < 1,
             qPrintable(QStringLiteral("%1 x %2").arg(placed.width()).arg(placed.height())));
    // Centred, and inside the view.
    QVERIFY(near(placed.center(), visible.center(), 1));
    QVERIFY(visible.adjusted(-1, -1, 1, 1).contains(placed));
}

void tst_BoardObjects::pictureRotationKeepsTheCentre()
{
    const QString path =
        writeImage(m_dir.filePath(QStringLiteral("turn.png")), QSize(400, 200), "png");
    QVERIFY(m_view->addPicture(path) > 0);
    BoardPictureObject *picture = objectsOf<BoardPictureObject>(m_view->getScene()).first();
    // Taken before the first turn. The centre stays, so the position must change: from 400 x 200
    // to 200 x 400 the top-left goes 100 right and 100 up.
    const QPointF centre = picture->pos() + picture->rect().center();
    QSignalSpy modified(picture, &BoardStandardObject::modified);
    // The rotate button of its toolbar.
    QVERIFY(picture->getToolBar());
    auto *button =
        picture->getToolBar()->widget()->findChild<QPushButton *>(QStringLiteral("RotateButton"));
    QVERIFY(button);
    QCOMPARE(button->toolTip(), QStringLiteral("旋转"));
    // Four clicks make a full turn, and the angle goes back to 0 instead of on to 360.
    const int angles[] = {90, 180, 270, 0};
    for (int i = 0; i < 4; ++i) {
        button->click();
        QCOMPARE(picture->getAngle(), angles[i]);
        // After an odd number of clicks, at 90 and 270 degrees, the sides are swapped.
        const QSizeF expected = i % 2 == 0 ? QSizeF(200, 400) : QSizeF(400, 200);
        QCOMPARE(picture->getSize(), expected);
        QCOMPARE(picture->getImage().getSize(), expected.toSize());
        QVERIFY(near(picture->pos() + picture->rect().center(), centre));
        // Each turn is announced by itself.
        QCOMPARE(modified.count(), i + 1);
    }
    // Not selected, or its image freed while out of view: nothing turns.
    picture->setSelected(false);
    // Called directly, past the button, so that the function's own condition is tested.
    picture->rotateClockwise();
    QCOMPARE(picture->getAngle(), 0);
    picture->setSelected(true);
    // Frees the image while the picture stays selected, so it is the missing image that stops the
    // next turn.
    picture->squeeze();
    picture->rotateClockwise();
    QCOMPARE(picture->getAngle(), 0);
    // Back in view it decodes again with its rotation.
    picture->setSelected(true);
    picture->unsqueeze();
    picture->rotateClockwise();
    picture->squeeze();
    picture->unsqueeze();
    // The file holds 400 x 200. After one turn, freed and decoded again, the image has to come out
    // turned.
    QCOMPARE(picture->getImage().getSize(), QSize(200, 400));
}

void tst_BoardObjects::pictureCacheNames_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("suffix");
    // The suffix keeps its capitals, and just the last of several dots counts.
    QTest::newRow("the last dot decides") << "http://127.0.0.1/a/photo.large.PNG"
                                          << ".PNG";
    QTest::newRow("no dot: the whole name") << "http://127.0.0.1/a/photo"
                                            << "photo";
    QTest::newRow("encoded slashes stay in the name")
        << "http://127.0.0.1/a/..%2F..%2F..%2Fevil.png"
        << ".png";
    // The name is first cut after the last decoded slash, which leaves evil. The dots before that
    // slash do not count, so this is a name without a dot and is added whole.
    QTest::newRow("encoded slashes, no dot") << "http://127.0.0.1/a/x%2F..%2F..%2Fevil"
                                             << "evil";
    // Decoded, the name is two dots; from the last one on that is a single dot, added to the
    // digest as a harmless end.
    QTest::newRow("dots for a name") << "http://127.0.0.1/a/%2E%2E"
                                     << ".";
    // An address that ends in a slash has no name, so the digest stands alone.
    QTest::newRow("no name") << "http://127.0.0.1/a/"
                             << "";
}

void tst_BoardObjects::pictureCacheNames()
{
    QFETCH(QString, url);
    QFETCH(QString, suffix);
    const QString folder = m_dir.path() + QStringLiteral("/cw/");
    const QString path = BoardPictureLoader::cacheFilePath(folder, QUrl(url));
    // The digest is taken over the address as QUrl writes it out, which may differ from the string
    // it was made from.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(QUrl(url).toString().toUtf8(), QCryptographicHash::Md5).toHex());
    QCOMPARE(path, folder + digest + suffix);
    // Whatever the address contains, the file has to end up directly in the folder. cleanPath()
    // takes off the trailing slash for the comparison.
    QCOMPARE(QFileInfo(path).absolutePath(), QDir::cleanPath(folder));
}

// Lays the kinds of object side by side and saves the board as a picture to look at. The checks at
// the end cover only a few points of it.
void tst_BoardObjects::boardObjectsAsSeen()
{
    BoardScene *scene = m_view->getScene();
    BoardObjectLayer *layer = scene->getObjectLayer();
    const QColor colors[] = {castToColor(BoardColorRed), castToColor(BoardColorBlue),
                             castToColor(BoardColorGreen), castToColor(BoardColorPurple)};
    int kind = 0;
    for (BoardShape shape : {BoardShapeLine, BoardShapeArrow, BoardShapeCircle, BoardShapeRectangle,
                             BoardShapeTriangle, BoardShapeDiamond}) {
        // Six columns 230 apart with shapes 180 wide, which leaves gaps of 50.
        const QPointF from(80 + kind * 230, 80);
        BoardShapeObject *object = placeShape(scene, shape, {from, from + QPointF(180, 140)}, 4);
        // Odd columns get the wider border, the last three are dashed, and the four colours start
        // again at the fifth.
        object->setBorderProperties(kind % 2 ? 8 : 4, kind < 3 ? 1 : 2, colors[kind % 4]);
        // Set once more, now that the final border is in place.
        object->setPoints({from, from + QPointF(180, 140)});
        ++kind;
    }
    placeShape(scene, BoardShapeClosedPolyline,
               {QPointF(80, 320), QPointF(260, 330), QPointF(160, 460)});
    int column = 0;
    for (auto type :
         {BoardStickerObject::Star, BoardStickerObject::Heart, BoardStickerObject::Cloud}) {
        auto *sticker = new BoardStickerObject(type, colors[column], layer);
        sticker->setCreatorId(0);
        sticker->setSize(QSizeF(160, 120));
        // The stickers start at x 360, 580 and 800, to the right of the polyline.
        sticker->setPos(360 + column * 220, 320);
        ++column;
    }
    auto *text = new BoardTextObject(layer);
    text->setCreatorId(0);
    text->setText(QStringLiteral("白板上的文字 Text"));
    text->setColor(castToColor(BoardColorBlue));
    text->setPosition(QPointF(80, 520));
    const QString path = writeImage(m_dir.filePath(QStringLiteral("seen.png")), QSize(300, 200),
                                    "png", QColor(QStringLiteral("#48BD32")));
    QVERIFY(m_view->addPicture(path) > 0);
    BoardPictureObject *picture = objectsOf<BoardPictureObject>(scene).first();
    picture->setPos(1100, 520);
    picture->adjustToolBar();
    QCoreApplication::processEvents();

    const QImage image = m_view->grab().toImage();
    // QImage::save() does not create folders.
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/board-objects.png")));
    // The text is drawn (dark pixels of the CJK glyphs in its box) and the picture's
    // toolbar sits to the right of it.
    const QRectF textBox(text->pos(), text->rect().size());
    int inked = 0;
    for (int x = int(textBox.left()); x < int(textBox.right()); x += 2) {
        // Samples every second row and column and counts strongly blue pixels, the colour of the
        // text; the background does not come into the count.
        for (int y = int(textBox.top()); y < int(textBox.bottom()); y += 2)
            inked += image.pixelColor(x, y).blue() > 200 && image.pixelColor(x, y).red() < 120;
    }
    QVERIFY(inked > 100);
    const QRectF bar(picture->getToolBar()->pos(), picture->getToolBar()->size());
    // The picture starts at 1100 and is 300 wide, so its right edge is at 1400.
    QVERIFY(bar.left() >= 1100 + 300);
    // The middle of the picture: 1100 + 150 and 520 + 100.
    QCOMPARE(image.pixelColor(1250, 620), QColor(QStringLiteral("#48BD32")));
}

// The class is known in this source file alone, so this is how a test runner gets at it. The
// object has no parent and belongs to the caller.
QObject *createBoardObjectsTest()
{
    return new tst_BoardObjects;
}

#include "tst_boardobjects.moc"
