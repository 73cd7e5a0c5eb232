// The line and bar charts of the statistics screens: values on slots across a plot rectangle, a value
// axis rounded to a step, an optional grid, value labels and unit caption.
#pragma once

#include "host/DDraw.h"

#include <cstdint>

namespace chart {
// Bits 0-3 of the flags: the kind; any other kind draws no data.
constexpr uint32_t kLine = 1;
constexpr uint32_t kBars = 2;
constexpr uint32_t kKindMask = 15;
constexpr uint32_t kFill = 16;
constexpr uint32_t kGrid = 32;
// Reserves 50 pixels at the right for the labels, 20 more at the bottom for a unit caption.
constexpr uint32_t kLabels = 64;

constexpr int kBackground = 225;
constexpr int kGridColour = 17;
constexpr int kZeroLine = 28;
constexpr int kData = 255;

// The value axis a chart chooses for its values.
struct Axis {
    float top;
    float bottom;
};
Axis ChooseAxis(const float* values, int32_t count, float step);
// The height in pixels above the plot's bottom at which a value is drawn; never 0, so a value of 0
// still shows one pixel above the bottom edge.
int32_t ValueHeight(float v, float range, int32_t plotHeight, float zero);
} // namespace chart

// Draws `count` values into r of the surface (null: the whole surface). Value i is centred on place i
// of `slots`; `step` rounds the value axis; `unit` is the caption's text ("" or null for none). A
// chart without slots or with a step of 0 or less draws nothing.
void DrawLineChart(LPDIRECTDRAWSURFACE surface, const RECT* r, const float* values, int32_t slots,
                   int32_t count, float step, uint32_t flags, const char* unit);
