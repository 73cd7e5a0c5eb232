// The title's window for continuing a saved city: the cities of "SaveGame" with their preview and a
// summary (date, areas, population, funds); OK gives the chosen city's name to the owner.
#pragma once

#include "game/dialogs/CityDialog.h"

#include <cstdint>

class LoadCityDialog : public CityDialog {
public:
    LoadCityDialog(uint16_t commandId, Control* parentControl);

    void ShowSelection() override;

    uint16_t commandId;
};

// The year and month a game day shows as: 360-day years from 1900, 30-day months from 1.
int GameYear(uint32_t day);
int GameMonth(uint32_t day);
