// Bus routes: a named loop of bus stops served by a number of buses of one road-vehicle kind. A route
// is measured by driving a probe bus along its stops; the manager starts buses on every route, keeps
// each bus attached to its own route by the bus's route tag and saves the routes after the rail
// lines in the city file's PATHDATA section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ByteReader;
class ByteWriter;
class CarBaseClass;
class CarDUnitClass;
class StationUnitClass;
class UnitBaseClass;

constexpr int kMaxBusRoutes = 254;
// Steps of a probe bus before the route counts as not connected.
constexpr int kProbeStepLimit = 25001;

// How PATHDATA names the stops and the bus kinds: the city file installs its tables here. Until it
// does, stops are named by their pool slots and kinds by their place in the car kind table.
struct BusFileIndex {
    uint16_t (*stationToIndex)(const UnitBaseClass* station);
    UnitBaseClass* (*indexToStation)(uint16_t index);
    uint16_t (*kindToIndex)(const CarBaseClass* kind);
    CarBaseClass* (*indexToKind)(uint16_t index);
};
extern BusFileIndex TheBusFileIndex;

// The line editor's open flag: while it is open no route has surplus buses.
extern bool BusEditorOpen;

// What the line editor shows, kept from one visit to the next and reset when the routes are cleared:
// the overview's zoom level (-1 never set) and top-left cell, the overlay boxes (line load, elevated
// load, current line) and the data-view, demand and list choices.
struct LineEditorView {
    int32_t level = -1, left = 0, top = 0;
    int32_t overlays[3] = {0, 0, 1};
    int32_t dataView = 0, demand = 0, list = 0;
};
extern LineEditorView TheLineEditorView;

class BusPath {
public:
    BusPath();
    virtual ~BusPath() = default;
    BusPath(const BusPath&) = delete;
    BusPath& operator=(const BusPath&) = delete;

    // 1 when the stop was kept; a stop that leaves a route of two or more stops unmeasurable is
    // refused with a notice and taken out again (0).
    int AddStop(UnitBaseClass* stop);
    int InsertStop(UnitBaseClass* stop, int index);
    // 0 when the player kept the stop after being asked.
    int RemoveStop(int index);
    void RemoveStopsOf(const UnitBaseClass* stop);
    UnitBaseClass* GetStop(int i) const;
    int StopCount() const { return static_cast<int>(stops.size()); }
    // The stop after stop index i, round the loop.
    int NextIndex(int i) const { return stops.empty() ? 0 : (i + 1) % StopCount(); }

    int BusLength() const;
    float BusSpeed() const;
    int MaxBuses() const;
    int SetBusCount(int n);
    // 'O' when a probe bus reached every stop after the first, 'X' when not (length 0).
    char CalcLength();
    // Drives a probe bus along the stops as CalcLength does, handing every piece of road it takes
    // between two stops to `leg` (tiles). 1 when the last stop was reached, 2 when more than
    // `stepLimit` steps were taken, 0 when the road ends first.
    int TraceRoute(void (*leg)(void* context, int x0, int y0, int x1, int y1), void* context, int stepLimit);
    // Starts a bus when one is due; answers it, or none.
    CarDUnitClass* UpdateBuses(int ignored, int periodic);
    // The interval between two starts in timer ticks; 0 when the route runs no bus.
    int LaunchInterval() const;
    int HasSurplusBuses() const;
    int32_t TransitValue() const;
    int32_t BusValue() const;
    void Save(ByteWriter& out) const;
    // False (logged) on a short record or one naming a stop that is not a bus stop.
    bool Load(ByteReader& in);

    // This route's place in the manager, which buses carry as their route tag; -1 when not listed.
    int Index() const;
    // A bus of the route has reached stop index i: the first arrival at each stop since the stops
    // last changed is logged, which shows that a new or edited route is served.
    void NoteArrival(int i);

    std::vector<UnitBaseClass*> stops; // not owned
    CarBaseClass* kind = nullptr;
    uint32_t busCount = 0;
    uint32_t running = 0;
    char name[32] = {};
    int32_t length = 0;
    int32_t launchCounter = 0;

private:
    uint32_t arrived_ = 0; // the stops (the first 32) served since the stops or count changed; not saved

    char Walk(void (*leg)(void*, int, int, int, int), void* context, int stepLimit, int32_t* walked,
              int* steps);
};

class BusPathManager {
public:
    BusPathManager() = default;
    ~BusPathManager();
    BusPathManager(const BusPathManager&) = delete;
    BusPathManager& operator=(const BusPathManager&) = delete;

    // None when the list is full.
    BusPath* NewPath();
    int GetCount() const { return static_cast<int>(paths.size()); }
    BusPath* GetPath(int i) const {
        return i >= 0 && i < GetCount() ? paths[static_cast<size_t>(i)] : nullptr;
    }
    int IndexOf(const BusPath* path) const;
    // The route's buses go with it; the buses of later routes follow their routes down one place.
    void DeletePathAt(int index);
    void RemoveStopsOf(const UnitBaseClass* stop);
    void Clear();
    void ResetBusCounts();
    void UpdateBuses();
    int32_t TotalBusValue() const;
    void Save(ByteWriter& out) const;
    // False (logged) on a bad record; the routes read before it are kept.
    bool Load(ByteReader& in);
    // Steps over the routes' records without making a route (see TransPathManager::Skip).
    static bool Skip(ByteReader& in);

    std::vector<BusPath*> paths; // owned
};

extern BusPathManager TheBusPathManager;
// The line editor's remembered route selection, reset when the routes are cleared.
extern int BusEditorSelection;

// The cars' seams for buses: route count, stop handling and the running counts.
void InstallBusServices();
// Whether tile (x, y) is at the stop: on it or on the road just in front of it.
bool BusAtStop(UnitBaseClass* stop, int x, int y);
// The road cell a bus starts from at a stop; false when the stop has no road beside it.
bool BusStopEntrance(UnitBaseClass* stop, int* x, int* y);
