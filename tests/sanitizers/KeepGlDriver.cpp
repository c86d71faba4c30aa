// Linked into the tests of a sanitizer build only.
//
// Mesa unloads its software GL driver when the last GL context goes, before the leak check at
// exit: what the driver's own globals still held then shows up as leaks of an unknown module
// that no suppression can name. Loaded here for good, the driver stays mapped and what it keeps
// stays reachable. Only the tests that run on a display (the xcb platform) load it.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

__attribute__((constructor)) void keepGlDriverLoaded()
{
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::strcmp(platform, "xcb") != 0)
        return;
    // Absent on a machine without Mesa's drivers: then nothing is unloaded either.
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
}

} // namespace
