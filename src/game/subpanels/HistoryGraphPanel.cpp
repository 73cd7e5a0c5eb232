/*
 * Turns the two checked buttons into a series and a period, gathers the matching census values and
 * plots them. The button ids carry the choice: Draw hands them to CollectValues and GetUnit, which
 * fill the value buffer and pick the scale for DrawHistoryGraph. Ids that match no figure or
 * period end in a unit or ring size of 0, and the graph area then stays empty. Setting month.last
 * to -1 is how the panel asks for a repaint before the month changes.
 */
#include "game/subpanels/HistoryGraphPanel.h"

#include "game/stats/RingHistory.h"
#include "host/Release.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/text/StringResources.h"
#include "ui/controls/RadioButton.h"
#include "world/CensusData.h"

#include <algorithm>
#include <new>

namespace {

constexpr int kBackground = 161;

struct Figure {
    int series;
    float factor;
    float unit;
};
// Indexed by figure button id minus kFirstFigure, so the order must match the buttons and their
// captions. The factor is applied to the census value, and the unit is the scale step after that:
// a stored 250000 in series 1 becomes 25, on a scale stepping by 20.
constexpr Figure kFigureTable[HistoryGraphPanel::kFigures] = {
    {31, 1.0f, 100000.0f}, {32, 1.0f, 10000.0f}, {1, 0.0001f, 20.0f},  {2, 0.0001f, 20.0f},
    {3, 0.0001f, 20.0f},   {10, 100.0f, 100.0f}, {25, 100.0f, 100.0f},
};

} // namespace

HistoryGraphPanel::HistoryGraphPanel(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t start, uint16_t id,
                                     Control* owner)
    : SubPanel(l, t, r, b, id, owner) {
    const int32_t W = Width(), H = Height();
    figureGroup = new (std::nothrow) RadioGroup(this);
    periodGroup = new (std::nothrow) RadioGroup(this);
    for (int i = 0; i < kFigures; ++i) {
        // Four buttons to a row, the rest 16 pixels lower: figure 5 goes in the second column at H
        // - 21.
        const int32_t x = 5 + (i % 4) * (W / 4), y = H - 37 + (i / 4) * 16;
        const RECT rect{x, y, x + 40, y + 20};
        figureButtons[i] =
            new (std::nothrow) TextRadioButton(&rect, LoadStringBuf(static_cast<UINT>(1434 + i), 1),
                                               static_cast<uint16_t>(kFirstFigure + i), figureGroup, this, 1);
        if (figureButtons[i])
            figureButtons[i]->SetFont(SmallFont);
    }
    for (int i = 0; i < 3; ++i) {
        const int32_t y = 2 + i * (H / 7);
        const RECT rect{3, y, 43, y + 20};
        periodButtons[i] =
            new (std::nothrow) TextRadioButton(&rect, LoadStringBuf(static_cast<UINT>(1441 + i), 1),
                                               static_cast<uint16_t>(kFirstPeriod + i), periodGroup, this, 1);
        if (periodButtons[i])
            periodButtons[i]->SetFont(SmallFont);
    }
    // A start of 0x0203 means figure 3 and period 2. An index out of range, or a button that could
    // not be allocated, leaves its group without a check from here.
    const uint32_t f = start & 0xFF, p = (start >> 8) & 0xFF;
    if (f < kFigures && figureButtons[f]) {
        figureButtons[f]->quiet = 1;
        figureButtons[f]->SetChecked(1);
        figureButtons[f]->quiet = 0;
    }
    if (p < 3 && periodButtons[p]) {
        periodButtons[p]->quiet = 1;
        periodButtons[p]->SetChecked(1);
        periodButtons[p]->quiet = 0;
    }
    month.last = -1;
}

HistoryGraphPanel::~HistoryGraphPanel() {
    // The buttons were built with a pointer to their group, so they are deleted before the groups.
    for (TextRadioButton*& button : figureButtons)
        SafeDelete(button);
    for (TextRadioButton*& button : periodButtons)
        SafeDelete(button);
    SafeDelete(figureGroup);
    SafeDelete(periodGroup);
}

void HistoryGraphPanel::Show() {
    Control::Show();
    month.last = -1;
}

// Figure id 4098 with period id 8193 gives 2 | 1 << 8, which is 258. A missing group or an id
// outside its range counts as index 0, so the result can always be passed back as a start value.
uint32_t HistoryGraphPanel::Choice() const {
    uint32_t value = 0;
    const uint16_t f = figureGroup ? figureGroup->GetSelected() : 0;
    if (f >= kFirstFigure && f < kFirstFigure + kFigures)
        value = f - kFirstFigure;
    const uint16_t p = periodGroup ? periodGroup->GetSelected() : 0;
    if (p >= kFirstPeriod && p < kFirstPeriod + 3)
        value |= static_cast<uint32_t>(p - kFirstPeriod) << 8;
    return value;
}

int HistoryGraphPanel::OnCommand(WORD id, LPARAM code) {
    const bool ours =
        (id >= kFirstFigure && id <= kFirstFigure + 9) || (id >= kFirstPeriod && id < kFirstPeriod + 3);
    if (ours && (code & 0xFFFF) == 1) {
        // The month has not changed, so without this reset the new choice would not appear until
        // the next one.
        month.last = -1;
        SendChoice(static_cast<LPARAM>(Choice()));
    }
    return 1;
}

// Only the id is checked; the column must already be valid for the census table.
float HistoryGraphPanel::FigureValue(uint16_t figureId, int column) {
    const int i = figureId - kFirstFigure;
    if (i < 0 || i >= kFigures)
        return 0.0f;
    return Census.values[kFigureTable[i].series][column] * kFigureTable[i].factor;
}

void HistoryGraphPanel::GetUnit(uint16_t figureId, float* unit, int* kind) {
    const int i = figureId - kFirstFigure;
    if (i < 0 || i >= kFigures) {
        *unit = 0.0f;
        *kind = 0;
        return;
    }
    *unit = kFigureTable[i].unit;
    *kind = 1;
}

// The size is cleared first, so an unknown period id leaves 0 there as well as returning no
// values.
int32_t HistoryGraphPanel::CollectValues(uint16_t figureId, uint16_t periodId, int32_t* ringSize) {
    *ringSize = 0;
    const int period = periodId - kFirstPeriod;
    if (period < 0 || period > 2)
        return 0;
    const CensusRing& ring = Census.rings[period];
    *ringSize = ring.divisor;
    // CollectRing supplies the column numbers and the lambda turns each into the scaled figure.
    // PeriodsPlayed counts its periods from 1, hence the + 1.
    return CollectRing(
        ring, PeriodsPlayed(period + 1), [figureId](int32_t column) { return FigureValue(figureId, column); },
        values);
}

void HistoryGraphPanel::Draw() {
    if (!month.Due())
        return;
    LPDIRECTDRAWSURFACE s = GetSurface();
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    const int32_t W = Width(), H = Height();
    FillSurfaceRect(s, x, y, x + W, y + H, kBackground);
    {
        SurfaceBits bits;
        LockSurfaceBits(s, &bits);
        DrawLine(&bits, x, y + H - 40, x + W - 1, y + H - 40, 255);
        DrawLine(&bits, x + 69, y, x + 69, y + H - 40, 255);
    }
    int32_t ringSize = 0;
    const uint16_t figure = figureGroup ? figureGroup->GetSelected() : 0;
    const uint16_t period = periodGroup ? periodGroup->GetSelected() : 0;
    const int32_t count = CollectValues(figure, period, &ringSize);
    float unit = 0.0f;
    int kind = 0;
    GetUnit(figure, &unit, &kind);
    const RECT graph{x + 70, y, x + W, y + H - 40};
    DrawHistoryGraph(s, &graph, values, ringSize, count, unit, kind);
    // The fill above has wiped the buttons, so they are painted again here, after the graph.
    for (TextRadioButton* button : figureButtons)
        if (button)
            button->Draw();
    for (TextRadioButton* button : periodButtons)
        if (button)
            button->Draw();
}

void DrawHistoryGraph(LPDIRECTDRAWSURFACE surface, const RECT* rect, const float* values, int32_t ringSize,
                      int32_t count, float unit, int kind) {
    // Written as a negated comparison so that a NaN unit is turned away too.
    if (kind != 1 || ringSize <= 0 || !(unit > 0.0f) || count <= 0)
        return;
    const int32_t G = rect->bottom - rect->top - 2;
    // Half the width of a slot, so that points sit in slot centres: 240 pixels and 12 slots give
    // 10, and points at 10, 30, 50 and so on. A partly filled ring leaves the right side empty.
    const float h = static_cast<float>(rect->right - rect->left) / static_cast<float>(2 * ringSize);
    // Both extremes start at 0, which keeps the zero level on the scale even if all values lie far
    // above it.
    float maxV = 0.0f, minV = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        maxV = std::max(maxV, values[i]);
        minV = std::min(minV, values[i]);
    }
    // Dropping the fraction and adding one puts the top strictly above the highest value: with a
    // unit of 20, 25 gives 40 and 40 gives 60. Below zero it mirrors this, so -5 gives -20. The
    // range is therefore at least one unit and can be divided by.
    const float top = static_cast<float>(static_cast<int32_t>(maxV / unit) + 1) * unit;
    const float bottom =
        minV < 0.0f ? static_cast<float>(static_cast<int32_t>(minV / unit) - 1) * unit : 0.0f;
    const float range = top - bottom;
    // Height of the zero level above the bottom edge in pixels. With top 40, bottom -20 and G = 90
    // it is 30, and a value of 25 is then plotted 67 pixels up.
    const float z = -bottom / range * static_cast<float>(G);
    SurfaceBits bits;
    if (!LockSurfaceBits(surface, &bits))
        return;
    auto px = [&](int32_t i) { return rect->left + static_cast<int32_t>(static_cast<float>(2 * i + 1) * h); };
    auto py = [&](int32_t i) {
        return rect->bottom - static_cast<int32_t>(values[i] / range * static_cast<float>(G) + z);
    };
    // Stops one short, since each step joins a value to its successor; a single value gets no
    // line.
    for (int32_t i = 0; i + 1 < count; ++i)
        DrawLine(&bits, px(i), py(i), px(i + 1), py(i + 1), 255);
    if (bottom != 0.0f) {
        const int32_t zy = rect->bottom - static_cast<int32_t>(z);
        DrawLine(&bits, rect->left, zy, rect->right - 1, zy, 237);
    }
    for (int32_t i = 0; i < count; ++i)
        FillSurfaceRect(surface, px(i) - 2, py(i) - 2, px(i) + 3, py(i) + 3, 255);
}
