/*
 * Serves four configuration files of the content network over GET and swaps the default origin
 * written in them for the address the request came in on. Each request reads the file afresh, so
 * nothing is cached between calls.
 */
#include "ContentConfigRoutes.h"

#include "LocalService.h"

#include <QFile>

namespace LS {
namespace Test {

namespace {

// The origin the committed configuration files are written for.
const QByteArray kDefaultOrigin = QByteArrayLiteral("http://127.0.0.1:18080");

} // namespace

void registerContentConfigRoutes(LocalService &service)
{
    LocalService *owner = &service;
    for (const char *name :
         {"client/base_domain/domain.json", "client/base_domain/Debug/domain.json",
          "client/base_domain/upload.json", "client/base_domain/Debug/upload.json"}) {
        const QString relative = QString::fromLatin1(name);
        service.addHandler(QStringLiteral("GET"), service.contentPrefix() + relative,
                           [owner, relative](const RecordedRequest &request) {
                               QFile file(owner->contentFile(relative));
                               // An empty name, like a file that cannot be opened, ends in a 404.
                               if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
                                   return ScriptedReply::json(R"({"error":"not found"})", 404);
                               QByteArray bytes = file.readAll();
                               QByteArray origin = owner->baseUrlFor(request).toLatin1();
                               // The origin being replaced has no closing slash, so the one ending
                               // the base URL is cut; otherwise paths would get a double slash.
                               origin.chop(1);
                               bytes.replace(kDefaultOrigin, origin);
                               return ScriptedReply::json(bytes);
                           });
    }
}

} // namespace Test
} // namespace LS
