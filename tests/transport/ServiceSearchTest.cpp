// The service vehicles' junction search against a plain search over the same exit costs: the same
// exit from every junction cell, heading and a spread of targets, on a wide and a dense grid (in the
// dense one, junctions lie two cells apart, so that the test of a cell already reached decides).
#include "CarWorld.h"

#include "host/Random.h"

#include <cstdlib>

namespace cartest {
namespace {

using ServiceSearch = CarWorld;

// The search as a first cut of it ran: records in the order they are reached, none within a cell of
// an earlier one, five junctions deep, the cheapest record's first exit.
int PlainSearchExit(const CarDUnitClass* car, int x, int y) {
    struct Record {
        int x, y, parent, direction, depth, cost;
    };
    std::vector<Record> table;
    const int impossible = 99999;
    for (int t : {0, 1, -1, 2}) {
        int e, rx, ry;
        const int cost = car->ExitCost(x, y, car->Dir(), t, &e, &rx, &ry);
        if (cost != impossible)
            table.push_back({rx, ry, -1, e, 0, cost});
    }
    for (size_t i = 0; i < table.size() && table.size() < 100; ++i) {
        const Record r = table[i];
        if (r.depth >= 5)
            break;
        if (r.cost == 1)
            continue;
        for (int t : {0, 1, -1}) {
            int e, rx, ry;
            const int cost = car->ExitCost(r.x, r.y, r.direction, t, &e, &rx, &ry);
            if (cost == impossible)
                continue;
            bool seen = false;
            for (const Record& o : table)
                seen = seen || (std::abs(o.x - rx) <= 1 && std::abs(o.y - ry) <= 1);
            if (seen)
                continue;
            table.push_back({rx, ry, static_cast<int>(i), e, r.depth + 1, cost});
            if (table.size() >= 100)
                break;
        }
    }
    int best = 100000, at = -1;
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].cost < best)
            best = table[i].cost, at = static_cast<int>(i);
    if (at < 0)
        return 0;
    while (table[static_cast<size_t>(at)].parent >= 0)
        at = table[static_cast<size_t>(at)].parent;
    return table[static_cast<size_t>(at)].direction;
}

TEST_F(ServiceSearch, ChoosesTheExitOfAPlainSearchFromEveryJunctionCell) {
    for (int spacing : {8, 3}) {
        SCOPED_TRACE(spacing);
        ClearCars();
        TheMapView.Release();
        ASSERT_EQ(1, TheMapView.CreateBlank(64, 64));
        TwoLaneGrid(4, 58, spacing);
        host::srand(5);
        int compared = 0, turned = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                if (TheMapView.GetCode(x, y, nullptr) != 4)
                    continue;
                for (int dir = 0; dir < 4; ++dir) {
                    const int dx = 4 + host::rand() % 56, dy = 4 + host::rand() % 56;
                    auto* car = new CarDUnitClass(5, 4, dx, dy, kNoBusRoute, policeKind);
                    car->SetDir(dir);
                    const int expected = PlainSearchExit(car, x, y);
                    int sx = x, sy = y;
                    car->SearchExit(&sx, &sy);
                    ASSERT_EQ(expected, car->Exit())
                        << "from " << x << "," << y << " heading " << dir << " to " << dx << "," << dy;
                    ++compared;
                    turned += expected != dir;
                    delete car;
                }
            }
        EXPECT_GT(compared, 100);
        EXPECT_GT(turned, compared / 4) << "the targets should call for turns";
    }
}

} // namespace
} // namespace cartest
