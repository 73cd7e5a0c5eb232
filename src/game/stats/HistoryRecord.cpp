/*
 * Charts one chosen figure over one chosen period, both picked with radio buttons. OnCommand
 * stores the figure or selects the census ring, writes the choice back through the caller's
 * pointers and calls Draw. Draw collects the ring's values through FigureValue, which scales each
 * one, and takes the matching step and unit from GetScale. Until a period message has set the
 * ring, Draw only restores the page in the chart's place.
 */
#include "game/stats/HistoryRecord.h"

#include "game/stats/LineChart.h"
#include "game/stats/RingHistory.h"
#include "host/Release.h"
#include "platform/StartupObjects.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/StringResources.h"
#include "ui/controls/RadioButton.h"
#include "world/CensusData.h"

#include <new>

namespace {

// How one figure is read and shown. FigureValue uses the first three fields and GetScale the last
// two, so a change of scaling needs the fitting step and unit as well.
struct Figure {
    int series;
    // Applied before any scaling: a rate of 0.07 with factor 100 is charted as 7.
    float factor;
    int scale; // 0 none, 1 Scale at step 2, 2 ScaleMoney at step 3, 3 ScaleMoney at step 2
    float step;
    UINT unit; // 0 none
};

// The index is the figure number. It is also the button's id, the place in kFigurePlace, the
// offset from strings 1752 and 300, and the remembered choice, so rows can't be moved here alone.
constexpr Figure kFigureTable[HistoryRecord::kFigures] = {
    {1, 1.0f, 1, 100.0f, 1779},       {2, 1.0f, 0, 10000.0f, 0},        {3, 1.0f, 0, 10000.0f, 0},
    {4, 100.0f, 0, 100.0f, 1775},     {5, 100.0f, 0, 100.0f, 1775},     {8, 100.0f, 0, 100.0f, 1775},
    {9, 100.0f, 0, 100.0f, 1775},     {10, 100.0f, 0, 100.0f, 1775},    {6, 100.0f, 0, 100.0f, 1775},
    {7, 100.0f, 0, 100.0f, 1775},     {42, 100.0f, 0, 20.0f, 1775},     {43, 100.0f, 0, 20.0f, 1775},
    {31, 10000.0f, 2, 1000.0f, 1781}, {32, 10000.0f, 3, 1000.0f, 1780}, {33, 10000.0f, 3, 5000.0f, 1780},
    {34, 10000.0f, 3, 5000.0f, 1780}, {36, 10000.0f, 3, 1000.0f, 1780}, {37, 10000.0f, 3, 1000.0f, 1780},
    {38, 10000.0f, 3, 1000.0f, 1780}, {39, 10000.0f, 3, 1000.0f, 1780}, {26, 10000.0f, 3, 1000.0f, 1780},
    {35, 10000.0f, 3, 1000.0f, 1780}, {40, 10000.0f, 3, 1000.0f, 1780},
};

constexpr POINT kFigurePlace[HistoryRecord::kFigures] = {
    {20, 360},  {20, 384},  {20, 408},  {120, 360}, {120, 384}, {120, 408}, {120, 432}, {220, 360},
    {220, 384}, {220, 408}, {220, 432}, {220, 456}, {320, 360}, {320, 384}, {320, 408}, {320, 432},
    {420, 360}, {420, 384}, {420, 408}, {420, 432}, {420, 456}, {520, 360}, {520, 384}};

// In creation order: the ten-year ring first. The remembered period is the index in this order.
constexpr uint16_t kPeriodIds[3] = {HistoryRecord::kHundredYears, HistoryRecord::kTenYears,
                                    HistoryRecord::kYear};
constexpr UINT kPeriodText[3] = {1443, 1442, 1441};
// Same order as kPeriodIds, which puts the first button made at the bottom and the last one at the
// top.
constexpr int32_t kPeriodY[3] = {408, 384, 360};

} // namespace

HistoryRecord::HistoryRecord(LPDIRECTDRAWSURFACE p, uint32_t* f, uint32_t* period, uint16_t id,
                             Control* parent)
    : AdviserScreen(p, 1, id, parent), rememberedFigure(f), rememberedPeriod(period) {
    {
        ScreenText out(surface);
        if (out.Ok())
            out.TitleId(5, 1751, Width());
    }
    // The groups come before the buttons, whose constructors take a pointer to them.
    figureGroup = new (std::nothrow) RadioGroup(this);
    periodGroup = new (std::nothrow) RadioGroup(this);
    for (int i = 0; i < kFigures; ++i) {
        const RECT r{kFigurePlace[i].x, kFigurePlace[i].y, kFigurePlace[i].x + 85, kFigurePlace[i].y + 22};
        figureButtons[i] =
            new (std::nothrow) TextRadioButton(&r, LoadStringBuf(static_cast<UINT>(1752 + i), 1),
                                               static_cast<uint16_t>(i), figureGroup, this, 1);
        if (figureButtons[i]) {
            figureButtons[i]->SetCaptionId(static_cast<UINT>(300 + i));
            figureButtons[i]->Draw();
        }
    }
    // A null pointer or a remembered number out of range falls back to the first button, so the
    // index stays within the array.
    const uint32_t chosenFigure = f && *f < kFigures ? *f : 0;
    if (figureButtons[chosenFigure])
        figureButtons[chosenFigure]->SetChecked(1);
    for (int i = 0; i < 3; ++i) {
        const RECT r{615, kPeriodY[i], 615 + 65, kPeriodY[i] + 22};
        periodButtons[i] = new (std::nothrow)
            TextRadioButton(&r, LoadStringBuf(kPeriodText[i], 1), kPeriodIds[i], periodGroup, this, 1);
        if (periodButtons[i])
            periodButtons[i]->Draw();
    }
    const uint32_t chosenPeriod = period && *period < 3 ? *period : 0;
    if (periodButtons[chosenPeriod])
        periodButtons[chosenPeriod]->SetChecked(1);
}

HistoryRecord::~HistoryRecord() {
    // The buttons go before the groups, as each was created with a pointer to its group.
    for (TextRadioButton*& b : figureButtons)
        SafeDelete(b);
    for (TextRadioButton*& b : periodButtons)
        SafeDelete(b);
    SafeDelete(figureGroup);
    SafeDelete(periodGroup);
}

// Gives the census value in the unit of the chart; a figure number out of range gives 0.
float HistoryRecord::FigureValue(int f, int column) {
    if (f < 0 || f >= kFigures)
        return 0.0f;
    const Figure& fig = kFigureTable[f];
    const float v = Census.values[fig.series][column] * fig.factor;
    // The step is fixed for each kind of scaling, because the unit text is fixed for the figure
    // too and has to fit all points of the line.
    int32_t step = 0;
    switch (fig.scale) {
    case 1:
        step = 2;
        return NumberFormat::Scale(v, &step);
    case 2:
        step = 3;
        return NumberFormat::ScaleMoney(v, &step);
    case 3:
        step = 2;
        return NumberFormat::ScaleMoney(v, &step);
    default:
        return v;
    }
}

void HistoryRecord::GetScale(int f, uint32_t* flags, float* step, const char** unit) {
    // A number out of range takes the first row. The unit ends up as an empty string when there is
    // none or it can't be loaded, so the chart never gets null.
    const Figure& fig = kFigureTable[f >= 0 && f < kFigures ? f : 0];
    *flags = chart::kLine | chart::kGrid | chart::kLabels;
    *step = fig.step;
    const char* text = fig.unit ? LoadStringBuf(fig.unit, 2) : nullptr;
    *unit = text ? text : "";
}

int HistoryRecord::OnCommand(WORD id, LPARAM value) {
    // Only messages whose low word is 1 count; others return 0 and leave the choice and the chart
    // as they are.
    if ((value & 0xFFFF) != 1)
        return 0;
    if (id < kFigures) {
        figure = id;
        if (rememberedFigure)
            *rememberedFigure = id;
    } else if (id >= kYear && id <= kHundredYears) {
        // 4096 the month ring, 4097 the year ring, 4098 the ten-year ring.
        const int ringNumber = 1 + (id - kYear);
        // Turns the id into the index used by kPeriodIds: 4098 gives 0 and 4096 gives 2. The
        // constructor reads it back in that order.
        if (rememberedPeriod)
            *rememberedPeriod = static_cast<uint32_t>(kHundredYears - id);
        ring = &Census.rings[ringNumber - 1];
        slots = ring->divisor;
        count = PeriodsPlayed(ringNumber);
    }
    Draw();
    return 1;
}

void HistoryRecord::Draw() {
    // Wipes the previous chart, which would otherwise show behind the new line.
    RestoreBackground(&chartRect);
    if (!ring)
        return;
    // The request is capped at kMaxValues, and count then takes the number that CollectRing
    // returns, so the chart draws just that many of its slots.
    count = CollectRing(
        *ring, count > kMaxValues ? kMaxValues : count,
        [this](int32_t column) { return FigureValue(figure, column); }, values);
    uint32_t flags = 0;
    float step = 0.0f;
    const char* unit = "";
    GetScale(figure, &flags, &step, &unit);
    DrawLineChart(surface, &chartRect, values, slots, count, step, flags, unit);
}
