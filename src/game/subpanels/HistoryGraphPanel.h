// The history graph sub-panel: a small line graph of one of seven city figures over the last year,
// ten years or hundred years, picked with two groups of text buttons. It repaints once a game month
// and reports its choice so that the command panel opens it with the same choice next time.
#pragma once

#include "game/subpanels/SubPanel.h"

#include <cstdint>

class RadioGroup;
class TextRadioButton;

class HistoryGraphPanel : public SubPanel {
public:
    static constexpr int kFigures = 7;
    static constexpr uint16_t kFirstFigure = 4096;
    static constexpr uint16_t kFirstPeriod = 8192;
    static constexpr int kMaxValues = 20;

    // start: the figure index in the low byte, the period index in the next.
    HistoryGraphPanel(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t start, uint16_t id,
                      Control* owner);
    ~HistoryGraphPanel() override;

    void Show() override;
    void Draw() override;
    int OnCommand(WORD id, LPARAM code) override;

    // The value reported: figure index | period index << 8.
    uint32_t Choice() const;
    // Fills values (oldest first) for a figure and period button id; the ring's size in *ringSize.
    int32_t CollectValues(uint16_t figureId, uint16_t periodId, int32_t* ringSize);
    // The vertical unit and the kind (1 line graph; 0 and 0 for an id without a figure).
    static void GetUnit(uint16_t figureId, float* unit, int* kind);
    static float FigureValue(uint16_t figureId, int column);

    RadioGroup* figureGroup = nullptr;
    RadioGroup* periodGroup = nullptr;
    TextRadioButton* figureButtons[kFigures] = {};
    TextRadioButton* periodButtons[3] = {};
    MonthGate month;
    float values[kMaxValues] = {};
};

// The panel's graph: points on ringSize slots, the scale a whole number of units from 0 (or from one
// unit below the lowest value), a zero line when values go below 0. A ring size or unit of 0 draws
// nothing.
void DrawHistoryGraph(LPDIRECTDRAWSURFACE surface, const RECT* rect, const float* values, int32_t ringSize,
                      int32_t count, float unit, int kind);
