// A button whose picture is divided into hot rectangles: a click tells the parent which one was hit
// (message 1024 with the rectangle's index, -1 for none). Drawn as the step-up/step-down button.
#pragma once

#include "ui/controls/BitmapButton.h"

#include <cstdint>
#include <vector>

class ImageMapButton : public BitmapButton {
public:
    // rects: count rectangles of four i32 (left, top, right, bottom), button-local; rectangle 0 is
    // also the picture's rectangle.
    ImageMapButton(int32_t x, int32_t y, LPDIRECTDRAWSURFACE surface, const int32_t* rects, uint32_t count,
                   int style, uint16_t id, Control* parent);

    void Draw() override;
    void OnClick() override;
    // The last rectangle that holds the button-local point, or -1.
    int32_t HitIndex(int32_t x, int32_t y) const;

    uint32_t rectCount = 0;
    std::vector<int32_t> rects;
};
