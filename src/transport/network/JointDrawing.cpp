#include "transport/network/JointDrawing.h"

#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "transport/network/MapSprites.h"
#include "transport/network/WayDrawing.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionKindBase.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/WayTypeBase.h"

#include <algorithm>

namespace {

constexpr DWORD kKeyed = DDBLT_KEYSRC | DDBLT_WAIT;
// The terminal's level code on the upper surface stops at this level.
constexpr int kTerminalCodeCap = 4;
// The terminal's deck frames stand this much above their level, as the expressway's deck does.
constexpr int kTerminalDeckLift = 5;
// The ground crossroad a ramp comes down to: rows 224-255 of the crossing sheets.
constexpr int kCrossroadSheet = 10;
constexpr int kCrossroadMask = 11;
constexpr RECT kCrossroadRows{0, 224, 64, 256};
// Pillar bands: the shaft, the water foot and the land foot.
constexpr int kShaftBand = 0;
constexpr int kWaterFootBand = 1;
constexpr int kLandFootBand = 2;

// Whether the view mirrors the across position of a straight piece.
bool MirrorsAcross(int dirType, int r) {
    return (r == 1 && dirType == 2) || r == 2 || (r == 3 && dirType == 1);
}

// Whether one step along a straight piece's axis (+x for type 2, +y for type 1) goes up the screen.
bool AxisGoesUp(int dirType, int r) {
    if (dirType == 2)
        return r == 0 || r == 3;
    return r == 2 || r == 3;
}

bool OnWater(int x, int y) {
    const _MapUnit* c = TheMapView.Cell(x, y);
    return c && c->TerrainKind() == 3;
}

POINT GroundPoint(int x, int y) {
    POINT at{0, 0};
    const _MapUnit* c = TheMapView.Cell(x, y);
    TheMapView.CellToScreen(x, y, c ? c->Height() : 0, &at, -1);
    return at;
}

RECT Band32(int band) {
    return RECT{0, 32 * band, 64, 32 * band + 32};
}

void DrawTerminal(const ConnectionUnitClass* c, int x, int y, const POINT& at) {
    const int r = ViewRotation, t = c->dirType;
    if (t != 1 && t != 2)
        return;
    const TerminalSheets sheets = TerminalSheetsFor(c->slope, t, c->First(), c->Last());
    const int raw = c->GetHeightAt(x, y, 1), h = std::max(raw, 0);
    const int across = TerminalAcross(x, y, c->First(), t);
    if (h > 0) {
        DrawWayShadow(at, sheets.shadow, Band32(TerminalShadowBand(sheets, across, t, r)), false);
        DrawWayPart(at, sheets.pillar, -1, OnWater(x, y) ? kWaterFootBand : kLandFootBand, 0, 0);
        for (int j = 1; j <= h; ++j)
            DrawWayPart(at, sheets.pillar, -1, kShaftBand, j, 0);
    }
    const int frame = TerminalDeckFrame(x, y, c->First(), c->Last(), t, c->slope, r, sheets.width,
                                        TerminalCellRunsLevel(c, x, y));
    // A slope frame climbs a whole level across its cell from the deck's height at its level, so it
    // meets the deck below at one end and the next level at the other; the foot of a terminal from
    // the ground (height -1) starts at the ground road, and nothing is drawn below it.
    const int below = std::max(raw - h, -1);
    DrawWayPart(at, sheets.deck, sheets.mask, frame, h, kTerminalDeckLift + 10 * below, kTerminalCodeCap);
}

void DrawJunction(const ConnectionUnitClass* c, int x, int y, const POINT& at) {
    const int width = c->First() == c->Last() ? 1 : 2;
    const bool firstCorner = x == c->x && y == c->y;
    const int frame = JunctionFrame(c->slope, ViewRotation, width, firstCorner);
    const int shadow = width == 1 ? 72 : 70;
    DrawWayShadow(at, shadow, Band32(frame), true);
    DrawWayPart(at, width == 1 ? 27 : 31, width == 1 ? 46 : 48, frame, c->level, 5);
}

void DrawRamp(const ConnectionUnitClass* c, int x, int y, const POINT& at) {
    const int t = c->dirType, r = ViewRotation;
    if (t != 1 && t != 2)
        return;
    const int n = t == 1 ? c->y2 - c->y + 1 : c->x2 - c->x + 1;
    const int i = (t == 1 ? y - c->y : x - c->x) + 1;
    const RampPlace place = RampCellPlace(n, i, c->level);
    if (place.part == 1) {
        DrawFileData(TheMapView.Lower(), at.x, at.y, &ScreenClipRect, GetMapSprite(kCrossroadSheet),
                     &kCrossroadRows, kKeyed);
        DrawFileData(TheMapView.Upper(), at.x, at.y, &ScreenClipRect, GetMapSprite(kCrossroadMask),
                     &kCrossroadRows, kKeyed);
        return;
    }
    const int width = t == 1 ? c->x2 - c->x + 1 : c->y2 - c->y + 1;
    const int lanes = width >= 2 ? 2 : 1;
    int lane = std::clamp(TerminalAcross(x, y, c->First(), t), 0, lanes - 1);
    if (MirrorsAcross(t, r))
        lane = lanes - 1 - lane;
    // The first slope climbs towards the first end, the last slope towards the last end.
    const bool climbsUp = (place.part == 2) == AxisGoesUp(t, r);
    const int axis = ScreenAxis(t, r);
    const bool slope = place.height >= 1;
    const int sheet = lanes == 1 ? (slope ? 32 : 33) : (slope ? 34 : 35);
    const int mask = sheet + 17;
    if (place.height > 0) {
        const int shadowFrame = ExpresswayFrame(axis == 0 ? 1 : 2, lanes, lane);
        if (shadowFrame >= 0)
            DrawWayShadow(at, lanes == 1 ? 71 : 69, Band32(shadowFrame), false);
    }
    DrawWayPart(at, sheet, mask, RampSlopeFrame(axis, climbsUp, lane, place.height),
                std::max(place.height, 0), 0);
}

void DrawRailJoint(const ConnectionUnitClass* c, const POINT& at) {
    const int frame = RailJointFrame(c->slope, ViewRotation);
    if (c->level <= 0) {
        DrawWayPart(at, 17, 37, frame, 0, 0);
        return;
    }
    DrawWayShadow(at, 67, Band32(frame), false);
    DrawWayPart(at, 23, 41, frame, c->level, 5);
}

void DrawRailBranch(const ConnectionUnitClass* c, int x, int y, const POINT& at) {
    const int frame = RailBranchFrame(c->slope, ViewRotation, x == c->x && y == c->y);
    if (c->level <= 0) {
        DrawWayPart(at, 18, 38, frame, 0, 0);
        return;
    }
    DrawWayShadow(at, 68, Band32(frame), false);
    DrawWayPart(at, 19, 39, frame, c->level, 5);
}

void DrawCrossing(const ConnectionUnitClass* c, int x, int y, const POINT& at) {
    const int frame = CrossingFrame(c->dirType, ViewRotation);
    if (frame < 0)
        return;
    // The crossing took the road's cells: the road is drawn under the rails again from the road sheet,
    // across the rail, as wide as the crossing is along it.
    const bool railAlongY = c->dirType == 1;
    const int width = std::clamp(railAlongY ? c->y2 - c->y + 1 : c->x2 - c->x + 1, 1, 3);
    const int position = std::clamp(railAlongY ? y - c->y : x - c->x, 0, width - 1);
    const uintptr_t road = 0x4000 | ((railAlongY ? 2 : 1) << 12) | (width << 6) | (position << 4);
    const _MapUnit* cell = TheMapView.Cell(x, y);
    TheMapView.DrawCode(x, y, cell ? cell->Height() : 0, road, 0);
    DrawWayPart(at, 16, 36, frame, 0, 0);
}

} // namespace

int ScreenAxis(int dirType, int rotation) {
    return (dirType - 1 + (rotation & 3)) % 2;
}

TerminalSheets TerminalSheetsFor(int slope, int dirType, uint32_t first, uint32_t last) {
    if (slope == 2 || slope == -2)
        return {13, 42, 66, 22, 1};
    const int width =
        dirType == 2 ? TileY(last) - TileY(first) + 1 : (dirType == 1 ? TileX(last) - TileX(first) + 1 : 1);
    if (width >= 2)
        return {15, 44, 69, 26, 2};
    return {14, 43, 71, 26, 1};
}

int TerminalAcross(int x, int y, uint32_t first, int dirType) {
    return dirType == 1 ? x - TileX(first) : y - TileY(first);
}

int TerminalShadowBand(const TerminalSheets& sheets, int across, int dirType, int rotation) {
    const int p = ScreenAxis(dirType, rotation);
    if (sheets.deck != 15)
        return p == 0 ? 1 : 0;
    int c = std::clamp(across, 0, sheets.width - 1);
    if (MirrorsAcross(dirType, rotation))
        c = sheets.width - 1 - c;
    return p == 0 ? 3 - c : c;
}

int TerminalDeckFrame(int x, int y, uint32_t first, uint32_t last, int dirType, int slope, int rotation,
                      int width, bool runsLevel) {
    const int along = dirType == 2 ? x : y;
    const int lo = dirType == 2 ? TileX(first) : TileY(first);
    const int hi = dirType == 2 ? TileX(last) : TileY(last);
    int u = along <= lo ? 0 : (along >= hi ? 2 : 1);
    if (runsLevel)
        u = slope < 0 ? 0 : 2;
    if (dirType == 1)
        u += 6;
    if (slope < 0)
        u += 3;
    switch (rotation & 3) {
    case 1:
        u = u < 6 ? u + 6 : 11 - u;
        break;
    case 2:
        u = (17 - u) % 12;
        break;
    case 3:
        u = u < 6 ? 11 - u : u - 6;
        break;
    default:
        break;
    }
    int c = std::clamp(TerminalAcross(x, y, first, dirType), 0, std::max(width - 1, 0));
    if (width > 0 && MirrorsAcross(dirType, rotation))
        c = (c + 1) % width;
    return width * u + c;
}

bool TerminalCellRunsLevel(const ConnectionUnitClass* c, int x, int y) {
    if (!c || (c->dirType != 1 && c->dirType != 2))
        return false;
    const bool alongY = c->dirType == 1;
    const int along = alongY ? y : x, lo = alongY ? c->y : c->x, hi = alongY ? c->y2 : c->x2;
    // The upper side: on along the axis for a rising piece, back for a falling one.
    const int upper = along + (c->slope < 0 ? -1 : 1);
    if (upper < lo || upper > hi)
        return true;
    return c->GetHeightAt(alongY ? x : upper, alongY ? upper : y, 1) == c->GetHeightAt(x, y, 1);
}

int JunctionFrame(int shape, int rotation, int width, bool firstCorner) {
    const int f = ((shape + 1 + 2 * (rotation & 3)) % 8 + 8) % 8;
    if (width == 1)
        return f;
    const int k = shape < 4 ? (firstCorner ? 1 : 0) : (firstCorner ? 0 : 1);
    return 2 * f + k;
}

RampPlace RampCellPlace(int n, int i, int level) {
    if (i <= (n + n % 2 - 2) / 2)
        return {0, level - i + 1};
    if (i > n / 2 + 1)
        return {2, level + i - n};
    return {1, 0};
}

int RampSlopeFrame(int axis, bool climbsUp, int lane, int height) {
    const int base = 4 * lane + 2 * axis;
    if (height < 0)
        return 8 + base;
    return base + (climbsUp ? 1 : 0);
}

int RailJointFrame(int shape, int rotation) {
    return ((shape + 1 + 2 * (rotation & 3)) % 8 + 8) % 8;
}

int RailBranchFrame(int shape, int rotation, bool firstCell) {
    static constexpr int kBase[8] = {0, 8, 6, 14, 10, 2, 12, 4};
    if (shape < 0 || shape > 7)
        return -1;
    const bool plusOnFirst = shape == 1 || shape == 2 || shape == 4 || shape == 6;
    const int base = kBase[shape] + (firstCell == plusOnFirst ? 1 : 0);
    return (base + 4 * (rotation & 3)) % 16;
}

int CrossingFrame(int dirType, int rotation) {
    if (dirType != 1 && dirType != 2)
        return -1;
    return 1 - ScreenAxis(dirType, rotation);
}

int DrawJointCell(ConnectionUnitClass* c, int x, int y) {
    if (!c || !c->kind)
        return 1; // a connection without a kind draws nothing
    // Decks meet their sections' decks: the screen point stands on the ground, the level only lifts.
    const POINT at = GroundPoint(x, y);
    switch (c->KindByte()) {
    case ConnectionKindBase::kTerminal:
        DrawTerminal(c, x, y, at);
        return 1;
    case ConnectionKindBase::kJunction:
        DrawJunction(c, x, y, at);
        return 1;
    case ConnectionKindBase::kRamp:
        DrawRamp(c, x, y, at);
        return 1;
    case ConnectionKindBase::kRailJoint:
        DrawRailJoint(c, at);
        return 1;
    case ConnectionKindBase::kRailBranch:
        DrawRailBranch(c, x, y, at);
        return 1;
    case ConnectionKindBase::kCrossing:
        DrawCrossing(c, x, y, at);
        return 1;
    default:
        return 0;
    }
}
