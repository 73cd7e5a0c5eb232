/*
 * Runs the same checks over the five unit classes, each of which takes its records from a
 * fixed-size global pool. A table of cases hides the concrete class behind function pointers, so
 * the tests handle units through UnitBaseClass. The first test follows one unit from creation to
 * its return; the second fills a pool, walks its used list and empties it. Both begin each case
 * with a Reset, because the pools are shared and their counts and record order must be known.
 */
#include "WorldTestSupport.h"

#include "world/buildings/BuildingUnitClass.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/PortUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationUnitClass.h"

#include <set>

namespace {

// What differs between unit classes: the expected numbers, plus plain function pointers that
// create and destroy without the test naming the class.
struct PoolCase {
    const char* name;
    Pool* pool;
    uint32_t capacity;
    uint8_t type;
    int state; // what GetState answers for a new unit
    UnitBaseClass* (*create)(int x, int y, int level);
    void (*destroy)(UnitBaseClass* unit);
    int (*destroyAll)();
};

// Finds the pool from the type alone. destroyAll is a plain function pointer, so its lambda can't
// capture the pool passed to Make.
template <class Unit> Pool* UnitPoolOf();
template <> Pool* UnitPoolOf<BuildingUnitClass>() {
    return &BuildingUnitPool;
}
template <> Pool* UnitPoolOf<SectionUnitClass>() {
    return &SectionUnitPool;
}
template <> Pool* UnitPoolOf<ConnectionUnitClass>() {
    return &ConnectionUnitPool;
}
template <> Pool* UnitPoolOf<StationUnitClass>() {
    return &StationUnitPool;
}
template <> Pool* UnitPoolOf<PortUnitClass>() {
    return &PortUnitPool;
}

// The lambdas capture nothing, which lets them convert to function pointers. The delete casts back
// to Unit so that the class's own destructor and deallocation are used.
template <class Unit>
PoolCase Make(const char* name, Pool* pool, uint32_t capacity, uint8_t type, int state) {
    return {name,
            pool,
            capacity,
            type,
            state,
            [](int x, int y, int level) -> UnitBaseClass* { return new Unit(x, y, level); },
            [](UnitBaseClass* unit) { delete static_cast<Unit*>(unit); },
            [] { return DestroyUnits<Unit>(*UnitPoolOf<Unit>()); }};
}

std::vector<PoolCase> Cases() {
    return {
        Make<BuildingUnitClass>("buildings", &BuildingUnitPool, 25000, UnitBaseClass::Building, 0),
        Make<SectionUnitClass>("sections", &SectionUnitPool, 5000, UnitBaseClass::Section, 1),
        Make<ConnectionUnitClass>("connections", &ConnectionUnitPool, 5000, UnitBaseClass::Connection, 1),
        Make<StationUnitClass>("stations", &StationUnitPool, 1000, UnitBaseClass::Station, 0),
        Make<PortUnitClass>("ports", &PortUnitPool, 20, UnitBaseClass::Port, 0),
    };
}

TEST(UnitPoolTest, EveryUnitComesFromItsPoolAndGoesBack) {
    for (const PoolCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        c.pool->Reset();
        EXPECT_EQ(c.capacity, c.pool->capacity);
        // Later checks compare with the full capacity, so the case stops here if the pool doesn't
        // start out all free.
        ASSERT_EQ(c.capacity, c.pool->freeCount);
        // Negative y and level show that the constructor keeps signed values.
        UnitBaseClass* unit = c.create(7, -3, -2);
        ASSERT_NE(nullptr, unit);
        EXPECT_EQ(0, c.pool->IsFree(unit)); // the record is the pool's, in use
        EXPECT_EQ(0u, Pool::IndexOf(unit));
        EXPECT_EQ(c.type, unit->type);
        EXPECT_EQ(7, unit->x);
        EXPECT_EQ(-3, unit->y);
        EXPECT_EQ(-2, unit->GetLevel());
        EXPECT_EQ(c.state, unit->GetState());
        // A cell code at the ground stands above a unit at level -2.
        EXPECT_EQ(-1, unit->Compare(0x4040));
        EXPECT_EQ(c.capacity - 1, c.pool->freeCount);
        c.destroy(unit);
        EXPECT_EQ(c.capacity, c.pool->freeCount);
    }
}

TEST(UnitPoolTest, AFullPoolGivesNoUnitAndTheCityEndEmptiesIt) {
    for (const PoolCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        c.pool->Reset();
        std::set<UnitBaseClass*> made;
        for (uint32_t i = 0; i < c.capacity; ++i) {
            // Spreads the units over different cells: i = 2345 gives (345, 2).
            UnitBaseClass* unit = c.create(static_cast<int>(i % 1000), static_cast<int>(i / 1000), 0);
            ASSERT_NE(nullptr, unit) << i;
            made.insert(unit);
        }
        EXPECT_EQ(c.capacity, made.size()); // no record handed out twice
        // With no record left, the new expression must yield null and not throw.
        EXPECT_EQ(nullptr, c.create(1, 1, 0));
        EXPECT_EQ(0u, c.pool->freeCount);
        // The used list is the list of all units of the class.
        size_t walked = 0;
        // Next takes no argument, so the pool itself remembers the place in the walk. A record
        // that isn't in made adds 0, which would leave walked short.
        for (void* record = c.pool->First(); record; record = c.pool->Next())
            walked += made.count(static_cast<UnitBaseClass*>(record));
        EXPECT_EQ(made.size(), walked);
        EXPECT_EQ(static_cast<int>(c.capacity), c.destroyAll());
        EXPECT_EQ(c.capacity, c.pool->freeCount);
        EXPECT_EQ(nullptr, c.pool->First());
        // Destroying all units of an already empty pool is allowed and reports 0.
        EXPECT_EQ(0, c.destroyAll());
        // Every record can be had again once the pool is reset to index order.
        c.pool->Reset();
        UnitBaseClass* first = c.create(0, 0, 0);
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(0u, Pool::IndexOf(first));
        c.destroy(first);
    }
}

} // namespace
