#include "SharedGLContext.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QThread>

QT_BEGIN_NAMESPACE
// Qt's setter of the context that QOpenGLContext::globalShareContext() returns.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace LS {
namespace {

// Ours until the application object goes.
QOpenGLContext *g_context = nullptr;
bool g_made = false;

void DeleteSharedGLContext()
{
    if (QOpenGLContext::globalShareContext() == g_context)
        qt_gl_set_global_share_context(nullptr);
    delete g_context;
    g_context = nullptr;
    g_made = false;
}

} // namespace

void InstallSharedGLContext()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (g_context || QOpenGLContext::globalShareContext())
        return;
    g_context = new QOpenGLContext;
    qt_gl_set_global_share_context(g_context);
    // Post routines run while the platform integration, which the context needs to go,
    // still exists.
    qAddPostRoutine(DeleteSharedGLContext);
}

void EnsureSharedGLContext()
{
    if (!g_context || g_made)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!qobject_cast<QGuiApplication *>(app) || QThread::currentThread() != app->thread()) {
        qWarning("the shared OpenGL context is made on the GUI thread only");
        return;
    }
    g_made = true;
    // Given to Qt before the application object, it has no screen yet.
    g_context->setScreen(QGuiApplication::primaryScreen());
    g_context->setFormat(QSurfaceFormat::defaultFormat());
    if (!g_context->create())
        qWarning("no OpenGL context could be made: web pages and video draw without OpenGL");
}

} // namespace LS
