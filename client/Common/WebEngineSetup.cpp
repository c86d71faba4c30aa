#include "WebEngineSetup.h"

#include "Common/SharedGLContext.h"

#include <QCoreApplication>
#include <QDebug>
#include <QWebEngineUrlScheme>

#include <unistd.h>

namespace LS {
namespace {

const char kSandboxVariable[] = "QTWEBENGINE_DISABLE_SANDBOX";

void WarnSandboxOff()
{
    // The log opens after the application object: say it once the event loop runs.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] { qWarning() << "running as root: web pages run without the web engine's sandbox"; },
        Qt::QueuedConnection);
}

// The web engine's sandbox refuses to start for root, and its helper process then ends
// the whole client at the first web page.
void TurnSandboxOffForRoot()
{
    if (::geteuid() != 0 || qEnvironmentVariableIsSet(kSandboxVariable))
        return;
    qputenv(kSandboxVariable, "1");
    qAddPreRoutine(WarnSandboxOff);
}

} // namespace

void PrepareWebEngine()
{
    InstallSharedGLContext();
    TurnSandboxOffForRoot();

    // A host per package keeps each package its own origin; its pages may read their own
    // files (players load their slide data that way).
    QWebEngineUrlScheme package(kPackageUrlScheme);
    package.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    package.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(package);
}

} // namespace LS
