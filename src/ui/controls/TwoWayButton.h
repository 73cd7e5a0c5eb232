// A picture button that also answers the right mouse button: a right click reaches the parent as
// the button's id with code 10004, a left click with 10003 as on every button.
#pragma once

#include "ui/controls/BitmapButton.h"

class TwoWayButton : public BitmapButton {
public:
    static constexpr LPARAM kRightClickCode = 10004;

    TwoWayButton(int32_t x, int32_t y, LPDIRECTDRAWSURFACE pictures, const RECT* source, uint32_t style,
                 uint16_t id, Control* parent);

    int OnRButtonDown(int x, int y, WPARAM keys) override;
    int OnRButtonUp(int x, int y, WPARAM keys) override;
};
