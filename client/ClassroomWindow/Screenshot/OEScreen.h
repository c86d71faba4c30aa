#pragma once

#include <QPoint>
#include <QRect>
#include <QVector>
#include <QWidget>

#include <memory>

// The screenshot selection: shows the undimmed grabbed screen inside its rectangle and is
// moved and resized by its edges and corners.
class OEScreen : public QWidget
{
    Q_OBJECT

public:
    // Regions of the selection under the pointer.
    enum Region { Top, Bottom, Left, Right, TopLeft, BottomLeft, BottomRight, TopRight, Inside };

    OEScreen(std::shared_ptr<QPixmap> picture, QPoint origin, QWidget *parent = nullptr);

    // The region of the selection at `pos` (overlay coordinates); sets the matching cursor.
    int getRegion(const QPoint &pos);
    // The selection in the grabbed picture's device pixels; invalid while hidden.
    QRect pictureRect() const { return m_pictureRect; }
    QPoint origin() const { return m_origin; }

signals:
    void sizeChange(int, int);
    void postionChange(int, int);
    void doubleClick();

public slots:
    // Spans the selection from the origin to (x, y), overlay coordinates.
    void onMouseChange(int x, int y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void updatePictureRect();

    static bool isInit_;

    int m_reach = 10;
    int m_region = Inside;
    QPoint m_origin;
    bool m_pressed = false;
    QPoint m_dragOffset;
    QVector<QPoint> m_handlePoints;
    std::shared_ptr<QPixmap> m_picture;
    QRect m_pictureRect;
};
