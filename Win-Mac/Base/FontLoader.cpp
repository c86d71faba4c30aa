/*
 * Adds a font file to Qt's application font database, where an id of -1 means failure.
 */
#include "FontLoader.h"

#include <QFontDatabase>

namespace LS {

bool FontLoader::LoadFontFromFile(const QString &path)
{
    return QFontDatabase::addApplicationFont(path) != -1;
}

} // namespace LS
