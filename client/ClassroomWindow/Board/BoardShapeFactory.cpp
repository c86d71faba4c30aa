/*
 * Builds the board's shape objects, either from a kind number or from the shape tool's current
 * settings. The settings are static, so the whole program shares one set, and changing them leaves
 * shapes already created as they are. createShape checks the current kind, lets createShapeOfKind
 * build the object and then applies the border; createShapeOfKind itself applies none.
 */
#include "ClassroomWindow/Board/BoardShapeFactory.h"

#include "ClassroomWindow/Board/BoardArrowShapeObject.h"
#include "ClassroomWindow/Board/BoardCircleShapeObject.h"
#include "ClassroomWindow/Board/BoardDiamondShapeObject.h"
#include "ClassroomWindow/Board/BoardPolylineShapeObject.h"
#include "ClassroomWindow/Board/BoardRectangleShapeObject.h"
#include "ClassroomWindow/Board/BoardTriangleShapeObject.h"

namespace LS {

namespace {

const int kDefaultWidth = 2;
const int kDefaultStyle = 1;
const char kDefaultColor[] = "#EC3450";

} // namespace

int BoardShapeFactory::width = kDefaultWidth;
BoardShape BoardShapeFactory::shape = BoardShapeLine;
int BoardShapeFactory::style = kDefaultStyle;
QColor BoardShapeFactory::color = QColor(QLatin1String(kDefaultColor));

BoardShapeObject *BoardShapeFactory::createShapeOfKind(int kind, BoardObjectLayer *layer)
{
    BoardShapeObject *created = nullptr;
    switch (kind) {
    case BoardShapeLine:
        created = new BoardLineShapeObject(layer);
        break;
    case BoardShapeArrow:
        created = new BoardArrowShapeObject(layer);
        break;
    case BoardShapeCircle:
        created = new BoardCircleShapeObject(layer);
        break;
    case BoardShapeRectangle:
        created = new BoardRectangleShapeObject(layer);
        break;
    case BoardShapeTriangle:
        created = new BoardTriangleShapeObject(layer);
        break;
    case BoardShapeDiamond:
        created = new BoardDiamondShapeObject(layer);
        break;
    case BoardShapeClosedPolyline:
        created = new BoardPolylineShapeObject(true, layer);
        break;
    case BoardShapeOpenPolyline:
        created = new BoardPolylineShapeObject(false, layer);
        break;
    default:
        return nullptr;
    }
    // The class alone does not tell the kind, as closed and open polylines share one, so the
    // number is kept in the object.
    created->setType(kind);
    return created;
}

BoardShapeObject *BoardShapeFactory::createShape(BoardObjectLayer *layer)
{
    // The test relies on the order of the enum. A kind between these two needs a case in
    // createShapeOfKind, because the result is used below without a null check.
    if (shape < BoardShapeLine || shape > BoardShapeDiamond)
        return nullptr;
    BoardShapeObject *created = createShapeOfKind(shape, layer);
    created->setBorderProperties(width, style, color);
    return created;
}

void BoardShapeFactory::setCurrentShape(BoardShape next)
{
    shape = next;
}

void BoardShapeFactory::switchToMode(bool normal)
{
    // A change of mode also drops the width, kind and style picked before.
    width = kDefaultWidth;
    shape = BoardShapeLine;
    style = kDefaultStyle;
    color = castToColor(normal ? BoardColorRed : BoardColorBlue);
}

void BoardShapeFactory::reset()
{
    width = kDefaultWidth;
    shape = BoardShapeLine;
    style = kDefaultStyle;
    color = QColor(QLatin1String(kDefaultColor));
}

} // namespace LS
