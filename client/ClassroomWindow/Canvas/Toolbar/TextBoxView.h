#pragma once

#include "ClassroomWindow/Canvas/Toolbar/BoxView.h"

#include <QColor>

namespace LS {

// The size and colour of new text.
class TextBoxView : public BoxView
{
    Q_OBJECT

public:
    TextBoxView(QWidget *anchor, QWidget *parent);

signals:
    void sizeChosen(int size);
    void colorChosen(QColor color);
};

} // namespace LS
