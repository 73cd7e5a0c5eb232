#include "Palette.h"

#include <algorithm>

namespace datagen {
namespace {

Rgb Mix(Rgb a, Rgb b, double t) {
    auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x + (y - x) * t + 0.5); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// A ramp through three anchors: dark at shade 0, mid at shade 8, light at shade 15. The darks are
// given a blue-violet cast and the lights a warm one, so shading reads as light rather than as dirt.
void SetRamp(Palette& p, int ramp, Rgb dark, Rgb mid, Rgb light) {
    for (int s = 0; s < 16; ++s) {
        Rgb c = s <= 8 ? Mix(dark, mid, s / 8.0) : Mix(mid, light, (s - 8) / 7.0);
        p[16 * ramp + s] = c;
    }
}

Palette Build() {
    Palette p{};
    SetRamp(p, kGrey, {12, 12, 22}, {118, 118, 128}, {240, 236, 226});
    p[0] = {0, 0, 0};

    // Interface colours named by the program's colour table: 16 panel fill, 17 the text of an edit box
    // on that fill and the fill of the statistics' note boxes under white text (both at least 3.5 : 1),
    // 18 and 19 the light and dark of a gold bevel.
    p[16] = {12, 18, 44};
    p[17] = {110, 128, 190};
    p[18] = {252, 222, 130};
    p[19] = {120, 80, 26};
    // Concrete and stone, cool dark to warm light.
    const Rgb stone[8] = {{46, 44, 56},    {74, 70, 78},    {102, 98, 100},  {132, 126, 122},
                          {160, 154, 144}, {186, 180, 166}, {210, 204, 186}, {232, 226, 206}};
    for (int i = 0; i < 8; ++i)
        p[20 + i] = stone[i];
    p[28] = {255, 112, 40};
    p[29] = {150, 24, 36};
    p[30] = {255, 172, 148};
    p[31] = {255, 246, 220};

    SetRamp(p, kEarth, {32, 18, 30}, {126, 82, 48}, {226, 190, 136});
    SetRamp(p, kSand, {60, 46, 52}, {196, 162, 100}, {255, 242, 200});
    SetRamp(p, kBrick, {40, 10, 34}, {174, 58, 44}, {255, 190, 150});
    SetRamp(p, kGold, {40, 18, 42}, {192, 108, 34}, {255, 224, 140});
    SetRamp(p, kFire, {56, 4, 14}, {240, 90, 16}, {255, 252, 214});
    SetRamp(p, kSlate, {16, 12, 40}, {84, 74, 124}, {186, 176, 220});
    SetRamp(p, kAmber, {46, 30, 46}, {214, 168, 26}, {255, 246, 150});
    SetRamp(p, kLeaf, {4, 14, 34}, {34, 96, 52}, {156, 198, 92});
    SetRamp(p, kNavy, {6, 8, 30}, {40, 58, 124}, {196, 208, 240});
    SetRamp(p, kGrass, {16, 38, 36}, {86, 140, 44}, {200, 228, 120});
    // Light to dark: 194 (pale cream-green) reads on the dark panels, 196 (teal) on light paper; 195
    // is the faded colour of bridge strips. The darkest four are the cycling range.
    {
        const Rgb top[5] = {
            {236, 252, 234}, {208, 242, 214}, {232, 240, 208}, {112, 196, 170}, {40, 146, 136}};
        for (int s = 0; s < 5; ++s)
            p[192 + s] = top[s];
        for (int s = 5; s < 12; ++s)
            p[192 + s] = Mix({34, 126, 122}, {8, 40, 48}, (s - 5) / 6.0);
        // Cycled by a palette rotation when one runs: two water glints and two night windows.
        p[kCycleFirst + 0] = {120, 180, 232};
        p[kCycleFirst + 1] = {196, 232, 250};
        p[kCycleFirst + 2] = {255, 214, 110};
        p[kCycleFirst + 3] = {255, 240, 180};
    }
    SetRamp(p, kWater, {8, 14, 52}, {32, 92, 170}, {164, 216, 236});

    p[224] = {4, 6, 14};
    p[225] = {26, 34, 70};
    const Rgb gold[8] = {{98, 58, 14},   {136, 88, 20},  {174, 120, 30},  {208, 152, 42},
                         {232, 184, 62}, {248, 210, 96}, {255, 230, 142}, {255, 246, 200}};
    for (int i = 0; i < 8; ++i)
        p[226 + i] = gold[i];
    p[234] = {52, 90, 172};
    p[235] = {92, 146, 232};
    p[236] = {226, 40, 40};
    p[237] = {10, 14, 34};
    p[238] = {44, 58, 104};
    p[239] = {156, 174, 218};

    // Sky: paler and greener than the water, up to white.
    SetRamp(p, kIce, {28, 40, 104}, {104, 152, 214}, {255, 255, 255});
    p[254] = {236, 244, 250};
    return p;
}

} // namespace

const Palette& DesignedPalette() {
    static const Palette palette = Build();
    return palette;
}

uint8_t EffectFreeIndex(uint8_t index) {
    if (index < kEffectFirst || index > kEffectLast)
        return index;
    static const std::array<uint8_t, kEffectLast - kEffectFirst + 1> nearest = [] {
        const Palette& p = DesignedPalette();
        std::array<uint8_t, kEffectLast - kEffectFirst + 1> out{};
        for (int e = kEffectFirst; e <= kEffectLast; ++e) {
            int best = 255, bestDistance = 1 << 30;
            for (int i = 1; i < 256; ++i) {
                const bool reserved = (i >= kCycleFirst && i < kCycleFirst + kCycleCount) || i == 237 ||
                                      (i >= kEffectFirst && i <= kEffectLast);
                if (reserved)
                    continue;
                const int r = p[i].r - p[e].r, g = p[i].g - p[e].g, b = p[i].b - p[e].b;
                const int d = r * r + g * g + b * b;
                if (d < bestDistance)
                    best = i, bestDistance = d;
            }
            out[e - kEffectFirst] = static_cast<uint8_t>(best);
        }
        return out;
    }();
    return nearest[index - kEffectFirst];
}

uint8_t Shade(int ramp, int shade) {
    shade = std::clamp(shade, 0, 15);
    int index = 16 * ramp + shade;
    return static_cast<uint8_t>(index == 0 ? 1 : index);
}

} // namespace datagen
