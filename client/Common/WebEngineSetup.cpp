#include "WebEngineSetup.h"

#include <QCoreApplication>
#include <QWebEngineUrlScheme>

namespace LS {

void PrepareWebEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    // A host per package keeps each package its own origin; its pages may read their own
    // files (players load their slide data that way).
    QWebEngineUrlScheme package(kPackageUrlScheme);
    package.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    package.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(package);
}

} // namespace LS
