/*
 * Creates one demo state for the service and has each demo area register its routes on it.
 */
#include "ServiceClientRoutes.h"

#include "DemoState.h"

namespace LS {
namespace Test {

std::shared_ptr<DemoState> registerServiceClientRoutes(LocalService &service)
{
    const auto state = std::make_shared<DemoState>(&service);
    for (const DemoRouteArea area : demoRouteAreas())
        area(service, state);
    return state;
}

} // namespace Test
} // namespace LS
