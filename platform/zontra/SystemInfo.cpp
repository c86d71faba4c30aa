#include "SystemInfo.h"

#include <fstream>

namespace Base {

namespace {

// One line of the machine's DMI data; empty when it cannot be read.
std::string readDmi(const char *name)
{
    std::ifstream in(std::string("/sys/class/dmi/id/") + name);
    std::string value;
    std::getline(in, value);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\r'))
        value.pop_back();
    // Vendors leave placeholders in unset fields.
    if (value == "To Be Filled By O.E.M." || value == "System manufacturer" ||
        value == "System Product Name" || value == "Default string")
        return std::string();
    return value;
}

} // namespace

std::string SystemInfo::GetBrand()
{
    std::string brand = readDmi("sys_vendor");
    if (brand.empty())
        brand = readDmi("board_vendor");
    return brand.empty() ? std::string("Linux") : brand;
}

std::string SystemInfo::GetModel()
{
    std::string model = readDmi("product_name");
    if (model.empty())
        model = readDmi("board_name");
    return model.empty() ? std::string("PC") : model;
}

} // namespace Base
