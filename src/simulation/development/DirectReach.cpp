/*
 * Scores how much of the city can be reached without a change from a set of stops. Query finds
 * which kinds of transport the stops offer, CollectLines gathers the lines through them and the
 * stations on those lines, and Score measures the area the stations' circles cover as a share of
 * the city. Lines leaving over the map's edge add a small bonus. Two optional caches, one keyed by
 * stops and one by lines, spare repeated work; the stop cache comes with a sorted list of the
 * standing stations, which must be rebuilt when stations change.
 */
#include "simulation/development/DirectReach.h"

#include "simulation/development/DevelopManager.h"
#include "simulation/economy/CensusSeries.h"
#include "transport/transit/BusPath.h"
#include "transport/transit/TransPath.h"
#include "world/CensusData.h"
#include "world/mapview/MapView.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <algorithm>
#include <functional>

DirectReach TheDirectReach;

namespace {

// Compares addresses only and never follows p, so it can be asked about an object that may no
// longer exist.
bool Holds(const std::vector<StationUnitClass*>& set, const void* p) {
    return std::find(set.begin(), set.end(), p) != set.end();
}

void AddOnce(std::vector<StationUnitClass*>& to, StationUnitClass* s) {
    if (s && !Holds(to, s))
        to.push_back(s);
}

// A line's stop record may name what is no station any more (a damaged city file): only stations
// that stand in the pool are followed: those the caches' list holds, or without one those in the pool.
bool IsStation(const std::vector<const void*>& standing, const void* object) {
    if (!standing.empty())
        return std::binary_search(standing.begin(), standing.end(), object, std::less<const void*>());
    for (void* p = StationUnitPool.First(); p; p = StationUnitPool.Next())
        if (p == object)
            return true;
    return false;
}

} // namespace

// Finds a key whatever its order: {A, B} answers for {B, A}. Only the stored ids are looked up in
// the asked ones, so equal lengths mean equal sets only while no key holds an id twice.
const DirectReach::Entry* DirectReach::Cache::Find(const uintptr_t* ids, int n) const {
    for (int i = 0; i < count; ++i) {
        const Entry& e = entries[i];
        if (e.count != n)
            continue;
        bool all = true;
        for (int j = 0; j < n && all; ++j)
            all = std::find(ids, ids + n, e.ids[j]) != ids + n;
        if (all)
            return &e;
    }
    return nullptr;
}

// Writes round a ring: once kCacheEntries are in use, the oldest entry is overwritten. Sets longer
// than kMaxKey are not stored.
void DirectReach::Cache::Append(const uintptr_t* ids, int n, float score) {
    if (n > kMaxKey)
        return;
    Entry& e = entries[next];
    e.count = static_cast<uint8_t>(n);
    std::copy(ids, ids + n, e.ids);
    e.score = score;
    next = (next + 1) % kCacheEntries;
    count = std::min(count + 1, kCacheEntries);
}

namespace {
// A set's key for a cache, when there is a cache and it can hold a set of that length.
template <class T> bool KeyOf(const DirectReach::Cache* cache, const std::vector<T>& set, uintptr_t* key) {
    if (!cache || set.size() > static_cast<size_t>(DirectReach::kMaxKey))
        return false;
    for (size_t i = 0; i < set.size(); ++i)
        key[i] = reinterpret_cast<uintptr_t>(set[i]);
    return true;
}
} // namespace

DirectReach::DirectReach() = default;
DirectReach::~DirectReach() = default;

void DirectReach::AllocCache(int flags) {
    // An existing cache is left alone, its station list included. To pick up built or removed
    // stations, call FreeCache and then AllocCache.
    if ((flags & 1) && !stopCache) {
        stopCache = std::make_unique<Cache>();
        standing.clear();
        for (void* p = StationUnitPool.First(); p; p = StationUnitPool.Next())
            standing.push_back(p);
        std::sort(standing.begin(), standing.end(), std::less<const void*>());
    }
    if ((flags & 2) && !lineCache)
        lineCache = std::make_unique<Cache>();
}

void DirectReach::FreeCache(int flags) {
    if (flags & 1) {
        stopCache.reset();
        standing.clear();
    }
    if (flags & 2)
        lineCache.reset();
}

// Forgets the entries but keeps the memory, and leaves the station list as it was.
void DirectReach::ClearCache(int flags) {
    if ((flags & 1) && stopCache)
        stopCache->count = stopCache->next = 0;
    if ((flags & 2) && lineCache)
        lineCache->count = lineCache->next = 0;
}

// Held to at least 1 and 0, since Score divides by the step and sizes its counters from the cap.
// Scores already cached were computed with the former values, so clear the caches after a change.
void DirectReach::SetParams(int step, int cap) {
    gridStep = std::max(1, step);
    overlapCap = std::max(0, cap);
}

// The stops must be live stations, as each is asked for its category. With flag 1 plain bus stops
// count as well. The scratch vectors are members, so two queries on one object must not overlap.
double DirectReach::Query(const std::vector<StationUnitClass*>& stops, std::vector<const void*>* lines,
                          int flag) {
    const int n = static_cast<int>(stops.size());
    // A key the cache can hold is built on the stack: a recount asks once a tile.
    uintptr_t key[kMaxKey];
    const bool keyed = KeyOf(stopCache.get(), stops, key);
    // A hit returns before any line is collected, so the caller's list stays as it was passed.
    if (keyed)
        if (const Entry* e = stopCache->Find(key, n))
            return e->score;
    // The index is the kind given to CollectLines, where 0 and 1 also pick the list in
    // TheTransPathManager and 2 means buses.
    bool kinds[3] = {};
    for (StationUnitClass* s : stops) {
        switch (s->GetCategory()) {
        case StationTypeBase::kTrain:
            kinds[0] = true;
            break;
        case StationTypeBase::kRapidTransit:
            kinds[1] = true;
            break;
        case StationTypeBase::kBusStopGrade3:
            kinds[2] = true;
            break;
        case StationTypeBase::kBusStop:
            kinds[2] = kinds[2] || flag == 1;
            break;
        default:
            break;
        }
    }
    std::vector<const void*>& list = lines ? *lines : scratchLines_;
    if (!lines)
        scratchLines_.clear();
    scratchReached_.clear();
    int outer = 0;
    for (int k = 0; k < 3; ++k)
        if (kinds[k])
            CollectLines(scratchReached_, list, stops, k, &outer, flag);
    double s = Score(scratchReached_, list);
    // Each edge reached adds 0.1 once, however many lines use it: two edges give 0.2. The bonus is
    // added here because Score, and so the line cache, knows coverage alone.
    for (int bit = 0; bit < 4; ++bit)
        if (outer & (1 << bit))
            s += 0.1;
    // Stored as a float, so a later hit may differ from this first answer in the last digits.
    if (keyed)
        stopCache->Append(key, n, static_cast<float>(s));
    return s;
}

void DirectReach::CollectLines(std::vector<StationUnitClass*>& reached, std::vector<const void*>& lines,
                               const std::vector<StationUnitClass*>& stops, int kind, int* outerBits,
                               int flag) {
    // Trains and rapid transit. The first loop over the stops only decides whether the line serves
    // one of the given stops; the second then takes all its stations, the starting ones included.
    if (kind == 0 || kind == 1) {
        const GeneralSlot& list = TheTransPathManager.lists[kind];
        for (int i = 0; i < list.count; ++i) {
            auto* line = static_cast<TransPath*>(list.data[i]);
            bool through = false;
            for (int j = 0; j < line->StopCount() && !through; ++j) {
                const StopDataClass* stop = line->Stop(j);
                through = stop && !stop->IsEdge() && Holds(stops, stop->object);
            }
            if (!through)
                continue;
            lines.push_back(line);
            for (int j = 0; j < line->StopCount(); ++j) {
                const StopDataClass* stop = line->Stop(j);
                if (!stop)
                    continue;
                // Edge stops stand for no station; their slot, counted from kEdgeSlot, becomes the
                // bit that Query rewards.
                if (stop->IsEdge())
                    *outerBits |= 1 << (stop->slot - kEdgeSlot);
                else if (IsStation(standing, stop->object))
                    AddOnce(reached, static_cast<StationUnitClass*>(stop->object));
            }
        }
        return;
    }
    // The pool check must come before the type and category are read, because a route may still
    // name an object that is gone.
    auto counts = [flag, this](const UnitBaseClass* u) {
        return u && IsStation(standing, u) && u->type == UnitBaseClass::Station &&
               (flag == 1 ||
                static_cast<const StationUnitClass*>(u)->GetCategory() != StationTypeBase::kBusStop);
    };
    for (BusPath* route : TheBusPathManager.paths) {
        // Whether the route serves one of the stops: the short list of stops is looked at first.
        bool through = false;
        for (UnitBaseClass* u : route->stops)
            if (Holds(stops, u) && counts(u)) {
                through = true;
                break;
            }
        if (!through)
            continue;
        lines.push_back(route);
        for (UnitBaseClass* u : route->stops)
            if (counts(u))
                AddOnce(reached, static_cast<StationUnitClass*>(u));
    }
}

// Lays a grid of gridStep tiles over the map and counts the cells inside the circles, weighted so
// that shared cells are not counted in full for each circle.
double DirectReach::Score(const std::vector<StationUnitClass*>& reached,
                          const std::vector<const void*>& lines) {
    const int nLines = static_cast<int>(lines.size());
    uintptr_t key[kMaxKey];
    const bool keyed = KeyOf(lineCache.get(), lines, key);
    if (keyed)
        if (const Entry* e = lineCache->Find(key, nLines))
            return e->score;
    const int p = std::max(1, gridStep);
    const int gw = TheMapView.width / p, gh = TheMapView.height / p;
    struct Circle {
        float x, y, r;
    };
    std::vector<Circle> circles;
    for (StationUnitClass* s : reached) {
        int cx, cy;
        GetObjectCentre(WordOfUnit(s), &cx, &cy);
        // Everything is scaled to grid cells: with a step of 4, a centre at 50 and a radius of 10
        // become 12.5 and 2.5.
        circles.push_back({static_cast<float>(cx) / p, static_cast<float>(cy) / p,
                           static_cast<float>(s->GetServiceRadius(0)) / p});
    }
    std::vector<double> counter(static_cast<size_t>(overlapCap) + 1, 0.0);
    std::vector<const Circle*> near;
    // Only circles that overlap this one can share its cells, which keeps the inner loop short.
    // The pointers stay valid because circles no longer grows.
    for (const Circle& c : circles) {
        near.clear();
        for (const Circle& o : circles) {
            const float dx = o.x - c.x, dy = o.y - c.y;
            if (&o != &c && (c.r + o.r) * (c.r + o.r) > dx * dx + dy * dy)
                near.push_back(&o);
        }
        // The box is clipped to the grid and only narrows the search; the distance test below
        // decides.
        const int x0 = std::max(0, static_cast<int>(c.x - c.r)),
                  x1 = std::min(gw - 1, static_cast<int>(c.x + c.r));
        const int y0 = std::max(0, static_cast<int>(c.y - c.r)),
                  y1 = std::min(gh - 1, static_cast<int>(c.y + c.r));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float dx = x - c.x, dy = y - c.y;
                if (dx * dx + dy * dy >= c.r * c.r)
                    continue;
                int k = 0;
                for (const Circle* o : near) {
                    const float ex = x - o->x, ey = y - o->y;
                    if (o->r * o->r > ex * ex + ey * ey)
                        ++k;
                }
                // k is the number of other circles over the cell. Counts above the cap share the
                // last counter.
                counter[static_cast<size_t>(std::min(k, overlapCap))] += 1.0;
            }
    }
    double covered = 0.0;
    // A cell under three circles is visited three times with k = 2, and three thirds make one
    // cell. With a cap of 1 the same visits weigh a half each and make 1.5.
    for (size_t k = 0; k < counter.size(); ++k)
        covered += counter[k] / static_cast<double>(k + 1);
    // Before the first development pass the city area is not known yet: the map's area stands in.
    double area = Census.values[series::kCounts][series::kCityArea];
    if (area <= 0.0)
        area = static_cast<double>(TheMapView.width) * TheMapView.height;
    // The area is turned from tiles into grid cells: 10,000 tiles at step 2 are 2,500 cells, so
    // 500 covered cells score 0.2.
    const double score = area > 0.0 ? covered / (area / (static_cast<double>(p) * p)) : 0.0;
    if (keyed)
        lineCache->Append(key, nLines, static_cast<float>(score));
    return score;
}
