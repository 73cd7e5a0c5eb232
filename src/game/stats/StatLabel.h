// A line of white text on a statistics tab screen; the page under it is restored before each draw,
// so a new text never lands on the old one.
#pragma once

#include "ui/Control.h"

#include <cstdint>

class AdviserScreen;

class StatLabel : public Control {
public:
    // Room for a line of the longest figure text with its caption, in the program's encoding.
    static constexpr int kTextSize = 128;

    StatLabel(const RECT* r, const char* text, AdviserScreen* owner);
    ~StatLabel() override;

    // Null empties the label; the label is drawn at once. A text too long is cut before its last
    // whole character.
    void SetText(const char* text);
    void Draw() override;

    AdviserScreen* owner = nullptr;
    char text[kTextSize] = {};
    // TA_RIGHT (2) draws from the right edge, else from the left edge.
    uint32_t alignment = 0;
};

void Printf(StatLabel* label, const char* format, ...) __attribute__((format(printf, 2, 3)));
