#pragma once

namespace LS {
namespace Test {

class LocalService;

// The content network's "domain.json" and "upload.json" name the service's default
// address; these routes hand them out with the address the service really listens
// on, so a service started on another port is still the one they point at.
void registerContentConfigRoutes(LocalService &service);

} // namespace Test
} // namespace LS
