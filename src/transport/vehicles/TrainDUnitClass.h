// Trains: an engine (TrainDUnitClass) pulling a chain of carriages (CarriageDUnitClass) over the
// tracks from stop to stop of its rail line. The engine is the value registered in the lock lists of
// the tracks the train occupies; it holds its switch reservations in its own list of LockDataClass
// records. Engines, carriages and reservations come from fixed pools.
#pragma once

#include "platform/memory/Pool.h"
#include "transport/vehicles/DUnitBaseClass.h"

#include <cstddef>
#include <cstdint>

class StopDataClass;
class Track;
class TrackLink;
class TrainBaseClass;
class TrainDUnitClass;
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
extern Pool TrainDUnitPool;
extern Pool CarriageDUnitPool;

class CarriageDUnitClass : public DUnitBaseClass {
public:
    CarriageDUnitClass() = default;
    CarriageDUnitClass(float x, float y, float z, Track* track, TrainBaseClass* kind);
    // Gives the engine's registration on its track back and deletes the carriage behind it.
    ~CarriageDUnitClass() override;

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* record) noexcept;

    int Draw() override;
    int Update() override;
    int Location() override;
    int GetDirection() override;
    int GetDirectionCount() override;
    int GetLength() override;
    int GetWidth() override;
    void GetHalfSize(float* length, float* halfWidth) override;

    virtual void ArriveStation(Track* n);
    virtual float GetSpeed();
    virtual int GetState();
    int GetEndOnTrack(const Track* t);
    void GetTailPosition(float* out);
    int FindTrack();
    int LeaveTracks();
    int MoveOnTrack();
    void AddCarriage(int heading, const TurnRecord* turnRecord);
    // The engine of the train this unit belongs to: itself when nothing is in front.
    TrainDUnitClass* GetEngine();

    CarriageDUnitClass* Behind() const { return static_cast<CarriageDUnitClass*>(nextOnCell); }
    CarriageDUnitClass* Front() const { return static_cast<CarriageDUnitClass*>(engine); }
    CarriageDUnitClass* Last();
    bool IsEngine() const { return engine == nullptr; }

    Track* track = nullptr; // current track
    TrainBaseClass* kind = nullptr;

protected:
    // The engine steps its carriages itself.
    friend class TrainDUnitClass;

    // Moves toward the current track's end by the speed; passing ends onto the next tracks. 3: the
    // train is to be removed.
    int StepOnTracks(float distance);
    // The same step with the train's speed handed in, the end point read once a track and its
    // distance rooted only when the step could reach it.
    int StepAlong(float distance, float trainSpeed);
    void MoveInsideTrack(const float* target, float distance);
    // Onto the track beyond the end point reached: kOnNextTrack, or what the step answers (0 the
    // train stands there, 3 it is to be removed).
    static constexpr int kOnNextTrack = -1;
    int PassEnd(const float* end, TrainDUnitClass* eng);
    void TargetPoint(float* out) const;
    // Moves the target, which holds the end point ahead, onto the level parts of a slope.
    void TargetOnSlope(float trainSpeed, float* target) const;
    // The turn record for the way across the current track toward its end, from where the unit
    // stands: an arc on a turn track, none on a straight one.
    void PlanPassage();
    // The track that takes this unit on past its end: the engine's pick, or for a carriage the link its
    // engine is registered on. None: no way on.
    virtual Track* NextTrack(int end);
};

class TrainDUnitClass : public CarriageDUnitClass {
public:
    TrainDUnitClass() = default;
    TrainDUnitClass(float x, float y, float z, int heading, int end, int carriages, Track* track,
                    TransPath* line, TrainBaseClass* kind);
    ~TrainDUnitClass() override;

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* record) noexcept;

    int Draw() override;
    int SoundUpdate() override;
    int Update() override;
    int Location() override;
    void ArriveStation(Track* n) override;
    float GetSpeed() override { return speed; }
    int GetState() override { return state; }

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

    void RebuildCarriages(int heading, const TurnRecord* turnRecord);
    void ReserveAhead();
    TrainDUnitClass* FindTrainAhead(Track* t, int e, float distance, float* outDistance);
    void SetBraking(float distance);
    void UnLockAll();
    int Depart();
    float CruiseSpeed() const;
    // The stop was taken off the line: the train heads for `replacement` instead.
    void ForgetStop(const StopDataClass* stop, StopDataClass* replacement);

    uint8_t carriages = 0;
    uint8_t wayChanged = 0;
    int32_t dwell = 0;
    TrackLink* lockList = nullptr; // values are LockDataClass records
    float brakingRate = 0;
    StopDataClass* currentStop = nullptr;
    TransPath* line = nullptr;

protected:
    Track* NextTrack(int end) override;
};

// Set, a train steps each unit on its own as before: every carriage asks for the train's speed and
// works out its target and its distance to the end in full. The tests compare the two.
extern bool PlainTrainStep;

// A deleted track must not stay any unit's current track; called by the track's destructor.
void ForgetTrackInTrains(const Track* t);

// The tracks under a point at a level: a railway section's track, a connection's two, a node's unit
// one level down. The map's way network installs this; until then there is none, and a unit whose
// track vanished cannot be re-seated. `inStation` is set when the point lies in a station.
struct TrainTrackFinder {
    int (*tracksAt)(float x, float y, int level, Track** out, int max, int* inStation);
};
extern TrainTrackFinder TheTrainTrackFinder;
// Fills the finder with the map's railway sections, connection units and stations.
void InstallTrainTrackFinder();
// After the player edited the network: every train is seated again (Location) and each that answers
// 3 is deleted. Answers how many went.
int RelocateTrains();

// A level crossing hit with cars on its cell: the incidents' service removes the private cars and
// starts an accident. Least body until the incidents are built: nothing happens, 0.
extern int (*CrashOnCell)(int cellX, int cellY, TrainDUnitClass* train);
