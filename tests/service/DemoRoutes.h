#pragma once

#include <QString>

#include <memory>

namespace LS {
namespace Test {

class DemoState;
class LocalService;

// Routes with the demo data that a trial run of the client talks to; logins are
// kept in sessionFile (when given) across restarts. The demo state behind the routes
// comes back for linking the file store and the push channel.
std::shared_ptr<DemoState> registerDemoRoutes(LocalService &service,
                                              const QString &sessionFile = QString());

} // namespace Test
} // namespace LS
