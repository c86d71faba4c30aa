#include "CustomWebEnginePage.h"

#include "Base/log/LogExcerpt.h"
#include "Common/SharedGLContext.h"

#include <QDebug>
#include <QWebEngineProfile>

namespace LS {

namespace {

// The profile every courseware page shares, keeping no HTTP cache: a page never leaves
// responses behind for the next one. Clearing a cache instead, when a page goes, runs on in
// the engine after the call returns; a process ending meanwhile corrupted its heap.
QWebEngineProfile *uncachedProfile()
{
    static QWebEngineProfile *const profile = [] {
        EnsureSharedGLContext();
        QWebEngineProfile *shared = QWebEngineProfile::defaultProfile();
        shared->setHttpCacheType(QWebEngineProfile::NoCache);
        return shared;
    }();
    return profile;
}

} // namespace

CustomWebEnginePage::CustomWebEnginePage(QObject *parent)
    : QWebEnginePage(uncachedProfile(), parent)
{
    connect(this, &QWebEnginePage::loadFinished, this, &CustomWebEnginePage::disableScaling);
}

CustomWebEnginePage::~CustomWebEnginePage() = default;

void CustomWebEnginePage::disableScaling(bool ok)
{
    if (!ok)
        return;
    runJavaScript(QStringLiteral(
        "var meta = document.createElement('meta'); meta.setAttribute('name', 'viewport'); "
        "meta.setAttribute('content', 'width=device-width, initial-scale=1.0, "
        "maximum-scale=1.0, user-scalable=no'); "
        "document.getElementsByTagName('head')[0].appendChild(meta);"));
}

void CustomWebEnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                                   const QString &message,
                                                   int lineNumber,
                                                   const QString &sourceID)
{
    const char *kind = nullptr;
    if (level == ErrorMessageLevel)
        kind = "ERROR";
    else if (level == WarningMessageLevel)
        kind = "WARNING";
    if (!kind)
        return;
    qInfo().noquote() << QStringLiteral("[JS CONSOLE MESSAGE][%1][LINE %2] [SOURCE %3]: ")
                                 .arg(QLatin1String(kind))
                                 .arg(lineNumber)
                                 .arg(LogExcerpt::of(sourceID)) +
                             LogExcerpt::of(message);
}

} // namespace LS
