/*
 * Draws a button from one surface that holds four pictures, side by side or stacked. The
 * constructor takes the button's size from a quarter of the source, PictureRect picks the part for
 * the current state, and Draw copies it and puts the caption on top.
 */
#include "ui/controls/BitmapButton.h"

#include "platform/graphics/Display.h"

#include <cstring>

namespace {

RECT SourceOf(LPDIRECTDRAWSURFACE pictures, const RECT* source) {
    RECT r{0, 0, 0, 0};
    if (source)
        r = *source;
    else
        GetSurfaceRect(pictures, &r);
    return r;
}

// A 200 x 30 source side by side gives a 50 x 30 button; a stacked 80 x 120 one gives 80 x 30.
RECT ButtonRect(int32_t x, int32_t y, const RECT& src, uint32_t style) {
    const int32_t w = src.right - src.left, h = src.bottom - src.top;
    if (style == BitmapButton::kStacked)
        return RECT{x, y, x + w, y + h / 4};
    return RECT{x, y, x + w / 4, y + h};
}

} // namespace

BitmapButton::BitmapButton(int32_t x, int32_t y, LPDIRECTDRAWSURFACE surface, const RECT* sourceRect,
                           uint32_t styleArg, uint16_t id, Control* parentControl)
    : CaptionButton(x, y, x, y, id, parentControl), pictures(surface), source(SourceOf(surface, sourceRect)),
      style(styleArg & 0xFF) {
    const RECT r = ButtonRect(x, y, source, style);
    Rect::SetRect(&r);
    Show();
}

RECT BitmapButton::PictureRect() const {
    // A disabled button shows picture 2 whatever its state; in a stacked source with pictures 30
    // high, that one starts 60 below source.top.
    const int32_t i = enabled ? state : 2;
    const int32_t w = Width(), h = Height();
    RECT r{source.left, source.top, source.left + w, source.top + h};
    const int32_t dx = style == 1 ? i * w : style == kStacked ? 0 : i * h;
    const int32_t dy = style == kStacked ? i * h : 0;
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

void BitmapButton::Draw() {
    LPDIRECTDRAWSURFACE target = GetSurface();
    if (hidden || !target || !pictures)
        return;
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    // BltFast takes an unsigned position, so a button with a negative origin is not drawn.
    if (x < 0 || y < 0)
        return;
    RECT picture = PictureRect();
    target->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), pictures, &picture,
                    DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    if (text[0] == 0)
        return;
    HDC dc = nullptr;
    if (FAILED(target->GetDC(&dc)))
        return;
    PrepareText(dc);
    DrawTextCentred(dc, RECT{x, y, x + Width(), y + Height()});
    // The DC must be given back, because the surface stays locked for blits while it is held.
    target->ReleaseDC(dc);
}
