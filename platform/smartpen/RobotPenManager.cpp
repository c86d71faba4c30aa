/*
 * Puts a thin recording front on the kit. Each instance method first writes its name and arguments
 * into the kit's call record as text, so the record shows a call before any effect it has. Calls
 * about the delegate, scanning or the connection then go on to RobotPenKit, which holds that
 * state; the settings are only recorded, and no value is kept here.
 */
#include "RobotPenManager.h"

#include "RobotPenDevice.h"
#include "RobotPenKit.h"

#include <cstdio>
#include <string>

namespace {

// Six significant digits without trailing zeros: 14800.0 becomes "14800", but 1234567.0 becomes
// "1.23457e+06".
std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string flag(bool value)
{
    return value ? "1" : "0";
}

} // namespace

RobotPenManager *RobotPenManager::sharePenManager()
{
    // Built on the first call, which C++ makes safe when several threads arrive together, and
    // destroyed with its kit at program exit.
    static RobotPenManager manager;
    return &manager;
}

RobotPenManager::RobotPenManager() : m_kit(new RobotPenKit) {}

// Defaulted here because unique_ptr needs the complete RobotPenKit to delete it, and the header
// only declares that class.
RobotPenManager::~RobotPenManager() = default;

void RobotPenManager::setMACSDKModel(bool on)
{
    m_kit->record("setMACSDKModel:" + flag(on));
}

void RobotPenManager::setPenDelegate(RobotPenDelegate *delegate)
{
    m_kit->record(std::string("setPenDelegate:") + (delegate ? "delegate" : "nil"));
    m_kit->setDelegate(delegate);
}

void RobotPenManager::setOrigina(bool origina, bool optimize, bool transform)
{
    m_kit->record("setOrigina:" + flag(origina) + " optimize:" + flag(optimize) +
                  " transform:" + flag(transform));
}

RobotPenSize RobotPenManager::getDeviceSizeWithDeviceType(int type)
{
    m_kit->record("getDeviceSizeWithDeviceType:" + std::to_string(type));
    // The stand-in knows one pad, an A5 sheet in hundredths of a millimetre.
    return RobotPenSize{14800.0, 21000.0};
}

void RobotPenManager::setSceneSizeWithWidth(double width, double height, bool isHorizontal)
{
    m_kit->record("setSceneSizeWithWidth:" + number(width) + " andHeight:" + number(height) +
                  " andIsHorizontal:" + flag(isHorizontal));
}

void RobotPenManager::setStrokeWidth(double width)
{
    m_kit->record("setStrokeWidth:" + number(width));
}

void RobotPenManager::setSendOriginalPointWhenIsOptimize(bool send)
{
    m_kit->record("setSendOriginalPointWhenIsOptimize:" + flag(send));
}

void RobotPenManager::scanDeviceWithALL(bool all)
{
    m_kit->record("scanDeviceWithALL:" + flag(all));
    m_kit->startScan();
}

void RobotPenManager::stopScanDevice()
{
    m_kit->record("stopScanDevice");
    m_kit->stopScan();
}

void RobotPenManager::connectDevice(const std::shared_ptr<RobotPenDevice> &device)
{
    // A null device is recorded as "nil" and still passed on to the kit.
    m_kit->record("connectDevice:" + (device ? device->getName() : std::string("nil")));
    m_kit->connect(device);
}

void RobotPenManager::disconnectDevice()
{
    m_kit->record("disconnectDevice");
    m_kit->disconnect();
}

std::shared_ptr<RobotPenDevice> RobotPenManager::getConnectDevice()
{
    m_kit->record("getConnectDevice");
    return m_kit->connected();
}

bool RobotPenManager::getIsNeedUpdate()
{
    m_kit->record("getIsNeedUpdate");
    return false;
}
