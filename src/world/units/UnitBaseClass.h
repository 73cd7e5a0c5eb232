// Anything standing on the map grid that is more than a plain cell code, and the node chain that
// stacks several of them on one cell by level.
#pragma once

#include "host/Win32.h"
#include "platform/memory/Pool.h"

#include <cstdint>
#include <cstdio>

struct TilePoint16 {
    int16_t x;
    int16_t y;
};

class UnitBaseClass {
public:
    enum Type : uint8_t { Node = 1, Building = 2, Station = 3, Section = 4, Connection = 5, Port = 6 };

    UnitBaseClass(uint8_t type, int x, int y);
    // Units are destroyed through their own class, known from the type code; nothing of its own here.
    ~UnitBaseClass() = default;

    virtual void Load(std::FILE* file, int version);
    virtual void Save(std::FILE* file, int flag);
    virtual int32_t Draw(int x, int y, int height);
    // 1 when this unit stands higher than the thing in the other cell word, 0 level, -1 lower.
    virtual int32_t Compare(uintptr_t other);
    virtual void GetArea(TilePoint16* first, TilePoint16* last);
    virtual int8_t GetLevel();
    virtual uint8_t GetWidth();
    virtual void Remove(UnitBaseClass* unit);
    virtual void RemoveFlagged(UnitBaseClass* unit);
    virtual int32_t CanShareCell(int x, int y, int level);
    virtual int32_t GetState();
    // A screen rectangle holding everything Draw(x, y, height) paints in the walk under way (empty when
    // it paints nothing), so that a scroll can pass over the cell; false when the unit cannot bound
    // it. ground: the cell's point at height 0, as the projection gives it.
    virtual bool CellReach(int x, int y, int height, const POINT& ground, RECT* out);

    int16_t x;
    int16_t y;
    uint8_t type;
    int8_t level = 0;

protected:
    UnitBaseClass(const UnitBaseClass&) = default;
    UnitBaseClass& operator=(const UnitBaseClass&) = default;
};

// The unit a cell word points at, or none for an empty word or a cell code.
UnitBaseClass* UnitOfWord(uintptr_t word);
inline uintptr_t WordOfUnit(const UnitBaseClass* unit) {
    return reinterpret_cast<uintptr_t>(unit);
}

// Destroys every unit of a class's pool through that class's own destructor, the newest first, as the
// end of a city does. Answers how many there were.
template <class Unit> int DestroyUnits(Pool& pool) {
    int count = 0;
    for (void* record = pool.First(); record; record = pool.Next()) {
        delete static_cast<Unit*>(record);
        ++count;
    }
    return count;
}
