// The designed 256-colour palette of the default data set. Fourteen colour ramps of sixteen shades
// (darkest first) and two blocks of hand-picked interface colours; the entries that the program's
// code names by number (237 panel black, 255 white, 191 land, 236 alert red, ...) are placed so that
// they read well where the program uses them.
#pragma once

#include <array>
#include <cstdint>

namespace datagen {

struct Rgb {
    uint8_t r, g, b;
};

using Palette = std::array<Rgb, 256>;

// Ramp numbers: index = 16 * ramp + shade.
enum Ramp : int {
    kGrey = 0,   // neutral greys; index 0 itself is the transparent key
    kUiA = 1,    // interface block: 16-19 greys/tints, 20-27 stone, 28 warning, 29-31 reds/cream
    kEarth = 2,  // soil and dirt
    kSand = 3,   // sand, ochre, plaster
    kBrick = 4,  // brick and red roofs
    kGold = 5,   // gold and bronze trim
    kFire = 6,   // fire: deep red to white-hot yellow
    kSlate = 7,  // slate and indigo roofs
    kAmber = 8,  // amber and yellow
    kLeaf = 9,   // dark foliage
    kNavy = 10,  // interface panels
    kGrass = 11, // grass; 191, the lightest, is the land index of map pictures
    kTeal = 12,  // pale green to dark teal (this ramp runs light to dark; 204-207 cycle)
    kWater = 13, // water and sky
    kUiB = 14,   // interface block: 225 dark fill, 226-233 gold text, 234-239 selection/alert/black
    kIce = 15,   // deep blue to white; 255 is white
};

// Four entries left for palette cycling (water glints, night windows); nothing else draws with them.
constexpr int kCycleFirst = 204;
constexpr int kCycleCount = 4;

const Palette& DesignedPalette();

// The entries the fireworks and the weather take over while they run: the program sets them to
// bright effect colours and leaves them out of the fade, so no picture may draw with them.
constexpr int kEffectFirst = 247;
constexpr int kEffectLast = 254;
// The index itself, or for an effect entry the nearest colour no running effect changes (never the
// transparent index, the cycling range or the panel key 237).
uint8_t EffectFreeIndex(uint8_t index);

// The index of a ramp shade; shade is clamped to 0..15 and never lands on the transparent index 0.
uint8_t Shade(int ramp, int shade);

// Named interface colours used by the drawings.
namespace ui {
constexpr uint8_t kBlack = 237; // panel background and dark text
constexpr uint8_t kWhite = 255;
constexpr uint8_t kRed = 236;
constexpr uint8_t kWarn = 28;
constexpr uint8_t kSelect = 234;
constexpr uint8_t kFillDark = 225;
constexpr uint8_t kGoldDark = 226;
constexpr uint8_t kGold = 231;
constexpr uint8_t kGoldLight = 233;
constexpr uint8_t kOpaqueBlack = 224; // black that is not the transparent key
} // namespace ui

} // namespace datagen
