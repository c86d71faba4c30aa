#include "ClassroomWindow/Board/BoardShapeFactory.h"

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

void BoardShapeFactory::setCurrentShape(BoardShape next)
{
    shape = next;
}

void BoardShapeFactory::switchToMode(bool normal)
{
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
