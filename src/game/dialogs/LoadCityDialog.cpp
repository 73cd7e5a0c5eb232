/*
 * Lists the .zvs files of SaveGame and, for the selected row, has the preview read the city and
 * prints its figures into the summary. Two small helpers turn a day count into the year and month
 * shown. Nothing is printed when the preview refuses the file, so the figures belong to the
 * selected city.
 */
#include "game/dialogs/LoadCityDialog.h"

#include "game/dialogs/CityPreview.h"
#include "platform/DebugLog.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/StringResources.h"
#include "simulation/CityLevel.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/TextLabel.h"

#include <cstdio>

int GameYear(uint32_t day) {
    return static_cast<int>(day / 360 + 1900);
}
int GameMonth(uint32_t day) {
    // Day 725 is two years of 360 days and 5 days more: the year is 1902, 725 / 30 is 24, and 24 %
    // 12 + 1 gives month 1.
    return static_cast<int>((day / 30) % 12 + 1);
}

LoadCityDialog::LoadCityDialog(uint16_t id, Control* parentControl)
    : CityDialog(id, parentControl, "選擇載入城市.bmp", 1303, 470), commandId(id) {
    FillNames("SaveGame", "zvs");
}

void LoadCityDialog::ShowSelection() {
    const char* row = list->GetString(-1);
    if (!row || !Preview(row, CityPreview::kSavedCity))
        return;
    if (const char* f = LoadStringBuf(1311, 1))
        summary->Printf(f, GameYear(preview->day), GameMonth(preview->day));
    if (const char* f = LoadStringBuf(1312, 1))
        summary->Printf(f, CityLevel::RankName(preview->rank));
    if (const char* f = LoadStringBuf(1313, 1))
        summary->Printf(f, preview->area);
    if (const char* f = LoadStringBuf(1314, 1))
        summary->Printf(f, preview->zonedArea);
    if (const char* f = LoadStringBuf(1315, 1))
        summary->Printf(f, preview->population);
    int32_t step = 0;
    char money[96];
    // The funds are scaled back from units of 10000 first. Formatting has its own statement
    // because GetUnitName below needs the step it fills in.
    const char* amount = NumberFormat::FormatMoney(preview->funds * 10000.0f, &step, 0);
    std::snprintf(money, sizeof money, "%s%s", amount, NumberFormat::GetUnitName(step));
    DebugLog("LoadCityDialog: %s, day %u, funds %s\n", row, preview->day, money);
    if (const char* f = LoadStringBuf(1316, 1))
        summary->Printf(f, money);
}
