#pragma once

#include "ClassroomWindow/Board/BoardLayerObject.h"
#include "ClassroomWindow/Board/BoardToolButton.h"

#include <QList>
#include <QPointer>

namespace LS {

class BoardBoundingBox;
class BoardToolBar;

// A board item that users create, move and delete one by one and that travels as one
// key-value record: shapes, stickers, text, pictures and media. It carries the frame
// that shows it selected and, while it is being worked on, a toolbar beside it.
class BoardStandardObject : public BoardLayerObject
{
    Q_OBJECT
public:
    BoardStandardObject(bool squeezable, BoardLayer *layer);
    ~BoardStandardObject() override;

    int getZ() const { return m_z; }
    void setZ(int z);
    quint16 getObjectId() const { return m_objectId; }
    void setObjectId(quint16 id) { m_objectId = id; }
    quint32 getCreatorId() const { return m_creatorId; }
    // Also decides whether the local user may change the object.
    void setCreatorId(quint32 id);
    bool isEditable() const { return m_editable; }
    bool isMine() const;

    // True while a control point of the frame is being dragged.
    virtual bool isEditing() const;
    virtual QPointF getPosition() const;
    virtual void setPosition(const QPointF &position);
    // Hook at the end of setCreatorId with the new permission.
    virtual void createEvent(bool editable);
    virtual BoardBoundingBox *createBoundingBox();
    virtual void objectVisibleChanged(bool visible);
    virtual void objectSelectedChanged(bool selected);
    virtual void objectPositionChanged(const QPointF &position);

    // A scene point relative to the object, in layer units.
    QPointF transformToActualScaled(const QPointF &scenePoint) const;
    // Places the object in the middle of the visible part of the board.
    void center();

    // Silent removal: a removal made by another participant, or by the object itself.
    void remove();
    // Removal by the local user, announced through the scene.
    void processRemoving() override;

    BoardBoundingBox *getBoundingBox() const;
    // Movable and focusable or not, without touching the permission.
    void setControlable(bool controlable);

    void addToolButton(const BoardToolButton &button);
    QList<BoardToolButton> getToolButtons() const { return m_toolButtons; }
    BoardToolBar *getToolBar() const;
    void showToolBar();
    void hideToolBar();
    void adjustToolBar();

signals:
    // A new local object is complete.
    void created();
    // A local change that the others must see.
    void modified();

protected slots:
    void buildBoundingBox();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    bool forwardsHoverToBox() const;
    void setBoxOpacity(bool visible);

    int m_z = -1;
    quint16 m_objectId = 0;
    quint32 m_creatorId = 0;
    bool m_editable = false;
    // Both live in the bounding layer; guarded, since a scene that ends deletes them
    // before or after the object.
    QPointer<BoardToolBar> m_toolBar;
    QPointer<BoardBoundingBox> m_boundingBox;
    QList<BoardToolButton> m_toolButtons;
};

} // namespace LS
