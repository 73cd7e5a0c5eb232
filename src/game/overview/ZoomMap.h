// The overview map: a small top-down picture of the whole city, one coloured block per cell
// (terrain, land use or a data view, roads and rail), painted into a surface its owner gives, and
// moved and zoomed with the mouse. On request it overlays the transit connections and the road
// sections by load and the demand marks of the economy grid. Clicks and view changes go to the
// owner, which decides what they mean.
#pragma once

#include "platform/graphics/Cursor.h"
#include "ui/Control.h"

#include <cstdint>
#include <vector>

struct SurfaceBits;
class UnitBaseClass;
class SectionUnitClass;
class ConnectionUnitClass;

// Palette indexes of the overview's colours; the entries are named where they are used.
extern const uint8_t ZoomMapColors[17];
// Ten indexes from a low to a high data value.
extern const uint8_t ZoomMapRamp[10];

class ZoomMap : public Control {
public:
    static constexpr int kMaxLevel = 4;
    static constexpr DWORD kClickTicks = 301;
    static constexpr int kDragSlack = 3;
    // Notifications to the owner (message 1024, the control's id).
    enum Event : LPARAM { kZoomed = 0, kDragged = 1, kLeftClick = 3, kRightClick = 4 };
    enum Drag : uint8_t { kIdle = 0, kDragging = 2, kLeftHeld = 3, kRightHeld = 4 };

    // No drawing rectangle means the whole target surface.
    ZoomMap(LPDIRECTDRAWSURFACE target, const RECT* rect, uint16_t id, Control* parent, const RECT* drawing);
    ~ZoomMap() override;

    void Draw() override {}
    void SetTarget(LPDIRECTDRAWSURFACE target) { target_ = target; }
    LPDIRECTDRAWSURFACE Target() const { return target_; }

    void SetCenter(int cx, int cy);
    void ZoomIn(int render);
    void ZoomOut(int render);
    void ZoomInAt(int x, int y);
    void ZoomOutAt(int x, int y);
    void ZoomToFit();
    // Bit 0 set repaints every visible cell; clear, only what the last view change uncovered.
    void Render(int flags);
    // Bit 0 the transit connections by load, bit 1 the road sections by load, bits 2..5 the demand
    // marks of the four demand kinds. A null surface or rectangle means the target and D.
    void DrawLayers(LPDIRECTDRAWSURFACE surface, const RECT* rect, int flags);
    // Points relative to D's top-left.
    void ScreenToCell(int x, int y, int* cx, int* cy) const;
    void CellToScreen(int cx, int cy, int* x, int* y) const;
    float GetScale() const;
    void GetView(int* level, int* left, int* top) const;
    void SetView(int level, int left, int top);
    void SetDataView(int mode, int parameter);
    // Called every frame by the owner: a long press changes the cursor.
    void UpdateCursor();
    void SetZoomCursor(int shape);

    int OnMouseMove(int x, int y, WPARAM keys) override;
    int OnLButtonDown(int x, int y, WPARAM keys) override;
    int OnLButtonUp(int x, int y, WPARAM keys) override;
    int OnRButtonDown(int x, int y, WPARAM keys) override;
    int OnRButtonUp(int x, int y, WPARAM keys) override;
    int OnMouseLeave() override;
    int OnMouseEnter() override;

    // The sheets of the two largest levels and the cursor pictures; loaded once by the game screen.
    static void LoadPictures();
    static void ReleasePictures();

    RECT drawing{0, 0, 0, 0}; // D, in the target surface
    int32_t viewLeft = 0, viewTop = 0, viewRight = 0, viewBottom = 0;
    RECT lastRendered{0, 0, 0, 0};
    int32_t level = 1;
    int16_t factor = 1;
    float scale = 1.0f;
    uint8_t drag = kIdle;
    uint8_t dataMode = 1;
    uint8_t dataParameter = 0;
    int16_t pressX = 0, pressY = 0;
    DWORD pressTime = 0;
    // Met while rendering: the sections by level (0..4), the connection pieces (5), the stations (6).
    std::vector<UnitBaseClass*> marks[7];
    CursorState savedCursor;

private:
    int DrawWidth() const { return drawing.right - drawing.left; }
    int DrawHeight() const { return drawing.bottom - drawing.top; }
    void Notify(LPARAM event);
    void ResetClip();
    bool ShowsZoomCursor() const;
    // The overlapping cells kept by moving the old picture, relative to the new window; empty when
    // nothing could be kept.
    RECT ScrollPicture(SurfaceBits* bits);
    int CellUnitColour(SurfaceBits* bits, int x, int y, int px, int py, uintptr_t word);
    // The colour of a cell inside the map that paints its pixel at the free scale.
    int FreeScaleColour(SurfaceBits* bits, int x, int y, int px, int py);
    int DataViewColour(int x, int y) const;
    void AddMark(int list, UnitBaseClass* unit);
    void DrawSectionMarks(SurfaceBits* bits);
    void DrawSectionMark(SurfaceBits* bits, SectionUnitClass* section, int colour, const RECT* rect);
    void DrawConnectionMarks(SurfaceBits* bits);
    void DrawRoadCode(int x, int y, uint32_t code, SurfaceBits* bits);
    bool NeighbourConnects(int x, int y, int dx, int dy) const;
    void DrawSectionPiece(SurfaceBits* bits, SectionUnitClass* section, int x, int y);
    void DrawConnectionPiece(SurfaceBits* bits, ConnectionUnitClass* piece, int x, int y);
    void DrawFrame(int sheet, int frame, int x, int y);
    void UnitPixelRect(UnitBaseClass* unit, RECT* out) const;
    void DrawThickLine(SurfaceBits* bits, int x1, int y1, int x2, int y2, int colour, int dotted);

    LPDIRECTDRAWSURFACE target_ = nullptr;
    void* seen_ = nullptr; // the units met in the current render, so each is listed once
};
