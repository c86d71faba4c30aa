#pragma once

#include <QWebEngineUrlSchemeHandler>

namespace LS {

// The handler of the web courseware bridge's scheme. Pages report through requests that
// the interceptor catches, so a request reaching this handler has nothing to answer.
// Should it ever be installed on a profile, its scheme must be registered by
// PrepareWebEngine() before the application object exists.
class H5CWSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    explicit H5CWSchemeHandler(QObject *parent = nullptr);

    void requestStarted(QWebEngineUrlRequestJob *job) override;
};

} // namespace LS
