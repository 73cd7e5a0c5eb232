// The polled devices, in order of registration; the loop and long loaders poll them.
#pragma once

#include "platform/memory/GeneralSlot.h"

class Device;

class DeviceManager {
public:
    DeviceManager() : devices_(256, 128) {}
    ~DeviceManager() = default;

    void Add(Device* device);
    // Takes out the first occurrence.
    void Remove(Device* device);
    bool Contains(const Device* device) const { return devices_.Find(device) >= 0; }
    // A device added during the walk is polled in the same walk.
    void CheckEvent();

private:
    GeneralSlot devices_; // not owned
};

extern DeviceManager TheDeviceManager;

// Lets timers and streamed sound run during long loads.
void CheckDevicesWhileLoading();
