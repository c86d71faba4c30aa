#pragma once

#include <QSlider>

namespace LS {

// The media position slider: a press anywhere on it jumps to the point pressed.
class MMToolbarSlider : public QSlider
{
    Q_OBJECT

public:
    explicit MMToolbarSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

signals:
    void signal_mousePress(int pos);
    void signal_mouseRelease(int pos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace LS
