/*
 * Keeps the game cursor's picture and its tooltip and draws both onto BackBuffer at the last mouse
 * position. SetTip renders the text once into tipSurface, so that Draw has only to blit it, at the
 * place TipPosition works out for that frame. The style is read while a tip is built: SetTipStyle
 * has to come before SetTip to affect it. The cursor picture is borrowed; the tip surface is owned
 * here.
 */
#include "platform/graphics/Cursor.h"

#include "host/Release.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ScreenClip.h"

#include <algorithm>
#include <cstring>

Cursor::~Cursor() {
    ReleaseTip();
}

// The hot spot is the point of the picture that lies under the mouse. A null picture without a
// rectangle gives an empty source, and Draw skips it.
void Cursor::SetCursor(LPDIRECTDRAWSURFACE picture, const RECT* sourceRect, int32_t hx, int32_t hy) {
    surface = picture;
    if (sourceRect)
        source = *sourceRect;
    else
        GetSurfaceRect(picture, &source);
    hotX = hx;
    hotY = hy;
}

void Cursor::SaveState(CursorState* out) const {
    if (!out)
        return;
    out->hotX = hotX;
    out->hotY = hotY;
    out->source = source;
    out->surface = surface;
}

// Position and tooltip are not part of the state. The saved surface must still exist, since the
// state holds just its pointer.
void Cursor::RestoreState(const CursorState& state) {
    hotX = state.hotX;
    hotY = state.hotY;
    source = state.source;
    surface = state.surface;
}

void Cursor::ReleaseTip() {
    SafeRelease(tipSurface);
}

void Cursor::EnableTip(uint32_t on) {
    tipEnabled = on;
    if (!on)
        ReleaseTip();
}

void Cursor::SetTipStyle(HFONT tipFont, int text, int background, int border, uint16_t tipMargin) {
    font = tipFont;
    textColor = text;
    backColor = background;
    borderColor = border;
    margin = tipMargin;
}

// The old tip goes first, so any early return leaves no tip rather than a stale one.
void Cursor::SetTip(const char* text) {
    ReleaseTip();
    if (!tipEnabled || !text || !BackBuffer)
        return;
    // The back buffer's DC serves for measuring alone; the tip's surface cannot be made before its
    // size is known.
    HDC dc = nullptr;
    if (FAILED(BackBuffer->GetDC(&dc)))
        return;
    if (font)
        SelectObject(dc, font);
    int32_t width = 0, tallest = 0, lines = 0;
    for (const char* line = text;;) {
        const char* end = std::strchr(line, '\n');
        const int n = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
        SIZE size{0, 0};
        if (n > 0)
            GetTextExtentPoint32A(dc, line, n, &size);
        width = std::max<int32_t>(width, size.cx);
        tallest = std::max<int32_t>(tallest, size.cy);
        // An empty line is not measured but still counts, so it keeps its height in the tip.
        ++lines;
        if (!end)
            break;
        line = end + 1;
    }
    BackBuffer->ReleaseDC(dc);
    if (width == 0 || tallest == 0)
        return;
    // Two lines with a widest of 100, a tallest of 16 and margin 4 give a line height of 18 and a
    // tip of 108x44.
    const int32_t lineHeight = tallest + 2;
    const int32_t w = width + 2 * margin, h = lines * lineHeight + 2 * margin;
    tipSurface = CreateOffscreenSurface(w, h, 0, DDSCAPS_SYSTEMMEMORY);
    if (!tipSurface)
        return;
    // The second fill is one pixel smaller on each side and leaves the first showing as the
    // border.
    FillSurfaceRect(tipSurface, 0, 0, w, h, borderColor);
    FillSurfaceRect(tipSurface, 1, 1, w - 1, h - 1, backColor);
    if (FAILED(tipSurface->GetDC(&dc)))
        return;
    // This is a new DC: without the same font the text would not fit the measured size.
    if (font)
        SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, PaletteIndexToRGB(textColor));
    SetBkColor(dc, PaletteIndexToRGB(backColor));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    int32_t i = 0;
    for (const char* line = text;; ++i) {
        const char* end = std::strchr(line, '\n');
        const int n = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
        if (n > 0)
            TextOutA(dc, margin, margin + i * lineHeight, line, n);
        if (!end)
            break;
        line = end + 1;
    }
    tipSurface->ReleaseDC(dc);
}

// The axes flip separately. On a 640-pixel screen with the mouse at x 600, a 108-wide tip would
// end at 728, so it goes to 487. Without a tip the outputs are not written.
bool Cursor::TipPosition(int32_t* left, int32_t* top) const {
    if (!tipSurface)
        return false;
    const int32_t w = tipSurface->Width(), h = tipSurface->Height();
    int32_t l = x + 20, t = y + 30;
    // Near the right or bottom edge the tip flips to the other side of the mouse.
    if (l + w > ScreenWidth)
        l = x - w - 5;
    if (t + h > ScreenHeight)
        t = y - h - 5;
    *left = l;
    *top = t;
    return true;
}

void Cursor::Draw() {
    if (!BackBuffer)
        return;
    if (surface) {
        // A copy, because ClipToScreen gets it by pointer and source must stay whole for the next
        // frame.
        RECT src = source;
        RECT dest{x - hotX, y - hotY, x - hotX + (source.right - source.left),
                  y - hotY + (source.bottom - source.top)};
        ClipToScreen(&dest, &src);
        BackBuffer->Blt(&dest, surface, &src, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
    }
    int32_t l = 0, t = 0;
    // A tip that still leaves the screen is not clipped: the blit refuses it.
    if (TipPosition(&l, &t) && l >= 0 && t >= 0)
        BackBuffer->BltFast(static_cast<DWORD>(l), static_cast<DWORD>(t), tipSurface, nullptr,
                            DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT);
}
