/*
 * Polls the registered devices one after another, from the message loop or a long load.
 */
#include "platform/DeviceManager.h"

#include "platform/DebugLog.h"
#include "platform/Device.h"
#include "platform/WinProc.h"

void DeviceManager::Add(Device* device) {
    devices_.Add(device);
}

void DeviceManager::Remove(Device* device) {
    devices_.Remove(device);
}

void DeviceManager::CheckEvent() {
    if (TraceFrame == 1)
        DebugLog("DeviceManager.CheckEvent...");
    // The count is read anew each turn. When tracing, a number follows each finished poll, so the
    // last one logged names the last device that returned.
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
