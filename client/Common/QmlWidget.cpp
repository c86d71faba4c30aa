#include "Common/QmlWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickWindow>

namespace LS {

QmlWidget::QmlWidget(const QString &name, QWidget *parent) : QmlView<QQuickWidget, QWidget>(parent)
{
    setSource(name);
    if (!parent)
        return;
    // Embedded views show the widgets beneath where the QML draws nothing.
    setClearColor(Qt::transparent);
    setAttribute(Qt::WA_AlwaysStackOnTop);
    setResizeMode(QQuickWidget::SizeViewToRootObject);
}

bool QmlWidget::event(QEvent *e)
{
    if (e->type() == QEvent::Enter)
        enterEvent(e);
    else if (e->type() == QEvent::Leave)
        leaveEvent(e);
    return QQuickWidget::event(e);
}

void QmlWidget::enterEvent(QEvent *e)
{
    if (QQuickWindow *window = quickWindow())
        QCoreApplication::sendEvent(window, e);
}

void QmlWidget::leaveEvent(QEvent *e)
{
    if (QQuickWindow *window = quickWindow())
        QCoreApplication::sendEvent(window, e);
}

} // namespace LS
