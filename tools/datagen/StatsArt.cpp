#include "StatsArt.h"

#include "Paint.h"
#include "Palette.h"
#include "Writers.h"

namespace datagen {
namespace {

constexpr int kW = 700, kH = 500;
// What the screens draw on: the chart plate of the chart painter.
constexpr uint8_t kPlate = 225;

// The page frame with its title band; the screens write the title into the band.
Canvas Page() {
    Canvas c(kW, kH);
    Panel(c, 0, 0, kW, kH);
    Gradient(c, 6, 6, kW - 12, 26, kNavy, 8.5, 5.0);
    c.HLine(6, kW - 7, 32, ui::kGold);
    c.HLine(6, kW - 7, 33, ui::kGoldDark);
    return c;
}

// A well with a thin gold rule under its heading line.
void Section(Canvas& c, int x, int y, int w, int h, bool heading = true) {
    Well(c, x, y, w, h);
    if (heading) {
        c.HLine(x + 6, x + w - 7, y + 21, ui::kGoldDark);
        c.HLine(x + 6, x + w - 7, y + 22, Shade(kNavy, 3));
    }
}

// The plate a chart is drawn on, with a faint frame so an empty chart still reads as a chart.
void Plate(Canvas& c, int x, int y, int w, int h, int rows) {
    c.FillRect(x, y, w, h, kPlate);
    c.Frame(x - 1, y - 1, w + 2, h + 2, Shade(kNavy, 0));
    for (int i = 1; i < rows; ++i) {
        const int ry = y + h * i / rows;
        for (int rx = x + 1; rx < x + w - 1; rx += 4)
            c.Put(rx, ry, Shade(kNavy, 5));
    }
}

// The box a text label clears to a deep navy every time it writes, framed to sit in the page.
void NoteBox(Canvas& c, int l, int t, int r, int b) {
    c.Frame(l - 2, t - 2, r - l + 4, b - t + 4, Shade(kNavy, 0));
    c.Frame(l - 1, t - 1, r - l + 2, b - t + 2, ui::kGoldDark);
    c.FillRect(l, t, r - l, b - t, Shade(kNavy, 4));
}

} // namespace

Canvas FinancePage() {
    Canvas c = Page();
    Section(c, 40, 36, 150, 136);  // the two tax sliders
    Section(c, 40, 186, 150, 262); // the four budgets
    // Slider tracks sit on a slightly lighter groove.
    for (int y : {90, 140, 240, 300, 360, 420})
        c.FillRect(48, y - 2, 134, 14, Shade(kNavy, 3));
    NoteBox(c, 200, 70, 620, 110);
    NoteBox(c, 200, 120, 620, 160);
    Section(c, 240, 190, 370, 282, false);
    // Every other row of the table a shade lighter, so the figures can be followed across.
    const int rows[11] = {230, 250, 270, 300, 320, 340, 360, 380, 400, 430, 450};
    for (int i = 0; i < 11; i += 2)
        c.FillRect(246, rows[i] - 1, 358, 16, Shade(kNavy, 2));
    return c;
}

Canvas DevelopmentPage() {
    Canvas c = Page();
    Section(c, 40, 36, 195, 176);                     // land-use legend
    Section(c, 245, 36, 150, 176);                    // the pie
    c.FillEllipse(322, 132, 62, 62, Shade(kNavy, 0)); // the pie's shadow, down and right
    c.FillEllipse(320, 130, 61, 61, Shade(kNavy, 3));
    Section(c, 40, 216, 170, 134);  // population figures
    Section(c, 222, 216, 168, 134); // population record
    Plate(c, 230, 245, 150, 90, 4);
    Section(c, 450, 36, 210, 430); // the four histograms
    for (int i = 0; i < 4; ++i)
        Plate(c, 470, 65 + 100 * i, 165, 70, 3);
    NoteBox(c, 50, 360, 400, 450);
    return c;
}

Canvas LifeIndexPage() {
    Canvas c = Page();
    Section(c, 40, 46, 620, 190);
    for (int k = 0; k < 7; k += 2)
        c.FillRect(46, 89 + 20 * k, 608, 17, Shade(kNavy, 2));
    NoteBox(c, 280, 170, 630, 230);
    Section(c, 40, 286, 230, 162); // work, shopping and the zone indicators
    // The middle of the zone indicators: surplus grows left of it, shortage right.
    for (int y : {378, 398, 418})
        c.VLine(192, y, y + 18, ui::kGold);
    NoteBox(c, 300, 320, 630, 440);
    return c;
}

Canvas HistoryPage() {
    Canvas c = Page();
    Well(c, 14, 34, 672, 320);
    // The plot and its label strip: the chart painter draws grid, labels and the line on it.
    c.FillRect(20, 35, 610, 310, kPlate);
    c.Frame(19, 34, 612, 312, Shade(kNavy, 0));
    Section(c, 14, 356, 588, 128, false); // the figure buttons
    Section(c, 608, 356, 78, 80, false);  // the periods
    return c;
}

void AddStatisticsPages(PackWriter& pack) {
    pack.Add("評估財政報表.bmp", FinancePage());
    pack.Add("評估都市發展.bmp", DevelopmentPage());
    pack.Add("評估生活指數.bmp", LifeIndexPage());
    pack.Add("評估歷史記錄.bmp", HistoryPage());
}

} // namespace datagen
