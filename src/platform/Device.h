// Something that works on every turn of the message loop, whether or not a message came.
#pragma once

#include "platform/MsgReceiver.h"

class Device : public MsgReceiver {
public:
    // The owner adds the device to the manager and takes it out again.
    Device() { kind = DeviceKind; }
    virtual void CheckEvent() {}
};
