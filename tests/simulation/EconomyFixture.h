// A blank map of plain land with the economy reset on it, as a new city starts, and helpers that lay
// zoned tiles with the development fields the economy reads.
#pragma once

#include "host/Random.h"
#include "simulation/development/DevelopManager.h"
#include "simulation/economy/EconomySeams.h"
#include "simulation/economy/MapAction.h"
#include "world/CensusData.h"
#include "world/CityState.h"
#include "world/DevelopSeams.h"
#include "world/mapview/MapView.h"
#include "world/units/MapUnit.h"

#include <gtest/gtest.h>

#include <algorithm>

class EconomyTest : public testing::Test {
protected:
    void SetUp() override {
        TheMapView.Release();
        ResetEconomySeams();
        std::copy(kDefaultCityTargets, kDefaultCityTargets + 5, CityTargets);
        TheDevelopSeams.newMap = [] {
            DevelopManager::Init();
            TheMapAction.Step(1);
        };
        GameDate = 0;
        host::srand(1);
        // The tiles keep the development fields each test lays: only their services are counted.
        DevelopManager::TileStep = [](_MapUnit* tile, int, int, int) {
            TheMapAction.TallyServices(tile, tile->At(21));
        };
    }
    void TearDown() override {
        TheMapView.Release();
        TheDevelopSeams.newMap = nullptr;
        DevelopManager::TileStep = DevelopManager::TileDevelop;
        ResetEconomySeams();
        GameDate = 0;
    }
    static void MakeMap(int width, int height) {
        ASSERT_EQ(1, TheMapView.CreateBlank(width, height));
        for (int i = 0; i < width * height; ++i)
            TheMapView.cells[i].SetTerrain(2, 0);
    }
    // A zoned tile: land use, density, land value (also the copy whose high bits are the growth step)
    // and road proximity 0..3.
    static _MapUnit& Zone(int x, int y, int landUse, int density, int landValue = 16, int proximity = 1) {
        _MapUnit& t = *TheMapView.Cell(x, y);
        t.SetZoning(landUse, 0);
        t.At(12) = static_cast<uint8_t>(proximity & 3);
        t.At(13) = static_cast<uint8_t>(landValue);
        t.At(14) = static_cast<uint8_t>(density);
        t.At(16) = static_cast<uint8_t>(landValue);
        return t;
    }
    // One whole development pass and its completion, as stage 1 of the cycle ends.
    static int Pass() {
        int calls = 1;
        while (DevelopManager::UpdateTiles(5000) == 0)
            ++calls;
        TheMapAction.CompleteDevelopPass();
        return calls;
    }
    static MapActionCell& CellAt(int cx, int cy) { return TheMapAction.cells[cx + TheMapAction.side * cy]; }
    static float& Series(int s, int column = 0) { return Census.values[s][column]; }
    // A city whose first frame has run: the calendar is the city's own from here on.
    static void StartCity(int width, int height) {
        MakeMap(width, height);
        TheMapAction.MonthlyUpdate();
    }
    // The clock moves on to the next month's first day and a frame runs.
    static void NextMonth() {
        GameDate = (GameDate / 30 + 1) * 30;
        TheMapAction.MonthlyUpdate();
    }
};
