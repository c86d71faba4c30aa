/*
 * Opens a Quick scene beside a toolbar button on hover and closes it after a short delay. The box
 * filters its anchor's events: Enter shows it, Leave starts the one-shot timer, and the box's own
 * enter and leave handlers stop and start the same timer, so the pointer can cross the gap between
 * the two. Showing or resizing leads to place(), which works out the position. Subclasses tie the
 * scene root's signals to their own through connectRoot() and forwardRoot().
 */
#include "ClassroomWindow/Canvas/Toolbar/BoxView.h"

#include <QEvent>
#include <QMetaMethod>
#include <QQuickItem>

namespace LS {

namespace {

const int kHideDelayMs = 250;
const int kGap = 12;

// The lookup compares text, so the signature is normalised first; an unknown one gives an invalid
// QMetaMethod.
QMetaMethod findMethod(const QObject *object, const char *signature)
{
    const QMetaObject *meta = object->metaObject();
    const QByteArray normalized = QMetaObject::normalizedSignature(signature);
    const int index = meta->indexOfMethod(normalized.constData());
    return index < 0 ? QMetaMethod() : meta->method(index);
}

} // namespace

BoxView::BoxView(const QString &qmlFile, QWidget *anchor, QWidget *parent)
    : QmlWidget(qmlFile, parent), m_anchor(anchor)
{
    initTimer();
    initEvents();
}

void BoxView::initTimer()
{
    m_hideTimer.setInterval(kHideDelayMs);
    m_hideTimer.setSingleShot(true);
    // The unique connection keeps a repeated initTimer() from adding a second one.
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide, Qt::UniqueConnection);
}

void BoxView::initEvents()
{
    if (!m_anchor)
        return;
    m_anchor->installEventFilter(this);
    // eventFilter() reads this property at each event, so setting it to false on the button turns
    // hover opening off.
    m_anchor->setProperty("box", true);
}

void BoxView::reset()
{
    if (QQuickItem *root = rootObject())
        QMetaObject::invokeMethod(root, "reset");
}

void BoxView::setMinimal(bool minimal)
{
    setRootProperty("$minimal", minimal);
}

// An open box does not move at once: place() reads the flag at the next show or resize.
void BoxView::setVertical(bool vertical)
{
    m_vertical = vertical;
    setRootProperty("$vertical", vertical);
}

// Without a root the value is dropped, not kept for later.
void BoxView::setRootProperty(const char *name, const QVariant &value)
{
    if (QQuickItem *root = rootObject())
        root->setProperty(name, value);
}

void BoxView::connectRoot(const char *signature, QObject *receiver, const char *method)
{
    QQuickItem *root = rootObject();
    if (!root)
        return;
    const QMetaMethod signal = findMethod(root, signature);
    const QMetaMethod target = findMethod(receiver, method);
    // The target may itself be a signal, which is how forwardRoot() re-emits.
    if (signal.methodType() != QMetaMethod::Signal || !target.isValid())
        return;
    connect(root, signal, receiver, target);
}

void BoxView::forwardRoot(const char *signature)
{
    connectRoot(signature, this, signature);
}

bool BoxView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_anchor && m_anchor->property("box").toBool()) {
        if (event->type() == QEvent::Enter) {
            show();
            // A Leave shortly before may have left the timer running; it would hide the box under
            // the pointer.
            m_hideTimer.stop();
        } else if (event->type() == QEvent::Leave) {
            m_hideTimer.start();
        }
    }
    return QmlWidget::eventFilter(watched, event);
}

void BoxView::enterEvent(QEvent *event)
{
    m_hideTimer.stop();
    QmlWidget::enterEvent(event);
}

void BoxView::leaveEvent(QEvent *event)
{
    m_hideTimer.start();
    QmlWidget::leaveEvent(event);
}

void BoxView::showEvent(QShowEvent *event)
{
    raise();
    place();
    QmlWidget::showEvent(event);
}

void BoxView::resizeEvent(QResizeEvent *event)
{
    QmlWidget::resizeEvent(event);
    // A hidden box is placed when it is next shown.
    if (isVisible())
        place();
}

void BoxView::place()
{
    if (!m_anchor)
        return;
    // The scene's size, which the widget takes only on the next turn of the event loop.
    const QQuickItem *root = rootObject();
    const QSize box = root ? QSize(int(root->width()), int(root->height())) : size();
    QWidget *host = parentWidget();
    const QPoint global = m_anchor->mapToGlobal(QPoint(0, 0));
    // move() takes parent coordinates, so the anchor's corner goes through global ones. For a
    // 40x40 button at (500, 100) and a 200x120 box, vertical gives (420, 152) and horizontal (288,
    // 60).
    const QPoint a = host ? host->mapFromGlobal(global) : global;
    if (m_vertical)
        move(a.x() + m_anchor->width() / 2 - box.width() / 2, a.y() + m_anchor->height() + kGap);
    else
        move(a.x() - box.width() - kGap, a.y() + m_anchor->height() / 2 - box.height() / 2);
}

} // namespace LS
