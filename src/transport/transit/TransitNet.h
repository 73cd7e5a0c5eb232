// The public-transport graph over which the city model moves its demand packets. Nodes are station
// units, road terminal pieces and five outer nodes (node values 0..3 the map edges: 0 y = 0, 1 x = 0,
// 2 the far y edge, 3 the far x edge; 4 the air); any value of 5 or more is a unit's address. Edges
// carry a capacity from the lines and routes that serve them. The graph is rebuilt after network
// edits; the passes below run one slice per frame in the simulation cycle's stages.
#pragma once

#include <cstdint>
#include <vector>

class ConnectionUnitClass;
class PtrBag;
class StationUnitClass;

constexpr uintptr_t kTransitAir = 4;
constexpr uintptr_t kTransitOuterNodes = 5;
constexpr uint32_t kUnlimited = 0xFFFFFFFFu;

struct TransitConnection {
    uintptr_t a = 0, b = 0;
    uint32_t capacity = 0;         // kUnlimited: no limit
    int32_t remaining[2] = {0, 0}; // kinds 0 and 1
    int32_t load = 50;             // percent, 0..99
    int32_t next[2] = {-1, -1};    // next in end a's chain, in end b's chain

    bool Touches(uintptr_t node) const { return a == node || b == node; }
    uintptr_t Other(uintptr_t node) const { return a == node ? b : a; }
};

// One road terminal piece taking part in the exchange.
struct TransitStationRecord {
    ConnectionUnitClass* unit = nullptr;
    uint8_t ChackFlag = 0;
    uint8_t count = 0; // cells marked by this piece
    int32_t amount = 0;
    int32_t remaining = 0;
    int32_t head = -1;
};

struct RingOffset {
    int16_t state = 0;
    int16_t dx = 0, dy = 0;
    float distance = 0;
};

// The cycle's count, sampled by the passes (which family goes first) and by the loads (how slowly
// they follow); the simulation cycle sets it.
extern int32_t CycleCountSample;
// The development model's flag that every tile's reach is to be computed anew; nothing until the
// development model is built.
extern void (*MarkReachChanged)();

class TransitNet {
public:
    TransitNet();
    virtual ~TransitNet();
    TransitNet(const TransitNet&) = delete;
    TransitNet& operator=(const TransitNet&) = delete;

    void Clear();
    void MakeVein();
    // 1 added or changed; 0 refused (equal ends, already kept, or a set capacity in mode 0).
    int AddConnection(const TransitConnection& record, int mode, std::vector<int32_t>* keep);
    void LinkTerminals();
    void ResetLoads();
    void UpdateLoads();
    // 1 ring offsets and collects done, 2 one outer node pushed, 3 finished.
    int UpdateSlice(int kind, int flags);
    // 0 more to do, 1 finished.
    int ProcessStations(int kind, int budget, int flags);
    int32_t CollectStationConnections(int kind, uintptr_t node, PtrBag* bag);
    int32_t CollectConnections(int kind, uintptr_t node, PtrBag* bag);
    TransitStationRecord* GetStationRecord(const ConnectionUnitClass* unit);
    double GetAverageLoad(int64_t* totalCapacity, int64_t* totalLoad) const;

    // The load a connection reads after one cycle; with the remaining capacities m and the cycle
    // count n, clamped to 0..99 and computed in 64 bits.
    static int32_t NextLoad(int32_t load, uint32_t capacity, int32_t m, int32_t n);
    // The distance test of the pair joins: dx² + dy² below r² and not 0.
    static bool Within(int dx, int dy, int r);

    void BuildRingOffsets();
    void ClearStationFlags();
    void ClearRecordFlags();
    int StationsInUse() const;

    int32_t outside[4][5] = {};
    std::vector<TransitConnection> connections;
    std::vector<TransitConnection> terminalConnections;
    std::vector<TransitStationRecord> records;
    int16_t start = 0;
    int16_t phase = -1;
    int32_t cursor = 0;
    std::vector<RingOffset>* ringOffsets = nullptr; // owned

private:
    void RunSteps(bool deliver, int flags);
    int32_t Collect(const std::vector<TransitConnection>& graph, int kind, uintptr_t node, PtrBag* bag,
                    bool terminals);
    void Chain(std::vector<TransitConnection>& graph, bool terminals);
    int currentKind_ = 0;
};

extern TransitNet TheTransitNet;
