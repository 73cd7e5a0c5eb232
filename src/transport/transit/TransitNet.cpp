/*
 * Builds and runs two graphs that carry packets between places: one joins stations by rail lines,
 * bus routes and nearness, the other joins road terminals by their links and nearness. A node is a
 * unit's address or, below kTransitOuterNodes, a small number for a place outside the map.
 * MakeVein and LinkTerminals rebuild the graphs and thread a list of connections through each
 * unit, which Collect then follows. A pass over one kind collects packets around the units, pushes
 * them through the graph over several calls and finally delivers them, with phase holding the
 * position between calls. ResetLoads refills the remaining capacity that Collect reads, and
 * UpdateLoads turns what is left into a smoothed load.
 */
#include "transport/transit/TransitNet.h"

#include "host/Random.h"
#include "platform/memory/PtrBag.h"
#include "transport/network/TerminalTrace.h"
#include "transport/network/Track.h"
#include "transport/transit/BusPath.h"
#include "transport/transit/StopPackets.h"
#include "transport/transit/TransPath.h"
#include "ui/controls/TextLabel.h"
#include "world/buildings/BuildingType.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/PortUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

TransitNet TheTransitNet;
// Weights the running average in UpdateLoads, and its parity decides whether stations or terminals
// go first in RunSteps.
int32_t CycleCountSample = 0;
// Called at the end of both rebuilds; the empty default lets them call it without a null test.
void (*MarkReachChanged)() = [] {};

namespace {

// Floor of the joining distance: stations with radii 3 and 8 give min 3, raised to 10, so they
// join when their centres are less than 10 apart.
constexpr int kPairJoinMinimum = 10;
constexpr int kPortReach = 50;
constexpr int kTerminalReach = 50;
// Stands in for kUnlimited in the signed remaining counters, where the unsigned value would not
// fit.
constexpr int32_t kUnlimitedRemaining = 1000000;
constexpr int kRingSide = 20;
constexpr float kRingRadius = 3.5f;

uintptr_t Node(const void* unit) {
    return reinterpret_cast<uintptr_t>(unit);
}

void CentreOf(UnitBaseClass* u, int* cx, int* cy) {
    TilePoint16 a{}, b{};
    u->GetArea(&a, &b);
    *cx = (a.x + b.x) / 2;
    *cy = (a.y + b.y) / 2;
}

// The ends are put in order first, so (a, b) and (b, a) give one key. Different pairs may still
// share a key, which is why Find compares the real ends.
uint64_t PairKey(uintptr_t a, uintptr_t b) {
    if (a > b)
        std::swap(a, b);
    return static_cast<uint64_t>(a) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(b);
}

// The index of the connection with these two ends, in either order; the map only speeds the search.
struct PairIndex {
    // Holds positions in the graph's vector, so erasing or reordering connections makes it stale.
    // It is a multimap because two pairs with the same key must both stay findable.
    std::unordered_multimap<uint64_t, int32_t> map;
    void Build(const std::vector<TransitConnection>& g) {
        map.clear();
        map.reserve(g.size() * 2 + 16);
        for (size_t i = 0; i < g.size(); ++i)
            map.emplace(PairKey(g[i].a, g[i].b), static_cast<int32_t>(i));
    }
    int32_t Find(const std::vector<TransitConnection>& g, uintptr_t a, uintptr_t b) const {
        auto [lo, hi] = map.equal_range(PairKey(a, b));
        for (auto it = lo; it != hi; ++it) {
            const TransitConnection& c = g[static_cast<size_t>(it->second)];
            if ((c.a == a && c.b == b) || (c.a == b && c.b == a))
                return it->second;
        }
        return -1;
    }
};

// One index serves both graphs, and ThePairGraph names the graph it describes at the moment. Code
// that shifts positions in a graph sets ThePairGraph to null, which makes the next AddTo build the
// index again.
PairIndex ThePairs;
std::vector<TransitConnection>* ThePairGraph = nullptr;

// Pool order makes the result repeatable, so an index into it can be rotated by start in RunSteps.
std::vector<StationUnitClass*> StationsInSlotOrder() {
    std::vector<StationUnitClass*> out;
    for (uint32_t i = 0; i < StationUnitPool.capacity; ++i) {
        void* r = StationUnitPool.GetAt(i);
        if (r && !StationUnitPool.IsFree(r))
            out.push_back(static_cast<StationUnitClass*>(r));
    }
    return out;
}

// Adds to one graph, keeping the pair index in step.
int AddTo(std::vector<TransitConnection>& g, const TransitConnection& record, int mode,
          std::vector<int32_t>* keep) {
    // Two successive stops at different platforms of one station give the same node twice; such a
    // pair joins nothing.
    if (record.a == record.b)
        return 0;
    if (ThePairGraph != &g) {
        ThePairs.Build(g);
        ThePairGraph = &g;
    }
    const int32_t found = ThePairs.Find(g, record.a, record.b);
    if (found >= 0) {
        // keep lists the connections the current line has already added to. A line stopping at A,
        // B, A meets the pair A-B twice but adds its capacity once.
        if (keep && std::find(keep->begin(), keep->end(), found) != keep->end())
            return 0;
        TransitConnection& c = g[static_cast<size_t>(found)];
        // Mode 1 adds up the capacities of lines sharing a pair, so 300 and 500 give 800. Mode 0
        // fills a connection only while its capacity is 0, so a nearness join leaves a pair
        // already served by a line at that line's capacity.
        if (mode == 1) {
            // Summed in 64 bits so that a large total stops at kUnlimited and does not wrap round
            // to a small one.
            const uint64_t sum = static_cast<uint64_t>(c.capacity) + record.capacity;
            c.capacity =
                c.capacity == kUnlimited || sum >= kUnlimited ? kUnlimited : static_cast<uint32_t>(sum);
        } else if (c.capacity == 0) {
            c.capacity = record.capacity;
        } else {
            return 0;
        }
        if (keep)
            keep->push_back(found);
        return 1;
    }
    TransitConnection c = record;
    // A new connection starts half loaded and outside any chain, whatever the record holds. One
    // found above keeps its load, which is how the average outlives a rebuild.
    c.load = 50;
    c.next[0] = c.next[1] = -1;
    g.push_back(c);
    const int32_t index = static_cast<int32_t>(g.size() - 1);
    ThePairs.map.emplace(PairKey(c.a, c.b), index);
    if (keep)
        keep->push_back(index);
    return 1;
}

} // namespace

TransitNet::TransitNet() = default;

TransitNet::~TransitNet() {
    delete ringOffsets;
}

// Also abandons a pass in progress: with phase at -1 the next step starts again by collecting.
void TransitNet::Clear() {
    start = 0;
    phase = -1;
    delete ringOffsets;
    ringOffsets = nullptr;
    connections.clear();
    terminalConnections.clear();
    records.clear();
    // The emptied vector keeps its address, so AddTo could not tell by the pointer alone that the
    // index is out of date.
    ThePairGraph = nullptr;
}

int TransitNet::AddConnection(const TransitConnection& record, int mode, std::vector<int32_t>* keep) {
    return AddTo(connections, record, mode, keep);
}

// Strictly inside the radius, and equal centres do not count. With r 10, an offset of (6, 7) gives
// 85 < 100 and passes, while (6, 8) gives 100 and fails.
bool TransitNet::Within(int dx, int dy, int r) {
    const int64_t d = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
    return d != 0 && d < static_cast<int64_t>(r) * r;
}

int TransitNet::StationsInUse() const {
    return static_cast<int>(StationUnitPool.capacity - StationUnitPool.freeCount);
}

// Threads a list of connection indices through each unit. The caller must have set the units'
// heads and the next fields to -1. Each connection goes in front of the list: for a unit in
// connections 2 and 5 the head ends as 5, whose next for that unit is 2, whose next is -1.
void TransitNet::Chain(std::vector<TransitConnection>& g, bool terminals) {
    // Connections that the rebuild did not refill go before the loop below treats their ends as
    // pointers, as their units may be gone. Erasing must also precede the threading because it
    // shifts the indices.
    g.erase(std::remove_if(g.begin(), g.end(), [](const TransitConnection& c) { return c.capacity == 0; }),
            g.end());
    ThePairGraph = nullptr;
    for (size_t i = 0; i < g.size(); ++i) {
        TransitConnection& c = g[i];
        const uintptr_t ends[2] = {c.a, c.b};
        for (int e = 0; e < 2; ++e) {
            // Outer nodes are numbers, not units, and have no head; Collect finds their
            // connections by scanning the graph.
            if (ends[e] < kTransitOuterNodes)
                continue;
            int32_t* head = nullptr;
            if (terminals) {
                if (TransitStationRecord* r =
                        GetStationRecord(reinterpret_cast<ConnectionUnitClass*>(ends[e])))
                    head = &r->head;
            } else {
                head = &reinterpret_cast<StationUnitClass*>(ends[e])->transitHead;
            }
            if (!head)
                continue;
            // next[0] belongs to end a and next[1] to end b, so one connection sits in two lists
            // at once.
            c.next[e] = *head;
            *head = static_cast<int32_t>(i);
        }
    }
}

// Rebuilds the station graph in a fixed order: rail lines, bus routes, then unlimited joins by
// nearness. The lines must come first, since the mode 0 joins fill only pairs that still have no
// capacity.
void TransitNet::MakeVein() {
    // Capacities are zeroed and the connections kept, so that a pair which is served again retains
    // its load. Chain drops the rest.
    for (TransitConnection& c : connections) {
        c.capacity = 0;
        c.next[0] = c.next[1] = -1;
    }
    const std::vector<StationUnitClass*> stations = StationsInSlotOrder();
    for (StationUnitClass* s : stations)
        s->transitHead = -1;
    ThePairGraph = nullptr;
    std::vector<int32_t> keep;
    // An edge stop becomes its edge number, so slot 252 gives node 2; other stops stand for their
    // station.
    auto nodeOf = [](const StopDataClass* stop) -> uintptr_t {
        return stop->slot < kEdgeSlot ? Node(stop->object) : static_cast<uintptr_t>(stop->slot - kEdgeSlot);
    };
    for (int list = 0; list < 2; ++list)
        for (int i = 0; i < TheTransPathManager.GetCount(list); ++i) {
            TransPath* line = TheTransPathManager.GetPath(list, i);
            if (!line || line->CalcLength() == 'X')
                continue;
            TransitConnection record;
            // A negative value would turn into a huge capacity when cast to unsigned, so it counts
            // as 0.
            record.capacity = static_cast<uint32_t>(std::max<int32_t>(0, line->ExtraCarriageValue()));
            const int n = line->StopCount();
            keep.clear();
            // With two stops, last to first is the same pair that the loop below adds, so the path
            // search is needed only from three stops on.
            if (n >= 3) {
                Track* last = line->Stop(n - 1)->GetStation();
                Track* first = line->Stop(0)->GetStation();
                int outEnd = 0;
                // The loop is closed only when the track leads from the last stop to the first,
                // tried with both 0 and 1 as the second argument. Neighbouring stops below are
                // joined without this search.
                if (last && first &&
                    (last->FindPath(first, 0, nullptr, &outEnd, 1) < kNoWay ||
                     last->FindPath(first, 1, nullptr, &outEnd, 1) < kNoWay)) {
                    record.a = nodeOf(line->Stop(n - 1));
                    record.b = nodeOf(line->Stop(0));
                    AddConnection(record, 1, &keep);
                }
            }
            for (int k = 1; k < n; ++k) {
                record.a = nodeOf(line->Stop(k));
                record.b = nodeOf(line->Stop(k - 1));
                AddConnection(record, 1, &keep);
            }
        }
    for (int i = 0; i < TheBusPathManager.GetCount(); ++i) {
        BusPath* route = TheBusPathManager.GetPath(i);
        if (!route || route->CalcLength() == 'X')
            continue;
        TransitConnection record;
        record.capacity = static_cast<uint32_t>(std::max<int32_t>(0, route->TransitValue()));
        const auto& stops = route->stops;
        const size_t n = stops.size();
        keep.clear();
        // The way back to the first stop counts only when the last stop is a bus stop station. The
        // type test has to come before the cast.
        if (n > 2 && stops[n - 1]->type == UnitBaseClass::Station &&
            static_cast<StationUnitClass*>(stops[n - 1])->GetCategory() == StationTypeBase::kBusStop) {
            record.a = Node(stops[n - 1]);
            record.b = Node(stops[0]);
            AddConnection(record, 1, &keep);
        }
        for (size_t k = 1; k < n; ++k) {
            record.a = Node(stops[k]);
            record.b = Node(stops[k - 1]);
            AddConnection(record, 1, &keep);
        }
    }
    // Worked out once per station because the loop below looks at each pair of them.
    std::vector<int> cx(stations.size()), cy(stations.size()), radius(stations.size());
    for (size_t i = 0; i < stations.size(); ++i) {
        CentreOf(stations[i], &cx[i], &cy[i]);
        radius[i] = stations[i]->GetServiceRadius(0);
    }
    TransitConnection open;
    open.capacity = kUnlimited;
    if (stations.size() >= 2)
        for (size_t s = 0; s < stations.size(); ++s)
            for (size_t t = s + 1; t < stations.size(); ++t) {
                const int r = std::max(std::min(radius[s], radius[t]), kPairJoinMinimum);
                if (!Within(cx[t] - cx[s], cy[t] - cy[s], r))
                    continue;
                open.a = Node(stations[s]);
                open.b = Node(stations[t]);
                AddConnection(open, 0, nullptr);
            }
    std::vector<std::pair<int, int>> ports;
    for (uint32_t i = 0; i < PortUnitPool.capacity; ++i) {
        void* p = PortUnitPool.GetAt(i);
        if (p && !PortUnitPool.IsFree(p)) {
            int px, py;
            CentreOf(static_cast<PortUnitClass*>(p), &px, &py);
            ports.emplace_back(px, py);
        }
    }
    for (size_t s = 0; s < stations.size(); ++s)
        for (const auto& [px, py] : ports)
            if (Within(px - cx[s], py - cy[s], kPortReach)) {
                // Several ports within reach still give one connection, as the second add finds
                // the capacity already set and changes nothing.
                open.a = Node(stations[s]);
                open.b = kTransitAir;
                AddConnection(open, 0, nullptr);
            }
    Chain(connections, false);
    MarkReachChanged();
}

// The index alone is not enough: after records is cleared or refilled it may be out of range or
// belong to another unit, so the record must point back to the unit. The result points into
// records and holds only until that vector changes.
TransitStationRecord* TransitNet::GetStationRecord(const ConnectionUnitClass* unit) {
    if (!unit || unit->transitIndex < 0 || unit->transitIndex >= static_cast<int>(records.size()))
        return nullptr;
    TransitStationRecord& r = records[static_cast<size_t>(unit->transitIndex)];
    return r.unit == unit ? &r : nullptr;
}

// Rebuilds the records and the terminal graph. Records come first, because Chain stores each
// terminal's list head in its record.
void TransitNet::LinkTerminals() {
    for (TransitStationRecord& r : records)
        if (r.unit)
            r.unit->transitIndex = -1;
    records.clear();
    for (uint32_t i = 0; i < ConnectionUnitPool.capacity; ++i) {
        void* p = ConnectionUnitPool.GetAt(i);
        if (!p || ConnectionUnitPool.IsFree(p))
            continue;
        auto* c = static_cast<ConnectionUnitClass*>(p);
        if (!c->CarriesRoadLinks() || (!c->link[0] && !c->link[1]))
            continue;
        c->transitIndex = static_cast<int16_t>(records.size());
        TransitStationRecord r;
        r.unit = c;
        records.push_back(r);
    }
    // As in MakeVein, zeroing keeps the load of the links that are added again.
    for (TransitConnection& c : terminalConnections) {
        c.capacity = 0;
        c.next[0] = c.next[1] = -1;
    }
    ThePairGraph = nullptr;
    std::vector<std::pair<int, int>> ports;
    for (uint32_t i = 0; i < PortUnitPool.capacity; ++i) {
        void* p = PortUnitPool.GetAt(i);
        if (p && !PortUnitPool.IsFree(p)) {
            int px, py;
            CentreOf(static_cast<PortUnitClass*>(p), &px, &py);
            ports.emplace_back(px, py);
        }
    }
    for (size_t ti = 0; ti < records.size(); ++ti) {
        ConnectionUnitClass* T = records[ti].unit;
        TransitConnection record;
        record.a = Node(T);
        record.load = 0;
        // Width 1 gives 10000 and width 2 gives 30000. Width 0 gives 0, and Chain removes such a
        // link unless something else fills it.
        record.capacity = static_cast<uint32_t>(std::max(0, 2 * T->GetWidth() - 1) * 10000);
        for (int side = 0; side < 2; ++side) {
            const uintptr_t L = reinterpret_cast<uintptr_t>(T->link[side]);
            if (!L)
                continue;
            // A link off the map is stored as a marker, which becomes the number of its edge. When
            // the neighbour links back the pair turns up a second time, and mode 0 then keeps the
            // first capacity unless it was 0.
            record.b = IsMapExitMarker(L) ? static_cast<uintptr_t>(MapExitEdge(L)) : L;
            AddTo(terminalConnections, record, 0, nullptr);
        }
        // Terminals on the same road are joined through it, not across the gap.
        std::vector<const ConnectionUnitClass*> reachable;
        // Follows the road away from T on both sides. The walk ends at a road end, a map exit, T
        // itself on a ring, a terminal already reached, or after 5000 steps.
        for (int side = 0; side < 2; ++side) {
            uintptr_t prev = Node(T), at = reinterpret_cast<uintptr_t>(T->link[side]);
            for (int guard = 0; at && !IsMapExitMarker(at) && at != Node(T) && guard < 5000; ++guard) {
                auto* u = reinterpret_cast<ConnectionUnitClass*>(at);
                if (std::find(reachable.begin(), reachable.end(), u) != reachable.end())
                    break;
                reachable.push_back(u);
                const uintptr_t l0 = reinterpret_cast<uintptr_t>(u->link[0]);
                const uintptr_t l1 = reinterpret_cast<uintptr_t>(u->link[1]);
                // The link that does not lead back to where the walk came from is the way on.
                const uintptr_t nextAt = l0 == prev ? l1 : l0;
                prev = at;
                at = nextAt;
            }
        }
        int tx, ty;
        CentreOf(T, &tx, &ty);
        TransitConnection open;
        open.capacity = kUnlimited;
        open.a = Node(T);
        for (size_t ui = ti + 1; ui < records.size(); ++ui) {
            ConnectionUnitClass* U = records[ui].unit;
            if (std::find(reachable.begin(), reachable.end(), U) != reachable.end())
                continue;
            int ux, uy;
            CentreOf(U, &ux, &uy);
            if (Within(ux - tx, uy - ty, kTerminalReach)) {
                open.b = Node(U);
                AddTo(terminalConnections, open, 0, nullptr);
            }
        }
        for (const auto& [px, py] : ports)
            if (Within(px - tx, py - ty, kPortReach)) {
                open.b = kTransitAir;
                AddTo(terminalConnections, open, 0, nullptr);
            }
    }
    Chain(terminalConnections, true);
    // Has to follow Chain, which may shift the indices. The number passed is the index plus one,
    // so connection 0 is traced as 1.
    for (size_t i = 0; i < terminalConnections.size(); ++i) {
        const TransitConnection& c = terminalConnections[i];
        if (c.capacity == kUnlimited)
            continue;
        // One end may be an outer node, and the trace needs a terminal to start from.
        const uintptr_t end = c.a >= kTransitOuterNodes ? c.a : c.b;
        if (end >= kTransitOuterNodes)
            TraceTerminals(reinterpret_cast<ConnectionUnitClass*>(end), static_cast<uint16_t>(i + 1));
    }
    MarkReachChanged();
}

// Run before packets move, as Collect skips connections whose remaining count is used up and
// UpdateLoads measures use against these starting values.
void TransitNet::ResetLoads() {
    for (auto* g : {&connections, &terminalConnections})
        for (TransitConnection& c : *g) {
            const int32_t r = c.capacity == kUnlimited
                                  ? kUnlimitedRemaining
                                  : static_cast<int32_t>(std::min<uint32_t>(c.capacity, INT32_MAX));
            c.remaining[0] = c.remaining[1] = r;
        }
}

// Running average in percent, with m the capacity left and n the weight. Load 40, capacity 200, m
// 50 and n 4 give used 75 and (3 * 40 + 5 + 75) / 4 = 50. The result stays within 0 to 99, and a
// capacity of 0 counts as unused, which avoids the division.
int32_t TransitNet::NextLoad(int32_t load, uint32_t capacity, int32_t m, int32_t n) {
    n = std::clamp(n, 1, 10);
    // The capacity read as a signed value, as the loads always were: unlimited is -1 and reads full.
    const int64_t c = static_cast<int32_t>(capacity);
    if (c < 0)
        return 99;
    const int64_t used = c > 0 ? (c - m) * 100 / c : 0;
    const int64_t value = ((n - 1) * static_cast<int64_t>(load) + 5 + used) / n;
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, 99));
}

void TransitNet::UpdateLoads() {
    for (auto* g : {&connections, &terminalConnections})
        for (TransitConnection& c : *g) {
            // The counter with less left sets the load, so the busier of the two decides.
            const int32_t m = std::min(c.remaining[0], c.remaining[1]);
            c.load = c.capacity == kUnlimited ? 99 : NextLoad(c.load, c.capacity, m, CycleCountSample);
        }
}

// Average weighted by capacity over the station graph, as a fraction. Capacity 100 at load 50 and
// 300 at load 10 give 80 / 400 = 0.2. Unlimited connections are left out because they would swamp
// the sum, and both totals are written even when the answer is 0.
double TransitNet::GetAverageLoad(int64_t* totalCapacity, int64_t* totalLoad) const {
    int64_t cap = 0, load = 0;
    for (const TransitConnection& c : connections)
        if (c.capacity > 0 && c.capacity != kUnlimited) {
            cap += c.capacity;
            load += static_cast<int64_t>(c.load) * c.capacity / 100;
        }
    if (totalCapacity)
        *totalCapacity = cap;
    if (totalLoad)
        *totalLoad = load;
    if (cap <= 0)
        return 0;
    const double v = static_cast<double>(load) / static_cast<double>(cap);
    return v < 0.002 ? 0 : v;
}

// Sums the capacity at a node and, given a bag, fills it with the connections taken. The bag holds
// pointers into the graph's vector, valid until the graph is next changed.
int32_t TransitNet::Collect(const std::vector<TransitConnection>& g, int kind, uintptr_t node, PtrBag* bag,
                            bool terminals) {
    int64_t sum = 0;
    auto visited = [&](uintptr_t other) {
        if (terminals)
            return GetChackFlag(reinterpret_cast<ConnectionUnitClass*>(other)) != 0;
        return reinterpret_cast<StationUnitClass*>(other)->ChackFlag != 0;
    };
    auto take = [&](const TransitConnection& c) {
        // Kinds 0 and 1 each draw on their own remaining counter and pass over a connection with
        // nothing left. Higher kinds have no counter: they take the connection regardless and sum
        // its full capacity.
        if (kind < 2) {
            if (c.remaining[kind] < 1)
                return;
            sum += c.remaining[kind];
        } else {
            sum += c.capacity;
        }
        if (bag)
            bag->Add(const_cast<TransitConnection*>(&c));
    };
    // An outer node has no list, so the whole graph is scanned. Connections to units already
    // marked are skipped here, whereas the walk for a unit below leaves that test to its caller.
    if (node < kTransitOuterNodes) {
        for (const TransitConnection& c : g)
            if (c.Touches(node) && c.Other(node) >= kTransitOuterNodes && !visited(c.Other(node)))
                take(c);
        return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
    }
    int32_t i;
    if (terminals) {
        TransitStationRecord* r = GetStationRecord(reinterpret_cast<ConnectionUnitClass*>(node));
        i = r ? r->head : -1;
    } else {
        i = reinterpret_cast<StationUnitClass*>(node)->transitHead;
    }
    // The range test ends the walk at -1 or at a head left from a larger graph, and the guard ends
    // it should the list ever run in a circle.
    for (size_t guard = 0; i >= 0 && i < static_cast<int32_t>(g.size()) && guard <= g.size(); ++guard) {
        const TransitConnection& c = g[static_cast<size_t>(i)];
        // The list has led to a connection of some other unit, so following it further would give
        // wrong results; what was summed so far is still returned.
        if (!c.Touches(node)) {
            const char* text =
                terminals ? "ERROR::Connection所指向的邊有誤\n" : "ERROR::Station所指向的邊有誤\n";
            if (DebugInfoLabel)
                DebugInfoLabel->SetText(text);
            break;
        }
        take(c);
        i = c.a == node ? c.next[0] : c.next[1];
    }
    return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

int32_t TransitNet::CollectStationConnections(int kind, uintptr_t node, PtrBag* bag) {
    return Collect(connections, kind, node, bag, false);
}

int32_t TransitNet::CollectConnections(int kind, uintptr_t node, PtrBag* bag) {
    return Collect(terminalConnections, kind, node, bag, true);
}

// The marks tell a push which stations it has visited, so they are cleared after each push. Next
// takes no argument, so the pool holds the walk's position: do not call this inside another First
// and Next walk of the stations.
void TransitNet::ClearStationFlags() {
    for (void* r = StationUnitPool.First(); r; r = StationUnitPool.Next())
        static_cast<StationUnitClass*>(r)->ChackFlag = 0;
}

void TransitNet::ClearRecordFlags() {
    for (TransitStationRecord& r : records)
        r.ChackFlag = 0;
}

// Lists the tile offsets up to 3.5 from the centre, nearest first. The centre itself is included,
// and 37 offsets pass the test.
void TransitNet::BuildRingOffsets() {
    delete ringOffsets;
    ringOffsets = new std::vector<RingOffset>();
    for (int dy = -kRingSide; dy <= kRingSide; ++dy)
        for (int dx = -kRingSide; dx <= kRingSide; ++dx) {
            const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
            if (d <= kRingRadius)
                ringOffsets->push_back({0, static_cast<int16_t>(dx), static_cast<int16_t>(dy), d});
        }
    // Offsets at equal distance come in random order, so no direction is always served first.
    for (size_t i = ringOffsets->size(); i > 1; --i)
        std::swap((*ringOffsets)[i - 1], (*ringOffsets)[static_cast<size_t>(host::rand()) % i]);
    // The sort must be stable, or the shuffled order among equal distances would not be certain to
    // survive.
    std::stable_sort(ringOffsets->begin(), ringOffsets->end(),
                     [](const RingOffset& a, const RingOffset& b) { return a.distance < b.distance; });
}

// Collects or delivers around each unit. The offsets form the outer loop, so all units get their
// nearest tiles before any gets a farther one. BuildRingOffsets must have run and currentKind_
// must be set by the caller.
void TransitNet::RunSteps(bool deliver, int flags) {
    if (!ringOffsets)
        return;
    const bool withStations = (flags & 1) && StationsInUse() > 0 && !connections.empty();
    const bool withTerminals = (flags & 2) && !records.empty();
    const std::vector<StationUnitClass*> stations =
        withStations ? StationsInSlotOrder() : std::vector<StationUnitClass*>();
    auto stationStep = [&](const RingOffset& o, int kind) {
        const size_t n = stations.size();
        for (size_t k = 0; k < n; ++k) {
            // start rotates who is served first: with 5 stations and start 2 the order is 2, 3, 4,
            // 0, 1.
            StationUnitClass* s = stations[(static_cast<size_t>(start) + k) % n];
            deliver ? (void)DeliverPackets(s, kind, o) : CollectPackets(s, kind, o);
        }
    };
    auto terminalStep = [&](const RingOffset& o, int kind) {
        const size_t n = records.size();
        for (size_t k = 0; k < n; ++k) {
            ConnectionUnitClass* c = records[(static_cast<size_t>(start) + k) % n].unit;
            deliver ? (void)DeliverPackets(c, kind, o) : CollectPackets(c, kind, o);
        }
    };
    for (const RingOffset& o : *ringOffsets) {
        const bool stationsFirst = CycleCountSample % 2 == 0;
        for (int pass = 0; pass < 2; ++pass) {
            // Exactly one of the two passes handles the stations: the first on an even sample, the
            // second on an odd one.
            const bool doStations = (pass == 0) == stationsFirst;
            if (doStations && withStations)
                stationStep(o, currentKind_);
            else if (!doStations && withTerminals)
                terminalStep(o, currentKind_);
        }
    }
}

// One step of a pass that brings in packets from outside. A full pass takes seven calls: one
// collects and answers 1, five handle outer nodes 0 to 4 and answer 2, and the last delivers and
// answers 3. It also answers 3 at once when neither graph can be used.
int TransitNet::UpdateSlice(int kind, int flags) {
    kind &= 3;
    currentKind_ = kind;
    if (StationsInUse() == 0 || connections.empty())
        flags &= ~1;
    if (records.empty())
        flags &= ~2;
    if ((flags & 3) == 0)
        return 3;
    if (phase < 0) {
        BuildRingOffsets();
        RunSteps(false, flags);
        phase = 0;
        return 1;
    }
    if (phase <= 4) {
        const uintptr_t m = static_cast<uintptr_t>(phase);
        // Packets waiting at this outer node. Stations take their share first, terminals get what
        // is left, and the remainder is stored back for a later pass.
        int32_t budget = outside[kind][m];
        if (budget > 0 && (flags & 1)) {
            PtrBag bag(5, 5);
            CollectStationConnections(kind, m, &bag);
            while (budget > 0) {
                // Random draws spread the packets over the entries, until the budget is used up or
                // the bag yields nothing.
                auto* c = static_cast<TransitConnection*>(bag.DrawRandom());
                if (!c)
                    break;
                const uintptr_t end = c->a >= kTransitOuterNodes ? c->a : c->b;
                if (end < kTransitOuterNodes)
                    continue;
                budget = PushPackets(reinterpret_cast<StationUnitClass*>(end), kind, budget);
                // Without this the next push would find stations still marked by the previous one.
                ClearStationFlags();
            }
        }
        if (budget > 0 && (flags & 2)) {
            PtrBag bag(5, 5);
            CollectConnections(kind, m, &bag);
            while (budget > 0) {
                auto* c = static_cast<TransitConnection*>(bag.DrawRandom());
                if (!c)
                    break;
                const uintptr_t end = c->a >= kTransitOuterNodes ? c->a : c->b;
                if (end < kTransitOuterNodes)
                    continue;
                budget = PushPackets(reinterpret_cast<ConnectionUnitClass*>(end), kind, budget);
                ClearRecordFlags();
            }
        }
        outside[kind][m] = budget;
        ++phase;
        return 2;
    }
    RunSteps(true, flags);
    delete ringOffsets;
    ringOffsets = nullptr;
    phase = -1;
    return 3;
}

// One step of a pass that pushes from the units themselves; answers 0 while it runs and 1 when
// done or with nothing to do. phase counts stations first, then terminals: with 3 stations and 2
// terminals, 0 to 2 are stations, 3 and 4 terminals, and 5 delivers.
int TransitNet::ProcessStations(int kind, int budget, int flags) {
    kind &= 3;
    currentKind_ = kind;
    const int inUse = StationsInUse();
    const bool stationsLive = inUse > 0 && !connections.empty();
    if (!stationsLive && records.empty())
        return 1;
    // At least one unit per call, so that the pass always moves on.
    budget = std::max(1, budget);
    if (phase < 0) {
        BuildRingOffsets();
        RunSteps(false, flags);
        phase = 0;
        cursor = 0;
        return 0;
    }
    if (phase < inUse) {
        if (!(flags & 1) || !stationsLive) {
            // Skips the station part and falls through to the terminals in the same call.
            phase = static_cast<int16_t>(inUse);
        } else {
            // pushed counts stations against the budget, while walked counts slots, free ones
            // included. cursor carries the slots walked over to the next call, so it resumes
            // behind the last station.
            int done = phase, walked = 0, pushed = 0;
            const int capacity = static_cast<int>(StationUnitPool.capacity);
            while (done < inUse && pushed < budget && walked < capacity) {
                void* r = StationUnitPool.GetAt(static_cast<uint32_t>((start + cursor + walked) % capacity));
                ++walked;
                if (!r || StationUnitPool.IsFree(r))
                    continue;
                PushPackets(static_cast<StationUnitClass*>(r), kind, 0);
                ClearStationFlags();
                ++done;
                ++pushed;
            }
            phase = static_cast<int16_t>(done);
            cursor += walked;
            // A walk that found too few stations in a full round ends the station part.
            if (walked >= capacity)
                phase = static_cast<int16_t>(inUse);
            return 0;
        }
    }
    const int count = static_cast<int>(records.size());
    if ((flags & 2) && count > 0 && phase < inUse + count) {
        for (int k = 0; k < budget && phase < inUse + count; ++k, ++phase) {
            // With 3 stations, 2 terminals and start 1, phase 3 picks terminal 1 and phase 4 picks
            // terminal 0.
            const int i = (phase - inUse + start) % count;
            PushPackets(records[static_cast<size_t>(i)].unit, kind, 0);
            ClearRecordFlags();
        }
        return 0;
    }
    RunSteps(true, flags);
    delete ringOffsets;
    ringOffsets = nullptr;
    // The next pass begins one unit further on, so the same unit is not always first. The users of
    // start take it modulo their own count, so reaching inUse is allowed.
    ++start;
    if (start > inUse)
        start = 0;
    phase = -1;
    return 1;
}
