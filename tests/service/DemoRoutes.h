#pragma once

#include <QString>

namespace LS {
namespace Test {

class LocalService;

// Routes with the demo data that a trial run of the client talks to; logins are
// kept in sessionFile (when given) across restarts.
void registerDemoRoutes(LocalService &service, const QString &sessionFile = QString());

} // namespace Test
} // namespace LS
