#include "CustomWebEnginePage.h"

#include "Base/log/LogExcerpt.h"

#include <QDebug>
#include <QWebEngineProfile>

namespace LS {

CustomWebEnginePage::CustomWebEnginePage(QObject *parent) : QWebEnginePage(parent)
{
    connect(this, &QWebEnginePage::loadFinished, this, &CustomWebEnginePage::disableScaling);
}

CustomWebEnginePage::~CustomWebEnginePage()
{
    profile()->clearHttpCache();
}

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
