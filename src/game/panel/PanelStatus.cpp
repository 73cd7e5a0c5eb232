/*
 * Draws the status strip of the command panel and explains its fields in tooltips. DrawStatus
 * wipes the text boxes, writes the four strings from StatusTexts through a GDI device context,
 * then paints two gauges from census series. FieldAt turns a point into a field number, and
 * StatusTipText takes that number, so the order of its rectangles and the cases of the switch must
 * stay in step. Positions come from the screen layout table, which both drawing and hit testing
 * read, so a changed entry moves them together.
 */
#include "game/panel/PanelStatus.h"

#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/StringResources.h"
#include "simulation/CityLevel.h"
#include "ui/controls/EditBox.h"
#include "world/CensusData.h"
#include "world/CityState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr int kPopulationSeries = 1;
constexpr int kFundsSeries = 31;
// The funds as they stand after this month's building, not as the last month closed them.
constexpr int kFundsColumn = 1;

// The table has one row for 800x600 and another for every other mode; entry numbers mean the same
// in both.
int32_t Layout(int entry) {
    return ScreenLayoutTable[Is800x600() ? 1 : 0][entry];
}

float Series(int s, int column = 0) {
    return Census.values[s][column];
}

std::string Text(unsigned number) {
    const char* s = LoadStringBuf(number, 1);
    return s ? s : "";
}

// The first snprintf only measures, the second writes into a string of exactly that size; the
// extra byte is the terminator's place that std::string already keeps. The loaded text may hold at
// most one conversion, a %s, because value is the only argument. A failed or empty format gives an
// empty string.
std::string Format1(unsigned number, const char* value) {
    const std::string format = Text(number);
    const int n = std::snprintf(nullptr, 0, format.c_str(), value);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0)
        std::snprintf(out.data(), out.size() + 1, format.c_str(), value);
    return out;
}

// Three outcomes, with equality as its own text: need above offer, need below offer, and both the
// same.
std::string Balance(float need, float offer) {
    return Text(need > offer ? 2005 : need < offer ? 2006 : 2007);
}

void Fill(LPDIRECTDRAWSURFACE s, int x1, int y1, int x2, int y2, int index) {
    const RECT r{x1, y1, x2, y2};
    ColorFill(s, index, &r);
}

void RightText(HDC dc, int x, int y, const char* text) {
    TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
}

} // namespace

// Day 400 gives "02.10.1901": 400 / 30 is 13, which is month 1 from zero and so 2; 400 % 30 is 10;
// 400 / 360 is one year after 1900. Dates within a month run from 0 to 29.
void PanelStatus::DateText(uint32_t day, char* out, size_t size) {
    const uint32_t month = (day / 30) % 12 + 1, date = day % 30, year = (day / 360 + 1900) % 9999;
    std::snprintf(out, size, "%02u.%02u.%04u", month, date, year);
}

void PanelStatus::GaugeWidths(int32_t W, float A, float B, float C, float D, int32_t* w1, int32_t* w2) {
    // The larger figure loses its fraction here, so two figures below 1 count as an empty gauge
    // and the division below never meets zero.
    const int64_t M = static_cast<int64_t>(std::max(A, B));
    if (M <= 0) {
        *w1 = *w2 = 0;
        return;
    }
    // With W 50, A 200, B 150, C 40 and D 60 the scale is 0.25: the surplus bar is 50 * 0.25 =
    // 12.5, cut to 12, and the shortfall bar is 40 * 0.25 = 10. The cap at W matters because of
    // the dropped fraction: A 1.9 against B 0 scales by 50 and would give 95.
    const double scale = static_cast<double>(W) / static_cast<double>(M);
    *w1 = static_cast<int32_t>(std::min<double>(W, std::trunc(std::fabs(A - B) * scale)));
    // The shortfall bar stays inside its gauge, never over the fields beside it.
    *w2 = static_cast<int32_t>(std::clamp<double>(std::trunc(std::min(C, D) * scale), -W, W));
}

// The figures arrive here as A, C, B, D but go to GaugeWidths as A, B, C, D; keep that in mind
// when adding a call. The surplus bar grows from the left and the shortfall bar from the right.
// The latter is painted last and covers the former where they meet.
void PanelStatus::DrawBalanceGauge(LPDIRECTDRAWSURFACE s, int32_t x, int32_t y, int32_t W, int32_t H, float A,
                                   float C, float B, float D, int surplusColour) {
    int32_t w1 = 0, w2 = 0;
    GaugeWidths(W, A, B, C, D, &w1, &w2);
    // Equal figures also take the second colour, but then w1 is 0 and no bar is drawn.
    const int bar = A > B ? surplusColour : UiColorTable[10];
    Fill(s, x, y, x + W, y + H, UiColorTable[0]);
    if (w1 > 0)
        Fill(s, x, y, x + w1, y + H, bar);
    if (w2 > 0)
        Fill(s, x + W - w2, y, x + W, y + H, UiColorTable[12]);
}

void PanelStatus::StatusTexts(std::string out[4]) {
    char text[96];
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(Series(kPopulationSeries)));
    out[0] = text;
    // FormatMoney takes the step by address, so it is set afresh before each call.
    int32_t step = 3;
    out[1] = NumberFormat::FormatMoney(Series(kFundsSeries, kFundsColumn) * 10000.0f, &step, 2);
    DateText(GameDate, text, sizeof text);
    out[2] = text;
    // The strip is drawn every frame and the rank changes seldom: its name is read once per rank
    // rather than from the string file every frame (a missing name is looked for again).
    static int namedRank = -1;
    static std::string rankName;
    // The starting -1 forces the first read. An empty name also passes this test, which is what
    // repeats the lookup after a failure.
    if (namedRank != static_cast<int>(TheCityLevel.level) || rankName.empty()) {
        namedRank = static_cast<int>(TheCityLevel.level);
        rankName = CityLevel::RankName(namedRank);
    }
    out[3] = rankName;
}

void PanelStatus::DrawStatus(LPDIRECTDRAWSURFACE s) {
    if (!s)
        return;
    const int32_t e32 = Layout(32), e36 = Layout(36), e37 = Layout(37), e38 = Layout(38), e39 = Layout(39);
    // The texts are right-aligned, so a shorter one would leave the left end of a longer
    // predecessor standing if its box were not wiped first.
    Fill(s, e36 - 50, e32 - 2, e36, e32 + 9, kStatusBack);
    Fill(s, e36 - 50, e32 + 11, e36, e32 + 22, kStatusBack);
    Fill(s, e38 - 60, e32 + 11, e38, e32 + 22, kStatusBack);
    HDC dc = nullptr;
    if (SUCCEEDED(s->GetDC(&dc))) {
        SelectObject(dc, SmallFont);
        SetTextColor(dc, PaletteIndexToRGB(UiColorTable[15]));
        SetBkColor(dc, PaletteIndexToRGB(kStatusBack));
        SetTextAlign(dc, TA_RIGHT | TA_TOP);
        std::string texts[4];
        StatusTexts(texts);
        RightText(dc, e36, e32 - 2, texts[0].c_str());
        RightText(dc, e36, e32 + 11, texts[1].c_str());
        RightText(dc, e38, e32 - 2, texts[2].c_str());
        RightText(dc, e38, e32 + 11, texts[3].c_str());
        // DirectDraw keeps the surface locked while its device context is out, so the context goes
        // back before the gauges are filled.
        s->ReleaseDC(dc);
    }
    DrawBalanceGauge(s, e37, e32, e39, 8, Series(11), Series(19), Series(15), Series(21), UiColorTable[14]);
    DrawBalanceGauge(s, e37, e32 + 12, e39, 8, Series(12), Series(20), Series(16), Series(22),
                     UiColorTable[9]);
}

// Left and top edges belong to a field, right and bottom edges do not, so touching fields never
// both match. The gauges and the right-hand fields are 8 high in rows 12 apart; a point in the 4
// between them gives kNoField.
uint8_t PanelStatus::FieldAt(int32_t x, int32_t y) {
    const int32_t e32 = Layout(32), e36 = Layout(36), e37 = Layout(37), e38 = Layout(38), e39 = Layout(39);
    const RECT fields[kFields] = {{e36 - 50, e32, e36, e32 + 12}, {e36 - 50, e32 + 12, e36, e32 + 24},
                                  {e37, e32, e37 + e39, e32 + 8}, {e37, e32 + 12, e37 + e39, e32 + 20},
                                  {e38 - 60, e32, e38, e32 + 8},  {e38 - 60, e32 + 12, e38, e32 + 20}};
    for (int i = 0; i < kFields; ++i)
        if (x >= fields[i].left && x < fields[i].right && y >= fields[i].top && y < fields[i].bottom)
            return static_cast<uint8_t>(i);
    return kNoField;
}

void PanelStatus::StatusTipText(int field, char* out, size_t size) {
    // Refusing a size of 0 also keeps size - 1 below from wrapping round.
    if (!out || size == 0)
        return;
    std::string tip;
    switch (field) {
    case 0:
        tip = Text(2);
        break;
    case 1: {
        int32_t step = 3;
        std::string amount = NumberFormat::FormatMoney(TheCityLevel.GetLevelAmount(0) * 10000.0f, &step, 0);
        amount += NumberFormat::GetUnitName(3);
        tip = Format1(3, amount.c_str());
        break;
    }
    case 2:
    case 3: {
        const bool workers = field == 2;
        const float need = Series(workers ? 11 : 12), offer = Series(workers ? 15 : 16);
        const float far = Series(workers ? 19 : 20), unreached = Series(workers ? 21 : 22);
        tip = Text(workers ? 2003 : 2004) + Balance(need, offer);
        // The extra sentence needs both leftovers to exceed one hundredth of their own side. With
        // offer 1000 and need 800, unreached must be above 10 and far above 8.
        if (offer * 0.01f < unreached && need * 0.01f < far)
            tip += Text(workers ? 2008 : 2009);
        break;
    }
    case 4:
        tip = Text(2010);
        break;
    case 5: {
        const int rank = TheCityLevel.level;
        tip = Format1(2011, CityLevel::RankName(rank));
        // Rank 4 and above have no next rank to describe, so the tooltip ends with the rank's own
        // name.
        if (rank < 4) {
            tip += Text(2012);
            struct Need {
                uint32_t bit;
                unsigned text;
            };
            constexpr Need kFirst[] = {{1, 2013}, {0x200, 2014}, {2, 2015}, {4, 2016}, {8, 2017}};
            constexpr Need kSecond[] = {
                {0x10, 2018}, {0x20, 2019}, {0x40, 2020}, {0x80, 2021}, {0x100, 2022}};
            // Each table fills one line with its unmet requirements, in table order and not in bit
            // order, and a line with none adds no line break. The inner loop's 5 must match the
            // length of both tables.
            for (const auto* line : {std::begin(kFirst), std::begin(kSecond)}) {
                bool any = false;
                for (int k = 0; k < 5; ++k)
                    if (TheCityLevel.IsRequirementUnmet(0, line[k].bit)) {
                        tip += Text(line[k].text);
                        any = true;
                    }
                if (any)
                    tip += "\n";
            }
            tip += Text(2023);
            tip += CityLevel::RankName(rank + 1);
        }
        break;
    }
    default:
        break;
    }
    // The tooltip buffer is fixed: a long text is cut at a whole character, never past the end.
    const int32_t fit = EditBox::FitLength(tip.c_str(), static_cast<int32_t>(size - 1));
    std::memcpy(out, tip.data(), static_cast<size_t>(fit));
    out[fit] = '\0';
}
