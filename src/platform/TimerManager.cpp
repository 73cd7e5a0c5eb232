#include "platform/TimerManager.h"

#include "platform/DebugLog.h"
#include "platform/DeviceManager.h"
#include "platform/MsgPool.h"

#include <algorithm>
#include <cmath>

// Built after the device list and before, so destroyed after, every global object that may hold a
// timer (the macro player removes its own when it goes).
TimerManager TheTimerManager __attribute__((init_priority(1001)));

TimerManager::TimerManager()
    : timerPool_(kCapacity, sizeof(TimerRecord), alignof(TimerRecord)), handles_(kCapacity, 10),
      lastTick_(GetTickCount()) {}

TimerManager::~TimerManager() {
    TheDeviceManager.Remove(this);
}

void TimerManager::Register() {
    if (!TheDeviceManager.Contains(this))
        TheDeviceManager.Add(this);
}

TimerRecord* TimerManager::At(uint16_t handle) const {
    if (handle >= timerPool_.capacity)
        return nullptr;
    return static_cast<TimerRecord*>(timerPool_.GetAt(handle));
}

bool TimerManager::IsPending(uint16_t handle) const {
    return handle != kNone && handles_.Find(handle) >= 0;
}

const TimerRecord* TimerManager::Record(uint16_t handle) const {
    return IsPending(handle) ? At(handle) : nullptr;
}

uint16_t TimerManager::AddTimer(float delay, MsgReceiver* target, uint16_t id, uint32_t paused) {
    if (!(delay > 0.0f) || std::isinf(delay))
        return kNone;
    auto* timer = static_cast<TimerRecord*>(timerPool_.New());
    if (!timer) {
        DebugLog("TimerManager: all %u timers in use, timer %u refused\n", kCapacity, id);
        return kNone;
    }
    uint16_t handle = Pool::IndexOf(timer);
    *timer = {0.0f, target, delay, paused, id};

    // Walk the delta list; the new timer goes before the first one it would fall due ahead of,
    // and after every timer due at the same moment.
    float d = delay;
    int32_t at = 0;
    for (; at < handles_.count; ++at) {
        TimerRecord* next = At(static_cast<uint16_t>(handles_.data[at]));
        if (d - next->delta < 0.0f) {
            next->delta -= d;
            break;
        }
        d -= next->delta;
    }
    timer->delta = d;
    if (at < handles_.count)
        handles_.Insert(handle, at);
    else
        handles_.Add(handle);
    if (handles_.Find(handle) < 0) { // the list could not grow
        timerPool_.Delete(timer);
        return kNone;
    }
    return handle;
}

uint16_t TimerManager::AddOneShotTimer(float delay, MsgReceiver* target, uint16_t id) {
    uint16_t handle = AddTimer(delay, target, id, 0);
    if (handle != kNone)
        At(handle)->period = 0.0f;
    return handle;
}

// Later timers keep their due times: the one that followed inherits the delta.
void TimerManager::TakeOut(uint16_t handle) {
    int32_t at = handles_.Find(handle);
    if (at < 0)
        return;
    TimerRecord* timer = At(handle);
    handles_.RemoveAt(at);
    if (at < handles_.count)
        At(static_cast<uint16_t>(handles_.data[at]))->delta += timer->delta;
    timerPool_.Delete(timer);
}

void TimerManager::RemoveTimer(uint16_t handle) {
    if (IsPending(handle))
        TakeOut(handle);
}

uint32_t TimerManager::Fire(uint16_t handle, uint32_t message) {
    if (!IsPending(handle))
        return 0;
    TimerRecord* timer = At(handle);
    uint32_t paused = timer->paused;
    if (paused == 0) {
        // The lateness (0 or negative) or, fired early, the time that was still left.
        float left = std::clamp(std::trunc(timer->delta), -2147483648.0f, 2147483520.0f);
        TheMsgPool.Post({message, nullptr, timer->target, timer->id, static_cast<LPARAM>(left)});
    }
    TakeOut(handle);
    return paused;
}

void TimerManager::PauseTimer(uint16_t handle) {
    if (IsPending(handle))
        At(handle)->paused = 1;
}

void TimerManager::ResumeTimer(uint16_t handle) {
    if (IsPending(handle))
        At(handle)->paused = 0;
}

void TimerManager::CheckEvent() {
    uint32_t now = GetTickCount();
    uint32_t elapsed = now - lastTick_;
    lastTick_ = now;
    if (handles_.count == 0)
        return;
    At(static_cast<uint16_t>(handles_.data[0]))->delta -= static_cast<float>(elapsed);
    if (elapsed == 0)
        return;
    // Exactly 0 is not yet due. A repeating timer is due again one period after this check,
    // whatever its lateness.
    while (handles_.count > 0) {
        uint16_t handle = static_cast<uint16_t>(handles_.data[0]);
        TimerRecord copy = *At(handle);
        if (!(copy.delta < 0.0f))
            break;
        uint32_t paused = Fire(handle, WM_TIMER);
        AddTimer(copy.period, copy.target, copy.id, paused);
    }
}
