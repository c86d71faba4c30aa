/*
 * Ties a board object to its two companions, the bounding box and the toolbar, and to the local
 * user's permission to change it. setCreatorId derives the permission and sets the item flags from
 * it; itemChange then passes moves, visibility and selection on to the box and the bar. Hover
 * events go to the object while it lacks the focus and to the box directly while it has it. The
 * box is built once, on request, whereas the bar comes with a mouse release and goes when the
 * focus is lost.
 */
#include "BoardStandardObject.h"

#include "ClassroomWindow/Board/BoardBoundingBox.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardToolBar.h"
#include "ClassroomWindow/Board/BoardView.h"

#include <QGraphicsSceneHoverEvent>

namespace LS {
namespace {

// Above everything until the sync layer assigns the object its place.
const qreal kUnassignedZValue = 1000000;

} // namespace

BoardStandardObject::BoardStandardObject(bool squeezable, BoardLayer *layer)
    : BoardLayerObject(squeezable, layer)
{
    setZValue(kUnassignedZValue);
}

BoardStandardObject::~BoardStandardObject()
{
    // Forgotten before they go: deleting the bar moves the focus, and the focus-out handler
    // would otherwise reach a bar or box halfway through its destruction.
    BoardToolBar *toolBar = m_toolBar.data();
    // Either may be null here if the scene deleted it first; deleting null does nothing.
    BoardBoundingBox *boundingBox = m_boundingBox.data();
    m_toolBar = nullptr;
    m_boundingBox = nullptr;
    delete toolBar;
    delete boundingBox;
}

void BoardStandardObject::setZ(int z)
{
    // m_z starts at -1, so setZ(-1) on a new object returns here and leaves it on top at
    // kUnassignedZValue, while setZ(3) moves it down to 3.
    if (z == m_z)
        return;
    m_z = z;
    setZValue(z);
}

void BoardStandardObject::setCreatorId(quint32 id)
{
    m_creatorId = id;
    m_editable = BoardGlobalData::getInstance()->isEditable(static_cast<int>(id));
    setEnabled(m_editable);
    setFlag(ItemIsMovable, m_editable);
    setFlag(ItemIsFocusable, m_editable);
    setBoxOpacity(m_editable);
    setAcceptHoverEvents(m_editable);
    setFlag(ItemIsSelectable, m_editable);
    // Qt reports position changes to itemChange only while this flag is set.
    setFlag(ItemSendsGeometryChanges, m_editable);
    // Runs last, so that an override finds the permission and flags in place; addToolButton, for
    // one, ignores buttons while m_editable is false.
    createEvent(m_editable);
}

bool BoardStandardObject::isMine() const
{
    return BoardGlobalData::getInstance()->isMe(static_cast<int>(m_creatorId));
}

bool BoardStandardObject::isEditing() const
{
    return m_boundingBox && m_boundingBox->isAdjusting();
}

QPointF BoardStandardObject::getPosition() const
{
    return pos();
}

void BoardStandardObject::setPosition(const QPointF &position)
{
    setPos(position);
}

void BoardStandardObject::createEvent(bool) {}

BoardBoundingBox *BoardStandardObject::createBoundingBox()
{
    return nullptr;
}

void BoardStandardObject::objectVisibleChanged(bool visible)
{
    // Only hiding is passed on: showing the object again does not bring the box back by itself.
    if (!visible && m_boundingBox)
        m_boundingBox->hide();
}

void BoardStandardObject::objectSelectedChanged(bool selected)
{
    if (m_boundingBox)
        m_boundingBox->setSelected(selected);
}

void BoardStandardObject::objectPositionChanged(const QPointF &position)
{
    if (m_boundingBox)
        m_boundingBox->setPos(position);
}

QPointF BoardStandardObject::transformToActualScaled(const QPointF &scenePoint) const
{
    // Only the position is subtracted; a rotation or scale of the item itself is not undone.
    return transformToScaled(scenePoint) - pos();
}

void BoardStandardObject::center()
{
    BoardView *view = getBoardView();
    if (!view)
        return;
    const QRectF visible = transformToScaled(QRectF(view->getViewportRect()));
    const QRectF area = rect();
    // With a visible part that starts at x = 100 and is 800 wide, an object 200 wide goes to 100 +
    // (800 - 200) / 2 = 400. Only the size of rect() counts, so this centres an object whose
    // rectangle starts at its origin.
    setPos(visible.x() + (visible.width() - area.width()) / 2,
           visible.y() + (visible.height() - area.height()) / 2);
}

void BoardStandardObject::remove()
{
    hideToolBar();
    // The object must outlive this call: its box is still handled below, and processRemoving
    // passes the object on in a signal afterwards.
    destroy();
    if (!m_boundingBox)
        return;
    m_boundingBox->setEnabled(false);
    m_boundingBox->hide();
    m_boundingBox->destroy();
}

void BoardStandardObject::processRemoving()
{
    // An object whose frame is being dragged stays; the request is dropped, not postponed.
    if (isEditing())
        return;
    // Fetched before the removal, so that the signal does not depend on the object still reaching
    // its scene afterwards.
    BoardScene *boardScene = getBoardScene();
    remove();
    if (boardScene)
        emit boardScene->elementRemoved(this);
}

BoardBoundingBox *BoardStandardObject::getBoundingBox() const
{
    return m_boundingBox;
}

void BoardStandardObject::buildBoundingBox()
{
    if (m_boundingBox)
        return;
    // Null is a valid answer and means an object without a frame, as in the base class. The
    // pointer is stored before create() runs, so code called from there can already find the box.
    m_boundingBox = createBoundingBox();
    if (!m_boundingBox)
        return;
    // setCreatorId may have run before there was a box to apply the permission to.
    setBoxOpacity(m_editable);
    m_boundingBox->create();
}

void BoardStandardObject::setBoxOpacity(bool visible)
{
    // Opacity leaves the box's visible flag alone, which objectVisibleChanged and remove work
    // with.
    if (m_boundingBox)
        m_boundingBox->setOpacity(visible ? 1.0 : 0.0);
}

void BoardStandardObject::setControlable(bool controlable)
{
    // Lasts until the next setCreatorId, which sets the same flags from the permission again.
    setFlag(ItemIsMovable, controlable);
    setFlag(ItemIsFocusable, controlable);
    setBoxOpacity(controlable);
}

void BoardStandardObject::addToolButton(const BoardToolButton &button)
{
    if (m_editable)
        m_toolButtons.append(button);
}

BoardToolBar *BoardStandardObject::getToolBar() const
{
    return m_toolBar;
}

void BoardStandardObject::showToolBar()
{
    // Without permission no button was ever added, so an object that was never editable gets no
    // bar.
    if (m_toolBar || m_toolButtons.isEmpty() || !getBoardScene())
        return;
    m_toolBar = new BoardToolBar(this, m_toolButtons);
}

void BoardStandardObject::hideToolBar()
{
    // Deleted later, so that an event still being handled, such as the loss of focus, can finish.
    // The pointer is cleared at once, and showToolBar may build a new bar before the old one is
    // gone.
    if (m_toolBar)
        m_toolBar->deleteLater();
    m_toolBar = nullptr;
}

void BoardStandardObject::adjustToolBar()
{
    if (m_toolBar)
        m_toolBar->adjust();
}

QVariant BoardStandardObject::itemChange(GraphicsItemChange change, const QVariant &value)
{
    switch (change) {
    case ItemPositionHasChanged:
        objectPositionChanged(value.toPointF());
        // Placed from the new position, so that the bar follows a dragged object.
        adjustToolBar();
        break;
    case ItemVisibleHasChanged:
        objectVisibleChanged(value.toBool());
        break;
    case ItemSelectedHasChanged:
        objectSelectedChanged(value.toBool());
        break;
    default:
        break;
    }
    return BoardLayerObject::itemChange(change, value);
}

void BoardStandardObject::focusInEvent(QFocusEvent *event)
{
    BoardLayerObject::focusInEvent(event);
    // From here the box takes the hover events itself; left on, the object would forward them as
    // well.
    setAcceptHoverEvents(false);
    if (m_boundingBox)
        m_boundingBox->setAcceptHoverEvents(true);
}

void BoardStandardObject::focusOutEvent(QFocusEvent *event)
{
    BoardLayerObject::focusOutEvent(event);
    hideToolBar();
    setAcceptHoverEvents(true);
    if (m_boundingBox)
        m_boundingBox->setAcceptHoverEvents(false);
}

bool BoardStandardObject::forwardsHoverToBox() const
{
    const BoardScene *boardScene = getBoardScene();
    // With another tool active, hovering must not reach the control points of the frame.
    return m_boundingBox && boardScene && boardScene->getAction() == BoardActionSelect;
}

void BoardStandardObject::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    BoardLayerObject::hoverMoveEvent(event);
    if (forwardsHoverToBox())
        m_boundingBox->hoverMoveEvent(event);
}

void BoardStandardObject::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    BoardLayerObject::hoverEnterEvent(event);
    if (forwardsHoverToBox())
        m_boundingBox->hoverEnterEvent(event);
}

void BoardStandardObject::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    BoardLayerObject::hoverLeaveEvent(event);
    if (forwardsHoverToBox())
        m_boundingBox->hoverLeaveEvent(event);
}

void BoardStandardObject::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    BoardLayerObject::mouseReleaseEvent(event);
    if (!m_boundingBox || !m_boundingBox->isAdjustable())
        return;
    if (!m_toolBar) {
        showToolBar();
        // showToolBar may have declined, for instance because there are no buttons.
        if (!m_toolBar)
            return;
    }
    m_toolBar->adjust();
}

} // namespace LS
