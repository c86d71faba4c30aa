#pragma once

#include "ClassroomWindow/Canvas/Toolbar/BoxView.h"

#include <QColor>

namespace LS {

// The kind, line style, border width and colour of new shapes. Every choice is
// reported first as chosen() and then by its own signal.
class ShapeBoxView : public BoxView
{
    Q_OBJECT

public:
    ShapeBoxView(QWidget *anchor, QWidget *parent);

signals:
    void chosen();
    void shapeChosen(int shape);
    void widthChosen(int width);
    void styleChosen(int style);
    void colorChosen(QColor color);
};

} // namespace LS
