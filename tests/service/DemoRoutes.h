#pragma once

namespace LS {
namespace Test {

class LocalService;

// Routes with the demo data that a trial run of the client talks to.
void registerDemoRoutes(LocalService &service);

} // namespace Test
} // namespace LS
