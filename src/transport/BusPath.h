// Bus routes. Least body until the bus routes are built: a route is its stops in order with the
// transit value it carries, and the manager the list of routes that the transit graph reads and that
// a removed stop leaves. Measuring is not built: a route of two or more stops counts as measured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class UnitBaseClass;

class BusPath {
public:
    // 'O' when the route can be run, 'X' when not.
    char CalcLength() const { return stops.size() >= 2 ? 'O' : 'X'; }
    int32_t TransitValue() const { return transitValue; }
    void RemoveStopsOf(const UnitBaseClass* stop);

    std::vector<UnitBaseClass*> stops;
    int32_t transitValue = 0;
};

class BusPathManager {
public:
    ~BusPathManager() { Clear(); }
    BusPath* NewPath();
    int GetCount() const { return static_cast<int>(paths.size()); }
    BusPath* GetPath(int i) const {
        return i >= 0 && i < GetCount() ? paths[static_cast<size_t>(i)] : nullptr;
    }
    void RemoveStopsOf(const UnitBaseClass* stop);
    void Clear();

    std::vector<BusPath*> paths; // owned
};

extern BusPathManager TheBusPathManager;
