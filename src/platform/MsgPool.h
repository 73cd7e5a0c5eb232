// Deferred messages: a sender fills a record, the pool keeps it, and the window procedure
// delivers it later from the message loop, in posting order among the machine's input.
#pragma once

#include "host/Win32.h"
#include "platform/memory/Pool.h"

#include <cstdint>

class MsgReceiver;

struct MsgRecord {
    uint32_t message;    // 0 marks a cancelled record
    MsgReceiver* sender; // for information only
    MsgReceiver* target; // null: the top window at delivery time
    uint16_t wParam;
    LPARAM lParam; // pointer-wide: some values carry an address
};

class MsgPool {
public:
    static constexpr uint32_t kCapacity = 200;
    // The window message that names a record: WM_USER with this wParam and the slot in lParam.
    static constexpr WPARAM kDeferred = 65000;
    static constexpr uint32_t kCommand = WM_USER; // command notification (id, code)
    static constexpr uint32_t kDone = 8;          // done notification (id, value)
    static constexpr uint16_t kNone = 0xFFFF;

    // A pool that gets no records is the fatal report "MESSAGE POOL MALLOC ERROR!!".
    explicit MsgPool(uint32_t capacity = kCapacity);

    // The slot index, or kNone when the record could not be queued (pool full, no window).
    uint16_t Post(const MsgRecord& record);
    uint16_t Send(uint32_t message, MsgReceiver* sender, MsgReceiver* target, uint16_t wParam, LPARAM lParam);
    // Copies the record out and frees its slot; 0 when the slot holds no pending record.
    int Get(uint32_t index, MsgRecord* out);
    uint32_t GetPendingCount() const;
    // Pending records to `target` stay queued but carry message 0, so delivery drops them.
    int CancelTarget(const MsgReceiver* target);

private:
    Pool pool_;
};

extern MsgPool TheMsgPool;
