#include "Common/QmlHelper.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

namespace LS {

QmlHelper::QmlHelper(QObject *parent) : QObject(parent) {}

bool QmlHelper::isSoftwareRendering() const
{
    return QCoreApplication::testAttribute(Qt::AA_UseSoftwareOpenGL);
}

void QmlHelper::onTooltipAboutToShow()
{
    // The tooltip signals are declared in QML, so they are connected by their signature and
    // the item is known only as the sender.
    auto item = qobject_cast<QQuickItem *>(sender());
    if (!item)
        return;
    const int width = item->property("width").toInt();
    const QString text = item->property("tooltip").toString();
    const QPointF topRight = item->mapToItem(nullptr, QPointF(width, 0));
    auto view = qobject_cast<QWidget *>(parent());
    if (!view)
        return;
    QToolTip::showText(view->mapToGlobal(topRight.toPoint()), text);
}

void QmlHelper::onTooltipAboutToHide()
{
    QToolTip::showText(QPoint(0, 0), QString());
}

} // namespace LS
