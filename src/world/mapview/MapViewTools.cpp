// The rectangle tools of the map: terrain, layers, zoning, connected-area selection and the bridge
// span search.
#include "host/Random.h"
#include "world/CityState.h"
#include "world/DevelopSeams.h"
#include "world/mapview/MapView.h"
#include "world/units/UnitBaseClass.h"

#include <algorithm>
#include <cstring>
#include <vector>

AreaSelection TheAreaSelection{0, 0, 0, 0};

namespace {

constexpr int kWater = 3;
constexpr int kMaskSide = 100;
constexpr int kMaxOffset = 99;
constexpr int kMaxArea = kMaskSide - 2; // columns (rows) of the area, its ring on both sides
constexpr int kNoGround = 10000;

bool IsWater(const _MapUnit& c) {
    return c.TerrainKind() == kWater;
}

void SetLandUse(_MapUnit& c, int landUse) {
    c.bytes[3] = static_cast<uint8_t>((c.bytes[3] & 0xF0) | (landUse & 15));
    TheZoneMarks.NoteCell(&c);
}

void SetLayer(_MapUnit& c, int value, int sub) {
    c.bytes[2] = static_cast<uint8_t>((value & 7) | ((sub & 31) << 3));
}

} // namespace

void MapView::ClipRect(POINT* first, POINT* second) const {
    if (first->x > second->x)
        std::swap(first->x, second->x);
    if (first->y > second->y)
        std::swap(first->y, second->y);
    first->x = std::max(first->x, 0);
    first->y = std::max(first->y, 0);
    second->x = std::min(second->x, width - 1);
    second->y = std::min(second->y, height - 1);
}

void MapView::SetTerrainRect(int kind, int x1, int y1, int x2, int y2, int force) {
    POINT a{x1, y1}, b{x2, y2};
    ClipRect(&a, &b);
    for (int y = a.y; y <= b.y; ++y)
        for (int x = a.x; x <= b.x; ++x) {
            _MapUnit& c = *Cell(x, y);
            if (c.unit != 0 && force != 1)
                continue;
            c.SetTerrain(kind, host::rand() % 8);
            SetLayer(c, 0, c.LayerSub());
            if (kind == kWater) {
                SetLandUse(c, 0);
                ClearCellInfo(x, y, 1);
            }
        }
}

void MapView::SetLayerRect(int kind, int x1, int y1, int x2, int y2, int sub, int extra) {
    const bool plain = kind == 1 || kind == 2 || kind == 4 || kind == 7;
    if (!plain && kind != 3)
        return;
    POINT a{x1, y1}, b{x2, y2};
    ClipRect(&a, &b);
    for (int y = a.y; y <= b.y; ++y)
        for (int x = a.x; x <= b.x; ++x) {
            _MapUnit& c = *Cell(x, y);
            if (IsWater(c))
                continue;
            if (plain) {
                SetLayer(c, kind, (sub & 31) | ((extra & 3) << 3));
            } else {
                const int v = c.LayerValue();
                if (v != 1 && v != 2 && v != 4)
                    SetLayer(c, 3, host::rand() % 13);
            }
        }
}

void MapView::SetCellInfo(int x, int y, int landUse, int zoneValue) {
    _MapUnit* c = Cell(x, y);
    if (!c || IsWater(*c))
        return;
    const bool clearing = landUse == 0 || landUse == 4;
    if (!clearing) {
        if (c->unit != 0 || c->LandUse() != 0)
            return;
    } else if (c->unit != 0) {
        if (c->LandUse() >= 4)
            return;
        if (IsCellCode(c->unit)) {
            if ((c->unit & 0xC000) == 0) {
                c->unit = 0; // a tree or a catalogue picture gives way
                NoteUnitAt(c);
            }
        } else if (UnitBaseClass* unit = UnitOfWord(c->unit); unit->GetState() == 1) {
            unit->Remove(unit);
        }
    }
    c->SetZoning(landUse, zoneValue);
    c->At(20) = static_cast<uint8_t>((GameDate / 30) % 16);
    if (clearing)
        ClearCellInfo(x, y, 1);
}

void MapView::SetInfoRect(int x1, int y1, int x2, int y2, int landUse, int zoneValue) {
    POINT a{x1, y1}, b{x2, y2};
    ClipRect(&a, &b);
    for (int y = a.y; y <= b.y; ++y)
        for (int x = a.x; x <= b.x; ++x)
            SetCellInfo(x, y, landUse, zoneValue);
    if (TheDevelopSeams.calcAssemble)
        TheDevelopSeams.calcAssemble(a.x, a.y, b.x, b.y);
    if ((landUse == 0 || landUse == 3) && TheDevelopSeams.calcProximityKind)
        TheDevelopSeams.calcProximityKind(1, a.x, a.y, b.x, b.y);
}

void MapView::ClearCellInfo(int x, int y, int all) {
    _MapUnit* c = Cell(x, y);
    if (!c)
        return;
    TheZoneMarks.Note(x, y);
    c->At(14) = 0;
    Vitality(c) = 0;
    c->At(18) = 0;
    c->At(19) = 0;
    c->At(21) &= static_cast<uint8_t>(~1u);
    if (all == 1) {
        c->At(13) = 0;
        c->At(16) = 0;
    }
}

void MapView::ClearInfoFootprint(UnitBaseClass* unit) {
    if (!unit)
        return;
    TilePoint16 first{0, 0}, last{-1, -1};
    unit->GetArea(&first, &last);
    for (int y = first.y; y <= last.y; ++y)
        for (int x = first.x; x <= last.x; ++x)
            if (GetUnit(x, y) == WordOfUnit(unit))
                ClearCellInfo(x, y, 0);
}

namespace {

// The flood of SelectConnectedArea over offsets from the start cell, with the extremes of every
// offset visited (members and the ring of neighbours around them).
struct AreaFlood {
    const MapView& map;
    int x0, y0;
    int landUse;
    uintptr_t word;
    uint8_t* mask;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    int areaMinX = 0, areaMaxX = 0, areaMinY = 0, areaMaxY = 0;

    static int Wrap(int d) { return d < 0 ? d + kMaskSide : d; }

    // Visits one offset; answers true when it joined the area, so its neighbours are to be visited.
    bool Visit(int dx, int dy) {
        if (dx < -kMaxOffset || dx > kMaxOffset || dy < -kMaxOffset || dy > kMaxOffset)
            return false;
        if (std::max(maxX, dx) - std::min(minX, dx) > kMaskSide ||
            std::max(maxY, dy) - std::min(minY, dy) > kMaskSide)
            return false;
        minX = std::min(minX, dx);
        maxX = std::max(maxX, dx);
        minY = std::min(minY, dy);
        maxY = std::max(maxY, dy);
        const _MapUnit* c = map.Cell(x0 + dx, y0 + dy);
        if (!c)
            return false;
        uint8_t& m = mask[Wrap(dy) * kMaskSide + Wrap(dx)];
        if (m != 0)
            return false;
        m = 1;
        if (c->LandUse() != landUse || (c->unit != word && c->unit != 0))
            return false;
        // The area and the ring around it must fit the mask without two offsets sharing a byte, or
        // the area would be measured one column short and wrap onto itself: a cell that would widen
        // the area past kMaxArea stays a ring mark.
        if (std::max(areaMaxX, dx) - std::min(areaMinX, dx) >= kMaxArea ||
            std::max(areaMaxY, dy) - std::min(areaMinY, dy) >= kMaxArea)
            return false;
        areaMinX = std::min(areaMinX, dx);
        areaMaxX = std::max(areaMaxX, dx);
        areaMinY = std::min(areaMinY, dy);
        areaMaxY = std::max(areaMaxY, dy);
        m = 0x11;
        return true;
    }

    // Depth first in the order (0, +1), (0, -1), (+1, 0), (-1, 0), as a recursion would, on a stack of
    // its own so a wide area cannot exhaust the machine's.
    void Flood(int dx, int dy) {
        static constexpr int kSteps[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
        struct Frame {
            int dx, dy, k;
        };
        if (!Visit(dx, dy))
            return;
        std::vector<Frame> stack{{dx, dy, 0}};
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.k == 4) {
                stack.pop_back();
                continue;
            }
            const int nx = f.dx + kSteps[f.k][0], ny = f.dy + kSteps[f.k][1];
            ++f.k;
            if (Visit(nx, ny))
                stack.push_back(Frame{nx, ny, 0});
        }
    }
};

void RotateMask(uint8_t* mask, int columns, int rows) {
    columns = ((columns % kMaskSide) + kMaskSide) % kMaskSide;
    rows = ((rows % kMaskSide) + kMaskSide) % kMaskSide;
    std::vector<uint8_t> old(mask, mask + kMaskSide * kMaskSide);
    for (int r = 0; r < kMaskSide; ++r)
        for (int c = 0; c < kMaskSide; ++c)
            mask[((r + rows) % kMaskSide) * kMaskSide + (c + columns) % kMaskSide] = old[r * kMaskSide + c];
}

} // namespace

uint8_t* MapView::SelectConnectedArea(int x, int y) {
    const _MapUnit* start = Cell(x, y);
    if (!start || start->LandUse() <= 4)
        return nullptr;
    uint8_t* mask = new uint8_t[kMaskSide * kMaskSide];
    std::memset(mask, 0, kMaskSide * kMaskSide);
    AreaFlood flood{*this, x, y, start->LandUse(), start->unit, mask};
    UnitBaseClass* unit = UnitOfWord(start->unit);
    if (unit && unit->type == UnitBaseClass::Building) {
        // Every cell of the footprint is a start; the footprint mask of a building is all ones until
        // its type says otherwise.
        TilePoint16 first{0, 0}, last{-1, -1};
        unit->GetArea(&first, &last);
        for (int cy = first.y; cy <= last.y; ++cy)
            for (int cx = first.x; cx <= last.x; ++cx)
                flood.Flood(cx - x, cy - y);
        if (last.x < first.x || last.y < first.y)
            flood.Flood(0, 0);
    } else {
        flood.Flood(0, 0);
    }
    RotateMask(mask, -flood.minX - 1, -flood.minY - 1);
    TheAreaSelection = AreaSelection{flood.maxX - flood.minX - 1, flood.maxY - flood.minY - 1,
                                     -flood.minX - 1, -flood.minY - 1};
    return mask;
}

void MapView::FindBridgeSpan(int x, int y, int width, POINT* start, POINT* end) const {
    *start = *end = POINT{x, y};
    const _MapUnit* origin = Cell(x, y);
    if (!origin || !IsWater(*origin))
        return;
    static constexpr int kSteps[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
    int counts[4];
    POINT far[4];
    for (int d = 0; d < 4; ++d) {
        const int sx = kSteps[d][0], sy = kSteps[d][1];
        // The lines run with the step, side by side across it: one per lane and a margin on each side.
        // The far corner of the banks they reach is the smallest cell for a negative step and the
        // largest for a positive one, so that the two opposite corners frame the whole crossing.
        const bool negative = sx < 0 || sy < 0;
        counts[d] = 0;
        far[d] = POINT{x, y};
        bool reached = false;
        for (int k = 0; k <= width + 1; ++k) {
            int cx = sx != 0 ? x : x - 1 + k, cy = sx != 0 ? y - 1 + k : y, water = 0;
            const _MapUnit* c = Cell(cx, cy);
            while (c && IsWater(*c)) {
                ++water;
                cx += sx;
                cy += sy;
                c = Cell(cx, cy);
            }
            if (!c) {
                counts[d] = kNoGround;
                continue;
            }
            if (counts[d] < kNoGround)
                counts[d] = std::max(counts[d], water);
            if (!reached)
                far[d] = POINT{cx, cy};
            else if (negative)
                far[d] = POINT{std::min(far[d].x, cx), std::min(far[d].y, cy)};
            else
                far[d] = POINT{std::max(far[d].x, cx), std::max(far[d].y, cy)};
            reached = true;
        }
    }
    int best = -1, bestCount = kNoGround - 1;
    for (int d = 0; d < 4; ++d)
        if (counts[d] < bestCount) {
            best = d;
            bestCount = counts[d];
        }
    // No direction reaches ground inside the map: there is no span, and the bridge stays at its cell.
    if (best < 0)
        return;
    *start = far[best];
    const int opposite = (best + 2) % 4;
    if (counts[opposite] < kNoGround)
        *end = far[opposite];
}
