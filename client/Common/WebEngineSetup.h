#pragma once

namespace LS {

// The scheme that serves an unpacked slide package from its own folder.
constexpr char kPackageUrlScheme[] = "lspackage";

// Everything the web engine needs before the application object exists: a shared OpenGL
// context (made only when first needed: see SharedGLContext.h), the registration of every URL
// scheme of ours, and for root (whom the engine's sandbox refuses) pages without the sandbox, with
// one warning. Called first thing by main().
void PrepareWebEngine();

} // namespace LS
