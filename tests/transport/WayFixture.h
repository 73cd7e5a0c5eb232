// Way fixtures: a blank 64 x 64 map with empty unit and track pools, the saved-record look-ups of a
// small kind table (0 expressway, 1 railway, 2 high-speed railway), and the cell checks of the way
// tests.
#pragma once

#include "transport/network/ConnectionKinds.h"
#include "transport/network/Expressway.h"
#include "transport/network/Railway.h"
#include "transport/network/Track.h"
#include "transport/network/WayType.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/UnitFileIndex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace waytest {

inline WayTypeBase* const kKindTable[] = {&ExpresswayInstance, &RailwayInstance, &HighSpeedRailwayInstance};

inline uint16_t WayToIndex(const WayTypeBase* way) {
    for (uint16_t i = 0; i < 3; ++i)
        if (kKindTable[i] == way)
            return i;
    return 0xFFFF;
}
inline WayTypeBase* IndexToWay(uint16_t index) {
    return index < 3 ? kKindTable[index] : nullptr;
}

// A ground road code: axis 1 along y, 2 along x; lanes and the lane position across the road.
inline uintptr_t RoadCode(int axis, int lanes, int lane) {
    return 0x4000 | (axis << 12) | (lanes << 6) | (lane << 4);
}

// Whether the cell names the unit, directly or in its node chain.
inline bool CellNames(int x, int y, const UnitBaseClass* unit) {
    const uintptr_t word = TheMapView.GetUnit(x, y);
    if (word == WordOfUnit(unit))
        return true;
    for (NodeUnitClass* n = NodeOfWord(word); n; n = n->next)
        if (n->held == WordOfUnit(unit))
            return true;
    return false;
}

// Every cell that names the unit.
inline std::vector<std::pair<int, int>> CellsNaming(const UnitBaseClass* unit) {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < TheMapView.height; ++y)
        for (int x = 0; x < TheMapView.width; ++x)
            if (CellNames(x, y, unit))
                out.emplace_back(x, y);
    return out;
}

// The same for a unit already deleted, known only by its address.
inline std::vector<std::pair<int, int>> CellsNamingAddress(uintptr_t address) {
    asm volatile("" : "+r"(address)); // nothing is read through it: only the value is compared
    return CellsNaming(reinterpret_cast<const UnitBaseClass*>(address));
}

// The cells of a rectangle, row by row.
inline std::vector<std::pair<int, int>> Rect(int x1, int y1, int x2, int y2) {
    std::vector<std::pair<int, int>> out;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            out.emplace_back(x, y);
    return out;
}

// A byte copy of every cell, then of the map's vitality plane.
inline std::vector<uint8_t> Snapshot() {
    const size_t cells = static_cast<size_t>(TheMapView.width) * TheMapView.height;
    std::vector<uint8_t> out(cells * sizeof(_MapUnit) + cells);
    std::memcpy(out.data(), TheMapView.cells, cells * sizeof(_MapUnit));
    std::memcpy(out.data() + cells * sizeof(_MapUnit), TheMapView.vitality, cells);
    return out;
}

// The cells whose bytes differ between two snapshots, for failure messages.
inline std::string DifferentCells(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::string out;
    const size_t cellBytes = static_cast<size_t>(TheMapView.width) * TheMapView.height * sizeof(_MapUnit);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (i >= cellBytes && a[i] != b[i]) {
            const size_t cell = i - cellBytes;
            out += '(';
            out += std::to_string(cell % TheMapView.width);
            out += ',';
            out += std::to_string(cell / TheMapView.width);
            out += ") vitality; ";
        } else if (a[i] != b[i]) {
            const size_t cell = i / sizeof(_MapUnit);
            out += '(';
            out += std::to_string(cell % TheMapView.width);
            out += ',';
            out += std::to_string(cell / TheMapView.width);
            out += ") byte ";
            out += std::to_string(i % sizeof(_MapUnit));
            out += "; ";
            i = (cell + 1) * sizeof(_MapUnit) - 1;
        }
    return out;
}

class WayTest : public testing::Test {
protected:
    void SetUp() override {
        TheMapView.Release();
        ResetPools();
        ASSERT_EQ(1, TheMapView.CreateBlank(64, 64));
        // Plain land everywhere, so a snapshot compares only what the ways write.
        for (int i = 0; i < 64 * 64; ++i)
            TheMapView.cells[i].SetTerrain(2, 0);
        UseTrackPoolIndexes();
        TheUnitFileIndex.wayToIndex = WayToIndex;
        TheUnitFileIndex.indexToWay = IndexToWay;
    }
    void TearDown() override {
        DestroyUnits<ConnectionUnitClass>(ConnectionUnitPool);
        DestroyUnits<SectionUnitClass>(SectionUnitPool);
        TheMapView.Release();
        ResetPools();
        TheUnitFileIndex = UnitFileIndex{};
    }
    static void ResetPools() {
        NodeUnitPool.Reset();
        SectionUnitPool.Reset();
        ConnectionUnitPool.Reset();
        TrackPool.Reset();
    }
    static int Used(const Pool& pool) { return static_cast<int>(pool.capacity - pool.freeCount); }
    static SectionUnitClass* Express(int x1, int y1, int level, int x2, int y2, int lanes = 1, int dir = 0) {
        return SectionUnitClass::Create(x1, y1, level, x2, y2, &ExpresswayInstance, lanes, dir);
    }
    static ConnectionUnitClass* ConnectionAt(int x, int y) {
        UnitBaseClass* u = UnitOfWord(TheMapView.GetUnit(x, y));
        for (NodeUnitClass* n = NodeOfWord(TheMapView.GetUnit(x, y));
             n && (!u || u->type == UnitBaseClass::Node); n = n->next)
            u = UnitOfWord(n->held);
        return u && u->type == UnitBaseClass::Connection ? static_cast<ConnectionUnitClass*>(u) : nullptr;
    }
    static void Road(int x1, int y1, int x2, int y2, int axis) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) {
                const int lanes = axis == 1 ? x2 - x1 + 1 : y2 - y1 + 1;
                const int lane = axis == 1 ? x - x1 : y - y1;
                TheMapView.SetUnit(x, y, RoadCode(axis, lanes, lane));
            }
    }
};

} // namespace waytest
