/*
 * Draws expressways and railways one map cell at a time, as pictures on the map's lower surface
 * and masks on its upper one. DrawWayPiece, installed as a hook of the map redraw, wipes the upper
 * layer behind the cell, then passes sections to the expressway or railway routine and connections
 * to the joint code. The section routines turn world direction and lane into a screen direction
 * and frame for the current view rotation, then draw shadow, pillars and deck in that order.
 * Raised masks and merged shadows share one scratch surface, made on first use and dropped by
 * ReleaseWayDrawing.
 */
#include "transport/network/WayDrawing.h"

#include "platform/FileData.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "transport/network/Expressway.h"
#include "transport/network/JointDrawing.h"
#include "transport/network/MapSprites.h"
#include "transport/network/Railway.h"
#include "transport/network/WayDrawingBands.h"
#include "world/mapview/MapView.h"
#include "world/mapview/RedrawSeams.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"

#include <algorithm>

namespace {

constexpr DWORD kKeyed = DDBLT_KEYSRC | DDBLT_WAIT;
constexpr int kTileRows = 32;
// The palette index of way masks that stands for "this part's level"; it becomes level + 4 on the
// upper surface so that the occlusion of moving units can tell the levels apart.
constexpr int kLevelCode = 4;
constexpr int kTileWidth = 64;
// How far above its cell's top a vehicle's picture reaches. The map redraw paints back to front, so
// whatever the upper layer holds in that column when a way is drawn stands behind the way: it is
// wiped, and only what is drawn later, in front, can hide a vehicle on the way.
constexpr int kMoverReach = 40;
// Tall enough for the tallest band of any way sheet at full zoom.
constexpr int kScratchWidth = 64;
constexpr int kScratchHeight = 160;

// Sheets of the expressway: one lane, two lanes.
struct ExpresswaySheets {
    int pillar, cap, deck, mask, shadow;
};
constexpr ExpresswaySheets kExpressway[2] = {{26, 25, 24, 45, 71}, {30, 29, 28, 47, 69}};
// The water foot of the pillars: one lane rows 32-63 of its pillar sheet, two lanes the band after
// the thirteen pillar frames.
constexpr int kWaterFoot[2] = {1, 13};

LPDIRECTDRAWSURFACE Scratch = nullptr;

// Each use fills the surface and blits it out before returning, so nothing may rely on its
// contents afterwards.
LPDIRECTDRAWSURFACE ScratchSurface() {
    if (!Scratch) {
        Scratch = CreateOffscreenSurface(kScratchWidth, kScratchHeight, 0, DDSCAPS_SYSTEMMEMORY);
        SetColorKey(Scratch, 0);
    }
    return Scratch;
}

LPDIRECTDRAWSURFACE ZoomSurface(FileData* f) {
    return f ? f->surfaces[std::clamp<int>(ZoomLevel, 1, 3) - 1] : nullptr;
}

// Frames stand on their bottom rows: a band's last row is the tile box's last (less the rows a sheet
// hangs below it), whatever the band's height, so that the parts of one piece line up at every zoom.
int BottomAligned(int liftedTop, int sheet, const RECT& src) {
    const int d = ZoomDivisor > 0 ? ZoomDivisor : 1;
    // The edges are divided separately to match the scaled rows: at divisor 2, rows 33 to 66 give
    // 33 - 16 = 17, where halving the height of 33 would give 16.
    return liftedTop + (kTileRows + waybands::Hang(sheet)) / d - (src.bottom / d - src.top / d);
}

bool IsGroundRoadCode(uintptr_t word) {
    if (word == 0 || !MapView::IsCellCode(word))
        return false;
    const uintptr_t family = word & 0xC000;
    return family == 0x4000 || family == 0xC000;
}

// Every unit and cell code the cell holds, directly or in its node chain.
template <class Visit> void ForCellHeld(int x, int y, Visit visit) {
    const uintptr_t word = TheMapView.GetUnit(x, y);
    // A cell without a chain passes its word on unchanged, even zero, so a visitor must cope with
    // words that are no unit.
    if (NodeUnitClass* node = NodeOfWord(word)) {
        for (; node; node = node->next)
            visit(node->held);
        return;
    }
    visit(word);
}

bool IsExpressway(const SectionUnitClass* s) {
    return s->way == &ExpresswayInstance;
}
bool IsRailway(const SectionUnitClass* s) {
    return s->way == &RailwayInstance || s->way == &HighSpeedRailwayInstance;
}

// The lane index the frame tables count by: across a straight piece from its first lane; across a
// diagonal band from its centre line, where the band's own count starts at its far edge.
int ExpresswayLaneIndex(const SectionUnitClass* s, int x, int y) {
    const int dirType = s->GetDirType();
    const int raw = s->way->LaneIndexAt(s->x, s->y, s->x2, s->y2, x, y, s->GetLaneShift(), dirType);
    // For two lanes a raw index of 0 becomes -2 and 3 becomes 1, the range ExpresswayFrame accepts
    // for diagonals.
    return dirType == 3 || dirType == 4 ? raw - s->GetLaneCount() : raw;
}

} // namespace

bool WayBand(int sheet, int frame, int* top, int* rows) {
    return waybands::Band(sheet, frame, top, rows);
}

// An odd rotation swaps 1 with 2 and 3 with 4; a half turn changes nothing. Direction 2 at
// rotation 1 gives (2 + 1 - 1) % 2 + 1 = 1. Other directions answer 0, on which the cell routines
// draw nothing.
int ScreenDirection(int dirType, int rotation) {
    const int r = rotation & 3;
    if (dirType == 1 || dirType == 2)
        return (dirType + r - 1) % 2 + 1;
    if (dirType == 3 || dirType == 4)
        return (dirType + r - 3) % 2 + 3;
    return 0;
}

int LiftPixels(int level, int extra) {
    return static_cast<int>((10 * level + extra) * ZoomScale);
}

// Takes the world direction, not the screen one, and flips the index where the rotation reverses
// the lane order on screen. With two lanes the straight flip swaps 0 and 1, and the diagonal flip,
// -1 - i, maps -2..1 onto 1..-2, so the result stays in ExpresswayFrame's range.
int MirrorLaneIndex(int i, int dirType, int w, int rotation) {
    const int straight = w - 1 - i, diagonal = 1 - w - i;
    switch (rotation) {
    case 1:
        return dirType == 2 ? straight : (dirType == 3 ? diagonal : i);
    case 2:
        return dirType <= 2 ? straight : diagonal;
    case 3:
        return dirType == 1 ? straight : (dirType == 4 ? diagonal : i);
    default:
        return i;
    }
}

// Straight frames come first, then the diagonals of screen direction 4, then those of 3. One lane
// uses 0-1, 2-4 and 5-7; two lanes use 0-3, 4-7 and 8-11. An index outside the piece's lanes
// answers -1, which callers take as nothing to draw.
int ExpresswayFrame(int screenDir, int lanes, int i) {
    if (screenDir == 1 || screenDir == 2) {
        if (i < 0 || i >= lanes)
            return -1;
        if (lanes == 1)
            return screenDir == 1 ? i + 1 : i;
        return screenDir == 1 ? 3 - i : i;
    }
    if (screenDir != 3 && screenDir != 4)
        return -1;
    const int k = screenDir == 3 ? 1 : 0;
    if (lanes == 1) {
        switch (i) {
        case 0:
            return 3 * k + 2;
        case 1:
            return 3 * (k + 1);
        case -1:
            return 3 * k + 4;
        default:
            return -1;
        }
    }
    switch (i) {
    case -2:
        return 4 * k + 7;
    case -1:
        return 4 * k + 6;
    case 0:
        return 4 * k + 4;
    case 1:
        return 4 * k + 5;
    default:
        return -1;
    }
}

// Frames are in the order of the one-lane expressway: index -1 gives 4 in direction 4 and 7 in
// direction 3. Straight track has one frame whatever the index.
int RailwayFrame(int screenDir, int i) {
    switch (screenDir) {
    case 1:
        return 1;
    case 2:
        return 0;
    case 3:
    case 4:
        if (i < -1 || i > 1)
            return -1;
        return (screenDir == 3 ? 3 : 0) + (i == -1 ? 4 : (i == 0 ? 2 : 3));
    default:
        return -1;
    }
}

// Signed distance from the centre line, 0 on straight track. In direction 3 that line passes
// through (x1, y2), in direction 4 through (x1, y1). From (10, 20) to (14, 24) in direction 3,
// cell (11, 23) gives 34 - 34 = 0 and (12, 23) gives 1.
int RailLaneIndex(int x, int y, uint32_t first, uint32_t last, int dirType, int rotation) {
    const int x1 = TileX(first), y1 = TileY(first), y2 = TileY(last);
    int i = 0;
    if (dirType == 3)
        i = x + y - x1 - y2;
    else if (dirType == 4)
        i = x - y + y1 - x1;
    // These are the turns at which MirrorLaneIndex flips diagonals; with one lane its flip is a
    // plain change of sign.
    const bool negate = (rotation == 1 && dirType == 3) || rotation == 2 || (rotation == 3 && dirType == 4);
    return negate ? -i : i;
}

// Answers 0 for no pillar, 1 for one on land and 2 for one in water, for which callers pick
// another lowest band. Straight pieces can have one on every second cell, diagonals on cells whose
// index is not 1 or -1.
int PillarAt(int x, int y, int dirType, int index, int level, const UnitBaseClass* self) {
    const _MapUnit* cell = TheMapView.Cell(x, y);
    if (!cell || level <= 0)
        return 0;
    if (dirType == 1 || dirType == 2) {
        if ((dirType == 1 ? y : x) % 2 != 0)
            return 0;
    } else if (index == 1 || index == -1) {
        return 0;
    }
    bool clear = true;
    ForCellHeld(x, y, [&](uintptr_t held) {
        // Ground roads and lower units block the pillar: a level 2 deck over a level 1 way has
        // none in that cell. Units at the same level or above do not block it.
        if (IsGroundRoadCode(held))
            clear = false;
        else if (UnitBaseClass* unit = UnitOfWord(held); unit && unit != self && unit->GetLevel() < level)
            clear = false;
    });
    if (!clear)
        return 0;
    if (cell->TerrainKind() == 3)
        return TheMapView.GetTerrainTile(x, y, 0) == 0 ? 2 : 0;
    return 1;
}

// A way at level 0 has no shadow. The rectangle is written on success alone, so callers must not
// read it after kNoMapSprite.
int WayShadowSprite(const SectionUnitClass* s, int x, int y, RECT* out) {
    if (!s || !s->way || s->level <= 0)
        return kNoMapSprite;
    const int dirType = s->GetDirType(), r = ViewRotation;
    const int sd = ScreenDirection(dirType, r);
    int sheet = kNoMapSprite, frame = -1;
    if (IsExpressway(s)) {
        const int w = s->GetLaneCount();
        const int i = MirrorLaneIndex(ExpresswayLaneIndex(s, x, y), dirType, w, r);
        frame = ExpresswayFrame(sd, w, i);
        sheet = kExpressway[w == 2 ? 1 : 0].shadow;
    } else if (IsRailway(s)) {
        frame = RailwayFrame(sd, RailLaneIndex(x, y, s->First(), s->Last(), dirType, r));
        sheet = 66;
    }
    if (frame < 0 || sheet == kNoMapSprite)
        return kNoMapSprite;
    if (out)
        *out = RECT{0, 32 * frame, 64, 32 * frame + 32};
    return sheet;
}

void DrawWayPart(const POINT& at, int sheet, int maskSheet, int frame, int level, int extraLift,
                 int recolourCap) {
    int top = 0, rows = 0;
    const int lifted = at.y - LiftPixels(level, extraLift);
    if (FileData* f = GetMapSprite(sheet); f && WayBand(sheet, frame, &top, &rows)) {
        const RECT src{0, top, 64, top + rows};
        DrawFileData(TheMapView.Lower(), at.x, BottomAligned(lifted, sheet, src), &ScreenClipRect, f, &src,
                     kKeyed);
    }
    if (ZoomLevel > UpperLayerLimit)
        return;
    const int ms = maskSheet < 0 ? sheet : maskSheet;
    FileData* mask = GetMapSprite(ms);
    if (!mask || !WayBand(ms, frame, &top, &rows))
        return;
    RECT src{0, top, 64, top + rows};
    const int y = BottomAligned(lifted, ms, src);
    // At level 0 the mask's own code is already right, 0 + 4, so it needs no recolouring and no
    // scratch copy.
    if (level == 0) {
        DrawFileData(TheMapView.Upper(), at.x, y, &ScreenClipRect, mask, &src, kKeyed);
        return;
    }
    if (DrawRedirectTarget)
        return;
    LPDIRECTDRAWSURFACE scratch = ScratchSurface();
    LPDIRECTDRAWSURFACE from = ZoomSurface(mask);
    if (!scratch || !from)
        return;
    // Level 2 turns index 4 into 6; levels above recolourCap share the code of the cap.
    const int code = std::min(level, recolourCap) + kLevelCode;
    CopyRecolorRange(scratch, from, nullptr, &src, nullptr, code, kLevelCode, kLevelCode, 0);
    const RECT copied{0, 0, src.right - src.left, src.bottom - src.top};
    BltSurface(TheMapView.Upper(), at.x, y, &ScreenClipRect, scratch, &copied, kKeyed, &ScrollKeptRect);
}

// With a second shadow in the cell, both frames are combined in the scratch surface and the result
// is drawn instead. Without one, while drawing is redirected, or when a surface is missing, the
// frame is drawn alone.
void DrawWayShadow(const POINT& at, int sheet, const RECT& rect, bool upper, int otherSheet,
                   const RECT* otherRect) {
    FileData* f = GetMapSprite(sheet);
    if (!f)
        return;
    FileData* other = otherRect ? GetMapSprite(otherSheet) : nullptr;
    LPDIRECTDRAWSURFACE scratch = other && !DrawRedirectTarget ? ScratchSurface() : nullptr;
    if (scratch && ZoomSurface(f) && ZoomSurface(other)) {
        RECT a = rect, b = *otherRect;
        KeepEqualPixels(scratch, ZoomSurface(f), ZoomSurface(other), &a, &b);
        BltSurface(TheMapView.Lower(), at.x, at.y, &ScreenClipRect, scratch, &a, kKeyed, &ScrollKeptRect);
        if (upper)
            BltSurface(TheMapView.Upper(), at.x, at.y, &ScreenClipRect, scratch, &a, kKeyed, &ScrollKeptRect);
        return;
    }
    DrawFileData(TheMapView.Lower(), at.x, at.y, &ScreenClipRect, f, &rect, kKeyed);
    if (upper)
        DrawFileData(TheMapView.Upper(), at.x, at.y, &ScreenClipRect, f, &rect, kKeyed);
}

int OtherShadowAt(int x, int y, const UnitBaseClass* self, RECT* out) {
    int found = kNoMapSprite;
    ForCellHeld(x, y, [&](uintptr_t held) {
        UnitBaseClass* unit = UnitOfWord(held);
        if (found != kNoMapSprite || !unit || unit == self || unit->type != UnitBaseClass::Section)
            return;
        found = WayShadowSprite(static_cast<SectionUnitClass*>(unit), x, y, out);
    });
    return found;
}

namespace {

void DrawShadowOf(const SectionUnitClass* s, const POINT& at, int x, int y) {
    RECT own, other;
    const int sheet = WayShadowSprite(s, x, y, &own);
    if (sheet == kNoMapSprite)
        return;
    const int otherSheet = OtherShadowAt(x, y, s, &other);
    // The second rectangle is unset when no other shadow was found, so it is passed only with a
    // valid sheet.
    DrawWayShadow(at, sheet, own, false, otherSheet, otherSheet == kNoMapSprite ? nullptr : &other);
}

} // namespace

void DrawExpresswayCell(SectionUnitClass* s, int x, int y, int height) {
    const int dirType = s->GetDirType(), r = ViewRotation, level = s->level;
    const int sd = ScreenDirection(dirType, r);
    if (sd == 0)
        return;
    const int w = s->GetLaneCount();
    const int raw = ExpresswayLaneIndex(s, x, y);
    const int frame = ExpresswayFrame(sd, w, MirrorLaneIndex(raw, dirType, w, r));
    if (frame < 0)
        return;
    POINT at;
    TheMapView.CellToScreen(x, y, height, &at, -1);
    // Which cells carry pillars must not change as the view turns: the test takes the unmirrored index.
    const int pillar = PillarAt(x, y, dirType, raw, level, s);
    // The shadow goes first and unlifted, so that the pillars and deck painted afterwards cover
    // it.
    if (level > 0)
        DrawShadowOf(s, at, x, y);
    const ExpresswaySheets& set = kExpressway[w == 2 ? 1 : 0];
    if (pillar) {
        // One pillar part per level, stacked upward: at scale 1, level 2 draws parts at lifts 0
        // and 10, the cap at 20 and the deck at 25. Two lanes have a pillar band per frame; one
        // lane uses band 0 except for a water foot.
        for (int j = 0; j < level; ++j) {
            const bool foot = j == 0 && pillar == 2;
            const int band = foot ? kWaterFoot[w == 2 ? 1 : 0] : (w == 2 ? frame : 0);
            DrawWayPart(at, set.pillar, -1, band, j, 0);
        }
        DrawWayPart(at, set.cap, -1, frame, level, 0);
    }
    DrawWayPart(at, set.deck, set.mask, frame, level, 5);
}

void DrawRailStack(const POINT& at, int index, int level, int screenDir, int pillar) {
    const int f = RailwayFrame(screenDir, index);
    if (f < 0)
        return;
    if (level <= 0) {
        DrawWayPart(at, 16, 36, f, 0, 0);
        return;
    }
    if (index == 0 && pillar >= 1) {
        // The lowest part is band 2 on land or band 1 in water; the parts above it use band 0.
        for (int j = 0; j < level; ++j)
            DrawWayPart(at, 22, -1, j == 0 ? (pillar == 1 ? 2 : 1) : 0, j, 0);
        DrawWayPart(at, 21, -1, f, level, 0);
    }
    DrawWayPart(at, 20, 40, f, level, 0);
}

void DrawHighSpeedStack(const POINT& at, int index, int level, int screenDir, int pillar) {
    if (level != 2 || (screenDir != 1 && screenDir != 2))
        return;
    const int f = screenDir == 1 ? 1 : 0;
    // With a pillar, sheet 73 takes the place of 75 instead of being drawn beneath it, unlike the
    // stacked parts of DrawRailStack.
    if (index == 0 && pillar >= 1)
        DrawWayPart(at, 73, 74, f, level, 0);
    else
        DrawWayPart(at, 75, 76, f, level, 0);
}

void DrawRailwayCell(SectionUnitClass* s, int x, int y, int height) {
    const int dirType = s->GetDirType(), r = ViewRotation, level = s->level;
    const int sd = ScreenDirection(dirType, r);
    if (sd == 0)
        return;
    POINT at;
    TheMapView.CellToScreen(x, y, height, &at, -1);
    const int i = RailLaneIndex(x, y, s->First(), s->Last(), dirType, r);
    if (level > 0)
        DrawShadowOf(s, at, x, y);
    // The mirrored index will do here, unlike on the expressway: mirroring only changes its sign,
    // and PillarAt treats 1 and -1 alike.
    const int pillar = PillarAt(x, y, dirType, i, level, s);
    if (s->way == &HighSpeedRailwayInstance)
        DrawHighSpeedStack(at, i, level, sd, pillar);
    else
        DrawRailStack(at, i, level, sd, pillar);
}

namespace {

void ClearMoverColumn(int x, int y, int height, int level) {
    if (ZoomLevel > UpperLayerLimit)
        return;
    LPDIRECTDRAWSURFACE upper = TheMapView.Upper();
    if (!upper)
        return;
    POINT at;
    TheMapView.CellToScreen(x, y, height, &at, -1);
    // At scale 1 and level 2 this reaches 40 + 20 = 60 pixels above the cell; a level below 0
    // counts as 0.
    const int reach = static_cast<int>(kMoverReach * ZoomScale) + LiftPixels(std::max(level, 0), 0);
    RECT column{at.x, at.y - reach, at.x + static_cast<int>(kTileWidth * ZoomScale),
                at.y + static_cast<int>(kTileRows * ZoomScale)};
    column.left = std::max(column.left, ScreenClipRect.left);
    column.top = std::max(column.top, ScreenClipRect.top);
    column.right = std::min(column.right, ScreenClipRect.right);
    column.bottom = std::min(column.bottom, ScreenClipRect.bottom);
    if (column.left < column.right && column.top < column.bottom)
        ColorFill(upper, kUpperClearIndex, &column);
}

} // namespace

// Answers 1 for a section dealt with here and 0 for a piece left alone, whose upper layer is then
// not wiped; for connections the answer is DrawJointCell's.
int DrawWayPiece(UnitBaseClass* piece, int x, int y, int height) {
    if (!piece)
        return 0;
    if (piece->type == UnitBaseClass::Section) {
        auto* s = static_cast<SectionUnitClass*>(piece);
        if (!s->way)
            return 1; // a section without a way draws nothing
        const bool expressway = IsExpressway(s);
        if (!expressway && !IsRailway(s))
            return 0;
        // Must come before the drawing, or it would wipe the masks just put on the upper layer.
        ClearMoverColumn(x, y, height, s->level);
        if (expressway)
            DrawExpresswayCell(s, x, y, height);
        else
            DrawRailwayCell(s, x, y, height);
        return 1;
    }
    if (piece->type == UnitBaseClass::Connection) {
        ClearMoverColumn(x, y, height, piece->level);
        return DrawJointCell(static_cast<ConnectionUnitClass*>(piece), x, y);
    }
    return 0;
}

void InstallWayDrawing() {
    MapRedrawSeams.drawWayPiece = DrawWayPiece;
}

void ReleaseWayDrawing() {
    if (Scratch) {
        Scratch->Release();
        // With the pointer cleared, the next draw that needs the scratch surface creates it again.
        Scratch = nullptr;
    }
}
