#include "GlobalFileSystemModel.h"

namespace LS {

GlobalFileSystemModel *GlobalFileSystemModel::getInstance()
{
    static GlobalFileSystemModel instance;
    return &instance;
}

void GlobalFileSystemModel::cdRootPath()
{
    reset(QStringLiteral("/"), false);
}

} // namespace LS
