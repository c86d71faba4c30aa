/*
 * Stores the pen's name, moved in from the by-value argument.
 */
#include "RobotPenDevice.h"

#include <utility>

RobotPenDevice::RobotPenDevice(std::string name) : m_name(std::move(name)) {}
