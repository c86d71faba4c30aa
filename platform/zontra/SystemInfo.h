#pragma once

#include "zontra_export.h"

#include <string>

namespace Base {

// The machine's maker and model, UTF-8.
class ZONTRA_API SystemInfo
{
public:
    static std::string GetBrand();
    static std::string GetModel();
};

} // namespace Base
