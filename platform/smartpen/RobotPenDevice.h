#pragma once

#include "robotpen_export.h"

#include <string>

// One pen the kit knows of. The kit hands out one object per pen, so a pen that is
// reported twice is the same object both times.
class ROBOTPEN_API RobotPenDevice
{
public:
    explicit RobotPenDevice(std::string name);

    const std::string &getName() const { return m_name; }

private:
    std::string m_name;
};
