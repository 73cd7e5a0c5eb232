/*
 * Shows eight city figures as horizontal bars, each with its percentage and, where it fits, a mark
 * for the target. Draw walks the row table and gives DrawRow the newest census value of each
 * series; DrawRow resolves the target through Target and, for the three drill rows, the number of
 * icons through DrillIcons. The icon surface is loaded once by the constructor and belongs to the
 * panel until the destructor releases it.
 */
#include "game/subpanels/IndicatorChartPanel.h"

#include "game/stats/AdviserScreen.h"
#include "host/Release.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/ImagePack.h"
#include "platform/text/StringResources.h"
#include "simulation/economy/EconomySeams.h"
#include "world/CensusData.h"

#include <algorithm>

namespace {

constexpr int kBackground = 161;

struct Row {
    UINT label;
    int series;
    float target;
    int kind;
};
constexpr Row kRowTable[IndicatorChartPanel::kRows] = {
    {1409, 4, -1.0f, 0},
    {1410, 5, -2.0f, CensusData::kMedicalDrill},
    {1411, 8, -3.0f, CensusData::kFireDrill},
    {1412, 9, -4.0f, CensusData::kPoliceDrill},
    {1413, 6, 0.03f, 0},
    {1414, 7, 0.1f, 0},
    {1415, 10, 0.0f, 0},
    {1416, 25, 4.0f, 0},
};

int IconRow(int kind) {
    return kind == CensusData::kMedicalDrill ? 0 : kind == CensusData::kFireDrill ? 1 : 2;
}

} // namespace

IndicatorChartPanel::IndicatorChartPanel(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t, uint16_t id,
                                         Control* owner)
    : SubPanel(l, t, r, b, id, owner) {
    // If no icons can be loaded, the bars still work, because DrawRow checks the surface first.
    // The colour key requested here is what the keyed blit relies on.
    if (MasterIFC) {
        DDSURFACEDESC desc{};
        drillIcons = MasterIFC->LoadSurface("演習.bmp", &desc, DDSD_CKSRCBLT,
                                            DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    }
}

IndicatorChartPanel::~IndicatorChartPanel() {
    SafeRelease(drillIcons);
}

void IndicatorChartPanel::Show() {
    Control::Show();
    month.last = -1;
}

int IndicatorChartPanel::DrillIcons(int kind) {
    // One icon for each full ten points missing from 100: 73 gives 2 icons, 100 gives none.
    return (100 - DrillEffectPercent(kind)) / 10;
}

float IndicatorChartPanel::Target(float stored) {
    if (stored > 0.0f)
        return stored;
    const int entry = static_cast<int>(-stored);
    return entry >= 0 && entry < 5 ? CityTargets[entry] : 0.0f;
}

void IndicatorChartPanel::Draw() {
    if (!month.Due())
        return;
    LPDIRECTDRAWSURFACE s = GetSurface();
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    const int32_t W = Width(), H = Height();
    FillSurfaceRect(s, x, y, x + W, y + H, kBackground);
    // Eight rows share nine parts, which leaves about half a row free above and below.
    const int32_t r = H / 9;
    for (int k = 0; k < kRows; ++k) {
        const Row& row = kRowTable[k];
        DrawRow(s, x + 20, y + r / 2 + r * k, W - 40, r - 2, row.label, Census.values[row.series][0],
                row.target, row.kind);
    }
}

void IndicatorChartPanel::DrawRow(LPDIRECTDRAWSURFACE s, int x, int y, int w, int h, UINT label, float value,
                                  float target, int kind) {
    {
        // The text has its own block so that the DC is released before the fills and blits below,
        // which DirectDraw refuses while one is held.
        ScreenText out(s);
        if (out.Ok()) {
            SelectClipRgn(out.dc, FullScreenRegion);
            SetBkColor(out.dc, PaletteIndexToRGB(kBackground));
            out.PutId(x, y, label);
            out.Align(TA_RIGHT);
            out.Printf(x + w, y, "%d%%", static_cast<int>(value * 100.0f));
        }
    }
    // Leaves 60 pixels for the label and 30 for the percentage; a panel too narrow for a bar shows
    // just the text.
    const int bx = x + 60, ex = x + w - 30, L = ex - bx;
    if (L <= 0)
        return;
    FillSurfaceRect(s, bx, y, ex, y + h, UiColorTable[8]);
    // A value past the bar's ends (a mood above 1, a negative balance) stops at the bar.
    const int filled = std::clamp(static_cast<int>(value * static_cast<float>(L)), 0, L);
    if (filled > 0)
        FillSurfaceRect(s, bx, y, bx + filled, y + h, UiColorTable[12]);
    const int tx = bx + static_cast<int>(Target(target) * static_cast<float>(L));
    // The two-pixel mark is drawn only if it fits wholly inside the bar, so a target of 0 shows
    // none.
    if (tx - 1 >= bx && tx + 1 <= ex)
        FillSurfaceRect(s, tx - 1, y, tx + 1, y + h, UiColorTable[1]);
    if (kind == 0 || !drillIcons)
        return;
    const int n = DrillIcons(kind), k = IconRow(kind);
    for (int j = 0; j < n; ++j) {
        const RECT source{0, 12 * k, 12, 12 * k + 12};
        RECT dest{bx + 5 + 16 * j, y + (h - 12) / 2, bx + 5 + 16 * j + 12, y + (h - 12) / 2 + 12};
        s->Blt(&dest, drillIcons, &source, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
    }
}
