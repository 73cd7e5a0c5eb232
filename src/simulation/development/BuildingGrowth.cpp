// Building growth: the tiles' grow and construct requests turned into buildings on the map, one
// visible change per frame.
#include "host/Random.h"
#include "platform/graphics/Display.h"
#include "platform/memory/PointBag.h"
#include "simulation/development/BuildingIndex.h"
#include "simulation/development/DevelopManager.h"
#include "simulation/development/DevelopTables.h"
#include "world/CityState.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"
#include "world/mapview/SpiralTable.h"
#include "world/units/MapUnit.h"

#include <algorithm>
#include <vector>

namespace {

// Six special kinds, 1414 to 1419, directly followed by the 19 shop kinds, 1420 to 1438.
constexpr int kFirstSpecialKind = 1414;
constexpr int kShopKinds = 1420;

// True for the code of a 1 x 1 building, which is kept in the tile's word itself with no unit
// behind it: the kind in bits 0-11, the rotation in bits 12-13, and bits 14 and 15 clear.
bool IsBuildingCode(uintptr_t word) {
    return word != 0 && MapView::IsCellCode(word) && (word & 0xC000) == 0;
}

// The building behind a tile's word, if growth may replace it. State 1 is what GrowBuildings gives
// the buildings it raises; one in another state answers null and so is neither built over nor
// cleared.
BuildingUnitClass* GrownBuilding(uintptr_t word) {
    UnitBaseClass* u = UnitOfWord(word);
    if (!u || u->type != UnitBaseClass::Building)
        return nullptr;
    auto* b = static_cast<BuildingUnitClass*>(u);
    return b->GetState() == 1 ? b : nullptr;
}

// Grows the rectangle to take in r. The flag tells a first rectangle from a later one, since
// uniting with the initial zeros would stretch the area to the screen's corner. Empty rectangles
// are skipped for the same reason.
void Unite(RECT* into, bool* any, const RECT& r) {
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    if (!*any) {
        *into = r;
        *any = true;
        return;
    }
    into->left = std::min(into->left, r.left);
    into->top = std::min(into->top, r.top);
    into->right = std::max(into->right, r.right);
    into->bottom = std::max(into->bottom, r.bottom);
}

// The screen area of what stands on the plot's tiles now.
void PlotScreenRect(const RECT& plot, RECT* into, bool* any) {
    // The plot's corners are inclusive, hence <= here, unlike the screen rectangles.
    for (int y = plot.top; y <= plot.bottom; ++y)
        for (int x = plot.left; x <= plot.right; ++x) {
            RECT r;
            if (TheMapView.GetObjectScreenPos(x, y, &r))
                Unite(into, any, r);
            POINT p;
            if (MapView::ProjectionValid()) {
                const _MapUnit* c = TheMapView.Cell(x, y);
                TheMapView.CellToScreen(x, y, c ? c->Height() : 0, &p, -1);
                // A 64 x 64 box around the tile's point is added even where no object stands, so
                // an empty plot also has an area to redraw.
                Unite(into, any, RECT{p.x - 32, p.y - 32, p.x + 32, p.y + 32});
            }
        }
}

bool Visible(const RECT& r) {
    return r.left < ScreenClipRect.right && r.right > ScreenClipRect.left && r.top < ScreenClipRect.bottom &&
           r.bottom > ScreenClipRect.top;
}

// A null type means a 1 x 1 code given by kind and rotation; otherwise the type is to be built
// over the whole plot.
struct Choice {
    RECT plot{0, 0, 0, 0}; // inclusive corners
    BuildingType* type = nullptr;
    int direction = 0;
    int kind = 0, rotation = 0; // the 1 x 1 code
};

int ValueOf(BuildingType* type) {
    BuildingInfo info{};
    type->GetInfo(&info, kInfoCapacity);
    return info.capacity;
}

// Tries up to three random types from the tile's candidate range, each needing a plot of its size,
// and falls back to a 1 x 1 code when none fits. False means the tile grows nothing.
bool ChooseBuilding(int x, int y, const _MapUnit* t, Choice* out) {
    int direction = 0;
    const int group = DevelopManager::ChooseOrientation(x, y, &direction);
    out->direction = direction;
    int start = 0, count = 0;
    if (CandidateRange(t, &start, &count) && count > 0) {
        for (int tries = 0; tries < 3; ++tries) {
            BuildingType* type =
                TheBuildingIndex.SortedTypes[static_cast<size_t>(start + host::rand() % count)];
            const int w = type->GetXSize(direction), h = type->GetYSize(direction);
            RECT plot;
            if (w > 0 && h > 0 && DevelopManager::FindPlot(x, y, w, h, t, ValueOf(type), type, &plot)) {
                out->type = type;
                out->plot = RECT{plot.left, plot.top, plot.left + w - 1, plot.top + h - 1};
                return true;
            }
        }
        if (t->unit != 0 && !IsBuildingCode(t->unit) && !GrownBuilding(t->unit))
            return false;
    }
    // The fallback is measured against the capacity of the grown building already on the tile, or
    // 0 if there is none.
    int value = 0;
    if (BuildingUnitClass* b = GrownBuilding(t->unit)) {
        BuildingInfo info{};
        b->GetInfo(&info, kInfoCapacity);
        value = info.capacity;
    }
    if (!DevelopManager::TestPlotTile(x, y, t, value, nullptr))
        return false;
    if (!DevelopManager::ChooseSmallKind(x, y, group, direction, &out->kind, &out->rotation))
        return false;
    out->type = nullptr;
    out->plot = RECT{x, y, x, y};
    return true;
}

// Packs x into the low and y into the high 16 bits: (5, 3) gives 0x00030005. The casts to 16 bits
// keep a negative x from spilling into y.
uint32_t Corner(int x, int y) {
    return static_cast<uint32_t>(static_cast<uint16_t>(x)) |
           (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
}

} // namespace

// Directions 0 to 3 step to y - 1, x + 1, y + 1 and x - 1. Answers 0 with no road beside the tile
// and a random direction, 2 when roads meet at a corner, and 1 otherwise with the first road
// found.
int DevelopManager::ChooseOrientation(int x, int y, int* direction) {
    static constexpr int kStep[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    bool road[4];
    int first = -1;
    for (int d = 0; d < 4; ++d) {
        road[d] = TheMapView.GetUnitKindEx(x + kStep[d][0], y + kStep[d][1]) == 3;
        if (road[d] && first < 0)
            first = d;
    }
    if (first < 0) {
        *direction = host::rand() % 4;
        return 0;
    }
    // Only neighbouring directions form a corner, and the remainder closes the circle: roads at 3
    // and 0 count, roads at 0 and 2 do not.
    for (int d = 0; d < 4; ++d)
        if (road[d] && road[(d + 1) % 4]) {
            *direction = host::rand() % 2 ? d : (d + 1) % 4;
            return 2;
        }
    *direction = first;
    return 1;
}

// Tests whether the tile at (x, y) can join a plot asked for by tile t. 0 refuses it; 1 and -1
// both accept it but for different cases, and FindPlot demands the same sign on every tile of a
// plot.
int DevelopManager::TestPlotTile(int x, int y, const _MapUnit* t, int value, const BuildingType* type) {
    const _MapUnit* u = TheMapView.Cell(x, y);
    if (!u || u->LandUse() != t->LandUse() || u->TerrainKind() == 3 || (u->At(12) & 3) == 0 ||
        u->At(14) < t->At(14) || u->At(18) == kConstruct || u->At(18) == kConstructing)
        return 0;
    const int d = u->At(14);
    // An empty tile or a 1 x 1 code is always accepted, with the sign telling whether byte 14
    // reaches the value: 5 against 3 gives 1, 5 against 8 gives -1.
    if (u->unit == 0 || IsBuildingCode(u->unit))
        return d >= value ? 1 : -1;
    BuildingUnitClass* b = GrownBuilding(u->unit);
    // A grown building stands for at least six days per unit of byte 14, so 10 protects it for 60
    // days. The 64-bit difference turns negative for a completion date still ahead, which also
    // refuses. A type never replaces itself.
    if (!b || static_cast<int64_t>(GameDate) - b->completionDate < 6 * d || b->buildingType == type)
        return 0;
    BuildingInfo info{};
    b->GetInfo(&info, kInfoGrade | kInfoCapacity);
    // Grade and capacity index the replace table next, so values outside it must stop here.
    if (info.grade < 1 || info.grade > 3 || info.capacity >= DevelopTables::kDensities)
        return 0;
    const ReplaceRange& r = TheDevelopTables.replace[info.grade - 1][info.capacity];
    // With a range of low 4 and high 7, byte 14 at 6 accepts a value of 8 with 1 but refuses 5. At
    // 3 it accepts a value of 2 with -1 and again refuses 5.
    if (d > r.low)
        return value < r.high ? 0 : 1;
    const int result = d < r.high ? -1 : 0;
    return result == -1 && value > r.low ? 0 : result;
}

// Grows a rectangle from the asking tile, one line at a time on the left, top, right and bottom in
// turn, until it measures w x h. Lines are never taken back, so a plot that another order of
// growth would find can be missed. On failure the plot is left unwritten.
int DevelopManager::FindPlot(int x, int y, int w, int h, const _MapUnit* t, int value,
                             const BuildingType* type, RECT* plot) {
    const int sign = TestPlotTile(x, y, t, value, type);
    if (sign == 0)
        return 0;
    RECT r{x, y, x, y};
    bool closed[4] = {};
    // Whether each tile of the line, ends included, gives the starting tile's sign. A tile without
    // a cell answers 0, which never equals the sign.
    auto lineFits = [&](int x0, int y0, int x1, int y1) {
        for (int cy = y0; cy <= y1; ++cy)
            for (int cx = x0; cx <= x1; ++cx)
                if (TestPlotTile(cx, cy, t, value, type) != sign)
                    return false;
        return true;
    };
    // A round adds at most two tiles to each dimension, so ten rounds reach 21 at the most.
    for (int round = 0; round < 10 && !(closed[0] && closed[1] && closed[2] && closed[3]); ++round) {
        for (int side = 0; side < 4; ++side) {
            if (closed[side])
                continue;
            const bool across = side == 0 || side == 2;
            // Tested before each line so that the size is never passed. For 3 x 2, left makes the
            // width 2, top the height 2, right the width 3, and bottom is closed at once.
            if ((across ? r.right - r.left + 1 >= w : r.bottom - r.top + 1 >= h)) {
                closed[side] = true;
                continue;
            }
            bool fits;
            switch (side) {
            case 0:
                fits = lineFits(r.left - 1, r.top, r.left - 1, r.bottom);
                r.left -= fits;
                break;
            case 1:
                fits = lineFits(r.left, r.top - 1, r.right, r.top - 1);
                r.top -= fits;
                break;
            case 2:
                fits = lineFits(r.right + 1, r.top, r.right + 1, r.bottom);
                r.right += fits;
                break;
            default:
                fits = lineFits(r.left, r.bottom + 1, r.right, r.bottom + 1);
                r.bottom += fits;
                break;
            }
            // A side that failed once stays closed, even if the rectangle changes on its other
            // sides later.
            closed[side] = !fits;
        }
    }
    if (r.right - r.left + 1 < w || r.bottom - r.top + 1 < h)
        return 0;
    plot->left = r.left;
    plot->top = r.top;
    plot->right = r.left + w - 1;
    plot->bottom = r.top + h - 1;
    return 1;
}

void DevelopManager::PlaceSmall(int x, int y, int kind, int rotation) {
    _MapUnit* c = TheMapView.Cell(x, y);
    if (!c)
        return;
    uint32_t code = 0;
    TheMapView.SetFamily0Code(&code, rotation, kind, y * TheMapView.width + x);
    // Has to follow SetFamily0Code, as it looks at the word that call leaves. The low three bits
    // become 3 if the tile is still empty and 0 otherwise; the upper five are kept.
    c->bytes[2] = static_cast<uint8_t>((c->bytes[2] & ~7) | (c->unit == 0 ? 3 : 0));
}

// Picks the kind and rotation of a 1 x 1 building. The group is the answer of ChooseOrientation,
// where 0 means no road beside the tile. Answers 0, with kind and rotation unwritten, when there
// is no cell or no kind to draw.
int DevelopManager::ChooseSmallKind(int x, int y, int group, int direction, int* kind, int* rotation) {
    const _MapUnit* t = TheMapView.Cell(x, y);
    if (!t)
        return 0;
    int chosen = -1, turn = direction;
    bool fromNeighbour = false;
    // In 4 of 16 draws the kind is copied from the first of four spiral neighbours that has the
    // same land use and a 1 x 1 code. If none has, the kind is drawn as usual.
    if (host::rand() % 16 < 4) {
        for (int i = 1; i <= 4 && chosen < 0; ++i) {
            const SpiralEntry& e = TheSpiralTable.At(i);
            const _MapUnit* n = TheMapView.Cell(x + e.dx, y + e.dy);
            if (n && n->LandUse() == t->LandUse() && n->unit != 0 && n->unit < 0x4000) {
                chosen = static_cast<int>(n->unit & 0xFFF);
                if (group == 0)
                    turn = static_cast<int>((n->unit >> 12) & 3);
                fromNeighbour = true;
            }
        }
    }
    if (chosen < 0) {
        int first = 0, count = 0;
        // An empty kind range has nothing to draw from: the tile grows nothing this time.
        if (!TheMapView.PickBuildingKind(t, &first, &count) || count <= 0)
            return 0;
        const int i = host::rand() % count;
        // Away from roads the last fifth of the draws gives a special kind: with 20 kinds, 16 to
        // 19 do. With fewer than five kinds the fifth rounds down to 0 and none is special.
        chosen = group == 0 && i + count / 5 >= count ? kFirstSpecialKind + host::rand() % 6 : first + i;
    }
    // A special kind copied from a neighbour comes through here as well. On commercial land it is
    // exchanged for a shop kind with rotation 0; elsewhere it gets a random rotation.
    if (chosen >= kFirstSpecialKind && chosen < kFirstSpecialKind + 6) {
        if (t->LandUse() == 2) {
            chosen = kShopKinds + host::rand() % 19;
            turn = 0;
        } else {
            turn = host::rand() % 4;
        }
    } else if (!fromNeighbour || group != 0) {
        // Beside a road even a copied kind takes this tile's own direction; only away from roads
        // does it keep the neighbour's rotation.
        turn = direction;
    }
    *kind = chosen;
    *rotation = turn;
    return 1;
}

// Removes the grown buildings that touch the plot, including their parts outside it. They are
// collected first, each once, because removing one changes the tiles being walked.
void DevelopManager::ClearPlot(const RECT& plot) {
    std::vector<BuildingUnitClass*> grown;
    for (int y = plot.top; y <= plot.bottom; ++y)
        for (int x = plot.left; x <= plot.right; ++x)
            if (const _MapUnit* c = TheMapView.Cell(x, y))
                if (BuildingUnitClass* b = GrownBuilding(c->unit);
                    b && std::find(grown.begin(), grown.end(), b) == grown.end())
                    grown.push_back(b);
    for (BuildingUnitClass* b : grown) {
        TilePoint16 first{}, last{};
        // The area is read while the building still stands, since the tiles to refill are found
        // from it.
        b->GetArea(&first, &last);
        b->Remove(b);
        // What is left of the old building outside the plot becomes small buildings again.
        for (int y = first.y; y <= last.y; ++y)
            for (int x = first.x; x <= last.x; ++x) {
                // The plot's own tiles stay empty for the caller to build on. A 3 x 3 building
                // that loses a 2 x 2 corner leaves five tiles to refill here.
                if (x >= plot.left && x <= plot.right && y >= plot.top && y <= plot.bottom)
                    continue;
                const _MapUnit* c = TheMapView.Cell(x, y);
                if (!c || c->unit != 0)
                    continue;
                int direction, kind, rotation;
                const int group = ChooseOrientation(x, y, &direction);
                if (ChooseSmallKind(x, y, group, direction, &kind, &rotation))
                    PlaceSmall(x, y, kind, rotation);
            }
    }
}

// Works through randomly drawn requests until one changes something on the screen, then answers 1
// with the area to redraw. Answers 0 when the bag runs out, or at once on a request without a
// cell. Value 3 continues a construction, value 2 starts a building, and others are dropped.
int DevelopManager::GrowBuildings(RECT* rect) {
    PointBagRecord request;
    while (TileRequestBag.DrawRandom(&request)) {
        const int x = request.x, y = request.y;
        _MapUnit* t = TheMapView.Cell(x, y);
        if (!t)
            return 0;
        // The rows above and below are read next (the roads beside the tile): ask for them together
        // with the tile, so that the three reads overlap.
        if (y > 0)
            __builtin_prefetch(t - TheMapView.width);
        if (y + 1 < TheMapView.height)
            __builtin_prefetch(t + TheMapView.width);
        RECT seen{0, 0, 0, 0};
        bool any = false;
        if (request.value == 3) {
            UnitBaseClass* u = UnitOfWord(t->unit);
            // The tile may have changed since the request was made, so it must still be under
            // construction, with byte 19 at 255, and hold a building.
            if (t->At(18) != kConstructing || t->At(19) != 255 || !u || u->type != UnitBaseClass::Building)
                continue;
            auto* b = static_cast<BuildingUnitClass*>(u);
            RECT r;
            // The area is taken before and after the step, so that the redraw covers both the old
            // and the new picture.
            b->GetScreenRect(&r, 0);
            Unite(&seen, &any, r);
            // At 0 the building's develop state is cleared; otherwise the tile goes back to
            // kConstruct with 60 for another stage.
            if (b->StepConstruction() == 0)
                b->SetDevelopState(0, 0, 0, 0);
            else
                TheMapView.SetDevelopState(x, y, kConstruct, 60);
            b->GetScreenRect(&r, 0);
            Unite(&seen, &any, r);
        } else if (request.value == 2) {
            if (t->At(18) != kUpdate)
                continue;
            Choice c;
            if (!ChooseBuilding(x, y, t, &c)) {
                TheMapView.SetDevelopState(x, y, kNull, t->At(19));
                continue;
            }
            // A plot with an accident on it is not touched, and the request ends.
            if (TheMapView.HasAccidentInRect(Corner(c.plot.left, c.plot.top),
                                             Corner(c.plot.right, c.plot.bottom))) {
                TheMapView.SetDevelopState(x, y, kNull, t->At(19));
                continue;
            }
            // A full building pool builds nothing: the plot is kept and the tile asks again later.
            if (c.type && BuildingUnitPool.freeCount == 0) {
                TheMapView.SetDevelopState(x, y, kDensity, 10);
                continue;
            }
            // Must come before ClearPlot, because afterwards the screen area of the old buildings
            // can no longer be found. The pool is tested earlier still, so that a plot is not
            // emptied for a building that cannot be made.
            PlotScreenRect(c.plot, &seen, &any);
            ClearPlot(c.plot);
            if (c.type) {
                auto* b = new BuildingUnitClass(c.plot.left, c.plot.top, 0, c.direction, c.type, 1);
                if (!b) {
                    TheMapView.SetDevelopState(x, y, kDensity, 10);
                    continue;
                }
                // Marks the building as grown, which lets GrownBuilding find it when a later plot
                // wants to replace it.
                b->state = 1;
                // Raised stage by stage whatever speed the city started with.
                b->SetDevelopState(kConstruct, kConstructing, 60, 0);
                // Closes the request if the asking tile still stands at kUpdate.
                if (t->At(18) == kUpdate)
                    TheMapView.SetDevelopState(x, y, kNull, t->At(19));
                RECT r;
                b->GetScreenRect(&r, 0);
                Unite(&seen, &any, r);
            } else {
                PlaceSmall(x, y, c.kind, c.rotation);
                TheMapView.SetDevelopState(x, y, kNull, 0);
                // Added to the area taken before clearing, so old and new are redrawn together.
                PlotScreenRect(c.plot, &seen, &any);
            }
        } else {
            continue;
        }
        // Changes outside the clip rectangle do not end the loop, so one call can make many of
        // them but only one that is seen.
        if (any && Visible(seen)) {
            if (rect)
                *rect = seen;
            return 1;
        }
    }
    return 0;
}
