#pragma once

#include "MoveableWidget.h"

#include <QRect>
#include <QSize>

namespace LS {

class ScaleHelper;

// A MoveableWidget that the user also resizes by its corners and borders, keeping
// the aspect ratio of its minimum scaled size and staying inside its parent.
// Subclasses decide when scaling is allowed and call the mouse hooks from their
// own event handling.
class ScalableWidget : public MoveableWidget
{
    Q_OBJECT
public:
    explicit ScalableWidget(const QSize &miniScaledSize, QWidget *parent = nullptr);

    void setMiniScaledSize(const QSize &size) { m_miniScaledSize = size; }
    QSize minScalabledSize() const { return m_miniScaledSize; }

    QRect topLeftCornerRect() const;
    QRect topRightCornerRect() const;
    QRect bottomLeftCornerRect() const;
    QRect bottomRightCornerRect() const;
    bool isBDiagonally(const QPoint &localPos) const;
    bool isFDiagonally(const QPoint &localPos) const;
    bool isVertically(const QPoint &localPos) const;
    bool isHorizontally(const QPoint &localPos) const;
    bool isTopRightBorder(const QPoint &localPos) const;
    bool isBottomLeftBorder(const QPoint &localPos) const;

    void scaleToNewSize(const QPoint &parentPos);
    void bounded(QRect &rect) const;
    void boundedToParent(QRect &rect) const;
    void setMaxSizeTo(const QSize &size);
    QSize scaleSize(QSize size, Qt::AspectRatioMode mode) const;

    virtual void onMouseHoverMove(QMouseEvent *event);
    virtual bool isShouldScale() const;
    virtual bool isShouldShowSizeCursor() const = 0;
    virtual void onMousePressed(QMouseEvent *event);
    virtual void onMouseReleased(QMouseEvent *event);

signals:
    void geometryChanged();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

    ScaleHelper *scaler() const { return m_scaler; }

private:
    ScaleHelper *m_scaler;
    QSize m_miniScaledSize;
    QRect m_geometryAtPress;
};

} // namespace LS
