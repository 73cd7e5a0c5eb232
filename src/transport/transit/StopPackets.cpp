/*
 * Settles demand between economy cells and transit stops in three steps. Collecting nets what the
 * cells around a stop send and receive into its amount, pushing walks the transit graph to set one
 * stop's surplus against another's lack, and delivering hands the settled share back to the cells.
 * Stations and terminals are both reduced to a Stop, whose pointers write straight into the
 * owner's fields, so one set of routines serves both. The mark on a cell ties the steps together:
 * collecting sets it, delivering needs it and clears it.
 */
#include "transport/transit/StopPackets.h"

#include "platform/memory/PtrBag.h"
#include "transport/transit/TransitNet.h"
#include "ui/controls/TextLabel.h"
#include "world/buildings/BuildingType.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/StationUnitClass.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

DemandCell* DemandGrid::Cell(int, int) {
    return nullptr;
}
int32_t DemandGrid::FillJobs(int, int, float, int) {
    return 0;
}
int32_t DemandGrid::FillShops(int, int, float, int) {
    return 0;
}
int32_t DemandGrid::SettleImmigrants(int, int, float amount, int) {
    return static_cast<int32_t>(amount);
}
int32_t DemandGrid::PlaceInvestment(int, int, float amount, int) {
    return static_cast<int32_t>(amount);
}
int32_t DemandGrid::FillWorkerHomes(int, int, float, int) {
    return 0;
}
int32_t DemandGrid::FillConsumerHomes(int, int, float, int) {
    return 0;
}

namespace {
DemandGrid TheEmptyGrid;
constexpr int kEconomyCell = 10;
} // namespace

DemandGrid* TheDemandGrid = &TheEmptyGrid;

namespace {

// What the exchange needs of one stop, whichever family it is.
struct Stop {
    uint8_t* flag = nullptr;
    int32_t* amount = nullptr;
    int32_t* remaining = nullptr;
    uint8_t* count = nullptr; // terminals only
    int column = 0, row = 0;  // the stop's economy cell
    int radius = 0;
    int collectCap = 0; // terminals: |amount| beyond which nothing more is gathered; 0 none
    bool station = false;
    // The owner's address doubles as its node in the transit graph, which is why Push can cast a
    // neighbour's node back to a unit.
    uintptr_t node = 0;
};

bool OfStation(StationUnitClass* s, Stop* out) {
    if (!s)
        return false;
    out->flag = &s->ChackFlag;
    out->amount = &s->amount;
    out->remaining = &s->remaining;
    // Taken from the middle tile: a station 4 wide at x = 18 has its middle at 19, so it lies in
    // column 1.
    out->column = (s->x + (s->GetXSize() - 1) / 2) / kEconomyCell;
    out->row = (s->y + (s->GetYSize() - 1) / 2) / kEconomyCell;
    // The extra 5 tiles are half a cell: with a radius of 20, a cell 2.5 cells away still counts.
    // Terminals get no such margin.
    out->radius = s->GetServiceRadius(0) + 5;
    out->station = true;
    out->node = reinterpret_cast<uintptr_t>(s);
    return true;
}

bool OfTerminal(ConnectionUnitClass* c, Stop* out) {
    TransitStationRecord* r = TheTransitNet.GetStationRecord(c);
    if (!r)
        return false;
    out->flag = &r->ChackFlag;
    out->amount = &r->amount;
    out->remaining = &r->remaining;
    out->count = &r->count;
    out->column = ((c->x + c->x2) / 2) / kEconomyCell;
    out->row = ((c->y + c->y2) / 2) / kEconomyCell;
    out->radius = c->GetServiceRadius();
    // Width 1 gives 10000, width 2 gives 30000 and width 3 gives 50000.
    out->collectCap = 10000 * (2 * c->GetWidth() - 1);
    out->node = reinterpret_cast<uintptr_t>(c);
    return true;
}

bool OutOfRange(const Stop& s, const RingOffset& o) {
    // Cells are turned into tiles and the fraction is cut off: 2.24 cells count as 22 tiles.
    return static_cast<int>(o.distance * 10) > s.radius;
}

void Collect(Stop& s, int mode, const RingOffset& o) {
    // The centre cell starts a new sum, so a ring walk has to visit it first; anything gathered
    // earlier is dropped here.
    if (o.dx == 0 && o.dy == 0) {
        *s.amount = 0;
        if (s.count)
            *s.count = 0;
    }
    // Tested before a cell is added, so the last cell taken may carry the sum past the cap.
    const bool capped = s.collectCap > 0 && std::abs(static_cast<int64_t>(*s.amount)) >= s.collectCap;
    if (!capped && !OutOfRange(s, o))
        if (DemandCell* cell = TheDemandGrid->Cell(s.column + o.dx, s.row + o.dy);
            cell && !(cell->flags & kDemandMark)) {
            // Positive is a surplus to send, negative a lack: 120 outstanding, 80 capacity and 30
            // gathered so far make 70. The clamp keeps the sum within int32_t.
            const double v = static_cast<double>(cell->outstanding[mode]) - cell->capacity[mode] + *s.amount;
            *s.amount = static_cast<int32_t>(std::clamp(v, -2.0e9, 2.0e9));
            cell->flags |= kDemandMark;
            if (s.count)
                ++*s.count;
        }
    *s.remaining = *s.amount;
}

// Recursive walk step. With a > 0 another stop's surplus arrives and the answer is the part not
// placed; otherwise the stop sends out its own remaining surplus. A stop whose flag is already 1
// hands the load straight back, which keeps the walk from going in circles.
int32_t Push(Stop& s, int mode, int32_t a) {
    if (*s.flag == 1)
        return a;
    int32_t r;
    if (a > 0) {
        if (*s.amount < 0) {
            // A lack swallows what arrives: 50 meeting -30 leaves 20 to pass on and 0 remaining,
            // while 20 meeting -30 leaves -10 here and nothing to pass on.
            r = a + *s.remaining;
            *s.remaining = std::min(r, 0);
        } else {
            r = a;
        }
    } else {
        r = *s.remaining;
    }
    if (r <= 0)
        return 0;
    *s.flag = 1;
    PtrBag bag(5, 5);
    if (s.station)
        TheTransitNet.CollectStationConnections(mode, s.node, &bag);
    else
        TheTransitNet.CollectConnections(mode, s.node, &bag);
    while (r > 0) {
        auto* c = static_cast<TransitConnection*>(bag.DrawRandom());
        if (!c)
            break;
        if (!c->Touches(s.node))
            continue;
        const uintptr_t other = c->Other(s.node);
        // Nodes below this bound are edge nodes, plain numbers and no addresses; they must be
        // skipped before the casts below.
        if (other < kTransitOuterNodes)
            continue;
        int32_t p = r;
        // Only workers and consumers use up a connection's capacity; the other two modes pass
        // without limit.
        if (mode < 2)
            p = std::min(p, c->remaining[mode]);
        if (p <= 0)
            continue;
        const int32_t g = s.station ? PushPackets(reinterpret_cast<StationUnitClass*>(other), mode, p)
                                    : PushPackets(reinterpret_cast<ConnectionUnitClass*>(other), mode, p);
        // Of p sent, g came back. With r = 100, p = 60 and g = 10, 50 are still to place and the
        // connection loses 50 of its capacity.
        r = r + g - p;
        if (mode < 2)
            c->remaining[mode] += g - p;
    }
    if (a <= 0)
        *s.remaining = r;
    *s.flag = a > 0 && r == a ? 1 : 0;
    if (s.station && *s.flag == 1 && mode == 3 && DebugInfoLabel) {
        if (*s.amount < 0 && *s.remaining < 0)
            DebugInfoLabel->Printf("Error::ChackFlag == TRUE %d %d\n", *s.amount, *s.remaining);
        else if (*s.amount > 0 || *s.remaining > 0)
            DebugInfoLabel->Printf("Error::資金為正?? %d %d \n", *s.amount, *s.remaining);
    }
    return r;
}

int32_t Deliver(Stop& s, int mode, const RingOffset& o) {
    if (OutOfRange(s, o))
        return s.station ? *s.remaining : 0;
    // The count of marked cells falls with each delivery; at 0 a terminal has served all it
    // gathered.
    if (s.count && *s.count == 0)
        return 0;
    const int column = s.column + o.dx, row = s.row + o.dy;
    DemandCell* cell = TheDemandGrid->Cell(column, row);
    if (!cell || !(cell->flags & kDemandMark))
        return s.station ? *s.remaining : 0;
    const int32_t A = *s.amount, P = *s.remaining;
    const float C = cell->capacity[mode], O = cell->outstanding[mode];
    const float share = DeliveredShare(A, P);
    const int flag = s.station ? 1 : 0;
    const int settleFlag = 1;
    DemandGrid* g = TheDemandGrid;
    // The scarcer side is served in full and the other by share. In a surplus, receiving cells are
    // filled to capacity and sending cells emptied by share: with A = 200 and P = 50 the share is
    // 0.75, so 80 outstanding give 60. In a lack it is the other way round.
    if (A > 0 && mode < 2) {
        if (O < C) {
            const float n = static_cast<float>(static_cast<int>(C));
            mode == 0 ? g->FillJobs(column, row, n, flag) : g->FillShops(column, row, n, flag);
        } else {
            const float n = static_cast<float>(static_cast<int>(share * O));
            mode == 0 ? g->FillWorkerHomes(column, row, n, flag) : g->FillConsumerHomes(column, row, n, flag);
        }
    } else if (A < 0) {
        if (O <= C) {
            const float n = static_cast<float>(static_cast<int>(share * C));
            switch (mode) {
            case 0:
                g->FillJobs(column, row, n, flag);
                break;
            case 1:
                g->FillShops(column, row, n, flag);
                break;
            case 2:
                g->SettleImmigrants(column, row, n, s.station ? flag : settleFlag);
                break;
            default:
                g->PlaceInvestment(column, row, n, s.station ? flag : settleFlag);
                break;
            }
        } else if (mode < 2) {
            const float n = static_cast<float>(static_cast<int>(O));
            mode == 0 ? g->FillWorkerHomes(column, row, n, flag) : g->FillConsumerHomes(column, row, n, flag);
        }
    }
    // Clearing the mark lets the next collecting pass take the cell again.
    cell->flags &= static_cast<uint16_t>(~kDemandMark);
    if (s.count)
        --*s.count;
    return *s.remaining;
}

} // namespace

float DeliveredShare(int32_t amount, int32_t remaining) {
    if (amount == 0)
        return 0;
    // Works for both signs: 200 with 50 left and -200 with -50 left both give 0.75. Doubles keep
    // the subtraction from overflowing.
    const double share = (static_cast<double>(amount) - remaining) / amount;
    return static_cast<float>(std::clamp(share, 0.0, 1.0));
}

void CollectPackets(StationUnitClass* station, int mode, const RingOffset& offset) {
    Stop s;
    // The mask keeps the mode inside the four-element arrays of a cell.
    if (OfStation(station, &s))
        Collect(s, mode & 3, offset);
}

void CollectPackets(ConnectionUnitClass* terminal, int mode, const RingOffset& offset) {
    Stop s;
    if (OfTerminal(terminal, &s))
        Collect(s, mode & 3, offset);
}

int32_t PushPackets(StationUnitClass* station, int mode, int32_t amount) {
    Stop s;
    return OfStation(station, &s) ? Push(s, mode & 3, amount) : 0;
}

int32_t PushPackets(ConnectionUnitClass* terminal, int mode, int32_t amount) {
    Stop s;
    return OfTerminal(terminal, &s) ? Push(s, mode & 3, amount) : 0;
}

int32_t DeliverPackets(StationUnitClass* station, int mode, const RingOffset& offset) {
    Stop s;
    return OfStation(station, &s) ? Deliver(s, mode & 3, offset) : 0;
}

int32_t DeliverPackets(ConnectionUnitClass* terminal, int mode, const RingOffset& offset) {
    Stop s;
    return OfTerminal(terminal, &s) ? Deliver(s, mode & 3, offset) : 0;
}

uint8_t GetChackFlag(const ConnectionUnitClass* terminal) {
    TransitStationRecord* r = TheTransitNet.GetStationRecord(terminal);
    return r ? r->ChackFlag : 0;
}
