// Ground roads: laying a road of a rectangle with its ends met to the roads and expressways it runs
// into, one road cell over whatever the cell held, and the crossings where two roads meet.
#include "world/mapview/MapView.h"
#include "world/mapview/PreviewSeams.h"
#include "world/units/ConnectionKindBase.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/WayTypeBase.h"

#include <algorithm>

namespace {

constexpr int kMarkJoin = 225;
constexpr int kMarkOtherLevel = 237;
constexpr int kWaterTerrain = 3;
constexpr int kMaxRoadWidth = 3;
constexpr int kVariantFactor = 1;

bool IsRoadCode(uintptr_t word) {
    return MapView::IsCellCode(word) && (word & 0xC000) == 0x4000;
}
bool IsCrossingCode(uintptr_t word) {
    return MapView::IsCellCode(word) && (word & 0xC000) == 0xC000;
}
int AxisOf(uintptr_t code) {
    return static_cast<int>((code >> 12) & 3);
}
int WidthOf(uintptr_t code) {
    return static_cast<int>((code >> 6) & 3);
}
int PositionOf(uintptr_t code) {
    return static_cast<int>((code >> 4) & 3);
}

// The ground code of a cell: the word itself, or the first cell code of its node chain.
uintptr_t GroundCode(uintptr_t word) {
    if (NodeUnitClass* node = NodeOfWord(word)) {
        for (; node; node = node->next)
            if (node->held != 0 && MapView::IsCellCode(node->held))
                return node->held;
        return 0;
    }
    return MapView::IsCellCode(word) ? word : 0;
}

// The section standing on a cell, directly or in its chain.
SectionUnitClass* SectionAt(uintptr_t word) {
    if (NodeUnitClass* node = NodeOfWord(word)) {
        for (; node; node = node->next)
            if (UnitBaseClass* u = UnitOfWord(node->held); u && u->type == UnitBaseClass::Section)
                return static_cast<SectionUnitClass*>(u);
        return nullptr;
    }
    UnitBaseClass* u = UnitOfWord(word);
    return u && u->type == UnitBaseClass::Section ? static_cast<SectionUnitClass*>(u) : nullptr;
}

} // namespace

void MapView::WriteRoadCode(int x, int y, uint32_t code) {
    if (Cell(x, y))
        SetCodeAt(nullptr, code, y * width + x);
}

void MapView::MakeCrossing(int x, int y, uint32_t codeA, uint32_t codeB) {
    // Sizes and positions along x and along y; a road along x (axis 2) gives the crossing its depth
    // along y and the cell's place across that road, a road along y its size along x.
    int size[2] = {1, 1}, pos[2] = {0, 0};
    auto take = [&](uint32_t code) {
        if (IsCrossingCode(code)) {
            size[0] = (code >> 8) & 3, size[1] = (code >> 6) & 3;
            pos[0] = (code >> 4) & 3, pos[1] = (code >> 2) & 3;
        } else if (IsRoadCode(code)) {
            const int across = AxisOf(code) == 2 ? 1 : 0;
            size[across] = WidthOf(code);
            pos[across] = PositionOf(code);
        }
    };
    take(codeA);
    take(codeB);
    for (int i = 0; i < 2; ++i) {
        size[i] = std::clamp(size[i], 1, kMaxRoadWidth);
        pos[i] = std::clamp(pos[i], 0, size[i] - 1);
    }
    const int x0 = x - pos[0], y0 = y - pos[1];
    for (int j = 0; j < size[1]; ++j)
        for (int i = 0; i < size[0]; ++i) {
            const _MapUnit* c = Cell(x0 + i, y0 + j);
            // Only cells the roads themselves hold become the crossing; a building beside stays.
            if (!c)
                continue;
            const uintptr_t ground = GroundCode(c->unit);
            if (!(x0 + i == x && y0 + j == y) && !IsRoadCode(ground) && !IsCrossingCode(ground))
                continue;
            SetFamilyC000Code(nullptr, 0, 0, size[0], size[1], i, j, (y0 + j) * width + x0 + i);
        }
}

void MapView::PlaceRoadCell(int x, int y, int axis, int roadWidth, int position, int variantFactor) {
    _MapUnit* c = Cell(x, y);
    if (!c || c->TerrainKind() == kWaterTerrain)
        return;
    uint32_t code = 0;
    SetFamily4000Code(&code, axis, variantFactor, roadWidth, position, -1);
    const uintptr_t word = c->unit;
    if (word == 0) {
        WriteRoadCode(x, y, code);
    } else if (NodeUnitClass* node = NodeOfWord(word)) {
        const uintptr_t first = node->held;
        if ((IsRoadCode(first) && AxisOf(first) != axis) || IsCrossingCode(first)) {
            MakeCrossing(x, y, static_cast<uint32_t>(first), code);
        } else {
            NodeUnitClass* ground = nullptr;
            for (NodeUnitClass* n = node; n; n = n->next)
                if (n->held != 0 && IsCellCode(n->held)) {
                    ground = n;
                    break;
                }
            if (ground)
                ground->held = code;
            else
                new NodeUnitClass(x, y, word, code);
        }
    } else if (UnitBaseClass* unit = UnitOfWord(word)) {
        if (unit->type == UnitBaseClass::Building && unit->GetState() == 1) {
            ClearInfoFootprint(unit);
            unit->Remove(unit);
            WriteRoadCode(x, y, code);
        } else if (unit->type != UnitBaseClass::Connection) {
            new NodeUnitClass(x, y, word, code);
        }
    } else if (IsRoadCode(word)) {
        if (AxisOf(word) == axis && WidthOf(word) == roadWidth)
            WriteRoadCode(x, y, code);
        else
            MakeCrossing(x, y, static_cast<uint32_t>(word), code);
    } else if (IsCrossingCode(word)) {
        MakeCrossing(x, y, static_cast<uint32_t>(word), code);
    } else {
        WriteRoadCode(x, y, code);
    }
    SetCellInfo(x, y, 4, 0);
}

int MapView::PlacePiece(int x1, int y1, int x2, int y2, int axis) {
    const int minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2),
              maxY = std::max(y1, y2);
    if (axis == -1) {
        const int t = CalcDirTypeXY(x1, y1, x2, y2, nullptr);
        axis = t == 5 ? 2 : t;
    }
    if (axis != 1 && axis != 2)
        return 1;
    // Along and across the road; a road code holds three cells across at most.
    int a0 = axis == 2 ? minX : minY, a1 = axis == 2 ? maxX : maxY;
    const int c0 = axis == 2 ? minY : minX;
    const int c1 = std::min(axis == 2 ? maxY : maxX, c0 + kMaxRoadWidth - 1);
    const int roadWidth = c1 - c0 + 1;
    auto cellX = [&](int along, int across) { return axis == 2 ? along : across; };
    auto cellY = [&](int along, int across) { return axis == 2 ? across : along; };

    // A road ending against a road of the other axis runs on into it, so the two meet in a crossing.
    auto meetsRoad = [&](int along) {
        for (int k = c0; k <= c1; ++k) {
            const _MapUnit* c = Cell(cellX(along, k), cellY(along, k));
            if (!c)
                return false;
            const uintptr_t ground = GroundCode(c->unit);
            if (!(IsRoadCode(ground) && AxisOf(ground) != axis) && !IsCrossingCode(ground))
                return false;
        }
        return true;
    };
    if (meetsRoad(a0 - 1))
        --a0;
    if (meetsRoad(a1 + 1))
        ++a1;

    // An expressway end at another level takes the road's last cells for the terminal up to it.
    WayTypeBase* expressway = MapPreviewSeams.defaultWay;
    ConnectionKindBase* terminal = ConnectionKindBase::ByKind(ConnectionKindBase::kTerminal);
    for (int end = 0; end < 2 && expressway && terminal; ++end) {
        const int along = end == 0 ? a0 : a1;
        for (int k = c0; k <= c1; ++k) {
            const int x = cellX(along, k), y = cellY(along, k);
            if (expressway->CheckBuild(x, y, 0, roadWidth, axis, k - c0, end == 0 ? 3 : 4) != kMarkOtherLevel)
                continue;
            SectionUnitClass* section = SectionAt(GetUnit(x, y));
            const int beyond = section ? section->GetLevel() + 2 : 2;
            const int count = std::min(beyond, a1 - a0 + 1);
            const int from = end == 0 ? a0 : a1 - count + 1, to = from + count - 1;
            // Without a piece (no pool room, no track) the cells stay for the road itself.
            if (!ConnectionUnitClass::Create(cellX(from, c0), cellY(from, c0), cellX(to, c1), cellY(to, c1),
                                             section, nullptr, terminal))
                break;
            if (end == 0)
                a0 += count;
            else
                a1 -= count;
            break;
        }
    }

    ConnectionKindBase* crossing = ConnectionKindBase::ByKind(ConnectionKindBase::kCrossing);
    for (int along = a0; along <= a1; ++along) {
        SectionUnitClass* overhead = nullptr;
        if (expressway)
            for (int k = c0; k <= c1 && !overhead; ++k) {
                const int x = cellX(along, k), y = cellY(along, k);
                if (expressway->CheckBuild(x, y, 0, roadWidth, axis, k - c0, 0) == kMarkJoin)
                    overhead = SectionAt(GetUnit(x, y));
            }
        if (overhead && crossing) {
            ConnectionUnitClass::Create(cellX(along, c0), cellY(along, c0), cellX(along, c1),
                                        cellY(along, c1), overhead, nullptr, crossing);
            continue;
        }
        for (int k = c0; k <= c1; ++k)
            PlaceRoadCell(cellX(along, k), cellY(along, k), axis, roadWidth, k - c0, kVariantFactor);
    }
    if (MapPreviewSeams.roadProximity)
        MapPreviewSeams.roadProximity(minX, minY, maxX, maxY);
    return 1;
}
