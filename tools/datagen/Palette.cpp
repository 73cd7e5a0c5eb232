#include "Palette.h"

#include <algorithm>

namespace datagen {
namespace {

Rgb Mix(Rgb a, Rgb b, double t) {
    auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x + (y - x) * t + 0.5); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// A ramp through three anchors: dark at shade 0, mid at shade 8, light at shade 15.
void SetRamp(Palette& p, int ramp, Rgb dark, Rgb mid, Rgb light) {
    for (int s = 0; s < 16; ++s) {
        Rgb c = s <= 8 ? Mix(dark, mid, s / 8.0) : Mix(mid, light, (s - 8) / 7.0);
        p[16 * ramp + s] = c;
    }
}

Palette Build() {
    Palette p{};
    SetRamp(p, kGrey, {14, 14, 16}, {124, 124, 130}, {236, 236, 240});
    p[0] = {0, 0, 0};

    p[16] = {150, 156, 172};
    p[17] = {72, 78, 96};
    p[18] = {168, 150, 196};
    p[19] = {112, 160, 132};
    for (int i = 0; i < 8; ++i)
        p[20 + i] = Mix({60, 56, 50}, {222, 214, 198}, i / 7.0);
    p[28] = {255, 96, 60};
    p[29] = {168, 32, 32};
    p[30] = {255, 170, 150};
    p[31] = {255, 248, 222};

    SetRamp(p, kEarth, {30, 18, 10}, {128, 86, 50}, {216, 180, 134});
    SetRamp(p, kSand, {52, 40, 18}, {176, 146, 84}, {250, 234, 186});
    SetRamp(p, kBrick, {40, 10, 8}, {168, 56, 40}, {252, 176, 156});
    SetRamp(p, kGold, {40, 26, 4}, {176, 128, 30}, {255, 242, 170});
    SetRamp(p, kFire, {48, 6, 0}, {236, 96, 12}, {255, 250, 210});
    SetRamp(p, kSlate, {12, 14, 30}, {64, 72, 112}, {150, 160, 206});
    SetRamp(p, kAmber, {46, 28, 0}, {200, 140, 20}, {255, 238, 150});
    SetRamp(p, kLeaf, {6, 24, 8}, {40, 104, 34}, {132, 206, 96});
    SetRamp(p, kNavy, {6, 10, 30}, {44, 64, 120}, {178, 198, 238});
    SetRamp(p, kGrass, {16, 36, 8}, {82, 136, 40}, {172, 222, 104});
    // Light to dark: 194 (pale green) reads on the dark panels, 196 (teal) on light paper.
    {
        const Rgb top[5] = {
            {232, 255, 238}, {204, 246, 216}, {172, 234, 194}, {110, 200, 166}, {40, 146, 132}};
        for (int s = 0; s < 5; ++s)
            p[192 + s] = top[s];
        for (int s = 5; s < 16; ++s)
            p[192 + s] = Mix({36, 132, 120}, {4, 30, 30}, (s - 5) / 10.0);
    }
    SetRamp(p, kWater, {4, 16, 48}, {36, 96, 170}, {176, 218, 250});

    p[224] = {4, 6, 14};
    p[225] = {30, 40, 66};
    const Rgb gold[8] = {{96, 64, 8},    {132, 92, 16},  {168, 122, 28},  {204, 154, 40},
                         {230, 184, 60}, {248, 210, 92}, {255, 230, 138}, {255, 246, 194}};
    for (int i = 0; i < 8; ++i)
        p[226 + i] = gold[i];
    p[234] = {48, 92, 176};
    p[235] = {84, 142, 232};
    p[236] = {226, 40, 40};
    p[237] = {10, 14, 30};
    p[238] = {40, 54, 92};
    p[239] = {150, 170, 214};

    SetRamp(p, kIce, {16, 44, 100}, {96, 140, 200}, {255, 255, 255});
    p[254] = {232, 240, 252};
    return p;
}

} // namespace

const Palette& DesignedPalette() {
    static const Palette palette = Build();
    return palette;
}

uint8_t Shade(int ramp, int shade) {
    shade = std::clamp(shade, 0, 15);
    int index = 16 * ramp + shade;
    return static_cast<uint8_t>(index == 0 ? 1 : index);
}

} // namespace datagen
