// The skinned slider of the finance report. Its thumb moves by a fraction of a pixel per unit, so a
// budget of 0..100 on a 130-pixel bar still shows where it stands and can be dragged; the plain
// skinned bar moves only by whole pixels per unit and would keep such a thumb at the left end.
#pragma once

#include "ui/controls/ScrollBar.h"

class StatSlider : public SkinnedScrollBar {
public:
    StatSlider(int32_t x, int32_t y, int32_t length, LPDIRECTDRAWSURFACE skin, const int32_t* style,
               uint16_t id, Control* parent);

    void Draw() override;
    void PosFromPoint(int32_t x, int32_t y) override;
    // Pixels per unit over the free track; 0 when the thumb cannot move.
    double FinePixelsPerUnit() const;
    // Where the thumb's left edge stands, from the bar's left.
    int32_t ThumbOffset() const;
};
