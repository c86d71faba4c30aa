#pragma once

#include <QFrame>
#include <QSize>

class QColor;

namespace LS {

// Shows I420 frames (a full-size Y plane and U, V planes of half width and half height).
// DisplayOneFrame may be called on any thread; the picture is repainted on the GUI thread.
class VideoDisplayWidget : public QFrame
{
    Q_OBJECT

public:
    explicit VideoDisplayWidget(QWidget *parent = nullptr);

    // The size the raster variant paints at: the paint minimum size while the widget is
    // smaller than it on both sides, otherwise the widget's own size.
    QSize paintTargetSize() const;

signals:
    void displayFrame();

public slots:
    virtual void SetClearColor(const QColor &color) = 0;
    // planes and strides in the order Y, U, V; width and height of the Y plane. The caller's
    // pointers are not kept after the call.
    virtual void
    DisplayOneFrame(const unsigned char **planes, const int *strides, int width, int height);
    virtual void Clear() = 0;
    virtual void Refresh() = 0;
    virtual void SetPaintMinimumSize(const QSize &size);

private:
    QSize m_paintMinimumSize;
};

} // namespace LS
