/*
 * Builds, counts and ends linked chains of effect units, and answers which cells can take an
 * incident. CreateAccidentEffects puts new units in front of the chain it is given and sets a mark
 * bit in the ground word of each cell it covers; EndAccidentEffects walks the same links and
 * clears those bits. The mark keeps two effects off one cell, so an old chain must be ended before
 * its cells can be covered again. The units play sheets from one static array, which
 * SetAccidentSprites has to fill first.
 */
#include "simulation/incidents/AccidentEffects.h"

#include "host/Random.h"
#include "transport/network/MapSprites.h"
#include "transport/vehicles/EffectDUnitClass.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/buildings/FootprintSprite.h"
#include "world/mapview/MapView.h"
#include "world/units/MapUnit.h"
#include "world/units/UnitBaseClass.h"

#include <cstring>

namespace {

struct SheetLayout {
    const char* name;
    int width, height, columns, rows;
};
// GetEffectSprite picks these rows by number, so reordering them changes which picture a kind
// shows.
constexpr SheetLayout kSheets[7] = {{"exptest01.bmp", 1, 1, 10, 1}, {"exptest07.bmp", 2, 2, 8, 1},
                                    {"exptest05.bmp", 1, 1, 10, 1}, {"exptest06.bmp", 1, 1, 10, 1},
                                    {"疾病符號.bmp", 1, 1, 16, 1},  {"犯罪符號.bmp", 1, 1, 16, 1},
                                    {"車爆炸.bmp", 1, 1, 30, 1}};
FootprintSprite Sheets[7];

void Mark(int x, int y, bool on) {
    _MapUnit* c = TheMapView.Cell(x, y);
    if (!c)
        return;
    // The mark is one bit and not a count, and the other ground bits are written back unchanged.
    const uint16_t g = c->Ground();
    c->SetGround(static_cast<uint16_t>(on ? g | _MapUnit::IncidentBit : g & ~_MapUnit::IncidentBit));
}

// A unit of a chain is still one of the effects (the frame may have deleted a stopped one, and a
// city's release deletes them all).
bool InUse(const Pool& pool, const void* unit) {
    // Only the address is compared with the pool's block before IsFree is asked, so the unit
    // itself is not read here and may already be deleted. A released pool has no block and answers
    // false.
    const auto* p = static_cast<const uint8_t*>(unit);
    return pool.block && p >= pool.block &&
           p < pool.block + static_cast<size_t>(pool.capacity) * pool.stride && !pool.IsFree(unit);
}
bool Live(const DUnitBaseClass* unit) {
    return unit && (InUse(EffectDUnitPool, unit) || InUse(NullEffectDUnitPool, unit));
}

} // namespace

bool HasEffectMark(int x, int y) {
    const _MapUnit* c = TheMapView.Cell(x, y);
    return c && (c->Ground() & _MapUnit::IncidentBit);
}

void SetAccidentSprites() {
    for (int i = 0; i < 7; ++i) {
        FileData* sheet = nullptr;
        // The sheet is found by name among the map sprites. When no name matches, Set receives a
        // null sheet.
        for (int s = 0; s < kMapSpriteCount; ++s)
            if (std::strcmp(kMapSpriteNames[s], kSheets[i].name) == 0) {
                sheet = GetMapSprite(s);
                break;
            }
        Sheets[i] = FootprintSprite{};
        Sheets[i].Set(sheet, kSheets[i].width, kSheets[i].height, kSheets[i].columns, kSheets[i].rows);
    }
}

void ClearAccidentSprites() {
    for (FootprintSprite& s : Sheets)
        s = FootprintSprite{};
}

// The address stays the same when the sheets are set or cleared, since both replace only the
// contents. Kinds 1 and 2 use up one random number per call.
FootprintSprite* GetEffectSprite(int kind) {
    switch (kind) {
    case 0:
        return &Sheets[0];
    case 1:
        return host::rand() % 2 == 0 ? &Sheets[0] : &Sheets[3];
    case 2:
        return host::rand() % 2 == 0 ? &Sheets[2] : &Sheets[3];
    case 3:
        return &Sheets[6];
    case 4:
        return &Sheets[4];
    case 5:
        return &Sheets[5];
    default:
        return nullptr;
    }
}

uint8_t CanFireStart(int x, int y) {
    const _MapUnit* c = TheMapView.Cell(x, y);
    if (!c || c->unit == 0)
        return 0;
    // A word is either a cell code or a reference to a unit, and this test must come before
    // UnitOfWord. Among the codes, bit 0x4000 rules the cell out.
    if (MapView::IsCellCode(c->unit))
        return (c->unit & 0x4000) == 0 ? 1 : 0;
    UnitBaseClass* unit = UnitOfWord(c->unit);
    if (!unit || unit->type != UnitBaseClass::Building)
        return 0;
    BuildingType* kind = static_cast<BuildingUnitClass*>(unit)->buildingType;
    if (!kind || kind->IsCustomZone())
        return 0;
    return kind->IsPublic() ? 2 : 1;
}

namespace {

// A single-unit cell code: families 0x0000 and 0x8000.
bool IsSingleUnitCode(uintptr_t word) {
    return word != 0 && MapView::IsCellCode(word) && (word & 0x4000) == 0;
}

} // namespace

// Wider than CanFireStart: public buildings and custom zones count like any other building.
int CanCrimeStart(int x, int y) {
    const _MapUnit* c = TheMapView.Cell(x, y);
    if (!c || c->unit == 0)
        return 0;
    if (MapView::IsCellCode(c->unit))
        return IsSingleUnitCode(c->unit) ? 1 : 0;
    const UnitBaseClass* unit = UnitOfWord(c->unit);
    return unit && unit->type == UnitBaseClass::Building ? 1 : 0;
}

int CanEpidemicStart(int x, int y) {
    const _MapUnit* c = TheMapView.Cell(x, y);
    if (!c || c->unit == 0)
        return 0;
    // Here a unit of any type will do, not just a building, as the land use decides the rest.
    const bool occupied =
        MapView::IsCellCode(c->unit) ? IsSingleUnitCode(c->unit) : UnitOfWord(c->unit) != nullptr;
    return occupied && c->LandUse() == 1 ? 1 : 0;
}

DUnitBaseClass* CreateAccidentEffects(int x, int y, int kind, DUnitBaseClass* chain) {
    FootprintSprite* sprite = GetEffectSprite(kind);
    if (!sprite)
        return nullptr;
    // The tag must not be 0, because EndAccidentEffects and EffectCells take tag 0 for an
    // invisible unit and cast by it.
    const uint8_t tag = kind == 4 || kind == 5 ? 2 : 1;
    const uint8_t delay = kind == 5 ? 2 : 0;
    const _MapUnit* cell = TheMapView.Cell(x, y);
    // Null means that nothing was added, not that the chain is gone, so the caller must keep its
    // old head.
    if (!cell || (cell->Ground() & _MapUnit::IncidentBit))
        return nullptr;
    Mark(x, y, true);
    DUnitBaseClass* head = chain;
    auto* first =
        new EffectDUnitClass(static_cast<uint16_t>(x), static_cast<uint16_t>(y), 1, 1, sprite, tag, delay);
    if (first) {
        if (kind == 3)
            first->SetAnimation(0, 21, 26);
        first->nextOnCell = head;
        head = first;
    }
    if (kind > 2)
        return first ? head : nullptr;
    UnitBaseClass* unit = MapView::IsCellCode(cell->unit) ? nullptr : UnitOfWord(cell->unit);
    if (!unit || (unit->type != UnitBaseClass::Building && unit->type != UnitBaseClass::Station &&
                  unit->type != UnitBaseClass::Port))
        return head != chain ? head : nullptr;
    TilePoint16 a{}, b{};
    // Each unmarked map cell of the area gets a unit, visible or not, so the chain's length
    // measures the area: a free 3 x 3 building gives 9. The start cell is already marked and is
    // skipped here.
    unit->GetArea(&a, &b);
    for (int cy = a.y; cy <= b.y; ++cy)
        for (int cx = a.x; cx <= b.x; ++cx) {
            if (!TheMapView.Cell(cx, cy) || HasEffectMark(cx, cy))
                continue;
            Mark(cx, cy, true);
            const bool edge = cy == a.y || cy == b.y || cx == a.x || cx == b.x;
            DUnitBaseClass* made;
            // Border cells show a picture in 8 of 10 cases and inner ones in 4 of 10; the rest get
            // an invisible unit that still holds the mark and the place in the chain.
            if (host::rand() % 10 < (edge ? 8 : 4))
                made = new EffectDUnitClass(static_cast<uint16_t>(cx), static_cast<uint16_t>(cy), 1, 1,
                                            GetEffectSprite(kind), tag, delay);
            else
                made = new NullEffectDUnitClass(cx, cy, 1, 1, nullptr);
            if (!made)
                continue;
            made->nextOnCell = head;
            head = made;
        }
    return head != chain ? head : nullptr;
}

// The caller must drop its head afterwards, since the units are deleted or unlinked. A null chain
// is allowed and does nothing.
void EndAccidentEffects(DUnitBaseClass* chain, int atOnce) {
    for (DUnitBaseClass* unit = chain; Live(unit);) {
        // Read before the unit is deleted or its link is cleared, or the walk would lose the rest.
        DUnitBaseClass* next = unit->nextOnCell;
        if (unit->tag == 0) {
            // An invisible unit keeps its cell in reference[0] and reference[1], while a visible
            // one has cellX and cellY.
            Mark(static_cast<int>(unit->reference[0]), static_cast<int>(unit->reference[1]), false);
            delete static_cast<NullEffectDUnitClass*>(unit);
        } else {
            auto* effect = static_cast<EffectDUnitClass*>(unit);
            effect->previousState = effect->state;
            effect->state = atOnce ? kEffectStop : kEffectPlayOut;
            for (int dy = 0; dy < effect->footprintHeight; ++dy)
                for (int dx = 0; dx < effect->footprintWidth; ++dx)
                    Mark(effect->cellX + dx, effect->cellY + dy, false);
            // The frame deletes it once it has stopped; the chain no longer holds it.
            effect->nextOnCell = nullptr;
        }
        unit = next;
    }
}

int CountEffects(const DUnitBaseClass* chain) {
    int n = 0;
    for (const DUnitBaseClass* u = chain; Live(u); u = u->nextOnCell)
        ++n;
    return n;
}

std::vector<std::pair<int, int>> EffectCells(const DUnitBaseClass* chain) {
    std::vector<std::pair<int, int>> cells;
    for (const DUnitBaseClass* u = chain; Live(u); u = u->nextOnCell) {
        if (u->tag == 0)
            cells.emplace_back(static_cast<int>(u->reference[0]), static_cast<int>(u->reference[1]));
        else
            cells.emplace_back(static_cast<const EffectDUnitClass*>(u)->cellX,
                               static_cast<const EffectDUnitClass*>(u)->cellY);
    }
    return cells;
}
