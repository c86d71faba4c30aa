/*
 * Keeps the single shared folder model behind one file-local pointer, created on first request and
 * deleted explicitly.
 */
#include "GlobalFileSystemModel.h"

#include <utility>

namespace LS {

namespace {

GlobalFileSystemModel *g_instance = nullptr;

} // namespace

GlobalFileSystemModel *GlobalFileSystemModel::getInstance()
{
    if (!g_instance)
        g_instance = new GlobalFileSystemModel;
    return g_instance;
}

void GlobalFileSystemModel::destroyInstance()
{
    // The pointer is cleared before the deletion starts. A second call deletes null, which does
    // nothing, and a later getInstance makes a new model.
    delete std::exchange(g_instance, nullptr);
}

void GlobalFileSystemModel::cdRootPath()
{
    reset(QStringLiteral("/"), false);
}

} // namespace LS
