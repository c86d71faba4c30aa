#pragma once

namespace LS {

// A board position as a page and a place within that page, in local pixels.
struct BoardOffset
{
    short page = 0;
    double x = 0.0;
    double y = 0.0;
};

} // namespace LS
