#include "GadgetsView.h"

namespace LS {

GadgetsView::GadgetsView(const QString &qmlFile, QWidget *parent) : QmlWidget(qmlFile, parent) {}

} // namespace LS
