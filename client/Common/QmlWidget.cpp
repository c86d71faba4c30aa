#include "Common/QmlWidget.h"

#include "Common/SharedGLContext.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaMethod>
#include <QPointer>
#include <QQuickWindow>
#include <QSGDynamicTexture>
#include <QSGRendererInterface>
#include <QSGTextureProvider>

namespace LS {
namespace {

// The textures the renderer made for the pictures of item and the items within it (dynamic
// ones, such as a layer's, belong to their items).
void collectPictureTextures(QQuickItem *item, QList<QPointer<QSGTexture>> &textures)
{
    if (item->isTextureProvider()) {
        const QSGTextureProvider *provider = item->textureProvider();
        QSGTexture *texture = provider ? provider->texture() : nullptr;
        if (texture && !qobject_cast<QSGDynamicTexture *>(texture))
            textures.append(texture);
    }
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectPictureTextures(child, textures);
}

} // namespace

QmlWidget::QmlWidget(const QString &name, QWidget *parent) : QmlView<QQuickWidget, QWidget>(parent)
{
    EnsureSharedGLContext();
    setSource(name);
    if (!parent)
        return;
    // Embedded views show the widgets beneath where the QML draws nothing.
    setClearColor(Qt::transparent);
    setAttribute(Qt::WA_AlwaysStackOnTop);
    setResizeMode(QQuickWidget::SizeViewToRootObject);
}

QmlWidget::~QmlWidget()
{
    releaseScene();
}

void QmlWidget::releaseScene()
{
    QQuickItem *root = rootObject();
    QQuickWindow *window = quickWindow();
    if (!root || !window)
        return;
    // Nothing of the scene may reach the slots of a view already half destroyed.
    for (QObject *object : root->findChildren<QObject *>())
        QObject::disconnect(object, nullptr, this, nullptr);
    QObject::disconnect(root, nullptr, this, nullptr);
    // The software renderer frees an image's texture only in a frame drawn after the image
    // itself went, and a view that is destroyed draws no more frames: without this, every
    // view that goes (a closed tool window, the views a rebuild replaces) would leave its
    // pictures behind. So: the scene goes, its images leave the cache, and one more frame
    // lets the renderer drop what it held for them.
    const QSGRendererInterface *renderer = window->rendererInterface();
    const bool software = renderer && renderer->graphicsApi() == QSGRendererInterface::Software;
    QList<QPointer<QSGTexture>> textures;
    if (software)
        collectPictureTextures(root, textures);
    QQuickWidget::setSource(QUrl());
    window->releaseResources();
    if (!software)
        return;
    grabFramebuffer();
    // An image that views still open show too (the close button of every tool window) stays
    // in the cache, and the software renderer forgets, without freeing, what it holds for
    // such an image when the view goes. Those textures are freed once the view is gone.
    textures.removeAll(nullptr);
    if (!textures.isEmpty())
        connect(this, &QObject::destroyed, [textures] {
            for (const QPointer<QSGTexture> &texture : textures)
                delete texture.data();
        });
}

bool QmlWidget::connectRootSignal(const char *signal, const char *member)
{
    QQuickItem *root = rootObject();
    const QByteArray memberSignature = QMetaObject::normalizedSignature(member);
    int memberIndex = metaObject()->indexOfSlot(memberSignature);
    if (memberIndex < 0)
        memberIndex = metaObject()->indexOfSignal(memberSignature);
    const int signalIndex =
        root ? root->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signal)) : -1;
    if (signalIndex < 0 || memberIndex < 0) {
        qWarning("QmlWidget: cannot connect %s of %s to %s", signal,
                 qUtf8Printable(source().toString()), member);
        return false;
    }
    return connect(root, root->metaObject()->method(signalIndex), this,
                   metaObject()->method(memberIndex));
}

bool QmlWidget::event(QEvent *e)
{
    if (e->type() == QEvent::Enter)
        enterEvent(e);
    else if (e->type() == QEvent::Leave)
        leaveEvent(e);
    return QQuickWidget::event(e);
}

void QmlWidget::enterEvent(QEvent *e)
{
    if (QQuickWindow *window = quickWindow())
        QCoreApplication::sendEvent(window, e);
}

void QmlWidget::leaveEvent(QEvent *e)
{
    if (QQuickWindow *window = quickWindow())
        QCoreApplication::sendEvent(window, e);
}

} // namespace LS
