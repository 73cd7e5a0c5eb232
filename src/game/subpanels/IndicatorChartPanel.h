// The indicator sub-panel: eight city indicators as bars with their percentage and a marker at the
// target of the current rank, and for the three emergency services drill icons that grow in number
// the longer the last drill lies back. It repaints once a game month.
#pragma once

#include "game/subpanels/SubPanel.h"

#include <cstdint>

class IndicatorChartPanel : public SubPanel {
public:
    static constexpr int kRows = 8;

    IndicatorChartPanel(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t unused,
                        uint16_t id, Control* owner);
    ~IndicatorChartPanel() override;

    void Show() override;
    void Draw() override;
    // target above 0 is used as it stands; 0 or below picks CityTargets entry -target. kind: 26, 27,
    // 28 for the drill icons, 0 for none.
    void DrawRow(LPDIRECTDRAWSURFACE surface, int x, int y, int width, int height, UINT label, float value,
                 float target, int kind);
    // The icons a drill kind shows: one for every 10 points its effect has lost.
    static int DrillIcons(int kind);
    // The target a row's stored target stands for.
    static float Target(float stored);

    MonthGate month;
    // "演習.bmp": 12 x 12 icons, a row each for the medical, fire and police drills.
    LPDIRECTDRAWSURFACE drillIcons = nullptr;
};
