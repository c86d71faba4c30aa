#pragma once

#include "Common/VideoFrameBuffer.h"

#include <QColor>
#include <QMutex>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>

class QOpenGLShader;
class QOpenGLShaderProgram;
class QOpenGLTexture;

namespace LS {

// The GL surface of VideoDisplayOpenGLWidget: keeps a copy of the newest frame and converts
// it to RGB in a fragment shader when painting.
class VideoDisplayOpenGLWidgetImpl : public QOpenGLWidget, protected QOpenGLFunctions
{
    Q_OBJECT

public:
    explicit VideoDisplayOpenGLWidgetImpl(QWidget *parent = nullptr);
    ~VideoDisplayOpenGLWidgetImpl() override;

    void SetClearColor(const QColor &color);
    void DisplayOneFrame(const unsigned char **planes, const int *strides, int width, int height);
    void Clear();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    void CleanUp();
    void uploadPlane(int unit);

    QColor m_clearColor = QColor::fromRgba(0xff000000);
    VideoFrameBuffer m_frame;
    QOpenGLBuffer m_vertexBuffer;
    int m_samplerLocations[3] = {-1, -1, -1};
    GLuint m_textureIds[3] = {0, 0, 0};
    QOpenGLTexture *m_textures[3] = {nullptr, nullptr, nullptr};
    QOpenGLShader *m_vertexShader = nullptr;
    QOpenGLShader *m_fragmentShader = nullptr;
    QOpenGLShaderProgram *m_program = nullptr;
    QMutex m_frameLock;
};

} // namespace LS
