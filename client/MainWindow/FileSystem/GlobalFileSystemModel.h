#pragma once

#include "FileSystemTableModel.h"

namespace LS {

// The one folder model of the program: every cloud-file table shows it, so all of
// them show the same folder, filter and ticks.
class GlobalFileSystemModel : public FileSystemTableModel
{
public:
    // Made on first use; destroyInstance ends it while the application object still exists,
    // so that the tables still showing it let go of it then.
    static GlobalFileSystemModel *getInstance();
    static void destroyInstance();

    // Lists the drive's root, outside the public area.
    void cdRootPath();

private:
    GlobalFileSystemModel() = default;
};

} // namespace LS
