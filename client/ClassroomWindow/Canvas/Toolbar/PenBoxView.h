#pragma once

#include "ClassroomWindow/Canvas/Toolbar/BoxView.h"

#include <QColor>

namespace LS {

// The pen's width and colour.
class PenBoxView : public BoxView
{
    Q_OBJECT

public:
    PenBoxView(QWidget *anchor, QWidget *parent);

signals:
    void widthChosen(int width);
    void colorChosen(QColor color);
};

} // namespace LS
