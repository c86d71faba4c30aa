#include "BoardStandardObject.h"

#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardScene.h"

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

void BoardStandardObject::setZ(int z)
{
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
    setAcceptHoverEvents(m_editable);
    setFlag(ItemIsSelectable, m_editable);
    setFlag(ItemSendsGeometryChanges, m_editable);
    createEvent(m_editable);
}

bool BoardStandardObject::isMine() const
{
    return BoardGlobalData::getInstance()->isMe(static_cast<int>(m_creatorId));
}

bool BoardStandardObject::isEditing() const
{
    return false;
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

void BoardStandardObject::remove()
{
    destroy();
}

void BoardStandardObject::processRemoving()
{
    if (isEditing())
        return;
    BoardScene *boardScene = getBoardScene();
    remove();
    if (boardScene)
        emit boardScene->elementRemoved(this);
}

} // namespace LS
