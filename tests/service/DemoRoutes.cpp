#include "DemoRoutes.h"

#include "LocalService.h"

namespace LS {
namespace Test {

void registerDemoRoutes(LocalService &service)
{
    // Demo accounts, courses and rooms are registered here as they are added.
    Q_UNUSED(service)
}

} // namespace Test
} // namespace LS
