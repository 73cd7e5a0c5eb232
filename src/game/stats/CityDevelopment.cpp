/*
 * Paints one statistics page about the city's land use, population and rank. The constructor makes
 * the rank label, lets ReadFigures copy the census into members and then calls Draw; without
 * ReadFigures first, the counts and shares would still be zero. Draw takes the table, the pie and
 * its labels from those members, but reads the population ring, the published histograms and
 * TheCityLevel anew each time. The pie and its labels get the same centre, radius and shares and
 * both use SliceAngles, which keeps each label in its slice.
 */
#include "game/stats/CityDevelopment.h"
#include "game/stats/StatWell.h"

#include "game/stats/LineChart.h"
#include "game/stats/RingHistory.h"
#include "host/Release.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/text/StringResources.h"
#include "simulation/CityLevel.h"
#include "simulation/economy/ZoneHistograms.h"
#include "ui/controls/TextLabel.h"
#include "world/CensusData.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Land-use categories in legend order: the census 49 column and the pie colour.
constexpr int kCategoryColumn[CityDevelopment::kCategories] = {3, 2, 1, 9, 4, 5, 6, 8};
// Palette indices, one for each slice in the order of kCategoryColumn. DrawPie takes the slice
// number modulo kCategories, so a ninth slice would be 137 again.
constexpr int kPieColour[CityDevelopment::kCategories] = {137, 235, 194, 18, 19, 196, 177, 225};
constexpr int kPopulationSeries[CityDevelopment::kPopulationRows] = {1, 13, 14, 11, 12};
constexpr int kPieX = 320, kPieY = 130, kPieRadius = 60;

// The near-black of the outline and the slice labels; index 0 would be the transparent key.
int OutlineIndex() {
    // The nearest match depends on the palette in use, so it is looked up at each call. Without a
    // palette, or when its entries can't be read, the result is the fixed index 224.
    PALETTEENTRY entries[256];
    if (!ScreenPalette || FAILED(ScreenPalette->GetEntries(0, 0, 256, entries)))
        return 224;
    // The search begins at entry 1 and covers 255 entries, so its result counts from there: a
    // match on the first entry searched gives 0 + 1 = index 1.
    return 1 + host::NearestPaletteIndex(entries + 1, RGB(1, 1, 1), 255);
}

} // namespace

CityDevelopment::CityDevelopment(LPDIRECTDRAWSURFACE p, uint16_t id, Control* parent)
    : AdviserScreen(p, 1, id, parent) {
    // If the allocation fails, requirements stays null and the page appears without its rank
    // lines, as WriteRank checks for it.
    requirements = new (std::nothrow) TextLabel(50, 360, 400, 450, 0, this);
    if (requirements) {
        requirements->SetStyle(static_cast<uint32_t>(UiColorTable[15]), statwell::kWell, 0, 1);
        requirements->SetFont(SmallFont);
    }
    ReadFigures();
    Draw();
}

CityDevelopment::~CityDevelopment() {
    SafeDelete(requirements);
}

void CityDevelopment::ReadFigures() {
    // Column 10 is both the numerator of developedShare and the divisor of the category shares.
    // With 1000 in column 0, 400 in column 10 and 100 in column 3, developedShare is 0.4 and the
    // first share is 100 / 400 = 0.25.
    const float* c = Census.values[49];
    zoned = static_cast<int32_t>(c[10]);
    // A new city has no area and nothing zoned yet: its shares are 0, not a division by 0.
    developedShare = c[0] != 0.0f ? c[10] / static_cast<double>(c[0]) : 0.0;
    for (int k = 0; k < kCategories; ++k) {
        // The last category adds columns 8 and 7; the others take the single column named in
        // kCategoryColumn.
        const float tiles = k == kCategories - 1 ? c[8] + c[7] : c[kCategoryColumn[k]];
        counts[k] = static_cast<int32_t>(tiles);
        shares[k] = c[10] != 0.0f ? tiles / static_cast<double>(c[10]) : 0.0;
    }
    for (int k = 0; k < kPopulationRows; ++k)
        population[k] = static_cast<int32_t>(Census.values[kPopulationSeries[k]][0]);
}

int32_t CityDevelopment::PopulationRecord(float values[10]) {
    // GameDate counts 360 to the year, so the division gives the whole years gone by: 725 gives 2.
    // The values are scaled by 0.01, so a population of 12300 is charted as 123.
    return CollectRing(
        Census.rings[1], static_cast<int32_t>(GameDate / 360),
        [](int32_t column) { return Census.values[1][column] * 0.01f; }, values);
}

// Adds the shares before the slice and turns them into radians. With shares 0.25 and 0.25, slice 1
// runs from π/2 to π. A slice number at or past count gets an empty range at the end of the sum.
void CityDevelopment::SliceAngles(const double* s, int count, int slice, double* start, double* end) {
    double before = 0.0;
    for (int k = 0; k < slice && k < count; ++k)
        before += s[k];
    *start = before * 2.0 * kPi;
    *end = (before + (slice < count ? s[slice] : 0.0)) * 2.0 * kPi;
}

void CityDevelopment::DrawPie(LPDIRECTDRAWSURFACE surface, int cx, int cy, int radius, const double* s,
                              int count) {
    SurfaceBits bits;
    if (!LockSurfaceBits(surface, &bits) || radius <= 0)
        return;
    // A slice too thin to reach from one whole pixel to the next at 100 pixels is left out.
    bool drawn[16] = {};
    // The array has 16 places, so each loop that reads or writes it stops there, whatever count
    // says.
    for (int k = 0; k < count && k < 16; ++k) {
        double a0, a1;
        SliceAngles(s, count, k, &a0, &a1);
        const int x0 = static_cast<int>(100.0 * std::sin(a0)), y0 = static_cast<int>(-100.0 * std::cos(a0));
        const int x1 = static_cast<int>(100.0 * std::sin(a1)), y1 = static_cast<int>(-100.0 * std::cos(a1));
        // A slice that fills the pie starts and ends at the same point, (0, -100), and would pass
        // for a thin one; the test for 0.5 or more keeps it.
        drawn[k] = s[k] > 0.0 && (x0 != x1 || y0 != y1 || s[k] >= 0.5);
    }
    bool any = false;
    for (int k = 0; k < count && k < 16; ++k)
        any = any || drawn[k];
    // With nothing zoned all shares are 0, and the page stays bare instead of showing an empty
    // ring.
    if (!any)
        return;
    const int outline = OutlineIndex();
    const long r2 = static_cast<long>(radius) * radius;
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const long d2 = static_cast<long>(dx) * dx + static_cast<long>(dy) * dy;
            if (d2 > r2)
                continue;
            // Clockwise on the screen from the top, 0..2π.
            double a = std::atan2(static_cast<double>(dx), static_cast<double>(-dy));
            // atan2 gives negative angles for the left half. The point straight left of the centre
            // comes out as -π/2 and becomes 3π/2, which matches the range of SliceAngles.
            if (a < 0)
                a += 2.0 * kPi;
            // -1 means that no drawn slice covers the pixel, as where a thin slice was left out;
            // the page then shows through unless the pixel belongs to the outline.
            int colour = -1;
            for (int k = 0; k < count && k < 16; ++k) {
                double a0, a1;
                SliceAngles(s, count, k, &a0, &a1);
                // The start belongs to the slice and the end does not, so a pixel exactly on a
                // border gets one colour, that of the later slice.
                if (drawn[k] && a >= a0 && a < a1) {
                    colour = kPieColour[k % CityDevelopment::kCategories];
                    break;
                }
            }
            // The outline is the outermost ring, one pixel wide. For radius 60 it takes the
            // squared distances above 59 * 59 = 3481, up to 3600.
            const long inner = static_cast<long>(radius - 1) * (radius - 1);
            if (d2 > inner)
                colour = outline;
            if (colour >= 0)
                PutPixel(&bits, cx + dx, cy + dy, colour);
        }
    }
    for (int k = 0; k < count && k < 16; ++k) {
        // A single slice of the whole pie has no neighbour, so it gets no dividing line.
        if (!drawn[k] || s[k] >= 1.0)
            continue;
        double a0, a1;
        SliceAngles(s, count, k, &a0, &a1);
        // Both edges are drawn, because the neighbour may be a slice that was left out and draws
        // no border of its own.
        for (double a : {a0, a1})
            DrawLine(&bits, cx, cy, cx + static_cast<int>(std::lround(radius * std::sin(a))),
                     cy - static_cast<int>(std::lround(radius * std::cos(a))), outline);
    }
}

void CityDevelopment::DrawPieLabels(LPDIRECTDRAWSURFACE surface, int cx, int cy, int radius, const double* s,
                                    int count) {
    ScreenText out(surface);
    if (!out.Ok())
        return;
    out.Colour(PaletteIndexToRGB(OutlineIndex()));
    // Labels are centred at 0.8 of the radius. For radius 60 that is 48 pixels: a first slice of
    // 0.25 has its middle at π/4, 33 pixels right of and 33 above the centre.
    const int at = static_cast<int>(0.8 * radius);
    for (int k = 0; k < count; ++k) {
        // Slices below 4.5 % get no label, though DrawPie may still draw them.
        if (s[k] == 0.0 || s[k] < 0.045)
            continue;
        double a0, a1;
        SliceAngles(s, count, k, &a0, &a1);
        const double mid = 0.5 * (a0 + a1);
        char text[16];
        std::snprintf(text, sizeof text, "%.0f%%", s[k] * 100.0);
        SIZE size{0, 0};
        GetTextExtentPoint32A(out.dc, text, static_cast<int>(std::strlen(text)), &size);
        out.Put(cx + static_cast<int>(at * std::sin(mid)) - size.cx / 2,
                cy - static_cast<int>(at * std::cos(mid)) - size.cy / 2, text);
    }
}

void CityDevelopment::DrawTexts() {
    ScreenText out(surface);
    if (!out.Ok())
        return;
    out.TitleId(5, 1651, Width());
    out.PutId(50, 40, 1652);
    out.PutId(50, 220, 1653);
    out.PutId(450, 40, 1654);
    for (int k = 0; k < 4; ++k)
        out.PutId(510, 140 + 100 * k, static_cast<UINT>(1669 + k));
    out.PutId(270, 220, 1673);
    out.Align(TA_RIGHT);
    // Row 0 is the zoned total with its share of the whole area, so the categories follow shifted
    // by one: row k shows counts[k - 1]. With right alignment set, x is the right edge of each
    // column.
    for (int k = 0; k <= kCategories; ++k) {
        const int y = 70 + 15 * k;
        const int32_t count = k == 0 ? zoned : counts[k - 1];
        const double share = k == 0 ? developedShare : shares[k - 1];
        out.PutId(110, y, static_cast<UINT>(1655 + k));
        // The count is scaled and cut to a whole number: 260 gives 10.4 and shows as 10.
        out.Printf(170, y, "%d", static_cast<int>(count * 0.04));
        out.Printf(220, y, "%.1f%%", share * 100.0);
    }
    for (int k = 0; k < kPopulationRows; ++k) {
        const int y = 250 + 18 * k;
        out.PutId(110, y, static_cast<UINT>(1664 + k));
        out.PrintfId(190, y, 1041, population[k]);
    }
}

std::string CityDevelopment::RankText() {
    const int rank = TheCityLevel.level;
    // The rank names come through the same shared text buffer: the formats are copied out first.
    char format[StringBufferSize], line[512];
    std::string text;
    if (LoadStringBuf(1674, format)) {
        std::snprintf(line, sizeof line, format, statwell::kEmphasis, CityLevel::RankName(rank));
        text += line;
    }
    // From rank 4 on, the text ends with the current rank, and no requirements are listed.
    if (rank >= 4 || !LoadStringBuf(1675, format))
        return text;
    std::snprintf(line, sizeof line, format, statwell::kEmphasis, CityLevel::RankName(rank + 1));
    text += line;
    const CityLevel::Row* row = TheCityLevel.GetRequirementRow(0, 0);
    if (!row)
        return text;
    // The unmet promotion figures in four groups, each group ended by a line break when it showed one.
    struct Need {
        int group;
        // The bit is 1 shifted left by the column, as 512 for column 9; a new entry must keep the
        // two in step and stand beside the others of its group.
        uint32_t bit;
        int column;
        UINT id;
        float scale;
    };
    static constexpr Need kNeeds[] = {
        {1, 1, 0, 1676, 0.0001f},  {1, 512, 9, 1677, 1.0f},  {2, 2, 1, 1678, 1.0f},
        {2, 4, 2, 1679, 1.0f},     {2, 8, 3, 1680, 0.0001f}, {3, 16, 4, 1681, 100.0f},
        {3, 32, 5, 1682, 100.0f},  {3, 64, 6, 1683, 100.0f}, {4, 128, 7, 1684, 100.0f},
        {4, 256, 8, 1685, 100.0f},
    };
    bool shown = false;
    for (size_t k = 0; k < std::size(kNeeds); ++k) {
        const Need& need = kNeeds[k];
        if (TheCityLevel.IsRequirementUnmet(0, need.bit) && LoadStringBuf(need.id, format)) {
            // Each of these string-table formats receives the int 28 and then a double, so its
            // conversions must come in that order. A row value of 50000 with scale 0.0001 is
            // passed as 5.
            std::snprintf(line, sizeof line, format, 28,
                          static_cast<double>(row->f[need.column] * need.scale));
            text += line;
            shown = true;
        }
        // The next entry's group number tells where a group ends. A group whose figures are all
        // met adds no line break, so no blank line appears for it.
        const bool groupEnds = k + 1 == std::size(kNeeds) || kNeeds[k + 1].group != need.group;
        if (groupEnds && shown) {
            text += '\n';
            shown = false;
        }
    }
    return text;
}

void CityDevelopment::WriteRank() {
    if (!requirements)
        return;
    requirements->Redraw();
    // The finished text goes through "%s", so that a percent sign in it is not taken for a
    // conversion.
    requirements->Printf("%s", RankText().c_str());
}

void CityDevelopment::Draw() {
    // The page comes first, as it covers the whole surface and would wipe whatever was drawn
    // before it.
    AdviserScreen::Draw();
    DrawTexts();
    DrawPie(surface, kPieX, kPieY, kPieRadius, shares, kCategories);
    DrawPieLabels(surface, kPieX, kPieY, kPieRadius, shares, kCategories);
    float record[10] = {};
    const int32_t n = PopulationRecord(record);
    const RECT recordRect{230, 240, 380, 340};
    DrawLineChart(surface, &recordRect, record, Census.rings[1].divisor, n, 100.0f, chart::kBars, "");
    for (int g = 0; g < ZoneHistograms::kGroups; ++g) {
        float bins[ZoneHistograms::kBins];
        for (int b = 0; b < ZoneHistograms::kBins; ++b)
            bins[b] = static_cast<float>(ZoneHistograms::Published.bins[g][b]);
        // The charts stand 100 pixels apart and are 80 high: group 1 spans y 160 to 240.
        const RECT r{470, 60 + 100 * g, 470 + 165, 60 + 100 * g + 80};
        DrawLineChart(surface, &r, bins, ZoneHistograms::kBins, ZoneHistograms::kBins, 100.0f, chart::kBars,
                      "");
    }
    WriteRank();
}
