/*
 * Sits between the device kit's callbacks and one listener. Requests to search, connect and
 * disconnect go out to the kit, and their results come back as state codes, found devices and
 * points. Those update the device list, the connected device and the last position under one
 * mutex, and are then reported through notify under another. Points are mirrored first, then cut
 * down to segments that join one position to the next.
 */
#include "RobotPenMacObjc.h"

#include "IRobotPenEngineListener.h"
#include "PenData.h"
#include "RobotPenDevice.h"
#include "RobotPenManager.h"
#include "RobotPenPoint.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace LS {

namespace {

// Both the size given to the kit and the span used for mirroring, so the two stay in agreement.
const double kSceneWidth = 19200;
const double kSceneHeight = 10800;

// The kit's notices go to the console, not to the client's log.
void consoleLog(const char *format, ...) __attribute__((format(printf, 1, 2)));
void consoleLog(const char *format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::fputs("[RobotPen] ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
}

RobotPenManager *kit()
{
    return RobotPenManager::sharePenManager();
}

} // namespace

RobotPenMacObjc *RobotPenMacObjc::sharedInstance()
{
    // Built on the first call, which also registers it with the kit; the destructor unregisters it
    // when the process ends.
    static RobotPenMacObjc instance;
    return &instance;
}

// Callers release m_mutex before coming here. The listener may call back into getDevList or
// connectDev, which take that mutex, and it is not recursive. The listener mutex is recursive, so
// a listener can replace itself from inside a callback.
template<typename Call> void RobotPenMacObjc::notify(Call call)
{
    std::lock_guard<std::recursive_mutex> lock(m_listenerMutex);
    // With no listener set, the report is dropped and not kept for later.
    if (_cb)
        call(_cb);
}

RobotPenMacObjc::RobotPenMacObjc()
{
    // Optimised points in the boards' standard space, nothing else.
    RobotPenManager *manager = kit();
    manager->setMACSDKModel(false);
    manager->setPenDelegate(this);
    manager->setOrigina(false, true, false);
    manager->getDeviceSizeWithDeviceType(2);
    manager->setSceneSizeWithWidth(kSceneWidth, kSceneHeight, true);
    manager->setStrokeWidth(1.2);
    manager->setSendOriginalPointWhenIsOptimize(false);
}

RobotPenMacObjc::~RobotPenMacObjc()
{
    kit()->setPenDelegate(nullptr);
}

void RobotPenMacObjc::setEventCb(IRobotPenEngineListener *listener)
{
    std::lock_guard<std::recursive_mutex> lock(m_listenerMutex);
    _cb = listener;
}

void RobotPenMacObjc::searchDev()
{
    // The flag is copied under the lock and the kit is called after it is released, so a callback
    // made during that call can take m_mutex.
    bool connected = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Indices obtained before this point no longer refer to anything in the list.
        _dataSource.clear();
        connected = _connectDevice != nullptr;
    }
    if (connected)
        kit()->disconnectDevice();
    kit()->scanDeviceWithALL(false);
}

void RobotPenMacObjc::stopSearch()
{
    kit()->stopScanDevice();
}

std::vector<std::string> RobotPenMacObjc::getDevList() const
{
    std::vector<std::string> names;
    names.reserve(10);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &device : _dataSource)
        names.push_back(device->getName());
    return names;
}

bool RobotPenMacObjc::connectDev(int index)
{
    std::shared_ptr<RobotPenDevice> device;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (index < 0 || index >= int(_dataSource.size()) || !_dataSource[size_t(index)])
            return false;
        // The shared pointer copy keeps the device alive even if a new search clears the list
        // before the kit is called.
        device = _dataSource[size_t(index)];
    }
    kit()->connectDevice(device);
    // The outcome arrives later through getDeviceState, as a failure or as device information.
    return true;
}

void RobotPenMacObjc::disconnectDev()
{
    bool connected = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        connected = _connectDevice != nullptr;
    }
    if (connected)
        kit()->disconnectDevice();
}

void RobotPenMacObjc::getBufferDevice(const std::shared_ptr<RobotPenDevice> &device)
{
    if (!device)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The kit reports every pen in reach again whenever a scan restarts (after a
        // failed connection too). A pen already listed keeps its place, so the listener's
        // rows and the indices of ConnectDev stay the same; a pen that came back into
        // reach is the newer device under the same name.
        const auto listed =
            std::find_if(_dataSource.begin(), _dataSource.end(), [&](const auto &known) {
                return known == device || known->getName() == device->getName();
            });
        if (listed != _dataSource.end()) {
            *listed = device;
            // A pen already listed is swapped in place without a second OnRobotPenFound.
            return;
        }
        _dataSource.push_back(device);
    }
    notify([&](IRobotPenEngineListener *cb) { cb->OnRobotPenFound(device->getName()); });
}

void RobotPenMacObjc::getDeviceState(int state)
{
    switch (state) {
    case RobotPenStateConnected:
        consoleLog("设备连接成功");
        // The listener hears nothing yet: OnRobotPenConnected waits for the device information
        // state, which supplies the name.
        kit()->stopScanDevice();
        break;
    case RobotPenStateConnectFailed:
        consoleLog("设备连接失败");
        // Scanning resumes without clearing the list, unlike searchDev, so the pens found so far
        // can still be chosen by index.
        kit()->scanDeviceWithALL(false);
        notify([](IRobotPenEngineListener *cb) { cb->OnRobotPenConnectFailed(); });
        break;
    case RobotPenStateDisconnected: {
        consoleLog("设备断开");
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            _connectDevice.reset();
            // A pen that drops mid-stroke sends no up: its last position must not be
            // joined to the first point after it comes back.
            _last_point_x = -1;
            _last_point_y = -1;
        }
        notify([](IRobotPenEngineListener *cb) { cb->OnRobotPenDisConnected(); });
        break;
    }
    case RobotPenStateDeviceInfo: {
        consoleLog("获取信息成功");
        std::shared_ptr<RobotPenDevice> device = kit()->getConnectDevice();
        consoleLog("%s", device ? device->getName().c_str() : "(none)");
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Stored even when null, in which case searchDev and disconnectDev treat the pen as
            // not connected.
            _connectDevice = device;
        }
        // A pen that dropped before its information arrived has nothing to name.
        if (device)
            notify(
                [&](IRobotPenEngineListener *cb) { cb->OnRobotPenConnected(device->getName()); });
        break;
    }
    case RobotPenStateUpdateQuery:
        kit()->getIsNeedUpdate();
        break;
    default:
        break;
    }
}

void RobotPenMacObjc::getOptimizesPointInfo(RobotPenPoint *point)
{
    if (!point)
        return;
    // The pen's pad lies the other way round from the board.
    point->setOptimizeX(kSceneWidth - point->optimizeX());
    // Both axes are measured from the far edge: (200, 800) becomes (19000, 10000). The point is
    // changed in place, so mirroring the same object twice would undo it.
    point->setOptimizeY(kSceneHeight - point->optimizeY());
    reportSample(point->touchState(), point->optimizeX(), point->optimizeY());
}

// Turns single positions into segments. Down and up clear the last position, the first sample
// after them is only remembered, and later samples are joined to it. After (100, 100), a sample at
// (100.5, 100.4) is dropped and one at (102, 100) reports the segment from (100, 100) to (102,
// 100).
void RobotPenMacObjc::reportSample(int touchState, double x, double y)
{
    switch (touchState) {
    case RobotPenPoint::Down:
    case RobotPenPoint::Up: {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            _last_point_x = -1;
            _last_point_y = -1;
        }
        // The conversion cuts the fraction: 100.9 is reported as 100.
        const int ix = int(x);
        const int iy = int(y);
        if (touchState == RobotPenPoint::Down)
            notify([&](IRobotPenEngineListener *cb) { cb->OnRobotPenDown(ix, iy); });
        else
            notify([&](IRobotPenEngineListener *cb) { cb->OnRobotPenUp(ix, iy); });
        return;
    }
    case RobotPenPoint::Hovering:
    case RobotPenPoint::Writing:
        break;
    default:
        return;
    }

    const bool writing = touchState == RobotPenPoint::Writing;
    PenData sample;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A value of -1 in either coordinate means there is no previous position to draw from.
        if (_last_point_x == -1 || _last_point_y == -1) {
            _last_point_x = x;
            _last_point_y = y;
            return;
        }
        // A pen resting on the paper jitters below one unit: that is no movement.
        const int space = writing ? _min_down_point_space : _min_hover_point_space;
        // Both axes must stay below the limit for a sample to be dropped. The last position is
        // left alone then, so slow movement adds up: two steps of 0.5 along x reach 1 and are
        // reported.
        if (std::abs(x - _last_point_x) < space && std::abs(y - _last_point_y) < space)
            return;
        sample.flags = writing ? 1 : 0;
        sample.x1 = _last_point_x;
        sample.y1 = _last_point_y;
        sample.x2 = x;
        sample.y2 = y;
        _last_point_x = x;
        _last_point_y = y;
    }
    notify([&](IRobotPenEngineListener *cb) { cb->OnRobotPenData(sample); });
}

void RobotPenMacObjc::getDeviceEvent(int type)
{
    consoleLog("tuype = %d", type);
}

void RobotPenMacObjc::SyncState(int state)
{
    static const char *const kTexts[] = {"同步笔记错误", "有未同步笔记", "没有未同步笔记",
                                         "同步成功",     "开始同步",     "停止同步",
                                         "同步完成"};
    // The table holds seven texts, so states 0 to 6 are logged and other values are ignored.
    if (state >= 0 && state < int(sizeof kTexts / sizeof *kTexts))
        consoleLog("%s", kTexts[state]);
}

} // namespace LS
