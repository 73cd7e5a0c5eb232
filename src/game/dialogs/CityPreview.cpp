/*
 * Reads a map template or a saved city into the shared world state, copies out one palette colour
 * per cell and a few figures, and releases the city again. Show picks the kind of file,
 * ReadCityFile loads and copies, Paint scales the colours into an off-screen square and Draw blits
 * that square to the control's surface. The load fills the same globals a running game uses, so it
 * is refused while map cells exist. A failed read stores its reason in refusal and then goes
 * through Clear, which leaves that reason alone.
 */
#include "game/dialogs/CityPreview.h"

#include "game/GameWorldSetup.h"
#include "host/FileSystem.h"
#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/graphics/Display.h"
#include "simulation/CityLevel.h"
#include "world/CensusData.h"
#include "world/CityState.h"
#include "world/GameFile.h"
#include "world/mapview/MapView.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kAreaSeries = 49;
constexpr int kPopulationSeries = 1;
constexpr int kFundsSeries = 31;
constexpr float kHectaresPerCell = 0.04f;

} // namespace

CityPreview::CityPreview(int32_t l, int32_t t, uint16_t id, Control* parentControl)
    : Control(l, t, l + kSize, t + kSize, id, parentControl) {
    image = CreateOffscreenSurface(kSize, kSize, 0, DDSCAPS_SYSTEMMEMORY);
    if (image)
        FillSurface(image, nullptr, kBackground);
}

CityPreview::~CityPreview() {
    SafeRelease(image);
}

uint8_t CityPreview::CellColour(int unitKindEx, int landUse, int terrainKind) {
    if (unitKindEx == 3)
        return 255;
    // Kind 1 on land use 1 to 3 falls through to the use table: with use 2 the cell shows 235,
    // while with use 0 it shows 19.
    if (unitKindEx == 1 && (landUse < 1 || landUse > 3))
        return 19;
    static constexpr uint8_t kByUse[14] = {0, 194, 235, 137, 18, 18, 18, 196, 177, 19, 19, 19, 225, 17};
    if (landUse >= 1 && landUse <= 13)
        return kByUse[landUse];
    // Entry 0 is a filler that keeps the index equal to the terrain kind; kinds outside 1 to 3
    // reach the final return.
    static constexpr uint8_t kByTerrain[4] = {kBackground, 63, 179, 240};
    if (terrainKind >= 1 && terrainKind <= 3)
        return kByTerrain[terrainKind];
    return kBackground;
}

int CityPreview::Show(const char* name, int type) {
    if (type == kTemplate || type == kSavedCity)
        return ReadCityFile(name, type == kTemplate ? 1 : 0);
    // Other types leave the previous thumbnail and figures in place and reset nothing but the
    // refusal.
    refusal = kShown;
    return 1;
}

void CityPreview::Clear() {
    colours.clear();
    mapWidth = mapHeight = 0;
    day = 0;
    rank = 0;
    area = zonedArea = population = funds = 0.0f;
    if (image)
        FillSurface(image, nullptr, kBackground);
    Draw();
}

int CityPreview::ReadCityFile(const char* name, int templateFlag) {
    if (!name || !name[0] || TheMapView.cells) {
        DebugLog("CityPreview: nothing to read\n");
        refusal = kCannotOpen;
        Clear();
        return 0;
    }
    InstallGameWorld();
    // Kept so that a refused load leaves the game date as it was.
    const uint32_t keptDay = GameDate;
    // The title has no building catalogue: the preview reads the cells as they are, kinds or not.
    if (!TheGameFile.LoadPreview(name, templateFlag)) {
        GameDate = keptDay;
        const std::string path =
            std::string(templateFlag ? "maps\\" : "SaveGame\\") + name + (templateFlag ? ".map" : ".zvs");
        // The loader answers only yes or no, so the reason comes from the disk: a file that exists
        // counts as damaged, a missing one as impossible to open.
        refusal = host::FileExists(path.c_str()) ? kDamaged : kCannotOpen;
        DebugLog("CityPreview: %s refused\n", name);
        Clear();
        return 0;
    }
    refusal = kShown;
    const MapView& v = TheMapView;
    mapWidth = v.width;
    mapHeight = v.height;
    // Stored row by row: on a map 100 cells wide, cell (3, 2) is entry 203. Paint relies on the
    // same formula.
    colours.assign(static_cast<size_t>(mapWidth) * mapHeight, kBackground);
    for (int y = 0; y < mapHeight; ++y)
        for (int x = 0; x < mapWidth; ++x) {
            const _MapUnit& c = *v.Cell(x, y);
            colours[static_cast<size_t>(y) * mapWidth + x] =
                CellColour(MapView::UnitKindEx(c.unit), c.LandUse(), c.TerrainKind());
        }
    day = GameDate;
    rank = TheCityLevel.level;
    // At 0.04 hectares a cell, a count of 10000 gives 400 hectares.
    area = Census.values[kAreaSeries][0] * kHectaresPerCell;
    zonedArea = Census.values[kAreaSeries][10] * kHectaresPerCell;
    population = Census.values[kPopulationSeries][0];
    funds = Census.values[kFundsSeries][1];
    // Comes after the last read of v, Census and TheCityLevel; Paint needs nothing but the copied
    // colours and the map size.
    ReleaseGameCity();
    Paint();
    Draw();
    return 1;
}

void CityPreview::Paint() {
    if (!image || mapWidth <= 0 || mapHeight <= 0)
        return;
    FillSurface(image, nullptr, kBackground);
    // The longer side fills the square; the shorter one is centred.
    const int side = std::max(mapWidth, mapHeight);
    // A 200 by 100 map has side 200, so w is 240 and h is 120; the offsets become 0 and 60.
    const int w = kSize * mapWidth / side, h = kSize * mapHeight / side;
    const int ox = (kSize - w) / 2, oy = (kSize - h) / 2;
    uint8_t* bits = image->Bits();
    const int pitch = image->Pitch();
    for (int py = 0; py < h; ++py) {
        // Picks the nearest cell by integer division. With h 120 and 100 rows, py 119 gives row
        // 99, so the index stays below mapHeight.
        const int cy = py * mapHeight / h;
        for (int px = 0; px < w; ++px) {
            const int cx = px * mapWidth / w;
            // Rows advance by the surface's pitch, which can be larger than kSize.
            bits[(oy + py) * pitch + ox + px] = colours[static_cast<size_t>(cy) * mapWidth + cx];
        }
    }
}

void CityPreview::Draw() {
    LPDIRECTDRAWSURFACE target = GetSurface();
    if (hidden || !target || !image)
        return;
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    RECT whole{0, 0, kSize, kSize};
    target->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), image, &whole, DDBLTFAST_WAIT);
}
