#pragma once

namespace ReliableSdk {

// True when `host` is a well-formed name whose last label is a known top-level
// domain (compared exactly, so upper case fails). Dotted IPv4 addresses are
// checked by the caller before this.
bool is_valid_host_name(const char *host);

} // namespace ReliableSdk
