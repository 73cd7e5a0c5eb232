// The view state of the map: the centre, edge scrolling, zoom and rotation, and small map queries.
#include "platform/FileData.h"
#include "platform/graphics/Display.h"
#include "world/buildings/BuildingType.h"
#include "world/mapview/MapView.h"
#include "world/mapview/RedrawSeams.h"
#include "world/units/StationTypes.h"
#include "world/units/UnitBaseClass.h"

#include <algorithm>

POINT PendingScroll{kNoScroll, kNoScroll};

namespace {

// Components of the cell move of each map direction 1..8, in units of the step.
constexpr int kDirectionMove[9][2] = {{0, 0}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1},
                                      {1, 1}, {1, 0},   {1, -1}, {0, -1}};

// The centre move of a quarter turn, by the new rotation and the step (+1, -1), in units of s.
constexpr int kTurnMove[4][2][2] = {
    {{-1, -1}, {1, -1}}, {{-1, 1}, {-1, -1}}, {{1, 1}, {-1, 1}}, {{1, -1}, {1, 1}}};

void RepaintAll(MapView& view) {
    if (MapRedrawSeams.addEffectRect)
        MapRedrawSeams.addEffectRect(&ScreenFullRect);
    view.Redraw(0, 0, nullptr, 1);
}

} // namespace

void MapView::MoveViewCenter(int dx, int dy) {
    SetViewCenter(centerX + dx, centerY + dy);
}

int MapView::ScreenCells() {
    return static_cast<int>(ScreenFullRect.right * 0.015625 / ZoomScale);
}

void MapView::EdgeScroll(int direction, int step) {
    if (!ProjectionValid())
        return;
    int d = direction + 2 * ViewRotation;
    if (d >= 9)
        d -= 8;
    if (d < 1)
        d += 8;
    int32_t X = 0, Y = 0;
    EdgeScrollVector(d, step * ZoomDivisor, &X, &Y);
    PendingScroll = POINT{X, Y};
    // The same move as a view offset, from which the redraw takes its pixel shift.
    switch (ViewRotation) {
    case 0:
        scrollX = X, scrollY = Y;
        break;
    case 1:
        scrollX = -Y, scrollY = X;
        break;
    case 2:
        scrollX = -X, scrollY = -Y;
        break;
    default:
        scrollX = Y, scrollY = -X;
        break;
    }
}

void MapView::EdgeScrollVector(int direction, int step, int32_t* dx, int32_t* dy) const {
    *dx = 0;
    *dy = 0;
    if (direction < 1 || direction > 8)
        return;
    const int m = static_cast<int>(ScreenCells() * 0.5);
    POINT o;
    GetViewOrigin(&o);
    const int ax = kDirectionMove[direction][0], ay = kDirectionMove[direction][1];
    // Each axis is refused on its own near the border, so a diagonal scroll still slides along it.
    if ((ax < 0 && o.x > m) || (ax > 0 && o.x < width - m))
        *dx = ax * step;
    if ((ay < 0 && o.y > m) || (ay > 0 && o.y < height - m))
        *dy = ay * step;
}

int MapView::Zoom(int step) {
    if ((step != 1 && step != -1) || !ProjectionValid())
        return 0;
    int t;
    if (step == 1 && ZoomLevel < 3)
        t = static_cast<int>(-16.0 / ZoomScale);
    else if (step == -1 && ZoomLevel > 1)
        t = static_cast<int>(16.0 / ZoomScale * 0.5);
    else
        return 0;
    SetZoomLevel(ZoomLevel + step);
    static constexpr int kAxis[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    MoveViewCenter(kAxis[ViewRotation][0] * t, kAxis[ViewRotation][1] * t);
    RepaintAll(*this);
    return 1;
}

int MapView::Rotate(int step) {
    if ((step != 1 && step != -1) || !ProjectionValid())
        return 0;
    int r = ViewRotation + step;
    ViewRotation = r < 0 ? 3 : (r == 4 ? 0 : r);
    const int s = ScreenCells();
    const int* move = kTurnMove[ViewRotation][step == 1 ? 0 : 1];
    // The world point follows at the repaint, whose centre move of (0, 0) stores the centre again.
    centerX += move[0] * s;
    centerY += move[1] * s;
    RepaintAll(*this);
    return 1;
}

int MapView::GetGroundHeight(int x, int y, int) const {
    const _MapUnit* c = Cell(x, y);
    return c ? c->Height() : 0;
}

void MapView::SetGroundHeight(int x, int y, int h) {
    _MapUnit* c = Cell(x, y);
    if (!c)
        return;
    h = std::clamp(h, 0, static_cast<int>(_MapUnit::HeightMask));
    c->SetGround(static_cast<uint16_t>((c->Ground() & ~_MapUnit::HeightMask) | h));
    HeightBound = std::max(HeightBound, h);
}

int MapView::ExtraSlotRows() const {
    // 8 pixels a height step, and one row more for the rounding of the smaller zooms.
    return (8 * HeightBound + kObjectReach + 15) / 16 + 1;
}

void MapView::ClipRect(int32_t* first, int32_t* second) const {
    NormalizeCellPair(first, second);
    first[0] = std::max(first[0], 0);
    first[1] = std::max(first[1], 0);
    second[0] = std::min(second[0], width - 1);
    second[1] = std::min(second[1], height - 1);
}

void* MapView::SetCursorObject(void* object, int mode) {
    delete[] cursorMask;
    cursorMask = nullptr;
    cursorMaskSize = 0;
    if (mode < 4) {
        auto* type = static_cast<BuildingType*>(object);
        cursorMode = mode;
        cursorObject = type;
        if (!type)
            return nullptr;
        cursorMask = type->CreateMask(mode);
        if (cursorMask)
            cursorMaskSize = type->GetXSize(mode) * type->GetYSize(mode);
        return cursorMask;
    }
    const int direction = mode - 4;
    auto* station = static_cast<StationTypeBase*>(object);
    cursorMode = direction;
    cursorObject = station ? station->GetBuildingType() : nullptr;
    if (!station)
        return nullptr;
    cursorMask = station->BuildTrackMask(direction);
    if (cursorMask)
        cursorMaskSize = station->GetXSize(direction) * station->GetYSize(direction);
    return cursorObject;
}

int MapView::GetObjectScreenPos(int x, int y, RECT* out) const {
    const _MapUnit* c = Cell(x, y);
    if (!c || !out || !ProjectionValid())
        return 0;
    const uintptr_t word = c->unit;
    if (UnitBaseClass* unit = UnitOfWord(word)) {
        if (unit->type != UnitBaseClass::Building || !MapRedrawSeams.buildingScreenRect)
            return 0;
        return MapRedrawSeams.buildingScreenRect(unit, out) ? 1 : 0;
    }
    if (word == 0 || (word & 0xC000) != 0)
        return 0;
    const int kind = static_cast<int>(word & 0xFFF), rotation = static_cast<int>((word >> 12) & 3);
    const FileData* f = GetKindSprite(kind, (rotation + ViewRotation) % 4);
    if (!f)
        return 0; // a kind outside the catalogue or one without a picture has no place on screen
    POINT p;
    CellToScreen(x, y, c->Height(), &p, -1);
    p.y -= static_cast<int>((f->height - 32) * ZoomScale);
    *out = RECT{p.x, p.y, p.x + f->width / ZoomDivisor, p.y + f->height / ZoomDivisor};
    return 1;
}
