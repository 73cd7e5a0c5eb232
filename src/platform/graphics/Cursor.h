// The game cursor and its tooltip, drawn by the program into every frame (the system cursor stays
// hidden). The window procedure tells it every mouse position; controls set the tooltip text.
#pragma once

#include "host/DDraw.h"
#include "host/Gdi.h"

#include <cstdint>

// The picture, source and hot spot, kept by screens that change the cursor for a while.
struct CursorState {
    int32_t hotX = 0;
    int32_t hotY = 0;
    RECT source{0, 0, 0, 0};
    LPDIRECTDRAWSURFACE surface = nullptr;
};

class Cursor {
public:
    ~Cursor();

    void SetPos(int px, int py) {
        x = px;
        y = py;
    }
    int X() const { return x; }
    int Y() const { return y; }
    // The surface is not owned. A null source rectangle means the whole surface.
    void SetCursor(LPDIRECTDRAWSURFACE picture, const RECT* sourceRect, int32_t hx, int32_t hy);
    void SaveState(CursorState* out) const;
    void RestoreState(const CursorState& state);
    // Builds the tooltip picture for a text (lines split at newlines), or removes it for none.
    void SetTip(const char* text);
    // Turning tips off also removes the current one.
    void EnableTip(uint32_t on);
    void SetTipStyle(HFONT tipFont, int text, int background, int border, uint16_t tipMargin);
    // The cursor and the tooltip onto BackBuffer.
    void Draw();
    // Where the tooltip goes for the current position, and whether there is one.
    bool TipPosition(int32_t* left, int32_t* top) const;

    int32_t x = 0;
    int32_t y = 0;
    RECT source{0, 0, 0, 0};
    int32_t hotX = 0;
    int32_t hotY = 0;
    LPDIRECTDRAWSURFACE surface = nullptr;
    uint32_t tipEnabled = 1;
    LPDIRECTDRAWSURFACE tipSurface = nullptr;
    HFONT font = nullptr;
    uint16_t margin = 4;
    int textColor = 0;
    int backColor = 0;
    int borderColor = 0;

private:
    void ReleaseTip();
};

extern Cursor TheCursor;
