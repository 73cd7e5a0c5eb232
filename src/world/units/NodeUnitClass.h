// The chain that stacks several things on one cell: one node per thing, ordered by level, the cell's
// unit word pointing at the first node. Nodes live in NodeUnitPool.
#pragma once

#include "platform/memory/Pool.h"
#include "world/units/UnitBaseClass.h"

#include <cstddef>

class NodeUnitClass final : public UnitBaseClass {
public:
    // Puts `held` (a unit or a cell code) on a cell whose word is `current`, wrapping what the cell held
    // into a node of its own first. When no node can be had for the wrapping, the cell keeps what it
    // held and this node stays out of the map (logged).
    NodeUnitClass(int x, int y, uintptr_t current, uintptr_t held);
    // The city file's chain rebuilding: appended behind `previous`, or the cell's first node when none;
    // no ordering.
    NodeUnitClass(NodeUnitClass* previous, int x, int y, uintptr_t held);
    ~NodeUnitClass() = default;

    // A full pool answers none and no constructor runs.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* record) noexcept;

    void InsertOrdered(NodeUnitClass* node, NodeUnitClass* previous);
    // Unlinks this node; when one thing would be left, the cell holds it directly again and the last
    // node is destroyed. This node itself is left to the caller.
    void RemoveUnit(NodeUnitClass* previous, NodeUnitClass* first);
    static int CountChain(const NodeUnitClass* node);

    int32_t Draw(int x, int y, int height) override;
    int32_t Compare(uintptr_t other) override;
    void GetArea(TilePoint16* first, TilePoint16* last) override;
    int8_t GetLevel() override;
    int32_t CanShareCell(int x, int y, int level) override;

    uintptr_t held = 0;
    NodeUnitClass* next = nullptr;

private:
    void SetCellWord(uintptr_t word);
};

// The node the word points at, or none.
NodeUnitClass* NodeOfWord(uintptr_t word);

// The first object the map cell (x, y) holds: its unit, or the first unit in the chain of its node;
// none for a cell code or an empty cell.
UnitBaseClass* FirstObjectOnCell(int x, int y);

extern Pool NodeUnitPool;
