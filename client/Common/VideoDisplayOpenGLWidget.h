#pragma once

#include "Common/VideoDisplayWidget.h"

namespace LS {

class VideoDisplayOpenGLWidgetImpl;

// The video display in use: the colour conversion runs on the GPU.
class VideoDisplayOpenGLWidget : public VideoDisplayWidget
{
    Q_OBJECT

public:
    explicit VideoDisplayOpenGLWidget(QWidget *parent = nullptr);

protected:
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
    VideoDisplayOpenGLWidgetImpl *m_impl;
};

} // namespace LS
