#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace LS {

class ScalableWidget;

// Works out the geometry of a ScalableWidget while one of its grips is dragged.
// Each grip mode keeps the opposite corner fixed and grows the widget from there in
// the aspect ratio of the widget's minimum scaled size.
class ScaleHelper : public QObject
{
public:
    enum Mode {
        NoGrip = 0,
        TopLeft = 1,
        TopRight = 2,
        BottomRight = 3,
        BottomLeft = 4,
        TopOrRightBorder = 5,
        BottomOrLeftBorder = 6,
    };

    explicit ScaleHelper(ScalableWidget *widget);

    void setScaleMode(const QPoint &localPos);
    int scaleMode() const { return m_mode; }
    void resetMode() { m_mode = NoGrip; }
    bool isVaildMode() const { return m_mode != NoGrip; }
    QPoint diagonallyPoint() const;

    QRect scaleOnDragged(const QPoint &parentPos) const;
    QRect scaleOnTopLeftDragged(const QPoint &parentPos) const;
    QRect scaleOnTopRightDragged(const QPoint &parentPos) const;
    QRect scaleOnBottomRightDragged(const QPoint &parentPos) const;
    QRect scaleOnBottomLeftDragged(const QPoint &parentPos) const;

    QRect rectForSize(const QSize &size) const;
    void boundedToParent(QRect &rect, const QRect &parentRect) const;
    void boundToMiniSize(QRect &rect) const;
    QSize scaleSize(QSize size, Qt::AspectRatioMode mode) const;

private:
    QRect scaledFromRawSize(const QSize &raw) const;

    int m_mode = NoGrip;
    ScalableWidget *m_widget;
};

} // namespace LS
