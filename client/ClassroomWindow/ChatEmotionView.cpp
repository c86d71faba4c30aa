/*
 * Runs the emotion picker, whose visibility is led by the scene's animations. show() and hide()
 * only call the scene; its signals come back to the two slots, which show or hide the widget
 * itself. The show event grabs the mouse and resets the scene, and the hide event releases the
 * mouse again. Choices leave as emotionChosen(), either forwarded from the scene or sent as -1 for
 * a press outside.
 */
#include "ChatEmotionView.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWheelEvent>

namespace LS {

namespace {

QMetaMethod findMethod(const QObject *object, const char *signature)
{
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfMethod(QMetaObject::normalizedSignature(signature).constData());
    return index < 0 ? QMetaMethod() : meta->method(index);
}

} // namespace

ChatEmotionView::ChatEmotionView(QWidget *parent)
    : QmlWidget(QStringLiteral("ChatView/ChatEmotionView/ChatEmotionView.qml"), parent)
{
    QQuickItem *root = rootObject();
    if (!root)
        return;
    const struct
    {
        const char *signal;
        const char *target;
    } links[] = {
        {"emotionChosen(int)", "emotionChosen(int)"},
        {"showAnimationBegun()", "onShowAnimationBegun()"},
        {"hideAnimationFinished()", "onHideAnimationFinished()"},
    };
    for (const auto &link : links) {
        const QMetaMethod signal = findMethod(root, link.signal);
        const QMetaMethod target = findMethod(this, link.target);
        // A link whose signal or slot is not found is skipped and the others still work.
        if (signal.methodType() == QMetaMethod::Signal && target.isValid())
            connect(root, signal, this, target);
    }
}

void ChatEmotionView::callRoot(const char *function)
{
    if (QQuickItem *root = rootObject())
        QMetaObject::invokeMethod(root, function);
}

// QWidget::show() is not virtual: a call through a QWidget pointer shows the picker at once,
// without the animation.
void ChatEmotionView::show()
{
    callRoot("show");
}

void ChatEmotionView::hide()
{
    callRoot("hide");
}

void ChatEmotionView::onShowAnimationBegun()
{
    // The base version is named on purpose; this class's own show() would call the scene again
    // instead of showing the widget.
    QmlWidget::show();
}

void ChatEmotionView::onHideAnimationFinished()
{
    QmlWidget::hide();
}

void ChatEmotionView::showEvent(QShowEvent *event)
{
    // From here until hideEvent() presses outside the picker arrive here too, with positions
    // outside rect().
    grabMouse();
    QmlWidget::showEvent(event);
    callRoot("reset");
}

void ChatEmotionView::hideEvent(QHideEvent *event)
{
    releaseMouse();
    QmlWidget::hideEvent(event);
    // No cell keeps its hover look for the next time.
    if (QQuickWindow *window = quickWindow()) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(window, &leave);
    }
}

void ChatEmotionView::wheelEvent(QWheelEvent *event)
{
    QmlWidget::wheelEvent(event);
    // An ignored wheel event would travel on to the parent and could scroll what lies behind.
    event->accept();
}

void ChatEmotionView::mousePressEvent(QMouseEvent *event)
{
    // Only reports the press; this method does not hide the picker itself.
    if (!rect().contains(event->pos()))
        emit emotionChosen(-1);
    QmlWidget::mousePressEvent(event);
}

} // namespace LS
