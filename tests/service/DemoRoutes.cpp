#include "DemoRoutes.h"

#include "LocalService.h"
#include "ServiceClientRoutes.h"
#include "UserServiceRoutes.h"

namespace LS {
namespace Test {

std::shared_ptr<DemoState> registerDemoRoutes(LocalService &service, const QString &sessionFile)
{
    // The demo accounts, and the courses, drive, scores, tools and rooms that go with them.
    registerUserServiceRoutes(service, sessionFile);
    return registerServiceClientRoutes(service);
}

} // namespace Test
} // namespace LS
