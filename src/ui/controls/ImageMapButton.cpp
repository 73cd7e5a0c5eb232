/*
 * Copies the caller's hot rectangles, draws a shared picture with the caption between a plus and a
 * minus, and answers a click with the index of the rectangle under the cursor. HitIndex works in
 * button-local coordinates, so OnClick first subtracts the button's screen origin from the cursor
 * position.
 */
#include "ui/controls/ImageMapButton.h"

#include "platform/MsgPool.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Display.h"
#include "ui/UiSoundTable.h"

#include <cstring>
#include <iterator>

namespace {
RECT FirstRect(const int32_t* rects, uint32_t count) {
    if (rects == nullptr || count == 0)
        return RECT{0, 0, 0, 0};
    return RECT{rects[0], rects[1], rects[2], rects[3]};
}
} // namespace

ImageMapButton::ImageMapButton(int32_t x, int32_t y, LPDIRECTDRAWSURFACE surface, const int32_t* hotRects,
                               uint32_t count, int style, uint16_t buttonId, Control* parentControl)
    : BitmapButton(x, y, surface, std::data({FirstRect(hotRects, count)}), style, buttonId, parentControl) {
    if (hotRects != nullptr && count > 0) {
        rectCount = count;
        rects.assign(hotRects, hotRects + 4 * static_cast<size_t>(count));
    }
    RECT first = FirstRect(hotRects, count);
    // Rectangle 0 moved by (x, y) replaces the size set by the base class: (0, 0, 60, 20) at (100,
    // 50) becomes (100, 50, 160, 70).
    Set(first.left + x, first.top + y, first.right + x, first.bottom + y);
}

int32_t ImageMapButton::HitIndex(int32_t x, int32_t y) const {
    // Searching backwards lets later rectangles win over rectangle 0, which covers the whole
    // button and would otherwise take their hits. Right and bottom edges count as outside.
    for (int32_t i = static_cast<int32_t>(rectCount) - 1; i >= 0; --i) {
        const int32_t* r = &rects[4 * static_cast<size_t>(i)];
        if (x >= r[0] && x < r[2] && y >= r[1] && y < r[3])
            return i;
    }
    return -1;
}

void ImageMapButton::Draw() {
    LPDIRECTDRAWSURFACE target = GetSurface();
    if (target == nullptr)
        return;
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    if (NumButtonSurface != nullptr)
        target->BltFast(x, y, NumButtonSurface, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    if (hidden || text[0] == 0)
        return;
    HDC dc = nullptr;
    if (FAILED(target->GetDC(&dc)))
        return;
    SelectObject(dc, UiFont);
    SetTextColor(dc, PaletteIndexToRGB(UiColorTable[enabled ? 0 : 8]));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_CENTER | TA_BOTTOM);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    // Rectangle 0 is the button's own rectangle, so its centre is the button's.
    int32_t cx = x + Width() / 2;
    // For y = 50, a height of 20 and a text height of 16 this is 136 / 2 = 68, the lower edge of
    // the text under TA_BOTTOM.
    int32_t baseline = (y + y + Height() + metrics.tmHeight) / 2;
    TextOutA(dc, cx, baseline, text, static_cast<int>(std::strlen(text)));
    TextOutA(dc, cx - 30, baseline, "+", 1);
    TextOutA(dc, cx + 30, baseline, "-", 1);
    target->ReleaseDC(dc);
}

void ImageMapButton::OnClick() {
    ButtonSoundTable.Play(1);
    state = 3;
    Draw();
    if (parent == this)
        return;
    int32_t sx = 0, sy = 0;
    GetScreenOrigin(&sx, &sy);
    int32_t index = HitIndex(TheCursor.X() - sx, TheCursor.Y() - sy);
    // The index takes the place of the kClickCode that CaptionButton::OnClick sends; a miss still
    // reaches the parent, as -1.
    TheMsgPool.Send(MsgPool::kCommand, this, parent, id, index);
}
