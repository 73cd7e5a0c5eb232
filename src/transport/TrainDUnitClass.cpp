/*
 * Keeps the switch passages a train holds as a linked list of pooled records. AddLock and
 * RemoveLock change the list alone; ReleaseAllLocks, which the destructor runs, also clears the
 * matching switch flags on the tracks.
 */
#include "transport/TrainDUnitClass.h"

#include "transport/Track.h"
#include "transport/TrackLink.h"

Pool LockDataPool(kLockDataPoolSize, sizeof(LockDataClass), alignof(LockDataClass));

void* LockDataClass::operator new(std::size_t) noexcept {
    return LockDataPool.New();
}

void LockDataClass::operator delete(void* record) noexcept {
    LockDataPool.Delete(record);
}

TrainDUnitClass::~TrainDUnitClass() {
    ReleaseAllLocks();
    // Unregistering from the tracks under the train is the trains' own destructor's work
    // (Track::ReleaseLocks from the current track); the least body only drops its reservations.
}

TrainDUnitClass* TrainDUnitClass::GetEngine() {
    TrainDUnitClass* u = this;
    // The guard ends the walk after 1000 steps, so units linked in a ring cannot hang it.
    for (int guard = 0; u->engine && guard < 1000; ++guard)
        u = u->engine;
    return u;
}

int TrainDUnitClass::MarkWayChanged() {
    const int old = wayChanged;
    if (old == 0)
        wayChanged = 1;
    return old;
}

LockDataClass* TrainDUnitClass::FindLock(const Track* t, int group) const {
    for (TrackLink* n = lockList; n; n = n->next) {
        auto* r = static_cast<LockDataClass*>(n->value);
        if (r->track == t && r->group == group)
            return r;
    }
    return nullptr;
}

LockDataClass* TrainDUnitClass::AddLock(Track* t, int group, int straight, int branch) {
    auto* r = new LockDataClass(t, static_cast<uint8_t>(group), static_cast<uint8_t>(straight),
                                static_cast<uint8_t>(branch));
    if (!r)
        return nullptr;
    auto* node = new TrackLink(r, lockList);
    // The record goes back when no node can be had, or its place in the pool would be lost.
    if (!node) {
        delete r;
        return nullptr;
    }
    lockList = node;
    return r;
}

int TrainDUnitClass::RemoveLock(const Track* t, int group) {
    // p is the link that leads to the node, so the head and a middle node are unlinked by the same
    // assignment.
    for (TrackLink** p = &lockList; *p; p = &(*p)->next) {
        auto* r = static_cast<LockDataClass*>((*p)->value);
        if (r->track == t && r->group == group) {
            TrackLink* node = *p;
            *p = node->next;
            delete r;
            delete node;
            return 1;
        }
    }
    return 0;
}

void TrainDUnitClass::ReleaseAllLocks() {
    while (TrackLink* node = lockList) {
        // The list moves on before its node is deleted. A record whose track is gone has no flags
        // left to clear, but it still returns to the pool.
        lockList = node->next;
        auto* r = static_cast<LockDataClass*>(node->value);
        if (r->track)
            r->track->ClearSwitchFlags(r->group, r->straight, r->branch);
        delete r;
        delete node;
    }
}

int TrainDUnitClass::LockCount() const {
    int n = 0;
    for (TrackLink* node = lockList; node; node = node->next)
        ++n;
    return n;
}
