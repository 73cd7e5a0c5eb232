/*
 * Paints a push button with GDI on a DirectDraw surface, its look following the inherited state.
 * Init makes the pens and brushes once for both constructors, Draw uses them on each visible paint
 * and the destructor deletes them. Draw works from back to front: face, caption, arrow, and the
 * bevel last so that nothing covers its edges.
 */
#include "ui/controls/TextButton.h"

#include "platform/graphics/Display.h"

#include <algorithm>

TextButton::TextButton(int32_t l, int32_t t, int32_t r, int32_t b, const char* label, uint16_t id,
                       Control* parentControl)
    : CaptionButton(l, t, r, b, id, parentControl) {
    Init(label);
}

TextButton::TextButton(const RECT* rect, const char* label, uint16_t id, Control* parentControl)
    : CaptionButton(rect, id, parentControl) {
    Init(label);
}

void TextButton::Init(const char* label) {
    lightPen = CreatePen(PS_SOLID, 2, kLight);
    darkPen = CreatePen(PS_SOLID, 2, kDark);
    normalBrush = CreateSolidBrush(kFace);
    hoverBrush = CreateSolidBrush(kHoverFace);
    // glyph is still None here, so an arrow set after construction appears with a later Draw.
    SetText(label, 0);
    Show();
}

TextButton::~TextButton() {
    DeleteObject(lightPen);
    DeleteObject(darkPen);
    DeleteObject(normalBrush);
    DeleteObject(hoverBrush);
}

void TextButton::DrawGlyph(HDC dc, const RECT& r) const {
    // A solid triangle, its rows 2k + 1 pixels across from the tip, in the caption's colour.
    const COLORREF colour = PaletteIndexToRGB(UiColorTable[enabled ? 0 : 8]);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // A quarter of the shorter side, at least 1. With 12 pixels the size is 3: rows of 1, 3, 5 and
    // 7 pixels, for Up from cy - 1 down to cy + 2, for Down from cy + 1 up to cy - 2.
    const int size = std::max<int>(1, std::min<int>(r.right - r.left, r.bottom - r.top) / 4);
    HBRUSH brush = CreateSolidBrush(colour);
    for (int k = 0; k <= size; ++k) {
        RECT row;
        if (glyph == Glyph::Up || glyph == Glyph::Down) {
            const int y = cy + (glyph == Glyph::Up ? k - size / 2 : size / 2 - k);
            row = RECT{cx - k, y, cx + k + 1, y + 1};
        } else {
            const int x = cx + (glyph == Glyph::Left ? k - size / 2 : size / 2 - k);
            row = RECT{x, cy - k, x + 1, cy + k + 1};
        }
        FillRect(dc, &row, brush);
    }
    DeleteObject(brush);
}

void TextButton::Draw() {
    LPDIRECTDRAWSURFACE target = GetSurface();
    if (!target)
        return;
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    // One less on the right and bottom, since the bevel runs on r.right and r.bottom themselves,
    // the control's last column and row.
    const RECT r{x, y, x + Width() - 1, y + Height() - 1};
    if (hidden) {
        FillSurface(target, &r, static_cast<int>(backColor));
        return;
    }
    HDC dc = nullptr;
    if (FAILED(target->GetDC(&dc)))
        return;
    PrepareText(dc);
    FillRect(dc, &r, state == Hover ? hoverBrush : normalBrush);
    DrawTextCentred(dc, r);
    if (glyph != Glyph::None)
        DrawGlyph(dc, r);
    // Pressed, the light and dark edges change places.
    const bool pressed = state == Pressed;
    SelectObject(dc, pressed ? darkPen : lightPen);
    MoveToEx(dc, r.left, r.bottom, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right, r.top);
    // LineTo goes on from the last end point, so the second pen takes over at the top right
    // corner.
    SelectObject(dc, pressed ? lightPen : darkPen);
    LineTo(dc, r.right, r.bottom);
    LineTo(dc, r.left, r.bottom);
    target->ReleaseDC(dc);
}
