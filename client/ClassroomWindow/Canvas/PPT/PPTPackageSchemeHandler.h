#pragma once

#include <QHash>
#include <QWebEngineUrlSchemeHandler>

class QUrl;

namespace LS {

// Serves the files of unpacked slide packages to the web engine. Each package folder gets
// a host of its own; a request is answered only with a regular file inside that folder,
// so neither ".." nor a link inside the package reaches anything beside it.
class PPTPackageSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    // The address of a file in the package folder; installs the handler on the default
    // profile on first use. An empty URL when the folder does not exist.
    static QUrl urlFor(const QString &folder, const QString &file);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    explicit PPTPackageSchemeHandler(QObject *parent);
    static PPTPackageSchemeHandler *instance();

    // The file the request names, or an empty string when it names nothing it may serve.
    QString resolve(const QUrl &url) const;

    QHash<QString, QString> m_folders; // host -> canonical folder
};

} // namespace LS
