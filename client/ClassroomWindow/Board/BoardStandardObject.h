#pragma once

#include "ClassroomWindow/Board/BoardLayerObject.h"

namespace LS {

// A board item that users create, move and delete one by one and that travels as one
// key-value record: shapes, stickers, text, pictures and media.
class BoardStandardObject : public BoardLayerObject
{
    Q_OBJECT
public:
    BoardStandardObject(bool squeezable, BoardLayer *layer);

    int getZ() const { return m_z; }
    void setZ(int z);
    quint16 getObjectId() const { return m_objectId; }
    void setObjectId(quint16 id) { m_objectId = id; }
    quint32 getCreatorId() const { return m_creatorId; }
    // Also decides whether the local user may change the object.
    void setCreatorId(quint32 id);
    bool isEditable() const { return m_editable; }
    bool isMine() const;

    virtual bool isEditing() const;
    virtual QPointF getPosition() const;
    virtual void setPosition(const QPointF &position);
    // Hook at the end of setCreatorId with the new permission.
    virtual void createEvent(bool editable);

    // Silent removal: a removal made by another participant, or by the object itself.
    void remove();
    // Removal by the local user, announced through the scene.
    void processRemoving() override;

signals:
    // A new local object is complete.
    void created();
    // A local change that the others must see.
    void modified();

private:
    int m_z = -1;
    quint16 m_objectId = 0;
    quint32 m_creatorId = 0;
    bool m_editable = false;
};

} // namespace LS
