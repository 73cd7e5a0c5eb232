/*
 * Links six sliders to the rate figures in the census and shows what they do to the year's money.
 * The constructor places the sliders by the census rates and then draws the page. Afterwards each
 * slider message goes to OnCommand, which writes the new rate into the census and then refreshes
 * the caption, the estimates and, for a tax, its note. The estimates and the yearly tax are
 * computed from the census and not from the sliders, so the rate has to be stored before they are
 * refreshed.
 */
#include "game/stats/FinanceReport.h"
#include "game/stats/StatWell.h"

#include "game/stats/StatLabel.h"
#include "game/stats/StatSlider.h"
#include "host/Release.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/StringResources.h"
#include "simulation/CityLevel.h"
#include "simulation/economy/MapAction.h"
#include "ui/controls/TextLabel.h"
#include "world/CensusData.h"

#include <cmath>
#include <new>

namespace {

constexpr int32_t kSliderY[FinanceReport::kSliders] = {70, 120, 220, 280, 340, 400};
constexpr UINT kSliderCaption[FinanceReport::kSliders] = {1602, 1603, 1604, 1605, 1606, 1607};
// The rate series are consecutive, and SliderEstimate counts on it: it reads the rate of a service
// slider as 42 + slider.
constexpr int kSliderSeries[FinanceReport::kSliders] = {42, 43, 44, 45, 46, 47};
// The table row each slider's estimate stands in.
constexpr int kSliderRow[FinanceReport::kSliders] = {0, 1, 3, 4, 5, 6};
// The steps of 30 after rows 2 and 8 leave room for the rules that Draw puts at y 290 and 420.
constexpr int32_t kRowY[FinanceReport::kRows] = {230, 250, 270, 300, 320, 340, 360, 380, 400, 430, 450};
constexpr int32_t kEstimateRight = 590;
// The five pieces of the scroll-bar skin: track, thumb, the track's end, the two arrows.
constexpr int32_t kSkinStyle[20] = {0,   0,  247, 10, 247, 0,  277, 10, 277, 0,
                                    307, 10, 307, 0,  363, 10, 363, 0,  419, 10};
// Indexed by the result of CommentIndex, not by the slider position.
constexpr int kCommentColour[6] = {255, 194, 194, 194, 137, 28};
// Maps the steps 0 to 5 of the rate to a comment. Comment 0 is missing here, as CommentIndex
// returns it directly for city levels above 4.
constexpr int kCommentTable[6] = {1, 1, 2, 3, 4, 5};

// Column 0 is the current figure and column 1 the year so far, as CalcYear uses them.
float V(int series, int column = 0) {
    return Census.values[series][column];
}

bool IsTax(int slider) {
    return slider < 2;
}

// Census amounts are in units of 10000, so 2.5 is formatted as 25000.
const char* Money(double amount) {
    int32_t step = 1;
    return NumberFormat::FormatMoney(static_cast<float>(amount * 10000.0), &step, 0);
}

} // namespace

FinanceReport::FinanceReport(LPDIRECTDRAWSURFACE p, uint16_t id, Control* parent)
    : AdviserScreen(p, 1, id, parent) {
    LPDIRECTDRAWSURFACE skin = InterfacePictures[HScrollPicture];
    for (int i = 0; i < kSliders; ++i) {
        const int32_t y = kSliderY[i];
        const RECT r{50, y, 180, y + 15};
        captions[i] = new (std::nothrow) StatLabel(&r, nullptr, this);
        sliders[i] =
            new (std::nothrow) StatSlider(50, y + 20, 130, skin, kSkinStyle, static_cast<uint16_t>(i), this);
        if (!sliders[i])
            continue;
        // Tax positions are tenths of a percent, so the first slider runs from 4.0 % to 9.0 % and
        // the second from 2.0 % to 7.0 %. The other sliders count whole percent.
        if (IsTax(i))
            sliders[i]->SetRange(i == 0 ? 40 : 20, i == 0 ? 90 : 70, 1, 5);
        else
            sliders[i]->SetRange(0, 100, 1, 1);
        sliders[i]->SetPos(PositionFromValue(i, V(kSliderSeries[i])), 1);
    }
    // Each estimate label lies on the table cell that Draw prints in its row, so a moved slider
    // can refresh that one number without a new Draw. Slider 2, for example, belongs to row 3 at y
    // 300.
    for (int i = 0; i < kSliders; ++i) {
        const int32_t y = kRowY[kSliderRow[i]];
        const RECT r{kEstimateRight - 100, y, kEstimateRight, y + 15};
        estimates[i] = new (std::nothrow) StatLabel(&r, nullptr, this);
        if (estimates[i])
            estimates[i]->alignment = TA_RIGHT;
    }
    {
        const RECT r{kEstimateRight - 100, kRowY[9], kEstimateRight, kRowY[9] + 15};
        balance = new (std::nothrow) StatLabel(&r, nullptr, this);
        if (balance)
            balance->alignment = TA_RIGHT;
    }
    for (int i = 0; i < 2; ++i) {
        const int32_t y = i == 0 ? 70 : 120;
        notes[i] = new (std::nothrow) TextLabel(200, y, 620, y + 40, 0, this);
        if (notes[i]) {
            notes[i]->SetFont(SmallFont);
            notes[i]->SetStyle(static_cast<uint32_t>(UiColorTable[15]), statwell::kWell, 0, 1);
        }
    }
    Draw();
}

FinanceReport::~FinanceReport() {
    for (TextLabel*& n : notes)
        SafeDelete(n);
    SafeDelete(balance);
    for (StatLabel*& e : estimates)
        SafeDelete(e);
    for (int i = 0; i < kSliders; ++i) {
        SafeDelete(sliders[i]);
        SafeDelete(captions[i]);
    }
}

int32_t FinanceReport::MonthsLeft() {
    // Months have 30 days here. Date 95 lies in month 95 / 30 = 3, counted from 0, which leaves 12
    // - 3 = 9.
    return 12 - static_cast<int32_t>((GameDate / 30) % 12);
}

// Taxes are cut to a tenth of a percent and budgets rounded to a whole one: a tax of 0.0455 gives
// 45, a budget of 0.456 gives 46. ValueFromPosition is the way back, and the two must use the same
// units.
int32_t FinanceReport::PositionFromValue(int slider, float value) {
    if (IsTax(slider))
        return static_cast<int32_t>(value * 1000.0f);
    return static_cast<int32_t>(value * 100.0f + 0.5f);
}

float FinanceReport::ValueFromPosition(int slider, int32_t position) {
    if (IsTax(slider))
        return static_cast<float>(position * 0.1 * 0.01);
    return static_cast<float>(position * 0.01);
}

int FinanceReport::CommentIndex(int slider, int32_t position) {
    if (TheCityLevel.level > 4)
        return 0;
    // Adding 0.9 before the cut rounds a started percent up. For slider 0, position 75 gives 8.4,
    // cut to 8, less 4 is step 4 and so comment 4; position 70 gives 7.9, cut to 7, and so comment
    // 3.
    const int p = static_cast<int>(position * 0.1 + 0.9);
    int i = p - (slider == 0 ? 4 : 2);
    if (i < 0)
        i = 0;
    if (i > 5)
        i = 5;
    return kCommentTable[i];
}

// The result is one month's tax in census units: SliderEstimate multiplies it by the months left,
// and WriteNote by 12 months times 10000 = 120000.
double FinanceReport::YearlyTax(int slider) {
    if (slider == 0)
        return static_cast<double>(V(11)) * V(42);
    return (TheMapAction.CalcCommerceTaxBase() + TheMapAction.CalcIndustryTaxBase()) * V(43);
}

// Adds to the year so far what the current rate brings or costs in the months left, so a change of
// rate acts only on the rest of the year. With 400 so far, a base of 100, a rate of 0.5 and 3
// months left, a service comes to 400 + 150 = 550.
double FinanceReport::SliderEstimate(int slider) {
    const double r = MonthsLeft();
    switch (slider) {
    case 0:
        return V(33, 1) + static_cast<double>(V(11)) * V(42) * r;
    case 1:
        return V(34, 1) + YearlyTax(1) * r;
    case 2:
    case 3:
    case 4:
    case 5: {
        const int s = 34 + slider;
        return V(s, 1) + static_cast<double>(V(s)) * V(42 + slider) * r;
    }
    // Any other number, such as the kSliders that UpdateEstimate passes, gives the balance by the
    // same sum as row 9 of CalcYear.
    default:
        return (static_cast<double>(V(32)) + V(41)) * 12.0;
    }
}

void FinanceReport::CalcYear(float current[kRows], float estimate[kRows]) {
    const double r = MonthsLeft();
    constexpr int kSeries[kRows] = {33, 34, 35, 36, 37, 38, 39, 26, 40, 32, 31};
    for (int row = 0; row < kRows; ++row) {
        const int s = kSeries[row];
        current[row] = V(s, 1);
        double e = static_cast<double>(V(s)) * 12.0;
        // Rows 3 to 6 are the budgets of sliders 2 to 5, so 41 + row is the rate series 44 to 47.
        // The formula is that of SliderEstimate and must change with it.
        if (row >= 3 && row <= 6)
            e = static_cast<double>(V(s)) * V(41 + row) * r + V(s, 1);
        else if (row == 9)
            e = (static_cast<double>(V(32)) + V(41)) * 12.0;
        else if (row == 10)
            e = V(31, 1);
        estimate[row] = static_cast<float>(e);
    }
}

void FinanceReport::UpdateEstimate(int slider) {
    if (slider >= 0 && slider < kSliders && estimates[slider])
        estimates[slider]->SetText(Money(SliderEstimate(slider)));
    // The balance is refreshed on each call, also when the slider number is out of range or its
    // label is null.
    if (balance)
        balance->SetText(Money(SliderEstimate(kSliders)));
}

void FinanceReport::WriteCaption(int slider) {
    if (!sliders[slider] || !captions[slider])
        return;
    const int32_t p = sliders[slider]->GetPos();
    const char* name = LoadStringBuf(kSliderCaption[slider], 2);
    if (IsTax(slider))
        Printf(captions[slider], "%s = %.1f%%", name ? name : "", p * 0.1);
    else
        Printf(captions[slider], "%s = %d%%", name ? name : "", p);
}

void FinanceReport::WriteNote(int slider) {
    TextLabel* note = notes[slider];
    if (!note || !sliders[slider])
        return;
    note->Redraw();
    int32_t step = 2;
    char yearly[96];
    std::snprintf(yearly, sizeof yearly, "%s%s",
                  NumberFormat::FormatMoney(static_cast<float>(YearlyTax(slider) * 120000.0), &step, 0),
                  NumberFormat::GetUnitName(2));
    const char* format = LoadStringBuf(1624, 2);
    char line[160];
    std::snprintf(line, sizeof line, format ? format : "%s", yearly);
    note->Printf("%s", line);
    // The comment number picks both colour and text: comment 4 of the first tax is string 1629 in
    // colour 137. Each tax has six texts in a row, from 1625 and from 1631.
    const int k = CommentIndex(slider, sliders[slider]->GetPos());
    const char* comment = LoadStringBuf(static_cast<UINT>((slider == 0 ? 1625 : 1631) + k), 2);
    note->Printf("\n~%dd%s", kCommentColour[k], comment ? comment : "");
}

int FinanceReport::OnCommand(WORD id, LPARAM) {
    if (id >= kSliders || !sliders[id])
        return 1;
    WriteCaption(id);
    // Stored before the estimate and the note are written, as both read the rate back from the
    // census; in the other order they would show the previous rate.
    Census.values[kSliderSeries[id]][0] = ValueFromPosition(id, sliders[id]->GetPos());
    UpdateEstimate(id);
    // There are only two notes, so this test also keeps the index within the array.
    if (IsTax(id))
        WriteNote(id);
    return 1;
}

void FinanceReport::Draw() {
    AdviserScreen::Draw();
    // The controls first: an empty label restores the page under it.
    childList.RedrawAll();
    float current[kRows], estimate[kRows];
    CalcYear(current, estimate);
    ScreenText out(surface);
    if (out.Ok()) {
        out.TitleId(5, 1601, Width());
        out.PutId(50, 40, 1622);
        out.PutId(50, 190, 1623);
        // The caption labels are created empty, so Draw writes the same wording onto the page
        // itself; it has to match WriteCaption.
        for (int i = 0; i < kSliders; ++i) {
            if (!sliders[i])
                continue;
            const int32_t p = sliders[i]->GetPos();
            const char* name = LoadStringBuf(kSliderCaption[i], 2);
            if (IsTax(i))
                out.Printf(50, kSliderY[i], "%s = %.1f%%", name ? name : "", p * 0.1);
            else
                out.Printf(50, kSliderY[i], "%s = %d%%", name ? name : "", p);
        }
        out.Align(TA_RIGHT);
        out.PutId(310, 200, 1619);
        out.PutId(450, 200, 1620);
        out.PutId(590, 200, 1621);
        for (int row = 0; row < kRows; ++row) {
            out.PutId(310, kRowY[row], static_cast<UINT>(1608 + row));
            out.Put(450, kRowY[row], Money(current[row]));
            // Row 10 has no yearly estimate to show: CalcYear only repeats its current figure
            // there.
            if (row != 10)
                out.Put(kEstimateRight, kRowY[row], Money(estimate[row]));
        }
    }
    SurfaceBits bits;
    LockSurfaceBits(surface, &bits);
    for (int32_t y : {220, 290, 420})
        DrawLine(&bits, 250, y, 600, y, 255);
    for (int32_t x : {335, 475})
        DrawLine(&bits, x, 195, x, 465, 255);
    WriteNote(0);
    WriteNote(1);
}
