/*
 * Paints into the surface bits on top of what is already there, so the panel's background has to
 * be drawn before the button.
 */
#include "game/subpanels/FrameRadioButton.h"

#include "platform/graphics/Draw.h"

FrameRadioButton::FrameRadioButton(const RECT* rect, uint32_t checked_, uint32_t frame, uint16_t id,
                                   RadioGroup* group, Control* parent)
    : RadioButton(rect, id, group, parent), checkedColour(checked_), frameColour(frame) {}

FrameRadioButton::~FrameRadioButton() = default;

void FrameRadioButton::Draw() {
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    const int32_t W = Width(), H = Height();
    SurfaceBits bits;
    if (!LockSurfaceBits(GetSurface(), &bits))
        return;
    int colour = static_cast<int>(frameColour);
    // Disabled is tested before checked, so a disabled button keeps the plain frame colour. Odd
    // rows start one pixel in, which makes a checkerboard that lets half the picture through.
    if (!enabled) {
        for (int32_t dy = 0; dy < H; ++dy)
            for (int32_t dx = (dy & 1); dx < W; dx += 2)
                PutPixel(&bits, x + dx, y + dy, kStipple);
    } else if (checked) {
        colour = static_cast<int>(checkedColour);
    }
    // The second pass moves every side in by one pixel: with W = 40 the sides lie at x and x + 39,
    // then at x + 1 and x + 38.
    for (int i = 0; i < 2; ++i) {
        const int32_t l = x + i, t = y + i, r = x + W - 1 - i, b = y + H - 1 - i;
        DrawLine(&bits, l, t, r, t, colour);
        DrawLine(&bits, r, t, r, b, colour);
        DrawLine(&bits, r, b, l, b, colour);
        DrawLine(&bits, l, b, l, t, colour);
    }
}
