// A radio button with no picture and no text that marks its cell of a sub-panel's background with a
// two-pixel frame: the checked colour when checked, else the frame colour. A disabled one is also
// stippled and never shows as checked. Its caption is only the hover tooltip.
#pragma once

#include "ui/controls/RadioButton.h"

#include <cstdint>

class FrameRadioButton : public RadioButton {
public:
    static constexpr int kStipple = 237;

    FrameRadioButton(const RECT* rect, uint32_t checkedColour, uint32_t frameColour, uint16_t id,
                     RadioGroup* group, Control* parent);
    ~FrameRadioButton() override;
    void Draw() override;

    uint32_t checkedColour = 28;
    uint32_t frameColour = 237;
};
