#include "DemoContent.h"
#include "SlidePlayer/SlidePlayerFixture.h"

namespace LS {
namespace Test {

// The demo deck's package plays in the fixture player, which speaks the player bridge.
bool makeDemoSlidePlayer(DemoContentWriter &out)
{
    const QString package = QStringLiteral("drive/课件/分数练习.pptx.h5/");
    for (const auto &file : SlidePlayerFixture::files(SlidePlayerFixture::demoDeck())) {
        if (file.second.isEmpty() || !out.write(package + file.first, file.second))
            return false;
    }
    return true;
}

} // namespace Test
} // namespace LS
