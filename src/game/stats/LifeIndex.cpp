/*
 * Builds the life index tab in the order labels, figures, drawing, because the constructor's Draw
 * already needs the first two. ReadFigures copies census values, targets and drill ages into the
 * member arrays once, and the level bars and the table are drawn from that copy. The balance bars,
 * zone gauges and comments read Census and TheMapAction afresh on each Draw, so a later redraw can
 * show them newer than the table. The static helpers turn a ratio or rate into a bar length or a
 * comment number.
 */
#include "game/stats/LifeIndex.h"
#include "game/stats/StatWell.h"

#include "host/Release.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/text/StringResources.h"
#include "simulation/economy/EconomySeams.h"
#include "simulation/economy/MapAction.h"
#include "ui/controls/TextLabel.h"
#include "world/CensusData.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Census series per table row. Columns of these tables must stay in step with the row captions
// 1409 onward; the last two service rows share demand series 1.
constexpr int kLevelSeries[LifeIndex::kRows] = {4, 5, 8, 9, 6, 7, 10};
constexpr int kDemandSeries[LifeIndex::kServiceRows] = {13, 14, 1, 1};
constexpr int kSupplySeries[LifeIndex::kServiceRows] = {17, 18, 23, 24};
constexpr int kDrillKinds[3] = {CensusData::kMedicalDrill, CensusData::kFireDrill, CensusData::kPoliceDrill};
// Indexed by the comment number 0..2 that UnemploymentComment and CrimeComment return.
constexpr int kLabelColour[3] = {194, 137, 28};
// Symmetric around comment 2, the balanced middle, so shortage and surplus of the same degree
// share a colour.
constexpr int kZoneColour[5] = {28, 137, 194, 137, 28};

float V(int series, int column = 0) {
    return Census.values[series][column];
}

// Percent of a quotient; a city without the divisor yet (nothing zoned, no school) shows 0.
float Percent(float a, float b) {
    return b != 0.0f ? a / b * 100.0f : 0.0f;
}

// A missing string becomes "" because the result goes to a %s, which must not get null.
const char* Text(UINT number) {
    const char* t = LoadStringBuf(number, 2);
    return t ? t : "";
}

int Colour(int entry) {
    return UiColorTable[entry];
}

} // namespace

LifeIndex::LifeIndex(LPDIRECTDRAWSURFACE p, uint16_t id, Control* parent) : AdviserScreen(p, 1, id, parent) {
    // A failed allocation leaves null here, so each later use of a label tests it first.
    comments[0] = new (std::nothrow) TextLabel(280, 170, 630, 230, 0, this);
    comments[1] = new (std::nothrow) TextLabel(300, 320, 630, 440, 0, this);
    for (TextLabel* c : comments) {
        if (!c)
            continue;
        c->SetStyle(static_cast<uint32_t>(UiColorTable[15]), statwell::kWell, 0, 1);
        c->SetFont(SmallFont);
    }
    ReadFigures();
    Draw();
}

LifeIndex::~LifeIndex() {
    for (TextLabel*& c : comments)
        SafeDelete(c);
}

// Fractions are stored as percent, so 0.85 becomes 85; DrawTexts prints them as they are and Draw
// scales the levels back by 0.01.
void LifeIndex::ReadFigures() {
    for (int k = 0; k < kRows; ++k)
        level[k] = V(kLevelSeries[k]) * 100.0f;
    // CityTargets holds the service targets at 1..4 and the last row's target at 0; rows 4 and 5
    // have fixed targets already in percent.
    for (int k = 0; k < kServiceRows; ++k)
        target[k] = CityTargets[k + 1] * 100.0f;
    target[4] = 3.0f;
    target[5] = 10.0f;
    target[6] = CityTargets[0] * 100.0f;
    for (int k = 0; k < kServiceRows; ++k) {
        // Columns 11..14 of series 49 are the services' parts of the total in column 10.
        coverage[k] = Percent(V(49, 11 + k), V(49, 10));
        demand[k] = V(kDemandSeries[k]);
        supply[k] = V(kSupplySeries[k]);
        use[k] = Percent(demand[k], supply[k]);
        budget[k] = V(44 + k) * 100.0f;
    }
    for (int k = 0; k < 3; ++k)
        drillAge[k] = static_cast<float>(MonthsSinceDrill(kDrillKinds[k]));
}

void LifeIndex::DrawBar(LPDIRECTDRAWSURFACE surface, int x, int y, int width, int height, float fraction,
                        int fill, int rest) {
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    // Truncated, and both rectangles meet at x + f, so together they fill the box exactly: width
    // 90 at 0.5 gives 45 and 45.
    const int f = static_cast<int>(static_cast<float>(width) * fraction);
    if (f > 0)
        FillSurfaceRect(surface, x, y, x + f, y + height, fill);
    if (f < width)
        FillSurfaceRect(surface, x + f, y, x + width, y + height, rest);
}

// With width 160, a = 50, b = 25, c = 100 and d = 40, the larger total is 100. The left part is 50
// / 100 * 160 = 80 pixels in entry 10, since c is larger, and the right part is 25 / 100 * 160 =
// 40 pixels.
void LifeIndex::DrawBalanceBar(LPDIRECTDRAWSURFACE surface, int x, int y, int width, int height, float a,
                               float b, float c, float d, int entry) {
    FillSurfaceRect(surface, x, y, x + width, y + height, Colour(8));
    const float M = std::max(a, c);
    // Leaves before the divisions by M; the background is already painted.
    if (!(M > 0.0f))
        return;
    const int L1 = std::min(static_cast<int>(std::fabs(a - c) / M * static_cast<float>(width)), width);
    const int L2 = std::max(static_cast<int>(std::min(b, d) / M * static_cast<float>(width)), -width);
    if (L1 > 0)
        FillSurfaceRect(surface, x, y, x + L1, y + height, Colour(a > c ? entry : 10));
    if (L2 > 0)
        FillSurfaceRect(surface, x + width - L2, y, x + width, y + height, Colour(12));
}

// The rate is a fraction: 0.02 gives 0, 0.04 gives 1, and 0.07 or more gives 2.
int LifeIndex::UnemploymentComment(float rate) {
    return std::clamp(static_cast<int>(rate * 33.333f), 0, 2);
}

// Steps of a tenth: 0.05 gives 0, 0.15 gives 1, and 0.25 or more gives 2.
int LifeIndex::CrimeComment(float rate) {
    return std::clamp(static_cast<int>(rate * 10.0f), 0, 2);
}

// Zones 0 and 1 are balanced at indicator 0 and zone 2 at 1, so the first two are mirrored onto
// the same scale. Both balanced cases give 1 * 2.5, comment 2; zone 0 at 0.5 gives 1.25, comment
// 1, and at -1 it gives 5, clamped to 4.
int LifeIndex::ZoneComment(int zone, float indicator) {
    const float x = zone == 2 ? indicator : 1.0f - indicator;
    return std::clamp(static_cast<int>(x * 2.5f), 0, 4);
}

void LifeIndex::DrawTexts() {
    ScreenText out(surface);
    if (!out.Ok())
        return;
    out.TitleId(5, 1686, Width());
    out.PutId(70, 50, 1687);
    out.PutId(70, 290, 1688);
    out.PutId(50, 320, 1695);
    out.PutId(50, 340, 1696);
    out.PutId(50, 380, 1697);
    out.PutId(50, 400, 1698);
    out.PutId(50, 420, 1699);
    for (int k = 0; k < kRows; ++k)
        out.PutId(50, 90 + 20 * k, static_cast<UINT>(1409 + k));
    constexpr int kHeadingX[6] = {230, 280, 330, 380, 450, 540};
    for (int k = 0; k < 6; ++k)
        out.PutId(kHeadingX[k], 70, static_cast<UINT>(1689 + k));
    // From here x is the right edge of a figure, which keeps the digits of a column lined up.
    out.Align(TA_RIGHT);
    for (int k = 0; k < kRows; ++k) {
        const int y = 90 + 20 * k;
        out.Printf(180, y, "%.0f%%", level[k]);
        out.Printf(260, y, "%.0f%%", target[k]);
        if (k >= kServiceRows)
            continue;
        out.Printf(310, y, "%.0f%%", coverage[k]);
        out.Printf(360, y, "%.0f%%", use[k]);
        out.Printf(420, y, "%.0f%%", budget[k]);
        // Row 0 has no drill, so row k takes age k - 1, in the order of kDrillKinds.
        if (k >= 1)
            out.PrintfId(490, y, 1042, static_cast<double>(drillAge[k - 1]));
        out.PrintfId(560, y, 1043, static_cast<double>(demand[k]));
        out.PrintfId(640, y, 1044, static_cast<double>(supply[k]));
    }
}

void LifeIndex::WriteComments() {
    if (TextLabel* c = comments[0]) {
        c->Redraw();
        const int u = UnemploymentComment(V(6));
        c->Printf("~%dd%s\n", kLabelColour[u], Text(static_cast<UINT>(1700 + u)));
        const int k = CrimeComment(V(7));
        c->Printf("~%dd%s\n", kLabelColour[k], Text(static_cast<UINT>(1703 + k)));
    }
    if (TextLabel* c = comments[1]) {
        c->Redraw();
        bool travel = false;
        // Both sides must exceed one percent of their own total before the text appears; a small
        // remainder on either side is passed over.
        if (V(15) * 0.01f < V(21) && V(11) * 0.01f < V(19)) {
            c->Printf("%s\n", Text(1721));
            travel = true;
        }
        if (V(16) * 0.01f < V(22) && V(12) * 0.01f < V(20)) {
            c->Printf("%s\n", Text(1722));
            travel = true;
        }
        if (travel)
            c->Printf("%s\n", Text(1723));
        const float indicators[3] = {TheMapAction.JobBalance, TheMapAction.CommerceBalance,
                                     TheMapAction.ImmigrationRate};
        for (int zone = 0; zone < 3; ++zone) {
            const int i = ZoneComment(zone, indicators[zone]);
            // Five texts per zone from 1706: zone 2 with comment 3 takes 1706 + 10 + 3 = 1719.
            c->Printf("~%dd%s\n", kZoneColour[i], Text(static_cast<UINT>(1706 + 5 * zone + i)));
        }
    }
}

void LifeIndex::Draw() {
    AdviserScreen::Draw();
    // The statwell colours are passed as they stand, while the other bars look theirs up through
    // Colour.
    for (int k = 0; k < kRows; ++k)
        DrawBar(surface, 120, 90 + 20 * k, 90, 15, level[k] * 0.01f, statwell::kLevelFill, statwell::kWell);
    DrawBalanceBar(surface, 100, 320, 160, 10, V(11), V(19), V(15), V(21), 14);
    DrawBalanceBar(surface, 100, 340, 160, 10, V(12), V(20), V(16), V(22), 9);
    const float balances[2] = {TheMapAction.JobBalance, TheMapAction.CommerceBalance};
    const int shortage[2] = {14, 1};
    // Two bars with a 5-pixel gap form a gauge around zero. A balance of 0.3 colours the last 20
    // of the left bar's 65 pixels, and -0.4 colours the first 26 of the right bar, so the mark
    // grows outward from the gap.
    for (int zone = 0; zone < 2; ++zone) {
        const float j = balances[zone];
        const int y = 380 + 20 * zone;
        DrawBar(surface, 125, y, 65, 15, j > 0 ? 1.0f - j : 1.0f, Colour(8), Colour(shortage[zone]));
        DrawBar(surface, 195, y, 65, 15, j < 0 ? -j : 0.0f, Colour(shortage[zone]), Colour(8));
    }
    // The same gauge with its neutral point at 1: a rate of 0.6 marks the left bar's last 40
    // percent, 1.25 the right bar's first quarter.
    const float r = TheMapAction.ImmigrationRate;
    DrawBar(surface, 125, 420, 65, 15, std::min(r, 1.0f), Colour(8), Colour(2));
    DrawBar(surface, 195, 420, 65, 15, r > 1.0f ? r - 1.0f : 0.0f, Colour(2), Colour(8));
    DrawTexts();
    WriteComments();
}
