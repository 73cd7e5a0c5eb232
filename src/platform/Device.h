// Something that works on every turn of the message loop, whether or not a message came.
#pragma once

#include "ui/MsgReceiver.h" // tie: a Device is a MsgReceiver, so platform and ui are one unit

class Device : public MsgReceiver {
public:
    // The owner adds the device to the manager and takes it out again.
    Device() { kind = DeviceKind; }
    virtual void CheckEvent() {}
};
