/*
 * Turns a row of values into a line or bar chart in a fixed sequence: shrink the rectangle, choose
 * a value axis, then paint grid, labels and data over one another. The axis always includes 0, and
 * z, the height of the zero line above the plot's bottom, ties the grid rows, labels and data to
 * the same scale. Heights count upward from R.bottom while surface rows count downward, hence the
 * repeated R.bottom minus height.
 */
#include "game/stats/LineChart.h"

#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/TextOut.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace chart {

// The step must be above 0, which DrawLineChart checks first. With step 20, a maximum of 45 gives
// top 60 and a maximum of 40 stays at 40.
Axis ChooseAxis(const float* values, int32_t count, float step) {
    // Starting both at 0 keeps zero on the axis even if the values all lie on one side of it.
    float maxV = 0.0f, minV = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        if (values[i] > maxV)
            maxV = values[i];
        if (values[i] < minV)
            minV = values[i];
    }
    const int32_t n = static_cast<int32_t>(maxV / step);
    float top = static_cast<float>(n) * step;
    if (maxV > top)
        top += step;
    // Without values above 0 the axis still gets one step, so the range cannot collapse to 0.
    if (top == 0.0f)
        top = step;
    // The cast truncates toward zero, so one more step is taken off: with step 20, -30 gives -1 -
    // 1 = -2 and a bottom of -40.
    float bottom = 0.0f;
    if (minV != 0.0f)
        bottom = static_cast<float>(static_cast<int32_t>(minV / step) - 1) * step;
    return {top, bottom};
}

// With top 60, bottom -40 and a plot 200 high, zero is 80; a value of -20 gives -20 / 100 * 200 +
// 80 = 40.
int32_t ValueHeight(float v, float range, int32_t plotHeight, float zero) {
    int32_t h = 0;
    if (v != 0.0f)
        h = static_cast<int32_t>(v / range * static_cast<float>(plotHeight) + zero);
    return h == 0 ? 1 : h;
}

} // namespace chart

namespace {

void Label(HDC dc, int x, int y, const char* text) {
    TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
}

void Labels(LPDIRECTDRAWSURFACE surface, const RECT& R, int32_t H, float z, float d, chart::Axis axis,
            const char* unit) {
    HDC dc = nullptr;
    if (FAILED(surface->GetDC(&dc)))
        return;
    SelectObject(dc, SmallFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, 0xFFFFFF);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    // Five label steps cover the larger side of the zero line. For an axis from 0 to 60 on 200
    // pixels, p is 40 pixels and s is 12, giving labels 12 to 60 above the 0.
    const float p = 0.2f * d;
    const float s = 0.2f * (std::fabs(axis.top) < std::fabs(axis.bottom) ? -axis.bottom : axis.top);
    char text[64];
    float v = 0.0f;
    // A plot of no height has no label spacing; one label at the bottom still says where 0 is.
    if (z > 0.0f && p > 0.0f) {
        for (float t = z; t > 0.0f; t -= p, v -= s) {
            std::snprintf(text, sizeof text, "%.0f", v);
            Label(dc, R.right + 5, R.bottom - static_cast<int32_t>(t), text);
        }
    }
    // When the axis starts at 0 the loop above is skipped and v is still 0, so this is the zero
    // label, raised 10 pixels to stay beside the plot.
    std::snprintf(text, sizeof text, "%.0f", v);
    Label(dc, R.right + 5, R.bottom - 10, text);
    if (p > 0.0f) {
        v = s;
        for (float t = z + p; t <= static_cast<float>(H); t += p, v += s) {
            std::snprintf(text, sizeof text, "%.0f", v);
            Label(dc, R.right + 5, R.bottom - static_cast<int32_t>(t), text);
        }
    }
    if (unit && *unit) {
        std::snprintf(text, sizeof text, "UNIT : %s", unit);
        SetTextAlign(dc, TA_RIGHT | TA_TOP);
        Label(dc, R.right, R.bottom + 5, text);
    }
    surface->ReleaseDC(dc);
}

} // namespace

void DrawLineChart(LPDIRECTDRAWSURFACE surface, const RECT* r, const float* values, int32_t slots,
                   int32_t count, float step, uint32_t flags, const char* unit) {
    // Both divisors are checked here: slots sets the column width, step the axis rounding. The
    // negated test also turns away a NaN step.
    if (!surface || slots <= 0 || !(step > 0.0f))
        return;
    // Null values give an empty chart whose axis runs from 0 to one step.
    if (!values)
        count = 0;
    RECT R;
    if (r)
        R = *r;
    else
        GetSurfaceRect(surface, &R);
    R.top += 5;
    R.bottom -= 5;
    // Filled before the label margins are cut off, so the background lies under the labels and the
    // caption too.
    if (flags & chart::kFill)
        ColorFill(surface, chart::kBackground, &R);
    const bool withUnit = unit && *unit;
    if (flags & chart::kLabels) {
        R.right -= 50;
        if (withUnit)
            R.bottom -= 20;
    }
    const int32_t H = R.bottom - R.top;
    const chart::Axis axis = chart::ChooseAxis(values, count, step);
    const float range = axis.top - axis.bottom;
    if (range == 0.0f)
        return;
    // Half a slot's width: 12 slots on 600 pixels give 25, so the centres fall at 25, 75, 125.
    const float hs = static_cast<float>(R.right - R.left) / static_cast<float>(2 * slots);
    const float z = axis.bottom == 0.0f ? 0.0f : -(axis.bottom / range) * static_cast<float>(H);
    // The taller of the parts above and below zero; grid and label spacing are both fractions of
    // it.
    const float d = static_cast<float>(H) / 2.0f < z ? z : static_cast<float>(H) - z;

    SurfaceBits bits;
    LockSurfaceBits(surface, &bits);
    if (flags & chart::kGrid) {
        for (int32_t i = 0; i < slots; ++i) {
            const int32_t x = R.left + static_cast<int32_t>(2.0f * static_cast<float>(i) * hs);
            DrawLine(&bits, x, R.top, x, R.bottom, chart::kGridColour);
        }
        DrawLine(&bits, R.right - 1, R.top, R.right - 1, R.bottom, chart::kGridColour);
        // Half the label spacing, so every second row counted from the zero line meets a label.
        const float g = 0.1f * d;
        auto row = [&](float t) {
            const int32_t y = R.bottom - static_cast<int32_t>(t);
            DrawLine(&bits, R.left, y, R.right, y, chart::kGridColour);
        };
        if (z != 0.0f)
            row(z);
        // A plot of no height has no spacing, and the lines would never end.
        if (g > 0.0f) {
            for (float t = z - g; t > 0.0f; t -= g)
                row(t);
            for (float t = z + g; t < static_cast<float>(H); t += g)
                row(t);
        }
        DrawLine(&bits, R.left, R.top, R.right, R.top, chart::kGridColour);
        DrawLine(&bits, R.left, R.bottom - 1, R.right, R.bottom - 1, chart::kGridColour);
    }
    if (flags & chart::kLabels)
        Labels(surface, R, H, z, d, axis, unit);

    auto centre = [&](int32_t i) {
        return R.left + static_cast<int32_t>(static_cast<float>(2 * i + 1) * hs);
    };
    auto height = [&](float v) { return chart::ValueHeight(v, range, H, z); };
    const int32_t zeroY = R.bottom - static_cast<int32_t>(z);
    switch (flags & chart::kKindMask) {
    case chart::kLine:
        // Drawn before the data here, so that the line and its markers stay on top of it.
        if (axis.bottom != 0.0f)
            DrawLine(&bits, R.left, zeroY, R.right, zeroY, chart::kZeroLine);
        // A single value has no segment and shows as its marker alone.
        for (int32_t i = 0; i + 1 < count; ++i)
            DrawLine(&bits, centre(i), R.bottom - height(values[i]), centre(i + 1),
                     R.bottom - height(values[i + 1]), chart::kData);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t x = centre(i), y = R.bottom - height(values[i]);
            FillSurfaceRect(surface, x - 2, y - 2, x + 3, y + 3, chart::kData);
        }
        break;
    case chart::kBars: {
        // A bar spans half its slot: hs = 25 gives w = 12, a bar 24 wide in a slot of 50. The
        // minimum of 1 keeps bars visible in very narrow slots.
        int32_t w = static_cast<int32_t>(0.5f * hs);
        if (w < 1)
            w = 1;
        for (int32_t i = 0; i < count; ++i) {
            // ValueHeight would turn 0 into one pixel, so a zero bar is left out here.
            if (values[i] == 0.0f)
                continue;
            const int32_t x = centre(i), y = R.bottom - height(values[i]);
            // The rectangle needs its upper edge first: the value's edge for a bar above zero, the
            // zero line for one below.
            FillSurfaceRect(surface, x - w, y < zeroY ? y : zeroY, x + w, y < zeroY ? zeroY : y,
                            chart::kData);
        }
        if (axis.bottom != 0.0f)
            DrawLine(&bits, R.left, zeroY, R.right, zeroY, chart::kZeroLine);
        break;
    }
    default:
        break;
    }
}
