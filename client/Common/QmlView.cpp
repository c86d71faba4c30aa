/*
 * Does the parts of QmlView that need no template: engine setup, logging and tooltip links. The
 * engine is prepared before a source is set, so that the QML finds the import path and "helper"
 * while loading; the tooltips are connected after it, since they are searched for in the loaded
 * tree.
 */
#include "Common/QmlView.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace LS {
namespace QmlViewDetail {

namespace {

QByteArray fileName(const QUrl &source)
{
    return source.fileName().toLocal8Bit();
}

const char kTooltipName[] = "_tooltip_";

// Looks both ends up at run time and skips the pair without a message if either is missing. The
// signatures must be in normalised form, without spaces, to be found.
void connectByName(QObject *item, const char *signal, QmlHelper *helper, const char *slot)
{
    const int signalIndex = item->metaObject()->indexOfSignal(signal);
    const int slotIndex = helper->metaObject()->indexOfSlot(slot);
    if (signalIndex < 0 || slotIndex < 0)
        return;
    QObject::connect(item, item->metaObject()->method(signalIndex), helper,
                     helper->metaObject()->method(slotIndex));
}

} // namespace

void prepareEngine(QQmlEngine *engine, QmlHelper *helper)
{
    engine->addImportPath(QStringLiteral(":/Qml/"));
    if (QQmlContext *context = engine->rootContext())
        context->setContextProperty(QStringLiteral("helper"), helper);
}

void logLoading(const QUrl &source, qint64 elapsedMs)
{
    qInfo("[Qml] Loading '%s': %lldms", fileName(source).constData(),
          static_cast<long long>(elapsedMs));
}

void logWarnings(const QUrl &source, const QList<QQmlError> &warnings)
{
    const QByteArray name = fileName(source);
    for (const QQmlError &warning : warnings)
        qInfo("[Qml] Warning '%s': %s", name.constData(), qUtf8Printable(warning.toString()));
}

void connectTooltips(QObject *root, QmlHelper *helper)
{
    if (!root)
        return;
    // Searches all levels below root, but not root itself.
    const QList<QObject *> items = root->findChildren<QObject *>(QLatin1String(kTooltipName));
    for (QObject *item : items) {
        connectByName(item, "tooltipAboutToShow()", helper, "onTooltipAboutToShow()");
        connectByName(item, "tooltipAboutToHide()", helper, "onTooltipAboutToHide()");
    }
}

} // namespace QmlViewDetail
} // namespace LS
