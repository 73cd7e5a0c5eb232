// The program's text box: text appended at a pen position, wrapped at the inner width, two-byte
// (Big5) characters kept whole, inline colour changes ("~200d" ink 200, "~d" back to the text
// colour, "~~" a tilde), an optional drop shadow, and one-line scrolling when the box is full.
#pragma once

#include "ui/Control.h"

#include <cstddef>

class TextLabel : public Control {
public:
    static constexpr size_t kFormatSize = 4096;

    // A parent is required: under an application screen the label owns a surface of its own,
    // elsewhere it draws into its parent's surface.
    TextLabel(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t id, Control* parent);
    ~TextLabel() override;

    void SetStyle(uint32_t text, uint32_t background, int32_t newMargin, uint32_t withShadow);
    // Also clears the box.
    void SetMargin(int32_t newMargin);
    void SetFont(HFONT f) override;
    // Clears the box and puts the pen at the inner top-left corner.
    void Redraw();
    void SetText(const char* text);
    // Formats (cut to the shared buffer, never splitting a two-byte character) and appends.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Refresh() override;

    // Where the text goes: its own surface, or the parent's.
    LPDIRECTDRAWSURFACE Target();

    int32_t lineHeight = 0;
    int32_t penX = 0;
    int32_t penY = 0;
    uint32_t mode = 0;
    int32_t margin = 0;
    int32_t innerWidth = 0;
    int32_t innerHeight = 0;
    uint32_t shadow = 0;
    LPDIRECTDRAWSURFACE surface = nullptr; // owned only under an application screen

private:
    void DrawOrigin(int32_t* x, int32_t* y);
    void Scroll(LPDIRECTDRAWSURFACE target, int32_t ix, int32_t iy);
    int MeasureLineHeight(int lineMode);
};

// The shared trace label into which debug commands, the simulation cycle and several screens print;
// the screens that show it make it and redraw it every frame. Null while no screen has made one.
extern TextLabel* TraceLabel;
