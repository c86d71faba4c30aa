#pragma once

#include "ClassroomWindow/Board/BoardBoundingBox.h"

#include <QPainterPathStroker>

namespace LS {

// The frame of an object that is not resized through it: text and media cards.
class BoardStaticBoundingBox : public BoardBoundingBox
{
    Q_OBJECT
public:
    explicit BoardStaticBoundingBox(BoardStandardObject *object);

    // The object's rectangle may have changed with its content.
    void synchronize() override;
    QRectF getBoxRect() const override;
    QPainterPath getBoxPath() const override;
    void buildControlPoints(QVector<QRectF> &points) override;
    void hoverControlPoint(int index) override;
    void adjustControlPoint(int index, const QPointF &point) override;
    QPainterPath shape() const override;

private:
    QPainterPathStroker m_stroker;
};

} // namespace LS
