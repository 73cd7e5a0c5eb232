// The one place that makes the command panel's sub-panels: at most one is alive, each kind opens with
// the choice last reported by its own kind, and the figure sub-panels are marked live so that every
// refresh of the panel draws them (they repaint once a game month).
#pragma once

#include <cstdint>

class Control;

class SubPanelHost {
public:
    // Kinds 1 and 2 close the sub-panel and give the list its tall or its shorter rectangle.
    enum Kind : int {
        kList = 1,
        kShortList = 2,
        kLayers = 3,
        kFinance = 4,
        kHistoryGraph = 5,
        kWays = 6,
        kTerrain = 7,
        kZoning = 8,
        kDemolition = 9,
        kDataView = 16,
        kIndicators = 17,
        kDisasters = 18,
        kDrills = 19,
        kOptions = 20,
        kKinds = 21
    };

    // owner: the command panel, parent of every sub-panel; list: its list control (may be null).
    SubPanelHost(Control* owner, Control* list);
    ~SubPanelHost();
    SubPanelHost(const SubPanelHost&) = delete;
    SubPanelHost& operator=(const SubPanelHost&) = delete;

    // Nothing when the kind is the one shown. value is used only by the demolition kind.
    void ShowSubPanel(int kind, uint32_t value);
    // A sub-panel's notification: remembered for its kind's next opening. The way sub-panel's
    // notices keep the way and the height apart (high word 1 or 2).
    void Remember(uint16_t controlId, uint32_t value);
    // The start value of a kind from what it last reported (the way kind: height << 8 | way).
    uint32_t StartValue(int kind) const;
    // The placement rectangle of the screen size, in the owner's coordinates.
    static void Placement(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
    // The control id of a kind's sub-panel, 0 for none.
    static uint16_t ControlId(int kind);

    Control* owner = nullptr;
    Control* list = nullptr;
    Control* current = nullptr;
    int kind = 0;
    uint32_t live = 0;
    uint32_t memory[kKinds] = {};
    uint32_t wayChoice = 0;
    uint32_t heightChoice = 0;
    uint16_t wayEnable = 0x041F;
    uint16_t zoningEnable = 0x01FF;
};
