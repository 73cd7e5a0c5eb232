/*
 * Lays out a table of money figures read straight from the census, so nothing but the month gate
 * is kept between paints. Draw clears the area once the gate opens and passes control to the
 * layout for the screen size. Both layouts draw their separator lines first and their text second,
 * and take each number from YearSoFar or Estimate by row. Amount puts a number through Shown
 * before printing it; the funds line at 800x600 is the exception and is formatted on its own.
 */
#include "game/subpanels/FinancePanel.h"

#include "game/stats/AdviserScreen.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/StringResources.h"
#include "world/CensusData.h"

#include <cstdio>

namespace {

constexpr int kBackground = 161;

// Column 0 feeds the estimates, as a monthly amount, and column 1 holds the running total of the
// year.
float V(int series, int column = 0) {
    return Census.values[series][column];
}

// Text on the surface the sub-panel draws into, on its background colour.
struct PanelText : ScreenText {
    // Without a DC the set-up is skipped, so callers must test Ok() before printing. The
    // background colour comes from the same palette index Draw fills with, so text cells blend
    // into the panel.
    explicit PanelText(LPDIRECTDRAWSURFACE s) : ScreenText(s) {
        if (!dc)
            return;
        SelectClipRgn(dc, FullScreenRegion);
        SetBkColor(dc, PaletteIndexToRGB(kBackground));
    }
    // x is the right edge of the number, which lines up the decimals of a column. The alignment
    // goes back to left because the labels that follow are placed by their left edge.
    void Amount(int x, int y, float v) {
        Align(TA_RIGHT);
        Printf(x, y, "%.4f", static_cast<double>(FinancePanel::Shown(v)));
        Align(TA_LEFT);
    }
};

} // namespace

FinancePanel::FinancePanel(int32_t l, int32_t t, int32_t r, int32_t b, uint16_t id, Control* owner)
    : SubPanel(l, t, r, b, id, owner) {}

FinancePanel::~FinancePanel() = default;

float FinancePanel::Shown(float v) {
    int32_t step = 3;
    return NumberFormat::ScaleMoney(v * 100000000.0f, &step) * 0.0001f;
}

float FinancePanel::YearSoFar(int row) {
    switch (row) {
    case kIncomeTax:
        return V(33, 1);
    case kBusinessTax:
        return V(34, 1);
    case kTransitIncome:
        return V(35, 1);
    case kTransitSpending:
        return V(40, 1);
    case kTransitBalance:
        return V(35, 1) - V(40, 1);
    case kEducation:
    case kHealth:
    case kFire:
    case kPolice:
        // Relies on the four rows being consecutive in the enum and in the census: kFire is 7 and
        // kEducation 5, so it reads series 38. Reordering either side breaks this and Estimate
        // alike.
        return V(36 + row - kEducation, 1);
    case kPublic:
        return V(26, 1);
    case kBalance:
        return V(32, 1);
    case kFunds:
        return V(31, 1);
    case kFireAndPolice:
        return V(38, 1) + V(39, 1);
    default:
        return 0.0f;
    }
}

// Funds have no estimate: that row ends in the default and gives 0, and the layouts print only its
// current amount.
float FinancePanel::Estimate(int row) {
    switch (row) {
    case kIncomeTax:
        return V(33) * 12.0f;
    case kBusinessTax:
        return V(34) * 12.0f;
    case kTransitIncome:
        return V(35) * 12.0f;
    case kTransitSpending:
        return V(40) * 12.0f;
    case kTransitBalance:
        return (V(35) - V(40)) * 12.0f;
    case kEducation:
    case kHealth:
    case kFire:
    case kPolice: {
        const int i = row - kEducation;
        // Each of these four services has a second series, eight further on, that scales its
        // monthly amount. For kPolice, i is 3, so the result is series 39 times series 47 times
        // 12.
        return V(36 + i) * V(44 + i) * 12.0f;
    }
    case kPublic:
        return V(26) * 12.0f;
    case kBalance:
        // Twelve months of the current balance, plus an amount from the year column that is added
        // once and not multiplied.
        return V(32) * 12.0f + V(41, 1);
    case kFireAndPolice:
        // Must stay the sum of what the kFire and kPolice rows give, with each amount scaled by
        // its own factor before adding.
        return (V(38) * V(46) + V(39) * V(47)) * 12.0f;
    default:
        return 0.0f;
    }
}

void FinancePanel::Draw() {
    if (!month.Due())
        return;
    LPDIRECTDRAWSURFACE s = GetSurface();
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    FillSurfaceRect(s, x, y, x + Width(), y + Height(), kBackground);
    if (Is800x600())
        Draw800(x, y);
    else
        Draw1024(x, y);
}

void FinancePanel::Draw1024(int32_t x, int32_t y) {
    LPDIRECTDRAWSURFACE s = GetSurface();
    {
        // The lines have a block of their own so that bits is gone before PanelText asks for a DC;
        // DirectDraw gives none while the surface is locked.
        SurfaceBits bits;
        LockSurfaceBits(s, &bits);
        DrawLine(&bits, x + 200, y + 15, x + 200, y + 100, 255);
        DrawLine(&bits, x + 10, y + 85, x + 195, y + 85, 255);
        DrawLine(&bits, x + 5, y + 110, x + 395, y + 110, 255);
    }
    PanelText out(s);
    if (!out.Ok())
        return;
    const int32_t y0 = y + 15;
    struct Line {
        int row;
        UINT label;
        int dy;
    };
    // The offsets count from y0, 15 pixels down. The transit balance at 75 thus lands at y + 90,
    // just under the short line at y + 85 that closes the two transit rows like a sum.
    constexpr Line kLeft[] = {{kIncomeTax, 1417, 0},
                              {kBusinessTax, 1418, 15},
                              {kTransitIncome, 1424, 40},
                              {kTransitSpending, 1425, 55},
                              {kTransitBalance, 1426, 75}};
    constexpr Line kRight[] = {{kEducation, 1419, 0},
                               {kHealth, 1420, 15},
                               {kFire, 1421, 30},
                               {kPolice, 1422, 45},
                               {kPublic, 1423, 60}};
    for (const Line& l : kLeft) {
        out.PutId(x + 10, y0 + l.dy, l.label);
        out.Amount(x + 125, y0 + l.dy, YearSoFar(l.row));
        out.Amount(x + 195, y0 + l.dy, Estimate(l.row));
    }
    for (const Line& l : kRight) {
        out.PutId(x + 210, y0 + l.dy, l.label);
        out.Amount(x + 325, y0 + l.dy, YearSoFar(l.row));
        out.Amount(x + 395, y0 + l.dy, Estimate(l.row));
    }
    out.PutId(x + 150, y0 + 100, 1427);
    out.Amount(x + 325, y0 + 100, YearSoFar(kBalance));
    out.Amount(x + 395, y0 + 100, Estimate(kBalance));
    out.PutId(x + 150, y0 + 120, 1428);
    out.Amount(x + 325, y0 + 120, YearSoFar(kFunds));
    out.PutId(x + 330, y0 + 120, 1429);
}

void FinancePanel::Draw800(int32_t x, int32_t y) {
    LPDIRECTDRAWSURFACE s = GetSurface();
    {
        SurfaceBits bits;
        LockSurfaceBits(s, &bits);
        DrawLine(&bits, x + 145, y, x + 145, y + 100, 255);
        DrawLine(&bits, x + 5, y + 105, x + 285, y + 105, 255);
    }
    PanelText out(s);
    if (!out.Ok())
        return;
    struct Line {
        int row;
        UINT label;
        int dy;
    };
    // The narrow layout stacks the estimate 12 pixels below the year's amount, so a row takes 26
    // pixels. Transit shrinks to its balance, and fire and police share a row, which keeps the
    // right side to four rows above the line at y + 105.
    constexpr Line kLeft[] = {{kIncomeTax, 1417, 0}, {kBusinessTax, 1418, 26}, {kTransitBalance, 1426, 52}};
    constexpr Line kRight[] = {
        {kEducation, 1430, 0}, {kHealth, 1431, 26}, {kFireAndPolice, 1432, 52}, {kPublic, 1433, 78}};
    for (const Line& l : kLeft) {
        out.PutId(x + 10, y + l.dy, l.label);
        out.Amount(x + 130, y + l.dy, YearSoFar(l.row));
        out.Amount(x + 130, y + l.dy + 12, Estimate(l.row));
    }
    for (const Line& l : kRight) {
        out.PutId(x + 155, y + l.dy, l.label);
        out.Amount(x + 275, y + l.dy, YearSoFar(l.row));
        out.Amount(x + 275, y + l.dy + 12, Estimate(l.row));
    }
    out.PutId(x + 10, y + 110, 1427);
    out.Amount(x + 130, y + 110, YearSoFar(kBalance));
    out.Amount(x + 130, y + 122, Estimate(kBalance));
    out.PutId(x + 145, y + 110, 1428);
    int32_t step = 3;
    char funds[96];
    const char* unit = LoadStringBuf(1429, 2);
    // Amount and unit are joined into one string so that both end at the same right edge. A unit
    // string that fails to load leaves just the amount.
    std::snprintf(funds, sizeof funds, "%s %s",
                  NumberFormat::FormatMoney(YearSoFar(kFunds) * 10000.0f, &step, 0), unit ? unit : "");
    out.Align(TA_RIGHT);
    out.Put(x + 260, y + 122, funds);
}
