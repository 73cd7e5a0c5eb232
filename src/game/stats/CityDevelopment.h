// The city development tab: land use as a table and a pie, the population figures and their record
// over the past years, the four density histograms of the demand grid, and the city's rank. The
// figures are a snapshot taken when the tab is opened.
#pragma once

#include "game/stats/AdviserScreen.h"

#include <cstdint>
#include <string>

class TextLabel;

class CityDevelopment : public AdviserScreen {
public:
    static constexpr int kCategories = 8;
    static constexpr int kPopulationRows = 5;

    CityDevelopment(LPDIRECTDRAWSURFACE page, uint16_t id, Control* parent);
    ~CityDevelopment() override;

    void Draw() override;
    // Reads the land-use and population figures from the census.
    void ReadFigures();
    // The population record: values (population / 100 of the year ring, latest last); the count.
    static int32_t PopulationRecord(float values[10]);
    // Where a slice of the pie starts and ends, in radians clockwise on the screen from the top.
    static void SliceAngles(const double* shares, int count, int slice, double* start, double* end);
    // The pixels of the pie into the surface: slices clockwise from the top in their colours, with a
    // dark outline.
    static void DrawPie(LPDIRECTDRAWSURFACE surface, int cx, int cy, int radius, const double* shares,
                        int count);
    static void DrawPieLabels(LPDIRECTDRAWSURFACE surface, int cx, int cy, int radius, const double* shares,
                              int count);

    // The rank lines of the requirement label: the current rank, and below rank 4 the next one.
    static std::string RankText();

    TextLabel* requirements = nullptr;
    double developedShare = 0.0;
    double shares[kCategories] = {};
    int32_t zoned = 0;
    int32_t counts[kCategories] = {};
    int32_t population[kPopulationRows] = {};

private:
    void DrawTexts();
    void WriteRank();
};
