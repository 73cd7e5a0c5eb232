/*
 * Draws the city map as a flat picture that can be zoomed, dragged and covered with data colours
 * and load layers. The view is a window of cells: level 0 shrinks the whole map by a fractional
 * scale, levels 1 to 4 use whole pixels per cell, and SetCenter keeps the window on the map. Mouse
 * handlers change the view and notify the parent, which decides when to call Render. Render
 * scrolls what it can keep, paints the remaining cells and gathers the sections and connections it
 * meets, which are drawn as lines afterwards at the levels below 3. DrawLayers works from the same
 * view but can paint over another surface.
 */
#include "game/overview/ZoomMap.h"

#include "host/Release.h"
#include "platform/MsgPool.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/ImagePack.h"
#include "simulation/economy/MapAction.h"
#include "transport/network/ObjectWalk.h"
#include "transport/transit/TransitNet.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationUnitClass.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

// Palette colours by entry. Entries 1 to 3 are indexed directly by the terrain kind, and the
// others through the kEntry constants or LandUseColour, so the order is fixed by the code that
// reads it.
const uint8_t ZoomMapColors[17] = {237, 162, 179, 240, 194, 235, 137, 18, 236,
                                   196, 177, 19,  225, 17,  255, 16,  237};
// Ten steps from a low value to a high one, shared by the data views and the load layers.
const uint8_t ZoomMapRamp[10] = {7, 50, 83, 51, 48, 37, 19, 36, 23, 1};

namespace {

// Pixels per cell by level. Level 0 works with the fractional scale instead, and its 1 merely
// keeps factor a valid divisor.
constexpr int16_t kFactors[5] = {1, 1, 2, 4, 8};
constexpr int kNone = -1; // no colour: the next rule decides
// Colour entries by use.
constexpr int kEntryEmpty = 0, kEntryPort = 7, kEntryStation = 8, kEntrySelected = 9, kEntryRoad = 14;
constexpr int kEntryRoadPiece = 15, kEntryRailPiece = 16;
// Five strengths for averages above the threshold, and below it five for those under the negative
// one; DrawLayers picks the step.
constexpr uint8_t kPlusRamp[5] = {83, 48, 19, 23, 1};
constexpr uint8_t kMinusRamp[5] = {202, 218, 225, 235, 231};
// Shape rows of the cursor pictures and their hot spots.
struct CursorShape {
    int top, hotX, hotY;
};
// Indexed by the shape number given to SetZoomCursor. The pictures stand in one column, 22 pixels
// apart, and shapes 0 and 1 share the first.
constexpr CursorShape kCursorShapes[7] = {{0, 6, 3},    {0, 6, 3},    {110, 11, 11}, {22, 11, 11},
                                          {88, 11, 11}, {44, 11, 11}, {66, 11, 11}};
constexpr int kCursorSide = 22;

// Sheets of levels 3 and 4: three terrains, then the single road, the double road and the railway.
enum Sheet { kLandSheet, kGrassSheet, kWaterSheet, kSingleSheet, kDoubleSheet, kRailSheet, kSheetCount };
// In the order of Sheet, with the terrain sheets first so that the terrain kind less one picks the
// sheet. LoadPictures appends the cell size, 4 or 8.
const char* const kSheetNames[kSheetCount] = {"平面土地",     "平面草地",     "平面水面",
                                              "平面單格路面", "平面雙格路面", "平面鐵路路面"};
// Shared by all overview maps and owned by LoadPictures and ReleasePictures. The second index is 0
// for the 4 pixel pictures of level 3 and 1 for the 8 pixel ones of level 4.
LPDIRECTDRAWSURFACE Sheets[kSheetCount][2] = {};
LPDIRECTDRAWSURFACE CursorPictures = nullptr;

using SeenSet = std::unordered_set<UnitBaseClass*>;

void Shift(RECT* r, int dx, int dy) {
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}

// Gives kNone for a land use outside 1 to 13, which lets the caller fall back to the terrain
// colour. Uses 4 to 6 share one colour, as do 9 to 11.
int LandUseColour(const _MapUnit& c) {
    switch (c.LandUse()) {
    case 1:
        return ZoomMapColors[4];
    case 2:
        return ZoomMapColors[5];
    case 3:
        return ZoomMapColors[6];
    case 4:
    case 5:
    case 6:
        return ZoomMapColors[7];
    case 7:
        return ZoomMapColors[9];
    case 8:
        return ZoomMapColors[10];
    case 9:
    case 10:
    case 11:
        return ZoomMapColors[11];
    case 12:
        return ZoomMapColors[12];
    case 13:
        return ZoomMapColors[13];
    default:
        return kNone;
    }
}

// A value of zero gives no colour, so the ground stays visible, while a small value still shows: 5
// out of 256 scales to 5 * 10 / 256 = 0 and takes the first step of the ramp.
int RampColour(int value, int scaled) {
    return value == 0 ? kNone : ZoomMapRamp[std::clamp(scaled, 0, 9)];
}

// Writes straight into the locked bits, so the clip rectangle must itself lie inside the surface.
// Render cuts its rectangle to the surface for this reason.
void FillBlock(SurfaceBits* bits, const RECT& clip, int x, int y, int size, int index) {
    const int x1 = std::max<int>(x, clip.left), x2 = std::min<int>(x + size, clip.right);
    const int y1 = std::max<int>(y, clip.top), y2 = std::min<int>(y + size, clip.bottom);
    for (int py = y1; py < y2; ++py) {
        uint8_t* row = bits->bits + static_cast<ptrdiff_t>(py) * bits->pitch;
        std::fill(row + x1, row + x2, static_cast<uint8_t>(index));
    }
}

// Only pixels with an even x + y: the dotted look of the load layers at the larger levels.
void DrawSegment(SurfaceBits* bits, int x1, int y1, int x2, int y2, int index) {
    const int dx = x2 - x1, dy = y2 - y1;
    // One point for each pixel of the longer side, with the end point left out, so a line of no
    // length draws nothing. From (0, 0) to (4, 2) the points are (0, 0), (1, 0), (2, 1) and (3,
    // 1), of which the first and last have an even sum and are drawn.
    const int n = std::max(std::abs(dx), std::abs(dy));
    for (int i = 0; i < n; ++i) {
        const int x = x1 + (n ? dx * i / n : 0), y = y1 + (n ? dy * i / n : 0);
        if (((x + y) & 1) == 0)
            PutPixel(bits, x, y, index);
    }
}

void Line(SurfaceBits* bits, int x1, int y1, int x2, int y2, int index, bool dotted) {
    if (dotted)
        DrawSegment(bits, x1, y1, x2, y2, index);
    else
        DrawLine(bits, x1, y1, x2, y2, index);
}

// Clip rectangle of the pixel routines, set for one drawing call and put back after it.
struct ClipScope {
    RECT saved;
    explicit ClipScope(const RECT& r) : saved(RedrawClipRect) { RedrawClipRect = r; }
    ~ClipScope() { RedrawClipRect = saved; }
};

// Looks for an object of one type on a cell. Several objects can share a cell through a chain of
// nodes, so the whole chain is searched and the first match is returned; null means there is none
// of that type.
UnitBaseClass* ObjectAt(int x, int y, uint8_t type) {
    const uintptr_t word = TheMapView.GetUnit(x, y);
    if (NodeUnitClass* node = NodeOfWord(word)) {
        for (NodeUnitClass* n = node; n; n = n->next)
            if (UnitBaseClass* u = UnitOfWord(n->held); u && u->type == type)
                return u;
        return nullptr;
    }
    UnitBaseClass* u = UnitOfWord(word);
    return u && u->type == type ? u : nullptr;
}

} // namespace

// The drawing rectangle is the one given, else the whole target, else the control's own size,
// which CanvasOf then places inside the parent's surface.
ZoomMap::ZoomMap(LPDIRECTDRAWSURFACE target, const RECT* rect, uint16_t controlId, Control* parentControl,
                 const RECT* drawingRect)
    : Control(rect, controlId, parentControl), target_(target), seen_(new SeenSet) {
    if (drawingRect)
        drawing = *drawingRect;
    else if (target)
        GetSurfaceRect(target, &drawing);
    else
        drawing = RECT{0, 0, Width(), Height()};
    SetCenter(TheMapView.width / 2, TheMapView.height / 2);
}

ZoomMap::~ZoomMap() {
    delete static_cast<SeenSet*>(seen_);
    // The cursor may still show a picture of this map, so the one saved on entry is put back and
    // the pointer is freed from its clip rectangle.
    if (ShowsZoomCursor()) {
        ResetClip();
        TheCursor.RestoreState(savedCursor);
    }
}

void ZoomMap::LoadPictures() {
    // Releasing first lets the pictures be loaded again without leaking the old ones. Where a pack
    // is absent the entry stays null, which DrawFrame and SetZoomCursor check before drawing.
    ReleasePictures();
    for (int s = 0; s < kSheetCount; ++s)
        for (int k = 0; k < 2; ++k) {
            char name[64];
            std::snprintf(name, sizeof name, "%s%d.bmp", kSheetNames[s], k == 0 ? 4 : 8);
            DDSURFACEDESC desc{};
            Sheets[s][k] = MasterIFC ? MasterIFC->LoadSurface(name, &desc, DDSD_CKSRCBLT,
                                                              DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY)
                                     : nullptr;
        }
    DDSURFACEDESC desc{};
    CursorPictures = InterfaceIFC ? InterfaceIFC->LoadSurface("cursorzm.bmp", &desc, DDSD_CKSRCBLT,
                                                              DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY)
                                  : nullptr;
}

void ZoomMap::ReleasePictures() {
    for (auto& sheet : Sheets)
        for (LPDIRECTDRAWSURFACE& s : sheet)
            SafeRelease(s);
    SafeRelease(CursorPictures);
}

// ------------------------------------------------------------------------------------------ view

void ZoomMap::SetCenter(int cx, int cy) {
    const int w = DrawWidth(), h = DrawHeight();
    const int mapW = TheMapView.width, mapH = TheMapView.height;
    if (level == 0) {
        viewLeft = static_cast<int32_t>(cx - w / scale * 0.5f);
        viewTop = static_cast<int32_t>(cy - h / scale * 0.5f);
    } else {
        const int vw = (w + factor - 1) / factor, vh = (h + factor - 1) / factor;
        viewLeft = cx - vw / 2;
        viewTop = cy - vh / 2;
    }
    viewLeft = std::max(viewLeft, 0);
    viewTop = std::max(viewTop, 0);
    // The number of cells shown. At the whole levels it is rounded up, so a cell cut by the right
    // or bottom edge still counts and gets painted.
    auto span = [&](int32_t first, int pixels) {
        return level == 0 ? static_cast<int32_t>(first + pixels / scale) - first
                          : (pixels + factor - 1) / factor;
    };
    const int32_t vw = span(viewLeft, w), vh = span(viewTop, h);
    viewRight = viewLeft + vw;
    viewBottom = viewTop + vh;
    if (vw > mapW) {
        viewLeft = level == 0 ? static_cast<int32_t>(mapW * 0.5f - w / scale * 0.5f) : mapW / 2 - vw / 2;
        viewRight = viewLeft + vw;
    } else if (viewRight > mapW) {
        viewLeft -= viewRight - mapW;
        viewRight = mapW;
    }
    if (vh > mapH) {
        viewTop = level == 0 ? static_cast<int32_t>(mapH * 0.5f - h / scale * 0.5f) : mapH / 2 - vh / 2;
        viewBottom = viewTop + vh;
    } else if (viewBottom > mapH) {
        viewTop -= viewBottom - mapH;
        viewBottom = mapH;
    }
}

void ZoomMap::ZoomIn(int render) {
    if (level >= kMaxLevel)
        return;
    ++level;
    factor = kFactors[level];
    const int w = DrawWidth(), h = DrawHeight();
    // The new window is half as wide as the old one, so its full width added to the old left edge
    // is the old centre. At 128 pixels, going from level 1 to 2 shows 64 columns, and viewLeft +
    // 64 was the middle of 128.
    SetCenter(viewLeft + (w + factor - 1) / factor, viewTop + (h + factor - 1) / factor);
    if (render == 1)
        Render(0);
}

void ZoomMap::ZoomOut(int render) {
    // Stops at level 1, because the step down to level 0 needs a scale computed from the map's
    // size, which ZoomToFit does.
    if (level <= 1)
        return;
    --level;
    factor = kFactors[level];
    const int w = DrawWidth(), h = DrawHeight();
    // The new window is twice as wide, so a quarter of it is half of the old one and leads to the
    // old centre: 128 new columns give viewLeft + 32, the middle of the former 64.
    SetCenter(viewLeft + (w + factor - 1) / factor / 4, viewTop + (h + factor - 1) / factor / 4);
    if (render == 1)
        Render(0);
}

void ZoomMap::ZoomInAt(int x, int y) {
    if (level >= kMaxLevel)
        return;
    int cx = 0, cy = 0;
    // The cell has to be read before the zoom, since ScreenToCell works with the current level and
    // view.
    ScreenToCell(x, y, &cx, &cy);
    ZoomIn(0);
    SetCenter(cx, cy);
    Render(0);
    int32_t sx = 0, sy = 0;
    GetScreenOrigin(&sx, &sy);
    // The cell pointed at has moved to the middle of the picture, unless the map's edge held the
    // view back, so the cursor is moved there too.
    TheCursor.SetPos(sx + Width() / 2, sy + Height() / 2);
    TheCursor.Draw();
}

void ZoomMap::ZoomOutAt(int x, int y) {
    if (level > 1) {
        int cx = 0, cy = 0;
        ScreenToCell(x, y, &cx, &cy);
        ZoomOut(0);
        SetCenter(cx, cy);
    } else if (level == 1) {
        // Level 1 goes to the whole map and the position is not used. At level 0 nothing changes
        // but the picture and the cursor.
        ZoomToFit();
    }
    Render(0);
    int32_t sx = 0, sy = 0;
    GetScreenOrigin(&sx, &sy);
    TheCursor.SetPos(sx + Width() / 2, sy + Height() / 2);
    TheCursor.Draw();
}

void ZoomMap::ZoomToFit() {
    const int mapW = std::max(1, TheMapView.width), mapH = std::max(1, TheMapView.height);
    // The tighter of the two directions decides, so the whole map fits. A 256 cell map in 128
    // pixels gives 0.5 and level 0; a 100 cell map gives 1.28 and is shown at level 1, one pixel
    // per cell with a margin around it.
    scale = std::min(static_cast<float>(DrawWidth()) / mapW, static_cast<float>(DrawHeight()) / mapH);
    level = scale < 1.0f ? 0 : 1;
    factor = kFactors[level];
    SetCenter(TheMapView.width / 2, TheMapView.height / 2);
}

// Takes a point counted from the corner of the drawing rectangle. At factor 4 with viewLeft 10, x
// = 9 gives cell 9 / 4 + 10 = 12. The result is not limited to the map.
void ZoomMap::ScreenToCell(int x, int y, int* cx, int* cy) const {
    if (level == 0) {
        *cx = static_cast<int>(x / scale) + viewLeft;
        *cy = static_cast<int>(y / scale) + viewTop;
    } else {
        *cx = x / factor + viewLeft;
        *cy = y / factor + viewTop;
    }
}

// Gives the first pixel of a cell, counted from the corner of the drawing rectangle, so callers
// add the rectangle's own place. At level 0 neighbouring cells can give the same pixel, and going
// back with ScreenToCell need not return the same cell.
void ZoomMap::CellToScreen(int cx, int cy, int* x, int* y) const {
    if (level == 0) {
        *x = static_cast<int>((cx - viewLeft) * scale);
        *y = static_cast<int>((cy - viewTop) * scale);
    } else {
        *x = (cx - viewLeft) * factor;
        *y = (cy - viewTop) * factor;
    }
}

// Pixels per cell at any level, for code that does not want to tell level 0 from the others.
float ZoomMap::GetScale() const {
    return level == 0 ? scale : static_cast<float>(factor);
}

void ZoomMap::GetView(int* outLevel, int* left, int* top) const {
    *outLevel = level;
    *left = viewLeft;
    *top = viewTop;
}

// Puts back a view as GetView reports it. The left and top cells are taken as they are, without
// SetCenter's limits, while the scale is worked out again because level 0 depends on it.
void ZoomMap::SetView(int newLevel, int left, int top) {
    const int mapW = std::max(1, TheMapView.width), mapH = std::max(1, TheMapView.height);
    scale = std::min(static_cast<float>(DrawWidth()) / mapW, static_cast<float>(DrawHeight()) / mapH);
    level = std::clamp(newLevel, 0, kMaxLevel);
    factor = kFactors[level];
    viewLeft = left;
    viewTop = top;
    if (level == 0) {
        viewRight = left + static_cast<int32_t>(DrawWidth() / scale);
        viewBottom = top + static_cast<int32_t>(DrawHeight() / scale);
    } else {
        viewRight = left + (DrawWidth() + factor - 1) / factor;
        viewBottom = top + (DrawHeight() + factor - 1) / factor;
    }
}

// The parameter is the bit mask used by data view 9. Zero keeps the previous mask, so a mode can
// be changed without giving one.
void ZoomMap::SetDataView(int mode, int parameter) {
    dataMode = static_cast<uint8_t>(mode);
    if (parameter != 0)
        dataParameter = static_cast<uint8_t>(parameter);
}

// ------------------------------------------------------------------------------------------ mouse

void ZoomMap::Notify(LPARAM event) {
    // The parent receives this in OnCommand with the control's id and the event as the value.
    TheMsgPool.Send(MsgPool::kCommand, this, parent, id, event);
}

void ZoomMap::ResetClip() {
    ClipCursor(nullptr);
}

bool ZoomMap::ShowsZoomCursor() const {
    // The first test matters: without loaded pictures both pointers could be null and would
    // compare equal.
    return CursorPictures && TheCursor.surface == CursorPictures;
}

void ZoomMap::SetZoomCursor(int shape) {
    if (!CursorPictures || shape < 0 || shape > 6)
        return;
    const CursorShape& s = kCursorShapes[shape];
    const RECT source{0, s.top, kCursorSide, s.top + kCursorSide};
    TheCursor.SetCursor(CursorPictures, &source, s.hotX, s.hotY);
}

// Changes the cursor once a button has been held for more than 300 milliseconds. It has to be
// called regularly, as a resting mouse sends no message that could trigger the change. A pressTime
// of 0 means that no press is being timed.
void ZoomMap::UpdateCursor() {
    if (pressTime == 0 || GetTickCount() - pressTime <= 300)
        return;
    if (drag == kLeftHeld)
        SetZoomCursor(6);
    else if (drag == kRightHeld)
        SetZoomCursor(5);
}

namespace {

// A screen point relative to the top-left of the control's picture.
void ToDrawing(Control* c, int x, int y, int* lx, int* ly) {
    int32_t px = x, py = y;
    c->ScreenToLocal(&px, &py);
    *lx = px;
    *ly = py;
}

} // namespace

// Starts a press whose meaning is still open: OnMouseMove can turn it into a drag, and otherwise
// OnLButtonUp decides by its length between a click and a zoom.
int ZoomMap::OnLButtonDown(int x, int y, WPARAM) {
    pressX = static_cast<int16_t>(x);
    pressY = static_cast<int16_t>(y);
    pressTime = GetTickCount();
    drag = kLeftHeld;
    SetZoomCursor(3);
    int32_t sx = 0, sy = 0;
    GetScreenOrigin(&sx, &sy);
    const RECT screen{sx, sy, sx + Width(), sy + Height()};
    // The pointer is held inside the control during the press, so a drag cannot leave it before
    // the button comes up. OnLButtonUp and OnMouseLeave free it again.
    ClipCursor(&screen);
    return 1;
}

int ZoomMap::OnMouseMove(int x, int y, WPARAM) {
    if (drag == kLeftHeld && std::abs(x - pressX) + std::abs(y - pressY) > kDragSlack) {
        drag = kDragging;
        SetZoomCursor(2);
        // Clearing the time keeps the release of a drag from counting as a click, and the changed
        // state keeps it from counting as a zoom.
        pressTime = 0;
    }
    // Level 0 shows the whole map and has nothing to drag.
    if (drag == kDragging && level >= 1) {
        // Only whole cells move the view; what is left over waits for the next move.
        const int cellsX = (x - pressX) / factor, cellsY = (y - pressY) / factor;
        if (cellsX == 0 && cellsY == 0)
            return 1;
        // The cells are subtracted so that the map follows the hand: moving the mouse to the right
        // uncovers cells on the left.
        SetCenter(viewLeft + (viewRight - viewLeft) / 2 - cellsX,
                  viewTop + (viewBottom - viewTop) / 2 - cellsY);
        Notify(kDragged);
        // Only the part that was used is added to the start point. At factor 4 a move of 10 pixels
        // shifts the view by 2 cells and the start by 8, and the other 2 pixels count towards the
        // next move.
        pressX = static_cast<int16_t>(pressX + cellsX * factor);
        pressY = static_cast<int16_t>(pressY + cellsY * factor);
    }
    return 1;
}

// A short press is reported as a click and leaves the view alone. A long one that did not become a
// drag zooms in on the cell under the pointer, unless the highest level is reached. After a drag
// just the state is reset.
int ZoomMap::OnLButtonUp(int x, int y, WPARAM) {
    const DWORD now = GetTickCount();
    if (pressTime != 0 && now - pressTime < kClickTicks) {
        Notify(kLeftClick);
    } else if (drag == kLeftHeld && level < kMaxLevel) {
        int lx = 0, ly = 0, cx = 0, cy = 0;
        ToDrawing(this, x, y, &lx, &ly);
        ScreenToCell(lx, ly, &cx, &cy);
        ZoomIn(0);
        SetCenter(cx, cy);
        Notify(kZoomed);
    }
    ResetClip();
    drag = kIdle;
    SetZoomCursor(0);
    pressTime = 0;
    return 1;
}

int ZoomMap::OnRButtonDown(int, int, WPARAM) {
    pressTime = GetTickCount();
    drag = kRightHeld;
    SetZoomCursor(4);
    return 1;
}

// A short press is reported and the parent decides what it means. A longer one goes out by one
// level around the cell under the pointer, from level 1 to the whole map, and does nothing at
// level 0.
int ZoomMap::OnRButtonUp(int x, int y, WPARAM) {
    const DWORD now = GetTickCount();
    if (pressTime != 0 && now - pressTime < kClickTicks) {
        Notify(kRightClick);
    } else if (level >= 2) {
        int lx = 0, ly = 0, cx = 0, cy = 0;
        ToDrawing(this, x, y, &lx, &ly);
        ScreenToCell(lx, ly, &cx, &cy);
        ZoomOut(0);
        SetCenter(cx, cy);
        Notify(kZoomed);
    } else if (level == 1) {
        ZoomToFit();
        Notify(kZoomed);
    }
    drag = kIdle;
    SetZoomCursor(0);
    pressTime = 0;
    return 1;
}

int ZoomMap::OnMouseLeave() {
    Control::OnMouseLeave();
    ResetClip();
    // Another cursor may have been set in the meantime; the saved one is put back only while a
    // zoom picture is showing.
    if (ShowsZoomCursor())
        TheCursor.RestoreState(savedCursor);
    return 1;
}

int ZoomMap::OnMouseEnter() {
    Control::OnMouseEnter();
    // Saving while a zoom picture is showing would store that picture as the one to return to, and
    // leaving the control could then no longer bring back the real one.
    if (!ShowsZoomCursor())
        TheCursor.SaveState(&savedCursor);
    // A press left unfinished when the pointer went out is forgotten.
    drag = kIdle;
    SetZoomCursor(0);
    return 1;
}

// ------------------------------------------------------------------------------------------ render

namespace {

// The surface and the drawing rectangle in it: without a target of its own the overview paints
// into its parent's surface, D then being relative to the control's place there.
struct Canvas {
    LPDIRECTDRAWSURFACE surface = nullptr;
    RECT d{0, 0, 0, 0};
};

} // namespace

// An object covers several cells and is met at each of them, and the set lets it into a list once.
// Lists 0 to 4 hold sections by level, 5 the connections and 6 the stations.
void ZoomMap::AddMark(int list, UnitBaseClass* unit) {
    if (static_cast<SeenSet*>(seen_)->insert(unit).second)
        marks[list].push_back(unit);
}

// Gives the palette colour of a cell in the current data view, or kNone where the ground should
// show, as on terrain kind 3 and on cells without a value.
int ZoomMap::DataViewColour(int x, int y) const {
    const _MapUnit* c = TheMapView.Cell(x, y);
    if (!c || c->TerrainKind() == 3)
        return kNone;
    const uint16_t w12 = c->Word(12), w16 = c->Word(16);
    switch (dataMode) {
    case 1:
        return LandUseColour(*c);
    case 2:
        return RampColour(w12 & 3, (w12 & 3) * 10 / 4);
    case 3:
        // Six bits above the lowest two, scaled to ten steps: a word of 0xA0 holds 40, and 40 * 10
        // / 64 = 6 picks the ramp's entry 6.
        return RampColour((w12 >> 2) & 63, ((w12 >> 2) & 63) * 10 / 64);
    case 4:
        return RampColour(c->At(14), c->At(14) * 10 / 256);
    case 5:
        return (c->Ground() & _MapUnit::DevelopMarkMask) ? LandUseColour(*c) : kNone;
    case 6:
        return RampColour(w16 & 0xFF, (w16 & 0xFF) * 10 / 256);
    case 7:
        return RampColour((w16 >> 8) & 15, ((w16 >> 8) & 15) * 10 / 16);
    case 8: {
        const int v = (w16 >> 12) & 15;
        // Values 1 to 9 index the ramp directly without scaling, and 10 to 15 take the same colour
        // as its last entry.
        return v == 0 ? kNone : v >= 10 ? 1 : ZoomMapRamp[v];
    }
    case 9:
        return (c->At(21) & dataParameter) ? ZoomMapColors[kEntrySelected] : kNone;
    default:
        return kNone;
    }
}

// Returns a colour entry, not a palette colour, and does more than that: it puts sections,
// connections and stations on the mark lists and, from level 3, draws roads and pieces at once. It
// must therefore run for a cell even when the entry is not needed. kEntryEmpty also comes back for
// sections and connections, so that the ground is painted beneath their lines.
int ZoomMap::CellUnitColour(SurfaceBits* bits, int x, int y, int px, int py, uintptr_t word) {
    if (word == 0)
        return kEntryEmpty;
    if (MapView::IsCellCode(word)) {
        const uint32_t family = word & 0xC000;
        if (family == 0x4000 || family == 0xC000) {
            if (level >= 3)
                DrawRoadCode(x, y, static_cast<uint32_t>(word), bits);
            return kEntryRoad;
        }
        return kEntryEmpty;
    }
    if (NodeUnitClass* node = NodeOfWord(word)) {
        int colour = kEntryEmpty;
        // The whole chain is walked, since each object in it has to be marked. Where several give
        // an entry, the last one wins.
        for (NodeUnitClass* n = node; n; n = n->next)
            if (n->held != 0) {
                const int c = CellUnitColour(bits, x, y, px, py, n->held);
                if (c != kEntryEmpty)
                    colour = c;
            }
        return colour;
    }
    UnitBaseClass* unit = UnitOfWord(word);
    if (!unit)
        return kEntryEmpty;
    switch (unit->type) {
    case UnitBaseClass::Station:
        AddMark(6, unit);
        return kEntryStation;
    case UnitBaseClass::Section:
        AddMark(std::clamp<int>(unit->level, 0, 4), unit);
        if (level >= 3)
            DrawSectionPiece(bits, static_cast<SectionUnitClass*>(unit), x, y);
        return kEntryEmpty;
    case UnitBaseClass::Connection:
        AddMark(5, unit);
        if (level >= 3)
            DrawConnectionPiece(bits, static_cast<ConnectionUnitClass*>(unit), x, y);
        return kEntryEmpty;
    case UnitBaseClass::Port:
        return kEntryPort;
    default:
        return kEntryEmpty;
    }
}

namespace {
Canvas CanvasOf(Control* self, LPDIRECTDRAWSURFACE target, const RECT& drawing) {
    Canvas c;
    c.surface = target ? target : (self->ParentControl() ? self->ParentControl()->GetSurface() : nullptr);
    c.d = drawing;
    if (!target)
        Shift(&c.d, self->left, self->top);
    return c;
}
} // namespace

// Moves the part of the last picture that is still in view to its new place and returns it as a
// rectangle of cells counted from the view's corner, so that Render can skip them. An empty
// rectangle means that everything must be painted, as at level 0, after a change in the number of
// cells, or when the two views do not overlap.
RECT ZoomMap::ScrollPicture(SurfaceBits* bits) {
    const RECT none{0, 0, 0, 0};
    const RECT& old = lastRendered;
    const int32_t w = viewRight - viewLeft, h = viewBottom - viewTop;
    if (level == 0 || old.right - old.left != w || old.bottom - old.top != h)
        return none;
    const int32_t x1 = std::max<int32_t>(viewLeft, old.left), x2 = std::min<int32_t>(viewRight, old.right);
    const int32_t y1 = std::max<int32_t>(viewTop, old.top), y2 = std::min<int32_t>(viewBottom, old.bottom);
    if (x1 >= x2 || y1 >= y2)
        return none;
    const Canvas cv = CanvasOf(this, target_, drawing);
    // The kept picture moves by the window's move, cut to D on both ends.
    const int dx = (old.left - viewLeft) * factor, dy = (old.top - viewTop) * factor;
    const int fromX = cv.d.left + (x1 - old.left) * factor, fromY = cv.d.top + (y1 - old.top) * factor;
    int srcX1 = fromX, srcX2 = fromX + (x2 - x1) * factor, srcY1 = fromY, srcY2 = fromY + (y2 - y1) * factor;
    // The source is cut so that both it and its destination stay inside the drawing rectangle. At
    // factor 4, a view moving from column 10 to 13 has dx = -12, and the source starts 12 pixels
    // in and lands on the left edge.
    srcX1 = std::max<int>(srcX1, cv.d.left - dx);
    srcX2 = std::min<int>({srcX2, static_cast<int>(cv.d.right), static_cast<int>(cv.d.right) - dx});
    srcY1 = std::max<int>(srcY1, cv.d.top - dy);
    srcY2 = std::min<int>({srcY2, static_cast<int>(cv.d.bottom), static_cast<int>(cv.d.bottom) - dy});
    srcX1 = std::max<int>(srcX1, cv.d.left);
    srcY1 = std::max<int>(srcY1, cv.d.top);
    if (srcX1 < srcX2 && srcY1 < srcY2) {
        const int n = srcX2 - srcX1;
        auto moveRow = [&](int sy) {
            uint8_t* from = bits->bits + static_cast<ptrdiff_t>(sy) * bits->pitch + srcX1;
            uint8_t* to = bits->bits + static_cast<ptrdiff_t>(sy + dy) * bits->pitch + srcX1 + dx;
            std::memmove(to, from, static_cast<size_t>(n));
        };
        // The rows overlap with their destination. Moving down starts from the bottom and moving
        // up from the top, so no row is overwritten before it has been copied; memmove handles the
        // overlap within a row.
        if (dy > 0)
            for (int sy = srcY2 - 1; sy >= srcY1; --sy)
                moveRow(sy);
        else
            for (int sy = srcY1; sy < srcY2; ++sy)
                moveRow(sy);
    }
    RECT keep{x1 - viewLeft, y1 - viewTop, x2 - viewLeft, y2 - viewTop};
    // The last column may have been cut by the right edge in the old picture. After a move to the
    // left its missing part would show, so it is painted again, and the same goes for the last row
    // below.
    if (viewLeft > old.left)
        --keep.right;
    if (viewTop > old.top)
        --keep.bottom;
    return keep;
}

// Colour of a cell that starts a pixel at level 0: the object first, then the data view, then the
// terrain. It indexes the cells without a check, so x and y must lie on the map.
int ZoomMap::FreeScaleColour(SurfaceBits* bits, int x, int y, int px, int py) {
    const _MapUnit* cell = TheMapView.cells + static_cast<ptrdiff_t>(y) * TheMapView.width + x;
    const int terrain = cell->TerrainKind();
    const int entry = CellUnitColour(bits, x, y, px, py, cell->unit);
    int colour = entry != kEntryEmpty ? ZoomMapColors[entry] : DataViewColour(x, y);
    if (colour == kNone)
        colour = ZoomMapColors[terrain >= 1 && terrain <= 3 ? terrain : kEntryEmpty];
    return colour;
}

// Bit 0 of flags asks for a full repaint; without it the part that ScrollPicture keeps is left
// alone. Parents call it after a change of view or data.
void ZoomMap::Render(int flags) {
    const Canvas cv = CanvasOf(this, target_, drawing);
    if (!cv.surface)
        return;
    // The lists are filled again by the walk over the cells. After a scroll they hold just the
    // objects that touch repainted cells; the lines of the others have moved along with the
    // picture.
    for (auto& list : marks)
        list.clear();
    static_cast<SeenSet*>(seen_)->clear();
    SurfaceBits bits;
    if (!LockSurfaceBits(cv.surface, &bits))
        return;
    // This copy is cut to the surface because some pixels are written without further checks. The
    // origin is still taken from the uncut rectangle, or the picture would shift.
    RECT d = cv.d;
    d.left = std::max<LONG>(d.left, 0);
    d.top = std::max<LONG>(d.top, 0);
    d.right = std::min<LONG>(d.right, bits.width);
    d.bottom = std::min<LONG>(d.bottom, bits.height);
    ClipScope clip(d);
    bits.clipMode = 1;
    const RECT keep = (flags & 1) ? RECT{0, 0, 0, 0} : ScrollPicture(&bits);
    const int mapW = TheMapView.width, mapH = TheMapView.height;
    const int cols = viewRight - viewLeft, rows = viewBottom - viewTop;
    const int block = level == 0 ? 1 : factor;
    const int dl = cv.d.left, dt = cv.d.top;
    // The pixel column and row of each visible column and row, and whether it repeats the one before
    // (level 0 only). The cells are walked row by row, as they lie in memory: at the free scale every
    // cell of the map is read, and a walk down the columns would miss the cache at each one.
    std::vector<int> columnPixel(static_cast<size_t>(std::max(cols, 0))),
        rowPixel(static_cast<size_t>(std::max(rows, 0)));
    std::vector<uint8_t> columnRepeats(columnPixel.size()), rowRepeats(rowPixel.size());
    for (int i = 0; i < cols; ++i) {
        columnPixel[i] = level == 0 ? dl + static_cast<int>(i * scale) : dl + i * factor;
        // At a scale of 0.4 the columns 0 to 5 fall on pixels 0, 0, 0, 1, 1, 2, so columns 1, 2
        // and 4 repeat.
        columnRepeats[i] = level == 0 && i > 0 && columnPixel[i] == columnPixel[i - 1];
    }
    for (int j = 0; j < rows; ++j) {
        rowPixel[j] = level == 0 ? dt + static_cast<int>(j * scale) : dt + j * factor;
        rowRepeats[j] = level == 0 && j > 0 && rowPixel[j] == rowPixel[j - 1];
    }
    const _MapUnit* cells = TheMapView.cells;
    // At the free scale most cells share their pixel with the cell before and only count when they
    // are roads: a row of them is walked with nothing but that test, reading the unit words in order.
    // The columns that reach D and lie inside the map's border ring.
    int visibleColumns = 0;
    while (visibleColumns < cols && columnPixel[visibleColumns] < d.right)
        ++visibleColumns;
    // The map's outermost ring is painted as empty, so the inner columns run from 1 to mapW - 2.
    // Both bounds are counted from viewLeft, and the last one is exclusive.
    const int firstInner = std::max(0, 1 - viewLeft);
    const int lastInner = std::min(visibleColumns, mapW - 1 - viewLeft);
    const uint8_t road = static_cast<uint8_t>(ZoomMapColors[kEntryRoad]);
    const bool freeScale = level == 0 && keep.left >= keep.right && keep.top >= keep.bottom;
    // A writer of unit words that does not note them leaves the picture below wrong.
    assert(!freeScale || TheMapView.UnitClassesHold());
    // One byte per cell in the order of the cells, which says whether the cell holds a road code
    // or an object without reading the cell itself.
    const uint8_t* classes = TheMapView.UnitClasses();
    // The columns of the first cells of the pixels, to fetch them ahead of their turn.
    std::vector<int> firstColumns;
    if (freeScale)
        for (int i = 0; i < visibleColumns; ++i)
            if (!columnRepeats[i])
                firstColumns.push_back(i);
    // The closing entry lets pixel p cover the columns from firstColumns[p] up to firstColumns[p +
    // 1]. With the columns 0 to 5 above, the list is 0, 3, 5, 6 and pixel 1 covers columns 3 and
    // 4.
    firstColumns.push_back(visibleColumns);
    // Handles a cell whose pixel has been painted by an earlier one. A road still overwrites the
    // pixel; an object is passed to CellUnitColour so that it gets marked, and changes the pixel
    // only if a road is among what the cell holds.
    auto sharedCell = [&](const _MapUnit* cell, int x, int y, int px, int py, uint8_t* line, bool rowInside) {
        const uintptr_t word = cell->unit;
        if (word == 0)
            return;
        if (MapView::IsCellCode(word)) {
            if ((word & 0x4000) != 0 && rowInside && px >= d.left)
                line[px] = road;
            return;
        }
        if (CellUnitColour(&bits, x, y, px, py, word) == kEntryRoad)
            FillBlock(&bits, d, px, py, 1, road);
    };
    // At the free scale the road codes among the cells that share a pixel are gathered, column by
    // column, over the rows of one pixel row; each pixel then shows a road when any of its cells is one.
    // Objects are looked at cell by cell, row by row, as they must be met in order.
    std::vector<uint8_t> roadColumns(freeScale ? static_cast<size_t>(visibleColumns) : 0, 0);
    bool roadsGathered = false;
    int gatheredRow = -1;
    // Writes the gathered roads over the finished pixel row and clears the columns for the next.
    // It has to run before gatheredRow changes, and once more after the loop for the last row.
    auto paintGatheredRoads = [&] {
        if (roadsGathered && gatheredRow >= d.top) {
            uint8_t* line = bits.bits + static_cast<ptrdiff_t>(gatheredRow) * bits.pitch;
            for (size_t p = 0; p + 1 < firstColumns.size(); ++p) {
                uint8_t any = 0;
                for (int i = firstColumns[p]; i < firstColumns[p + 1]; ++i)
                    any |= roadColumns[static_cast<size_t>(i)];
                const int px = columnPixel[static_cast<size_t>(firstColumns[p])];
                if (any && px >= d.left)
                    line[px] = road;
            }
        }
        if (roadsGathered)
            std::fill(roadColumns.begin(), roadColumns.end(), 0);
        roadsGathered = false;
    };
    for (int j = 0; j < rows; ++j) {
        const int y = viewTop + j, py = rowPixel[j];
        if (py >= d.bottom)
            break;
        const bool rowKept = j >= keep.top && j < keep.bottom;
        const bool rowOutside = y <= 0 || y >= mapH - 1;
        if (freeScale && !rowRepeats[j]) {
            paintGatheredRoads();
            gatheredRow = py;
        }
        if (freeScale && !rowOutside) {
            const _MapUnit* row = cells + static_cast<ptrdiff_t>(y) * mapW;
            const uint8_t* rowClasses = classes + static_cast<ptrdiff_t>(y) * mapW + viewLeft;
            uint8_t* line = bits.bits + static_cast<ptrdiff_t>(py) * bits.pitch;
            const bool rowInside = py >= d.top;
            uint8_t roads = 0, objects = 0;
            // Kept free of branches, as it runs over every inner cell of the row. The two summary
            // bytes let rows without roads or objects skip the work that follows.
            for (int i = firstInner; i < lastInner; ++i) {
                const uint8_t road1 = rowClasses[i] == MapView::kRoadCode;
                roadColumns[static_cast<size_t>(i)] |= road1;
                roads |= road1;
                objects |= rowClasses[i] == MapView::kUnitObject;
            }
            roadsGathered = roadsGathered || roads;
            if (!rowRepeats[j]) {
                // The row that starts its pixels: the first cell of each pixel is painted whole, each
                // a cache miss of its own, so they are fetched some pixels ahead.
                constexpr size_t kAhead = 8;
                for (size_t p = 0; p + 1 < firstColumns.size(); ++p) {
                    const int i = firstColumns[p], x = viewLeft + i, px = columnPixel[static_cast<size_t>(i)];
                    // The bound stops short of the closing entry, which is no cell of a pixel.
                    if (p + kAhead + 1 < firstColumns.size())
                        __builtin_prefetch(row + viewLeft + firstColumns[p + kAhead]);
                    // The first cell of a pixel can lie on the border ring or outside the map,
                    // where FreeScaleColour must not be called.
                    const bool inner = x > 0 && x < mapW - 1;
                    FillBlock(&bits, d, px, py, 1,
                              inner ? FreeScaleColour(&bits, x, y, px, py) : ZoomMapColors[kEntryEmpty]);
                    if (objects)
                        for (int k = std::max(i + 1, firstInner);
                             k < std::min(firstColumns[p + 1], lastInner); ++k)
                            if (rowClasses[k] == MapView::kUnitObject)
                                sharedCell(row + viewLeft + k, viewLeft + k, y, px, py, line, rowInside);
                }
            } else if (objects) {
                // The pixels of this row are already painted, so what remains is to mark its
                // objects and let their roads through.
                for (int i = firstInner; i < lastInner; ++i)
                    if (rowClasses[i] == MapView::kUnitObject)
                        sharedCell(row + viewLeft + i, viewLeft + i, y, columnPixel[static_cast<size_t>(i)],
                                   py, line, rowInside);
            }
            continue;
        }
        for (int i = 0; i < cols; ++i) {
            if (rowKept && i >= keep.left && i < keep.right)
                continue;
            const int x = viewLeft + i, px = columnPixel[i];
            if (px >= d.right)
                break;
            // Several cells share a pixel at level 0; the first one paints it, but roads always do,
            // so that they survive the shrinking.
            const bool shared = columnRepeats[i] || rowRepeats[j];
            // This test comes before the cell is read, because the view can reach past the map on
            // all sides.
            if (rowOutside || x <= 0 || x >= mapW - 1) {
                if (!shared)
                    FillBlock(&bits, d, px, py, block, ZoomMapColors[kEntryEmpty]);
                continue;
            }
            const _MapUnit* cell = cells + static_cast<ptrdiff_t>(y) * mapW + x;
            const uintptr_t word = cell->unit;
            if (shared && MapView::IsCellCode(word)) {
                // A cell code in a shared pixel shows only when it is a road.
                if ((word & 0x4000) != 0 && px >= d.left && py >= d.top)
                    bits.bits[static_cast<ptrdiff_t>(py) * bits.pitch + px] = ZoomMapColors[kEntryRoad];
                continue;
            }
            const int terrain = cell->TerrainKind();
            if (level >= 3) {
                if (terrain >= 1 && terrain <= 3) {
                    const int t = TheMapView.GetTerrainTile(x, y, 1);
                    // Tile 0 takes its row from the cell's variant in column 0, and the other
                    // tiles stand in groups of eight from column 1 on. Tile 19 gives column 19 / 8
                    // + 1 = 3 and row 3, which DrawFrame receives as 3003.
                    const int column = t == 0 ? 0 : t / 8 + 1, row = t == 0 ? cell->TerrainVariant() : t % 8;
                    DrawFrame(terrain - 1, column * 1000 + row, px, py);
                }
                const int dv = DataViewColour(x, y);
                if (dv != kNone) {
                    // An occupied cell is filled solid. On an empty one every second pixel is set,
                    // in a chequered pattern that continues from cell to cell, so the ground
                    // picture stays visible between.
                    if (word != 0)
                        FillBlock(&bits, d, px, py, block, dv);
                    else
                        for (int yy = py; yy < py + block; ++yy)
                            for (int xx = px + ((px + yy) & 1); xx < px + block; xx += 2)
                                PutPixel(&bits, xx, yy, dv);
                }
                // Called after the ground because it draws the roads and pieces itself; a station
                // has no picture here and is filled in.
                if (CellUnitColour(&bits, x, y, px, py, word) == kEntryStation)
                    FillBlock(&bits, d, px, py, block, ZoomMapColors[kEntryStation]);
                continue;
            }
            const int entry = CellUnitColour(&bits, x, y, px, py, word);
            if (shared && entry != kEntryRoad)
                continue;
            int colour = entry != kEntryEmpty ? ZoomMapColors[entry] : DataViewColour(x, y);
            if (colour == kNone)
                colour = ZoomMapColors[terrain >= 1 && terrain <= 3 ? terrain : kEntryEmpty];
            FillBlock(&bits, d, px, py, block, colour);
        }
    }
    paintGatheredRoads();
    // The lines wait until all the cells are painted, since a cell painted later would cover part
    // of them. From level 3 the pieces have already been drawn cell by cell.
    if (level < 3) {
        DrawSectionMarks(&bits);
        DrawConnectionMarks(&bits);
    }
    // The next call compares its view with this one to find out what can be scrolled.
    lastRendered = RECT{viewLeft, viewTop, viewRight, viewBottom};
}

// The area's corner cells are both inside it, while the rectangle ends one past the last pixel. At
// factor 2 with viewLeft 10, columns 12 to 14 give pixels 4 to 10. At level 0 the added 1 keeps a
// small object at least one pixel wide.
void ZoomMap::UnitPixelRect(UnitBaseClass* unit, RECT* out) const {
    TilePoint16 a{0, 0}, b{0, 0};
    unit->GetArea(&a, &b);
    const Canvas cv = CanvasOf(const_cast<ZoomMap*>(this), target_, drawing);
    const int x1 = a.x - viewLeft, y1 = a.y - viewTop, x2 = b.x - viewLeft, y2 = b.y - viewTop;
    if (level == 0) {
        *out =
            RECT{cv.d.left + static_cast<int>(x1 * scale), cv.d.top + static_cast<int>(y1 * scale),
                 cv.d.left + static_cast<int>(x2 * scale) + 1, cv.d.top + static_cast<int>(y2 * scale) + 1};
    } else {
        *out = RECT{cv.d.left + x1 * factor, cv.d.top + y1 * factor, cv.d.left + (x2 + 1) * factor,
                    cv.d.top + (y2 + 1) * factor};
    }
}

void ZoomMap::DrawSectionMarks(SurfaceBits* bits) {
    // The lists go from the lowest level to the highest, so upper sections are drawn over those
    // they cross.
    for (int list = 0; list < 5; ++list)
        for (UnitBaseClass* u : marks[list])
            DrawSectionMark(bits, static_cast<SectionUnitClass*>(u), 0, nullptr);
}

// Draws a section as a filled band. Colour 0 takes the colour of its kind of way; any other colour
// comes from the load layer and is dotted from level 3, leaving the pictures below visible. The
// rectangle, when given, replaces the canvas as the origin.
void ZoomMap::DrawSectionMark(SurfaceBits* bits, SectionUnitClass* section, int colour, const RECT* rect) {
    if (!section || !section->way)
        return;
    const Canvas cv = CanvasOf(this, target_, drawing);
    const RECT d = rect ? *rect : cv.d;
    const int kind = section->way->kind;
    const int index =
        colour != 0 ? colour : ZoomMapColors[kind == 5 || kind == 7 ? kEntryRailPiece : kEntryRoadPiece];
    const bool dotted = colour != 0 && level >= 3;
    const int dir = section->GetDirType();
    TilePoint16 a{0, 0}, b{0, 0};
    section->GetArea(&a, &b);
    // Cell rectangle to pixels; at level 0 the sides are the cells' first pixels, widened to one
    // pixel when they meet.
    auto toPixels = [&](int x1, int y1, int x2, int y2) {
        const int rx1 = x1 - viewLeft, ry1 = y1 - viewTop, rx2 = x2 - viewLeft, ry2 = y2 - viewTop;
        RECT r;
        if (level == 0) {
            r = RECT{d.left + static_cast<int>(rx1 * scale), d.top + static_cast<int>(ry1 * scale),
                     d.left + static_cast<int>(rx2 * scale), d.top + static_cast<int>(ry2 * scale)};
            if (r.right <= r.left)
                r.right = r.left + 1;
            if (r.bottom <= r.top)
                r.bottom = r.top + 1;
        } else {
            r = RECT{d.left + rx1 * factor, d.top + ry1 * factor, d.left + (rx2 + 1) * factor,
                     d.top + (ry2 + 1) * factor};
        }
        return r;
    };
    auto stroke = [&](const RECT& r) {
        const int l = r.left, t = r.top, rt = r.right, bt = r.bottom;
        if (dir == 1) {
            for (int px = l; px < rt; ++px)
                Line(bits, px, t, px, bt, index, dotted);
        } else if (dir == 2) {
            for (int py = t; py < bt; ++py)
                Line(bits, l, py, rt, py, index, dotted);
        } else if (dir == 3 || dir == 4) {
            // A diagonal band is built from pairs of lines that move away from the middle one to
            // either side, as many as a cell has pixels. Direction 4 falls from top left to bottom
            // right, and direction 3 rises from bottom left, where the 1 is taken off because the
            // bottom edge is exclusive.
            const int strokes = level == 0 ? 1 : factor;
            for (int k = 0; k < strokes; ++k) {
                if (dir == 4) {
                    Line(bits, l + k, t, rt, bt - k, index, dotted);
                    Line(bits, l, t + k, rt - k, bt, index, dotted);
                } else {
                    Line(bits, l + k, bt - 1, rt, t + k - 1, index, dotted);
                    Line(bits, l, bt - k - 1, rt - k, t - 1, index, dotted);
                }
            }
        }
    };
    const int x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
    if (section->GetWidth() != 2) {
        stroke(toPixels(x1, y1, x2, y2));
        return;
    }
    // The area of a double section holds both lanes, so each is stroked on its own with one column
    // or row cut off. Columns 10 to 15 over rows 5 to 9 give the strokes 10 to 14 and 11 to 15,
    // both 5 by 5, so a diagonal runs at the right slope in each.
    const int columns = x2 - x1 + 1, rowsCount = y2 - y1 + 1;
    if (columns > rowsCount) {
        stroke(toPixels(x1, y1, x2 - 1, y2));
        stroke(toPixels(x1 + 1, y1, x2, y2));
    } else if (rowsCount > columns) {
        stroke(toPixels(x1, y1 + 1, x2, y2));
        stroke(toPixels(x1, y1, x2, y2 - 1));
    } else if (section->GetLaneShift() == 0) {
        stroke(toPixels(x1, y1, x2, y2));
        if (dir == 4)
            stroke(toPixels(x1 + 1, y1, x2, y2 - 1));
        else
            stroke(toPixels(x1 + 1, y1 + 1, x2, y2));
    } else {
        if (dir == 4)
            stroke(toPixels(x1, y1 + 1, x2 - 1, y2));
        else
            stroke(toPixels(x1, y1, x2 - 1, y2 - 1));
        stroke(toPixels(x1, y1, x2, y2));
    }
}

// Fills the rectangle of each connection of kind 2, 4, 6 or 7 line by line. Other kinds get no
// mark below level 3. The colour tells rail from road by the piece's first track, except for kind
// 6, which is drawn as rail without asking.
void ZoomMap::DrawConnectionMarks(SurfaceBits* bits) {
    for (UnitBaseClass* u : marks[5]) {
        auto* piece = static_cast<ConnectionUnitClass*>(u);
        const int kind = piece->KindByte();
        RECT r;
        UnitPixelRect(piece, &r);
        bool rowsOf = false;
        int colour = 0;
        if (kind == 2 || kind == 4 || kind == 7) {
            colour = ZoomMapColors[piece->GetTrack(0) ? kEntryRailPiece : kEntryRoadPiece];
            rowsOf = piece->dirType == 2;
        } else if (kind == 6) {
            colour = ZoomMapColors[kEntryRailPiece];
            rowsOf = piece->slope < 4;
        } else {
            continue;
        }
        if (rowsOf)
            for (int py = r.top; py < r.bottom; ++py)
                DrawLine(bits, r.left, py, r.right, py, colour);
        else
            for (int px = r.left; px < r.right; ++px)
                DrawLine(bits, px, r.top, px, r.bottom, colour);
    }
}

// Copies one picture of a sheet to a cell at levels 3 and 4, and does nothing when the sheet was
// not loaded or the frame lies outside it. Frame 3003 at level 3 is the square from (12, 12) to
// (16, 16).
void ZoomMap::DrawFrame(int sheet, int frame, int px, int py) {
    if (level < 3 || sheet < 0 || sheet >= kSheetCount)
        return;
    LPDIRECTDRAWSURFACE pictures = Sheets[sheet][level == 4 ? 1 : 0];
    const Canvas cv = CanvasOf(this, target_, drawing);
    if (!pictures || !cv.surface)
        return;
    const int s = level == 4 ? 8 : 4;
    // Frames of the terrain sheets come as column * 1000 + row; the way sheets are one column.
    const int column = frame / 1000, row = frame % 1000;
    RECT source{column * s, row * s, column * s + s, row * s + s};
    int sw = 0, sh = 0;
    GetSurfaceSize(pictures, &sw, &sh);
    if (source.right > sw || source.bottom > sh)
        return;
    int x = px, y = py;
    const RECT& d = RedrawClipRect;
    // BltFast does not clip, so the source is trimmed by hand against the clip rectangle, moving
    // its left and top edges along with the destination.
    if (x < d.left) {
        source.left += d.left - x;
        x = d.left;
    }
    if (y < d.top) {
        source.top += d.top - y;
        y = d.top;
    }
    source.right = std::min<LONG>(source.right, source.left + (d.right - x));
    source.bottom = std::min<LONG>(source.bottom, source.top + (d.bottom - y));
    if (source.right <= source.left || source.bottom <= source.top)
        return;
    cv.surface->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), pictures, &source,
                        DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
}

// Picks the picture of one cell of a section from its index within the section, its width and its
// direction. Each combination has its own run of frames in the sheet.
void ZoomMap::DrawSectionPiece(SurfaceBits*, SectionUnitClass* section, int x, int y) {
    if (!section->way)
        return;
    const int kind = section->way->kind;
    if (kind != 2 && kind != 5 && kind != 6 && kind != 7)
        return;
    const int idx = section->IndexOf(x, y);
    // For these two kinds -1 means the cell gets no picture, while on the diagonals of the other
    // kinds -1 is an ordinary index with a frame of its own.
    if ((kind == 6 || kind == 7) && idx == -1)
        return;
    const int w = section->GetWidth(), dir = section->GetDirType();
    int f = 0;
    if (dir == 1) {
        f = w == 1 ? idx + 1 : 3 - idx;
    } else if (dir == 2) {
        f = idx;
    } else if (dir == 3 || dir == 4) {
        // The two diagonal directions have runs of the same layout one after the other, and v
        // selects the second. At width 1 and index 0, direction 4 gives frame 2 and direction 3
        // gives frame 5.
        const int v = dir == 3 ? 1 : 0;
        if (w == 1)
            f = idx == 0 ? 3 * v + 2 : idx == 1 ? 3 * v + 3 : idx == -1 ? 3 * v + 4 : 0;
        else if (w == 2)
            f = idx == -2   ? 4 * v + 7
                : idx == -1 ? 4 * v + 6
                : idx == 0  ? 4 * v + 4
                : idx == 1  ? 4 * v + 5
                            : 0;
    }
    const int sheet = (kind == 5 || kind == 7) ? kRailSheet : w == 2 ? kDoubleSheet : kSingleSheet;
    int px = 0, py = 0;
    CellToScreen(x, y, &px, &py);
    const Canvas cv = CanvasOf(this, target_, drawing);
    DrawFrame(sheet, std::max(0, f), cv.d.left + px, cv.d.top + py);
}

// Works out the sheet and frame for one cell of a connection, by a rule of its own for each kind,
// and draws it at the end. A kind without a rule draws nothing.
void ZoomMap::DrawConnectionPiece(SurfaceBits* bits, ConnectionUnitClass* piece, int x, int y) {
    const int kind = piece->KindByte(), e = piece->GetEndAt(x, y), shape = piece->slope;
    const int w = piece->GetWidth(), axis = piece->dirType;
    const int roadSheet = w == 2 ? kDoubleSheet : kSingleSheet;
    int sheet = roadSheet, f = 0;
    auto terminal = [&]() {
        f = axis == 1 ? (w == 1 ? e + 1 : 3 - e) : axis == 2 ? e : 0;
        sheet = piece->GetTrack(0) ? kRailSheet : roadSheet;
    };
    switch (kind) {
    case 2:
        terminal();
        break;
    case 3:
        if (w == 2) {
            sheet = kDoubleSheet;
            // Eight shapes of two frames each, starting at frame 12, with the shape numbers turned
            // by one so that shape 7 comes first: shape 7 with e = 1 gives 13.
            f = e + 2 * ((shape + 1) % 8) + 12;
        } else {
            sheet = kSingleSheet;
            f = ((shape + 1) % 8) + 8;
        }
        break;
    case 5:
        sheet = kRailSheet;
        f = ((shape + 1) % 8) + 8;
        break;
    case 4: {
        // Doubling the coordinate avoids half cells. For columns 10 to 13 the differences are -3,
        // -1, 1 and 3, so 11 and 12 count as the middle.
        const bool middle = axis == 2 ? std::abs(2 * x - piece->x - piece->x2) < 2
                                      : std::abs(2 * y - piece->y - piece->y2) < 2;
        const int m = axis == 2 ? (middle ? 1 : 0) : (middle ? 3 : 2);
        if (w == 2) {
            sheet = kDoubleSheet;
            f = e + 2 * m + 28;
        } else {
            sheet = kSingleSheet;
            f = m + 16;
        }
        break;
    }
    case 6: {
        static constexpr int kBranch[8] = {0, 8, 6, 14, 10, 2, 12, 4};
        sheet = kRailSheet;
        const int s = std::clamp(shape, 0, 7);
        const bool firstCorner = x == piece->x && y == piece->y;
        const bool plusElsewhere = s == 0 || s == 3 || s == 5 || s == 7;
        // Each shape has a pair of frames, and the piece's first corner takes one of them and its
        // other cells the other. Which is which depends on the shape: for shape 1 the first corner
        // gives 25 and the rest 24, while for shape 0 it gives 16 and the rest 17.
        f = 16 + kBranch[s] + ((plusElsewhere ? !firstCorner : firstCorner) ? 1 : 0);
        break;
    }
    case 7: {
        const bool along = axis != 2;
        const int n = along ? piece->y2 - piece->y + 1 : piece->x2 - piece->x + 1;
        const int at = along ? y - piece->y : x - piece->x;
        // A road code is built for the road crossing this piece and drawn first, so that the
        // track's picture lies on top. Up to three cells keep their true position; a longer row is
        // reduced to first, middle and last out of three. The last of five cells gives position 2
        // and, along y, the code 0x60E0.
        uint32_t code = 0x4000 | (along ? 0x2000 : 0x1000);
        if (n < 4)
            code |= static_cast<uint32_t>((n & 3) << 6 | (at & 3) << 4);
        else
            code |= 3u << 6 | static_cast<uint32_t>((at == 0 ? 0 : at == n - 1 ? 2 : 1) << 4);
        DrawRoadCode(x, y, code, bits);
        terminal();
        break;
    }
    default:
        return;
    }
    int px = 0, py = 0;
    CellToScreen(x, y, &px, &py);
    const Canvas cv = CanvasOf(this, target_, drawing);
    DrawFrame(sheet, std::max(0, f), cv.d.left + px, cv.d.top + py);
}

// Tells whether the road on a junction cell continues into the neighbour at (dx, dy); where it
// does not, DrawRoadCode draws an edge.
bool ZoomMap::NeighbourConnects(int x, int y, int dx, int dy) const {
    const int nx = x + dx, ny = y + dy;
    uint32_t code = 0;
    const int found = TheMapView.GetCode(nx, ny, &code) & 0xFF;
    if (found == 4)
        return true;
    if (found == 3)
        return (dx != 0 && dy != 0) || (dy == 0 && (code & 0x3000) == 0x2000) ||
               (dx == 0 && (code & 0x3000) == 0x1000);
    if (TheMapView.GetUnitKindEx(nx, ny) != 1)
        return false;
    if (auto* station = static_cast<StationUnitClass*>(ObjectAt(nx, ny, UnitBaseClass::Station)))
        return station->GetCategory() == 2;
    auto* piece = static_cast<ConnectionUnitClass*>(ObjectAt(nx, ny, UnitBaseClass::Connection));
    if (!piece)
        return false;
    const bool sideways = dy == 0, vertical = dx == 0;
    switch (piece->KindByte()) {
    case 2:
        return piece->dirType == 2 ? sideways : vertical;
    // The opposite of kind 2, because here the road crosses the track's direction.
    case 7:
        return piece->dirType == 1 ? sideways : vertical;
    case 4:
        return piece->dirType == 2 ? vertical && 2 * x - piece->x - piece->x2 <= 1
                                   : sideways && 2 * y - piece->y - piece->y2 <= 1;
    default:
        return false;
    }
}

// Paints one road cell at levels 3 and 4: the block first, then the edge lines over it. The code
// is passed in and not read from the map, so DrawConnectionPiece can use it with a code it has
// made up.
void ZoomMap::DrawRoadCode(int x, int y, uint32_t code, SurfaceBits* bits) {
    if (level < 3)
        return;
    int rx = 0, ry = 0;
    CellToScreen(x, y, &rx, &ry);
    const Canvas cv = CanvasOf(this, target_, drawing);
    const int x0 = cv.d.left + rx, y0 = cv.d.top + ry, F = factor;
    const int edge = ZoomMapColors[kEntryEmpty];
    const uint32_t family = code & 0xC000;
    const bool plain = family == 0x4000 && (code & 0x0C) != 0;
    FillBlock(bits, RedrawClipRect, x0, y0, F, ZoomMapColors[plain ? 1 : kEntryRoad]);
    if (family == 0x4000) {
        // Position across the road and the road's width in cells. An edge is drawn at the first
        // and the last position, so a road one cell wide has position 0 and width 1 and gets both.
        const int at = (code >> 4) & 3, n = (code >> 6) & 3;
        if ((code & 0x3000) == 0x2000) {
            if (at == 0)
                DrawLine(bits, x0, y0, x0 + F, y0, edge);
            if (at == n - 1)
                DrawLine(bits, x0, y0 + F - 1, x0 + F, y0 + F - 1, edge);
        } else {
            if (at == 0)
                DrawLine(bits, x0, y0, x0, y0 + F, edge);
            if (at == n - 1)
                DrawLine(bits, x0 + F - 1, y0, x0 + F - 1, y0 + F, edge);
        }
        return;
    }
    if (family != 0xC000)
        return;
    struct Side {
        int dx, dy, x1, y1, x2, y2;
    };
    // The four direct neighbours have a full side of the cell, the diagonal ones a single corner
    // dot.
    const Side sides[8] = {
        {-1, -1, x0, y0, x0 + 1, y0},
        {0, -1, x0, y0, x0 + F, y0},
        {1, -1, x0 + F - 1, y0, x0 + F, y0},
        {-1, 0, x0, y0, x0, y0 + F},
        {1, 0, x0 + F - 1, y0, x0 + F - 1, y0 + F},
        {-1, 1, x0, y0 + F - 1, x0, y0 + F},
        {0, 1, x0, y0 + F - 1, x0 + F, y0 + F - 1},
        {1, 1, x0 + F - 1, y0 + F - 1, x0 + F - 1, y0 + F},
    };
    for (const Side& s : sides)
        if (!NeighbourConnects(x, y, s.dx, s.dy))
            DrawLine(bits, s.x1, s.y1, s.x2, s.y2, edge);
}

// ------------------------------------------------------------------------------------------ layers

void ZoomMap::DrawThickLine(SurfaceBits* bits, int x1, int y1, int x2, int y2, int colour, int dotted) {
    const float s = GetScale();
    const int band = std::max(1, static_cast<int>(s));
    const bool dots = dotted && s >= 4.0f;
    // The band grows across the line: downwards for a flat line, to the right for a steep one.
    const bool flat = std::abs(x2 - x1) >= std::abs(y2 - y1);
    for (int k = 0; k < band; ++k) {
        const int ox = flat ? 0 : k, oy = flat ? k : 0;
        Line(bits, x1 + ox, y1 + oy, x2 + ox, y2 + oy, colour, dots);
    }
}

// Paints the layers chosen by the flag bits: 1 for the transit links as straight lines, 2 for
// their load along the roads, and 4, 8, 16 and 32 for the four averages of the map action grid.
// Given a surface and a rectangle it draws there, with the rectangle's corner as the view's
// corner, so the overview's own picture stays unchanged.
void ZoomMap::DrawLayers(LPDIRECTDRAWSURFACE surface, const RECT* rect, int flags) {
    if ((flags & 0x3F) == 0)
        return;
    const Canvas cv = CanvasOf(this, target_, drawing);
    LPDIRECTDRAWSURFACE s = surface ? surface : cv.surface;
    if (!s)
        return;
    SurfaceBits bits;
    if (!LockSurfaceBits(s, &bits))
        return;
    const RECT d = rect ? *rect : cv.d;
    ClipScope clip(d);
    bits.clipMode = 1;
    const float sc = GetScale();
    auto centreOf = [&](UnitBaseClass* u, int* px, int* py) {
        TilePoint16 a{0, 0}, b{0, 0};
        u->GetArea(&a, &b);
        CellToScreen((a.x + b.x + 1) / 2, (a.y + b.y + 1) / 2, px, py);
        *px += d.left;
        *py += d.top;
    };
    const auto& links = TheTransitNet.connections;
    // Connection numbers start at 1, with 0 standing for none, hence the subtraction. The load is
    // held to 0 to 99 so that the tenth stays within the ramp: 57 gives entry 5, and all loads
    // from 90 up share the last.
    auto loadColour = [&](int index1) {
        const int load = std::clamp(links[index1 - 1].load, 0, 99);
        return ZoomMapRamp[load / 10];
    };
    if (flags & 1) {
        for (const TransitConnection& c : links) {
            // Ends below kTransitOuterNodes are not object addresses, so they must be sorted out
            // before the casts below.
            if (c.a < kTransitOuterNodes || c.b < kTransitOuterNodes || c.capacity == 0)
                continue;
            int x1, y1, x2, y2;
            centreOf(reinterpret_cast<UnitBaseClass*>(c.a), &x1, &y1);
            centreOf(reinterpret_cast<UnitBaseClass*>(c.b), &x2, &y2);
            DrawThickLine(&bits, x1, y1, x2, y2, ZoomMapRamp[std::clamp(c.load, 0, 99) / 10], 1);
        }
    }
    if (flags & 2) {
        auto hasLoad = [&](SectionUnitClass* sec) {
            // The number is checked against the list as well, since loadColour indexes it without
            // a test of its own.
            return sec->way && (sec->way->kind == 2 || sec->way->kind == 6) && sec->connectFlag != 0 &&
                   sec->connectFlag <= links.size();
        };
        for (void* p = SectionUnitPool.First(); p; p = SectionUnitPool.Next()) {
            auto* sec = static_cast<SectionUnitClass*>(p);
            if (hasLoad(sec))
                DrawSectionMark(&bits, sec, loadColour(sec->connectFlag), &d);
        }
        // A piece of kind 2 takes its load colour from the section just before it along its axis,
        // at the same height. It is coloured only if that section runs in the same direction and
        // has a load.
        for (void* p = ConnectionUnitPool.First(); p; p = ConnectionUnitPool.Next()) {
            auto* piece = static_cast<ConnectionUnitClass*>(p);
            if (piece->KindByte() != 2 || piece->GetRoadLink(0))
                continue;
            const bool axis2 = piece->dirType == 2;
            const int nx = axis2 ? piece->x - 1 : piece->x, ny = axis2 ? piece->y : piece->y - 1;
            UnitBaseClass* next = FindObjectByDir(nx, ny, piece->GetHeightAt(piece->x, piece->y, 1));
            if (!next || next->type != UnitBaseClass::Section)
                continue;
            auto* sec = static_cast<SectionUnitClass*>(next);
            if (sec->GetDirType() != (axis2 ? 2 : 1) || !hasLoad(sec))
                continue;
            const int colour = loadColour(sec->connectFlag);
            RECT r;
            UnitPixelRect(piece, &r);
            // UnitPixelRect counts from the canvas, so the rectangle is moved to the place where
            // this layer is drawn.
            Shift(&r, d.left - cv.d.left, d.top - cv.d.top);
            const bool dots = level >= 3;
            if (axis2)
                for (int py = r.top; py < r.bottom; ++py)
                    Line(&bits, r.left, py, r.right, py, colour, dots);
            else
                for (int px = r.left; px < r.right; ++px)
                    Line(&bits, px, r.top, px, r.bottom, colour, dots);
        }
    }
    for (int k = 0; k < 4; ++k) {
        if (!(flags & (4 << k)))
            continue;
        // An average must pass the threshold before a sign is drawn, and each further step
        // strengthens its colour. In the first two layers 1000 gives (1000 - 100) / 800 = 1; in
        // the last two -27 gives 22 / 10 = 2.
        const float t = k < 2 ? 100.0f : 5.0f, step = k < 2 ? 800.0f : 10.0f;
        const int arm = std::max(1, static_cast<int>(2 * sc));
        // Each grid cell stands for 10 by 10 map cells and its sign is placed at the middle one.
        // The walk starts at the grid cell holding the view's first row and stops once it is well
        // past the lower edge.
        for (int gy = std::max(0, viewTop / 10); gy < TheMapAction.side; ++gy) {
            const int cy = static_cast<int>(d.top + (gy * 10 + 5 - viewTop) * sc);
            if (cy > d.bottom + 10)
                break;
            for (int gx = std::max(0, viewLeft / 10); gx < TheMapAction.side; ++gx) {
                const int cx = static_cast<int>(d.left + (gx * 10 + 5 - viewLeft) * sc);
                if (cx > d.right + 10)
                    break;
                const MapActionCell* cell = TheMapAction.Cell(gx, gy);
                if (!cell)
                    continue;
                const float v = cell->Average[k];
                if (v > t) {
                    const int colour = kPlusRamp[std::min(4, static_cast<int>((v - t) / step))];
                    DrawThickLine(&bits, cx - arm, cy, cx + arm, cy, colour, 0);
                    // The upright stroke makes this a plus; values below the negative threshold
                    // get the flat stroke alone, so the sign can be read without the colour.
                    DrawThickLine(&bits, cx, cy - arm, cx, cy + arm, colour, 0);
                } else if (v < -t) {
                    const int colour = kMinusRamp[std::min(4, static_cast<int>(-(v + t) / step))];
                    DrawThickLine(&bits, cx - arm, cy, cx + arm, cy, colour, 0);
                }
            }
        }
    }
}
