// The thumbnail of a map template or a saved city in the two city dialogs: the file is read through
// the city file's own reader (so a damaged file is refused as a whole, logged), its cells are kept as
// colours and its figures (day, rank, areas, population, funds) copied, and the city is released
// again. A file it cannot read leaves the preview empty, with the reason to tell the player.
#pragma once

#include "ui/Control.h"

#include <cstdint>
#include <vector>

class CityPreview : public Control {
public:
    static constexpr int kSize = 240;
    static constexpr uint8_t kBackground = 237;
    enum Type { kNone = 0, kPicture = 1, kTemplate = 2, kSavedCity = 3 };

    CityPreview(int32_t left, int32_t top, uint16_t id, Control* parent);
    ~CityPreview() override;

    // Why the last file could not be shown: the string-table text of the reason, 0 when it was.
    enum Refusal : unsigned { kShown = 0, kCannotOpen = 1330, kDamaged = 1331 };

    // Type 0 and 1 show nothing more and answer 1; types 2 and 3 read "maps\\<name>.map" or
    // "SaveGame\\<name>.zvs" and answer 1 once the thumbnail is drawn, 0 when the file was refused:
    // the preview is then cleared, its figures zero, and `refusal` says why.
    int Show(const char* name, int type);
    int ReadCityFile(const char* name, int templateFlag);
    // No picture and no figures: the background alone.
    void Clear();
    void Draw() override;
    // The palette index a cell shows as: ways, then objects off the zones, then land use, then terrain.
    static uint8_t CellColour(int unitKindEx, int landUse, int terrainKind);

    // The figures of the last file read.
    uint32_t day = 0;
    int32_t rank = 0;
    float area = 0.0f;      // hectares
    float zonedArea = 0.0f; // hectares
    float population = 0.0f;
    float funds = 0.0f; // in units of 10000
    int32_t mapWidth = 0;
    int32_t mapHeight = 0;
    std::vector<uint8_t> colours;
    LPDIRECTDRAWSURFACE image = nullptr;
    unsigned refusal = kShown;

private:
    void Paint();
};
