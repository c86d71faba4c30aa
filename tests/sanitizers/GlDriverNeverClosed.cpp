// Linked into the client program of a sanitizer build, which tests start on a display.
//
// The program's first window made for OpenGL loads Mesa's software driver, and Mesa unloads it
// again when the last GL context goes, before the leak check at exit: what the driver's own
// globals still held then shows up as leaks of an unknown module that no suppression can name.
// The program must not load the driver before a window needs it (a test checks that the login
// window comes without it), so rather than loading it at start as the tests do
// (KeepGlDriver.cpp), the program keeps it once loaded: closing a driver does nothing. The
// executable exports this dlclose, which the GL libraries then call instead of the C library's.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

extern "C" int dlclose(void *handle)
{
    using Close = int (*)(void *);
    static const Close next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
    link_map *map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name &&
        std::strstr(map->l_name, "/dri/"))
        return 0;
    return next ? next(handle) : -1;
}
