// What the line editor needs of the city's overview map, and of the naming dialog, which live with
// the game screen: the program fills these seams when it starts. Without them the editor runs with
// no map and keeps the names as they are.
#pragma once

#include "host/DDraw.h"
#include "host/Win32.h"

#include <cstdint>

class Control;

class LineOverview {
public:
    // Notifications the map sends its owner (message 1024 with the map's id).
    enum Event : LPARAM { kZoomed = 0, kDragged = 1, kLeftClick = 3, kRightClick = 4 };

    virtual ~LineOverview() = default;
    // The map as a child control of the editor's panel.
    virtual Control* AsControl() = 0;
    // The drawing rectangle inside the panel's surface.
    virtual RECT Drawing() const = 0;
    virtual void SetView(int level, int left, int top) = 0;
    virtual void GetView(int* level, int* left, int* top) const = 0;
    virtual void Render(int full) = 0;
    // Bit 0 line load, bit 1 elevated road load, bits 2..5 the four demand marks.
    virtual void DrawLayers(int flags) = 0;
    // Points relative to the drawing rectangle's top-left.
    virtual void ScreenToCell(int x, int y, int* cx, int* cy) const = 0;
    virtual void CellToScreen(int cx, int cy, int* x, int* y) const = 0;
    virtual float GetScale() const = 0;
    virtual void SetDataView(int mode, int parameter) = 0;
    virtual void UpdateCursor() = 0;
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    virtual void ZoomInAt(int x, int y) = 0;
    virtual void ZoomOutAt(int x, int y) = 0;
    virtual void ZoomToFit() = 0;
};

struct LineEditorSeams {
    // A map drawing into `target` at `drawing`, a child of `parent` with that id.
    LineOverview* (*newOverview)(LPDIRECTDRAWSURFACE target, const RECT* drawing, uint16_t id,
                                 Control* parent);
    // Runs the naming dialog modally on the buffer of `size` bytes.
    void (*editName)(char* text, uint32_t size, Control* parent);
    // The game screen's cursor back to normal once the editor has gone.
    void (*restoreGameCursor)();
};
extern LineEditorSeams TheLineEditorSeams;
