// The stops' part of the transit exchange: a station or a road terminal gathers the demand of the
// economy cells around it, pushes it along the transit graph to other stops and hands what arrived
// back to the cells. Modes 0 workers, 1 consumers, 2 immigrants, 3 investment.
#pragma once

#include <cstdint>

class ConnectionUnitClass;
class StationUnitClass;
struct RingOffset;

// One economy cell (10 x 10 tiles) as the exchange sees it.
struct DemandCell {
    float capacity[4] = {};    // C: what the cell can receive
    float outstanding[4] = {}; // O: what it has to send
    uint16_t flags = 0;        // 0x10: marked by a stop in this pass
};

// The city model's demand grid, which the economy fills in. The base is a grid with no cells, so
// stops gather and deliver nothing. The fills answer 0; settling and placing answer what was not
// placed, as an integer.
class DemandGrid {
public:
    virtual ~DemandGrid() = default;
    virtual DemandCell* Cell(int column, int row);
    virtual int32_t FillJobs(int column, int row, float amount, int flag);
    virtual int32_t FillShops(int column, int row, float amount, int flag);
    virtual int32_t SettleImmigrants(int column, int row, float amount, int flag);
    virtual int32_t PlaceInvestment(int column, int row, float amount, int flag);
    virtual int32_t FillWorkerHomes(int column, int row, float amount, int flag);
    virtual int32_t FillConsumerHomes(int column, int row, float amount, int flag);
};
extern DemandGrid* TheDemandGrid;

constexpr uint16_t kDemandMark = 0x10;

void CollectPackets(StationUnitClass* station, int mode, const RingOffset& offset);
void CollectPackets(ConnectionUnitClass* terminal, int mode, const RingOffset& offset);
// What is left of `amount` after the walk; amount <= 0 starts the stop's own push.
int32_t PushPackets(StationUnitClass* station, int mode, int32_t amount);
int32_t PushPackets(ConnectionUnitClass* terminal, int mode, int32_t amount);
// The stop's remaining amount (a terminal without a record or marks answers 0).
int32_t DeliverPackets(StationUnitClass* station, int mode, const RingOffset& offset);
int32_t DeliverPackets(ConnectionUnitClass* terminal, int mode, const RingOffset& offset);
// A terminal's visited flag, 0 without a record.
uint8_t GetChackFlag(const ConnectionUnitClass* terminal);

// The share of a surplus or lack that found its way: (A - P) / A in floating point, clamped to 0..1.
float DeliveredShare(int32_t amount, int32_t remaining);
