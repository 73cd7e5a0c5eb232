/*
 * Moves trains over linked tracks, one step per update. An engine and the carriages chained behind
 * it each keep a track, the end they head for in `state` and a turn record, and hop to the next
 * track on reaching that end. The engine first scans the way ahead, which reserves switches and
 * sets a speed limit, then changes its speed, steps or dwells, and moves its carriages at that
 * same speed. Tracks list the engines on them: the engine enters itself going in, the last unit
 * takes the entry out. A result of 3 from Update or Location means the train cannot go on.
 */
#include "transport/vehicles/TrainDUnitClass.h"

#include "host/Random.h"
#include "transport/network/Track.h"
#include "transport/network/TrackLink.h"
#include "transport/transit/TransPath.h"
#include "transport/vehicles/DUnitSorter.h"
#include "transport/vehicles/DirTanTable.h"
#include "transport/vehicles/Distance2D.h"
#include "transport/vehicles/MotionConstants.h"
#include "transport/vehicles/TrainBaseClass.h"
#include "ui/controls/TextLabel.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/UnitBaseClass.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

Pool LockDataPool(kLockDataPoolSize, sizeof(LockDataClass), alignof(LockDataClass));
Pool TrainDUnitPool(kTrainDUnitPoolSize, sizeof(TrainDUnitClass), alignof(TrainDUnitClass));
Pool CarriageDUnitPool(kCarriageDUnitPoolSize, sizeof(CarriageDUnitClass), alignof(CarriageDUnitClass));
// Empty until InstallTrainTrackFinder runs. Up to then a unit keeps the track it has, and a unit
// without one counts as lost.
TrainTrackFinder TheTrainTrackFinder{nullptr};
// Set, the engine moves through StepOnTracks and the carriages through their recursive Update;
// clear, both go through StepAlong with the speed handed in.
bool PlainTrainStep = false;

namespace {

// Default for CrashOnCell, so that Update can call the hook without testing it for null.
int NoCrash(int, int, TrainDUnitClass*) {
    return 0;
}

constexpr int kReserveTracks = 100;
constexpr float kReserveReach = 200;
constexpr int kAheadNodes = 200;
// Bounds the walks along linked tracks in UnLockAll and Location, which could otherwise circle on
// a closed loop.
constexpr int kReleaseTracks = 40;
constexpr int kChainLimit = 300;
constexpr float kStopMargin = 10;
constexpr float kSlopeRise = 0.5f;

float M(int i) {
    return MotionConstants[i];
}

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...) {
    if (!TraceLabel)
        return;
    char line[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // The finished text goes through "%s", so a percent sign in it is not read as a format a
    // second time. Text beyond 159 characters has been cut off by then.
    TraceLabel->Printf("%s", line);
}

// Track direction codes (0 +x, 1 +x+y, 2 +y, 3 -x+y, 4 -x, 5 -x-y, 6 -y, 7 +x-y) as the eight-way
// step codes of the turn records (0 -y, 1 +x, 2 +y, 3 -x, 4 -x-y, 5 +x-y, 6 +x+y, 7 -x+y).
constexpr uint8_t kStepOfHeading[8] = {1, 6, 2, 7, 3, 4, 0, 5};

float Manhattan(float ax, float ay, float bx, float by) {
    return std::fabs(ax - bx) + std::fabs(ay - by);
}

// One threshold for engine and carriages alike, so that a train braking through it never leaves its
// carriages moving while the engine stands.
bool Moves(float speed) {
    // The 0.01 absorbs rounding: a speed brought down to M(13) in many small float steps may end
    // just under it and must still count as moving.
    return speed + 0.01f >= M(13);
}

// Gives 0 for -y, 1 for +x, 2 for +y, 3 for -x, the numbering AddCarriage uses. A tie goes to the
// y axis, so (5, -5) gives 0, and a zero vector gives 2.
int HeadingAlong(float dx, float dy) {
    if (std::fabs(dy) >= std::fabs(dx))
        return dy >= 0 ? 2 : 0;
    return dx >= 0 ? 1 : 3;
}

} // namespace

int (*CrashOnCell)(int cellX, int cellY, TrainDUnitClass* train) = NoCrash;

namespace {

// The level a stored track height stands for (heights above ground are kept one up).
int LevelOfHeight(float h) {
    // Stored heights 0 and 1 both give level 0, and 2 gives level 1. The fraction is cut off, so
    // 2.5 is level 1 as well.
    return static_cast<int>(h >= 1.0f ? h - 1.0f : h);
}

// The tracks under a world point at a stored height: a railway section's, a connection unit's two,
// from the cell's unit or its node chain, at that level; a station makes the point one in a station.
int TracksAt(float x, float y, int height, Track** out, int max, int* inStation) {
    *inStation = 0;
    int cx = 0, cy = 0;
    TheMapView.WorldToCell(x, y, &cx, &cy, nullptr);
    const uintptr_t word = TheMapView.GetUnit(cx, cy);
    const int level = LevelOfHeight(static_cast<float>(height));
    int n = 0;
    auto take = [&](Track* t) {
        // Either end at the wanted level is enough, so a slope is found from its lower and its
        // upper level. Once `max` tracks are stored, further ones are dropped.
        if (t && n < max && (LevelOfHeight(t->h[0]) == level || LevelOfHeight(t->h[1]) == level))
            out[n++] = t;
    };
    auto look = [&](UnitBaseClass* u) {
        if (!u)
            return;
        if (u->type == UnitBaseClass::Station)
            *inStation = 1;
        else if (u->type == UnitBaseClass::Section)
            take(static_cast<SectionUnitClass*>(u)->track);
        else if (u->type == UnitBaseClass::Connection)
            for (int i = 0; i < 2; ++i)
                take(static_cast<ConnectionUnitClass*>(u)->GetTrack(i));
    };
    if (NodeUnitClass* node = NodeOfWord(word)) {
        for (; node; node = node->next)
            look(UnitOfWord(node->held));
    } else {
        look(UnitOfWord(word));
    }
    return n;
}

} // namespace

void InstallTrainTrackFinder() {
    TheTrainTrackFinder.tracksAt = TracksAt;
}

// Asks each train to check its place and deletes those that answer 3. The current train is deleted
// before Next() is called, so the pool's walk has to bear losing the element it stands on. Returns
// the number deleted.
int RelocateTrains() {
    int gone = 0;
    for (void* p = TrainDUnitPool.First(); p; p = TrainDUnitPool.Next()) {
        auto* train = static_cast<TrainDUnitClass*>(p);
        if (train->Location() == 3) {
            delete train;
            ++gone;
        }
    }
    return gone;
}

// Being noexcept, a null from the pool makes the whole new expression yield null without running
// the constructor. That is why callers here test the result of new; the carriage and engine
// operators work the same way.
void* LockDataClass::operator new(std::size_t) noexcept {
    return LockDataPool.New();
}

void LockDataClass::operator delete(void* record) noexcept {
    LockDataPool.Delete(record);
}

void ForgetTrackInTrains(const Track* t) {
    for (void* p = TrainDUnitPool.First(); p; p = TrainDUnitPool.Next()) {
        auto* u = static_cast<TrainDUnitClass*>(p);
        if (u->track == t)
            u->track = nullptr;
    }
    for (void* p = CarriageDUnitPool.First(); p; p = CarriageDUnitPool.Next()) {
        auto* u = static_cast<CarriageDUnitClass*>(p);
        if (u->track == t) {
            u->track = nullptr;
            // Makes the engine's next Location call look for tracks under the whole train and seat
            // this carriage again.
            u->GetEngine()->MarkWayChanged();
        }
    }
    // An edge track can be a stop of a line: the stop goes with it.
    for (int list = 0; list < 2; ++list)
        for (int i = 0; i < TheTransPathManager.GetCount(list); ++i)
            TheTransPathManager.GetPath(list, i)->DropStopsOn(t);
}

// ---------------------------------------------------------------------------------------------------
// Carriages

void* CarriageDUnitClass::operator new(std::size_t) noexcept {
    return CarriageDUnitPool.New();
}

void CarriageDUnitClass::operator delete(void* record) noexcept {
    CarriageDUnitPool.Delete(record);
}

// Without a given track the first one found under the point is taken; if none is found the unit
// starts with a null track. `reference`, the position before the last step, starts equal to the
// position.
CarriageDUnitClass::CarriageDUnitClass(float x, float y, float z, Track* t, TrainBaseClass* k) : kind(k) {
    position[0] = reference[0] = x;
    position[1] = reference[1] = y;
    position[2] = reference[2] = z;
    speed = M(12);
    track = t;
    if (!track && TheTrainTrackFinder.tracksAt) {
        Track* found[4];
        int inStation = 0;
        if (TheTrainTrackFinder.tracksAt(x, y, static_cast<int>(z), found, 4, &inStation) > 0)
            track = found[0];
    }
}

CarriageDUnitClass::~CarriageDUnitClass() {
    // The engine's own registration went in its destructor; by now it is no engine any more.
    if (track && engine)
        track->ReleaseLocks(GetEngine());
    // Deleting the unit behind runs this same destructor there, so the rest of the chain goes with
    // it, front to back.
    delete Behind();
    nextOnCell = nullptr;
}

// Climbs until a unit has nobody in front. The cast holds only if the chain is headed by a
// TrainDUnitClass, so a carriage must be linked before this is used.
TrainDUnitClass* CarriageDUnitClass::GetEngine() {
    CarriageDUnitClass* u = this;
    for (int guard = 0; u->engine && guard < kChainLimit; ++guard)
        u = u->Front();
    return static_cast<TrainDUnitClass*>(u);
}

CarriageDUnitClass* CarriageDUnitClass::Last() {
    CarriageDUnitClass* u = this;
    for (int guard = 0; u->Behind() && guard < kChainLimit; ++guard)
        u = u->Behind();
    return u;
}

float CarriageDUnitClass::GetSpeed() {
    // The speed of the unit at the head of the chain, walked up without a call per carriage.
    const CarriageDUnitClass* head = this;
    while (const CarriageDUnitClass* front = head->Front())
        head = front;
    return head->speed;
}

// Answers with the head's `state`, whereas the stepping code uses each unit's own field. The two
// can differ while a train lies across tracks whose ends are numbered the other way round.
int CarriageDUnitClass::GetState() {
    return Front() ? Front()->GetState() : state;
}

int CarriageDUnitClass::GetDirectionCount() {
    return kind ? kind->GetDirectionCount(engine != nullptr) : 32;
}

int CarriageDUnitClass::GetLength() {
    return kind ? kind->GetLength(engine != nullptr) : 19;
}

int CarriageDUnitClass::GetWidth() {
    return kind ? kind->GetWidth(engine != nullptr) : 5;
}

// The length is handed back whole and only the width is halved. Either pointer may be null.
void CarriageDUnitClass::GetHalfSize(float* length, float* halfWidth) {
    if (length)
        *length = static_cast<float>(GetLength());
    if (halfWidth)
        *halfWidth = static_cast<float>(GetWidth()) / 2;
}

// The direction runs from the unit behind to this one, so a train bends at its joints. The last
// unit has none behind and uses its position before the latest step instead.
int CarriageDUnitClass::GetDirection() {
    const float* from = Behind() ? Behind()->position : reference;
    return TheDirTanTable.QuantizeDirection(from[0], from[1], from[2], position[0], position[1], position[2],
                                            GetDirectionCount());
}

// Searches backwards for a unit standing on `t` and gives the end that unit heads for. If none
// stands there, the last unit's end comes back; a null `t` gives this unit's own.
int CarriageDUnitClass::GetEndOnTrack(const Track* t) {
    if (Behind() && t && t != track)
        return Behind()->GetEndOnTrack(t);
    return state;
}

void CarriageDUnitClass::GetTailPosition(float* out) {
    CarriageDUnitClass* last = Last();
    // After a reversal, the tail counts as lying at the track end the last unit heads for, not at
    // its position.
    if (last->turn.kind == kTurnReverse && last->track) {
        last->track->GetEndPoint(last->state, 0, &out[0], &out[1], &out[2]);
        return;
    }
    out[0] = last->position[0];
    out[1] = last->position[1];
    out[2] = last->position[2];
}

// Moves the unit to `n`. Units with others behind them only change their pointer, because the
// train still lies on the old track until its last unit leaves.
void CarriageDUnitClass::ArriveStation(Track* n) {
    if (n && n != track && track && !Behind()) {
        // The last unit gives back what the train held of the track it leaves.
        Track* t = track;
        const int e = state;
        TrainDUnitClass* eng = GetEngine();
        t->RemoveLockEntry(eng, e);
        // Depart enters a reversed train at both ends of its track, so both entries have to go.
        if (turn.kind == kTurnReverse)
            t->RemoveLockEntry(eng, 1 - e);
        // With a last argument of 1 CanPass gives a reservation back, and a result of 1 means this
        // side had one. Only if the track being left had none is the entry side of `n` tried.
        if (t->CanPass(e, 1, n, eng, 1) == 1) {
            eng->RemoveLock(t, e != 0);
        } else {
            float px, py;
            t->GetEndPoint(e, 0, &px, &py, nullptr);
            const int e2 = n->FarEnd(px, py);
            // A record's group is the end at which the switch lies. Leaving through `e` gives
            // group `e`; entering `n` toward `e2` happens at the opposite end, so e2 = 0 gives
            // group 1 and e2 = 1 gives group 0.
            if (n->CanPass(e2, 0, t, eng, 1) == 1)
                eng->RemoveLock(n, e2 != 1);
        }
    }
    track = n;
}

void CarriageDUnitClass::TargetPoint(float* out) const {
    track->GetEndPoint(state, 1, &out[0], &out[1], &out[2]);
    if (!(std::fabs(out[2] - track->h[1 - state]) <= kSlopeRise))
        TargetOnSlope(const_cast<CarriageDUnitClass*>(this)->GetSpeed(), out);
}

// Bends the target so that height changes only in the middle of a slope. On a slope from 0 to 100
// at speed 2, the unit stays level up to 8, aims at 90 with the upper or lower end's height until
// 87, and then at 100.
void CarriageDUnitClass::TargetOnSlope(float trainSpeed, float* target) const {
    float O[3];
    track->GetEndPoint(1 - state, 1, &O[0], &O[1], &O[2]);
    const float E[3] = {target[0], target[1], target[2]};
    const int a = std::fabs(E[0] - O[0]) > std::fabs(E[1] - O[1]) ? 0 : 1;
    // Level over the first and the last 10 units of a slope.
    if (std::fabs(position[a] - O[a]) < 10 - trainSpeed) {
        // Aiming at the end point but at the starting height keeps the unit level here.
        target[2] = O[2];
    } else if (std::fabs(position[a] - E[a]) > trainSpeed + 11) {
        target[a] = E[a] + (O[a] > E[a] ? 10.0f : -10.0f);
    }
}

Track* CarriageDUnitClass::NextTrack(int end) {
    return track->PickNext(end, GetEngine());
}

// The engine chooses its way at the switch; a carriage asks PickNext with its engine as the key,
// so that it follows.
Track* TrainDUnitClass::NextTrack(int end) {
    return track->PickAtSwitch(end, this);
}

// Makes the arc for the current track from the unit's position, so it has to run after `track`,
// `state` and `position` are set. The record is cleared first, which leaves none for a straight
// track.
void CarriageDUnitClass::PlanPassage() {
    turn = TurnRecord{};
    if (!track)
        return;
    // The way in runs against the heading out of the end behind, the way out along the heading out of
    // the end ahead; only a turn track's two differ.
    const int in = kStepOfHeading[(track->heading[1 - state] + 4) & 7];
    const int out = kStepOfHeading[track->heading[state] & 7];
    if (in == out)
        return;
    MotionPoint from{position[0], position[1], position[2]}, to;
    track->GetEndPoint(state, 1, &to.x, &to.y, &to.z);
    PlanTurn8(from, to, static_cast<uint8_t>(out << 4 | in), GetSpeed(), &turn);
}

// Toward the target inside the current track: round the arc of a turn track, the same arc for every
// unit, as each enters it from the same end point; straight otherwise, stopping at the target.
// Inline in both steps: as calls they doubled the time of a train's step.
[[gnu::always_inline]] inline void CarriageDUnitClass::MoveInsideTrack(const float* target, float distance) {
    // A reversal record also has a radius, but it only marks the train as turned round: the unit
    // still runs straight.
    if (turn.radius != 0 && turn.kind != kTurnReverse) {
        MotionPoint out;
        StepTowards8({position[0], position[1], position[2]}, {target[0], target[1], target[2]}, distance,
                     &out, &turn);
        position[0] = out.x, position[1] = out.y, position[2] = out.z;
        return;
    }
    const float dx = target[0] - position[0], dy = target[1] - position[1], dz = target[2] - position[2];
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Stops on the target instead of overshooting. It also catches d = 0, since the step loops
    // call this only with a distance above zero, so the division below is never by zero.
    if (d <= distance) {
        position[0] = target[0], position[1] = target[1], position[2] = target[2];
    } else {
        const float k = distance / d;
        position[0] += dx * k, position[1] += dy * k, position[2] += dz * k;
    }
}

// Puts the unit exactly on the track's end and takes it to the next track. A result of
// kOnNextTrack lets the caller spend what is left of the step; 0 ends the step and 3 gives the
// train up.
[[gnu::always_inline]] inline int CarriageDUnitClass::PassEnd(const float* end, TrainDUnitClass* eng) {
    position[0] = end[0], position[1] = end[1], position[2] = end[2];
    if (eng && eng->dwell > 0)
        return 0; // stands at the end of its stop
    Track* n = NextTrack(state);
    if (!n || n == track) {
        // An engine at a dead end just halts there and stays alive. `n == track` counts as a dead
        // end, too.
        if (eng) {
            eng->speed = M(12);
            return 0;
        }
        return 3; // the carriage lost its engine's way: the train goes
    }
    const int e2 = n->FarEnd(end[0], end[1]);
    // Entered on the new track before the old entry is given back, so that even an engine without
    // carriages is listed somewhere throughout.
    if (eng)
        n->AddLockEntry(eng, e2);
    // ArriveStation reads the old track and the old `state` to find what to give back, so the new
    // `state` may be stored only afterwards. PlanPassage then needs both new values.
    ArriveStation(n);
    state = static_cast<uint8_t>(e2);
    PlanPassage();
    return kOnNextTrack;
}

// Spends the distance over as many tracks as it covers: with 5 to go and 3 left to the end, the
// unit passes the end and runs 2 into the next track. The guard of 16 tracks stops a step that
// makes no headway.
int CarriageDUnitClass::StepOnTracks(float distance) {
    reference[0] = position[0], reference[1] = position[1], reference[2] = position[2];
    TrainDUnitClass* eng = IsEngine() ? static_cast<TrainDUnitClass*>(this) : nullptr;
    for (int guard = 0; guard < 16 && distance > 0; ++guard) {
        if (!track)
            return 3;
        float E[3], target[3];
        track->GetEndPoint(state, 1, &E[0], &E[1], &E[2]);
        TargetPoint(target);
        const float dE = Distance2D(E[0] - position[0], E[1] - position[1]);
        if (dE > distance) {
            MoveInsideTrack(target, distance);
            return 0;
        }
        distance -= dE;
        if (const int r = PassEnd(E, eng); r != kOnNextTrack)
            return r;
    }
    return 0;
}

// The same walk as StepOnTracks, but with the train's speed passed in, so a carriage need not
// climb the chain for it on a slope.
int CarriageDUnitClass::StepAlong(float distance, float trainSpeed) {
    reference[0] = position[0], reference[1] = position[1], reference[2] = position[2];
    TrainDUnitClass* eng = IsEngine() ? static_cast<TrainDUnitClass*>(this) : nullptr;
    for (int guard = 0; guard < 16 && distance > 0; ++guard) {
        if (!track)
            return 3;
        float E[3];
        track->GetEndPoint(state, 1, &E[0], &E[1], &E[2]);
        const float dE = Distance2DWithin(E[0] - position[0], E[1] - position[1], distance);
        if (dE > distance) {
            float target[3] = {E[0], E[1], E[2]};
            if (!(std::fabs(E[2] - track->h[1 - state]) <= kSlopeRise))
                TargetOnSlope(trainSpeed, target);
            MoveInsideTrack(target, distance);
            return 0;
        }
        distance -= dE;
        if (const int r = PassEnd(E, eng); r != kOnNextTrack)
            return r;
    }
    return 0;
}

// Steps this carriage, then the one behind it, so a 3 from further back reaches the engine.
// TestFlag freezes movement, yet the units are still handed to the sorter.
int CarriageDUnitClass::Update() {
    if (!track)
        return 3;
    if (!TestFlag && Moves(GetSpeed()))
        if (StepOnTracks(GetSpeed()) == 3)
            return 3;
    TheDUnitSorter.Add(this, 60, 60);
    if (Behind())
        return Behind()->Update();
    return 1;
}

int CarriageDUnitClass::Draw() {
    if (!kind)
        return 0;
    POINT pt;
    TheMapView.WorldToScreen(position[0], position[1], position[2], &pt);
    auto step = [](float z) {
        int h = static_cast<int>(z);
        return h > 1 ? h - 1 : h;
    };
    const int t1 = step(position[2]);
    // The layer follows the higher of this unit and the one behind, so a joint on a slope is not
    // drawn too low. At heights 3 and 1 the steps are 2 and 1, and 4 + 2 = 6 is passed on. Only
    // the rear unit's step is capped at 4.
    int t2 = Behind() ? step(Behind()->position[2]) : t1;
    if (t2 > 4)
        t2 = 4;
    if (t2 < t1)
        t2 = t1;
    const float* from = Behind() ? Behind()->position : reference;
    kind->Draw(pt.x, pt.y, from, position, engine != nullptr, 4, 4 + t2);
    return 0;
}

// Checks the chain from the back to the front: 0 means each unit is still on its track, 4 that
// some unit has another track under it, 3 that one has none. A 3 from behind outranks a 4 here.
int CarriageDUnitClass::FindTrack() {
    const int r = Behind() ? Behind()->FindTrack() : 0;
    if (!TheTrainTrackFinder.tracksAt) {
        if (track)
            return r; // no map to ask: a unit still on a live track stays on it
        Trace("WARNING::Track1 == NULL [%.0f %.0f %.0f] \n", position[0], position[1], position[2]);
        return 3;
    }
    Track* found[4];
    int inStation = 0;
    const int n = TheTrainTrackFinder.tracksAt(position[0], position[1], static_cast<int>(position[2]), found,
                                               4, &inStation);
    // Inside a station the unit is accepted whatever tracks were found.
    if (inStation)
        return r;
    for (int i = 0; i < n; ++i)
        if (found[i] == track)
            return r;
    if (n <= 0) {
        Trace("WARNING::Track1 == NULL [%.0f %.0f %.0f] \n", position[0], position[1], position[2]);
        return 3;
    }
    return r == 3 ? 3 : 4;
}

// Drops the engine's locks on the track of this unit and of those behind it.
int CarriageDUnitClass::LeaveTracks() {
    if (track)
        track->ReleaseLocks(GetEngine());
    if (Behind())
        Behind()->LeaveTracks();
    return 1;
}

int CarriageDUnitClass::MoveOnTrack() {
    if (!TheTrainTrackFinder.tracksAt)
        return track ? 0 : 3;
    Track* found[4];
    int inStation = 0;
    const int n = TheTrainTrackFinder.tracksAt(position[0], position[1], static_cast<int>(position[2]), found,
                                               4, &inStation);
    if (inStation && track) {
        track->Lock(this);
    } else {
        // Takes the first track that accepts the lock; a track that refuses is passed over. If all
        // refuse, the train is lost.
        Track* seat = nullptr;
        for (int i = 0; i < n && !seat; ++i)
            if (found[i]->Lock(this))
                seat = found[i];
        if (!seat)
            return 3;
        bool moved = seat != track;
        track = seat;
        // The end ahead is judged from the last movement, `reference` to `position`, because the
        // new track may number its ends differently.
        state = static_cast<uint8_t>(seat->EndAhead(reference[0], reference[1], position[0], position[1]));
        // Already more than 1 unit past that end along the track: the unit belongs to the next track,
        // or it would run back to the end before going on.
        float E[2], O[2];
        seat->GetEndPoint(state, 0, &E[0], &E[1], nullptr);
        seat->GetEndPoint(1 - state, 0, &O[0], &O[1], nullptr);
        const int a = std::fabs(E[0] - O[0]) > std::fabs(E[1] - O[1]) ? 0 : 1;
        // The sign makes "past the end" positive in both directions. With the end at 100 and the
        // start at 0, position 103 gives 3; with the end at 0 and the start at 100, position -3
        // also gives 3.
        if ((position[a] - E[a]) * (E[a] >= O[a] ? 1.0f : -1.0f) > 1) {
            Track* next = NextTrack(state);
            if (!next || next == seat)
                return 3;
            const int e2 = next->FarEnd(E[0], E[1]);
            if (IsEngine())
                next->AddLockEntry(static_cast<TrainDUnitClass*>(this), e2);
            ArriveStation(next);
            state = static_cast<uint8_t>(e2);
            moved = true;
        }
        // The turn record is made to agree with the track the unit now stands on: an arc left over
        // from another track would lead it off the rails.
        if (seat->kind == kTrackTurn && (moved || turn.radius == 0)) {
            PlanPassage();
            if (turn.radius == 0)
                Trace("\n\n ERROR::Track In Turn \n\n");
        } else if (seat->kind != kTrackTurn && turn.radius != 0) {
            PlanPassage();
            if (turn.radius != 0)
                Trace("\n\n ERROR::Turn In Track \n\n");
        }
    }
    if (Behind())
        return Behind()->MoveOnTrack();
    return 0;
}

int CarriageDUnitClass::Location() {
    const int r = FindTrack();
    if (r == 3)
        return 3;
    if (r == 4) {
        // The whole chain lets go before the first unit is seated again; mixed up, a later unit's
        // release could strip a lock just made for an earlier one.
        LeaveTracks();
        if (MoveOnTrack() == 3)
            return 3;
    }
    return 0;
}

// Hangs one carriage behind the last unit, a unit's length against the heading. With heading 1
// (+x), the last unit at x = 100 and length 19, it stands at x = 81.
void CarriageDUnitClass::AddCarriage(int heading, const TurnRecord* turnRecord) {
    CarriageDUnitClass* last = Last();
    const float l = static_cast<float>(last->GetLength());
    float x = last->position[0], y = last->position[1];
    switch (heading & 3) {
    case 0:
        y += l;
        break;
    case 1:
        x -= l;
        break;
    case 2:
        y -= l;
        break;
    default:
        x += l;
        break;
    }
    auto* c = new CarriageDUnitClass(x, y, last->position[2], last->track, kind);
    if (!c)
        return; // a full pool gives a shorter train
    // `engine` holds the unit directly in front, and only the head has none. The new carriage also
    // takes over that unit's track and end.
    c->engine = last;
    c->state = last->state;
    c->reference[0] = x, c->reference[1] = y;
    if (turnRecord)
        c->turn = *turnRecord;
    last->nextOnCell = c;
}

// ---------------------------------------------------------------------------------------------------
// Engines

void* TrainDUnitClass::operator new(std::size_t) noexcept {
    return TrainDUnitPool.New();
}

void TrainDUnitClass::operator delete(void* record) noexcept {
    TrainDUnitPool.Delete(record);
}

// `state` and `carriages` must be set before RebuildCarriages, which copies the one into each
// carriage and builds as many as the other says. Without a line no carriages are built.
TrainDUnitClass::TrainDUnitClass(float x, float y, float z, int heading, int end, int count, Track* t,
                                 TransPath* l, TrainBaseClass* k)
    : CarriageDUnitClass(x, y, z, t, k) {
    line = l;
    currentStop = line ? line->NextStop(nullptr) : nullptr;
    state = static_cast<uint8_t>(end & 1);
    carriages = static_cast<uint8_t>(count);
    RebuildCarriages(heading, nullptr);
    // The track is already set, so this only matters if it is the current stop's: then the dwell
    // begins and the next stop is chosen.
    ArriveStation(track);
    speed = M(13);
    brakingRate = (kind ? kind->speedValue : 1.0f) * M(14);
    wayChanged = 0;
}

TrainDUnitClass::~TrainDUnitClass() {
    ReleaseAllLocks();
    if (track)
        track->ReleaseLocks(this);
    // The carriages go while this object is still an engine, since their destructors climb to it
    // to release their tracks. Clearing the link keeps the base destructor from deleting them
    // again.
    delete Behind();
    nextOnCell = nullptr;
    if (line)
        line->OnTrainRemoved();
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

// Returns null with the list unchanged if either allocation fails; a record whose list node could
// not be made is freed again.
LockDataClass* TrainDUnitClass::AddLock(Track* t, int group, int straight, int branch) {
    auto* r = new LockDataClass(t, static_cast<uint8_t>(group), static_cast<uint8_t>(straight),
                                static_cast<uint8_t>(branch));
    if (!r)
        return nullptr;
    auto* node = new TrackLink(r, lockList);
    if (!node) {
        delete r;
        return nullptr;
    }
    lockList = node;
    return r;
}

// Only forgets the record and leaves the track's switch flags alone, unlike ReleaseAllLocks.
// Callers pair it with a CanPass call that ends in 1.
int TrainDUnitClass::RemoveLock(const Track* t, int group) {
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
    // Every record, however many: one left behind would keep its switch set for good.
    while (TrackLink* node = lockList) {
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

float TrainDUnitClass::CruiseSpeed() const {
    return (kind ? kind->speedValue : 1.0f) * M(11);
}

// Keeps `currentStop` from pointing at a stop that goes away. With a null replacement, the next
// Location call answers 3.
void TrainDUnitClass::ForgetStop(const StopDataClass* stop, StopDataClass* replacement) {
    if (currentStop == stop)
        currentStop = replacement;
}

void TrainDUnitClass::RebuildCarriages(int heading, const TurnRecord* turnRecord) {
    if (!line)
        return;
    // A negative heading keeps the present layout, read from where the unit behind stands. If it
    // is at dx = -19, dy = 0, the train faces +x and heading becomes 1.
    if (heading < 0) {
        const float* p = Behind() ? Behind()->position : reference;
        const float dx = p[0] - position[0], dy = p[1] - position[1];
        if (std::fabs(dx) < std::fabs(dy))
            heading = dy >= 0 ? 0 : 2;
        else
            heading = dx >= 0 ? 3 : 1;
    }
    delete Behind();
    nextOnCell = nullptr;
    for (int i = 0; i < carriages; ++i)
        AddCarriage(heading, turnRecord);
    // Deleting the old carriages releases the engine's locks on their tracks, which may include
    // this one, so the entry is made again if it is gone.
    if (track && !track->HoldsLock(this, state))
        track->AddLockEntry(this, state);
}

void TrainDUnitClass::ArriveStation(Track* n) {
    if (currentStop && line && n && currentStop->GetStation() == n) {
        // An edge track gives a dwell of 100 to 299 updates, other stops 10. The count runs down
        // only once the engine stands at the track's end.
        dwell = n->kind == kTrackEdge ? host::rand() % 200 + 100 : 10;
        line->NoteArrival(currentStop);
        const void* station = currentStop->object;
        const int count = line->StopCount();
        // Skips further stops at the same station: with stops A, A, B, arriving at the first A
        // makes B the next. The count bounds the loop for a line whose stops all share one
        // station.
        for (int i = 0; i < count; ++i) {
            currentStop = line->NextStop(currentStop);
            if (!currentStop || currentStop->object != station)
                break;
        }
    }
    CarriageDUnitClass::ArriveStation(n);
}

// Picks the rate that brings `speed` to `speedLimit` within d less the margin of 10. At speed 4,
// limit 0 and d = 50, the 40 units take 2 * 40 / 4 = 20 updates, so the rate is 4 / 20 = 0.2.
// Within the margin the speed drops at once; if both speeds are near zero the old rate stays,
// avoiding a division by zero.
void TrainDUnitClass::SetBraking(float d) {
    if (d <= kStopMargin) {
        speed = speedLimit;
        return;
    }
    if (speedLimit + speed >= 0.01f)
        brakingRate = (speed - speedLimit) / (2 * (d - kStopMargin) / (speedLimit + speed));
}

// Looks for another train listed on `t` toward end `e` and measures to its tail. `D` is the
// distance already covered before `t`, zero for the engine's own track. With no train found the
// distance comes back as 100.
TrainDUnitClass* TrainDUnitClass::FindTrainAhead(Track* t, int e, float D, float* outDistance) {
    *outDistance = 100;
    if (t->kind == kTrackEdge)
        return nullptr;
    float R[2];
    if (D == 0) {
        R[0] = position[0], R[1] = position[1];
    } else {
        t->GetEndPoint(1 - e, 1, &R[0], &R[1], nullptr);
    }
    float best = 100;
    TrainDUnitClass* taken = nullptr;
    float E[2];
    t->GetEndPoint(e, 1, &E[0], &E[1], nullptr);
    int nodes = 0;
    for (TrackLink* node = t->locks[e]; node && nodes < kAheadNodes; node = node->next, ++nodes) {
        auto* v = static_cast<TrainDUnitClass*>(node->value);
        if (!v || v == this)
            continue;
        float tail[3];
        v->GetTailPosition(tail);
        const float d = Manhattan(tail[0], tail[1], R[0], R[1]) + D;
        const bool platform = t->kind == kTrackBerth;
        // A berth other than the engine's own is taken as soon as another train is listed there,
        // however far off its tail is.
        if (platform && t != track) {
            taken = v;
            best = e == state ? d : D;
            continue;
        }
        // Otherwise a tail must be nearer than the best so far, which starts at 100; on the
        // engine's own berth this test is waived.
        if (!(platform && t == track) && !(d < best))
            continue;
        // For a reversed train, another one counts only if its engine has already left `t` while
        // its unit there heads for the same end.
        if (turn.kind == kTurnReverse) {
            if (v->track == t || v->GetEndOnTrack(t) != state)
                continue;
            R[0] = position[0], R[1] = position[1];
            const float d2 = Manhattan(E[0], E[1], R[0], R[1]) + D;
            if (d2 <= best) {
                taken = v;
                best = d2;
            }
            continue;
        }
        if (t == track && e == state &&
            Manhattan(E[0], E[1], R[0], R[1]) < Manhattan(E[0], E[1], tail[0], tail[1]))
            continue; // it is behind us
        taken = v;
        best = d;
    }
    *outDistance = best;
    return taken;
}

// Walks the way ahead, reserving switches through CanPass with a last argument of 0, until
// something decides the speed limit: a train, a stop, a refused switch, a dead end or 200 clear
// units.
void TrainDUnitClass::ReserveAhead() {
    Track* t = track;
    int e = state;
    float P[2] = {position[0], position[1]};
    float acc = 0;
    Track* stopTrack = currentStop ? currentStop->GetStation() : nullptr;
    for (int i = 0; i < kReserveTracks && t; ++i) {
        float ahead = 0;
        if (FindTrainAhead(t, e, acc, &ahead)) {
            speedLimit = M(12);
            // Aims to halt 60 short of the other tail, and SetBraking keeps 10 more. With a tail
            // 90 away, 30 is passed and braking is spread over 20 units.
            SetBraking(ahead - 60);
            break;
        }
        float Q[2];
        t->GetEndPoint(e, 0, &Q[0], &Q[1], nullptr);
        acc += Manhattan(P[0], P[1], Q[0], Q[1]);
        P[0] = Q[0], P[1] = Q[1];
        // With a stop pending on this track, the walk ends here, so nothing beyond the platform is
        // reserved while the train waits.
        if (dwell > 0) {
            if (speedLimit != M(13)) {
                float L[2];
                track->GetEndPoint(state, 1, &L[0], &L[1], nullptr);
                const float d = Manhattan(position[0], position[1], L[0], L[1]);
                // Half of speed * (speed / rate + 1) is the way covered while braking in single
                // steps, plus 10 spare. At speed 4 and rate 0.2 that is 42 + 10 = 52 units;
                // farther out the train keeps cruising.
                if (d <= 10 + 0.5f * speed * (speed / brakingRate + 1)) {
                    // M(13) still counts as moving, so the train creeps up to the end instead of
                    // standing short of it.
                    speedLimit = M(13);
                    SetBraking(d);
                } else {
                    speedLimit = CruiseSpeed();
                }
            }
            break;
        }
        if (acc > kReserveReach || (stopTrack && t == stopTrack)) {
            speedLimit = CruiseSpeed();
            break;
        }
        Track* n = currentStop ? t->PickToward(e, this, stopTrack) : t->PickAtSwitch(e, this);
        // A result of 1 means the switch is refused. The leaving side of `t` is asked here and the
        // entry side of `n` below, since a switch can lie at either.
        if (t->CanPass(e, 1, n, this, 0) == 1) {
            speedLimit = M(12);
            SetBraking(acc - 20);
            break;
        }
        if (!n || n == t) {
            if (speedLimit != M(12)) {
                speedLimit = M(13);
                SetBraking(acc);
            }
            break;
        }
        const int e2 = n->FarEnd(Q[0], Q[1]);
        if (n->CanPass(e2, 0, t, this, 0) == 1) {
            speedLimit = M(12);
            SetBraking(acc - 20);
            break;
        }
        t = n;
        e = e2;
    }
    // A train that is held up and nearly standing gives back what it reserved ahead, or it would
    // keep others off switches it cannot use.
    if (speed <= M(13) && speedLimit == M(12))
        UnLockAll();
}

// Follows the way ReserveAhead took, for up to 200 units, and gives back the switches it has
// records for.
void TrainDUnitClass::UnLockAll() {
    Track* t = track;
    int e = state;
    float P[2] = {position[0], position[1]};
    float acc = 0;
    int i = 0;
    for (; i < kReleaseTracks && t; ++i) {
        float Q[2];
        t->GetEndPoint(e, 0, &Q[0], &Q[1], nullptr);
        acc += Manhattan(P[0], P[1], Q[0], Q[1]);
        P[0] = Q[0], P[1] = Q[1];
        if (acc > kReserveReach)
            return;
        Track* n = t->PickAtSwitch(e, this);
        if (FindLock(t, e != 0)) {
            RemoveLock(t, e != 0);
            t->CanPass(e, 1, n, this, 1);
        }
        if (!n || n == t || n == track)
            return;
        const int e2 = n->FarEnd(Q[0], Q[1]);
        // A switch entered within 20 units stays reserved, as the train is practically on it.
        if (acc > 20 && FindLock(n, e2 != 1)) {
            RemoveLock(n, e2 != 1);
            n->CanPass(e2, 0, t, this, 1);
        }
        t = n;
        e = e2;
    }
    if (i >= kReleaseTracks)
        Trace("[UnLockAll] ERROR:Fine Track too Many!!\n");
}

// Readies the train to leave its stop. A 0 makes Update answer 3, so the train goes; this happens
// if the line has no second stop, runs too many trains, or no way leads on.
int TrainDUnitClass::Depart() {
    if (!currentStop || !line || !track)
        return 0;
    if (!line->Stop(1))
        return 0;
    // At any platform of the first stop's station that the line stops at, not only the first stop's.
    StopDataClass* first = line->Stop(0);
    bool atFirst = false;
    for (int i = 0; first && i < line->StopCount() && !atFirst; ++i) {
        const StopDataClass* s = line->Stop(i);
        atFirst = s->object == first->object && s->GetStation() == track;
    }
    if (atFirst) {
        if (line->running > line->trainCount)
            return 0; // the line runs more trains than it should: this one retires
        // A changed carriage count is taken up only at the first stop's station; the rebuild below
        // puts it into effect.
        carriages = static_cast<uint8_t>(line->carriages);
    }
    Track* target = currentStop->GetStation();
    int r[2];
    for (int end = 0; end < 2; ++end)
        r[end] = track->FindPath(target, end, nullptr, nullptr, 1);
    if (r[0] >= kNoWay && r[1] >= kNoWay)
        return 0;
    // Favours going on over turning round: 120 ahead becomes 80 and beats 90 behind, while 150
    // becomes 100 and loses. A missing way is not scaled, or it would drop below kNoWay and look
    // usable.
    if (r[state] < kNoWay)
        r[state] = r[state] * 2 / 3;
    const int best = r[0] < r[1] ? 0 : 1;
    brakingRate = (kind ? kind->speedValue : 1.0f) * M(14);
    speedLimit = CruiseSpeed();
    if (best == state) {
        RebuildCarriages(-1, nullptr);
        return 1;
    }
    // Reverse: the engine takes the tail's place and the carriages are laid out behind it again.
    state = static_cast<uint8_t>(best);
    // Worked out before the position is overwritten, as it needs the last movement.
    const int oldHeading = HeadingAlong(position[0] - reference[0], position[1] - reference[1]);
    float a[3], b[3];
    track->GetEndPoint(state, 0, &a[0], &a[1], &a[2]);
    track->GetEndPoint(1 - state, 0, &b[0], &b[1], &b[2]);
    const int heading = HeadingAlong(a[0] - b[0], a[1] - b[1]);
    float tail[3];
    // Read before RebuildCarriages deletes the last unit.
    GetTailPosition(tail);
    position[0] = tail[0], position[1] = tail[1], position[2] = tail[2];
    reference[0] = position[0], reference[1] = position[1], reference[2] = position[2];
    TurnRecord reversal;
    reversal.radius = 1.0f;
    reversal.kind = kTurnReverse;
    // New heading in the high four bits, old one in the low four: turning from 1 to 3 gives 0x31.
    reversal.headings = static_cast<uint8_t>(heading << 4 | (oldHeading & 0x0F));
    float lane[3];
    track->GetEndPoint(state, 1, &lane[0], &lane[1], &lane[2]);
    const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
    reversal.cx = lane[0] + 20.0f * dx[heading];
    reversal.cy = lane[1] + 20.0f * dy[heading];
    turn = reversal;
    RebuildCarriages(heading, &reversal);
    // RebuildCarriages made the entry for the end ahead; this adds the one for the end behind, and
    // ArriveStation removes both when the tail leaves.
    if (!track->HoldsLock(this, 1 - state))
        track->AddLockEntry(this, 1 - state);
    return 1;
}

int TrainDUnitClass::Update() {
    if (!track)
        return 3;
    if (!TestFlag) {
        // Must come first, since the speed change below uses the limit and braking rate it sets.
        ReserveAhead();
        const float accel = (kind ? kind->speedValue : 1.0f) * M(14);
        if (speed <= speedLimit)
            speed = std::fmin(speed + accel, speedLimit);
        else
            speed = std::fmax(speed - brakingRate, speedLimit);
        float E[3];
        track->GetEndPoint(state, 1, &E[0], &E[1], &E[2]);
        const float dE = Distance2D(E[0] - position[0], E[1] - position[1]);
        // Within one step of the end, the engine is put on it and the dwell counts down by one per
        // update. The floor of 0.01 keeps the test true once it stands there.
        if (dwell > 0 && dE <= std::fmax(speed, 0.01f)) {
            reference[0] = position[0], reference[1] = position[1], reference[2] = position[2];
            position[0] = E[0], position[1] = E[1], position[2] = E[2];
            speed = M(12);
            if (--dwell <= 0 && Depart() == 0)
                return 3;
        } else if (Moves(speed)) {
            if ((PlainTrainStep ? StepOnTracks(speed) : StepAlong(speed, speed)) == 3)
                return 3;
        }
    }
    if (track && track->kind == kTrackCrossing) {
        int cx, cy;
        TheMapView.WorldToCell(position[0], position[1], &cx, &cy, nullptr);
        // Movers on the engine's cell at a crossing are reported to the hook; the carriages' cells
        // are not looked at.
        if (TheMapView.GetMovers(cx, cy))
            CrashOnCell(cx, cy, this);
    }
    TheDUnitSorter.Add(this, 60, 60);
    CarriageDUnitClass* c = Behind();
    if (!c)
        return 0;
    if (PlainTrainStep)
        return c->Update();
    // The carriages one after the other, each stepped by the speed the engine has now: nothing a
    // carriage's step does changes it.
    const float s = speed;
    const bool moves = !TestFlag && Moves(s);
    for (; c; c = c->Behind()) {
        if (!c->track || (moves && c->StepAlong(s, s) == 3))
            return 3;
        TheDUnitSorter.Add(c, 60, 60);
    }
    return 1;
}

// Checks the line and the stop on each call, but looks for tracks only after the way was marked as
// changed. A stop the line no longer has is replaced by its first choice.
int TrainDUnitClass::Location() {
    if (!line)
        return 3;
    if (currentStop && !line->HasStop(currentStop))
        currentStop = line->NextStop(nullptr);
    if (!currentStop)
        return 3;
    if (!wayChanged)
        return 0;
    wayChanged = 0;
    // A deleted track leaves the unit without one: it is seated on what lies under it now.
    const int r = CarriageDUnitClass::Location();
    if (r == 3)
        return 3;
    // Old records may name switches that no longer lie under the train, so all are dropped before
    // the walk below takes new ones. Switches ahead of the engine are left to the next
    // ReserveAhead.
    ReleaseAllLocks();
    // Take the reservations under the train again, from its last unit up to the engine.
    CarriageDUnitClass* last = Last();
    Track* t = last->track;
    int e = last->state;
    int i = 0;
    for (; i < kReleaseTracks && t; ++i) {
        if (t == track)
            break;
        Track* n = t->PickNext(e, this);
        if (!n || n == last->track || n == t)
            break;
        t->CanPass(e, 1, n, this, 0);
        float px, py;
        t->GetEndPoint(e, 0, &px, &py, nullptr);
        const int e2 = n->FarEnd(px, py);
        n->CanPass(e2, 0, t, this, 0);
        t = n;
        e = e2;
    }
    if (i >= kReleaseTracks)
        Trace("[Location] ERROR:Find Track too Many!!\n");
    return r;
}

int TrainDUnitClass::SoundUpdate() {
    if (!kind || !track)
        return 0;
    POINT pt;
    TheMapView.WorldToScreen(position[0], position[1], position[2], &pt);
    const int k = track->kind;
    // Passes 1 for a berth or maintenance track, 2 for a crossing and 0 for other tracks.
    kind->PlaySound(pt.x, pt.y, k == kTrackBerth || k == kTrackMaintain ? 1 : (k == kTrackCrossing ? 2 : 0));
    return 0;
}

// The sound is tied to drawing: it is asked for each time the engine is drawn, not in Update.
int TrainDUnitClass::Draw() {
    CarriageDUnitClass::Draw();
    SoundUpdate();
    return 0;
}
