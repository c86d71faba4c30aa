#pragma once

namespace LS {

// The OpenGL context that every other one of the process shares with (web pages, Qt Quick
// views, OpenGL widgets and the windows that compose them). Given to Qt before the
// application object exists, so that the web engine's start-up routine makes none of its
// own; made by EnsureSharedGLContext().
void InstallSharedGLContext();

// Makes the shared context, once, on the GUI thread. Making it loads the GL driver, a good
// part of the client's start, so it waits for the first user of OpenGL: every web profile,
// Qt Quick view and OpenGL widget calls this before it is made. A context made earlier would
// not share with the others: web pages would draw without the GPU and Qt Quick views would
// show nothing. Does nothing where InstallSharedGLContext() was not called.
void EnsureSharedGLContext();

} // namespace LS
