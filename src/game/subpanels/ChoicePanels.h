// The tool sub-panels that offer one choice from a grid of radio buttons: terrain, zoning, demolition,
// data view, disaster, drill and the layer brush. Each sends the index (or value) of the button that
// became checked to its owner, which remembers it and turns it into the game screen's command.
#pragma once

#include "game/subpanels/SubPanel.h"

#include <cstdint>
#include <vector>

class RadioButton;
class RadioGroup;

class ChoicePanel : public SubPanel {
public:
    ChoicePanel(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t id, Control* owner);
    ~ChoicePanel() override;
    void Draw() override;
    int OnCommand(WORD id, LPARAM value) override;

    // The value the sub-panel sends for the button at that index of `buttons`.
    virtual LPARAM ValueOf(size_t index) const { return static_cast<LPARAM>(index); }
    // The index in `buttons` of a button id, or -1.
    int IndexOf(uint16_t buttonId) const;
    // Checks the button at that index (the first one when it is disabled or beyond the grid).
    void CheckStart(size_t index);

    RadioGroup* group = nullptr;
    std::vector<RadioButton*> buttons;

protected:
    // Framed buttons over the background picture, in a grid of cells w x h from (x0, y0): down one
    // cell after each button and a new column after `perLine` (columnMajor), else right and a new row.
    void AddFramedGrid(const uint16_t* ids, const unsigned* tips, size_t count, int32_t w, int32_t h,
                       int perLine, bool columnMajor, RadioGroup* into);
    // The background picture of the image pack, or null for a filled area.
    const char* background = nullptr;
};

class TerrainPanel : public ChoicePanel {
public:
    TerrainPanel(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t start, uint16_t id,
                 Control* owner);
};

class ZoningPanel : public ChoicePanel {
public:
    // mask: bit i enables button i.
    ZoningPanel(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t start, uint16_t mask,
                uint16_t id, Control* owner);
    uint16_t enableMask = 0x01FF;
};

class DemolitionPanel : public ChoicePanel {
public:
    DemolitionPanel(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t start, uint16_t id,
                    Control* owner);
};

class DataViewPanel : public ChoicePanel {
public:
    DataViewPanel(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t start, uint16_t id,
                  Control* owner);
    // The value is the button's id minus 4096: there is no button for value 3.
    LPARAM ValueOf(size_t index) const override;
};

class DisasterPanel : public ChoicePanel {
public:
    DisasterPanel(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t start, uint16_t id,
                  Control* owner);
};

class DrillPanel : public ChoicePanel {
public:
    DrillPanel(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t start, uint16_t id,
               Control* owner);
};

// Nine floor levels in one group and three sub-levels in another; the value is 0 for the first
// floor button, else its index with the second group's index in the next byte.
class LayerSelectorPanel : public ChoicePanel {
public:
    LayerSelectorPanel(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t start, uint16_t id,
                       Control* owner);
    ~LayerSelectorPanel() override;
    int OnCommand(WORD id, LPARAM value) override;
    uint32_t Value() const;

    RadioGroup* second = nullptr;
    std::vector<RadioButton*> levels;
};
