// The title's window for founding a city: the map templates of "maps" with their preview and area, a
// difficulty and a mode; OK gives the chosen template's name to the owner.
#pragma once

#include "game/dialogs/CityDialog.h"

#include <cstdint>

class RadioGroup;
class TextRadioButton;

class NewCityDialog : public CityDialog {
public:
    static constexpr uint16_t kFirstLevelId = 8449; // 8449..8451: easy, normal, hard
    static constexpr uint16_t kDevelopId = 8705;
    static constexpr uint16_t kFreeId = 8706;

    NewCityDialog(uint16_t commandId, Control* parentControl);
    ~NewCityDialog() override;

    int OnCommand(WORD id, LPARAM code) override;
    void ShowSelection() override;
    // Low byte the difficulty 1..3, high byte the mode (1 development, 2 free development). The
    // dialog opens on easy development, so OK always gives a game that can start.
    uint16_t GetResult() const { return result; }

    uint16_t commandId;
    uint16_t result = 0;
    RadioGroup* levelGroup = nullptr;
    RadioGroup* modeGroup = nullptr;
    TextRadioButton* levelButtons[3] = {};
    TextRadioButton* modeButtons[2] = {};
};
