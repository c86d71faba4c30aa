/*
 * Declares the CPU-drawn display, which holds the newest frame as images shared by the thread that
 * delivers frames and the GUI thread that paints them.
 */
#pragma once

#include "Common/VideoDisplayWidget.h"

#include <QColor>
#include <QImage>
#include <QMutex>

namespace LS {

// Raster video display: converts and scales on the CPU and paints with QPainter.
class VideoDisplayGDIWidget : public VideoDisplayWidget
{
    Q_OBJECT

public:
    explicit VideoDisplayGDIWidget(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

public slots:
    void SetClearColor(const QColor &color) override;
    void DisplayOneFrame(const unsigned char **planes,
                         const int *strides,
                         int width,
                         int height) override;
    void Clear() override;
    void Refresh() override;

private:
    // Opaque black until SetClearColor is called.
    QColor m_clearColor = QColor::fromRgba(0xff000000);
    QImage m_frame;
    // Holds m_frame at the paint target size; null when that size is empty.
    QImage m_scaledFrame;
    // Held whenever m_frame or m_scaledFrame is read, written or replaced.
    QMutex m_frameLock;
};

} // namespace LS
