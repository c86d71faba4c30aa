/*
 * Paints I420 video by uploading the three planes as textures and letting a fragment shader turn
 * them into RGB. DisplayOneFrame only copies the frame under m_frameLock; paintGL later uploads
 * and draws that copy under the same lock. initializeGL builds the GL objects and CleanUp frees
 * them, either when the context is about to go or from the destructor. CleanUp resets every
 * handle, so initializeGL can run again on a new context.
 */
#include "Common/VideoDisplayOpenGLWidgetImpl.h"

#include "Common/SharedGLContext.h"

#include <QDebug>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLShader>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>

namespace LS {

namespace {

// Quad corners in clip space, then their texture coordinates: the first line of each plane
// lands at the top of the widget.
const GLfloat kQuad[16] = {-1.f, -1.f, -1.f, 1.f, 1.f, 1.f, 1.f, -1.f,
                           0.f,  1.f,  0.f,  0.f, 1.f, 0.f, 1.f, 1.f};

const char kVertexShader[] = "attribute vec4 vertexIn;\n"
                             "attribute vec2 textureIn;\n"
                             "varying vec2 texCoord;\n"
                             "void main(void)\n"
                             "{\n"
                             "    gl_Position = vertexIn;\n"
                             "    texCoord = textureIn;\n"
                             "}\n";

// Full-range BT.601: luma is used as it is, chroma is centred on 128/255.
const char kFragmentShader[] = "#ifdef GL_ES\n"
                               "precision mediump float;\n"
                               "#endif\n"
                               "varying vec2 texCoord;\n"
                               "uniform sampler2D tex0;\n"
                               "uniform sampler2D tex1;\n"
                               "uniform sampler2D tex2;\n"
                               "const float UVCoordScale = 1.0;\n"
                               "void main(void)\n"
                               "{\n"
                               "    vec3 yuv;\n"
                               "    yuv.x = texture2D(tex0, texCoord).r;\n"
                               "    yuv.y = texture2D(tex1, texCoord * UVCoordScale).r;\n"
                               "    yuv.z = texture2D(tex2, texCoord * UVCoordScale).r;\n"
                               "    yuv += vec3(0.0, -0.501960814, -0.501960814);\n"
                               "    vec3 rgb = vec3(dot(yuv, vec3(1.0, 0.000, 1.402)),\n"
                               "                    dot(yuv, vec3(1.0, -0.3441, -0.7141)),\n"
                               "                    dot(yuv, vec3(1.0, 1.772, 0.000)));\n"
                               "    gl_FragColor = vec4(rgb, 1.0);\n"
                               "}\n";

// The index is the plane, the texture unit and the slot in the sampler and texture arrays alike: 0
// for Y, 1 for U, 2 for V.
const char *const kSamplerNames[3] = {"tex0", "tex1", "tex2"};

} // namespace

// The buffer object gets its GL name only from create() in initializeGL, so constructing it needs
// no current context.
VideoDisplayOpenGLWidgetImpl::VideoDisplayOpenGLWidgetImpl(QWidget *parent)
    : QOpenGLWidget(parent), m_vertexBuffer(QOpenGLBuffer::VertexBuffer)
{
    EnsureSharedGLContext();
}

VideoDisplayOpenGLWidgetImpl::~VideoDisplayOpenGLWidgetImpl()
{
    // The base class destroys the context after this body has run; its aboutToBeDestroyed
    // must not reach CleanUp then, when the buffer and the lock are already gone.
    if (QOpenGLContext *glContext = context())
        disconnect(glContext, &QOpenGLContext::aboutToBeDestroyed, this,
                   &VideoDisplayOpenGLWidgetImpl::CleanUp);
    // Called while the members still exist; it returns early if initializeGL never ran or the
    // context has already been cleaned up.
    CleanUp();
}

void VideoDisplayOpenGLWidgetImpl::SetClearColor(const QColor &color)
{
    // Only stored, because no context need be current here; paintGL applies it when there is no
    // frame.
    m_clearColor = color;
}

void VideoDisplayOpenGLWidgetImpl::DisplayOneFrame(const unsigned char **planes,
                                                   const int *strides,
                                                   int width,
                                                   int height)
{
    // The copy is made under the lock because paintGL may be reading the planes on the GUI thread.
    // No repaint is asked for here: this can run on the video thread, and the outer widget queues
    // one.
    QMutexLocker locker(&m_frameLock);
    // A frame that assign rejects leaves the held one to be painted.
    m_frame.assign(planes, strides, width, height);
}

void VideoDisplayOpenGLWidgetImpl::Clear()
{
    {
        QMutexLocker locker(&m_frameLock);
        m_frame.clear();
    }
    // Asked for after the lock is released; the paint then finds an empty frame and shows the
    // clear colour.
    update();
}

void VideoDisplayOpenGLWidgetImpl::initializeGL()
{
    // Has to come first: the gl calls inherited from QOpenGLFunctions are resolved for the current
    // context here.
    initializeOpenGLFunctions();

    m_vertexBuffer.create();
    m_vertexBuffer.bind();
    m_vertexBuffer.allocate(kQuad, sizeof(kQuad));

    m_vertexShader = new QOpenGLShader(QOpenGLShader::Vertex, this);
    // A shader that fails to compile is only logged; m_program is still created, so paintGL and
    // CleanUp treat the set-up as done.
    if (!m_vertexShader->compileSourceCode(kVertexShader))
        qWarning() << "Video vertex shader:" << m_vertexShader->log();
    m_fragmentShader = new QOpenGLShader(QOpenGLShader::Fragment, this);
    if (!m_fragmentShader->compileSourceCode(kFragmentShader))
        qWarning() << "Video fragment shader:" << m_fragmentShader->log();

    m_program = new QOpenGLShaderProgram(this);
    m_program->addShader(m_vertexShader);
    m_program->addShader(m_fragmentShader);
    // Attribute locations take effect at link time, so they are bound before link(); 0 and 1 are
    // the numbers used for the arrays below and in paintGL.
    m_program->bindAttributeLocation("vertexIn", 0);
    m_program->bindAttributeLocation("textureIn", 1);
    if (!m_program->link())
        qWarning() << "Video shader program:" << m_program->log();
    m_program->bind();

    m_program->enableAttributeArray(0);
    m_program->enableAttributeArray(1);
    // Offsets count into the buffer bound at this moment, so m_vertexBuffer has to be bound.
    // Positions are pairs of floats from byte 0, one pair every 8 bytes.
    m_program->setAttributeBuffer(0, GL_FLOAT, 0, 2, 2 * sizeof(GLfloat));
    // Texture coordinates follow the eight position floats, from byte 32. The second vertex thus
    // pairs (-1, 1), the top left corner, with (0, 0), the start of the plane's first line.
    m_program->setAttributeBuffer(1, GL_FLOAT, 8 * sizeof(GLfloat), 2, 2 * sizeof(GLfloat));

    for (int i = 0; i < 3; ++i) {
        m_samplerLocations[i] = m_program->uniformLocation(kSamplerNames[i]);
        // These objects supply and own the texture names; the storage is set by uploadPlane. They
        // have no parent, so CleanUp must delete them.
        m_textures[i] = new QOpenGLTexture(QOpenGLTexture::Target2D);
        m_textures[i]->create();
        m_textureIds[i] = m_textures[i]->textureId();
    }

    glClearColor(m_clearColor.redF(), m_clearColor.greenF(), m_clearColor.blueF(),
                 m_clearColor.alphaF());

    // The context goes when the widget moves to another window; initializeGL runs again there.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this,
            &VideoDisplayOpenGLWidgetImpl::CleanUp);
}

void VideoDisplayOpenGLWidgetImpl::resizeGL(int w, int h)
{
    // A height of 0 is raised to 1, so the viewport is never set with zero height.
    glViewport(0, 0, w, h == 0 ? 1 : h);
}

void VideoDisplayOpenGLWidgetImpl::paintGL()
{
    // Held until the draw call has been issued, so no new frame can replace or free the planes
    // while they are being uploaded.
    QMutexLocker locker(&m_frameLock);
    if (m_frame.isEmpty() || !m_program) {
        // Set again here because SetClearColor may have been called since initializeGL.
        glClearColor(m_clearColor.redF(), m_clearColor.greenF(), m_clearColor.blueF(),
                     m_clearColor.alphaF());
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    glClear(GL_COLOR_BUFFER_BIT);
    // Bound again on every paint: cheap, and safe against anything that touched the state.
    m_program->bind();
    m_vertexBuffer.bind();
    m_program->setAttributeBuffer(0, GL_FLOAT, 0, 2, 2 * sizeof(GLfloat));
    m_program->setAttributeBuffer(1, GL_FLOAT, 8 * sizeof(GLfloat), 2, 2 * sizeof(GLfloat));
    for (int unit = 0; unit < 3; ++unit)
        uploadPlane(unit);
    // Each sampler is given the number of the texture unit its plane was bound to, not the
    // texture's name.
    for (int unit = 0; unit < 3; ++unit)
        m_program->setUniformValue(m_samplerLocations[unit], unit);
    // The fan makes two triangles, from vertices 0, 1, 2 and 0, 2, 3, which together cover the
    // widget.
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
}

void VideoDisplayOpenGLWidgetImpl::uploadPlane(int unit)
{
    // The unit is selected first, since the bind and the calls after it act on the active unit.
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, m_textureIds[unit]);
    // Buffer strides are multiples of 4, which matches the default unpack alignment.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, m_frame.planeWidth(unit), m_frame.planeHeight(unit), 0,
                 GL_RED, GL_UNSIGNED_BYTE, m_frame.plane(unit));
    // Only level 0 is uploaded, and the default minifying filter expects mipmaps; without this the
    // texture would be incomplete and could not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps linear filtering from mixing in texels of the opposite edge along the border
    // of the picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void VideoDisplayOpenGLWidgetImpl::CleanUp()
{
    {
        QMutexLocker locker(&m_frameLock);
        m_frame.clear();
    }
    // Nothing was created, or an earlier call has freed it all. This makes repeated calls harmless
    // and avoids asking for a context that may not exist.
    if (!m_program && !m_vertexBuffer.isCreated())
        return;
    // GL names can be deleted only with their context current, and both callers may arrive without
    // it.
    makeCurrent();
    if (m_vertexBuffer.isCreated()) {
        m_vertexBuffer.destroy();
        m_vertexBuffer.release();
    }
    for (int i = 0; i < 3; ++i) {
        delete m_textures[i];
        // Null pointers, zero names and locations of -1 bring back the state from before
        // initializeGL.
        m_textures[i] = nullptr;
        m_textureIds[i] = 0;
        m_samplerLocations[i] = -1;
    }
    if (m_program)
        m_program->removeAllShaders();
    delete m_program;
    // Also read by paintGL, which then only clears the surface until initializeGL has run again.
    m_program = nullptr;
    delete m_vertexShader;
    m_vertexShader = nullptr;
    delete m_fragmentShader;
    m_fragmentShader = nullptr;
    doneCurrent();
}

} // namespace LS
