// A push button drawn from four state pictures cut from one surface: normal, pressed, disabled,
// hover, stacked top to bottom (style 2) or side by side.
#pragma once

#include "ui/controls/CaptionButton.h"

class BitmapButton : public CaptionButton {
public:
    static constexpr uint32_t kStacked = 2;

    // The picture surface is not owned; a null source means the whole surface. The button is one
    // picture big.
    BitmapButton(int32_t x, int32_t y, LPDIRECTDRAWSURFACE pictures, const RECT* source, uint32_t style,
                 uint16_t id, Control* parent);

    void Draw() override;
    // The picture shown in the current state.
    RECT PictureRect() const;

    LPDIRECTDRAWSURFACE pictures = nullptr;
    RECT source{0, 0, 0, 0};
    uint32_t style = 0;
};
