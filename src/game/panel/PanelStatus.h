// The command panel's status strip: population, funds, date and city rank drawn every refresh, two
// balance gauges (workers against jobs, consumers against shops), and the tooltip of each field.
#pragma once

#include "host/DDraw.h"

#include <cstdint>
#include <cstdio>
#include <string>

class PanelStatus {
public:
    static constexpr uint8_t kNoField = 255;
    static constexpr int kFields = 6;
    static constexpr int kStatusBack = 124;

    // "MM.DD.YYYY" of a game day: 30-day months from 0, 12 months, years from 1900.
    static void DateText(uint32_t day, char* out, size_t size);
    // The two bar widths of a gauge W wide: the surplus |A - B| and the shortfall min(C, D), both
    // scaled by the larger of A and B. Both figures 0 (a new city) leave both bars empty.
    static void GaugeWidths(int32_t W, float A, float B, float C, float D, int32_t* w1, int32_t* w2);
    static void DrawBalanceGauge(LPDIRECTDRAWSURFACE surface, int32_t x, int32_t y, int32_t W, int32_t H,
                                 float A, float C, float B, float D, int surplusColour);
    // The four texts of the strip: population, funds, date and the city rank's name.
    static void StatusTexts(std::string out[4]);
    // The whole strip onto the panel's surface.
    static void DrawStatus(LPDIRECTDRAWSURFACE surface);
    // The tooltip of field 0..5 into out (always terminated, cut at a whole character); "" for another.
    static void StatusTipText(int field, char* out, size_t size);
    // Which field 0..5 a point of the panel lies in, or kNoField.
    static uint8_t FieldAt(int32_t x, int32_t y);
};
