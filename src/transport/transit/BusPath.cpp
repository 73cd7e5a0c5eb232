/*
 * Keeps the bus routes: ordered lists of stops with a wanted bus count, a measured length and a
 * count of running buses. A route is measured by sending a probe bus along the real roads from
 * stop to stop, and the length found this way sets how many buses fit and how far apart they
 * start. Running buses refer to their route by its position in the manager's list, stored in the
 * car's tag, so deleting a route has to renumber the cars. The cars call back through
 * TheCarServices to get their next stop and to report that they are gone.
 */
#include "transport/transit/BusPath.h"

#include "host/Random.h"
#include "platform/DebugLog.h"
#include "platform/memory/Pool.h"
#include "transport/transit/RebuildMemo.h"
#include "transport/transit/TransPath.h"
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/CarDUnitClass.h"
#include "world/mapview/MapView.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

BusPathManager TheBusPathManager;

namespace {

// Set wherever the routes are linked in: a stop that leaves takes its route stops with it.
const bool kStopLeavesRoutes = [] {
    TheStationHooks.leaveBusRoutes = [](StationUnitClass* station) {
        TheBusPathManager.RemoveStopsOf(station);
    };
    return true;
}();

} // namespace
int BusEditorSelection = -1;
bool BusEditorOpen = false;
LineEditorView TheLineEditorView;

namespace {

constexpr int kNameBytes = 30;
constexpr int kMinBuses = 2;
constexpr int kMaxBuses = 20;
constexpr int kBusSpacing = 100;
constexpr int kRemoveSpacing = 45;
constexpr int kDefaultBusLength = 9;
constexpr int kDefaultTransitValue = 4000;
constexpr int kDefaultBusValue = 3;
// How far from a stop's area a bus on the road in front of it still counts as at the stop: a
// two-lane road puts its far lane two cells out.
constexpr int kStopReach = 2;
// Walk gives up on the fifth step in a row that leaves the probe on the same cell.
constexpr int kProbeStandLimit = 4;

// While a probe bus measures a route it must not change the stop handling or running counts.
CarDUnitClass* Probe = nullptr;

// A kind that is not in the loaded table answers Pool::None, the same value Save writes for a
// route without a kind.
uint16_t KindIndex(const CarBaseClass* kind) {
    for (int i = 0; i < CarKindCount; ++i)
        if (CarKinds[i] == kind)
            return static_cast<uint16_t>(i);
    return Pool::None;
}

CarBaseClass* KindAt(uint16_t index) {
    return index < CarKindCount ? CarKinds[index] : nullptr;
}

StationUnitClass* AsStop(UnitBaseClass* u) {
    return u && u->type == UnitBaseClass::Station ? static_cast<StationUnitClass*>(u) : nullptr;
}

bool IsBusStop(UnitBaseClass* u) {
    const StationUnitClass* s = AsStop(u);
    if (!s)
        return false;
    const int c = s->GetCategory();
    return c == StationTypeBase::kBusStopGrade3 || c == StationTypeBase::kBusStop;
}

void Area(UnitBaseClass* stop, TilePoint16* a, TilePoint16* b) {
    *a = *b = TilePoint16{0, 0};
    if (stop)
        stop->GetArea(a, b);
}

// Halves round down for map coordinates: an area from 10 to 11 has its centre at 10.
void Centre(UnitBaseClass* stop, int* x, int* y) {
    TilePoint16 a, b;
    Area(stop, &a, &b);
    *x = (a.x + b.x) / 2;
    *y = (a.y + b.y) / 2;
}

// The cell test comes first, so GetCode is asked only about cells that exist.
bool IsRoad(int x, int y) {
    return TheMapView.Cell(x, y) && TheMapView.GetCode(x, y, nullptr) == 3;
}

void Notice(const char* text) {
    LineNoticeBox(text, 0);
}

// The cars' seams.
int RouteCount() {
    return TheBusPathManager.GetCount();
}

// Called for a bus to settle where it heads next. Away from its stop it keeps its course; at the
// stop, or when the stop is null, it either ends its run or moves on to the index NextIndex gives.
// The probe is turned away because Walk sets its destinations itself.
void NextStop(CarDUnitClass* bus, int x, int y) {
    if (bus == Probe)
        return;
    BusPath* route = TheBusPathManager.GetPath(bus->tag);
    if (!route || route->stops.empty())
        return;
    UnitBaseClass* stop = route->GetStop(bus->stopIndex);
    if (stop && !BusAtStop(stop, x, y)) {
        // The bus has come to its destination cell without being at the stop, so it is aimed
        // afresh at the centre of the stop's area.
        if (x == bus->destination[0] && y == bus->destination[1]) {
            int cx, cy;
            Centre(stop, &cx, &cy);
            bus->destination[0] = static_cast<int16_t>(cx);
            bus->destination[1] = static_cast<int16_t>(cy);
        }
        return;
    }
    // A new bus stands at the stop it sets off from: on a route between two termini every run
    // starts at the first stop and no bus ever arrives there.
    if (stop)
        route->NoteArrival(bus->stopIndex);
    // Only a grade 3 stop at either end of the list ends a run: with four stops that is index 0 or
    // 3, while the same kind of stop at index 1 or 2 is passed like the others. Excluding new
    // buses keeps one that has just been launched at the first stop from finishing there.
    const bool ends = stop && bus->state != kCarNew && AsStop(stop) &&
                      AsStop(stop)->GetCategory() == StationTypeBase::kBusStopGrade3 &&
                      (bus->stopIndex == 0 || bus->stopIndex == route->StopCount() - 1);
    if (ends) {
        bus->state = kCarFinished; // a run ends at a terminus stop
        return;
    }
    bus->stopIndex = static_cast<uint8_t>(route->NextIndex(bus->stopIndex));
    UnitBaseClass* next = route->GetStop(bus->stopIndex);
    if (!next)
        return;
    // Heading for index 1 means a run is starting from the first stop. Surplus buses retire here
    // and a changed vehicle kind is taken up here, so neither happens halfway along the route.
    if (bus->stopIndex == 1) {
        if (route->HasSurplusBuses())
            bus->state = kCarFinished;
        if (route->kind)
            bus->kind = route->kind;
    }
    int cx, cy;
    Centre(next, &cx, &cy);
    bus->destination[0] = static_cast<int16_t>(cx);
    bus->destination[1] = static_cast<int16_t>(cy);
    // Testing for the driving state keeps a bus marked finished just above from being set going
    // again.
    if (bus->state == kCarDriving)
        bus->state = kCarLeavingStop;
}

// Takes a bus off its route's running count, which lets UpdateBuses launch another. While a probe
// exists the call is ignored, since Walk never counted the probe in.
void BusGone(int tag) {
    if (Probe)
        return;
    if (BusPath* route = TheBusPathManager.GetPath(tag); route && route->running > 0)
        --route->running;
}

} // namespace

// Save and Load translate between pointers and file indices through this table of functions, not
// by calling the lookups directly.
BusFileIndex TheBusFileIndex{StationPoolIndex, StationAtPoolIndex, KindIndex, KindAt};

void InstallBusServices() {
    TheCarServices.busRouteCount = RouteCount;
    TheCarServices.nextStop = NextStop;
    TheCarServices.busGone = BusGone;
}

// For a stop covering (10,10) to (11,11), the cell (10,13) counts as straight out from a face and
// (12,12) as touching a corner, but (12,13) is neither.
bool BusAtStop(UnitBaseClass* stop, int x, int y) {
    if (!stop)
        return false;
    TilePoint16 a, b;
    Area(stop, &a, &b);
    // Straight out from one of its faces, or on a cell touching it: a bus further along the road
    // has not reached it yet.
    const bool besideX = x >= a.x && x <= b.x && y >= a.y - kStopReach && y <= b.y + kStopReach;
    const bool besideY = y >= a.y && y <= b.y && x >= a.x - kStopReach && x <= b.x + kStopReach;
    const bool touching = x >= a.x - 1 && x <= b.x + 1 && y >= a.y - 1 && y <= b.y + 1;
    return besideX || besideY || touching;
}

bool BusStopEntrance(UnitBaseClass* stop, int* x, int* y) {
    StationUnitClass* s = AsStop(stop);
    if (!s)
        return false;
    TilePoint16 a, b;
    s->GetArea(&a, &b);
    // The road in front of the stop's face first, then any road round it, nearest ring first.
    static constexpr int kFront[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    // Directions 0 and 1 step out from the low corner towards smaller x or y, 2 and 3 from the
    // high corner towards larger ones. For an area (10,10) to (11,11), direction 2 tries (12,11).
    const int d = s->direction & 3;
    const TilePoint16 corner = d >= 2 ? b : a;
    const int fx = corner.x + kFront[d][0], fy = corner.y + kFront[d][1];
    if (IsRoad(fx, fy)) {
        *x = fx, *y = fy;
        return true;
    }
    // Ring 0 is the outline of the stop's own area, and each further ring lies one cell out.
    // Within a ring the first road cell in row order wins.
    for (int r = 0; r <= kStopReach; ++r)
        for (int ty = a.y - r; ty <= b.y + r; ++ty)
            for (int tx = a.x - r; tx <= b.x + r; ++tx) {
                const bool onRing = tx == a.x - r || tx == b.x + r || ty == a.y - r || ty == b.y + r;
                if (onRing && IsRoad(tx, ty)) {
                    *x = tx, *y = ty;
                    return true;
                }
            }
    return false;
}

// ---------------------------------------------------------------------------------------------------

BusPath::BusPath() {
    // The number runs from 0 to 999 and is not compared with other routes, so two routes can share
    // a name.
    std::snprintf(name, sizeof name, "%d路", host::rand() % 1000);
}

UnitBaseClass* BusPath::GetStop(int i) const {
    return i >= 0 && i < StopCount() ? stops[static_cast<size_t>(i)] : nullptr;
}

int BusPath::Index() const {
    return TheBusPathManager.IndexOf(this);
}

int BusPath::AddStop(UnitBaseClass* stop) {
    return InsertStop(stop, StopCount());
}

// Index StopCount() appends. The stop goes in first and is taken out again if the changed route
// cannot be driven, so a refused insertion leaves stops and length as they were. A lone first stop
// is accepted unmeasured, as there is nothing to drive to yet.
int BusPath::InsertStop(UnitBaseClass* stop, int index) {
    if (!stop || index < 0 || index > StopCount())
        return 0;
    const int32_t old = length;
    stops.insert(stops.begin() + index, stop);
    // The arrival bits are numbered by stop index, and an insertion shifts the indices behind it.
    arrived_ = 0;
    if (StopCount() >= 2 && CalcLength() == 'X') {
        Notice("無法指定，可能是路線未連接或距離過長。");
        stops.erase(stops.begin() + index);
        length = old;
        return 0;
    }
    return 1;
}

int BusPath::RemoveStop(int index) {
    if (index < 0 || index >= StopCount())
        return 0;
    const int32_t old = length;
    UnitBaseClass* stop = stops[static_cast<size_t>(index)];
    stops.erase(stops.begin() + index);
    arrived_ = 0;
    // With fewer than two stops left, or no drivable way through, the removal stands and length
    // stays 0. The bus limit is then not applied, as it would be worked out from that 0.
    if (CalcLength() == 'X')
        return 1;
    // The spacing here is tighter than in MaxBuses, so shortening a route does not cut its buses
    // at once. With the default bus, length 60 allows 11 buses at most (1200 / 109); shortened to
    // 30 it still holds 11 (600 / 54).
    const int limit = length * 20 / (BusLength() + kRemoveSpacing);
    if (limit < static_cast<int>(busCount)) {
        char text[240];
        std::snprintf(text, sizeof text, "移除後路線長度只能容納[%d]輛公車\n是否確定要移除？", limit);
        if (LineNoticeBox(text, 1) != 1) {
            // Without a confirming answer both the stop and the old length come back, because
            // CalcLength has already overwritten the length.
            length = old;
            stops.insert(stops.begin() + index, stop);
            return 0;
        }
        busCount = static_cast<uint32_t>(std::max(limit, 0));
    }
    return 1;
}

// One stop may appear several times in a route, so every entry for it goes. Pointers are only
// compared, and the station itself is not read.
void BusPath::RemoveStopsOf(const UnitBaseClass* stop) {
    stops.erase(std::remove(stops.begin(), stops.end(), stop), stops.end());
    arrived_ = 0;
}

// Logs the first arrival at each stop. The bits fit 32 stops; a higher index returns early because
// shifting a 32-bit value that far is undefined.
void BusPath::NoteArrival(int i) {
    if (i < 0 || i >= StopCount() || i >= 32 || (arrived_ & (1u << i)))
        return;
    arrived_ |= 1u << i;
    DebugLog("Bus route %.32s: first bus at stop %d of %d (%u buses)\n", name, i + 1, StopCount(), busCount);
}

int BusPath::BusLength() const {
    return kind && kind->length ? kind->length : kDefaultBusLength;
}

float BusPath::BusSpeed() const {
    return kind ? kind->speedValue : 1.0f;
}

// A length of 60 with the default bus gives 1200 / 109, or 11. The clamp means that even a route
// of length 0 may have two buses.
int BusPath::MaxBuses() const {
    const int n = length * 20 / (BusLength() + kBusSpacing);
    return std::clamp(n, kMinBuses, kMaxBuses);
}

// Answers 1 when the count is taken and 0 when it is refused, with the old count kept. Zero is
// accepted, and UpdateBuses then launches nothing on its periodic calls.
int BusPath::SetBusCount(int n) {
    const int limit = MaxBuses();
    if (n < 0)
        return 0;
    if (n > limit) {
        char text[160];
        std::snprintf(text, sizeof text, "路線長度只能容納[%d]輛公車", limit);
        Notice(text);
        return 0;
    }
    // The log tells each stop again for the buses of the new count.
    if (busCount != static_cast<uint32_t>(n))
        arrived_ = 0;
    busCount = static_cast<uint32_t>(n);
    return 1;
}

// Answers 'O' when the probe reached the last stop, otherwise 'X' with length left at 0. A
// successful walk counts as at least 1 even if the probe never changed cell, so 0 always means not
// measured.
char BusPath::CalcLength() {
    length = 0;
    int32_t walked = 0;
    const char result = Walk(nullptr, nullptr, kProbeStepLimit, &walked, nullptr);
    if (result == 'O')
        length = std::max<int32_t>(walked, 1);
    return result;
}

// Answers 1 for a complete route, 2 when the step limit ran out and 0 when the way is broken. Walk
// gets one step more than the limit to tell the last two apart: with a limit of 100, running out
// leaves 101 steps, while a probe that gets stuck breaks off at 100 or fewer.
int BusPath::TraceRoute(void (*leg)(void* context, int x0, int y0, int x1, int y1), void* context,
                        int stepLimit) {
    if (StopCount() < 2)
        return 0;
    int steps = 0;
    const char result = Walk(leg, context, stepLimit + 1, nullptr, &steps);
    if (result == 'O')
        return 1;
    return steps > stepLimit ? 2 : 0;
}

// Drives a probe bus through all the stops, jumping from way point to way point without the normal
// movement. Distance is summed as cell steps in x plus y. The out values are written only once a
// probe has run, so callers set them beforehand.
char BusPath::Walk(void (*leg)(void*, int, int, int, int), void* context, int stepLimit, int32_t* walkedOut,
                   int* stepsOut) {
    if (StopCount() < 2)
        return 'X';
    int x, y;
    if (!BusStopEntrance(stops[0], &x, &y))
        return 'X';
    int tx, ty;
    Centre(stops[1], &tx, &ty);
    const int tag = Index();
    // A route outside the manager measures as a bus of no route.
    Probe = new CarDUnitClass(x, y, tx, ty, static_cast<uint8_t>(tag >= 0 ? tag : kNoBusRoute), kind);
    if (!Probe)
        return 'X';
    CarDUnitClass* probe = Probe;
    int target = 1;
    int standing = 0;
    int32_t walked = 0;
    char result = 'X';
    int step = 0;
    // A probe that stops (state 5) has lost its road: only reaching the last stop measures a route.
    for (; step < stepLimit && probe->state != kCarFinished; ++step) {
        int nx, ny;
        probe->GetScreenPosition(&nx, &ny);
        // A probe whose way point no longer moves stands at a road's end.
        if (nx == x && ny == y && ++standing > kProbeStandLimit)
            break;
        if (nx != x || ny != y)
            standing = 0;
        walked += std::abs(nx - x) + std::abs(ny - y);
        // The old position has to be copied to reference before the way point overwrites it.
        std::memcpy(probe->reference, probe->position, sizeof probe->position);
        std::memcpy(probe->position, probe->wayPoint, sizeof probe->position);
        const int px = x, py = y;
        x = nx, y = ny;
        // Reaching a stop only moves the target on by one; the last stop ends the walk. The new
        // destination is set before FindNextWay is called for the next step.
        if (BusAtStop(stops[static_cast<size_t>(target)], x, y)) {
            if (++target >= StopCount()) {
                result = 'O';
                break;
            }
            Centre(stops[static_cast<size_t>(target)], &tx, &ty);
            probe->destination[0] = static_cast<int16_t>(tx);
            probe->destination[1] = static_cast<int16_t>(ty);
        } else if (leg) {
            leg(context, px, py, x, y);
        }
        probe->FindNextWay(x, y);
    }
    // Probe stays set until the delete is done, so a busGone call raised meanwhile leaves the
    // running counts alone.
    delete probe;
    Probe = nullptr;
    if (walkedOut)
        *walkedOut = walked;
    if (stepsOut)
        *stepsOut = step;
    return result;
}

// The wait between launches, counted in periodic UpdateBuses calls. Length 60 with 3 buses gives
// 60 / 3.9 * 10, cut to 153; a speed of 2 makes it 76. Zero buses and speeds near zero are kept
// out of the divisions.
int BusPath::LaunchInterval() const {
    if (busCount == 0)
        return 0;
    int interval = static_cast<int>(static_cast<double>(length) / (busCount * 1.3) * 10.0);
    const float speed = BusSpeed();
    if (speed > 0.01f)
        interval = static_cast<int>(interval / speed);
    return interval;
}

CarDUnitClass* BusPath::UpdateBuses(int, int periodic) {
    if (periodic) {
        // An empty route launches without waiting. Once the counter has reached the interval it
        // stays there while the route is full, so a bus that leaves is replaced on the next call.
        if (running > 0 && busCount != 0 && launchCounter < LaunchInterval()) {
            ++launchCounter;
            return nullptr;
        }
        if (running >= busCount)
            return nullptr;
    }
    if (StopCount() < 2)
        return nullptr;
    // The tag is how a bus finds its route again, so a route outside the manager launches none.
    const int tag = Index();
    int x, y;
    if (tag < 0 || !BusStopEntrance(stops[0], &x, &y))
        return nullptr;
    TilePoint16 a, b;
    Area(stops[1], &a, &b);
    auto* bus = new CarDUnitClass(x, y, a.x, a.y, static_cast<uint8_t>(tag), kind);
    if (!bus)
        return nullptr;
    ++running;
    launchCounter = 0;
    return bus;
}

// While the editor is open no bus counts as surplus, so lowering the count there does not retire
// buses yet.
int BusPath::HasSurplusBuses() const {
    return !BusEditorOpen && running > busCount ? 1 : 0;
}

int32_t BusPath::TransitValue() const {
    return static_cast<int32_t>(busCount) * (kind ? kind->firstValue : kDefaultTransitValue);
}

int32_t BusPath::BusValue() const {
    return static_cast<int32_t>(busCount) * (kind ? kind->thirdValue : kDefaultBusValue);
}

// The record is a 30-byte name padded with zeros, the kind index, the bus count, the number of
// stops and one 16-bit index per stop. Load and Skip read the same order and widths, so the three
// must change together.
void BusPath::Save(ByteWriter& out) const {
    char stored[kNameBytes] = {};
    std::memcpy(stored, name, std::min(sizeof stored, strnlen(name, sizeof name)));
    out.Raw(stored, sizeof stored);
    out.U16(kind ? TheBusFileIndex.kindToIndex(kind) : Pool::None);
    out.U32(busCount);
    out.U16(static_cast<uint16_t>(stops.size()));
    for (const UnitBaseClass* s : stops)
        out.U16(TheBusFileIndex.stationToIndex(s));
}

bool BusPath::Load(ByteReader& in) {
    char stored[kNameBytes];
    in.Raw(stored, sizeof stored);
    std::memset(name, 0, sizeof name);
    std::memcpy(name, stored, sizeof stored);
    const uint16_t kindIndex = in.U16();
    const uint32_t buses = in.U32();
    const unsigned count = in.U16();
    // One test after the fixed part covers all the reads above it, before the kind, bus count or
    // stops of the route are touched.
    if (in.Failed()) {
        DebugLog("Bus route cut short\n");
        return false;
    }
    // An unknown vehicle kind or too many buses is logged and put right, whereas a bad stop
    // further down refuses the whole route.
    kind = kindIndex == Pool::None ? nullptr : TheBusFileIndex.indexToKind(kindIndex);
    if (kindIndex != Pool::None && !kind)
        DebugLog("Bus route %s: vehicle kind %u not found, runs the default bus\n", name, kindIndex);
    if (buses > kMaxBuses)
        DebugLog("Bus route %s: %u buses, kept to %d\n", name, buses, kMaxBuses);
    busCount = std::min<uint32_t>(buses, kMaxBuses);
    stops.clear();
    for (unsigned k = 0; k < count; ++k) {
        const uint16_t index = in.U16();
        if (in.Failed()) {
            DebugLog("Bus route %s: stops cut short\n", name);
            return false;
        }
        UnitBaseClass* stop = TheBusFileIndex.indexToStation(index);
        if (!IsBusStop(stop)) {
            DebugLog("Bus route %s: stop %u names no bus stop\n", name, index);
            return false;
        }
        stops.push_back(stop);
    }
    // The length is not in the record, so it is measured again on the current map, which must
    // already have its roads and stations. A route that cannot be driven still loads, with length
    // 0.
    CalcLength();
    return true;
}

// ---------------------------------------------------------------------------------------------------

BusPathManager::~BusPathManager() {
    Clear();
}

BusPath* BusPathManager::NewPath() {
    if (GetCount() >= kMaxBusRoutes)
        return nullptr;
    paths.push_back(new BusPath());
    return paths.back();
}

int BusPathManager::IndexOf(const BusPath* path) const {
    const auto it = std::find(paths.begin(), paths.end(), path);
    return it == paths.end() ? -1 : static_cast<int>(it - paths.begin());
}

// Tags are positions in paths, so this route's buses go and those of later routes move down by
// one: with four routes, deleting 1 turns tags 2 and 3 into 1 and 2. Tags at or above the count
// belong to no route and stay. The cars are handled before the erase, while each tag still names
// its own route.
void BusPathManager::DeletePathAt(int index) {
    BusPath* route = GetPath(index);
    if (!route)
        return;
    const int count = GetCount();
    for (void* p = CarDUnitPool.First(); p; p = CarDUnitPool.Next()) {
        auto* car = static_cast<CarDUnitClass*>(p);
        if (car->tag == index)
            delete car;
        else if (car->tag > index && car->tag < count)
            --car->tag; // its route moves down one place
    }
    TheRebuildMemo.Forget(route);
    paths.erase(paths.begin() + index);
    delete route;
}

void BusPathManager::RemoveStopsOf(const UnitBaseClass* stop) {
    for (BusPath* p : paths)
        p->RemoveStopsOf(stop);
}

void BusPathManager::Clear() {
    // Taking the last route each time means no car's tag has to be renumbered.
    while (!paths.empty())
        DeletePathAt(GetCount() - 1);
    BusEditorSelection = -1;
    TheLineEditorView = LineEditorView{};
}

// Rebuilds the running counts from the cars that actually exist, leaving out those whose tag names
// no route.
void BusPathManager::ResetBusCounts() {
    for (BusPath* p : paths)
        p->running = 0;
    for (void* p = CarDUnitPool.First(); p; p = CarDUnitPool.Next()) {
        const int tag = static_cast<CarDUnitClass*>(p)->tag;
        if (tag < GetCount())
            ++paths[static_cast<size_t>(tag)]->running;
    }
}

void BusPathManager::UpdateBuses() {
    for (int i = 0; i < GetCount(); ++i)
        paths[static_cast<size_t>(i)]->UpdateBuses(0, 1);
}

int32_t BusPathManager::TotalBusValue() const {
    int32_t sum = 0;
    for (const BusPath* p : paths)
        sum += p->BusValue();
    return sum;
}

void BusPathManager::Save(ByteWriter& out) const {
    out.U16(static_cast<uint16_t>(paths.size()));
    for (const BusPath* p : paths)
        p->Save(out);
}

// Moves the reader past a block written by Save without creating routes or looking up stations.
bool BusPathManager::Skip(ByteReader& in) {
    const unsigned count = in.U16();
    std::vector<uint8_t> stops;
    for (unsigned i = 0; i < count && !in.Failed(); ++i) {
        char name[kNameBytes];
        in.Raw(name, sizeof name);
        in.U16();                                      // kind
        in.U32();                                      // buses
        stops.resize(in.U16() * sizeof(uint16_t) + 1); // never empty: Raw copies into it
        in.Raw(stops.data(), stops.size() - 1);
    }
    if (in.Failed())
        DebugLog("Bus routes cut short\n");
    return !in.Failed();
}

// Each route joins the list before it is read. One that fails is deleted again and ends the load,
// while the routes read before it stay.
bool BusPathManager::Load(ByteReader& in) {
    const unsigned count = in.U16();
    if (in.Failed()) {
        DebugLog("Bus routes: no route count\n");
        return false;
    }
    if (count > kMaxBusRoutes) {
        DebugLog("Bus routes: %u routes, more than %d\n", count, kMaxBusRoutes);
        return false;
    }
    for (unsigned i = 0; i < count; ++i) {
        BusPath* p = NewPath();
        if (!p->Load(in)) {
            DeletePathAt(GetCount() - 1);
            return false;
        }
    }
    return true;
}
