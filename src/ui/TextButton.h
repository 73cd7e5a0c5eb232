// A grey push button drawn with GDI: a fill, a centred text and a two-pixel bevel that turns
// inward while pressed.
#pragma once

#include "ui/CaptionButton.h"

class TextButton : public CaptionButton {
public:
    TextButton(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* text, uint16_t id,
               Control* parent);
    TextButton(const RECT* rect, const char* text, uint16_t id, Control* parent);
    ~TextButton() override;

    void Draw() override;

    HPEN lightPen = nullptr;
    HPEN darkPen = nullptr;
    HBRUSH normalBrush = nullptr;
    HBRUSH hoverBrush = nullptr;

private:
    void Init(const char* text);
};
