// Trains as the tracks see them: the engine that is registered in a track end's lock list, its
// position, and its list of held switch reservations. Least body until the trains themselves are
// built: their motion, carriages, stops and drawing fill this class (and a carriage class beneath it).
#pragma once

#include "platform/Pool.h"
#include "transport/DUnitBaseClass.h"

#include <cstddef>
#include <cstdint>

class Track;
class TrackLink;
class TransPath;

// One switch passage a train holds: the track, its link group (0 or 1) and the flags it set.
class LockDataClass {
public:
    LockDataClass(Track* track, uint8_t group, uint8_t straight, uint8_t branch)
        : track(track), group(group), straight(straight), branch(branch) {}
    virtual ~LockDataClass() = default;

    // A full pool answers none and no constructor runs.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* record) noexcept;

    Track* track = nullptr; // none once the track was deleted under the reservation
    uint8_t group = 0;
    uint8_t straight = 0;
    uint8_t branch = 0;
};

constexpr int kLockDataPoolSize = 500;
extern Pool LockDataPool;

class TrainDUnitClass : public DUnitBaseClass {
public:
    TrainDUnitClass() = default;
    ~TrainDUnitClass() override;

    // The engine of the train this unit belongs to: itself when nothing is in front.
    TrainDUnitClass* GetEngine();
    // Sets the way-changed mark when it is 0; answers the old mark.
    int MarkWayChanged();

    LockDataClass* FindLock(const Track* t, int group) const;
    // Pushed at the head; a full pool (records or nodes) adds nothing and answers none.
    LockDataClass* AddLock(Track* t, int group, int straight, int branch);
    // 1 when a matching record was unlinked and deleted.
    int RemoveLock(const Track* t, int group);
    // Clears the switch flags every held record names and deletes all records and their nodes.
    void ReleaseAllLocks();
    int LockCount() const;

    float x = 0, y = 0, z = 0;          // position in world units
    float refX = 0, refY = 0, refZ = 0; // the position before the last step
    TrainDUnitClass* engine = nullptr;  // the unit in front; none for the engine
    Track* track = nullptr;             // current track
    TransPath* line = nullptr;
    uint8_t wayChanged = 0;
    TrackLink* lockList = nullptr; // values are LockDataClass records
};
