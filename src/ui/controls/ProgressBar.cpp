/*
 * Draws a two-colour bar whose filled part follows position. SetRange turns the bar's length into
 * pixels per step, Filled multiplies that by position, and Draw picks the direction chosen at
 * construction. SetPos redraws by itself, while a change through SetRange shows only at the next
 * Draw.
 */
#include "ui/controls/ProgressBar.h"

#include "platform/graphics/Display.h"

ProgressBar::ProgressBar(const RECT* rect, int32_t max, Control* parentControl)
    : Control(rect, 0, parentControl) {
    horizontal = Width() > Height() ? 1 : 0;
    // Must be set before SetRange, which divides it by the maximum.
    length = horizontal ? Width() : Height();
    SetRange(max, UiColorTable[1], UiColorTable[7]);
    position = 0;
    Draw();
}

void ProgressBar::SetRange(int32_t newMaximum, int32_t fill, int32_t empty) {
    maximum = newMaximum < 1 ? 1 : newMaximum;
    position = 0;
    // Kept as a float so that steps smaller than a pixel still add up: length 100 and maximum 400
    // give 0.25, and position 150 fills 37 pixels.
    pixelsPerStep = static_cast<float>(length) / static_cast<float>(maximum);
    if (fill != -1)
        foreColor = static_cast<uint32_t>(fill);
    if (empty != -1)
        backColor = static_cast<uint32_t>(empty);
}

// Returns the argument even when it was out of range and ignored, so the result does not tell
// whether the bar moved.
int32_t ProgressBar::SetPos(int32_t newPosition) {
    if (newPosition >= 0 && newPosition <= maximum && newPosition != position) {
        position = newPosition;
        Draw();
    }
    return newPosition;
}

void ProgressBar::Draw() {
    if (horizontal)
        DrawHorizontal();
    else
        DrawVertical();
}

void ProgressBar::DrawHorizontal() {
    LPDIRECTDRAWSURFACE target = GetSurface();
    if (!target)
        return;
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    FillSurfaceRect(target, x, y, x + Width(), y + Height(), static_cast<int>(backColor));
    const int32_t filled = Filled();
    if (filled > 0)
        FillSurfaceRect(target, x, y, x + filled, y + Height(), static_cast<int>(foreColor));
}

void ProgressBar::DrawVertical() {
    LPDIRECTDRAWSURFACE target = GetSurface();
    if (!target)
        return;
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    FillSurfaceRect(target, x, y, x + Width(), y + Height(), static_cast<int>(backColor));
    const int32_t filled = Filled();
    // Grows upward from the lower edge: height 100 with 30 filled covers y + 70 to y + 100.
    if (filled > 0)
        FillSurfaceRect(target, x, y + Height() - filled, x + Width(), y + Height(),
                        static_cast<int>(foreColor));
}
