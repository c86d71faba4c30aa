#include "Common/QmlWidget.h"

#include "Common/SharedGLContext.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaMethod>
#include <QQuickWindow>

namespace LS {

QmlWidget::QmlWidget(const QString &name, QWidget *parent) : QmlView<QQuickWidget, QWidget>(parent)
{
    EnsureSharedGLContext();
    setSource(name);
    if (!parent)
        return;
    // Embedded views show the widgets beneath where the QML draws nothing.
    setClearColor(Qt::transparent);
    setAttribute(Qt::WA_AlwaysStackOnTop);
    setResizeMode(QQuickWidget::SizeViewToRootObject);
}

bool QmlWidget::connectRootSignal(const char *signal, const char *member)
{
    QQuickItem *root = rootObject();
    const QByteArray memberSignature = QMetaObject::normalizedSignature(member);
    int memberIndex = metaObject()->indexOfSlot(memberSignature);
    if (memberIndex < 0)
        memberIndex = metaObject()->indexOfSignal(memberSignature);
    const int signalIndex =
        root ? root->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signal)) : -1;
    if (signalIndex < 0 || memberIndex < 0) {
        qWarning("QmlWidget: cannot connect %s of %s to %s", signal,
                 qUtf8Printable(source().toString()), member);
        return false;
    }
    return connect(root, root->metaObject()->method(signalIndex), this,
                   metaObject()->method(memberIndex));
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
