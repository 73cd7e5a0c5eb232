// A bitmap button that carries a text caption from its construction on.
#pragma once

#include "ui/controls/BitmapButton.h"

class CaptionBitmapButton : public BitmapButton {
public:
    CaptionBitmapButton(int32_t x, int32_t y, const char* caption, LPDIRECTDRAWSURFACE surface,
                        const RECT* source, int style, uint16_t id, Control* parent);
};
