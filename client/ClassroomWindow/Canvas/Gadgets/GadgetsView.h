#pragma once

#include "Common/QmlWidget.h"

namespace LS {

// Common base of the classroom tool windows: a Qt Quick scene over the canvas.
class GadgetsView : public QmlWidget
{
    Q_OBJECT
public:
    GadgetsView(const QString &qmlFile, QWidget *parent);
};

} // namespace LS
