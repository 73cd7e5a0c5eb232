// The way tool's sub-panel: five way types in a grid of framed cells and four construction heights
// in a column at the right edge. Way types the city may not build yet are greyed and cannot be
// chosen; heights above the allowed count are disabled.
#pragma once

#include "game/subpanels/SubPanel.h"

#include <cstdint>

class BitmapRadioButton;
class FrameRadioButton;
class RadioGroup;

class WayToolPanel : public SubPanel {
public:
    static constexpr int kWays = 5;
    static constexpr int kHeights = 4;
    static constexpr uint16_t kFirstWayId = 4096;
    static constexpr uint16_t kFirstHeightId = 8192;

    // start: height index << 8 | way index. enable: low byte one bit per way type, high byte the
    // number of heights offered counted from the first.
    WayToolPanel(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t start, uint16_t enable,
                 uint16_t id, Control* owner);
    ~WayToolPanel() override;
    void Draw() override;
    // 0x10000 | way index for a way type checked, 0x20000 | height index for a height.
    int OnCommand(WORD id, LPARAM value) override;

    // The cell of way button i in the sub-panel's coordinates.
    RECT WayCell(int i) const;

    LPDIRECTDRAWSURFACE picture = nullptr;
    int32_t pictureW = 0;
    int32_t pictureH = 0;
    RadioGroup* wayGroup = nullptr;
    RadioGroup* heightGroup = nullptr;
    FrameRadioButton* ways[kWays] = {};
    BitmapRadioButton* heights[kHeights] = {};
    uint16_t enableWord = 0x041F;
    int32_t cellW = 0;
    int32_t cellH = 0;
};
