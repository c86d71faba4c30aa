#include "DemoRoutes.h"

#include "DemoState.h"
#include "LocalService.h"
#include "ServiceClientRoutes.h"
#include "UserServiceRoutes.h"

namespace LS {
namespace Test {

std::shared_ptr<DemoState> registerDemoRoutes(LocalService &service, const QString &sessionFile)
{
    // The demo accounts, and the courses, drive, scores, tools and rooms that go with them.
    const SessionCheck sessions = registerUserServiceRoutes(service, sessionFile);
    std::shared_ptr<DemoState> demo = registerServiceClientRoutes(service);
    demo->setSessionCheck(sessions);
    return demo;
}

} // namespace Test
} // namespace LS
