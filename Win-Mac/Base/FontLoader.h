#pragma once

#include <QString>

namespace LS {

class FontLoader
{
public:
    // Registers a font file with the application; false when it cannot be loaded.
    static bool LoadFontFromFile(const QString &path);
};

} // namespace LS
