#pragma once

namespace LS {

// Top-level widgets made while one lives get a plain raster surface instead of one that
// OpenGL content can also be composed into, so showing them does not load the GL driver:
// for windows that never host a web view, a Qt Quick view or an OpenGL widget. Make the
// window's native window (winId()) while it lives.
class RasterSurfaceScope
{
public:
    RasterSurfaceScope();
    ~RasterSurfaceScope();
    RasterSurfaceScope(const RasterSurfaceScope &) = delete;
    RasterSurfaceScope &operator=(const RasterSurfaceScope &) = delete;

private:
    bool m_wasForced;
};

} // namespace LS
