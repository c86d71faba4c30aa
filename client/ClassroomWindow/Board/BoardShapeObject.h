#pragma once

#include "ClassroomWindow/Board/BoardStandardObject.h"
#include "ClassroomWindow/Board/IBoardMouseEventHandler.h"

#include <QPen>
#include <QVector>

namespace LS {

class BoardObjectLayer;

// A geometric shape of the object layer. Its defining points travel in its record; the
// shape tool draws it by dragging.
class BoardShapeObject : public BoardStandardObject, public IBoardMouseEventHandler
{
    Q_OBJECT
public:
    explicit BoardShapeObject(BoardObjectLayer *layer);

    // The defining points in layer coordinates.
    virtual QVector<QPointF> getPoints() const = 0;
    virtual void setPoints(const QVector<QPointF> &points) = 0;
    // Width in pixels; style 1 solid, anything else dashed.
    virtual void setBorderProperties(int width, int style, const QColor &color);
    virtual void prepareBorderPen(const QPen &pen) = 0;
    bool isRemovable() const override;

    int getType() const { return m_type; }
    void setType(int type) { m_type = type; }
    int getBorderWidth() const;
    // 1 solid, 2 dashed.
    int getBorderStyle() const;
    QColor getBorderColor() const;
    QPen getBorderPen() const { return m_borderPen; }

private:
    int m_type = 0;
    QPen m_borderPen;
};

} // namespace LS
