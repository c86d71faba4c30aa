/*
 * Turns the application-wide raster attribute on for the object's lifetime and then puts back the
 * earlier value, so scopes can nest.
 */
#include "RasterSurfaceScope.h"

#include <QCoreApplication>

namespace LS {

RasterSurfaceScope::RasterSurfaceScope()
    : m_wasForced(QCoreApplication::testAttribute(Qt::AA_ForceRasterWidgets))
{
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
}

RasterSurfaceScope::~RasterSurfaceScope()
{
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, m_wasForced);
}

} // namespace LS
