/*
 * Maps package folders to hosts of their own and answers page requests from the files below them.
 * urlFor() registers a folder and builds its address; a later GET for it comes to
 * requestStarted(), which has resolve() turn host and path back into a real file. A host that
 * urlFor() has not registered resolves to nothing, so an address must be built there before it is
 * loaded.
 */
#include "PPTPackageSchemeHandler.h"

#include "Common/SharedGLContext.h"
#include "Common/WebEngineSetup.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>

namespace LS {

PPTPackageSchemeHandler::PPTPackageSchemeHandler(QObject *parent)
    : QWebEngineUrlSchemeHandler(parent)
{
}

PPTPackageSchemeHandler *PPTPackageSchemeHandler::instance()
{
    static PPTPackageSchemeHandler *handler = [] {
        EnsureSharedGLContext();
        auto *created = new PPTPackageSchemeHandler(QCoreApplication::instance());
        QWebEngineProfile::defaultProfile()->installUrlSchemeHandler(kPackageUrlScheme, created);
        return created;
    }();
    return handler;
}

QUrl PPTPackageSchemeHandler::urlFor(const QString &folder, const QString &file)
{
    // The canonical path is absolute and free of links, which the prefix test in resolve() relies
    // on; it is empty for a missing folder.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isDir())
        return {};
    // The same folder hashes to the same host each time, so repeated calls refresh one entry
    // instead of adding more.
    const QString host = QString::fromLatin1(
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex().left(24));
    instance()->m_folders.insert(host, canonical);
    QUrl url;
    url.setScheme(QLatin1String(kPackageUrlScheme));
    url.setHost(host);
    url.setPath(QLatin1Char('/') + file);
    return url;
}

QString PPTPackageSchemeHandler::resolve(const QUrl &url) const
{
    const QString folder = m_folders.value(url.host());
    if (folder.isEmpty())
        return {};
    const QString relative = url.path(QUrl::FullyDecoded);
    if (relative.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return {};
    const QFileInfo info(folder + QLatin1Char('/') + relative);
    // The real place of the file, links followed, must still lie inside the folder.
    const QString real = info.canonicalFilePath();
    // The slash at the end matters: with the folder /a/deck, a file /a/deck2/x would pass a bare
    // prefix test.
    if (real.isEmpty() || !info.isFile() || !real.startsWith(folder + QLatin1Char('/')))
        return {};
    return real;
}

void PPTPackageSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString path = resolve(job->requestUrl());
    if (path.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto *file = new QFile(path, job); // read on the engine's thread until the job ends
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QByteArray mime = QMimeDatabase().mimeTypeForFile(path).name().toLatin1();
    job->reply(mime, file);
}

} // namespace LS
