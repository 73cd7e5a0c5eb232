// A gold push button drawn with GDI in the house style of the title: a fill, a centred dark text and a
// two-pixel bevel that turns inward while pressed.
#pragma once

#include "ui/controls/CaptionButton.h"

class TextButton : public CaptionButton {
public:
    TextButton(int32_t left, int32_t top, int32_t right, int32_t bottom, const char* text, uint16_t id,
               Control* parent);
    TextButton(const RECT* rect, const char* text, uint16_t id, Control* parent);
    ~TextButton() override;

    void Draw() override;

    // The face colours; the palette's nearest entries are drawn.
    static constexpr COLORREF kLight = RGB(255, 236, 170);
    static constexpr COLORREF kDark = RGB(110, 70, 20);
    static constexpr COLORREF kFace = RGB(214, 160, 48);
    static constexpr COLORREF kHoverFace = RGB(248, 206, 96);

    // An arrow drawn in the caption's colour in place of a text (the scroll bars' buttons).
    enum class Glyph { None, Up, Down, Left, Right };
    Glyph glyph = Glyph::None;

    HPEN lightPen = nullptr;
    HPEN darkPen = nullptr;
    HBRUSH normalBrush = nullptr;
    HBRUSH hoverBrush = nullptr;

private:
    void Init(const char* text);
    void DrawGlyph(HDC dc, const RECT& r) const;
};
