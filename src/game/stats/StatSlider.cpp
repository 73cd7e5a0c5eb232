/*
 * Places and drags the thumb through one fractional scale, FinePixelsPerUnit, so that the drawn
 * position and the drag follow the same measure.
 */
#include "game/stats/StatSlider.h"

StatSlider::StatSlider(int32_t x, int32_t y, int32_t length, LPDIRECTDRAWSURFACE s, const int32_t* style,
                       uint16_t id, Control* parent)
    : SkinnedScrollBar(x, y, length, s, style, id, parent) {}

double StatSlider::FinePixelsPerUnit() const {
    // The track left after both end buttons and the thumb; nothing left, or an empty range, gives
    // scale 0.
    const int32_t free = Length() - 2 * buttonSize - ThumbLength();
    if (max <= min || free <= 0)
        return 0.0;
    return static_cast<double>(free) / (max - min);
}

int32_t StatSlider::ThumbOffset() const {
    // With 60 free pixels for 0..100 the scale is 0.6, so position 51 gives 30.6, rounded to 31
    // pixels past the button.
    return buttonSize + static_cast<int32_t>((position - min) * FinePixelsPerUnit() + 0.5);
}

void StatSlider::Draw() {
    LPDIRECTDRAWSURFACE target = GetSurface();
    if (target == nullptr || hidden)
        return;
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    DrawTrack(target, x, y);
    const bool shown = max > min && Length() - 2 * buttonSize > ThumbLength();
    if (thumb != nullptr) {
        thumb->hidden = shown ? 0 : 1;
        if (shown) {
            // The thumb is moved first because the blit below takes its place from thumb->left and
            // thumb->top.
            if (vertical)
                thumb->MoveTo(0, ThumbOffset());
            else
                thumb->MoveTo(ThumbOffset(), 0);
            // Four words make a picture rectangle: from word 8 while dragging, else from word 4.
            const int32_t* w = styleWords + (dragging ? 8 : 4);
            RECT picture{w[0], w[1], w[2], w[3]};
            if (skin != nullptr)
                target->BltFast(x + thumb->left, y + thumb->top, skin, &picture,
                                DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
        }
    }
    if (firstButton != nullptr)
        firstButton->Refresh();
    if (secondButton != nullptr)
        secondButton->Refresh();
}

void StatSlider::PosFromPoint(int32_t x, int32_t y) {
    // Measured from the position at the drag's start, so rounding does not build up.
    SetPos(DragPosition(dragStartPosition, DragTravel(x, y), FinePixelsPerUnit()), 1);
}
