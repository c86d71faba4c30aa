#include "DemoContent.h"
#include "H5Courseware/H5CoursewareFixture.h"

namespace LS {
namespace Test {

// The extension sources' page and the web courseware picked on it.
bool makeDemoH5Courseware(DemoContentWriter &out)
{
    for (const auto &file : H5CoursewareFixture::files()) {
        if (file.second.isEmpty() || !out.write(file.first, file.second))
            return false;
    }
    return true;
}

} // namespace Test
} // namespace LS
