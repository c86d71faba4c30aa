/*
 * Declares a widget that tests a press against border, corner and title regions, keeps the
 * resulting action until the release, and then signals if the drag changed its position or size.
 */
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace LS {

// A widget the user moves by its title area and resizes by its borders and corners.
class ResizableWidget : public QWidget
{
    Q_OBJECT
public:
    // The resize values must stay contiguous from ResizeTop to ResizeBottomRight, because
    // isResizeAction() tests them as a range.
    enum Action {
        NoAction = 0,
        Move = 1,
        ResizeTop = 2,
        ResizeLeft = 3,
        ResizeRight = 4,
        ResizeBottom = 5,
        ResizeTopLeft = 6,
        ResizeTopRight = 7,
        ResizeBottomLeft = 8,
        ResizeBottomRight = 9,
    };

    // The margin and title height are set only here; a size with a negative side is not applied.
    ResizableWidget(int borderMargin,
                    int titlebarHeight,
                    QWidget *parent = nullptr,
                    const QSize &size = QSize(-1, -1),
                    const QSize &minimumSize = QSize(-1, -1),
                    const QSize &maximumSize = QSize(-1, -1));

    // Read at the press, so turning it off does not stop a move already under way.
    void setMovable(bool movable) { m_movable = movable; }
    bool isMovable() const { return m_movable; }
    void setResizable(bool resizable) { m_resizable = resizable; }
    bool isResizable() const { return m_resizable; }
    int getBorderMargin() const { return m_borderMargin; }
    int getTitlebarHeight() const { return m_titlebarHeight; }

    bool isMoving() const { return isMoveAction(m_action); }
    bool isResizing() const { return isResizeAction(m_action); }
    bool isMoveAction(Action action) const { return action == Move; }
    bool isResizeAction(Action action) const
    {
        return action >= ResizeTop && action <= ResizeBottomRight;
    }

    Action getActionFromPoint(const QPoint &localPos) const;
    void setCursorFromAction(Action action);
    // Has an effect only during a resize, as it applies the stored action.
    void setGeometryFromPoint(const QPoint &parentPos);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void moved();
    void resized();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QSize m_sizeAtPress;
    QPoint m_posAtPress;
    // Widget position minus the pointer's screen position, taken at the press.
    QPoint m_pressOffset;
    // Hit regions in local coordinates, recomputed in resizeEvent().
    QRect m_topRect;
    QRect m_leftRect;
    QRect m_rightRect;
    QRect m_bottomRect;
    QRect m_topLeftRect;
    QRect m_topRightRect;
    QRect m_bottomLeftRect;
    QRect m_bottomRightRect;
    QRect m_titleRect;
    bool m_movable = true;
    bool m_resizable = true;
    int m_borderMargin;
    int m_titlebarHeight;
    Action m_action = NoAction;
};

} // namespace LS
