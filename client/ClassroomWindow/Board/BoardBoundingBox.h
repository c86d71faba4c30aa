#pragma once

#include "ClassroomWindow/Board/BoardObject.h"

#include <QPainterPath>
#include <QVector>

namespace LS {

class BoardStandardObject;

// The selection frame of one standard object. It shows while the pointer hovers over
// the object in select mode or while the object is selected and, when the object alone
// is selected and has the focus, offers control points that resize or reshape it. It
// lies in the bounding layer at the object's position.
class BoardBoundingBox : public BoardObject
{
    Q_OBJECT
    // The object hands its hover events on to its frame.
    friend class BoardStandardObject;

public:
    BoardBoundingBox(int controlPointCount, BoardStandardObject *object);

    virtual void create();
    // Follows the object after it changed its geometry.
    virtual void synchronize();
    virtual QRectF getBoxRect() const = 0;
    virtual QPainterPath getBoxPath() const = 0;
    virtual void buildControlPoints(QVector<QRectF> &points) = 0;
    virtual void hoverControlPoint(int index) = 0;
    virtual void adjustControlPoint(int index, const QPointF &point) = 0;

    QRectF rect() const override { return getBoxRect(); }
    void draw(QPainter *painter) override;

    bool isLocked() const { return m_locked; }
    void setLocked(bool locked);
    bool isHovered() const { return m_hovered; }
    // The frame's own marks; they hide the graphics item's selection on purpose.
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    void setHovered(bool hovered);
    bool isAdjusting() const { return m_adjustingIndex != -1; }
    // The frame or its object has the keyboard focus and is the only selected item.
    bool isFocused() const;
    bool isAdjustable() const;
    // The control point whose square, grown by 5 on every side, holds the position.
    int getPointByPosition(const QPointF &position, bool onlyWhenAdjustable) const;
    int getAdjustingIndex() const { return m_adjustingIndex; }
    const QVector<QRectF> &getControlPoints() const { return m_controlPoints; }
    BoardStandardObject *getObject() const { return m_object; }

signals:
    void resizing();
    void resized();

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;

    // A square of 10 units centred on the point.
    static QRectF controlPointAt(const QPointF &center);

    QVector<QRectF> m_controlPoints;

private:
    void refreshShown();
    bool holdsPosition(const QPointF &position) const;

    bool m_locked = false;
    bool m_hovered = false;
    bool m_selected = false;
    BoardStandardObject *const m_object;
    int m_adjustingIndex = -1;
};

} // namespace LS
