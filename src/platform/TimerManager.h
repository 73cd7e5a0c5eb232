// The program's one timer service: a delta list of timers ordered by due time, checked on every
// loop turn. A due timer posts WM_TIMER to its owner as a deferred record.
#pragma once

#include "platform/Device.h"
#include "platform/memory/IntSlot.h"
#include "platform/memory/Pool.h"

#include <cstdint>

struct TimerRecord {
    float delta; // ms after the previous timer in firing order (the first: after the last check)
    MsgReceiver* target;
    float period; // 0 for a one-shot timer
    uint32_t paused;
    uint16_t id;
};

class TimerManager : public Device {
public:
    static constexpr uint32_t kCapacity = 512;
    static constexpr uint16_t kNone = 0xFFFF;

    // Reads no clock: the one global is made before the back end that keeps the clock is chosen.
    TimerManager();
    ~TimerManager() override;

    // Starts the clock: the first check counts from now.
    void Init();
    // Adds the service to the polled devices and starts its clock (once).
    void Register();
    // The handle, or kNone for a delay that is not above 0 or when every record is taken.
    uint16_t AddTimer(float delay, MsgReceiver* target, uint16_t id, uint32_t paused);
    uint16_t AddOneShotTimer(float delay, MsgReceiver* target, uint16_t id);
    void RemoveTimer(uint16_t handle);
    // Fires a pending timer now; returns its paused word.
    uint32_t Fire(uint16_t handle, uint32_t message);
    void PauseTimer(uint16_t handle);
    void ResumeTimer(uint16_t handle);
    void CheckEvent() override;

    // For inspection: the pending handles in firing order and a timer's record.
    const IntSlot& Handles() const { return handles_; }
    const TimerRecord* Record(uint16_t handle) const;

private:
    bool IsPending(uint16_t handle) const;
    TimerRecord* At(uint16_t handle) const;
    void TakeOut(uint16_t handle);

    Pool timerPool_;
    IntSlot handles_;
    uint32_t lastTick_ = 0;
};

extern TimerManager TheTimerManager;
