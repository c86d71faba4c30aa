/*
 * Drives a tool window from two sides: C++ calls go into the Qt Quick scene by name, and the
 * scene's signals come back to the private slots connected in initEvents. Opening and closing are
 * therefore round trips: show() and close() only ask the scene, and its signals then make the
 * widget visible, emit closed() or delete the window. Dragging follows the scene's drag object,
 * except for observers, whose scene is disabled and whose mouse events move the widget directly.
 * The owner and observer flags live in the scene as properties and also decide the first position
 * and the hover state.
 */
#include "GadgetsView.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtGlobal>

namespace LS {
namespace {

// A press that moved the window this far (Manhattan distance) was a drag, not a click.
constexpr int kClickSlop = 10;
constexpr QPoint kTeacherTopLeft(15, 35);
constexpr QPoint kOthersTopLeft(15, 15);

const QString kRoot = QStringLiteral("RootObject");
const QString kDrag = QStringLiteral("drag");

} // namespace

GadgetsView::GadgetsView(GadgetsId id,
                         GadgetsPosition position,
                         const QString &qmlFile,
                         QWidget *parent)
    : QmlWidget(qmlFile, parent), m_id(id), m_position(position)
{
    // Created hidden; the scene's opening makes the widget visible.
    setVisible(false);
    // This runs in the base constructor, where metaObject() is still that of GadgetsView, so
    // connectScene finds only members declared in this class. A derived class has to connect its
    // own members from its own constructor or later.
    initEvents();
}

GadgetsView::~GadgetsView()
{
    // Before this window's own parts go.
    releaseScene();
}

void GadgetsView::initEvents()
{
    connectScene(kRoot, "aboutToShow()", "onAboutToShow()");
    connectScene(kRoot, "aboutToClose()", "onAboutToClose()");
    connectScene(kRoot, "aboutToDestroy()", "onAboutToDestroy()");
    connectScene(kDrag, "dragging(int,int)", "onDragging(int,int)");
    connectScene(kDrag, "dragBegun(int,int)", "onDragBegun(int,int)");
    connectScene(kDrag, "dragFinished(int,int)", "onDragFinished(int,int)");
}

// Returns null while the scene has no root, and the helpers below then do nothing or return an
// invalid value.
QObject *GadgetsView::sceneObject(const QString &name) const
{
    QQuickItem *root = rootObject();
    if (!root || name.isEmpty() || name == kRoot)
        return root;
    return root->findChild<QObject *>(name);
}

void GadgetsView::invokeScene(const QString &object, const char *method, const QVariant &argument)
{
    QObject *target = sceneObject(object);
    if (!target)
        return;
    // An invalid QVariant, the default, stands for no argument and selects the call without
    // parameters. A given one is passed as QVariant, the parameter type that QML functions have
    // for the meta-object system.
    if (argument.isValid())
        QMetaObject::invokeMethod(target, method, Q_ARG(QVariant, argument));
    else
        QMetaObject::invokeMethod(target, method);
}

QVariant GadgetsView::sceneProperty(const QString &object, const char *name) const
{
    QObject *target = sceneObject(object);
    return target ? target->property(name) : QVariant();
}

void GadgetsView::setSceneProperty(const QString &object, const char *name, const QVariant &value)
{
    if (QObject *target = sceneObject(object))
        target->setProperty(name, value);
}

bool GadgetsView::connectScene(const QString &object, const char *signal, const char *member)
{
    QObject *source = sceneObject(object);
    if (!source)
        return false;
    const QMetaObject *sourceMeta = source->metaObject();
    const int signalIndex = sourceMeta->indexOfSignal(QMetaObject::normalizedSignature(signal));
    const QByteArray memberSignature = QMetaObject::normalizedSignature(member);
    // Slots are tried before signals, so a scene signal can either call a slot or be passed on
    // directly as a signal of this window. Both signatures are normalized first, because the
    // lookup compares them as text.
    int memberIndex = metaObject()->indexOfSlot(memberSignature);
    if (memberIndex < 0)
        memberIndex = metaObject()->indexOfSignal(memberSignature);
    // A misspelt signature is logged, since names are resolved only at run time. A missing scene
    // object returns false above without a message.
    if (signalIndex < 0 || memberIndex < 0) {
        qWarning("GadgetsView: cannot connect %s.%s to %s", qUtf8Printable(object), signal, member);
        return false;
    }
    return connect(source, sourceMeta->method(signalIndex), this,
                   metaObject()->method(memberIndex));
}

void GadgetsView::show()
{
    invokeScene(kRoot, "show");
}

void GadgetsView::close()
{
    invokeScene(kRoot, "close");
}

void GadgetsView::shake()
{
    invokeScene(kRoot, "shake");
}

bool GadgetsView::isOwner() const
{
    // An absent scene or property gives an invalid QVariant, which toBool() turns into false.
    return sceneProperty(kRoot, "$owner").toBool();
}

bool GadgetsView::isObserver() const
{
    return sceneProperty(kRoot, "$observer").toBool();
}

void GadgetsView::setOwner(bool owner)
{
    setSceneProperty(kRoot, "$owner", owner);
}

void GadgetsView::setObserver(bool observer)
{
    setSceneProperty(kRoot, "$observer", observer);
    // Observers watch: the scene takes no input, but the widget still lets them drag it.
    if (QQuickItem *root = rootObject())
        root->setEnabled(!observer);
}

bool GadgetsView::isValidClicking() const
{
    // Compares the window's positions at the start and end of the last drag, so it is meaningful
    // once dragFinished has arrived. A move by (3, 6) adds up to 9 and is a click; (4, 6) adds up
    // to 10 and is a drag.
    return (m_dragEndPos - m_dragStartPos).manhattanLength() < kClickSlop;
}

void GadgetsView::onAboutToShow()
{
    // Sent while the widget is still hidden; making it visible then leads to showEvent and the
    // first placing.
    emit shown();
    QWidget::setVisible(true);
}

void GadgetsView::onAboutToClose()
{
    emit closed();
}

void GadgetsView::onAboutToDestroy()
{
    // The call comes from a signal of the scene that this window owns, so deletion waits for the
    // event loop instead of destroying the sender while it is still emitting.
    deleteLater();
}

void GadgetsView::onDragging(int x, int y)
{
    moveWithinParent(this, x, y);
}

void GadgetsView::moveWithinParent(QWidget *window, int x, int y)
{
    const QWidget *parent = window->parentWidget();
    if (!parent)
        return;
    QPoint target = window->pos();
    // Each axis is tested alone, and a step that would cross the edge is dropped, not shortened.
    // In a parent 800 wide, a window 200 wide at x 590 stays there for a step of 20, since 610 +
    // 200 exceeds 800, but can still move vertically.
    const int newX = target.x() + x;
    if (newX >= 0 && newX + window->width() <= parent->width())
        target.setX(newX);
    const int newY = target.y() + y;
    if (newY >= 0 && newY + window->height() <= parent->height())
        target.setY(newY);
    window->move(target);
}

void GadgetsView::onDragBegun(int, int)
{
    m_dragStartPos = pos();
}

void GadgetsView::onDragFinished(int, int)
{
    m_dragEndPos = pos();
}

void GadgetsView::showEvent(QShowEvent *event)
{
    QmlWidget::showEvent(event);
    // Later shows keep the place to which the user dragged the window.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    placeAtFirstShow();
}

void GadgetsView::placeAtFirstShow()
{
    switch (m_position) {
    case PositionCenter:
        if (const QWidget *parent = parentWidget())
            move((parent->width() - width()) / 2, (parent->height() - height()) / 2);
        else
            move(0, 0);
        break;
    case PositionTopLeft:
        // Reads the scene's flags, so setOwner and setObserver must have been called before the
        // first show to take effect here.
        move(isOwner() && !isObserver() ? kTeacherTopLeft : kOthersTopLeft);
        break;
    default:
        move(0, 0);
        break;
    }
}

void GadgetsView::setHovered(bool hovered)
{
    if (isOwner() && !isObserver())
        setSceneProperty(kRoot, "$hovered", hovered);
}

void GadgetsView::enterEvent(QEvent *event)
{
    setHovered(true);
    QmlWidget::enterEvent(event);
}

void GadgetsView::leaveEvent(QEvent *event)
{
    setHovered(false);
    QmlWidget::leaveEvent(event);
}

void GadgetsView::mousePressEvent(QMouseEvent *event)
{
    raise();
    QmlWidget::mousePressEvent(event);
}

void GadgetsView::mouseMoveEvent(QMouseEvent *event)
{
    if (isObserver() && (event->buttons() & Qt::LeftButton)) {
        // The first move only records the window's offset from the cursor. With the window at
        // (100, 50) and the cursor at (300, 200) it is (-200, -150); a move to (310, 205) then
        // gives a target of (110, 55) and a step of (10, 5). As the offset stays fixed, a window
        // held at an edge falls back under the cursor when that returns.
        if (!m_observerDragOffset) {
            m_observerDragOffset = pos() - event->globalPos();
        } else {
            const QPoint delta = event->globalPos() + *m_observerDragOffset - pos();
            onDragging(delta.x(), delta.y());
        }
    }
    QmlWidget::mouseMoveEvent(event);
}

void GadgetsView::mouseReleaseEvent(QMouseEvent *event)
{
    // The next drag must take a new offset; with the old one the window would jump to its former
    // place under the cursor.
    m_observerDragOffset.reset();
    QmlWidget::mouseReleaseEvent(event);
}

} // namespace LS
