// A bar that shows a position between 0 and a maximum: filled from the left when the rectangle is
// wider than high, else from the bottom. The fill is the text colour, the rest the background.
#pragma once

#include "ui/Control.h"

class ProgressBar : public Control {
public:
    ProgressBar(const RECT* rect, int32_t maximum, Control* parent);

    // A maximum below 1 becomes 1; a colour of -1 keeps the current one. Does not redraw.
    void SetRange(int32_t newMaximum, int32_t fill, int32_t empty);
    // Stores and redraws a position in 0..maximum that differs from the current one.
    int32_t SetPos(int32_t newPosition);
    void Draw() override;
    void DrawHorizontal();
    void DrawVertical();
    // Pixels of the bar that are filled.
    int32_t Filled() const { return static_cast<int32_t>(static_cast<float>(position) * pixelsPerStep); }

    uint32_t horizontal = 0;
    int32_t maximum = 1;
    int32_t position = 0;
    int32_t length = 0;
    float pixelsPerStep = 0;
};
