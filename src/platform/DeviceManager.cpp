#include "platform/DeviceManager.h"

#include "platform/DebugLog.h"
#include "platform/Device.h"
#include "platform/WinProc.h"

// Built before, and so destroyed after, every global device that leaves the list in its destructor.
DeviceManager TheDeviceManager __attribute__((init_priority(1000)));

namespace {
// Global devices may be destroyed after the global manager at exit; they must not touch its list then.
bool GlobalManagerGone = false;
} // namespace

DeviceManager::~DeviceManager() {
    if (this == &TheDeviceManager)
        GlobalManagerGone = true;
}

void DeviceManager::Add(Device* device) {
    devices_.Add(device);
}

void DeviceManager::Remove(Device* device) {
    if (this == &TheDeviceManager && GlobalManagerGone)
        return;
    devices_.Remove(device);
}

void DeviceManager::CheckEvent() {
    if (TraceFrame == 1)
        DebugLog("DeviceManager.CheckEvent...");
    for (int32_t i = 0; i < devices_.count; ++i) {
        static_cast<Device*>(devices_.data[i])->CheckEvent();
        if (TraceFrame == 1)
            DebugLog("%d..", i);
    }
    if (TraceFrame == 1)
        DebugLog("OK\n");
}

void CheckDevicesWhileLoading() {
    TheDeviceManager.CheckEvent();
}
