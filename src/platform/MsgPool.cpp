/*
 * Keeps deferred messages in pool slots and sends the main window only a slot index. Post fills
 * the slot before posting the window message, and Get copies the record out and frees the slot, so
 * an index serves for one delivery.
 */
#include "platform/MsgPool.h"

#include "platform/DebugLog.h"
#include "platform/WinProc.h"
#include "platform/graphics/Display.h"

MsgPool::MsgPool(uint32_t capacity) : pool_(capacity, sizeof(MsgRecord), alignof(MsgRecord)) {
    if (pool_.capacity == 0)
        ReportError("MESSAGE POOL MALLOC ERROR!!");
}

uint16_t MsgPool::Post(const MsgRecord& record) {
    // Before the window exists nothing could deliver the record; keeping it would only leak the slot.
    if (!MainWindow) {
        DebugLog("MsgPool: no window for message %u\n", record.message);
        return kNone;
    }
    auto* slot = static_cast<MsgRecord*>(pool_.New());
    if (!slot) {
        DebugLog("MsgPool: all %u records pending, message %u refused\n", kCapacity, record.message);
        return kNone;
    }
    *slot = record;
    uint16_t index = Pool::IndexOf(slot);
    // If the window message cannot be posted, nothing would ever name this slot, so it is freed
    // here.
    if (!PostMessageA(MainWindow, WM_USER, kDeferred, index)) {
        pool_.Delete(slot);
        DebugLog("MsgPool: the window is gone, message %u refused\n", record.message);
        return kNone;
    }
    return index;
}

uint16_t MsgPool::Send(uint32_t message, MsgReceiver* sender, MsgReceiver* target, uint16_t wParam,
                       LPARAM lParam) {
    return Post({message, sender, target, wParam, lParam});
}

int MsgPool::Get(uint32_t index, MsgRecord* out) {
    auto* slot = static_cast<MsgRecord*>(pool_.GetAt(index & 0xFFFF));
    if (!slot || pool_.IsFree(slot))
        return 0;
    // A null out still frees the slot, discarding the record.
    if (out)
        *out = *slot;
    pool_.Delete(slot);
    return 1;
}

uint32_t MsgPool::GetPendingCount() const {
    return pool_.capacity - pool_.freeCount;
}

int MsgPool::CancelTarget(const MsgReceiver* target) {
    // The slots are not freed, because their window messages are still on the way and could then
    // pick up a newer record.
    for (auto* r = static_cast<MsgRecord*>(pool_.First(0)); r; r = static_cast<MsgRecord*>(pool_.Next(0)))
        if (r->target == target)
            r->message = 0;
    return 1;
}
