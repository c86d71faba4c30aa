#pragma once

namespace LS {

// The scheme that serves an unpacked slide package from its own folder.
constexpr char kPackageUrlScheme[] = "lspackage";

// Everything the web engine needs before the application object exists: a shared OpenGL
// context and the registration of every URL scheme of ours. Called first thing by main().
void PrepareWebEngine();

} // namespace LS
